// The user-information dialog asked before every inspection run: company (department),
// user, kind of PC, the free part of the result-file name and the drives to inspect.
#pragma once

#include <memory>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "agent/app/dialogs/DialogLook.h"

class RunConfig;

class CDlgUserInfo : public wxDialog {
 public:
  explicit CDlgUserInfo(wxWindow* parent);

  // Set by the caller before the modal run; not owned.
  RunConfig* m_pRunConfig = nullptr;

  // The steps of opening and of OK.
  void FillDriveTree();
  void FillFields();
  // Reads and checks the entries; stores them in the run record when valid.
  bool Validate();
  // Whether the result file of the run record's name exists in CheckOut\KVD.
  bool ResultFileExists(std::wstring& fileName) const;
  void OnOK();
  // Ends the modal run with code (a dialog shown modeless is hidden with that code).
  void Finish(int code);

  wxCheckListBox* DriveTree() const { return m_tree; }
  wxTextCtrl* ComputerEdit() const { return m_computer; }
  wxTextCtrl* CompanyEdit() const { return m_company; }
  wxTextCtrl* UserEdit() const { return m_user; }
  wxTextCtrl* FilePartEdit() const { return m_filePart; }
  wxRadioButton* BrandRadio() const { return m_brand; }
  wxRadioButton* AssembledRadio() const { return m_assembled; }
  const TitleBandDrag& Drag() const { return *m_drag; }

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnButton(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);
  wxRect Dlu(int x, int y, int w, int h) const;

  wxCheckListBox* m_tree = nullptr;
  wxTextCtrl* m_computer = nullptr;
  wxTextCtrl* m_company = nullptr;
  wxTextCtrl* m_user = nullptr;
  wxTextCtrl* m_filePart = nullptr;
  wxRadioButton* m_brand = nullptr;
  wxRadioButton* m_assembled = nullptr;
  wxCheckBox* m_hiddenCheck = nullptr;  // kept hidden, never read
  int m_nPcKind = 0;
  wxBitmap m_background;
  std::unique_ptr<TitleBandDrag> m_drag;
};
