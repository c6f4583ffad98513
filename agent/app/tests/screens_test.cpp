// Screenshots of the transfer, key-file update and file-search dialogs for a person to
// look at: runs only when KEX_NET_SCREENSHOT_DIR names a folder, and saves the screen
// there (import from ImageMagick) while each dialog shows real content.
#include <gtest/gtest.h>

#include <cstdlib>

#include "agent/app/dialogs/DlgFileTransfer.h"
#include "agent/app/dialogs/DlgKeyFileUpdate.h"
#include "agent/app/dialogs/DlgSearchFile.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/app/tests/GuiScript.h"
#include "agent/app/tests/KeyServer.h"
#include "agent/app/tests/NetTestSupport.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/RunConfig.h"
#include "platform/net.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace apptest {
namespace {

// Drives three dialogs to a moment worth looking at and captures the root window with an external
// command. Each test takes the same path: a FakeMachine supplies the files, the dialog is created,
// wired to its settings or hooks and then shown, the event loop runs until a condition on the
// dialog holds, and Shoot() saves a PNG. ShotDir() is both the switch and the target, since an
// empty result makes SetUp() skip the test body. The wiring has to come before InitDialog().
std::string ShotDir() {
  const char* dir = std::getenv("KEX_NET_SCREENSHOT_DIR");
  return dir ? dir : "";
}

// The 300 ms of event loop let the raised window be drawn before the capture; std::system() then
// blocks, so the picture shows that state. A failed import ends just this helper, because a fatal
// assertion returns from the function it stands in, and the calling test still goes on to destroy
// its dialog.
void Shoot(wxWindow* window, const std::string& name) {
  window->Raise();
  kextest::RunEventLoopFor(300);
  const std::string command = "import -window root '" + ShotDir() + "/" + name + ".png'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

class Screens : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ShotDir().empty()) GTEST_SKIP() << "KEX_NET_SCREENSHOT_DIR not set";
    plat::SetPromptService(&prompts_);
  }
  void TearDown() override { plat::SetPromptService(nullptr); }
  plat::ScriptedPrompts prompts_;
};

TEST_F(Screens, Transfer) {
  FakeMachine machine;
  machine.MakeWorkFolders();
  kextest::WriteFileBytes(machine.kvd() / "회계팀_홍길동_20251217.kvd", std::vector<std::uint8_t>(2500, 'k'));
  nettest::LoopbackReceiver receiver;
  AgentSettings settings(0);
  settings.Enable = 1;
  settings.IP = L"127.0.0.1";
  settings.PORT = receiver.PortText();
  RunConfig rc;
  auto* d = new CDlgFileTransfer(nullptr);
  d->m_pSettings = &settings;
  d->m_pRunConfig = &rc;
  d->Show();
  d->InitDialog();
  d->PathField()->SetPath(wxString(Win(machine.kvd() / "회계팀_홍길동_20251217.kvd")));
  PressButton(d, IDC_FT_SEND);
  // The sending goes on while the event loop runs, so the shot waits for the colour state to
  // change, for five seconds at most.
  ASSERT_TRUE(kextest::RunEventLoopUntil([d] { return d->ColourState() == 1; }, 5000));
  Shoot(d, "transfer");
  d->Destroy();
}

TEST_F(Screens, KeyFileUpdate) {
  FakeMachine machine;
  machine.MakeWorkFolders();
  nettest::KeyServer server;
  for (const wchar_t* f : kKeyFileNames) {
    const auto bytes = kextest::ReadFileBytes(machine.program() / plat::ToUtf8(f));
    server.Answer(plat::ToUtf8(f), {200, std::string(bytes.begin(), bytes.end()), 0});
  }
  server.Answer("windowfilterlist.dat", {404, "held", 2500});
  setenv(plat::kCaFileEnv, nettest::KeyServer::CaFile().c_str(), 1);
  auto* d = new CDlgKeyFileUpdate(nullptr);
  // No button is pressed in this test, so the hook must be in place before the dialog is shown and
  // initialised. It points the job at the local server and makes its connection check succeed
  // whatever network the machine has.
  d->onJobReady = [&server](KeyFileUpdateJob& job) {
    job.baseUrl = server.BaseUrl();
    job.isConnected = [] { return true; };
  };
  d->Show();
  d->InitDialog();
  // The shot needs the dialog still open with the bar at 2. The second wait lets the dialog hide
  // by itself, so the CA variable stays set until the update is over.
  ASSERT_TRUE(kextest::RunEventLoopUntil([d] { return d->Bar()->GetPos() == 2; }, 5000));
  Shoot(d, "keyfile-update");
  ASSERT_TRUE(kextest::RunEventLoopUntil([d] { return !d->IsShown(); }, 10000));
  d->Destroy();
  unsetenv(plat::kCaFileEnv);
}

TEST_F(Screens, FileSearch) {
  FakeMachine machine;
  const char* files[] = {"Program Files/한글/Hwp.exe", "Program Files/Office/WINWORD.EXE", "Users/kim/Downloads/setup.exe",
                         "Users/kim/Downloads/설치파일.exe", "Tools/putty.exe", "Tools/7z.exe"};
  int n = 0;
  for (const char* f : files) {
    std::filesystem::create_directories((machine.drive() / f).parent_path());
    // The size grows fourfold from file to file, from 1536 bytes (1.5 KB) for n = 0 to 1536 << 10
    // = 1572864 bytes (1.5 MB) for n = 5, so the size column shows varied values.
    kextest::WriteFileBytes(machine.drive() / f, std::vector<std::uint8_t>(static_cast<std::size_t>(1536 << (n++ * 2)), 'x'));
  }
  RunConfig rc;
  auto ui = std::make_shared<FakeUi>();
  auto* d = new CDlgSearchFile(nullptr, ui);
  d->m_pRunConfig = &rc;
  d->Show();
  d->InitDialog();
  d->PatternEdit()->ChangeValue(L"*.exe");
  PressButton(d, IDC_SF_SEARCH);
  ASSERT_TRUE(kextest::RunEventLoopUntil([d] { return !d->IsSearching(); }, 10000));
  Shoot(d, "file-search");
  d->Destroy();
}

}  // namespace
}  // namespace apptest
