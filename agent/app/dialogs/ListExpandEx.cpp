#include "agent/app/dialogs/ListExpandEx.h"

#include <wx/sizer.h>

#include "agent/res/AgentResource.h"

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
}

void CListExpandEx::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  if (m_pLines) FillResultListView(*m_list, *m_pLines, GetTitle().ToStdWstring());
}
