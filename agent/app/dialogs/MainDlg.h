// The agent's main window and, run modally, its message loop: inspection modes, the
// start and the end of a run, the result list with its save, open and export, and the
// menu of further commands.
#pragma once

#include <functional>

#include <array>
#include <memory>
#include <mutex>

#include <wx/dialog.h>
#include <wx/stattext.h>

#include "agent/app/controls/GdipButton.h"
#include "agent/app/core/MainLogic.h"
#include "agent/app/core/OsInfo.h"
#include "agent/app/dialogs/AgentServices.h"
#include "agent/app/dialogs/DialogLook.h"
#include "agent/app/dialogs/ResultListView.h"
#include "agent/inventory/AgentMessages.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/WorkQueue.h"
#include "platform/wx/messagewindow.h"

class AgentSettings;

// Messages of the main dialog (WM_APP based): the agent-wide codes, and the automatic
// start after the first show.
inline constexpr std::uint32_t kMsgRefreshList = WM_REFRESH_RESULT_LIST;          // WM_APP+1
inline constexpr std::uint32_t kMsgInspectFinished = WM_RUN_FINISHED;             // WM_APP+12
inline constexpr std::uint32_t kMsgDocFontInspectFinished = WM_DOCFONT_RUN_FINISHED;  // WM_APP+59
inline constexpr std::uint32_t kMsgPostInit = plat::WM_APP + 60;

class CKestraluxAgentv2Dlg : public wxDialog {
 public:
  // settings: the application's record (not owned); localRun: FALSE when run from a
  // network path.
  CKestraluxAgentv2Dlg(AgentSettings* settings, int localRun, AgentServices services);
  ~CKestraluxAgentv2Dlg() override;

  // ---- first show ----
  void CollectPcIdentity();
  int LoadKeyFiles();
  int CheckKeyFilesPresent();
  int GetOsInfo();
  void UpdateOsLastUsedDate();
  void LoadButtonImages();
  void FitSmallScreen(const wxSize& desktop);

  int IsInspecting() const;
  void SetInspecting(int inspecting);

  // ---- commands ----
  void OnBnClickedStart();
  void OnBnClickedFont();
  void OnBnClickedFontOnly();
  void OnBnClickedFontInFile();
  void OnBnClickedDetail();
  void OnBnClickedSelective();
  void OnBnClickedExcel();
  void OnBnClickedSaveKvd();
  void OnBnClickedClose();
  void OnBnClickedMenu();
  void OnBnClickedMinimize();
  void OnFileOpen();
  void OnChecklistUpdate();
  void OnFileSearch();
  void OnFileTransfer();
  void OnSettings();
  void OnAppAbout();
  void OnListExpand();
  // Runs a command of the menus as if chosen.
  void RunMenuCommand(int id);

  // ---- runs ----
  void UpdateOptionButtons(bool enable);
  void ShowStartStatus(bool selective);
  void StartInspection();
  void StartDocFontInspection();
  bool ScanFontFolders();
  void OnInspectFinished(plat::WPARAM failed, plat::LPARAM cancelled);
  void OnDocFontInspectFinished(plat::WPARAM failed, plat::LPARAM cancelled);
  // The common end of both runs: messages and status for failure and cancel; on
  // success finish(elapsed text) completes the run and gives the status text.
  void EndRun(plat::WPARAM failed, plat::LPARAM cancelled,
              const std::function<std::wstring(const std::wstring& elapsed)>& finish);
  void FinishInspection();
  void FinishDocFontInspection();
  int SaveResultFile();
  void SendResultFile();

  // ---- result list ----
  void RefreshResultList();
  void SortByColumn(int column);
  // What a double click on a cell does.
  void OpenCell(long item, int column);
  // Opens a file or folder with the desktop; tells the user when it cannot.
  void OpenWithShell(const std::wstring& path);
  // Writes the export file; 1 after success or an open failure, 0 after a conversion
  // failure.
  int ExportResultHtml(const std::wstring& path);
  // The converter of the export (tests replace it).
  Cp949Converter m_exportConverter = DefaultCp949Converter;

  // ---- state (read by tests) ----
  const ModeFlags& Modes() const { return m_modes; }
  const OsRecord& Os() const { return m_os; }
  RunConfig* GetRunConfig() const { return m_runConfig.get(); }
  ResultList* GetResultList() const { return m_results.get(); }
  LockedStringList* GetDuplicates() const { return m_duplicates.get(); }
  const SkipFolderSet& SkipFolders() const { return m_skipFolders; }
  CheckList& GetCheckList() { return *m_checkList; }
  CResultListView* ListView() const { return m_list; }
  CGdipButton* Button(int id) const;
  wxStaticText* StatusText() const { return m_status; }
  wxStaticText* TransferText() const { return m_transfer; }
  int StatusColour() const { return m_nStatusColour; }
  int TransferColour() const { return m_nTransferColour; }
  int SortDirection() const { return m_nSortDirection; }
  const ResultRowArray& ShownLines() const { return m_shownLines; }
  InspectionServices* Inspection() const { return m_inspection.get(); }
  const wxRect& TitleBand() const { return m_titleBand; }
  // The handle the workers post to.
  plat::WindowHandle Handle() const { return m_messages.Handle(); }
  // Ends the dialog (the modal run, or hides a dialog shown modeless).
  void EndDialog(int code);

 private:
  void CreateControls();
  void OnInitDialog(wxInitDialogEvent& event);
  void OnPostInit();
  void OnPaint(wxPaintEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnButton(wxCommandEvent& event);
  void OnMenu(wxCommandEvent& event);
  void OnColumnClick(wxListEvent& event);
  void OnItemActivated(wxListEvent& event);
  void OnListRightClick(wxListEvent& event);
  void ScheduleRefresh();
  void StartExternalIpWorker();
  void SetStatusTexts(const std::wstring& status, const std::wstring& transfer);
  void ApplyColours();
  void AddLines(const std::vector<std::wstring>& rows);
  int Ask(const std::wstring& text, unsigned type) const;
  // A mode button: toggles its mode and redraws the option buttons.
  void ToggleMode(void (*toggle)(ModeFlags&, AgentSettings&));
  // The program's folders are there; when not, tells which are missing.
  bool ProgramFoldersPresent();
  // A run starts: duplicate list and the counters of the run record emptied.
  void ResetRunCounters();
  // The results of the last run and the list that shows them emptied.
  void ClearResults();
  // The path to save the results to, the save dialog starting in folder (empty: the
  // toolkit's choice); false when there are none (told) or the user cancelled.
  bool AskResultSavePath(const std::wstring& folder, const wchar_t* extension, const wchar_t* filter,
                         std::wstring& path);
  std::wstring Caption() const;

  // ---- members, as the main dialog owns them ----
  SkipFolderSet m_skipFolders;
  OsRecord m_os;
  int m_bInspecting = 0;
  mutable std::mutex m_inspectingLock;
  int m_nStatusColour = 0;
  int m_nTransferColour = 0;
  std::unique_ptr<LockedStringList> m_duplicates;
  std::unique_ptr<ResultList> m_results;
  AgentSettings* m_pSettings;
  int m_localRun;
  // Shared with the external-address worker, which may outlive the dialog.
  std::shared_ptr<RunConfig> m_runConfig;
  std::unique_ptr<InspectionServices> m_inspection;
  std::unique_ptr<CheckList> m_checkList;
  std::unique_ptr<PackageList> m_packageList;
  std::unique_ptr<FilterList> m_filterList;
  std::unique_ptr<FontList> m_fontList;
  std::map<int, CGdipButton*> m_buttons;
  wxStaticText* m_status = nullptr;
  wxStaticText* m_transfer = nullptr;
  CResultListView* m_list = nullptr;
  ModeFlags m_modes;
  int m_nSortDirection = 1;

  AgentServices m_services;
  ResultRowArray m_shownLines;  // the result lines in the order the list shows them
  bool m_refreshPending = false;
  wxBitmap m_backgroundPicture;
  wxBitmap m_background;
  wxRect m_titleBand;
  std::unique_ptr<TitleBandDrag> m_drag;
  plat::MessageWindow m_messages{this};
};
