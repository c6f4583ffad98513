// The document-font run: loads the font list into a font map, lists the documents to
// read (one chosen file, or every HWP and PDF document below a chosen folder), reads
// each document's font names and appends one result row per distinct name of each
// document, GUBUN "9" when the font list has the name with a DB_ID, "8" otherwise.
// It reports only by posted messages (DocFontMessages.h) and can be paused and
// cancelled through a stop-request flag and two auto-reset events.
//
// The progress dialog is a thin window over this class; tests run it headless.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "agent/docfonts/DocReadLimits.h"
#include "agent/docfonts/FontResultMap.h"
#include "agent/inventory/WorkQueue.h"
#include "platform/post.h"
#include "platform/sync.h"

class FontList;
class ResultList;
class RunConfig;

// One font-list entry; the rows use the first five texts.
class FontItem : public nsHWP::StlObject {
 public:
  std::wstring dbId, company, product, version, originalFile, price, dispCompany, dispProduct;
};

// The worker's context for one run: the font map (code page 949 form of a font-list
// PRODUCT to its FontItem) and the entry used for every name the map lacks.
struct DocFontContext {
  FontResultMap fontMap;
  FontItem blankItem;
};

enum class DocFontPhase { LoadingMap = 1, Collecting = 2, Reading = 3 };

class DocFontRun {
 public:
  DocFontRun() = default;
  DocFontRun(const DocFontRun&) = delete;
  DocFontRun& operator=(const DocFontRun&) = delete;

  // ---- set by the owner before Run; none owned but the queue, which is shared ----
  RunConfig* m_pRunConfig = nullptr;
  const FontList* m_pFontList = nullptr;  // null: an empty list
  ResultList* m_pResults = nullptr;
  // The documents of the run in reading order; the dialog's status names them.
  std::shared_ptr<LockedStringList> m_pDocQueue;
  // Receives the progress messages.
  plat::WindowHandle m_dialogWindow;
  DocReadLimits limits;

  // ---- pause / cancel (any thread) ----
  // Asks the worker to stop at its next checkpoint and wait for an answer.
  void RequestStop();
  bool IsStopRequested();
  // "No": the waiting worker goes on.
  void SignalResume() { m_resumeEvent.Set(); }
  // "Yes": the cancel request is set first, so that a worker that runs no checkpoint
  // (or a PDF being read) sees it too, then the waiting worker is released.
  void SignalCancel() {
    m_bCancelRequested.store(1);
    m_cancelEvent.Set();
  }
  bool IsCancelRequested() const { return m_bCancelRequested.load() != 0; }

  // ---- the worker ----
  // One run: 0 when completed or cancelled, 1 when it failed or lacks its inputs.
  int Run();
  // Set once Run has posted WM_DOCFONT_END: the outcome it posted, so that a window
  // that lost the message can still learn it.
  bool HasEnded() const { return m_ended.load(); }
  int OutcomeWParam() const { return m_outcomeWParam.load(); }
  int OutcomeLParam() const { return m_outcomeLParam.load(); }
  // Id of the thread Run runs on (0 before it started), for the window's log lines.
  unsigned long WorkerThreadId() const { return m_workerThreadId.load(); }

  // ---- test hooks (called on the worker) ----
  // At the start of every checkpoint, with the phase.
  std::function<void(DocFontPhase)> onCheckpoint;
  // Replaces the wait for the two events (returns a WaitForAny result).
  std::function<std::uint32_t()> waitOverride;
  // After each row appended, with the document's path.
  std::function<void(const std::wstring& path)> onRowAdded;

 private:
  bool Post(std::uint32_t msg, plat::WPARAM wParam, plat::LPARAM lParam);
  int CheckDocFontPauseOrCancel(DocFontPhase phase, int& cancel);
  int LoadFontMap(DocFontContext& context, int& cancel);
  int InspectDocFiles(DocFontContext& context, int& cancel);
  int CollectDocFiles(const std::wstring& folder, int& cancel);
  // Reads one queued document by its kind and counts it.
  void InspectDocument(DocFontContext& context, const std::wstring& path);
  int InspectHwpFonts(DocFontContext& context, const std::wstring& path);
  int InspectPdfFonts(DocFontContext& context, const std::wstring& path);
  void AddRow(const std::wstring& path, const std::wstring& cells);

  int m_bStopRequested = 0;
  plat::CriticalSection m_csStop;
  plat::Event m_resumeEvent{false, false};
  plat::Event m_cancelEvent{false, false};
  // Written by the window's thread, read by the worker and the PDF reader.
  std::atomic<int> m_bCancelRequested{0};

  std::atomic<bool> m_ended{false};
  std::atomic<int> m_outcomeWParam{0};
  std::atomic<int> m_outcomeLParam{0};
  std::atomic<unsigned long> m_workerThreadId{0};
};

// The worker's entry: logs and returns 1 without posting anything when run is null.
int InspectDocFontThreadProc(DocFontRun* run);

// The main dialog's preparation of a run: log lines, its folder queue emptied, the
// run record's document counters and transfer status zeroed, the result list emptied.
void PrepareDocFontRun(LockedStringList& folderQueue, RunConfig& runConfig, ResultList& results);

// ---- the fixed rules, exposed for tests ----

// The font map's entry stored under the code page 949 form of product, created empty
// and inserted when absent.
FontItem& FindOrAddFontItem(DocFontContext& context, const std::wstring& product);

// The 22 cells (GUBUN .. LIC, TAB-joined) of the row for one font name of a document.
// found: the entry came from the font list and has a DB_ID ("9"); face: the name as
// shown in an "8" row; file and folder: the document's.
std::wstring HwpFontRowCells(const FontItem& entry, bool found, const std::wstring& face, const std::wstring& file,
                             const std::wstring& folder);
std::wstring PdfFontRowCells(const FontItem& entry, bool found, const std::wstring& face, const std::wstring& file,
                             const std::wstring& folder);

// UTF-8 decoding as the shown name of a PDF font uses it: one UTF-16 unit per
// sequence (the code point's low 16 bits, no surrogate pairs), continuation bytes not
// checked, overlong forms accepted.
struct Utf8Decoder {
  std::u16string units;       // ends with one zero unit
  std::size_t byteCount = 0;  // bytes of the units before that zero
};
// Length of the sequence at bytes[0, available) and its code point; 0 for a
// continuation or 11111xxx lead byte, and for a sequence cut off by the end.
int DecodeUtf8Char(const std::uint8_t* bytes, std::size_t available, std::uint32_t& codePoint);
// Decodes until the end or the first invalid (or cut-off) sequence, which ends the
// output with its zero unit.
void DecodeUtf8Text(const std::uint8_t* bytes, std::size_t length, Utf8Decoder& out);

// The name an "8" row shows for a PDF font: its code page 949 reading when that begins
// with an ASCII letter (low byte 0x41..0x7A), '*' or a Hangul syllable, else its bytes
// read as UTF-8.
std::wstring PdfShownName(const nsHWP::FontResultItem& item);
