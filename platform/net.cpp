/*
 * Reports this machine's adapters, names and profiles folder, and makes HTTP requests through
 * libcurl. Adapter queries go through Adapters(), which returns the installed source or else the
 * system one; that one merges getifaddrs entries by interface name and adds type and state from
 * /sys/class/net. Both HTTP functions share a one-time libcurl start-up, then create, set up and
 * free a handle of their own per call, with CaFileFor choosing the CA file and FailureOf sorting
 * the errors. The installed source is an atomic pointer and the profiles override is guarded by a
 * mutex, so either can be changed while other threads read it.
 */
#include "platform/net.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/paths.h"
#include "platform/text.h"

namespace plat {
namespace {

constexpr std::uint32_t kErrorNoData = 232;
constexpr std::uint32_t kIfTypeOther = 1;
constexpr std::uint32_t kIfTypeEthernet = 6;
constexpr std::uint32_t kIfTypeLoopback = 24;
constexpr std::uint32_t kIfTypeWireless = 71;

// Returns the first line without its line break, or empty text when the file cannot be read; the
// callers then fall through to their default answer.
std::string ReadSysFile(const std::string& ifName, const char* leaf) {
  std::ifstream in("/sys/class/net/" + ifName + "/" + leaf);
  std::string text;
  std::getline(in, text);
  return text;
}

std::uint32_t IfTypeOf(const std::string& ifName) {
  std::error_code ec;
  const std::string base = "/sys/class/net/" + ifName;
  // Must come before the type check, because wireless interfaces commonly report type 1 as well.
  // With ec, a failed check counts as "not there" instead of throwing.
  if (std::filesystem::exists(base + "/wireless", ec) || std::filesystem::exists(base + "/phy80211", ec))
    return kIfTypeWireless;
  const std::string type = ReadSysFile(ifName, "type");
  if (type == "1") return kIfTypeEthernet;
  if (type == "772") return kIfTypeLoopback;
  return kIfTypeOther;
}

std::uint32_t OperStatusOf(const std::string& ifName, unsigned flags) {
  const std::string state = ReadSysFile(ifName, "operstate");
  if (state == "up") return 1;
  if (state == "down") return 2;
  if (state == "testing") return 3;
  if (state == "dormant") return 5;
  if (state == "notpresent") return 6;
  if (state == "lowerlayerdown") return 7;
  // Loopback and some virtual links report "unknown" while they carry traffic.
  if ((flags & IFF_UP) && (flags & IFF_RUNNING)) return 1;
  return 4;
}

class SystemAdapters : public AdapterSource {
 public:
  // adapters is assigned only on success; on failure the caller's list is left as it was.
  bool List(std::vector<NetAdapter>& adapters, std::uint32_t& error) override {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
      error = kErrorNoData;
      return false;
    }
    std::vector<NetAdapter> found;
    std::vector<unsigned> flags;
    // getifaddrs gives an entry per address, so one interface can appear several times; slot finds
    // its record or adds one. The reference it returns is good only until the next call, which may
    // move the vector's elements. found and flags grow together, so an index fits both.
    auto slot = [&](const char* name, unsigned f) -> NetAdapter& {
      for (std::size_t i = 0; i < found.size(); ++i)
        if (found[i].name == name) return found[i];
      NetAdapter a;
      a.name = name;
      a.description = FromUtf8(name);
      a.friendlyName = a.description;
      found.push_back(a);
      flags.push_back(f);
      return found.back();
    };
    for (ifaddrs* p = list; p; p = p->ifa_next) {
      if (!p->ifa_name) continue;
      NetAdapter& a = slot(p->ifa_name, p->ifa_flags);
      // An entry without an address has already added its adapter by now, so the adapter is listed
      // even if it has no address at all.
      if (!p->ifa_addr) continue;
      if (p->ifa_addr->sa_family == AF_INET && !a.hasIpv4) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(p->ifa_addr);
        a.hasIpv4 = true;
        a.ipv4 = ntohl(in->sin_addr.s_addr);
      } else if (p->ifa_addr->sa_family == AF_PACKET && a.mac.empty()) {
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(p->ifa_addr);
        // Limits the reported length to the bytes the structure really holds. A length of 0 counts
        // as all zero below and leaves mac empty.
        const std::size_t len = std::min<std::size_t>(ll->sll_halen, sizeof ll->sll_addr);
        const bool allZero = std::all_of(ll->sll_addr, ll->sll_addr + len, [](unsigned char c) { return c == 0; });
        // Windows reports no physical address for the loopback adapter.
        if (!allZero) a.mac.assign(ll->sll_addr, ll->sll_addr + len);
      }
    }
    ::freeifaddrs(list);
    // The names and flags were copied, so this still works after the list is freed.
    for (std::size_t i = 0; i < found.size(); ++i) {
      found[i].ifType = IfTypeOf(found[i].name);
      found[i].operStatus = OperStatusOf(found[i].name, flags[i]);
    }
    if (found.empty()) {
      error = kErrorNoData;
      return false;
    }
    adapters = std::move(found);
    error = 0;
    return true;
  }
};

SystemAdapters g_systemAdapters;
// Null stands for the system source.
std::atomic<AdapterSource*> g_adapterSource{nullptr};

std::mutex g_profilesMutex;
std::wstring g_profilesOverride;

std::once_flag g_curlInit;

struct Sink {
  std::string* body;
  std::size_t limit;
  bool overflow = false;
};

// libcurl hands over the body in pieces and takes a return value other than n as an error. A body
// of exactly limit bytes still fits: with limit 10 and 6 stored, a piece of 4 is taken and one of
// 5 stops the transfer, with none of it stored.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (sink->body->size() + n > sink->limit) {
    sink->overflow = true;
    return 0;  // makes libcurl stop with CURLE_WRITE_ERROR
  }
  sink->body->append(data, n);
  return n;
}

// The write error caused by WriteBody would land in the default case, so HttpGet checks for
// overflow before it asks here.
HttpFailure FailureOf(CURLcode rc) {
  switch (rc) {
    case CURLE_OK: return HttpFailure::kNone;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT: return HttpFailure::kConnect;
    case CURLE_OPERATION_TIMEDOUT: return HttpFailure::kTimeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return HttpFailure::kCertificate;
    case CURLE_SSL_CONNECT_ERROR: return HttpFailure::kTls;
    default: return HttpFailure::kOther;
  }
}

}  // namespace

AdapterSource& Adapters() {
  AdapterSource* s = g_adapterSource.load();
  return s ? *s : g_systemAdapters;
}

// The source must stay alive while it is installed and while a caller still uses a reference
// obtained from Adapters().
void SetAdapterSource(AdapterSource* source) { g_adapterSource.store(source); }

std::wstring Ipv4ToText(std::uint32_t address) {
  return Format(L"%u.%u.%u.%u", (address >> 24) & 0xFFu, (address >> 16) & 0xFFu, (address >> 8) & 0xFFu,
                address & 0xFFu);
}

std::wstring GetHostName() {
  char buf[256] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if a long name is cut.
  if (::gethostname(buf, sizeof buf - 1) != 0) return L"";
  return FromUtf8(buf);
}

std::wstring GetUserName() {
  std::vector<char> buf(1024);
  passwd pw {};
  passwd* result = nullptr;
  for (;;) {
    const int rc = ::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &result);
    // ERANGE means the buffer was too small: it doubles from 1024 bytes up to 1 MB, then the loop
    // gives up and the USER variable is tried.
    if (rc == ERANGE && buf.size() < (1u << 20)) {
      buf.resize(buf.size() * 2);
      continue;
    }
    break;
  }
  // result is null both on an error and when the user has no entry, so one test covers both.
  if (result && result->pw_name && *result->pw_name) return FromUtf8(result->pw_name);
  if (const char* user = std::getenv("USER"); user && *user) return FromUtf8(user);
  return L"";
}

std::wstring GetProfilesDirectory() {
  {
    std::lock_guard<std::mutex> lock(g_profilesMutex);
    // The copy to return is made while the lock is still held.
    if (!g_profilesOverride.empty()) return g_profilesOverride;
  }
  std::error_code ec;
  if (std::filesystem::is_directory("/home", ec)) return ToWindowsPath("/home");
  return L"";
}

void SetProfilesDirectoryOverride(const std::wstring& folder) {
  std::lock_guard<std::mutex> lock(g_profilesMutex);
  g_profilesOverride = folder;
}

std::string ServiceBaseUrl(const char* envName, const char* builtIn) {
  const char* env = std::getenv(envName);
  return (env && *env) ? std::string(env) : std::string(builtIn);
}

// Empty means that no file was named; the callers then leave CURLOPT_CAINFO alone and libcurl's
// default applies.
static std::string CaFileFor(const HttpGetOptions& options) {
  if (!options.caInfo.empty()) return options.caInfo;
  const char* env = std::getenv(kCaFileEnv);
  return (env && *env) ? std::string(env) : std::string();
}

bool HttpCheckConnection(const std::string& url, const HttpGetOptions& options, std::string& error,
                         HttpFailure* failure) {
  if (failure) *failure = HttpFailure::kNone;
  // The flag is shared with HttpGet, so whichever runs first starts libcurl, and other threads
  // wait until that is done.
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) {
    error = "cannot start an HTTP session";
    if (failure) *failure = HttpFailure::kOther;
    return false;
  }
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // The transfer ends once the connection, including any TLS handshake, is made; no request is
  // sent.
  curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
  // Keeps libcurl from using signals for its time-outs, which would not suit a program with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // Any other scheme, such as file, is refused and reported as kOther.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  const std::string caFile = CaFileFor(options);
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) {
    // errorText starts out zeroed, so an empty first byte means libcurl gave no details and the
    // general text for the code is used.
    error = errorText[0] ? errorText : curl_easy_strerror(rc);
    if (failure) *failure = FailureOf(rc);
    return false;
  }
  return true;
}

bool HasNetworkConnection() {
  std::vector<NetAdapter> adapters;
  std::uint32_t error = 0;
  if (!Adapters().List(adapters, error)) return false;
  for (const auto& a : adapters)
    if (a.operStatus == 1 && a.hasIpv4 && (a.ipv4 >> 24) != 127) return true;
  return false;
}

HttpResult HttpGet(const std::string& url, const HttpGetOptions& options) {
  HttpResult result;
  std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = "cannot start an HTTP session";
    result.failure = HttpFailure::kOther;
    return result;
  }
  char errorText[CURL_ERROR_SIZE] = {};
  // The sink writes straight into result.body, which therefore holds a partial reply if the
  // transfer breaks off.
  Sink sink{&result.body, options.maxBodyBytes};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are not followed: a 302 comes back as a kStatus failure with its own status and
  // body.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  const std::string caFile = CaFileFor(options);
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  const CURLcode rc = curl_easy_perform(curl);
  // Must be read before the handle is freed. It is read after failures too, so a reply that broke
  // off can still show its status.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) {
    // Overflow goes first, since libcurl itself knows only that writing failed.
    result.error = sink.overflow ? "reply too long" : (errorText[0] ? errorText : curl_easy_strerror(rc));
    result.failure = sink.overflow ? HttpFailure::kTooLong : FailureOf(rc);
    result.body.clear();
    return result;
  }
  // A 404 is a completed transfer for libcurl, so the status is judged here; the body of such a
  // reply is kept.
  result.ok = result.status >= 200 && result.status < 300;
  if (!result.ok) {
    result.error = "HTTP status " + std::to_string(result.status);
    result.failure = HttpFailure::kStatus;
  }
  return result;
}

}  // namespace plat
