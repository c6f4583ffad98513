// Updating the agent's four key files from the key-file server: the request address,
// the checks of what is sent, and the job that the update dialog's worker runs
// (connection check, four downloads into CheckOut\TEMP, proof by fresh readers,
// install into the program folder).
//
// The install keeps the previous generation: each installed file is first moved aside,
// and when any step fails every file is put back, so the program folder never holds
// a mixed set. A dialog that closes while the job runs abandons it; an abandoned job
// installs nothing. The job reaches the dialog only by posts to its handle.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/net.h"
#include "platform/post.h"

// Messages of the update worker to its dialog (each posted once).
inline constexpr std::uint32_t WM_KEYFILE_UPDATE_BEGIN = plat::WM_APP + 0x1E;
// wParam 1: failed, 0: completed.
inline constexpr std::uint32_t WM_KEYFILE_UPDATE_END = plat::WM_APP + 0x1F;
inline constexpr std::uint32_t WM_KEYFILE_NETCHECK_BEGIN = plat::WM_APP + 0x20;
inline constexpr std::uint32_t WM_KEYFILE_NETCHECK_END = plat::WM_APP + 0x21;
inline constexpr std::uint32_t WM_KEYFILE_DOWNLOAD_BEGIN = plat::WM_APP + 0x22;
inline constexpr std::uint32_t WM_KEYFILE_DOWNLOAD_END = plat::WM_APP + 0x23;
// wParam the key file's index.
inline constexpr std::uint32_t WM_KEYFILE_DOWNLOADED = plat::WM_APP + 0x24;
inline constexpr std::uint32_t WM_KEYFILE_VALIDATE_BEGIN = plat::WM_APP + 0x25;
inline constexpr std::uint32_t WM_KEYFILE_VALIDATE_END = plat::WM_APP + 0x26;
inline constexpr std::uint32_t WM_KEYFILE_COPY_BEGIN = plat::WM_APP + 0x27;
inline constexpr std::uint32_t WM_KEYFILE_COPY_END = plat::WM_APP + 0x28;

// The key-file server (the collector downloads from the same one): built in, and
// replaced by the environment variable kKeyFileServerEnv when it is set.
using plat::kKeyFileServerBaseUrl;
using plat::kKeyFileServerEnv;
std::string KeyFileServerBaseUrl();
inline constexpr char kKeyFileDownloadPath[] = "/atchmnfl/downloadCheckList.do";

// The key files in the order of every step: check list, package list, filter list,
// font list.
inline constexpr int kKeyFileCount = 4;
extern const wchar_t* const kKeyFileNames[kKeyFileCount];

// A 14-digit version text whose month, day, hour, minute and second are in range.
bool IsValidTimestamp(const std::wstring& text);
// The host name as sent: "myhost" when empty, at most 15 characters, the 23 characters
// that would disturb an address replaced by "-".
std::wstring SanitizeHostName(const std::wstring& name);
// Percent-encoding of the UTF-8 bytes of text (all but A-Z a-z 0-9 - . _ ~).
std::string PercentEncode(const std::wstring& text);
// "%s%s?type=keyfile&timestamp=%s&ip=%s&hostname=%s&filename=%s", every value encoded.
std::string BuildKeyFileUrl(const std::string& base, const std::wstring& version, const std::wstring& ip,
                            const std::wstring& host, const std::wstring& fileName);

// Proves a downloaded copy of key file index by loading it with a fresh reader of its
// kind; the check list and the font list must also hold rows of their kind
// (KeyListKindOfFile, the rule the collector's download uses). False with the reader's
// error title ("컨텐츠 오류" for a list of the other kind or of neither).
bool ValidateKeyFile(int index, const std::wstring& path, std::wstring& title);

class KeyFileUpdateJob {
 public:
  // versions: in index order (check list, package list, filter list, font list), each
  // already checked ("0" when unknown); ip and host already cleaned. programFolder and
  // tempFolder in Windows form or native.
  KeyFileUpdateJob(plat::WindowHandle dialog, std::array<std::wstring, kKeyFileCount> versions, std::wstring ip,
                   std::wstring host, std::wstring programFolder, std::wstring tempFolder);

  // The worker: 1 on failure, else 0.
  int Run();
  // UI thread, when the dialog goes away first: the job installs nothing from now
  // on. False when the install is already under way (it ends soon either way).
  bool Abandon();
  // Why the update failed, in the words the user is shown (what could not be reached,
  // which file was refused and why); empty while it runs, after a success and when it
  // was abandoned.
  std::wstring FailureReason() const;

  // ---- settings and hooks (set before Run) ----
  std::string baseUrl;  // default KeyFileServerBaseUrl()
  plat::HttpGetOptions http;
  // The system's "is there any network" answer (default plat::HasNetworkConnection).
  std::function<bool()> isConnected;
  // Called before each file is installed with its index (tests make one fail).
  std::function<bool(int index)> beforeInstall;

 private:
  bool Post(std::uint32_t msg, plat::WPARAM wParam = 0);
  // Keeps the first failure's reason (the later steps' failures follow from it).
  void Fail(const std::wstring& reason);
  bool UpdateKeyFiles();
  bool DownloadKeyFiles();
  bool DownloadKeyFileToTemp(int index);
  bool ValidateKeyFiles();
  bool InstallKeyFiles();

  plat::WindowHandle m_dialog;
  std::array<std::wstring, kKeyFileCount> m_versions;
  std::wstring m_ip, m_host, m_programFolder, m_tempFolder;
  mutable std::mutex m_stateLock;
  bool m_abandoned = false;
  bool m_installing = false;
  std::wstring m_reason;
  // The HTTP status of each download (a refused file that came as an error page is
  // told with it).
  std::array<long, kKeyFileCount> m_status{};
};
