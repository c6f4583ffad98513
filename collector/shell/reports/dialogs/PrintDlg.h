// The print dialog of a result document: shows the per-program or per-PC usage report
// in the report browser, with check boxes for its columns, and prints it (with the
// print dialog, as a preview, or both reports at once through batch print windows).
#pragma once

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "collector/shell/reports/core/PrintJobs.h"
#include "collector/shell/reports/core/UsageReports.h"

class CFileRST;
class CWebBrowser2;
class wxWebViewEvent;

// What the result document's print command (CRstDoc::OnFilePrint) calls: runs the
// print dialog on the document's result file, modally. rst is not owned.
int RunPrintDialog(wxWindow* parent, CFileRST* rst);

class CPrintDlg : public wxDialog, private BatchPrint::Host {
 public:
  CPrintDlg(wxWindow* parent, CFileRST* rst);
  ~CPrintDlg() override;

  // Controls and state, public for the tests that drive the dialog.
  CWebBrowser2& browser() { return *m_browser; }
  wxChoice* m_reportCombo = nullptr;
  std::array<wxCheckBox*, 10> m_checks{};
  int m_nKind = 0;
  ReportColumnLayout m_swLayout, m_pcLayout;
  std::vector<std::wstring> m_certFiles;
  // The path last shown in the browser.
  std::wstring m_strShownPath;

  // The handlers, callable directly.
  void OnPrint(wxCommandEvent&);
  void OnPageSetup(wxCommandEvent&);
  void OnPreview(wxCommandEvent&);
  void OnSelchangeReportKind(wxCommandEvent&);
  void OnColumnCheck(int position);
  void OnBatchPrint(wxCommandEvent&);

 private:
  void ShowColumnLayout(const ReportColumnLayout& layout);
  std::wstring WriteReport(int kind) override;
  void SelectKind(int kind) override;
  void OpenPrintWindow(const std::wstring& path) override;
  void StartTimer(int ms) override;
  void StopTimer() override;
  void OnTimer(wxTimerEvent&);
  void OnSize(wxSizeEvent&);
  void ShowPage(const std::wstring& path);

  CFileRST* m_pRstFile;
  std::wstring m_programFolder;
  std::unique_ptr<CWebBrowser2> m_browser;
  wxTimer m_batchTimer;
  BatchPrint m_batch;
};

// A batch print window: shows one report page, prints it without a dialog once it has
// loaded, and closes itself ten seconds later. Top-level, without a parent; it
// destroys itself when done.
class CAllPrint : public wxDialog, private PrintWindowJob::Host {
 public:
  explicit CAllPrint(const std::wstring& path);
  ~CAllPrint() override;
  CWebBrowser2& browser() { return *m_browser; }
  const std::wstring& path() const { return m_strPath; }
  // How many batch print windows exist now.
  static int OpenCount();

 private:
  void Navigate(const std::wstring& path) override;
  void Print() override;
  void StartTimer(PrintWindowJob::Timer which, int ms) override;
  void StopTimer(PrintWindowJob::Timer which) override;
  void CloseWindow() override;
  void OnTimer(wxTimerEvent&);
  void OnSize(wxSizeEvent&);
  void OnClose(wxCloseEvent&);

  std::wstring m_strPath;
  std::unique_ptr<CWebBrowser2> m_browser;
  wxTimer m_printTimer, m_closeTimer;
  PrintWindowJob m_job;
};
