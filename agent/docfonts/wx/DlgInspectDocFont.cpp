/*
 * Runs a document-font inspection on a worker thread while a modal dialog shows how far it is. The
 * base class drives the run through the overridden hooks. PrepareRun builds a fresh engine and
 * document queue, and StartWorker then hands the engine to the thread, so it needs PrepareRun to
 * have run first. The worker reports back by posting WM_DOCFONT_ messages, which the handlers
 * bound here turn into bar positions and status texts. Pausing, resuming and cancelling go the
 * other way, as signals on the shared engine.
 */
#include "agent/docfonts/wx/DlgInspectDocFont.h"

#include "agent/docfonts/DocFontMessages.h"
#include "agent/docfonts/wx/DocFontDialogIds.h"
#include "agent/inventory/AgentLog.h"
#include "agent/inventory/RunConfig.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace {
// Marquee step of the preparing phases.
constexpr int kMarqueePeriodMs = 10;
}  // namespace

CDlgInspectDocFont::CDlgInspectDocFont(wxWindow* owner)
    : CWorkerProgressDialog(owner, {IDD_INSPECT_DOC_FONT, L"문서 내 폰트 점검", IDC_DOCFONT_PROGRESS,
                                    IDC_DOCFONT_MARQUEE, IDC_DOCFONT_STATUS, L"Ready", plat::MB_OK, 10000}) {
  // The handlers are bound at construction, so they are in place before a worker exists that could
  // post to them.
  BindMessages();
}

CDlgInspectDocFont::~CDlgInspectDocFont() {
  if (m_threadStarted) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Uninitialized.");
    // A worker still running stops at its next checkpoint or document; it keeps the
    // engine and the queue alive by itself.
    if (m_thread.IsRunning() && m_run) {
      // RequestStop is also how a pause begins, after which the worker expects an answer.
      // SignalCancel gives that answer here, since no dialog is left to call AnswerCancel.
      m_run->RequestStop();
      m_run->SignalCancel();
    }
  }
}

void CDlgInspectDocFont::MarqueeOn() {
  m_marquee->SetMarquee(true, kMarqueePeriodMs);
  m_marquee->Show();
}

void CDlgInspectDocFont::MarqueeOff() {
  m_marquee->Hide();
  m_marquee->SetMarquee(false, 0);
}

void CDlgInspectDocFont::BindMessages() {
  m_messages.Bind(WM_DOCFONT_BEGIN, [this](auto, auto, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Started.");
    // Start and end get the same time, so the record never pairs the new start with the end of an
    // earlier run.
    if (m_pRunConfig) m_pRunConfig->m_tStart = m_pRunConfig->m_tEnd = plat::Now();
  });
  m_messages.Bind(WM_DOCFONT_END, [this](auto, plat::WPARAM w, plat::LPARAM l) { OnRunEnd(w, l); });
  m_messages.Bind(WM_DOCFONT_LOADMAP_BEGIN, [this](auto, auto, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Load font-map started.");
    m_status->SetLabel(wxString(L"폰트맵 로딩중..."));
    MarqueeOn();
  });
  m_messages.Bind(WM_DOCFONT_LOADMAP_END, [this](auto, auto, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Load font-map finished.");
    m_status->SetLabel(wxString(L"폰트맵 로딩 완료"));
    MarqueeOff();
  });
  m_messages.Bind(WM_DOCFONT_COLLECT_BEGIN, [this](auto, auto, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Load get entries started.");
    m_status->SetLabel(wxString(L"점검 준비중..."));
    MarqueeOn();
  });
  m_messages.Bind(WM_DOCFONT_COLLECT_END, [this](auto, auto, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Load get entries finished.");
    m_status->SetLabel(wxString(L"점검 준비 완료"));
    MarqueeOff();
  });
  m_messages.Bind(WM_DOCFONT_SCAN_BEGIN, [this](auto, plat::WPARAM w, auto) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Inspecting started.(count: %d)", static_cast<int>(w));
    // wParam is the number of documents, which becomes the upper end of the bar.
    m_progress->Show();
    m_progress->SetRange32(0, static_cast<int>(w));
    m_progress->SetStep(1);
    m_progress->SetPos(0);
  });
  m_messages.Bind(WM_DOCFONT_SCAN_END,
                  [](auto, auto, auto) { WriteLog(kLogInfo, L"[Inspect Doc Font] Inspecting finished."); });
  m_messages.Bind(WM_DOCFONT_SCAN_FILE, [this](auto, plat::WPARAM w, plat::LPARAM l) {
    const int index = static_cast<int>(w);
    // The index counts from 0 and the bar from 1. With 5 documents, index 0 sets position 1 and
    // shows "(1/5)", and index 4 fills the bar.
    m_progress->SetPos(index + 1);
    int next = 0;
    // The message carries only the index, so the path is looked up in the queue shared with the
    // worker. GetAt demands the second output, which is not needed here.
    const std::wstring path = m_pDocQueue ? m_pDocQueue->GetAt(index, next) : std::wstring();
    m_status->SetLabel(wxString(plat::Format(L"(%d/%d) %s", index + 1, static_cast<int>(l), path)));
  });
}

// Each run gets its own queue and engine, so no stop request or entry of an earlier run carries
// over. The run record, font list and results go in as plain pointers and must stay alive as long
// as the worker uses them. The hook is called last, so it sees a filled engine and may still
// change it.
void CDlgInspectDocFont::PrepareRun() {
  m_pDocQueue = std::make_shared<LockedStringList>();
  m_run = std::make_shared<DocFontRun>();
  m_run->m_pRunConfig = m_pRunConfig;
  m_run->m_pFontList = m_pFontList;
  m_run->m_pResults = m_pResults;
  m_run->m_pDocQueue = m_pDocQueue;
  m_run->m_dialogWindow = m_messages.Handle();
  m_run->limits = limits;
  if (onEngineReady) onEngineReady(*m_run);
}

bool CDlgInspectDocFont::StartWorker() {
  // The lambda holds its own shared pointer instead of capturing this, which keeps the engine
  // alive when the dialog goes first.
  std::shared_ptr<DocFontRun> run = m_run;
  return m_thread.Start([run] { InspectDocFontThreadProc(run.get()); });
}

void CDlgInspectDocFont::PauseRun() {
  if (m_run) m_run->RequestStop();
}

void CDlgInspectDocFont::AnswerCancel(bool cancel) {
  if (!m_run) return;
  if (cancel)
    m_run->SignalCancel();
  else
    m_run->SignalResume();
}

// Reads the outcome straight from the engine, for the case that the end message did not arrive. On
// false both outputs are left as they were.
bool CDlgInspectDocFont::EndedOutcome(int& wParam, int& lParam) const {
  if (!m_run || !m_run->HasEnded()) return false;
  wParam = m_run->OutcomeWParam();
  lParam = m_run->OutcomeLParam();
  return true;
}

void CDlgInspectDocFont::Log(Trace point, std::uint32_t waited) const {
  const unsigned long id = m_run ? m_run->WorkerThreadId() : 0;
  switch (point) {
    case Trace::EndWaitBegin:
      WriteLog(kLogInfo, L"[Inspect Doc Font] Terminated.");
      WriteLog(kLogInfo,
               L"[Inspect Doc Font] Inspect doc-font thread %lu posted termination. Waiting for thread exit....", id);
      break;
    case Trace::EndWaited:
      if (waited == plat::kWaitObject0)
        WriteLog(kLogInfo, L"[Inspect Doc Font] Inspect thread %lu terminated successfully.", id);
      else if (waited == plat::kWaitTimeout)
        WriteLog(kLogInfo, L"[Inspect Doc Font] Inspect thread %lu timed out.", id);
      else
        WriteLog(kLogInfo, L"[Inspect Doc Font] Inspect thread %lu waiting error.", id);
      break;
    case Trace::LostEnd: WriteLog(kLogInfo, L"[Inspect Doc Font] Ended without its end message."); break;
    default: break;  // the close check is not logged
  }
}

int InspectDocFontAndReport(CDlgInspectDocFont& dialog, const plat::WindowHandle& mainDialog) {
  const int result = dialog.ShowModal();
  WriteLog(kLogInfo, L"[Main] Inspect doc-font done.");
  // The outcome is taken from the dialog's fields, not from ShowModal's return value, which goes
  // to the caller only.
  mainDialog.PostMessage(WM_DOCFONT_RUN_FINISHED, static_cast<plat::WPARAM>(dialog.m_resultWParam),
                         dialog.m_resultLParam);
  return result;
}
