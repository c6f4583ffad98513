// Adding programs to the result document by hand: direct entry (26807) and the rows
// the check-list window hands over (its add command, or a drop onto either list).
#include "collector/shell/checklist/PcSelectDlg.h"
#include "collector/shell/checklist/core/ChecklistPayload.h"
#include "collector/shell/kvd/dialogs/SwInputDlg.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/RstTarget.h"
#include "collector/shell/rst/RstView.h"
#include "platform/prompt.h"

using namespace rstid;

namespace {

void Say(const std::wstring& text) { plat::Prompts().MessageBox(text, L"", plat::MB_OK); }

// Works from the row list that SelectedRows returned before the loop began, so deselecting a row
// cannot disturb the walk.
void ClearSelection(CRstListBase* list) {
  for (long r : list->SelectedRows()) list->SelectRow(r, false);
}

// Selects and focuses one item, scrolled into view, with the focus on the list.
void SelectOnly(CRstListBase* list, long item) {
  // The old selection goes before the range check, so an item of -1, as ItemOfTableRow returns for
  // a row that is not shown, leaves the list with nothing selected.
  ClearSelection(list);
  if (item < 0 || item >= list->GetItemCount()) return;
  list->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  list->EnsureVisible(item);
  list->SetFocus();
}

// The item of the list that shows table row `row` (its 순번 names it), or -1.
long ItemOfTableRow(CRstListBase* list, int row) {
  // A linear search over the cell text: the position in the list says nothing about the table row
  // once the two orders differ.
  for (long i = 0; i < list->GetItemCount(); ++i)
    if (rst::TableRowOf(list->CellTextAt(i, rst::kColRowNo)) == row) return i;
  return -1;
}

}  // namespace

void CRstView::BindAddCommands() {
  // Direct entry is open at any time in the per-program view (mode 0). In the per-PC view it needs
  // exactly one selected PC, because the entry is written to that PC.
  m_pForm->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    e.Enable(ViewMode() == 0 || m_pcList->GetSelectedItemCount() == 1);
  }, ID_RST_DIRECT_INPUT);
  m_pForm->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSwDirectInput(); }, ID_RST_DIRECT_INPUT);
}

void CRstView::RegisterDropTargets() {
  // Each list gets a target of its own, since the window owns the target given to SetDropTarget
  // and deletes it.
  for (CRstListBase* list : {static_cast<CRstListBase*>(m_swList), static_cast<CRstListBase*>(m_pcList)}) {
    list->m_bDropEnabled = 1;
    list->SetDropTarget(new CRstTarget(list, this));
  }
}

void CRstView::OnSwDirectInput() {
  rst::DirectEntryTexts texts;
  // m_askDirectEntry, when set, stands in for the dialog. Either way a false result ends the
  // command before the result file is touched.
  const bool ok = m_askDirectEntry ? m_askDirectEntry(texts) : [&] {
    CSwInputDlg dlg(GetFrame());
    if (dlg.DoModal() != plat::IDOK) return false;
    texts = {dlg.m_strCompany, dlg.m_strProduct, dlg.m_strRepresent, dlg.m_strOrigFile, dlg.m_strVersion,
             dlg.m_strExeFile};
    return true;
  }();
  if (!ok) return;
  // Normalized before both branches, so the search for an existing program and the later write use
  // the same texts.
  texts = rst::NormalizeDirectEntry(texts);
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  CFileRST& file = *m_pRstFile;

  if (ViewMode() == 1) {
    const std::vector<long> pcs = m_pcList->SelectedRows();
    if (pcs.size() != 1) {
      Say(rst::kSelectExactlyOnePcText);
      return;
    }
    // The PC is identified by the table row in its row number cell, not by its position in the
    // list. An unreadable cell gives a negative row and ends the command.
    const int userRow = rst::TableRowOf(m_pcList->CellTextAt(pcs[0], rst::kColRowNo));
    if (userRow < 0) return;
    const rst::DirectEntryResult r = rst::DirectEntryOnPc(file, userRow, texts);
    // Only Refused is explained to the user; any other status than Added ends silently, with the
    // document left unmarked.
    if (r.status == rst::DirectEntryResult::Refused) Say(rst::kSwAddFailedText);
    if (r.status != rst::DirectEntryResult::Added) return;
    SetDirty();
    RefreshDetailList(false);
    // Takes the last row of the refreshed list as the installation just added.
    SelectOnly(m_swList, m_swList->GetItemCount() - 1);
    return;
  }

  // Per-program view: a program of that company and name is not typed in twice.
  const int existing = rst::FindProgramRow(file, nullptr, texts.company, texts.product);
  if (existing >= 0) {
    Say(texts.product + rst::kAlreadyExistsSuffix);
    SelectOnly(m_swList, ItemOfTableRow(m_swList, existing));
    return;
  }
  std::vector<unsigned> users;
  if (!(m_choosePcs ? m_choosePcs(users) : [&] {
        CPcSelectDlg dlg(GetFrame(), &file);
        if (dlg.ShowModal() != wxID_OK) return false;
        users = dlg.m_arrUserRows;
        return true;
      }()))
    return;
  // From here the users vector holds table rows of the PCs, whichever chooser filled it; a
  // cancelled choice has already returned.
  const rst::DirectEntryResult r = rst::DirectEntryOnPcs(file, users, texts);
  if (r.status == rst::DirectEntryResult::Refused) Say(rst::kSwAddFailedText);
  if (r.status != rst::DirectEntryResult::Added) return;
  // The new program joins the list at its end until the next rebuild; its row data is
  // its table row, so that a sort before then keeps it.
  CKexListItem item = rst::DirectEntryListItem(file, r.swRow);
  // The insert sets column 0 only and returns the position, which the loop then needs to fill
  // columns 1 and up.
  const long at = m_swList->InsertItem(item.m_cells[0]);
  for (std::size_t c = 1; c < item.m_cells.size(); ++c) m_swList->SetItemText(at, static_cast<int>(c), item.m_cells[c]);
  m_swList->SetRowData(static_cast<int>(at), item.m_nRowData);
  m_swList->FinishFill();
  SetDirty();
  SelectOnly(m_swList, at);
}

// Supplies the source text that AddSwFromChecklist insists on; the last argument is ignored.
void CRstView::AddFromChecklist(const std::vector<unsigned>& rows, const std::vector<std::wstring>& words, int) {
  AddSwFromChecklist(rows, words, kFromChecklist);
}

// Returns 0 when there are no rows or when the per-PC view has no single valid PC to add to.
// Everything else returns 1, including another source, a cancelled PC choice and a run that added
// nothing, so 1 does not mean that a program was added.
int CRstView::AddSwFromChecklist(const std::vector<unsigned>& rows, const std::vector<std::wstring>& words,
                                 const std::wstring& source) {
  if (rows.empty()) return 0;
  if (source != kFromChecklist) return 1;
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  CFileRST& file = *m_pRstFile;
  const CTableMulti& users = *file.m_pUserInfo;

  const int mode = ViewMode();
  int userRow = -1;
  std::vector<std::wstring> userIds;
  if (mode == 1) {
    const std::vector<long> pcs = m_pcList->SelectedRows();
    if (pcs.size() != 1) return 0;
    userRow = rst::TableRowOf(m_pcList->CellTextAt(pcs[0], rst::kColRowNo));
    if (userRow < 0 || userRow >= users.GetRowCount()) return 0;
    // Both views end with a list of user IDs: one for the selected PC here, one for each chosen PC
    // below.
    userIds.push_back(users.GetCell(userRow, L"ID"));
  } else {
    std::vector<unsigned> chosen;
    if (!(m_choosePcs ? m_choosePcs(chosen) : [&] {
          CPcSelectDlg dlg(GetFrame(), &file);
          if (dlg.ShowModal() != wxID_OK) return false;
          chosen = dlg.m_arrUserRows;
          return true;
        }()))
      return 1;
    // Chosen rows past the end of the user table are dropped: with 5 PCs, row 5 is skipped and row
    // 4 is kept.
    for (unsigned u : chosen)
      if (u < static_cast<unsigned>(users.GetRowCount())) userIds.push_back(users.GetCell(static_cast<int>(u), L"ID"));
  }

  // The key files as loaded now: rows chosen before a reload are checked against them.
  std::shared_ptr<CFileCheckList> checkList;
  std::shared_ptr<CFilePackage> package;
  std::vector<int> added;
  // Rows and words are parallel, and the shorter one sets the end: 3 rows with 2 words handle 2
  // lines.
  for (std::size_t i = 0; i < rows.size() && i < words.size(); ++i) {
    if (words[i] == rst::kWordPackage) {
      // Each key file is fetched only when a line of its kind comes up, then kept for the
      // following lines. While the fetch yields nothing, the line goes on with a null pointer and
      // the next line of that kind tries again.
      if (!package) package = GetPackageFile();
    } else if (!checkList) {
      checkList = GetCheckListFile();
    }
    const int row = rst::AddChecklistLine(file, checkList.get(), package.get(), rows[i], words[i], mode, userIds);
    if (row >= 0) added.push_back(row);
    // The per-PC view refreshes inside the loop, from the first successful line onward, and names
    // the same PC for selection each time so that the target stays selected.
    if (mode == 1 && !added.empty()) {
      SetDirty();
      file.RecountTotals();
      const std::vector<int> select{userRow};
      RefreshMainList(&select, -1);
    }
  }
  if (added.empty()) return 1;
  // The PC list is already current here, so only the installations are refreshed. The per-program
  // view does its recount and refresh once, for all added rows together.
  if (mode == 1) {
    RefreshDetailList(false);
  } else {
    SetDirty();
    file.RecountTotals();
    RefreshMainList(&added, -1);
  }
  return 1;
}
