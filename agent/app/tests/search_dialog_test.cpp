// The file-search dialog over a fake drive: a search through its buttons, the rows
// and the export file, the refusals, the pause with its question, and closing while
// the worker runs.
#include <gtest/gtest.h>

#include "agent/app/dialogs/DlgSearchFile.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/app/tests/GuiScript.h"
#include "agent/inventory/RunConfig.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace apptest {
namespace {

// Presses the dialog's buttons over four small files and checks what a user would get: rows,
// status text, prompts and the exported file. SetUp() installs the scripted prompts before the
// dialog exists, so questions and messages are recorded in prompts_ instead of waiting for a
// person. The search runs on a worker, and the tests pump the event loop until IsSearching() turns
// false. Tests that need the worker at a known spot attach a Gate through onJobReady before
// pressing search. TearDown() destroys the dialog unless a test has cleared dialog_.
class SearchDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetPromptService(&prompts_);
    // Three of the four names match *.kvd: one has its extension in capitals, one carries an
    // ampersand that the export must escape. The 1536 bytes come out as 1.5 KB.
    for (const char* f : {"docs/a&b.kvd", "docs/sub/x.KVD", "z.kvd", "docs/readme.txt"}) {
      fs::create_directories((machine_.drive() / f).parent_path());
      kextest::WriteFileBytes(machine_.drive() / f, std::vector<std::uint8_t>(1536, 'k'));
    }
    dialog_ = new CDlgSearchFile(nullptr, ui_);
    dialog_->m_pRunConfig = &runConfig_;
    dialog_->Show();
    dialog_->InitDialog();
    kextest::RunEventLoopFor(20);
  }
  void TearDown() override {
    if (dialog_) dialog_->Destroy();
    // Destroying a top-level window defers its deletion, so the loop runs briefly to let that
    // happen while the prompt service and the members the dialog points to still exist.
    kextest::RunEventLoopFor(20);
    plat::SetPromptService(nullptr);
  }
  // Presses "검색" and waits for the end message.
  void Search(const wchar_t* pattern) {
    dialog_->PatternEdit()->ChangeValue(pattern);
    PressButton(dialog_, IDC_SF_SEARCH);
    ASSERT_TRUE(kextest::RunEventLoopUntil([this] { return !dialog_->IsSearching(); }, 10000));
  }

  FakeMachine machine_{false};
  RunConfig runConfig_;
  plat::ScriptedPrompts prompts_;
  std::shared_ptr<FakeUi> ui_ = std::make_shared<FakeUi>();
  CDlgSearchFile* dialog_ = nullptr;
};

TEST_F(SearchDialogTest, SearchListsAndExportsTheMatches) {
  ASSERT_EQ(dialog_->DriveTree()->GetCount(), 1u);
  EXPECT_TRUE(dialog_->DriveTree()->IsChecked(0));
  Search(L"*.kvd");
  ASSERT_EQ(dialog_->Rows().size(), 3u);
  const auto& r = dialog_->Rows();
  EXPECT_EQ(r[0].cells[1], L"z.kvd");  // the drive's root first, then its folders
  EXPECT_EQ(r[1].cells[1], L"a&b.kvd");
  EXPECT_EQ(r[1].cells[2], L"1.5 KB");
  EXPECT_EQ(r[1].cells[3], L"C:\\docs\\");
  EXPECT_EQ(r[2].cells[0], L"3");
  EXPECT_EQ(r[2].cells[3], L"C:\\docs\\sub\\");
  EXPECT_EQ(dialog_->List()->GetItemCount(), 3);
  EXPECT_EQ(dialog_->Status()->GetLabel(), L"3개의 파일이 검색되었습니다.");
  EXPECT_EQ(prompts_.texts, std::vector<std::wstring>{L"검색이 완료되었습니다."});

  const auto out = machine_.drive() / "found.xls";
  // Queued before the button is pressed, since the export asks the FakeUi for its target path
  // while the press is handled.
  ui_->savePaths.push_back(Win(out));
  PressButton(dialog_, IDC_SF_EXPORT);
  // The export is an HTML table under an .xls name. The ampersand of a&b.kvd must arrive as &amp;,
  // and the comparison is made on the CP949 bytes, so a change of encoding or line ends fails too.
  const std::wstring expected =
      L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">"
      L"<table><tr><td colspan=8 align=left><font size=4><bold>파일 검색 결과</td></tr></table>"
      L"<table border=1><tr><td bgcolor=ffbf02>번호</td><td bgcolor=ffbf02>파일명</td><td bgcolor=ffbf02>크기</td>"
      L"<td bgcolor=ffbf02>위치</td></tr>"
      L"<tr><td>1</td><td>z.kvd</td><td>1.5 KB</td><td>C:\\</td></tr>\r\n"
      L"<tr><td>2</td><td>a&amp;b.kvd</td><td>1.5 KB</td><td>C:\\docs\\</td></tr>\r\n"
      L"<tr><td>3</td><td>x.KVD</td><td>1.5 KB</td><td>C:\\docs\\sub\\</td></tr>\r\n"
      L"</table>\n\r";
  const auto bytes = kextest::ReadFileBytes(out);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), plat::ToCp949(expected));
  EXPECT_EQ(prompts_.texts.back(), L"엑셀 저장완료");
}

TEST_F(SearchDialogTest, RefusalsStartNothing) {
  PressButton(dialog_, IDC_SF_EXPORT);
  // The drive stays ticked for both bad patterns, so their refusals can come from the pattern
  // alone; the last press has a good pattern and no drive. The prompts are compared as one list,
  // which also fixes their order.
  dialog_->PatternEdit()->ChangeValue(L" *.kvd");
  PressButton(dialog_, IDC_SF_SEARCH);
  dialog_->PatternEdit()->ChangeValue(L"*.*");
  PressButton(dialog_, IDC_SF_SEARCH);
  dialog_->DriveTree()->Check(0, false);
  dialog_->PatternEdit()->ChangeValue(L"*.kvd");
  PressButton(dialog_, IDC_SF_SEARCH);
  EXPECT_EQ(prompts_.texts, (std::vector<std::wstring>{
                                L"저장할 내용이 없습니다.", L"검색할 파일명에서 공백을 제거하세요.",
                                L"파일명이 잘못되었습니다.\n\n*와 ?는 파일명이나 확장자에서 동시에 사용할 수 없습니다.",
                                L"점검할 드라이브를 선택하세요."}));
  EXPECT_FALSE(dialog_->Job());
  // Two of the refused searches had the drive ticked, yet the choice must not have reached the run
  // configuration.
  EXPECT_EQ(runConfig_.m_drives['C'].selected, 0);
}

// Holds the worker at its n-th checkpoint until released.
struct Gate {
  // Comes first so that Gate gate{6} sets it by aggregate initialisation, while the count and the
  // events keep their defaults.
  int n;
  int count = 0;
  plat::Event reached{true}, release{true};
  void Hook(SearchFileJob& job) {
    // Runs on the worker's thread and captures this, so the Gate has to outlive the job's run. The
    // wait is limited to ten seconds, so a test that does not release the gate cannot hold the
    // worker for good.
    job.onCheckpoint = [this] {
      if (++count == n) {
        reached.Set();
        release.Wait(10000);
      }
    };
  }
};

TEST_F(SearchDialogTest, CancelAsksAndKeepsTheRowsFound) {
  for (int answer : {plat::IDNO, plat::IDYES}) {
    Gate gate{6};
    // The previous round's hook refers to a Gate that has gone out of scope, so it is replaced
    // before the next search starts.
    dialog_->onJobReady = [&gate](SearchFileJob& job) { gate.Hook(job); };
    prompts_.texts.clear();
    prompts_.answers = {answer};
    dialog_->PatternEdit()->ChangeValue(L"*.kvd");
    PressButton(dialog_, IDC_SF_SEARCH);
    ASSERT_EQ(gate.reached.Wait(10000), plat::kWaitObject0);
    // Pressed while the worker is held, so the search cannot finish before the cancel request is
    // in.
    PressButton(dialog_, IDC_SF_CANCEL);
    gate.release.Set();
    ASSERT_TRUE(kextest::RunEventLoopUntil([this] { return !dialog_->IsSearching(); }, 10000));
    ASSERT_EQ(prompts_.texts.size(), 2u);
    EXPECT_EQ(prompts_.texts[0], L"취소하시겠습니까?");
    if (answer == plat::IDNO) {
      EXPECT_EQ(prompts_.texts[1], L"검색이 완료되었습니다.");
      // Answering no lets the search run on to all three matches. The second round then ends with
      // one row, so a new search does not keep the rows of the one before.
      EXPECT_EQ(dialog_->Rows().size(), 3u);
    } else {
      EXPECT_EQ(prompts_.texts[1], L"검색이 취소되었습니다.");
      EXPECT_EQ(dialog_->Rows().size(), 1u);  // z.kvd, found before the pause
    }
  }
}

TEST_F(SearchDialogTest, ClosingWhileTheWorkerRunsIsSafe) {
  // Declared before job, so it is destroyed after it: the job's hook points into this Gate.
  Gate gate{3};
  std::shared_ptr<SearchFileJob> job;
  dialog_->onJobReady = [&gate](SearchFileJob& j) { gate.Hook(j); };
  dialog_->PatternEdit()->ChangeValue(L"*.kvd");
  PressButton(dialog_, IDC_SF_SEARCH);
  // Taken while the dialog still exists, because it is the test's only way to watch the job
  // afterwards.
  job = dialog_->Job();
  ASSERT_EQ(gate.reached.Wait(10000), plat::kWaitObject0);
  dialog_->Close();
  dialog_->Destroy();
  // Keeps TearDown() from destroying the dialog a second time.
  dialog_ = nullptr;
  // Lets the deferred deletion take place while the worker is still held, so the worker resumes
  // with its dialog already gone.
  kextest::RunEventLoopFor(20);
  gate.release.Set();
  // The worker ends on its own (cancelled at its next checkpoint) and only its job,
  // kept alive by this test too, remains.
  ASSERT_TRUE(kextest::RunEventLoopUntil([&job] { return job.use_count() == 1; }, 5000));
  // Gives anything the worker posted for the closed dialog a chance to be handled inside this
  // test.
  kextest::RunEventLoopFor(50);
}

}  // namespace
}  // namespace apptest
