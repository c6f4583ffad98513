#include "agent/app/dialogs/ListExpandEx.h"

#include <wx/sizer.h>

#include <wx/settings.h>

#include "agent/res/AgentResource.h"
#include "platform/wx/windowplace.h"

CListExpandEx::CListExpandEx(wxWindow* parent, const ResultRowArray* lines)
    : wxDialog(parent, IDD_LIST_EXPAND, L"점검목록", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      m_pLines(lines) {
  SetBackgroundColour(*wxWHITE);
  m_list = new CResultListView(this, IDC_LIST_EXPAND, kExpandedColumnWidths);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_list, 1, wxEXPAND | wxALL, 4);
  SetSizer(sizer);
  SetSize(ConvertDialogToPixels(wxSize(500, 300)));
  Bind(wxEVT_INIT_DIALOG, &CListExpandEx::OnInitDialog, this);
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    event.Skip();
    CallAfter([this] { FitColumns(); });
  });
}

void CListExpandEx::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  if (m_pLines) FillResultListView(*m_list, *m_pLines, L"");
  // The columns fit their texts, as far as the window allows, whatever its size.
  m_list->MeasureColumnTexts(m_textWidths);
  m_measured = true;
  FitColumns();
  // On a small screen the window is made as large as the screen, its list with it.
  plat::KeepInsideWorkAreaWhenShown(this);
}

void CListExpandEx::FitColumns() {
  if (!m_measured) return;
  // Leave room for the vertical scroll bar.
  const int available = m_list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
  int widths[kResultColumnCount];
  FitColumnWidths(m_textWidths, available, kMinimumTextColumn, widths);
  for (int i = 0; i < kResultColumnCount; ++i)
    if (m_list->GetColumnWidth(i) != widths[i]) m_list->SetColumnWidth(i, widths[i]);
}
