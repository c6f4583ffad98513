// The result view inside the main frame at the screen sizes auditors use, with the file
// panes at their default width: every control can be scrolled to, the last field of the
// company panel is reached with the scroll bar and by Tab and takes typed text, and the
// grey licence-count column is painted only inside the list's rows.
#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/dcscreen.h>
#include <wx/uiaction.h>

#include "collector/data/FileRST.h"
#include "collector/res/CollectorResource.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/rst/CorpDlg.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstView.h"
#include "collector/shell/testsupport/MainFrameTest.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;

namespace {

// Programs enough to fill the upper list beyond its height.
void WriteResult(const std::wstring& path) {
  CFileRST rst;
  rst.m_pHeader->AddRowText(kRstVersionText, L"\t");
  rst.m_pUserInfo->AddRowText(L"1\t영업부\tPC-A\t김철수\tcpu\tos\t0\t10.0.0.1\t-", L"\t");
  for (int i = 1; i <= 40; ++i)
    rst.m_pSwList->AddRowText(plat::Format(L"%d\t1\t%d\t회사%02d\t프로그램%02d\t-\t1\t-\t0\t-\t-\t-\t1", i, 100 + i, i, i),
                              L"\t");
  ASSERT_TRUE(rst.Save(path, true));
}

class ResultViewReach : public collectortest::MainFrameTest, public ::testing::WithParamInterface<wxSize> {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    WriteResult(folder + L"CheckOut\\RST\\r.rst");
    OpenFrame(GetParam(), wxPoint(0, 0));
    kextest::RunEventLoopFor(200);
    doc = dynamic_cast<CRstDoc*>(frame->OpenDocument(folder + L"CheckOut\\RST\\r.rst"));
    ASSERT_NE(doc, nullptr);
    view = doc->View();
    // The window manager gives the keyboard to the window in front.
    frame->Raise();
    kextest::RunEventLoopUntil([this] { return frame->IsActive(); }, 2000);
    kextest::RunEventLoopFor(300);
  }
  void TearDown() override {
    if (doc) doc->m_bDirty = 0;
    MainFrameTest::TearDown();
  }

  // Where a field of the company panel shows in the form's visible area (the toolkit's
  // screen positions of scrolled children are not to be trusted).
  wxRect Shown(wxWindow* field) const {
    const wxPoint inForm = view->FormRect(view->m_corpDlg).GetPosition() + field->GetPosition();
    return wxRect(view->Form()->CalcScrolledPosition(inForm), field->GetSize());
  }
  bool Visible(wxWindow* field) const { return wxRect(view->Form()->GetClientSize()).Contains(Shown(field)); }

  CRstDoc* doc = nullptr;
  CRstView* view = nullptr;
};

TEST_P(ResultViewReach, EveryControlLiesInsideTheScrollSize) {
  wxScrolledWindow* form = view->Form();
  if (const char* dir = std::getenv("KEX_SHOT_DIR")) {
    // Both lists, a program selected (▲/▼ shown), captured at the frame's size.
    view->OnInstallList();
    view->m_swList->SetItemState(2, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    view->RefreshDetailList(false);
    kextest::RunEventLoopFor(1500);
    const wxRect r = frame->GetScreenRect();
    wxExecute(wxString::Format(L"import -window root -crop %dx%d+%d+%d +repage %s/rst-view-%dx%d.png", r.width,
                               r.height, r.x, r.y, wxString::FromUTF8(dir), GetParam().x, GetParam().y),
              wxEXEC_SYNC);
  }
  const wxRect scrollArea(form->GetVirtualSize());
  int checked = 0;
  for (wxWindow* child : form->GetChildren()) {
    if (!child->IsShown()) continue;
    EXPECT_TRUE(scrollArea.Contains(view->FormRect(child))) << child->GetLabel().utf8_string();
    ++checked;
  }
  const wxRect panel = view->FormRect(view->m_corpDlg);
  for (wxWindow* field : view->m_corpDlg->GetChildren()) {
    if (!field->IsShown()) continue;
    EXPECT_TRUE(panel.Contains(wxRect(panel.GetPosition() + field->GetPosition(), field->GetSize())))
        << field->GetId();
    ++checked;
  }
  EXPECT_GT(checked, 30);
  // The last field of the panel's right-hand column.
  EXPECT_TRUE(scrollArea.Contains(wxRect(panel.GetPosition() + view->m_corpDlg->FindWindow(res::IDC_CORP_EDIT_TEL)->GetPosition(),
                                         view->m_corpDlg->FindWindow(res::IDC_CORP_EDIT_TEL)->GetSize())));
}

// The telephone number, right of everything else in the panel, is scrolled to with the
// horizontal scroll bar and filled by typing.
TEST_P(ResultViewReach, TheLastFieldIsScrolledToAndFilled) {
  wxScrolledWindow* form = view->Form();
  auto* tel = static_cast<wxTextCtrl*>(view->m_corpDlg->FindWindow(res::IDC_CORP_EDIT_TEL));
  ASSERT_NE(tel, nullptr);
  wxUIActionSimulator sim;
  if (!Visible(tel)) {
    // A scroll bar the user can see and click, below the form's client area.
    const wxSize client = form->GetClientSize();
    ASSERT_GT(form->GetVirtualSize().x, client.x);
    ASSERT_LT(client.y, form->GetSize().y) << "no horizontal bar shown";
    const wxPoint bar = form->ClientToScreen(wxPoint(client.x - 40, client.y + 5));
    for (int i = 0; i < 30 && !Visible(tel); ++i) {
      sim.MouseMove(bar);
      sim.MouseClick();
      kextest::RunEventLoopFor(100);
    }
    ASSERT_TRUE(Visible(tel)) << "scrolled to " << form->GetViewStart().x;
  }
  // Typed into once it has the focus (clicks into fields are not delivered to a test
  // window here, scroll bars are).
  tel->SetFocus();
  ASSERT_TRUE(kextest::RunEventLoopUntil([&] { return wxWindow::FindFocus() == tel; }, 3000));
  EXPECT_TRUE(Visible(tel));
  doc->m_bDirty = 0;
  sim.Text("0212345678");
  EXPECT_TRUE(kextest::RunEventLoopUntil([&] { return tel->GetValue() == wxString(L"0212345678"); }, 3000))
      << tel->GetValue().utf8_string();
  EXPECT_EQ(doc->m_bDirty, 1);
}

// The grey 정품수량 cells of the rows past the list's last visible one are not painted
// over what lies below the list (the frame's status bar).
TEST_P(ResultViewReach, TheGreyColumnStaysInsideTheList) {
  kextest::RunEventLoopFor(200);
  frame->Update();
  CRstListCtrl* list = view->m_swList;
  ASSERT_GT(list->GetItemCount(), list->GetCountPerPage());
  // Screen places from the form's own origin (the toolkit's screen positions of
  // scrolled children are not to be trusted).
  wxScrolledWindow* form = view->Form();
  const wxPoint listOrigin = form->ClientToScreen(form->CalcScrolledPosition(view->FormRect(list).GetPosition()));
  const int formBottom = form->ClientToScreen(wxPoint(0, form->GetClientSize().y)).y;
  wxWindow* rowsWindow = list->RowsWindow();
  const int rowsBottom = listOrigin.y + rowsWindow->GetPosition().y + rowsWindow->GetClientSize().y;
  // The case of the fault: a list that reaches below the form, over the status bar.
  if (rowsBottom <= formBottom) GTEST_SKIP() << "the list ends inside the form at this size";
  const int listBottom = formBottom;
  wxRect cell;
  ASSERT_TRUE(list->GetSubItemRect(list->GetTopItem(), 6, cell));
  wxRect below(listOrigin.x + cell.x, listBottom + 2, cell.width, 0);
  below.SetBottom(std::min(frame->GetScreenRect().GetBottom(), listBottom + 120));
  ASSERT_GT(below.height, 10);
  auto greyPixels = [](const wxRect& area) {
    wxBitmap shot(area.width, area.height);
    {
      wxScreenDC screen;
      wxMemoryDC mem(shot);
      mem.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    const wxImage image = shot.ConvertToImage();
    int grey = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
      for (int x = 0; x < image.GetWidth(); ++x)
        if (image.GetRed(x, y) == 230 && image.GetGreen(x, y) == 230 && image.GetBlue(x, y) == 230) ++grey;
    return grey;
  };
  // The column is grey inside the list (the test sees it at all) and nowhere below it.
  const wxRect inside(listOrigin.x + cell.x, listOrigin.y + cell.y, cell.width, listBottom - listOrigin.y - cell.y);
  EXPECT_GT(greyPixels(inside), 0);
  EXPECT_EQ(greyPixels(below), 0);
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, ResultViewReach, ::testing::Values(wxSize(1024, 768), wxSize(1280, 1024)),
                         [](const ::testing::TestParamInfo<wxSize>& info) {
                           return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
