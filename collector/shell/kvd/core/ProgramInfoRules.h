// The rules of the program information dialog without windows: the shown kind and
// type texts, the install-date test, change tracking and OK enabling, the checks on
// OK, and the executables of a package's members.
#pragma once

#include <string>

class CFileCheckList;
class CFilePackage;

// Longest executable file name and file path accepted, in UTF-16 units.
inline constexpr int kMaxProgramInfoText = 1024;

// An empty text, "-", or a real calendar date written YYYY-MM-DD with the year in
// 1970 to 3000.
bool IsValidInstallDate(const std::wstring& text);

// The kind text of a GUBUN: "패키지(0)", "단일제품(1)", "폰트(8)", "폰트(9)", else the
// GUBUN unchanged.
std::wstring ProgramKindText(const std::wstring& gubun);
// The type text of a SW_TYPE: "0" and "상용" give "상용", "1" "쉐어웨어", "2"
// "프리웨어", "3" "폰트", anything else "-".
std::wstring ProgramTypeText(const std::wstring& swType);
// Whether the package-executable button shows: only for GUBUN "0", and not when the
// DB_ID reads (as wide text to int, clamped) as 0 or a 32-bit limit.
bool ShowsPackageButton(const std::wstring& gubun, const std::wstring& dbId);

// The three editable fields, in dialog order.
enum ProgramField { kFieldInstallDate = 0, kFieldExeFile = 1, kFieldPath = 2, kProgramFieldCount = 3 };

// Change tracking of the editable fields against their opening values.
class ProgramInfoChanges {
 public:
  ProgramInfoChanges(int itemCount, const std::wstring& installDate, const std::wstring& exeFile,
                     const std::wstring& path);
  // A field's text changed: changed when its trimmed text differs from its opening
  // value, ignoring the case of A-Z.
  void SetText(ProgramField field, const std::wstring& text);
  // A field's check box was clicked (several items only).
  void SetApply(ProgramField field, bool apply) { apply_[field] = apply; }
  bool Changed(ProgramField field) const { return changed_[field]; }
  bool Apply(ProgramField field) const { return apply_[field]; }
  // One item: any field changed. Several: any field both ticked and changed.
  bool OkEnabled() const;

 private:
  int itemCount_;
  std::wstring original_[kProgramFieldCount];
  bool changed_[kProgramFieldCount] = {false, false, false};
  bool apply_[kProgramFieldCount] = {false, false, false};
};

// The refusal of OK for trimmed texts, first failure only: a file name, then a path,
// of more than 1024 units, then an invalid install date. Empty when all pass.
std::wstring CheckProgramInfoTexts(const std::wstring& installDate, const std::wstring& exeFile,
                                   const std::wstring& path);
// The confirmation question for one or several items.
std::wstring ProgramInfoQuestion(int itemCount);
// The caption for one or several items.
std::wstring ProgramInfoCaption(int itemCount);

// The executables of the package whose DB_ID is dbId: the EXE_FILE of every check-list
// row whose DB_ID is one of the package's SUIT members, once per lower-case name (a
// later row replaces an earlier one), ordered by lower-case name, each followed by
// ";". The first "#PACKAGE" row of that DB_ID counts; none gives an empty text.
// False (out untouched) when either list is missing.
bool PackageExeFiles(const std::wstring& dbId, CFileCheckList* checkList, CFilePackage* packageList,
                     std::wstring& out);
