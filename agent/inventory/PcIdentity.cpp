/*
 * Gathers what identifies the inspected PC on the network and checks address and port texts.
 * GetAdapterInfos turns the platform's adapter list into records, from which
 * SelectPrivateIpAddress picks one internal address and BuildMacAddressText makes the MAC text;
 * neither queries the system again. GetExternalIp asks an outside service and accepts the reply
 * only through IsStrictIPv4. The collector checks build on the general ones and add the limits
 * that a connection target needs.
 */
#include "agent/inventory/PcIdentity.h"

#include <cstdlib>
#include <new>
#include <set>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentUtils.h"
#include "platform/net.h"
#include "platform/text.h"

namespace {
// The address-echo service: answers GET /ip with the caller's public address as text.
constexpr const char kAddressEchoBaseUrl[] = "https://ifconfig.me";
constexpr const char kAddressEchoEnv[] = "KEX_ADDRESS_ECHO_URL";
// Used for both the connect and the total time-out, so connecting has no extra time on top of the
// two seconds.
constexpr long kEchoTimeoutMs = 2000;
constexpr std::uint32_t kErrorNoData = 232;

// A type without a text of its own is shown as its number, so 24 gives "24".
std::wstring TypeText(long type) {
  if (type == 6) return L"Ethernet network interface";
  if (type == 71) return L"IEEE 802.11 wireless network interface";
  return plat::Format(L"%ld", type);
}

std::wstring StatusText(long status) {
  static const wchar_t* const kNames[] = {L"Up",      L"Down",       L"Testing",       L"Unknown",
                                          L"Pending", L"NotPresent", L"LowerLayerDown"};
  // Status codes start at 1 and the table at 0: 1 reads index 0 ("Up") and 7 reads index 6. Values
  // outside, such as 0 or 8, are shown as numbers.
  if (status >= 1 && status <= 7) return kNames[status - 1];
  return plat::Format(L"%ld", status);
}

std::wstring MacText(const std::vector<std::uint8_t>& mac) {
  std::wstring text;
  for (std::size_t i = 0; i < mac.size(); ++i) {
    if (i) text += L':';
    // Two upper-case hex digits per byte: 0, 26, 43 becomes "00:1A:2B".
    text += plat::Format(L"%.2X", static_cast<unsigned>(mac[i]));
  }
  return text;
}

bool InRange(unsigned long address, unsigned long first, unsigned long last) {
  return address >= first && address <= last;
}

// Addresses that never serve as the PC's internal address: none at all, and loopback.
bool IsUsableAddress(const _kex_adapter_infos_& a) {
  return !a.ipAddress.empty() && (a.ipNumber >> 24) != 127;
}

// One pass of the range search over the adapters that pass the filter.
template <class Filter>
void PickPrivate(const AdapterInfoArray& adapters, Filter filter, std::set<std::wstring>& all,
                 std::wstring& address) {
  std::set<std::wstring> range10, range172, range192;
  for (const auto& a : adapters) {
    if (!IsUsableAddress(a)) continue;
    // Recorded before the filter, so that the last fallback of SelectPrivateIpAddress also knows
    // adapters that are down.
    all.insert(a.ipAddress);
    if (!filter(a)) continue;
    if (InRange(a.ipNumber, 0x0A000000ul, 0x0AFFFFFFul)) range10.insert(a.ipAddress);
    else if (InRange(a.ipNumber, 0xAC100000ul, 0xAC1FFFFFul)) range172.insert(a.ipAddress);
    else if (InRange(a.ipNumber, 0xC0A80000ul, 0xC0A8FFFFul)) range192.insert(a.ipAddress);
  }
  // Later ranges override earlier ones: 192.168 wins over 172.16-31, which wins over 10.
  if (!range10.empty()) address = *range10.begin();
  if (!range172.empty()) address = *range172.begin();
  if (!range192.empty()) address = *range192.begin();
}
}  // namespace

std::wstring GetCurrentUserName() { return plat::GetUserName(); }

// A failed listing is logged and still returns true with nothing appended, so callers must be able
// to handle an empty array. Records go after those already in the array.
bool GetAdapterInfos(AdapterInfoArray& adapters) {
  std::vector<plat::NetAdapter> list;
  std::uint32_t error = 0;
  try {
    if (!plat::Adapters().List(list, error)) {
      WriteLog(kLogError, L"[Util] Failed to call to get adapters addresses(%lu).", static_cast<unsigned long>(error));
      if (error == kErrorNoData)
        WriteLog(kLogError, L"[Util] No addresses were found for the requested parameters.");
      else
        WriteLog(kLogError, L"[Util] Error: %s.", SystemErrorText(error));
      return true;
    }
    for (const auto& n : list) {
      _kex_adapter_infos_ a;
      a.name = plat::FromUtf8(n.name);
      a.description = n.description;
      a.friendlyName = n.friendlyName;
      // Without IPv4 the text stays empty and the number 0; IsUsableAddress later drops the record
      // by its empty text.
      if (n.hasIpv4) {
        a.ipNumber = n.ipv4;
        a.ipAddress = plat::Ipv4ToText(n.ipv4);
      }
      a.macAddress = MacText(n.mac);
      a.ifType = static_cast<long>(n.ifType);
      a.operStatus = static_cast<long>(n.operStatus);
      a.typeText = TypeText(a.ifType);
      a.statusText = StatusText(a.operStatus);
      adapters.push_back(std::move(a));
    }
  } catch (const std::bad_alloc&) {
    WriteLog(kLogError, L"[Util] Failed to allocate memory for ip adapter address.");
    return false;
  }
  return true;
}

bool SelectPrivateIpAddress(const AdapterInfoArray& adapters, std::wstring& address) {
  std::set<std::wstring> all;
  PickPrivate(adapters, [](const _kex_adapter_infos_& a) { return a.operStatus == 1; }, all, address);
  if (address.empty()) PickPrivate(adapters, [](const _kex_adapter_infos_&) { return true; }, all, address);
  // Reached when no adapter has a private address; takes the smallest text among the remaining
  // usable ones.
  if (address.empty() && !all.empty()) address = *all.begin();
  return true;
}

bool BuildMacAddressText(const AdapterInfoArray& adapters, std::wstring& text) {
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    const auto& a = adapters[i];
    if (a.macAddress.empty()) continue;
    std::wstring piece = a.macAddress;
    if (a.operStatus == 1) piece += L"(사용중)";
    if (i != 0) text += L"<BR>";
    text += piece;
  }
  return true;
}

std::string AddressEchoBaseUrl() {
  const char* env = std::getenv(kAddressEchoEnv);
  // A variable that is set but empty counts as not set.
  return (env && *env) ? std::string(env) : std::string(kAddressEchoBaseUrl);
}

std::wstring GetExternalIp() {
  plat::HttpGetOptions options;
  options.connectTimeoutMs = kEchoTimeoutMs;
  options.totalTimeoutMs = kEchoTimeoutMs;
  options.maxBodyBytes = 4096;
  const plat::HttpResult reply = plat::HttpGet(AddressEchoBaseUrl() + "/ip", options);
  // Only a failure without an HTTP status ends here. A reply with an error status goes on, and its
  // body must still pass the address check, so an HTML error page gives an empty result.
  if (!reply.ok && reply.status == 0) {
    WriteLog(kLogError, L"[Util] Failed to get external ip(%s).", plat::FromUtf8(reply.error));
    return L"";
  }
  std::wstring text = plat::FromUtf8(reply.body);
  // Line ends must go first, because the strict check refuses any character besides digits and
  // dots.
  plat::ReplaceAll(text, L"\n", L"");
  plat::ReplaceAll(text, L"\r", L"");
  // The reply comes from outside and ends up in the result file and in HTML reports:
  // only a plain dotted address is taken.
  if (!IsStrictIPv4(text)) return L"";
  return text;
}

bool IsValidIPv4(const std::wstring& text) {
  std::size_t dots[3];
  std::size_t from = 0;
  for (auto& d : dots) {
    d = text.find(L'.', from);
    if (d == std::wstring::npos) return false;
    from = d + 1;
  }
  // The fourth part takes everything after the third dot, further dots included.
  const std::wstring parts[4] = {text.substr(0, dots[0]), text.substr(dots[0] + 1, dots[1] - dots[0] - 1),
                                 text.substr(dots[1] + 1, dots[2] - dots[1] - 1), text.substr(dots[2] + 1)};
  for (const auto& p : parts) {
    int value = 0;
    if (!StrToInt32(p, value)) return false;
    // The cast turns a negative value into a very large one, so one comparison refuses both -1 and
    // 256.
    if (static_cast<unsigned>(value) > 255u) return false;
  }
  return true;
}

bool IsStrictIPv4(const std::wstring& text) {
  const std::vector<std::wstring> parts = plat::SplitW(text, L".");
  if (parts.size() != 4) return false;
  for (const auto& p : parts) {
    // The limit of three digits keeps the sum below at 999 or less, so it cannot overflow.
    if (p.empty() || p.size() > 3 || !plat::IsAllDigits(p)) return false;
    int value = 0;
    for (wchar_t c : p) value = value * 10 + (c - L'0');
    if (value > 255) return false;
  }
  return true;
}

bool IsValidPort(const std::wstring& text) {
  int value = 0;
  if (!StrToInt32(text, value)) return false;
  // 65535 is refused as well.
  return value >= 1 && value <= 65534;
}

bool IsCollectorAddress(const std::wstring& text) {
  // Must come first: it guarantees exactly four parts of one to three digits, so the index stays
  // inside octets and stoul cannot throw.
  if (!IsStrictIPv4(text)) return false;
  unsigned octets[4] = {};
  int i = 0;
  for (const auto& part : plat::SplitW(text, L".")) {
    if (part.size() > 1 && part[0] == L'0') return false;
    octets[i++] = static_cast<unsigned>(std::stoul(part));
  }
  if (octets[0] == 0 || (octets[0] >= 224 && octets[0] <= 239)) return false;
  return !(octets[0] == 255 && octets[1] == 255 && octets[2] == 255 && octets[3] == 255);
}

bool IsCollectorPort(const std::wstring& text) {
  // The digit check is needed because the number conversion may stop at the first non-digit, which
  // would let "80x" pass as 80.
  return !text.empty() && plat::IsAllDigits(text) && IsValidPort(text);
}
