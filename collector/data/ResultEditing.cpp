// The result file's editing operations: deletions that keep the installations and
// counts in step, clearing personal data, recounting, merging and sorting.
//
// Rows are addressed through column indexes found once per operation. Deleting many
// installation rows is one pass over "#PCHISTORY" (the rows that stay keep their
// order), so a deletion costs the same whether one or a thousand rows go.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "collector/data/Aggregation.h"
#include "collector/data/CollectorUtil.h"
#include "collector/data/FileRST.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace {

void SetAt(StringArray* row, int col, std::wstring value) {
  if (row && col >= 0 && static_cast<std::size_t>(col) < row->size()) (*row)[static_cast<std::size_t>(col)] = std::move(value);
}

// Removes the rows for which drop holds, keeping the order of the others.
template <class Pred>
void EraseRowsIf(CTableMulti& table, Pred drop) {
  auto& rows = table.m_arrRows;
  rows.erase(std::remove_if(rows.begin(), rows.end(), drop), rows.end());
}

// Removes the rows at the given indexes (ascending, in range).
void EraseRowsAt(CTableMulti& table, const std::vector<std::size_t>& ascending) {
  auto& rows = table.m_arrRows;
  std::size_t out = 0, next = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (next < ascending.size() && ascending[next] == r) {
      ++next;
      continue;
    }
    if (out != r) rows[out] = std::move(rows[r]);
    ++out;
  }
  rows.resize(out);
}

int RowIndex(unsigned r) { return r > 0x7FFFFFFFu ? -1 : static_cast<int>(r); }

// Numbers for ID texts, for lookups once per installation row. An ID written as a
// plain decimal number below 262,144 ("0", or digits without a leading zero: what the
// IDs this program numbers look like) is found through an array indexed by its value
// (at most a megabyte); any other text through a hash map of the exact text (A-Z
// folded when asked). The kind of a text decides where it is kept and looked for, so
// both ways find exactly the texts that are equal.
class IdIndex {
 public:
  explicit IdIndex(bool foldAZ) : fold_(foldAZ) {}
  // Later values for the same text replace earlier ones.
  void Set(const CellRef& id, int value) {
    const int n = Number(id);
    if (n >= 0) {
      if (static_cast<std::size_t>(n) >= byNumber_.size()) byNumber_.resize(static_cast<std::size_t>(n) + 1, -1);
      byNumber_[static_cast<std::size_t>(n)] = value;
      return;
    }
    byText_[Text(id)] = value;
  }
  // The value set for the text, or -1.
  int Find(const CellRef& id) const {
    const int n = Number(id);
    if (n >= 0) return static_cast<std::size_t>(n) < byNumber_.size() ? byNumber_[static_cast<std::size_t>(n)] : -1;
    auto it = byText_.find(Text(id));
    return it == byText_.end() ? -1 : it->second;
  }

 private:
  static int Number(const CellRef& id) {
    const std::size_t len = id.size();
    if (len == 0 || len > 6 || (id[0] == L'0' && len > 1)) return -1;
    int n = 0;
    for (std::size_t i = 0; i < len; ++i) {
      const wchar_t c = id[i];
      if (c < L'0' || c > L'9') return -1;
      n = n * 10 + (c - L'0');
    }
    return n < (1 << 18) ? n : -1;
  }
  const std::wstring& Text(const CellRef& id) const {
    scratch_.resize(id.size());
    for (std::size_t i = 0; i < id.size(); ++i) scratch_[i] = fold_ ? plat::FoldLowerAZ(id[i]) : id[i];
    return scratch_;
  }

  bool fold_;
  std::vector<int> byNumber_;
  std::unordered_map<std::wstring, int> byText_;
  mutable std::wstring scratch_;
};

}  // namespace

bool CFileRST::DeleteInstallRows(int swRow, std::vector<unsigned>* ordinals) {
  if (!ordinals || ordinals->empty()) return false;
  const std::wstring id = m_pSwList->GetCell(swRow, L"ID");
  const int swIdCol = m_pPcHistory->FindColumn(L"SW_ID");

  // How many entries of each ordinal are still unmatched; an entry is used up by the
  // first installation of its number.
  std::unordered_map<unsigned, int> wanted;
  for (unsigned k : *ordinals) ++wanted[k];
  std::unordered_map<unsigned, int> used;
  std::vector<std::size_t> noted;
  unsigned k = 0;
  auto& rows = m_pPcHistory->m_arrRows;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (CellAt(&rows[r], swIdCol) != id) continue;
    ++k;
    auto it = wanted.find(k);
    if (it == wanted.end() || it->second == 0) continue;
    --it->second;
    ++used[k];
    noted.push_back(r);
  }
  // The entries that matched leave the caller's array, the first ones of each number.
  if (!used.empty()) {
    std::vector<unsigned> rest;
    for (unsigned v : *ordinals) {
      auto it = used.find(v);
      if (it != used.end() && it->second > 0) {
        --it->second;
        continue;
      }
      rest.push_back(v);
    }
    *ordinals = std::move(rest);
  }
  const int deleted = static_cast<int>(noted.size());
  if (deleted == 0) return false;
  EraseRowsAt(*m_pPcHistory, noted);

  // The count goes down by the rows deleted, but never below the installations that
  // are left: a program whose count was not a number (or too small) would otherwise
  // reach 0 and be removed while its other installations still point at it.
  const int remaining = static_cast<int>(k) - deleted;
  StringArray* program = m_pSwList->GetRow(swRow);
  const int installCol = m_pSwList->FindColumn(L"INSTALL_CNT");
  const int rightCol = m_pSwList->FindColumn(L"RIGHT_CNT");
  long long inst = static_cast<long long>(ReadCountCell(CellAt(program, installCol))) - deleted;
  inst = std::max<long long>({inst, 0, remaining});
  long long right = ReadCountCell(CellAt(program, rightCol));
  if (right > inst) right = inst;
  SetAt(program, installCol, std::to_wstring(inst));
  SetAt(program, rightCol, std::to_wstring(right));
  RemoveUninstalledRows();
  return true;
}

bool CFileRST::DeleteSwRows(std::vector<unsigned>* rows) {
  if (!rows || rows->empty()) return false;
  BubbleSortDWords(*rows, false);
  std::unordered_set<std::wstring> ids;
  for (unsigned r : *rows) {
    std::wstring id = m_pSwList->GetCell(RowIndex(r), L"ID");
    if (m_pSwList->DeleteRow(RowIndex(r))) ids.insert(std::move(id));
  }
  if (!ids.empty()) {
    const int col = m_pPcHistory->FindColumn(L"SW_ID");
    EraseRowsIf(*m_pPcHistory, [&](const TableRow& h) { return ids.count(CellAt(&h, col).str()) > 0; });
  }
  RemoveUninstalledRows();
  return true;
}

bool CFileRST::DeleteUserRows(std::vector<unsigned>* rows) {
  if (!rows || rows->empty()) return false;
  BubbleSortDWords(*rows, false);
  // Every installation row of a PC is deleted before the PC row itself, and deleting
  // an existing row cannot fail; so the PC rows go one by one and their installations
  // in one pass afterwards, with the same outcome.
  bool result = false;
  std::unordered_set<std::wstring> ids;
  for (unsigned r : *rows) {
    ids.insert(m_pUserInfo->GetCell(RowIndex(r), L"ID"));
    if (m_pUserInfo->DeleteRow(RowIndex(r))) result = true;
  }
  const int col = m_pPcHistory->FindColumn(L"USER_ID");
  EraseRowsIf(*m_pPcHistory, [&](const TableRow& h) { return ids.count(CellAt(&h, col).str()) > 0; });
  if (result) RecountTotals();
  RemoveUninstalledRows();
  return result;
}

bool CFileRST::ClearPersonalInfo(int kind) {
  static const wchar_t* const kColumns[] = {L"GROUP_NAME", L"USER_NAME", L"PC_NAME", L"PC_IP"};
  if (kind < 0 || kind > 3) return true;
  for (int r = 0, n = m_pUserInfo->GetRowCount(); r < n; ++r) m_pUserInfo->SetCell(r, kColumns[kind], L"-");
  return true;
}

void CFileRST::RecountTotals() {
  std::unordered_map<std::wstring, int> installs;
  const int swIdCol = m_pPcHistory->FindColumn(L"SW_ID");
  for (const auto& h : m_pPcHistory->m_arrRows) ++installs[CellAt(&h, swIdCol).str()];
  const int idCol = m_pSwList->FindColumn(L"ID");
  const int installCol = m_pSwList->FindColumn(L"INSTALL_CNT");
  const int rightCol = m_pSwList->FindColumn(L"RIGHT_CNT");
  for (auto& packed : m_pSwList->m_arrRows) {
    StringArray& row = packed.Cells();
    auto it = installs.find(CellAt(&row, idCol));
    int inst = it == installs.end() ? 0 : it->second;
    int right = std::min(ReadCountCell(CellAt(&row, rightCol)), inst);
    SetAt(&row, installCol, std::to_wstring(inst));
    SetAt(&row, rightCol, std::to_wstring(right));
  }
  // "#BASEINFO" is a one-row table, whose SetCell changes nothing: write the cell in
  // the row itself.
  StringArray* base = m_pBaseInfo->GetRow(0);
  if (m_pBaseInfo->GetRowCount() > 0)
    SetAt(base, m_pBaseInfo->FindColumn(L"PC_COUNT"), std::to_wstring(m_pUserInfo->GetRowCount()));
}

bool CFileRST::RemoveUninstalledRows() {
  const int col = m_pSwList->FindColumn(L"INSTALL_CNT");
  EraseRowsIf(*m_pSwList, [&](const TableRow& row) { return ReadCountCell(CellAt(&row, col).str()) == 0; });
  return true;
}

void CFileRST::SortSwList(const std::wstring& key1, bool ascending, const std::wstring& key2) {
  datafile::SortRows(*m_pSwList, key1, ascending, key2);
}

bool CFileRST::MergeRstFiles(const StringArray* paths) {
  if (!paths) return true;
  for (const auto& path : *paths) {
    // Never merge a file into the document it was opened as.
    if (path == m_strLoadName) continue;
    CFileRST source;
    bool merged = source.Load(path, true) && MergeRst(&source);
    if (merged) continue;
    int answer = plat::Prompts().MessageBox(plat::Format(L"%s 파일을 병합할 수 없습니다. 중지하시겠습니까?", plat::ShownPath(path)), L"",
                                            plat::MB_ICONQUESTION | plat::MB_YESNO);
    if (answer == plat::IDYES) return false;
  }
  return true;
}

namespace {

// The sum of two count cells; a cell that is not a number adds nothing, and when
// neither is a number the target cell stays as it is.
void AddCount(std::wstring& target, const std::wstring& source) {
  int s = ReadCountCell(source);
  if (s < 0) return;
  int t = ReadCountCell(target);
  target = std::to_wstring(static_cast<long long>(std::max(t, 0)) + s);
}

}  // namespace

bool CFileRST::MergeRst(CFileRST* source) {
  if (!source) return false;
  CTable* srcUsers = source->GetTable(L"#USERINFO");
  CTable* srcSw = source->GetTable(L"#SWLIST");
  CTable* srcHistory = source->GetTable(L"#PCHISTORY");
  if (!srcUsers || !srcSw || !srcHistory) return false;

  // PCs: each becomes a new PC of this file. The source's rows are read in place.
  int nextUser = GetNextId(m_pUserInfo.get());
  IdIndex userOf(false);            // source PC ID -> index in newUserIds
  std::vector<std::wstring> newUserIds;
  {
    const CTableMulti& srcUserRows = *source->m_pUserInfo;
    int idCol = srcUsers->FindColumn(L"ID");
    int cols[8];
    // The row is written in this file's column order, which the source shares.
    static const wchar_t* const kOrder[] = {L"GROUP_NAME", L"PC_NAME", L"USER_NAME", L"CPU_KINDS",
                                            L"OS_KINDS",   L"PC_KINDS", L"PC_IP",     L"PC_CPU"};
    for (int i = 0; i < 8; ++i) cols[i] = srcUsers->FindColumn(kOrder[i]);
    for (int r = 0, n = srcUserRows.GetRowCount(); r < n; ++r) {
      if (nextUser < 0) return false;
      const TableRow* row = &srcUserRows.m_arrRows[static_cast<std::size_t>(r)];
      std::wstring id = std::to_wstring(nextUser);
      CellRef cells[9] = {id};
      for (int i = 0; i < 8; ++i) cells[1 + i] = CellAt(row, cols[i]);
      if (AddRefsRow(*m_pUserInfo, cells, 9) < 0) return false;
      userOf.Set(CellAt(row, idCol), static_cast<int>(newUserIds.size()));
      newUserIds.push_back(std::move(id));
      nextUser = nextUser == 0x7FFFFFFF ? -1 : nextUser + 1;
    }
  }

  // This file's programs by matching key, the first row of each key; and the
  // source's installations by program ID (ignoring case), in file order.
  const int idCol = m_pSwList->FindColumn(L"ID");
  const int gubunCol = m_pSwList->FindColumn(L"GUBUN");
  const int companyCol = m_pSwList->FindColumn(L"COMPANY");
  const int productCol = m_pSwList->FindColumn(L"PRODUCT");
  const int installCol = m_pSwList->FindColumn(L"INSTALL_CNT");
  const int rightCol = m_pSwList->FindColumn(L"RIGHT_CNT");
  std::unordered_map<std::wstring, int> programs;
  for (int r = 0, n = m_pSwList->GetRowCount(); r < n; ++r) {
    const StringArray* row = m_pSwList->GetRow(r);
    programs.emplace(ProgramKey(CellAt(row, gubunCol), CellAt(row, companyCol), CellAt(row, productCol)), r);
  }
  int nextProgram = GetNextId(m_pSwList.get());

  const int hSwCol = srcHistory->FindColumn(L"SW_ID");
  const int hUserCol = srcHistory->FindColumn(L"USER_ID");
  static const wchar_t* const kHistoryCells[] = {L"EXE_FILE", L"PATH", L"CREATE_DATE", L"SERIAL_NO", L"INSTALL_DATE"};
  int hCols[5];
  for (int i = 0; i < 5; ++i) hCols[i] = srcHistory->FindColumn(kHistoryCells[i]);
  // The source's installation rows are read in place, never unpacked into strings;
  // the keys are built in one reused buffer, so a row costs no allocation. Each row's
  // new PC ID is looked up here, in file order, while the row is at hand; a row of a
  // PC the source does not list is never added.
  const CTableMulti& srcRows = *source->m_pPcHistory;
  struct Install {
    std::size_t row;
    int user;  // in newUserIds
  };
  IdIndex groupOf(true);  // program ID (A-Z folded) -> index in installsOf
  std::vector<std::vector<Install>> installsOf;
  for (std::size_t r = 0, n = srcRows.m_arrRows.size(); r < n; ++r) {
    const TableRow* hist = &srcRows.m_arrRows[r];
    const int user = userOf.Find(CellAt(hist, hUserCol));
    if (user < 0) continue;
    const CellRef id = CellAt(hist, hSwCol);
    int group = groupOf.Find(id);
    if (group < 0) {
      group = static_cast<int>(installsOf.size());
      groupOf.Set(id, group);
      installsOf.emplace_back();
    }
    installsOf[static_cast<std::size_t>(group)].push_back({r, user});
  }
  m_pPcHistory->ReserveRows(m_pPcHistory->m_arrRows.size() + srcRows.m_arrRows.size());

  static const wchar_t* const kProgramCells[] = {L"GUBUN",   L"DB_ID",  L"COMPANY", L"PRODUCT",  L"PRICE",
                                                 L"INSTALL_CNT", L"ETC", L"SW_TYPE", L"GRP_ID", L"GRP_NAME",
                                                 L"GRP_SEQ", L"RIGHT_CNT"};
  int sCols[12];
  for (int i = 0; i < 12; ++i) sCols[i] = srcSw->FindColumn(kProgramCells[i]);
  const int sIdCol = srcSw->FindColumn(L"ID");

  for (int s = 0, n = srcSw->GetRowCount(); s < n; ++s) {
    const StringArray* src = srcSw->GetRow(s);
    std::wstring programId;
    auto found = programs.find(ProgramKey(CellAt(src, sCols[0]), CellAt(src, sCols[2]), CellAt(src, sCols[3])));
    if (found != programs.end()) {
      StringArray* t = m_pSwList->GetRow(found->second);
      if (t && installCol >= 0 && rightCol >= 0 && static_cast<std::size_t>(std::max(installCol, rightCol)) < t->size()) {
        AddCount((*t)[static_cast<std::size_t>(installCol)], CellAt(src, sCols[5]));
        AddCount((*t)[static_cast<std::size_t>(rightCol)], CellAt(src, sCols[11]));
      }
      programId = CellAt(t, idCol);
    } else {
      if (nextProgram < 0) return false;
      StringArray cells{std::to_wstring(nextProgram)};
      for (int col : sCols) cells.push_back(CellAt(src, col));
      int r = AddJoinedRow(*m_pSwList, std::move(cells));
      if (r < 0) return false;
      const StringArray* row = m_pSwList->GetRow(r);
      programs.emplace(ProgramKey(CellAt(row, gubunCol), CellAt(row, companyCol), CellAt(row, productCol)), r);
      programId = std::to_wstring(nextProgram);
      nextProgram = nextProgram == 0x7FFFFFFF ? -1 : nextProgram + 1;
    }
    const int group = groupOf.Find(CellAt(src, sIdCol));
    if (group < 0) continue;
    // The rows of one program lie all over the source: each is fetched a few rows
    // ahead, so that reading it does not wait for memory.
    const std::vector<Install>& rows = installsOf[static_cast<std::size_t>(group)];
    constexpr std::size_t kAhead = 8;  // the row's block; its entry twice as far ahead
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (k + 2 * kAhead < rows.size()) __builtin_prefetch(&srcRows.m_arrRows[rows[k + 2 * kAhead].row]);
      if (k + kAhead < rows.size()) srcRows.m_arrRows[rows[k + kAhead].row].Prefetch();
      const TableRow* hist = &srcRows.m_arrRows[rows[k].row];
      CellRef cells[7] = {newUserIds[static_cast<std::size_t>(rows[k].user)], programId};
      for (int i = 0; i < 5; ++i) cells[2 + i] = CellAt(hist, hCols[i]);
      if (AddRefsRow(*m_pPcHistory, cells, 7) < 0) return false;
    }
  }
  return true;
}
