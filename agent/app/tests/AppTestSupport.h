// Fixtures of the agent application's tests: a fake machine whose drive C: is a
// temporary folder holding a program folder (with or without the sample key files),
// a Windows folder with fonts and a profiles folder; every process-wide setting it
// changes is put back when it goes away.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testsupport/testsupport.h"

namespace apptest {

namespace fs = std::filesystem;

// The sample key files made by the build.
fs::path SampleDir();

class FakeMachine {
 public:
  // programName: the program folder under C:\ ("Kex").
  explicit FakeMachine(bool withKeyFiles = true, const std::string& programName = "Kex");
  ~FakeMachine();
  FakeMachine(const FakeMachine&) = delete;
  FakeMachine& operator=(const FakeMachine&) = delete;

  const fs::path& drive() const { return drive_; }      // native folder of C:
  const fs::path& program() const { return program_; }  // native program folder
  fs::path windows() const { return drive_ / "Windows"; }
  fs::path kvd() const { return program_ / "CheckOut" / "KVD"; }
  std::wstring ProgramWin() const;  // C:\Kex
  // Copies the sample key files into the program folder.
  void CopyKeyFiles();
  // Writes KexSetting.ini (UTF-8 / ASCII text) into the program folder.
  void WriteSettings(const std::string& text);
  // Creates CheckOut and its eight sub-folders.
  void MakeWorkFolders();

 private:
  kextest::TempDir root_;
  fs::path drive_;
  fs::path program_;
  fs::path userStore_;
};

// Windows-form path of a native one (through the drive table in force).
std::wstring Win(const fs::path& native);

// A data file's plain text (deciphered, from code page 949), and the lines of one of
// its sections ("#SWLIST" gives the lines between #SWLIST_START and #SWLIST_END).
std::wstring ReadDataFile(const fs::path& file);
std::vector<std::wstring> SectionLines(const std::wstring& text, const std::wstring& tag);
// Writes text as a data file (code page 949, enciphered).
void WriteDataFile(const fs::path& file, const std::wstring& text);

}  // namespace apptest
