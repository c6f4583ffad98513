#include "agent/inventory/wx/DlgSelectCopyrightCompany.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include "agent/inventory/CheckList.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/wx/InventoryDialogIds.h"
#include "platform/prompt.h"

CDlgSelectCopyrightCompany::CDlgSelectCopyrightCompany(const CheckList* checkList, RunConfig* runConfig)
    : m_checkList(checkList), m_runConfig(runConfig) {
  Create(nullptr, IDD_SELECT_COPYRIGHT_COMPANY, wxString(L"선택 점검"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  SetBackgroundColour(*wxWHITE);
  auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto dus = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

  new wxStaticText(this, wxID_ANY, wxString(L"저작권사명 :"), du(7, 9), dus(45, 10));
  m_search = new wxTextCtrl(this, IDC_COMPANY_SEARCH, wxString(), du(55, 7), dus(345, 14), wxTE_PROCESS_ENTER);
  new wxButton(this, IDC_COMPANY_FIND, wxString(L"검색"), du(405, 7), dus(58, 14));
  m_available = MakeList(IDC_COMPANY_AVAILABLE, du(7, 27), dus(210, 276), L"저작권사");
  new wxButton(this, IDC_COMPANY_ADD, wxString(L"▶"), du(224, 130), dus(18, 16));
  new wxButton(this, IDC_COMPANY_REMOVE, wxString(L"◀"), du(224, 152), dus(18, 16));
  m_chosen = MakeList(IDC_COMPANY_CHOSEN, du(249, 27), dus(214, 276), L"점검 대상 저작권사");
  new wxButton(this, wxID_OK, wxString(L"확인"), du(355, 312), dus(50, 14));
  new wxButton(this, wxID_CANCEL, wxString(L"취소"), du(413, 312), dus(50, 14));
  SetClientSize(dus(470, 333));

  Bind(wxEVT_INIT_DIALOG, &CDlgSelectCopyrightCompany::OnInitDialog, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedFind(); }, IDC_COMPANY_FIND);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedAdd(); }, IDC_COMPANY_ADD);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedRemove(); }, IDC_COMPANY_REMOVE);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

wxListCtrl* CDlgSelectCopyrightCompany::MakeList(int id, const wxPoint& pos, const wxSize& size,
                                                  const wchar_t* heading) {
  auto* list = new wxListCtrl(this, id, pos, size, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  list->EnableCheckBoxes();
  list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 25);
  list->InsertColumn(1, wxString(heading), wxLIST_FORMAT_LEFT, 450);
  return list;
}

void CDlgSelectCopyrightCompany::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  if (m_checkList) scope.Load(*m_checkList);
  FillAvailableList();
  FillChosenList();
  m_initialSize = GetSize();
  m_initialized = true;
  // Taller only: never narrower, wider or shorter than it opened.
  SetSizeHints(m_initialSize, wxSize(m_initialSize.x, -1));
}

void CDlgSelectCopyrightCompany::Fill(wxListCtrl* list, const std::vector<std::wstring>& holders) {
  list->DeleteAllItems();
  long row = 0;
  for (const auto& holder : holders) {
    const long item = list->InsertItem(row++, wxString());
    list->SetItem(item, 1, wxString(holder));
  }
}

void CDlgSelectCopyrightCompany::FillAvailableList() { Fill(m_available, scope.Available()); }

void CDlgSelectCopyrightCompany::FillChosenList() { Fill(m_chosen, scope.Chosen()); }

std::vector<std::wstring> CDlgSelectCopyrightCompany::ItemTexts(const wxListCtrl* list) {
  std::vector<std::wstring> texts;
  for (long i = 0; i < list->GetItemCount(); ++i) texts.push_back(list->GetItemText(i, 1).ToStdWstring());
  return texts;
}

std::vector<std::wstring> CDlgSelectCopyrightCompany::CheckedTexts(const wxListCtrl* list) {
  std::vector<std::wstring> texts;
  for (long i = 0; i < list->GetItemCount(); ++i)
    if (list->IsItemChecked(i)) texts.push_back(list->GetItemText(i, 1).ToStdWstring());
  return texts;
}

void CDlgSelectCopyrightCompany::OnBnClickedFind() {
  const std::wstring text = m_search->GetValue().ToStdWstring();
  Fill(m_available, scope.Available(text));
}

void CDlgSelectCopyrightCompany::OnBnClickedAdd() {
  scope.Choose(CheckedTexts(m_available));
  FillAvailableList();
  FillChosenList();
}

void CDlgSelectCopyrightCompany::OnBnClickedRemove() {
  scope.Unchoose(CheckedTexts(m_chosen));
  FillAvailableList();
  FillChosenList();
}

void CDlgSelectCopyrightCompany::OnOK() {
  if (!m_runConfig || !scope.CommitTo(*m_runConfig)) {
    plat::Prompts().MessageBox(L"점검 대상 저작권사가 지정되지 않았습니다.", L"", plat::MB_OK);
    return;
  }
  if (IsModal()) EndModal(wxID_OK);
}

int WxScopeSelector::SelectScope(const CheckList& checkList, RunConfig& runConfig) {
  CDlgSelectCopyrightCompany dialog(&checkList, &runConfig);
  return dialog.ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL;
}
