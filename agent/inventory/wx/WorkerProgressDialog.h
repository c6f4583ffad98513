// The common part of the agent's modal progress dialogs over a worker thread: the
// layout (two bars on top of each other in a group box, a status line, a hidden OK
// and "취소"), placement below the owner, pause and cancel through the cancel
// question, and closing by itself once the worker has ended, also when the worker's
// end message was lost. A dialog adds its engine, its messages and its log lines.
#pragma once

#include <cstdint>

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "agent/app/controls/ProgressCtrlWithText.h"
#include "agent/app/controls/TextProgressCtrl.h"
#include "platform/post.h"
#include "platform/sync.h"
#include "platform/wx/messagewindow.h"

class RunConfig;

class CWorkerProgressDialog : public wxDialog {
 public:
  // ---- set by the main dialog before ShowModal; none owned ----
  wxWindow* m_pOwner = nullptr;
  RunConfig* m_pRunConfig = nullptr;

  // ---- the outcome, read after ShowModal ----
  int m_resultWParam = 0;  // 1: the run failed, or its worker could not be started
  int m_resultLParam = 0;  // 1: cancelled

  CProgressCtrlWithText* Progress() const { return m_progress; }
  CTextProgressCtrl* Marquee() const { return m_marquee; }
  wxStaticText* Status() const { return m_status; }

  // The handlers of the hidden OK button and of "취소" (also Esc and the close box).
  void OnOK();
  void OnCancel();

 protected:
  struct Layout {
    int dialogId;
    const wchar_t* title;
    int progressId;
    int marqueeId;
    int statusId;
    const wchar_t* statusLabel;  // shown until the dialog opens
    unsigned startFailedStyle;      // of the message box when the worker cannot be started
    std::uint32_t endWaitMs;     // how long to wait for the worker after its end message
  };
  // The points where a dialog writes its log lines.
  enum class Trace { CloseCheck, StillRunning, NotRunning, NoWorker, CloseOK, EndWaitBegin, EndWaited, LostEnd };

  // owner: the main dialog, for placement (the dialog has no parent window).
  CWorkerProgressDialog(wxWindow* owner, const Layout& layout);
  // Stops the end check and drops the worker's messages; the dialog stops a worker
  // still running in its own destructor.
  ~CWorkerProgressDialog() override;

  // Makes the engine of the run (the dialog is placed, both bars hidden).
  virtual void PrepareRun() = 0;
  // Starts the worker; false when it cannot be started.
  virtual bool StartWorker() = 0;
  // The engine's pause, and the answer to the cancel question (no-ops without one).
  virtual void PauseRun() = 0;
  virtual void AnswerCancel(bool cancel) = 0;
  // The outcome of an engine that has ended; false when there is none.
  virtual bool EndedOutcome(int& wParam, int& lParam) const = 0;
  // waited: the result of the wait, for Trace::EndWaited only.
  virtual void Log(Trace point, std::uint32_t waited) const = 0;

  // The end message of the worker.
  void OnRunEnd(plat::WPARAM wParam, plat::LPARAM lParam);

  CProgressCtrlWithText* m_progress = nullptr;
  CTextProgressCtrl* m_marquee = nullptr;
  wxStaticText* m_status = nullptr;
  plat::Thread m_thread;
  bool m_threadStarted = false;
  plat::MessageWindow m_messages{this};

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnEndTimer(wxTimerEvent& event);
  void MarkEnded();

  unsigned m_startFailedStyle;
  std::uint32_t m_endWaitMs;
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
};
