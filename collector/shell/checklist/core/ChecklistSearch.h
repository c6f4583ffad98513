// The check-list window's engine: the suggestion words per product type, the package
// members and the search of the check list and the package list by product type,
// company and program (plain substring search after lower-casing A-Z), and the check of
// chosen rows against the key files in force before they are handed on.
//
// The search keeps the key-file objects it read (shared snapshots of the store). When
// the store holds other objects (the key files were reloaded), the row indexes shown
// are stale: IsCurrent() turns false and ValidEntries() hands on nothing until the
// next search, which rebuilds the package members from the new files.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "collector/shell/checklist/core/ChecklistPayload.h"

class CFileCheckList;
class CFilePackage;

// Product types of the window's combo, by index.
enum ChecklistType : int { kTypeAll = 0, kTypeSingle = 1, kTypePackage = 2, kTypeWindows = 3 };

inline constexpr const wchar_t* kWordSingle = L"단품";
inline constexpr const wchar_t* kWordPackage = L"패키지";
inline constexpr const wchar_t* kWordWindows = L"Windows";

inline constexpr const wchar_t* kNoCheckListText =
    L"체크리스트(checklist.dat)를 로드할 수 없습니다.\n체크리스트 갱신 후 다시 시도해 주십시요.";
inline constexpr const wchar_t* kNoPackageText =
    L"패키지(package.dat)를 로드할 수 없습니다.\n체크리스트 갱신 후 다시 시도해 주십시요.";

// One found row: a check-list program, a Windows entry or a package member.
struct ChecklistHit {
  enum Kind { Program, Windows, Member } kind = Program;
  int index = -1;  // "#CHECKLIST" row, or "#SUB" row for a member
};

// The texts a found row shows (trimmed): 제품타입, 저작권사, 프로그램명, 실행파일, 가격.
struct ChecklistCells {
  std::wstring type, company, product, exe, price;
};

class ChecklistSearch {
 public:
  enum class Status { Ok, NoCheckList, NoPackage };

  ChecklistSearch();
  ~ChecklistSearch();

  // Distinct company and program words for the type (unsorted); false (nothing
  // changed) without a check list.
  bool BuildWords(int type, std::vector<std::wstring>& companies, std::vector<std::wstring>& products);

  // Searches the store's key files. company and product are the fields' texts (trimmed
  // and lower-cased here; an empty one does not filter). Under kTypeAll the package
  // members come first, then every check-list row. hits is left alone unless Ok.
  Status Search(int type, const std::wstring& company, const std::wstring& product, std::vector<ChecklistHit>& hits);

  // The cells of a hit of the last search.
  ChecklistCells Cells(const ChecklistHit& hit) const;

  // True while the store still holds the key files of the last search.
  bool IsCurrent() const;
  // True once a search has read a check list (and until Reset).
  bool HasSearched() const { return m_checkList != nullptr; }
  // Forgets the package members and the files read (the next search starts afresh).
  void Reset();

  // The entries that may be handed on: none when the key files changed since the last
  // search; otherwise those with a known word whose index lies inside its table.
  std::vector<ChecklistEntry> ValidEntries(const std::vector<ChecklistEntry>& picks) const;

  // A check-list row that stands for Windows: DISP_COMPANY contains "microsoft",
  // DISP_PRODUCT contains "windows" (lower-cased) and both file cells are "-" (trimmed
  // first when trimFiles).
  static bool IsWindowsEntry(const std::wstring& dispCompany, const std::wstring& dispProduct,
                             const std::wstring& originalFile, const std::wstring& exeFile, bool trimFiles);

  // Package members by key, in the order they were first found: "#SUB" row indexes.
  const std::vector<int>& PackageMembers() const { return m_packageMembers; }

 private:
  struct RowIndex;  // lower-cased check-list cells, made once per check-list object
  void BuildMembers();
  void BuildRowIndex();

  std::shared_ptr<CFileCheckList> m_checkList;
  std::shared_ptr<CFilePackage> m_package;
  std::vector<int> m_packageMembers;
  std::unique_ptr<RowIndex> m_rowIndex;
};
