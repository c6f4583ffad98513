// "개인정보삭제": which personal columns of every PC the result view blanks. Every box
// starts unticked.
#pragma once

#include "platform/wx/wxpch.h"

#include <wx/checkbox.h>

#include "platform/wx/commandid.h"

class CDelPrivacyDlg : public wxDialog {
 public:
  enum : int {
    IDC_GROUP = plat::WxWindowId(46716), IDC_USER = plat::WxWindowId(46717), IDC_PC = plat::WxWindowId(46718),
    IDC_IP = plat::WxWindowId(46719),
  };
  static_assert(plat::WxIdsDistinct({IDC_GROUP, IDC_USER, IDC_PC, IDC_IP, wxID_OK, wxID_CANCEL}));
  explicit CDelPrivacyDlg(wxWindow* parent);

  // Moves the boxes into the members (확인).
  void OnOK();

  int m_bGroupName = 0;
  int m_bIp = 0;
  int m_bPcName = 0;
  int m_bUserName = 0;

 private:
  wxCheckBox* Box(int id) const { return static_cast<wxCheckBox*>(FindWindow(id)); }
};
