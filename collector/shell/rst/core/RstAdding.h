// Adding programs to a result file by hand: a program typed in (direct entry) and
// key-file rows chosen in the check-list window (by its add command or by a drop onto
// a result list). The rows written and the rules that find an existing program, without
// windows; the view asks the questions, picks the target PCs and refreshes its lists.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "collector/shell/DataServices.h"
#include "collector/shell/lists/KexListRows.h"

namespace rst {

inline constexpr const wchar_t* kSwAddFailedText = L"SW를 추가하지 못하였습니다. 다시 시도해 주십시요.";
inline constexpr const wchar_t* kSelectExactlyOnePcText = L"대상 PC를 정확히 선택해 주세요.";
inline constexpr const wchar_t* kAlreadyExistsSuffix = L"는 이미 존재합니다.";

// ---- direct entry ----

// The six texts of the program dialog.
struct DirectEntryTexts {
  std::wstring company, product, represent, origFile, version, exeFile;
};
// Each empty text becomes "-"; TAB, CR and LF become a blank so that no text can split
// its row in the file.
DirectEntryTexts NormalizeDirectEntry(DirectEntryTexts texts);

// The first "#SWLIST" row whose COMPANY and PRODUCT equal company and product
// (ignoring the case of A-Z) and, when gubun is given, whose GUBUN equals it; -1.
int FindProgramRow(CFileRST& file, const std::wstring* gubun, const std::wstring& company,
                   const std::wstring& product);

struct DirectEntryResult {
  enum Status { Added, Refused, Nothing } status = Nothing;  // Refused: say kSwAddFailedText
  int swRow = -1;        // the program the installations belong to
  int installs = 0;      // installation rows written
};

// Per-PC view, PC in "#USERINFO" row userRow: an installation of the first program
// with GUBUN "1" and the same company and product (its INSTALL_CNT raised by one), or
// else a new manual program (GUBUN "3"; ETC holds the company, GRP_ID / GRP_NAME /
// GRP_SEQ the representative name, original file and version) with one installation.
DirectEntryResult DirectEntryOnPc(CFileRST& file, int userRow, const DirectEntryTexts& texts);
// Per-program view: a new manual program with one installation per "#USERINFO" row in
// userRows (rows that do not exist are skipped); INSTALL_CNT is the number written.
// The caller has checked that no program of that company and product exists.
DirectEntryResult DirectEntryOnPcs(CFileRST& file, const std::vector<unsigned>& userRows,
                                   const DirectEntryTexts& texts);
// The program-list item of a program just typed in, shown until the list is rebuilt:
// the representative name as 프로그램명, every copy unlicensed; its row data is the
// table row, so that sorting the list keeps the program.
CKexListItem DirectEntryListItem(CFileRST& file, int swRow);

// ---- rows chosen in the check list ----

inline constexpr const wchar_t* kWordProgram = L"단품";
inline constexpr const wchar_t* kWordWindows = L"Windows";
inline constexpr const wchar_t* kWordPackage = L"패키지";

// One chosen line: key-file row `row` of kind `word`, added for the PCs whose IDs are
// userIds (one in the per-PC view, mode 1; those ticked in the per-program view, mode 0).
// A package edition ("패키지", "#SUB" row) or a program ("단품"/"Windows", "#CHECKLIST"
// row) is found among the programs by GUBUN ("0", or "1"), company and product, or
// else added (a program gets GUBUN "1" in mode 0, "3" in mode 1); then one installation
// per PC. The line adds nothing when its key file is missing (null), its row lies
// outside the table now loaded, its package is unknown, or its word is another one.
// Returns the "#SWLIST" row that was added or received installations, or -1.
int AddChecklistLine(CFileRST& file, CFileCheckList* checkList, CFilePackage* package, unsigned row,
                     const std::wstring& word, int mode, const std::vector<std::wstring>& userIds);

// ---- dropping check-list rows onto a result list ----

inline constexpr const wchar_t* kDropNoInfoText = L"정보가 부족하여 복사 할 수 없습니다.";
inline constexpr const wchar_t* kAddQuestionText = L"추가하시겠습니까?";
inline constexpr const wchar_t* kDropSelectPcText = L"대상 PC를 선택해 주십시요.";
inline constexpr const wchar_t* kDropOnePcText = L"대상 PC는 하나만 선택할 수 있습니다.";
inline constexpr const wchar_t* kDropRefusedText = L"복사 할 수 없습니다. ";

struct DropRequest {
  bool dropEnabled = true;     // the list accepts drops
  bool hasFile = true;         // the list works on a result file
  bool offersCheck = false;    // the drag carries "CHECK" data (checkBytes)
  bool offersRst = false;      // ... "RST" data
  std::string_view checkBytes;
  int viewMode = 0;            // 0 per-program view, 1 per-PC view
  int selectedPcs = 0;         // selected rows of the PC list (per-PC view)
  // The view's adding; its result 0 means refused.
  std::function<int(const std::vector<unsigned>&, const std::vector<std::wstring>&)> add;
};
// A drop in the order the result list takes it (questions and messages through
// plat::Prompts): true when the rows were handed to the adding and it accepted them.
// A payload that ends cleanly before its count adds the complete entries it holds; one
// with no complete entry, or cut inside an entry, is refused with kDropNoInfoText;
// another marker, "RST" data and the answer No change nothing.
bool HandleResultDrop(const DropRequest& request);

}  // namespace rst
