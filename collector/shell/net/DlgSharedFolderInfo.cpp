/*
 * Builds a small result dialog whose fields start out empty and are filled only when it is shown.
 * The constructor creates the controls and fixes the size limits; DoModal then copies the public
 * strings into the controls, found again by id, so the strings must be set before that call.
 */
#include "collector/shell/net/DlgSharedFolderInfo.h"

#include "collector/res/CollectorResource.h"

using namespace res;

CDlgSharedFolderInfo::CDlgSharedFolderInfo(wxWindow* parent)
    : wxDialog(parent, IDD_SHARED_FOLDER_INFO, wxString(L"공유 정보"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
  // Without auto-resize the label keeps the width the sizer gives it, so a title set later stays
  // centred.
  auto* title = new wxStaticText(group->GetStaticBox(), IDC_SHARE_TITLE, wxString(m_strTitle), wxDefaultPosition,
                                 wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
  group->Add(title, 0, wxEXPAND | wxALL, 8);
  auto* grid = new wxFlexGridSizer(2, 6, 8);
  grid->AddGrowableCol(1);
  const std::pair<const wchar_t*, int> rows[] = {
      {L"공유 이름:", IDC_SHARE_NAME}, {L"네트워크 경로:", IDC_SHARE_NETWORK_PATH}, {L"디렉터리 경로:", IDC_SHARE_FOLDER_PATH}};
  for (const auto& [label, id] : rows) {
    grid->Add(new wxStaticText(group->GetStaticBox(), wxID_ANY, wxString(label)), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxTextCtrl(group->GetStaticBox(), id, wxString(), wxDefaultPosition, wxSize(320, -1), wxTE_READONLY),
              1, wxEXPAND);
  }
  group->Add(grid, 1, wxEXPAND | wxALL, 8);
  top->Add(group, 1, wxEXPAND | wxALL, 10);
  // No handler is bound: wxDialog itself ends the modal loop for wxID_OK.
  auto* ok = new wxButton(this, wxID_OK, wxString(L"확인"));
  top->Add(ok, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 10);
  SetSizerAndFit(top);
  // The first size is the least; the height stays.
  SetMinSize(GetSize());
  // A width of -1 sets no upper limit, so only the width can grow.
  SetMaxSize(wxSize(-1, GetSize().y));
  ok->SetDefault();
}

void CDlgSharedFolderInfo::OnInitDialog() {
  FindWindow(IDC_SHARE_TITLE)->SetLabel(wxString(m_strTitle));
  // The cast relies on the constructor having made a wxTextCtrl under this id; ChangeValue sends
  // no text event.
  static_cast<wxTextCtrl*>(FindWindow(IDC_SHARE_NAME))->ChangeValue(wxString(m_strShareName));
  static_cast<wxTextCtrl*>(FindWindow(IDC_SHARE_NETWORK_PATH))->ChangeValue(wxString(m_strNetworkPath));
  static_cast<wxTextCtrl*>(FindWindow(IDC_SHARE_FOLDER_PATH))->ChangeValue(wxString(m_strFolderPath));
  Layout();
}

int CDlgSharedFolderInfo::DoModal() {
  OnInitDialog();
  CentreOnParent();
  return ShowModal();
}
