/*
 * Asks for the computer name, company, user name and kind of one PC. The init event loads the
 * public members into the controls when the dialog opens. Both OK and the copy button go through
 * ReadControls, which checks lengths, trims and writes the texts back. OnOK then checks for a
 * complete entry, stores it in the in/out members and ends the dialog, while OnCopyInfo stores it
 * in the separate copy members and leaves the dialog open.
 */
#include "collector/shell/kvd/dialogs/UserDlg.h"

#include "collector/shell/kvd/core/EntryDialogIds.h"
#include "platform/prompt.h"

using namespace res;

// Converts from dialog units, which follow the window's font; the constructor therefore sets the
// font before using it.
wxRect CUserDlg::Dlu(int x, int y, int w, int h) const {
  return wxRect(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
}

CUserDlg::CUserDlg(wxWindow* parent)
    : wxDialog(parent, IDD_USER_DLG, wxString(L"사용자정보 입력"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
  SetFont(wxFontInfo(9));  // the dialog font "굴림" 9 falls back to the system face here
  SetClientSize(ConvertDialogToPixels(wxSize(171, 119)));

  wxRect r = Dlu(7, 4, 157, 88);
  new wxStaticBox(this, wxID_ANY, wxString(L"사용자 정보"), r.GetPosition(), r.GetSize());
  auto label = [this](int id, const wchar_t* text, const wxRect& rc) {
    auto* l = new CColorStatic(this, id, wxString(text), rc.GetPosition(), rc.GetSize(), wxALIGN_RIGHT);
    l->UseEntryLook();
    return l;
  };
  auto edit = [this](int id, const wxRect& rc) {
    return new wxTextCtrl(this, id, wxString(), rc.GetPosition(), rc.GetSize());
  };
  // Label column from 12 to 66 units and edit column from 69 to 157, both inside the frame that
  // spans 7 to 164.
  const int lx = 12, lw = 54, ex = 69, ew = 88;
  m_labels[0] = label(IDC_USER_STATIC_COMPUTER, L"컴퓨터명 :", Dlu(lx, 20, lw, 9));
  m_computer = edit(IDC_USER_EDIT_COMPUTER, Dlu(ex, 18, ew, 13));
  m_labels[1] = label(IDC_USER_STATIC_COMPANY, L"회사(부서)명 :", Dlu(lx, 37, lw, 9));
  m_company = edit(IDC_USER_EDIT_COMPANY, Dlu(ex, 35, ew, 13));
  m_labels[2] = label(IDC_USER_STATIC_USER, L"사용자명 :", Dlu(lx, 54, lw, 9));
  m_user = edit(IDC_USER_EDIT_USER, Dlu(ex, 52, ew, 13));
  m_labels[3] = label(IDC_USER_STATIC_PCKIND, L"PC 종류 :", Dlu(lx, 72, lw, 9));
  r = Dlu(ex, 71, 44, 11);
  // wxRB_GROUP opens the group, and the radio buttons created after it without that style join it.
  // The hidden m_noKind belongs to it too, so choosing a visible kind switches it off.
  m_brand = new wxRadioButton(this, IDC_USER_RADIO_BRAND, wxString(L"브랜드 PC"), r.GetPosition(), r.GetSize(),
                              wxRB_GROUP);
  r = Dlu(ex + 46, 71, 42, 11);
  m_assembled = new wxRadioButton(this, IDC_USER_RADIO_ASSEMBLED, wxString(L"조립 PC"), r.GetPosition(), r.GetSize());
  // A radio group of the toolkit always has one button on: this hidden one stands for
  // "no kind chosen".
  m_noKind = new wxRadioButton(this, wxID_ANY, wxString());
  m_noKind->Hide();
  for (const FieldLimit& limit : UserEntryLimits())
    static_cast<wxTextCtrl*>(FindWindow(limit.id))->SetMaxLength(static_cast<unsigned long>(limit.maxUnits));

  r = Dlu(7, 99, 50, 14);
  new wxButton(this, IDC_USER_BTN_COPY, wxString(L"정보복사"), r.GetPosition(), r.GetSize());
  r = Dlu(60, 99, 50, 14);
  auto* ok = new wxButton(this, wxID_OK, wxString(L"확 인"), r.GetPosition(), r.GetSize());
  r = Dlu(114, 99, 50, 14);
  new wxButton(this, wxID_CANCEL, wxString(L"취 소"), r.GetPosition(), r.GetSize());
  ok->SetDefault();

  Bind(wxEVT_INIT_DIALOG, &CUserDlg::OnInitDialog, this);
  Bind(wxEVT_BUTTON, &CUserDlg::OnButton, this);
  CentreOnParent();
}

int CUserDlg::DoModal() { return ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL; }

// Runs at each opening. Clearing the flag keeps an earlier run's copy from counting as a new one;
// the other copy members keep their old values, so they mean something only while the flag is 1. A
// kind other than 0 or 1 selects the hidden button.
void CUserDlg::OnInitDialog(wxInitDialogEvent&) {
  m_nCopyFlag = 0;
  m_computer->ChangeValue(wxString(m_strComputerName));
  m_company->ChangeValue(wxString(m_strCompany));
  m_user->ChangeValue(wxString(m_strUserName));
  (m_nPcKind == 0 ? m_brand : m_nPcKind == 1 ? m_assembled : m_noKind)->SetValue(true);
  m_computer->SetFocus();
}

void CUserDlg::Refuse(const EntryCheck& check) {
  plat::Prompts().MessageBox(check.message, L"", plat::MB_OK);
  if (wxWindow* w = FindWindow(check.focusId)) w->SetFocus();
}

bool CUserDlg::ReadControls(UserEntry& entry) {
  const wxTextCtrl* edits[] = {m_computer, m_company, m_user};
  // Limits and edits are matched by index, so edits must follow the order of UserEntryLimits and
  // cover all its entries.
  const auto& limits = UserEntryLimits();
  for (std::size_t i = 0; i < limits.size(); ++i) {
    EntryCheck length = CheckFieldLength(limits[i].id, edits[i]->GetValue().ToStdWstring(), limits[i].maxUnits);
    if (!length.ok) {
      Refuse(length);
      return false;
    }
  }
  entry.computerName = m_computer->GetValue().ToStdWstring();
  entry.company = m_company->GetValue().ToStdWstring();
  entry.userName = m_user->GetValue().ToStdWstring();
  // Gives -1 while the hidden button is the one switched on.
  entry.pcKind = m_brand->GetValue() ? 0 : m_assembled->GetValue() ? 1 : -1;
  TrimUserEntry(entry);
  m_computer->ChangeValue(wxString(entry.computerName));
  m_company->ChangeValue(wxString(entry.company));
  m_user->ChangeValue(wxString(entry.userName));
  return true;
}

// The members change only after both checks have passed, so a refusal leaves the inputs intact.
void CUserDlg::OnOK() {
  UserEntry entry;
  if (!ReadControls(entry)) return;
  EntryCheck check = CheckUserEntry(entry);
  if (!check.ok) {
    Refuse(check);
    return;
  }
  m_nPcKind = entry.pcKind;
  m_strComputerName = entry.computerName;
  m_strCompany = entry.company;
  m_strUserName = entry.userName;
  EndModal(wxID_OK);
}

// Takes a snapshot without CheckUserEntry, so it may hold empty texts or the kind -1. A later
// press replaces it; one refused for length returns before the flag is touched and leaves the
// earlier copy.
void CUserDlg::OnCopyInfo() {
  UserEntry entry;
  if (!ReadControls(entry)) return;
  m_nCopyFlag = 1;
  m_nCopyPcKind = entry.pcKind;
  m_strCopyUserName = entry.userName;
  m_strCopyComputerName = entry.computerName;
  m_strCopyCompany = entry.company;
}

// OK is handled here without Skip, because the toolkit's handler would close the dialog even when
// OnOK refuses.
void CUserDlg::OnButton(wxCommandEvent& event) {
  switch (event.GetId()) {
    case wxID_OK: OnOK(); break;
    case IDC_USER_BTN_COPY: OnCopyInfo(); break;
    default: event.Skip(); break;
  }
}
