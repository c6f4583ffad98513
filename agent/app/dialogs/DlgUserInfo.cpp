/*
 * Builds a fixed layout in the constructor, fills it from m_pRunConfig when the dialog is
 * initialised, and writes the entries back to that record on OK. The caller therefore sets the
 * record between construction and showing; without one the drive list stays empty and OK does
 * nothing. OK works in a fixed order: drive ticks, then the text entries, then the question about
 * an existing result file, whose name is made from the entries just stored. A refusal at one of
 * these steps leaves the dialog open. OK, cancel and the close box all end in Finish.
 */
#include "agent/app/dialogs/DlgUserInfo.h"

#include <wx/button.h>
#include <wx/dcclient.h>

#include "agent/app/core/MainLogic.h"
#include "agent/app/core/UserInfoRules.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/RunConfig.h"
#include "agent/res/AgentResource.h"
#include "platform/file.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/wx/windowplace.h"

namespace {
constexpr const wchar_t* kCaption = L"사용자 정보";
}  // namespace

wxRect CDlgUserInfo::Dlu(int x, int y, int w, int h) const {
  return wxRect(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
}

CDlgUserInfo::CDlgUserInfo(wxWindow* parent)
    : wxDialog(parent, IDD_USER_INFO, kCaption, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE) {
  // Must precede the layout: dialog units are converted with the dialog's current font, so a later
  // change would leave the positions and sizes below scaled for another one.
  SetFont(wxFontInfo(9));
  SetBackgroundColour(*wxWHITE);
  SetClientSize(ConvertDialogToPixels(wxSize(314, 156)));

  auto label = [this](const wchar_t* text, const wxRect& r, int id = wxID_STATIC, long style = 0) {
    return new wxStaticText(this, id, text, r.GetPosition(), r.GetSize(), style);
  };
  label(L"점검할 드라이브", Dlu(8, 21, 110, 9));
  const wxRect treeRect = Dlu(8, 31, 110, 116);
  m_tree = new wxCheckListBox(this, IDC_TREE_DRIVES, treeRect.GetPosition(), treeRect.GetSize());

  const int lx = 128, ex = 186, ew = 120;
  label(L"컴퓨터명", Dlu(lx, 23, 56, 9));
  wxRect r = Dlu(ex, 21, ew, 12);
  m_computer = new wxTextCtrl(this, IDC_EDIT_COMPUTER, wxString(), r.GetPosition(), r.GetSize(), wxTE_READONLY);
  label(L"회사(부서)명", Dlu(lx, 39, 56, 9));
  r = Dlu(ex, 37, ew, 12);
  m_company = new wxTextCtrl(this, IDC_EDIT_COMPANY, wxString(), r.GetPosition(), r.GetSize());
  label(L"사용자명", Dlu(lx, 55, 56, 9));
  r = Dlu(ex, 53, ew, 12);
  m_user = new wxTextCtrl(this, IDC_EDIT_USER, wxString(), r.GetPosition(), r.GetSize());
  label(L"PC 구분", Dlu(lx, 71, 56, 9));
  r = Dlu(ex, 70, 56, 10);
  // wxRB_GROUP starts the group and the next button joins it, so choosing one clears the other.
  m_brand = new wxRadioButton(this, IDC_RADIO_BRAND_PC, L"브랜드PC", r.GetPosition(), r.GetSize(), wxRB_GROUP);
  r = Dlu(ex + 60, 70, 56, 10);
  m_assembled = new wxRadioButton(this, IDC_RADIO_ASSEMBLED_PC, L"조립PC", r.GetPosition(), r.GetSize());
  label(L"결과 파일명", Dlu(lx, 89, 56, 9));
  label(L"회사명_사용자명_", Dlu(lx, 106, 64, 9), IDC_STATIC_FILE_PREFIX);
  r = Dlu(lx + 66, 104, 86, 12);
  m_filePart = new wxTextCtrl(this, IDC_EDIT_FILE_PART, wxString(), r.GetPosition(), r.GetSize());
  label(L".KVD", Dlu(lx + 155, 106, 22, 9), IDC_STATIC_FILE_SUFFIX);
  r = Dlu(lx, 121, 120, 10);
  m_hiddenCheck = new wxCheckBox(this, IDC_CHECK_HIDDEN, wxString(), r.GetPosition(), r.GetSize());

  r = Dlu(196, 134, 52, 15);
  auto* ok = new wxButton(this, wxID_OK, L"확인", r.GetPosition(), r.GetSize());
  r = Dlu(254, 134, 52, 15);
  new wxButton(this, wxID_CANCEL, L"취소", r.GetPosition(), r.GetSize());
  ok->SetDefault();

  m_background = ComposeBackground(LoadImageBitmap(IDB_USERINFO_BACKGROUND), GetClientSize());
  m_drag = std::make_unique<TitleBandDrag>(this, Dlu(0, 0, 313, 14));

  Bind(wxEVT_INIT_DIALOG, &CDlgUserInfo::OnInitDialog, this);
  Bind(wxEVT_PAINT, &CDlgUserInfo::OnPaint, this);
  Bind(wxEVT_BUTTON, &CDlgUserInfo::OnButton, this);
  Bind(wxEVT_CLOSE_WINDOW, &CDlgUserInfo::OnClose, this);
  // The company and user edits report their changes; nothing listens.
  Bind(wxEVT_TEXT, [](wxCommandEvent&) {}, IDC_EDIT_COMPANY);
  Bind(wxEVT_TEXT, [](wxCommandEvent&) {}, IDC_EDIT_USER);
  CentreOnParent();
}

void CDlgUserInfo::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // The picture goes first and the frame over it; the transparent brush keeps DrawRectangle from
  // filling the picture in.
  if (m_background.IsOk()) dc.DrawBitmap(m_background, 0, 0);
  dc.SetPen(wxPen(wxColour(0x9a, 0xa5, 0xb1)));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
}

void CDlgUserInfo::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  m_hiddenCheck->Hide();
  FillDriveTree();
  FillFields();
  plat::KeepInsideWorkArea(this);
  // The computer name is only shown: typing starts in the company.
  m_company->SetFocus();
  // Repeated after the current event is handled, so that focus moved during the rest of the
  // opening does not stay elsewhere.
  CallAfter([this] { m_company->SetFocus(); });
}

void CDlgUserInfo::FillDriveTree() {
  m_tree->Clear();
  if (!m_pRunConfig) return;
  DriveMap drives;
  m_pRunConfig->CopyDriveMap(drives);
  for (const auto& [letter, drive] : drives) {
    const unsigned index = m_tree->Append(wxString(DriveItemText(drive)));
    // The client data holds the drive letter itself as a number, not a pointer, so there is
    // nothing to free; OnOK casts it back to find the drive in the record.
    m_tree->SetClientData(index, reinterpret_cast<void*>(static_cast<std::intptr_t>(letter)));
  }
  if (!drives.empty()) {
    // Rows are appended in map order, so row 0 is drives.begin(). With C and D listed, C starts
    // ticked and is marked selected in the record as well.
    m_tree->Check(0, true);
    m_pRunConfig->m_drives[drives.begin()->first].selected = 1;
  }
}

void CDlgUserInfo::FillFields() {
  if (!m_pRunConfig) return;
  // Only 1 picks the assembled button; any other value falls to brand, and Validate later stores 0
  // for it.
  m_nPcKind = m_pRunConfig->m_nPcKind;
  (m_nPcKind == 1 ? m_assembled : m_brand)->SetValue(true);
  m_computer->ChangeValue(wxString(m_pRunConfig->m_strComputerName));
  m_company->ChangeValue(wxString(m_pRunConfig->m_strCompany));
  m_user->ChangeValue(wxString(m_pRunConfig->m_strUserName));
  m_filePart->ChangeValue(wxString(FormatDateCompact()));
}

// Expects a run record, which OnOK has tested before calling. The record's texts and PC kind
// change only if the whole check passes; otherwise the message is shown and focus goes to the
// field the check names.
bool CDlgUserInfo::Validate() {
  m_nPcKind = m_assembled->GetValue() ? 1 : 0;
  const UserInfoCheck check = CheckUserInfo(m_company->GetValue().ToStdWstring(), m_user->GetValue().ToStdWstring(),
                                            m_filePart->GetValue().ToStdWstring());
  if (!check.ok) {
    plat::Prompts().MessageBox(check.message, L"", plat::MB_OK);
    switch (check.focus) {
      case UserInfoField::kCompany: m_company->SetFocus(); break;
      case UserInfoField::kUser: m_user->SetFocus(); break;
      case UserInfoField::kFilePart: m_filePart->SetFocus(); break;
      case UserInfoField::kNone: break;
    }
    return false;
  }
  m_pRunConfig->SetCompany(check.company);
  m_pRunConfig->SetUser(check.user);
  m_pRunConfig->m_nPcKind = m_nPcKind;
  m_pRunConfig->SetFileName(check.filePart);
  return true;
}

// Call after Validate, since the name comes from the record and not from the controls. fileName is
// filled whether or not the file exists, and OnOK shows it in its question.
bool CDlgUserInfo::ResultFileExists(std::wstring& fileName) const {
  fileName = ResultFileName(m_pRunConfig->m_strCompany, m_pRunConfig->m_strUserName, m_pRunConfig->m_strFileNamePart);
  return plat::FileExists(plat::Format(L"%s\\%s\\%s\\%s", g_strProgramFolder, L"CheckOut", L"KVD", fileName));
}

void CDlgUserInfo::OnOK() {
  if (!m_pRunConfig) return;
  if (m_tree->GetCount() == 0) {
    plat::Prompts().MessageBox(L"드라이브 정보를 확인하세요.", L"", plat::MB_OK);
    return;
  }
  bool any = false;
  // Unticked rows are written too, which clears the mark FillDriveTree put on the first drive: C
  // unticked and D ticked gives C 0, D 1. A letter missing from the record is passed over, not
  // added.
  for (unsigned i = 0; i < m_tree->GetCount(); ++i) {
    const char letter = static_cast<char>(reinterpret_cast<std::intptr_t>(m_tree->GetClientData(i)));
    const int checked = m_tree->IsChecked(i) ? 1 : 0;
    auto it = m_pRunConfig->m_drives.find(letter);
    if (it != m_pRunConfig->m_drives.end()) it->second.selected = checked;
    any = any || checked;
  }
  if (!any) {
    plat::Prompts().MessageBox(L"점검할 드라이브를 선택하세요.", L"", plat::MB_OK);
    return;
  }
  if (!Validate()) return;
  std::wstring name;
  if (ResultFileExists(name)) {
    const int answer =
        plat::Prompts().MessageBox(plat::Format(L"KVD 파일이 이미 존재합니다. 덮어쓰시겠습니까?\n\n파일명: %s", name),
                                   L"", plat::MB_YESNO | plat::MB_ICONQUESTION);
    // Anything but yes returns to the form with the entries intact, so another file name part can
    // be typed.
    if (answer != plat::IDYES) return;
  }
  Finish(wxID_OK);
}

// EndModal is valid only during a modal run, hence the second branch.
void CDlgUserInfo::Finish(int code) {
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

// Not skipping the event for OK and cancel keeps wxDialog's own handling of these buttons from
// running as well.
void CDlgUserInfo::OnButton(wxCommandEvent& event) {
  if (event.GetId() == wxID_OK) {
    OnOK();
  } else if (event.GetId() == wxID_CANCEL) {
    Finish(wxID_CANCEL);
  } else {
    event.Skip();
  }
}

void CDlgUserInfo::OnClose(wxCloseEvent&) { Finish(wxID_CANCEL); }
