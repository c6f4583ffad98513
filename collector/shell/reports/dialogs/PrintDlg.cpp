/*
 * Shows a usage report in an embedded browser and offers to print it, one window for viewing and a
 * second one that prints a single page and closes. A change of kind or column updates the layout,
 * has WriteReport produce a new page and passes its path to ShowPage. The batch steps live in
 * m_batch and m_job: each receives its window at construction, and the windows forward timer ticks
 * and page loads to them.
 */
#include "collector/shell/reports/dialogs/PrintDlg.h"

#include <wx/button.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include "collector/data/CollectorUtil.h"
#include "collector/shell/reports/dialogs/PrintDlgIds.h"
#include "collector/shell/reports/dialogs/ReportPrinter.h"
#include "collector/shell/reports/dialogs/WebBrowser2.h"
#include "platform/prompt.h"

namespace {
const wchar_t kSettingsIni[] = L"KexSetting.ini";
// The number of CAllPrint windows alive, raised in the constructor and lowered in the destructor.
// It is a plain int, so these windows belong on the GUI thread.
int g_openPrintWindows = 0;
// One handler serves both timers of the print window and tells them apart by these ids.
constexpr int kPrintTimerId = 123498, kCloseTimerId = 123499;

// Places the browser as both report windows do: 15, 73 with 30 and 85 pixels kept.
void FollowSize(wxWindow* browser, const wxSize& client) {
  // A client area of 735 by 705 gives the browser 705 by 620. The lower limit of 0 matters for
  // tiny windows, since wxWidgets reads a size of -1 as "default".
  if (browser) browser->SetSize(15, 73, std::max(client.x - 30, 0), std::max(client.y - 85, 0));
}
}  // namespace

// The dialog lives on the stack, so its destructor has saved the document list by the time the
// result is returned. The result file stays the caller's and may be null.
int RunPrintDialog(wxWindow* parent, CFileRST* rst) {
  CPrintDlg dlg(parent, rst);
  return dlg.ShowModal();
}

CPrintDlg::CPrintDlg(wxWindow* parent, CFileRST* rst)
    : wxDialog(parent, wxID_ANY, L"s", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
      m_swLayout(DefaultSwLayout()),
      m_pcLayout(DefaultPcLayout()),
      m_pRstFile(rst),
      m_programFolder(GetModuleDirectory()),
      m_batchTimer(this),
      m_batch(*this, CurrentBatchPrintTimes()) {
  // Positions are given in dialog units and converted, so they follow the font; the column boxes
  // alone use pixels from the layout.
  auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
  auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
  new wxStaticBox(this, wxID_ANY, wxString(), at(7, 0), size(397, 25));
  auto* print = new wxButton(this, wxID_OK, L"인 쇄", at(11, 8), size(45, 14));
  print->SetDefault();
  new wxButton(this, IDC_PAGE_SETUP, L"페이지설정", at(60, 8), size(45, 14));
  new wxButton(this, IDC_PREVIEW, L"미리보기", at(109, 8), size(45, 14));
  new wxButton(this, IDC_BATCH_PRINT, L"일괄인쇄", at(158, 7), size(50, 14));
  m_reportCombo = new wxChoice(this, IDC_REPORT_KIND, at(214, 8), wxSize(size(126, 14).x, -1));
  new wxButton(this, wxID_CANCEL, L"닫기", at(346, 7), size(50, 14));
  // The boxes are made once, hidden and without size; ShowColumnLayout then reuses them for either
  // report kind. The index is captured by value, as it is the layout position the handler flips.
  for (std::size_t i = 0; i < m_checks.size(); ++i) {
    m_checks[i] = new wxCheckBox(this, kColumnCheckIds[i], wxString::Format(L"%d", int(i)), wxPoint(0, 0), wxSize(0, 0));
    m_checks[i]->Hide();
    Bind(wxEVT_CHECKBOX, [this, i](wxCommandEvent&) { OnColumnCheck(static_cast<int>(i)); }, kColumnCheckIds[i]);
  }
  m_browser = std::make_unique<CWebBrowser2>(this, IDC_REPORT_BROWSER, at(7, 47), size(397, 388));

  // Adds the window frame, so that the client area and not the outer window measures 411 by 442
  // units.
  SetSize(size(411, 442) + (GetSize() - GetClientSize()));
  SetMinSize(wxSize(735, 705));
  Bind(wxEVT_BUTTON, &CPrintDlg::OnPrint, this, wxID_OK);
  Bind(wxEVT_BUTTON, &CPrintDlg::OnPageSetup, this, IDC_PAGE_SETUP);
  Bind(wxEVT_BUTTON, &CPrintDlg::OnPreview, this, IDC_PREVIEW);
  Bind(wxEVT_BUTTON, &CPrintDlg::OnBatchPrint, this, IDC_BATCH_PRINT);
  Bind(wxEVT_CHOICE, &CPrintDlg::OnSelchangeReportKind, this, IDC_REPORT_KIND);
  Bind(wxEVT_TIMER, &CPrintDlg::OnTimer, this);
  Bind(wxEVT_SIZE, &CPrintDlg::OnSize, this);

  // Opening: the report kinds, the per-program report, the attached-documents list.
  m_reportCombo->Append(L"SW별 사용현황");
  m_reportCombo->Append(L"PC별 사용현황");
  m_reportCombo->SetSelection(0);
  m_nKind = 0;
  ShowColumnLayout(m_swLayout);
  ShowPage(WriteReport(0));
  m_certFiles = ReadCertFileList(m_programFolder + kSettingsIni);
  // The window got its size before OnSize was bound, so the browser is placed once by hand.
  FollowSize(m_browser->window(), GetClientSize());
}

// Stops the timer before the members go, then writes the document list to the same settings file
// it was read from.
CPrintDlg::~CPrintDlg() {
  m_batchTimer.Stop();
  SaveCertFileList(m_programFolder + kSettingsIni, m_certFiles);
}

// An empty path means that no page was written; the page on display and its remembered path then
// stay.
void CPrintDlg::ShowPage(const std::wstring& path) {
  if (path.empty()) return;
  m_strShownPath = path;
  m_browser->Navigate(path);
}

// Without a result file there is nothing to write and the path is empty. Any kind other than 0 is
// taken as the per-PC report.
std::wstring CPrintDlg::WriteReport(int kind) {
  if (m_pRstFile == nullptr) return std::wstring();
  return kind == 0 ? WriteSwUsageReport(*m_pRstFile, m_swLayout, m_programFolder)
                   : WritePcUsageReport(*m_pRstFile, m_pcLayout, m_programFolder);
}

// Clears every box first because the layouts differ in length: after the ten program columns, the
// eight PC columns would leave two old boxes standing. SetValue raises no check box event, so this
// does not lead back into OnColumnCheck.
void CPrintDlg::ShowColumnLayout(const ReportColumnLayout& layout) {
  for (wxCheckBox* c : m_checks) {
    c->SetLabel(wxString());
    c->Hide();
    c->SetValue(false);
    c->Move(0, 0);
  }
  for (int i = 0; i < layout.count && i < static_cast<int>(m_checks.size()); ++i) {
    const ReportColumn& col = layout.columns[static_cast<std::size_t>(i)];
    wxCheckBox* c = m_checks[static_cast<std::size_t>(i)];
    c->SetLabel(col.caption);
    c->Show(col.visible != 0);
    c->SetValue(col.checked != 0);
    // GTK draws a check box no smaller than its caption and the theme's box need:
    // keep the place, grow to the right and down where the font asks for more.
    const wxSize best = c->GetBestSize();
    c->SetSize(col.x, col.y, std::max(col.width, best.x), std::max(col.height, best.y));
    c->Raise();
  }
}

void CPrintDlg::OnSelchangeReportKind(wxCommandEvent&) {
  m_browser->window()->SetFocus();
  std::wstring path;
  {
    // The inner block ends the wait cursor before a message box can appear.
    wxBusyCursor wait;
    m_nKind = m_reportCombo->GetSelection();
    if (m_nKind == 0) {
      ShowColumnLayout(m_swLayout);
      path = WriteReport(0);
    } else if (m_nKind == 1) {
      ShowColumnLayout(m_pcLayout);
      path = WriteReport(1);
    } else {
      return;
    }
  }
  if (path.empty())
    plat::Prompts().MessageBox(L"인쇄 페이지 생성에 실패하였습니다.", L"", plat::MB_OK);
  else
    ShowPage(path);
}

// Flips the stored flag without reading the box. The two agree because ShowColumnLayout always
// sets the boxes from the flags.
void CPrintDlg::OnColumnCheck(int position) {
  ReportColumnLayout& layout = m_nKind == 0 ? m_swLayout : m_pcLayout;
  int& flag = layout.columns[static_cast<std::size_t>(position)].checked;
  flag = flag ? 0 : 1;
  // The per-PC user and type boxes only change the flag; the page follows at the next rebuild.
  if (m_nKind == 1 && (position == kPcUser || position == kPcType)) return;
  wxCommandEvent none;
  // Reuses the selection handler to rebuild the page; it ignores the event and sets the boxes
  // again from the layout just changed.
  OnSelchangeReportKind(none);
}

void CPrintDlg::OnPrint(wxCommandEvent&) { CurrentReportPrinter().PrintWithDialog(*m_browser); }

void CPrintDlg::OnPreview(wxCommandEvent&) { CurrentReportPrinter().Preview(*m_browser); }

void CPrintDlg::OnPageSetup(wxCommandEvent&) {
  RunPageSetup([this] { CurrentReportPrinter().PageSetup(this); }, m_programFolder);
}

void CPrintDlg::OnBatchPrint(wxCommandEvent&) { m_batch.Start(); }

// Setting the selection from code raises no choice event, so kind and boxes are updated here. No
// page is written.
void CPrintDlg::SelectKind(int kind) {
  m_reportCombo->SetSelection(kind);
  m_nKind = kind;
  ShowColumnLayout(kind == 0 ? m_swLayout : m_pcLayout);
}

// No pointer to the window is kept: it frees itself through Destroy in CloseWindow.
void CPrintDlg::OpenPrintWindow(const std::wstring& path) {
  auto* w = new CAllPrint(path);
  w->Show();
}

// Fires once, so each further tick has to be asked for again.
void CPrintDlg::StartTimer(int ms) { m_batchTimer.StartOnce(ms); }
void CPrintDlg::StopTimer() { m_batchTimer.Stop(); }
void CPrintDlg::OnTimer(wxTimerEvent&) { m_batch.OnTimer(); }

void CPrintDlg::OnSize(wxSizeEvent& e) {
  if (m_browser) FollowSize(m_browser->window(), GetClientSize());
  e.Skip();
}

// ---- batch print window ----

CAllPrint::CAllPrint(const std::wstring& path)
    : wxDialog(nullptr, wxID_ANY, L"프린터 출력 중"),
      m_strPath(path),
      m_printTimer(this, kPrintTimerId),
      m_closeTimer(this, kCloseTimerId),
      m_job(*this, path, CurrentBatchPrintTimes()) {
  ++g_openPrintWindows;
  SetClientSize(ConvertDialogToPixels(wxSize(479, 391)));
  m_browser = std::make_unique<CWebBrowser2>(this, IDC_ALLPRINT_BROWSER, ConvertDialogToPixels(wxPoint(9, 9)),
                                             ConvertDialogToPixels(wxSize(463, 358)));
  // The load callback and the handlers below are set before the job opens, so no event it causes
  // can arrive unheard.
  m_browser->onPageLoaded = [this] { m_job.OnLoaded(); };
  Bind(wxEVT_TIMER, &CAllPrint::OnTimer, this);
  Bind(wxEVT_SIZE, &CAllPrint::OnSize, this);
  Bind(wxEVT_CLOSE_WINDOW, &CAllPrint::OnClose, this);
  m_job.Open();
}

CAllPrint::~CAllPrint() {
  m_printTimer.Stop();
  m_closeTimer.Stop();
  --g_openPrintWindows;
}

int CAllPrint::OpenCount() { return g_openPrintWindows; }

void CAllPrint::Navigate(const std::wstring& path) { m_browser->Navigate(path); }
void CAllPrint::Print() { CurrentReportPrinter().PrintSilently(*m_browser); }

void CAllPrint::StartTimer(PrintWindowJob::Timer which, int ms) {
  (which == PrintWindowJob::kPrintTimer ? m_printTimer : m_closeTimer).StartOnce(ms);
}

void CAllPrint::StopTimer(PrintWindowJob::Timer which) {
  (which == PrintWindowJob::kPrintTimer ? m_printTimer : m_closeTimer).Stop();
}

// Destroy puts off the deletion of a top-level window until pending events are done, so a job that
// calls this from its own timer step still exists when the call returns. Stopping the timers first
// keeps another tick from arriving meanwhile.
void CAllPrint::CloseWindow() {
  m_printTimer.Stop();
  m_closeTimer.Stop();
  Destroy();
}

void CAllPrint::OnTimer(wxTimerEvent& e) {
  m_job.OnTimer(e.GetId() == kPrintTimerId ? PrintWindowJob::kPrintTimer : PrintWindowJob::kCloseTimer);
}

void CAllPrint::OnSize(wxSizeEvent& e) {
  if (m_browser) FollowSize(m_browser->window(), GetClientSize());
  e.Skip();
}

// wxDialog's default handling would only hide a modeless dialog; destroying it also lowers the
// count of open windows.
void CAllPrint::OnClose(wxCloseEvent&) { CloseWindow(); }
