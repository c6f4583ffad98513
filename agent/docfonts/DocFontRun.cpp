/*
 * Looks up the fonts named in HWP and PDF documents in a font list and adds one result row for
 * each font name found. DocFontRun::Run is the worker's path: it loads the list into a map, queues
 * the documents of a folder or takes a single one, reads each and writes its rows. Progress goes
 * to the dialog as posted messages. Stop requests come back through a flag and two events, served
 * at checkpoints, and a separate cancel flag also reaches into the reading of a PDF.
 * PrepareDocFontRun has to come before a run, because the run only adds to the counters and
 * results.
 */
#include "agent/docfonts/DocFontRun.h"

#include <algorithm>
#include <vector>

#include "agent/docfonts/DocFontMessages.h"
#include "agent/docfonts/DocReaders.h"
#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// Cell i of a TAB-separated row; empty when the row has fewer cells.
std::wstring CellAt(const std::vector<std::wstring>& cells, std::size_t i) {
  return i < cells.size() ? cells[i] : std::wstring();
}

// The 22 cells joined by TAB.
std::wstring JoinCells(const std::wstring (&cells)[22]) {
  std::wstring row;
  for (std::size_t i = 0; i < 22; ++i) {
    if (i) row += L'\t';
    row += cells[i];
  }
  return row;
}

// The run works on Windows-form paths (the rows hold them); a native path chosen on
// this machine is turned into that form first.
std::wstring WindowsFormOf(const std::wstring& path) {
  if (!path.empty() && path[0] == L'/') return plat::ToWindowsPath(plat::ToUtf8(path));
  return path;
}

// Keeps a drive root from getting two separators: "C:\" and "a.hwp" give "C:\a.hwp", while
// "C:\docs" gets one added.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'\\') return folder + name;
  return folder + L'\\' + name;
}

// Entries a folder walk leaves out, as the Windows search is told to.
constexpr std::uint32_t kSkippedAttributes =
    plat::FILE_ATTRIBUTE_SYSTEM | plat::FILE_ATTRIBUTE_COMPRESSED | plat::FILE_ATTRIBUTE_TEMPORARY;

}  // namespace

// ---- pause / cancel ----

void DocFontRun::RequestStop() {
  // Only raises the flag. The worker goes on until its next checkpoint and waits there for the
  // resume or the cancel event.
  std::lock_guard<plat::CriticalSection> lock(m_csStop);
  m_bStopRequested = 1;
}

bool DocFontRun::IsStopRequested() {
  std::lock_guard<plat::CriticalSection> lock(m_csStop);
  return m_bStopRequested != 0;
}

// The result and cancel say different things: 0 means that the wait itself went wrong, while 1 is
// returned for no stop, for a resume and for a cancel alike. Callers therefore have to test cancel
// after a result of 1.
int DocFontRun::CheckDocFontPauseOrCancel(DocFontPhase phase, int& cancel) {
  // Called before the flag is read and outside the lock, so a stop requested from the callback is
  // served at this same checkpoint.
  if (onCheckpoint) onCheckpoint(phase);
  {
    std::lock_guard<plat::CriticalSection> lock(m_csStop);
    if (m_bStopRequested == 0) return 1;
    // Cleared under the lock that read it, so a request made during the wait stays set for the
    // next checkpoint. The lock is released before the wait; otherwise RequestStop would block
    // until the worker was resumed.
    m_bStopRequested = 0;
  }
  WriteLog(kLogDebug, L"[Inspect Doc Font] Stopped.");
  std::uint32_t waited;
  if (waitOverride) {
    waited = waitOverride();
  } else {
    // The order fixes the meaning of the result: kWaitObject0 is the resume event, kWaitObject0 +
    // 1 the cancel event.
    plat::Event* events[2] = {&m_resumeEvent, &m_cancelEvent};
    waited = plat::WaitForAny(events, 2, plat::kInfinite);
  }
  if (waited == plat::kWaitObject0) {
    WriteLog(kLogDebug, L"[Inspect Doc Font] Resumed.");
    return 1;
  }
  if (waited == plat::kWaitObject0 + 1) {
    cancel = 1;
    WriteLog(kLogDebug, L"[Inspect Doc Font] Canceled.");
    return 1;
  }
  if (waited == plat::kWaitFailed) {
    WriteLog(kLogDebug, L"[Inspect Doc Font] Waiting error(%lu).", static_cast<unsigned long>(plat::GetLastError()));
    return 0;
  }
  WriteLog(kLogDebug, L"[Inspect Doc Font] Waiting error.");
  return 0;
}

bool DocFontRun::Post(std::uint32_t msg, plat::WPARAM wParam, plat::LPARAM lParam) {
  return PostMessageWithRetry(m_dialogWindow, msg, wParam, lParam);
}

// ---- the run ----

int InspectDocFontThreadProc(DocFontRun* run) {
  if (!run) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Started(%lu).", plat::CurrentThreadId());
    WriteLog(kLogError, L"[Inspect Doc Font] Invalid argument.");
    return 1;
  }
  return run->Run();
}

int DocFontRun::Run() {
  m_workerThreadId.store(plat::CurrentThreadId());
  WriteLog(kLogInfo, L"[Inspect Doc Font] Started(%lu).", m_workerThreadId.load());
  // These three have to be set before the thread starts, as this return comes before any message
  // is posted. The font list is not among them: LoadFontMap accepts a null one.
  if (!m_pRunConfig || !m_pResults || !m_pDocQueue) {
    WriteLog(kLogError, L"[Inspect Doc Font] Invalid argument.");
    return 1;
  }
  DocFontContext context;
  Post(WM_DOCFONT_BEGIN, 0, 0);
  Post(WM_DOCFONT_LOADMAP_BEGIN, 0, 0);

  int cancel = 0;
  bool failed = false;
  // Failure is tested before cancel, since a cancelled load also returns 1 and is told apart only
  // by the flag. WM_DOCFONT_LOADMAP_END is posted only when the load ran to its end.
  if (!LoadFontMap(context, cancel)) {
    WriteLog(kLogError, L"[Inspect Doc Font] Failed to load font map.");
    failed = true;
  } else if (cancel) {
    WriteLog(kLogInfo, L"[Inspect Doc Font] Canceled loading font map.");
  } else {
    Post(WM_DOCFONT_LOADMAP_END, 0, 0);
    if (!InspectDocFiles(context, cancel)) {
      WriteLog(kLogError, L"[Inspect Doc Font] Failed to inspect.");
      failed = true;
    } else if (cancel || m_bCancelRequested.load()) {
      // A "Yes" that came while a single document, or the last one, was read cut its
      // rows short although no checkpoint saw it: the run is cancelled, never a
      // complete result.
      cancel = 1;
      WriteLog(kLogInfo, L"[Inspect Doc Font] Canceled inspecting font.");
    }
  }

  const int wParam = failed ? 1 : 0;
  // A failure outranks a cancel, so the two values are never both 1. The thread's exit code is 1
  // for a failure only; a cancelled run returns 0.
  const int lParam = !failed && cancel ? 1 : 0;
  // Both values are stored before m_ended, so whoever sees m_ended set can read the outcome
  // without having received the message.
  m_outcomeWParam.store(wParam);
  m_outcomeLParam.store(lParam);
  m_ended.store(true);
  Post(WM_DOCFONT_END, static_cast<plat::WPARAM>(wParam), lParam);
  WriteLog(kLogInfo, L"[Inspect Doc Font] Exit(%s).", failed ? L"failed" : (cancel ? L"canceled" : L"completed"));
  return failed ? 1 : 0;
}

FontItem& FindOrAddFontItem(DocFontContext& context, const std::wstring& product) {
  // The key is the product name in CP949, and the document readers' names are looked up by their
  // bytes in this same map.
  const std::string key = plat::ToCp949(product);
  if (auto* item = context.fontMap.FindAs<FontItem>(key)) return *item;
  auto item = std::make_unique<FontItem>();
  // Taken before the pointer is moved; the item itself stays where it is on the heap, so the
  // reference remains valid once the map owns it.
  FontItem& ref = *item;
  context.fontMap.Insert(std::string_view(key), std::move(item));
  return ref;
}

int DocFontRun::LoadFontMap(DocFontContext& context, int& cancel) {
  // Works on a copy of the rows. Without a list the map stays empty and the load still succeeds;
  // each font is then reported as not found.
  const std::vector<std::wstring> rows = m_pFontList ? m_pFontList->rows : std::vector<std::wstring>();
  for (const auto& row : rows) {
    if (!CheckDocFontPauseOrCancel(DocFontPhase::LoadingMap, cancel)) return 0;
    if (cancel) return 1;
    const std::vector<std::wstring> cells = plat::SplitW(row, L"\t");
    // Rows with the same product name share one item, so the last of them supplies its values.
    FontItem& item = FindOrAddFontItem(context, CellAt(cells, 2));
    item.dbId = CellAt(cells, 0);
    item.company = CellAt(cells, 1);
    item.product = CellAt(cells, 2);
    item.version = CellAt(cells, 3);
    item.originalFile = CellAt(cells, 4);
    // Cell 5 of the row is passed over.
    item.dispCompany = CellAt(cells, 6);
    item.dispProduct = CellAt(cells, 7);
    item.price = CellAt(cells, 8);
  }
  return 1;
}

int DocFontRun::InspectDocFiles(DocFontContext& context, int& cancel) {
  WriteLog(kLogInfo, L"[Inspect Doc Font] font-path-type: %d, font-path: %s", m_pRunConfig->m_nDocumentPathKind,
           m_pRunConfig->m_strDocumentPath);
  const std::wstring path = WindowsFormOf(m_pRunConfig->m_strDocumentPath);

  if (m_pRunConfig->m_nDocumentPathKind == 0) {
    // One document: no checkpoint (a pause is not served); the cancel request still
    // stops a PDF's reading and rows, and makes the run a cancelled one.
    Post(WM_DOCFONT_SCAN_BEGIN, 1, 0);
    // A path of neither document kind is not an error: begin and end are posted with no file
    // between them, and the run counts as completed without rows.
    if (DocKindOf(path) != DocKind::None) {
      m_pDocQueue->Append(path);
      Post(WM_DOCFONT_SCAN_FILE, 0, 1);
      InspectDocument(context, path);
    }
    Post(WM_DOCFONT_SCAN_END, 0, 0);
    return 1;
  }

  Post(WM_DOCFONT_COLLECT_BEGIN, 0, 0);
  const int collected = CollectDocFiles(path, cancel);
  // Posted before the result is looked at, so the dialog sees the end of the collecting after a
  // failure or a cancel too.
  Post(WM_DOCFONT_COLLECT_END, 0, 0);
  if (!collected) return 0;
  if (cancel) return 1;

  const int count = m_pDocQueue->GetCount();
  Post(WM_DOCFONT_SCAN_BEGIN, static_cast<plat::WPARAM>(count), 0);
  int result = 1;
  int index = 0, next = 0;
  // GetAt returns the item at index and sets next to the index to go on with. An empty item or a
  // next of -1 ends the loop.
  std::wstring item = m_pDocQueue->GetAt(index, next);
  while (!cancel && !item.empty() && next != -1) {
    if (!CheckDocFontPauseOrCancel(DocFontPhase::Reading, cancel)) {
      // Leaves the loop instead of returning, so that WM_DOCFONT_SCAN_END is still posted.
      result = 0;
      break;
    }
    // Tested after the checkpoint, so a cancel request made while the worker was paused there is
    // seen before another document is opened.
    if (m_bCancelRequested.load()) {
      cancel = 1;
      break;
    }
    if (cancel) break;
    Post(WM_DOCFONT_SCAN_FILE, static_cast<plat::WPARAM>(index), count);
    InspectDocument(context, item);
    index = next;
    item = m_pDocQueue->GetAt(index, next);
  }
  Post(WM_DOCFONT_SCAN_END, 0, 0);
  return result;
}

int DocFontRun::CollectDocFiles(const std::wstring& folder, int& cancel) {
  // Depth-first over an explicit stack: each folder's entries in listing order, a
  // sub-folder walked where it stands. Folder links are not followed (no loops), and
  // the mount points of other drives are not entered.
  struct Frame {
    // One open folder of the walk. next keeps the place in the listing while a sub-folder above it
    // on the stack is worked through. A folder listing a.hwp, sub and b.pdf thus queues a.hwp,
    // then the documents in sub, then b.pdf.
    std::wstring path;
    std::vector<plat::FindData> entries;
    std::size_t next = 0;
  };
  std::vector<Frame> stack;
  auto open = [&stack](const std::wstring& path) {
    Frame frame;
    frame.path = path;
    plat::FindFiles(JoinPath(path, L"*.*"), frame.entries);
    stack.push_back(std::move(frame));
  };
  open(folder);
  while (!stack.empty()) {
    // Refers into the vector and is fetched anew on each turn, because open() may move the frames
    // when the stack grows.
    Frame& frame = stack.back();
    if (frame.next >= frame.entries.size()) {
      stack.pop_back();
      continue;
    }
    if (!CheckDocFontPauseOrCancel(DocFontPhase::Collecting, cancel)) return 0;
    if (m_bCancelRequested.load()) cancel = 1;
    if (cancel) return 1;
    // The index moves on before a sub-folder is opened; otherwise the walk would enter the same
    // sub-folder again on its return.
    const plat::FindData& entry = frame.entries[frame.next++];
    // Entering these two would lead back to the folder itself or out above the chosen one.
    if (entry.name == L"." || entry.name == L"..") continue;
    if ((entry.attributes & kSkippedAttributes) != 0) continue;
    const std::wstring full = JoinPath(frame.path, entry.name);
    if (entry.isFolder) {
      if (entry.isSymlink || plat::IsOtherDriveMountPoint(plat::ToNativePath(full))) continue;
      open(full);  // frame is not used after this
    } else if (DocKindOf(full) != DocKind::None) {
      m_pDocQueue->Append(full);
    }
  }
  return 1;
}

void DocFontRun::InspectDocument(DocFontContext& context, const std::wstring& path) {
  // Each HWP or PDF document raises m_nFilesExamined and exactly one of m_nHwpRead, m_nPdfRead and
  // m_nDocFailed, so the first stays the sum of the other three. Other files leave the counters
  // alone.
  switch (DocKindOf(path)) {
    case DocKind::Hwp:
      ++m_pRunConfig->m_nFilesExamined;
      if (InspectHwpFonts(context, path))
        ++m_pRunConfig->m_nHwpRead;
      else
        ++m_pRunConfig->m_nDocFailed;
      break;
    case DocKind::Pdf:
      ++m_pRunConfig->m_nFilesExamined;
      if (InspectPdfFonts(context, path))
        ++m_pRunConfig->m_nPdfRead;
      else
        ++m_pRunConfig->m_nDocFailed;
      break;
    case DocKind::None:
      break;
  }
}

void DocFontRun::AddRow(const std::wstring& path, const std::wstring& cells) {
  // The row is in the results before the callback hears of it.
  m_pResults->AddNumbered(cells);
  if (onRowAdded) onRowAdded(path);
}

int DocFontRun::InspectHwpFonts(DocFontContext& context, const std::wstring& path) {
  const std::wstring file = GetFileName(path);
  const std::wstring folder = GetFolderPath(path);
  // Names are gathered for the whole document first, so one that fails during reading adds no
  // rows.
  FontResultMap names;
  // A failing stream read counts the document as not read, as a rejected one does.
  if (ReadHwpFonts(path, names, limits) != HwpReadResult::Read) {
    WriteLog(kLogError, L"[Inspect Doc Font] Failed to read hwp file.");
    return 0;
  }
  for (const auto& [key, object] : names) {
    const auto* item = dynamic_cast<const nsHWP::FontResultItem*>(object.get());
    if (!item) continue;
    const FontItem* found = context.fontMap.FindAs<FontItem>(item->name.View());
    // A name missing from the map uses the shared blank item, which spares the row builder a null
    // check. What counts as found is a non-empty dbId, so a list row without an id is treated as
    // not listed.
    const FontItem& entry = found ? *found : context.blankItem;
    AddRow(path, HwpFontRowCells(entry, !entry.dbId.empty(), item->WideName(), file, folder));
  }
  return 1;
}

int DocFontRun::InspectPdfFonts(DocFontContext& context, const std::wstring& path) {
  const std::wstring file = GetFileName(path);
  const std::wstring folder = GetFolderPath(path);
  FontResultMap names;
  // A PDF that cannot be read gives no names and still counts as read.
  ReadPdfFonts(path, names, m_bCancelRequested, limits);
  for (const auto& [key, object] : names) {
    // Ends the rows early but still returns 1; Run looks at the same flag afterwards and reports
    // the run as cancelled.
    if (m_bCancelRequested.load()) break;
    const auto* item = dynamic_cast<const nsHWP::FontResultItem*>(object.get());
    if (!item) continue;
    const FontItem* found = context.fontMap.FindAs<FontItem>(item->name.View());
    const FontItem& entry = found ? *found : context.blankItem;
    const bool inList = !entry.dbId.empty();
    // The shown name is worked out only for a font that is not in the list, as a listed one shows
    // its product instead.
    AddRow(path, PdfFontRowCells(entry, inList, inList ? std::wstring() : PdfShownName(*item), file, folder));
  }
  return 1;
}

void PrepareDocFontRun(LockedStringList& folderQueue, RunConfig& runConfig, ResultList& results) {
  WriteLog(kLogInfo, L"[Main] ----------------------------------------");
  WriteLog(kLogInfo, L"[Main] Start doc-font inspecting.");
  folderQueue.Clear();
  // InspectDocument only increments these, so counts left from an earlier run would be carried
  // into the next one.
  runConfig.m_nFilesExamined = 0;
  runConfig.m_nDocFailed = 0;
  runConfig.m_nPdfRead = 0;
  runConfig.m_nHwpRead = 0;
  runConfig.m_nTransferStatus = 0;
  results.Clear();
}

// ---- rows ----

std::wstring HwpFontRowCells(const FontItem& entry, bool found, const std::wstring& face, const std::wstring& file,
                             const std::wstring& folder) {
  const std::wstring dash = L"-";
  std::wstring cells[22];
  // Cells not set below keep the dash, so no cell is left unset. For an unlisted font F in a.hwp,
  // cell 0 is 8, cells 2 and 7 are HANCOM, cells 3 and 8 are F, cells 5 and 6 are a.hwp, and cells
  // 1 and 4 stay dashes.
  for (auto& c : cells) c = dash;
  cells[0] = found ? L"9" : L"8";
  if (found) {
    cells[1] = entry.dbId;
    cells[2] = entry.company;
    cells[3] = entry.product;
    cells[4] = entry.version;
    cells[5] = entry.originalFile;
    cells[8] = entry.product;
  } else {
    cells[2] = L"HANCOM";
    cells[3] = face;
    cells[5] = file;
    cells[8] = face;
  }
  cells[6] = file;
  cells[7] = L"HANCOM";
  cells[10] = folder;
  cells[13] = L"3";
  return JoinCells(cells);
}

std::wstring PdfFontRowCells(const FontItem& entry, bool found, const std::wstring& face, const std::wstring& file,
                             const std::wstring& folder) {
  std::wstring cells[22];
  for (auto& c : cells) c = L"-";
  cells[0] = found ? L"9" : L"8";
  cells[6] = file;
  cells[7] = L"Adobe";
  // The only value taken from the list entry. Cells 1 to 5 stay dashes even for a listed font,
  // unlike in an HWP row.
  cells[8] = found ? entry.product : face;
  cells[10] = folder;
  cells[13] = L"3";
  return JoinCells(cells);
}

// ---- shown names ----

int DecodeUtf8Char(const std::uint8_t* bytes, std::size_t available, std::uint32_t& codePoint) {
  codePoint = 0;
  if (available == 0) return 0;
  // The leading bits of the first byte give the length: 0 means one byte, 110 two, 1110 three and
  // 11110 four. The remaining bits are the top of the code point.
  const std::uint8_t lead = bytes[0];
  int n;
  std::uint32_t payload;
  if ((lead & 0x80) == 0) {
    n = 1;
    payload = lead & 0x7F;
  } else if ((lead & 0xE0) == 0xC0) {
    n = 2;
    payload = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    n = 3;
    payload = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4;
    payload = lead & 0x07;
  } else {
    return 0;  // a continuation byte, or 11111xxx
  }
  // A sequence whose continuation bytes would lie past the text is not read.
  if (static_cast<std::size_t>(n) > available) return 0;
  // The first byte's bits go to the top and each further byte adds six below them. For EA B0 80, n
  // is 3: 0x0A << 12 is 0xA000, 0x30 << 6 is 0xC00 and the last byte adds 0, which gives U+AC00.
  codePoint = payload << (6 * (n - 1));
  for (int i = 1; i < n; ++i) codePoint |= std::uint32_t(bytes[i] & 0x3F) << (6 * (n - 1 - i));
  return n;
}

void DecodeUtf8Text(const std::uint8_t* bytes, std::size_t length, Utf8Decoder& out) {
  out.units.clear();
  out.byteCount = 0;
  std::size_t pos = 0;
  while (pos < length) {
    std::uint32_t codePoint = 0;
    const int n = DecodeUtf8Char(bytes + pos, length - pos, codePoint);
    // Decoding stops at the first byte that starts no complete character and keeps what came
    // before it. Otherwise n is at least 1, so the loop moves forward.
    if (n == 0) break;
    out.units.push_back(static_cast<char16_t>(codePoint & 0xFFFF));
    out.byteCount += 2;
    pos += static_cast<std::size_t>(n);
  }
  // Present even for an empty text, so a search for the zero finds one. It is not included in
  // byteCount.
  out.units.push_back(u'\0');
}

std::wstring PdfShownName(const nsHWP::FontResultItem& item) {
  const std::wstring& wide = item.WideName();
  const std::u16string utf16 = plat::ToUtf16(wide);
  // An empty name gives 0 here, fails the test below and ends as an empty text from the decoder.
  const char16_t first = utf16.empty() ? u'\0' : utf16[0];
  const unsigned low = first & 0xFFu;
  // Keeps the wide name when its first unit looks like text: a low byte from 'A' to 'z', an
  // asterisk, or a Hangul syllable. The first two tests look at the low byte alone, so U+0141
  // passes as 0x41 does. Other names are decoded from their bytes as UTF-8; one that starts with a
  // digit takes that way too, and ASCII comes out unchanged.
  if ((low >= 0x41 && low <= 0x7A) || low == 0x2A || (first >= 0xAC00 && first <= 0xD7A0)) return wide;

  const std::string_view bytes = item.name.View();
  // Without a zero byte find returns npos, the largest value, and the minimum then gives the full
  // length.
  const std::size_t end = std::min(bytes.find('\0'), bytes.size());
  Utf8Decoder decoder;
  DecodeUtf8Text(reinterpret_cast<const std::uint8_t*>(bytes.data()), end, decoder);
  // Up to the terminating zero; a lone surrogate unit cannot be shown and becomes U+FFFD.
  return plat::FromUtf16(std::u16string_view(decoder.units.data(), decoder.units.find(u'\0')));
}
