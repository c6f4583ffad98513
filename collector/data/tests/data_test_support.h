// Shared fixture of the data-file tests: a program folder in a temporary folder (the
// running program is pretended to live there), data files written from plain text,
// the history log read back, and a file-size limit that makes writes fail.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "collector/data/SharedFile.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace datatest {

inline std::wstring Win(const std::filesystem::path& p) { return plat::ToWindowsPath(p.string()); }

// Enciphered bytes of a plain data-file text.
inline ByteArray Encode(const std::wstring& text) {
  ByteArray bytes;
  AppendCp949(bytes, text);
  EncipherBytes(bytes);
  return bytes;
}

// The plain text of an enciphered file.
inline std::wstring Decode(const std::filesystem::path& p) {
  ByteArray bytes = kextest::ReadFileBytes(p);
  DecipherBytes(bytes);
  return plat::FromCp949(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// One section's text: start marker, rows, end marker, each line ending CR LF.
inline std::wstring Section(const std::wstring& tag, const std::vector<std::wstring>& rows) {
  std::wstring s = tag + L"_START\r\n";
  for (const auto& r : rows) s += r + L"\r\n";
  return s + tag + L"_END\r\n";
}

// True when no handle of this process holds the file (an exclusive open is granted).
inline bool NotHeld(const std::wstring& path) {
  datafile::SharedFile probe;
  return probe.Open(path, plat::kFileReadWrite | plat::kShareExclusive);
}

class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetModuleFileNameOverride(Win(dir.path() / "Kex2025"));
    folder = Win(dir.path()) + L"\\";
  }
  void TearDown() override { plat::SetModuleFileNameOverride(L""); }

  std::filesystem::path Native(const std::string& rel) const { return dir.path() / rel; }
  std::wstring Path(const std::string& rel) const { return Win(dir.path() / rel); }
  void Write(const std::string& rel, const std::wstring& plainText) {
    std::filesystem::create_directories(Native(rel).parent_path());
    kextest::WriteFileBytes(Native(rel), Encode(plainText));
  }
  // The texts of the history-log entries (after the time stamp and TAB).
  std::vector<std::wstring> History() const {
    std::string bytes;
    {
      auto v = kextest::ReadFileBytes(dir.path() / "CheckOut" / "LOGS" / "history.log");
      bytes.assign(v.begin(), v.end());
    }
    std::wstring text = plat::FromUtf16LE(bytes);
    std::vector<std::wstring> out;
    for (auto& line : plat::SplitW(text, L"\r\n")) {
      if (!line.empty() && line[0] == 0xFEFF) line.erase(0, 1);
      std::size_t tab = line.find(L'\t');
      if (tab != std::wstring::npos) out.push_back(line.substr(tab + 1));
    }
    return out;
  }

  kextest::TempDir dir;
  std::wstring folder;  // the program folder in Windows form, ending in a backslash
};

// Writes beyond limit bytes fail (EFBIG) while the object lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = old_;
    r.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  struct rlimit old_ {};
};

}  // namespace datatest
