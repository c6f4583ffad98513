// Work folders, path splitters and the agent log.
#include <gtest/gtest.h>

#include <fstream>
#include <spdlog/spdlog.h>

#include "InventoryTestSupport.h"
#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentPaths.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using invtest::LogCapture;
using invtest::ProgramFolder;
using invtest::Win;

namespace {
// The eight folders inside CheckOut; with CheckOut itself they make the nine that a local run
// creates.
const char* const kSubFolders[] = {"KVD", "TLS", "RST", "LOGS", "TEMP", "TMP_KVD", "TMP_TLS", "TMP_RST"};
}

TEST(WorkFolders, PathsFollowTheProgramFile) {
  // Constructing this is enough to set the global paths, which is why no call to InitProgramPaths
  // follows.
  ProgramFolder program;
  const std::wstring base = Win(program.path());
  // The module path includes the program's own name; the folder below is the part before the last
  // backslash, without that backslash.
  EXPECT_EQ(g_strModulePath, base + L"\\Kex2025A");
  EXPECT_EQ(g_strProgramFolder, base);
  EXPECT_EQ(g_strCheckOutFolder, base + L"\\CheckOut");
  EXPECT_EQ(g_strKvdFolder, base + L"\\CheckOut\\KVD");
  EXPECT_EQ(g_strTmpRstFolder, base + L"\\CheckOut\\TMP_RST");
  EXPECT_EQ(g_strCheckListPath, base + L"\\windowchecklist.dat");
  EXPECT_EQ(g_strPackageListPath, base + L"\\windowpcklist.dat");
  EXPECT_EQ(g_strFilterListPath, base + L"\\windowfilterlist.dat");
  EXPECT_EQ(g_strFontListPath, base + L"\\fontchecklist.dat");
}

TEST(WorkFolders, ProgramPathWithoutBackslashOrTooLongFails) {
  plat::SetModuleFileNameOverride(L"Kex2025A");
  EXPECT_FALSE(InitProgramPaths());
  // 3 characters for "C:\" and 1021 letters make 1024.
  plat::SetModuleFileNameOverride(L"C:\\" + std::wstring(1021, L'a'));  // 1024 characters
  EXPECT_FALSE(InitProgramPaths());
  const int local = 1;
  // Folder creation fails as well when the program path cannot be used.
  EXPECT_FALSE(CreateProgramFolders(local));
  plat::SetModuleFileNameOverride(L"");
}

TEST(WorkFolders, LocalRunCreatesAllNineAndASecondStartSucceeds) {
  ProgramFolder program;
  const int local = 1;
  ASSERT_TRUE(CreateProgramFolders(local));
  for (const char* sub : kSubFolders) EXPECT_TRUE(fs::is_directory(program / "CheckOut" / sub)) << sub;
  // The folders exist by now, and that must not count as a failure, or the program could start
  // only once.
  ASSERT_TRUE(CreateProgramFolders(local));
  // Filled beforehand to show that a complete set of folders leaves the caller's text untouched.
  std::wstring missing = L"before\n";
  EXPECT_TRUE(CheckProgramFolders(missing));
  EXPECT_EQ(missing, L"before\n");
}

TEST(WorkFolders, AnExistingFolderInOtherLetterCaseIsTheSameFolder) {
  ProgramFolder program;
  // Made in lower case before the program creates its own folders.
  fs::create_directories(program / "checkout" / "kvd");
  const int local = 1;
  ASSERT_TRUE(CreateProgramFolders(local));
  // These two checks need a file system that tells letter case apart: a second folder beside the
  // lower-case one would be visible there.
  EXPECT_FALSE(fs::exists(program / "CheckOut"));
  EXPECT_FALSE(fs::exists(program / "checkout" / "KVD"));
  EXPECT_TRUE(fs::is_directory(program / "checkout" / "TMP_RST"));
  std::wstring missing;
  EXPECT_TRUE(CheckProgramFolders(missing));
}

TEST(WorkFolders, NetworkRunCreatesNothing) {
  ProgramFolder program;
  const int remote = 0;
  ASSERT_TRUE(CreateProgramFolders(remote));
  EXPECT_FALSE(fs::exists(program / "CheckOut"));
  // The paths are still worked out; only the creation is left out.
  EXPECT_EQ(g_strCheckOutFolder, Win(program.path()) + L"\\CheckOut");
}

TEST(WorkFolders, CreationStopsAtTheFirstFailure) {
  ProgramFolder program;
  // A file where the work folder should be: "already exists" passes, KVD cannot be made.
  invtest::WriteDataFile(program / "CheckOut", L"x");
  LogCapture log;
  const int local = 1;
  EXPECT_FALSE(CreateProgramFolders(local));
  // The 3 is the Windows error code for a path that was not found, as CheckOut is a file here and
  // cannot contain KVD.
  EXPECT_TRUE(log.Contains(L"[Dir Manager] Failed to create directory(3: kvd).")) << log.Messages().size();
  EXPECT_EQ(log.Levels().back(), kLogError);
}

TEST(WorkFolders, CheckListsMissingFoldersInOrder) {
  ProgramFolder program;
  const int local = 1;
  ASSERT_TRUE(CreateProgramFolders(local));
  fs::remove(program / "CheckOut" / "TEMP");
  std::wstring missing;
  EXPECT_FALSE(CheckProgramFolders(missing));
  EXPECT_EQ(missing, L"- TEMP 폴더가 없습니다.\n");

  fs::remove_all(program / "CheckOut");
  // Cleared so that the text of the first check does not mix with the second.
  missing.clear();
  EXPECT_FALSE(CheckProgramFolders(missing));
  // A missing CheckOut does not end the check: its eight subfolders are reported too, one line
  // each, in a fixed order.
  EXPECT_EQ(missing,
            L"- Checkout 폴더가 없습니다.\n- KVD 폴더가 없습니다.\n- TLS 폴더가 없습니다.\n- RST 폴더가 없습니다.\n"
            L"- LOGS 폴더가 없습니다.\n- TEMP 폴더가 없습니다.\n- TMP_KVD 폴더가 없습니다.\n"
            L"- TMP_TLS 폴더가 없습니다.\n- TMP_RST 폴더가 없습니다.\n");
}

TEST(PathSplitters, Table) {
  // The extension is what follows the dot, even when the dot belongs to a folder: "C:\a.b\file"
  // gives "b\file". The folder comes without its closing backslash, so "C:\x" gives "C:". A path
  // without the delimiter gives an empty text.
  struct Case {
    std::wstring path, extension, name, folder;
  } cases[] = {
      {L"C:\\a.b\\file", L"b\\file", L"file", L"C:\\a.b"},
      {L"C:\\dir\\setup.EXE", L"EXE", L"setup.EXE", L"C:\\dir"},
      {L"C:\\dir\\end.", L"", L"end.", L"C:\\dir"},
      {L"\\x", L"", L"x", L""},
      {L"C:\\x", L"", L"x", L"C:"},
      {L"plain", L"", L"", L""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileExtension(c.path), c.extension) << plat::ToUtf8(c.path);
    EXPECT_EQ(GetFileName(c.path), c.name) << plat::ToUtf8(c.path);
    EXPECT_EQ(GetFolderPath(c.path), c.folder) << plat::ToUtf8(c.path);
  }
}

TEST(PathSplitters, MissingDelimiterLogsAtTraceOnly) {
  LogCapture log;
  // The dot is there with nothing behind it, so the result is empty but nothing is logged.
  GetFileExtension(L"C:\\dir\\end.");
  EXPECT_TRUE(log.Messages().empty());
  GetFileExtension(L"noext");
  GetFileName(L"noslash");
  GetFolderPath(L"noslash");
  // Three calls but two lines: GetFolderPath reports nothing when the backslash is missing.
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"[Utils] Not found delimiter file extension.",
                                                      "[Utils] Not found delimiter for file name."}));
  EXPECT_EQ(log.Levels(), (std::vector<int>{kLogTrace, kLogTrace}));
}

// ---- the log ----

class AgentLogFile : public ::testing::Test {
 protected:
  // InitLogging changes the process-wide spdlog logger and level, so both are saved here. The
  // folder has a Hangul name so that the log path must survive its conversion to code page 949.
  void SetUp() override {
    previous_ = spdlog::default_logger();
    previousLevel_ = spdlog::get_level();
    logs_ = dir_.path() / "로그";
    fs::create_directories(logs_);
  }
  void TearDown() override {
    // Frees the name, because a logger that stays registered would make the next test's Init fail.
    spdlog::drop("DEFAULT");
    spdlog::set_default_logger(previous_);
    spdlog::set_level(previousLevel_);
  }
  // The default size is far above what the tests write, so only the rotation test, which passes
  // its own, changes files.
  bool Init(const std::wstring& level, int monitoring, int size = 3000000) {
    std::string path;
    path = plat::ToCp949(Win(logs_ / "kestralux.log"));
    return InitLogging("DEFAULT", path, level, 5, size, 5, monitoring);
  }
  std::string Contents() {
    // Lines may still be buffered in the logger, so they are flushed before the file is read.
    spdlog::default_logger()->flush();
    std::ifstream in(logs_ / "kestralux.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  kextest::TempDir dir_;
  fs::path logs_;
  std::shared_ptr<spdlog::logger> previous_;
  spdlog::level::level_enum previousLevel_ = spdlog::level::info;
};

TEST_F(AgentLogFile, LevelWordFiltersLines) {
  // Lines from warn upwards are written; the three levels below it are dropped.
  ASSERT_TRUE(Init(L"warn", 1));
  WriteLog(kLogTrace, L"[T] trace");
  WriteLog(kLogDebug, L"[T] debug");
  WriteLog(kLogInfo, L"[T] info");
  WriteLog(kLogWarn, L"[T] warn %d", 3);
  WriteLog(kLogError, L"[T] error");
  const std::string text = Contents();
  EXPECT_EQ(text.find("[T] trace"), std::string::npos);
  EXPECT_EQ(text.find("[T] debug"), std::string::npos);
  EXPECT_EQ(text.find("[T] info"), std::string::npos);
  // Shows the line layout as well: logger name, level, then the formatted text.
  EXPECT_NE(text.find("[DEFAULT] [warning] [T] warn 3"), std::string::npos) << text;
  EXPECT_NE(text.find("[T] error"), std::string::npos);
}

TEST_F(AgentLogFile, OffWordLogsAtInfoAndMonitoringZeroSilencesAll) {
  // The word "off" does not silence the log: info is written, debug is not. Silence comes from the
  // monitoring value 0, tested below.
  ASSERT_TRUE(Init(L"off", 1));
  WriteLog(kLogDebug, L"[T] debug");
  WriteLog(kLogInfo, L"[T] info");
  EXPECT_EQ(Contents().find("[T] debug"), std::string::npos);
  EXPECT_NE(Contents().find("[T] info"), std::string::npos);
  // The same name is registered again below, which fails as long as the first logger holds it.
  spdlog::drop("DEFAULT");

  fs::remove(logs_ / "kestralux.log");
  ASSERT_TRUE(Init(L"trace", 0));
  WriteLog(kLogCritical, L"[T] critical");
  // The file is created even with monitoring at 0, but not even a critical line goes into it.
  EXPECT_TRUE(fs::exists(logs_ / "kestralux.log"));
  EXPECT_EQ(Contents(), "");
}

TEST_F(AgentLogFile, LongLinesAreCutAt255WithDots) {
  ASSERT_TRUE(Init(L"trace", 1));
  // 254 and 255 characters stay whole; 256 become 255 followed by three dots.
  WriteLog(kLogInfo, L"%s", std::wstring(254, L'a'));
  WriteLog(kLogInfo, L"%s", std::wstring(255, L'b'));
  WriteLog(kLogInfo, L"%s", std::wstring(256, L'c'));
  const std::string text = Contents();
  // The space in front and the line end behind fix the length of the run exactly.
  EXPECT_NE(text.find(" " + std::string(254, 'a') + "\n"), std::string::npos);
  EXPECT_NE(text.find(" " + std::string(255, 'b') + "\n"), std::string::npos);
  EXPECT_NE(text.find(" " + std::string(255, 'c') + "...\n"), std::string::npos);
  EXPECT_EQ(text.find(std::string(256, 'c')), std::string::npos);
}

TEST_F(AgentLogFile, HangulIsUtf8AndBracesStayLiteral) {
  ASSERT_TRUE(Init(L"info", 1));
  // The argument contains braces and a %d of its own. They must come out unchanged, so the
  // finished text may not be used as a format again.
  WriteLog(kLogInfo, L"[Main] 점검 시작(%s).", L"C:\\{7A3F}\\문서 {0} %d");
  const std::string text = Contents();
  // The escaped bytes are the UTF-8 form of the Hangul in the call above.
  EXPECT_NE(text.find("[Main] \xEC\xA0\x90\xEA\xB2\x80 \xEC\x8B\x9C\xEC\x9E\x91(C:\\{7A3F}\\\xEB\xAC\xB8\xEC\x84\x9C {0} %d)."),
            std::string::npos)
      << text;
}

TEST_F(AgentLogFile, BadLevelsWriteNothing) {
  ASSERT_TRUE(Init(L"trace", 1));
  // The log is open at trace with monitoring on, so the level number alone keeps these lines out.
  WriteLog(6, L"[T] six");
  WriteLog(-1, L"[T] minus");
  EXPECT_EQ(Contents(), "");
}

TEST_F(AgentLogFile, SecondLoggerOfTheSameNameFails) {
  ASSERT_TRUE(Init(L"info", 1));
  // The reason for the failure goes to the error stream, which is captured to check that something
  // was written there.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Init(L"info", 1));
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

TEST_F(AgentLogFile, RotatesBySize) {
  ASSERT_TRUE(Init(L"info", 1, 10000));
  // With "[DEFAULT] [info] " in front a line has at least 48 characters, so 300 lines exceed 14000
  // bytes and pass the limit of 10000.
  for (int i = 0; i < 300; ++i) WriteLog(kLogInfo, L"[T] line %d of the rotation test", i);
  spdlog::default_logger()->flush();
  // spdlog moves the full file to this name and goes on in kestralux.log, which therefore stays
  // within the limit.
  EXPECT_TRUE(fs::exists(logs_ / "kestralux.1.log"));
  EXPECT_LE(fs::file_size(logs_ / "kestralux.log"), 10000u);
}
