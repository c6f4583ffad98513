// The result view's editing commands: deleting, copying and pasting installations,
// adding PCs, changing and deleting installations and PCs, the check-list search, the
// column sorts and the row moves, the find of the search window, and adding per-PC
// files, merging result files and deleting personal information. The work on the tables
// is in core/RstEdit; this file asks the questions, runs the dialogs and refreshes.
#include <wx/filedlg.h>

#include "collector/shell/DataServices.h"
#include "collector/shell/checklist/PcSelectDlg.h"
#include "collector/shell/kvd/dialogs/DlgProgramInfo.h"
#include "collector/shell/kvd/dialogs/UserDlg.h"
#include "collector/shell/rst/CorpDlg.h"
#include "collector/shell/rst/DelPrivacyDlg.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/RstView.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"

using namespace rstid;

// One host for the whole program, made at the first call. The handlers test a hook before calling
// it, so an unset hook just skips that step.
RstEditHost& GetRstEditHost() {
  static RstEditHost host;
  return host;
}

namespace {

int Say(const wchar_t* text, unsigned type = plat::MB_OK) { return plat::Prompts().MessageBox(text, L"", type); }
// Only Yes counts as consent; any other way of ending the question is taken as no.
bool Ask(const wchar_t* text) { return Say(text, plat::MB_YESNO) == plat::IDYES; }

// These are positions in the list, not table rows. Callers translate them through the row number
// cell or the row data before they touch the result file.
std::vector<int> SelectedIndexes(const CRstListBase* list) {
  std::vector<int> out;
  for (long r : list->SelectedRows()) out.push_back(static_cast<int>(r));
  return out;
}

// Replaces the selection with the given rows. With focusEach the rows take the focus in turn, so
// it ends on the last valid one: {3, 5} selects both and leaves the focus on 5. Without it no row
// keeps the focus.
void SelectOnly(CRstListBase* list, const std::vector<int>& rows, bool focusEach) {
  for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  for (int r : rows) {
    // Positions from before a refresh may no longer exist, so those out of range are skipped.
    if (r < 0 || r >= list->GetItemCount()) continue;
    list->SetItemState(r, wxLIST_STATE_SELECTED | (focusEach ? wxLIST_STATE_FOCUSED : 0),
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    list->EnsureVisible(r);
  }
}

// The commands whose enabled state follows rst::IsCommandEnabled. A command bound in
// BindEditCommands but left out here, as the two moves are, gets no such handler.
const int kEditCommands[] = {ID_RST_DELETE_SW,   ID_RST_COPY,       ID_RST_PASTE,      ID_RST_SEARCH_CHECKLIST,
                             IDC_SEARCH,         ID_RST_ADD_PC,     ID_RST_EDIT_INSTALL, ID_RST_DELETE_PC,
                             IDC_ADD_RESULTS,    IDC_MERGE_RESULTS, IDC_DEL_PRIVACY};

}  // namespace

void CRstView::BindEditCommands() {
  // Binds one method to both the menu and the button event of an id, so a menu item and a button
  // with the same id run the same code. The inner lambdas copy the method pointer, because they
  // outlive this helper.
  auto on = [this](int id, void (CRstView::*handler)()) {
    m_pForm->Bind(wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, id);
    m_pForm->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); }, id);
  };
  on(ID_RST_DELETE_SW, &CRstView::OnSwDelete);
  on(ID_RST_COPY, &CRstView::OnSwCopy);
  on(ID_RST_PASTE, &CRstView::OnSwPaste);
  on(ID_RST_SEARCH_CHECKLIST, &CRstView::OnSwSearch);
  on(IDC_SEARCH, &CRstView::OnSwSearch);
  on(ID_RST_ADD_PC, &CRstView::OnPcAdd);
  on(ID_RST_EDIT_INSTALL, &CRstView::OnHistoryModify);
  on(ID_RST_DELETE_PC, &CRstView::OnHistoryDelete);
  on(IDC_MOVE_UP, &CRstView::OnMoveUp);
  on(IDC_MOVE_DOWN, &CRstView::OnMoveDown);
  on(IDC_ADD_RESULTS, &CRstView::OnAddInspectionResults);
  on(IDC_MERGE_RESULTS, &CRstView::OnMergeRstFiles);
  on(IDC_DEL_PRIVACY, &CRstView::OnDeletePrivacy);
  // The state is read again at each update event, so the commands follow the selection without
  // being told of changes. The id is captured by value, as the loop variable is gone by then.
  for (int id : kEditCommands)
    m_pForm->Bind(wxEVT_UPDATE_UI,
                  [this, id](wxUpdateUIEvent& e) { e.Enable(rst::IsCommandEnabled(id, CurrentCommandState())); }, id);
  m_swList->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { OnMainColumnClick(e.GetColumn()); });
  m_pcList->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { OnDetailColumnClick(e.GetColumn()); });
  // The move buttons follow the mode and the selection; the form checks them when idle.
  m_pForm->Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
    // Skipped first so that other idle handlers still get the event. The buttons are left alone
    // until the layout is ready.
    e.Skip();
    if (m_bLayoutReady) PlaceMoveButtons();
  });
}

// A snapshot of the view mode, both selection counts and whether a copy exists. The update
// handlers and FollowAddSubmenu both judge by it, so a menu and its submenu cannot disagree.
rst::CommandState CRstView::CurrentCommandState() const {
  rst::CommandState s;
  s.mode = ViewMode();
  s.swSelected = m_swList->GetSelectedItemCount();
  s.pcSelected = m_pcList->GetSelectedItemCount();
  s.hasCopyBuffer = m_pCopyBuffer != nullptr;
  return s;
}

void CRstView::FollowAddSubmenu(wxMenu* menu) const {
  if (!menu) return;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    wxMenu* sub = item->GetSubMenu();
    // The submenu is recognised by holding the check-list search command, not by its place or
    // label, and its parent item then takes the enabled state of that command.
    if (sub && sub->FindItem(ID_RST_SEARCH_CHECKLIST))
      item->Enable(rst::IsCommandEnabled(ID_RST_SEARCH_CHECKLIST, CurrentCommandState()));
  }
}

void CRstView::PlaceMoveButtons(bool show, bool corpShown) {
  // The gap of 18 pixels between the panel and the upper list, whatever the panel's
  // height on this system.
  const wxRect panel = FormRect(m_corpDlg);
  // GetBottom is the last pixel row inside the panel, hence the 1: a panel at y 10 with height 100
  // ends at 109 and the buttons start at 110. When the panel is hidden they move up to its top
  // edge.
  const int y = corpShown ? panel.GetBottom() + 1 : panel.y;
  PlaceInForm(m_pUp, wxRect(10, y, 60, 19));
  PlaceInForm(m_pDown, wxRect(70, y, 60, 19));
  // Show is called only when the visibility really changes, so repeating the call with the same
  // arguments does not touch it.
  if (m_pUp->IsShown() != show) m_pUp->Show(show);
  if (m_pDown->IsShown() != show) m_pDown->Show(show);
  if (wxWindow* all = Control(IDC_ALL)) all->Hide();
}

// m_runModal, when set, replaces showing the dialog and receives the dialog itself, so it can fill
// in the fields that the caller reads afterwards. True means confirmed.
bool CRstView::RunModal(wxDialog& dlg, const std::function<bool()>& run) {
  return m_runModal ? m_runModal(dlg) : run();
}

bool CRstView::ChooseFiles(const std::wstring& folder, const std::wstring& wildcard, std::vector<std::wstring>& paths) {
  std::vector<std::string> natives;
  const std::wstring nativeFolder = plat::FromUtf8(plat::ToNativePath(folder));
  bool ok = false;
  if (m_chooseFiles) {
    ok = m_chooseFiles(nativeFolder, wildcard, natives);
  } else {
    wxFileDialog dlg(GetFrame(), wxEmptyString, wxString(nativeFolder), wxEmptyString, wxString(wildcard),
                     wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    ok = dlg.ShowModal() == wxID_OK;
    if (ok) {
      wxArrayString chosen;
      dlg.GetPaths(chosen);
      for (const auto& p : chosen) natives.push_back(p.utf8_string());
    }
  }
  if (!ok) return false;
  for (const auto& n : natives) paths.push_back(plat::ToWindowsPath(n));
  return true;
}

void CRstView::ShowPcCount(const std::wstring& text) {
  if (m_corpDlg) m_corpDlg->SetPcCount(text);
}

// ---- 26809 ----

void CRstView::OnSwDelete() {
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  if (ViewMode() == 0) {
    std::vector<int> selected = SelectedIndexes(m_swList);
    if (selected.empty()) {
      Say(L"삭제 프로그램을 선택해 주십시요.");
      return;
    }
    if (!Ask(L"삭제하시겠습니까?")) return;
    std::vector<unsigned> rows;
    for (int i : selected) {
      // List positions become table rows here; an entry whose number cannot be read is left out
      // instead of stopping the deletion.
      const int t = rst::TableRowOf(m_swList->CellTextAt(i, rst::kColRowNo));
      if (t >= 0) rows.push_back(static_cast<unsigned>(t));
    }
    if (!m_pRstFile->DeleteSwRows(&rows)) {
      Say(L"삭제하지 못하였습니다.");
      return;
    }
    SetDirty();
    RefreshMainList(nullptr, -1);
    return;
  }
  // Per-PC view: installations of the selected PC, by the rows the lower list carries.
  std::vector<int> selected = SelectedIndexes(m_swList);
  if (selected.empty()) {
    Say(L"삭제 할 프로그램을 선택해 주십시요.");
    return;
  }
  if (!Ask(L"삭제하시겠습니까?")) return;
  // Searching from -1 finds the first selected PC, or -1 when none is selected, which ends the
  // command without a change.
  const long pc = m_pcList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  if (pc < 0) return;
  const int userRow = rst::TableRowOf(m_pcList->CellTextAt(pc, rst::kColRowNo));
  if (userRow < 0) return;
  std::vector<int> history;
  // In this view the row data of a program entry is its row in the installation history, which is
  // what the deletion needs.
  for (int i : selected) history.push_back(m_swList->Row(i)->m_nRowData);
  // If nothing was deleted, the document is not marked as modified and the list stays as it is.
  if (rst::DeleteInstallationsOfPc(*m_pRstFile, userRow, history) == 0) return;
  SetDirty();
  RefreshDetailList(false);
}

// ---- 26826, 26827 ----

void CRstView::OnSwCopy() {
  // The earlier copy is dropped before the selection is checked, so copying with nothing selected
  // also leaves nothing to paste.
  m_pCopyBuffer.reset();
  std::vector<int> selected = SelectedIndexes(m_swList);
  if (selected.empty()) {
    Say(L"복사 할 프로그램을 선택해 주십시요.");
    return;
  }
  m_pCopyBuffer = std::make_unique<std::vector<rst::CopyRecord>>();
  // The records are built now, so a later paste does not go back to the list rows they came from.
  for (int i : selected) m_pCopyBuffer->push_back(rst::CopyRecordOf(*m_swList->Row(i)));
}

// Adds the copied installations to the first selected PC. The buffer is kept afterwards, so one
// copy can be pasted to several PCs in turn.
void CRstView::OnSwPaste() {
  if (!m_pCopyBuffer) return;
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  const long pc = m_pcList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const int userRow = pc < 0 ? -1 : rst::TableRowOf(m_pcList->CellTextAt(pc, rst::kColRowNo));
  if (userRow < 0) return;
  const rst::PasteOutcome out = rst::PasteInstallations(*m_pRstFile, userRow, *m_pCopyBuffer);
  if (out.refused) Say(rst::kPasteRefusedText);
  SetDirty();
  RefreshDetailList(false);
  // The last row of the refreshed list is selected and scrolled into view; an empty list is left
  // alone.
  const int last = m_swList->GetItemCount() - 1;
  if (last >= 0) SelectOnly(m_swList, {last}, true);
}

// ---- 26806, 26642 ----

void CRstView::OnSwSearch() {
  // The view passes itself along, so the check-list window is opened for this result view and not
  // just for any.
  if (GetRstEditHost().showChecklistFor) GetRstEditHost().showChecklistFor(this);
}

// ---- 26811 ----

void CRstView::OnPcAdd() {
  // Does two different things: the per-PC view registers a new PC in the document, while the
  // per-program view picks PCs for the one selected program.
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  if (ViewMode() == 1) {
    CUserDlg dlg(GetFrame());
    // A remembered user name means that an earlier dialog stored its values, and they prefill this
    // one. While it is empty, the dialog keeps its own defaults.
    if (!m_strLastUserName.empty()) {
      dlg.m_nPcKind = m_nLastPcKind;
      dlg.m_strUserName = m_strLastUserName;
      dlg.m_strComputerName = m_strLastPcName;
      dlg.m_strCompany = m_strLastGroupName;
    }
    const bool ok = RunModal(dlg, [&] { return dlg.DoModal() == plat::IDOK; });
    if (!ok) return;
    // The remembered values are replaced only when the dialog set its copy flag, and they are
    // taken from its copy fields, not from the ones being added. This happens before AddPc, so
    // they survive a refused PC.
    if (dlg.m_nCopyFlag) {
      m_nLastPcKind = dlg.m_nCopyPcKind;
      m_strLastUserName = dlg.m_strCopyUserName;
      m_strLastPcName = dlg.m_strCopyComputerName;
      m_strLastGroupName = dlg.m_strCopyCompany;
    }
    // Only kind 1 is passed on as 1; every other value becomes 0.
    const int row = rst::AddPc(*m_pRstFile, dlg.m_nPcKind == 1 ? 1 : 0, dlg.m_strCompany, dlg.m_strComputerName,
                               dlg.m_strUserName);
    if (row < 0) {
      Say(rst::kPcRefusedText);
      return;
    }
    // Read after AddPc has succeeded, so the panel shows the count the file holds now.
    ShowPcCount(m_pRstFile->m_pBaseInfo->GetCell(0, L"PC_COUNT"));
    SetDirty();
    const std::vector<int> select{row};
    RefreshMainList(&select, -1);
    Say(L"OS를 추가해 주세요.", plat::MB_OK | plat::MB_ICONINFORMATION);
    if (GetRstEditHost().showChecklist) GetRstEditHost().showChecklist();
    return;
  }
  // Per-program view: PCs for the one selected program.
  if (m_swList->GetSelectedItemCount() != 1) {
    Say(L"대상 프로그램을 하나만 선택해 주십시요");
    return;
  }
  const long item = m_swList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const int swRow = rst::TableRowOf(m_swList->CellTextAt(item, rst::kColRowNo));
  if (swRow < 0) {
    Say(L"대상 프로그램을 정확히 선택해 주십시요");
    return;
  }
  std::wstring exe;
  // Only a program with "1" in column 1 is looked up in the check list, by its DB_ID. Without a
  // check list, a matching row or a file name in it, exe stays empty and becomes "-" below.
  if (m_swList->CellTextAt(item, 1) == L"1") {
    std::shared_ptr<CFileCheckList> checkList = GetCheckListFile();
    if (!checkList) {
      Say(L"체크리스트가 존재하지 않습니다.\n실행파일명이 '-'로 표시됩니다.");
    } else {
      const int r = checkList->FindRowByDbId(m_pRstFile->m_pSwList->GetCell(swRow, L"DB_ID"));
      if (r >= 0) exe = checkList->m_pCheckList->GetCell(r, L"EXE_FILE");
    }
  }
  if (exe.empty()) exe = L"-";
  // The dialog gets the result file and the program row. After a confirmation this method changes
  // no table itself; it only brings the lists up to date.
  CPcSelectDlg dlg(GetFrame(), m_pRstFile, swRow, exe);
  if (!RunModal(dlg, [&] { return dlg.ShowModal() == wxID_OK; })) return;
  // Only the count cells of this one entry are rewritten, so the program list need not be rebuilt
  // and its selection stays.
  if (CKexListItem* row = m_swList->Row(static_cast<int>(item))) {
    rst::UpdateProgramCountCells(*m_pRstFile, swRow, *row);
    m_swList->RefreshItem(item);
  }
  SetDirty();
  // The length before the refresh marks where the new entries begin: with 4 before and 6 after,
  // rows 4 and 5 are selected.
  const int before = m_pcList->GetItemCount();
  RefreshDetailList(false);
  std::vector<int> added;
  for (int i = before; i < m_pcList->GetItemCount(); ++i) added.push_back(i);
  if (!added.empty()) SelectOnly(m_pcList, added, true);
}

// ---- 32812 ----

void CRstView::OnHistoryModify() {
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  const long item = m_swList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  // Exactly one program must be selected, since the dialog shows the data of one program; several
  // of its installations may be changed together.
  if (m_swList->GetSelectedItemCount() != 1 || item < 0) {
    Say(L"프로그램이 선택되지 않았습니다.");
    return;
  }
  std::vector<int> installs = SelectedIndexes(m_pcList);
  if (installs.empty()) {
    Say(L"사용자 PC가 선택되지 않았습니다.");
    return;
  }
  const int swRow = rst::TableRowOf(m_swList->CellTextAt(item, rst::kColRowNo));
  CTable* sw = m_pRstFile->m_pSwList.get();
  CTable* history = m_pRstFile->m_pPcHistory.get();
  std::vector<int> rows;
  // Column 10 of the PC list carries the row of the installation in the history table. These rows
  // address the history directly, unlike the program row above.
  for (int i : installs) rows.push_back(rst::ReadCount(m_pcList->CellTextAt(i, 10)));
  CDlgProgramInfo dlg(GetFrame());
  dlg.m_nItemCount = static_cast<int>(rows.size());
  dlg.m_strGubun = sw->GetCell(swRow, L"GUBUN");
  dlg.m_strDbId = sw->GetCell(swRow, L"DB_ID");
  dlg.m_strCompany = sw->GetCell(swRow, L"COMPANY");
  dlg.m_strProduct = sw->GetCell(swRow, L"PRODUCT");
  dlg.m_strSwType = sw->GetCell(swRow, L"SW_TYPE");
  dlg.m_strEtc = sw->GetCell(swRow, L"ETC");
  // With several installations selected, the date, file and path shown are those of the last one.
  // The list is not empty here, as that was checked above, so back() is valid.
  dlg.m_strInstallDate = history->GetCell(rows.back(), L"INSTALL_DATE");
  dlg.m_strExeFile = history->GetCell(rows.back(), L"EXE_FILE");
  dlg.m_strPath = history->GetCell(rows.back(), L"PATH");
  if (!RunModal(dlg, [&] { return dlg.DoModal() == plat::IDOK; })) return;
  // The three lists run in the same order, install date, executable, path, and must stay so: the
  // first says what was edited, the second what is to be applied, the third holds the values.
  const rst::InstallChange change = rst::ChooseInstallChange(
      static_cast<int>(rows.size()), {dlg.m_bInstallDateChanged, dlg.m_bExeFileChanged, dlg.m_bPathChanged},
      {dlg.m_bApplyInstallDate, dlg.m_bApplyExeFile, dlg.m_bApplyPath},
      {dlg.m_strInstallDate, dlg.m_strExeFile, dlg.m_strPath});
  rst::ApplyInstallChange(*m_pRstFile, rows, change);
  SetDirty();
  RefreshMainList(nullptr, -1);
}

// ---- 26810 ----

void CRstView::OnHistoryDelete() {
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  if (ViewMode() == 1) {
    // In the per-PC view the command removes whole PCs with the programs found on them, so the
    // question comes before the rows are even collected.
    if (!Ask(L"해당 PC에서 점검된 SW들도 모두 삭제됩니다. 삭제하시겠습니까?")) return;
    std::vector<unsigned> rows;
    for (int i : SelectedIndexes(m_pcList)) {
      const int t = rst::TableRowOf(m_pcList->CellTextAt(i, rst::kColRowNo));
      if (t >= 0) rows.push_back(static_cast<unsigned>(t));
    }
    if (!m_pRstFile->DeleteUserRows(&rows)) {
      Say(L"삭제하지 못하였습니다.");
      return;
    }
    // WritePcCount brings the stored count up to date after the deletion and returns the text for
    // the panel.
    ShowPcCount(rst::WritePcCount(*m_pRstFile));
    SetDirty();
    RefreshMainList(nullptr, -1);
    return;
  }
  // From here on it is the per-program view, which removes chosen installations of a single
  // program, so none and several programs are turned away with separate messages.
  const int programs = m_swList->GetSelectedItemCount();
  if (programs == 0) {
    Say(L"대상 프로그램을 선택해 주십시요.");
    return;
  }
  if (programs > 1) {
    Say(L"대상 프로그램은 하나만 선택할 수 있습니다.");
    return;
  }
  std::vector<int> installs = SelectedIndexes(m_pcList);
  if (installs.empty()) {
    Say(L"삭제할 내역을 선택해 주십시요.");
    return;
  }
  if (!Ask(L"해당 내역을 삭제하시겠습니까?")) return;
  const long item = m_swList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
  const int swRow = rst::TableRowOf(m_swList->CellTextAt(item, rst::kColRowNo));
  if (swRow < 0) {
    Say(L"대상 프로그램을 정확히 선택해 주십시요");
    return;
  }
  // The ID is noted before the deletion, because table rows may shift or the program may vanish
  // with it.
  const std::wstring id = m_pRstFile->m_pSwList->GetCell(swRow, L"ID");
  std::vector<int> history;
  for (int i : installs) history.push_back(m_pcList->Row(i)->m_nRowData);
  if (!rst::DeleteInstallationsOfProgram(*m_pRstFile, swRow, history)) {
    Say(L"삭제하지 못하였습니다.");
    return;
  }
  SetDirty();
  // The program keeps its place unless it went with its last installation.
  std::vector<int> select;
  CTable* sw = m_pRstFile->m_pSwList.get();
  // Finds the program again by its ID and stops at the first match. If it is gone, select stays
  // empty and the refresh is given no row to select.
  for (int r = 0, n = sw->GetRowCount(); r < n && select.empty(); ++r)
    if (sw->GetCell(r, L"ID") == id) select.push_back(r);
  RefreshMainList(&select, -1);
  RefreshDetailList(false);
}

// ---- sorting and moves ----

void CRstView::OnMainColumnClick(int column) {
  wxBusyCursor wait;
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  const int mode = ViewMode();
  // Tests count first, because [] on a map would add an entry for a column that has none.
  const bool numeric = m_swList->m_numericColumns.count(column) && m_swList->m_numericColumns[column];
  if (!rst::SortResultList(*m_swList, column, true, numeric)) return;
  // What this list shows depends on the mode. In mode 0 it holds the programs, so the new order is
  // written to #SWLIST; in mode 1 it holds the installations of one PC, and the history is
  // reordered with those first. The table must be rewritten before the refresh, which would
  // otherwise bring back the old order.
  if (mode == 0) rst::RewriteInListOrder(*m_pRstFile, L"#SWLIST", *m_swList);
  else rst::RewriteHistoryShownFirst(*m_pRstFile, *m_swList);
  RefreshMainList(nullptr, mode);
  RefreshDetailList(true);
  SetDirty();
  m_swList->Refresh();
}

void CRstView::OnDetailColumnClick(int column) {
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  const int mode = ViewMode();
  if (!rst::SortResultList(*m_pcList, column, false, false)) return;
  // The mirror image of the sort above: this list holds the PCs in mode 1, so the order goes to
  // #USERINFO, and installations otherwise, so it goes to the history.
  if (mode == 1) rst::RewriteInListOrder(*m_pRstFile, L"#USERINFO", *m_pcList);
  else rst::RewriteHistoryShownFirst(*m_pRstFile, *m_pcList);
  RefreshMainList(nullptr, mode);
  RefreshDetailList(true);
  SetDirty();
}

// Moves the selected programs in the table, not just on screen, which is why it marks the
// document. Only the per-program view has such an order to change.
void CRstView::MoveSelected(bool up) {
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  if (ViewMode() != 0) return;
  const std::vector<int> positions = rst::MoveSwRows(*m_pRstFile, SelectedIndexes(m_swList), up);
  RefreshMainList(nullptr, -1);
  // MoveSwRows returns where the programs ended up, and selecting those positions lets the next
  // click move the same ones on.
  SelectOnly(m_swList, positions, true);
  m_swList->SetFocus();
  SetDirty();
}

void CRstView::OnMoveUp() { MoveSelected(true); }
void CRstView::OnMoveDown() { MoveSelected(false); }

// ---- search ----

void CRstView::Find(const std::wstring& text, bool caseSensitive, bool down) {
  CRstListBase* list = m_pMainList;
  // The search starts from the first selected row; with no selection, first is -1.
  const int first = static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
  const int found = rst::FindRow(*list, rst::SearchColumns(ViewMode()), first, down, text, caseSensitive);
  if (found < 0) {
    // A search that ignores case reports the text in lower case, one that respects it shows the
    // text as typed.
    plat::Prompts().MessageBox(rst::kNotFoundText + (caseSensitive ? text : rst::LowerText(text)), L"", plat::MB_OK);
    return;
  }
  // The hit becomes the selection, and so the starting point of the next search in either
  // direction.
  SelectOnly(list, {found}, true);
}

void CRstView::FindNext(const std::wstring& text, bool caseSensitive) { Find(text, caseSensitive, true); }
void CRstView::FindPrev(const std::wstring& text, bool caseSensitive) { Find(text, caseSensitive, false); }

// ---- 26692, 26693, 26640 ----

void CRstView::OnAddInspectionResults() {
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  std::shared_ptr<CFilePackage> package = GetPackageFile();
  // The question is whether to stop, so Yes leaves and No goes on with a null package.
  if (!package &&
      Say(L"패키지 파일이 없습니다.\n패키지 파일이 없으면 패키징을 수행 할 수 없습니다.\n중지하시겠습니까?",
          plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
    return;
  const std::wstring program = GetModuleDirectory();
  std::vector<std::wstring> paths;
  ChooseFiles(program + L"CheckOut\\TMP_KVD", L"KVD 문서 (*.kvd)|*.kvd", paths);
  // Also after a cancel: the list is empty, the sort and the count still run.
  const std::vector<std::wstring> moved = rst::MoveKvdFilesIn(paths, program + L"CheckOut\\KVD\\");
  StringArray names(moved.begin(), moved.end());
  m_pRstFile->AddKvdFiles(&names, package);
  // Runs after the files are added, since it works on the whole document, and its result is the PC
  // count text for the panel.
  ShowPcCount(rst::FinishWholeDocumentChange(*m_pRstFile));
  RefreshMainList(nullptr, -1);
  if (GetRstHost().refreshFilePanes) GetRstHost().refreshFilePanes();
  SetDirty();
}

void CRstView::OnMergeRstFiles() {
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  std::vector<std::wstring> paths;
  ChooseFiles(GetModuleDirectory() + L"CheckOut\\RST", L"RST 문서 (*.rst)|*.rst", paths);
  // A cancelled choice leaves this list empty; the merge and the closing steps run with it all the
  // same.
  StringArray list(paths.begin(), paths.end());
  m_pRstFile->MergeRstFiles(&list);
  ShowPcCount(rst::FinishWholeDocumentChange(*m_pRstFile));
  RefreshMainList(nullptr, -1);
  SetDirty();
}

void CRstView::OnDeletePrivacy() {
  if (!m_pRstFile) m_pRstFile = Doc()->File();
  CDelPrivacyDlg dlg(GetFrame());
  if (!RunModal(dlg, [&] { return dlg.ShowModal() == wxID_OK; })) return;
  rst::PrivacyChoice choice;
  choice.groupName = dlg.m_bGroupName != 0;
  choice.ip = dlg.m_bIp != 0;
  choice.pcName = dlg.m_bPcName != 0;
  choice.userName = dlg.m_bUserName != 0;
  // The document is marked only if ClearPrivacy returns true, while the list is rebuilt in either
  // case.
  if (rst::ClearPrivacy(*m_pRstFile, choice)) SetDirty();
  RefreshMainList(nullptr, -1);
}
