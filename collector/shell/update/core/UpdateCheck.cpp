/*
 * Decides whether the update server lists a newer version of the program and, if so, starts the
 * updater. RunFreshwick asks IsUpdateNeeded, which probes the server, fetches the module list and
 * compares the listed version with that of the program's own file. WaitForServer has to run before
 * FetchModuleVersions, since it reads the time-out that both requests use. The settings file also
 * records the version last handed over, and any failure before the updater runs gives false.
 */
#include "collector/shell/update/core/UpdateCheck.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <system_error>
#include <thread>

#include <json/json.h>

#include "collector/data/CollectorUtil.h"
#include "collector/data/codec/HistoryLog.h"
#include "platform/file.h"
#include "platform/ini.h"
#include "platform/net.h"
#include "platform/process.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace {

constexpr const wchar_t* kSection = L"Setting";
constexpr std::uint32_t kSettingBuffer = 260;
constexpr const wchar_t* kLogPart = L"Update check";

// Raised before a probe thread is created and lowered at its end, or at once if creation fails. A
// probe can outlive the wait for it, so this may be above zero after WaitForServer has returned.
std::atomic<int> g_runningProbes{0};

// Shared by the waiting side and the probe thread; the last one to let go frees it.
struct ProbeBlock {
  // The two flags are atomic because both threads use them while the probe runs. The address and
  // time-out are plain members, written before the thread starts and only read afterwards.
  std::atomic<bool> busy{true};
  std::atomic<bool> answered{false};
  std::string url;
  long timeoutMs = 1;
};

void CheckConnectionThread(const std::shared_ptr<ProbeBlock>& block) {
  block->busy = true;
  plat::HttpGetOptions options;
  options.connectTimeoutMs = block->timeoutMs;
  options.totalTimeoutMs = block->timeoutMs;
  std::string why;
  const bool ok = plat::HttpCheckConnection(block->url, options, why);
  if (!ok) OutputDebugText(L"update server probe: " + plat::FromUtf8(why));
  // The answer is stored before busy is cleared, so a waiter that sees busy as false reads the
  // final answer. In the reverse order it could take a good probe for a failed one.
  block->answered = ok;
  block->busy = false;
}

void Tell(const wchar_t* text) { plat::Prompts().MessageBox(text, L"", plat::MB_OK); }

std::wstring Text(const Json::Value& v) {
  // A missing member, a null or a number becomes an empty string here, where asString on an array
  // or object would throw.
  return v.isString() ? plat::FromUtf8(v.asString()) : std::wstring();
}

}  // namespace

std::string GetUpdateServerUrl() { return plat::ServiceBaseUrl(plat::kUpdateServerEnv, plat::kUpdateServerBaseUrl); }

// Skips blanks, takes one optional sign and reads digits up to the first other character: " -12ab"
// gives -12, while "abc" and an empty text give 0.
int LeadingNumber(const std::wstring& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    // The value is at most INT_MAX before this step, so ten times it plus a digit always fits into
    // a long long.
    value = value * 10 + (text[i] - L'0');
    if (value > INT_MAX) value = INT_MAX;  // held at the limit; the text stays as it is
  }
  return static_cast<int>(negative ? -value : value);
}

// Pads each part to five digits so that comparing the texts orders them as numbers: "1.10" becomes
// 00001.00010.00000.00000 and sorts above "1.9", which becomes 00001.00009.00000.00000. This holds
// for parts from 0 to 99999. Missing parts count as 0, and those after the fourth are ignored.
std::wstring NormalizeVersion(const std::wstring& dotted) {
  int parts[4] = {0, 0, 0, 0};
  std::size_t start = 0;
  for (int i = 0; i < 4 && start <= dotted.size(); ++i) {
    std::size_t dot = dotted.find(L'.', start);
    parts[i] = LeadingNumber(dotted.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
    if (dot == std::wstring::npos) break;
    start = dot + 1;
  }
  return plat::Format(L"%05d.%05d.%05d.%05d", parts[0], parts[1], parts[2], parts[3]);
}

std::wstring GetExeVersionString(const std::wstring& fileName) {
  std::wstring version = GetFileVersionString(GetModuleDirectory() + fileName);
  return version.empty() ? L"0.0.0.0" : version;
}

ModuleVersionInfo ParseModuleList(const std::string& json, const std::wstring& productCode) {
  ModuleVersionInfo entry;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  try {
    if (!reader->parse(json.data(), json.data() + json.size(), &root, &errors) || !root.isObject()) return entry;
    // For a missing member this yields a null value, which the array test below turns into an
    // empty result.
    const Json::Value& apps = root["apps"];
    if (!apps.isArray()) return entry;
    const std::string wanted = plat::ToUtf8(productCode);
    for (const Json::Value& app : apps) {
      if (!app.isObject()) continue;
      const Json::Value& type = app["type"];
      // Entries of other products are passed over; the first one whose type matches exactly is
      // used and ends the loop.
      if (!type.isString() || type.asString() != wanted) continue;
      entry.type = Text(type);
      if (app["ver"].isString()) entry.ver = Text(app["ver"]);
      entry.url = Text(app["url"]);
      entry.md5 = Text(app["md5"]);
      if (app["size"].isInt64()) entry.size = app["size"].asInt64();
      break;
    }
  } catch (const Json::Exception&) {
    // Returns a fresh object so that an entry filled halfway before the exception does not get
    // out.
    return ModuleVersionInfo{};
  }
  return entry;
}

int RunningUpdateProbes() { return g_runningProbes; }

UpdateChecker::UpdateChecker(std::vector<std::wstring> args) : baseUrl(GetUpdateServerUrl()), m_args(std::move(args)) {}

std::wstring UpdateChecker::IniPath() const { return GetModuleDirectory() + L"KexSetting.ini"; }

bool UpdateChecker::IsFreshwickEnabled() {
  std::wstring value;
  plat::GetPrivateProfileStringW(kSection, L"Freshwick", L"Y", value, kSettingBuffer, IniPath());
  // Writing the value back puts the key into the file even when the default was used. Only exactly
  // "Y" counts as enabled; a lower-case "y" does not.
  plat::WriteProfileText(kSection, L"Freshwick", value, IniPath());
  return value == L"Y";
}

bool UpdateChecker::RunFreshwick(const std::wstring& productCode, const std::wstring& ownFile) {
  if (std::find(m_args.begin(), m_args.end(), std::wstring(kSkipAutoUpdateArg)) != m_args.end()) return false;
  ModuleVersionInfo entry;
  if (!IsUpdateNeeded(productCode, ownFile, entry)) return false;
  // One hand-over per listed version: should the updater leave the collector as it
  // was, the next start goes on as if nothing were listed.
  const std::wstring handedOver = plat::GetProfileText(kSection, kHandOverKey, L"", IniPath(), kSettingBuffer);
  if (!handedOver.empty() && NormalizeVersion(handedOver) == NormalizeVersion(entry.ver)) {
    LogEvent(kLogPart, L"hand-over already made for " + entry.ver, L"not repeated");
    return false;
  }
  // The hand-over is recorded only once the updater runs, but a settings file that
  // cannot be written would let every start hand over again: writing back what is
  // there proves it can be written before anything starts.
  if (!plat::WriteProfileText(kSection, kHandOverKey, handedOver, IniPath())) {
    LogEvent(kLogPart, L"hand-over cannot be recorded", L"updater not started");
    return false;
  }
  const std::wstring updater = GetModuleDirectory() + kUpdaterFileName;
  std::uint32_t error = 0;
  // When the file does not exist StartProgram is not called and error stays 0; the log line then
  // reports file-not-found instead.
  if (!plat::FileExists(updater) || !plat::StartProgram(updater, {productCode, ownFile}, &error)) {
    LogError(error ? error : plat::kErrorFileNotFound, kLogPart, L"updater not started", updater);
    Tell(kUpdaterStartFailedText);
    return false;
  }
  // The updater is already running here, so a failed write is only logged and the result stays
  // true.
  if (!plat::WriteProfileText(kSection, kHandOverKey, entry.ver, IniPath()))
    LogEvent(kLogPart, L"hand-over not recorded", entry.ver);
  LogEvent(kLogPart, L"updater started", entry.ver);
  return true;
}

bool UpdateChecker::IsUpdateNeeded(const std::wstring& productCode, const std::wstring& ownFile,
                                   ModuleVersionInfo& entry) {
  if (!WaitForServer()) return false;
  const std::wstring own = GetExeVersionString(ownFile);  // traces "file : <path>"
  OutputDebugText(L"now = " + own + L"\n");
  ModuleVersionInfo listed = FetchModuleVersions(productCode);
  OutputDebugText(L"new = " + listed.ver + L"\n");
  // A failed fetch or a list without this product leaves the type empty, which differs from a
  // given product code and ends the check.
  if (listed.type != productCode) return false;
  // An equal version is no update either. The caller's entry is written only after this test, so
  // it stays untouched on a false result.
  if (NormalizeVersion(listed.ver) <= NormalizeVersion(own)) return false;
  entry = listed;
  return true;
}

bool UpdateChecker::WaitForServer() {
  const auto start = std::chrono::steady_clock::now();
  std::wstring timeoutText;
  plat::GetPrivateProfileStringW(kSection, L"Timeout", L"3000", timeoutText, kSettingBuffer, IniPath());
  plat::WriteProfileText(kSection, L"Timeout", timeoutText, IniPath());
  // Kept in a member because FetchModuleVersions uses it again. Text without a leading number
  // gives 0, which ends the wait below at once.
  m_timeoutMs = LeadingNumber(timeoutText);

  auto block = std::make_shared<ProbeBlock>();
  block->url = ListUrl();
  // The probe ends by itself within the same time (libcurl takes 0 as no limit).
  block->timeoutMs = std::max(1, m_timeoutMs);
  ++g_runningProbes;
  try {
    // The thread is detached and owns a share of the block, so this method can give up without
    // joining it. The lambda is mutable so that it can drop its share before lowering the counter:
    // a count of 0 then means no probe holds a block any more.
    std::thread([block]() mutable {
      CheckConnectionThread(block);
      block.reset();
      --g_runningProbes;
    }).detach();
  } catch (const std::system_error&) {
    --g_runningProbes;
    return false;
  }
  // Checks every 10 ms until the probe is done or the time-out, counted from the start of this
  // method, has passed.
  while (block->busy && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(m_timeoutMs))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // If the time ran out with no answer this is still false, and the probe finishes on its own with
  // its share of the block.
  return block->answered;
}

ModuleVersionInfo UpdateChecker::FetchModuleVersions(const std::wstring& productCode) {
  plat::HttpGetOptions options;
  // The probe's time-out also bounds the download, so a server that takes the
  // connection and never answers cannot hold the start.
  options.connectTimeoutMs = std::max(1, m_timeoutMs);
  options.totalTimeoutMs = std::max(1, m_timeoutMs);
  options.maxBodyBytes = maxListBytes;
  const plat::HttpResult reply = plat::HttpGet(ListUrl(), options);
  if (!reply.ok) {
    // A 2xx status on a failed request means the server had begun to answer, so the user is told
    // of a failed download and not of a failed connection.
    const bool started = reply.status >= 200 && reply.status < 300;  // the reply broke off
    LogEvent(kLogPart, started ? L"module list download failed" : L"module list not opened",
             plat::FromUtf8(reply.error));
    Tell(started ? kListDownloadFailedText : kServerConnectFailedText);
    return ModuleVersionInfo{};
  }
  ModuleVersionInfo entry = ParseModuleList(reply.body, productCode);
  // Only logged, without a message box: the empty type is enough for IsUpdateNeeded to report no
  // update.
  if (entry.type.empty()) LogEvent(kLogPart, L"module list", L"no entry of " + productCode);
  return entry;
}
