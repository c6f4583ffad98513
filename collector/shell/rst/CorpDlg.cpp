// Placeholder of the panel: its size only, no fields yet.
#include "collector/shell/rst/CorpDlg.h"

CCorpDlg::CCorpDlg(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  // Form 28908: 572 x 177 dialog units.
  SetSize(ConvertDialogToPixels(wxSize(572, 177)));
}

void CCorpDlg::LoadFromRst(CTable*) {}

bool CCorpDlg::SaveToRst(CTable*) { return true; }

void CCorpDlg::SetPcCount(const std::wstring&) {}
