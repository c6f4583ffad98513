// The key-file update from the main dialog's menu against the loopback HTTPS server:
// the address and the CA come from the environment, the dialog ends with OK, the
// update date is stored and the main dialog reloads its lists; a failed update keeps
// the lists and says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "agent/app/dialogs/DlgKeyFileUpdate.h"
#include "agent/app/tests/KeyServer.h"
#include "agent/app/tests/MainTestSupport.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "platform/net.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace apptest {
namespace {

// One adapter that is up, so the machine counts as connected.
class ConnectedAdapters : public plat::AdapterSource {
 public:
  bool List(std::vector<plat::NetAdapter>& adapters, std::uint32_t&) override {
    plat::NetAdapter a;
    a.name = "eth0";
    a.hasIpv4 = true;
    a.ipv4 = 0x0A000002;
    a.operStatus = 1;
    a.ifType = 6;
    adapters.push_back(a);
    return true;
  }
};

class KeyUpdateFromMenu : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    plat::SetAdapterSource(&adapters_);
    setenv(plat::kCaFileEnv, nettest::KeyServer::CaFile().c_str(), 1);
    setenv(kKeyFileServerEnv, server_.BaseUrl().c_str(), 1);
    menu_.keyFileUpdate = [](wxWindow* owner, const KeyFileUpdateArgs& args, std::wstring& reason) {
      return RunKeyFileUpdateDialog(owner, args, reason);
    };
  }
  void TearDown() override {
    MainDialogTest::TearDown();
    unsetenv(plat::kCaFileEnv);
    unsetenv(kKeyFileServerEnv);
    plat::SetAdapterSource(nullptr);
  }
  // Serves the installed lists again under a newer version.
  void ServeNewGeneration() {
    for (const wchar_t* file : kKeyFileNames) {
      const std::string name = plat::ToUtf8(file);
      std::wstring text = ReadDataFile(machine_.program() / name);
      text = std::regex_replace(text, std::wregex(L"[0-9]{14}"), L"20991231235959",
                                std::regex_constants::format_first_only);
      WriteDataFile(dir_ / name, text);
      const auto bytes = kextest::ReadFileBytes(dir_ / name);
      server_.Answer(name, {200, std::string(bytes.begin(), bytes.end()), 0});
    }
  }
  ConnectedAdapters adapters_;
  kextest::TempDir dir_;
  nettest::KeyServer server_;
};

TEST_F(KeyUpdateFromMenu, SuccessStoresTheDateAndReloadsTheLists) {
  ServeNewGeneration();
  Open();
  const std::wstring before = dialog_->GetCheckList().header;
  dialog_->RunMenuCommand(32772);
  EXPECT_NE(before, L"20991231235959");
  EXPECT_EQ(dialog_->GetCheckList().header, L"20991231235959");
  EXPECT_EQ(settings_->LatestUpdateDate, FormatDateDash());
  EXPECT_TRUE(Prompted().empty());
  const auto targets = server_.Targets();
  ASSERT_EQ(targets.size(), 4u);
  EXPECT_NE(targets[0].find("&timestamp=" + plat::ToUtf8(before) + "&"), std::string::npos) << targets[0];
}

TEST_F(KeyUpdateFromMenu, FailureKeepsTheListsAndSaysWhy) {
  Open();  // the server knows no file: every answer is an error page
  const std::wstring before = dialog_->GetCheckList().header;
  dialog_->RunMenuCommand(32772);
  EXPECT_EQ(dialog_->GetCheckList().header, before);
  std::wstring title;
  CheckList().Load(title, g_strTempFolder + L"\\windowchecklist.dat");
  EXPECT_EQ(Prompted(), std::vector<std::wstring>{L"체크리스트를 업데이트 하지 못했습니다.\n\n서버에서 받은 windowchecklist.dat "
                                                  L"파일이 올바른 키파일이 아닙니다(" +
                                                  title + L").\n(서버 응답: HTTP 404)"});
  EXPECT_TRUE(settings_->LatestUpdateDate.empty());

  // A closed port: the server is named, and the client's own words for it.
  prompts_.texts.clear();
  setenv(kKeyFileServerEnv, "https://127.0.0.1:9", 1);
  dialog_->RunMenuCommand(32772);
  ASSERT_EQ(Prompted().size(), 1u);
  EXPECT_EQ(Prompted()[0].rfind(L"체크리스트를 업데이트 하지 못했습니다.\n\n키파일 서버(https://127.0.0.1:9)에 연결하지 못했습니다.\n(", 0),
            0u)
      << plat::ToUtf8(Prompted()[0]);
}

TEST_F(KeyUpdateFromMenu, ClosingWhileTheWorkerRunsInstallsNothingLater) {
  ServeNewGeneration();
  server_.Answer("windowchecklist.dat", {200, "slow", 800});  // the worker is busy when the dialog closes
  const auto before = kextest::ReadFileBytes(machine_.program() / "windowpcklist.dat");
  std::shared_ptr<KeyFileUpdateJob> job;
  auto* d = new CDlgKeyFileUpdate(nullptr);
  d->Show();
  d->InitDialog();
  ASSERT_TRUE(kextest::RunEventLoopUntil([d, &job] { return (job = d->Job()) != nullptr; }, 5000));
  d->Close();
  d->Destroy();
  ASSERT_TRUE(kextest::RunEventLoopUntil([&job] { return job.use_count() == 1; }, 10000));
  EXPECT_EQ(kextest::ReadFileBytes(machine_.program() / "windowpcklist.dat"), before);
  EXPECT_TRUE(server_.Targets().size() <= 1u);
}

}  // namespace
}  // namespace apptest
