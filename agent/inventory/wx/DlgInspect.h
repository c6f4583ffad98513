// The modal progress dialog of the software inspection ("SW 점검"): starts the
// inspection worker, shows its progress with the two bars and a status text, lets the
// user pause and cancel it, and closes once the worker has ended. The outcome is read
// by the main dialog after the modal run.
#pragma once

#include <functional>
#include <memory>

#include "agent/inventory/InspectRun.h"
#include "agent/inventory/wx/WorkerProgressDialog.h"

class CDlgInspect : public CWorkerProgressDialog {
 public:
  // owner: the main dialog, for placement (the dialog has no parent window).
  explicit CDlgInspect(wxWindow* owner);
  ~CDlgInspect() override;

  // ---- set by the main dialog before ShowModal (with m_pOwner, m_pRunConfig); none owned ----
  // Receives WM_REFRESH_RESULT_LIST from the worker.
  plat::WindowHandle m_ownerHandle;
  LockedStringList* m_pFolderQueue = nullptr;
  ResultList* m_pResults = nullptr;
  AgentSettings* m_pSettings = nullptr;
  OfficeInventory* m_pOffice = nullptr;
  CheckList* m_pCheckList = nullptr;
  InspectTiming timing;
  void SetSkipFolders(const SkipFolderSet& folders);

  // The outcome (m_resultWParam 1: a phase failed, or the worker could not be started)
  // is read after ShowModal.

  int m_nProgressPos = 0;
  int m_nProgressMax = 100;

  // The engine of the current run (null before the dialog opened). Tests hook into it.
  InspectRun* Engine() const { return m_run.get(); }
  // Called with the engine before the worker starts (tests set their hooks here).
  std::function<void(InspectRun&)> onEngineReady;
  // Largest position the bar showed during the run.
  int MaxShownPosition() const { return m_maxShownPos; }

 protected:
  bool StartWorker() override;
  void PrepareRun() override;
  void PauseRun() override;
  void AnswerCancel(bool cancel) override;
  bool EndedOutcome(int& wParam, int& lParam) const override;
  void Log(Trace point, std::uint32_t waited) const override;

 private:
  void StepBar();
  void BindMessages();

  SkipFolderSet m_skipFolders;
  std::shared_ptr<InspectRun> m_run;
  int m_maxShownPos = 0;
};

// The main dialog's side of a run: shows the dialog modally, logs "[Main] Inspect
// done." and posts WM_RUN_FINISHED with the dialog's outcome to the main dialog once.
int InspectAndReport(CDlgInspect& dialog, const plat::WindowHandle& mainDialog);
