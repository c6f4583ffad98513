// The main frame's customisation with real input under a window manager: keys assigned
// on the keyboard page, the context menu arranged on the menu page, the pane menu on a
// right click, the commands' images, the windows manager, and the frame's placement kept
// from one start to the next.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <wx/aui/aui.h>
#include <wx/uiaction.h>

#include "collector/res/CollectorResource.h"
#include "collector/shell/app/CustomizeDlg.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/FrameKeyboard.h"
#include "collector/shell/app/FrameToolbars.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/app/WindowsDlg.h"
#include "collector/shell/app/core/Workspace.h"
#include "collector/shell/kvd/view/KvdDoc.h"
#include "collector/shell/app/tests/FrameCustomizeTest.h"
#include "collector/shell/testsupport/MainFrameTest.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/wx/menushortcut.h"
#include "platform/wx/testing/guitest.h"

using namespace res;

namespace {

using frametest::PopupWatch;

class Customize : public frametest::FrameCustomizeTest {};

// A key pressed in the keyboard page's field and assigned with a click runs its command,
// also after the frame was closed and started again; the menu shows it, and a key taken
// from a command is gone from its menu item and from the keyboard.
TEST_F(Customize, KeyAssignedOnTheKeyboardPageRunsItsCommandAfterARestart) {
  OpenFrame();
  {
    CCustomizeDlg dlg(frame, frame->Toolbars(), &frame->Keyboard(), &frame->ContextMenuManager());
    ASSERT_EQ(dlg.Book()->GetPageCount(), 4u);
    EXPECT_EQ(dlg.Book()->GetPageText(2), wxString(L"키보드"));
    dlg.Book()->SetSelection(2);
    dlg.Show();
    kextest::RunEventLoopUntil([&] { return dlg.IsActive(); }, 3000);
    dlg.SelectKeyCommand(ID_CHECKLIST);
    EXPECT_EQ(dlg.KeyCommands()->GetStringSelection(), wxString(L"체크리스트"));
    EXPECT_EQ(dlg.CurrentKeys()->GetCount(), 0u);
    // 열기 shows its key of table 128.
    dlg.SelectKeyCommand(ID_FILE_OPEN);
    ASSERT_EQ(dlg.CurrentKeys()->GetCount(), 1u);
    EXPECT_EQ(dlg.CurrentKeys()->GetString(0), wxString(L"Ctrl+O"));
    dlg.SelectKeyCommand(ID_CHECKLIST);

    ClickAt(dlg.NewKey(), Centre(dlg.NewKey()));
    ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return dlg.NewKey()->HasFocus(); }, 2000));
    wxUIActionSimulator().Char('k', wxMOD_CONTROL | wxMOD_SHIFT);
    ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return !dlg.NewKey()->GetValue().empty(); }, 2000));
    EXPECT_EQ(dlg.NewKey()->GetValue(), wxString(L"Ctrl+Shift+K"));
    EXPECT_EQ(dlg.AssignedTo()->GetLabel(), wxString(L"현재 할당: [할당되지 않음]"));
    // A key that types a character is not offered.
    wxUIActionSimulator().Char('k');
    kextest::RunEventLoopUntil([&] { return dlg.NewKey()->GetValue() == wxString(L"K"); }, 2000);
    EXPECT_EQ(dlg.AssignedTo()->GetLabel(), wxString(L"이 키는 바로 가기 키로 쓸 수 없습니다."));
    dlg.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(dlg.AssignButton()->IsEnabled());
    wxUIActionSimulator().Char('k', wxMOD_CONTROL | wxMOD_SHIFT);
    kextest::RunEventLoopUntil([&] { return dlg.NewKey()->GetValue() == wxString(L"Ctrl+Shift+K"); }, 2000);
    dlg.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    ClickAt(dlg.AssignButton(), Centre(dlg.AssignButton()));
    ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return dlg.CurrentKeys()->GetCount() == 1; }, 2000));
    EXPECT_EQ(dlg.CurrentKeys()->GetString(0), wxString(L"Ctrl+Shift+K"));
    // Ctrl+O leaves 열기.
    EXPECT_TRUE(dlg.RemoveKey(ID_FILE_OPEN, kKeyCtrl, L"O"));
    dlg.Hide();
  }
  EXPECT_EQ(plat::ShownMenuShortcut(frame->GetMenuBar()->FindItem(ID_CHECKLIST)), wxString(L"Ctrl+Shift+K"));
  EXPECT_EQ(plat::ShownMenuShortcut(frame->GetMenuBar()->FindItem(ID_FILE_OPEN)), wxString());
  // Caption text only, as before: no key runs the key-file update.
  EXPECT_EQ(plat::ShownMenuShortcut(frame->GetMenuBar()->FindItem(ID_DB_UPDATE)), wxString(L"Ctrl+U"));
  CloseFrame();
  ASSERT_NE(ReadWorkspaceString(L"Keyboard", L"").find(L":K:"), std::wstring::npos);

  int opened = 0;
  manager->onFileOpen = [&] { ++opened; };
  OpenFrame();
  EXPECT_TRUE(frame->Keyboard().RestoredFromStore());
  EXPECT_EQ(plat::ShownMenuShortcut(frame->GetMenuBar()->FindItem(ID_CHECKLIST)), wxString(L"Ctrl+Shift+K"));
  // A document window's menus show the keys too.
  wxMenuBar* documentBar = CMainFrame::BuildMenuBar(true);
  EXPECT_EQ(plat::ShownMenuShortcut(documentBar->FindItem(ID_CHECKLIST)), wxString(L"Ctrl+Shift+K"));
  EXPECT_EQ(plat::ShownMenuShortcut(documentBar->FindItem(ID_FILE_OPEN)), wxString());
  delete documentBar;
  frame->Pane(FilePaneKind::Kvd)->List().SetFocus();
  kextest::RunEventLoopFor(200);
  ASSERT_EQ(frame->ChecklistWindow(), nullptr);
  wxUIActionSimulator sim;
  sim.Char('o', wxMOD_CONTROL);
  kextest::RunEventLoopFor(300);
  EXPECT_EQ(opened, 0);
  sim.Char('k', wxMOD_CONTROL | wxMOD_SHIFT);
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return frame->ChecklistWindow() != nullptr; }, 3000));

  // Every key back to table 128 after the question.
  CCustomizeDlg dlg(frame, frame->Toolbars(), &frame->Keyboard(), &frame->ContextMenuManager());
  prompts.answers = {plat::IDNO, plat::IDYES};
  EXPECT_FALSE(dlg.ResetKeys());
  EXPECT_FALSE(frame->Keyboard().Table().IsDefault());
  EXPECT_TRUE(dlg.ResetKeys());
  EXPECT_EQ(prompts.texts.back(), L"키보드 할당을 모두 다시 설정하시겠습니까?");
  EXPECT_TRUE(frame->Keyboard().Table().IsDefault());
  EXPECT_EQ(plat::ShownMenuShortcut(frame->GetMenuBar()->FindItem(ID_FILE_OPEN)), wxString(L"Ctrl+O"));
  EXPECT_EQ(plat::ShownMenuShortcut(frame->GetMenuBar()->FindItem(ID_CHECKLIST)), wxString());
}

// "FILEVIEW" arranged on the menu page is the menu a right click on a pane's row shows,
// after a restart too; a right click below the rows shows the pane menu.
TEST_F(Customize, ArrangedFileViewMenuShowsOnARightClickInAPane) {
  ASSERT_TRUE(collectortest::SaveSmallPerPc(folder + L"CheckOut\\KVD\\PC-1.kvd"));
  OpenFrame();
  {
    CCustomizeDlg dlg(frame, frame->Toolbars(), &frame->Keyboard(), &frame->ContextMenuManager());
    EXPECT_EQ(dlg.Book()->GetPageText(3), wxString(L"메뉴"));
    dlg.SelectMenu(L"FILEVIEW");
    std::vector<wxString> shown;
    for (unsigned i = 0; i < dlg.MenuCommands()->GetCount(); ++i) shown.push_back(dlg.MenuCommands()->GetString(i));
    EXPECT_EQ(shown, (std::vector<wxString>{L"목록 갱신", L"열기", L"삭제", L"──────────", L"취합", L"전체 취합"}));
    // 삭제 taken off, 전체 취합 moved to the top.
    EXPECT_TRUE(dlg.RemoveMenuCommand(2));
    EXPECT_TRUE(dlg.MoveMenuCommand(4, 0));
    EXPECT_FALSE(dlg.MoveMenuCommand(5, 0));
  }
  CloseFrame();
  OpenFrame();
  const std::vector<wxString> arranged = {L"전체 취합", L"목록 갱신", L"열기", L"-", L"취합"};

  CFileViewBase* pane = frame->Pane(FilePaneKind::Kvd);
  wxWindow* rows = pane->List().RowsWindow();
  wxRect row;
  ASSERT_TRUE(pane->List().GetItemRect(0, row));
  const wxPoint onRow = rows->ScreenToClient(pane->List().ClientToScreen(row.GetPosition())) + wxPoint(20, row.height / 2);
  {
    PopupWatch watch(pane);
    ClickAt(rows, onRow, wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(WaitForMenus(watch, 1));
    EXPECT_EQ(watch.menus.front(), arranged);
  }
  {
    PopupWatch watch(pane);
    ClickAt(rows, wxPoint(20, rows->GetClientSize().y - 10), wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(WaitForMenus(watch, 1));
    EXPECT_EQ(watch.menus.front(), PaneMenuLabels());
  }
  // The menu as shipped again after the question.
  CCustomizeDlg dlg(frame, frame->Toolbars(), &frame->Keyboard(), &frame->ContextMenuManager());
  prompts.answers = {plat::IDYES};
  EXPECT_TRUE(dlg.ResetMenu());
  EXPECT_TRUE(frame->ContextMenuManager().IsDefault());
}

// A right click on a toolbar's button and on the dock area (a pane's caption) shows the
// pane menu; its entries work as those of 보기 > 도킹 창.
TEST_F(Customize, RightClickOnAToolbarOrTheDockAreaShowsThePaneMenu) {
  OpenFrame();
  wxAuiToolBar* standard = frame->MainToolbar();
  const wxRect open = standard->GetToolRect(ID_FILE_OPEN);
  {
    PopupWatch watch(standard);
    ClickAt(standard, open.GetPosition() + wxPoint(open.width / 2, open.height / 2), wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(WaitForMenus(watch, 1));
    EXPECT_EQ(watch.menus.front(), PaneMenuLabels());
  }
  // The caption of the aggregate pane, just above the pane's window: "RST" hidden there.
  wxWindow* tls = frame->Pane(FilePaneKind::Tls);
  const wxPoint caption = frame->ScreenToClient(tls->ClientToScreen(wxPoint(tls->GetClientSize().x / 2, -8)));
  {
    PopupWatch watch(frame, {{WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RETURN}});
    ClickAt(frame, caption, wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(WaitForMenus(watch, 1));
    EXPECT_EQ(watch.menus.front(), PaneMenuLabels());
  }
  EXPECT_FALSE(frame->Aui().GetPane(frame->Pane(FilePaneKind::Rst)).IsShown());
}

// Menu commands put on a toolbar show the image of their command where it has one (the
// menus show it too), and their name where it has none.
TEST_F(Customize, MenuCommandsOnAToolbarShowTheirOwnImages) {
  OpenFrame();
  const int withImage[] = {ID_CHECKLIST, ID_SETTINGS, ID_FILE_SAVE_AS, ID_DB_UPDATE, ID_FILE_CLOSE, ID_APP_EXIT,
                           ID_ABOUT_KESTRALUX, ID_WINDOW_MANAGER, ID_FILE_OPEN};
  std::vector<int> commands(std::begin(withImage), std::end(withImage));
  commands.push_back(ID_VIEW_STATUS_BAR);
  wxAuiToolBar* mine = MakeMyToolbar(commands);
  ASSERT_NE(mine, nullptr);
  std::unique_ptr<wxMenuBar> documentBar(CMainFrame::BuildMenuBar(true));
  std::vector<wxImage> images;
  for (int id : withImage) {
    wxAuiToolBarItem* tool = mine->FindTool(id);
    ASSERT_NE(tool, nullptr) << id;
    const wxBitmap bitmap = tool->GetBitmapBundle().GetBitmap(wxSize(32, 32));
    ASSERT_TRUE(bitmap.IsOk()) << id;
    const wxImage image = bitmap.ConvertToImage();
    for (const wxImage& other : images)
      EXPECT_FALSE(other.GetSize() == image.GetSize() &&
                   std::equal(other.GetData(), other.GetData() + other.GetWidth() * other.GetHeight() * 3, image.GetData()))
          << id << " shares an image";
    images.push_back(image);
    wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
    if (!item) item = documentBar->FindItem(id);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->GetBitmapBundle().IsOk()) << id;
  }
  wxAuiToolBarItem* plain = mine->FindTool(ID_VIEW_STATUS_BAR);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->GetBitmapBundle().IsOk());
  EXPECT_EQ(plain->GetLabel(), wxString(L"상태 표시줄"));
}

// The windows manager lists the document windows; it activates, saves and closes them.
TEST_F(Customize, WindowsManagerActivatesSavesAndClosesWindows) {
  ASSERT_TRUE(collectortest::SaveSmallPerPc(folder + L"CheckOut\\KVD\\PC-1.kvd"));
  ASSERT_TRUE(collectortest::SaveSmallPerPc(folder + L"CheckOut\\KVD\\PC-2.kvd"));
  OpenFrame();
  auto* one = dynamic_cast<CKvdDoc*>(frame->OpenDocument(folder + L"CheckOut\\KVD\\PC-1.kvd"));
  auto* two = dynamic_cast<CKvdDoc*>(frame->OpenDocument(folder + L"CheckOut\\KVD\\PC-2.kvd"));
  ASSERT_TRUE(one && two);
  kextest::RunEventLoopFor(200);
  CWindowsDlg dlg(frame);
  ASSERT_EQ(dlg.Windows()->GetCount(), 2u);
  EXPECT_EQ(dlg.Windows()->GetString(0), wxString(L"PC-1.kvd"));
  // The window in front comes selected.
  wxArrayInt selected;
  EXPECT_EQ(dlg.Windows()->GetSelections(selected), 1);
  EXPECT_EQ(selected[0], 1);
  dlg.Windows()->DeselectAll();
  dlg.Windows()->SetSelection(0);
  EXPECT_TRUE(dlg.ActivateSelected());
  kextest::RunEventLoopFor(200);
  EXPECT_EQ(manager->GetCurrentDocument(), one);
  // The modified document is saved; a closed window leaves the list.
  one->m_bDirty = true;
  dlg.SaveSelected();
  EXPECT_FALSE(one->m_bDirty);
  dlg.Windows()->DeselectAll();
  dlg.Windows()->SetSelection(1);
  dlg.CloseSelected();
  kextest::RunEventLoopFor(200);
  EXPECT_EQ(dlg.Windows()->GetCount(), 1u);
  EXPECT_EQ(manager->GetDocuments().GetCount(), 1u);
}

// Closed maximised, the frame starts maximised, and goes back to the place and size it
// had; closed in its normal size, it starts there.
TEST_F(Customize, FrameClosedMaximisedStartsMaximised) {
  OpenFrame();
  frame->SetSize(wxRect(60, 50, 900, 640));
  kextest::RunEventLoopFor(300);
  const wxRect normal = frame->GetRect();
  frame->Maximize();
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return frame->IsMaximized(); }, 3000));
  kextest::RunEventLoopFor(300);
  CloseFrame();
  EXPECT_EQ(ReadWorkspaceString(L"FramePlacement", L"").back(), L'1');

  OpenFrame();
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return frame->IsMaximized(); }, 3000));
  frame->Maximize(false);
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return !frame->IsMaximized(); }, 3000));
  kextest::RunEventLoopUntil([&] { return frame->GetRect() == normal; }, 2000);
  EXPECT_EQ(frame->GetRect(), normal);
  CloseFrame();
  EXPECT_EQ(ReadWorkspaceString(L"FramePlacement", L"").back(), L'0');
  // Started again where it stood, whatever place the window manager had in mind.
  OpenFrame();
  kextest::RunEventLoopUntil([&] { return frame->GetRect() == normal; }, 2000);
  EXPECT_EQ(frame->GetRect(), normal);
}

}  // namespace
