// The entry dialogs on a display: each opened modally, filled, refused and confirmed
// or cancelled through scripted steps and answers. With KEX_SHOT_DIR set, each dialog
// is also captured (import -window root) into that folder while it is open.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>

#include "collector/data/KeyFileStore.h"
#include "collector/data/tests/data_test_support.h"
#include "collector/shell/kvd/core/EntryDialogIds.h"
#include "collector/shell/kvd/dialogs/DlgProgramInfo.h"
#include "collector/shell/kvd/dialogs/SwInputDlg.h"
#include "collector/shell/kvd/dialogs/UserDlg.h"
#include "collector/shell/testsupport/GuiTest.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"
#include "tools/pewriter/PeWriter.h"

using namespace res;
using collectortest::ModalSteps;
using collectortest::Press;
using collectortest::Type;

namespace {

// The cast is unchecked, so id has to name a text control that exists in dlg.
wxTextCtrl* EditOf(wxWindow& dlg, int id) { return static_cast<wxTextCtrl*>(dlg.FindWindow(id)); }
std::wstring TextOf(wxWindow& dlg, int id) { return EditOf(dlg, id)->GetValue().ToStdWstring(); }
// SetValue on a check box sends no event, so one is built and dispatched by hand; without it
// OnApplyCheck would not run. ProcessEvent returns after the handlers have finished, so the caller
// can test the result at once.
void Tick(wxWindow& dlg, int id, bool on) {
  auto* box = static_cast<wxCheckBox*>(dlg.FindWindow(id));
  box->SetValue(on);
  wxCommandEvent event(wxEVT_CHECKBOX, id);
  event.SetEventObject(box);
  event.SetInt(on);
  box->GetEventHandler()->ProcessEvent(event);
}

// Returns 0 when no window of the program has the focus, so a comparison with a control's id fails
// instead of dereferencing null.
int FocusId() {
  wxWindow* w = wxWindow::FindFocus();
  return w ? w->GetId() : 0;
}

void Shot(wxWindow& dlg, const char* name) { collectortest::Shot(dlg, name, 4); }

// Routes the dialogs' message boxes to scripted answers, so that no real box blocks a test.
// Dialogs run modally, so a test queues its steps first and then calls Run, which executes them
// while the dialog is open.
class EntryDialogs : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetPromptService(&prompts); }
  // The service is reset before the fixture's prompts object is destroyed, so no pointer to it
  // stays behind.
  void TearDown() override { plat::SetPromptService(nullptr); }
  // Runs the dialog with the queued steps; the steps must end it.
  template <class D>
  int Run(D& dlg) {
    int rc = dlg.DoModal();
    // Steps left in the queue mean that the dialog closed earlier than the test planned.
    EXPECT_TRUE(steps.Done()) << "steps left over";
    return rc;
  }
  // The last prompt's text, and forgets the prompts.
  std::wstring LastPrompt() {
    // The "(none)" text makes a missing prompt show up as a readable mismatch. Clearing the list
    // keeps a later call from seeing an old prompt again.
    std::wstring t = prompts.texts.empty() ? L"(none)" : prompts.texts.back();
    prompts.texts.clear();
    return t;
  }

  plat::ScriptedPrompts prompts;
  ModalSteps steps;
};

}  // namespace

// Supplies one missing input after each refusal and so walks through the whole order of the
// checks: computer name, kind, company, user name. The kind comes second although its buttons are
// the lowest on the dialog.
TEST_F(EntryDialogs, UserDialogRefusesInOrderUntilEverythingIsThere) {
  CUserDlg dlg;
  // Opened with every input missing: each OK names the first one and focuses it.
  struct Refusal {
    const wchar_t* message;
    int focus;
    // Enters the input that was just asked for, so the next press of OK moves on to the next
    // refusal.
    std::function<void(wxDialog&)> fix;
  };
  // Some of the typed texts carry blanks or a tab, which the expectations at the end show trimmed.
  // For a missing kind the focus is expected on the first radio button.
  const std::vector<Refusal> refusals = {
      {L"컴퓨터명을 입력해 주세요.", IDC_USER_EDIT_COMPUTER, [](wxDialog& d) { Type(d, IDC_USER_EDIT_COMPUTER, L" PC-07 "); }},
      {L"PC 종류를 선택해 주세요.", IDC_USER_RADIO_BRAND,
       [](wxDialog& d) { static_cast<wxRadioButton*>(d.FindWindow(IDC_USER_RADIO_ASSEMBLED))->SetValue(true); }},
      {L"회사(부서)명을 입력해 주세요.", IDC_USER_EDIT_COMPANY, [](wxDialog& d) { Type(d, IDC_USER_EDIT_COMPANY, L"총무팀"); }},
      {L"사용자명을 입력해 주세요.", IDC_USER_EDIT_USER, [](wxDialog& d) { Type(d, IDC_USER_EDIT_USER, L"\t홍길동 "); }},
  };
  steps.steps.push_back([](wxDialog& d) {
    // With the default kind of -1 the hidden button is on, so neither visible one may be.
    EXPECT_FALSE(static_cast<wxRadioButton*>(d.FindWindow(IDC_USER_RADIO_BRAND))->GetValue());
    EXPECT_FALSE(static_cast<wxRadioButton*>(d.FindWindow(IDC_USER_RADIO_ASSEMBLED))->GetValue());
    Type(d, IDC_USER_EDIT_USER, L"   ");  // blanks only count as missing
  });
  for (const Refusal& r : refusals) {
    // The step runs later, inside Run, so it takes its own copy of r.
    steps.steps.push_back([this, r](wxDialog& d) {
      Press(d, wxID_OK);
      EXPECT_EQ(LastPrompt(), r.message);
      EXPECT_EQ(FocusId(), r.focus);
      // A refusal must leave the dialog open.
      EXPECT_TRUE(d.IsModal());
      r.fix(d);
    });
  }
  steps.steps.push_back([](wxDialog& d) {
    Shot(d, "user-dialog");
    Press(d, wxID_OK);
  });
  ASSERT_EQ(Run(dlg), plat::IDOK);
  EXPECT_TRUE(prompts.texts.empty());
  EXPECT_EQ(dlg.m_strComputerName, L"PC-07");
  EXPECT_EQ(dlg.m_strCompany, L"총무팀");
  EXPECT_EQ(dlg.m_strUserName, L"홍길동");
  EXPECT_EQ(dlg.m_nPcKind, 1);
  EXPECT_EQ(dlg.m_nCopyFlag, 0);
}

// Checks that the copy and the in/out members are independent: the copy outlives Cancel, while the
// inputs keep the values set before opening.
TEST_F(EntryDialogs, UserDialogShowsItsInputsAndKeepsTheCopyOnCancel) {
  CUserDlg dlg;
  dlg.m_nPcKind = 0;
  dlg.m_strComputerName = L"PC-01";
  dlg.m_strCompany = L"기획실";
  dlg.m_strUserName = L"김철수";
  steps.steps.push_back([](wxDialog& d) {
    EXPECT_EQ(TextOf(d, IDC_USER_EDIT_COMPUTER), L"PC-01");
    EXPECT_EQ(TextOf(d, IDC_USER_EDIT_COMPANY), L"기획실");
    EXPECT_EQ(TextOf(d, IDC_USER_EDIT_USER), L"김철수");
    EXPECT_TRUE(static_cast<wxRadioButton*>(d.FindWindow(IDC_USER_RADIO_BRAND))->GetValue());
    // The four field labels are drawn in red.
    for (int id : {IDC_USER_STATIC_COMPUTER, IDC_USER_STATIC_COMPANY, IDC_USER_STATIC_USER, IDC_USER_STATIC_PCKIND}) {
      auto* label = dynamic_cast<CColorStatic*>(d.FindWindow(id));
      ASSERT_NE(label, nullptr) << id;
      EXPECT_EQ(label->TextColour(), wxColour(255, 0, 0));
      EXPECT_EQ(label->GetForegroundColour(), wxColour(255, 0, 0));
    }
    Type(d, IDC_USER_EDIT_USER, L"  이영희  ");
    Press(d, IDC_USER_BTN_COPY);
    EXPECT_TRUE(d.IsModal());
    EXPECT_EQ(TextOf(d, IDC_USER_EDIT_USER), L"이영희");  // trimmed in place
    // Typed after the press, so it must show up neither in the copy nor, because of Cancel, in the
    // inputs.
    Type(d, IDC_USER_EDIT_COMPANY, L"나중에 바뀐 값");
    Press(d, wxID_CANCEL);
  });
  ASSERT_EQ(Run(dlg), plat::IDCANCEL);
  // The inputs stay as they were; the copy holds the inputs at the press.
  EXPECT_EQ(dlg.m_strUserName, L"김철수");
  EXPECT_EQ(dlg.m_strCompany, L"기획실");
  EXPECT_EQ(dlg.m_nCopyFlag, 1);
  EXPECT_EQ(dlg.m_nCopyPcKind, 0);
  // The copy has the new user name in its trimmed form, while m_strUserName still holds the old
  // one.
  EXPECT_EQ(dlg.m_strCopyUserName, L"이영희");
  EXPECT_EQ(dlg.m_strCopyComputerName, L"PC-01");
  EXPECT_EQ(dlg.m_strCopyCompany, L"기획실");
}

class SwInputDialog : public EntryDialogs {
 protected:
  // Writes an executable with the given version data into the temporary folder and returns its
  // path as wide text, the form in which the dialog's chooser hands it over.
  std::wstring WritePe(const std::string& name, const pewriter::PeVersionSpec& spec) {
    const std::string path = (dir / name).string();
    EXPECT_TRUE(pewriter::WritePeFile(path, spec));
    return plat::FromUtf8(path);
  }
  kextest::TempDir dir;
};

// Presses the fill button three times, for a cancelled choice, a file without version data and a
// complete one, then enters by hand the version that the last one lacks.
TEST_F(SwInputDialog, FillsFromAnExecutableAndAsksForTheMissingVersion) {
  pewriter::PeVersionSpec spec = pewriter::MakeSpec(L"한빛소프트", L"한빛 오피스", L"", L"HBOFFICE.EXE");
  const std::wstring withVersion = WritePe("office.exe", spec);
  // Same data as the first file but written without a version resource, so that reading it has to
  // fail.
  pewriter::PeVersionSpec none = spec;
  none.withVersion = false;
  const std::wstring without = WritePe("plain.exe", none);

  CSwInputDlg dlg;
  std::deque<std::wstring> choices = {L"", without, withVersion};  // empty: cancelled
  // Stands in for the system's open dialog. Each call uses up one choice, and front on an empty
  // deque is undefined, so the button may be pressed no more often than there are choices.
  dlg.m_chooseExecutable = [&choices](wxWindow*, std::wstring& path) {
    path = choices.front();
    choices.pop_front();
    return !path.empty();
  };
  steps.steps.push_back([](wxDialog& d) {
    Type(d, IDC_SW_EDIT_COMPANY, L"typed");
    Press(d, IDC_SW_BTN_EXEINFO);  // cancelled
    Press(d, IDC_SW_BTN_EXEINFO);  // no version resource
    // The typed text must survive both failed attempts; the successful one below replaces it.
    EXPECT_EQ(TextOf(d, IDC_SW_EDIT_COMPANY), L"typed");
    EXPECT_EQ(TextOf(d, IDC_SW_EDIT_EXEFILE), L"");
    Press(d, IDC_SW_BTN_EXEINFO);
    EXPECT_EQ(TextOf(d, IDC_SW_EDIT_REPRESENT), L"한빛 오피스");
    EXPECT_EQ(TextOf(d, IDC_SW_EDIT_PRODUCT), L"한빛 오피스");
    EXPECT_EQ(TextOf(d, IDC_SW_EDIT_COMPANY), L"한빛소프트");
    EXPECT_EQ(TextOf(d, IDC_SW_EDIT_EXEFILE), L"HBOFFICE.EXE");  // not the chosen file's name
    EXPECT_EQ(TextOf(d, IDC_SW_EDIT_ORIGFILE), L"HBOFFICE.EXE");
    // The resource has an empty version, which sets up the refusal in the next step.
    EXPECT_EQ(TextOf(d, IDC_SW_EDIT_VERSION), L"");
  });
  steps.steps.push_back([this](wxDialog& d) {
    Press(d, wxID_OK);
    EXPECT_EQ(LastPrompt(), L"프로그램 버전을 입력해 주세요");
    EXPECT_EQ(FocusId(), IDC_SW_EDIT_VERSION);
    Type(d, IDC_SW_EDIT_VERSION, L" 2.0.1 ");
    Shot(d, "sw-input-dialog");
    Press(d, wxID_OK);
  });
  ASSERT_EQ(Run(dlg), plat::IDOK);
  // Shows that each of the three presses did reach the chooser.
  EXPECT_TRUE(choices.empty());
  EXPECT_EQ(dlg.m_strVersion, L"2.0.1");
  EXPECT_EQ(dlg.m_strCompany, L"한빛소프트");
  EXPECT_EQ(dlg.m_strProduct, L"한빛 오피스");
  EXPECT_EQ(dlg.m_strRepresent, L"한빛 오피스");
  EXPECT_EQ(dlg.m_strExeFile, L"HBOFFICE.EXE");
  EXPECT_EQ(dlg.m_strOrigFile, L"HBOFFICE.EXE");
}

// Covers the case where a filled text exceeds the typing limit: it has to appear uncut and be
// stopped on OK.
TEST_F(SwInputDialog, ATooLongFilledNameIsShownWholeAndRefusedOnOk) {
  // 36 letters and the 4 characters of ".EXE" make 40, which is over the limit of one field and
  // under that of the other, so only the original name is refused.
  const std::wstring longName = std::wstring(36, L'A') + L".EXE";  // 40: over the original name's 30
  const std::wstring path = WritePe("long.exe", pewriter::MakeSpec(L"Maker", L"Tool", L"1.0", longName));
  CSwInputDlg dlg;
  dlg.m_chooseExecutable = [&path](wxWindow*, std::wstring& out) {
    out = path;
    return true;
  };
  steps.steps.push_back([this, &longName](wxDialog& d) {
    Press(d, IDC_SW_BTN_EXEINFO);
    EXPECT_EQ(TextOf(d, IDC_SW_EDIT_ORIGFILE), longName);
    EXPECT_EQ(TextOf(d, IDC_SW_EDIT_EXEFILE), longName);  // within its 50
    Press(d, wxID_OK);
    EXPECT_EQ(LastPrompt(), L"30자 이하로 입력해 주세요.");
    EXPECT_EQ(FocusId(), IDC_SW_EDIT_ORIGFILE);
    // The text is corrected but the dialog is cancelled, so the expectations below prove that
    // nothing reaches the members without a successful OK.
    Type(d, IDC_SW_EDIT_ORIGFILE, L"SHORT.EXE");
    Press(d, wxID_CANCEL);
  });
  ASSERT_EQ(Run(dlg), plat::IDCANCEL);
  EXPECT_EQ(dlg.m_strOrigFile, L"");
  EXPECT_EQ(dlg.m_strExeFile, L"");
}

// ---- program information dialog ----

namespace {
// IsEnabled also takes the parents into account, so this holds only while the dialog itself is
// enabled.
bool Enabled(wxWindow& d, int id) { return d.FindWindow(id)->IsEnabled(); }
bool Shown(wxWindow& d, int id) { return d.FindWindow(id)->IsShown(); }
}  // namespace

// Takes one item through unchanged, malformed, overlong, declined and accepted input in a single
// run of the dialog.
TEST_F(EntryDialogs, ProgramInfoForOneItem) {
  CDlgProgramInfo dlg;
  dlg.m_strGubun = L"1";
  dlg.m_strDbId = L"1234";
  dlg.m_strCompany = L"한빛소프트";
  dlg.m_strProduct = L"한빛 오피스 2024";
  dlg.m_strSwType = L"1";
  dlg.m_strInstallDate = L"2024-01-02";
  dlg.m_strExeFile = L"hboffice.exe";
  dlg.m_strPath = L"c:\\Program Files\\Hanbit";
  steps.steps.push_back([this](wxDialog& d) {
    EXPECT_EQ(d.GetTitle().ToStdWstring(), L"SW 정보 수정");
    EXPECT_EQ(TextOf(d, IDC_PI_EDIT_GUBUN), L"단일제품(1)");
    EXPECT_EQ(TextOf(d, IDC_PI_EDIT_SWTYPE), L"쉐어웨어");
    EXPECT_EQ(TextOf(d, IDC_PI_EDIT_COMPANY), L"한빛소프트");
    EXPECT_EQ(TextOf(d, IDC_PI_EDIT_PATH), L"c:\\Program Files\\Hanbit");
    for (int id : {IDC_PI_CHECK_INSTALL_DATE, IDC_PI_CHECK_EXE_FILE, IDC_PI_CHECK_PATH, IDC_PI_BTN_PACKAGE_EXE,
                   IDC_PI_STATIC_ID, IDC_PI_EDIT_ID})
      EXPECT_FALSE(Shown(d, id)) << id;
    for (int id : {IDC_PI_EDIT_INSTALL_DATE, IDC_PI_EDIT_EXE_FILE, IDC_PI_EDIT_PATH}) EXPECT_TRUE(Enabled(d, id)) << id;
    EXPECT_FALSE(Enabled(d, wxID_OK));
    // Only the letter case changes: still nothing to save.
    Type(d, IDC_PI_EDIT_PATH, L"C:\\PROGRAM FILES\\HANBIT ");
    EXPECT_FALSE(Enabled(d, wxID_OK));
    // A malformed date still counts as a change, so OK is enabled and the refusal comes when it is
    // pressed.
    Type(d, IDC_PI_EDIT_INSTALL_DATE, L"2024-4-5");
    EXPECT_TRUE(Enabled(d, wxID_OK));
    Shot(d, "program-info-one");
    Press(d, wxID_OK);
    EXPECT_EQ(LastPrompt(), L"설치일이 잘못되었습니다.\n(형식: YYYY-MM-DD, 예: 2024-04-05)");
    // One character over the limit of 1024. The date is still malformed here, so the expected
    // message also shows that the length is checked before the date.
    Type(d, IDC_PI_EDIT_EXE_FILE, std::wstring(1025, L'x'));
    Press(d, wxID_OK);
    EXPECT_EQ(LastPrompt(), L"실행 파일 길이가 너무 깁니다.(Max: 1024)");
    Type(d, IDC_PI_EDIT_EXE_FILE, L" HBOFFICE64.EXE ");
    Type(d, IDC_PI_EDIT_INSTALL_DATE, L" 2024-04-05");
    // One answer for each of the two presses of OK that get as far as the question.
    prompts.answers = {plat::IDNO, plat::IDYES};
    Press(d, wxID_OK);  // No: stays
    EXPECT_EQ(LastPrompt(), L"변경하시겠습니까?");
    // LastPrompt clears the texts but not the types, so the type of that prompt can still be read
    // here.
    EXPECT_EQ(prompts.types.back(), unsigned(plat::MB_YESNO | plat::MB_ICONQUESTION));
    EXPECT_TRUE(d.IsModal());
    Press(d, wxID_OK);
  });
  ASSERT_EQ(Run(dlg), plat::IDOK);
  EXPECT_EQ(dlg.m_strInstallDate, L"2024-04-05");
  EXPECT_EQ(dlg.m_strExeFile, L"HBOFFICE64.EXE");
  // The path comes back in its new spelling even though its changed flag stays 0, as the last
  // expectation shows.
  EXPECT_EQ(dlg.m_strPath, L"C:\\PROGRAM FILES\\HANBIT");
  EXPECT_EQ(dlg.m_bInstallDateChanged, 1);
  EXPECT_EQ(dlg.m_bExeFileChanged, 1);
  EXPECT_EQ(dlg.m_bPathChanged, 0);
}

// With several items a field counts only when it is both ticked and changed; the test goes through
// each half of that condition with the path.
TEST_F(EntryDialogs, ProgramInfoForSeveralItemsCountsOnlyTickedChanges) {
  CDlgProgramInfo dlg;
  dlg.m_nItemCount = 3;
  dlg.m_strGubun = L"9";
  dlg.m_strSwType = L"3";
  // The date field stays unticked, yet OnOK passes its text to the check as well, so "-" has to be
  // accepted for this run to end with OK.
  dlg.m_strInstallDate = L"-";
  dlg.m_strExeFile = L"font.ttf";
  dlg.m_strPath = L"C:\\Windows\\Fonts";
  steps.steps.push_back([this](wxDialog& d) {
    EXPECT_EQ(d.GetTitle().ToStdWstring(), L"SW 정보 수정 --<<두 개 이상의 항목이 선택되었습니다!>>--");
    EXPECT_EQ(TextOf(d, IDC_PI_EDIT_GUBUN), L"폰트(9)");
    EXPECT_EQ(TextOf(d, IDC_PI_EDIT_SWTYPE), L"폰트");
    for (int id : {IDC_PI_EDIT_INSTALL_DATE, IDC_PI_EDIT_EXE_FILE, IDC_PI_EDIT_PATH}) EXPECT_FALSE(Enabled(d, id)) << id;
    for (int id : {IDC_PI_CHECK_INSTALL_DATE, IDC_PI_CHECK_EXE_FILE, IDC_PI_CHECK_PATH}) EXPECT_TRUE(Shown(d, id)) << id;
    Tick(d, IDC_PI_CHECK_PATH, true);
    EXPECT_TRUE(Enabled(d, IDC_PI_EDIT_PATH));
    EXPECT_FALSE(Enabled(d, wxID_OK));  // ticked, not changed
    Type(d, IDC_PI_EDIT_PATH, L"D:\\Fonts");
    EXPECT_TRUE(Enabled(d, wxID_OK));
    Shot(d, "program-info-several");
    Tick(d, IDC_PI_CHECK_PATH, false);
    EXPECT_FALSE(Enabled(d, IDC_PI_EDIT_PATH));
    // The text still differs from the original, but without the tick it no longer counts.
    EXPECT_FALSE(Enabled(d, wxID_OK));
    // No retyping is needed: the field and the tracker both kept the changed path.
    Tick(d, IDC_PI_CHECK_PATH, true);
    prompts.answers = {plat::IDYES};
    Press(d, wxID_OK);
    EXPECT_EQ(LastPrompt(), L"선택한 모든 항목에 적용됩니다.\n\n변경하시겠습니까?");
  });
  ASSERT_EQ(Run(dlg), plat::IDOK);
  EXPECT_EQ(dlg.m_strPath, L"D:\\Fonts");
  EXPECT_EQ(dlg.m_bApplyPath, 1);
  EXPECT_EQ(dlg.m_bPathChanged, 1);
  // The two fields that were not ticked report 0, which tells the caller to leave them alone.
  EXPECT_EQ(dlg.m_bApplyInstallDate, 0);
  EXPECT_EQ(dlg.m_bApplyExeFile, 0);
}

// The mixed case of "Os" shows that the comparison ignores letter case. Both counts are run
// because the count and the OS rule act on the same controls, and the OS rule has to win for the
// file name and the path.
TEST_F(EntryDialogs, ProgramInfoOfTheOperatingSystemRowChangesOnlyTheDate) {
  for (int items : {1, 2}) {
    SCOPED_TRACE(items);
    CDlgProgramInfo dlg;
    dlg.m_nItemCount = items;
    dlg.m_strGubun = L"1";
    dlg.m_strEtc = L"Os";
    dlg.m_strSwType = L"0";
    steps.steps.push_back([items](wxDialog& d) {
      EXPECT_EQ(TextOf(d, IDC_PI_EDIT_SWTYPE), L"상용");
      EXPECT_FALSE(Enabled(d, IDC_PI_EDIT_EXE_FILE));
      EXPECT_FALSE(Enabled(d, IDC_PI_EDIT_PATH));
      EXPECT_FALSE(Shown(d, IDC_PI_CHECK_EXE_FILE));
      EXPECT_FALSE(Shown(d, IDC_PI_CHECK_PATH));
      // The date follows the usual rule: for one item it is open and has no box, for two it has a
      // box and is locked until that is ticked.
      EXPECT_EQ(Shown(d, IDC_PI_CHECK_INSTALL_DATE), items > 1);
      EXPECT_EQ(Enabled(d, IDC_PI_EDIT_INSTALL_DATE), items == 1);
      Press(d, wxID_CANCEL);
    });
    // A non-fatal check, so a failure with one item does not keep the run with two from happening.
    EXPECT_EQ(Run(dlg), plat::IDCANCEL);
  }
}

// The minimum size equals the opening size and the maximum fixes the height alone; -1 leaves the
// width without a limit.
TEST_F(EntryDialogs, ProgramInfoGrowsOnlyWider) {
  CDlgProgramInfo dlg;
  steps.steps.push_back([](wxDialog& d) {
    const wxSize initial = d.GetSize();
    EXPECT_EQ(d.GetMinSize(), initial);
    EXPECT_EQ(d.GetMaxSize().y, initial.y);
    EXPECT_EQ(d.GetMaxSize().x, -1);
    // Wider: the editable fields follow the right edge.
    const int before = d.FindWindow(IDC_PI_EDIT_PATH)->GetSize().x;
    d.SetSize(initial.x + 120, initial.y);
    // The left edge of the field is fixed and its right edge is measured from the client width, so
    // 120 pixels more for the dialog are 120 more for the field.
    EXPECT_EQ(d.FindWindow(IDC_PI_EDIT_PATH)->GetSize().x, before + 120);
    Press(d, wxID_CANCEL);
  });
  EXPECT_EQ(Run(dlg), plat::IDCANCEL);
}

// Tests the package button against key files written into a temporary program folder. It does not
// derive from EntryDialogs and so installs its own prompts.
class ProgramInfoPackage : public datatest::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    // Drops whatever an earlier test has loaded, so that the lookups read from this test's folder.
    UnloadKeyFiles();
    SetKeyFileFolder(folder);
    plat::SetPromptService(&prompts);
  }
  void TearDown() override {
    plat::SetPromptService(nullptr);
    // Unloaded before the base class takes down the folder the lists were read from.
    UnloadKeyFiles();
    ProgramFolder::TearDown();
  }
  // Writes a check list of three programs and a package 900 that has all three as members.
  // Programs 100 and 102 share an executable name that differs only in letter case, which is what
  // the test for duplicates relies on.
  void WriteKeyFiles() {
    auto row = [](const std::wstring& dbId, const std::wstring& exe) {
      std::wstring r = dbId + L"\tV\tP\t1\tO\t" + exe;
      // The text so far has 6 columns, 0 to 5; the loop adds columns 6 to 16, so a row has 17.
      for (int c = 6; c < 17; ++c) r += L"\t-";
      return r;
    };
    using datatest::Section;
    Write("windowchecklist.dat",
          Section(L"#HEADER", {L"20250314093000"}) +
              Section(L"#CHECKLIST", {row(L"100", L"Word.exe"), row(L"101", L"excel.exe"), row(L"102", L"WORD.EXE")}));
    Write("windowpcklist.dat", Section(L"#HEADER", {L"20250314093000"}) +
                                   Section(L"#PACKAGE", {L"900\tV\tSuite\t0\t1\tG\t1\t100;101;102"}) +
                                   Section(L"#SUB", {L"900\tPro\t10000\t100;101;102;"}));
  }
  // Opens a package row's dialog, presses the package button and returns the file name.
  std::wstring PressPackageButton(const std::wstring& dbId, bool* shown, bool* okEnabled) {
    CDlgProgramInfo dlg;
    dlg.m_strGubun = L"0";
    dlg.m_strDbId = dbId;
    dlg.m_strExeFile = L"typed.exe";
    std::wstring text;
    steps.steps.push_back([&](wxDialog& d) {
      *shown = Shown(d, IDC_PI_BTN_PACKAGE_EXE);
      EXPECT_EQ(TextOf(d, IDC_PI_EDIT_GUBUN), L"패키지(0)");
      if (dbId == L"900") Shot(d, "program-info-package");
      // Pressed even when the button is hidden, so the handler is exercised in that case too.
      Press(d, IDC_PI_BTN_PACKAGE_EXE);
      text = TextOf(d, IDC_PI_EDIT_EXE_FILE);
      *okEnabled = Enabled(d, wxID_OK);
      Press(d, wxID_CANCEL);
    });
    // The dialog is cancelled in each case, since the tests look at the field while it is open.
    EXPECT_EQ(dlg.DoModal(), plat::IDCANCEL);
    EXPECT_EQ(dlg.m_strExeFile, L"typed.exe");  // cancel hands nothing back
    return text;
  }
  plat::ScriptedPrompts prompts;
  ModalSteps steps;
};

TEST_F(ProgramInfoPackage, WithoutKeyFilesTheFieldKeepsItsText) {
  // Both flags start with the opposite of what is expected, so a step that did not run would be
  // noticed.
  bool shown = false, ok = true;
  EXPECT_EQ(PressPackageButton(L"900", &shown, &ok), L"typed.exe");
  EXPECT_TRUE(shown);
  EXPECT_FALSE(ok);
  // Missing key files are passed over silently, without a message.
  EXPECT_TRUE(prompts.texts.empty());
}

// The members give Word.exe, excel.exe and WORD.EXE. The first and last are equal apart from case,
// so one entry remains, in the later spelling and position, and each name is followed by a
// semicolon.
TEST_F(ProgramInfoPackage, ListsTheMembersExecutablesOnceEach) {
  WriteKeyFiles();
  bool shown = false, ok = false;
  EXPECT_EQ(PressPackageButton(L"900", &shown, &ok), L"excel.exe;WORD.EXE;");
  EXPECT_TRUE(shown);
  EXPECT_TRUE(ok);  // tracked as a typed change
  // An unknown package empties the field; a DB_ID that reads as 0 hides the button.
  EXPECT_EQ(PressPackageButton(L"901", &shown, &ok), L"");
  // The kind is still "0" here, so it is the DB_ID alone that hides the button; the press is
  // handled all the same and empties the field.
  EXPECT_EQ(PressPackageButton(L"abc", &shown, &ok), L"");
  EXPECT_FALSE(shown);
}
