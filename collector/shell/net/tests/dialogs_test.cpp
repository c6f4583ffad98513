// The settings dialog (shown boxes, the packaging interlock, save and cancel, hidden
// values) and the share command with its information dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "collector/res/CollectorResource.h"
#include "collector/shell/net/DlgSharedFolderInfo.h"
#include "collector/shell/net/SettingDlg.h"
#include "collector/shell/net/SharedFolderCommand.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;
using namespace res;

namespace {

// Runs the dialog modally and presses button once it shows.
int RunAndPress(wxDialog& dlg, int button) {
  // Queued before ShowModal blocks, so the press runs inside the dialog's own event loop.
  dlg.CallAfter([&dlg, button] {
    // KEX_NET_HOLD_MS keeps the dialog on screen that long (for a look).
    if (const char* hold = std::getenv("KEX_NET_HOLD_MS")) kextest::RunEventLoopFor(std::atoi(hold));
    wxCommandEvent e(wxEVT_BUTTON, button);
    e.SetEventObject(dlg.FindWindow(button));
    // The event goes to the button's handler and, being a command event, travels up to the dialog
    // as a real click would.
    dlg.FindWindow(button)->GetEventHandler()->ProcessEvent(e);
  });
  return dlg.ShowModal();
}

// Gives each test its own folder and ini path, so no settings carry over from one test to another.
class Settings : public ::testing::Test {
 protected:
  std::wstring Get(const wchar_t* section, const wchar_t* key) {
    return plat::GetProfileText(section, key, L"<none>", ini);
  }
  kextest::TempDir tmp;
  // Must stay below tmp: members are initialised in order of declaration, and this one uses the
  // folder.
  std::wstring ini = plat::ToWindowsPath((tmp / "KexSetting.ini").string());
};

TEST_F(Settings, ShownBoxesInterlockAndSaveKeepsHiddenValues) {
  // Each odd value serves a check below: both font options are set, Straight is no number, Area
  // lies beyond its last index 17, and IsExist and MonitoringLog are missing.
  kextest::WriteFileText(tmp / "KexSetting.ini",
                         "[Setting]\r\nIsDetail=1\r\nPackaging=1\r\nIsFont=1\r\nIsFontOnly=1\r\nStraight=Y\r\n"
                         "[RST]\r\nArea=20\r\nReguOrgan=2\r\nRegulator=" + plat::ToCp949(L"단속자") + "\r\n");
  CSettingDlg dlg(nullptr, ini);
  EXPECT_EQ(dlg.GetTitle(), wxString(L"환경설정"));
  EXPECT_EQ(Get(L"Setting", L"IsFontOnly"), L"0");  // at once, before any save
  // IsShown asks for the control's own flag, so it can be true although the dialog is not on
  // screen yet.
  for (int id : {IDC_SETTING_IS_DETAIL, IDC_SETTING_IS_CLOSE, IDC_SETTING_IS_EXIST, IDC_SETTING_STRAIGHT,
                 IDC_SETTING_PACKAGING})
    EXPECT_TRUE(dlg.Check(id)->IsShown()) << id;
  for (int id : {IDC_SETTING_IS_FONT, IDC_SETTING_IS_FONT_ONLY, IDC_SETTING_HASH_COMPARE, IDC_SETTING_MONITORING_LOG,
                 IDC_SETTING_AREA, IDC_SETTING_REGULATOR})
    EXPECT_FALSE(dlg.FindWindow(id)->IsShownOnScreen()) << id;
  EXPECT_EQ(dlg.Check(IDC_SETTING_STRAIGHT)->GetLabel(), wxString(L"Kestralux Agent 실행시 바로 점검 시작"));
  // Every label ends a character or more inside its group's border (a box of the same
  // label on its own shows how far the toolkit draws it).
  wxWindow* group = dlg.FindWindow(IDC_SETTING_OPTIONS_GROUP);
  for (int id : {IDC_SETTING_IS_DETAIL, IDC_SETTING_STRAIGHT, IDC_SETTING_PACKAGING}) {
    wxCheckBox* box = dlg.Check(id);
    wxCheckBox alone(group, wxID_ANY, box->GetLabel());
    // The width comes from the lone box because the tested one may have been laid out narrower
    // than its label. At x 10, with a best width of 200 and characters 8 wide, the group needs at
    // least 218.
    EXPECT_LE(box->GetPosition().x + alone.GetBestSize().x + box->GetCharWidth(), group->GetClientSize().x) << id;
  }
  EXPECT_TRUE(dlg.Check(IDC_SETTING_IS_DETAIL)->GetValue());
  // "Y" is no number and reads as 0.
  EXPECT_FALSE(dlg.Check(IDC_SETTING_STRAIGHT)->GetValue());
  // The key is missing from the file, so the default of 1 applies.
  EXPECT_TRUE(dlg.Check(IDC_SETTING_IS_EXIST)->GetValue());
  // The area index is outside its list: nothing selected, the value kept.
  EXPECT_EQ(static_cast<wxChoice*>(dlg.FindWindow(IDC_SETTING_AREA))->GetSelection(), wxNOT_FOUND);

  // "점검 후 종료" checked: packaging unchecked and disabled; unchecked: enabled, still unchecked.
  EXPECT_TRUE(dlg.Check(IDC_SETTING_PACKAGING)->IsEnabled());
  dlg.Check(IDC_SETTING_IS_CLOSE)->SetValue(true);
  // SetValue sends no event in wxWidgets, so the handler is called by hand after each change.
  dlg.OnBnClickedClose();
  EXPECT_FALSE(dlg.Check(IDC_SETTING_PACKAGING)->GetValue());
  EXPECT_FALSE(dlg.Check(IDC_SETTING_PACKAGING)->IsEnabled());
  dlg.Check(IDC_SETTING_IS_CLOSE)->SetValue(false);
  dlg.OnBnClickedClose();
  EXPECT_TRUE(dlg.Check(IDC_SETTING_PACKAGING)->IsEnabled());
  EXPECT_FALSE(dlg.Check(IDC_SETTING_PACKAGING)->GetValue());
  // Checked once more so that the save below has to store the interlocked state.
  dlg.Check(IDC_SETTING_IS_CLOSE)->SetValue(true);
  dlg.OnBnClickedClose();

  EXPECT_EQ(RunAndPress(dlg, wxID_OK), wxID_OK);
  EXPECT_EQ(Get(L"Setting", L"IsClose"), L"1");
  // The file began with 1; the interlock cleared the box, and the save stores that.
  EXPECT_EQ(Get(L"Setting", L"Packaging"), L"0");
  // The save replaces the unreadable "Y" with the number it was read as.
  EXPECT_EQ(Get(L"Setting", L"Straight"), L"0");
  EXPECT_EQ(Get(L"Setting", L"IsFont"), L"1");
  // Not in the file before: saving writes the default out for a key whose control is hidden.
  EXPECT_EQ(Get(L"Setting", L"MonitoringLog"), L"1");
  // With nothing selected in the list, the saved index has to come from the value read earlier,
  // not from the selection.
  EXPECT_EQ(Get(L"RST", L"Area"), L"20");
  EXPECT_EQ(Get(L"RST", L"ReguOrgan"), L"2");
  // The text went in as CP949 bytes and must come back unchanged after being read and saved.
  EXPECT_EQ(Get(L"RST", L"Regulator"), L"단속자");
}

TEST_F(Settings, CancelWritesNothingMore) {
  kextest::WriteFileText(tmp / "KexSetting.ini", "[Setting]\r\nIsFont=1\r\nIsFontOnly=1\r\n");
  CSettingDlg dlg(nullptr, ini);
  dlg.Check(IDC_SETTING_IS_DETAIL)->SetValue(true);
  EXPECT_EQ(RunAndPress(dlg, wxID_CANCEL), wxID_CANCEL);
  EXPECT_EQ(Get(L"Setting", L"IsDetail"), L"<none>");
  EXPECT_EQ(Get(L"Setting", L"IsFontOnly"), L"0");  // the normalisation stays
}

// A share service where no share exists and granting access succeeds. It keeps the inherited
// CheckService, which answers 0, so the code returned by AddShare alone decides how the command
// ends.
class FakeShares : public IShareService {
 public:
  std::uint32_t AddShare(const ShareInfo& info, std::wstring&) override { return code; }
  bool GetShare(const std::wstring&, ShareInfo&) override { return false; }
  std::uint32_t GrantAgentAccess(const std::wstring&, std::wstring&) override { return 0; }
  // Read at each call, so a test can change the outcome between two runs with the same object.
  std::uint32_t code = 0;
};

TEST(SharedFolder, CommandShowsTheInformationOrTheMessage) {
  kextest::TempDir tmp;
  fs::create_directories(tmp / "공유");
  plat::ScriptedPrompts prompts;
  // From here on message texts are collected in prompts.texts, where the test can compare them.
  plat::SetPromptService(&prompts);
  FakeShares shares;
  std::vector<std::wstring> shown;
  SharedFolderUi ui;
  // Stands in for the folder window: it hands over the temporary folder and reports a choice.
  ui.pickFolder = [&](wxWindow*, std::string& folder) {
    folder = (tmp / "공유").string();
    return true;
  };
  ui.showInfo = [&](CDlgSharedFolderInfo& d) {
    EXPECT_EQ(d.GetTitle(), wxString(L"공유 정보"));
    // The title is a plain label, while the other three are text fields, so their texts are read
    // in different ways.
    for (int id : {IDC_SHARE_TITLE, IDC_SHARE_NAME, IDC_SHARE_NETWORK_PATH, IDC_SHARE_FOLDER_PATH})
      shown.push_back(id == IDC_SHARE_TITLE ? d.FindWindow(id)->GetLabel().ToStdWstring()
                                            : static_cast<wxTextCtrl*>(d.FindWindow(id))->GetValue().ToStdWstring());
    EXPECT_FALSE(static_cast<wxTextCtrl*>(d.FindWindow(IDC_SHARE_NAME))->IsEditable());
    EXPECT_EQ(d.GetMinSize(), d.GetSize());
    // The smallest size equals the current one and the greatest height equals the current height,
    // so the window can grow in width alone.
    EXPECT_EQ(d.GetMaxSize().y, d.GetSize().y);
    if (std::getenv("KEX_NET_HOLD_MS")) {
      d.Show();
      kextest::RunEventLoopFor(std::atoi(std::getenv("KEX_NET_HOLD_MS")));
    }
  };
  RunSharedFolderCommand(nullptr, shares, ui);
  // An assertion that stops the test, since the lines below index into the list. Four texts also
  // mean that the window was shown exactly once.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], L"공유가 설정되었습니다");
  EXPECT_EQ(shown[1], L"공유");
  // Tests the start of the text only, because the computer name after the two backslashes depends
  // on the machine.
  EXPECT_EQ(shown[2].rfind(L"\\\\", 0), 0u);
  EXPECT_EQ(shown[3], plat::ToWindowsPath((tmp / "공유").string()));
  EXPECT_TRUE(prompts.texts.empty());

  // 5 is kShareAccessDenied, so this run must end in the matching message.
  shares.code = 5;
  RunSharedFolderCommand(nullptr, shares, ui);
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{L"액세스 거부: 관리자권한으로 실행, 보안프로그램등을 확인해주세요."});
  // Cancelled picker: nothing.
  ui.pickFolder = [](wxWindow*, std::string&) { return false; };
  // The code is still 5, so a run that went on after the cancelled choice would add a second
  // message; the count staying at 1 shows that it stopped.
  RunSharedFolderCommand(nullptr, shares, ui);
  EXPECT_EQ(prompts.texts.size(), 1u);
  // The prompts object lives in this test, so it is unregistered before it goes out of scope.
  plat::SetPromptService(nullptr);
}

}  // namespace
