// The update dialog with a scripted worker (states, keys, the wait for the worker, no
// connection) and with the real worker against the loopback HTTPS server; and the
// version-check splash (place, time, click, keys).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "collector/shell/DataServices.h"
#include "collector/shell/update/DbUpdateDlg.h"
#include "collector/shell/update/VerCheckDlg.h"
#include "collector/shell/update/tests/HttpsTestServer.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/fakepost.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Sends Escape and Return straight to the window's handler, so no keyboard focus is needed.
// Callers read IsModal afterwards to see that neither key closed the dialog.
void PressKeys(wxWindow* w) {
  for (int key : {WXK_ESCAPE, WXK_RETURN}) {
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.m_keyCode = key;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  }
}

// Covers 0 to 8, including 5 and 8, which the scripted worker below never posts. States 6 and 8
// share one text.
TEST(DbUpdateTexts, EveryState) {
  const std::pair<int, const wchar_t*> cases[] = {
      {0, L"버전 체크중입니다."}, {1, L"체크리스트 DB를 업데이트 중입니다."}, {2, L"패키지 DB를 업데이트 중입니다."},
      {3, L"필터 DB를 업데이트 중입니다."}, {4, L"폰트리스트 DB를 업데이트 중입니다."},
      {5, L"유저체크리스트 DB를 업데이트 중입니다."}, {6, L"업데이트가 완료되었습니다."},
      {7, L"DB 업데이트에 실패하였습니다."}, {8, L"업데이트가 완료되었습니다."}};
  for (const auto& [state, text] : cases) EXPECT_STREQ(CDbUpdateDlg::StateText(state), text) << state;
}

class DbUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetPromptService(&prompts);
    // Fixed to true so that the result does not depend on the machine's network; tests of a lost
    // connection replace it.
    KeyFileDownloadSettings().isConnected = [] { return true; };
  }
  void TearDown() override {
    KeyFileDownloadSettings().isConnected = nullptr;
    plat::SetPromptService(nullptr);
    // Holds for each test of the fixture: a scripted worker has to clear the flag itself, and it
    // must also be clear where no worker ran.
    EXPECT_FALSE(g_bKeyFileDownloadRunning);
  }
  plat::ScriptedPrompts prompts;
  std::shared_ptr<kextest::FakeWindow> frame;
  // Must stay declared after frame: members are initialised in order, and this call fills frame.
  plat::WindowHandle frameHandle = kextest::MakeFakeWindow(frame);
};

TEST_F(DbUpdate, TheBarFollowsTheStatesAndTheDialogWaitsForTheWorker) {
  CDbUpdateDlg dlg(nullptr, frameHandle);
  // Filled only by calls queued to the UI thread and read after ShowModal returns, so bar and
  // texts need no lock.
  std::vector<int> bar;
  std::vector<std::wstring> texts;
  std::atomic<bool> workerEnded{false};
  Clock::time_point finalPosted;
  dlg.worker = [&](KeyFileDownloadStart* b) {
    // The worker owns the block it is given, so the scripted one frees it too.
    std::unique_ptr<KeyFileDownloadStart> block(b);
    // The bar takes the state's number as its value, so leaving out 5 makes it go from 4 to 6, the
    // end of its range.
    for (int state : {0, 1, 2, 3, 4, 6}) {
      if (state == 6) finalPosted = Clock::now();
      block->dialog.PostMessage(WM_DOWNLOAD_KEYFILE, static_cast<plat::WPARAM>(state), 0);
      // Seen on the UI thread right after the state (same queue, same order).
      dlg.CallAfter([&] {
        bar.push_back(dlg.Progress()->GetValue());
        texts.push_back(dlg.Status()->GetLabel().ToStdWstring());
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A date that reaches the dialog is freed there.
    block->dialog.PostMessage(WM_DOWNLOAD_TIME, 0, reinterpret_cast<plat::LPARAM>(new InspectEventVersion{1, L"x"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // still busy after its final state
    // Set before the running flag is cleared, so that a wait ending on that flag already finds it
    // true.
    workerEnded = true;
    g_bKeyFileDownloadRunning = false;
  };
  bool modalWhileKeys = false;
  // Queued before ShowModal, so it runs inside the modal loop, where IsModal tells whether the
  // keys ended the dialog.
  dlg.CallAfter([&] {
    PressKeys(&dlg);
    modalWhileKeys = dlg.IsModal();
  });
  EXPECT_EQ(dlg.Status()->GetLabel(), wxString(L"DB 업데이트를 준비 중입니다"));
  EXPECT_FALSE(dlg.HasFlag(wxCLOSE_BOX));
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  const auto ended = Clock::now();
  EXPECT_TRUE(modalWhileKeys);
  EXPECT_TRUE(workerEnded);
  // The worker stays busy for over 1500 ms after posting state 6; a dialog that closed on that
  // state alone would fall short of the 1000 ms.
  EXPECT_GE(ended - finalPosted, std::chrono::milliseconds(1000));
  EXPECT_EQ(bar, (std::vector<int>{0, 1, 2, 3, 4, 6}));
  EXPECT_EQ(dlg.Progress()->GetRange(), 6);
  // Stops the test here if a state was missed, as the lines below index up to 5.
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0], CDbUpdateDlg::StateText(0));
  EXPECT_EQ(texts[3], CDbUpdateDlg::StateText(3));
  EXPECT_EQ(texts[5], L"업데이트가 완료되었습니다.");
  EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(DbUpdate, NoConnectionAtOpeningStartsNoWorker) {
  KeyFileDownloadSettings().isConnected = [] { return false; };
  int workers = 0;
  CDbUpdateDlg dlg(nullptr, frameHandle);
  dlg.worker = [&](KeyFileDownloadStart* b) {
    // Frees the block should the worker be called after all, so that a failure shows up only in
    // the count.
    delete b;
    ++workers;
  };
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(workers, 0);
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{kNoInternetText});
}

TEST_F(DbUpdate, AWorkerThatFindsNoConnectionStillEndsTheDialog) {
  std::atomic<int> asked{0};
  // The first question, at opening, gets true and the second, from the worker, false. The counter
  // is atomic because the two come from different threads.
  KeyFileDownloadSettings().isConnected = [&] { return ++asked == 1; };  // gone when the worker asks
  // No worker is set here, so the dialog runs its default one.
  CDbUpdateDlg dlg(nullptr, frameHandle);
  const auto start = Clock::now();
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(dlg.Status()->GetLabel(), wxString(kDbUpdateFailedText));
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{kDbUpdateFailedText});
  // A failed update must not send the frame a download date.
  EXPECT_TRUE(frame->Received().empty());
}

TEST_F(DbUpdate, TheRealWorkerInstallsTheFilesAndSendsTheDate) {
  kextest::TempDir prog, made;
  updatetest::HttpsTestServer server;
  // The program path and the key-file folder both point into the temporary folder, so the
  // installed files land there.
  plat::SetModuleFileNameOverride(plat::ToWindowsPath((prog / "Kex2025").string()));
  SetKeyFileFolder(plat::ToWindowsPath(prog.path().string()) + L"\\");
  for (const wchar_t* name : kDownloadedKeyFiles) {
    const std::string n = plat::ToUtf8(name);
    const auto bytes = kextest::ReadFileBytes(fs::path(KEX_SAMPLE_DIR) / n);
    // Each sample is served unchanged under its own name, so the worker receives genuine key
    // files.
    server.Set(n, {200, std::string(bytes.begin(), bytes.end()), 0});
  }
  setenv(plat::kKeyFileServerEnv, server.BaseUrl().c_str(), 1);
  // Makes the client trust the test CA; without it the handshake is refused and no file arrives.
  setenv(plat::kCaFileEnv, updatetest::HttpsTestServer::CaFile().c_str(), 1);
  CDbUpdateDlg dlg(nullptr, frameHandle);
  const int result = dlg.ShowModal();
  unsetenv(plat::kKeyFileServerEnv);
  unsetenv(plat::kCaFileEnv);
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(dlg.Progress()->GetValue(), 6);
  for (const wchar_t* name : kDownloadedKeyFiles) EXPECT_TRUE(fs::exists(prog / plat::ToUtf8(name)));
  EXPECT_NE(GetCheckListFile(), nullptr);
  const auto received = frame->Received();
  ASSERT_EQ(received.size(), 1u);
  // The message carries a raw pointer that its receiver owns. The fake window only records it, so
  // the test frees it here.
  std::unique_ptr<InspectEventVersion> date(reinterpret_cast<InspectEventVersion*>(received[0].lParam));
  // Ten characters is the length of a date such as 2025-01-31.
  EXPECT_EQ(date->strVersion.size(), 10u);
  EXPECT_TRUE(prompts.texts.empty());
  UnloadKeyFiles();
  plat::SetModuleFileNameOverride(L"");
}

TEST(VerCheckSplash, TopLeftIgnoresKeysAndClosesOnAClick) {
  CVerCheckDlg splash(nullptr);
  // Twice the 30 seconds allowed below, so an end within that limit comes from the click and not
  // from the timer.
  splash.m_nCloseAfterMs = 60000;
  // Starts off the expected (0, 0), so the check fails if the queued call never ran.
  wxPoint place(-1, -1);
  wxSize size;
  bool modalAfterKeys = false;
  splash.CallAfter([&] {
    place = splash.GetPosition();
    size = splash.GetSize();
    PressKeys(&splash);
    modalAfterKeys = splash.IsModal();
    wxMouseEvent up(wxEVT_LEFT_UP);
    // The click goes to the picture, which has the splash's full size and so is what a user would
    // hit.
    up.SetEventObject(splash.Picture());
    splash.Picture()->GetEventHandler()->ProcessEvent(up);
  });
  const auto start = Clock::now();
  EXPECT_EQ(splash.ShowModal(), wxID_OK);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(modalAfterKeys);
  EXPECT_EQ(place, wxPoint(0, 0));
  EXPECT_EQ(size, wxSize(506, 398));
  EXPECT_EQ(splash.Picture()->GetId(), IDC_VERCHECK_PICTURE);
  EXPECT_EQ(splash.Picture()->GetSize(), wxSize(506, 398));
}

TEST(VerCheckSplash, ClosesByItself) {
  CVerCheckDlg splash(nullptr);
  splash.m_nCloseAfterMs = 300;
  const auto start = Clock::now();
  EXPECT_EQ(splash.ShowModal(), wxID_OK);
  const auto took = Clock::now() - start;
  // Ten milliseconds under the 300 set, to allow for timer granularity; the upper limit is wide so
  // that a slow machine still passes.
  EXPECT_GE(took, std::chrono::milliseconds(290));
  EXPECT_LT(took, std::chrono::seconds(30));
}

}  // namespace
