// The PE version reader on arbitrary bytes: it must refuse or read, never crash. The
// same bytes read as a file (through the reader's page-sized window, as the programs
// read program files) must give the same version information.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "MemoryFile.h"
#include "platform/version.h"

namespace {

// Everything a caller can ask of a loaded resource, as text.
std::vector<std::wstring> Describe(const plat::VersionInfo& v) {
  std::vector<std::wstring> out;
  const plat::FixedFileInfo& f = v.Fixed();
  out.push_back(std::to_wstring(v.HasFixed()) + L" " + std::to_wstring(f.fileVersionMS) + L" " +
                std::to_wstring(f.fileVersionLS) + L" " + std::to_wstring(f.productVersionMS) + L" " +
                std::to_wstring(f.productVersionLS) + L" " + std::to_wstring(f.fileFlags) + L" " +
                std::to_wstring(f.fileOS) + L" " + std::to_wstring(f.fileType));
  for (std::uint32_t t : v.Translations()) out.push_back(std::to_wstring(t));
  std::wstring value;
  for (const auto& block : v.Blocks()) {
    out.push_back(block);
    for (const wchar_t* name : {L"ProductName", L"OriginalFilename", L"CompanyName", L"FileVersion"})
      out.push_back(v.QueryString(block, name, value) ? value : L"(none)");
  }
  out.push_back(v.QueryString(L"040904E4", L"CompanyName", value) ? value : L"(none)");
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  plat::VersionInfo inMemory;
  const bool loaded = inMemory.LoadFromBytes(data, size);
  file.Put(data, size);
  plat::VersionInfo fromFile;
  if (fromFile.Load(file.Path()) != loaded) std::abort();
  if (loaded && Describe(inMemory) != Describe(fromFile)) std::abort();
  return 0;
}
