// The inspected PC's identity: user name, network adapters, internal and external
// IPv4 addresses, and the checks of address and port texts.
#pragma once

#include <string>
#include <vector>

// One network adapter as the result file describes it.
struct _kex_adapter_infos_ {
  std::wstring name;          // the system's adapter identifier
  std::wstring description;
  std::wstring friendlyName;
  std::wstring ipAddress;     // dotted text of the first unicast IPv4 address, or empty
  std::wstring macAddress;    // "%.2X" bytes joined by ':', or empty
  std::wstring typeText;
  std::wstring statusText;
  long ifType = 0;            // IANA ifType
  long operStatus = 0;        // 1 up .. 7 lower layer down
  unsigned long ipNumber = 0; // the address, first octet most significant; 0 when none
};

using AdapterInfoArray = std::vector<_kex_adapter_infos_>;

// The name of the user running the agent; empty on failure.
std::wstring GetCurrentUserName();
// Appends one record per adapter. False only when memory runs out.
bool GetAdapterInfos(AdapterInfoArray& adapters);
// The internal address: a private address of an adapter that is up (192.168 before
// 172.16-31 before 10, smallest text within a range), else of any adapter, else the
// first usable address. Empty texts and 127.0.0.1 never count. Always true.
bool SelectPrivateIpAddress(const AdapterInfoArray& adapters, std::wstring& address);
// MAC texts joined by "<BR>", "(사용중)" after those of adapters that are up.
bool BuildMacAddressText(const AdapterInfoArray& adapters, std::wstring& text);
// Asks the address-echo service for the PC's public address; empty when there is no
// answer within the time-outs or the answer is not a plain dotted IPv4 text. Blocks.
std::wstring GetExternalIp();
// Base address of the address-echo service: the built-in one, or the environment
// variable KEX_ADDRESS_ECHO_URL when set.
std::string AddressEchoBaseUrl();

// At least three dots and four parts of at most 255 each (a part converts as a
// decimal number up to its first non-digit).
bool IsValidIPv4(const std::wstring& text);
// Exactly four dot-separated parts of one to three ASCII digits, each at most 255,
// and nothing else: the form in which an address from outside is accepted.
bool IsStrictIPv4(const std::wstring& text);
// A decimal number from 1 to 65534.
bool IsValidPort(const std::wstring& text);
// The collector's address as the transfer settings take it (the settings page and the
// stored IP alike): the strict form, without a part that has a leading zero (the
// system's address functions read "010" as octal 8), and an address a connection can
// be made to: none of 0.0.0.0/8 ("this network"), multicast 224.0.0.0/4 and the
// broadcast 255.255.255.255.
bool IsCollectorAddress(const std::wstring& text);
// The collector's port as the transfer settings take it: decimal digits only (no
// blank, sign or other character), their value 1 to 65534 as IsValidPort reads it.
bool IsCollectorPort(const std::wstring& text);
