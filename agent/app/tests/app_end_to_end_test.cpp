// The agent as a whole: start-up, the main dialog's modal run driven like a person
// (Start, the user information), the inspection, the result file in CheckOut\KVD read
// by the collector's reader (package, operating-system, program and font lines), and
// the exit. Also the refusals of start-up: a second
// agent, a program folder that cannot hold the work folders, a start from a network
// share.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "agent/app/dialogs/AgentStartup.h"
#include "agent/app/dialogs/BackgroundWork.h"
#include "agent/app/dialogs/DlgUserInfo.h"
#include "agent/app/dialogs/MainDlg.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/app/tests/GuiScript.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/res/AgentResource.h"
#include "collector/data/FileKVD.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/instance.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"
#include "tools/pewriter/PeWriter.h"

namespace {

namespace fs = std::filesystem;
using apptest::FakeMachine;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A private folder for the single-instance lock files, so that a running agent of
// this user and the tests never meet.
class LockFolder {
 public:
  LockFolder() {
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) old_ = old, hadOld_ = true;
    ::chmod(dir_.path().c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  }
  ~LockFolder() {
    if (hadOld_) ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  kextest::TempDir dir_;
  std::string old_;
  bool hadOld_ = false;
};

class AgentRun : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetPromptService(&prompts_);
    // Questions are answered no; messages are confirmed.
    prompts_.answer = [](const std::wstring&, const std::wstring&, unsigned type) {
      return (type & 0xF) == plat::MB_YESNO ? plat::IDNO : plat::FirstButtonOf(type);
    };
    script_ = std::make_unique<apptest::GuiScript>();
  }
  void TearDown() override {
    EXPECT_TRUE(kextest::RunEventLoopUntil([this] { return script_->Done(); }, 3000)) << script_->Pending();
    script_.reset();
    EXPECT_TRUE(background::WaitAll(5000));
    plat::SetPromptService(nullptr);
  }
  AgentServices Services() {
    AgentServices s = MakeDefaultAgentServices();
    s.ui = ui_;
    s.externalIp = [] { return std::wstring(L"203.0.113.9"); };
    return s;
  }
  std::string Log() const { return ReadAll(machine_->program() / "CheckOut" / "LOGS" / "kestralux.log"); }

  LockFolder locks_;
  std::unique_ptr<FakeMachine> machine_ = std::make_unique<FakeMachine>();
  plat::ScriptedPrompts prompts_;
  std::shared_ptr<apptest::FakeUi> ui_ = std::make_shared<apptest::FakeUi>();
  std::unique_ptr<apptest::GuiScript> script_;
};

TEST_F(AgentRun, StartFillRunAndReadTheResultInTheCollector) {
  // The fake drive: an operating system in the registry store, a font, programs.
  ASSERT_TRUE(plat::Registry::ImportText(
      L"Windows Registry Editor Version 5.00\r\n\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion]\r\n"
      L"\"ProductName\"=\"Windows 10 Pro\"\r\n\"InstallDate\"=dword:60000000\r\n"));
  std::ofstream(machine_->windows() / "Fonts" / "malgun.ttf") << "font";
  std::ofstream(machine_->windows() / "Fonts" / "NanumGothic.ttf") << "font";
  fs::create_directories(machine_->drive() / "Program Files" / "VSCode");
  ASSERT_TRUE(pewriter::WritePeFile((machine_->drive() / "Program Files" / "VSCode" / "Code.exe").string(),
                                    pewriter::MakeSpec(L"Microsoft Corporation", L"Visual Studio Code", L"1.85.2",
                                                       L"Code.exe")));
  // Three members of the sample package list's office suite: folded into one package
  // line of the edition they make.
  const fs::path office = machine_->drive() / "Program Files" / "Microsoft Office" / "root" / "Office16";
  fs::create_directories(office);
  for (const auto& [file, original] : {std::pair<const char*, const wchar_t*>{"WINWORD.EXE", L"WinWord.exe"},
                                       {"EXCEL.EXE", L"Excel.exe"},
                                       {"POWERPNT.EXE", L"POWERPNT.EXE"}})
    ASSERT_TRUE(pewriter::WritePeFile((office / file).string(),
                                      pewriter::MakeSpec(L"Microsoft Corporation", L"Microsoft Office 2019",
                                                         L"16.0.10827.20150", original)));
  machine_->WriteSettings("[Setting]\r\nIsFont=1\r\nPackaging=1\r\n");

  AgentStartup startup(Services());
  CKestraluxAgentv2Dlg* main = nullptr;
  std::wstring status;
  script_->WhenModal<CKestraluxAgentv2Dlg>("start", [&](CKestraluxAgentv2Dlg& d) {
    main = &d;
    apptest::PressButton(&d, IDC_BTN_START);
  });
  script_->WhenModal<CDlgUserInfo>("user information", [](CDlgUserInfo& d) {
    d.CompanyEdit()->ChangeValue(L"  재무팀 ");
    d.UserEdit()->ChangeValue(L"홍길동");
    d.FilePartEdit()->ChangeValue(L"2025");
    apptest::PressButton(&d, wxID_OK);
  });
  script_->Then(
      "finished", [&] { return main && !main->IsInspecting() && !main->StatusText()->GetLabel().empty(); },
      [&] {
        status = main->StatusText()->GetLabel().ToStdWstring();
        // KEX_APP_HOLD_MS keeps the finished window on screen that long (for a look).
        if (const char* hold = std::getenv("KEX_APP_HOLD_MS")) kextest::RunEventLoopFor(std::atoi(hold));
        apptest::PressButton(main, IDC_BTN_CLOSE);
      });
  EXPECT_FALSE(startup.InitInstance());
  EXPECT_TRUE(script_->Done()) << script_->Pending();
  EXPECT_EQ(startup.ExitInstance(), 0);

  // The work folders, the settings written back, the log bracketing the run.
  for (const char* d : {"KVD", "TLS", "RST", "LOGS", "TEMP", "TMP_KVD", "TMP_TLS", "TMP_RST"})
    EXPECT_TRUE(fs::is_directory(machine_->program() / "CheckOut" / d)) << d;
  const std::string ini = ReadAll(machine_->program() / "KexSetting.ini");
  EXPECT_NE(ini.find("IsFont=1"), std::string::npos);
  EXPECT_NE(ini.find("PostMsgTryCount=5"), std::string::npos);
  const std::string log = Log();
  EXPECT_NE(log.find("[Main] Kestralux agent program start."), std::string::npos);
  EXPECT_NE(log.find("[Main] Start inspecting."), std::string::npos);
  EXPECT_NE(log.find("[External IP] Exit(completed)."), std::string::npos);
  EXPECT_NE(log.find("[Main] Kestralux agent program exit."), std::string::npos);
  // The folder question was asked and answered no.
  EXPECT_EQ(prompts_.texts.back(), L"점검이 완료되었습니다. 폴더를 여시겠습니까? ");
  EXPECT_TRUE(ui_->opened.empty());

  // The result file, as the collector reads it.
  const fs::path file = machine_->kvd() / "재무팀_홍길동_2025.kvd";
  ASSERT_TRUE(fs::exists(file));
  CFileKVD kvd;
  ASSERT_TRUE(kvd.Load(apptest::Win(file), true));
  EXPECT_EQ(kvd.m_pUserInfo->GetCell(0, L"GROUP_NAME"), L"재무팀");
  EXPECT_EQ(kvd.m_pUserInfo->GetCell(0, L"USER_NAME"), L"홍길동");
  EXPECT_EQ(kvd.m_pHeader->GetCell(0, L"KestraluxVer"), L"25.0.0.3");
  std::vector<std::wstring> products, kinds, etcs;
  for (int i = 0; i < kvd.m_pSwList->GetRowCount(); ++i) {
    products.push_back(kvd.m_pSwList->GetCell(i, L"DISP_PRODUCT"));
    kinds.push_back(kvd.m_pSwList->GetCell(i, L"GUBUN"));
    etcs.push_back(kvd.m_pSwList->GetCell(i, L"ETC"));
  }
  // The package first, the operating system, the programs, the fonts.
  EXPECT_EQ(products, (std::vector<std::wstring>{L"Microsoft Office 2019(HomeandStudent)", L"Windows 10(Professional)",
                                                 L"Visual Studio Code", L"맑은 고딕", L"나눔고딕"}));
  EXPECT_EQ(kinds, (std::vector<std::wstring>{L"0", L"1", L"1", L"9", L"9"}));
  EXPECT_EQ(etcs, (std::vector<std::wstring>{L"-", L"OS", L"-", L"폰트", L"폰트"}));
  EXPECT_EQ(kvd.m_pSwList->GetCell(2, L"PATH"), L"C:\\Program Files\\VSCode");
  EXPECT_EQ(kvd.m_pSwList->GetCell(3, L"PATH"), L"C:\\Windows\\Fonts");
  // The count of the status text covers the fonts and the scanned files.
  EXPECT_EQ(status.rfind(L"점검 완료(", 0), 0u) << plat::ToUtf8(status);
}

TEST_F(AgentRun, DataFileKeyOfTheSettingsIsSharedWithTheCollector) {
  // The key files and the result file are enciphered with the key that KexSetting.ini
  // names; the collector's classes read the file only with the same setting.
  constexpr const char* kKey = "Kex-Audit-Key-07";
  struct KeyReset {
    ~KeyReset() { SetDataFileKey(""); }
  } keyReset;
  SetDataFileKey("");
  for (const char* name : {"windowchecklist.dat", "windowpcklist.dat", "windowfilterlist.dat", "fontchecklist.dat"}) {
    ByteArray bytes = kextest::ReadFileBytes(machine_->program() / name);
    DecipherBytes(bytes);
    SetDataFileKey(kKey);
    EncipherBytes(bytes);
    SetDataFileKey("");
    kextest::WriteFileBytes(machine_->program() / name, bytes);
  }
  std::ofstream(machine_->windows() / "Fonts" / "malgun.ttf") << "font";
  machine_->WriteSettings(std::string("[Setting]\r\nIsFontOnly=1\r\nDataFileKey=") + kKey + "\r\n");

  AgentStartup startup(Services());
  CKestraluxAgentv2Dlg* main = nullptr;
  script_->WhenModal<CKestraluxAgentv2Dlg>("start", [&](CKestraluxAgentv2Dlg& d) {
    main = &d;
    apptest::PressButton(&d, IDC_BTN_START);
  });
  script_->WhenModal<CDlgUserInfo>("user information", [](CDlgUserInfo& d) {
    d.CompanyEdit()->ChangeValue(L"총무팀");
    d.UserEdit()->ChangeValue(L"김영희");
    d.FilePartEdit()->ChangeValue(L"key");
    apptest::PressButton(&d, wxID_OK);
  });
  script_->Then(
      "finished", [&] { return main && !main->IsInspecting() && !main->StatusText()->GetLabel().empty(); },
      [&] { apptest::PressButton(main, IDC_BTN_CLOSE); });
  EXPECT_FALSE(startup.InitInstance());
  EXPECT_EQ(startup.ExitInstance(), 0);
  // The key files loaded with the setting's key: no key-file error was shown.
  for (const auto& text : prompts_.texts) EXPECT_EQ(text.find(L"오류"), std::wstring::npos) << plat::ToUtf8(text);

  const fs::path file = machine_->kvd() / "총무팀_김영희_key.kvd";
  ASSERT_TRUE(fs::exists(file));
  SetDataFileKey("");
  CFileKVD withDefault;
  EXPECT_FALSE(withDefault.Load(apptest::Win(file), true));
  LoadDataFileKeySetting(apptest::Win(machine_->program() / "KexSetting.ini"));
  EXPECT_STREQ(g_pszDataFileKey, kKey);  // kept in the settings the agent wrote back
  CFileKVD kvd;
  ASSERT_TRUE(kvd.Load(apptest::Win(file), true));
  EXPECT_EQ(kvd.m_pUserInfo->GetCell(0, L"USER_NAME"), L"김영희");
  ASSERT_EQ(kvd.m_pSwList->GetRowCount(), 1);
  EXPECT_EQ(kvd.m_pSwList->GetCell(0, L"DISP_PRODUCT"), L"맑은 고딕");
}

TEST_F(AgentRun, SecondAgentIsRefusedAndTheExitStillRuns) {
  plat::SingleInstanceLock first(L"KexA2015_Mutex");
  ASSERT_TRUE(first.Owns());
  AgentStartup startup(Services());
  EXPECT_FALSE(startup.InitInstance());
  EXPECT_EQ(startup.ExitInstance(), 0);
  EXPECT_EQ(prompts_.texts, (std::vector<std::wstring>{L"케스트랄럭스 프로그램(점검용)이 이미 실행중입니다."}));
  EXPECT_TRUE(script_->Entered().empty());
  EXPECT_TRUE(first.Owns());
  // Settings written back on the way out; the log bracketed.
  EXPECT_NE(ReadAll(machine_->program() / "KexSetting.ini").find("[Setting]"), std::string::npos);
  const std::string log = Log();
  EXPECT_NE(log.find("Another kestralux agent is already running."), std::string::npos);
  EXPECT_NE(log.find("[Main] Kestralux agent program exit."), std::string::npos);
}

TEST_F(AgentRun, WorkFoldersThatCannotBeMadeEndTheStart) {
  std::ofstream(machine_->program() / "CheckOut") << "a file where the folder belongs";
  AgentStartup startup(Services());
  EXPECT_FALSE(startup.InitInstance());
  EXPECT_EQ(startup.ExitInstance(), 0);
  EXPECT_EQ(prompts_.texts, (std::vector<std::wstring>{L"디렉터리 구성이 잘못되었습니다."}));
  EXPECT_FALSE(fs::exists(machine_->program() / "KexSetting.ini"));
  EXPECT_FALSE(startup.HoldsInstanceLock());
}

TEST_F(AgentRun, StartFromANetworkShareReadsButNeverWrites) {
  // The program folder reached as \\fs\kex.
  plat::SetDriveTable({plat::DriveEntry(L'C', machine_->drive().string()),
                       plat::DriveEntry(0, machine_->program().string(), plat::DRIVE_REMOTE, L"\\\\fs\\kex")});
  plat::SetModuleFileNameOverride(L"\\\\fs\\kex\\Kex2025A");
  const std::string settings = "[Setting]\r\nIsFont=Y\r\nIsDetail=1\r\nFreshwick=Y\r\n";
  machine_->WriteSettings(settings);

  AgentStartup startup(Services());
  int detail = -1;
  script_->WhenModal<CKestraluxAgentv2Dlg>("use it", [&](CKestraluxAgentv2Dlg& d) {
    detail = d.Modes().detail;  // read from the share's settings
    apptest::PressButton(&d, IDC_BTN_FONT);
    d.RunMenuCommand(ID_CHECKLIST_UPDATE);
    d.RunMenuCommand(ID_FILE_TRANSFER);
    apptest::PressButton(&d, IDC_BTN_START);
    apptest::PressButton(&d, IDC_BTN_CLOSE);
  });
  EXPECT_FALSE(startup.InitInstance());
  EXPECT_EQ(startup.LocalRun(), 0);
  EXPECT_EQ(startup.ExitInstance(), 0);
  EXPECT_EQ(detail, 1);

  EXPECT_EQ(ReadAll(machine_->program() / "KexSetting.ini"), settings);
  EXPECT_FALSE(fs::exists(machine_->program() / "CheckOut"));
  ASSERT_EQ(prompts_.texts.size(), 3u);
  EXPECT_EQ(prompts_.texts[0], L"원격에서 실행된 케스트랄럭스는 체크리스트를 업데이트 할 수 없습니다.");
  EXPECT_EQ(prompts_.texts[1], L"원격에서 실행된 케스트랄럭스는 파일 전송을 사용할 수 없습니다.");
  EXPECT_EQ(prompts_.texts[2].rfind(L"폴더 정보가 없습니다.\n\n- Checkout 폴더가 없습니다.\n- KVD 폴더가 없습니다.\n", 0), 0u);
}

}  // namespace
