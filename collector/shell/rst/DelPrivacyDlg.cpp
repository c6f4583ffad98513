/*
 * Lets the user choose which kinds of personal data to delete from a result file. The constructor
 * sets the check boxes from the member flags, and OK copies the boxes back into those flags;
 * Cancel leaves them as they were.
 */
#include "collector/shell/rst/DelPrivacyDlg.h"

#include <wx/stattext.h>

CDelPrivacyDlg::CDelPrivacyDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(L"개인정보삭제"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU) {
  // Template 311: 135 x 115 dialog units; the boxes in the order shown.
  SetClientSize(ConvertDialogToPixels(wxSize(135, 115)));
  auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
  new wxStaticText(this, wxID_ANY, wxString(L"결과 파일에서 삭제할 개인정보를 선택하세요."), at(7, 7), size(121, 18));
  struct B {
    int id;
    const wchar_t* text;
  };
  const B boxes[] = {{IDC_GROUP, L"그룹(회사)명"}, {IDC_USER, L"사용자명"}, {IDC_PC, L"컴퓨터명"}, {IDC_IP, L"IP"}};
  int y = 30;
  // Tops fall at 30, 44, 58 and 72, so the last box ends at 82, above the buttons at 92.
  for (const auto& b : boxes) {
    new wxCheckBox(this, b.id, wxString(b.text), at(20, y), size(100, 10));
    y += 14;
  }
  new wxButton(this, wxID_OK, wxString(L"확인"), at(14, 92), size(50, 14));
  new wxButton(this, wxID_CANCEL, wxString(L"취소"), at(71, 92), size(50, 14));
  // OnInitDialog: the members into the boxes.
  Box(IDC_GROUP)->SetValue(m_bGroupName != 0);
  Box(IDC_IP)->SetValue(m_bIp != 0);
  Box(IDC_PC)->SetValue(m_bPcName != 0);
  Box(IDC_USER)->SetValue(m_bUserName != 0);
  // Without Skip, wxDialog's own OK handling does not run after OnOK.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
}

void CDelPrivacyDlg::OnOK() {
  m_bGroupName = Box(IDC_GROUP)->GetValue();
  m_bIp = Box(IDC_IP)->GetValue();
  m_bPcName = Box(IDC_PC)->GetValue();
  m_bUserName = Box(IDC_USER)->GetValue();
  // EndModal is valid only during ShowModal; otherwise the flags are updated and the dialog stays
  // open.
  if (IsModal()) EndModal(wxID_OK);
}
