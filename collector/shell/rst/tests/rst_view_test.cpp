// The result document and view on a display: a fixture result file opened into both
// views, the lists' fills and selection rules, the in-place editors and their keys,
// saving, closing and the bad files. Message boxes and the save dialog are scripted.
// With KEX_SHOT_DIR set, the opened view is also captured into that folder.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <wx/uiaction.h>

#include "collector/data/tests/data_test_support.h"
#include "collector/shell/DataServices.h"
#include "collector/shell/rst/CorpDlg.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/RstView.h"
#include "collector/shell/testsupport/RstFrameTest.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"
#include "collector/shell/rst/tests/rst_test_baseinfo.h"

namespace fs = std::filesystem;
using datatest::Section;

namespace {

// Fills the company panel of a new document's view so that a save passes its checks.
void FillCompanyPanel(CRstDoc* doc) {
  auto* view = dynamic_cast<CRstView*>(doc->GetFirstView());
  CTable* base = doc->File()->GetTable(L"#BASEINFO");
  while (base->GetRowCount() > 0) base->DeleteRow(0);
  base->AddRowText(ValidBaseInfoRow(L"0"), L"\t");
  view->m_corpDlg->LoadFromRst(base);
}

// Programs (sorted by company at open): Alpha 10/3, Beta 3/2, Delta OS 5/"-",
// Eps "1,000"/4, Gamma 3/1; Zeta has no installation and is dropped. PC 3's kind is "x";
// PC 9 and program 77 are gone (orphan installations).
std::wstring FixtureText() {
  return Section(L"#HEADER", {L"Kestralux2019.20190415"}) +
         Section(L"#BASEINFO", {ValidBaseInfoRow(L"3")}) +
         Section(L"#USERINFO", {L"1\t영업부\tPC-A\t김철수\tcpu\tos\t0\t10.0.0.1\t-",
                                L"2\t개발부\tPC-B\t이영희\tcpu\tos\t1\t10.0.0.2\t-",
                                L"3\t총무부\tPC-C\t박민수\tcpu\tos\tx\t10.0.0.3\t-"}) +
         Section(L"#SWLIST", {L"1\t1\t100\tAlpha\tEditor\t1234567\t10\t-\t0\t-\t-\t-\t3",
                              L"3\t9\t102\tGamma\tTool\t-\t3\t-\t2\t-\t-\t-\t1",
                              L"2\t0\t101\tBeta\tViewer\t0\t3\t-\t1\t-\t-\t-\t2",
                              L"4\t1\t103\tDelta\tOS Pro\t-\t5\tOS\t상용\t-\t-\t-\t-",
                              L"5\t3\t104\tEps\tBig\t-\t1,000\t-\t7\t-\t-\t-\t4",
                              L"6\t2\t105\tZeta\tFont\t-\t0\t-\t3\t-\t-\t-\t0"}) +
         Section(L"#PCHISTORY", {L"1\t1\ta.exe\tC:\\a\t-\t-\t2026-01-01", L"2\t1\ta.exe\tC:\\b\t-\tSN\t2026-01-02",
                                 L"9\t1\ta.exe\tC:\\orphan\t-\t-\t-", L"3\t1\ta.exe\tC:\\c\t-\t-\t-",
                                 L"1\t4\tos.exe\tC:\\w\t-\t-\t-", L"1\t77\tgone.exe\t-\t-\t-\t-",
                                 L"2\t2\tv.exe\t-\t-\t-\t-"});
}

class RstViewTest : public collectortest::RstFrameTest {
 protected:
  void SetUp() override {
    RstFrameTest::SetUp();
    RstHost& host = GetRstHost();
    host.refreshFilePanes = [this] { ++paneRefreshes; };
    host.enableSearchControls = [this](bool on) { searchEnabled = on; };
    host.askSavePath = [this](const std::wstring& folder, const std::wstring& name, const std::wstring& title,
                              std::wstring& path) {
      offered.push_back(folder + L"|" + name + L"|" + title);
      if (saveAs.empty()) return false;
      path = saveAs;
      return true;
    };
  }

  std::string WriteFixture(const std::string& name = "fixture.rst") {
    Write("CheckOut/RST/" + name, FixtureText());
    return Native("CheckOut/RST/" + name).string();
  }
  CRstDoc* Open(const std::string& native) {
    return dynamic_cast<CRstDoc*>(manager->CreateDocument(wxString::FromUTF8(native), wxDOC_SILENT));
  }
  static CRstView* ViewOf(CRstDoc* doc) { return doc ? doc->View() : nullptr; }
  static std::vector<std::wstring> RowCells(CRstListBase* list, long row) {
    std::vector<std::wstring> cells;
    for (int c = 0; c < list->GetColumnCount(); ++c) cells.push_back(list->CellTextAt(row, c));
    return cells;
  }
  static std::vector<std::wstring> Headers(wxListCtrl* list) {
    std::vector<std::wstring> out;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
      wxListItem item;
      item.SetMask(wxLIST_MASK_TEXT);
      list->GetColumn(c, item);
      out.push_back(item.GetText().ToStdWstring());
    }
    return out;
  }
  static void Key(wxWindow* w, int code) {
    wxKeyEvent e(wxEVT_KEY_DOWN);
    e.m_keyCode = code;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
  }
  // A real click (through the X server) at a point of a window, once the pointer is
  // there; the window under it becomes the active one.
  static void ClickAt(wxWindow* w, wxPoint at) {
    wxUIActionSimulator sim;
    const wxPoint screen = w->ClientToScreen(at);
    sim.MouseMove(screen);
    kextest::RunEventLoopUntil([&] { return wxGetMousePosition() == screen; }, 2000);
    kextest::RunEventLoopFor(50);
    sim.MouseClick();
    kextest::RunEventLoopFor(200);
  }
  // Clicks the row (which makes the window the active one and gives the list the
  // focus), then opens the editor of a cell as a double click there does: the editor has
  // the real focus.
  static bool OpenAndFocusEditor(CRstListBase* list, long row, int column) {
    wxRect r;
    if (!list->GetSubItemRect(row, 1, r)) return false;
    ClickAt(list, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
    if (!list->OpenEditor(static_cast<int>(row), column)) return false;
    return kextest::RunEventLoopUntil([&] { return list->Editor()->HasFocus(); }, 3000);
  }

  int paneRefreshes = 0;
  bool searchEnabled = false;
  std::wstring saveAs;  // the save dialog's answer (native); empty: cancelled
  std::vector<std::wstring> offered;
};

TEST_F(RstViewTest, OpensIntoThePerProgramViewWithItsCounts) {
  CRstDoc* doc = Open(WriteFixture());
  ASSERT_NE(doc, nullptr);
  CRstView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(doc->m_bDirty, 0);
  EXPECT_EQ(OpenRstDocumentCount(), 1);
  EXPECT_TRUE(searchEnabled);
  EXPECT_EQ(Headers(view->m_swList), (std::vector<std::wstring>{L"순번", L"구분", L"유형", L"저작권사", L"프로그램명",
                                                               L"설치수량", L"정품수량", L"복제수량", L"복제율(%)",
                                                               L"점검단계"}));
  EXPECT_FALSE(view->m_pcList->IsShown());
  ASSERT_EQ(view->m_swList->GetItemCount(), 5);
  EXPECT_EQ(view->m_swList->GetItemCount(), static_cast<int>(view->m_swList->wxListCtrl::GetItemCount()));
  // Sorted by company; the program never installed is gone from the table too.
  EXPECT_EQ(RowCells(view->m_swList, 0), (std::vector<std::wstring>{L"001", L"1", L"상용", L"Alpha", L"Editor",
                                                                   L"10", L"3", L"7", L"70", L"1단계"}));
  EXPECT_EQ(RowCells(view->m_swList, 1)[8], L"33.3");
  EXPECT_EQ(RowCells(view->m_swList, 2), (std::vector<std::wstring>{L"003", L"1", L"상용", L"Delta", L"OS Pro", L"5",
                                                                   L"-", L"6", L"120", L"1단계"}));
  EXPECT_EQ(RowCells(view->m_swList, 3)[8], L"500");  // "1,000" installed reads -1
  EXPECT_EQ(RowCells(view->m_swList, 4)[8], L"66.7");
  EXPECT_EQ(view->m_swList->CellTextAt(0, 11), L"1,234,567");
  EXPECT_EQ(doc->File()->m_pSwList->GetRowCount(), 5);
  // A request beyond the rows (as during a refill) gives an empty text.
  EXPECT_EQ(view->m_swList->CellTextAt(99, 0), L"");
  EXPECT_EQ(view->m_swList->CellTextAt(-1, 0), L"");

  // 설치내역: the lower list shows the installations of the single selected program.
  Select(view->m_swList, {0});
  view->OnInstallList();
  ASSERT_TRUE(view->m_pcList->IsShown());
  ASSERT_EQ(view->m_pcList->GetItemCount(), 3);  // the orphan installation is left out
  EXPECT_EQ(RowCells(view->m_pcList, 0), (std::vector<std::wstring>{L"001", L"영업부", L"김철수", L"PC-A", L"10.0.0.1",
                                                                   L"a.exe", L"C:\\a", L"2026-01-01", L"-", L"브랜드",
                                                                   L"0"}));
  EXPECT_EQ(view->m_pcList->CellTextAt(2, 9), L"-");  // kind "x"
  // Two programs selected: empty; one: filled again (selection events).
  view->m_swList->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
  EXPECT_EQ(view->m_pcList->GetItemCount(), 0);
  Select(view->m_swList, {});
  view->m_swList->SetItemState(2, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  ASSERT_EQ(view->m_pcList->GetItemCount(), 1);
  EXPECT_EQ(view->m_pcList->CellTextAt(0, 5), L"os.exe");
  // Refilling the program list alone keeps the lower list; the full refill empties it.
  view->RefreshMainList(nullptr, 0);
  EXPECT_EQ(view->m_pcList->GetItemCount(), 1);
  view->RefreshMainList(nullptr, -1);
  EXPECT_EQ(view->m_pcList->GetItemCount(), 0);
  // Hidden lower list: nothing is filled.
  view->OnInstallList();
  Select(view->m_swList, {0});
  EXPECT_EQ(view->m_pcList->GetItemCount(), 0);
  // Selection by the caller: a negative entry selects every row.
  std::vector<int> all{-1};
  view->RefreshMainList(&all, -1);
  EXPECT_EQ(view->m_swList->SelectedRows().size(), 5u);

  if (const char* dir = std::getenv("KEX_SHOT_DIR")) {
    view->OnInstallList();
    Select(view->m_swList, {0});
    view->m_swList->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    kextest::RunEventLoopFor(400);
    wxExecute(wxString(L"import -window root ") + wxString::FromUTF8(dir) + wxString(L"/rst-view.png"), wxEXEC_SYNC);
    view->m_swList->OpenEditor(1, 6);
    kextest::RunEventLoopFor(300);
    wxExecute(wxString(L"import -window root ") + wxString::FromUTF8(dir) + wxString(L"/rst-edit.png"), wxEXEC_SYNC);
    view->m_swList->Editor()->Close();
  }
}

TEST_F(RstViewTest, PerPcViewAndBackWithTheirColumns) {
  CRstView* view = ViewOf(Open(WriteFixture()));
  ASSERT_NE(view, nullptr);
  view->Control(rstid::IDC_VIEW_BY_PC)->GetEventHandler();
  static_cast<wxRadioButton*>(view->Control(rstid::IDC_VIEW_BY_PC))->SetValue(true);
  view->OnViewByPc();
  EXPECT_EQ(view->m_pMainList, view->m_pcList);
  EXPECT_TRUE(view->m_swList->IsShown());  // the switch shows both lists
  EXPECT_EQ(Headers(view->m_pcList),
            (std::vector<std::wstring>{L"순번", L"회사(부서)명", L"사용자명", L"컴퓨터명", L"IP", L"PC종류"}));
  EXPECT_EQ(Headers(view->m_swList), (std::vector<std::wstring>{L"순번", L"구분", L"유형", L"저작권사", L"프로그램명",
                                                               L"실행파일명", L"파일경로", L"설치일", L"제품시리얼"}));
  ASSERT_EQ(view->m_pcList->GetItemCount(), 3);
  EXPECT_EQ(RowCells(view->m_pcList, 0),
            (std::vector<std::wstring>{L"001", L"영업부", L"김철수", L"PC-A", L"10.0.0.1", L"브랜드"}));
  EXPECT_EQ(view->m_pcList->CellTextAt(2, 5), L"조립");  // kind "x" here, "-" in the installation list
  EXPECT_EQ(view->m_swList->GetItemCount(), 0);
  Select(view->m_pcList, {0});
  ASSERT_EQ(view->m_swList->GetItemCount(), 2);  // the program that is gone is left out
  EXPECT_EQ(RowCells(view->m_swList, 1), (std::vector<std::wstring>{L"002", L"1", L"상용", L"Delta", L"OS Pro",
                                                                   L"os.exe", L"C:\\w", L"-", L"-"}));
  EXPECT_EQ(view->m_swList->CellTextAt(1, 9), L"OS");
  EXPECT_EQ(view->m_swList->m_bEditable, 0);

  static_cast<wxRadioButton*>(view->Control(rstid::IDC_VIEW_BY_SW))->SetValue(true);
  view->OnViewBySw();
  EXPECT_EQ(view->m_pMainList, view->m_swList);
  EXPECT_EQ(view->m_swList->GetColumnCount(), 10);
  EXPECT_EQ(view->m_pcList->GetColumnCount(), 11);
  wxListItem rate;
  rate.SetMask(wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
  view->m_swList->GetColumn(8, rate);
  EXPECT_EQ(rate.GetAlign(), wxLIST_FORMAT_RIGHT);
  EXPECT_EQ(view->m_swList->GetItemCount(), 5);
  EXPECT_EQ(view->m_swList->m_bEditable, 1);
}

TEST_F(RstViewTest, LayoutTogglesAndPopups) {
  CRstView* view = ViewOf(Open(WriteFixture()));
  ASSERT_NE(view, nullptr);
  auto expectLayout = [&] {
    const wxSize client = view->Form()->GetClientSize();
    const wxRect p = view->m_corpDlg->GetRect();
    rst::ListLayout l = rst::ComputeListLayout(client.x, client.y, {p.x, p.y, p.GetRight() + 1, p.GetBottom() + 1},
                                               view->m_bCorpVisible != 0, view->m_bDetailVisible != 0);
    const wxRect upper = view->m_pMainList->GetRect();
    EXPECT_EQ(upper.y, l.upper.top);
    EXPECT_EQ(upper.GetBottom() + 1, l.upper.bottom);
    if (view->m_bDetailVisible) {
      EXPECT_EQ(view->m_pDetailList->GetRect().y, l.lower.top);
    }
  };
  expectLayout();
  view->OnCorpInfo();
  EXPECT_FALSE(view->m_corpDlg->IsShown());
  expectLayout();
  view->OnInstallList();
  expectLayout();
  // Saving shows the hidden panel again before storing it.
  EXPECT_TRUE(view->StoreBaseInfo());
  EXPECT_TRUE(view->m_corpDlg->IsShown());
  expectLayout();

  // The popup follows the control under the mouse, not the mode.
  auto has = [](wxMenu* m, int id) { return m->FindItem(id) != nullptr; };
  std::unique_ptr<wxMenu> sw(view->BuildContextMenu(view->m_swList->RowsWindow()));
  EXPECT_TRUE(has(sw.get(), rstid::ID_RST_DELETE_SW));
  EXPECT_TRUE(has(sw.get(), rstid::ID_RST_DIRECT_INPUT));
  EXPECT_FALSE(has(sw.get(), rstid::ID_RST_ADD_PC));
  std::unique_ptr<wxMenu> pc(view->BuildContextMenu(view->m_pcList));
  EXPECT_TRUE(has(pc.get(), rstid::ID_RST_EDIT_INSTALL));
  EXPECT_FALSE(has(pc.get(), rstid::ID_RST_DELETE_SW));
  std::unique_ptr<wxMenu> corp(view->BuildContextMenu(view->m_corpDlg));
  EXPECT_EQ(corp->GetMenuItemCount(), 5u);
  // The export button is always offered; so are the toggles.
  EXPECT_TRUE(view->Control(rstid::IDC_EXPORT_EXCEL)->IsEnabled());
  EXPECT_TRUE(view->Control(rstid::IDC_ADD_RESULTS)->IsEnabled());
  EXPECT_TRUE(view->Control(rstid::IDC_CORP_INFO)->IsEnabled());
  view->Form()->UpdateWindowUI();
  sw->UpdateUI(view->Form());
  EXPECT_FALSE(sw->IsEnabled(rstid::ID_RST_DELETE_SW));
  EXPECT_TRUE(sw->IsEnabled(rstid::IDC_CORP_INFO));

  // Ctrl+A selects every row of the upper list.
  view->SelectAllMainRows();
  EXPECT_EQ(view->m_swList->SelectedRows().size(), 5u);
}

TEST_F(RstViewTest, CountEditorKeysAndCommits) {
  CRstDoc* doc = Open(WriteFixture());
  CRstView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  CRstListCtrl* list = view->m_swList;
  // Only 정품수량 of the program list in the per-program view opens an editor.
  EXPECT_FALSE(list->OpenEditor(0, 5));
  EXPECT_FALSE(view->m_pcList->OpenEditor(0, 2));
  ASSERT_TRUE(list->OpenEditor(0, 6));
  CEditInList* editor = list->Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->IsShown());
  EXPECT_EQ(editor->GetValue(), wxString(L"3"));

  // 12 on 10 installed: cut, said, and the row shows 10 / 0 / 0.
  editor->ChangeValue(wxString(L"12"));
  Key(editor, WXK_RETURN);
  EXPECT_FALSE(editor->IsShown());
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], rst::kCutToInstalledText);
  EXPECT_EQ(RowCells(list, 0)[6], L"10");
  EXPECT_EQ(RowCells(list, 0)[7], L"0");
  EXPECT_EQ(RowCells(list, 0)[8], L"0");
  EXPECT_EQ(doc->File()->m_pSwList->GetCell(0, L"RIGHT_CNT"), L"10");
  EXPECT_EQ(doc->m_bDirty, 1);

  // Empty: the message, and the editor stays on its cell.
  doc->m_bDirty = 0;
  list->OpenEditor(1, 6);
  editor->ChangeValue(wxString(L"  "));
  Key(editor, WXK_RETURN);
  EXPECT_EQ(prompts.texts.back(), rst::kEnterCountText);
  EXPECT_TRUE(editor->IsShown());
  EXPECT_EQ(editor->m_nRow, 1);
  // Esc writes nothing.
  editor->ChangeValue(wxString(L"1"));
  Key(editor, WXK_ESCAPE);
  EXPECT_FALSE(editor->IsShown());
  EXPECT_EQ(RowCells(list, 1)[6], L"2");
  EXPECT_EQ(doc->m_bDirty, 0);

  // Down commits and moves, with the next count selected; on the last row it stays.
  list->OpenEditor(3, 6);
  editor->ChangeValue(wxString(L"1a"));  // pasted: reads -1
  Key(editor, WXK_DOWN);
  EXPECT_EQ(RowCells(list, 3)[6], L"-1");
  EXPECT_EQ(editor->m_nRow, 4);
  EXPECT_TRUE(list->GetItemState(4, wxLIST_STATE_SELECTED));
  EXPECT_FALSE(list->GetItemState(3, wxLIST_STATE_SELECTED));
  long from = 0, to = 0;
  editor->GetSelection(&from, &to);
  EXPECT_EQ(to - from, 1);  // "1" selected
  editor->ChangeValue(wxString(L"2"));
  Key(editor, WXK_DOWN);
  EXPECT_EQ(editor->m_nRow, 4);
  EXPECT_EQ(RowCells(list, 4)[6], L"1");  // not committed: nowhere to move
  Key(editor, WXK_UP);
  EXPECT_EQ(editor->m_nRow, 3);
  EXPECT_EQ(RowCells(list, 4)[6], L"2");
  EXPECT_EQ(RowCells(list, 4)[7], L"1");

  // Typed letters are refused by the count editor.
  for (const auto& [ch, refused] : {std::pair<int, bool>{'x', true}, {'5', false}, {WXK_BACK, false}}) {
    wxKeyEvent typed(wxEVT_CHAR);
    typed.m_keyCode = ch;
    typed.m_uniChar = static_cast<wxChar>(ch);
    EXPECT_EQ(editor->GetEventHandler()->ProcessEvent(typed), refused) << ch;
  }
  Key(editor, WXK_ESCAPE);

  // The grey edit column only while the list is editable.
  EXPECT_NE(list->OnGetItemColumnAttr(0, 6), nullptr);
  EXPECT_EQ(list->OnGetItemColumnAttr(0, 5), nullptr);
  list->m_bEditable = 0;
  EXPECT_EQ(list->OnGetItemColumnAttr(0, 6), nullptr);
  list->m_bEditable = 1;
}

TEST_F(RstViewTest, FocusLossCommitsACountButDropsAName) {
  CRstDoc* doc = Open(WriteFixture());
  CRstView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  CRstListCtrl* list = view->m_swList;
  // The focus moves by real clicks: into the editor (which also makes the window the
  // active one), then onto another row of the list.
  auto clickRow = [&](CRstListBase* l, long row) {
    wxRect r;
    ASSERT_TRUE(l->GetSubItemRect(row, 1, r));
    ClickAt(l, r.GetPosition() + wxPoint(r.width / 2, r.height / 2));
  };
  ASSERT_TRUE(OpenAndFocusEditor(list, 1, 6));
  list->Editor()->ChangeValue(wxString(L"1"));
  ASSERT_NO_FATAL_FAILURE(clickRow(list, 3));
  kextest::RunEventLoopUntil([&] { return !list->Editor()->IsShown(); }, 2000);
  EXPECT_EQ(RowCells(list, 1)[6], L"1");
  EXPECT_EQ(doc->m_bDirty, 1);

  static_cast<wxRadioButton*>(view->Control(rstid::IDC_VIEW_BY_PC))->SetValue(true);
  view->OnViewByPc();
  CRstListComCtrl* pcs = view->m_pcList;
  kextest::RunEventLoopFor(100);
  EXPECT_FALSE(view->m_swList->OpenEditor(0, 6));  // no count editor in the per-PC view
  ASSERT_TRUE(OpenAndFocusEditor(pcs, 0, 2));
  pcs->Editor()->ChangeValue(wxString(L"새이름"));
  ASSERT_NO_FATAL_FAILURE(clickRow(pcs, 2));
  kextest::RunEventLoopUntil([&] { return !pcs->Editor()->IsShown(); }, 2000);
  EXPECT_EQ(RowCells(pcs, 0)[2], L"김철수");
  // Enter stores it, a pasted TAB as a blank.
  pcs->OpenEditor(0, 2);
  pcs->Editor()->ChangeValue(wxString(L" 새\t이름 "));
  Key(pcs->Editor(), WXK_RETURN);
  EXPECT_EQ(RowCells(pcs, 0)[2], L"새 이름");
  EXPECT_EQ(doc->File()->m_pUserInfo->GetCell(0, L"USER_NAME"), L"새 이름");
}

// Typed and clicked through the X server: an editor left open commits before the
// command that follows, whether that is a click on 저장 (which takes no focus) or the
// frame closing with 예 to its question.
TEST_F(RstViewTest, WhatAnOpenEditorHoldsIsInTheFileTheNextCommandWrites) {
  const std::string path = WriteFixture();
  wxUIActionSimulator sim;
  auto centre = [](wxWindow* w) { return wxPoint(w->GetClientSize().x / 2, w->GetClientSize().y / 2); };
  // Types into the editor of a cell (opened as a double click opens it).
  auto typeInto = [&](CRstListBase* list, long row, int column, const char* text) {
    ASSERT_TRUE(OpenAndFocusEditor(list, row, column));
    sim.Text(text);
    ASSERT_TRUE(kextest::RunEventLoopUntil(
        [&] { return list->Editor()->GetValue() == wxString::FromUTF8(text); }, 3000));
  };
  auto reopen = [&](CRstDoc* doc) {
    if (doc) EXPECT_TRUE(manager->CloseDocument(doc));
    kextest::RunEventLoopFor(100);
    CRstView* view = ViewOf(Open(path));
    if (view) view->GetFrame()->Raise();
    kextest::RunEventLoopFor(300);
    return view;
  };

  // A count, then 저장 clicked: saved with it, the document clean.
  CRstView* view = reopen(nullptr);
  ASSERT_NE(view, nullptr);
  ASSERT_NO_FATAL_FAILURE(typeInto(view->m_swList, 0, 6, "4"));
  prompts.answers = {plat::IDYES};
  ClickAt(view->Control(rstid::IDC_SAVE), centre(view->Control(rstid::IDC_SAVE)));
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return view->Doc()->m_bDirty == 0; }, 3000));
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{kRstLicenceQuestion});
  view = reopen(view->Doc());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(RowCells(view->m_swList, 0)[6], L"4");

  // In the per-PC view, a user name, then 저장 clicked.
  ClickAt(view->Control(rstid::IDC_VIEW_BY_PC), wxPoint(8, 8));
  ASSERT_EQ(view->ViewMode(), 1);
  kextest::RunEventLoopFor(200);
  ASSERT_NO_FATAL_FAILURE(typeInto(view->m_pcList, 1, 2, "Kim"));
  prompts.texts.clear();
  prompts.answers = {plat::IDYES};
  ClickAt(view->Control(rstid::IDC_SAVE), centre(view->Control(rstid::IDC_SAVE)));
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return view->Doc()->m_bDirty == 0; }, 3000));
  EXPECT_EQ(view->Doc()->File()->m_pUserInfo->GetCell(1, L"USER_NAME"), L"Kim");

  // A count above the installed one, then the frame closed: cut, said, asked, saved.
  view = reopen(view->Doc());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Doc()->File()->m_pUserInfo->GetCell(1, L"USER_NAME"), L"Kim");
  ASSERT_NO_FATAL_FAILURE(typeInto(view->m_swList, 0, 6, "12"));
  prompts.texts.clear();
  prompts.answers = {plat::IDOK, plat::IDYES, plat::IDYES};
  view->GetFrame()->Close();
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return manager->GetDocuments().IsEmpty(); }, 3000));
  ASSERT_EQ(prompts.texts.size(), 3u);
  EXPECT_EQ(prompts.texts[0], rst::kCutToInstalledText);
  EXPECT_NE(prompts.texts[1].find(L"변경된 내용이 있습니다."), std::wstring::npos);
  EXPECT_EQ(prompts.texts[2], kRstLicenceQuestion);
  view = reopen(nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(RowCells(view->m_swList, 0)[6], L"10");
  EXPECT_EQ(RowCells(view->m_swList, 0)[7], L"0");
}

// 10,000 pasted characters with every control character, confirmed with Enter in
// each editor: the count reads -1 and is stored so, the name is stored without TAB, CR
// or LF, and the saved file reads back with its rows whole.
TEST_F(RstViewTest, APastedTextWithControlCharactersStaysInItsCell) {
  const std::string path = WriteFixture();
  CRstDoc* doc = Open(path);
  CRstView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  view->GetFrame()->Raise();
  std::wstring junk;
  for (int i = 0; junk.size() < 10000; ++i) {
    junk += static_cast<wchar_t>(i % 32 == 0 ? 0x7F : i % 32);
    junk += i % 2 ? L"이" : L"7";
  }
  junk.resize(10000);
  wxUIActionSimulator sim;
  auto paste = [&](CRstListBase* list, long row, int column) {
    ASSERT_TRUE(list->OpenEditor(static_cast<int>(row), column));
    ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return list->Editor()->HasFocus(); }, 2000));
    // Inserted at the caret as a paste inserts it, then Enter typed.
    list->Editor()->WriteText(wxString(junk));
    ASSERT_GT(list->Editor()->GetValue().length(), 1000u);
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return !list->Editor()->IsShown(); }, 2000));
  };
  ASSERT_NO_FATAL_FAILURE(paste(view->m_swList, 1, 6));
  EXPECT_EQ(doc->File()->m_pSwList->GetCell(1, L"RIGHT_CNT"), L"-1");
  static_cast<wxRadioButton*>(view->Control(rstid::IDC_VIEW_BY_PC))->SetValue(true);
  view->OnViewByPc();
  ASSERT_NO_FATAL_FAILURE(paste(view->m_pcList, 0, 2));
  const std::wstring name = doc->File()->m_pUserInfo->GetCell(0, L"USER_NAME");
  EXPECT_GT(name.size(), 1000u);
  EXPECT_EQ(name.find_first_of(L"\t\r\n"), std::wstring::npos);
  EXPECT_EQ(view->m_pcList->CellTextAt(0, 2), name);

  prompts.answers = {plat::IDYES};
  ASSERT_TRUE(doc->Save());
  EXPECT_TRUE(manager->CloseDocument(doc));
  CFileRST again;
  ASSERT_TRUE(again.Load(plat::ToWindowsPath(path), true));
  EXPECT_EQ(again.m_pUserInfo->GetRowCount(), 3);
  EXPECT_EQ(again.m_pSwList->GetRowCount(), 5);
  EXPECT_EQ(again.m_pUserInfo->GetCell(1, L"USER_NAME"), L"이영희");
}

TEST_F(RstViewTest, NewDocumentFirstSaveReopensFromTheFile) {
  CRstDoc* doc = dynamic_cast<CRstDoc*>(manager->CreateDocument(wxString(), wxDOC_NEW));
  ASSERT_NE(doc, nullptr);
  // Its window is named as a new document of its kind, in Korean.
  const wxString title = doc->View()->GetFrame()->GetLabel();
  EXPECT_TRUE(title.StartsWith(wxString(L"새 RST 문서"))) << title.utf8_string();
  EXPECT_EQ(title, doc->GetTitle());
  FillCompanyPanel(doc);
  EXPECT_EQ(doc->m_bDirty, 1);
  EXPECT_EQ(doc->File()->m_pHeader->GetCell(0, L"KestraluxVer"), kRstVersionText);
  wxUpdateUIEvent save(wxID_SAVE), print(wxID_PRINT);
  doc->ProcessEvent(save);
  doc->ProcessEvent(print);
  EXPECT_TRUE(save.GetEnabled());
  EXPECT_FALSE(print.GetEnabled());

  // No to the licence question writes nothing.
  prompts.answers = {plat::IDNO};
  EXPECT_FALSE(doc->Save());
  EXPECT_TRUE(offered.empty());
  // Cancelled dialog: still unsaved.
  prompts.answers = {plat::IDYES};
  EXPECT_FALSE(doc->Save());
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], plat::FromUtf8(Native("CheckOut/RST").string()) + L"|테스트㈜_" + GetTimeStamp(false) +
                            L".rst|다른이름 저장");
  // Saved: clean at once, then replaced by the document read from the file.
  saveAs = plat::FromUtf8(Native("CheckOut/RST/new").string());
  prompts.answers = {plat::IDYES};
  EXPECT_TRUE(doc->Save());
  EXPECT_EQ(doc->m_bDirty, 0);
  EXPECT_EQ(paneRefreshes, 1);
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] {
    wxList docs = manager->GetDocuments();
    return docs.GetCount() == 1 && docs.GetFirst()->GetData() != doc;
  }, 3000));
  auto* reopened = static_cast<CRstDoc*>(manager->GetDocuments().GetFirst()->GetData());
  EXPECT_EQ(reopened->GetFilename(), wxString::FromUTF8(Native("CheckOut/RST/new.rst").string()));
  EXPECT_EQ(reopened->m_bDirty, 0);
  EXPECT_FALSE(reopened->File()->m_strFileName.empty());
  EXPECT_EQ(OpenRstDocumentCount(), 1);
  // A clean document closes without a question.
  const std::size_t asked = prompts.texts.size();
  EXPECT_TRUE(manager->CloseDocument(reopened));
  EXPECT_EQ(prompts.texts.size(), asked);
  EXPECT_EQ(OpenRstDocumentCount(), 0);
  EXPECT_FALSE(searchEnabled);
}

TEST_F(RstViewTest, ClosingAModifiedNewDocumentWithYesSavesAndClosesOnce) {
  CRstDoc* doc = dynamic_cast<CRstDoc*>(manager->CreateDocument(wxString(), wxDOC_NEW));
  ASSERT_NE(doc, nullptr);
  FillCompanyPanel(doc);
  // Yes, then a cancelled dialog: the document stays open.
  prompts.answers = {plat::IDYES, plat::IDYES};
  EXPECT_FALSE(manager->CloseDocument(doc));
  EXPECT_EQ(manager->GetDocuments().GetCount(), 1u);
  EXPECT_EQ(OpenRstDocumentCount(), 1);
  // Yes with a name: written once, closed once, nothing reopened.
  saveAs = plat::FromUtf8(Native("CheckOut/RST/closed.rst").string());
  prompts.answers = {plat::IDYES, plat::IDYES};
  EXPECT_TRUE(manager->CloseDocument(doc));
  kextest::RunEventLoopFor(100);
  EXPECT_TRUE(manager->GetDocuments().IsEmpty());
  EXPECT_EQ(OpenRstDocumentCount(), 0);
  EXPECT_TRUE(fs::exists(Native("CheckOut/RST/closed.rst")));
  EXPECT_EQ(offered.size(), 2u);
}

TEST_F(RstViewTest, SavingInPlaceAndAFailedSaveKeepingTheOldFile) {
  const std::string path = WriteFixture();
  CRstDoc* doc = Open(path);
  CRstView* view = ViewOf(doc);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->m_swList->OpenEditor(0, 6));
  view->m_swList->Editor()->ChangeValue(wxString(L"4"));
  Key(view->m_swList->Editor(), WXK_RETURN);
  ASSERT_EQ(doc->m_bDirty, 1);
  const auto before = kextest::ReadFileBytes(path);
  {
    datatest::FileSizeLimit limit(64);
    prompts.answers = {plat::IDYES};
    EXPECT_FALSE(doc->Save());
  }
  EXPECT_EQ(prompts.texts.back(), std::wstring(kRstSaveFailedText) + L"\n\n파일 경로: " + plat::FromUtf8(path) +
                                      L"\n\n오류 내용: 디스크 공간이 부족합니다.");
  EXPECT_EQ(doc->m_bDirty, 1);
  EXPECT_EQ(kextest::ReadFileBytes(path), before);
  // Saved in place, no dialog, the count kept after a reopen.
  prompts.answers = {plat::IDYES};
  EXPECT_TRUE(doc->Save());
  EXPECT_TRUE(offered.empty());
  EXPECT_EQ(doc->m_bDirty, 0);
  EXPECT_TRUE(manager->CloseDocument(doc));
  CRstView* again = ViewOf(Open(path));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(RowCells(again->m_swList, 0)[6], L"4");
  EXPECT_EQ(RowCells(again->m_swList, 0)[7], L"6");
  EXPECT_EQ(RowCells(again->m_swList, 0)[8], L"60");
}

TEST_F(RstViewTest, SaveAsAsksNoLicenceQuestionAndReopensFromTheNewFile) {
  CRstDoc* doc = Open(WriteFixture());
  ASSERT_NE(doc, nullptr);
  saveAs = plat::FromUtf8(Native("CheckOut/RST/copy.rst").string());
  EXPECT_TRUE(doc->SaveAs());
  EXPECT_TRUE(prompts.texts.empty());
  ASSERT_EQ(offered.size(), 1u);
  // 테스트㈜_yyyymmdd_hhmmss.rst
  const std::wstring proposal = plat::SplitW(offered[0], L"|")[1];
  EXPECT_TRUE(plat::StartsWith(proposal, L"테스트㈜_" + GetTimeStamp(false) + L"_")) << plat::ToUtf8(proposal);
  EXPECT_EQ(proposal.size(), std::wstring(L"테스트㈜_").size() + 15 + 4);
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] {
    wxList docs = manager->GetDocuments();
    return docs.GetCount() == 1 && docs.GetFirst()->GetData() != doc;
  }, 3000));
  auto* reopened = static_cast<CRstDoc*>(manager->GetDocuments().GetFirst()->GetData());
  EXPECT_EQ(reopened->GetFilename(), wxString(saveAs));
  EXPECT_EQ(reopened->View()->m_swList->GetItemCount(), 5);
}

TEST_F(RstViewTest, AClickBesideTheRowsEmptiesTheLowerList) {
  CRstView* view = ViewOf(Open(WriteFixture()));
  ASSERT_NE(view, nullptr);
  view->OnInstallList();
  Select(view->m_swList, {0});
  ASSERT_EQ(view->m_pcList->GetItemCount(), 3);
  wxWindow* rows = view->m_swList->RowsWindow();
  wxMouseEvent click(wxEVT_LEFT_DOWN);
  click.SetPosition(wxPoint(20, rows->GetClientSize().y - 5));  // below the five rows
  click.SetEventObject(rows);
  rows->GetEventHandler()->ProcessEvent(click);
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return view->m_pcList->GetItemCount() == 0; }, 2000));
}

TEST_F(RstViewTest, DoubleClickOpensTheEditorOnlyOverTheEditableCell) {
  CRstView* view = ViewOf(Open(WriteFixture()));
  ASSERT_NE(view, nullptr);
  CRstListCtrl* list = view->m_swList;
  kextest::RunEventLoopFor(100);
  auto doubleClick = [&](long row, int column) {
    wxRect cell;
    ASSERT_TRUE(list->GetSubItemRect(row, column, cell));
    wxMouseEvent e(wxEVT_LEFT_DCLICK);
    e.SetPosition(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2) - list->RowsWindow()->GetPosition());
    e.SetEventObject(list->RowsWindow());
    list->RowsWindow()->GetEventHandler()->ProcessEvent(e);
  };
  doubleClick(1, 5);
  EXPECT_EQ(list->Editor(), nullptr);
  doubleClick(1, 6);
  ASSERT_NE(list->Editor(), nullptr);
  EXPECT_TRUE(list->Editor()->IsShown());
  EXPECT_EQ(list->Editor()->m_nRow, 1);
  EXPECT_EQ(list->Editor()->m_nColumn, 6);
  wxRect cell;
  list->GetSubItemRect(1, 6, cell, wxLIST_RECT_LABEL);
  EXPECT_EQ(list->Editor()->GetRect(), cell);
}

TEST_F(RstViewTest, SearchControlsFollowTheOpenResultDocuments) {
  CRstDoc* first = Open(WriteFixture("a.rst"));
  CRstDoc* second = Open(WriteFixture("b.rst"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(OpenRstDocumentCount(), 2);
  // Another kind of child in front disables them; a result document in front enables them.
  auto* other = new wxMDIChildFrame(frame, wxID_ANY, wxString(L"other"));
  other->Show();
  other->Activate();
  kextest::RunEventLoopFor(100);
  EXPECT_FALSE(searchEnabled);
  second->View()->GetFrame()->Show();
  static_cast<wxMDIChildFrame*>(second->View()->GetFrame())->Activate();
  kextest::RunEventLoopFor(100);
  EXPECT_TRUE(searchEnabled);
  other->Destroy();
  EXPECT_TRUE(manager->CloseDocument(first));
  EXPECT_EQ(OpenRstDocumentCount(), 1);
  EXPECT_TRUE(searchEnabled);
  EXPECT_TRUE(manager->CloseDocument(second));
  EXPECT_EQ(OpenRstDocumentCount(), 0);
  EXPECT_FALSE(searchEnabled);
}

TEST_F(RstViewTest, BadFilesAreRefusedOrOpenWithWhatIsValid) {
  Write("CheckOut/RST/noise.rst", L"\x1234\x5678 random ... ");
  kextest::WriteFileBytes(Native("CheckOut/RST/bytes.rst"), ByteArray{0x00, 0xFF, 0x13, 0x37, 0x42});
  EXPECT_EQ(Open(Native("CheckOut/RST/bytes.rst").string()), nullptr);
  EXPECT_EQ(prompts.texts.back(), kRstLoadFailedText);
  EXPECT_EQ(OpenRstDocumentCount(), 0);
  // No "#BASEINFO": refused by the data layer, with the message.
  const std::wstring users = Section(L"#USERINFO", {L"1\tg\tpc\tu\tc\to\t0\tip\t-", L"2\tshort"});
  const std::wstring programs =
      Section(L"#SWLIST", {L"1\t1\t-\tA\tB\t-\tx\t-\t0\t-\t-\t-\t-", L"2\t1\t-\tC\tD\t-\t0\t-\t0\t-\t-\t-\t0"});
  const std::wstring history = Section(L"#PCHISTORY", {L"7\t1\ta\t-\t-\t-\t-"});
  Write("CheckOut/RST/nobase.rst", Section(L"#HEADER", {L"x"}) + users + programs + history);
  prompts.texts.clear();
  EXPECT_EQ(Open(Native("CheckOut/RST/nobase.rst").string()), nullptr);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts.back(), kRstLoadFailedText);
  // A row with the wrong cell count, counts that are not numbers, an orphan installation.
  Write("CheckOut/RST/odd.rst", Section(L"#HEADER", {L"x"}) + Section(L"#BASEINFO", {L"-"}) + users + programs +
                                    history);
  CRstDoc* doc = Open(Native("CheckOut/RST/odd.rst").string());
  ASSERT_NE(doc, nullptr);
  CRstView* view = ViewOf(doc);
  EXPECT_EQ(doc->File()->m_pUserInfo->GetRowCount(), 1);  // the short row is dropped
  ASSERT_EQ(view->m_swList->GetItemCount(), 1);
  EXPECT_EQ(RowCells(view->m_swList, 0)[7], L"0");  // "x" installed and "-" licensed: -1 - -1
  EXPECT_EQ(RowCells(view->m_swList, 0)[8], L"0");
  Select(view->m_swList, {0});
  view->OnInstallList();
  EXPECT_EQ(view->m_pcList->GetItemCount(), 0);  // its only installation is on a PC that is gone
  // The program list of the one PC is empty too.
  static_cast<wxRadioButton*>(view->Control(rstid::IDC_VIEW_BY_PC))->SetValue(true);
  view->OnViewByPc();
  Select(view->m_pcList, {0});
  EXPECT_EQ(view->m_swList->GetItemCount(), 0);
}

}  // namespace
