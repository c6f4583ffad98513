// The modal progress dialog of the document-font run ("문서 내 폰트 점검"): starts the
// run's worker, shows its progress with the two bars and a status text, lets the user
// pause and cancel it, and closes once the worker has ended. The main dialog reads
// the outcome after the modal run.
#pragma once

#include <functional>
#include <memory>

#include "agent/docfonts/DocFontRun.h"
#include "agent/inventory/wx/WorkerProgressDialog.h"

class AgentSettings;
class FontList;
class ResultList;
class RunConfig;

class CDlgInspectDocFont : public CWorkerProgressDialog {
 public:
  // owner: the main dialog, for placement (the dialog has no parent window).
  explicit CDlgInspectDocFont(wxWindow* owner = nullptr);
  ~CDlgInspectDocFont() override;

  // ---- set by the main dialog before ShowModal (with m_pOwner, m_pRunConfig); none owned ----
  AgentSettings* m_pSettings = nullptr;  // not used by the run
  FontList* m_pFontList = nullptr;
  ResultList* m_pResults = nullptr;
  DocReadLimits limits;

  // The outcome (m_resultWParam, m_resultLParam) is read after ShowModal.

  // The documents of the current run (null before the dialog opened).
  LockedStringList* DocQueue() const { return m_pDocQueue.get(); }
  // Called with the engine before the worker starts (tests set their hooks here).
  std::function<void(DocFontRun&)> onEngineReady;

 protected:
  bool StartWorker() override;
  void PrepareRun() override;
  void PauseRun() override;
  void AnswerCancel(bool cancel) override;
  bool EndedOutcome(int& wParam, int& lParam) const override;
  void Log(Trace point, std::uint32_t waited) const override;

 private:
  void MarqueeOn();
  void MarqueeOff();
  void BindMessages();

  // Shared with the worker, which may outlive the dialog.
  std::shared_ptr<LockedStringList> m_pDocQueue;
  std::shared_ptr<DocFontRun> m_run;
};

// The main dialog's side of a run: shows the dialog modally, logs "[Main] Inspect
// doc-font done." and posts WM_DOCFONT_RUN_FINISHED with the dialog's outcome to the
// main dialog once. Returns what ShowModal returned.
int InspectDocFontAndReport(CDlgInspectDocFont& dialog, const plat::WindowHandle& mainDialog);
