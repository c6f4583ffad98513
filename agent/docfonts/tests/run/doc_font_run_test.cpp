// The document-font run without a window: the rows of fixture documents, the font-map
// rules, the counts and messages of each mode, pause and cancel, faulty documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "DocFontTestSupport.h"
#include "agent/docfonts/DocFontMessages.h"
#include "agent/docfonts/DocFontRun.h"
#include "agent/docfonts/StructuredStorage.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/tests/InventoryTestSupport.h"
#include "platform/file.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/testsupport/fakepost.h"

using docfonttest::Cell;
using docfonttest::DriveC;
using docfonttest::FontRow;
using docfonttest::kBatang;
using docfonttest::kBatang16;
using docfonttest::kDotum;
using docfonttest::kDotum16;
using kextest::PostedMessage;
using Messages = std::vector<PostedMessage>;

namespace {

// Holds everything a run reads or writes outside the engine: settings, font list, results, queue
// and window. Engine hands these to a new DocFontRun each time, so they outlive the run and can be
// inspected after it, but they also carry their contents over to the next run unless a test clears
// them.
class DocFontRunTest : public ::testing::Test {
 protected:
  // MakeFakeWindow also fills fake, through which the tests read the posted messages.
  void SetUp() override { window_ = kextest::MakeFakeWindow(fake); }
  // The hook is static, so one left behind would act on the documents of later tests.
  void TearDown() override { StructuredStorage::SetReadFaultHook({}); }

  // A fresh engine over this fixture's record, list, results and window.
  std::unique_ptr<DocFontRun> Engine(int kind, const std::wstring& path) {
    // Kind 0 is a single document, kind 1 a folder.
    runConfig.m_nDocumentPathKind = kind;
    runConfig.m_strDocumentPath = path;
    auto run = std::make_unique<DocFontRun>();
    run->m_pRunConfig = &runConfig;
    run->m_pFontList = &fontList;
    run->m_pResults = &results;
    run->m_pDocQueue = queue;
    run->m_dialogWindow = window_;
    return run;
  }
  // The engine is gone when this returns; tests that set limits or hooks, or signal the run, call
  // Engine themselves.
  int RunOnce(int kind, const std::wstring& path) { return Engine(kind, path)->Run(); }

  std::vector<std::wstring> Rows() const {
    ResultRowArray rows;
    results.CopyTo(rows);
    return rows;
  }
  std::vector<std::wstring> Queue() const {
    std::vector<std::wstring> out;
    int next = 0;
    for (int i = 0; i < queue->GetCount(); ++i) out.push_back(queue->GetAt(i, next));
    return out;
  }
  // The counters as {examined, hwp read, pdf read, failed}.
  std::vector<int> Counters() const {
    return {runConfig.m_nFilesExamined, runConfig.m_nHwpRead, runConfig.m_nPdfRead, runConfig.m_nDocFailed};
  }

  // The messages of a completed folder run over n documents. The start of the scan carries the
  // count, and each document its index from 0 with the count beside it. With n = 0 the begin and
  // end messages remain.
  static Messages Folder(int n) {
    Messages m = {{WM_DOCFONT_BEGIN, 0, 0},         {WM_DOCFONT_LOADMAP_BEGIN, 0, 0},
                  {WM_DOCFONT_LOADMAP_END, 0, 0},   {WM_DOCFONT_COLLECT_BEGIN, 0, 0},
                  {WM_DOCFONT_COLLECT_END, 0, 0},   {WM_DOCFONT_SCAN_BEGIN, plat::WPARAM(n), 0}};
    for (int i = 0; i < n; ++i) m.push_back({WM_DOCFONT_SCAN_FILE, plat::WPARAM(i), n});
    m.push_back({WM_DOCFONT_SCAN_END, 0, 0});
    // The two values tell how the run ended: 0, 0 completed; 0, 1 cancelled; 1, 0 failed.
    m.push_back({WM_DOCFONT_END, 0, 0});
    return m;
  }

  invtest::LogCapture log;
  DriveC c;
  RunConfig runConfig;
  FontList fontList;
  ResultList results;
  std::shared_ptr<LockedStringList> queue = std::make_shared<LockedStringList>();
  std::shared_ptr<kextest::FakeWindow> fake;

 private:
  plat::WindowHandle window_;
};

// Joins with TABs between the cells and none at the end, so empty or missing last cells would show
// as a difference.
std::wstring Expected(const std::vector<std::wstring>& cells) {
  std::wstring row;
  for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? L"\t" : L"") + cells[i];
  return row;
}

TEST_F(DocFontRunTest, FixtureDocumentsBecomeExactlyTheExpectedRows) {
  // Lists one face of the HWP files and one font of the PDF, so that each kind of document yields
  // both a listed font and an unlisted one.
  fontList.rows = {FontRow(L"501", L"한컴", kBatang, L"1.0", L"HCRBatang.ttf"),
                   FontRow(L"702", L"Mono Co", L"Arial", L"2.1", L"arial.ttf")};
  c.Hwp(L"docs\\a.hwp", {kBatang16, kDotum16});
  c.Pdf(L"docs\\b.pdf", {"ABCDEF+Arial", "Gulim"});
  c.Hwp(L"docs\\sub\\c.hwp", {kBatang16});

  ASSERT_EQ(RunOnce(1, L"C:\\docs"), 0);
  const std::wstring d = L"-";
  // Cell 1 is "9" for a font found in the list and "8" for one that is not. The HWP fixture uses
  // each face twice, yet each gives one row per document.
  const std::vector<std::wstring> expected = {
      // a.hwp: the listed face with the list's texts, the other with its own name.
      Expected({L"1", L"9", L"501", L"한컴", kBatang, L"1.0", L"HCRBatang.ttf", L"a.hwp", L"HANCOM", kBatang, d,
                L"C:\\docs", d, d, L"3", d, d, d, d, d, d, d, d}),
      Expected({L"2", L"8", d, L"HANCOM", kDotum, d, L"a.hwp", L"a.hwp", L"HANCOM", kDotum, d, L"C:\\docs", d, d, L"3",
                d, d, d, d, d, d, d, d}),
      // b.pdf: the subset font found under its plain name; a PDF "9" row keeps no list texts.
      Expected({L"3", L"9", d, d, d, d, d, L"b.pdf", L"Adobe", L"Arial", d, L"C:\\docs", d, d, L"3", d, d, d, d, d, d,
                d, d}),
      Expected({L"4", L"8", d, d, d, d, d, L"b.pdf", L"Adobe", L"Gulim", d, L"C:\\docs", d, d, L"3", d, d, d, d, d, d,
                d, d}),
      // The same face in a second document gives a second row.
      Expected({L"5", L"9", L"501", L"한컴", kBatang, L"1.0", L"HCRBatang.ttf", L"c.hwp", L"HANCOM", kBatang, d,
                L"C:\\docs\\sub", d, d, L"3", d, d, d, d, d, d, d, d}),
  };
  EXPECT_EQ(Rows(), expected);
  // Three examined: two HWP, one PDF, none failed.
  EXPECT_EQ(Counters(), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(fake->Received(), Folder(3));
  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\docs\\a.hwp", L"C:\\docs\\b.pdf", L"C:\\docs\\sub\\c.hwp"}));
  EXPECT_TRUE(log.Contains(L"[Inspect Doc Font] Exit(completed)."));
}

// The font is looked up by its PRODUCT text, and a usable entry needs a DB_ID. Batang's company
// cell shows which list row was taken, or HANCOM when there was none.
TEST_F(DocFontRunTest, FontMapRules) {
  const std::wstring path = c.Hwp(L"a.hwp", {kBatang16, kDotum16});
  struct Case {
    const char* what;
    std::vector<std::wstring> rows;
    std::vector<std::wstring> gubun;  // of Batang, Dotum
    std::wstring batangCompany;
  };
  // The last row of a product replaces earlier ones even when its own DB_ID is empty, which turns
  // a listed face back into "8". The short row has 3 cells where FontRow writes 11, and must still
  // match and supply its company.
  const Case cases[] = {
      {"empty list", {}, {L"8", L"8"}, L"HANCOM"},
      {"empty DB_ID", {FontRow(L"", L"한컴", kBatang), FontRow(L"12", L"한컴", kDotum)}, {L"8", L"9"}, L"HANCOM"},
      {"later row wins",
       {FontRow(L"1", L"First", kBatang), FontRow(L"2", L"Second", kBatang)},
       {L"9", L"8"},
       L"Second"},
      {"later empty DB_ID wins", {FontRow(L"1", L"First", kBatang), FontRow(L"", L"Second", kBatang)}, {L"8", L"8"},
       L"HANCOM"},
      {"short row", {L"7\tOnly Co\t" + kBatang}, {L"9", L"8"}, L"Only Co"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    // Results are added to the same list on each run, so without this the second case would see
    // four rows.
    results.Clear();
    fontList.rows = t.rows;
    ASSERT_EQ(RunOnce(0, path), 0);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Cell(rows[0], 1), t.gubun[0]);
    EXPECT_EQ(Cell(rows[1], 1), t.gubun[1]);
    EXPECT_EQ(Cell(rows[0], 3), t.batangCompany);
  }
}

TEST_F(DocFontRunTest, MixedFolderCountsReadFailedAndSkippedDocuments) {
  fontList.rows = {FontRow(L"501", L"한컴", kBatang)};
  c.Hwp(L"mix\\a.hwp", {kBatang16});
  c.Pdf(L"mix\\B.PDF", {"Gulim"});
  c.Bytes(L"mix\\broken.hwp", "not a compound file");   // rejected: not read
  c.Hwp(L"mix\\fault.hwp", {kDotum16});                 // a stream read fails: not read
  c.Bytes(L"mix\\garbage.pdf", "\x01\x02 no pdf here");  // no fonts, still read
  c.Pdf(L"mix\\huge.pdf", {"Huge" + std::string(4096, 'x')});  // over the size limit: no fonts, read
  c.Bytes(L"mix\\notes.txt", "hwp pdf");                // other kinds are not queued
  c.Bytes(L"mix\\a.hwp.lnk", "link");
  c.Pdf(L"mix\\hwp\\report.pdf", {"Batang"});            // by its extension, in a folder named hwp
  c.Bytes(L"mix\\pdf tools\\setup.exe", "MZ");
  c.Hwp(L"mix\\system.hwp", {kBatang16});                // the search leaves system files out
  ASSERT_TRUE(plat::SetFileAttributesW(L"C:\\mix\\system.hwp", plat::FILE_ATTRIBUTE_SYSTEM));
  std::filesystem::create_directory_symlink(c.Native(L"mix"), c.Native(L"mix\\loop"));  // never followed
  // Fails the DocInfo stream of fault.hwp alone; the other documents are read normally.
  StructuredStorage::SetReadFaultHook([](const std::wstring& path, const std::wstring& stream) {
    return path.find(L"fault.hwp") != std::wstring::npos && stream == L"DocInfo" ? StructuredStorage::kReadFault
                                                                                   : StructuredStorage::kOk;
  });

  auto run = Engine(1, L"C:\\mix");
  // huge.pdf holds a font name of 4100 bytes, so it exceeds this limit.
  run->limits.maxDocumentBytes = 2048;
  ASSERT_EQ(run->Run(), 0);

  EXPECT_EQ(Queue(), (std::vector<std::wstring>{L"C:\\mix\\a.hwp", L"C:\\mix\\B.PDF", L"C:\\mix\\broken.hwp",
                                                L"C:\\mix\\fault.hwp", L"C:\\mix\\garbage.pdf", L"C:\\mix\\huge.pdf",
                                                L"C:\\mix\\hwp\\report.pdf"}));
  // Examined 7: HWP read 1 (a), PDF read 4 (B, garbage, huge, report), failed 2.
  EXPECT_EQ(Counters(), (std::vector<int>{7, 1, 4, 2}));
  EXPECT_EQ(fake->Received(), Folder(7));
  const auto rows = Rows();
  // One row each from a.hwp, B.PDF and report.pdf; garbage.pdf and huge.pdf add to the counters
  // but not to the rows.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Cell(rows[0], 7), L"a.hwp");
  EXPECT_EQ(Cell(rows[1], 7), L"B.PDF");
  EXPECT_EQ(Cell(rows[2], 7), L"report.pdf");
  EXPECT_EQ(Cell(rows[2], 11), L"C:\\mix\\hwp");
  EXPECT_EQ(log.Count(L"[Inspect Doc Font] Failed to read hwp file."), 2);
  EXPECT_TRUE(log.Contains(L"[Inspect Doc Font] Exit(completed)."));
}

TEST_F(DocFontRunTest, SingleDocumentAndEmptyFolderMessages) {
  const std::wstring hwp = c.Hwp(L"one\\a.hwp", {kBatang16, kDotum16});
  // The name contains both "hwp" and "pdf", but the extension decides, so the file must not be
  // read.
  const std::wstring other = c.Bytes(L"one\\hwp-and-pdf.txt", "x");
  const std::wstring empty = c.Folder(L"empty");
  // A single document is not searched for, so the two collect messages are absent.
  const Messages single = {{WM_DOCFONT_BEGIN, 0, 0},       {WM_DOCFONT_LOADMAP_BEGIN, 0, 0},
                           {WM_DOCFONT_LOADMAP_END, 0, 0}, {WM_DOCFONT_SCAN_BEGIN, 1, 0},
                           {WM_DOCFONT_SCAN_FILE, 0, 1},   {WM_DOCFONT_SCAN_END, 0, 0},
                           {WM_DOCFONT_END, 0, 0}};
  Messages singleOther = single;
  // Index 4 is the scan-file message. For a file of another kind the scan still begins with a
  // count of 1, but no document is reported.
  singleOther.erase(singleOther.begin() + 4);
  struct Case {
    const char* what;
    int kind;
    std::wstring path;
    Messages messages;
    std::size_t rows;
    std::vector<int> counters;
  };
  // The empty path in the second case is a marker; the loop replaces it by the native path of the
  // same HWP document.
  const Case cases[] = {
      {"one HWP", 0, hwp, single, 2, {1, 1, 0, 0}},
      {"one native path", 0, L"", single, 2, {1, 1, 0, 0}},
      {"one file of another kind", 0, other, singleOther, 0, {0, 0, 0, 0}},
      {"empty folder", 1, empty, Folder(0), 0, {0, 0, 0, 0}},
      {"missing folder", 1, L"C:\\nowhere", Folder(0), 0, {0, 0, 0, 0}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    std::wstring path = t.path;
    if (path.empty()) path = plat::FromUtf8(c.Native(L"one\\a.hwp").string());  // as a native picker gives it
    // A new window for each case, so that its message list starts empty.
    fake = nullptr;
    auto run = Engine(t.kind, path);
    run->m_dialogWindow = kextest::MakeFakeWindow(fake);
    results.Clear();
    queue->Clear();
    // The counters live in the shared settings and PrepareDocFontRun is not called here, so they
    // are reset by hand.
    runConfig.m_nFilesExamined = runConfig.m_nHwpRead = runConfig.m_nPdfRead = runConfig.m_nDocFailed = 0;
    ASSERT_EQ(run->Run(), 0);
    EXPECT_EQ(fake->Received(), t.messages);
    EXPECT_EQ(Rows().size(), t.rows);
    EXPECT_EQ(Counters(), t.counters);
    if (t.rows) {
      // The folder cell has the Windows form even when the document was given by its native path.
      EXPECT_EQ(Cell(Rows()[0], 11), L"C:\\one");
    }
  }
}

TEST_F(DocFontRunTest, PauseResumesWhereItStopped) {
  c.Hwp(L"p\\a.hwp", {kBatang16});
  c.Hwp(L"p\\b.hwp", {kDotum16});
  c.Pdf(L"p\\c.pdf", {"Arial"});
  auto run = Engine(1, L"C:\\p");
  // The user presses "취소" while the worker, on its own thread, reads the first
  // document, and answers "No" once it is seen waiting.
  auto pressed = std::make_shared<plat::Event>(true, false);
  DocFontRun* r = run.get();
  // The message for index 0 comes before that document is counted. The request made here takes
  // effect at the next checkpoint, so the first document is still finished.
  fake->handler = [r, pressed](std::uint32_t msg, plat::WPARAM w, plat::LPARAM) {
    if (msg == WM_DOCFONT_SCAN_FILE && w == 0) {
      r->RequestStop();
      pressed->Set();
    }
  };
  plat::Thread worker;
  ASSERT_TRUE(worker.Start([r] { InspectDocFontThreadProc(r); }));
  ASSERT_EQ(pressed->Wait(10000), plat::kWaitObject0);
  // The checkpoint clears the request when it starts to wait.
  for (int i = 0; i < 1000 && r->IsStopRequested(); ++i) plat::SleepMs(5);
  ASSERT_FALSE(r->IsStopRequested());
  // Gives a worker that wrongly went on the time to read another document, which the counters
  // below would then show.
  plat::SleepMs(20);
  EXPECT_EQ(Counters(), (std::vector<int>{1, 1, 0, 0}));  // waiting before the second document
  // Stands for the answer "No": the worker continues from the second document.
  r->SignalResume();
  ASSERT_EQ(worker.Wait(10000), plat::kWaitObject0);
  // The same messages as in an uninterrupted run: the pause neither repeats nor drops a document.
  EXPECT_EQ(fake->Received(), Folder(3));
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_TRUE(log.Contains(L"[Inspect Doc Font] Stopped."));
  EXPECT_TRUE(log.Contains(L"[Inspect Doc Font] Resumed."));
}

TEST_F(DocFontRunTest, CancelAtEachPhase) {
  // With two documents the second reading checkpoint falls between them: the first has given its
  // row and the second is still unread.
  fontList.rows = {FontRow(L"1", L"A", L"Arial"), FontRow(L"2", L"B", L"Gulim")};
  c.Hwp(L"q\\a.hwp", {kBatang16});
  c.Hwp(L"q\\b.hwp", {kDotum16});
  struct Case {
    const char* what;
    DocFontPhase phase;
    int nth;                 // the checkpoint of that phase at which "Yes" is given
    bool waitFails = false;  // the wait itself fails instead
    Messages messages;
    std::size_t rows;
    std::wstring logLine;
  };
  const PostedMessage begin{WM_DOCFONT_BEGIN, 0, 0}, loadBegin{WM_DOCFONT_LOADMAP_BEGIN, 0, 0},
      loadEnd{WM_DOCFONT_LOADMAP_END, 0, 0}, collectBegin{WM_DOCFONT_COLLECT_BEGIN, 0, 0},
      collectEnd{WM_DOCFONT_COLLECT_END, 0, 0}, scanEnd{WM_DOCFONT_SCAN_END, 0, 0};
  // Stopping in the font map posts no end message for that phase, while collecting and reading
  // post theirs before the final one. Rows added before a cancel are kept, hence 1 row in the
  // reading case.
  const Case cases[] = {
      {"font map", DocFontPhase::LoadingMap, 1, false, {begin, loadBegin, {WM_DOCFONT_END, 0, 1}}, 0,
       L"[Inspect Doc Font] Canceled loading font map."},
      {"collecting", DocFontPhase::Collecting, 1, false,
       {begin, loadBegin, loadEnd, collectBegin, collectEnd, {WM_DOCFONT_END, 0, 1}}, 0,
       L"[Inspect Doc Font] Canceled inspecting font."},
      {"reading", DocFontPhase::Reading, 1, false,
       {begin, loadBegin, loadEnd, collectBegin, collectEnd, {WM_DOCFONT_SCAN_BEGIN, 2, 0},
        {WM_DOCFONT_SCAN_FILE, 0, 2}, scanEnd, {WM_DOCFONT_END, 0, 1}},
       1, L"[Inspect Doc Font] Canceled inspecting font."},
      {"wait fails in the font map", DocFontPhase::LoadingMap, 0, true, {begin, loadBegin, {WM_DOCFONT_END, 1, 0}}, 0,
       L"[Inspect Doc Font] Failed to load font map."},
      {"wait fails while reading", DocFontPhase::Reading, 0, true,
       {begin, loadBegin, loadEnd, collectBegin, collectEnd, {WM_DOCFONT_SCAN_BEGIN, 2, 0}, scanEnd,
        {WM_DOCFONT_END, 1, 0}},
       0, L"[Inspect Doc Font] Failed to inspect."},
      {"wait fails while collecting", DocFontPhase::Collecting, 0, true,
       {begin, loadBegin, loadEnd, collectBegin, collectEnd, {WM_DOCFONT_END, 1, 0}}, 0,
       L"[Inspect Doc Font] Failed to inspect."},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    fake = nullptr;
    log.Clear();
    results.Clear();
    queue->Clear();
    auto run = Engine(1, L"C:\\q");
    run->m_dialogWindow = kextest::MakeFakeWindow(fake);
    DocFontRun* r = run.get();
    auto seen = std::make_shared<int>(0);
    run->onCheckpoint = [&t, r, seen](DocFontPhase phase) {
      // The count goes up at checkpoints of the wanted phase alone and starts at 0, so nth 1 means
      // the second one. As it keeps rising, the request is made once.
      if (phase != t.phase || (*seen)++ != t.nth) return;
      r->RequestStop();
      // Run works on this same thread, so the answer must be signalled before the wait begins;
      // nobody could give it later.
      if (!t.waitFails) r->SignalCancel();  // "Yes" to the question
    };
    // Takes the place of the real wait and reports failure at once, so no answer is needed.
    if (t.waitFails) run->waitOverride = [] { return plat::kWaitFailed; };
    // A cancelled run returns 0 like a completed one; a failed wait returns 1.
    EXPECT_EQ(run->Run(), t.waitFails ? 1 : 0);
    EXPECT_EQ(fake->Received(), t.messages);
    EXPECT_EQ(Rows().size(), t.rows);
    EXPECT_TRUE(log.Contains(t.logLine));
    if (t.waitFails) {
      EXPECT_TRUE(log.Contains(L"[Inspect Doc Font] Exit(failed)."));
    }
  }
}

TEST_F(DocFontRunTest, YesDuringPdfRowsStopsThemAndEndsTheRunCancelled) {
  const std::wstring pdf = c.Pdf(L"r\\z.pdf", {"Alpha", "Beta", "Gamma"});
  const std::wstring hwp = c.Hwp(L"r\\a.hwp", {kBatang16, kDotum16});
  struct Case {
    const char* what;
    int kind;
    std::wstring path;
    std::size_t rows;
  };
  // A PDF stops after the row during which "Yes" came; an HWP document is finished.
  // Either way the run is a cancelled one, also in single-document mode, where no
  // checkpoint runs, and when it was the folder's last document.
  const Case cases[] = {
      {"single PDF", 0, pdf, 1},
      {"single HWP", 0, hwp, 2},
      {"PDF last in a folder", 1, L"C:\\r", 3},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    fake = nullptr;
    results.Clear();
    queue->Clear();
    auto run = Engine(t.kind, t.path);
    run->m_dialogWindow = kextest::MakeFakeWindow(fake);
    DocFontRun* r = run.get();
    run->onRowAdded = [r, &t](const std::wstring& path) {
      // In the folder case the rows of a.hwp are let pass, so that "Yes" comes during the PDF.
      if (t.kind == 1 && path.find(L".pdf") == std::wstring::npos) return;
      r->RequestStop();
      r->SignalCancel();
    };
    EXPECT_EQ(run->Run(), 0);
    EXPECT_EQ(Rows().size(), t.rows);
    ASSERT_FALSE(fake->Received().empty());
    EXPECT_EQ(fake->Received().back(), (PostedMessage{WM_DOCFONT_END, 0, 1}));
  }
}

TEST_F(DocFontRunTest, WithoutItsInputsTheWorkerPostsNothing) {
  EXPECT_EQ(InspectDocFontThreadProc(nullptr), 1);
  EXPECT_TRUE(log.Contains(L"[Inspect Doc Font] Invalid argument."));
  auto run = Engine(0, L"C:\\a.hwp");
  // One missing input is enough: the run returns 1 before even the begin message.
  run->m_pResults = nullptr;
  EXPECT_EQ(run->Run(), 1);
  EXPECT_TRUE(fake->Received().empty());
}

TEST_F(DocFontRunTest, PreparationEmptiesTheQueueCountersAndResults) {
  LockedStringList folders;
  folders.Append(L"C:\\x");
  // Non-zero values throughout, so that each zero checked below must come from the preparation.
  runConfig.m_nFilesExamined = runConfig.m_nDocFailed = runConfig.m_nPdfRead = runConfig.m_nHwpRead = 4;
  runConfig.m_nTransferStatus = 2;
  results.AddNumbered(L"row");
  PrepareDocFontRun(folders, runConfig, results);
  EXPECT_EQ(folders.GetCount(), 0);
  EXPECT_EQ(Counters(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(runConfig.m_nTransferStatus, 0);
  EXPECT_EQ(results.GetCount(), 0);
  EXPECT_TRUE(log.Contains(L"[Main] Start doc-font inspecting."));
}

// ---- shown names ----

TEST(PdfShownName, AnsiFormUnlessItStartsOtherwiseThanWithALetterStarOrHangul) {
  struct Case {
    std::string bytes;
    std::wstring shown;
  };
  // The first character of the code page 949 reading decides for the whole name: a letter, '*' or
  // a Hangul syllable keeps that reading, anything else switches to UTF-8.
  const Case cases[] = {
      {"Arial", L"Arial"},
      {"zapf", L"zapf"},
      {"*Star", L"*Star"},
      // ASCII first letter: the code page 949 reading, even with UTF-8 bytes after it.
      {"A\xEB\x8F\x8B", plat::FromCp949("A\xEB\x8F\x8B")},
      // A Hangul syllable in code page 949 ("굴림").
      {"\xB1\xBC\xB8\xB2", L"굴림"},
      // UTF-8 Hangul ("돋움") is not code page 949 text: decoded as UTF-8.
      {"\xEB\x8F\x8B\xEC\x9B\x80", L"돋움"},
      // A digit first: decoded as UTF-8 (here plain ASCII).
      {"9Font", L"9Font"},
      // Invalid UTF-8 after a non-letter start: cut there.
      {"1\x80x", L"1"},
      {"", L""},
  };
  for (const auto& t : cases) {
    // The shown text comes from the second argument; the key is the same in each case and plays no
    // part.
    nsHWP::FontResultItem item("key", t.bytes);
    EXPECT_EQ(PdfShownName(item), t.shown) << t.bytes;
  }
}

TEST(DecodeUtf8Text, OneUnitPerSequenceLow16BitsStopAtInvalid) {
  struct Case {
    std::string bytes;
    std::u16string units;  // with the terminating zero
  };
  // The bits are combined without checks. For C3 41 the lead gives 3, shifted by six to C0, and 41
  // gives its low six bits, 1, so the unit is 00C1. Decoding ends at a bad lead or a cut-off
  // sequence and keeps what came before.
  const Case cases[] = {
      {"Ab", {u'A', u'b', 0}},
      {"\xED\x95\x9C", {0xD55C, 0}},            // 한
      {"\xF0\x9F\x98\x80", {0xF600, 0}},        // U+1F600: its low 16 bits
      {"\xC0\x81", {0x0001, 0}},                // overlong, accepted
      {"\xC3" "A", {0x00C1, 0}},                // continuation byte not checked
      {"A\x80" "B", {u'A', 0}},                 // a continuation byte as lead
      {"\xF8\x80\x80\x80\x80", {0}},            // 11111xxx
      {"A\xE0\x80", {u'A', 0}},                 // cut off by the end: not read past it
      {"", {0}},
  };
  for (const auto& t : cases) {
    Utf8Decoder decoder;
    DecodeUtf8Text(reinterpret_cast<const std::uint8_t*>(t.bytes.data()), t.bytes.size(), decoder);
    EXPECT_EQ(decoder.units, t.units) << t.bytes;
    // Two bytes per unit without the terminating zero: "Ab" has three units and a count of 4.
    EXPECT_EQ(decoder.byteCount, 2 * (t.units.size() - 1));
  }
}

TEST(DecodeUtf8Text, ACutOffSequenceAtTheEndOfAHeapBufferIsNotReadPast) {
  // Exactly sized heap buffers, so that an over-read shows under the address sanitizer.
  for (const std::string s : {"\xC3", "\xE0\x80", "\xF0\x80\x80", "x\xF4"}) {
    // A std::string keeps a zero after its text, which would hide a read one byte too far; this
    // buffer ends with the last byte.
    auto bytes = std::make_unique<std::uint8_t[]>(s.size());
    std::copy(s.begin(), s.end(), bytes.get());
    Utf8Decoder decoder;
    DecodeUtf8Text(bytes.get(), s.size(), decoder);
    // Even when nothing could be decoded, the terminating zero has to be there.
    EXPECT_EQ(decoder.units.back(), 0);
  }
}

}  // namespace
