// Fixtures of the inspection and inventory tests: temporary folders mapped to drive
// letters, PE files with chosen version information on them, key files from rows, and
// the registry store loaded from the .reg files of tests/data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testsupport/testsupport.h"
#include "tools/pewriter/PeWriter.h"

class CheckList;
class FilterList;
class PackageList;

namespace inspecttest {

// A temporary folder that the inventory sees as a drive: its letter is mapped to the
// folder until the object goes away.
class FakeDrive {
 public:
  explicit FakeDrive(wchar_t letter = L'C');
  ~FakeDrive();
  FakeDrive(const FakeDrive&) = delete;
  FakeDrive& operator=(const FakeDrive&) = delete;

  wchar_t letter() const { return letter_; }
  const std::filesystem::path& root() const { return dir_.path(); }
  // "X:\" + relative (relative uses backslashes, as the rows show paths).
  std::wstring Path(const std::wstring& relative = L"") const;
  std::filesystem::path Native(const std::wstring& relative) const;

  void Folder(const std::wstring& relative) const;
  // A PE file with the version information of spec (folders made as needed).
  void Pe(const std::wstring& relative, const pewriter::PeVersionSpec& spec) const;
  void Bytes(const std::wstring& relative, const std::string& bytes) const;
  // Sets the last-access time of a file to noon of a local date.
  void SetAccessDate(const std::wstring& relative, int year, int month, int day) const;
  // Stores Windows attribute bits on a file or folder.
  void SetAttributes(const std::wstring& relative, std::uint32_t bits) const;

 private:
  kextest::TempDir dir_;
  wchar_t letter_;
};

// Version information of a program, filled as most programs carry it.
pewriter::PeVersionSpec Program(const std::wstring& company, const std::wstring& product, const std::wstring& version,
                                const std::wstring& originalFile);

// Empties the registry store (no user part on disk) and loads a file of tests/data.
void LoadRegistryFixture(const std::string& fileName);
void ResetRegistry();

// A check-list row: DB_ID, COMPANY, PRODUCT, VERSION, ORIGINAL_FILE, EXE_FILE,
// DISP_COMPANY, DISP_PRODUCT, PRICE, SW_TYPE, group cells, REG_PATH and three more.
std::wstring CheckListRow(int id, const std::wstring& company, const std::wstring& product,
                          const std::wstring& version, const std::wstring& originalFile,
                          const std::wstring& dispCompany, const std::wstring& dispProduct, const std::wstring& price,
                          const std::wstring& swType, const std::wstring& regPath = L"-");
// Writes the rows as a scrambled key file under folder and loads it.
void LoadCheckList(CheckList& list, const std::filesystem::path& folder, const std::vector<std::wstring>& rows);
void LoadPackageList(PackageList& list, const std::filesystem::path& folder, const std::vector<std::wstring>& packages,
                     const std::vector<std::wstring>& subs);
void LoadFilterList(FilterList& list, const std::filesystem::path& folder, const std::vector<std::wstring>& rows);

// Sets TZ for the life of the object (dates of rows are local dates).
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();

 private:
  std::string previous_;
  bool hadPrevious_;
};

}  // namespace inspecttest
