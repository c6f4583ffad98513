// The modal choice of the documents of a document-font run ("한글 및 PDF 파일 폰트 검색"):
// one HWP or PDF file or a folder, the company, the user and the result-name part.
// On OK the texts are checked and written into the run record; an existing result
// file of that name is overwritten only when the user agrees.
#pragma once

#include <functional>
#include <string>

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class RunConfig;

// A read-only path text with a browse button beside it; the button asks onBrowse,
// which returns true with a new path.
class CEditBrowseCtrl : public wxPanel {
 public:
  CEditBrowseCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
  std::wstring GetPath() const { return m_text->GetValue().ToStdWstring(); }
  void SetPath(const std::wstring& path) { m_text->ChangeValue(wxString(path)); }
  // What the browse button does (as if clicked).
  void Browse();
  std::function<bool(const std::wstring& current, std::wstring& chosen)> onBrowse;

 private:
  wxTextCtrl* m_text;
};

class CDlgDocFont : public wxDialog {
 public:
  CDlgDocFont();

  // Set by the main dialog before ShowModal; not owned.
  RunConfig* m_pRunConfig = nullptr;
  // 0 one file, 1 a folder (the checked radio button, read on OK).
  int m_nPathKind = 0;

  // The filter of the file picker (wx form).
  static const wchar_t kFileFilter[];

  void OnOK();
  void OnCancel() {
    if (IsModal()) EndModal(wxID_CANCEL);
  }
  // The radio buttons' handlers.
  void SetFileMode();
  void SetFolderMode();
  // Reads and checks the texts; stores them in the run record when they are accepted.
  bool ValidateInput();

  CEditBrowseCtrl* FilePath() const { return m_filePath; }
  CEditBrowseCtrl* FolderPath() const { return m_folderPath; }
  wxStaticText* PathLabel() const { return m_pathLabel; }

 private:
  void OnInitDialog(wxInitDialogEvent& event);

  wxRadioButton* m_selectFile = nullptr;
  wxRadioButton* m_selectFolder = nullptr;
  wxStaticText* m_pathLabel = nullptr;
  CEditBrowseCtrl* m_filePath = nullptr;
  CEditBrowseCtrl* m_folderPath = nullptr;
  wxTextCtrl* m_computer = nullptr;
  wxTextCtrl* m_company = nullptr;
  wxTextCtrl* m_user = nullptr;
  wxTextCtrl* m_part = nullptr;
  wxSize m_initialSize;
};
