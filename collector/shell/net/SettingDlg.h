// "환경설정": the inspection options of the agents started from the program folder.
// The enforcement defaults of the result documents (section RST), the font options,
// the hash comparison and the monitoring log are kept but not shown; they are written
// back as they were read.
#pragma once

#include <string>

#include "collector/shell/net/core/SettingValues.h"
#include "platform/wx/wxpch.h"

class CSettingDlg : public wxDialog {
 public:
  // Reads KexSetting.ini of the program folder at once (iniPath: its Windows-form path).
  CSettingDlg(wxWindow* parent, const std::wstring& iniPath);

  // "저 장": takes the values from the controls, writes every key and closes.
  void OnOK();
  // Click on "점검 후 종료": unchecks packaging when it is now checked; packaging is
  // enabled only while "점검 후 종료" is unchecked.
  void OnBnClickedClose();

  const SettingValues& Values() const { return m_values; }
  wxCheckBox* Check(int id) const;

 private:
  void OnInitDialog();
  void TransferToControls();
  void TransferFromControls();
  void UpdatePackagingEnable();

  std::wstring m_iniPath;
  SettingValues m_values;
};
