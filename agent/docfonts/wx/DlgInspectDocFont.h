// The modal progress dialog of the document-font run ("문서 내 폰트 점검"): starts the
// run's worker, shows its progress with the two bars and a status text, lets the user
// pause and cancel it, and closes once the worker has ended. The main dialog reads
// the outcome after the modal run.
#pragma once

#include <functional>
#include <memory>

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "agent/app/controls/ProgressCtrlWithText.h"
#include "agent/app/controls/TextProgressCtrl.h"
#include "agent/docfonts/DocFontRun.h"
#include "platform/post.h"
#include "platform/sync.h"
#include "platform/wx/messagewindow.h"

class AgentSettings;
class FontList;
class ResultList;
class RunConfig;

class CDlgInspectDocFont : public wxDialog {
 public:
  // owner: the main dialog, for placement (the dialog has no parent window).
  explicit CDlgInspectDocFont(wxWindow* owner = nullptr);
  ~CDlgInspectDocFont() override;

  // ---- set by the main dialog before ShowModal; none owned ----
  wxWindow* m_pOwner = nullptr;
  AgentSettings* m_pSettings = nullptr;  // not used by the run
  RunConfig* m_pRunConfig = nullptr;
  FontList* m_pFontList = nullptr;
  ResultList* m_pResults = nullptr;
  DocReadLimits limits;

  // ---- the outcome, read after ShowModal ----
  int m_resultWParam = 0;  // 1: the run failed, or its worker could not be started
  int m_resultLParam = 0;  // 1: cancelled

  CProgressCtrlWithText* Progress() const { return m_progress; }
  CTextProgressCtrl* Marquee() const { return m_marquee; }
  wxStaticText* Status() const { return m_status; }
  // The documents of the current run (null before the dialog opened).
  LockedStringList* DocQueue() const { return m_pDocQueue.get(); }
  // Called with the engine before the worker starts (tests set their hooks here).
  std::function<void(DocFontRun&)> onEngineReady;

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
  void MarqueeOn();
  void MarqueeOff();
  void BindMessages();

  CProgressCtrlWithText* m_progress = nullptr;
  CTextProgressCtrl* m_marquee = nullptr;
  wxStaticText* m_status = nullptr;
  // Shared with the worker, which may outlive the dialog.
  std::shared_ptr<LockedStringList> m_pDocQueue;
  std::shared_ptr<DocFontRun> m_run;
  plat::Thread m_thread;
  unsigned long m_threadId = 0;
  bool m_threadStarted = false;
  wxSize m_initialSize;
  // Closes the dialog once the worker has ended, also when its end message was lost
  // or the wait for it timed out.
  wxTimer m_endTimer;
  int m_endedTicks = 0;
  bool m_endReceived = false;
  // The cancel question is open: an end message waits until it is answered.
  bool m_asking = false;
  bool m_endPending = false;
  plat::WPARAM m_pendingWParam = 0;
  plat::LPARAM m_pendingLParam = 0;
  plat::MessageWindow m_messages{this};
};

// The main dialog's side of a run: shows the dialog modally, logs "[Main] Inspect
// doc-font done." and posts WM_DOCFONT_RUN_FINISHED with the dialog's outcome to the
// main dialog once. Returns what ShowModal returned.
int InspectDocFontAndReport(CDlgInspectDocFont& dialog, const plat::WindowHandle& mainDialog);
