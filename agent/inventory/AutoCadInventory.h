// AutoCAD releases from R24.1 on and their toolsets, taken from the registry (64-bit
// view) instead of the file scan, completed from the uninstall keys, the program folder
// and the check list, one result row per toolset and release.
#pragma once

#include <map>
#include <string>
#include <vector>

class CheckList;

struct AutoCadProduct {
  int dbId = 0;                 // check-list id; 0 until found
  std::wstring code;            // "ACAD", "ACADM", ...
  std::wstring name;            // "AutoCAD", "AutoCAD Mechanical", ...
  std::wstring release;         // the release sub-key, such as R24.1
  std::wstring year;            // from the release table, "????" when it lacks the release
  std::wstring installDate;     // InstallDate of the uninstall entry (dashes added to 8 digits)
  std::wstring displayVersion;  // DisplayVersion of the uninstall entry (log only)
  std::wstring location;        // AcadLocation without a trailing backslash
  std::wstring lastAccessDate;  // of acad.exe in that folder
};

using AutoCadProductMap = std::map<int, AutoCadProduct>;  // toolset index -> product

class AutoCadInventory {
 public:
  // Fills the release table.
  explicit AutoCadInventory(const CheckList* checkList = nullptr);
  void SetCheckList(const CheckList* checkList) { checkList_ = checkList; }

  int InitReleaseTable();
  // Reads the products from the registry and completes them. Returns 1.
  int Collect();
  // One row of 22 cells (no number) per product, releases in order, products by index.
  int BuildResultRows(std::vector<std::wstring>& rows) const;
  int DestroyKeyMap();
  int DestroyReleaseTable();

  // The steps of Collect.
  int LoadFromRegistry();
  int GetToolSetInfos(const std::wstring& release);
  int SetValuesFromRegistry();
  // Adds the toolset of an InstalledProducts sub-key name; false for an unknown code.
  bool AddToolSet(const std::wstring& release, const std::wstring& name, AutoCadProductMap& products) const;
  std::wstring GetReleaseYear(const std::wstring& release) const;
  // 0 when the release key cannot be opened or listed.
  int FindAcadLocation(const std::wstring& release, std::wstring& location) const;
  std::wstring GetAcadLastAccessDate(const std::wstring& location) const;
  // 0 when the uninstall key cannot be read; found tells whether an entry was taken.
  int FindUninstallInfo(const std::wstring& soughtName, std::wstring& displayVersion, std::wstring& installDate,
                        int& found) const;
  // The text before its last '-', trimmed (the whole text, trimmed, without a '-').
  static std::wstring StripDashSuffix(const std::wstring& text);
  // "yyyymmdd" becomes "yyyy-mm-dd"; any other text is kept.
  static std::wstring FormatInstallDate(const std::wstring& text);

  // release -> products of the release
  std::map<std::wstring, AutoCadProductMap> products;
  // release -> year
  std::map<std::wstring, std::wstring> releaseTable;

 private:
  const CheckList* checkList_ = nullptr;
};
