#include "agent/app/tests/AppTestSupport.h"

#include <fstream>

#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSystem.h"
#include "platform/net.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace apptest {

fs::path SampleDir() { return fs::path(KEX_SAMPLE_DIR); }

std::wstring Win(const fs::path& native) { return plat::ToWindowsPath(native.string()); }

FakeMachine::FakeMachine(bool withKeyFiles, const std::string& programName) {
  drive_ = root_.path() / "c";
  program_ = drive_ / programName;
  userStore_ = root_.path() / "userreg";
  fs::create_directories(program_);
  fs::create_directories(drive_ / "Windows" / "System32");
  fs::create_directories(drive_ / "Windows" / "Fonts");
  fs::create_directories(drive_ / "Users");
  fs::create_directories(userStore_);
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
  std::ofstream(program_ / "KexSetting.ini", std::ios::binary) << text;
}

void FakeMachine::MakeWorkFolders() {
  for (const char* d : {"KVD", "TLS", "RST", "LOGS", "TEMP", "TMP_KVD", "TMP_TLS", "TMP_RST"})
    fs::create_directories(program_ / "CheckOut" / d);
}

}  // namespace apptest
