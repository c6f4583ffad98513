// The agent on an 800 x 600 screen of its own (KEX_TEST_SCREEN, with a window manager),
// driven through the X server as a user drives it: the main window in its small-screen
// layout opens the enlarged list from its menu, the file search fits the screen and
// Esc closes it, and 선택 점검 fits so that 확인 is clicked and the run starts.
// KEX_SHOT_DIR names a folder to save the screen into at each of those steps.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/uiaction.h>

#include "agent/app/dialogs/DlgSearchFile.h"
#include "agent/app/dialogs/ListExpandEx.h"
#include "agent/app/tests/MainTestSupport.h"
#include "agent/inventory/wx/DlgSelectCopyrightCompany.h"
#include "agent/inventory/wx/InventoryDialogIds.h"
#include "agent/res/AgentResource.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace apptest {
namespace {

const wxSize kScreen(800, 600);

// A result file of forty programs.
void WriteResultFile(const fs::path& file) {
  std::wstring text = L"#HEADER_START\r\nv\t1\t2\r\n#HEADER_END\r\n#USERINFO_START\r\nc\tp\tu\t-\t-\t0\t-\t-\r\n"
                      L"#USERINFO_END\r\n#SWLIST_START\r\n";
  for (int i = 1; i <= 40; ++i)
    text += Cells(L"1", std::to_wstring(i), plat::Format(L"저작권사%02d", i), plat::Format(L"프로그램%02d", i),
                  plat::Format(L"p%02d.exe", i), L"C:\\Program Files\\Tools") +
            L"\r\n";
  WriteDataFile(file, text + L"#SWLIST_END\r\n");
}

// The window lies on the screen, frame and all.
::testing::AssertionResult OnScreen(wxWindow* window) {
  const wxRect rect = window->GetScreenRect();
  if (wxRect(kScreen).Contains(rect)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at " << rect.x << "," << rect.y << " size " << rect.width << "x"
                                       << rect.height;
}

// The control can be clicked: shown, and inside its window's client area and the screen.
::testing::AssertionResult Reachable(wxWindow* control) {
  if (!control || !control->IsShownOnScreen()) return ::testing::AssertionFailure() << "not shown";
  wxWindow* top = wxGetTopLevelParent(control);
  const wxRect inTop(top->ScreenToClient(control->GetScreenPosition()), control->GetSize());
  if (!wxRect(top->GetClientSize()).Contains(inTop))
    return ::testing::AssertionFailure() << control->GetLabel().utf8_string() << " outside its window";
  if (!wxRect(kScreen).Contains(control->GetScreenRect()))
    return ::testing::AssertionFailure() << control->GetLabel().utf8_string() << " off the screen";
  return ::testing::AssertionSuccess();
}

// Saves the screen (no event loop runs meanwhile: a step never runs the next ones).
void Shoot(const std::string& name) {
  const char* dir = std::getenv("KEX_SHOT_DIR");
  if (!dir) return;
  const std::string command = "import -window root '" + std::string(dir) + "/" + name + ".png'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

class SmallScreen : public MainDialogTest {
 protected:
  void SetUp() override {
    if (wxGetDisplaySize() != kScreen) GTEST_SKIP() << "needs KEX_TEST_SCREEN=800x600";
    MainDialogTest::SetUp();
  }

  // Steps of a real click on a control: the pointer moves there, then clicks.
  void Click(const std::string& name, std::function<wxWindow*()> control) {
    auto target = std::make_shared<wxPoint>();
    script_->Then(
        name + ": point", [control] { return control() && control()->IsShownOnScreen(); },
        [control, target] {
          const wxRect r = control()->GetScreenRect();
          *target = r.GetTopLeft() + wxPoint(r.width / 2, r.height / 2);
          wxUIActionSimulator().MouseMove(*target);
        });
    script_->Then(
        name + ": click", [target] { return wxGetMousePosition() == *target; },
        [] { wxUIActionSimulator().MouseClick(); });
  }
  // A step that waits until the condition has held for a while (the window manager has
  // framed a new window and it has been drawn), then acts.
  void Settled(const std::string& name, std::function<bool()> ready, std::function<void()> act) {
    auto since = std::make_shared<wxLongLong>(0);
    script_->Then(
        name,
        [ready, since] {
          if (!ready()) return false;
          if (*since == 0) *since = wxGetLocalTimeMillis();
          return wxGetLocalTimeMillis() - *since >= 700;
        },
        std::move(act));
  }
  template <class T>
  void WhenSettled(const std::string& name, std::function<void(T&)> act) {
    Settled(name, [this] { return dynamic_cast<T*>(script_->Top()) && script_->Top()->IsShownOnScreen(); },
            [this, act] { act(*dynamic_cast<T*>(script_->Top())); });
  }
  // Keys typed once the condition holds.
  void Type(const std::string& name, std::function<bool()> ready, std::vector<int> keys) {
    script_->Then(name, std::move(ready), [keys] {
      wxUIActionSimulator sim;
      for (int key : keys) sim.Char(key);
    });
  }
  // Runs a command of the main dialog as the event loop's next step and waits until the
  // script is through and no dialog is left in its modal run.
  void RunAndWait(std::function<void()> command) {
    wxTheApp->CallAfter(std::move(command));
    ASSERT_TRUE(kextest::RunEventLoopUntil([this] { return script_->Done() && !script_->Top(); }, 20000))
        << "pending: " << script_->Pending();
  }
};

TEST_F(SmallScreen, TheEnlargedListOpensFromTheMainMenu) {
  Open();
  EXPECT_FALSE(dialog_->ListView()->IsShown());
  ASSERT_TRUE(kextest::RunEventLoopUntil([this] { return dialog_->GetScreenPosition() == wxPoint(0, 0); }, 3000))
      << "the window stays at " << dialog_->GetScreenPosition().x << "," << dialog_->GetScreenPosition().y;
  EXPECT_TRUE(OnScreen(dialog_));
  const fs::path file = machine_.kvd() / "t.kvd";
  WriteResultFile(file);
  ui_->openPaths = {Win(file)};
  dialog_->RunMenuCommand(ID_FILE_OPEN_KVD);
  ASSERT_EQ(dialog_->ShownLines().size(), 40u);

  bool menuOpen = false;
  dialog_->Bind(wxEVT_MENU_OPEN, [&menuOpen](wxMenuEvent& e) {
    menuOpen = true;
    e.Skip();
  });
  // The menu button, then the second item: "파일 열기...", "리스트 확대".
  Click("menu button", [this] { return dialog_->Button(IDC_BTN_MENU); });
  Settled("menu", [&menuOpen] { return menuOpen; }, [] { Shoot("agent-800x600-menu"); });
  Type("choose the enlarged list", [] { return true; }, {WXK_DOWN, WXK_DOWN, WXK_RETURN});
  long shown = 0;
  WhenSettled<CListExpandEx>("enlarged list", [&](CListExpandEx& d) {
    shown = d.List()->GetItemCount();
    EXPECT_TRUE(OnScreen(&d));
    EXPECT_TRUE(Reachable(d.List()));
    Shoot("agent-800x600-enlarged-list");
    d.EndModal(wxID_CANCEL);
  });
  RunAndWait([] {});
  EXPECT_EQ(shown, 40);
  EXPECT_EQ(script_->CountEntered<CListExpandEx>(), 1);
}

TEST_F(SmallScreen, TheFileSearchFitsAndEscClosesIt) {
  for (const char* file : {"Tools/putty.exe", "Tools/7z.exe", "Program Files/한글/Hwp.exe", "Users/kim/setup.exe"}) {
    fs::create_directories((machine_.drive() / file).parent_path());
    kextest::WriteFileBytes(machine_.drive() / file, std::vector<std::uint8_t>(3000, 'x'));
  }
  menu_.fileSearch = [this](wxWindow* owner, RunConfig& runConfig) { RunFileSearchDialog(owner, runConfig, ui_); };
  Open();
  CDlgSearchFile* search = nullptr;
  WhenSettled<CDlgSearchFile>("file search", [&](CDlgSearchFile& d) {
    search = &d;
    EXPECT_TRUE(OnScreen(&d));
    for (int id : {IDC_SF_SEARCH, IDC_SF_EXPORT, IDC_SF_PATTERN, IDC_SF_LIST, IDC_SF_PROGRESS})
      EXPECT_TRUE(Reachable(d.FindWindow(id))) << id;
    EXPECT_TRUE(Reachable(d.DriveTree()));
    EXPECT_TRUE(Reachable(d.Status()));
    d.PatternEdit()->SetFocus();
  });
  // The pattern typed, 검색 clicked; the rows found, then Esc.
  script_->Then("type", [&search] { return search && search->PatternEdit()->HasFocus(); },
                [] { wxUIActionSimulator().Text("*.exe"); });
  Click("검색", [&search] { return search ? search->FindWindow(IDC_SF_SEARCH) : nullptr; });
  Settled("found", [&search] { return search && search->Rows().size() == 4 && !search->IsSearching(); }, [&search] {
    Shoot("agent-800x600-file-search");
    search->PatternEdit()->SetFocus();
  });
  Type("Esc", [&search] { return search->PatternEdit()->HasFocus(); }, {WXK_ESCAPE});
  RunAndWait([this] { dialog_->RunMenuCommand(ID_FILE_SEARCH); });
  EXPECT_EQ(script_->CountEntered<CDlgSearchFile>(), 1);
  EXPECT_EQ(Prompted(), std::vector<std::wstring>{L"검색이 완료되었습니다."});
}

TEST_F(SmallScreen, SelectiveFitsAndItsOkClickedWithTheMouseStartsTheRun) {
  setUpInspection_ = [this](FakeInspection& fake) {
    fake.select = [this](wxWindow*, RunConfig& runConfig) {
      CDlgSelectCopyrightCompany d(&dialog_->GetCheckList(), &runConfig);
      return d.ShowModal() == wxID_OK ? plat::IDOK : plat::IDCANCEL;
    };
  };
  Open();
  CDlgSelectCopyrightCompany* select = nullptr;
  std::wstring chosen;
  WhenSettled<CDlgSelectCopyrightCompany>("선택 점검", [&](CDlgSelectCopyrightCompany& d) {
    select = &d;
    EXPECT_TRUE(OnScreen(&d));
    for (int id : std::initializer_list<int>{IDC_COMPANY_SEARCH, IDC_COMPANY_FIND, IDC_COMPANY_AVAILABLE, IDC_COMPANY_ADD,
                                             IDC_COMPANY_REMOVE, IDC_COMPANY_CHOSEN, wxID_OK, wxID_CANCEL})
      EXPECT_TRUE(Reachable(d.FindWindow(id))) << id;
    ASSERT_GT(d.AvailableList()->GetItemCount(), 0);
    chosen = d.AvailableList()->GetItemText(0, 1).ToStdWstring();
    d.AvailableList()->CheckItem(0, true);
  });
  Click("▶", [&select] { return select ? select->FindWindow(IDC_COMPANY_ADD) : nullptr; });
  Settled("moved", [&select] { return select && select->ChosenList()->GetItemCount() == 1; },
          [] { Shoot("agent-800x600-selective"); });
  Click("확인", [&select] { return select ? select->FindWindow(wxID_OK) : nullptr; });
  FillUserInfo(L"회계팀", L"홍길동", L"1");
  RunAndWait([this] { PressButton(dialog_, IDC_BTN_SELECTIVE); });
  ASSERT_TRUE(kextest::RunEventLoopUntil([this] { return !dialog_->IsInspecting(); }, 10000));
  EXPECT_EQ(Inspection().runs, 1);
  const auto& selected = dialog_->GetRunConfig()->m_selectedCompanies;
  ASSERT_EQ(selected.count(chosen), 1u);
  EXPECT_TRUE(selected.at(chosen));
}

}  // namespace
}  // namespace apptest
