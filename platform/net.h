// Network facts of this machine and a small HTTP client: the network adapters
// (GetAdaptersAddresses for IPv4), host and user names, the profiles folder, and an
// HTTP GET with time-outs through libcurl.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// One network adapter as GetAdaptersAddresses (IPv4 family) describes it.
struct NetAdapter {
  std::string name;                  // the system's identifier of the interface
  std::wstring description;
  std::wstring friendlyName;
  std::vector<std::uint8_t> mac;     // physical address bytes; empty when none
  bool hasIpv4 = false;              // the adapter has a unicast IPv4 address
  std::uint32_t ipv4 = 0;            // first unicast address, first octet most significant
  std::uint32_t ifType = 0;          // IANA ifType: 6 Ethernet, 71 IEEE 802.11, 24 loopback, 1 other
  std::uint32_t operStatus = 0;      // IfOperStatus: 1 up, 2 down, 3 testing, 4 unknown,
                                     // 5 dormant, 6 not present, 7 lower layer down
};

// Where the adapter list comes from; tests install their own.
class AdapterSource {
 public:
  virtual ~AdapterSource() = default;
  // Fills adapters in the system's order. On failure returns false with a Windows
  // error code in error (232 ERROR_NO_DATA when there is nothing to report).
  virtual bool List(std::vector<NetAdapter>& adapters, std::uint32_t& error) = 0;
};

// The source in force: getifaddrs and /sys/class/net unless a test installed one.
AdapterSource& Adapters();
// Installs a source (not owned); nullptr restores the system one.
void SetAdapterSource(AdapterSource* source);

// Dotted text of an address held first octet most significant.
std::wstring Ipv4ToText(std::uint32_t address);

// The machine's host name (GetComputerName); empty on failure.
std::wstring GetHostName();
// The name of the user running the process (GetUserName); empty on failure.
std::wstring GetUserName();

// The folder that holds the users' profile folders (GetProfilesDirectory), in
// Windows form: the override when set, else /home when it exists; empty otherwise.
std::wstring GetProfilesDirectory();
// Sets (non-empty) or clears (empty) the folder GetProfilesDirectory reports.
void SetProfilesDirectoryOverride(const std::wstring& folder);

struct HttpGetOptions {
  long connectTimeoutMs = 2000;   // establishing the connection
  long totalTimeoutMs = 2000;     // the whole transfer, connection included
  std::size_t maxBodyBytes = 1 << 20;  // a longer reply fails the request
  std::string caInfo;             // CA bundle file (CURLOPT_CAINFO); empty: kCaFileEnv, else
                                  // the system's default
};

// The base address of an outside service: the value of the environment variable
// envName when it is set and not empty (a private server, tests), else builtIn.
std::string ServiceBaseUrl(const char* envName, const char* builtIn);
// The key-file server that both programs download their key files from.
inline constexpr char kKeyFileServerBaseUrl[] = "https://keyfile.kex2025.example";
inline constexpr char kKeyFileServerEnv[] = "KEX_KEYFILE_SERVER_URL";
// The update server that the collector asks for its current version at start-up.
inline constexpr char kUpdateServerBaseUrl[] = "https://update.kex2025.example";
inline constexpr char kUpdateServerEnv[] = "KEX_UPDATE_SERVER_URL";

// Environment variable naming an extra CA bundle file that every HTTPS request of
// the programs trusts when its options name none (test servers, a private CA).
inline constexpr char kCaFileEnv[] = "KEX_HTTP_CA_FILE";

// What kind of failure an HTTP request met, for the words a user is shown.
enum class HttpFailure {
  kNone,
  kConnect,      // the host could not be resolved or reached (nothing listens there)
  kTimeout,      // no complete answer within the time-outs
  kCertificate,  // the server's certificate was not trusted or did not fit the host
  kTls,          // no secure connection for another reason (the handshake failed)
  kTooLong,      // the reply was longer than allowed
  kStatus,       // a reply came, with a status other than 2xx
  kOther,        // anything else (a broken connection, a malformed reply...)
};

struct HttpResult {
  bool ok = false;        // a complete reply with a 2xx status
  long status = 0;        // HTTP status, 0 when no reply came
  std::string body;       // the reply's bytes (also of a non-2xx reply)
  std::string error;      // why it failed, for the log
  HttpFailure failure = HttpFailure::kNone;
};

// GET of url with TLS verification on and proxies from the environment.
HttpResult HttpGet(const std::string& url, const HttpGetOptions& options = {});

// Whether the server of url can be reached: connects (with the TLS handshake and its
// verification for https) and sends nothing. False with the reason in error.
bool HttpCheckConnection(const std::string& url, const HttpGetOptions& options, std::string& error,
                         HttpFailure* failure = nullptr);

// Whether the machine has a network connection at all: an adapter that is up and has
// an IPv4 address other than loopback (the adapter source in force decides).
bool HasNetworkConnection();

}  // namespace plat
