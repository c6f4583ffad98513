/*
 * Decides what the program information dialog shows and accepts, using plain texts and the two
 * list files. ProgramInfoChanges holds the opening values and, through SetText and SetApply, the
 * flags that OkEnabled reads. On OK, CheckProgramInfoTexts tests lengths and date and returns the
 * first refusal. PackageExeFiles stands apart and joins the package table with the check list to
 * name the executables of a package.
 */
#include "collector/shell/kvd/core/ProgramInfoRules.h"

#include <climits>
#include <map>
#include <set>

#include "collector/data/CollectorUtil.h"
#include "collector/data/FileCheckList.h"
#include "collector/data/FilePackage.h"
#include "platform/text.h"

namespace {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table; IsValidInstallDate checks the month before it calls
// this.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// The digits of text[from, from + n) as a number; -1 when any is not a digit.
int ReadDigits(const std::wstring& text, std::size_t from, std::size_t n) {
  // The caller has to make sure that from + n lies within the text. With at most four digits, as
  // used here, the value cannot overflow.
  int value = 0;
  for (std::size_t i = from; i < from + n; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return -1;
    value = value * 10 + (text[i] - L'0');
  }
  return value;
}

}  // namespace

bool IsValidInstallDate(const std::wstring& text) {
  if (text.empty() || text == L"-") return true;
  // The exact length comes first, so the fixed positions read below all exist.
  if (text.size() != 10 || text[4] != L'-' || text[7] != L'-') return false;
  // Written back as "%Y-%m-%d" the date must give the same text: digits only, a real
  // day of that month. Checked on the calendar itself rather than through local
  // midnight, which lies before the epoch for 1970-01-01 east of Greenwich.
  const int year = ReadDigits(text, 0, 4), month = ReadDigits(text, 5, 2), day = ReadDigits(text, 8, 2);
  // ReadDigits gives -1 for a part with a non-digit, and the range tests refuse it along with real
  // values out of range.
  if (year < 1970 || year > 3000) return false;
  if (month < 1 || month > 12) return false;
  // "2024-02-29" passes because 2024 is a leap year; "2023-02-29" fails, as that February has 28
  // days.
  return day >= 1 && day <= DaysInMonth(year, month);
}

std::wstring ProgramKindText(const std::wstring& gubun) {
  if (gubun == L"0") return plat::Format(L"패키지(%s)", gubun);
  if (gubun == L"1") return plat::Format(L"단일제품(%s)", gubun);
  if (gubun == L"8" || gubun == L"9") return plat::Format(L"폰트(%s)", gubun);
  return gubun;
}

std::wstring ProgramTypeText(const std::wstring& swType) {
  if (swType == L"0" || swType == L"상용") return L"상용";
  if (swType == L"1") return L"쉐어웨어";
  if (swType == L"2") return L"프리웨어";
  if (swType == L"3") return L"폰트";
  return L"-";
}

// "12" shows the button. "abc" reads as 0 and "99999999999" is clamped to INT_MAX, so neither
// does.
bool ShowsPackageButton(const std::wstring& gubun, const std::wstring& dbId) {
  if (gubun != L"0") return false;
  const std::int64_t id = plat::ParseInt32(dbId).value;  // 0 without digits, clamped out of range
  return id != 0 && id != INT_MAX && id != INT_MIN;
}

ProgramInfoChanges::ProgramInfoChanges(int itemCount, const std::wstring& installDate, const std::wstring& exeFile,
                                       const std::wstring& path)
    : itemCount_(itemCount), original_{installDate, exeFile, path} {}

// Compares with the opening value each time, not with the previous text, so typing the old value
// back clears the flag. A change of letter case alone does not count.
void ProgramInfoChanges::SetText(ProgramField field, const std::wstring& text) {
  changed_[field] = !plat::EqualsNoCaseAZ(plat::TrimW(text), original_[field]);
}

bool ProgramInfoChanges::OkEnabled() const {
  for (int f = 0; f < kProgramFieldCount; ++f) {
    // The conditional binds more loosely than &&, so a tick is required only from two items on;
    // with fewer, the boxes are ignored.
    if (itemCount_ < 2 ? changed_[f] : changed_[f] && apply_[f]) return true;
  }
  return false;
}

std::wstring CheckProgramInfoTexts(const std::wstring& installDate, const std::wstring& exeFile,
                                   const std::wstring& path) {
  // Counts UTF-16 units, so a character outside the basic plane counts as two. Exactly 1024 units
  // pass and 1025 are refused.
  if (plat::Utf16Length(exeFile) > kMaxProgramInfoText)
    return plat::Format(L"실행 파일 길이가 너무 깁니다.(Max: %d)", kMaxProgramInfoText);
  if (plat::Utf16Length(path) > kMaxProgramInfoText)
    return plat::Format(L"파일 경로 길이가 너무 깁니다.(Max: %d)", kMaxProgramInfoText);
  if (!IsValidInstallDate(installDate)) return L"설치일이 잘못되었습니다.\n(형식: YYYY-MM-DD, 예: 2024-04-05)";
  return L"";
}

std::wstring ProgramInfoQuestion(int itemCount) {
  return itemCount < 2 ? L"변경하시겠습니까?" : L"선택한 모든 항목에 적용됩니다.\n\n변경하시겠습니까?";
}

std::wstring ProgramInfoCaption(int itemCount) {
  return itemCount < 2 ? L"SW 정보 수정" : L"SW 정보 수정 --<<두 개 이상의 항목이 선택되었습니다!>>--";
}

bool PackageExeFiles(const std::wstring& dbId, CFileCheckList* checkList, CFilePackage* packageList,
                     std::wstring& out) {
  if (!checkList || !packageList) return false;
  CTable* packages = packageList->GetTable(L"#PACKAGE");
  CTable* rows = checkList->GetTable(L"#CHECKLIST");
  if (!packages || !rows) return false;
  const int pkgDbId = packages->FindColumn(L"DB_ID"), pkgSuit = packages->FindColumn(L"SUIT");
  int found = -1;
  for (int r = 0; r < packages->GetRowCount() && found < 0; ++r) {
    if (CellAt(packages->GetRow(r), pkgDbId) == dbId) found = r;
  }
  // Cleared only once both tables are known to exist, so a false result leaves the caller's text
  // alone while an unknown package gives true and an empty text.
  out.clear();
  if (found < 0) return true;
  StringArray members;
  SplitString(CellAt(packages->GetRow(found), pkgSuit), L";", members);
  // A set makes the test per check-list row quick and takes in members that SUIT names twice.
  const std::set<std::wstring> memberSet(members.begin(), members.end());
  const int rowDbId = rows->FindColumn(L"DB_ID"), rowExe = rows->FindColumn(L"EXE_FILE");
  std::map<std::wstring, std::wstring> byLowerName;
  for (int r = 0; r < rows->GetRowCount(); ++r) {
    const StringArray* row = rows->GetRow(r);
    if (!memberSet.count(CellAt(row, rowDbId))) continue;
    const std::wstring& exe = CellAt(row, rowExe);
    // The lower-case key merges names differing only in case and sets the order, while the value
    // keeps the spelling. Rows "B.exe", "a.exe", "b.EXE" give "a.exe;b.EXE;".
    byLowerName[plat::LowerAZ(exe)] = exe;
  }
  for (const auto& [lower, name] : byLowerName) out += name + L";";
  return true;
}
