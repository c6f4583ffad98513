// The modal progress dialog of the software inspection ("SW 점검"): starts the
// inspection worker, shows its progress with the two bars and a status text, lets the
// user pause and cancel it, and closes once the worker has ended. The outcome is read
// by the main dialog after the modal run.
#pragma once

#include <memory>

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "agent/app/controls/ProgressCtrlWithText.h"
#include "agent/app/controls/TextProgressCtrl.h"
#include "agent/inventory/InspectRun.h"
#include "platform/post.h"
#include "platform/sync.h"
#include "platform/wx/messagewindow.h"

class CDlgInspect : public wxDialog {
 public:
  // owner: the main dialog, for placement (the dialog has no parent window).
  explicit CDlgInspect(wxWindow* owner);
  ~CDlgInspect() override;

  // ---- set by the main dialog before ShowModal; none owned ----
  wxWindow* m_pOwner = nullptr;
  // Receives WM_REFRESH_RESULT_LIST from the worker.
  plat::WindowHandle m_ownerHandle;
  LockedStringList* m_pFolderQueue = nullptr;
  ResultList* m_pResults = nullptr;
  AgentSettings* m_pSettings = nullptr;
  RunConfig* m_pRunConfig = nullptr;
  OfficeInventory* m_pOffice = nullptr;
  CheckList* m_pCheckList = nullptr;
  InspectTiming timing;
  void SetSkipFolders(const SkipFolderSet& folders);

  // ---- the outcome, read after ShowModal ----
  int m_resultWParam = 0;  // 1: a phase failed, or the worker could not be started
  int m_resultLParam = 0;  // 1: cancelled

  int m_nProgressPos = 0;
  int m_nProgressMax = 100;

  CProgressCtrlWithText* Progress() const { return m_progress; }
  CTextProgressCtrl* Marquee() const { return m_marquee; }
  wxStaticText* Status() const { return m_status; }
  // The engine of the current run (null before the dialog opened). Tests hook into it.
  InspectRun* Engine() const { return m_run.get(); }
  // Called with the engine before the worker starts (tests set their hooks here).
  std::function<void(InspectRun&)> onEngineReady;
  // Largest position the bar showed during the run.
  int MaxShownPosition() const { return m_maxShownPos; }

  // The handlers of the hidden OK button and of "취소" (also Esc and the close box).
  void OnOK();
  void OnCancel();

 protected:
  // Starts the worker; false when it cannot be started.
  virtual bool StartWorker();

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnEndTimer(wxTimerEvent& event);
  void OnRunEnd(plat::WPARAM wParam, plat::LPARAM lParam);
  void StepBar();
  void BindMessages();

  CProgressCtrlWithText* m_progress = nullptr;
  CTextProgressCtrl* m_marquee = nullptr;
  wxStaticText* m_status = nullptr;
  SkipFolderSet m_skipFolders;
  std::shared_ptr<InspectRun> m_run;
  plat::Thread m_thread;
  bool m_threadStarted = false;
  bool m_initialized = false;
  wxSize m_initialSize;
  // Checks for a worker that has ended whose end message never came.
  wxTimer m_endTimer;
  int m_endedTicks = 0;
  bool m_endReceived = false;
  // The cancel question is open: an end message waits until it is answered.
  bool m_asking = false;
  bool m_endPending = false;
  plat::WPARAM m_pendingWParam = 0;
  plat::LPARAM m_pendingLParam = 0;
  int m_maxShownPos = 0;
  plat::MessageWindow m_messages{this};
};

// The main dialog's side of a run: shows the dialog modally, logs "[Main] Inspect
// done." and posts WM_RUN_FINISHED with the dialog's outcome to the main dialog once.
int InspectAndReport(CDlgInspect& dialog, const plat::WindowHandle& mainDialog);
