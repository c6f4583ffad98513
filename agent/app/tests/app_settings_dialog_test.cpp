// The settings dialog and the about box as a user meets them: opened from the main
// dialog's menu, clicked and typed into, switched between tabs and closed with the
// questions answered from a script; the about box's texts before and after a key-file
// update, and the open-source notice it opens.
#include <gtest/gtest.h>

#include <fstream>

#include <wx/hyperlink.h>
#include <wx/textctrl.h>

#include "agent/app/core/AboutInfo.h"
#include "agent/app/dialogs/DlgAbout.h"
#include "agent/app/dialogs/DlgSettings.h"
#include "agent/app/tests/MainTestSupport.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/res/AgentResource.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace {

using apptest::MainDialogTest;
using apptest::PressButton;

constexpr const char* kIni =
    "[Setting]\r\nIsDetail=1\r\nPackaging=0\r\nIsExist=1\r\nAlertMsg=1\r\nDispProgMsg=0\r\nDispProgMsgDetail=0\r\n"
    "CountDirDepth=6\r\n[FileTransfer]\r\nEnable=0\r\nIP=\r\nPORT=\r\n";

// A click on a check box, as the user's would be.
void Click(wxCheckBox* box) {
  box->SetValue(!box->GetValue());
  wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
  event.SetEventObject(box);
  event.SetInt(box->GetValue() ? 1 : 0);
  box->GetEventHandler()->ProcessEvent(event);
}

std::string IniBytes(const apptest::FakeMachine& machine) {
  std::ifstream in(machine.program() / "KexSetting.ini", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FileHas(const apptest::FakeMachine& machine, const std::string& line) {
  return IniBytes(machine).find("\r\n" + line + "\r\n") != std::string::npos;
}

class SettingsDialogTest : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    Settings(kIni);
    menu_.settings = [](wxWindow* owner, AgentSettings& s) { RunSettingsDialog(owner, s); };
    menu_.about = [](wxWindow* owner, AgentSettings& s) { RunAboutDialog(owner, s); };
  }
};

TEST_F(SettingsDialogTest, TabsAndCloseAskAboutChangedPages) {
  Open();
  bool ran = false;
  script_->WhenModal<CDlgSettings>("settings", [&](CDlgSettings& d) {
    ran = true;
    EXPECT_EQ(d.GetTitle(), L"설정");
    EXPECT_EQ(d.Tabs()->GetPageCount(), 3u);
    EXPECT_EQ(d.Tabs()->GetPageText(2), L"고급");
    EXPECT_EQ(d.Tabs()->GetSelection(), 0);

    // "일반": "적용" follows whether a box differs from what is stored.
    CDlgSettingsTab_1* general = d.GeneralPage();
    EXPECT_FALSE(general->ApplyButton()->IsEnabled());
    Click(general->PackagingCheck());
    EXPECT_TRUE(general->ApplyButton()->IsEnabled());
    Click(general->PackagingCheck());
    EXPECT_FALSE(general->ApplyButton()->IsEnabled());
    Click(general->PackagingCheck());
    // Leaving it: yes applies.
    prompts_.answers = {plat::IDYES};
    EXPECT_TRUE(d.SelectTab(1));
    EXPECT_EQ(Prompted(), std::vector<std::wstring>{kAskSaveChanges});
    EXPECT_TRUE(FileHas(machine_, "Packaging=1"));
    EXPECT_EQ(settings_->Packaging, 1);
    EXPECT_FALSE(general->ApplyButton()->IsEnabled());

    // "서버": the edits follow the box; yes with a bad address keeps the tab.
    CDlgSettingsTab_2* server = d.ServerPage();
    EXPECT_FALSE(server->IpEdit()->IsEnabled());
    Click(server->EnableCheck());
    EXPECT_TRUE(server->IpEdit()->IsEnabled());
    EXPECT_TRUE(server->PortEdit()->IsEnabled());
    server->IpEdit()->SetValue(L"300.1.1.1");
    server->PortEdit()->SetValue(L"8090");
    EXPECT_TRUE(server->ApplyButton()->IsEnabled());
    prompts_.texts.clear();
    prompts_.answers = {plat::IDYES};
    EXPECT_FALSE(d.SelectTab(2));
    EXPECT_EQ(d.Tabs()->GetSelection(), 1);
    EXPECT_EQ(Prompted(), (std::vector<std::wstring>{kAskSaveChanges, L"잘못된 IP 주소입니다."}));
    EXPECT_EQ(server->IpEdit()->GetValue(), L"300.1.1.1");
    EXPECT_TRUE(server->ApplyButton()->IsEnabled());
    // No puts the stored values back and moves on.
    prompts_.answers = {plat::IDNO};
    EXPECT_TRUE(d.SelectTab(2));
    EXPECT_FALSE(server->EnableCheck()->GetValue());
    EXPECT_FALSE(server->IpEdit()->IsEnabled());
    EXPECT_EQ(server->IpEdit()->GetValue(), L"");
    EXPECT_TRUE(FileHas(machine_, "Enable=0"));

    // "고급": typing enables "적용" only for a text other than the stored depth.
    CDlgSettingsTab_4* advanced = d.AdvancedPage();
    EXPECT_EQ(advanced->DepthEdit()->GetValue(), L"6");
    EXPECT_EQ(advanced->DepthSpin()->GetValue(), 6);
    EXPECT_FALSE(advanced->DetailCheck()->IsEnabled());
    advanced->DepthEdit()->SetValue(L"11");
    EXPECT_TRUE(advanced->ApplyButton()->IsEnabled());
    advanced->DepthEdit()->SetValue(L"6");
    EXPECT_FALSE(advanced->ApplyButton()->IsEnabled());
    Click(advanced->DispCheck());
    EXPECT_TRUE(advanced->DetailCheck()->IsEnabled());
    advanced->DepthEdit()->SetValue(L"11");
    // Close: cancel stays; yes with a refused value stays; yes with a good one closes.
    prompts_.texts.clear();
    prompts_.answers = {plat::IDCANCEL, plat::IDYES};
    d.OnOK();
    EXPECT_TRUE(d.IsModal());
    d.OnOK();
    EXPECT_TRUE(d.IsModal());
    EXPECT_EQ(Prompted(), (std::vector<std::wstring>{kAskSaveChanges, kAskSaveChanges,
                                                     L"디렉터리 카운팅 레벨값은 (3 ~ 10) 범위의 값이어야 합니다."}));
    advanced->DepthEdit()->SetValue(L"8");
    prompts_.answers = {plat::IDYES};
    PressButton(&d, wxID_OK);
  });
  dialog_->RunMenuCommand(ID_SETTINGS);
  ASSERT_TRUE(ran);
  EXPECT_EQ(script_->CountEntered<CDlgSettings>(), 1);
  EXPECT_EQ(settings_->CountDirDepth, 8);
  EXPECT_EQ(settings_->DispProgMsg, 1);
  EXPECT_TRUE(FileHas(machine_, "CountDirDepth=8"));
  EXPECT_TRUE(FileHas(machine_, "DispProgMsg=1"));
}

TEST_F(SettingsDialogTest, SpinKeysCloseBoxAndResetAll) {
  Open();
  script_->WhenModal<CDlgSettings>("settings", [&](CDlgSettings& d) {
    d.SelectTab(2);
    CDlgSettingsTab_4* advanced = d.AdvancedPage();
    // The spin button writes its position into the edit.
    advanced->DepthSpin()->SetValue(9);
    wxSpinEvent spin(wxEVT_SPIN, IDC_SPIN_DIR_DEPTH);
    spin.SetPosition(9);
    spin.SetEventObject(advanced->DepthSpin());
    advanced->DepthSpin()->GetEventHandler()->ProcessEvent(spin);
    EXPECT_EQ(advanced->DepthEdit()->GetValue(), L"9");
    PressButton(advanced, IDC_BTN_TAB4_APPLY);
    EXPECT_TRUE(FileHas(machine_, "CountDirDepth=9"));

    // Enter, Escape, Alt+Space and Alt+F4 do not close it.
    for (int key : {WXK_RETURN, WXK_ESCAPE, WXK_SPACE, WXK_F4}) {
      wxKeyEvent event(wxEVT_CHAR_HOOK);
      event.m_keyCode = key;
      event.m_altDown = key == WXK_SPACE || key == WXK_F4;
      event.SetEventObject(&d);
      d.GetEventHandler()->ProcessEvent(event);
    }
    kextest::RunEventLoopFor(30);
    EXPECT_TRUE(d.IsModal());

    // Reset all: no does nothing, yes puts the nine keys back.
    prompts_.answers = {plat::IDNO, plat::IDYES};
    PressButton(&d, IDC_BTN_RESET_ALL);
    EXPECT_EQ(settings_->CountDirDepth, 9);
    PressButton(&d, IDC_BTN_RESET_ALL);
    EXPECT_EQ(settings_->CountDirDepth, 6);
    EXPECT_EQ(advanced->DepthEdit()->GetValue(), L"6");
    EXPECT_EQ(d.ServerPage()->PortEdit()->GetValue(), L"8090");

    // The caption's close box after a change that was not applied: nothing asked.
    Click(d.AdvancedPage()->DispCheck());
    prompts_.texts.clear();
    d.Close();
  });
  dialog_->RunMenuCommand(ID_SETTINGS);
  EXPECT_TRUE(Prompted().empty());
  EXPECT_EQ(settings_->DispProgMsg, 0);
  EXPECT_EQ(settings_->IsDetail, 1);
  EXPECT_TRUE(FileHas(machine_, "PORT=8090"));
  EXPECT_TRUE(FileHas(machine_, "CountDirDepth=6"));
}

TEST_F(SettingsDialogTest, RunFromAShareWritesNothing) {
  Open(0);
  const std::string before = IniBytes(machine_);
  // The transfer dialog opens it on "서버".
  menu_.settings = nullptr;
  CDlgSettings d(dialog_, settings_.get());
  d.m_nFirstPage = 1;
  d.InitDialog();
  EXPECT_EQ(d.GetTitle(), L"설정(원격에서 실행된 케스트랄럭스는 파일 전송을 사용할 수 없습니다.)");
  EXPECT_EQ(d.Tabs()->GetSelection(), 1);
  Click(d.ServerPage()->EnableCheck());
  d.ServerPage()->IpEdit()->SetValue(L"192.168.0.10");
  d.ServerPage()->PortEdit()->SetValue(L"8090");
  PressButton(d.ServerPage(), IDC_BTN_TAB2_APPLY);
  EXPECT_EQ(settings_->IP, L"192.168.0.10");
  EXPECT_EQ(settings_->Enable, 1);
  prompts_.answers = {plat::IDYES};
  PressButton(&d, IDC_BTN_RESET_ALL);
  EXPECT_EQ(settings_->Enable, 0);
  EXPECT_EQ(IniBytes(machine_), before);
}

TEST_F(SettingsDialogTest, AboutShowsTheVersionAndTheLatestUpdateDate) {
  int answer = plat::IDOK;
  menu_.keyFileUpdate = [&](wxWindow*, const KeyFileUpdateArgs&, std::wstring&) { return answer; };
  Open();
  std::vector<std::wstring> texts;
  std::size_t links = 0;
  auto look = [&](CAboutDlg& d) {
    texts.push_back(d.VersionText()->GetLabel().ToStdWstring());
    texts.push_back(d.UpdateDateText()->GetLabel().ToStdWstring());
  };
  script_->WhenModal<CAboutDlg>("about", [&](CAboutDlg& d) {
    look(d);
    PressButton(&d, IDC_BTN_OPEN_SOURCE_LICENSE);  // runs the notice modally
  });
  script_->WhenModal<CDlgOpenSourceLicense>("notice", [&](CDlgOpenSourceLicense& d) {
    if (d.FindWindow(IDC_LINK_OPEN_SOURCE)) links = 1;
    std::function<void(wxWindow*)> count = [&](wxWindow* w) {
      for (wxWindow* child : w->GetChildren()) {
        if (dynamic_cast<wxHyperlinkCtrl*>(child) && child->GetId() != IDC_LINK_OPEN_SOURCE) ++links;
        count(child);
      }
    };
    count(&d);
    // The full text of each licence named.
    const std::wstring shown = d.LicenceTextBox()->GetValue().ToStdWstring();
    for (const OpenSourceLibrary& library : OpenSourceLibraries()) {
      EXPECT_FALSE(LicenceText(library.licence).empty()) << plat::ToUtf8(library.licence);
      EXPECT_NE(shown.find(LicenceText(library.licence)), std::wstring::npos) << plat::ToUtf8(library.licence);
    }
    d.EndModal(wxID_OK);
  });
  script_->WhenModal<CAboutDlg>("about closes", [](CAboutDlg& d) { PressButton(&d, wxID_OK); });
  dialog_->RunMenuCommand(ID_APP_ABOUT_AGENT);
  EXPECT_EQ(links, OpenSourceLibraries().size());

  // A key-file update in the same run: the next about box shows its date.
  dialog_->RunMenuCommand(ID_CHECKLIST_UPDATE);
  script_->WhenModal<CAboutDlg>("about again", [&](CAboutDlg& d) {
    look(d);
    PressButton(&d, wxID_OK);
  });
  dialog_->RunMenuCommand(ID_APP_ABOUT_AGENT);
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"점검용 케스트랄럭스 2025(공공기관용) 버전: 25.0.0.3",
                                              L"체크리스트 업데이트 날짜: ",
                                              L"점검용 케스트랄럭스 2025(공공기관용) 버전: 25.0.0.3",
                                              L"체크리스트 업데이트 날짜: " + FormatDateDash()}));
}

TEST(AgentServicesTest, TheProgramWiresSettingsAndAbout) {
  const AgentServices services = MakeDefaultAgentServices();
  EXPECT_TRUE(static_cast<bool>(services.menu.settings));
  EXPECT_TRUE(static_cast<bool>(services.menu.about));
}

}  // namespace
