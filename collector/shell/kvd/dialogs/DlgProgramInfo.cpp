/*
 * Lets the user correct the install date, executable name and path of one or several programs in a
 * modal dialog. The constructor creates and places the controls; the init event, which ShowModal
 * raises, fills them from the public members and creates the tracker m_changes, so the inputs must
 * be set before DoModal. Text and check box events feed the tracker, and UpdateOk then copies its
 * state into the public flags and switches the OK button. OnOK trims and checks the texts and asks
 * for confirmation before it writes them to the members and ends the dialog.
 */
#include "collector/shell/kvd/dialogs/DlgProgramInfo.h"

#include "collector/data/KeyFileStore.h"
#include "collector/shell/kvd/core/EntryDialogIds.h"
#include "platform/prompt.h"
#include "platform/text.h"

using namespace res;

namespace {

// Dialog units: the layout at the initial width.
constexpr int kWidth = 250, kHeight = 160, kMargin = 7, kFieldX = 52, kCheckW = 10;
// Runs in parallel with kRows: PlaceControls takes the position of row i from here, so a row added
// to one table needs an entry in the other.
constexpr int kRowY[] = {7, 23, 39, 55, 71, 87, 103};  // rows of the seven fields

// A nonzero checkId also marks the row as editable: the constructor makes the other rows
// read-only, and PlaceControls leaves room for a box in the editable ones alone.
struct Row {
  int editId;
  const wchar_t* label;
  int checkId;  // 0: no check box
};
const Row kRows[] = {
    {IDC_PI_EDIT_GUBUN, L"구분 :", 0},          {IDC_PI_EDIT_COMPANY, L"저작권사 :", 0},
    {IDC_PI_EDIT_PRODUCT, L"제품명 :", 0},      {IDC_PI_EDIT_SWTYPE, L"제품유형 :", 0},
    {IDC_PI_EDIT_INSTALL_DATE, L"설치일 :", IDC_PI_CHECK_INSTALL_DATE},
    {IDC_PI_EDIT_EXE_FILE, L"파일명 :", IDC_PI_CHECK_EXE_FILE},
    {IDC_PI_EDIT_PATH, L"파일경로 :", IDC_PI_CHECK_PATH},
};

// The position in this table is cast to ProgramField, so the order has to match that enum. kChecks
// must keep the same order, because OnApplyCheck finds an index there and uses it here.
const int kEditable[kProgramFieldCount] = {IDC_PI_EDIT_INSTALL_DATE, IDC_PI_EDIT_EXE_FILE, IDC_PI_EDIT_PATH};
const int kChecks[kProgramFieldCount] = {IDC_PI_CHECK_INSTALL_DATE, IDC_PI_CHECK_EXE_FILE, IDC_PI_CHECK_PATH};

// Gives the position of id in the table, or -1 when it is not there; callers test for the negative
// value before casting to ProgramField.
int FieldOf(int id, const int (&ids)[kProgramFieldCount]) {
  for (int f = 0; f < kProgramFieldCount; ++f)
    if (ids[f] == id) return f;
  return -1;
}

}  // namespace

CDlgProgramInfo::CDlgProgramInfo(wxWindow* parent)
    : wxDialog(parent, IDD_PROGRAM_INFO, wxString(L"SW 정보 수정"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
  SetFont(wxFontInfo(9));
  // Dialog units are measured from the window's font, so SetFont has to come before this
  // conversion.
  SetClientSize(ConvertDialogToPixels(wxSize(kWidth, kHeight)));
  // Creation order matters twice: PlaceControls matches labels to rows by it, and the Tab key
  // follows it.
  for (const Row& row : kRows) {
    new wxStaticText(this, wxID_ANY, wxString(row.label), wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    const bool editable = row.checkId != 0;
    new wxTextCtrl(this, row.editId, wxString(), wxDefaultPosition, wxDefaultSize, editable ? 0 : wxTE_READONLY);
    if (editable) new wxCheckBox(this, row.checkId, wxString());
  }
  new wxStaticText(this, IDC_PI_STATIC_ID, wxString(L"ID :"));
  new wxTextCtrl(this, IDC_PI_EDIT_ID, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
  new wxButton(this, IDC_PI_BTN_PACKAGE_EXE, wxString(L"패키지 실행 파일 불러오기..."));
  auto* ok = new wxButton(this, wxID_OK, wxString(L"확인"));
  new wxButton(this, wxID_CANCEL, wxString(L"취소"));
  ok->SetDefault();
  PlaceControls();

  Bind(wxEVT_INIT_DIALOG, &CDlgProgramInfo::OnInitDialog, this);
  Bind(wxEVT_BUTTON, &CDlgProgramInfo::OnButton, this);
  // Bound after the controls exist, since PlaceControls uses the results of FindWindow without a
  // null test and a size event handled earlier would reach missing children.
  Bind(wxEVT_SIZE, &CDlgProgramInfo::OnSize, this);
  for (int id : kEditable) Bind(wxEVT_TEXT, &CDlgProgramInfo::OnFieldText, this, id);
  for (int id : kChecks) Bind(wxEVT_CHECKBOX, &CDlgProgramInfo::OnApplyCheck, this, id);
  CentreOnParent();
}

int CDlgProgramInfo::DoModal() { return ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL; }

// Recomputes the whole layout from the current client size, so it serves both the first placement
// and each resize. Labels carry no id of their own and are found by walking the children in
// creation order.
void CDlgProgramInfo::PlaceControls() {
  auto dlu = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  const int width = GetClientSize().x;
  const int margin = dlu(kMargin, 0).x, fieldX = dlu(kFieldX, 0).x, checkW = dlu(kCheckW, 0).x;
  const int rowH = dlu(0, 12).y, gap = dlu(3, 0).x;
  wxWindowList children = GetChildren();
  // Labels are the static texts created just before each edit, in row order.
  std::size_t i = 0;
  for (wxWindow* child : children) {
    auto* label = dynamic_cast<wxStaticText*>(child);
    // The ID label is passed over without advancing i; counting it would shift the match between
    // labels and rows.
    if (!label || label->GetId() == IDC_PI_STATIC_ID || i >= std::size(kRows)) continue;
    const int y = dlu(0, kRowY[i]).y;
    label->SetSize(margin, y + dlu(0, 2).y, fieldX - margin - gap, dlu(0, 9).y);
    const bool editable = kRows[i].checkId != 0;
    // In dialog units at the initial width of 250, an editable field ends at 250 - 7 - (10 + 3) =
    // 230 and is 178 wide, while a read-only one ends at 243 and is 191 wide.
    const int editRight = width - margin - (editable ? checkW + gap : 0);
    FindWindow(kRows[i].editId)->SetSize(fieldX, y, editRight - fieldX, rowH);
    if (editable) FindWindow(kRows[i].checkId)->SetSize(width - margin - checkW, y + dlu(0, 1).y, checkW, dlu(0, 10).y);
    ++i;
  }
  // The hidden ID pair sits on the kind row's right.
  FindWindow(IDC_PI_STATIC_ID)->SetSize(width - margin - dlu(80, 0).x, dlu(0, kRowY[0] + 2).y, dlu(16, 0).x, dlu(0, 9).y);
  FindWindow(IDC_PI_EDIT_ID)->SetSize(width - margin - dlu(60, 0).x, dlu(0, kRowY[0]).y, dlu(60, 0).x, rowH);
  const wxSize button = ConvertDialogToPixels(wxSize(50, 14));
  FindWindow(IDC_PI_BTN_PACKAGE_EXE)->SetSize(fieldX, dlu(0, 120).y, dlu(120, 0).x, button.y);
  // Measured from the bottom edge: at the initial height, 160 - 7 - 14 puts the buttons at 139
  // units.
  const int buttonsY = GetClientSize().y - margin - button.y;
  FindWindow(wxID_CANCEL)->SetSize(width - margin - button.x, buttonsY, button.x, button.y);
  FindWindow(wxID_OK)->SetSize(width - margin - 2 * button.x - gap, buttonsY, button.x, button.y);
}

void CDlgProgramInfo::OnSize(wxSizeEvent& event) {
  event.Skip();
  PlaceControls();
}

// Prepares the controls for the item count first and applies the "OS" restrictions afterwards, so
// that these also hide the two boxes which the branch for several items leaves visible.
void CDlgProgramInfo::OnInitDialog(wxInitDialogEvent&) {
  if (m_nItemCount < 2) {
    for (int id : kChecks) FindWindow(id)->Hide();
  } else {
    SetTitle(wxString(ProgramInfoCaption(m_nItemCount)));
    // With several items a field stays locked until its box is ticked; OnApplyCheck unlocks it.
    for (int id : kEditable) FindWindow(id)->Disable();
  }
  if (plat::EqualsNoCaseAZ(m_strEtc, L"OS")) {
    FindWindow(IDC_PI_EDIT_EXE_FILE)->Disable();
    FindWindow(IDC_PI_EDIT_PATH)->Disable();
    FindWindow(IDC_PI_CHECK_EXE_FILE)->Hide();
    FindWindow(IDC_PI_CHECK_PATH)->Hide();
  }
  FindWindow(wxID_OK)->Disable();
  m_strOrigInstallDate = m_strInstallDate;
  m_strOrigExeFile = m_strExeFile;
  m_strOrigPath = m_strPath;
  // The tracker compares against the texts as they were on opening, so it is made before the user
  // can edit anything.
  m_changes = std::make_unique<ProgramInfoChanges>(m_nItemCount, m_strOrigInstallDate, m_strOrigExeFile, m_strOrigPath);

  // ChangeValue sends no text event, unlike SetValue, so filling the fields does not pass through
  // OnFieldText and OK stays disabled.
  Edit(IDC_PI_EDIT_GUBUN)->ChangeValue(wxString(ProgramKindText(m_strGubun)));
  FindWindow(IDC_PI_BTN_PACKAGE_EXE)->Show(ShowsPackageButton(m_strGubun, m_strDbId));
  Edit(IDC_PI_EDIT_SWTYPE)->ChangeValue(wxString(ProgramTypeText(m_strSwType)));
  Edit(IDC_PI_EDIT_COMPANY)->ChangeValue(wxString(m_strCompany));
  Edit(IDC_PI_EDIT_PRODUCT)->ChangeValue(wxString(m_strProduct));
  Edit(IDC_PI_EDIT_INSTALL_DATE)->ChangeValue(wxString(m_strInstallDate));
  Edit(IDC_PI_EDIT_EXE_FILE)->ChangeValue(wxString(m_strExeFile));
  Edit(IDC_PI_EDIT_PATH)->ChangeValue(wxString(m_strPath));
  FindWindow(IDC_PI_STATIC_ID)->Hide();
  FindWindow(IDC_PI_EDIT_ID)->Hide();

  m_rcInitial = GetRect();
  m_bInitialRectSet = true;
  // Only wider: the first size is the smallest, and the height stays.
  SetMinSize(m_rcInitial.GetSize());
  SetMaxSize(wxSize(-1, m_rcInitial.height));
}

// Runs on every edit or tick and not just on OK, so the flags can be set after Cancel too; the
// result of DoModal decides whether they count.
void CDlgProgramInfo::StoreFlags() {
  m_bInstallDateChanged = m_changes->Changed(kFieldInstallDate);
  m_bExeFileChanged = m_changes->Changed(kFieldExeFile);
  m_bPathChanged = m_changes->Changed(kFieldPath);
  m_bApplyInstallDate = m_changes->Apply(kFieldInstallDate);
  m_bApplyExeFile = m_changes->Apply(kFieldExeFile);
  m_bApplyPath = m_changes->Apply(kFieldPath);
}

void CDlgProgramInfo::UpdateOk() {
  StoreFlags();
  FindWindow(wxID_OK)->Enable(m_changes->OkEnabled());
}

// Passes the untrimmed text to the tracker. The null test covers events that arrive before
// OnInitDialog has created it.
void CDlgProgramInfo::OnFieldText(wxCommandEvent& event) {
  const int f = FieldOf(event.GetId(), kEditable);
  if (f < 0 || !m_changes) return;
  m_changes->SetText(static_cast<ProgramField>(f), Edit(event.GetId())->GetValue().ToStdWstring());
  UpdateOk();
}

void CDlgProgramInfo::OnApplyCheck(wxCommandEvent& event) {
  const int f = FieldOf(event.GetId(), kChecks);
  if (f < 0 || !m_changes) return;
  const bool on = static_cast<wxCheckBox*>(FindWindow(event.GetId()))->GetValue();
  m_changes->SetApply(static_cast<ProgramField>(f), on);
  // Unticking locks the field but leaves its text, so ticking again brings the same edit back into
  // force.
  FindWindow(kEditable[f])->Enable(on);
  UpdateOk();
}

// A refusal or an answer other than Yes returns with the dialog open and the members untouched. On
// Yes the texts of all three fields are stored, unticked ones included, so for several items the
// apply flags tell which ones to use.
void CDlgProgramInfo::OnOK() {
  const std::wstring date = plat::TrimW(Edit(IDC_PI_EDIT_INSTALL_DATE)->GetValue().ToStdWstring());
  const std::wstring exe = plat::TrimW(Edit(IDC_PI_EDIT_EXE_FILE)->GetValue().ToStdWstring());
  const std::wstring path = plat::TrimW(Edit(IDC_PI_EDIT_PATH)->GetValue().ToStdWstring());
  const std::wstring refusal = CheckProgramInfoTexts(date, exe, path);
  if (!refusal.empty()) {
    plat::Prompts().MessageBox(refusal, L"", plat::MB_OK);
    return;
  }
  if (plat::Prompts().MessageBox(ProgramInfoQuestion(m_nItemCount), L"", plat::MB_YESNO | plat::MB_ICONQUESTION) !=
      plat::IDYES)
    return;
  m_strInstallDate = date;
  m_strExeFile = exe;
  m_strPath = path;
  EndModal(wxID_OK);
}

// Replaces the file name field with the executables of the package's members. A successful lookup
// may yield an empty list, which empties the field.
void CDlgProgramInfo::OnLoadPackageExe() {
  if (m_strGubun != L"0") return;
  // The local shared pointers keep both lists alive for the length of the lookup.
  std::shared_ptr<CFileCheckList> checkList = GetCheckListFile();
  std::shared_ptr<CFilePackage> packageList = GetPackageFile();
  std::wstring names;
  // Without the key files there is nothing to look up: the field keeps its text.
  if (!PackageExeFiles(m_strDbId, checkList.get(), packageList.get(), names)) return;
  Edit(IDC_PI_EDIT_EXE_FILE)->SetValue(wxString(names));  // tracked as typed text
}

// OK is not skipped, because the toolkit's own handler would end the dialog without the checks in
// OnOK. Cancel is skipped and left to that handler.
void CDlgProgramInfo::OnButton(wxCommandEvent& event) {
  switch (event.GetId()) {
    case wxID_OK: OnOK(); break;
    case IDC_PI_BTN_PACKAGE_EXE: OnLoadPackageExe(); break;
    default: event.Skip(); break;
  }
}
