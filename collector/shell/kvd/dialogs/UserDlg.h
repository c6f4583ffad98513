// The user dialog "사용자정보 입력": computer name, company (department), user name and
// kind of PC of one PC, asked when a per-PC document is made or its user information
// is edited, and when a PC is added to a result document.
#pragma once

#include <array>
#include <string>

#include "collector/shell/kvd/core/EntryRules.h"
#include "collector/shell/kvd/dialogs/ColorStatic.h"
#include "platform/wx/wxpch.h"

class CUserDlg : public wxDialog {
 public:
  explicit CUserDlg(wxWindow* parent = nullptr);

  // Runs the dialog modally: plat::IDOK or plat::IDCANCEL.
  int DoModal();

  // In (shown when the dialog opens) and, after OK, out: trimmed, the texts not
  // empty and the kind 0 or 1. Cancel leaves them as they were.
  int m_nPcKind = -1;
  std::wstring m_strUserName, m_strComputerName, m_strCompany;
  // Out after OK or Cancel: 1 when "정보복사" was pressed, with the trimmed inputs of
  // its last press.
  int m_nCopyFlag = 0;
  int m_nCopyPcKind = -1;
  std::wstring m_strCopyUserName, m_strCopyComputerName, m_strCopyCompany;

  // The two steps behind the buttons.
  void OnOK();
  void OnCopyInfo();

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnButton(wxCommandEvent& event);
  // Reads the controls: false (after the message, focus on the field) when a text is
  // longer than its field takes. The texts come back trimmed and are written back.
  bool ReadControls(UserEntry& entry);
  void Refuse(const EntryCheck& check);
  wxRect Dlu(int x, int y, int w, int h) const;

  std::array<CColorStatic*, 4> m_labels{};
  wxTextCtrl* m_computer = nullptr;
  wxTextCtrl* m_company = nullptr;
  wxTextCtrl* m_user = nullptr;
  wxRadioButton* m_brand = nullptr;
  wxRadioButton* m_assembled = nullptr;
  wxRadioButton* m_noKind = nullptr;  // hidden: checked while no kind is chosen
};
