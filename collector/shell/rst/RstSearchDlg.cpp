/*
 * Runs a single modeless find window over the active result view. Open creates the window or
 * brings the existing one forward, and the module-level pointer it fills is cleared by the
 * destructor. The buttons and Enter both end in Search, which looks up the front view each time
 * and hands it the text and the state of the case box. The case choice is written to the settings
 * file on every click and read back when a window is built.
 */
#include "collector/shell/rst/RstSearchDlg.h"

#include <wx/docmdi.h>

#include "collector/shell/DataServices.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstView.h"
#include "collector/shell/rst/core/RstEdit.h"
#include "platform/ini.h"
#include "platform/prompt.h"

namespace {
CRstListSearchDlg* g_pSearchDlg = nullptr;
bool g_bControlsEnabled = false;
}  // namespace

CRstListSearchDlg* CRstListSearchDlg::Instance() { return g_pSearchDlg; }

// The name is appended without a separator, so the directory has to end in one.
std::wstring CRstListSearchDlg::SettingsPath() { return GetModuleDirectory() + L"KexSetting.ini"; }

CRstListSearchDlg* CRstListSearchDlg::Open(wxWindow* parent) {
  // An existing window keeps the parent it was built with; the argument matters only on creation.
  if (g_pSearchDlg) {
    if (g_pSearchDlg->IsIconized()) g_pSearchDlg->Iconize(false);
    g_pSearchDlg->Raise();
    g_pSearchDlg->SetFocus();
    return g_pSearchDlg;
  }
  g_pSearchDlg = new CRstListSearchDlg(parent);
  g_pSearchDlg->Show();
  return g_pSearchDlg;
}

void CRstListSearchDlg::EnableSearchControls(bool enable) {
  g_bControlsEnabled = enable;
  if (!g_pSearchDlg) return;
  // IDC_CASE is not in this list, so the case box keeps its state here.
  for (int id : {IDC_TEXT, IDC_PREV, IDC_NEXT})
    if (wxWindow* w = g_pSearchDlg->FindWindow(id)) w->Enable(enable);
}

CRstListSearchDlg::CRstListSearchDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(L"RST 검색"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU) {
  // Form 325: 235 x 40 dialog units at (100, 100).
  SetClientSize(ConvertDialogToPixels(wxSize(235, 40)));
  SetPosition(ConvertDialogToPixels(wxPoint(100, 100)));
  // Turns dialog units into pixels, so places follow the dialog font. On the first row, 이전 spans
  // 141 to 183 and 다음 186 to 228, leaving 7 of the 235 units as right margin.
  auto dlu = [this](int x, int y, int w, int h) {
    return std::make_pair(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
  };
  auto [tp, ts] = dlu(7, 7, 130, 14);
  m_text = new wxTextCtrl(this, IDC_TEXT, wxEmptyString, tp, ts, wxTE_PROCESS_ENTER);
  auto [pp, ps] = dlu(141, 7, 42, 14);
  new wxButton(this, IDC_PREV, wxString(L"이전"), pp, ps);
  auto [np, ns] = dlu(186, 7, 42, 14);
  new wxButton(this, IDC_NEXT, wxString(L"다음"), np, ns);
  auto [cp, cs] = dlu(7, 25, 100, 10);
  m_case = new wxCheckBox(this, IDC_CASE, wxString(L"대/소문자 구분"), cp, cs);
  // OnInitDialog: the box from the setting.
  m_case->SetValue(plat::GetPrivateProfileIntW(L"RST", L"SearchCaseSensitive", 0, SettingsPath()) != 0);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedPrev(); }, IDC_PREV);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedNext(); }, IDC_NEXT);
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBnClickedCaseSensitive(); }, IDC_CASE);
  Bind(wxEVT_CHAR_HOOK, &CRstListSearchDlg::OnCharHook, this);
  // Destroying rather than hiding lets the destructor reset the pointer, so a later Open builds a
  // new window.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
  EnableSearchControls(g_bControlsEnabled || ActiveResultView(parent) != nullptr);
}

CRstListSearchDlg::~CRstListSearchDlg() {
  if (g_pSearchDlg == this) g_pSearchDlg = nullptr;
}

void CRstListSearchDlg::OnBnClickedCaseSensitive() {
  plat::WriteProfileText(L"RST", L"SearchCaseSensitive", m_case->GetValue() ? L"1" : L"0", SettingsPath());
}

CRstView* CRstListSearchDlg::ActiveResultView(wxWindow* parent) {
  auto* mdi = dynamic_cast<wxMDIParentFrame*>(parent);
  if (!mdi) return nullptr;
  auto* child = dynamic_cast<CRstFrame*>(mdi->GetActiveChild());
  return child ? dynamic_cast<CRstView*>(child->GetView()) : nullptr;
}

void CRstListSearchDlg::Search(bool down) {
  CRstView* view = ActiveResultView(GetParent());
  // With no result view in front, the search ends silently, even before the empty-text message.
  if (!view) return;
  const std::wstring text = m_text->GetValue().ToStdWstring();
  if (text.empty()) {
    plat::Prompts().MessageBox(rst::kNoSearchTextText, L"", plat::MB_OK);
    return;
  }
  if (down) view->FindNext(text, m_case->GetValue());
  else view->FindPrev(text, m_case->GetValue());
}

// Sees keys before the focused control does: Enter searches downward even with the focus on 이전.
// Handled keys are not skipped, so they go no further.
void CRstListSearchDlg::OnCharHook(wxKeyEvent& e) {
  const int key = e.GetKeyCode();
  if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
    Search(!e.ShiftDown());
    return;
  }
  if (key == WXK_ESCAPE) {
    Destroy();
    return;
  }
  e.Skip();
}

// Ctrl+F in a result view.
void CRstView::OpenSearchWindow() {
  wxWindow* parent = GetRstHost().parentFrame ? static_cast<wxWindow*>(GetRstHost().parentFrame()) : nullptr;
  CRstListSearchDlg::Open(parent);
}
