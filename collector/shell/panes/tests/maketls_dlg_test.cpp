// The "Make TLS" dialog on a display: its texts through a run, its end codes, the
// keys it ignores, and how soon it closes after "취소" while its worker is busy.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <functional>

#include "collector/data/KeyFileStore.h"
#include "collector/data/tests/data_test_support.h"
#include "collector/shell/panes/MakeTlsDlg.h"
#include "platform/prompt.h"
#include "platform/sync.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Calls step every 20 ms on the UI thread, inside whatever loop runs (a modal one
// included), until it returns true.
class Poll : public wxTimer {
 public:
  explicit Poll(std::function<bool()> step) : step_(std::move(step)) { Start(20); }
  void Notify() override {
    if (step_()) Stop();
  }

 private:
  std::function<bool()> step_;
};

std::wstring Text(wxWindow* dlg, int id) { return dlg->FindWindow(id)->GetLabel().ToStdWstring(); }

wxPoint Centre(wxWindow* w) {
  wxRect r = w->GetScreenRect();
  return r.GetPosition() + wxSize(r.width / 2, r.height / 2);
}

class MakeTlsDialog : public datatest::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    std::filesystem::create_directories(Native("CheckOut/KVD"));
    auto from = kextest::SourceDir() / "collector/data/tests/data/aggregate";
    for (const char* name : {"a.kvd", "d.kvd", "nouser.kvd", "corrupt.kvd"})
      std::filesystem::copy_file(from / name, Native("CheckOut/KVD") / name);
    std::filesystem::copy_file(from / "windowpcklist.dat", Native("windowpcklist.dat"));
    UnloadKeyFiles();
    SetKeyFileFolder(folder);
    plat::SetPromptService(&prompts);
  }
  void TearDown() override {
    // A worker left blocked in a question is let go before the folder disappears.
    release.Set();
    if (asked.IsSet() && answered.Wait(5000) == plat::kWaitObject0) std::this_thread::sleep_for(200ms);
    plat::SetPromptService(nullptr);
    UnloadKeyFiles();
    ProgramFolder::TearDown();
  }
  // The questions of the worker wait until release is set, answering No.
  void BlockQuestions() {
    prompts.answer = [this](const std::wstring&, const std::wstring&, unsigned) {
      asked.Set();
      release.Wait();
      answered.Set();
      return plat::IDNO;
    };
  }

  plat::ScriptedPrompts prompts;
  plat::Event asked{true, false}, release{true, false}, answered{true, false};
};

}  // namespace

TEST_F(MakeTlsDialog, ShowsTheRunAndEndsWithOkOnceSaved) {
  StringArray files{L"a.kvd", L"corrupt.kvd", L"d.kvd"};
  CMakeTlsDlg dlg;
  dlg.m_pKvdFiles = &files;
  dlg.m_strTlsPath = Path("out.tls");
  EXPECT_EQ(dlg.GetTitle(), wxString(L"Make TLS"));
  EXPECT_FALSE(dlg.HasFlag(wxCLOSE_BOX));
  EXPECT_FALSE(dlg.HasFlag(wxSYSTEM_MENU));
  EXPECT_EQ(dlg.FindWindow(wxID_CANCEL)->GetLabel(), wxString(L"취소"));

  std::vector<std::wstring> first;
  Poll record([&] {
    // The worker waits half a second before its first text.
    first = {Text(&dlg, IDC_MAKETLS_STATUS), Text(&dlg, IDC_MAKETLS_COUNT), Text(&dlg, IDC_MAKETLS_PERCENT)};
    return true;
  });
  auto start = Clock::now();
  Poll guard([&] {
    if (Clock::now() - start < 20s) return false;
    dlg.EndModal(wxID_ABORT);
    return true;
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_EQ(first, (std::vector<std::wstring>{L"취합을 시작합니다.", L"0/3", L"0.00%"}));
  EXPECT_EQ(Text(&dlg, IDC_MAKETLS_STATUS), L"취합 완료");
  EXPECT_EQ(Text(&dlg, IDC_MAKETLS_COUNT), L"3/3");
  EXPECT_EQ(Text(&dlg, IDC_MAKETLS_PERCENT), L"100.00%");
  EXPECT_EQ(dlg.m_ctrlProgress->GetRange(), 3);
  EXPECT_EQ(dlg.m_ctrlProgress->GetValue(), 3);
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{L"KVD 파일을 읽을 수 없습니다.\n corrupt.kvd  파일을 제외하고 취합 합니다."});
  EXPECT_TRUE(std::filesystem::exists(Native("out.tls")));

  // A save that fails ends the dialog with IDCANCEL.
  CMakeTlsDlg failing;
  failing.m_pKvdFiles = &files;
  failing.m_strTlsPath = Path("missing/out.tls");
  failing.m_options.pauseMs = 0;
  EXPECT_EQ(failing.DoModal(), plat::IDCANCEL);
  EXPECT_EQ(prompts.texts.back(), L"저장실패\n\n파일 경로: " + plat::FromUtf8(Native("missing/out.tls").string()) +
                                      L"\n\n오류 내용: 지정한 경로를 찾을 수 없습니다.");
}

// The worker is stuck in a question nobody answers: "취소" still closes the dialog
// within the wait, and the worker, once let go, ends without writing anything.
TEST_F(MakeTlsDialog, CancelClosesWithinTheWaitWhileTheWorkerIsBusy) {
  BlockQuestions();
  StringArray files{L"a.kvd", L"nouser.kvd", L"d.kvd"};
  CMakeTlsDlg dlg;
  dlg.m_pKvdFiles = &files;
  dlg.m_strTlsPath = Path("out.tls");
  dlg.m_options.pauseMs = 0;
  Clock::time_point pressed{};
  auto start = Clock::now();
  Poll script([&] {
    if (Clock::now() - start > 20s) {
      dlg.EndModal(wxID_ABORT);
      return true;
    }
    if (!asked.IsSet()) return false;
    wxUIActionSimulator sim;
    sim.MouseMove(Centre(dlg.FindWindow(wxID_CANCEL)));
    wxYield();
    pressed = Clock::now();
    sim.MouseClick();
    return true;
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  auto closedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - pressed);
  // The dialog gives the worker 1500 ms and then lets it go; the bound is loose so a
  // loaded machine does not fail the test, and still far below a wait for the worker
  // (which stays blocked until the test releases it).
  EXPECT_LT(closedAfter, 1500ms + 10s);
  EXPECT_FALSE(answered.IsSet());  // the worker was still busy when the dialog closed
  release.Set();
  ASSERT_EQ(answered.Wait(5000), plat::kWaitObject0);
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(std::filesystem::exists(Native("out.tls")));
}

// Enter and Escape pressed while the dialog runs change nothing: the run goes on and
// ends with IDOK. A plain dialog beside it shows that the keys do reach dialogs here.
TEST_F(MakeTlsDialog, IgnoresEnterAndEscape) {
  wxUIActionSimulator sim;
  {
    wxDialog plain(nullptr, wxID_ANY, wxString(L"plain"), wxDefaultPosition, wxSize(200, 100));
    new wxButton(&plain, wxID_CANCEL, wxString(L"취소"), wxPoint(10, 10));
    auto start = Clock::now();
    bool sent = false;
    Poll script([&] {
      if (Clock::now() - start > 3s) {
        plain.EndModal(wxID_ABORT);
        return true;
      }
      if (!sent && Clock::now() - start > 200ms) {
        sim.MouseMove(Centre(&plain));
        wxYield();
        sim.Char(WXK_ESCAPE);
        sent = true;
      }
      return false;
    });
    if (plain.ShowModal() != wxID_CANCEL) GTEST_SKIP() << "key presses do not reach windows on this display";
  }

  BlockQuestions();
  StringArray files{L"a.kvd", L"nouser.kvd", L"d.kvd"};
  CMakeTlsDlg dlg;
  dlg.m_pKvdFiles = &files;
  dlg.m_strTlsPath = Path("out.tls");
  dlg.m_options.pauseMs = 0;
  auto start = Clock::now();
  Clock::time_point keysAt{};
  bool stillRunning = false;
  Poll script([&] {
    if (Clock::now() - start > 20s) {
      dlg.EndModal(wxID_ABORT);
      return true;
    }
    if (!asked.IsSet()) return false;
    if (keysAt == Clock::time_point{}) {
      dlg.FindWindow(wxID_CANCEL)->SetFocus();
      sim.MouseMove(Centre(&dlg));
      wxYield();
      sim.Char(WXK_RETURN);
      sim.Char(WXK_ESCAPE);
      keysAt = Clock::now();
      return false;
    }
    if (Clock::now() - keysAt < 500ms) return false;
    stillRunning = dlg.IsModal();
    release.Set();
    return true;
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_TRUE(stillRunning);
  EXPECT_TRUE(std::filesystem::exists(Native("out.tls")));
}
