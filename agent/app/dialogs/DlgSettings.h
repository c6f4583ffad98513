// The settings dialog: three tab pages over the settings record ("일반", "서버",
// "고급"), "닫기" and "모든 설정을 기본값으로 초기화". Each page applies on its own "적용",
// its "기본값" or a yes to the question on leaving it; closing applies nothing more.
#pragma once

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include "agent/app/core/SettingsPages.h"

class AgentSettings;

// What the three pages share: the page's logic, its "기본값" and "적용" buttons, and
// the round of showing the values and enabling "적용".
class CDlgSettingsPage : public wxPanel {
 public:
  CDlgSettingsPage(wxWindow* parent, int id, SettingsPage& logic);
  // Shows the stored values (the update-controls operation): "적용" disabled.
  void UpdateControls();
  bool IsModified();
  // Validates, stores and writes; false after telling the user.
  bool Apply();
  void Defaults();
  // Puts the controls back to the stored values.
  void Restore();
  // The questions on leaving the page for another tab and on closing the dialog with
  // it shown: true when that may happen.
  bool AllowLeave();
  bool AllowClose();
  SettingsPage& Logic() { return m_logic; }
  wxButton* ApplyButton() const { return m_apply; }
  wxButton* DefaultButton() const { return m_default; }

 protected:
  // Control values into the logic, and the logic's values into the controls.
  virtual void ReadControls() = 0;
  virtual void ShowValues() = 0;
  // Re-evaluates "적용" after a control changed.
  void Evaluate();
  void MakeButtons(int defaultId, int applyId);
  wxRect Dlu(int x, int y, int w, int h) const;

  SettingsPage& m_logic;
  wxButton* m_default = nullptr;
  wxButton* m_apply = nullptr;
  bool m_ready = false;  // control events are evaluated only after the first showing
};

// "일반".
class CDlgSettingsTab_1 : public CDlgSettingsPage {
 public:
  CDlgSettingsTab_1(wxWindow* parent, AgentSettings* settings);
  wxCheckBox* IsExistCheck() const { return m_isExist; }
  wxCheckBox* AlertMsgCheck() const { return m_alertMsg; }
  wxCheckBox* PackagingCheck() const { return m_packaging; }

 protected:
  void ReadControls() override;
  void ShowValues() override;

 private:
  GeneralSettingsPage m_page;
  wxCheckBox* m_isExist = nullptr;
  wxCheckBox* m_alertMsg = nullptr;
  wxCheckBox* m_packaging = nullptr;
};

// "서버".
class CDlgSettingsTab_2 : public CDlgSettingsPage {
 public:
  CDlgSettingsTab_2(wxWindow* parent, AgentSettings* settings);
  wxCheckBox* EnableCheck() const { return m_enable; }
  wxTextCtrl* IpEdit() const { return m_ip; }
  wxTextCtrl* PortEdit() const { return m_port; }

 protected:
  void ReadControls() override;
  void ShowValues() override;

 private:
  ServerSettingsPage m_page;
  wxCheckBox* m_enable = nullptr;
  wxTextCtrl* m_ip = nullptr;
  wxTextCtrl* m_port = nullptr;
};

// "고급".
class CDlgSettingsTab_4 : public CDlgSettingsPage {
 public:
  CDlgSettingsTab_4(wxWindow* parent, AgentSettings* settings);
  wxCheckBox* DispCheck() const { return m_disp; }
  wxCheckBox* DetailCheck() const { return m_detail; }
  wxTextCtrl* DepthEdit() const { return m_depth; }
  wxSpinButton* DepthSpin() const { return m_spin; }

 protected:
  void ReadControls() override;
  void ShowValues() override;

 private:
  AdvancedSettingsPage m_page;
  wxCheckBox* m_disp = nullptr;
  wxCheckBox* m_detail = nullptr;
  wxTextCtrl* m_depth = nullptr;
  wxSpinButton* m_spin = nullptr;
};

class CDlgSettings : public wxDialog {
 public:
  static constexpr int kPageCount = 3;

  // settings: the process-wide record (not owned).
  CDlgSettings(wxWindow* parent, AgentSettings* settings);
  ~CDlgSettings() override;

  // The page shown first (0 "일반", 1 "서버", 2 "고급"); set before the modal run.
  int m_nFirstPage = 0;

  // "닫기": closes unless the shown page is changed and the answer keeps it open.
  void OnOK();
  void OnBnClickedResetAll();
  // Selects a tab as a click on it would (the shown page's question first); true when
  // the selection changed.
  bool SelectTab(int index);

  wxNotebook* Tabs() const { return m_tab; }
  CDlgSettingsPage* Page(int index) const { return m_pages[index]; }
  CDlgSettingsTab_1* GeneralPage() const { return m_tab1; }
  CDlgSettingsTab_2* ServerPage() const { return m_tab2; }
  CDlgSettingsTab_4* AdvancedPage() const { return m_tab4; }
  // Ends the modal run (a dialog shown modeless is hidden with that code).
  void Finish(int code);

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnTcnSelchangingTab(wxBookCtrlEvent& event);
  void OnTcnSelchangeTab(wxBookCtrlEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  wxRect Dlu(int x, int y, int w, int h) const;

  AgentSettings* m_pSettings;
  wxNotebook* m_tab = nullptr;
  CDlgSettingsTab_1* m_tab1 = nullptr;
  CDlgSettingsTab_2* m_tab2 = nullptr;
  CDlgSettingsTab_4* m_tab4 = nullptr;
  CDlgSettingsPage* m_pages[kPageCount] = {};
};

// Runs the settings dialog modally over the record, showing firstPage first.
void RunSettingsDialog(wxWindow* parent, AgentSettings& settings, int firstPage = 0);
