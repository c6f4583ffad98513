/*
 * Fetches the key files one after another, checks each and swaps it in for the installed one, on a
 * worker thread that reports by posted messages. KeyFileDownloadThread unloads the key-file store,
 * calls DownloadKeyFile for each name, reloads the store and posts the outcome. Each download
 * passes through a ".tmp" file, and the previous file is kept as ".bak" so that a failed swap can
 * be undone. Whoever starts the worker must have set g_bKeyFileDownloadRunning first, because the
 * worker downloads nothing when it finds the flag clear.
 */
#include "collector/shell/update/core/KeyFileDownload.h"

#include <memory>
#include <mutex>

#include "collector/data/codec/KeyFileKind.h"
#include "collector/shell/DataServices.h"
#include "platform/file.h"
#include "platform/text.h"
#include "platform/timeutil.h"

std::atomic<bool> g_bKeyFileDownloadRunning{false};

const wchar_t* const kDownloadedKeyFiles[kDownloadedKeyFileCount] = {
    L"windowchecklist.dat", L"windowpcklist.dat", L"windowfilterlist.dat", L"fontchecklist.dat"};

namespace {

constexpr const wchar_t* kLogPart = L"Key file download";

KeyFileDownloadConfig MakeDefaultConfig() {
  KeyFileDownloadConfig config;
  config.http.connectTimeoutMs = 10000;
  config.http.totalTimeoutMs = 60000;
  // 64 shifted left by 20 bits is 67,108,864 bytes, or 64 MiB, the limit for one reply body.
  config.http.maxBodyBytes = std::size_t{64} << 20;
  return config;
}

std::wstring KeyFilePath(const std::wstring& name) {
  std::wstring folder = GetKeyFileFolder();
  // A separator is added only where one is missing. An empty folder gets none, so the result is
  // then the bare name, not a path from the root.
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder + name;
}

}  // namespace

bool KeyFileFitsItsName(const std::wstring& name, const std::wstring& path) {
  // Each loader is a temporary that serves only for its verdict. A name other than the package and
  // filter lists is loaded as a check list.
  if (name == L"windowpcklist.dat") return CFilePackage().Load(path, true);
  if (name == L"windowfilterlist.dat") return CFileFilter().Load(path, true);
  if (!CFileCheckList().Load(path, true)) return false;
  // The check list and the font list share their layout; their rows tell them apart,
  // by the rule the agent's update uses too.
  return KeyListKindOfFile(path) == (name == L"fontchecklist.dat" ? KeyListKind::kFontList : KeyListKind::kCheckList);
}

namespace {

void MarkHidden(const std::wstring& path) {
  std::uint32_t attributes = plat::GetFileAttributesW(path);
  if (attributes == plat::INVALID_FILE_ATTRIBUTES) return;
  // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it has to go before the hidden bit is
  // added. The other attributes are kept.
  attributes &= ~static_cast<std::uint32_t>(plat::FILE_ATTRIBUTE_NORMAL);
  plat::SetFileAttributesW(path, attributes | plat::FILE_ATTRIBUTE_HIDDEN);
}

const wchar_t* StateName(int state) {
  switch (state) {
    case ST_DOWNLOAD_CHECK: return L"ST_DOWNLOAD_CHECK";
    case ST_DOWNLOAD_CHECKLIST: return L"ST_DOWNLOAD_CHECKLIST";
    case ST_DOWNLOAD_PACKAGE: return L"ST_DOWNLOAD_PACKAGE";
    case ST_DOWNLOAD_FONTLIST: return L"ST_DOWNLOAD_FONTLIST";
    case ST_DOWNLOAD_COMPLETE: return L"ST_DOWNLOAD_COMPLETE";
    case ST_DOWNLOAD_FAILED: return L"ST_DOWNLOAD_FAILED";
    default: return nullptr;  // the filter list's state has no log line
  }
}

}  // namespace

KeyFileDownloadConfig& KeyFileDownloadSettings() {
  // Built on the first call and shared by reference from then on, so a change made by one caller
  // holds for later downloads. No lock guards it, which is why it has to be set before a worker
  // runs.
  static KeyFileDownloadConfig config = MakeDefaultConfig();
  return config;
}

bool KeyFileConnectionAvailable() {
  const auto& probe = KeyFileDownloadSettings().isConnected;
  return probe ? probe() : plat::HasNetworkConnection();
}

std::string GetKeyFileServerUrl() { return plat::ServiceBaseUrl(plat::kKeyFileServerEnv, plat::kKeyFileServerBaseUrl); }

std::string GetKeyFileUrl(const std::wstring& name) {
  // Starts from the check list's name and changes only on an exact match, so the address never
  // carries text from an unknown name.
  std::wstring file = kDownloadedKeyFiles[0];
  for (const wchar_t* known : kDownloadedKeyFiles)
    if (name == known) file = known;
  return GetKeyFileServerUrl() + "/atchmnfl/downloadCheckList.do?type=keyfile&filename=" + plat::ToUtf8(file);
}

bool DownloadKeyFile(const std::wstring& name) {
  const std::wstring path = KeyFilePath(name);
  const std::wstring tmp = path + L".tmp";
  const std::wstring bak = path + L".bak";
  const plat::HttpResult reply = plat::HttpGet(GetKeyFileUrl(name), KeyFileDownloadSettings().http);
  if (!reply.ok) {
    LogEvent(kLogPart, name + L" not fetched", plat::FromUtf8(reply.error));
    return false;
  }
  // The temporary file lies in the same folder as its target, so the moves below only rename and
  // do not copy between volumes.
  if (std::uint32_t error = plat::ReplaceFileAtomically(tmp, reply.body)) {
    LogError(error, kLogPart, name + L" not stored", tmp);
    return false;
  }
  // What arrived must be a key file of its kind: anything else (an error page, a cut
  // file) is dropped and the installed generation stays.
  if (!KeyFileFitsItsName(name, tmp)) {
    LogEvent(kLogPart, name + L" refused", L"not a key file");
    plat::DeleteFileW(tmp);
    return false;
  }
  // The older backup goes first so that its name is free for the file now installed.
  plat::DeleteFileW(bak);
  const bool existed = plat::FileExists(path);
  if (existed && !plat::MoveFileW(path, bak)) {
    LogError(plat::GetLastError(), kLogPart, name + L" not installed", path);
    return false;  // the new file stays as ".tmp", the installed one in place
  }
  if (!plat::MoveFileW(tmp, path)) {
    LogError(plat::GetLastError(), kLogPart, name + L" not installed", tmp);
    // The installed file has already been moved aside at this point, so the backup is moved back
    // to its old name. Without that the folder would hold no file under the name.
    if (existed) plat::MoveFileW(bak, path);
    return false;
  }
  MarkHidden(path);
  if (existed) MarkHidden(bak);
  return true;
}

void KeyFileDownloadThread(KeyFileDownloadStart* block) {
  std::unique_ptr<KeyFileDownloadStart> start(block);
  const plat::WindowHandle dialog = start ? start->dialog : plat::WindowHandle();
  const plat::WindowHandle frame = start ? start->frame : plat::WindowHandle();
  // Both handles are copied by now, so the block is freed before any work and no later return has
  // to think of it. A null block leaves two default handles.
  start.reset();
  auto post = [&dialog](int state) {
    if (dialog.PostMessage(WM_DOWNLOAD_KEYFILE, static_cast<plat::WPARAM>(state), 0)) return;
    const std::uint32_t error = plat::GetLastError();
    if (const wchar_t* name = StateName(state)) LogError(error, L"Post msg error", L"WM_DOWNLOAD_KEYFILE", name);
  };

  if (!KeyFileConnectionAvailable()) {
    OutputDebugText(L"인터넷 연결 오류\n");
    LogEvent(kLogPart, L"no internet connection", L"nothing downloaded");
    post(ST_DOWNLOAD_FAILED);  // the dialog, which cannot be closed by hand, ends on it
    g_bKeyFileDownloadRunning = false;
    return;
  }
  UnloadKeyFiles();
  post(ST_DOWNLOAD_CHECK);
  // Takes over the flag's value: a worker run without the flag skips the downloads and ends with
  // the failed state.
  bool complete = g_bKeyFileDownloadRunning;
  if (complete) {
    for (int i = 0; i < kDownloadedKeyFileCount; ++i) {
      // The index is added to the first file's state, so i = 0 posts 1 and i = 3 posts 4. The
      // order of kDownloadedKeyFiles must therefore match the order of the enum.
      post(ST_DOWNLOAD_CHECKLIST + i);
      // The loop goes on after a failure, so a run that ends as failed may still have installed
      // some of the files.
      if (!DownloadKeyFile(kDownloadedKeyFiles[i])) complete = false;
    }
  }
  // Whatever was loaded in the meantime goes too: the store holds the files as they
  // are now before the dialog lets the windows use it again.
  ReloadKeyFiles();
  if (complete) {
    const std::wstring date = plat::FormatLocalTime(L"%Y-%m-%d", plat::Now());
    // A successful post hands this object to the receiver, which must delete it. When the post
    // fails nobody else knows of it, so it is deleted here.
    auto* event = new InspectEventVersion{0x468, date};
    if (!frame.PostMessage(WM_DOWNLOAD_TIME, 0, reinterpret_cast<plat::LPARAM>(event))) {
      LogError(plat::GetLastError(), L"Post msg error", L"WM_DOWNLOAD_TIME", date);
      delete event;
    }
  }
  // Posted after the reload, because the dialog starts its closing delay on this state.
  post(complete ? ST_DOWNLOAD_COMPLETE : ST_DOWNLOAD_FAILED);
  g_bKeyFileDownloadRunning = false;
}
