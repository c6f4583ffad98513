// The about box (the agent's version and the date of the last key-file update) and
// the notice of the open-source libraries the program uses.
#pragma once

#include <wx/dialog.h>
#include <wx/stattext.h>

class AgentSettings;

class CAboutDlg : public wxDialog {
 public:
  // settings: the process-wide record, read at opening (not owned).
  CAboutDlg(wxWindow* parent, const AgentSettings* settings);

  void OnInitDialog();
  // "오픈 소스 라이선스": the notice, modally.
  void OnBnClickedOpenSourceLicense();

  wxStaticText* VersionText() const { return m_version; }
  wxStaticText* UpdateDateText() const { return m_updateDate; }

 private:
  const AgentSettings* m_pSettings;
  wxStaticText* m_version = nullptr;
  wxStaticText* m_updateDate = nullptr;
};

class wxTextCtrl;

class CDlgOpenSourceLicense : public wxDialog {
 public:
  explicit CDlgOpenSourceLicense(wxWindow* parent);
  // The full licence texts shown under the list.
  wxTextCtrl* LicenceTextBox() const { return m_texts; }

 private:
  wxTextCtrl* m_texts = nullptr;
};

// Runs the about box modally.
void RunAboutDialog(wxWindow* parent, const AgentSettings& settings);
