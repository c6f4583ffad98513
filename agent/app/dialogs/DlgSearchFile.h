// "파일 검색": searches the chosen fixed drives for files by name pattern on a worker,
// lists what it finds (a virtual list, fed in batches), pauses or cancels on request
// and saves the list as an HTML table. The worker shares its SearchFileJob with the
// dialog and only posts to it, so closing the dialog while it runs is safe.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "agent/app/controls/ProgressCtrlWithText.h"
#include "agent/app/core/FileSearch.h"
#include "agent/app/core/ResultView.h"
#include "platform/sync.h"
#include "platform/wx/messagewindow.h"

class AgentUi;
class RunConfig;

enum : int {
  IDC_SF_PROGRESS = 1070,
  IDC_SF_DRIVES = 1073,
  IDC_SF_PATTERN = 1074,
  IDC_SF_SEARCH = 1075,
  IDC_SF_EXPORT = 1076,
  IDC_SF_LIST = 1077,
  IDC_SF_STATUS = 1078,
  IDC_SF_CANCEL = 1080,
};

// One shown row: number, name, size text, location.
struct SearchRow {
  std::wstring cells[4];
};

// The result list: report view over the dialog's rows, drawn on demand.
class CSearchResultList : public wxListCtrl {
 public:
  CSearchResultList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                    const std::vector<SearchRow>* rows);
  wxString OnGetItemText(long item, long column) const override;

 private:
  const std::vector<SearchRow>* rows_;
};

class CDlgSearchFile : public wxDialog {
 public:
  CDlgSearchFile(wxWindow* parent, std::shared_ptr<AgentUi> ui);
  ~CDlgSearchFile() override;

  // Set by the opener before ShowModal; not owned.
  RunConfig* m_pRunConfig = nullptr;

  void FillDriveTree();
  bool ValidatePattern();
  void OnBnClickedSearch();
  void OnBnClickedCancel();
  void OnBnClickedExport();
  // Writes the list; the message shown tells how it went.
  void ExportHtmlXls(const std::wstring& path);
  // The converter of the export (tests replace it).
  Cp949Converter m_exportConverter = DefaultCp949Converter;

  // ---- state, for tests ----
  bool IsSearching() const { return static_cast<bool>(m_job) && m_running; }
  const std::vector<SearchRow>& Rows() const { return m_rows; }
  const std::wstring& Pattern() const { return m_strPattern; }
  wxCheckListBox* DriveTree() const { return m_tree; }
  wxTextCtrl* PatternEdit() const { return m_pattern; }
  wxStaticText* Status() const { return m_status; }
  CProgressCtrlWithText* Bar() const { return m_bar; }
  CSearchResultList* List() const { return m_list; }
  std::shared_ptr<SearchFileJob> Job() const { return m_job; }
  // Called with each new job before its worker starts (tests set hooks here).
  std::function<void(SearchFileJob&)> onJobReady;

 private:
  void CreateControls();
  void BindMessages();
  void OnInitDialog(wxInitDialogEvent& event);
  void OnButton(wxCommandEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnSize(wxSizeEvent& event);
  void TakeFound();
  void SetIdle(bool idle);
  int Tell(const std::wstring& text, unsigned type);

  // The width of the dialog's template in dialog units.
  static constexpr int kDesignWidth = 421;

  std::shared_ptr<AgentUi> m_ui;
  wxCheckListBox* m_tree = nullptr;
  wxStaticText* m_prompt = nullptr;
  wxTextCtrl* m_pattern = nullptr;
  wxButton* m_search = nullptr;
  wxButton* m_cancel = nullptr;
  wxButton* m_export = nullptr;
  CSearchResultList* m_list = nullptr;
  wxStaticText* m_status = nullptr;
  CProgressCtrlWithText* m_bar = nullptr;

  std::wstring m_strPattern;
  std::vector<SearchRow> m_rows;
  std::shared_ptr<SearchFileJob> m_job;
  std::unique_ptr<plat::Thread> m_thread;
  bool m_running = false;
  wxSize m_initialSize;
  plat::MessageWindow m_messages{this};
};

// Runs the dialog modally for the main dialog's menu.
void RunFileSearchDialog(wxWindow* owner, RunConfig& runConfig, std::shared_ptr<AgentUi> ui);
