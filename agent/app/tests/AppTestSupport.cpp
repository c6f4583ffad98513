/*
 * Builds a throwaway machine for a test out of a temporary folder and process-wide overrides, and
 * reads and writes enciphered data files. The FakeMachine constructor creates the folders, points
 * the drive table and the path overrides at them, and only then initialises the program paths. The
 * destructor undoes the overrides, and since they belong to the whole process, two machines must
 * not live at the same time. Reading a data file mirrors writing it: decipher and decode against
 * encode and encipher.
 */
#include "agent/app/tests/AppTestSupport.h"

#include <fstream>

#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSystem.h"
#include "platform/net.h"
#include "platform/paths.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace apptest {

fs::path SampleDir() { return fs::path(KEX_SAMPLE_DIR); }

std::wstring Win(const fs::path& native) { return plat::ToWindowsPath(native.string()); }

std::wstring ReadDataFile(const fs::path& file) {
  ByteArray bytes = kextest::ReadFileBytes(file);
  DecipherBytes(bytes);
  return plat::FromCp949(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A marker must be the whole line. A tag that occurs twice gives the lines of both sections, and a
// section without its end marker runs to the end of the text.
std::vector<std::wstring> SectionLines(const std::wstring& text, const std::wstring& tag) {
  std::vector<std::wstring> out;
  bool inside = false;
  for (std::wstring line : plat::SplitW(text, L"\n")) {
    // Text with CRLF line ends keeps the carriage return after the split; left in place, it would
    // stop the markers from matching.
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (line == tag + L"_START") {
      inside = true;
    } else if (line == tag + L"_END") {
      inside = false;
    } else if (inside) {
      out.push_back(line);
    }
  }
  return out;
}

void WriteDataFile(const fs::path& file, const std::wstring& text) {
  ByteArray bytes;
  AppendCp949(bytes, text);
  EncipherBytes(bytes);
  kextest::WriteFileBytes(file, bytes);
}

FakeMachine::FakeMachine(bool withKeyFiles, const std::string& programName) {
  drive_ = root_.path() / "c";
  program_ = drive_ / programName;
  userStore_ = root_.path() / "userreg";
  fs::create_directories(program_);
  fs::create_directories(drive_ / "Windows" / "System32");
  fs::create_directories(drive_ / "Windows" / "Fonts");
  fs::create_directories(drive_ / "Users");
  fs::create_directories(userStore_);
  // The drive table comes first because ProgramWin converts through it: with the default name the
  // module below becomes C:\Kex\Kex2025A.
  plat::SetDriveTable({plat::DriveEntry(L'C', drive_.string())});
  plat::SetModuleFileNameOverride(ProgramWin() + L"\\Kex2025A");
  plat::SetProfilesDirectoryOverride(L"C:\\Users");
  agentsys::SetSystemFoldersForTests(L"C:\\Windows", L"C:\\Windows\\System32");
  plat::Registry::Clear();
  plat::Registry::SetUserStoreFolder(Win(userStore_));
  g_strWindowsFolder.clear();
  InitProgramPaths();
  if (withKeyFiles) CopyKeyFiles();
}

FakeMachine::~FakeMachine() {
  plat::Registry::Clear();
  // This body runs before the members are destroyed, so the overrides are gone while root_ still
  // exists.
  plat::Registry::SetUserStoreFolder(L"");
  agentsys::ResetSystemFolders();
  plat::SetProfilesDirectoryOverride(L"");
  plat::SetModuleFileNameOverride(L"");
  plat::SetDriveTable({});
  g_strWindowsFolder.clear();
}

std::wstring FakeMachine::ProgramWin() const { return Win(program_); }

void FakeMachine::CopyKeyFiles() {
  for (const char* name : {"windowchecklist.dat", "windowpcklist.dat", "windowfilterlist.dat", "fontchecklist.dat"})
    fs::copy_file(SampleDir() / name, program_ / name, fs::copy_options::overwrite_existing);
}

void FakeMachine::WriteSettings(const std::string& text) {
  // The stream is a temporary, so the file is closed by the end of the statement; binary mode
  // keeps the line ends as given.
  std::ofstream(program_ / "KexSetting.ini", std::ios::binary) << text;
}

void FakeMachine::MakeWorkFolders() {
  for (const char* d : {"KVD", "TLS", "RST", "LOGS", "TEMP", "TMP_KVD", "TMP_TLS", "TMP_RST"})
    fs::create_directories(program_ / "CheckOut" / d);
}

}  // namespace apptest
