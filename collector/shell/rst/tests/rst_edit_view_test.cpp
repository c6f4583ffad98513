// The result view's editing commands on a display: enabling and the move buttons, the
// deletions through the lists (the row shown is the row deleted, with orphans), copy and
// paste, adding PCs, changing installations, sorting with the order kept on save, the
// search window, adding per-PC files, merging and clearing personal information.
// Message boxes, dialogs and file choices are scripted.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <wx/radiobut.h>

#include "collector/data/tests/data_test_support.h"
#include "collector/shell/DataServices.h"
#include "collector/shell/checklist/PcSelectDlg.h"
#include "collector/shell/checklist/core/PcSelect.h"
#include "collector/shell/kvd/dialogs/DlgProgramInfo.h"
#include "collector/shell/kvd/dialogs/UserDlg.h"
#include "collector/shell/rst/CorpDlg.h"
#include "collector/shell/rst/DelPrivacyDlg.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/RstSearchDlg.h"
#include "collector/shell/rst/RstView.h"
#include "collector/shell/rst/tests/rst_test_baseinfo.h"
#include "collector/shell/testsupport/RstFrameTest.h"
#include "platform/ini.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;
using datatest::Section;
using namespace rstid;

namespace {

// Programs Alpha (ID 1, 10 / 3), Beta (2, 1 / 1), Delta (4, OS, 1 / 1). Alpha is on PCs 1,
// 2, 3 and the vanished PC 9; PC 1 has an installation of the vanished program 77 before
// its Delta row.
std::wstring FixtureText() {
  return Section(L"#HEADER", {L"Kestralux2019.20190415"}) +
         Section(L"#BASEINFO", {ValidBaseInfoRow(L"3")}) +
         Section(L"#USERINFO", {L"1\t영업부\tPC-A\t김철수\tcpu\tos\t0\t10.0.0.1\t-",
                                L"2\t개발부\tPC-B\t이영희\tcpu\tos\t1\t10.0.0.2\t-",
                                L"3\t총무부\tPC-C\t박민수\tcpu\tos\t0\t10.0.0.3\t-"}) +
         Section(L"#SWLIST", {L"1\t1\t100\tAlpha\tEditor\t1234567\t10\t-\t0\t-\t-\t-\t3",
                              L"4\t1\t103\tDelta\tOS Pro\t-\t1\tOS\t0\t-\t-\t-\t1",
                              L"2\t0\t101\tBeta\tViewer\t0\t1\t-\t1\t-\t-\t-\t1"}) +
         Section(L"#PCHISTORY", {L"1\t1\ta.exe\tC:\\a\t-\t-\t2026-01-01", L"2\t1\ta.exe\tC:\\b\t-\tSN\t2026-01-02",
                                 L"9\t1\ta.exe\tC:\\orphan\t-\t-\t-", L"3\t1\ta.exe\tC:\\c\t-\t-\t-",
                                 L"1\t77\tgone.exe\t-\t-\t-\t-", L"1\t4\tos.exe\tC:\\w\t-\t-\t-",
                                 L"2\t2\tv.exe\t-\t-\t-\t2026-02-02"});
}

std::vector<std::wstring> Column(const CTable* t, const wchar_t* col) {
  std::vector<std::wstring> out;
  for (int r = 0; r < t->GetRowCount(); ++r) out.push_back(t->GetCell(r, col));
  return out;
}

class RstEditViewTest : public collectortest::RstFrameTest {
 protected:
  void SetUp() override {
    RstFrameTest::SetUp();
    fs::create_directories(Native("CheckOut/KVD"));
    fs::create_directories(Native("CheckOut/TMP_KVD"));
    UseKeyFiles();
    RstHost& host = GetRstHost();
    host.refreshFilePanes = [this] { ++paneRefreshes; };
    host.enableSearchControls = [](bool on) { CRstListSearchDlg::EnableSearchControls(on); };
    GetRstEditHost().showChecklist = [this] { ++checklistShown; };
    GetRstEditHost().showChecklistFor = [this](CRstView*) { ++checklistShown; };
  }
  void TearDown() override {
    if (CRstListSearchDlg* dlg = CRstListSearchDlg::Instance()) dlg->Destroy();
    RstFrameTest::TearDown();
    GetRstEditHost() = RstEditHost{};
  }

  std::string WriteFixture(const std::string& name = "fixture.rst") {
    Write("CheckOut/RST/" + name, FixtureText());
    return Native("CheckOut/RST/" + name).string();
  }
  CRstView* OpenView(const std::string& native) {
    doc = dynamic_cast<CRstDoc*>(manager->CreateDocument(wxString::FromUTF8(native), wxDOC_SILENT));
    return doc ? doc->View() : nullptr;
  }
  static void PerPc(CRstView* view) {
    static_cast<wxRadioButton*>(view->Control(IDC_VIEW_BY_PC))->SetValue(true);
    view->OnViewByPc();
  }
  static void PerProgram(CRstView* view) {
    static_cast<wxRadioButton*>(view->Control(IDC_VIEW_BY_SW))->SetValue(true);
    view->OnViewBySw();
  }
  static void ClickColumn(CRstListBase* list, int column) {
    wxListEvent e(wxEVT_LIST_COL_CLICK, list->GetId());
    e.m_col = column;
    e.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(e);
  }
  CFileRST& File() { return *doc->File(); }

  CRstDoc* doc = nullptr;
  int paneRefreshes = 0;
  int checklistShown = 0;
};

}  // namespace

TEST_F(RstEditViewTest, CommandsFollowTheModeAndSelections) {
  CRstView* view = OpenView(WriteFixture());
  ASSERT_NE(view, nullptr);
  auto enabled = [&](int id, wxWindow* under) {
    std::unique_ptr<wxMenu> menu(view->BuildContextMenu(under));
    menu->UpdateUI(view->Form());
    return menu->IsEnabled(id);
  };
  // Per-program view, nothing selected: delete off, 검색하기 on, ▲/▼ hidden.
  kextest::RunEventLoopFor(50);
  EXPECT_FALSE(enabled(ID_RST_DELETE_SW, view->m_swList));
  EXPECT_TRUE(enabled(ID_RST_SEARCH_CHECKLIST, view->m_swList));
  EXPECT_FALSE(enabled(ID_RST_ADD_PC, view->m_pcList));
  EXPECT_FALSE(view->Control(IDC_MOVE_UP)->IsShown());
  view->Form()->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  for (int id : {IDC_ADD_RESULTS, IDC_MERGE_RESULTS, IDC_DEL_PRIVACY, IDC_SEARCH})
    EXPECT_TRUE(view->Control(id)->IsEnabled()) << id;

  Select(view->m_swList, {1});
  kextest::RunEventLoopFor(50);
  EXPECT_TRUE(enabled(ID_RST_DELETE_SW, view->m_swList));
  EXPECT_TRUE(enabled(ID_RST_ADD_PC, view->m_pcList));
  EXPECT_FALSE(enabled(ID_RST_COPY, view->m_swList));
  EXPECT_TRUE(view->Control(IDC_MOVE_UP)->IsShown());
  // In the gap between the panel's real bottom and the upper list, not over the panel.
  const int gap = view->m_corpDlg->GetRect().GetBottom() + 1;
  EXPECT_EQ(view->Control(IDC_MOVE_UP)->GetRect(), wxRect(10, gap, 60, 19));
  EXPECT_EQ(view->Control(IDC_MOVE_DOWN)->GetRect(), wxRect(70, gap, 60, 19));
  EXPECT_EQ(view->m_swList->GetRect().y, gap + 18);
  view->OnCorpInfo();
  kextest::RunEventLoopFor(50);
  EXPECT_EQ(view->Control(IDC_MOVE_UP)->GetRect(), wxRect(10, 30, 60, 19));

  // Per-PC view: ▲/▼ hidden; the popup "추가" follows 검색하기 (one PC selected).
  PerPc(view);
  kextest::RunEventLoopFor(50);
  EXPECT_FALSE(view->Control(IDC_MOVE_UP)->IsShown());
  EXPECT_TRUE(enabled(ID_RST_COPY, view->m_swList));
  EXPECT_FALSE(enabled(ID_RST_PASTE, view->m_swList));
  EXPECT_FALSE(enabled(ID_RST_SEARCH_CHECKLIST, view->m_swList));
  std::unique_ptr<wxMenu> menu(view->BuildContextMenu(view->m_swList));
  view->m_pCopyBuffer = std::make_unique<std::vector<rst::CopyRecord>>();
  EXPECT_TRUE(enabled(ID_RST_PASTE, view->m_swList));
  Select(view->m_pcList, {0});
  EXPECT_TRUE(enabled(ID_RST_SEARCH_CHECKLIST, view->m_swList));
  EXPECT_TRUE(enabled(ID_RST_DELETE_PC, view->m_pcList));
  view->OnSwSearch();
  EXPECT_EQ(checklistShown, 1);
}

// The deletions go by the installation rows the lists carry: with orphan rows in the file
// the row shown is the row deleted.
TEST_F(RstEditViewTest, TheShownRowIsTheRowDeleted) {
  CRstView* view = OpenView(WriteFixture());
  ASSERT_NE(view, nullptr);
  PerPc(view);
  Select(view->m_pcList, {0});
  view->RefreshDetailList(false);
  ASSERT_EQ(view->m_swList->GetItemCount(), 2);
  ASSERT_EQ(view->m_swList->CellTextAt(1, 4), L"OS Pro");
  EXPECT_EQ(view->m_swList->CellTextAt(1, 0), L"002");
  Select(view->m_swList, {1});
  prompts.answers = {plat::IDYES};
  view->OnSwDelete();
  EXPECT_EQ(prompts.texts.back(), L"삭제하시겠습니까?");
  EXPECT_EQ(Column(File().m_pPcHistory.get(), L"EXE_FILE"),
            (std::vector<std::wstring>{L"a.exe", L"a.exe", L"a.exe", L"a.exe", L"gone.exe", L"v.exe"}));
  EXPECT_EQ(view->m_swList->GetItemCount(), 1);
  EXPECT_EQ(doc->m_bDirty, 1);

  // Per-program view, Alpha: 003 is PC-C's installation, not the orphan's.
  PerProgram(view);
  Select(view->m_swList, {0});
  view->RefreshDetailList(false);
  ASSERT_EQ(view->m_pcList->GetItemCount(), 3);
  ASSERT_EQ(view->m_pcList->CellTextAt(2, 3), L"PC-C");
  Select(view->m_pcList, {2});
  prompts.answers = {plat::IDYES};
  view->OnHistoryDelete();
  EXPECT_EQ(prompts.texts.back(), L"해당 내역을 삭제하시겠습니까?");
  EXPECT_EQ(Column(File().m_pPcHistory.get(), L"PATH"),
            (std::vector<std::wstring>{L"C:\\a", L"C:\\b", L"C:\\orphan", L"-", L"-"}));
  // Recounted by the first deletion (4 rows, the orphan's included), less this one.
  EXPECT_EQ(File().m_pSwList->GetCell(0, L"INSTALL_CNT"), L"3");
  EXPECT_EQ(view->m_swList->SelectedRows(), std::vector<long>{0});
  EXPECT_EQ(view->m_pcList->GetItemCount(), 2);

  // The messages before anything happens; No changes nothing.
  Select(view->m_swList, {0, 1});
  view->OnHistoryDelete();
  EXPECT_EQ(prompts.texts.back(), L"대상 프로그램은 하나만 선택할 수 있습니다.");
  Select(view->m_swList, {});
  view->OnSwDelete();
  EXPECT_EQ(prompts.texts.back(), L"삭제 프로그램을 선택해 주십시요.");
  // Deleting programs: Beta with its installation (Delta left with its last installation
  // above and went with the rebuild).
  Select(view->m_swList, {1});
  ASSERT_EQ(view->m_swList->CellTextAt(1, 3), L"Beta");
  prompts.answers = {plat::IDNO};
  view->OnSwDelete();
  EXPECT_EQ(File().m_pSwList->GetRowCount(), 2);
  prompts.answers = {plat::IDYES};
  view->OnSwDelete();
  EXPECT_EQ(Column(File().m_pSwList.get(), L"COMPANY"), (std::vector<std::wstring>{L"Alpha"}));
  EXPECT_EQ(File().m_pPcHistory->GetRowCount(), 4);
}

TEST_F(RstEditViewTest, CopyPasteAndPcs) {
  CRstView* view = OpenView(WriteFixture());
  ASSERT_NE(view, nullptr);
  PerPc(view);
  // Copy with nothing selected empties the buffer.
  view->m_pCopyBuffer = std::make_unique<std::vector<rst::CopyRecord>>();
  view->OnSwCopy();
  EXPECT_EQ(prompts.texts.back(), L"복사 할 프로그램을 선택해 주십시요.");
  EXPECT_EQ(view->m_pCopyBuffer, nullptr);
  // PC-A's two programs onto PC-B: its list grows by two, the last one selected.
  Select(view->m_pcList, {0});
  view->RefreshDetailList(false);
  Select(view->m_swList, {0, 1});
  view->OnSwCopy();
  ASSERT_NE(view->m_pCopyBuffer, nullptr);
  Select(view->m_pcList, {1});
  view->RefreshDetailList(false);
  EXPECT_EQ(view->m_swList->GetItemCount(), 2);
  view->OnSwPaste();
  EXPECT_EQ(view->m_swList->GetItemCount(), 4);
  EXPECT_EQ(view->m_swList->SelectedRows(), std::vector<long>{3});
  EXPECT_EQ(File().m_pSwList->GetCell(0, L"INSTALL_CNT"), L"11");
  EXPECT_EQ(File().m_pPcHistory->GetRowText(7), L"2\t1\ta.exe\tC:\\a\t2026-01-01\t-\t2026-01-01");

  // A new PC: the dialog's values, PC 수량, the note and the check list.
  int runs = 0;
  view->m_runModal = [&](wxDialog& d) {
    auto& dlg = dynamic_cast<CUserDlg&>(d);
    if (runs++ == 1) {
      EXPECT_EQ(dlg.m_strUserName, L"복사됨");  // the values taken over last time
      EXPECT_EQ(dlg.m_nPcKind, 1);
    }
    dlg.m_nPcKind = 1;
    dlg.m_strUserName = L"홍길동";
    dlg.m_strComputerName = L"PC-D";
    dlg.m_strCompany = L"";
    dlg.m_nCopyFlag = 1;
    dlg.m_nCopyPcKind = 1;
    dlg.m_strCopyUserName = L"복사됨";
    return true;
  };
  view->OnPcAdd();
  EXPECT_EQ(File().m_pUserInfo->GetRowText(3), L"4\t-\tPC-D\t홍길동\t-\t-\t1\t-\t ");
  EXPECT_EQ(File().m_pBaseInfo->GetCell(0, L"PC_COUNT"), L"4");
  EXPECT_EQ(prompts.texts.back(), L"OS를 추가해 주세요.");
  EXPECT_EQ(prompts.types.back(), plat::MB_OK | plat::MB_ICONINFORMATION);
  EXPECT_EQ(checklistShown, 1);
  EXPECT_EQ(view->m_pcList->SelectedRows(), std::vector<long>{3});
  view->OnPcAdd();
  EXPECT_EQ(runs, 2);
  // Deleting PCs: their installations go, PC 수량 follows.
  Select(view->m_pcList, {0, 3});
  prompts.answers = {plat::IDYES};
  view->OnHistoryDelete();
  EXPECT_EQ(prompts.texts.back(), L"해당 PC에서 점검된 SW들도 모두 삭제됩니다. 삭제하시겠습니까?");
  EXPECT_EQ(Column(File().m_pUserInfo.get(), L"PC_NAME"), (std::vector<std::wstring>{L"PC-B", L"PC-C", L"PC-D"}));
  EXPECT_EQ(File().m_pBaseInfo->GetCell(0, L"PC_COUNT"), L"3");
  // Recounted from the installations: PC 2 twice, PC 3 and the orphan's.
  EXPECT_EQ(File().m_pSwList->GetCell(0, L"INSTALL_CNT"), L"4");
}

TEST_F(RstEditViewTest, PcsForAProgramAndChangedInstallations) {
  CRstView* view = OpenView(WriteFixture());
  ASSERT_NE(view, nullptr);
  view->OnInstallList();
  // Delta (구분 1) without a check list: the message, and "-" as the executable name.
  Select(view->m_swList, {2});
  ASSERT_EQ(view->m_swList->CellTextAt(2, 3), L"Delta");
  view->m_runModal = [&](wxDialog& d) {
    auto& dlg = dynamic_cast<CPcSelectDlg&>(d);
    EXPECT_EQ(dlg.m_strExeFile, L"-");
    AddInstallations(*dlg.m_pFile, dlg.m_nSwRow, {1, 2}, dlg.m_strExeFile);
    return true;
  };
  view->OnPcAdd();
  EXPECT_EQ(prompts.texts.at(0), L"체크리스트가 존재하지 않습니다.\n실행파일명이 '-'로 표시됩니다.");
  std::vector<std::wstring> counts;
  for (int c = 5; c <= 8; ++c) counts.push_back(view->m_swList->CellTextAt(2, c));
  EXPECT_EQ(counts, (std::vector<std::wstring>{L"3", L"1", L"2", L"66"}));
  EXPECT_EQ(view->m_pcList->GetItemCount(), 3);
  EXPECT_EQ(view->m_pcList->SelectedRows(), (std::vector<long>{1, 2}));
  EXPECT_EQ(doc->m_bDirty, 1);

  // Two installations of Alpha: the executable changed and ticked, the path changed only.
  Select(view->m_swList, {0});
  view->RefreshDetailList(false);
  Select(view->m_pcList, {0, 1});
  view->m_runModal = [&](wxDialog& d) {
    auto& dlg = dynamic_cast<CDlgProgramInfo&>(d);
    EXPECT_EQ(dlg.m_nItemCount, 2);
    EXPECT_EQ(dlg.m_strExeFile, L"a.exe");
    EXPECT_EQ(dlg.m_strPath, L"C:\\b");  // of the last one
    dlg.m_strExeFile = L"new\t.exe";
    dlg.m_bExeFileChanged = 1;
    dlg.m_bApplyExeFile = 1;
    dlg.m_strPath = L"C:\\x";
    dlg.m_bPathChanged = 1;
    return true;
  };
  view->OnHistoryModify();
  EXPECT_EQ(Column(File().m_pPcHistory.get(), L"EXE_FILE")[0], L"new .exe");
  EXPECT_EQ(Column(File().m_pPcHistory.get(), L"EXE_FILE")[1], L"new .exe");
  EXPECT_EQ(Column(File().m_pPcHistory.get(), L"PATH")[1], L"C:\\b");
  Select(view->m_swList, {0, 1});
  view->OnHistoryModify();
  EXPECT_EQ(prompts.texts.back(), L"프로그램이 선택되지 않았습니다.");
}

TEST_F(RstEditViewTest, SortsAndMovesAreSavedInTheirOrder) {
  const std::string path = WriteFixture();
  CRstView* view = OpenView(path);
  ASSERT_NE(view, nullptr);
  // 설치수량: first click the largest first, the second the smallest first.
  ClickColumn(view->m_swList, 5);
  EXPECT_EQ(view->m_swList->CellTextAt(0, 3), L"Alpha");
  ClickColumn(view->m_swList, 5);
  EXPECT_EQ(view->m_swList->CellTextAt(2, 3), L"Alpha");
  EXPECT_EQ(view->m_swList->CellTextAt(0, 0), L"001");
  EXPECT_EQ(Column(File().m_pSwList.get(), L"INSTALL_CNT").back(), L"10");
  ClickColumn(view->m_swList, 0);  // 순번: nothing
  EXPECT_EQ(view->m_swList->CellTextAt(2, 3), L"Alpha");
  // ▲ on Alpha, then the rows as the list shows them.
  Select(view->m_swList, {2});
  view->OnMoveUp();
  EXPECT_EQ(view->m_swList->SelectedRows(), std::vector<long>{1});
  const std::vector<std::wstring> shown{view->m_swList->CellTextAt(0, 3), view->m_swList->CellTextAt(1, 3),
                                        view->m_swList->CellTextAt(2, 3)};
  EXPECT_EQ(shown[1], L"Alpha");
  // The PC list in the per-PC view: 사용자명 ascending rewrites "#USERINFO".
  PerPc(view);
  ClickColumn(view->m_pcList, 2);
  EXPECT_EQ(Column(File().m_pUserInfo.get(), L"USER_NAME"),
            (std::vector<std::wstring>{L"김철수", L"박민수", L"이영희"}));
  EXPECT_EQ(doc->m_bDirty, 1);
  PerProgram(view);
  prompts.answers = {plat::IDYES};
  ASSERT_TRUE(doc->SaveRst(false));
  manager->CloseDocument(doc, true);
  CFileRST saved;
  ASSERT_TRUE(saved.Load(Path("CheckOut/RST/fixture.rst"), true));
  EXPECT_EQ(Column(saved.m_pSwList.get(), L"COMPANY"), shown);
  EXPECT_EQ(Column(saved.m_pUserInfo.get(), L"PC_NAME"), (std::vector<std::wstring>{L"PC-A", L"PC-C", L"PC-B"}));
}

TEST_F(RstEditViewTest, SearchWindowFindsRowsAndKeepsItsSetting) {
  CRstView* view = OpenView(WriteFixture());
  ASSERT_NE(view, nullptr);
  static_cast<wxMDIChildFrame*>(view->GetFrame())->Activate();
  kextest::RunEventLoopFor(50);
  wxKeyEvent ctrlF(wxEVT_CHAR_HOOK);
  ctrlF.m_keyCode = 'F';
  ctrlF.m_controlDown = true;
  view->Form()->GetEventHandler()->ProcessEvent(ctrlF);
  CRstListSearchDlg* dlg = CRstListSearchDlg::Instance();
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->GetTitle(), wxString(L"RST 검색"));
  EXPECT_TRUE(dlg->FindWindow(CRstListSearchDlg::IDC_NEXT)->IsEnabled());
  EXPECT_FALSE(dlg->m_case->GetValue());
  // Empty text: the message.
  dlg->OnBnClickedNext();
  EXPECT_EQ(prompts.texts.back(), L"검색어를 입력해 주십시오.");
  // Rows: Alpha;Editor; Beta;Viewer; Delta;OS Pro;. Enter goes down, Shift+Enter up.
  dlg->m_text->SetValue(L"A;os");
  auto key = [&](bool shift) {
    wxKeyEvent e(wxEVT_CHAR_HOOK);
    e.m_keyCode = WXK_RETURN;
    e.m_shiftDown = shift;
    dlg->GetEventHandler()->ProcessEvent(e);
  };
  key(false);
  EXPECT_EQ(view->m_swList->SelectedRows(), std::vector<long>{2});
  dlg->m_text->SetValue(L"EDITOR");
  key(false);  // nothing below row 2: no wrap
  EXPECT_EQ(prompts.texts.back(), L"다음의 지정된 텍스트를 찾을 수 없습니다.\neditor");
  EXPECT_EQ(view->m_swList->SelectedRows(), std::vector<long>{2});
  key(true);
  EXPECT_EQ(view->m_swList->SelectedRows(), std::vector<long>{0});
  if (const char* shots = std::getenv("KEX_SHOT_DIR")) {
    view->OnInstallList();
    kextest::RunEventLoopFor(400);
    wxExecute(wxString(L"import -window root ") + wxString::FromUTF8(shots) + wxString(L"/rst-search.png"), wxEXEC_SYNC);
    CDelPrivacyDlg privacy(frame);
    privacy.Show();
    kextest::RunEventLoopFor(300);
    wxExecute(wxString(L"import -window root ") + wxString::FromUTF8(shots) + wxString(L"/rst-privacy.png"), wxEXEC_SYNC);
  }
  // Telling capitals apart: kept in KexSetting.ini at once.
  dlg->m_case->SetValue(true);
  dlg->OnBnClickedCaseSensitive();
  EXPECT_EQ(plat::GetPrivateProfileIntW(L"RST", L"SearchCaseSensitive", 0, CRstListSearchDlg::SettingsPath()), 1);
  Select(view->m_swList, {});
  dlg->OnBnClickedNext();
  EXPECT_EQ(prompts.texts.back(), L"다음의 지정된 텍스트를 찾을 수 없습니다.\nEDITOR");
  // Another kind of child in front: the buttons do nothing.
  auto* other = new wxMDIChildFrame(frame, wxID_ANY, wxString(L"other"));
  other->Show();
  other->Activate();
  kextest::RunEventLoopFor(100);
  const std::size_t asked = prompts.texts.size();
  dlg->m_text->SetValue(L"Beta");
  dlg->OnBnClickedNext();
  EXPECT_EQ(prompts.texts.size(), asked);
  EXPECT_TRUE(view->m_swList->SelectedRows().empty());
  other->Destroy();
  static_cast<wxMDIChildFrame*>(view->GetFrame())->Activate();
  kextest::RunEventLoopFor(100);
  dlg->OnBnClickedNext();
  EXPECT_EQ(view->m_swList->SelectedRows(), std::vector<long>{1});
  // Esc closes it; a new one reads the setting.
  wxKeyEvent esc(wxEVT_CHAR_HOOK);
  esc.m_keyCode = WXK_ESCAPE;
  dlg->GetEventHandler()->ProcessEvent(esc);
  kextest::RunEventLoopFor(50);
  EXPECT_EQ(CRstListSearchDlg::Instance(), nullptr);
  view->Form()->GetEventHandler()->ProcessEvent(ctrlF);
  ASSERT_NE(CRstListSearchDlg::Instance(), nullptr);
  EXPECT_TRUE(CRstListSearchDlg::Instance()->m_case->GetValue());
  // Closing the last result document disables the text and the buttons.
  manager->CloseDocument(doc, true);
  EXPECT_FALSE(CRstListSearchDlg::Instance()->FindWindow(CRstListSearchDlg::IDC_TEXT)->IsEnabled());
  EXPECT_TRUE(CRstListSearchDlg::Instance()->m_case->IsEnabled());
}

TEST_F(RstEditViewTest, AddingResultsMergingAndPersonalInformation) {
  const auto from = kextest::SourceDir() / "collector/data/tests/data/aggregate";
  fs::copy_file(from / "a.kvd", Native("CheckOut/TMP_KVD/a.kvd"));
  fs::copy_file(from / "nouser.kvd", Native("CheckOut/TMP_KVD/nouser.kvd"));
  WriteFixture("other.rst");
  CRstView* view = OpenView(WriteFixture());
  ASSERT_NE(view, nullptr);
  // Cancelled: still sorted, counted and modified.
  view->m_chooseFiles = [](const std::wstring&, const std::wstring&, std::vector<std::string>&) { return false; };
  prompts.answers = {plat::IDNO};  // go on without a package list
  view->OnAddInspectionResults();
  EXPECT_EQ(prompts.texts.at(0),
            L"패키지 파일이 없습니다.\n패키지 파일이 없으면 패키징을 수행 할 수 없습니다.\n중지하시겠습니까?");
  EXPECT_EQ(doc->m_bDirty, 1);
  EXPECT_EQ(paneRefreshes, 1);
  // Two files: a.kvd moves in and is added; the corrupt one is moved, refused (No).
  std::wstring folderSeen;
  view->m_chooseFiles = [&](const std::wstring& f, const std::wstring& wildcard, std::vector<std::string>& paths) {
    folderSeen = f;
    EXPECT_EQ(wildcard, L"KVD 문서 (*.kvd)|*.kvd");
    paths = {Native("CheckOut/TMP_KVD/nouser.kvd").string(), Native("CheckOut/TMP_KVD/a.kvd").string()};
    return true;
  };
  prompts.answers = {plat::IDNO, plat::IDNO};
  view->OnAddInspectionResults();
  EXPECT_EQ(folderSeen, plat::FromUtf8(Native("CheckOut/TMP_KVD").string()));
  EXPECT_EQ(prompts.texts.back(), L"nouser.kvd 파일을 취합할 수 없습니다. 중지하시겠습니까?");
  EXPECT_FALSE(fs::exists(Native("CheckOut/TMP_KVD/a.kvd")));
  EXPECT_TRUE(fs::exists(Native("CheckOut/KVD/a.kvd")));
  EXPECT_EQ(File().m_pUserInfo->GetRowCount(), 4);
  EXPECT_EQ(File().m_pBaseInfo->GetCell(0, L"PC_COUNT"), L"4");
  auto companies = Column(File().m_pSwList.get(), L"COMPANY");
  EXPECT_TRUE(std::is_sorted(companies.begin(), companies.end(), [](const std::wstring& a, const std::wstring& b) {
    return rst::LowerText(a) < rst::LowerText(b);
  }));
  EXPECT_EQ(view->m_swList->GetItemCount(), File().m_pSwList->GetRowCount());

  // Merging: its own file is skipped without a message, the other adds its three PCs.
  const std::size_t asked = prompts.texts.size();
  view->m_chooseFiles = [&](const std::wstring&, const std::wstring& wildcard, std::vector<std::string>& paths) {
    EXPECT_EQ(wildcard, L"RST 문서 (*.rst)|*.rst");
    paths = {Native("CheckOut/RST/fixture.rst").string(), Native("CheckOut/RST/other.rst").string()};
    return true;
  };
  view->OnMergeRstFiles();
  EXPECT_EQ(prompts.texts.size(), asked);
  EXPECT_EQ(File().m_pUserInfo->GetRowCount(), 7);
  EXPECT_EQ(File().m_pBaseInfo->GetCell(0, L"PC_COUNT"), L"7");

  // Personal information: only IP ticked; saved.
  view->m_runModal = [](wxDialog& d) {
    auto& dlg = dynamic_cast<CDelPrivacyDlg&>(d);
    EXPECT_EQ(dlg.m_bIp + dlg.m_bGroupName + dlg.m_bPcName + dlg.m_bUserName, 0);
    static_cast<wxCheckBox*>(dlg.FindWindow(CDelPrivacyDlg::IDC_IP))->SetValue(true);
    dlg.OnOK();
    return true;
  };
  view->OnDeletePrivacy();
  for (const auto& ip : Column(File().m_pUserInfo.get(), L"PC_IP")) EXPECT_EQ(ip, L"-");
  EXPECT_EQ(File().m_pUserInfo->GetCell(0, L"PC_NAME"), L"PC-A");
  prompts.answers = {plat::IDYES};
  ASSERT_TRUE(doc->SaveRst(false));
  manager->CloseDocument(doc, true);
  CFileRST saved;
  ASSERT_TRUE(saved.Load(Path("CheckOut/RST/fixture.rst"), true));
  EXPECT_EQ(Column(saved.m_pUserInfo.get(), L"PC_IP"), std::vector<std::wstring>(7, L"-"));
}
