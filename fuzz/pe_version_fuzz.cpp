// The PE version reader on arbitrary bytes: it must refuse or read, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plat::VersionInfo v;
  if (!v.LoadFromBytes(data, size)) return 0;
  std::wstring out;
  for (const auto& block : v.Blocks()) {
    v.QueryString(block, L"ProductName", out);
    v.QueryString(block, L"OriginalFilename", out);
  }
  v.QueryString(L"040904E4", L"CompanyName", out);
  return 0;
}
