// A result file in the result view, its reports and exports: result files travel
// between auditors by hand. The input up to the first zero byte is the file's plain
// text (code page 949), enciphered before it is read; the rest (code page 949) is what
// a user types: a search text, a count, a user name and a new PC's names.
// Oracles:
// - the lists have a row per table row, and a search finds a row inside the list;
// - sorting a list and writing the table in its order, and ▲/▼, keep every table row;
// - the reports and the exports carry no markup from a cell: every tag they hold is one
//   of the page's own;
// - the company panel's row, read and written back, is stable;
// - a typed count is never above the installed count; typed names never split a row;
// - after the edits, saving, reloading and saving again gives the same bytes.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "CollectorInput.h"
#include "collector/data/FileRST.h"
#include "collector/data/codec/DataCodec.h"
#include "collector/shell/lists/KexListRows.h"
#include "collector/shell/reports/core/TableExport.h"
#include "collector/shell/reports/core/UsageReports.h"
#include "collector/shell/rst/core/CorpInfo.h"
#include "collector/shell/rst/core/RstEdit.h"
#include "collector/shell/rst/core/RstRules.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// Every tag name in a page: the text after '<' (and an optional '/') up to the first
// character that is no letter or digit.
void CheckTags(const std::vector<std::uint8_t>& page) {
  static const std::set<std::string> own = {"html", "head", "body", "meta", "title", "style", "table", "tr", "td",
                                            "th", "font", "br", "b", "p", "div", "span", "col", "colgroup",
                                            "thead", "tbody", "center", "bold", "hr", "caption", "u", "i", "!doctype",
                                            "link", "x", "o", "nobr"};
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] != '<') continue;
    std::size_t j = i + 1;
    if (j < page.size() && page[j] == '/') ++j;
    std::string name;
    if (j < page.size() && page[j] == '!') name += '!', ++j;
    while (j < page.size() && std::isalnum(page[j])) name += static_cast<char>(std::tolower(page[j++]));
    if (!own.count(name)) std::abort();
  }
}

int Rows(CFileRST& rst, const wchar_t* tag) { return rst.GetTable(tag)->GetRowCount(); }

std::vector<std::wstring> RowTexts(CFileRST& rst, const wchar_t* tag) {
  std::vector<std::wstring> texts;
  CTable* t = rst.GetTable(tag);
  for (int r = 0; r < t->GetRowCount(); ++r) texts.push_back(plat::JoinW(*t->GetRow(r), L"\t"));
  std::sort(texts.begin(), texts.end());
  return texts;
}

void CheckCorpRow(CFileRST& rst) {
  CTable* base = rst.GetTable(L"#BASEINFO");
  CorpInfo info;
  const plat::TimeT now = 1700000000;
  if (!CorpInfoFromRow(*base, info, now)) return;
  std::wstring row = CorpRow(info);
  for (int round = 0; round < 2; ++round) {
    base->DeleteRow(0);
    base->AddRowText(row, L"\t");
    CorpInfo again;
    if (!CorpInfoFromRow(*base, again, now)) std::abort();
    const std::wstring next = CorpRow(again);
    if (round == 1 && next != row) std::abort();
    row = next;
  }
}

void CheckSortAndMove(CFileRST& rst, int column) {
  KexListRows list;
  list.m_rows = rst::BuildProgramRows(rst);
  list.m_nRowCount = static_cast<int>(list.m_rows.size());
  if (list.m_nRowCount != Rows(rst, L"#SWLIST")) std::abort();
  const std::vector<std::wstring> before = RowTexts(rst, L"#SWLIST");
  if (rst::SortResultList(list, column, true, column >= rst::kSwColInstalled && column <= rst::kSwColRate))
    rst::RewriteInListOrder(rst, L"#SWLIST", list);
  if (RowTexts(rst, L"#SWLIST") != before) std::abort();
  std::vector<int> selected;
  for (int r = column % 3; r < Rows(rst, L"#SWLIST"); r += 3) selected.push_back(r);
  rst::MoveSwRows(rst, selected, column % 2 == 0);
  if (RowTexts(rst, L"#SWLIST") != before) std::abort();

  KexListRows pcs;
  pcs.m_rows = rst::BuildPcRows(rst);
  pcs.m_nRowCount = static_cast<int>(pcs.m_rows.size());
  if (pcs.m_nRowCount != Rows(rst, L"#USERINFO")) std::abort();
  const std::vector<std::wstring> users = RowTexts(rst, L"#USERINFO");
  if (rst::SortResultList(pcs, column, false, false)) rst::RewriteInListOrder(rst, L"#USERINFO", pcs);
  if (RowTexts(rst, L"#USERINFO") != users) std::abort();
}

void CheckReports(CFileRST& rst) {
  CheckTags(BuildSwUsageReport(rst, DefaultSwLayout()));
  CheckTags(BuildPcUsageReport(rst, DefaultPcLayout()));
  std::vector<ExportBlock> programs, pcs;
  for (int r = 0; r < Rows(rst, L"#SWLIST") && r < 8; ++r) programs.push_back({r, L"프로그램"});
  for (int r = 0; r < Rows(rst, L"#USERINFO") && r < 8; ++r) pcs.push_back({r, L"PC"});
  CheckTags(BuildExcelExport(rst, L"SW별", L"", programs));
  CheckTags(BuildExcelExport(rst, L"PC별", L"", pcs));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeepHistoryLogUnwritten();
  static MemoryFile file, again;
  const std::size_t split = FirstPartSize(data, size);
  PutEnciphered(file, ByteArray(data, data + split));
  CFileRST rst;
  if (!rst.Load(file.Path(), true)) return 0;
  const std::size_t restAt = split < size ? split + 1 : size;
  // A text field cannot hold a zero character: typed texts never carry one.
  std::string typedBytes(reinterpret_cast<const char*>(data) + restAt, size - restAt);
  typedBytes.erase(std::remove(typedBytes.begin(), typedBytes.end(), '\0'), typedBytes.end());
  const std::wstring typed = plat::FromCp949(typedBytes);

  // Lists, search, reports on the file as it came.
  const std::vector<CKexListItem> programs = rst::BuildProgramRows(rst);
  const std::vector<CKexListItem> pcRows = rst::BuildPcRows(rst);
  for (int r = 0; r < Rows(rst, L"#SWLIST") && r < 4; ++r) rst::BuildInstallRowsOfProgram(rst, r);
  for (int r = 0; r < Rows(rst, L"#USERINFO") && r < 4; ++r) rst::BuildProgramRowsOfPc(rst, r);
  KexListRows list;
  list.m_rows = programs;
  list.m_nRowCount = static_cast<int>(programs.size());
  for (int mode = 0; mode < 2; ++mode) {
    const int found = rst::FindRow(list, rst::SearchColumns(mode), -1, true, typed, size % 2);
    if (found < -1 || found >= list.m_nRowCount) std::abort();
  }
  CheckReports(rst);
  CheckCorpRow(rst);
  CheckSortAndMove(rst, static_cast<int>(size % 10));

  // Edits as a user makes them, with the typed text.
  if (!programs.empty()) {
    CKexListItem item = rst::BuildProgramRows(rst).front();
    const rst::CommitResult r = rst::CommitCellEdit(rst, &item, 0, typed);
    const int table = item.m_nRowData;
    if (r.changed && table >= 0 && table < Rows(rst, L"#SWLIST")) {
      CTable* sw = rst.GetTable(L"#SWLIST");
      const int right = rst::ReadCount(sw->GetCell(table, L"RIGHT_CNT"));
      const int installed = rst::ReadCount(sw->GetCell(table, L"INSTALL_CNT"));
      if (installed >= 0 && right > installed) std::abort();
    }
  }
  if (Rows(rst, L"#USERINFO") > 0) {
    CKexListItem pc = rst::BuildPcRows(rst).front();
    rst::CommitUserNameEdit(rst, &pc, 0, rst::kPcColUserName, typed);
    std::vector<int> history;
    for (int h = 0; h < Rows(rst, L"#PCHISTORY") && h < 6; h += 2) history.push_back(h);
    std::vector<rst::CopyRecord> records;
    for (const CKexListItem& row : rst::BuildProgramRowsOfPc(rst, 0)) records.push_back(rst::CopyRecordOf(row));
    rst::DeleteInstallationsOfPc(rst, 0, history);
    rst::PasteInstallations(rst, 0, records);
  }
  rst::AddPc(rst, static_cast<int>(size % 2), typed, typed + L"\t\r\n", L"\r\n" + typed);
  rst::WritePcCount(rst);
  rst::PrivacyChoice privacy;
  privacy.ip = size % 3 == 0;
  privacy.userName = size % 5 == 0;
  rst::ClearPrivacy(rst, privacy);
  CheckReports(rst);

  // Saved, reloaded and saved again: the same bytes, no row split by a typed text.
  ByteArray first;
  rst.Serialize(first);
  PutEnciphered(again, first);
  CFileRST reloaded;
  if (!reloaded.Load(again.Path(), true)) std::abort();
  for (const wchar_t* tag : {L"#SWLIST", L"#USERINFO", L"#PCHISTORY", L"#BASEINFO"})
    if (Rows(reloaded, tag) != Rows(rst, tag)) std::abort();
  ByteArray second;
  reloaded.Serialize(second);
  if (second != first) std::abort();
  return 0;
}
