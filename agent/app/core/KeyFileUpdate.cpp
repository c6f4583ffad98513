/*
 * Replaces the program's four key files with copies fetched over HTTP, on a worker that posts its
 * progress to a dialog. Run calls UpdateKeyFiles, which checks the connection, downloads all four
 * files to a temporary folder, validates each by loading it, and only then installs them; the
 * first stage to fail ends the run. Installing moves the old files aside and moves them back when
 * a step fails. One lock guards the failure reason, the HTTP statuses and the two flags that
 * settle whether Abandon or the installation came first.
 */
#include "agent/app/core/KeyFileUpdate.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/KeyLists.h"
#include "collector/data/codec/KeyFileKind.h"
#include "platform/file.h"
#include "platform/filesafe.h"
#include "platform/paths.h"
#include "platform/sync.h"
#include "platform/text.h"

namespace fs = std::filesystem;

// The position is the key file's index everywhere: in kLogNames, m_versions, m_status, the switch
// of ValidateKeyFile and the wParam of WM_KEYFILE_DOWNLOADED. A change of order has to be made in
// all of them.
const wchar_t* const kKeyFileNames[kKeyFileCount] = {L"windowchecklist.dat", L"windowpcklist.dat",
                                                     L"windowfilterlist.dat", L"fontchecklist.dat"};

namespace {
const wchar_t* const kLogNames[kKeyFileCount] = {L"check-list", L"package-list", L"filter-list", L"font-list"};

// The decimal conversion of a version part, with the agent's log lines.
bool PartInRange(const std::wstring& part, unsigned low, unsigned high) {
  // Leading spaces and one sign are allowed, then a digit must follow: " 7" and "+7" get past this
  // check, "x7" and an empty or blank part do not. For a blank part i is npos, which the size
  // comparison catches.
  std::size_t i = part.find_first_not_of(L' ');
  if (i != std::wstring::npos && (part[i] == L'+' || part[i] == L'-')) ++i;
  if (i >= part.size() || part[i] < L'0' || part[i] > L'9') {
    WriteLog(kLogWarn, L"[Util] Invalid for converting to integer.");
    return false;
  }
  int value = 0;
  if (!StrToInt32(part, value)) return false;
  const auto v = static_cast<unsigned>(value);  // negative values fail as large unsigned numbers
  return v >= low && v <= high;
}

std::string Native(const std::wstring& path) { return plat::ToNativePath(path); }

// Moves a file over another, as a move that may copy and replaces: a rename, or a
// copy and a delete across file systems.
bool MoveReplacing(const std::wstring& from, const std::wstring& to, std::uint32_t& error) {
  std::error_code ec;
  fs::rename(Native(from), Native(to), ec);
  // A rename cannot cross file systems, so only that error leads to the copy; any other is
  // reported as it is. A failed delete of the source also returns false, although the target has
  // been written by then.
  if (ec == std::errc::cross_device_link) {
    fs::copy_file(Native(from), Native(to), fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::remove(Native(from), ec);
  }
  error = static_cast<std::uint32_t>(ec.value());
  return !ec;
}

// The scheme and host part of an address ("https://host:port"), to name the server.
std::wstring ServerOf(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t end = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return plat::FromUtf8(url.substr(0, end));
}

// What an HTTP failure means to the user, and the client's own words for it.
std::wstring HttpFailureText(plat::HttpFailure failure, const std::string& url, const std::string& detail) {
  // Names only the scheme and host, so the query with its address and host name stays out of the
  // message. A failure without a case of its own gets the general text, and detail follows in
  // brackets on a new line when there is any.
  const std::wstring server = ServerOf(url);
  std::wstring text;
  switch (failure) {
    case plat::HttpFailure::kConnect: text = plat::Format(L"키파일 서버(%s)에 연결하지 못했습니다.", server); break;
    case plat::HttpFailure::kTimeout: text = plat::Format(L"키파일 서버(%s)가 제시간에 응답하지 않았습니다.", server); break;
    case plat::HttpFailure::kCertificate:
      text = plat::Format(L"키파일 서버(%s)의 인증서를 확인하지 못했습니다.", server);
      break;
    case plat::HttpFailure::kTls: text = plat::Format(L"키파일 서버(%s)와 보안 연결을 맺지 못했습니다.", server); break;
    case plat::HttpFailure::kTooLong: text = L"서버의 응답이 너무 깁니다."; break;
    default: text = plat::Format(L"키파일 서버(%s)와 통신하지 못했습니다.", server); break;
  }
  if (!detail.empty()) text += L"\n(" + plat::FromUtf8(detail) + L")";
  return text;
}

// The separator follows the folder's own form: "C:\Temp" is joined with a backslash, "/tmp" with a
// slash. An empty folder gives "\name".
std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) return folder + name;
  return folder + (folder.find(L'\\') != std::wstring::npos || folder.empty() ? L"\\" : L"/") + name;
}
}  // namespace

std::string KeyFileServerBaseUrl() { return plat::ServiceBaseUrl(kKeyFileServerEnv, kKeyFileServerBaseUrl); }

// Cuts fixed positions: 20240131235958 is read as 2024, 01, 31, 23, 59 and 58. The year part may
// have any value but must still convert to an integer.
bool IsValidTimestamp(const std::wstring& text) {
  if (text.size() != 14) return false;
  // The year is not checked; the hour is taken from 0 to 59 like the minute.
  if (!PartInRange(text.substr(0, 4), 0, 0xFFFFFFFFu)) return false;
  return PartInRange(text.substr(4, 2), 1, 12) && PartInRange(text.substr(6, 2), 1, 31) &&
         PartInRange(text.substr(8, 2), 0, 59) && PartInRange(text.substr(10, 2), 0, 59) &&
         PartInRange(text.substr(12, 2), 0, 59);
}

// Cuts to 15 characters, then replaces one for one, so the result is never longer than that and
// never empty. "desk:01" becomes "desk-01".
std::wstring SanitizeHostName(const std::wstring& name) {
  if (name.empty()) return L"myhost";
  std::wstring out = name.substr(0, 15);
  for (auto& c : out)
    if (std::wstring(L"&\\/:;*?\"'<>|@#%$^()+=`~").find(c) != std::wstring::npos) c = L'-';
  return out;
}

// Works on the UTF-8 bytes, not on characters: a space becomes %20 and U+AC00 becomes %EA%B0%80.
// The loop variable is unsigned so that bytes from 0x80 up give a valid index after the shift.
std::string PercentEncode(const std::wstring& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : plat::ToUtf8(text)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Only the values are encoded; base and the path go in as they are. Without the encoding, an '&'
// inside a value would start a new parameter.
std::string BuildKeyFileUrl(const std::string& base, const std::wstring& version, const std::wstring& ip,
                            const std::wstring& host, const std::wstring& fileName) {
  return base + kKeyFileDownloadPath + "?type=keyfile&timestamp=" + PercentEncode(version) +
         "&ip=" + PercentEncode(ip) + "&hostname=" + PercentEncode(host) + "&filename=" + PercentEncode(fileName);
}

KeyFileUpdateJob::KeyFileUpdateJob(plat::WindowHandle dialog, std::array<std::wstring, kKeyFileCount> versions,
                                   std::wstring ip, std::wstring host, std::wstring programFolder,
                                   std::wstring tempFolder)
    : baseUrl(KeyFileServerBaseUrl()),
      m_dialog(std::move(dialog)),
      m_versions(std::move(versions)),
      m_ip(std::move(ip)),
      m_host(std::move(host)),
      m_programFolder(std::move(programFolder)),
      m_tempFolder(std::move(tempFolder)) {
  // The same options serve the connection check and every download.
  http.connectTimeoutMs = 10000;
  http.totalTimeoutMs = 60000;
  // 64 shifted by 20 is 67108864 bytes, or 64 MiB.
  http.maxBodyBytes = std::size_t{64} << 20;
}

bool KeyFileUpdateJob::Post(std::uint32_t msg, plat::WPARAM wParam) {
  // This worker posts each message once.
  return m_dialog.PostMessage(msg, wParam, 0);
}

// The first reason stays, so the one recorded closest to the error is not replaced by a later one.
// It takes m_stateLock itself; a caller that already holds the lock would deadlock, as the mutex
// is not recursive.
void KeyFileUpdateJob::Fail(const std::wstring& reason) {
  std::lock_guard<std::mutex> lock(m_stateLock);
  if (m_reason.empty()) m_reason = reason;
}

// After a successful Abandon the reason is withheld, even if the worker has recorded one.
std::wstring KeyFileUpdateJob::FailureReason() const {
  std::lock_guard<std::mutex> lock(m_stateLock);
  return m_abandoned ? std::wstring() : m_reason;
}

// True promises that nothing will be installed; false means that installing has begun and can no
// longer be stopped. A request in progress is not interrupted: the worker sees the flag before the
// next download or before installing. Nothing here clears m_installing, so the answer stays false
// after the installation too.
bool KeyFileUpdateJob::Abandon() {
  std::lock_guard<std::mutex> lock(m_stateLock);
  if (m_installing) return false;
  m_abandoned = true;
  return true;
}

// The end message is posted on success and on failure, with the same 0 or 1 that is returned, so
// the dialog can rely on it to finish.
int KeyFileUpdateJob::Run() {
  WriteLog(kLogInfo, L"[Key File Update] Started(%lu).", plat::CurrentThreadId());
  Post(WM_KEYFILE_UPDATE_BEGIN);
  const bool ok = UpdateKeyFiles();
  if (!ok) WriteLog(kLogError, L"[Key File Update] Update error.");
  Post(WM_KEYFILE_UPDATE_END, ok ? 0 : 1);
  WriteLog(kLogInfo, L"[Key File Update] Exit: %s.", ok ? L"completed" : L"failed");
  return ok ? 0 : 1;
}

// A stage that fails records its reason and returns without posting its own end message; the
// dialog then learns of the failure from WM_KEYFILE_UPDATE_END.
bool KeyFileUpdateJob::UpdateKeyFiles() {
  Post(WM_KEYFILE_NETCHECK_BEGIN);
  WriteLog(kLogInfo, L"[Key File Update] Check internet connection state.");
  if (!(isConnected ? isConnected() : plat::HasNetworkConnection())) {
    const unsigned long error = 0;
    WriteLog(kLogError, L"[Key File Update] No Internet connection(%lu).", error);
    WriteLog(kLogError, L"[Key File Update] Failed to check internet(%s).",
             plat::Format(L"There is no Internet connection(%lu).", error));
    Fail(L"네트워크에 연결되어 있지 않습니다.");
    return false;
  }
  WriteLog(kLogInfo, L"[Key File Update] Check internet connection state(ok).");
  WriteLog(kLogInfo, L"[Key File Update] Check download host url.");
  std::string why;
  plat::HttpFailure failure = plat::HttpFailure::kNone;
  // Tried before any file is requested, so an unreachable server is reported as such and not as a
  // failed download of the first file.
  if (!plat::HttpCheckConnection(baseUrl, http, why, &failure)) {
    Fail(HttpFailureText(failure, baseUrl, why));
    WriteLog(kLogError, L"[Key File Update] Failed to make a Internet connection(%s).", plat::FromUtf8(why));
    WriteLog(kLogError, L"[Key File Update] Failed to check internet(%s).",
             plat::Format(L"Failed to make a Internet connection(%s).", plat::FromUtf8(why)));
    return false;
  }
  WriteLog(kLogInfo, L"[Key File Update] Check download host url.(ok).");
  WriteLog(kLogInfo, L"[Key File Update] Internet connection is checked.");
  Post(WM_KEYFILE_NETCHECK_END);
  if (!DownloadKeyFiles()) {
    WriteLog(kLogError, L"[Key File Update] Failed to download.");
    return false;
  }
  if (!ValidateKeyFiles()) {
    WriteLog(kLogError, L"[Key File Update] Failed to validate files.");
    return false;
  }
  if (!InstallKeyFiles()) {
    WriteLog(kLogError, L"[Key File Update] Failed to copy files.");
    return false;
  }
  WriteLog(kLogInfo, L"[Key File Update] Update key files completed.");
  return true;
}

bool KeyFileUpdateJob::DownloadKeyFiles() {
  Post(WM_KEYFILE_DOWNLOAD_BEGIN);
  for (int i = 0; i < kKeyFileCount; ++i) {
    {
      std::lock_guard<std::mutex> lock(m_stateLock);
      // No reason is recorded, since FailureReason returns an empty text once the job is
      // abandoned.
      if (m_abandoned) return false;
    }
    if (!DownloadKeyFileToTemp(i)) return false;
  }
  Post(WM_KEYFILE_DOWNLOAD_END);
  return true;
}

// The body goes to <name>.tmp first and is moved to its name when complete, so a write that breaks
// off does not leave a partial file under the name that the later stages read.
bool KeyFileUpdateJob::DownloadKeyFileToTemp(int index) {
  const std::wstring name = kKeyFileNames[index];
  const std::string url = BuildKeyFileUrl(baseUrl, m_versions[static_cast<std::size_t>(index)], m_ip, m_host, name);
  // Whatever the server answers is stored as it comes; the readers judge it below.
  const plat::HttpResult reply = plat::HttpGet(url, http);
  const std::wstring tmp = Join(m_tempFolder, name + L".tmp");
  const std::wstring target = Join(m_tempFolder, name);
  // Status 0 means that there is no HTTP answer to keep. An error answer such as 404 goes on: its
  // body is stored, and its status is remembered for the message should validation refuse the
  // file.
  if (reply.status == 0) {
    WriteLog(kLogError, L"[Key File Update] Failed to download key file(%s): %s.", name, plat::FromUtf8(reply.error));
    Fail(plat::Format(L"%s 파일을 내려받지 못했습니다.\n", name) + HttpFailureText(reply.failure, url, reply.error));
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_status[static_cast<std::size_t>(index)] = reply.status;
  }
  auto failToKeep = [&](const std::wstring& path, std::uint32_t error) {
    Fail(plat::Format(L"%s 파일을 임시 폴더에 저장하지 못했습니다.\n%s", name, plat::WriteFailureReason(path, error)));
  };
  {
    // The scope ends the file object before the move, so the move does not act on a file it still
    // holds.
    plat::File file;
    if (!file.Open(tmp, plat::kFileWrite | plat::kFileCreate | plat::kFileTruncate) ||
        !file.Write(reply.body.data(), reply.body.size())) {
      WriteLog(kLogError, L"[Key File Update] Failed to download key file(%s): %ld.", name,
               static_cast<long>(file.LastError()));
      failToKeep(tmp, file.LastError());
      return false;
    }
  }
  std::uint32_t error = 0;
  if (!MoveReplacing(tmp, target, error)) {
    WriteLog(kLogError, L"[Key File Update] Failed to copy key file(%s): %lu.", name, static_cast<unsigned long>(error));
    // MoveReplacing reports an errno value, while the failed write above passes the file's own
    // error code; the conversion gives WriteFailureReason a Windows code.
    failToKeep(target, plat::WinErrorFromErrno(static_cast<int>(error)));
    return false;
  }
  plat::SetFileAttributesW(target, plat::FILE_ATTRIBUTE_HIDDEN);
  WriteLog(kLogInfo, L"[Key File Update] Downloaded key file(%s).", name);
  Post(WM_KEYFILE_DOWNLOADED, static_cast<plat::WPARAM>(index));
  return true;
}

// Loads the file into a temporary list that is thrown away; only the success of the load and the
// title count. The package and filter lists are settled by loading alone, the other two need the
// check of their rows as well.
bool ValidateKeyFile(int index, const std::wstring& path, std::wstring& title) {
  title.clear();
  bool loaded = false;
  switch (index) {
    case 0: loaded = CheckList().Load(title, path); break;
    case 1: return PackageList().Load(title, path);
    case 2: return FilterList().Load(title, path);
    default: loaded = FontList().Load(title, path); break;
  }
  if (!loaded) return false;
  // The check list and the font list share their layout; their rows tell them apart.
  const KeyListKind wanted = index == 0 ? KeyListKind::kCheckList : KeyListKind::kFontList;
  // A font list sent under the check list's name can load in case 0, but its kind is not
  // kCheckList, so it is refused here with its own title.
  if (KeyListKindOfFile(path) == wanted) return true;
  title = L"컨텐츠 오류";
  return false;
}

bool KeyFileUpdateJob::ValidateKeyFiles() {
  Post(WM_KEYFILE_VALIDATE_BEGIN);
  for (int i = 0; i < kKeyFileCount; ++i) {
    std::wstring title;
    if (!ValidateKeyFile(i, Join(m_tempFolder, kKeyFileNames[i]), title)) {
      WriteLog(kLogError, L"[Key File Update] Failed to validate key file(%s: %s).", kLogNames[i], title);
      std::wstring reason = plat::Format(L"서버에서 받은 %s 파일이 올바른 키파일이 아닙니다(%s).", kKeyFileNames[i], title);
      long status = 0;
      {
        std::lock_guard<std::mutex> lock(m_stateLock);
        // Copied out in a scope of its own because Fail, called below, takes the same lock.
        status = m_status[static_cast<std::size_t>(i)];
      }
      // Only a status outside 200 to 299 is added: for an error page answered with 404 it explains
      // why the file is no key file, while a 200 would tell the user nothing.
      if (status != 0 && (status < 200 || status > 299)) reason += plat::Format(L"\n(서버 응답: HTTP %ld)", status);
      Fail(reason);
      return false;
    }
  }
  WriteLog(kLogInfo, L"[Key File Update] Validated key files.");
  Post(WM_KEYFILE_VALIDATE_END);
  return true;
}

bool KeyFileUpdateJob::InstallKeyFiles() {
  {
    std::lock_guard<std::mutex> lock(m_stateLock);
    if (m_abandoned) {
      WriteLog(kLogWarn, L"[Key File Update] Abandoned before installing; nothing installed.");
      return false;
    }
    // Set under the same lock hold as the check of m_abandoned, so Abandon cannot succeed in
    // between. From here on it returns false.
    m_installing = true;
  }
  Post(WM_KEYFILE_COPY_BEGIN);
  // The installed generation moves aside first (CheckOut\TEMP\<name>.bak) and comes
  // back when any step fails.
  bool existed[kKeyFileCount] = {};
  int moved = 0;  // files whose new copy is in place
  int asideUpTo = 0;  // files whose old copy was moved aside (or had none)
  // Undoes the steps by the two counters. If the new copy of index 2 cannot be moved in, asideUpTo
  // is 3 and moved is 2: the new files 0 and 1 are deleted, then the backups of 0, 1 and 2 go
  // back.
  auto restore = [&] {
    for (int j = 0; j < asideUpTo; ++j) {
      const std::wstring installed = Join(m_programFolder, kKeyFileNames[j]);
      const std::wstring backup = Join(m_tempFolder, std::wstring(kKeyFileNames[j]) + L".bak");
      std::uint32_t error = 0;
      // Needed for a file that had no earlier copy: no backup would replace the new one, so it has
      // to be deleted to bring back the former state.
      if (j < moved) {
        std::error_code ec;
        fs::remove(Native(installed), ec);
      }
      // A backup that cannot be moved back is logged and the loop goes on, so the remaining files
      // still get their chance.
      if (existed[j] && !MoveReplacing(backup, installed, error))
        WriteLog(kLogError, L"[Key File Update] Failed to restore key file(%s: %lu).", kLogNames[j],
                 static_cast<unsigned long>(error));
    }
    WriteLog(kLogWarn, L"[Key File Update] Restored the previous key files.");
  };
  // error: errno of the failed move; 0 when the move was not tried.
  auto failToInstall = [&](int i, std::uint32_t error) {
    const std::wstring installed = Join(m_programFolder, kKeyFileNames[i]);
    const std::uint32_t code = error ? plat::WinErrorFromErrno(static_cast<int>(error)) : plat::kErrorWriteFault;
    Fail(plat::Format(L"%s 파일을 프로그램 폴더에 설치하지 못했습니다.\n%s",
                      kKeyFileNames[i], plat::WriteFailureReason(installed, code)));
  };
  for (int i = 0; i < kKeyFileCount; ++i) {
    const std::wstring installed = Join(m_programFolder, kKeyFileNames[i]);
    const std::wstring backup = Join(m_tempFolder, std::wstring(kKeyFileNames[i]) + L".bak");
    const std::wstring fresh = Join(m_tempFolder, kKeyFileNames[i]);
    std::uint32_t error = 0;
    // A key file that is not installed yet is no error; there is nothing to move aside, and
    // restore knows from this flag not to look for a backup.
    existed[i] = plat::FileExists(installed);
    if (existed[i] && !MoveReplacing(installed, backup, error)) {
      WriteLog(kLogError, L"[Key File Update] Failed to copy key file(%s: %lu).", kLogNames[i],
               static_cast<unsigned long>(error));
      failToInstall(i, error);
      restore();
      return false;
    }
    // Has to stand between the two moves. The old copy is away by now, so if the next step fails,
    // restore must already include this file; set after that step, it would leave the program
    // without it.
    asideUpTo = i + 1;
    // beforeInstall runs when the old copy is already aside, and false from it is handled like a
    // failed move. error is still 0 then, which failToInstall reports as a write fault.
    if ((beforeInstall && !beforeInstall(i)) || !MoveReplacing(fresh, installed, error)) {
      WriteLog(kLogError, L"[Key File Update] Failed to copy key file(%s: %lu).", kLogNames[i],
               static_cast<unsigned long>(error));
      failToInstall(i, error);
      restore();
      return false;
    }
    moved = i + 1;
  }
  // The .bak files stay in the temporary folder after success; the next installation moves its own
  // backups over them.
  WriteLog(kLogInfo, L"[Key File Update] Copied key files.");
  Post(WM_KEYFILE_COPY_END);
  return true;
}
