/*
 * Asks which editions of a package apply when several candidates are on offer. The candidates
 * become list rows in the same order, and OK maps the ticked rows back to them by index. Cancel,
 * Esc and the close box lead to one confirmation question before the dialog ends. WxEditionChooser
 * runs the dialog and hands the chosen editions to the caller.
 */
#include "agent/inventory/wx/DlgSelectPackageEdition.h"

#include <wx/button.h>
#include <wx/stattext.h>

#include "agent/inventory/wx/InventoryDialogIds.h"
#include "platform/prompt.h"
#include "platform/text.h"

CDlgSelectPackageEdition::CDlgSelectPackageEdition(const std::wstring& productText,
                                                   const std::vector<PackageEdition>& candidates)
    : m_productText(productText), m_candidates(candidates) {
  Create(nullptr, IDD_SELECT_PACKAGE_EDITION, wxString(L"패키징: 에디션 선택"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  SetBackgroundColour(*wxWHITE);
  auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto dus = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
  new wxStaticText(this, wxID_ANY, wxString(L"패키지 제품을 선택하세요."), du(7, 7), dus(250, 10));
  m_list = new wxListCtrl(this, IDC_EDITION_LIST, du(7, 20), dus(286, 140), wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
  new wxButton(this, wxID_OK, wxString(L"확인"), du(185, 166), dus(50, 14));
  new wxButton(this, wxID_CANCEL, wxString(L"취소"), du(243, 166), dus(50, 14));
  SetClientSize(dus(300, 187));
  // Esc acts as the cancel button, so it also passes through the question in OnCancel.
  SetEscapeId(wxID_CANCEL);

  Bind(wxEVT_INIT_DIALOG, &CDlgSelectPackageEdition::OnInitDialog, this);
  Bind(wxEVT_CLOSE_WINDOW, &CDlgSelectPackageEdition::OnClose, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
}

void CDlgSelectPackageEdition::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  SetTitle(wxString(plat::Format(L"패키징: %s", m_productText)));
  m_list->EnableCheckBoxes();
  // The first column cannot be centred: a placeholder takes its place and goes.
  m_list->InsertColumn(0, wxString(L"Dummy"));
  m_list->InsertColumn(1, wxString(), wxLIST_FORMAT_CENTRE, 30);
  m_list->InsertColumn(2, wxString(L"제품명"), wxLIST_FORMAT_LEFT, 400);
  // The remaining columns move down to 0 and 1: the check box column comes first and the product
  // name is column 1, as SetItem below expects.
  m_list->DeleteColumn(0);
  m_list->DeleteAllItems();
  long row = 0;
  // Row i must stay candidate i, since OnOK looks the edition up by row number. Sorting or
  // filtering the rows would return the wrong editions.
  for (const auto& [name, price] : m_candidates) {
    const long item = m_list->InsertItem(row++, wxString());
    // A product "Suite" with the edition "Pro" is shown as "Suite(Pro)".
    m_list->SetItem(item, 1, wxString(plat::Format(L"%s(%s)", m_productText, name)));
  }
  m_initialSize = GetSize();
  m_initialized = true;
  SetSizeHints(m_initialSize);
}

void CDlgSelectPackageEdition::OnOK() {
  std::vector<PackageEdition> chosen;
  for (long i = 0; i < m_list->GetItemCount(); ++i)
    if (m_list->IsItemChecked(i) && static_cast<std::size_t>(i) < m_candidates.size())
      chosen.push_back(m_candidates[static_cast<std::size_t>(i)]);
  if (chosen.empty()) {
    plat::Prompts().MessageBox(L"제품이 선택되지 않았습니다.", L"", plat::MB_OK);
    return;
  }
  // Set only once at least one edition is ticked, so Chosen() stays empty until an OK is accepted.
  m_chosen = std::move(chosen);
  if (IsModal()) EndModal(wxID_OK);
}

void CDlgSelectPackageEdition::OnCancel() {
  const int answer = plat::Prompts().MessageBox(
      plat::Format(L"해당 제품(%s)에 대한 패키징을 중단하시겠습니까?", m_productText), L"",
      plat::MB_OKCANCEL | plat::MB_ICONQUESTION);
  // Only a confirmed question ends the dialog; otherwise it stays open with its ticks.
  if (answer == plat::IDOK && IsModal()) EndModal(wxID_CANCEL);
}

void CDlgSelectPackageEdition::OnClose(wxCloseEvent& event) {
  // A close that can be vetoed is turned into the cancel question. One that cannot goes on to the
  // default handling without asking.
  if (event.CanVeto()) {
    event.Veto();
    OnCancel();
    return;
  }
  event.Skip();
}

// On IDCANCEL the caller's chosen is left untouched.
int WxEditionChooser::ChooseEditions(const std::wstring& product, const std::vector<PackageEdition>& candidates,
                                     std::vector<PackageEdition>& chosen) {
  CDlgSelectPackageEdition dialog(product, candidates);
  if (dialog.ShowModal() != wxID_OK) return plat::IDCANCEL;
  // Chosen() refers to a member of the local dialog, so the editions are copied out before it is
  // destroyed.
  chosen = dialog.Chosen();
  return plat::IDOK;
}
