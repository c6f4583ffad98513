// The main frame's toolbars and panes: the customisation dialog, the pane menu, the
// quick customisation, and the layout kept from one run to the next, also by the real
// program; a damaged stored layout starts the default without a word.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <wx/aui/aui.h>

#include "collector/res/CollectorResource.h"
#include "collector/shell/app/CustomizeDlg.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/FrameKeyboard.h"
#include "collector/shell/app/FrameToolbars.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/app/core/Workspace.h"
#include "collector/shell/app/tests/FrameCustomizeTest.h"
#include "collector/shell/testsupport/MainFrameTest.h"
#include "collector/data/CollectorUtil.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/registry.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;
using namespace res;

namespace {

std::vector<int> ToolIds(wxAuiToolBar* tb) {
  std::vector<int> ids;
  for (std::size_t i = 0; tb && i < tb->GetToolCount(); ++i) ids.push_back(tb->FindToolByIndex(static_cast<int>(i))->GetId());
  return ids;
}

using frametest::MenuLabels;
using frametest::PopupWatch;

// The "도킹 창" menu of a menu bar.
wxMenu* PaneMenu(wxMenuBar* bar) {
  wxMenu* holder = nullptr;
  return bar->FindItem(ID_VIEW_CUSTOMIZE, &holder) ? holder : nullptr;
}

class Toolbars : public frametest::FrameCustomizeTest {};

TEST_F(Toolbars, CustomisedToolbarsSurviveClosingAndStartingAgain) {
  OpenFrame();
  EXPECT_FALSE(frame->Toolbars().RestoredFromStore());
  {
    CCustomizeDlg dlg(frame, frame->Toolbars());
    // The standard toolbar loses 전체 취합 (its third button).
    dlg.SelectToolbar(kStandardToolbarId);
    ASSERT_EQ(dlg.Buttons()->GetString(2), wxString(L"전체 취합"));
    EXPECT_TRUE(dlg.RemoveButton(2));
    // A toolbar of the user's own with two commands of the menus.
    ASSERT_TRUE(dlg.NewToolbar(wxString(L"내 도구")));
    EXPECT_EQ(dlg.SelectedToolbar(), kFirstUserToolbarId);
    EXPECT_TRUE(dlg.AddCommand(ID_CHECKLIST));
    EXPECT_TRUE(dlg.AddCommand(ID_SETTINGS));
    EXPECT_EQ(dlg.Buttons()->GetCount(), 2u);
  }
  // Shown at once on the frame, the new toolbar with its customise button.
  EXPECT_EQ(ToolIds(frame->MainToolbar()), (std::vector<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, -1, ID_RUN_AGENT,
                                                              ID_FILE_PRINT, -1, ID_SHARED_FOLDER, ID_FILE_SERVER,
                                                              ID_APP_ABOUT}));
  wxAuiToolBar* mine = frame->Toolbars().Toolbar(kFirstUserToolbarId);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(ToolIds(mine), (std::vector<int>{ID_CHECKLIST, ID_SETTINGS}));
  EXPECT_TRUE(mine->HasFlag(wxAUI_TB_OVERFLOW));
  EXPECT_TRUE(frame->MainToolbar()->HasFlag(wxAUI_TB_OVERFLOW));
  EXPECT_TRUE(frame->Aui().GetPane(mine).IsShown());
  // The pane menu lists the panes and both toolbars; the RST pane is hidden from it.
  EXPECT_EQ(MenuLabels(PaneMenu(frame->GetMenuBar())),
            (std::vector<wxString>{L"KVD", L"TLS", L"RST", L"-", L"표준", L"내 도구", L"-", L"사용자 지정..."}));
  wxCommandEvent hide(wxEVT_MENU, ID_VIEW_PANE_FIRST + 2);
  frame->ProcessWindowEvent(hide);
  EXPECT_FALSE(PaneOf(FilePaneKind::Rst).IsShown());
  CloseFrame();

  OpenFrame();
  EXPECT_TRUE(frame->Toolbars().RestoredFromStore());
  EXPECT_EQ(frame->MainToolbar()->GetToolCount(), 10u);
  EXPECT_EQ(frame->MainToolbar()->FindTool(ID_AGGREGATE_ALL), nullptr);
  mine = frame->Toolbars().Toolbar(kFirstUserToolbarId);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(ToolIds(mine), (std::vector<int>{ID_CHECKLIST, ID_SETTINGS}));
  EXPECT_TRUE(frame->Aui().GetPane(mine).IsShown());
  EXPECT_EQ(frame->Aui().GetPane(mine).caption, wxString(L"내 도구"));
  // Every button is shown whole: the toolbars' sizes count their grippers.
  for (wxAuiToolBar* tb : {frame->MainToolbar(), mine})
    for (int i = 0; i < static_cast<int>(tb->GetToolCount()); ++i) EXPECT_TRUE(tb->GetToolFitsByIndex(i)) << i;
  EXPECT_FALSE(PaneOf(FilePaneKind::Rst).IsShown());
  EXPECT_TRUE(PaneOf(FilePaneKind::Kvd).IsShown());
  // A document window's menus carry the same pane menu.
  wxMenuBar* documentBar = CMainFrame::BuildMenuBar(true);
  EXPECT_EQ(MenuLabels(PaneMenu(documentBar)).size(), 8u);
  delete documentBar;
  // The button pressed on the user's toolbar runs its command as the menu does.
  EXPECT_EQ(frame->ChecklistWindow(), nullptr);
  wxCommandEvent press(wxEVT_TOOL, ID_CHECKLIST);
  press.SetEventObject(mine);
  mine->ProcessWindowEvent(press);
  EXPECT_NE(frame->ChecklistWindow(), nullptr);
}

// A damaged stored layout, key table or menu arrangement: the frame starts with the
// default silently, and its close writes a good one.
TEST_F(Toolbars, DamagedStoredLayoutStartsTheDefaultSilentlyAndIsRewritten) {
  // A good text of a customised frame, to damage.
  OpenFrame();
  ToolbarLayout custom = frame->Toolbars().Layout();
  ASSERT_GT(custom.AddUserToolbar(L"내 도구"), 0);
  ASSERT_TRUE(custom.InsertCommand(kFirstUserToolbarId, 0, ID_SETTINGS));
  frame->Toolbars().Apply(custom);
  const std::wstring good = frame->Toolbars().Save();
  const wxString defaultPanes = frame->Aui().SavePerspective();
  CloseFrame();
  std::wstring unknownCommand = good;
  std::wstring settings = L":" + std::to_wstring(ID_SETTINGS) + L"~";
  ASSERT_NE(unknownCommand.find(settings), std::wstring::npos);
  unknownCommand.replace(unknownCommand.find(settings), settings.size(), L":31999~");
  // Commands are stored by their own numbers (전체 취합 as 32800), not by their menu ids.
  std::wstring byMenuId = good;
  ASSERT_NE(byMenuId.find(L",32800,"), std::wstring::npos);
  byMenuId.replace(byMenuId.find(L",32800,"), 7, L"," + std::to_wstring(ID_AGGREGATE_ALL) + L",");

  const std::pair<const char*, std::wstring> cases[] = {
      {"garbage", L"\u00ff\u00fe#!~~tb:::"},
      {"cut short", good.substr(0, good.size() * 2 / 3)},
      {"a command that does not exist", unknownCommand},
      {"a command by its menu id", byMenuId},
      {"the pane layout of an older version", defaultPanes.ToStdWstring()},
  };
  for (const auto& [what, stored] : cases) {
    SCOPED_TRACE(what);
    // The keys and the context menus stored beside it, damaged alike.
    WriteWorkspaceString(L"PaneLayout", stored);
    WriteWorkspaceString(L"Keyboard", stored);
    WriteWorkspaceString(L"ContextMenus", stored);
    OpenFrame();
    EXPECT_FALSE(frame->Toolbars().RestoredFromStore());
    EXPECT_TRUE(frame->Toolbars().Layout().IsDefault());
    EXPECT_FALSE(frame->Keyboard().RestoredFromStore());
    EXPECT_TRUE(frame->Keyboard().Table().IsDefault());
    EXPECT_TRUE(frame->ContextMenuManager().IsDefault());
    EXPECT_EQ(frame->MainToolbar()->GetToolCount(), 11u);
    EXPECT_EQ(frame->Toolbars().Toolbar(kFirstUserToolbarId), nullptr);
    int position = 0;
    for (FilePaneKind kind : {FilePaneKind::Kvd, FilePaneKind::Tls, FilePaneKind::Rst}) {
      EXPECT_TRUE(PaneOf(kind).IsShown());
      EXPECT_EQ(PaneOf(kind).dock_direction, wxAUI_DOCK_LEFT);
      EXPECT_EQ(PaneOf(kind).dock_pos, position++);
    }
    // Nothing said: no box, nothing in the message field.
    EXPECT_TRUE(prompts.texts.empty());
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), wxString());
    CloseFrame();
    // The close wrote a layout the next start takes.
    OpenFrame();
    EXPECT_TRUE(frame->Toolbars().RestoredFromStore());
    EXPECT_TRUE(frame->Toolbars().Layout().IsDefault());
    EXPECT_TRUE(frame->Keyboard().RestoredFromStore());
    CloseFrame();
  }
}

TEST_F(Toolbars, DialogFindsTheMenuCommandsAndKeepsTheToolbarRules) {
  OpenFrame();
  CCustomizeDlg dlg(frame, frame->Toolbars());
  // The categories are the menus, then the toolbar's own commands, then all.
  std::vector<wxString> categories;
  for (unsigned i = 0; i < dlg.Categories()->GetCount(); ++i) categories.push_back(dlg.Categories()->GetString(i));
  EXPECT_EQ(categories, (std::vector<wxString>{L"파일", L"보기", L"창", L"도구", L"도움말", L"기타", L"모든 명령"}));
  const auto& commands = frame->Toolbars().Commands();
  auto has = [&](int id, const wchar_t* label) {
    for (const auto& c : commands)
      if (c.id == id) return c.label == wxString(label);
    return false;
  };
  EXPECT_TRUE(has(ID_FILE_SAVE_AS, L"다른 이름으로 저장..."));
  EXPECT_TRUE(has(ID_DB_UPDATE, L"DB파일 업데이트..."));
  EXPECT_TRUE(has(ID_WINDOW_NEW, L"다음 창"));
  EXPECT_TRUE(has(ID_FILE_NEW, L"새로 만들기"));
  EXPECT_TRUE(has(ID_FILE_SERVER, L"파일서버"));
  EXPECT_TRUE(has(ID_VIEW_CUSTOMIZE, L"사용자 지정..."));
  for (const auto& c : commands) EXPECT_FALSE(c.id >= ID_VIEW_PANE_FIRST && c.id <= ID_VIEW_TOOLBAR_LAST) << c.id;

  // Ten toolbars of the user's own; the eleventh and a name in use are refused aloud.
  EXPECT_FALSE(dlg.NewToolbar(wxString(L"표준")));
  for (int i = 1; i <= kMaxUserToolbars; ++i) ASSERT_TRUE(dlg.NewToolbar(wxString::Format(L"도구 %d", i)));
  EXPECT_FALSE(dlg.NewToolbar(wxString(L"열한째")));
  ASSERT_EQ(prompts.texts.size(), 2u);
  EXPECT_EQ(prompts.texts[1], L"도구 모음을 더 만들 수 없습니다. 사용자 도구 모음은 10개까지 만들 수 있습니다.");
  EXPECT_EQ(dlg.ToolbarList()->GetCount(), 11u);
  EXPECT_EQ(MenuLabels(PaneMenu(frame->GetMenuBar())).size(), 3u + 1u + 11u + 2u);

  // Rename, hide through the list's check box, delete after the question.
  EXPECT_TRUE(dlg.RenameToolbar(kFirstUserToolbarId + 1, wxString(L"둘째")));
  EXPECT_EQ(frame->Aui().GetPane(frame->Toolbars().Toolbar(kFirstUserToolbarId + 1)).caption, wxString(L"둘째"));
  EXPECT_FALSE(dlg.RenameToolbar(kStandardToolbarId, wxString(L"기본")));
  prompts.answers = {plat::IDCANCEL, plat::IDOK};
  EXPECT_FALSE(dlg.DeleteToolbar(kFirstUserToolbarId));
  EXPECT_TRUE(dlg.DeleteToolbar(kFirstUserToolbarId));
  EXPECT_EQ(prompts.texts.back(), L"'도구 1' 도구 모음을 삭제하시겠습니까?");
  EXPECT_EQ(frame->Toolbars().Toolbar(kFirstUserToolbarId), nullptr);
  EXPECT_TRUE(dlg.NewToolbar(wxString(L"다시")));
  EXPECT_NE(frame->Toolbars().Toolbar(kFirstUserToolbarId), nullptr);

  // The pane menu hides and shows the standard toolbar.
  wxCommandEvent toggle(wxEVT_MENU, ID_VIEW_TOOLBAR_FIRST);
  frame->ProcessWindowEvent(toggle);
  EXPECT_FALSE(frame->Aui().GetPane(frame->MainToolbar()).IsShown());
  wxUpdateUIEvent state(ID_VIEW_TOOLBAR_FIRST);
  frame->ProcessWindowEvent(state);
  EXPECT_FALSE(state.GetChecked());
  frame->ProcessWindowEvent(toggle);
  EXPECT_TRUE(frame->Aui().GetPane(frame->MainToolbar()).IsShown());
  // The customise command is offered.
  wxUpdateUIEvent customise(ID_VIEW_CUSTOMIZE);
  frame->ProcessWindowEvent(customise);
  EXPECT_TRUE(!customise.GetSetEnabled() || customise.GetEnabled());

  // Everything back to the default, the moved panes too.
  PaneOf(FilePaneKind::Kvd).Float();
  frame->Aui().Update();
  frame->Toolbars().ResetAll();
  EXPECT_TRUE(frame->Toolbars().Layout().IsDefault());
  EXPECT_FALSE(PaneOf(FilePaneKind::Kvd).IsFloating());
  EXPECT_EQ(frame->Toolbars().Toolbar(kFirstUserToolbarId + 1), nullptr);
  EXPECT_EQ(frame->MainToolbar()->GetToolCount(), 11u);
}

TEST_F(Toolbars, QuickCustomisationMovesAndRemovesButtons) {
  OpenFrame();
  wxAuiToolBar* mine = MakeMyToolbar({ID_CHECKLIST, ID_SETTINGS});
  wxAuiToolBar* standard = frame->MainToolbar();
  ASSERT_TRUE(mine && standard);

  // The pointer over a button shows its prompt in the message field, until it leaves.
  wxMouseEvent over(wxEVT_MOTION);
  over.SetPosition(standard->GetToolRect(ID_FILE_OPEN).GetPosition() + wxPoint(3, 3));
  standard->ProcessWindowEvent(over);
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), wxString(L"기존 문서를 엽니다."));
  wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
  standard->ProcessWindowEvent(leave);
  EXPECT_NE(frame->GetStatusBar()->GetStatusText(0), wxString(L"기존 문서를 엽니다."));

  // 환경설정 dropped onto the standard toolbar's 열기: it goes there, before 열기.
  wxPoint open = standard->ClientToScreen(standard->GetToolRect(ID_FILE_OPEN).GetPosition() + wxPoint(3, 3));
  frame->Toolbars().QuickDrop(kFirstUserToolbarId, 1, open);
  kextest::RunEventLoopFor(50);
  EXPECT_EQ(ToolIds(mine), std::vector<int>{ID_CHECKLIST});
  EXPECT_EQ(ToolIds(standard)[1], ID_SETTINGS);
  EXPECT_EQ(ToolIds(standard)[2], ID_FILE_OPEN);
  // 새로 만들기 dropped on the document area: off every toolbar, so removed.
  wxPoint documents = frame->GetClientWindow()->GetScreenRect().GetPosition() + wxPoint(200, 200);
  frame->Toolbars().QuickDrop(kStandardToolbarId, 0, documents);
  kextest::RunEventLoopFor(50);
  EXPECT_EQ(standard->FindTool(ID_FILE_NEW), nullptr);
  EXPECT_EQ(frame->Toolbars().Layout().Find(kStandardToolbarId)->commands.front(), ID_SETTINGS);
}

// The quick customisation menu of a toolbar (its customise button, clicked): a button
// unchecked there goes, checked again it comes back where it was; the reset entry resets
// the toolbar.
TEST_F(Toolbars, QuickMenuPutsBackTheButtonItRemoved) {
  OpenFrame();
  wxAuiToolBar* mine = MakeMyToolbar({ID_CHECKLIST, ID_SETTINGS});
  ASSERT_NE(mine, nullptr);
  auto overflow = [&] { return wxPoint(mine->GetClientSize().x - 6, mine->GetClientSize().y / 2); };
  auto buttons = [&] {
    std::vector<int> ids;
    for (const auto& b : frame->Toolbars().QuickButtons(kFirstUserToolbarId))
      if (b.shown) ids.push_back(b.command);
    return ids;
  };

  // 체크리스트 (the first entry of "단추 추가 또는 제거") unchecked.
  {
    PopupWatch watch(mine, {{'a'}, {WXK_RETURN}});
    ClickAt(mine, overflow());
    ASSERT_TRUE(WaitForMenus(watch, 2));
    EXPECT_EQ(watch.menus[0], (std::vector<wxString>{L"단추 추가 또는 제거", L"-", L"사용자 지정..."}));
    EXPECT_EQ(watch.menus[1], (std::vector<wxString>{L"체크리스트", L"환경설정", L"-", L"도구 모음 다시 설정"}));
  }
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return mine->GetToolCount() == 1; }, 2000));
  EXPECT_EQ(buttons(), std::vector<int>{ID_SETTINGS});
  // Offered again, unchecked, after the buttons shown: checked, it is back in front.
  {
    PopupWatch watch(mine, {{'a'}, {WXK_DOWN, WXK_RETURN}});
    ClickAt(mine, overflow());
    ASSERT_TRUE(WaitForMenus(watch, 2));
    ASSERT_GE(watch.menus.size(), 2u);
    EXPECT_EQ(watch.menus[1], (std::vector<wxString>{L"환경설정", L"체크리스트", L"-", L"도구 모음 다시 설정"}));
  }
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return mine->GetToolCount() == 2; }, 2000));
  EXPECT_EQ(frame->Toolbars().Layout().Find(kFirstUserToolbarId)->commands,
            (std::vector<int>{ID_CHECKLIST, ID_SETTINGS}));
  // The standard toolbar's quick entries offer its shipped buttons; its reset brings them back.
  ToolbarLayout fewer = frame->Toolbars().Layout();
  fewer.RemoveCommand(kStandardToolbarId, ID_FILE_OPEN);
  frame->Toolbars().Apply(fewer);
  const auto entries = frame->Toolbars().QuickButtons(kStandardToolbarId);
  const auto openEntry = std::find_if(entries.begin(), entries.end(), [](const QuickButton& b) { return b.command == ID_FILE_OPEN; });
  ASSERT_NE(openEntry, entries.end());
  EXPECT_FALSE(openEntry->shown);
  EXPECT_TRUE(frame->Toolbars().QuickReset(kStandardToolbarId));
  EXPECT_EQ(frame->MainToolbar()->GetToolCount(), 11u);
  EXPECT_TRUE(frame->Toolbars().QuickReset(kFirstUserToolbarId));
  EXPECT_EQ(mine->GetToolCount(), 0u);
}

// The real program: a customised layout written by a close is taken by the next start
// of Kex2025 and written back whole by its exit, toolbars renamed with the characters the
// stored texts separate with among them, and the keys with it; no failed check of the
// toolkit on the way (it would have stopped the start with its dialog).
TEST_F(Toolbars, TheProgramKeepsTheCustomisedLayoutAcrossARun) {
  const wchar_t* const names[] = {L"세미;콜론", L"세로|막대", L"같음=표", L"[여는", L"닫는]"};
  OpenFrame();
  {
    CCustomizeDlg dlg(frame, frame->Toolbars(), &frame->Keyboard());
    dlg.SelectToolbar(kStandardToolbarId);
    ASSERT_TRUE(dlg.RemoveButton(2));
    ASSERT_TRUE(dlg.NewToolbar(wxString(L"내 도구")));
    ASSERT_TRUE(dlg.AddCommand(ID_CHECKLIST));
    ASSERT_TRUE(dlg.AddCommand(ID_SETTINGS));
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(dlg.NewToolbar(wxString::Format(L"도구 %d", i)));
      ASSERT_TRUE(dlg.RenameToolbar(kFirstUserToolbarId + 1 + i, wxString(names[i])));
    }
    ASSERT_TRUE(dlg.AssignKey(ID_CHECKLIST, kKeyCtrl | kKeyShift, L"K"));
  }
  CloseFrame();
  // Started again in this process: every name is back.
  OpenFrame();
  ASSERT_TRUE(frame->Toolbars().RestoredFromStore());
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "toolbar " << i);
    ASSERT_NE(frame->Toolbars().Layout().Find(kFirstUserToolbarId + 1 + i), nullptr);
    EXPECT_EQ(frame->Toolbars().Layout().Find(kFirstUserToolbarId + 1 + i)->name, names[i]);
    EXPECT_EQ(frame->Aui().GetPane(frame->Toolbars().Toolbar(kFirstUserToolbarId + 1 + i)).caption,
              wxString(names[i]));
  }
  CloseFrame();
  const std::wstring stored = ReadWorkspaceString(L"PaneLayout", L"");
  const std::wstring keys = ReadWorkspaceString(L"Keyboard", L"");
  ASSERT_NE(stored.find(L"내 도구"), std::wstring::npos);
  ASSERT_NE(keys.find(L":K:"), std::wstring::npos);

  // The program's own folder and its user registry folder holding that workspace.
  fs::path prog = dir / "prog";
  fs::create_directories(prog);
  fs::copy_file(KEX_COLLECTOR_EXE, prog / "Kex2025");
  kextest::WriteFileText(prog / "property.ini", "[Print]\r\nmargin_top=25\r\n");
  fs::path cfg = dir / "xdg";
  fs::create_directories(cfg / "kex");
  fs::path run = dir / "run";
  fs::create_directories(run);
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
  plat::Registry::SetUserStoreFolder(plat::FromUtf8((cfg / "kex").string()));
  WriteWorkspaceString(L"PaneLayout", stored);
  WriteWorkspaceString(L"Keyboard", keys);
  const fs::path errors = dir / "stderr.txt";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) ::dup2(err, 2);
    ::setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    ::setenv("KEX_DRIVES", "C=/", 1);
    std::string exe = (prog / "Kex2025").string();
    ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Up once the page set-up of property.ini is in the registry; the layout is then
  // changed to mark that the exit writes it again.
  bool up = false;
  for (int i = 0; i < 300 && !up; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    plat::Registry::SetUserStoreFolder(plat::FromUtf8((cfg / "kex").string()));
    std::wstring v;
    up = RegGetUserString(L"Software\\Microsoft\\Internet Explorer\\PageSetup", L"margin_top", v) && v == L"0.98425";
  }
  int status = 0;
  if (up) WriteWorkspaceString(L"PaneLayout", L"overwritten"), WriteWorkspaceString(L"Keyboard", L"overwritten");
  ::kill(pid, up ? SIGTERM : SIGKILL);
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!ended) ::kill(pid, SIGKILL), ::waitpid(pid, &status, 0);
  ASSERT_TRUE(up) << "the collector did not come up";
  ASSERT_TRUE(ended);
  EXPECT_TRUE(WIFEXITED(status));
  plat::Registry::SetUserStoreFolder(plat::FromUtf8((cfg / "kex").string()));
  const std::wstring after = ReadWorkspaceString(L"PaneLayout", L"");
  const std::wstring keysAfter = ReadWorkspaceString(L"Keyboard", L"");
  plat::Registry::SetUserStoreFolder(plat::FromUtf8((dir / "cfg").string()));
  // Written back by the exit: the same toolbars (the pane sizes follow the screen) and keys.
  EXPECT_EQ(after.substr(0, after.find(L"~panes:")), stored.substr(0, stored.find(L"~panes:")));
  EXPECT_NE(after.find(L"name=toolbar59437"), std::wstring::npos);
  EXPECT_EQ(keysAfter, keys);
  // No failed check of the toolkit, in its log or on its error stream.
  auto text = [](const fs::path& p) {
    const std::vector<std::uint8_t> bytes = fs::exists(p) ? kextest::ReadFileBytes(p) : std::vector<std::uint8_t>{};
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(plat::FromUtf16LE(text(prog / "CheckOut" / "LOGS" / "history.log")).find(L"Toolkit check failed"),
            std::wstring::npos);
  EXPECT_EQ(text(errors).find("Toolkit check failed"), std::string::npos) << text(errors);
}

}  // namespace
