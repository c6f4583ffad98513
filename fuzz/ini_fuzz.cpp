// Fuzzes the INI text layer with arbitrary file bytes (code page 949 or UTF-16LE):
// lookups, an edit that must read back, deletions, and the file-level functions on
// the same bytes written to a temporary file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ini.h"
#include "platform/ini_text.h"
#include "platform/text.h"

namespace {

// In memory where possible: every write flushes the file to disk.
const std::wstring& TempIni() {
  static const std::wstring path = plat::FromUtf8((::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                                  std::string("/kex_ini_fuzz_") + std::to_string(::getpid()) + ".ini");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  plat::IniText text(bytes);
  std::wstring value;
  text.Get(L"Setting", L"DataFileKey", value);
  text.Get(L"FileTransfer", L"IP", value);
  text.Get(L"", L"", value);
  text.Get(L"설정", L"키", value);

  // A set value must read back, and setting it again changes nothing.
  plat::IniText edited(bytes);
  edited.Set(L"Setting", L"DataFileKey", L"v1");
  if (!plat::IniText(edited.Bytes()).Get(L"Setting", L"DataFileKey", value) || value != L"v1") std::abort();
  if (edited.Set(L"Setting", L"DataFileKey", L"v1")) std::abort();
  edited.Set(L"한글", L"이름", L"값");
  edited.DeleteKey(L"FileTransfer", L"IP");
  edited.DeleteSection(L"Print");

  // The same through the file functions.
  const std::string native = plat::ToUtf8(TempIni());
  if (FILE* f = std::fopen(native.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    plat::GetPrivateProfileIntW(L"Setting", L"Timeout", 3000, TempIni());
    plat::GetProfileText(L"Setting", L"Name", L"", TempIni(), 8);
    plat::WriteProfileText(L"Setting", L"Timeout", L"5000", TempIni());
    std::remove(native.c_str());
  }
  return 0;
}
