/*
 * Builds the dialog in which the user picks a PDF or HWP file or a folder and names the result
 * file, along with the path box and browse button it uses. Two path boxes share one place, and the
 * radio buttons decide which is shown and read. On OK the input is checked, the accepted values
 * are stored in the run configuration, and an existing result file is asked about before the
 * dialog closes. The configuration pointer must be set before the dialog is shown: the fields are
 * filled from it, and without it OK never closes the dialog.
 */
#include "agent/docfonts/wx/DlgDocFont.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "agent/docfonts/DocFontChoice.h"
#include "agent/docfonts/wx/DocFontDialogIds.h"
#include "agent/docfonts/wx/DocPathChooser.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/RunConfig.h"
#include "platform/prompt.h"

// GTK matches filter patterns case-sensitively; Windows does not.
const wchar_t CDlgDocFont::kFileFilter[] = L"PDF 문서(*.pdf)|*.pdf;*.PDF|HWP 문서(*.hwp)|*.hwp;*.HWP";

CEditBrowseCtrl::CEditBrowseCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size) {
  SetBackgroundColour(*wxWHITE);
  // Read-only, so the path cannot be typed and changes only through SetPath, which Browse calls.
  m_text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  auto* button = new wxButton(this, wxID_ANY, wxString(L"..."), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); });
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(m_text, 1, wxEXPAND);
  sizer->Add(button, 0, wxEXPAND);
  SetSizer(sizer);
  Layout();
}

// A chooser that returns false leaves the earlier path in place, and without a handler the button
// does nothing.
void CEditBrowseCtrl::Browse() {
  std::wstring chosen;
  if (onBrowse && onBrowse(GetPath(), chosen)) SetPath(chosen);
}

CDlgDocFont::CDlgDocFont() {
  Create(nullptr, IDD_DOC_FONT, wxString(L"한글 및 PDF 파일 폰트 검색"), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
  SetBackgroundColour(*wxWHITE);
  // Positions are in dialog units, which scale with the dialog's font, so the window must have
  // been created first. With average characters of 8 by 16 pixels, du(80, 34) is 80 * 8 / 4 = 160
  // across and 34 * 16 / 8 = 68 down.
  auto du = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto dus = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };

  new wxStaticBox(this, wxID_ANY, wxString(), du(7, 4), dus(295, 140));
  // wxRB_GROUP starts the group that the folder button, created next without it, joins; this makes
  // the two exclude each other.
  m_selectFile = new wxRadioButton(this, IDC_DOC_SELECT_FILE, wxString(L"파일 선택"), du(18, 16), dus(60, 10),
                                   wxRB_GROUP);
  m_selectFolder = new wxRadioButton(this, IDC_DOC_SELECT_FOLDER, wxString(L"폴더 선택"), du(84, 16), dus(60, 10));
  m_pathLabel = new wxStaticText(this, IDC_DOC_PATH_LABEL, wxString(L"파일 경로 :"), du(18, 36), dus(58, 10));
  m_filePath = new CEditBrowseCtrl(this, IDC_DOC_FILE_PATH, du(80, 34), dus(212, 14));
  // Lies exactly over the file box, so one of the two must always be hidden.
  m_folderPath = new CEditBrowseCtrl(this, IDC_DOC_FOLDER_PATH, du(80, 34), dus(212, 14));
  new wxStaticText(this, wxID_ANY, wxString(L"컴퓨터명 :"), du(18, 58), dus(58, 10));
  m_computer = new wxTextCtrl(this, IDC_DOC_COMPUTER, wxString(), du(80, 56), dus(212, 14), wxTE_READONLY);
  new wxStaticText(this, wxID_ANY, wxString(L"회사(부서)명 :"), du(18, 78), dus(58, 10));
  m_company = new wxTextCtrl(this, IDC_DOC_COMPANY, wxString(), du(80, 76), dus(212, 14));
  new wxStaticText(this, wxID_ANY, wxString(L"사용자명 :"), du(18, 98), dus(58, 10));
  m_user = new wxTextCtrl(this, IDC_DOC_USER, wxString(), du(80, 96), dus(212, 14));
  new wxStaticText(this, wxID_ANY, wxString(L"결과 파일명 :"), du(18, 118), dus(58, 10));
  new wxStaticText(this, wxID_ANY, wxString(L"<회사명>_<사용자명>_"), du(80, 118), dus(88, 10));
  m_part = new wxTextCtrl(this, IDC_DOC_NAME_PART, wxString(), du(170, 116), dus(100, 14));
  new wxStaticText(this, wxID_ANY, wxString(L".kvd"), du(274, 118), dus(20, 10));
  auto* ok = new wxButton(this, wxID_OK, wxString(L"확인"), du(198, 151), dus(50, 14));
  ok->SetDefault();
  new wxButton(this, wxID_CANCEL, wxString(L"취소"), du(252, 151), dus(50, 14));
  SetClientSize(dus(309, 172));
  SetEscapeId(wxID_CANCEL);

  // The chooser is looked up at each click and not kept, so one installed after the dialog was
  // built is still used.
  m_filePath->onBrowse = [this](const std::wstring& current, std::wstring& chosen) {
    return DocPathChoosers().ChooseFile(this, kFileFilter, current, chosen);
  };
  m_folderPath->onBrowse = [this](const std::wstring& current, std::wstring& chosen) {
    return DocPathChoosers().ChooseFolder(this, current, chosen);
  };

  Bind(wxEVT_INIT_DIALOG, &CDlgDocFont::OnInitDialog, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetFileMode(); }, IDC_DOC_SELECT_FILE);
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetFolderMode(); }, IDC_DOC_SELECT_FOLDER);
}

void CDlgDocFont::OnInitDialog(wxInitDialogEvent& event) {
  // Skipping the event lets the base class do its own initialisation as well.
  event.Skip();
  m_selectFile->SetValue(true);
  // Called by hand because SetValue sends no radio event.
  SetFileMode();
  if (m_pRunConfig) {
    m_computer->ChangeValue(wxString(m_pRunConfig->m_strComputerName));
    m_company->ChangeValue(wxString(m_pRunConfig->m_strCompany));
    m_user->ChangeValue(wxString(m_pRunConfig->m_strUserName));
  }
  m_part->ChangeValue(wxString(FormatDateCompact()));
  m_initialSize = GetSize();
  // It can be widened but not shrunk, and its height is fixed.
  SetSizeHints(m_initialSize, wxSize(-1, m_initialSize.y));
}

// Only visibility and label change. A path already chosen in the box being hidden stays there and
// is back when the user switches again.
void CDlgDocFont::SetFileMode() {
  m_pathLabel->SetLabel(wxString(L"파일 경로 :"));
  m_folderPath->Hide();
  m_filePath->Show();
}

void CDlgDocFont::SetFolderMode() {
  m_pathLabel->SetLabel(wxString(L"폴더 경로 :"));
  m_filePath->Hide();
  m_folderPath->Show();
}

// Reads the path from the box that belongs to the selected mode and ignores the other. If the
// check fails, its message is shown, the focus goes to the company, user or name field at fault,
// and nothing is stored.
bool CDlgDocFont::ValidateInput() {
  m_nPathKind = m_selectFolder->GetValue() ? 1 : 0;
  DocChoiceInput input;
  input.pathKind = m_nPathKind;
  input.path = (m_nPathKind == 0 ? m_filePath : m_folderPath)->GetPath();
  input.company = m_company->GetValue().ToStdWstring();
  input.user = m_user->GetValue().ToStdWstring();
  input.part = m_part->GetValue().ToStdWstring();
  const DocChoiceCheck check = CheckDocChoice(input);
  if (!check.ok) {
    plat::Prompts().MessageBox(check.message, L"", plat::MB_OK);
    switch (check.focus) {
      case DocChoiceField::Company: m_company->SetFocus(); break;
      case DocChoiceField::User: m_user->SetFocus(); break;
      case DocChoiceField::Part: m_part->SetFocus(); break;
      default: break;
    }
    return false;
  }
  // Stores the values returned by the check, not the raw input: a company typed with blanks around
  // it is stored without them.
  if (m_pRunConfig) StoreDocChoice(check.accepted, *m_pRunConfig);
  return true;
}

// The choice has to be stored first, since the result file is looked up from the configuration.
// Answering no therefore leaves the dialog open with the values already stored; the next accepted
// OK replaces them.
void CDlgDocFont::OnOK() {
  if (!ValidateInput() || !m_pRunConfig) return;
  std::wstring name;
  bool exists = false;
  ResultFileExists(*m_pRunConfig, name, exists);
  if (exists && plat::Prompts().MessageBox(OverwriteQuestionText(name), L"", plat::MB_YESNO | plat::MB_ICONQUESTION) !=
                    plat::IDYES)
    return;
  // EndModal is valid only while the dialog is running modally, hence the test.
  if (IsModal()) EndModal(wxID_OK);
}
