/*
 * Fills six text fields from ReadPageSetup and hands their texts back through WritePageSetup when
 * OK is pressed. The fields are indexed like the stored values and not in display order, so Store
 * can copy them index by index.
 */
#include "collector/shell/reports/dialogs/PageSetupDlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "collector/shell/app/core/PageSetup.h"

CPageSetupDlg::CPageSetupDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, L"페이지 설정") {
  // Same order as the registry values: top, bottom, left, right, footer, header.
  const wchar_t* labels[] = {L"위쪽 여백(인치) :", L"아래쪽 여백(인치) :", L"왼쪽 여백(인치) :", L"오른쪽 여백(인치) :",
                             L"바닥글 :", L"머리글 :"};
  const PageSetupValues values = ReadPageSetup();
  auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
  grid->AddGrowableCol(1);
  // Shown with the header above the footer, as a page reads.
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 4u}) {
    grid->Add(new wxStaticText(this, wxID_ANY, labels[i]), 0, wxALIGN_CENTER_VERTICAL);
    fields[i] = new wxTextCtrl(this, wxID_ANY, values.texts[i], wxDefaultPosition, wxSize(i < 4 ? 80 : 260, -1));
    fields[i]->SetMaxLength(254);
    grid->Add(fields[i], 0, i < 4 ? 0 : wxEXPAND);
  }
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxALL | wxEXPAND, 12);
  top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 8);
  SetSizerAndFit(top);
  Bind(wxEVT_BUTTON, &CPageSetupDlg::OnOK, this, wxID_OK);
}

void CPageSetupDlg::Store() {
  PageSetupValues v;
  for (std::size_t i = 0; i < fields.size(); ++i) v.texts[i] = fields[i]->GetValue().ToStdWstring();
  WritePageSetup(v);
}

// Stores first, then skips the event so that wxDialog's own handling of OK still runs and closes
// the dialog; without the Skip it would stay open.
void CPageSetupDlg::OnOK(wxCommandEvent& e) {
  Store();
  e.Skip();
}
