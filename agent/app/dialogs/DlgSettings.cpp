/*
 * Edits the agent's settings on three notebook pages and stores them page by page. A page pairs a
 * panel with a SettingsPage logic object: ReadControls copies the controls into it, ShowValues
 * copies it back, and the logic decides what is modified, valid and saved. The dialog asks the
 * current page for permission before it switches or closes with OK, so unsaved edits are dealt
 * with before their page is left. Because leaving is checked this way, closing needs to ask the
 * current page alone.
 */
#include "agent/app/dialogs/DlgSettings.h"

#include <algorithm>

#include <wx/stattext.h>
#include <wx/valtext.h>

#include "agent/inventory/AgentSettings.h"
#include "agent/res/AgentResource.h"
#include "platform/text.h"

namespace {

constexpr const wchar_t* kCaption = L"설정";
constexpr const wchar_t* kRemoteCaption = L"설정(원격에서 실행된 케스트랄럭스는 파일 전송을 사용할 수 없습니다.)";

// The logic objects hold check boxes as 1 or 0. The ShowValues methods compare with 1, so any
// other stored number shows as unchecked.
int CheckState(const wxCheckBox* box) { return box->GetValue() ? 1 : 0; }

}  // namespace

// ---------------------------------------------------------------- a page

CDlgSettingsPage::CDlgSettingsPage(wxWindow* parent, int id, SettingsPage& logic)
    : wxPanel(parent, id), m_logic(logic) {
  // The logic object is a member of the derived page and isn't constructed yet at this point: the
  // reference may be bound, but nothing here may use it.
  SetBackgroundColour(*wxWHITE);
}

// Converts a rectangle from dialog units, which scale with this panel's font, to pixels. Callers
// that want the default control size pass 0, 0 and use the position alone.
wxRect CDlgSettingsPage::Dlu(int x, int y, int w, int h) const {
  return wxRect(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
}

// Creates the two buttons at the same place on every page. It has to run before the first
// UpdateControls, which uses m_apply.
void CDlgSettingsPage::MakeButtons(int defaultId, int applyId) {
  wxRect r = Dlu(196, 74, 52, 15);
  m_default = new wxButton(this, defaultId, L"기본값", r.GetPosition(), r.GetSize());
  r = Dlu(254, 74, 52, 15);
  m_apply = new wxButton(this, applyId, L"적용", r.GetPosition(), r.GetSize());
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Defaults(); }, defaultId);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Apply(); }, applyId);
}

// Shows what the logic holds and disables the apply button, so call it when the logic has nothing
// left to save.
void CDlgSettingsPage::UpdateControls() {
  ShowValues();
  m_apply->Enable(false);
}

void CDlgSettingsPage::Evaluate() {
  // Events that arrive while a page constructor is still filling its controls are ignored;
  // otherwise half-loaded controls would be read back over the loaded values.
  if (!m_ready) return;
  ReadControls();
  m_apply->Enable(m_logic.IsModified());
}

// The controls are read first, so text typed but not yet applied counts as a modification.
bool CDlgSettingsPage::IsModified() {
  ReadControls();
  return m_logic.IsModified();
}

bool CDlgSettingsPage::Apply() {
  ReadControls();
  // On failure the controls are left alone: the typed text stays for correction and the apply
  // button keeps its state.
  if (!m_logic.Apply()) return false;
  UpdateControls();
  return true;
}

// The controls aren't read here, so what the user typed is dropped in favour of the logic's
// defaults.
void CDlgSettingsPage::Defaults() {
  m_logic.Defaults();
  UpdateControls();
}

void CDlgSettingsPage::Restore() {
  m_logic.Restore();
  UpdateControls();
}

bool CDlgSettingsPage::AllowLeave() {
  ReadControls();
  const bool allowed = AllowLeavePage(m_logic);
  // Applied or put back: show the stored values; a failed apply or a cancel keeps
  // what the user typed.
  if (!m_logic.IsModified()) UpdateControls();
  return allowed;
}

// Works as AllowLeave does, but with the rule for closing the dialog.
bool CDlgSettingsPage::AllowClose() {
  ReadControls();
  // The leading :: is needed: without it the name would find this member, which takes no argument,
  // instead of the free function.
  const bool allowed = ::AllowClose(m_logic);
  if (!m_logic.IsModified()) UpdateControls();
  return allowed;
}

// ---------------------------------------------------------------- 일반

CDlgSettingsTab_1::CDlgSettingsTab_1(wxWindow* parent, AgentSettings* settings)
    : CDlgSettingsPage(parent, IDD_SETTINGS_TAB_1, m_page), m_page(settings) {
  m_isExist = new wxCheckBox(this, IDC_CHECK_IS_EXIST, L"중복 검사", Dlu(14, 12, 0, 0).GetPosition());
  m_alertMsg = new wxCheckBox(this, IDC_CHECK_ALERT_MSG, L"점검 완료 후 완료 메시지 표시", Dlu(14, 28, 0, 0).GetPosition());
  m_packaging = new wxCheckBox(this, IDC_CHECK_PACKAGING, L"점검 완료 후 패키징 처리", Dlu(14, 44, 0, 0).GetPosition());
  MakeButtons(IDC_BTN_TAB1_DEFAULT, IDC_BTN_TAB1_APPLY);
  for (int id : {IDC_CHECK_IS_EXIST, IDC_CHECK_ALERT_MSG, IDC_CHECK_PACKAGING})
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Evaluate(); }, id);
  // The order matters: load the stored values, show them, and only then let Evaluate react to
  // events.
  m_page.Load();
  UpdateControls();
  m_ready = true;
}

void CDlgSettingsTab_1::ReadControls() {
  m_page.isExist = CheckState(m_isExist);
  m_page.alertMsg = CheckState(m_alertMsg);
  m_page.packaging = CheckState(m_packaging);
}

void CDlgSettingsTab_1::ShowValues() {
  m_isExist->SetValue(m_page.isExist == 1);
  m_alertMsg->SetValue(m_page.alertMsg == 1);
  m_packaging->SetValue(m_page.packaging == 1);
}

// ---------------------------------------------------------------- 서버

CDlgSettingsTab_2::CDlgSettingsTab_2(wxWindow* parent, AgentSettings* settings)
    : CDlgSettingsPage(parent, IDD_SETTINGS_TAB_2, m_page), m_page(settings) {
  m_enable = new wxCheckBox(this, IDC_CHECK_TRANSFER_ENABLE, L"KVD 파일 전송 기능 활성화", Dlu(14, 12, 0, 0).GetPosition());
  new wxStaticText(this, wxID_STATIC, L"서버 IP :", Dlu(24, 32, 0, 0).GetPosition());
  wxRect r = Dlu(76, 30, 90, 12);
  m_ip = new wxTextCtrl(this, IDC_EDIT_SERVER_IP, wxString(), r.GetPosition(), r.GetSize());
  m_ip->SetMaxLength(15);
  new wxStaticText(this, wxID_STATIC, L"서버 Port :", Dlu(24, 50, 0, 0).GetPosition());
  r = Dlu(76, 48, 50, 12);
  m_port = new wxTextCtrl(this, IDC_EDIT_SERVER_PORT, wxString(), r.GetPosition(), r.GetSize());
  // Five digits are enough for the highest port, 65535, but the limit still lets 99999 through;
  // the number itself isn't checked here.
  m_port->SetMaxLength(5);
  MakeButtons(IDC_BTN_TAB2_DEFAULT, IDC_BTN_TAB2_APPLY);
  // The edits follow the box at once, before anything is applied. Their text is kept while they
  // are disabled, and ReadControls still reads it.
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    const bool on = m_enable->GetValue();
    m_ip->Enable(on);
    m_port->Enable(on);
    Evaluate();
  }, IDC_CHECK_TRANSFER_ENABLE);
  for (int id : {IDC_EDIT_SERVER_IP, IDC_EDIT_SERVER_PORT})
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { Evaluate(); }, id);
  m_page.Load();
  UpdateControls();
  m_ready = true;
}

void CDlgSettingsTab_2::ReadControls() {
  m_page.enable = CheckState(m_enable);
  m_page.ip = m_ip->GetValue().ToStdWstring();
  m_page.port = m_port->GetValue().ToStdWstring();
}

void CDlgSettingsTab_2::ShowValues() {
  m_enable->SetValue(m_page.enable == 1);
  m_ip->Enable(m_page.EditsEnabled());
  m_port->Enable(m_page.EditsEnabled());
  // ChangeValue sends no text event, unlike SetValue. With an event, setting the address would run
  // Evaluate, and ReadControls would copy the old port text over m_page.port before the next line
  // shows it.
  m_ip->ChangeValue(wxString(m_page.ip));
  m_port->ChangeValue(wxString(m_page.port));
}

// ---------------------------------------------------------------- 고급

CDlgSettingsTab_4::CDlgSettingsTab_4(wxWindow* parent, AgentSettings* settings)
    : CDlgSettingsPage(parent, IDD_SETTINGS_TAB_4, m_page), m_page(settings) {
  m_disp = new wxCheckBox(this, IDC_CHECK_DISP_PROG_MSG, L"점검 중인 폴더 경로 표시(폴더 경로 표시 단계까지)",
                          Dlu(14, 12, 0, 0).GetPosition());
  m_detail = new wxCheckBox(this, IDC_CHECK_DISP_PROG_MSG_DETAIL,
                            L"점검 중인 폴더 경로 표시(폴더 경로 표시 단계까지) + 하위 폴더 순번 표시",
                            Dlu(14, 28, 0, 0).GetPosition());
  auto* label = new wxStaticText(this, wxID_STATIC, L"폴더 경로 표시 단계 :", Dlu(24, 50, 0, 0).GetPosition());
  // A number-only edit with its spin button beside it, on one line of the spin's height.
  wxRect r = Dlu(104, 48, 26, 12);
  m_depth = new wxTextCtrl(this, IDC_EDIT_DIR_DEPTH, wxString(), r.GetPosition(), r.GetSize(), 0,
                           wxTextValidator(wxFILTER_DIGITS));
  m_spin = new wxSpinButton(this, IDC_SPIN_DIR_DEPTH, wxPoint(r.GetRight() + 4, r.GetTop()), wxDefaultSize,
                            wxSP_VERTICAL);
  // The row takes the height of the taller control, and the two labels are centred in it. With a
  // spin button of 24 pixels and an edit of 18 the row is 24, and a label 16 high starts 4 below
  // its top.
  const int lineHeight = std::max(m_spin->GetSize().GetHeight(), r.GetHeight());
  m_depth->SetSize(wxSize(r.GetWidth(), lineHeight));
  auto* range = new wxStaticText(this, wxID_STATIC, L"(3 ~ 10)", wxPoint(m_spin->GetRect().GetRight() + 8, r.GetTop()));
  for (wxWindow* text : {static_cast<wxWindow*>(label), static_cast<wxWindow*>(range)})
    text->Move(text->GetPosition().x, r.GetTop() + (lineHeight - text->GetSize().GetHeight()) / 2);
  MakeButtons(IDC_BTN_TAB4_DEFAULT, IDC_BTN_TAB4_APPLY);
  // The range is set before the value so the default lies inside it. The default remains as the
  // spin position if the loaded depth text is no number.
  m_spin->SetRange(AdvancedSettingsPage::kMinDepth, AdvancedSettingsPage::kMaxDepth);
  m_spin->SetValue(AdvancedSettingsPage::kDefaultDepth);

  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
    m_detail->Enable(m_disp->GetValue());
    Evaluate();
  }, IDC_CHECK_DISP_PROG_MSG);
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { Evaluate(); }, IDC_CHECK_DISP_PROG_MSG_DETAIL);
  Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
    // The spin button follows a number typed in its range.
    const plat::NumResult n = plat::ParseInt32(m_depth->GetValue().ToStdWstring());
    // With a range of 3 to 10, typing 7 moves the spin to 7, while 12 leaves it where it was.
    // Evaluate runs in either case, so the typed text reaches the logic unchanged.
    if (n.ok() && n.value >= AdvancedSettingsPage::kMinDepth && n.value <= AdvancedSettingsPage::kMaxDepth)
      m_spin->SetValue(static_cast<int>(n.value));
    Evaluate();
  }, IDC_EDIT_DIR_DEPTH);
  Bind(wxEVT_SPIN, [this](wxSpinEvent& event) {
    // SetValue is wanted here: its text event runs the handler above, which calls Evaluate, so a
    // click on the spin updates the apply button like typing does.
    m_depth->SetValue(plat::Format(L"%d", event.GetPosition()));
  }, IDC_SPIN_DIR_DEPTH);
  m_page.Load();
  UpdateControls();
  m_ready = true;
}

void CDlgSettingsTab_4::ReadControls() {
  m_page.dispProgMsg = CheckState(m_disp);
  m_page.dispProgMsgDetail = CheckState(m_detail);
  m_page.depthText = m_depth->GetValue().ToStdWstring();
}

void CDlgSettingsTab_4::ShowValues() {
  m_disp->SetValue(m_page.dispProgMsg == 1);
  m_detail->SetValue(m_page.dispProgMsgDetail == 1);
  // Must agree with the check box handler in the constructor, which enables this box directly from
  // m_disp.
  m_detail->Enable(m_page.DetailEnabled());
  const plat::NumResult n = plat::ParseInt32(m_page.depthText);
  // Set here because ChangeValue below sends no event that would make the spin follow. Text that
  // isn't a number leaves the spin at its previous position.
  if (n.ok()) m_spin->SetValue(static_cast<int>(n.value));
  m_depth->ChangeValue(wxString(m_page.depthText));
}

// ---------------------------------------------------------------- the dialog

wxRect CDlgSettings::Dlu(int x, int y, int w, int h) const {
  return wxRect(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
}

// The settings pointer is used at once and handed to the pages, so it must not be null and has to
// outlive the dialog.
CDlgSettings::CDlgSettings(wxWindow* parent, AgentSettings* settings)
    : wxDialog(parent, IDD_SETTINGS, kCaption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      m_pSettings(settings) {
  // Dialog units are derived from the font, so it is set before the first conversion to pixels.
  SetFont(wxFontInfo(9));
  SetBackgroundColour(*wxWHITE);
  if (!m_pSettings->writable) SetTitle(kRemoteCaption);
  SetClientSize(ConvertDialogToPixels(wxSize(333, 152)));

  wxRect r = Dlu(7, 7, 319, 116);
  m_tab = new wxNotebook(this, IDC_SETTINGS_TAB, r.GetPosition(), r.GetSize());
  m_tab->SetBackgroundColour(*wxWHITE);
  m_tab1 = new CDlgSettingsTab_1(m_tab, m_pSettings);
  m_tab2 = new CDlgSettingsTab_2(m_tab, m_pSettings);
  m_tab4 = new CDlgSettingsTab_4(m_tab, m_pSettings);
  // The order has to match the AddPage calls below, because the notebook's selection is used as an
  // index into m_pages. Tab_4 is therefore page 2.
  m_pages[0] = m_tab1;
  m_pages[1] = m_tab2;
  m_pages[2] = m_tab4;
  m_tab->AddPage(m_tab1, L"일반", true);
  m_tab->AddPage(m_tab2, L"서버");
  m_tab->AddPage(m_tab4, L"고급");

  r = Dlu(7, 130, 130, 15);
  new wxButton(this, IDC_BTN_RESET_ALL, L"모든 설정을 기본값으로 초기화", r.GetPosition(), r.GetSize());
  r = Dlu(274, 130, 52, 15);
  new wxButton(this, wxID_OK, L"닫기", r.GetPosition(), r.GetSize());

  Bind(wxEVT_INIT_DIALOG, &CDlgSettings::OnInitDialog, this);
  m_tab->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &CDlgSettings::OnTcnSelchangingTab, this);
  m_tab->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CDlgSettings::OnTcnSelchangeTab, this);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedResetAll(); }, IDC_BTN_RESET_ALL);
  Bind(wxEVT_CHAR_HOOK, &CDlgSettings::OnCharHook, this);
  Bind(wxEVT_CLOSE_WINDOW, &CDlgSettings::OnClose, this);
  CentreOnParent();
}

CDlgSettings::~CDlgSettings() = default;

void CDlgSettings::OnInitDialog(wxInitDialogEvent& event) {
  event.Skip();
  // A page number that is negative or past the last page opens the first page.
  const int first = m_nFirstPage >= 0 && m_nFirstPage < kPageCount ? m_nFirstPage : 0;
  // ChangeSelection sends no page events, so no page is asked whether it may be left while the
  // dialog opens.
  m_tab->ChangeSelection(static_cast<std::size_t>(first));
}

void CDlgSettings::OnTcnSelchangingTab(wxBookCtrlEvent& event) {
  const int current = event.GetOldSelection();
  // Page events travel up from child windows, so those of another control are ignored, as is a
  // change with no earlier page, whose old selection is -1.
  if (current < 0 || current >= kPageCount || event.GetEventObject() != m_tab) return;
  if (m_pages[current]->AllowLeave()) return;
  event.Veto();
  // The toolkit may have switched the page before it learnt of the veto: go back.
  CallAfter([this, current] {
    // Going back with ChangeSelection doesn't fire the changing event, so the user isn't asked a
    // second time.
    if (m_tab->GetSelection() != current) m_tab->ChangeSelection(static_cast<std::size_t>(current));
  });
}

void CDlgSettings::OnTcnSelchangeTab(wxBookCtrlEvent& event) {
  // The notebook shows the selected page itself.
  event.Skip();
}

// Switches pages from code. ChangeSelection bypasses OnTcnSelchangingTab, so AllowLeave is asked
// here. The result is false for a bad index, for the page already shown and when the current page
// refuses.
bool CDlgSettings::SelectTab(int index) {
  const int current = m_tab->GetSelection();
  if (index < 0 || index >= kPageCount || index == current) return false;
  if (current >= 0 && current < kPageCount && !m_pages[current]->AllowLeave()) return false;
  m_tab->ChangeSelection(static_cast<std::size_t>(index));
  return true;
}

// A refusal by the current page keeps the dialog open; with no valid selection there is nothing to
// ask and it closes.
void CDlgSettings::OnOK() {
  const int current = m_tab->GetSelection();
  if (current >= 0 && current < kPageCount && !m_pages[current]->AllowClose()) return;
  Finish(wxID_OK);
}

void CDlgSettings::OnBnClickedResetAll() {
  SettingsPage* logic[kPageCount] = {&m_tab1->Logic(), &m_tab2->Logic(), &m_tab4->Logic()};
  // On false the pages aren't refreshed, so text typed in them stays visible.
  if (!ResetAllPages(logic, kPageCount)) return;
  // The reset covers the logic of the hidden pages too, so they are refreshed along with the
  // current one.
  for (CDlgSettingsPage* page : m_pages) page->UpdateControls();
}

void CDlgSettings::OnCharHook(wxKeyEvent& event) {
  // The dialog closes only through "닫기" or the caption's close box: Enter and Escape
  // do nothing, and neither do Alt+Space and Alt+F4 where they reach the program.
  const int key = event.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE) return;
  if (event.AltDown() && (key == WXK_SPACE || key == WXK_F4)) return;
  event.Skip();
}

void CDlgSettings::OnClose(wxCloseEvent&) {
  // The caption's close box: a plain cancel; what was applied stays applied.
  Finish(wxID_CANCEL);
}

// EndModal may be called only during a modal run; otherwise the code is stored and the dialog is
// just hidden.
void CDlgSettings::Finish(int code) {
  if (IsModal()) {
    EndModal(code);
  } else {
    SetReturnCode(code);
    Hide();
  }
}

void RunSettingsDialog(wxWindow* parent, AgentSettings& settings, int firstPage) {
  CDlgSettings dialog(parent, &settings);
  // Has to be set before ShowModal, since OnInitDialog reads it to choose the page.
  dialog.m_nFirstPage = firstPage;
  dialog.ShowModal();
}
