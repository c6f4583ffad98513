// The program dialog "프로그램 정보를 입력해 주세요.": the six texts of a program entered
// by hand into a per-PC or result document, optionally filled from an executable's
// version resource.
#pragma once

#include <functional>
#include <string>

#include "collector/shell/kvd/core/EntryRules.h"
#include "collector/shell/kvd/dialogs/ColorStatic.h"
#include "platform/wx/wxpch.h"

class CSwInputDlg : public wxDialog {
 public:
  explicit CSwInputDlg(wxWindow* parent = nullptr);

  // Runs the dialog modally: plat::IDOK or plat::IDCANCEL.
  int DoModal();

  // Out after OK: trimmed, none empty. Empty at construction.
  std::wstring m_strCompany, m_strExeFile, m_strRepresent, m_strOrigFile, m_strProduct, m_strVersion;

  // Asks for an executable (the system's open dialog by default); false when
  // cancelled. Tests replace it.
  std::function<bool(wxWindow* owner, std::wstring& path)> m_chooseExecutable;

  // The steps behind the buttons.
  void OnOK();
  void OnExeInfo();

 private:
  void OnButton(wxCommandEvent& event);
  void Refuse(const EntryCheck& check);
  wxTextCtrl* Edit(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }
  wxRect Dlu(int x, int y, int w, int h) const;
};
