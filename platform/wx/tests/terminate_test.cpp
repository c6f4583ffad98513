// A terminate request ends the running modal dialogs innermost first, and only then,
// back outside every modal loop, calls the program's close.
#include <gtest/gtest.h>

#include "platform/wx/terminate.h"
#include "platform/wx/wxpch.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/timer.h>

namespace {

TEST(TerminateWatch, EndsNestedModalDialogsBeforeTheClose) {
  int closes = 0;
  plat::TerminateWatch watch([&] { ++closes; }, 20);
  EXPECT_FALSE(watch.Check());
  EXPECT_EQ(closes, 0);

  wxDialog outer(nullptr, wxID_ANY, wxString(L"outer"));
  wxDialog inner(&outer, wxID_ANY, wxString(L"inner"));
  int innerResult = 0, closesWhenInnerEnded = -1;
  // Inside the outer dialog's loop: the inner dialog, and the request inside its loop.
  wxTheApp->CallAfter([&] {
    wxTheApp->CallAfter([] { plat::TerminateWatch::Request(); });
    innerResult = inner.ShowModal();
    closesWhenInnerEnded = closes;
  });
  const int outerResult = outer.ShowModal();
  EXPECT_EQ(innerResult, wxID_CANCEL);
  EXPECT_EQ(outerResult, wxID_CANCEL);
  EXPECT_EQ(closesWhenInnerEnded, 0) << "closed under a running modal loop";
  EXPECT_EQ(closes, 0);
  // Back outside: the close follows, once per request.
  EXPECT_FALSE(watch.Check());
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(watch.Check());
  EXPECT_EQ(closes, 1);
}

TEST(TerminateWatch, EndsNativePickersToo) {
  // The toolkit's folder and file pickers are native windows, not among its own
  // top-level windows: a request must end them as well.
  int closes = 0;
  plat::TerminateWatch watch([&] { ++closes; }, 20);
  wxDirDialog folders(nullptr, wxString(L"공유할 폴더를 선택하세요"), wxString(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
  wxFileDialog files(nullptr, wxString(L"열기"));
  for (wxDialog* picker : {static_cast<wxDialog*>(&folders), static_cast<wxDialog*>(&files)}) {
    // Should the request be missed, the picker still ends (and the test fails) rather
    // than waiting for ever.
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [picker](wxTimerEvent&) {
      if (picker->IsModal()) picker->EndModal(wxID_ABORT);
    });
    guard.StartOnce(5000);
    wxTheApp->CallAfter([] { plat::TerminateWatch::Request(); });
    const int closesBefore = closes;
    EXPECT_EQ(picker->ShowModal(), wxID_CANCEL);
    guard.Stop();
    EXPECT_EQ(closes, closesBefore) << "closed under the picker's loop";
    EXPECT_FALSE(watch.Check());
    EXPECT_EQ(closes, closesBefore + 1);
  }
}

}  // namespace
