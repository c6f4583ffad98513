// The aggregation run without its window: what it reports, asks and leaves on disk.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "collector/data/FileTLS.h"
#include "collector/data/KeyFileStore.h"
#include "collector/data/MakeTlsJob.h"
#include "data_test_support.h"
#include "platform/file.h"
#include "platform/prompt.h"
#include "platform/sync.h"

namespace {

// Everything the job reported, in order; can run a hook on each status text.
class Recorder : public MakeTlsReport {
 public:
  void Status(const std::wstring& text) override {
    std::function<void(const std::wstring&)> hook;
    {
      std::lock_guard<std::mutex> lock(m_);
      events_.push_back(text);
      hook = onStatus;
    }
    if (hook) hook(text);
  }
  void Progress(int done, int total) override {
    std::lock_guard<std::mutex> lock(m_);
    events_.push_back(MakeTlsCountText(done, total) + L" " + MakeTlsPercentText(done, total));
  }
  void Finished(MakeTlsEnd end) override {
    std::lock_guard<std::mutex> lock(m_);
    events_.push_back(end == MakeTlsEnd::Done ? L"DONE" : L"CANCEL");
    ++finished_;
  }
  std::vector<std::wstring> Events() const {
    std::lock_guard<std::mutex> lock(m_);
    return events_;
  }
  int FinishedCount() const {
    std::lock_guard<std::mutex> lock(m_);
    return finished_;
  }
  std::function<void(const std::wstring&)> onStatus;

 private:
  mutable std::mutex m_;
  std::vector<std::wstring> events_;
  int finished_ = 0;
};

class Run : public datatest::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    std::filesystem::create_directories(Native("CheckOut/KVD"));
    auto from = kextest::SourceDir() / "collector/data/tests/data/aggregate";
    for (const char* name : {"a.kvd", "b.kvd", "c.kvd", "d.kvd", "short.kvd", "nouser.kvd", "other.kvd",
                             "corrupt.kvd", "empty.kvd"})
      std::filesystem::copy_file(from / name, Native("CheckOut/KVD") / name);
    std::filesystem::copy_file(from / "windowpcklist.dat", Native("windowpcklist.dat"));
    UnloadKeyFiles();
    SetKeyFileFolder(folder);
    plat::SetPromptService(&prompts);
    report = std::make_shared<Recorder>();
  }
  void TearDown() override {
    plat::SetPromptService(nullptr);
    UnloadKeyFiles();
    ProgramFolder::TearDown();
  }
  std::unique_ptr<MakeTlsJob> Job(StringArray files, const std::wstring& out) {
    MakeTlsOptions options;
    options.pauseMs = 0;
    return std::make_unique<MakeTlsJob>(std::move(files), out, report, options);
  }
  MakeTlsEnd RunJob(StringArray files, const std::wstring& out) {
    Job(std::move(files), out)->Run();
    EXPECT_EQ(report->FinishedCount(), 1);
    return report->Events().back() == L"DONE" ? MakeTlsEnd::Done : MakeTlsEnd::Cancel;
  }
  // The aggregate saved at path, as plain text.
  std::wstring Saved(const std::string& rel) { return datatest::Decode(Native(rel)); }

  plat::ScriptedPrompts prompts;
  std::shared_ptr<Recorder> report;
};

const ByteArray kPrevious = datatest::Encode(L"previous aggregate");

}  // namespace

TEST(MakeTlsTexts, CountAndPercentage) {
  EXPECT_EQ(MakeTlsCountText(0, 3), L"0/3");
  EXPECT_EQ(MakeTlsPercentText(0, 3), L"0.00%");
  EXPECT_EQ(MakeTlsPercentText(1, 3), L"33.33%");
  EXPECT_EQ(MakeTlsPercentText(2, 3), L"66.67%");
  EXPECT_EQ(MakeTlsCountText(1, 1), L"1/1");
  EXPECT_EQ(MakeTlsPercentText(1, 1), L"100.00%");
  EXPECT_EQ(MakeTlsPercentText(0, 0), L"0.00%");
}

TEST_F(Run, AnUnreadableFileIsLeftOutWithANotice) {
  EXPECT_EQ(RunJob({L"a.kvd", L"corrupt.kvd", L"d.kvd"}, Path("out.tls")), MakeTlsEnd::Done);
  EXPECT_EQ(report->Events(), (std::vector<std::wstring>{L"패키지 작업을 준비 중입니다.", L"a.kvd", L"1/3 33.33%",
                                                         L"corrupt.kvd", L"2/3 66.67%", L"d.kvd", L"3/3 100.00%",
                                                         L"취합 완료", L"DONE"}));
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"KVD 파일을 읽을 수 없습니다.\n corrupt.kvd  파일을 제외하고 취합 합니다.");
  EXPECT_EQ(prompts.types[0], plat::MB_OK);
  CFileTLS tls;
  ASSERT_TRUE(tls.Load(Path("out.tls"), true));
  EXPECT_EQ(tls.GetTable(L"#USERINFO")->GetRowCount(), 2);
}

// A folder named like a PC's file (an agent's login can make one through the share)
// gets the same notice: never a file left out without a word.
TEST_F(Run, AFolderNamedLikeAFileIsLeftOutWithTheNotice) {
  std::filesystem::create_directories(Native("CheckOut/KVD/folder.kvd"));
  EXPECT_EQ(RunJob({L"a.kvd", L"folder.kvd"}, Path("out.tls")), MakeTlsEnd::Done);
  EXPECT_EQ(prompts.texts, (std::vector<std::wstring>{L"KVD 파일을 읽을 수 없습니다.\n folder.kvd  파일을 제외하고 취합 합니다."}));
}

// Files that are no per-PC file are left out with the notice; the aggregate is the
// one the good files give alone. A file with short rows loads without them.
TEST_F(Run, BadFilesNeverChangeWhatTheGoodOnesGive) {
  ASSERT_EQ(RunJob({L"a.kvd", L"b.kvd"}, Path("good.tls")), MakeTlsEnd::Done);
  const std::wstring good = Saved("good.tls");
  for (const wchar_t* bad : {L"corrupt.kvd", L"empty.kvd", L"other.kvd", L"missing.kvd"}) {
    SCOPED_TRACE(plat::ToUtf8(bad));
    report = std::make_shared<Recorder>();
    prompts.texts.clear();
    ASSERT_EQ(RunJob({L"a.kvd", bad, L"b.kvd"}, Path("out.tls")), MakeTlsEnd::Done);
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_NE(prompts.texts[0].find(bad), std::wstring::npos);
    EXPECT_EQ(Saved("out.tls"), good);
  }
  report = std::make_shared<Recorder>();
  prompts.texts.clear();
  ASSERT_EQ(RunJob({L"short.kvd"}, Path("short.tls")), MakeTlsEnd::Done);
  EXPECT_TRUE(prompts.texts.empty());
  CFileTLS tls;
  ASSERT_TRUE(tls.Load(Path("short.tls"), true));
  EXPECT_EQ(tls.GetTable(L"#USERINFO")->GetRowText(0), L"0\t영업팀\tPC-S\t정하늘\t-\tWindows 10(Professional)\t1\t10.0.0.5\t-");
  ASSERT_EQ(tls.GetTable(L"#SWLIST")->GetRowCount(), 1);  // the row of 21 cells was dropped
  EXPECT_EQ(tls.GetTable(L"#SWLIST")->GetCell(0, L"PRODUCT"), L"Google Chrome");
}

TEST_F(Run, AFileThatCannotBeMergedAsksWhetherToStop) {
  // No: the file is left out and the run goes on.
  prompts.answers = {plat::IDNO};
  ASSERT_EQ(RunJob({L"a.kvd", L"nouser.kvd", L"d.kvd"}, Path("out.tls")), MakeTlsEnd::Done);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"nouser.kvd 파일을 취합할 수 없습니다. 중지하시겠습니까?");
  EXPECT_EQ(prompts.types[0], plat::MB_YESNO | plat::MB_ICONQUESTION);
  CFileTLS tls;
  ASSERT_TRUE(tls.Load(Path("out.tls"), true));
  EXPECT_EQ(tls.GetTable(L"#USERINFO")->GetRowCount(), 2);

  // Yes: the run ends, nothing is written and the file already there stays.
  kextest::WriteFileBytes(Native("old.tls"), kPrevious);
  report = std::make_shared<Recorder>();
  prompts.answers = {plat::IDYES};
  EXPECT_EQ(RunJob({L"a.kvd", L"nouser.kvd", L"d.kvd"}, Path("old.tls")), MakeTlsEnd::Cancel);
  EXPECT_EQ(kextest::ReadFileBytes(Native("old.tls")), kPrevious);
  auto events = report->Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), L"d.kvd"), 0);
}

TEST_F(Run, AStopDuringTheSecondFileEndsBeforeTheThird) {
  kextest::WriteFileBytes(Native("old.tls"), kPrevious);
  auto job = Job({L"a.kvd", L"b.kvd", L"c.kvd"}, Path("old.tls"));
  report->onStatus = [&](const std::wstring& text) {
    if (text == L"b.kvd") job->RequestStop();
  };
  ASSERT_TRUE(job->Start());
  for (int i = 0; i < 1000 && report->FinishedCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(job->Stop(10000));
  EXPECT_EQ(report->Events(), (std::vector<std::wstring>{L"패키지 작업을 준비 중입니다.", L"a.kvd", L"1/3 33.33%",
                                                         L"b.kvd", L"2/3 66.67%", L"CANCEL"}));
  EXPECT_EQ(kextest::ReadFileBytes(Native("old.tls")), kPrevious);
}

// The save fails: the notice of the aggregate file where it has one, then "저장실패"
// with the file and the reason; the run ends cancelled and a previous file stays.
TEST_F(Run, AFailedSaveEndsCancelled) {
  kextest::WriteFileBytes(Native("readonly.tls"), kPrevious);
  ASSERT_TRUE(plat::SetFileAttributesW(Path("readonly.tls"), plat::FILE_ATTRIBUTE_READONLY));
  kextest::WriteFileBytes(Native("full.tls"), kPrevious);
  std::filesystem::create_directories(Native("folder.tls"));
  struct Case {
    const char* what;
    std::string file;
    bool notice;  // the aggregate file's own notice comes first
    std::wstring reason;
    rlim_t sizeLimit = RLIM_INFINITY;
  };
  const Case cases[] = {
      {"missing folder", "missing/out.tls", true, L"지정한 경로를 찾을 수 없습니다."},
      {"read-only target", "readonly.tls", true, L"읽기 전용 파일입니다."},
      {"a folder at the path", "folder.tls", true, L"같은 이름의 폴더가 있습니다."},
      // The file can be created, the write fails: no notice of the aggregate file.
      {"full disk", "full.tls", false, L"디스크 공간이 부족합니다.", 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    report = std::make_shared<Recorder>();
    prompts.texts.clear();
    {
      datatest::FileSizeLimit limit(c.sizeLimit);
      EXPECT_EQ(RunJob({L"a.kvd", L"b.kvd"}, Path(c.file)), MakeTlsEnd::Cancel);
    }
    std::vector<std::wstring> texts;
    if (c.notice) texts.push_back(L"MAKE TLS FAIL.\r\n\r\n" + c.reason);
    texts.push_back(L"저장실패\n\n파일 경로: " + plat::FromUtf8(Native(c.file).string()) + L"\n\n오류 내용: " + c.reason);
    EXPECT_EQ(prompts.texts, texts);
  }
  EXPECT_FALSE(std::filesystem::exists(Native("missing")));
  EXPECT_EQ(kextest::ReadFileBytes(Native("readonly.tls")), kPrevious);
  EXPECT_EQ(kextest::ReadFileBytes(Native("full.tls")), kPrevious);
}

// A worker busy beyond the wait (here: a question nobody answers yet) is not ended:
// the stop gives up waiting, and the worker ends by itself at its next check, without
// writing, even after its job object is gone.
TEST_F(Run, AWorkerStillBusyAfterTheWaitEndsByItself) {
  plat::Event asked{true, false}, answer{true, false};
  prompts.answer = [&](const std::wstring&, const std::wstring&, unsigned) {
    asked.Set();
    answer.Wait();
    return plat::IDNO;
  };
  auto job = Job({L"a.kvd", L"nouser.kvd", L"d.kvd"}, Path("out.tls"));
  ASSERT_TRUE(job->Start());
  ASSERT_EQ(asked.Wait(10000), plat::kWaitObject0);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(job->Stop(200));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_TRUE(job->IsRunning());
  job.reset();
  answer.Set();
  for (int i = 0; i < 1000 && report->FinishedCount() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(report->Events().back(), L"CANCEL");
  EXPECT_FALSE(std::filesystem::exists(Native("out.tls")));
}

// Every file unreadable: the aggregate holds its header alone and is saved.
TEST_F(Run, NoReadableFileStillSavesAnEmptyAggregate) {
  EXPECT_EQ(RunJob({L"empty.kvd"}, Path("out.tls")), MakeTlsEnd::Done);
  EXPECT_EQ(Saved("out.tls"), datatest::Section(L"#HEADER", {L"2"}) + datatest::Section(L"#USERINFO", {}) +
                                  datatest::Section(L"#SWLIST", {}) + datatest::Section(L"#PCHISTORY", {}) +
                                  datatest::Section(L"#KEYLIST", {}));
}
