// The main frame's keys and menu shortcut texts, and which document kinds offer
// printing: the menus show their shortcuts but bind no key; the frame's key table binds
// the keys, runs a command only where it is enabled, and leaves unhandled keys to the
// focused control; print is offered only where a document handles it itself.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <wx/uiaction.h>

#include "collector/res/CollectorResource.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/FrameKeys.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/kvd/view/KvdDoc.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/testsupport/MainFrameTest.h"
#include "collector/shell/tls/TlsDoc.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/wx/menushortcut.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;

namespace {

class FrameKeys : public collectortest::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    ASSERT_TRUE(collectortest::SaveSmallResult(folder + L"CheckOut\\RST\\r.rst"));
    ASSERT_TRUE(collectortest::SaveSmallPerPc(folder + L"CheckOut\\KVD\\PC-1.kvd"));
    ASSERT_TRUE(collectortest::SaveSmallAggregate(folder + L"CheckOut\\TLS\\agg.tls"));
    manager->onFileOpen = [this] { ++opened; };
    OpenFrame(wxSize(1000, 700));
    kextest::RunEventLoopFor(100);
  }

  // The command the frame's key table gives a key, -1 when the key is not bound.
  int KeyCommand(int flags, int key) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown((flags & wxACCEL_CTRL) != 0);
    event.SetShiftDown((flags & wxACCEL_SHIFT) != 0);
    event.SetAltDown((flags & wxACCEL_ALT) != 0);
    return frame->GetAcceleratorTable()->GetCommand(event);
  }
  // Runs a key's entry as the toolkit does; true when the key was used up.
  bool PressKey(int flags, int key) {
    const int id = KeyCommand(flags, key);
    if (id == -1) return false;
    wxCommandEvent event(wxEVT_MENU, id);
    return frame->ProcessWindowEvent(event);
  }
  // Whether a command is enabled when the active child's menus (or, without one, the
  // frame's) ask for it.
  bool Enabled(int command) {
    wxUpdateUIEvent event(command);
    wxWindow* from = frame->GetActiveChild() ? static_cast<wxWindow*>(frame->GetActiveChild()) : frame;
    from->ProcessWindowEvent(event);
    return !event.GetSetEnabled() || event.GetEnabled();  // no handler: the item stays enabled
  }

  int opened = 0;
};

// Every item shows the shortcut of its text, and the menus bind none of them (nor the
// toolkit's stock keys: Ctrl+Q of exit, Ctrl+W of close, Shift+Ctrl+S of save as),
// in the frame without documents and with a document's menus in place.
TEST_F(FrameKeys, MenusShowTheirShortcutsButBindNoKey) {
  struct Shown {
    int id;
    const wchar_t* label;
    const wchar_t* shortcut;
  };
  const Shown shown[] = {
      {res::ID_FILE_NEW, L"새 파일(&N)", L"Ctrl+N"},         {res::ID_FILE_OPEN, L"열기(&O)...", L"Ctrl+O"},
      {res::ID_FILE_SAVE, L"저장(&S)", L"Ctrl+S"},            {res::ID_FILE_PRINT, L"인쇄(&P)...", L"Ctrl+P"},
      {res::ID_DB_UPDATE, L"DB파일 업데이트(&U)...", L"Ctrl+U"}, {res::ID_FILE_CLOSE, L"닫기(&C)", L""},
      {res::ID_FILE_SAVE_AS, L"다른 이름으로 저장(&A)...", L""}, {res::ID_APP_EXIT, L"종료(&X)", L""},
      {res::ID_APP_ABOUT, L"Kestralux 정보(&A)...", L""},     {res::ID_FILE_PRINT_SETUP, L"인쇄 설정(&R)...", L""},
  };
  wxMenuBar* documentBar = CMainFrame::BuildMenuBar(true);
  for (const auto& s : shown) {
    SCOPED_TRACE(s.label);
    wxMenuItem* item = documentBar->FindItem(s.id);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabel(), wxString(s.label));
    EXPECT_EQ(plat::ShownMenuShortcut(item), wxString(s.shortcut));
  }
  delete documentBar;
  EXPECT_EQ(plat::ShownMenuShortcut(frame->GetMenuBar()->FindItem(res::ID_FILE_NEW)), wxString(L"Ctrl+N"));
  EXPECT_EQ(plat::ShownMenuShortcut(frame->GetMenuBar()->FindItem(res::ID_APP_EXIT)), wxString());

  const std::pair<int, int> keys[] = {{wxACCEL_CTRL, 'U'}, {wxACCEL_CTRL, 'N'}, {wxACCEL_CTRL, 'O'},
                                      {wxACCEL_CTRL, 'S'}, {wxACCEL_CTRL, 'P'}, {wxACCEL_CTRL, 'Q'},
                                      {wxACCEL_CTRL, 'W'}, {wxACCEL_CTRL | wxACCEL_SHIFT, 'S'}};
  for (int round = 0; round < 2; ++round) {
    for (const auto& [flags, key] : keys) {
      SCOPED_TRACE(testing::Message() << "round " << round << " key " << static_cast<char>(key) << " " << flags);
      EXPECT_FALSE(plat::MenusBindKey(frame, key, flags));
    }
    ASSERT_NE(frame->OpenDocument(folder + L"CheckOut\\KVD\\PC-1.kvd"), nullptr);
    kextest::RunEventLoopFor(100);
  }
}

// The key table is table 128 exactly; a key runs its command when it is enabled and
// otherwise goes on to the focused control.
TEST_F(FrameKeys, KeyTableRunsEnabledCommandsAndPassesTheRestOn) {
  const std::tuple<int, int, int> table[] = {
      {wxACCEL_CTRL, 'C', wxID_COPY},           {wxACCEL_CTRL, WXK_INSERT, wxID_COPY},
      {wxACCEL_CTRL, 'X', wxID_CUT},            {wxACCEL_SHIFT, WXK_DELETE, wxID_CUT},
      {wxACCEL_CTRL, 'V', wxID_PASTE},          {wxACCEL_SHIFT, WXK_INSERT, wxID_PASTE},
      {wxACCEL_CTRL, 'Z', wxID_UNDO},           {wxACCEL_ALT, WXK_BACK, wxID_UNDO},
      {wxACCEL_CTRL, 'N', res::ID_FILE_NEW},    {wxACCEL_CTRL, 'O', res::ID_FILE_OPEN},
      {wxACCEL_CTRL, 'P', res::ID_FILE_PRINT},  {wxACCEL_CTRL, 'S', res::ID_FILE_SAVE},
      {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},   {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE}};
  std::size_t count = 0;
  const FrameKey* keys = MainFrameKeys(&count);
  ASSERT_EQ(count, std::size(table));
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(keys[i].flags, std::get<0>(table[i]));
    EXPECT_EQ(keys[i].key, std::get<1>(table[i]));
    EXPECT_EQ(keys[i].command, std::get<2>(table[i]));
    EXPECT_NE(KeyCommand(keys[i].flags, keys[i].key), -1) << i;
  }
  EXPECT_EQ(KeyCommand(wxACCEL_CTRL, 'U'), -1);
  EXPECT_EQ(KeyCommand(wxACCEL_CTRL, 'Q'), -1);

  EXPECT_TRUE(PressKey(wxACCEL_CTRL, 'O'));  // open: the application's dialog
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(PressKey(wxACCEL_CTRL, 'C'));  // nobody copies: the edit field does
  EXPECT_FALSE(PressKey(wxACCEL_NORMAL, WXK_F6));
  EXPECT_FALSE(PressKey(wxACCEL_CTRL, 'P'));  // no document: print is disabled

  // A command's handler that disables it keeps the key from running it.
  int saved = 0;
  bool canSave = false;
  manager->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++saved; }, wxID_SAVE);
  manager->Bind(wxEVT_UPDATE_UI, [&](wxUpdateUIEvent& e) { e.Enable(canSave); }, wxID_SAVE);
  EXPECT_FALSE(PressKey(wxACCEL_CTRL, 'S'));
  EXPECT_EQ(saved, 0);
  canSave = true;
  EXPECT_TRUE(PressKey(wxACCEL_CTRL, 'S'));
  EXPECT_EQ(saved, 1);
}

// Keys typed on the keyboard: Ctrl+U does not start the key-file update, Ctrl+O opens.
TEST_F(FrameKeys, TypedKeysReachTheFrameTableOnly) {
  int updates = 0;
  manager->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++updates; }, res::ID_DB_UPDATE);
  ASSERT_NE(frame->OpenDocument(folder + L"CheckOut\\KVD\\PC-1.kvd"), nullptr);
  kextest::RunEventLoopFor(100);
  frame->Pane(FilePaneKind::Kvd)->List().SetFocus();
  kextest::RunEventLoopFor(100);
  wxUIActionSimulator sim;
  sim.Char('u', wxMOD_CONTROL);
  kextest::RunEventLoopFor(200);
  EXPECT_EQ(updates, 0);
  sim.Char('o', wxMOD_CONTROL);
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return opened == 1; }, 1000));
  EXPECT_EQ(updates, 0);
}

// Print and print preview with each kind of document in front: offered only where the
// document's own handler offers it (the result document, once it has a file name).
TEST_F(FrameKeys, PrintIsOfferedOnlyWhereTheDocumentHandlesIt) {
  wxAuiToolBar* tb = frame->MainToolbar();
  auto toolbarPrint = [&] {
    tb->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
    return tb->GetToolEnabled(wxID_PRINT);
  };
  EXPECT_FALSE(Enabled(wxID_PRINT));
  EXPECT_FALSE(Enabled(wxID_PREVIEW));
  EXPECT_TRUE(Enabled(wxID_PRINT_SETUP));
  EXPECT_FALSE(toolbarPrint());

  const std::pair<const wchar_t*, bool> kinds[] = {
      {L"CheckOut\\KVD\\PC-1.kvd", false}, {L"CheckOut\\TLS\\agg.tls", false}, {L"CheckOut\\RST\\r.rst", true}};
  for (const auto& [path, isResult] : kinds) {
    SCOPED_TRACE(path);
    wxDocument* doc = frame->OpenDocument(folder + path);
    ASSERT_NE(doc, nullptr);
    kextest::RunEventLoopFor(100);
    ASSERT_EQ(manager->GetCurrentDocument(), doc);
    if (isResult) {
      // The result document decides, through its own handler.
      wxUpdateUIEvent own(wxID_PRINT);
      doc->ProcessEvent(own);
      EXPECT_EQ(Enabled(wxID_PRINT), own.GetEnabled());
      doc->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, wxID_PRINT);
      EXPECT_TRUE(Enabled(wxID_PRINT));
      EXPECT_TRUE(toolbarPrint());
    } else {
      EXPECT_FALSE(Enabled(wxID_PRINT));
      EXPECT_FALSE(toolbarPrint());
      EXPECT_FALSE(PressKey(wxACCEL_CTRL, 'P'));
    }
    EXPECT_FALSE(Enabled(wxID_PREVIEW));
    EXPECT_TRUE(Enabled(wxID_PRINT_SETUP));
    EXPECT_TRUE(frame->CloseAllFiles());
    kextest::RunEventLoopFor(50);
  }
}

}  // namespace
