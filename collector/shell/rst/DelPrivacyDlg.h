// "개인정보삭제": which personal columns of every PC the result view blanks. Every box
// starts unticked.
#pragma once

#include "platform/wx/wxpch.h"

#include <wx/checkbox.h>

class CDelPrivacyDlg : public wxDialog {
 public:
  // 46716 to 46719, 0x4000 lower: the toolkit takes window ids below 32767 only.
  enum : int { IDC_GROUP = 46716 - 0x4000, IDC_USER = 46717 - 0x4000, IDC_PC = 46718 - 0x4000, IDC_IP = 46719 - 0x4000 };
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
