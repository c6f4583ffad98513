// The file panes on a display: listing and refresh, delete into the holding folder
// with a held file refused, the double click, and the aggregation of generated per-PC
// files through the aggregation dialog, including a stopped "전체 취합".
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <set>

#include "collector/data/CollectorUtil.h"
#include "collector/data/FileKVD.h"
#include "collector/data/FileTLS.h"
#include "collector/data/KeyFileStore.h"
#include "collector/data/tests/data_test_support.h"
#include "collector/shell/panes/MakeTlsDlg.h"
#include "collector/shell/panes/FileViews.h"
#include "platform/prompt.h"
#include "platform/wx/testing/guitest.h"
#include "tools/kvdgen/KvdGen.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the main frame and records the panes' calls. Nothing is opened or refilled here:
// RefreshFilePanes only counts, so rows change only when a pane refills itself.
class RecordingHost : public IFilePaneHost {
 public:
  void OpenDocumentFile(const std::wstring& path) override { opened.push_back(path); }
  bool AskSaveModifiedKvd(const StringArray& names, bool all) override {
    asked.push_back({names, all});
    return saveAnswer;
  }
  void RefreshFilePanes() override { ++refreshes; }
  void SetStatusMessage(const std::wstring& text) override { status.push_back(text); }

  std::vector<std::wstring> opened, status;
  std::vector<std::pair<StringArray, bool>> asked;
  bool saveAnswer = true;
  int refreshes = 0;
};

// Each test gets a frame with one per-PC pane over two generated files. Prompts, save dialog and
// aggregation dialog are scripted, so a test sets the answers first and then checks what was
// recorded.
class Panes : public datatest::ProgramFolder {
 protected:
  void SetUp() override {
    ProgramFolder::SetUp();
    kvdgen::Catalogue catalogue;
    std::string error;
    ASSERT_TRUE(kvdgen::LoadCatalogue(KEX_KEYFILE_TABLES, catalogue, error)) << error;
    kvdgen::Options o;
    o.pcs = 2;
    o.rows = 40;
    ASSERT_TRUE(kvdgen::WriteKvdFiles(catalogue, o, Native("CheckOut/KVD"), error)) << error;
    // With the package list in place OnAggregate goes straight to the save dialog; a test that
    // wants the package question removes this file.
    fs::copy_file(fs::path(KEX_SAMPLE_DIR) / "windowpcklist.dat", Native("windowpcklist.dat"));
    UnloadKeyFiles();
    SetKeyFileFolder(folder);
    plat::SetPromptService(&prompts);

    frame = new wxFrame(nullptr, wxID_ANY, wxString(L"panes"), wxPoint(0, 0), wxSize(300, 500));
    // The pane takes the dialogs by value, but the lambdas capture this and read tlsPath and
    // realAggregation when they are called, so a test can still set them after SetUp.
    dialogs.chooseTlsPath = [this](wxWindow*, const std::wstring& name, const std::wstring& initial, std::wstring& path) {
      // Recorded before the answer is chosen, so savePrompts counts cancelled dialogs too.
      savePrompts.push_back({name, initial});
      if (tlsPath.empty()) return false;
      path = tlsPath;
      return true;
    };
    dialogs.runMakeTls = [this](wxWindow* parent, const StringArray& names, const std::wstring& path) -> int {
      // The names are kept even when the run is skipped. The IDCANCEL that follows then looks to
      // OnAggregate like a dialog that was cancelled.
      aggregated.push_back(names);
      if (!realAggregation) return plat::IDCANCEL;
      CMakeTlsDlg dlg(parent);
      // The dialog keeps only this pointer; names belongs to the caller and outlives DoModal, as
      // the dialog requires.
      dlg.m_pKvdFiles = &names;
      dlg.m_strTlsPath = path;
      dlg.m_options.pauseMs = 0;
      return dlg.DoModal();
    };
    // The pane lists its folder while it is constructed, so the per-PC files and the dialogs must
    // be ready by now.
    kvd = new CKvdFileView(frame, host, dialogs);
    frame->Show();
    kextest::RunEventLoopFor(200);
  }
  void TearDown() override {
    // Destroy only queues a top-level window for deletion. The event loop run after it lets the
    // frame and its panes go while the host and the prompts they use still exist.
    frame->Destroy();
    kextest::RunEventLoopFor(50);
    plat::SetPromptService(nullptr);
    UnloadKeyFiles();
    ProgramFolder::TearDown();
  }

  std::vector<std::wstring> Rows(CFileViewBase& pane) {
    std::vector<std::wstring> out;
    for (long i = 0; i < pane.List().GetItemCount(); ++i) out.push_back(pane.List().GetItemText(i).ToStdWstring());
    return out;
  }
  void Select(CFileViewBase& pane, std::initializer_list<long> rows) {
    // Item -1 addresses all rows, so an earlier selection is cleared and exactly the given rows
    // end up selected.
    pane.List().SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    for (long r : rows) pane.List().SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  }

  plat::ScriptedPrompts prompts;
  RecordingHost host;
  FilePaneDialogs dialogs;
  std::wstring tlsPath;  // the save dialog's answer; empty: cancelled
  // Default name and initial folder of each save dialog, in call order.
  std::vector<std::pair<std::wstring, std::wstring>> savePrompts;
  std::vector<StringArray> aggregated;
  bool realAggregation = false;
  wxFrame* frame = nullptr;
  CKvdFileView* kvd = nullptr;
};

}  // namespace

TEST_F(Panes, ListAndRefreshWithF5AndSelectAllWithCtrlA) {
  EXPECT_EQ(Rows(*kvd), (std::vector<std::wstring>{L"PC-00001.kvd", L"PC-00002.kvd"}));
  EXPECT_EQ(kvd->GetId(), 1000);
  EXPECT_EQ(kvd->List().GetId(), IDC_FILEVIEW_LIST);
  wxListItem column;
  column.SetMask(wxLIST_MASK_TEXT);
  kvd->List().GetColumn(0, column);
  EXPECT_EQ(column.GetText(), wxString(L"개별 점검 파일"));
  auto* rst = new CRstFileView(frame, host);
  EXPECT_EQ(rst->GetId(), 1001);
  EXPECT_EQ(rst->List().GetItemCount(), 0);  // no RST folder

  kextest::WriteFileText(Native("CheckOut/KVD/new.kvd"), "not even a data file");
  // These two bytes are not valid UTF-8, so the name cannot become text and must reach the status
  // bar instead of the list.
  kextest::WriteFileText(Native("CheckOut/KVD/\xB0\xA1.kvd"), "");
  kvd->List().SetFocus();
  kextest::RunEventLoopFor(50);
  wxUIActionSimulator sim;
  sim.Char(WXK_F5);
  kextest::RunEventLoopFor(100);
  // The order ignores letter case: by character code 'P' (0x50) would come before 'n' (0x6E) and
  // new.kvd would be last.
  EXPECT_EQ(Rows(*kvd), (std::vector<std::wstring>{L"new.kvd", L"PC-00001.kvd", L"PC-00002.kvd"}));
  ASSERT_EQ(host.status.size(), 1u);  // the name that is not text is told, not listed
  EXPECT_NE(host.status[0].find(L"1개"), std::wstring::npos);

  sim.Char('A', wxMOD_CONTROL);
  kextest::RunEventLoopFor(100);
  EXPECT_EQ(kvd->List().GetSelectedItemCount(), 3);
}

TEST_F(Panes, DeleteMovesTheSelectionAndReportsAHeldFile) {
  Select(*kvd, {0, 1});
  // Answering no must leave both files and the selection alone; the second OnDelete below works on
  // that same selection.
  prompts.answers = {plat::IDNO};
  kvd->OnDelete();
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{L"삭제하시겠습니까?\n\n삭제한 파일은 'TMP_KVD' 폴더로 이동합니다."});
  EXPECT_EQ(Rows(*kvd).size(), 2u);

  CFileKVD open;  // an open per-PC document holds the first file
  ASSERT_TRUE(open.Load(L"PC-00001.kvd", false));
  prompts.texts.clear();
  prompts.answers = {plat::IDYES};
  kvd->OnDelete();
  // The question is the first text and the failure message the second. Only the held file is
  // reported, and it does not keep the other one from moving.
  ASSERT_EQ(prompts.texts.size(), 2u);
  EXPECT_EQ(prompts.texts[1], L"삭제할 수 없습니다.\n\n해당 파일을 사용중입니다.\n파일을 닫고 다시 시도하십시오.\n\n파일위치: " +
                                  plat::FromUtf8(Native("CheckOut/KVD/PC-00001.kvd").string()));
  EXPECT_EQ(Rows(*kvd), std::vector<std::wstring>{L"PC-00001.kvd"});  // the other one moved, list refreshed
  EXPECT_TRUE(fs::exists(Native("CheckOut/TMP_KVD/PC-00002.kvd")));
}

TEST_F(Panes, DoubleClickOpensBySelectionsExtension) {
  wxUIActionSimulator sim;
  wxRect r;
  kvd->List().GetItemRect(1, r);
  // A point 30 pixels into the second row, at half its height. The first click of the pair selects
  // the row, and the double click opens the selection.
  sim.MouseMove(kvd->List().ClientToScreen(r.GetPosition() + wxPoint(30, r.height / 2)));
  kextest::RunEventLoopFor(50);
  sim.MouseDblClick();
  kextest::RunEventLoopFor(150);
  EXPECT_EQ(host.opened, std::vector<std::wstring>{folder + L"CheckOut\\KVD\\PC-00002.kvd"});

  host.opened.clear();
  Select(*kvd, {0, 1});
  kvd->OnOpen();
  EXPECT_EQ(host.opened, (std::vector<std::wstring>{folder + L"CheckOut\\KVD\\PC-00001.kvd",
                                                     folder + L"CheckOut\\KVD\\PC-00002.kvd"}));
}

TEST_F(Panes, AggregatesTwoGeneratedFilesIntoAnAggregateFile) {
  Select(*kvd, {0, 1});
  tlsPath = Path("CheckOut/TLS/two.tls");
  realAggregation = true;
  kvd->OnAggregate();
  ASSERT_EQ(savePrompts.size(), 1u);
  EXPECT_EQ(savePrompts[0].second, folder + L"CheckOut\\TLS");
  // Eight digits of date, an underscore and six of time: 8 + 1 + 6 = 15, with no extension.
  EXPECT_EQ(savePrompts[0].first.size(), 15u);  // yyyymmdd_hhmmss
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0], (std::pair<StringArray, bool>{{L"PC-00001.kvd", L"PC-00002.kvd"}, false}));
  EXPECT_EQ(host.opened, std::vector<std::wstring>{tlsPath});
  EXPECT_EQ(host.refreshes, 1);

  CFileTLS tls;
  ASSERT_TRUE(tls.Load(tlsPath, true));
  ASSERT_EQ(tls.m_pUserInfo->GetRowCount(), 2);
  CFileKVD first, second;
  ASSERT_TRUE(first.Load(L"PC-00001.kvd", false));
  ASSERT_TRUE(second.Load(L"PC-00002.kvd", false));
  // Compared as sets, because the order in which the files were merged does not matter here.
  std::set<std::wstring> pcs{tls.m_pUserInfo->GetCell(0, L"PC_NAME"), tls.m_pUserInfo->GetCell(1, L"PC_NAME")};
  EXPECT_EQ(pcs, (std::set<std::wstring>{first.m_pUserInfo->GetCell(0, L"PC_NAME"),
                                         second.m_pUserInfo->GetCell(0, L"PC_NAME")}));
  // Every program row has an install count, and the operating systems of both PCs are there.
  ASSERT_GT(tls.m_pSwList->GetRowCount(), 0);
  int installs = 0;
  for (int r = 0; r < tls.m_pSwList->GetRowCount(); ++r) {
    int n = ReadCountCell(tls.m_pSwList->GetCell(r, L"INSTALL_CNT"));
    EXPECT_GE(n, 1) << r;
    installs += n;
  }
  // Two PCs give at least two installs, whether as two rows counting 1 or one shared row counting
  // 2.
  EXPECT_GE(installs, 2);
  EXPECT_TRUE(prompts.texts.empty());
}

// m_bAllFiles must be cleared on every way out of OnAggregateAll, the early ones included; left
// set, it would make the next OnAggregate take the whole folder.
TEST_F(Panes, StoppedAggregateAllLeavesTheNextAggregateToTheSelection) {
  // "전체 취합" stopped at the save dialog...
  kvd->OnAggregateAll();
  EXPECT_EQ(savePrompts.size(), 1u);
  EXPECT_TRUE(aggregated.empty());
  // ... and at the package question.
  fs::remove(Native("windowpcklist.dat"));
  // Yes means stop here. The save dialog count stays at 1 below, which shows that the package
  // question comes before the save dialog.
  prompts.answers = {plat::IDYES};
  kvd->OnAggregateAll();
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{L"패키지 파일이 없습니다.\n패키지 파일이 없으면 패키징을 수행 할 수 없습니다.\n중지하시겠습니까?"});
  EXPECT_EQ(prompts.types.back(), static_cast<unsigned>(plat::MB_ICONQUESTION | plat::MB_YESNO));
  EXPECT_EQ(savePrompts.size(), 1u);

  // The next "취합" takes the selection only (going on without packaging).
  Select(*kvd, {1});
  tlsPath = Path("x.tls");
  prompts.answers = {plat::IDNO};
  kvd->OnAggregate();
  ASSERT_EQ(aggregated.size(), 1u);
  // A flag left over from the stopped runs would put PC-00001.kvd in this list as well.
  EXPECT_EQ(aggregated[0], StringArray{L"PC-00002.kvd"});
  EXPECT_EQ(host.asked.back().second, false);
  EXPECT_TRUE(host.opened.empty());  // the aggregation did not end with OK
  EXPECT_EQ(host.refreshes, 0);

  // "전체 취합" itself takes every file of the folder.
  prompts.answers = {plat::IDNO};
  kvd->OnAggregateAll();
  ASSERT_EQ(aggregated.size(), 2u);
  EXPECT_EQ(aggregated[1], (StringArray{L"PC-00001.kvd", L"PC-00002.kvd"}));
  EXPECT_EQ(host.asked.back().second, true);
  EXPECT_EQ(kvd->m_bAllFiles, 0);
}

TEST_F(Panes, MenuCommandsReachThePane) {
  auto command = [&](CFileViewBase& pane, int id) {
    // wx menus carry some of these commands under a lowered id, so the event needs the converted
    // one to reach the pane's handler.
    wxCommandEvent e(wxEVT_MENU, WxCommandId(id));
    e.SetEventObject(&pane);
    pane.ProcessWindowEvent(e);
  };
  kextest::WriteFileText(Native("CheckOut/KVD/new.kvd"), "");
  command(*kvd, ID_FILEVIEW_REFRESH);
  EXPECT_EQ(kvd->List().GetItemCount(), 3);
  command(*kvd, ID_FILEVIEW_AGGREGATE_ALL);
  // The count proves that the command arrived: tlsPath is empty, so the run ends at the save
  // dialog.
  EXPECT_EQ(savePrompts.size(), 1u);
  auto* tls = new CTlsFileView(frame, host);
  command(*tls, ID_FILEVIEW_AGGREGATE_ALL);  // not a command of the aggregate pane
  EXPECT_EQ(savePrompts.size(), 1u);
}

TEST_F(Panes, AggregateAllOfAnEmptyFolderAsksForTheOutputFirst) {
  fs::remove_all(Native("CheckOut/KVD"));
  tlsPath = Path("x.tls");
  kvd->OnAggregateAll();
  // The output file is asked for before the folder is found to be empty, so the user names it and
  // only then gets the message.
  EXPECT_EQ(savePrompts.size(), 1u);
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{L"취합할 대상이 없습니다."});
  EXPECT_TRUE(aggregated.empty());

  // A cancelled save question stops before anything runs.
  fs::create_directories(Native("CheckOut/KVD"));
  kextest::WriteFileText(Native("CheckOut/KVD/a.kvd"), "");
  // With a file to aggregate, the run now gets as far as the question about modified documents;
  // false there ends it without a further message, so the text count stays at 1.
  host.saveAnswer = false;
  kvd->OnAggregateAll();
  EXPECT_TRUE(aggregated.empty());
  EXPECT_EQ(prompts.texts.size(), 1u);
}
