// Click-to-Run Office installations: read from the uninstall keys of both registry
// views before the file scan, matched with the Office executables the scan finds, and
// reported as package or single-product rows after it.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

class PackageList;

// Applications whose executables mark what an Office installation holds.
enum OfficeApp : int {
  kOfficeWord,
  kOfficeExcel,
  kOfficePowerPoint,
  kOfficeOutlook,
  kOfficeOneNote,
  kOfficePublisher,
  kOfficeAccess,
  kOfficeSkypeForBusiness,
  kOfficeOneDriveForBusiness,
  kOfficeAppCount
};

struct OfficeEntry {
  int count = 0;          // executables accepted for the entry
  bool package = false;   // the last accepted one was taken as part of a suite
  std::wstring publisher;
  std::wstring displayName;
  std::wstring name;      // DisplayName before " - "; MatchEdition may rename it
  std::wstring displayVersion;
  std::wstring subKeyName;
  std::wstring folders;      // "<folder>;" per executable seen, trailing backslash kept
  std::wstring executables;  // "<OriginalFilename>;" per accepted executable
  std::wstring creationDate; // of the last executable seen
  std::wstring year;         // "2016", "2019", "2021", "2024" or empty
  std::wstring packageId;    // DB_ID of that year's Office package, or empty
  std::array<bool, kOfficeAppCount> apps{};
};

class OfficeInventory {
 public:
  explicit OfficeInventory(const PackageList* packageList = nullptr) : packageList_(packageList) {}
  void SetPackageList(const PackageList* packageList) { packageList_ = packageList; }

  // Reads the Click-to-Run entries of the uninstall keys (64-bit view first) into the
  // map. The caller empties the map first (Clear). Returns 1 even when a key cannot be
  // opened: that is only logged, and the map then stays empty.
  int GetPackages();
  // Package ids of the Office packages of 2016, 2019, 2021 and 2024; outputs without a
  // package are left as they were. Returns 1.
  int GetPackageId(std::wstring& id2016, std::wstring& id2019, std::wstring& id2021, std::wstring& id2024) const;
  // A display name whose last word is a language tag such as "ko-kr".
  static bool IsValidDisplayName(const std::wstring& name);
  bool HasDisplayVersion(const std::wstring& version) const;
  // The Office test of one executable of the scan: passOn ends 0 when the file belongs
  // to an entry (it then gets no check-list row of its own). fullPath is Windows-form.
  void MatchApplication(const std::wstring& companyName, const std::wstring& originalFilename,
                        const std::wstring& fileName, const std::wstring& fullPath, const std::wstring& productVersion,
                        int& passOn);
  // Names every suite entry by the applications found for it.
  void MatchEdition();
  // One row of 22 cells (no number) per entry with accepted executables. Returns 1.
  int BuildResultRows(std::vector<std::wstring>& rows) const;
  // Empties the entry map (before every inspection).
  void Clear() { entries.clear(); }

  // DisplayName -> entry, first DisplayName wins.
  std::map<std::wstring, OfficeEntry> entries;

 private:
  void ReadView(bool view64, const std::vector<std::wstring>& subKeys, const std::wstring (&ids)[4]);

  const PackageList* packageList_ = nullptr;
};
