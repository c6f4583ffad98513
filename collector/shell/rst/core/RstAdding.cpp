/*
 * Adds programs and their installations to a loaded result file, typed in by hand or taken from a
 * checklist. A program is one row of m_pSwList, and an installation is one row of m_pPcHistory
 * that joins a PC's ID to the program's ID, so the program's ID must be known before installations
 * are added. HandleResultDrop only checks dropped data and asks the user; the adding itself is
 * left to the callback in the request. The file's tables are used without a null test, so they
 * must exist before a call.
 */
#include "collector/shell/rst/core/RstAdding.h"

#include "collector/shell/checklist/core/ChecklistPayload.h"
#include "collector/shell/rst/core/RstRules.h"
#include "platform/archive.h"
#include "platform/prompt.h"

namespace rst {

namespace {

std::wstring Dash(const std::wstring& s) { return s.empty() ? L"-" : SanitizeCell(s); }

// The cell of an existing row, or "" for a row the table does not hold.
std::wstring CellOf(const CTable& t, int row, const wchar_t* column) {
  if (row < 0 || row >= t.GetRowCount()) return std::wstring();
  return t.GetCell(row, column);
}

// Returns what AddJoinedRow returns; the callers that look at it take a negative number as a
// refused row.
int AddInstall(CFileRST& file, const std::wstring& userId, const std::wstring& swId, const std::wstring& exe) {
  return AddJoinedRow(*file.m_pPcHistory, {userId, swId, exe, L"-", L"-", L"-", L"-"});
}

// A manual program row: GUBUN "3", DB_ID and PRICE "0". For such rows ETC carries the
// company and GRP_ID / GRP_NAME / GRP_SEQ the representative name, the original file
// and the version typed in, not aggregation group data.
int AddManualProgram(CFileRST& file, int id, const DirectEntryTexts& t) {
  return AddJoinedRow(*file.m_pSwList, {std::to_wstring(id), L"3", L"0", t.company, t.product, L"0", L"1",
                                        t.company, L"0", t.represent, t.origFile, t.version, L"0"});
}

}  // namespace

// The direct entry functions store and compare the texts as given, so this belongs before them: an
// empty company must be "-" both in the new row and in the search for an existing one.
DirectEntryTexts NormalizeDirectEntry(DirectEntryTexts t) {
  for (std::wstring* s : {&t.company, &t.product, &t.represent, &t.origFile, &t.version, &t.exeFile}) *s = Dash(*s);
  return t;
}

// A null gubun lets rows of every kind match. Company and product must both agree, A-Z case
// ignored, and the first such row wins.
int FindProgramRow(CFileRST& file, const std::wstring* gubun, const std::wstring& company,
                   const std::wstring& product) {
  const CTableMulti& t = *file.m_pSwList;
  const int g = t.FindColumn(L"GUBUN"), c = t.FindColumn(L"COMPANY"), p = t.FindColumn(L"PRODUCT");
  for (int i = 0, n = t.GetRowCount(); i < n; ++i) {
    if (gubun && !IsSameText(t.GetCellRef(i, g).str(), *gubun, true)) continue;
    if (IsSameText(t.GetCellRef(i, c).str(), company, true) && IsSameText(t.GetCellRef(i, p).str(), product, true))
      return i;
  }
  return -1;
}

// Joins an existing program only when its GUBUN is "1"; a manual row ("3") with the same names is
// not looked for, so a new manual row is added beside it.
DirectEntryResult DirectEntryOnPc(CFileRST& file, int userRow, const DirectEntryTexts& texts) {
  DirectEntryResult r;
  if (userRow < 0 || userRow >= file.m_pUserInfo->GetRowCount()) return r;
  const std::wstring userId = file.m_pUserInfo->GetCell(userRow, L"ID");
  const std::wstring licensed = L"1";
  const int found = FindProgramRow(file, &licensed, texts.company, texts.product);
  if (found >= 0) {
    // The installation goes in first, so a refused one leaves the program's count as it was.
    if (AddInstall(file, userId, file.m_pSwList->GetCell(found, L"ID"), texts.exeFile) < 0) {
      r.status = DirectEntryResult::Refused;
      return r;
    }
    // One PC adds one: a stored "4" becomes "5".
    const int count = ReadCount(file.m_pSwList->GetCell(found, L"INSTALL_CNT"));
    file.m_pSwList->SetCell(found, L"INSTALL_CNT", std::to_wstring(count + 1));
    r.status = DirectEntryResult::Added;
    r.swRow = found;
    r.installs = 1;
    return r;
  }
  // A negative ID means none could be given; r goes back with its initial status and nothing has
  // been added.
  const int id = GetNextId(file.m_pSwList.get());
  if (id < 0) return r;
  const int row = AddManualProgram(file, id, texts);
  if (row < 0) {
    r.status = DirectEntryResult::Refused;
    return r;
  }
  r.status = DirectEntryResult::Added;
  r.swRow = row;
  // Added speaks for the program row; installs tells whether the PC's installation was taken too.
  r.installs = AddInstall(file, userId, std::to_wstring(id), texts.exeFile) >= 0 ? 1 : 0;
  return r;
}

// Adds one new manual row for all the PCs together, without searching for an existing program as
// DirectEntryOnPc does.
DirectEntryResult DirectEntryOnPcs(CFileRST& file, const std::vector<unsigned>& userRows,
                                   const DirectEntryTexts& texts) {
  DirectEntryResult r;
  const int id = GetNextId(file.m_pSwList.get());
  if (id < 0) return r;
  const int row = AddManualProgram(file, id, texts);
  if (row < 0) {
    r.status = DirectEntryResult::Refused;
    return r;
  }
  const CTableMulti& users = *file.m_pUserInfo;
  for (unsigned u : userRows) {
    // A row number past the table is skipped, and the other PCs are still served.
    if (u >= static_cast<unsigned>(users.GetRowCount())) continue;
    if (AddInstall(file, users.GetCell(static_cast<int>(u), L"ID"), std::to_wstring(id), texts.exeFile) >= 0)
      ++r.installs;
  }
  // The count is known only after the loop, so it replaces the one written with the row: of three
  // PCs with one number past the table, at most "2" is stored.
  file.m_pSwList->SetCell(row, L"INSTALL_CNT", std::to_wstring(r.installs));
  r.status = DirectEntryResult::Added;
  r.swRow = row;
  return r;
}

// A swRow the table does not hold gives empty texts through CellOf, not a failed read. For a
// manual row GRP_ID is the representative name typed in.
CKexListItem DirectEntryListItem(CFileRST& file, int swRow) {
  const CTableMulti& t = *file.m_pSwList;
  CKexListItem item;
  const std::wstring installed = CellOf(t, swRow, L"INSTALL_CNT"), etc = CellOf(t, swRow, L"ETC");
  item.m_cells = {FormatRowNumber(swRow, RowNumberWidth(t.GetRowCount())),
                  CellOf(t, swRow, L"GUBUN"),
                  L"상용",
                  CellOf(t, swRow, L"COMPANY"),
                  CellOf(t, swRow, L"GRP_ID"),
                  installed,
                  CellOf(t, swRow, L"RIGHT_CNT"),
                  installed,
                  L"100",
                  etc == L"-" ? std::wstring() : etc,
                  L"0",
                  L"0"};
  // Ties the list line to its row in m_pSwList.
  item.m_nRowData = swRow;
  return item;
}

// Returns the program's row in m_pSwList, or -1. The word selects the source table: a package is
// read from package, a program or Windows line from checkList, and any other word is refused
// before the file is touched.
int AddChecklistLine(CFileRST& file, CFileCheckList* checkList, CFilePackage* package, unsigned row,
                     const std::wstring& word, int mode, const std::vector<std::wstring>& userIds) {
  std::wstring gubun, dbId, company, product, price, etc = L"-", swType, exe;
  if (word == kWordPackage) {
    if (!package || !package->m_pSub || !package->m_pPackage) return -1;
    const CTable& sub = *package->m_pSub;
    if (row >= static_cast<unsigned>(sub.GetRowCount())) return -1;
    const int r = static_cast<int>(row);
    dbId = sub.GetCell(r, L"PACKAGE_ID");
    // A package line takes two lookups: the row of m_pSub gives PACKAGE_ID and the price, and that
    // ID finds the row of m_pPackage with the company and the type.
    const int p = package->FindRowByDbId(dbId);
    if (p < 0 || p >= package->m_pPackage->GetRowCount()) return -1;
    gubun = L"0";
    company = package->m_pPackage->GetCell(p, L"COMPANY");
    swType = package->m_pPackage->GetCell(p, L"SW_TYPE");
    product = package->GetPackageName(p, r);
    price = sub.GetCell(r, L"PRICE");
    exe = L"-";
  } else if (word == kWordProgram || word == kWordWindows) {
    if (!checkList || !checkList->m_pCheckList) return -1;
    const CTable& t = *checkList->m_pCheckList;
    if (row >= static_cast<unsigned>(t.GetRowCount())) return -1;
    const int r = static_cast<int>(row);
    gubun = L"1";
    dbId = t.GetCell(r, L"DB_ID");
    company = t.GetCell(r, L"DISP_COMPANY");
    product = t.GetCell(r, L"DISP_PRODUCT");
    price = t.GetCell(r, L"PRICE");
    swType = t.GetCell(r, L"SW_TYPE");
    exe = t.GetCell(r, L"EXE_FILE");
    // Windows lines differ from other programs only in this ETC mark.
    if (word == kWordWindows) etc = L"OS";
  } else {
    return -1;
  }
  CTableMulti& sw = *file.m_pSwList;
  // Searched with the source's own kind, "0" or "1", before mode can turn it into "3".
  const int found = FindProgramRow(file, &gubun, company, product);
  if (found >= 0) {
    const std::wstring swId = sw.GetCell(found, L"ID");
    int taken = 0;
    for (const auto& user : userIds)
      if (AddInstall(file, user, swId, exe) >= 0) ++taken;
    // With an existing program, success means at least one installation was taken; an empty
    // userIds therefore gives -1.
    return taken > 0 ? found : -1;
  }
  const int id = GetNextId(&sw);
  if (id < 0) return -1;
  // A single program typed into one PC's list is a manual row ("3") like direct entry.
  const std::wstring newGubun = gubun == L"0" ? gubun : (mode == 1 ? L"3" : L"1");
  const int added = AddJoinedRow(sw, {std::to_wstring(id), newGubun, dbId, company, product, price, L"1", etc,
                                      swType, L"-", L"-", L"-", L"0"});
  if (added < 0) return -1;
  // The program row is in place by now, so a refused installation does not change the result.
  for (const auto& user : userIds) AddInstall(file, user, std::to_wstring(id), exe);
  return added;
}

// Returns true only when the callback reports something added. The tests run from cheap to costly,
// and the question comes before any of the data is read.
bool HandleResultDrop(const DropRequest& q) {
  if (!q.dropEnabled) return false;
  auto say = [](const wchar_t* text) { plat::Prompts().MessageBox(text, L"", plat::MB_OK); };
  if ((!q.offersCheck && !q.offersRst) || !q.hasFile) {
    say(kDropNoInfoText);
    return false;
  }
  if (plat::Prompts().MessageBox(kAddQuestionText, L"", plat::MB_YESNO) != plat::IDYES) return false;
  // "RST" data is accepted but carries nothing to add.
  if (!q.offersCheck) return false;
  // The marker first: data of another source changes nothing.
  plat::ArchiveReader reader(q.checkBytes);
  std::wstring marker;
  if (!reader.ReadString(marker) || marker != kFromChecklist) return false;
  // In the per-PC view the programs go to one PC, so exactly one has to be selected; none and
  // several get different messages.
  if (q.viewMode == 1 && q.selectedPcs != 1) {
    say(q.selectedPcs == 0 ? kDropSelectPcText : kDropOnePcText);
    return false;
  }
  // The count is never trusted beyond the bytes present: a payload that ends before its
  // count keeps the complete entries (as every reader of the data does); a corrupt one,
  // or one with no entry at all, is refused.
  std::vector<ChecklistEntry> entries;
  // Decodes checkBytes from the start again, because the reader above has served only for the
  // marker.
  if (!DecodeChecklistPayload(q.checkBytes, entries) || entries.empty()) {
    say(kDropNoInfoText);
    return false;
  }
  std::vector<unsigned> rows;
  std::vector<std::wstring> words;
  for (const auto& e : entries) {
    // A negative index would turn into a huge row number in the unsigned cast. Skipping the whole
    // entry keeps rows and words the same length, pair by pair.
    if (e.index < 0) continue;
    rows.push_back(static_cast<unsigned>(e.index));
    words.push_back(e.word);
  }
  // The test for a missing callback comes first, as calling an empty one would fail; a result of 0
  // counts as refused.
  if (!q.add || q.add(rows, words) == 0) {
    say(kDropRefusedText);
    return false;
  }
  return true;
}

}  // namespace rst
