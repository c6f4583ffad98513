// The user-information dialog: drive list, fields, the checks and their messages, the
// overwrite question, and one modal run driven like a person would.
#include <gtest/gtest.h>

#include <fstream>

#include "agent/app/dialogs/DlgUserInfo.h"
#include "agent/app/dialogs/ListExpandEx.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/app/tests/GuiScript.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/RunConfig.h"
#include "agent/res/AgentResource.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/wx/testing/guitest.h"

namespace {

namespace fs = std::filesystem;
using apptest::FakeMachine;

// Builds the dialog over run_ without a modal loop. Tests set the fields, call OnOK directly and
// read the outcome from prompts_, run_ and the return code.
class UserInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(machine_.drive().parent_path() / "d");
    // The drive table has to be in place before EnumerateDrives fills run_.m_drives from it. Two
    // drives are needed to tell the checked first one from the unchecked second.
    plat::SetDriveTable({plat::DriveEntry(L'C', machine_.drive().string()),
                         plat::DriveEntry(L'D', (machine_.drive().parent_path() / "d").string())});
    machine_.MakeWorkFolders();
    plat::SetPromptService(&prompts_);
    ASSERT_TRUE(run_.EnumerateDrives());
    run_.m_strComputerName = L"PC-01";
    run_.SetUser(L"kim");
    dialog_ = new CDlgUserInfo(nullptr);
    // InitDialog takes the starting texts and drives from this record, so the pointer must be set
    // before it.
    dialog_->m_pRunConfig = &run_;
    dialog_->InitDialog();
  }
  void TearDown() override {
    dialog_->Destroy();
    // prompts_ goes away with the fixture, so the global prompt service must not keep pointing at
    // it.
    plat::SetPromptService(nullptr);
  }
  void Enter(const wchar_t* company, const wchar_t* user, const wchar_t* part) {
    // ChangeValue sends no text event, so what OnOK finds is the plain content of the fields.
    dialog_->CompanyEdit()->ChangeValue(company);
    dialog_->UserEdit()->ChangeValue(user);
    dialog_->FilePartEdit()->ChangeValue(part);
  }

  FakeMachine machine_{false};
  plat::ScriptedPrompts prompts_;
  RunConfig run_;
  CDlgUserInfo* dialog_ = nullptr;
};

TEST_F(UserInfoTest, OpensWithTheFirstDriveChosenAndTheRunRecordsTexts) {
  wxCheckListBox* tree = dialog_->DriveTree();
  ASSERT_EQ(tree->GetCount(), 2u);
  // rfind with position 0 is a starts-with test; the text after the bracket is left open.
  EXPECT_TRUE(tree->GetString(0).ToStdWstring().rfind(L"C - 로컬 디스크[", 0) == 0) << tree->GetString(0);
  EXPECT_TRUE(tree->GetString(1).ToStdWstring().rfind(L"D - ", 0) == 0);
  EXPECT_TRUE(tree->IsChecked(0));
  EXPECT_FALSE(tree->IsChecked(1));
  // The check marks and the run record already agree on opening, before OnOK is called.
  EXPECT_EQ(run_.m_drives['C'].selected, 1);
  EXPECT_EQ(run_.m_drives['D'].selected, 0);
  EXPECT_EQ(dialog_->ComputerEdit()->GetValue(), L"PC-01");
  EXPECT_TRUE(dialog_->ComputerEdit()->HasFlag(wxTE_READONLY));
  EXPECT_EQ(dialog_->CompanyEdit()->GetValue(), L"");
  EXPECT_EQ(dialog_->UserEdit()->GetValue(), L"kim");
  EXPECT_EQ(dialog_->FilePartEdit()->GetValue().ToStdWstring(), FormatDateCompact());
  EXPECT_TRUE(dialog_->BrandRadio()->GetValue());
  EXPECT_FALSE(dialog_->FindWindow(1063)->IsShown());
}

TEST_F(UserInfoTest, NoDriveChosenIsRefused) {
  dialog_->DriveTree()->Check(0, false);
  Enter(L"총무팀", L"홍길동", L"x");
  dialog_->OnOK();
  ASSERT_EQ(prompts_.texts.size(), 1u);
  EXPECT_EQ(prompts_.texts[0], L"점검할 드라이브를 선택하세요.");
  // C was selected on opening and Check sends no event, so this 0 shows that OnOK stores the drive
  // choice even when it refuses. The company, checked next, is not stored.
  EXPECT_EQ(run_.m_drives['C'].selected, 0);
  EXPECT_EQ(run_.m_strCompany, L"");  // nothing stored
}

TEST_F(UserInfoTest, OpensTypingInTheCompanyAndTellsUnderTheProgramsCaption) {
  dialog_->Show();
  // The focus settles while events are handled, so the loop has to run before it is read.
  kextest::RunEventLoopFor(50);
  ASSERT_NE(wxWindow::FindFocus(), nullptr);
  EXPECT_EQ(wxWindow::FindFocus()->GetId(), IDC_EDIT_COMPANY) << "not the read-only computer name";

  plat::SetPromptCaption(L"케스트랄럭스 2025 - 점검용");
  dialog_->DriveTree()->Check(0, false);
  dialog_->OnOK();
  // The caption is global. It is reset ahead of the assertions, since a failing ASSERT leaves the
  // test at once and would pass the caption on to later tests.
  plat::SetPromptCaption(L"");
  ASSERT_EQ(prompts_.captions.size(), 1u);
  EXPECT_EQ(prompts_.captions[0], L"케스트랄럭스 2025 - 점검용");
  EXPECT_EQ(prompts_.types[0], plat::MB_OK);
}

TEST_F(UserInfoTest, ValidationMessagesKeepTheDialogOpen) {
  dialog_->Show();
  const struct {
    const wchar_t *company, *user, *part, *message;
    // The id of the field that should have the focus after the refusal; 0 leaves it unchecked.
    int focus;
  } cases[] = {
      {L"", L"u", L"p", L"회사(부서)명을 입력하세요.", 0},
      {L"c", L" ", L"p", L"사용자명을 입력하세요.", 0},
      {L"영업_1팀", L"u", L"p", L"회사(부서)명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\n_(underscore)", 1055},
      {L"c", L"a*b", L"p", L"사용자명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\n*", 1056},
      {L"c", L"u", L"x<y>", L"결과 파일명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\n<\n>", 1059},
      // What the collector would refuse, named.
      {L"총\u200B무팀", L"u", L"p",
       L"회사(부서)명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\nU+200B(보이지 않는 문자)", 1055},
      {L".NET팀", L"u", L"p", L"회사(부서)명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\n.(맨 앞의 마침표)",
       1055},
  };
  for (const auto& c : cases) {
    // Cleared for every case so that exactly one message is expected; the first failed check ends
    // OnOK.
    prompts_.texts.clear();
    Enter(c.company, c.user, c.part);
    dialog_->OnOK();
    ASSERT_EQ(prompts_.texts.size(), 1u);
    EXPECT_EQ(prompts_.texts[0], c.message);
    EXPECT_TRUE(dialog_->IsShown());
    if (c.focus) {
      kextest::RunEventLoopFor(30);
      EXPECT_EQ(wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : -1, c.focus);
    }
  }
  // Several cases had a valid company and failed on a later field, so entries are stored only
  // after all these checks have passed.
  EXPECT_EQ(run_.m_strCompany, L"");
}

// Trimming covers the ideographic space U+3000 and the no-break space U+00A0 as well as the
// ordinary blank. The file name part may be empty, unlike the company and the user.
TEST_F(UserInfoTest, AcceptedEntriesAreTrimmedAndStored) {
  Enter(L" \u3000총무팀\u00A0", L" 홍길동  ", L"");  // blanks an input method types too
  dialog_->AssembledRadio()->SetValue(true);
  dialog_->DriveTree()->Check(1, true);
  dialog_->OnOK();
  EXPECT_TRUE(prompts_.texts.empty());
  // The dialog is not modal here, so the return code is what tells that OnOK accepted the entries.
  EXPECT_EQ(dialog_->GetReturnCode(), wxID_OK);
  EXPECT_EQ(run_.m_strCompany, L"총무팀");
  EXPECT_EQ(run_.m_strUserName, L"홍길동");
  EXPECT_EQ(run_.m_strFileNamePart, L"");
  EXPECT_EQ(run_.m_nPcKind, 1);
  EXPECT_EQ(run_.m_drives['D'].selected, 1);
}

TEST_F(UserInfoTest, ExistingResultFileAsksBeforeOverwriting) {
  // The name is company, user and part joined by underscores, the same one that the entries below
  // produce.
  std::ofstream(machine_.kvd() / "총무팀_홍길동_1.kvd") << "x";
  Enter(L"총무팀", L"홍길동", L"1");
  prompts_.answers = {plat::IDNO};
  dialog_->OnOK();
  ASSERT_EQ(prompts_.texts.size(), 1u);
  EXPECT_EQ(prompts_.texts[0], L"KVD 파일이 이미 존재합니다. 덮어쓰시겠습니까?\n\n파일명: 총무팀_홍길동_1.kvd");
  EXPECT_EQ(prompts_.types[0], plat::MB_YESNO | plat::MB_ICONQUESTION);
  // Checked before the second OnOK, which sets the code to wxID_OK.
  EXPECT_NE(dialog_->GetReturnCode(), wxID_OK);
  // The entries were stored although the user said no.
  EXPECT_EQ(run_.m_strCompany, L"총무팀");
  // The file still exists, so the same entries raise the question again, and this time the answer
  // lets them through.
  prompts_.answers = {plat::IDYES};
  dialog_->OnOK();
  EXPECT_EQ(dialog_->GetReturnCode(), wxID_OK);
}

TEST_F(UserInfoTest, TooLongNameIsRefused) {
  // "c_u_" has 4 characters, the part 42 and ".kvd" 4, which makes 50 against a limit of 49.
  // Characters are counted, not UTF-8 bytes, and 41 would just fit.
  Enter(L"c", L"u", std::wstring(42, L'가').c_str());
  dialog_->OnOK();
  ASSERT_EQ(prompts_.texts.size(), 1u);
  EXPECT_EQ(prompts_.texts[0].rfind(L"파일명 길이(50)가 KVD 파일의 길이 제한(49)을 넘었습니다.", 0), 0u);
  EXPECT_EQ(run_.m_strCompany, L"");
}

TEST_F(UserInfoTest, ModalRunFilledAndConfirmed) {
  apptest::GuiScript script;
  // The step must be registered before ShowModal, which blocks until the dialog ends; the script
  // acts from inside that modal loop.
  script.WhenModal<CDlgUserInfo>("fill", [](CDlgUserInfo& d) {
    d.CompanyEdit()->ChangeValue(L"기획팀");
    d.UserEdit()->ChangeValue(L"이순신");
    d.FilePartEdit()->ChangeValue(L"A");
    apptest::PressButton(&d, wxID_OK);
  });
  CDlgUserInfo modal(nullptr);
  modal.m_pRunConfig = &run_;
  EXPECT_EQ(modal.ShowModal(), wxID_OK);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(run_.m_strCompany, L"기획팀");
  EXPECT_EQ(run_.m_strFileNamePart, L"A");
  // Dragging by the band across the top moves the window.
  EXPECT_GT(modal.Drag().Band().GetWidth(), modal.GetClientSize().x - 10);
}

// Shift with the wheel scrolls the result list sideways, and back.
TEST(ResultListView, ShiftWheelScrollsSideways) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, L"list", wxDefaultPosition, wxSize(320, 220));
  int widths[kResultColumnCount];
  // Two columns of 200 pixels already exceed the list's width of 300, so there is something to
  // scroll.
  for (int& w : widths) w = 200;
  auto* list = new CResultListView(frame, wxID_ANY, widths, wxDefaultPosition, wxSize(300, 200));
  list->SetRows(std::vector<ListRow>(3));
  frame->Show();
  // With a window manager the frame, and so the list's final size, comes some time
  // after Show: wait until the rows are wider than the list shows.
  kextest::RunEventLoopUntil(
      [&] { return frame->IsShownOnScreen() && list->GetVirtualSize().x > list->GetClientSize().x; }, 3000);
  kextest::RunEventLoopFor(50);
  wxWindow* rows = nullptr;
  // The list is made of child windows; the tallest is taken as the rows area, and the wheel event
  // is sent to it.
  for (wxWindow* child : list->GetChildren())
    if (!rows || child->GetSize().y > rows->GetSize().y) rows = child;
  ASSERT_NE(rows, nullptr);
  auto wheel = [&](int rotation) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = 120;
    // The axis stays vertical, so a sideways move can come only from the handling of Shift. A
    // rotation of 120 with a delta of 120 is one notch.
    event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    event.SetShiftDown(true);
    event.SetEventObject(rows);
    rows->GetEventHandler()->ProcessEvent(event);
  };
  EXPECT_EQ(list->GetViewStart().x, 0);
  wheel(-120);  // down: to the right
  EXPECT_GT(list->GetViewStart().x, 0);
  wheel(120);
  EXPECT_EQ(list->GetViewStart().x, 0);
  frame->Destroy();
}

TEST(ListExpand, OpensFilledWithTheShownLines) {
  // The line has 23 cells: the running number and then the 22 result cells. The dialog shows a
  // selection of them, so the product, tenth in the line, is expected in column 4.
  ResultRowArray lines = {
      L"1\t1\t7\tC\tP\t1\tA.exe\tA.exe\t회사\t제품\t0\tC:\\A\t2025-01-01\t-\t0\t-\t-\t-\t-\t2024-01-01\t-\t-\t-"};
  apptest::GuiScript script;
  // Stays -1 if the scripted look never happens, which the check after ShowModal would then
  // report.
  int shown = -1;
  std::wstring product;
  script.WhenModal<CListExpandEx>("look", [&](CListExpandEx& d) {
    shown = d.List()->GetItemCount();
    product = d.List()->CellText(0, 4);
    // The columns fit their texts: the dates whole, the short path narrower than
    // the list's own width for paths.
    EXPECT_GE(d.List()->GetColumnWidth(7), d.List()->GetTextExtent(L"2024-01-01").x);
    EXPECT_GE(d.List()->GetColumnWidth(8), d.List()->GetTextExtent(L"2025-01-01").x);
    EXPECT_LT(d.List()->GetColumnWidth(6), 300);
    // Without this the modal loop would go on and ShowModal would not return.
    d.EndModal(wxID_CANCEL);
  });
  // The dialog is given a pointer to lines, so the array is declared first and outlives it.
  CListExpandEx dialog(nullptr, &lines);
  dialog.ShowModal();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(product, L"제품");
  EXPECT_EQ(dialog.GetTitle(), L"점검목록");
}

}  // namespace
