// The aggregate document and view in the collector's main frame over a temporary
// program folder: the program list with its ticks, the installation list, Save As,
// a file that does not load, and "결과작성" writing and opening a result. With
// KEX_SHOT_DIR set, the view is captured (import -window root) into that folder.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "collector/data/FileRST.h"
#include "collector/data/FileTLS.h"
#include "collector/res/CollectorResource.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/tls/TlsDoc.h"
#include "collector/shell/rst/CorpDlg.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstListCtrl.h"
#include "collector/shell/rst/RstView.h"
#include "collector/shell/rst/tests/rst_test_baseinfo.h"
#include "collector/shell/testsupport/MainFrameTest.h"
#include "collector/shell/tls/TlsView.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;

// A result view with the company panel, as the result view holds it: shows what
// "결과작성" hands to the panel of the document it opens.

namespace {

class AggregateView : public collectortest::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    WriteAggregate();
    OpenFrame(wxSize(1100, 800));
  }
  std::wstring TlsPath() const { return folder + L"CheckOut\\TLS\\agg.tls"; }

  // Three PCs (two brand PCs), six programs and a hidden one, their installations.
  void WriteAggregate() {
    CFileTLS tls;
    tls.m_pHeader->AddRowText(L"2", L"\t");
    for (const wchar_t* row : {L"1\t영업부\tPC-A\t김하나\tcpu\tos\t0\t10.0.0.1\tx", L"2\t개발부\tPC-B\t이두리\tcpu\tos\t0\t10.0.0.2\tx",
                               L"3\t총무부\tPC-C\t박세나\tcpu\tos\t1\t10.0.0.3\tx"})
      tls.m_pUserInfo->AddRowText(row, L"\t");
    for (const wchar_t* row : {L"10\t1\tD1\tFreeCo\tFreeApp\t0\t7\t-\t2\tG\tGN\t1",
                               L"11\t1\tD2\tCommCo\tCommApp\t100\t2\t-\t0\tG\tGN\t2",
                               L"12\t0\tD3\tPackCo\tFreePack\t0\t4\t-\t2\tG\tGN\t3",
                               L"13\t99\tD4\tHidCo\tHidden\t0\t1\t-\t2\tG\tGN\t4",
                               L"14\t2\tD5\tPathCo\tAppPath\t0\t5\t-\t-\tG\tGN\t5",
                               L"15\t1\tD6\tMS\tWindows\t0\t3\tOS\t0\tG\tGN\t6",
                               L"16\t1\tD7\tMS\tWinOld\t0\t1\tos\t0\tG\tGN\t7"})
      tls.m_pSwList->AddRowText(row, L"\t");
    for (const wchar_t* row : {L"1\t10\tfree.exe\tC:\\free\t2020\tS1\t2020-01-01", L"2\t10\tfree.exe\tC:\\free\t2020\tS2\t2020-01-02",
                               L"9\t10\tfree.exe\tC:\\gone\t2020\tS9\t2020-01-09", L"1\t15\t-\t-\t-\t-\t2021-01-01",
                               L"2\t15\t-\t-\t-\t-\t2021-01-02", L"3\t15\t-\t-\t-\t-\t2021-01-03",
                               L"3\t16\t-\t-\t-\t-\t2019-01-01", L"2\t11\tcomm.exe\tC:\\comm\t2022\tS2\t2022-02-02"})
      tls.m_pPcHistory->AddRowText(row, L"\t");
    ASSERT_TRUE(tls.Save(L"agg.tls", false));
  }

  CTlsView* Open() {
    wxDocument* doc = frame->OpenDocument(TlsPath());
    EXPECT_NE(dynamic_cast<CTlsDoc*>(doc), nullptr);
    if (!doc) return nullptr;
    auto* view = dynamic_cast<CTlsView*>(doc->GetFirstView());
    // The child frame gets its size from the toolkit a little later.
    if (view) kextest::RunEventLoopUntil([view] { return view->m_pForm->GetClientSize().y > 200; }, 5000);
    kextest::RunEventLoopFor(50);
    return view;
  }
  static void Select(CKexListCtrl& list, std::initializer_list<long> rows, long focus) {
    for (long i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    for (long r : rows) list.SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list.SetItemState(focus, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    kextest::RunEventLoopFor(20);
  }
  void Shot(const char* name) { collectortest::Shot(*frame, name); }

};

TEST_F(AggregateView, ShowsTheProgramsTickedAndIsNeverSaved) {
  CTlsView* view = Open();
  ASSERT_NE(view, nullptr);
  CKexListCtrl& list = *view->m_listSw;
  ASSERT_EQ(list.GetItemCount(), 6);  // the hidden row is left out
  EXPECT_EQ(list.GetItemText(0, 0), wxString(L"001"));
  EXPECT_EQ(list.GetItemText(0, 2), wxString(L"프리"));
  EXPECT_EQ(list.GetItemText(5, 4), wxString(L"WinOld"));
  const int ticks[] = {1, 1, 1, 0, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.GetItemData(i), ticks[i]) << i;
  EXPECT_FALSE(view->m_listInstall->IsShown());
  // The program list fills the form below the buttons.
  const wxRect button = view->m_btnInstallList->GetRect();
  EXPECT_EQ(button.GetTopLeft(), wxPoint(10, 10));
  EXPECT_EQ(view->m_btnMakeResult->GetPosition(), wxPoint(button.GetRight() + 11, 10));
  EXPECT_EQ(list.GetPosition(), wxPoint(10, button.GetBottom() + 11));
  EXPECT_EQ(list.GetRect().GetBottom() + 1, view->m_pForm->GetClientSize().y - 10);

  wxDocument* doc = view->GetDocument();
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->AlreadySaved());  // the toolkit keeps Save disabled
  const auto before = kextest::ReadFileBytes(fs::path(plat::ResolveNativePath(TlsPath())));
  EXPECT_FALSE(doc->SaveAs());
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"TLS 다른이름저장");
  EXPECT_EQ(kextest::ReadFileBytes(fs::path(plat::ResolveNativePath(TlsPath()))), before);
  EXPECT_TRUE(doc->Close());  // no question
  EXPECT_EQ(prompts.texts.size(), 1u);
}

TEST_F(AggregateView, AFileThatDoesNotLoadOpensNoDocument) {
  kextest::WriteFileText(dir / "CheckOut" / "TLS" / "bad.tls", "random bytes");
  EXPECT_EQ(frame->OpenDocument(folder + L"CheckOut\\TLS\\bad.tls"), nullptr);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"TLS 파일을 읽을 수 없습니다.");
  EXPECT_EQ(manager->GetDocuments().GetCount(), 0u);
}

TEST_F(AggregateView, InstallationsFollowTheOneSelectedProgram) {
  CTlsView* view = Open();
  ASSERT_NE(view, nullptr);
  view->OnInstallList();
  ASSERT_TRUE(view->m_listInstall->IsShown());
  EXPECT_EQ(view->m_listInstall->GetItemCount(), 0);
  Select(*view->m_listSw, {0}, 0);
  ASSERT_EQ(view->m_listInstall->GetItemCount(), 2);  // the installation on a PC that is gone is left out
  EXPECT_EQ(view->m_listInstall->GetItemText(1, 2), wxString(L"이두리"));
  EXPECT_EQ(view->m_listInstall->GetItemText(1, 9), wxString(L"브랜드"));
  Select(*view->m_listSw, {4}, 4);  // Windows, below the hidden row
  ASSERT_EQ(view->m_listInstall->GetItemCount(), 3);
  EXPECT_EQ(view->m_listInstall->GetItemText(2, 9), wxString(L"조립"));
  // The two lists share the height below the buttons.
  const int swHeight = view->m_listSw->GetSize().y, installHeight = view->m_listInstall->GetSize().y;
  EXPECT_LE(std::abs(swHeight - installHeight), 1);
  EXPECT_EQ(view->m_listInstall->GetPosition().y, view->m_listSw->GetRect().GetBottom() + 11);
  Shot("collector-aggregate-view");
  // A click on a row keeps the installation list; one below the last row or right of
  // the last column empties it.
  wxWindow* rows = view->m_listSw->RowsWindow();
  wxRect rowRect;
  ASSERT_TRUE(view->m_listSw->GetItemRect(4, rowRect));  // in the list's coordinates
  const int rowY = rows->ScreenToClient(view->m_listSw->ClientToScreen(rowRect.GetPosition())).y + rowRect.height / 2;
  auto click = [&](wxPoint at) {
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(at);
    down.SetEventObject(rows);
    rows->GetEventHandler()->ProcessEvent(down);
    kextest::RunEventLoopFor(30);
  };
  click(wxPoint(200, rowY));
  EXPECT_EQ(view->m_listInstall->GetItemCount(), 3);
  click(wxPoint(rows->GetClientSize().x - 5, rowY));
  EXPECT_EQ(view->m_listInstall->GetItemCount(), 0);
  Select(*view->m_listSw, {4}, 4);
  click(wxPoint(5, rows->GetClientSize().y - 5));
  EXPECT_EQ(view->m_listInstall->GetItemCount(), 0);
  Select(*view->m_listSw, {4}, 4);
  EXPECT_EQ(view->m_listInstall->GetItemCount(), 3);
  Select(*view->m_listSw, {0, 4}, 4);
  EXPECT_EQ(view->m_listInstall->GetItemCount(), 0);
  view->OnInstallList();
  EXPECT_FALSE(view->m_listInstall->IsShown());
}

TEST_F(AggregateView, MakeResultWritesTheTickedProgramsInListOrderAndOpensIt) {
  CTlsView* view = Open();
  ASSERT_NE(view, nullptr);
  CKexListCtrl& list = *view->m_listSw;
  for (long i = 0; i < list.GetItemCount(); ++i) list.SetItemData(i, 0);
  EXPECT_EQ(view->OnMakeResult(), nullptr);
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0], L"선택된 항목이 없습니다.");
  EXPECT_TRUE(fs::is_empty(dir / "CheckOut" / "RST"));

  view->RefreshSwList();         // the ticks as after opening
  list.SortByColumn(5);          // by 설치갯수, ascending
  wxDocument* made = view->OnMakeResult();
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<CRstDoc*>(made), nullptr);
  EXPECT_TRUE(made->IsModified());
  EXPECT_EQ(prompts.texts.size(), 1u);

  // Nothing written: the auditor names the result on its first save.
  EXPECT_TRUE(fs::is_empty(dir / "CheckOut" / "RST"));
  CFileRST& rst = *dynamic_cast<CRstDoc*>(made)->File();
  EXPECT_EQ(rst.m_pHeader->GetCell(0, L"KestraluxVer"), L"Kestralux2019.20190415");
  EXPECT_LE(rst.m_pBaseInfo->GetRowCount(), 1);  // at most the company panel's default row
  EXPECT_EQ(rst.m_pUserInfo->GetRowCount(), 3);
  const std::pair<const wchar_t*, const wchar_t*> programs[] = {
      {L"16", L"0"}, {L"11", L"0"}, {L"15", L"2"}, {L"12", L"0"}, {L"10", L"7"}};
  ASSERT_EQ(rst.m_pSwList->GetRowCount(), 5);
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(rst.m_pSwList->GetCell(r, L"ID"), programs[r].first) << r;
    EXPECT_EQ(rst.m_pSwList->GetCell(r, L"RIGHT_CNT"), programs[r].second) << r;
  }
  EXPECT_EQ(rst.m_pPcHistory->GetRowCount(), 8);  // every installation of the taken programs
  dynamic_cast<CRstDoc*>(made)->m_bDirty = 0;
  EXPECT_TRUE(made->GetDocumentManager()->CloseDocument(made, true));
}

TEST_F(AggregateView, TheResultsCompanyPanelShowsTheNumberOfPcs) {
  CTlsView* view = Open();
  ASSERT_NE(view, nullptr);
  wxDocument* made = view->OnMakeResult();
  ASSERT_NE(made, nullptr);
  auto* rstView = dynamic_cast<CRstView*>(made->GetFirstView());
  ASSERT_NE(rstView, nullptr);
  EXPECT_EQ(rstView->m_corpDlg->ReadControls().pcCount, L"3");
  EXPECT_TRUE(made->IsModified());
  dynamic_cast<CRstDoc*>(made)->m_bDirty = 0;
  EXPECT_TRUE(made->GetDocumentManager()->CloseDocument(made, true));
}

// The whole way of a result: made from the aggregate, its counts shown, the company
// filled in, saved, closed, reopened, a licence count edited in place and saved again.
TEST_F(AggregateView, MadeResultIsSavedReopenedAndEditedInPlace) {
  CTlsView* view = Open();
  ASSERT_NE(view, nullptr);
  auto* made = dynamic_cast<CRstDoc*>(view->OnMakeResult());
  ASSERT_NE(made, nullptr);
  CRstView* rv = made->View();
  ASSERT_NE(rv, nullptr);
  // The program row of CommApp: (installed, licensed, unlicensed, rate).
  auto commRow = [](CRstView* v) {
    for (long r = 0; r < v->m_swList->GetItemCount(); ++r)
      if (v->m_swList->CellTextAt(r, 4) == L"CommApp") return r;
    return -1L;
  };
  auto counts = [](CRstView* v, long r) {
    std::vector<std::wstring> c;
    for (int col = 5; col <= 8; ++col) c.push_back(v->m_swList->CellTextAt(r, col));
    return c;
  };
  long row = commRow(rv);
  ASSERT_GE(row, 0);
  // Commercial: no licence yet, every installation a copy.
  EXPECT_EQ(counts(rv, row), (std::vector<std::wstring>{L"2", L"0", L"2", L"100"}));

  // The company panel filled in as the save checks ask; the auditor names the file.
  CTable* base = made->File()->m_pBaseInfo.get();
  while (base->GetRowCount() > 0) base->DeleteRow(0);
  base->AddRowText(ValidBaseInfoRow(L"3"), L"\t");
  rv->m_corpDlg->LoadFromRst(base);
  const std::wstring saved = folder + L"CheckOut\\RST\\made.rst";
  const std::string native = plat::ResolveNativePath(saved);
  const auto keptAsk = GetRstHost().askSavePath;
  GetRstHost().askSavePath = [&](const std::wstring&, const std::wstring&, const std::wstring&, std::wstring& path) {
    path = plat::FromUtf8(native);
    return true;
  };
  prompts.answers = {plat::IDYES};  // the licence question
  ASSERT_TRUE(made->SaveRst(false));
  EXPECT_FALSE(made->IsModified());
  ASSERT_TRUE(fs::exists(native));
  ASSERT_TRUE(manager->CloseDocument(made));

  auto* reopened = dynamic_cast<CRstDoc*>(frame->OpenDocument(saved));
  ASSERT_NE(reopened, nullptr);
  rv = reopened->View();
  row = commRow(rv);
  ASSERT_GE(row, 0);
  EXPECT_EQ(counts(rv, row), (std::vector<std::wstring>{L"2", L"0", L"2", L"100"}));
  ASSERT_TRUE(rv->m_swList->OpenEditor(row, 6));
  rv->m_swList->Editor()->ChangeValue(wxString(L"1"));
  wxKeyEvent enter(wxEVT_KEY_DOWN);
  enter.m_keyCode = WXK_RETURN;
  enter.SetEventObject(rv->m_swList->Editor());
  rv->m_swList->Editor()->GetEventHandler()->ProcessEvent(enter);
  // One licence: one copy left, half of the installations.
  EXPECT_EQ(counts(rv, row), (std::vector<std::wstring>{L"2", L"1", L"1", L"50"}));
  EXPECT_TRUE(reopened->IsModified());
  prompts.answers = {plat::IDYES};
  ASSERT_TRUE(reopened->SaveRst(false));
  CFileRST back;
  reopened->m_bDirty = 0;
  ASSERT_TRUE(manager->CloseDocument(reopened));
  ASSERT_TRUE(back.Load(saved, true));
  bool found = false;
  for (int r = 0; r < back.m_pSwList->GetRowCount(); ++r)
    if (back.m_pSwList->GetCell(r, L"PRODUCT") == L"CommApp") {
      found = true;
      EXPECT_EQ(back.m_pSwList->GetCell(r, L"RIGHT_CNT"), L"1");
    }
  EXPECT_TRUE(found);
  GetRstHost().askSavePath = keptAsk;
}

// Each document kind in two windows (창 > 다음 창): every edit shows in both, closing one
// asks nothing, the last asks once, and a result saves from either window and again in
// place, also Save As onto its own file.
TEST_F(AggregateView, DocumentsInTwoWindows) {
  auto nextWindow = [&](wxDocument* doc) {
    static_cast<wxView*>(doc->GetFirstView())->Activate(true);
    wxCommandEvent next(wxEVT_MENU, res::ID_WINDOW_NEW);
    frame->ProcessWindowEvent(next);
    kextest::RunEventLoopFor(50);
    return static_cast<wxView*>(doc->GetViews().GetLast()->GetData());
  };
  auto closeWindow = [](wxView* view) {
    const bool closed = view->GetFrame()->Close();
    kextest::RunEventLoopFor(50);
    return closed;
  };
  auto commRow = [](CRstView* v) {
    for (long r = 0; r < v->m_swList->GetItemCount(); ++r)
      if (v->m_swList->CellTextAt(r, 4) == L"CommApp") return r;
    return -1L;
  };
  // Types a licence count for CommApp into a window's list, as Enter commits it.
  auto typeLicences = [&](CRstView* v, const wchar_t* count) {
    const long row = commRow(v);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(v->m_swList->OpenEditor(static_cast<int>(row), 6));
    v->m_swList->Editor()->ChangeValue(wxString(count));
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(v->m_swList->Editor());
    v->m_swList->Editor()->GetEventHandler()->ProcessEvent(enter);
    kextest::RunEventLoopFor(50);
  };
  auto newRstDocument = [&](wxDocument* before) {
    CRstDoc* found = nullptr;
    kextest::RunEventLoopUntil([&] {
      for (auto node = manager->GetDocuments().GetFirst(); node; node = node->GetNext())
        if (auto* d = dynamic_cast<CRstDoc*>(static_cast<wxDocument*>(node->GetData())); d && d != before) found = d;
      return found != nullptr && !manager->GetDocuments().Member(before);
    }, 3000);
    return found;
  };

  // The aggregate: the second window shows the programs; neither window asks.
  CTlsView* aggregate = Open();
  ASSERT_NE(aggregate, nullptr);
  auto* aggregate2 = dynamic_cast<CTlsView*>(nextWindow(aggregate->GetDocument()));
  ASSERT_TRUE(aggregate2 && aggregate2 != aggregate);
  EXPECT_EQ(aggregate2->m_listSw->GetItemCount(), 6);
  ASSERT_TRUE(closeWindow(aggregate));
  EXPECT_EQ(manager->GetDocuments().GetCount(), 1u);

  // A new result from it, in two windows.
  auto* made = dynamic_cast<CRstDoc*>(aggregate2->OnMakeResult());
  ASSERT_NE(made, nullptr);
  auto* a = dynamic_cast<CRstView*>(made->GetFirstView());
  auto* b = dynamic_cast<CRstView*>(nextWindow(made));
  ASSERT_TRUE(a && b && a != b);
  const int programs = a->m_swList->GetItemCount();
  ASSERT_EQ(b->m_swList->GetItemCount(), programs);
  typeLicences(a, L"1");
  EXPECT_EQ(b->m_swList->CellTextAt(commRow(b), 6), L"1");
  b->m_swList->SelectRow(0, true);
  prompts.answers = {plat::IDYES};
  b->OnSwDelete();
  kextest::RunEventLoopFor(50);
  ASSERT_EQ(a->m_swList->GetItemCount(), programs - 1);
  for (long r = 0; r < a->m_swList->GetItemCount(); ++r)
    EXPECT_EQ(a->m_swList->CellTextAt(r, 4), b->m_swList->CellTextAt(r, 4)) << r;

  // One window closed: no question, the changed document stays with the other.
  prompts.texts.clear();
  ASSERT_TRUE(closeWindow(a));
  EXPECT_TRUE(prompts.texts.empty());
  EXPECT_TRUE(made->IsModified());

  // The first save, from the remaining window: the document is opened again from it.
  CTable* base = made->File()->m_pBaseInfo.get();
  while (base->GetRowCount() > 0) base->DeleteRow(0);
  base->AddRowText(ValidBaseInfoRow(L"3"), L"\t");
  b->m_corpDlg->LoadFromRst(base);
  const std::wstring path = folder + L"CheckOut\\RST\\two.rst";
  const std::string native = plat::ResolveNativePath(path);
  const auto keptAsk = GetRstHost().askSavePath;
  GetRstHost().askSavePath = [&](const std::wstring&, const std::wstring&, const std::wstring&, std::wstring& chosen) {
    chosen = plat::FromUtf8(native);
    return true;
  };
  prompts.answers = {plat::IDYES};  // the licence question
  ASSERT_TRUE(made->Save());
  CRstDoc* saved = newRstDocument(made);
  ASSERT_NE(saved, nullptr);

  // Changed and saved in place, then Save As onto the same file.
  typeLicences(saved->View(), L"2");
  prompts.texts.clear();
  prompts.answers = {plat::IDYES};
  ASSERT_TRUE(saved->Save());
  typeLicences(saved->View(), L"0");
  prompts.answers = {plat::IDYES};
  ASSERT_TRUE(saved->SaveAs());
  EXPECT_EQ(prompts.texts.size(), 1u);  // only the licence question of the first save
  // Opened again from the file it wrote: the new rows.
  CRstDoc* again = newRstDocument(saved);
  ASSERT_NE(again, nullptr);
  const CTableMulti& back = *again->File()->m_pSwList;
  EXPECT_EQ(back.GetRowCount(), programs - 1);
  for (int r = 0; r < back.GetRowCount(); ++r)
    if (back.GetCell(r, L"PRODUCT") == L"CommApp") EXPECT_EQ(back.GetCell(r, L"RIGHT_CNT"), L"0");

  // Two windows again: changed in the new one, the question comes once, at the last.
  auto* c = dynamic_cast<CRstView*>(nextWindow(again));
  typeLicences(c, L"1");
  auto* first = dynamic_cast<CRstView*>(again->GetFirstView());
  ASSERT_TRUE(first && first != c);
  EXPECT_EQ(first->m_swList->CellTextAt(commRow(first), 6), L"1");
  prompts.texts.clear();
  ASSERT_TRUE(closeWindow(first));
  EXPECT_TRUE(prompts.texts.empty());
  prompts.answers = {plat::IDNO};
  ASSERT_TRUE(closeWindow(c));
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_NE(prompts.texts[0].find(L"변경된 내용이 있습니다. 저장하시겠습니까?"), std::wstring::npos);
  EXPECT_FALSE(manager->GetDocuments().Member(again));
  GetRstHost().askSavePath = keptAsk;
}

}  // namespace
