/*
 * Collects the six texts that describe a program, typed by hand or read from an executable. The
 * constructor builds the controls; after that the edits hold the working state, and OnExeInfo
 * writes to them alone. OnOK checks the lengths, trims, checks the contents and only then copies
 * the texts to the public members and ends the dialog. SwEntryLimits supplies both the typing
 * limits and the lengths tested on OK, so the two agree.
 */
#include "collector/shell/kvd/dialogs/SwInputDlg.h"

#include "collector/shell/kvd/core/EntryDialogIds.h"
#include "platform/prompt.h"

using namespace res;

namespace {

// The default for m_chooseExecutable. On cancel it returns false and leaves path as it was.
bool ChooseExecutable(wxWindow* owner, std::wstring& path) {
  wxFileDialog dialog(owner, wxString(), wxString(), wxString(), wxString(L"실행 파일(*.exe)|*.exe;*.EXE"),
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath().ToStdWstring();
  return true;
}

}  // namespace

// Converts a rectangle from dialog units to pixels. The units depend on the window's font, so the
// constructor sets the font before its first call.
wxRect CSwInputDlg::Dlu(int x, int y, int w, int h) const {
  return wxRect(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
}

CSwInputDlg::CSwInputDlg(wxWindow* parent)
    : wxDialog(parent, IDD_SW_INPUT_DLG, wxString(L"프로그램 정보를 입력해 주세요."), wxDefaultPosition,
               wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_chooseExecutable(ChooseExecutable) {
  SetFont(wxFontInfo(9));  // the dialog font "굴림" 9 falls back to the system face here
  SetClientSize(ConvertDialogToPixels(wxSize(295, 99)));

  wxRect r = Dlu(7, 4, 281, 69);
  new wxStaticBox(this, wxID_ANY, wxString(L"모든 항목은 필수 입력입니다"), r.GetPosition(), r.GetSize());
  struct Field {
    int labelId, editId;
    const wchar_t* text;
    int x, y;
  };
  // Two columns of three: label 60 units, edit beside it.
  const Field fields[] = {
      {IDC_SW_STATIC_REPRESENT, IDC_SW_EDIT_REPRESENT, L"대표프로그램명 : ", 12, 18},
      {IDC_SW_STATIC_PRODUCT, IDC_SW_EDIT_PRODUCT, L"프로그램명 : ", 150, 18},
      {IDC_SW_STATIC_COMPANY, IDC_SW_EDIT_COMPANY, L"저작권사명 : ", 12, 35},
      {IDC_SW_STATIC_VERSION, IDC_SW_EDIT_VERSION, L"버 전 : ", 150, 35},
      {IDC_SW_STATIC_EXEFILE, IDC_SW_EDIT_EXEFILE, L"실행파일명 : ", 12, 52},
      {IDC_SW_STATIC_ORIGFILE, IDC_SW_EDIT_ORIGFILE, L"원본파일명 : ", 150, 52},
  };
  // In the left column the label covers units 12 to 72 and the edit 74 to 142; in the right one
  // 150 to 210 and 212 to 280, inside the frame that ends at 288. The label sits 2 units lower to
  // line up with the text in the edit.
  for (const Field& f : fields) {
    r = Dlu(f.x, f.y + 2, 60, 9);
    auto* label = new CColorStatic(this, f.labelId, wxString(f.text), r.GetPosition(), r.GetSize(), wxALIGN_RIGHT);
    label->UseEntryLook();
    r = Dlu(f.x + 62, f.y, 68, 13);
    new wxTextCtrl(this, f.editId, wxString(), r.GetPosition(), r.GetSize());
  }
  // Needs the edits to exist already, as Edit returns what FindWindow finds without a test.
  for (const FieldLimit& limit : SwEntryLimits()) Edit(limit.id)->SetMaxLength(static_cast<unsigned long>(limit.maxUnits));

  r = Dlu(7, 79, 60, 14);
  new wxButton(this, IDC_SW_BTN_EXEINFO, wxString(L"실행파일정보"), r.GetPosition(), r.GetSize());
  r = Dlu(184, 79, 50, 14);
  auto* ok = new wxButton(this, wxID_OK, wxString(L"확 인"), r.GetPosition(), r.GetSize());
  r = Dlu(238, 79, 50, 14);
  new wxButton(this, wxID_CANCEL, wxString(L"취 소"), r.GetPosition(), r.GetSize());
  ok->SetDefault();

  Bind(wxEVT_BUTTON, &CSwInputDlg::OnButton, this);
  CentreOnParent();
}

int CSwInputDlg::DoModal() { return ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL; }

// The focus is set after the message has closed, so the user lands in the field to correct.
void CSwInputDlg::Refuse(const EntryCheck& check) {
  plat::Prompts().MessageBox(check.message, L"", plat::MB_OK);
  if (wxWindow* w = FindWindow(check.focusId)) w->SetFocus();
}

void CSwInputDlg::OnOK() {
  // A text longer than its field (one filled from a version resource can be) is
  // refused first, with the focus on it.
  for (const FieldLimit& limit : SwEntryLimits()) {
    // The text is tested before TrimSwEntry runs, so it still has its surrounding blanks here.
    EntryCheck length = CheckFieldLength(limit.id, Edit(limit.id)->GetValue().ToStdWstring(), limit.maxUnits);
    if (!length.ok) {
      Refuse(length);
      return;
    }
  }
  SwEntry e;
  e.company = Edit(IDC_SW_EDIT_COMPANY)->GetValue().ToStdWstring();
  e.exeFile = Edit(IDC_SW_EDIT_EXEFILE)->GetValue().ToStdWstring();
  e.represent = Edit(IDC_SW_EDIT_REPRESENT)->GetValue().ToStdWstring();
  e.origFile = Edit(IDC_SW_EDIT_ORIGFILE)->GetValue().ToStdWstring();
  e.product = Edit(IDC_SW_EDIT_PRODUCT)->GetValue().ToStdWstring();
  e.version = Edit(IDC_SW_EDIT_VERSION)->GetValue().ToStdWstring();
  TrimSwEntry(e);
  // The trimmed texts go back into the edits before the content check, so even after a refusal the
  // user sees what was tested.
  Edit(IDC_SW_EDIT_COMPANY)->ChangeValue(wxString(e.company));
  Edit(IDC_SW_EDIT_EXEFILE)->ChangeValue(wxString(e.exeFile));
  Edit(IDC_SW_EDIT_REPRESENT)->ChangeValue(wxString(e.represent));
  Edit(IDC_SW_EDIT_ORIGFILE)->ChangeValue(wxString(e.origFile));
  Edit(IDC_SW_EDIT_PRODUCT)->ChangeValue(wxString(e.product));
  Edit(IDC_SW_EDIT_VERSION)->ChangeValue(wxString(e.version));
  EntryCheck check = CheckSwEntry(e);
  if (!check.ok) {
    Refuse(check);
    return;
  }
  // Reached after both checks have passed; a refused or cancelled dialog leaves the members
  // unchanged.
  m_strCompany = e.company;
  m_strExeFile = e.exeFile;
  m_strRepresent = e.represent;
  m_strOrigFile = e.origFile;
  m_strProduct = e.product;
  m_strVersion = e.version;
  EndModal(wxID_OK);
}

void CSwInputDlg::OnExeInfo() {
  std::wstring path;
  // Calling an empty std::function would throw, so it is tested first.
  if (!m_chooseExecutable || !m_chooseExecutable(this, path)) return;
  SwEntry e;
  // Nothing has been written yet at this point, so an unreadable executable leaves the typed texts
  // in place.
  if (!SwEntryFromExecutable(path, e)) return;
  // Straight into the edits, whole: an edit whose typing limit the text exceeds loses
  // that limit (the toolkit would cut the text), and OK refuses the text until it is
  // shortened.
  auto put = [this](int id, const std::wstring& text) {
    for (const FieldLimit& limit : SwEntryLimits()) {
      // A length of 0 removes the limit: a name of 40 characters for a field of 30 is then shown
      // in full.
      if (limit.id == id && text.size() > limit.maxUnits) Edit(id)->SetMaxLength(0);
    }
    Edit(id)->ChangeValue(wxString(text));
  };
  // Empty texts are put as well, so a value missing from the executable clears what was typed in
  // that field.
  put(IDC_SW_EDIT_REPRESENT, e.represent);
  put(IDC_SW_EDIT_COMPANY, e.company);
  put(IDC_SW_EDIT_EXEFILE, e.exeFile);
  put(IDC_SW_EDIT_PRODUCT, e.product);
  put(IDC_SW_EDIT_VERSION, e.version);
  put(IDC_SW_EDIT_ORIGFILE, e.origFile);
}

// OK goes to OnOK alone, since skipping it would let the toolkit close the dialog unchecked;
// Cancel takes the toolkit's path.
void CSwInputDlg::OnButton(wxCommandEvent& event) {
  switch (event.GetId()) {
    case wxID_OK: OnOK(); break;
    case IDC_SW_BTN_EXEINFO: OnExeInfo(); break;
    default: event.Skip(); break;
  }
}
