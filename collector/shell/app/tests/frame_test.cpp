// The main frame over a temporary program folder: its bars, the three panes, documents
// opened from a pane holding their files, the look and the download date.
#include <gtest/gtest.h>

#include <filesystem>

#include <wx/aui/aui.h>
#include <wx/filehistory.h>

#include "collector/shell/DataServices.h"
#include "collector/res/CollectorResource.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/app/core/AppCommands.h"
#include "collector/shell/app/core/CollectorStartup.h"
#include "collector/shell/app/core/Workspace.h"
#include "collector/shell/checklist/ChecklistDlg.h"
#include "collector/shell/kvd/view/KvdDoc.h"
#include "collector/shell/kvd/view/KvdView.h"
#include "collector/shell/panes/FilePaneFiles.h"
#include "collector/shell/rst/RstView.h"
#include "collector/shell/testsupport/MainFrameTest.h"
#include "collector/shell/tls/TlsDoc.h"
#include "platform/file.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;

namespace {

// Opens the main frame on a temporary folder seeded with files and checks its windows, its
// documents and what it writes to disk. SetUp stores one result file and two per-PC files before
// the frame opens, so the tests can count on those names and numbers. Each test then acts through
// the frame, a menu command or a view and reads the outcome back from the panes, the document
// manager, the stored settings or the check-list window. Menu and toolbar states are read after
// UpdateWindowUI, which runs the update handlers. The check-list tests install a scripted prompt
// service from their own stack and clear it at the end.
class Frame : public collectortest::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    // A result document opens only from a readable result file.
    ASSERT_TRUE(collectortest::SaveSmallResult(folder + L"CheckOut\\RST\\r.rst"));
    // The folder path is built with std::filesystem and converted, because the save helper is
    // given Windows-style paths as in the line above.
    for (const char* n : {"PC-1.kvd", "PC-2.kvd"})
      ASSERT_TRUE(collectortest::SaveSmallPerPc(plat::ToWindowsPath((dir / "CheckOut" / "KVD" / n).string())));
    // Comes last: the panes are expected to list the seeded files without a refresh from the test.
    OpenFrame();
  }
};

TEST_F(Frame, BarsAndThreeStackedPanesListingTheFolders) {
  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 4u);
  EXPECT_EQ(bar->GetMenuLabel(0), wxString(L"파일(&F)"));
  EXPECT_EQ(bar->GetMenuLabel(3), wxString(L"도움말(&H)"));
  EXPECT_EQ(frame->MainToolbar()->GetToolCount(), 11u);  // nine buttons, two separators
  ASSERT_EQ(frame->GetStatusBar()->GetFieldsCount(), 5);
  EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), wxString(L"영리 및 민/형사상 증거자료로 활용할 수 없습니다."));
  EXPECT_EQ(frame->GetTitle(), wxString(kCollectorTitle));

  // The order of this table is the expected stacking order: position counts up with the loop, so
  // KVD must have dock_pos 0, TLS 1 and RST 2.
  const std::pair<FilePaneKind, const wchar_t*> panes[] = {
      {FilePaneKind::Kvd, L"KVD"}, {FilePaneKind::Tls, L"TLS"}, {FilePaneKind::Rst, L"RST"}};
  int position = 0;
  for (const auto& [kind, caption] : panes) {
    // Looked up by window, not by pane name; IsOk is checked first because GetPane answers an
    // unknown window with an invalid info object instead of failing.
    wxAuiPaneInfo& info = frame->Aui().GetPane(frame->Pane(kind));
    ASSERT_TRUE(info.IsOk());
    EXPECT_EQ(info.caption, wxString(caption));
    EXPECT_EQ(info.dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(info.dock_pos, position++);
  }
  // The counts follow from SetUp: two per-PC files, no aggregate and one result. An aggregate file
  // added to SetUp would break the zero in the next line.
  EXPECT_EQ(frame->Pane(FilePaneKind::Kvd)->List().GetItemCount(), 2);
  EXPECT_EQ(frame->Pane(FilePaneKind::Tls)->List().GetItemCount(), 0);
  EXPECT_EQ(frame->Pane(FilePaneKind::Rst)->List().GetItemCount(), 1);

  frame->SetServerRunning(true);
  EXPECT_EQ(frame->GetTitle(), wxString(kCollectorTitle) + wxString(L" [서버 실행중....]"));
  // Switching off must give back the bare title, which shows that the suffix is not left behind.
  frame->SetServerRunning(false);
  EXPECT_EQ(frame->GetTitle(), wxString(kCollectorTitle));
}

TEST_F(Frame, OpenDocumentsHoldTheirFilesUntilClosed) {
  const std::wstring kvd = folder + L"CheckOut\\KVD\\PC-1.kvd";
  wxDocument* doc = frame->OpenDocument(kvd);
  ASSERT_NE(doc, nullptr);
  EXPECT_NE(dynamic_cast<CKvdDoc*>(doc), nullptr);
  EXPECT_EQ(doc->GetTitle(), wxString(L"PC-1.kvd"));
  // Opening it again activates the same document.
  EXPECT_EQ(frame->OpenDocument(kvd), doc);
  EXPECT_NE(dynamic_cast<CRstDoc*>(frame->OpenDocument(folder + L"CheckOut\\RST\\r.rst")), nullptr);
  // Three opens, two documents: the second open of PC-1.kvd added none. The file history below
  // agrees, with two entries.
  EXPECT_EQ(manager->GetDocuments().GetCount(), 2u);
  ASSERT_NE(manager->GetFileHistory(), nullptr);
  EXPECT_EQ(manager->GetFileHistory()->GetCount(), 2u);
  EXPECT_EQ(manager->GetFileHistory()->GetMaxFiles(), 4);

  // The pane's delete of a held file fails with the sharing violation.
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Kvd, L"PC-1.kvd"), plat::kErrorSharingViolation);
  // PC-2.kvd lies in the same folder but is not open, so its move succeeds with 0. That ties the
  // failure above to the open document, not to the folder.
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Kvd, L"PC-2.kvd"), 0u);

  EXPECT_TRUE(frame->CloseAllFiles());
  // The same move that failed before now returns 0, since closing the document let go of the file.
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Kvd, L"PC-1.kvd"), 0u);
  EXPECT_TRUE(fs::exists(dir / "CheckOut" / "TMP_KVD" / "PC-1.kvd"));
}

TEST_F(Frame, LookIsStoredAndDownloadDateWrittenOnlyWhenNew) {
  EXPECT_EQ(frame->AppLook(), 216);
  frame->OnApplicationLook(219);
  // The fallback is 0, so a value that was never stored cannot pass for 219.
  EXPECT_EQ(ReadWorkspaceInt(L"ApplicationLook", 0), 219);
  wxMenuItem* item = frame->GetMenuBar()->FindItem(208);
  ASSERT_NE(item, nullptr);
  // A menu item keeps its old check mark until the update handlers run; with look 219 chosen, item
  // 208 must then be unchecked.
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_FALSE(item->IsChecked());

  const std::wstring ini = folder + L"KexSetting.ini";
  frame->OnLatestUpdateDate(new InspectEventVersion{1, L"2026-12-01"});
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"LatestUpdateDate", L"", ini), L"2026-12-01");
  // The date was already written through the frame above, so storing it again reports false; one
  // day later is a different value and reports true.
  EXPECT_FALSE(StoreLatestUpdateDate(ini, L"2026-12-01"));
  EXPECT_TRUE(StoreLatestUpdateDate(ini, L"2026-12-02"));
}

// The check-list command opens one modeless window on Windows, brings it back when
// asked again and forgets it once it is closed.
TEST_F(Frame, CheckListCommandOpensOneWindow) {
  SetKeyFileFolder(folder);  // no key files here: the search says so
  plat::ScriptedPrompts prompts;
  // Messages go to this object, which records their texts; a real message box would wait for a
  // user and stall the test.
  plat::SetPromptService(&prompts);
  wxMenuItem* item = frame->GetMenuBar()->FindItem(res::ID_CHECKLIST);
  ASSERT_NE(item, nullptr);
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_TRUE(item->IsEnabled());
  wxCommandEvent command(wxEVT_MENU, res::ID_CHECKLIST);
  // ProcessEvent runs the handler before it returns, so the window can be checked at once without
  // the event loop.
  frame->GetEventHandler()->ProcessEvent(command);
  CChecklistDlg* dlg = frame->ChecklistWindow();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->IsShown());
  EXPECT_EQ(dlg->m_comboType->GetSelection(), kTypeWindows);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], kNoCheckListText);
  // A marker: a window built anew or reset by the second command would not still show kTypeSingle,
  // so the check below proves that the same window came back with its state.
  dlg->m_comboType->SetSelection(kTypeSingle);
  frame->GetEventHandler()->ProcessEvent(command);
  EXPECT_EQ(frame->ChecklistWindow(), dlg);
  EXPECT_EQ(dlg->m_comboType->GetSelection(), kTypeSingle);
  // No document: no target. A per-PC document in front: its view takes the rows; an
  // aggregate document in front: no target.
  EXPECT_EQ(ResolveActiveCheckListTarget(frame), nullptr);
  wxDocument* kvd = frame->OpenDocument(folder + L"CheckOut\\KVD\\PC-1.kvd");
  ASSERT_NE(kvd, nullptr);
  kextest::RunEventLoopFor(30);
  EXPECT_EQ(ResolveActiveCheckListTarget(frame), dynamic_cast<ICheckListTarget*>(kvd->GetFirstView()));
  {
    // The aggregate is written here and not in SetUp, because the pane test expects that folder to
    // be empty. The block ends the object's life before the frame opens the file.
    CFileTLS tls;
    ASSERT_TRUE(tls.Save(folder + L"CheckOut\\TLS\\t.tls", true));
  }
  ASSERT_NE(frame->OpenDocument(folder + L"CheckOut\\TLS\\t.tls"), nullptr);
  kextest::RunEventLoopFor(30);
  EXPECT_EQ(ResolveActiveCheckListTarget(frame), nullptr);
  dlg->Close();
  // wxWidgets puts off deleting a closed top-level window, so the event loop has to run before the
  // frame can be expected to have forgotten it.
  kextest::RunEventLoopFor(50);
  EXPECT_EQ(frame->ChecklistWindow(), nullptr);
  // The service is a local object, so the pointer to it is cleared before the test returns.
  plat::SetPromptService(nullptr);
}

}  // namespace

namespace {

TEST_F(Frame, TheKeyFileUpdateCommandIsAvailable) {
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  wxMenuItem* item = frame->GetMenuBar()->FindItem(26818);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->IsEnabled());
}

TEST_F(Frame, PerPcSearchOpensTheCheckListWindowForItsView) {
  SetKeyFileFolder(folder);
  plat::ScriptedPrompts prompts;
  plat::SetPromptService(&prompts);
  wxDocument* kvd = frame->OpenDocument(folder + L"CheckOut\\KVD\\PC-1.kvd");
  ASSERT_NE(kvd, nullptr);
  auto* view = dynamic_cast<CKvdView*>(kvd->GetFirstView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(frame->ChecklistWindow(), nullptr);
  // Calls the view's handler directly; the window must then be found through the frame, which
  // shows that the view's request reached it.
  view->OnSwSearch();  // "검색하기"
  CChecklistDlg* dlg = frame->ChecklistWindow();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->IsShown());
  dlg->Close();
  kextest::RunEventLoopFor(50);
  plat::SetPromptService(nullptr);
}

// Setting up a document view re-points an open check-list window (per-PC: that view,
// result: that view, aggregate: no target) and never opens one.
TEST_F(Frame, DocumentViewsRepointAnOpenCheckListWindow) {
  SetKeyFileFolder(folder);
  plat::ScriptedPrompts prompts;
  plat::SetPromptService(&prompts);
  {
    CFileTLS tls;
    ASSERT_TRUE(tls.Save(folder + L"CheckOut\\TLS\\t.tls", true));
  }
  // No window: opening documents creates none.
  for (const wchar_t* path : {L"CheckOut\\KVD\\PC-2.kvd", L"CheckOut\\RST\\r.rst", L"CheckOut\\TLS\\t.tls"}) {
    ASSERT_NE(frame->OpenDocument(folder + path), nullptr);
    kextest::RunEventLoopFor(20);
    EXPECT_EQ(frame->ChecklistWindow(), nullptr) << path;
  }
  // The window has to open with no document in front, so that the mode below starts at -1.
  ASSERT_TRUE(frame->CloseAllFiles());

  frame->ShowChecklist();
  CChecklistDlg* dlg = frame->ChecklistWindow();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->m_nMode, -1);

  wxDocument* kvd = frame->OpenDocument(folder + L"CheckOut\\KVD\\PC-1.kvd");
  ASSERT_NE(kvd, nullptr);
  EXPECT_EQ(frame->ChecklistWindow(), dlg);
  // Checked right after OpenDocument with no event loop in between: the window is re-pointed
  // during the open itself. The mode goes from -1 to 0 for per-PC, 1 for a result and 2 for an
  // aggregate.
  EXPECT_EQ(dlg->m_nMode, 0);
  EXPECT_EQ(dlg->m_pTarget, dynamic_cast<ICheckListTarget*>(kvd->GetFirstView()));

  wxDocument* rst = frame->OpenDocument(folder + L"CheckOut\\RST\\r.rst");
  ASSERT_NE(rst, nullptr);
  EXPECT_EQ(dlg->m_nMode, 1);
  ASSERT_NE(dynamic_cast<CRstView*>(rst->GetFirstView()), nullptr);
  EXPECT_EQ(dlg->m_pTarget, dynamic_cast<ICheckListTarget*>(rst->GetFirstView()));

  ASSERT_NE(frame->OpenDocument(folder + L"CheckOut\\TLS\\t.tls"), nullptr);
  EXPECT_EQ(dlg->m_nMode, 2);
  // The target was the result view a moment ago, so null here shows that it was cleared, not
  // merely never set.
  EXPECT_EQ(dlg->m_pTarget, nullptr);
  kextest::RunEventLoopFor(20);
  EXPECT_EQ(frame->ChecklistWindow(), dlg);
  dlg->Close();
  kextest::RunEventLoopFor(50);

  // The aggregate window in front: Save is disabled, Save As enabled, in its menu.
  wxDocument* tls = manager->GetCurrentDocument();
  ASSERT_NE(dynamic_cast<CTlsDoc*>(tls), nullptr);
  // Each document view sits in a child frame with its own menu bar, so Save and Save As are looked
  // up there and not in the main frame's menus.
  auto* child = dynamic_cast<wxFrame*>(tls->GetFirstView()->GetFrame());
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->GetMenuBar(), nullptr);
  child->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  wxMenuItem* save = child->GetMenuBar()->FindItem(wxID_SAVE);
  wxMenuItem* saveAs = child->GetMenuBar()->FindItem(wxID_SAVEAS);
  ASSERT_TRUE(save && saveAs);
  EXPECT_FALSE(save->IsEnabled());
  EXPECT_TRUE(saveAs->IsEnabled());
  // The toolbar belongs to the main frame, which the child's update pass does not cover, so it
  // needs one of its own.
  frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  EXPECT_FALSE(frame->MainToolbar()->GetToolEnabled(wxID_SAVE));
  kextest::RunEventLoopFor(50);
  plat::SetPromptService(nullptr);
}

}  // namespace
