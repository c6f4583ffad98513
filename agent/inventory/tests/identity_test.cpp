// PC identity: adapters, internal and external addresses, address and port checks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>

#include "InventoryTestSupport.h"
#include "agent/inventory/PcIdentity.h"
#include "platform/net.h"
#include "platform/tests/loopback_http.h"
#include "platform/text.h"

using invtest::LogCapture;

namespace {
// Makes an adapter record whose number agrees with its text, as the choice of an address may use
// either. An empty text leaves ipNumber at 0.
_kex_adapter_infos_ Adapter(const wchar_t* ip, long status, const wchar_t* mac = L"") {
  _kex_adapter_infos_ a;
  a.ipAddress = ip;
  a.operStatus = status;
  a.macAddress = mac;
  unsigned b[4] = {0, 0, 0, 0};
  if (*ip) swscanf(ip, L"%u.%u.%u.%u", &b[0], &b[1], &b[2], &b[3]);
  a.ipNumber = (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
  return a;
}

struct FakeAdapters : plat::AdapterSource {
  std::vector<plat::NetAdapter> list;
  std::uint32_t error = 0;
  // A set error code makes the call fail with that code and leaves the caller's list untouched;
  // with 0 the prepared adapters are copied out.
  bool List(std::vector<plat::NetAdapter>& adapters, std::uint32_t& err) override {
    err = error;
    if (error) return false;
    adapters = list;
    return true;
  }
};

// Points the echo service at a test address and puts the previous one back after.
class EchoUrl {
 public:
  explicit EchoUrl(const std::string& url) {
    // The old value is copied at once, because the text getenv returns may change with the next
    // setenv. An empty copy stands for a variable that was not set, and the destructor then
    // removes it.
    if (const char* old = std::getenv("KEX_ADDRESS_ECHO_URL")) previous_ = old;
    setenv("KEX_ADDRESS_ECHO_URL", url.c_str(), 1);
  }
  ~EchoUrl() {
    if (previous_.empty()) unsetenv("KEX_ADDRESS_ECHO_URL");
    else setenv("KEX_ADDRESS_ECHO_URL", previous_.c_str(), 1);
  }

 private:
  std::string previous_;
};
}  // namespace

TEST(PcIdentity, PrivateAddressChoice) {
  // Among usable private addresses the higher number wins, so 192.168 beats 10. An adapter in
  // state 1 goes before one in state 2, but a private address in state 2 still goes before a
  // public one.
  struct Case {
    std::vector<_kex_adapter_infos_> adapters;
    std::wstring expected;
  } cases[] = {
      {{Adapter(L"10.0.0.5", 1), Adapter(L"192.168.0.7", 1)}, L"192.168.0.7"},
      {{Adapter(L"10.0.0.9", 1), Adapter(L"10.0.0.10", 1)}, L"10.0.0.10"},
      {{Adapter(L"10.1.1.1", 1), Adapter(L"172.16.0.1", 1)}, L"172.16.0.1"},
      {{Adapter(L"172.20.1.1", 2), Adapter(L"203.0.113.5", 1)}, L"172.20.1.1"},
      {{Adapter(L"192.168.1.2", 2), Adapter(L"10.0.0.1", 1)}, L"10.0.0.1"},
      // No private address: the first usable one, never an empty text or loopback.
      {{Adapter(L"", 1), Adapter(L"127.0.0.1", 1), Adapter(L"203.0.113.5", 1)}, L"203.0.113.5"},
      {{Adapter(L"127.0.0.1", 1)}, L""},
      {{}, L""},
  };
  for (const auto& c : cases) {
    std::wstring address;
    // The call also succeeds when there is nothing to choose; the caller sees that from the empty
    // address, not from the return value.
    EXPECT_TRUE(SelectPrivateIpAddress(c.adapters, address));
    EXPECT_EQ(address, c.expected) << plat::ToUtf8(c.expected);
  }
}

TEST(PcIdentity, MacAddressText) {
  std::wstring text;
  BuildMacAddressText({Adapter(L"", 1, L"00:11:22:33:44:55"), Adapter(L"", 2, L"AA:BB:CC:DD:EE:FF")}, text);
  EXPECT_EQ(text, L"00:11:22:33:44:55(사용중)<BR>AA:BB:CC:DD:EE:FF");
  text.clear();
  // An adapter without a hardware address still takes its place, so the text begins with the
  // separator. The mark for in use follows only a filled address whose state is 1.
  BuildMacAddressText({Adapter(L"", 1), Adapter(L"", 1, L"AA:BB:CC:DD:EE:FF")}, text);
  EXPECT_EQ(text, L"<BR>AA:BB:CC:DD:EE:FF(사용중)");
}

TEST(PcIdentity, AdapterRecordsFromTheSource) {
  FakeAdapters fake;
  plat::NetAdapter eth;
  eth.name = "eth0";
  eth.description = L"eth0";
  eth.friendlyName = L"eth0";
  eth.mac = {0x00, 0x1a, 0x2B, 0x3c, 0x4d, 0x5e};
  eth.hasIpv4 = true;
  eth.ipv4 = 0xC0A8000Au;
  eth.ifType = 6;
  eth.operStatus = 1;
  // hasIpv4 is not set here, so the record must come out with an empty address text and the number
  // 0.
  plat::NetAdapter wifi;
  wifi.name = "wlan0";
  wifi.ifType = 71;
  wifi.operStatus = 7;
  plat::NetAdapter other;
  other.name = "tun0";
  // Neither 53 nor the state 9 below has a text of its own; both are then shown as plain numbers.
  other.ifType = 53;
  other.operStatus = 9;
  fake.list = {eth, wifi, other};
  plat::SetAdapterSource(&fake);
  AdapterInfoArray adapters;
  ASSERT_TRUE(GetAdapterInfos(adapters));
  plat::SetAdapterSource(nullptr);
  ASSERT_EQ(adapters.size(), 3u);
  EXPECT_EQ(adapters[0].name, L"eth0");
  EXPECT_EQ(adapters[0].ipAddress, L"192.168.0.10");
  EXPECT_EQ(adapters[0].ipNumber, 0xC0A8000Aul);
  EXPECT_EQ(adapters[0].macAddress, L"00:1A:2B:3C:4D:5E");
  EXPECT_EQ(adapters[0].typeText, L"Ethernet network interface");
  EXPECT_EQ(adapters[0].statusText, L"Up");
  EXPECT_EQ(adapters[1].ipAddress, L"");
  EXPECT_EQ(adapters[1].ipNumber, 0ul);
  EXPECT_EQ(adapters[1].typeText, L"IEEE 802.11 wireless network interface");
  EXPECT_EQ(adapters[1].statusText, L"LowerLayerDown");
  EXPECT_EQ(adapters[2].typeText, L"53");
  EXPECT_EQ(adapters[2].statusText, L"9");
}

TEST(PcIdentity, AdapterListFailureIsLoggedAndEmpty) {
  FakeAdapters fake;
  fake.error = 232;
  plat::SetAdapterSource(&fake);
  LogCapture log;
  AdapterInfoArray adapters;
  // A failed listing does not fail the call: it returns true with an empty array, and the code 232
  // shows up only in the log.
  EXPECT_TRUE(GetAdapterInfos(adapters));
  // The source is held by pointer and fake is a local, so it is taken out before the function
  // ends.
  plat::SetAdapterSource(nullptr);
  EXPECT_TRUE(adapters.empty());
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"[Util] Failed to call to get adapters addresses(232).",
                                                      "[Util] No addresses were found for the requested parameters."}));
}

TEST(PcIdentity, AddressAndPortChecks) {
  // The lax check wants at least four parts with values from 0 to 255. It lets a fifth part and an
  // empty part through.
  const std::pair<const wchar_t*, bool> addresses[] = {
      {L"192.168.0.1", true}, {L"1.2.3.4.5", true}, {L"1..2.3", true},  {L"1.2.3", false},
      {L"256.1.1.1", false},  {L"1.2.3.-1", false}, {L"", false},       {L"0.0.0.0", true},
  };
  for (const auto& [text, ok] : addresses) EXPECT_EQ(IsValidIPv4(text), ok) << plat::ToUtf8(text);

  // The strict check takes exactly four parts of one to three ASCII digits, each up to 255. A
  // leading zero is allowed; a sign, a blank, trailing text or a full-width digit is not.
  const std::pair<const wchar_t*, bool> strict[] = {
      {L"203.0.113.5", true}, {L"1.2.3.4.5", false},  {L"1..2.3", false},   {L"1.2.3.4\t<b>", false},
      {L"1.2.3.4 ", false},   {L"01.2.3.255", true},  {L"1.2.3.256", false}, {L"1.2.3.1234", false},
      {L"+1.2.3.4", false},   {L"１.2.3.4", false},
  };
  for (const auto& [text, ok] : strict) EXPECT_EQ(IsStrictIPv4(text), ok) << plat::ToUtf8(text);

  // Both ends of the range are left out: 1 and 65534 pass, 0 and 65535 do not. The number is read
  // from the front, so 80abc counts as 80.
  const std::pair<const wchar_t*, bool> ports[] = {
      {L"0", false}, {L"1", true}, {L"65534", true}, {L"65535", false}, {L"80abc", true}, {L"", false}};
  for (const auto& [text, ok] : ports) EXPECT_EQ(IsValidPort(text), ok) << plat::ToUtf8(text);

  // The transfer settings: an address a collector can have, written one way only; a
  // port of digits alone.
  const std::pair<const wchar_t*, bool> collector[] = {
      {L"192.168.0.10", true}, {L"127.0.0.1", true},   {L"10.0.0.0", true},         {L"223.255.255.254", true},
      {L"0.0.0.0", false},     {L"0.1.2.3", false},    {L"224.0.0.1", false},       {L"239.255.255.255", false},
      {L"255.255.255.255", false}, {L"01.02.03.04", false}, {L"10.0.0.010", false}, {L"1.2.3.4.5", false},
      {L"1..2.3", false},      {L"1.2.3.4 ", false},   {L"", false},
  };
  for (const auto& [text, ok] : collector) EXPECT_EQ(IsCollectorAddress(text), ok) << plat::ToUtf8(text);
  const std::pair<const wchar_t*, bool> collectorPorts[] = {
      {L"8090", true}, {L"1", true},    {L"65534", true}, {L"080", true},  {L"65535", false}, {L"0", false},
      {L"80abc", false}, {L" 80", false}, {L"+80", false}, {L"-1", false}, {L"", false},
  };
  for (const auto& [text, ok] : collectorPorts) EXPECT_EQ(IsCollectorPort(text), ok) << plat::ToUtf8(text);

  LogCapture log;
  // The value does not fit an int. Both checks must answer false and log it instead of letting the
  // conversion error out, hence two lines.
  EXPECT_FALSE(IsValidIPv4(L"1.2.3.99999999999"));
  EXPECT_FALSE(IsValidPort(L"99999999999"));
  EXPECT_EQ(log.Count(L"[Util] Out of range for converting to integer."), 2);
}

TEST(PcIdentity, ExternalAddressFromTheEchoService) {
  {
    kextest::LoopbackHttpServer server(200, "198.51.100.23\r\n");
    EchoUrl url(server.BaseUrl());
    // The line end after the address is cut off before the strict check, which would refuse it.
    EXPECT_EQ(GetExternalIp(), L"198.51.100.23");
    ASSERT_EQ(server.RequestLines().size(), 1u);
    EXPECT_EQ(server.RequestLines()[0], "GET /ip HTTP/1.1");
  }
  // Anything but a plain dotted address is refused, whatever the lax check says.
  for (const char* body : {"1.2.3.4\t<script>x</script>", "1.2.3.4.5", "<html>error</html>", ""}) {
    kextest::LoopbackHttpServer server(200, body);
    EchoUrl url(server.BaseUrl());
    EXPECT_EQ(GetExternalIp(), L"") << body;
  }
  {
    int port = 0;
    { kextest::LoopbackHttpServer gone(200, ""); port = std::stoi(gone.BaseUrl().substr(17)); }
    EchoUrl url("http://127.0.0.1:" + std::to_string(port));
    LogCapture log;
    EXPECT_EQ(GetExternalIp(), L"");
    ASSERT_EQ(log.Messages().size(), 1u);
    // rfind with position 0 asks whether the message begins with this text; the error code behind
    // it is left open.
    EXPECT_EQ(log.Messages()[0].rfind("[Util] Failed to get external ip(", 0), 0u);
  }
}

TEST(PcIdentity, UserName) { EXPECT_EQ(GetCurrentUserName(), plat::GetUserName()); }
