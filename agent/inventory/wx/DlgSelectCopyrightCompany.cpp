#include "agent/inventory/wx/DlgSelectCopyrightCompany.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include <algorithm>

#include "agent/inventory/CheckList.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/wx/InventoryDialogIds.h"
#include "platform/prompt.h"
#include "platform/wx/windowplace.h"

// Both pointers are kept, not copied, so their objects must outlive the dialog. Either may be
// null: without a check list nothing is loaded into scope, and without a run config OK ends in the
// same message as an empty choice.
CDlgSelectCopyrightCompany::CDlgSelectCopyrightCompany(const CheckList* checkList, RunConfig* runConfig)
    : m_checkList(checkList), m_runConfig(runConfig) {
  Create(nullptr, IDD_SELECT_COPYRIGHT_COMPANY, wxString(L"선택 점검"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  SetBackgroundColour(*wxWHITE);
  m_label = new wxStaticText(this, wxID_ANY, wxString(L"저작권사명 :"));
  m_search = new wxTextCtrl(this, IDC_COMPANY_SEARCH, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
  new wxButton(this, IDC_COMPANY_FIND, wxString(L"검색"));
  m_available = MakeList(IDC_COMPANY_AVAILABLE, L"저작권사");
  new wxButton(this, IDC_COMPANY_ADD, wxString(L"▶"));
  new wxButton(this, IDC_COMPANY_REMOVE, wxString(L"◀"));
  m_chosen = MakeList(IDC_COMPANY_CHOSEN, L"점검 대상 저작권사");
  new wxButton(this, wxID_OK, wxString(L"확인"));
  new wxButton(this, wxID_CANCEL, wxString(L"취소"));
  // The controls have no places yet. The client size must be set before PlaceControls, which
  // measures it to see how much is missing.
  SetClientSize(ConvertDialogToPixels(wxSize(kDesignWidth, kDesignHeight)));
  PlaceControls();

  Bind(wxEVT_INIT_DIALOG, &CDlgSelectCopyrightCompany::OnInitDialog, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    PlaceControls();
  });
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedFind(); }, IDC_COMPANY_FIND);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedAdd(); }, IDC_COMPANY_ADD);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedRemove(); }, IDC_COMPANY_REMOVE);
  // This handler does not skip the event, so the stock OK handling of wxDialog does not run and a
  // refused OK leaves the dialog open. Cancel has no handler here and keeps the stock one.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CDlgSelectCopyrightCompany::PlaceControls() {
  // The template's places; on a screen smaller than the template the two lists give up
  // what is missing (each its share of the width), and the controls right of and
  // below them move with their edges, so that every button stays inside.
  const wxSize missing = ConvertDialogToPixels(wxSize(kDesignWidth, kDesignHeight)) - GetClientSize();
  // Clamped at zero: a client area larger than the template stretches nothing.
  const int dx = std::max(0, missing.x), dy = std::max(0, missing.y);
  // 424 is the sum of both list widths, 210 and 214. With dx = 100 the available list gives up 100
  // * 210 / 424 = 49 pixels and the chosen one the remaining 51, so rounding loses no pixel.
  const int availableDx = dx * 210 / 424;
  // x, y, w, h: the template's rectangle (dialog units); then the pixels it moves left
  // and up, and those it gives up in width and height.
  auto place = [this](wxWindow* control, int x, int y, int w, int h, int left, int up, int narrower, int shorter) {
    if (!control) return;
    const wxPoint at = ConvertDialogToPixels(wxPoint(x, y));
    const wxSize size = ConvertDialogToPixels(wxSize(w, h));
    // The floor of 8 pixels keeps a width or height from reaching zero or below when more is
    // missing than the control has.
    control->SetSize(at.x - left, at.y - up, std::max(8, size.x - narrower), std::max(8, size.y - shorter));
  };
  place(m_label, 7, 9, 45, 10, 0, 0, 0, 0);
  place(m_search, 55, 7, 345, 14, 0, 0, dx, 0);
  place(FindWindow(IDC_COMPANY_FIND), 405, 7, 58, 14, dx, 0, 0, 0);
  place(m_available, 7, 27, 210, 276, 0, 0, availableDx, dy);
  // The arrows move up by half of what the lists lose in height, which keeps them at the same
  // relative height beside the lists.
  place(FindWindow(IDC_COMPANY_ADD), 224, 130, 18, 16, availableDx, dy / 2, 0, 0);
  place(FindWindow(IDC_COMPANY_REMOVE), 224, 152, 18, 16, availableDx, dy / 2, 0, 0);
  // Moved left by availableDx and narrowed by the rest, so its right edge shifts by dx in total,
  // in line with the search button above it.
  place(m_chosen, 249, 27, 214, 276, availableDx, 0, dx - availableDx, dy);
  place(FindWindow(wxID_OK), 355, 312, 50, 14, dx, dy, 0, 0);
  place(FindWindow(wxID_CANCEL), 413, 312, 50, 14, dx, dy, 0, 0);
}

wxListCtrl* CDlgSelectCopyrightCompany::MakeList(int id, const wchar_t* heading) {
  auto* list = new wxListCtrl(this, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  list->EnableCheckBoxes();
  // Column 0 holds just the check box. The holder's name stands in column 1, where Fill writes it
  // and ItemTexts and CheckedTexts read it back.
  list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 25);
  list->InsertColumn(1, wxString(heading), wxLIST_FORMAT_LEFT, 450);
  return list;
}

void CDlgSelectCopyrightCompany::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  if (m_checkList) scope.Load(*m_checkList);
  FillAvailableList();
  FillChosenList();
  // On a screen smaller than the dialog it opens as large as the screen allows.
  plat::KeepInsideWorkAreaWhenShown(this);
  m_initialSize = GetSize();
  m_initialized = true;
  // Taller only: never narrower, wider or shorter than it opened.
  SetSizeHints(m_initialSize, wxSize(m_initialSize.x, -1));
}

// Rebuilds the rows from scratch, so the ticks set before are gone afterwards.
void CDlgSelectCopyrightCompany::Fill(wxListCtrl* list, const std::vector<std::wstring>& holders) {
  list->DeleteAllItems();
  long row = 0;
  for (const auto& holder : holders) {
    const long item = list->InsertItem(row++, wxString());
    list->SetItem(item, 1, wxString(holder));
  }
}

// Passes no search text, even if the search box still holds some; only OnBnClickedFind narrows the
// list.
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
  // The ticks must be read before the refills below, which delete the rows. Only rows now in the
  // list count, so a holder hidden by a search is not added.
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
  // A null run config and a refused commit get the same message, and the dialog stays open for
  // another try.
  if (!m_runConfig || !scope.CommitTo(*m_runConfig)) {
    plat::Prompts().MessageBox(L"점검 대상 저작권사가 지정되지 않았습니다.", L"", plat::MB_OK);
    return;
  }
  if (IsModal()) EndModal(wxID_OK);
}

// On IDOK the choice is already in runConfig, because OnOK closes the dialog only after CommitTo
// succeeded. Every other way out gives IDCANCEL.
int WxScopeSelector::SelectScope(const CheckList& checkList, RunConfig& runConfig) {
  CDlgSelectCopyrightCompany dialog(&checkList, &runConfig);
  return dialog.ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL;
}
