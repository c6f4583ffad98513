// Adding programs in the result view on a display: direct entry in both views (the
// command and its enabling), rows handed over by the check-list window, and check-list
// data dropped onto the lists. Dialogs and message boxes are scripted. With
// KEX_SHOT_DIR set, the program list with a program just typed in is captured there.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>

#include "collector/data/tests/data_test_support.h"
#include "collector/shell/DataServices.h"
#include "collector/shell/checklist/ChecklistDlg.h"
#include "collector/shell/checklist/PcSelectDlg.h"
#include "collector/shell/checklist/core/ChecklistPayload.h"
#include "collector/shell/lists/KexListCtrl.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/rst/RstTarget.h"
#include "collector/shell/rst/RstView.h"
#include "collector/shell/testsupport/RstFrameTest.h"
#include "platform/prompt.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;
using collectortest::ModalSteps;
using collectortest::Press;
using datatest::Section;

namespace {

// Programs, sorted at open: row 0 Alpha Editor (ID 1, PCs 1 and 2), row 1 Beta Viewer
// (ID 2, PC 2).
std::wstring FixtureText() {
  return Section(L"#HEADER", {L"Kestralux2019.20190415"}) +
         Section(L"#BASEINFO", {L"서울\t-\t1\t점검자\t2026-12-01\t2\t-\t-\t-\t테스트㈜\t-\t-\t-\t-\t-\t-\t-\t3\t-\t-\t-"}) +
         Section(L"#USERINFO", {L"1\t영업부\tPC-A\t김철수\tcpu\tos\t0\t10.0.0.1\t-",
                                L"2\t개발부\tPC-B\t이영희\tcpu\tos\t1\t10.0.0.2\t-",
                                L"3\t총무부\tPC-C\t박민수\tcpu\tos\t0\t10.0.0.3\t-"}) +
         Section(L"#SWLIST", {L"2\t1\t101\tBeta\tViewer\t0\t1\t-\t1\t-\t-\t-\t0",
                              L"1\t1\t100\tAlpha\tEditor\t1000\t2\t-\t0\t-\t-\t-\t1"}) +
         Section(L"#PCHISTORY", {L"1\t1\ta.exe\t-\t-\t-\t-", L"2\t1\ta.exe\t-\t-\t-\t-", L"2\t2\tb.exe\t-\t-\t-\t-"});
}

std::wstring CheckListText() {
  auto row = [](const wchar_t* id, const wchar_t* company, const wchar_t* product, const wchar_t* exe) {
    return std::wstring(id) + L"\tC\tP\t1.0\t" + exe + L"\t" + exe + L"\t" + company + L"\t" + product +
           L"\t500\t0\t1\tG\t1\t-\tnull\tNULL\tnull";
  };
  return Section(L"#HEADER", {L"20250314093000"}) +
         Section(L"#CHECKLIST", {row(L"100", L"Alpha", L"Editor", L"a.exe"), row(L"300", L"Gamma", L"Tool", L"g.exe")});
}

class RstAddTest : public collectortest::RstFrameTest {
 protected:
  void SetUp() override {
    RstFrameTest::SetUp();
    UseKeyFiles();
    Write("windowchecklist.dat", CheckListText());
    Write("CheckOut/RST/fixture.rst", FixtureText());
    doc = dynamic_cast<CRstDoc*>(
        manager->CreateDocument(wxString::FromUTF8(Native("CheckOut/RST/fixture.rst").string()), wxDOC_SILENT));
    ASSERT_NE(doc, nullptr);
    view = doc->View();
    ASSERT_NE(view, nullptr);
    view->m_askDirectEntry = [this](rst::DirectEntryTexts& t) {
      ++asked;
      t = typed;
      return true;
    };
    view->m_choosePcs = [this](std::vector<unsigned>& rows) {
      ++chosen;
      rows = pcs;
      return pcsOk;
    };
  }
  void PerPcView() {
    static_cast<wxRadioButton*>(view->Control(rstid::IDC_VIEW_BY_PC))->SetValue(true);
    view->OnViewByPc();
  }
  // The direct-entry command as the popup menu sends it, after asking for its state.
  bool RunDirectInput() {
    wxUpdateUIEvent u(rstid::ID_RST_DIRECT_INPUT);
    u.SetEventObject(view->Form());
    view->Form()->GetEventHandler()->ProcessEvent(u);
    if (!u.GetEnabled()) return false;
    wxCommandEvent e(wxEVT_MENU, rstid::ID_RST_DIRECT_INPUT);
    e.SetEventObject(view->Form());
    view->Form()->GetEventHandler()->ProcessEvent(e);
    return true;
  }
  CTable& Sw() { return *doc->File()->m_pSwList; }
  CTable& History() { return *doc->File()->m_pPcHistory; }

  CRstDoc* doc = nullptr;
  CRstView* view = nullptr;
  rst::DirectEntryTexts typed{L"Tiny", L"Tool", L"Tiny Tool", L"t.exe", L"1.0", L"tt.exe"};
  std::vector<unsigned> pcs;
  bool pcsOk = true;
  int asked = 0, chosen = 0;
};

TEST_F(RstAddTest, DirectEntryInThePerProgramView) {
  ASSERT_EQ(view->m_swList->GetItemCount(), 2);
  pcs = {0, 2};
  ASSERT_TRUE(RunDirectInput());
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(doc->m_bDirty, 1);
  EXPECT_EQ(Sw().GetRowText(2), L"3\t3\t0\tTiny\tTool\t0\t2\tTiny\t0\tTiny Tool\tt.exe\t1.0\t0");
  // Appended without a rebuild: the representative name shows, the item is selected and
  // carries its table row.
  CRstListCtrl* list = view->m_swList;
  ASSERT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(list->CellTextAt(2, 0), L"003");
  EXPECT_EQ(list->CellTextAt(2, 4), L"Tiny Tool");
  EXPECT_EQ(list->CellTextAt(2, 8), L"100");
  EXPECT_EQ(list->Row(2)->m_nRowData, 2);
  EXPECT_EQ(list->SelectedRows(), std::vector<long>{2});
  if (const char* dir = std::getenv("KEX_SHOT_DIR")) {
    kextest::RunEventLoopFor(400);
    wxExecute(wxString(L"import -window root ") + wxString::FromUTF8(dir) + wxString(L"/rst-direct-entry.png"),
              wxEXEC_SYNC);
  }
  // After a rebuild the row shows its program name.
  view->RefreshMainList(nullptr, -1);
  EXPECT_EQ(list->CellTextAt(2, 4), L"Tool");

  // The same company and program again, in other letters: said, the existing row selected.
  typed.company = L"BETA";
  typed.product = L"viewer";
  chosen = 0;
  ASSERT_TRUE(RunDirectInput());
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{L"viewer는 이미 존재합니다."});
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(Sw().GetRowCount(), 3);
  EXPECT_EQ(list->SelectedRows(), std::vector<long>{1});

  // Cancelling the target-PC dialog adds nothing.
  typed.company = L"New";
  pcsOk = false;
  ASSERT_TRUE(RunDirectInput());
  EXPECT_EQ(Sw().GetRowCount(), 3);
}

TEST_F(RstAddTest, DirectEntryInThePerPcViewNeedsOnePc) {
  PerPcView();
  Select(view->m_pcList, {});
  EXPECT_FALSE(RunDirectInput());  // greyed out
  EXPECT_EQ(asked, 0);
  Select(view->m_pcList, {0, 1});
  EXPECT_FALSE(RunDirectInput());
  // The command itself says so when it runs anyway.
  view->OnSwDirectInput();
  EXPECT_EQ(prompts.texts, std::vector<std::wstring>{rst::kSelectExactlyOnePcText});

  Select(view->m_pcList, {2});
  typed.company = L"alpha";
  typed.product = L"EDITOR";
  ASSERT_TRUE(RunDirectInput());
  EXPECT_EQ(Sw().GetCell(0, L"INSTALL_CNT"), L"3");
  EXPECT_EQ(History().GetRowText(3), L"3\t1\ttt.exe\t-\t-\t-\t-");
  EXPECT_EQ(doc->m_bDirty, 1);
  // The lower list shows the PC's programs, the last one selected.
  if (!view->m_bDetailVisible) view->OnInstallList();
  Select(view->m_pcList, {2});
  typed = {L"Tiny", L"Tool", L"Tiny Tool", L"t.exe", L"1.0", L"tt.exe"};
  ASSERT_TRUE(RunDirectInput());
  EXPECT_EQ(Sw().GetRowText(2), L"3\t3\t0\tTiny\tTool\t0\t1\tTiny\t0\tTiny Tool\tt.exe\t1.0\t0");
  ASSERT_EQ(view->m_swList->GetItemCount(), 2);
  EXPECT_EQ(view->m_swList->SelectedRows(), std::vector<long>{1});
}

TEST_F(RstAddTest, CheckListRowsHandedOverAndDropped) {
  // The result view in front is what the check-list window's add command finds.
  kextest::RunEventLoopUntil([&] { return frame->GetActiveChild() != nullptr; }, 2000);
  ICheckListTarget* target = ResolveActiveCheckListTarget(frame);
  ASSERT_EQ(target, static_cast<ICheckListTarget*>(view));
  EXPECT_EQ(view->AddSwFromChecklist({}, {}, kFromChecklist), 0);
  EXPECT_EQ(view->AddSwFromChecklist({0}, {L"단품"}, L"OTHER"), 1);

  // Per-PC view: one PC selected; Alpha Editor exists, Gamma Tool is new (manual row).
  PerPcView();
  if (!view->m_bDetailVisible) view->OnInstallList();
  Select(view->m_pcList, {2});
  target->AddFromChecklist({0, 1, 7}, {L"단품", L"단품", L"단품"}, 0);
  EXPECT_EQ(Sw().GetRowText(2), L"3\t3\t300\tGamma\tTool\t500\t1\t-\t0\t-\t-\t-\t0");
  EXPECT_EQ(Sw().GetCell(0, L"INSTALL_CNT"), L"3");  // recounted
  EXPECT_EQ(doc->m_bDirty, 1);
  EXPECT_EQ(view->m_pcList->SelectedRows(), std::vector<long>{2});
  EXPECT_EQ(view->m_swList->GetItemCount(), 2);  // PC 3's programs
  EXPECT_TRUE(prompts.texts.empty());             // the add command asks nothing

  // Dragging over a list: move, copy with Ctrl held, nothing once drops are off.
  CRstTarget drop(view->m_swList, view);
  EXPECT_EQ(drop.OnDragOver(5, 5, wxDragCopy), wxDragMove);
  {
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_CONTROL);
    kextest::RunEventLoopFor(50);
    EXPECT_EQ(drop.OnDragOver(5, 5, wxDragMove), wxDragCopy);
    sim.KeyUp(WXK_CONTROL);
    kextest::RunEventLoopFor(50);
  }
  view->m_swList->m_bDropEnabled = 0;
  EXPECT_EQ(drop.OnEnter(5, 5, wxDragMove), wxDragNone);
  view->m_swList->m_bDropEnabled = 1;

  // A drop with two PCs selected is refused after the question.
  const std::string payload = EncodeChecklistPayload({{L"Windows", 1}, {L"단품", -1}});
  Select(view->m_pcList, {0, 1});
  prompts.answers = {plat::IDYES};
  EXPECT_FALSE(drop.Drop(true, false, payload));
  EXPECT_EQ(prompts.texts.back(), rst::kDropOnePcText);

  // Per-program view: dropped onto the program list, PCs ticked in the dialog.
  static_cast<wxRadioButton*>(view->Control(rstid::IDC_VIEW_BY_SW))->SetValue(true);
  view->OnViewBySw();
  pcs = {0, 1};
  prompts.answers = {plat::IDYES};
  EXPECT_TRUE(drop.Drop(true, false, payload));
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(Sw().GetRowText(3), L"4\t1\t300\tGamma\tTool\t500\t2\tOS\t0\t-\t-\t-\t0");
  EXPECT_EQ(view->m_swList->SelectedRows(), std::vector<long>{3});

  // A truncated payload is refused and changes nothing.
  prompts.answers = {plat::IDYES};
  EXPECT_FALSE(drop.Drop(true, false, payload.substr(0, payload.size() - 2)));
  EXPECT_EQ(prompts.texts.back(), rst::kDropNoInfoText);
  EXPECT_EQ(Sw().GetRowCount(), 4);
  EXPECT_EQ(chosen, 1);
}

// Without the test hooks the program dialog and the target-PC dialog are the ones shown.
TEST_F(RstAddTest, TheRealDialogsAreAsked) {
  view->m_askDirectEntry = nullptr;
  view->m_choosePcs = nullptr;
  {
    ModalSteps steps;
    std::wstring caption;
    steps.steps.push_back([&](wxDialog& d) {
      caption = d.GetTitle().ToStdWstring();
      Press(d, wxID_CANCEL);
    });
    ASSERT_TRUE(RunDirectInput());
    EXPECT_EQ(caption, L"프로그램 정보를 입력해 주세요.");
    EXPECT_EQ(Sw().GetRowCount(), 2);
  }
  {
    ModalSteps steps;
    steps.steps.push_back([&](wxDialog& d) {
      auto& dlg = dynamic_cast<CPcSelectDlg&>(d);
      dlg.m_listPc->SetItemData(0, 1);
      dlg.m_listPc->SetItemData(2, 1);
      Press(d, wxID_OK);
    });
    EXPECT_EQ(view->AddSwFromChecklist({1}, {L"단품"}, kFromChecklist), 1);
    EXPECT_EQ(Sw().GetRowText(2), L"3\t1\t300\tGamma\tTool\t500\t2\t-\t0\t-\t-\t-\t0");
    EXPECT_EQ(History().GetRowText(4), L"3\t3\tg.exe\t-\t-\t-\t-");
  }
}

}  // namespace
