/*
 * Shows the PCs on offer as a list with tick boxes and turns the ticks into "#USERINFO" rows. The
 * constructor builds the controls and fills the list, ShowModal decides whether there is anything
 * to show, and OnOK collects the ticked rows. Two values travel with a list row: m_nRowData holds
 * the user row and the item data holds the tick, 0 or 1. m_nSwRow decides at the end whether the
 * rows are returned or written.
 */
#include "collector/shell/checklist/PcSelectDlg.h"

#include "collector/shell/checklist/core/ChecklistIds.h"
#include "collector/shell/lists/KexListCtrl.h"
#include "platform/prompt.h"

using namespace res;

CPcSelectDlg::CPcSelectDlg(wxWindow* parent, CFileRST* file, int swRow, const std::wstring& exeFile)
    : wxDialog(parent, IDD_PCSELECT_DLG, wxString(L"대상 PC를 선택해 주세요."), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxCLOSE_BOX),
      m_pFile(file),
      m_nSwRow(swRow),
      m_strExeFile(exeFile) {
  // Positions and sizes are in dialog units, so the layout follows the dialog font.
  SetClientSize(ConvertDialogToPixels(wxSize(267, 171)));
  auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto size = [this](int cx, int cy) { return ConvertDialogToPixels(wxSize(cx, cy)); };
  m_btnSelectAll = new wxCheckBox(this, IDC_PCSELECT_ALL, wxString(L"전체선택"), at(7, 7), size(253, 10));
  m_listPc = new CKexListCtrl(this, IDC_PCSELECT_LIST, at(7, 20), size(253, 123), wxBORDER_SIMPLE);
  new wxButton(this, wxID_OK, wxString(L"선 택"), at(7, 150), size(50, 14));
  new wxButton(this, wxID_CANCEL, wxString(L"취 소"), at(210, 150), size(50, 14));

  m_listPc->SetCheckBoxes(true);
  m_listPc->InsertColumn(0, wxString(L"순번"), wxLIST_FORMAT_LEFT, 40);
  m_listPc->InsertColumn(1, wxString(L"회사(부서)명"), wxLIST_FORMAT_LEFT, 90);
  m_listPc->InsertColumn(2, wxString(L"사용자명"), wxLIST_FORMAT_LEFT, 80);
  m_listPc->InsertColumn(3, wxString(L"컴퓨터명"), wxLIST_FORMAT_LEFT, 80);
  m_listPc->InsertColumn(4, wxString(L"PC종류"), wxLIST_FORMAT_LEFT, 60);
  FillPcList();
  m_rectInitial = GetRect();
  // The dialog may grow but never shrink below its first size; the controls stay put.
  SetMinSize(m_rectInitial.GetSize());
  m_bInitialised = true;

  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSelectAll(); }, IDC_PCSELECT_ALL);
  // The handler does not call Skip, so wxDialog's own OK handling stays out and OnOK alone decides
  // whether the dialog ends.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CPcSelectDlg::FillPcList() {
  // A null file gives an empty offer; with a program ShowModal then returns early, so OnOK does
  // not reach AddInstallations with a null m_pFile.
  m_offers = m_pFile ? OfferPcs(*m_pFile, m_nSwRow) : std::vector<PcOffer>{};
  m_listPc->DeleteAllItems();
  for (const auto& o : m_offers) {
    const long i = m_listPc->InsertItem(o.number);
    m_listPc->SetItemText(i, 1, o.group);
    m_listPc->SetItemText(i, 2, o.user);
    m_listPc->SetItemText(i, 3, o.pc);
    m_listPc->SetItemText(i, 4, o.kind);
    // The list position is not the user row: if the first PC on offer has user row 4, item 0
    // carries 4, and that is what OnOK collects.
    m_listPc->m_rows[static_cast<std::size_t>(i)].m_nRowData = o.userRow;
    m_listPc->SetItemData(i, 0);
  }
  m_listPc->FinishFill();
}

int CPcSelectDlg::ShowModal() {
  // "None left" is an empty offer: installations of PCs that are gone count for nothing.
  if (m_nSwRow >= 0 && m_offers.empty()) {
    plat::Prompts().MessageBox(kNoPcLeftText, L"", plat::MB_OK);
    return wxID_CANCEL;
  }
  return wxDialog::ShowModal();
}

void CPcSelectDlg::OnSelectAll() {
  const int state = m_btnSelectAll->GetValue() ? 1 : 0;
  for (long i = 0; i < m_listPc->m_nRowCount; ++i) m_listPc->SetItemData(i, state);
  m_listPc->Refresh();
}

void CPcSelectDlg::OnOK() {
  std::vector<int> rows;
  for (long i = 0; i < m_listPc->m_nRowCount; ++i)
    if (m_listPc->GetItemData(i)) rows.push_back(m_listPc->m_rows[static_cast<std::size_t>(i)].m_nRowData);
  // Returning without EndModal keeps the dialog open with its ticks unchanged.
  if (rows.empty()) {
    plat::Prompts().MessageBox(kNothingTickedText, L"", plat::MB_OK);
    return;
  }
  if (m_nSwRow < 0) {
    m_arrUserRows.assign(rows.begin(), rows.end());
  } else {
    AddInstallations(*m_pFile, m_nSwRow, rows, m_strExeFile);
  }
  EndModal(wxID_OK);
}
