// The shared list on a display: check boxes by click and Space, header clicks that
// sort each way in turn, the double-click callback, and the fill protocol.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include <memory>

#include "collector/shell/lists/KexListCtrl.h"
#include "platform/wx/testing/guitest.h"

namespace {

class ListOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, wxString(L"list"), wxPoint(0, 0), wxSize(500, 400));
    list = new CKexListCtrl(frame, 4, wxDefaultPosition, wxDefaultSize, wxLC_HRULES);
    list->AppendColumn(wxString(L"순번"), wxLIST_FORMAT_LEFT, 100);
    list->AppendColumn(wxString(L"이름"), wxLIST_FORMAT_LEFT, 150);
    list->AppendColumn(wxString(L"수량"), wxLIST_FORMAT_LEFT, 150);
    list->m_numericColumns[2] = 1;
    Fill({{L"001", L"b", L"1,200"}, {L"002", L"B", L"950"}, {L"003", L"a", L"-"}, {L"004", L"가", L"12"}});
    frame->Show();
    kextest::RunEventLoopFor(300);
  }
  void TearDown() override {
    frame->Destroy();
    kextest::RunEventLoopFor(50);
  }

  void Fill(const std::vector<std::vector<std::wstring>>& rows) {
    list->DeleteAllItems();
    for (const auto& r : rows) {
      long i = list->InsertItem(r[0]);
      for (std::size_t c = 1; c < r.size(); ++c) list->SetItemText(i, static_cast<int>(c), r[c]);
    }
    list->FinishFill();
  }
  std::vector<std::wstring> Shown(int column) const {
    std::vector<std::wstring> out;
    for (long i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, column).ToStdWstring());
    return out;
  }
  // A point inside a cell, in screen coordinates; x from the cell's left edge.
  wxPoint CellPoint(long row, int column, int x) const {
    wxRect r;
    list->GetSubItemRect(row, column, r);
    return list->ClientToScreen(wxPoint(r.x + x, r.y + r.height / 2));
  }
  void Click(const wxPoint& p) {
    sim.MouseMove(p);
    kextest::RunEventLoopFor(30);
    sim.MouseClick();
    // Beyond the double-click time, so that the next click is a click of its own.
    kextest::RunEventLoopFor(600);
  }
  // Clicks a column header (the header lies above the first row).
  void ClickHeader(int column) {
    wxRect first;
    list->GetSubItemRect(0, column, first);
    Click(list->ClientToScreen(wxPoint(first.x + first.width / 2, first.y / 2)));
  }

  wxFrame* frame = nullptr;
  CKexListCtrl* list = nullptr;
  wxUIActionSimulator sim;
};

}  // namespace

TEST_F(ListOnScreen, ChecksToggleByBoxClickAndBySpaceOnTheFocusedRowOnly) {
  EXPECT_FALSE(list->HasCheckBoxes());
  list->SetItemData(0, 0);  // setting a check state turns the boxes on
  EXPECT_TRUE(list->HasCheckBoxes());
  EXPECT_EQ(list->m_bCheckBoxes, 1);

  Click(CellPoint(1, 0, 8));  // the box of row 1
  EXPECT_EQ(list->GetItemData(1), 1);
  Click(CellPoint(1, 0, 8));
  EXPECT_EQ(list->GetItemData(1), 0);
  Click(CellPoint(1, 2, 20));  // a cell of column 2: selects, does not check
  EXPECT_EQ(list->GetItemData(1), 0);
  EXPECT_EQ(list->SelectionMark(), 1);

  // Rows 1 and 3 selected, the mark on 3: Space toggles row 3 only, and keeps both selected.
  sim.KeyDown(WXK_CONTROL);
  Click(CellPoint(3, 1, 20));
  sim.KeyUp(WXK_CONTROL);
  kextest::RunEventLoopFor(50);
  ASSERT_EQ(list->SelectionMark(), 3);
  list->SetFocus();
  sim.Char(WXK_SPACE);
  kextest::RunEventLoopFor(100);
  EXPECT_EQ(list->GetItemData(3), 1);
  EXPECT_EQ(list->GetItemData(1), 0);
  EXPECT_EQ(list->GetSelectedItemCount(), 2);
  EXPECT_TRUE(list->IsItemChecked(3));  // what the box shows
}

TEST_F(ListOnScreen, HeaderClicksSortEachWayInTurn) {
  ClickHeader(2);  // numeric column
  EXPECT_EQ(Shown(2), (std::vector<std::wstring>{L"-", L"12", L"950", L"1,200"}));
  ClickHeader(1);  // text column
  EXPECT_EQ(Shown(1), (std::vector<std::wstring>{L"B", L"a", L"b", L"가"}));
  ClickHeader(2);  // column 2 again: descending
  EXPECT_EQ(Shown(2), (std::vector<std::wstring>{L"1,200", L"950", L"12", L"-"}));
  EXPECT_EQ(g_nSortColumn, 2);

  // A refill forgets the directions; an empty list ignores header clicks.
  Fill({{L"1", L"z"}, {L"2", L"y"}});
  ClickHeader(1);
  EXPECT_EQ(Shown(1), (std::vector<std::wstring>{L"y", L"z"}));
  list->DeleteAllItems();
  list->FinishFill();
  list->SortByColumn(1);
  EXPECT_TRUE(list->m_sortAscending.empty());
}

TEST_F(ListOnScreen, DoubleClickGoesToTheCallbackOnly) {
  int activated = 0;
  list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [&](wxListEvent&) { ++activated; });
  wxPoint p = CellPoint(2, 1, 20);
  sim.MouseMove(p);
  kextest::RunEventLoopFor(30);
  sim.MouseDblClick();
  kextest::RunEventLoopFor(100);
  EXPECT_EQ(activated, 0);  // no callback: nothing at all

  long hit = -2;
  unsigned flags = 0;
  list->m_pfnDblClk = [&](CKexListCtrl& l, unsigned f, int x, int y) {
    int where = 0;
    hit = l.HitTest(wxPoint(x, y), where);
    flags = f;
  };
  // Away and back, and beyond the double-click time: a new pair of clicks.
  sim.MouseMove(p + wxPoint(0, 60));
  kextest::RunEventLoopFor(700);
  sim.MouseMove(p);
  kextest::RunEventLoopFor(50);
  sim.MouseDblClick();
  kextest::RunEventLoopFor(100);
  EXPECT_EQ(hit, 2);
  EXPECT_TRUE(flags & CKexListCtrl::MK_LBUTTON);
  EXPECT_EQ(activated, 0);
}

TEST_F(ListOnScreen, InsertInsideShiftsTheRowsAfter) {
  list->SetItemData(1, 1);
  EXPECT_EQ(list->InsertItem(1, L"new"), 4);
  EXPECT_EQ(list->GetItemCount(), 4);  // the view learns the count when the fill ends
  list->FinishFill();
  EXPECT_EQ(Shown(0), (std::vector<std::wstring>{L"001", L"new", L"002", L"003", L"004"}));
  EXPECT_EQ(list->GetItemData(2), 1);
  EXPECT_FALSE(list->IsFrozen());
}
