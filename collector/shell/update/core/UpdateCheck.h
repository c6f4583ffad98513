// The collector's update check at start-up: asks the update server (HTTPS, certificate
// verified) for its module list, compares the listed version of the collector with the
// version of its own program file and, when the list names a newer one, starts the
// updater Freshwick.exe of the program folder with "kex-lite <own file name>" so that
// the collector can end.
//
// A silent or broken server cannot hold the start: the probe and the download of the
// list both end within the Timeout setting, and a list that does not parse is ignored.
// A hand-over for one listed version happens once: the version handed over is kept
// (FreshwickHandOver of section Setting), so a list that names a version the updater
// does not install cannot keep the collector from starting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr const wchar_t* kCollectorProductCode = L"kex-lite";
inline constexpr const wchar_t* kSkipAutoUpdateArg = L"skip-auto-update";
inline constexpr const wchar_t* kUpdaterFileName = L"Freshwick.exe";
inline constexpr char kModuleListPath[] = "/kestralux2020/version/module/all/";
// The key of section Setting that keeps the listed version last handed over.
inline constexpr const wchar_t* kHandOverKey = L"FreshwickHandOver";
inline constexpr const wchar_t* kUpdaterStartFailedText = L"자동 업데이트를 실행할 수 없습니다.";
inline constexpr const wchar_t* kServerConnectFailedText = L"서버 연결 실패";
inline constexpr const wchar_t* kListDownloadFailedText = L"다운로드 실패";

// One entry of the server's module list. url, md5 and size are carried along only.
struct ModuleVersionInfo {
  std::wstring type;
  std::wstring ver = L"0.0.0.0";
  std::wstring url;
  std::wstring md5;
  std::int64_t size = 0;
};

// The update server's base address (built in; KEX_UPDATE_SERVER_URL replaces it).
std::string GetUpdateServerUrl();
// A dotted version as "%05d.%05d.%05d.%05d" (a missing part counts as 0, each part its
// leading number), so that versions compare as texts.
std::wstring NormalizeVersion(const std::wstring& dotted);
// The file version of a file in the program folder as "%d.%d.%d.%d"; "0.0.0.0" when it
// has none.
std::wstring GetExeVersionString(const std::wstring& fileName);
// The first entry of "apps" whose "type" equals productCode exactly; an empty entry
// (ver "0.0.0.0", no type) when the text is no JSON object or has no such entry.
ModuleVersionInfo ParseModuleList(const std::string& json, const std::wstring& productCode);
// The leading number of a setting's text (blanks and a sign allowed); 0 without digits.
int LeadingNumber(const std::wstring& text);

// Probe threads still running (a probe may outlive the wait that started it).
int RunningUpdateProbes();

class UpdateChecker {
 public:
  // args: the program's command line, its own path included.
  explicit UpdateChecker(std::vector<std::wstring> args);

  // Reads Freshwick (default "Y") and writes it back as read; true when it is exactly "Y".
  bool IsFreshwickEnabled();
  // The whole check and hand-over: true when the updater was started.
  bool RunFreshwick(const std::wstring& productCode, const std::wstring& ownFile);
  // True when the server lists a newer version than the own file's; fills entry.
  bool IsUpdateNeeded(const std::wstring& productCode, const std::wstring& ownFile, ModuleVersionInfo& entry);
  // Probes the module list's address for at most Timeout milliseconds; true when it
  // answered in time.
  bool WaitForServer();
  // Downloads and reads the module list; the first entry of the product (or an empty one).
  ModuleVersionInfo FetchModuleVersions(const std::wstring& productCode);

  std::string baseUrl;                    // default GetUpdateServerUrl()
  std::size_t maxListBytes = 1u << 20;    // a longer list counts as a failed download

 private:
  std::wstring IniPath() const;
  std::string ListUrl() const { return baseUrl + kModuleListPath; }

  std::vector<std::wstring> m_args;
  int m_timeoutMs = 0;  // the Timeout read by the last WaitForServer
};
