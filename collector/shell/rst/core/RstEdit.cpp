/*
 * Turns the result view's edits into changes of the tables of a CFileRST, from enabling a command
 * to finishing a merge. The view passes row numbers, taken from the row data of its lists, and
 * most functions check these against the table before use. Program counts are kept in step by the
 * function that adds or deletes installations. Reordering goes through Permute, which moves rows
 * in place and makes earlier row numbers stale, so RewriteInListOrder renumbers the list it is
 * given. A caller holding row numbers from before a deletion, sort or move has to fetch them
 * again.
 */
#include "collector/shell/rst/core/RstEdit.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <deque>
#include <locale.h>
#include <map>
#include <unordered_set>

#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/core/RstRules.h"
#include "platform/file.h"
#include "platform/filesafe.h"
#include "platform/paths.h"

namespace rst {

using namespace rstid;

// The same selection counts mean different things in the two modes: in per-PC mode the PC list is
// the master and the program list its detail, in per-program mode the reverse. Commands working on
// detail rows therefore want exactly one master row selected, while deleting master rows accepts
// several.
bool IsCommandEnabled(int id, const CommandState& s) {
  const bool perPc = s.mode == 1;
  switch (id) {
    case ID_RST_DELETE_SW:
      return perPc ? (s.pcSelected == 1 && s.swSelected > 0) : s.swSelected > 0;
    case ID_RST_COPY:
      return perPc;
    case ID_RST_PASTE:
      return perPc && s.hasCopyBuffer;
    case ID_RST_SEARCH_CHECKLIST:
    case ID_RST_DIRECT_INPUT:
      return !perPc || s.pcSelected == 1;
    case ID_RST_ADD_PC:
      return perPc || s.swSelected == 1;
    case ID_RST_EDIT_INSTALL:
      return !perPc && s.pcSelected > 0;
    case ID_RST_DELETE_PC:
      return perPc ? s.pcSelected > 0 : (s.swSelected == 1 && s.pcSelected > 0);
    default:
      return true;  // the buttons: always
  }
}

namespace {

CTableMulti& History(CFileRST& f) { return *f.m_pPcHistory; }

// Removes the rows at the given indexes (any order, in range), keeping the others' order.
void EraseRows(CTableMulti& table, std::vector<int> indexes) {
  // The loop below follows the indexes with a single forward cursor, so they must ascend without
  // repeats. With {1, 1, 4} the cursor would stick on the second 1 and row 4 would survive.
  std::sort(indexes.begin(), indexes.end());
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  auto& rows = table.m_arrRows;
  std::size_t out = 0, next = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (next < indexes.size() && static_cast<std::size_t>(indexes[next]) == r) {
      ++next;
      continue;
    }
    // Skipped while nothing has been removed yet, because moving a row onto itself could lose its
    // contents.
    if (out != r) rows[out] = std::move(rows[r]);
    ++out;
  }
  rows.resize(out);
}

bool InRange(int row, int count) { return row >= 0 && row < count; }

// Puts the table's rows in the order given (each old index once); rows not named follow
// in their old order, so no row can be lost. In place: the named rows are taken out,
// the others slide to the back in one pass, and the named ones fill the front, so
// putting a few hundred shown installations first costs no copy of the whole table.
void Permute(CTableMulti& table, const std::vector<int>& order) {
  auto& rows = table.m_arrRows;
  const std::size_t n = rows.size();
  // One bit per row marks the rows already taken out; 130 rows need (130 + 63) / 64 = 3 words.
  std::vector<std::uint64_t> named((n + 63) / 64, 0);
  std::vector<TableRow> front;
  front.reserve(std::min(order.size(), n));
  for (int r : order) {
    if (!InRange(r, static_cast<int>(n))) continue;
    const auto i = static_cast<std::size_t>(r);
    std::uint64_t& word = named[i / 64];
    const std::uint64_t bit = std::uint64_t(1) << (i % 64);
    // A repeated index is ignored, since its row has already been moved out and a second move
    // would put an empty row in front.
    if (word & bit) continue;
    word |= bit;
    front.push_back(std::move(rows[i]));
  }
  // Going from the back, a row is only written to a slot already vacated or passed. With rows A B
  // C D and order {2, 0}, front holds C and A, D stays, B slides to slot 2, and filling the front
  // gives C A B D. The slots left free at the front are exactly as many as front holds.
  std::size_t to = n;
  for (std::size_t r = n; r-- > 0;) {
    if (named[r / 64] & (std::uint64_t(1) << (r % 64))) continue;
    if (--to != r) rows[to] = std::move(rows[r]);
  }
  for (std::size_t i = 0; i < front.size(); ++i) rows[i] = std::move(front[i]);
}

}  // namespace

// The owner of each row is checked again by USER_ID, so a row number that now names another PC's
// installation does no harm. When no row qualifies, the totals are not recounted.
int DeleteInstallationsOfPc(CFileRST& file, int userRow, const std::vector<int>& historyRows) {
  if (!InRange(userRow, file.m_pUserInfo->GetRowCount())) return 0;
  const std::wstring userId = file.m_pUserInfo->GetCell(userRow, L"ID");
  CTableMulti& h = History(file);
  const int col = h.FindColumn(L"USER_ID");
  std::vector<int> doomed;
  for (int r : historyRows)
    if (InRange(r, h.GetRowCount()) && IsSameText(CellAt(&h.m_arrRows[static_cast<std::size_t>(r)], col).str(), userId, true))
      doomed.push_back(r);
  if (doomed.empty()) return 0;
  EraseRows(h, doomed);
  file.RecountTotals();
  // EraseRows worked on its own copy, so the repeats are still here and must not be counted twice:
  // {7, 3, 7} gives 2.
  std::sort(doomed.begin(), doomed.end());
  return static_cast<int>(std::unique(doomed.begin(), doomed.end()) - doomed.begin());
}

// DeleteInstallRows takes positions among the program's own installations, not table rows, so the
// row numbers are translated first. If the program's rows are 2, 5 and 9 and the caller names 5
// and 9, the ordinals are 2 and 3, counted from 1 and ascending.
bool DeleteInstallationsOfProgram(CFileRST& file, int swRow, const std::vector<int>& historyRows) {
  if (!InRange(swRow, file.m_pSwList->GetRowCount())) return false;
  const std::wstring id = file.m_pSwList->GetCell(swRow, L"ID");
  CTableMulti& h = History(file);
  const int col = h.FindColumn(L"SW_ID");
  // The ordinal of each of the program's rows, counted as the deletion counts them.
  std::unordered_set<int> wanted(historyRows.begin(), historyRows.end());
  std::vector<unsigned> ordinals;
  unsigned k = 0;
  for (int r = 0, n = h.GetRowCount(); r < n; ++r) {
    if (CellAt(&h.m_arrRows[static_cast<std::size_t>(r)], col) != id) continue;
    ++k;
    if (wanted.count(r)) ordinals.push_back(k);
  }
  if (ordinals.empty()) return false;
  return file.DeleteInstallRows(swRow, &ordinals);
}

CopyRecord CopyRecordOf(const CKexListItem& item) {
  CopyRecord r;
  // The list's cell 0 is left out, so record field i is cell i + 1 and the company, rec[2], comes
  // from cell 3. A row with fewer cells gives empty fields.
  for (std::size_t i = 0; i < r.size(); ++i) r[i] = i + 1 < item.m_cells.size() ? item.m_cells[i + 1] : L"";
  return r;
}

// The first program in table order that matches wins, and a record without a match is passed over
// silently. After a refusal the records already pasted stay, with their counts raised, and added
// tells how many there are.
PasteOutcome PasteInstallations(CFileRST& file, int userRow, const std::vector<CopyRecord>& records) {
  PasteOutcome out;
  if (!InRange(userRow, file.m_pUserInfo->GetRowCount())) return out;
  const std::wstring userId = file.m_pUserInfo->GetCell(userRow, L"ID");
  CTableMulti& sw = *file.m_pSwList;
  const int companyCol = sw.FindColumn(L"COMPANY"), productCol = sw.FindColumn(L"PRODUCT");
  for (const CopyRecord& rec : records) {
    int found = -1;
    for (int r = 0, n = sw.GetRowCount(); r < n && found < 0; ++r) {
      const TableRow* row = &sw.m_arrRows[static_cast<std::size_t>(r)];
      if (IsSameText(CellAt(row, companyCol).str(), rec[2], true) &&
          IsSameText(CellAt(row, productCol).str(), rec[3], true))
        found = r;
    }
    if (found < 0) continue;
    // The row is positional, starting with the PC's and the program's IDs, which come from this
    // file's tables and not from the record. The record's texts are sanitized because a TAB or
    // line break would split the row.
    StringArray cells{userId, sw.GetCell(found, L"ID"), SanitizeCell(rec[4]), SanitizeCell(rec[5]),
                      SanitizeCell(rec[6]), SanitizeCell(rec[7]), SanitizeCell(rec[6])};
    if (AddJoinedRow(History(file), std::move(cells)) < 0) {
      out.refused = true;
      return out;
    }
    // Raised only once the row is in, so a refused row leaves the count as it was. The sum is made
    // in long long so that a large stored count cannot overflow.
    const long long count = static_cast<long long>(ReadCount(sw.GetCell(found, L"INSTALL_CNT"))) + 1;
    sw.SetCell(found, L"INSTALL_CNT", std::to_wstring(count));
    ++out.added;
  }
  return out;
}

// The text is returned even when the base row is absent or too short to hold the column; in that
// case nothing is written.
std::wstring WritePcCount(CFileRST& file) {
  const std::wstring text = std::to_wstring(file.m_pUserInfo->GetRowCount());
  // "#BASEINFO" is a one-row table whose SetCell changes nothing: write the row itself.
  if (file.m_pBaseInfo->GetRowCount() > 0) {
    StringArray* base = file.m_pBaseInfo->GetRow(0);
    const int col = file.m_pBaseInfo->FindColumn(L"PC_COUNT");
    if (base && col >= 0 && static_cast<std::size_t>(col) < base->size()) (*base)[static_cast<std::size_t>(col)] = text;
  }
  return text;
}

int AddPc(CFileRST& file, int pcKind, const std::wstring& group, const std::wstring& pcName,
          const std::wstring& userName) {
  // A negative ID means none is to be had, and the function leaves before touching the table.
  // PC_COUNT is likewise rewritten only after the row has been accepted.
  const int id = GetNextId(file.m_pUserInfo.get());
  if (id < 0) return -1;
  auto orDash = [](const std::wstring& s) { return s.empty() ? std::wstring(L"-") : SanitizeCell(s); };
  StringArray cells{std::to_wstring(id), orDash(group), orDash(pcName), orDash(userName), L"-", L"-",
                    std::to_wstring(pcKind), L"-", L" "};
  const int row = AddJoinedRow(*file.m_pUserInfo, std::move(cells));
  if (row < 0) return -1;
  WritePcCount(file);
  return row;
}

// The two counts are shown as the table stores them, while copies and rate are computed from their
// parsed values. With 10 installed and 4 licensed, copies are 6 and the rate 60; 3 and 2 give 1
// and 33, the fraction being cut. More licences than installations give negative figures, and no
// installations give a rate of 0.
void UpdateProgramCountCells(CFileRST& file, int swRow, CKexListItem& item) {
  if (!InRange(swRow, file.m_pSwList->GetRowCount())) return;
  const std::wstring installText = file.m_pSwList->GetCell(swRow, L"INSTALL_CNT");
  const std::wstring rightText = file.m_pSwList->GetCell(swRow, L"RIGHT_CNT");
  const long long inst = ReadCount(installText), right = ReadCount(rightText);
  // Only the rate column's place is ensured here, so the other three columns must lie before it.
  if (item.m_cells.size() <= kSwColRate) item.m_cells.resize(kSwColRate + 1);
  item.m_cells[kSwColInstalled] = installText;
  item.m_cells[kSwColRight] = rightText;
  item.m_cells[kSwColCopies] = std::to_wstring(inst - right);
  item.m_cells[kSwColRate] = std::to_wstring(inst == 0 ? 0 : (inst - right) * 100 / inst);
}

// With three rows, changed {1, 1, 0} and apply {0, 1, 1}, only the EXE file is taken. All texts
// are copied regardless, so the flags alone say which of them count.
InstallChange ChooseInstallChange(int rowCount, const std::array<int, 3>& changed, const std::array<int, 3>& apply,
                                  const std::array<std::wstring, 3>& texts) {
  auto take = [&](int i) { return changed[i] != 0 && (rowCount <= 1 || apply[i] != 0); };
  InstallChange c;
  c.installDate = take(0);
  c.exeFile = take(1);
  c.path = take(2);
  c.installDateText = texts[0];
  c.exeFileText = texts[1];
  c.pathText = texts[2];
  return c;
}

void ApplyInstallChange(CFileRST& file, const std::vector<int>& historyRows, const InstallChange& change) {
  CTableMulti& h = History(file);
  for (int r : historyRows) {
    if (!InRange(r, h.GetRowCount())) continue;
    if (change.installDate) h.SetCell(r, L"INSTALL_DATE", SanitizeCell(change.installDateText));
    if (change.exeFile) h.SetCell(r, L"EXE_FILE", SanitizeCell(change.exeFileText));
    if (change.path) h.SetCell(r, L"PATH", SanitizeCell(change.pathText));
  }
}

bool SortResultList(KexListRows& rows, int column, bool firstClickDescending, bool numeric) {
  if (column <= 0) return false;
  g_nSortColumn = column;
  auto& flags = rows.m_sortAscending;
  // Each column has its own flag, starting at 0 and toggled by a click, so the first click yields
  // 1. Growing the array fills the columns in between with 0, which keeps their first click a
  // first click. For the program list 1, 0, 1 means descending, ascending, descending; for the PC
  // list the reverse.
  if (static_cast<std::size_t>(column) < flags.size()) {
    flags[static_cast<std::size_t>(column)] = !flags[static_cast<std::size_t>(column)];
  } else {
    flags.resize(static_cast<std::size_t>(column) + 1, 0);
    flags[static_cast<std::size_t>(column)] = 1;
  }
  const bool flag = flags[static_cast<std::size_t>(column)] != 0;
  const bool descending = firstClickDescending ? flag : !flag;
  const int n = std::min<int>(rows.m_nRowCount, static_cast<int>(rows.m_rows.size()));
  if (n > 0) StableSortRows(rows.m_rows, static_cast<std::size_t>(n), column, numeric, descending);
  return true;
}

// A tag other than the two compared here selects the program table. The list's row data must be
// distinct, valid row numbers: Permute drops a bad or repeated one, and the list rows after it
// would then be numbered one too high.
void RewriteInListOrder(CFileRST& file, const std::wstring& tag, KexListRows& rows) {
  CTableMulti* table = tag == L"#USERINFO"    ? file.m_pUserInfo.get()
                       : tag == L"#PCHISTORY" ? file.m_pPcHistory.get()
                                              : file.m_pSwList.get();
  std::vector<int> order;
  const int n = std::min<int>(rows.m_nRowCount, static_cast<int>(rows.m_rows.size()));
  for (int i = 0; i < n; ++i) {
    // The old number is read before it is overwritten. Row data 5, 2, 9 become the order {5, 2,
    // 9}, and the list then holds 0, 1, 2, where Permute puts those rows.
    order.push_back(rows.m_rows[static_cast<std::size_t>(i)].m_nRowData);
    rows.m_rows[static_cast<std::size_t>(i)].m_nRowData = i;
  }
  Permute(*table, order);
}

// The rows not shown follow in their old order (Permute).
void RewriteHistoryShownFirst(CFileRST& file, KexListRows& rows) { RewriteInListOrder(file, L"#PCHISTORY", rows); }

std::vector<int> MoveSwRows(CFileRST& file, std::vector<int> selected, bool up) {
  auto& rows = file.m_pSwList->m_arrRows;
  const int count = static_cast<int>(rows.size());
  selected.erase(std::remove_if(selected.begin(), selected.end(), [count](int r) { return !InRange(r, count); }),
                 selected.end());
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  // Rows nearest the edge they move towards go first. Moving {1, 2} down in ascending order would
  // swap row 1 into place 2 and then carry it on to 3, leaving the other selected row behind.
  if (!up) std::reverse(selected.begin(), selected.end());
  const int step = up ? -1 : 1;
  std::unordered_set<int> stayed;
  std::vector<int> positions;
  for (int r : selected) {
    const int to = r + step;
    // A row also stays when the neighbour it would swap with is a selected row that stayed, so a
    // block keeps its order. Moving {0, 1, 3} up leaves 0 and 1 and swaps 3 with 2, giving
    // positions 0, 1, 2. For a downward move the positions come back in descending order.
    if (!InRange(to, count) || stayed.count(to)) {
      stayed.insert(r);
      positions.push_back(r);
      continue;
    }
    std::swap(rows[static_cast<std::size_t>(r)], rows[static_cast<std::size_t>(to)]);
    positions.push_back(to);
  }
  return positions;
}

void ApplyListOrder(CFileRST& file, const std::vector<std::pair<std::wstring, std::wstring>>& listPairs) {
  CTableMulti& sw = *file.m_pSwList;
  const int companyCol = sw.FindColumn(L"COMPANY"), productCol = sw.FindColumn(L"PRODUCT");
  // Pairs are matched by exact text, case included, unlike the search in PasteInstallations. A
  // list pair that has no row left is skipped, and Permute keeps the unnamed rows behind the
  // others.
  std::map<std::pair<std::wstring, std::wstring>, std::deque<int>> rowsOf;
  for (int r = 0, n = sw.GetRowCount(); r < n; ++r) {
    const TableRow* row = &sw.m_arrRows[static_cast<std::size_t>(r)];
    rowsOf[{CellAt(row, companyCol).str(), CellAt(row, productCol).str()}].push_back(r);
  }
  // With several rows of one pair, each list row takes the next of them in table order.
  std::vector<int> order;
  for (const auto& pair : listPairs) {
    auto it = rowsOf.find(pair);
    if (it == rowsOf.end() || it->second.empty()) continue;
    order.push_back(it->second.front());
    it->second.pop_front();
  }
  Permute(sw, order);
}

std::vector<int> SearchColumns(int mode) { return mode == 1 ? std::vector<int>{1, 2, 3} : std::vector<int>{3, 4}; }

std::wstring SearchText(const CKexListItem& item, const std::vector<int>& columns) {
  std::wstring text;
  for (int c : columns) {
    if (static_cast<std::size_t>(c) < item.m_cells.size()) text += item.m_cells[static_cast<std::size_t>(c)];
    // The separator is added even for a missing cell, and it stops a search text from matching
    // across the end of one cell and the start of the next.
    text += L';';
  }
  return text;
}

std::wstring LowerText(const std::wstring& text) {
  // Created once and kept for the life of the process. If the locale cannot be had, the handle is
  // null and only A-Z are lowered.
  static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  std::wstring out(text);
  for (wchar_t& c : out) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    else if (c >= 0x80 && utf8) c = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), utf8));
  }
  return out;
}

int FindRow(const KexListRows& rows, const std::vector<int>& columns, int firstSelected, bool down,
            const std::wstring& text, bool caseSensitive) {
  const int n = std::min<int>(rows.m_nRowCount, static_cast<int>(rows.m_rows.size()));
  const std::wstring wanted = caseSensitive ? text : LowerText(text);
  // The selected row itself is not searched, so repeating the search moves on: from row 4 it
  // starts at 5 going down and at 3 going up. A start outside the list, as after the last row or
  // in an empty list, ends the loop at once with -1.
  const int start = down ? (firstSelected < 0 ? 0 : firstSelected + 1) : (firstSelected < 0 ? n - 1 : firstSelected - 1);
  for (int r = start; r >= 0 && r < n; r += down ? 1 : -1) {
    std::wstring hay = SearchText(rows.m_rows[static_cast<std::size_t>(r)], columns);
    if (!caseSensitive) hay = LowerText(hay);
    if (hay.find(wanted) != std::wstring::npos) return r;
  }
  return -1;
}

// The existence test comes first, but the copy itself also refuses to replace, which covers a file
// that appears between the two. Of two paths with the same file name, the second is skipped once
// the first has been copied.
std::vector<std::wstring> MoveKvdFilesIn(const std::vector<std::wstring>& paths, const std::wstring& kvdFolder) {
  std::vector<std::wstring> names;
  for (const auto& path : paths) {
    const std::wstring name = GetFileNameWithExt(path);
    if (name.empty()) continue;
    const std::wstring dest = kvdFolder + name;
    // Anything of that name keeps the file out, a symbolic link or a folder included.
    if (plat::GetFileAttributesW(dest) != plat::INVALID_FILE_ATTRIBUTES) continue;
    // Only a regular file is copied, a link is never followed and nothing is replaced.
    // A refused or failed copy keeps its source; the aggregation then reports the
    // missing file.
    const std::uint32_t err = plat::CopyFileNoReplace(path, dest);
    if (err == plat::kErrorAlreadyExists) continue;  // put there meanwhile
    // The source goes only after a copy that reported success. A failed copy still has its name
    // listed below.
    if (err == 0) plat::DeleteFileW(path);
    names.push_back(name);
  }
  return names;
}

// Sorting renumbers the programs, so "#SWLIST" row numbers taken earlier no longer hold.
std::wstring FinishWholeDocumentChange(CFileRST& file) {
  file.SortSwList(L"COMPANY", true, L"PRODUCT");
  return WritePcCount(file);
}

bool ClearPrivacy(CFileRST& file, const PrivacyChoice& choice) {
  bool cleared = false;
  // The call stands left of || so that it runs even when an earlier column was already cleared;
  // the other way round, short-circuiting would skip it.
  if (choice.groupName) cleared = file.ClearPersonalInfo(0) || cleared;
  if (choice.ip) cleared = file.ClearPersonalInfo(3) || cleared;
  if (choice.pcName) cleared = file.ClearPersonalInfo(2) || cleared;
  if (choice.userName) cleared = file.ClearPersonalInfo(1) || cleared;
  return cleared;
}

}  // namespace rst
