// A terminate request ends the running modal dialogs innermost first, and only then,
// back outside every modal loop, calls the program's close.
#include <gtest/gtest.h>

#include "platform/wx/terminate.h"
#include "platform/wx/wxpch.h"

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

}  // namespace
