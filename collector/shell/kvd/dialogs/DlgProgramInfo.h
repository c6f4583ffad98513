// The program information dialog "SW 정보 수정": corrects the install date, executable
// file name and file path of one installed program or of several installations at
// once. The caller sets the inputs, runs it, and on OK writes the texts back itself.
#pragma once

#include <memory>
#include <string>

#include "collector/shell/kvd/core/ProgramInfoRules.h"
#include "platform/wx/wxpch.h"

class CDlgProgramInfo : public wxDialog {
 public:
  explicit CDlgProgramInfo(wxWindow* parent = nullptr);

  // Runs the dialog modally: plat::IDOK or plat::IDCANCEL.
  int DoModal();

  bool m_bInitialRectSet = false;
  wxRect m_rcInitial;
  std::wstring m_strOrigInstallDate, m_strOrigExeFile, m_strOrigPath;
  // Out: the check boxes of several items, and whether each field changed.
  int m_bApplyInstallDate = 0, m_bApplyExeFile = 0, m_bApplyPath = 0;
  int m_bInstallDateChanged = 0, m_bExeFileChanged = 0, m_bPathChanged = 0;
  // In: what is shown.
  std::wstring m_strGubun, m_strDbId, m_strCompany, m_strProduct, m_strSwType;
  // In, and out after OK (trimmed).
  std::wstring m_strInstallDate, m_strExeFile, m_strPath;
  std::wstring m_strEtc;  // "OS" (any case): only the install date can change
  int m_nItemCount = 1;

  // The steps behind the buttons.
  void OnOK();
  void OnLoadPackageExe();

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnButton(wxCommandEvent& event);
  void OnFieldText(wxCommandEvent& event);
  void OnApplyCheck(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);
  // Positions the controls for the client width (the dialog grows only wider).
  void PlaceControls();
  void UpdateOk();
  void StoreFlags();
  wxTextCtrl* Edit(int id) const { return static_cast<wxTextCtrl*>(FindWindow(id)); }

  std::unique_ptr<ProgramInfoChanges> m_changes;
};
