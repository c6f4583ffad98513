// The collector's main frame with its server started by the toolbar command, and the
// agent's own sender sending a result file over loopback: the file arrives
// byte-identical in CheckOut\KVD and shows in the per-PC pane; the second command
// stops the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "agent/app/core/FileTransfer.h"
#include "collector/res/CollectorResource.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/app/core/CollectorStartup.h"
#include "collector/shell/net/FileServer.h"
#include "collector/shell/net/tests/NetTestClient.h"
#include "collector/shell/testsupport/MainFrameTest.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;

namespace {

class FileTransferEndToEnd : public collectortest::MainFrameTest {};

TEST_F(FileTransferEndToEnd, AgentSenderToTheFramesServer) {
  const int port = nettest::FreePort();
  kextest::WriteFileText(dir / "KexSetting.ini", "[FileTransfer]\r\nPORT=" + std::to_string(port) + "\r\n");
  // The agent's result file, elsewhere.
  fs::create_directories(dir / "agent");
  const fs::path sent = dir / "agent" / "재무팀_홍길동_2025.kvd";
  kextest::WriteFileBytes(sent, nettest::Body(150000, 9));

  OpenFrame();
  // The three commands of these parts are enabled.
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  for (int id : {res::ID_FILE_SERVER, res::ID_SHARED_FOLDER})
    EXPECT_TRUE(frame->MainToolbar()->GetToolEnabled(id)) << id;
  wxUpdateUIEvent settingsState(res::ID_SETTINGS);
  frame->ProcessWindowEvent(settingsState);
  EXPECT_TRUE(!settingsState.GetSetEnabled() || settingsState.GetEnabled());
  frame->FileServer()->SetBindAddress("127.0.0.1");  // tests stay on loopback
  wxCommandEvent start(wxEVT_MENU, res::ID_FILE_SERVER);
  frame->ProcessWindowEvent(start);
  ASSERT_TRUE(frame->FileServer()->IsRunning());
  EXPECT_EQ(prompts.texts.back(), L"서버 시작 (PORT:" + std::to_wstring(port) + L") ");
  EXPECT_EQ(frame->GetTitle(), wxString(kCollectorTitle) + wxString(L" [서버 실행중....]"));

  int result = -1;
  FileTransferJob job(plat::WindowHandle(), L"127.0.0.1", std::to_wstring(port), plat::ToWindowsPath(sent.string()));
  std::thread agent([&] { result = job.Run(); });
  const fs::path arrived = dir / "CheckOut" / "KVD" / "재무팀_홍길동_2025.kvd";
  auto listed = [&] {
    CKexListCtrl& list = frame->KvdPane()->List();
    for (long i = 0; i < list.GetItemCount(); ++i)
      if (list.GetItemText(i) == wxString(L"재무팀_홍길동_2025.kvd")) return true;
    return false;
  };
  bool shown = kextest::RunEventLoopUntil(listed, 10000);
  agent.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(job.ResultCode(), kTransferOk);
  EXPECT_TRUE(shown);
  EXPECT_EQ(kextest::ReadFileBytes(arrived), kextest::ReadFileBytes(sent));

  wxCommandEvent stop(wxEVT_MENU, res::ID_FILE_SERVER);
  frame->ProcessWindowEvent(stop);
  EXPECT_FALSE(frame->FileServer()->IsRunning());
  EXPECT_EQ(prompts.texts.back(), L"서버 종료");
  EXPECT_EQ(frame->GetTitle(), wxString(kCollectorTitle));
}

}  // namespace
