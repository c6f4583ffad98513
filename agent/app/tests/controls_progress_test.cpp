// Progress bars: the range/position rules, the marquee, the texts and what is painted.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <chrono>
#include <climits>
#include <cmath>

#include "agent/app/controls/ProgressCtrlWithText.h"
#include "agent/app/controls/ProgressModel.h"
#include "agent/app/controls/TextProgressCtrl.h"

namespace {

// ---------------------------------------------------------------- model

TEST(ProgressModel, RangeCallsReturnTheOldBoundsPacked) {
  ProgressModel m;
  EXPECT_EQ(m.SetRange32(0, 7), PackProgressRange(0, 100));
  // The old high bound goes into the upper 16 bits and the old low bound into the lower 16, so the
  // range 0..7 set one call earlier comes back as 0x00070000.
  EXPECT_EQ(m.SetRange32(-2, 70000), 0x00070000u);
  // Each bound is cut to its 16 bits in the returned value.
  EXPECT_EQ(m.SetRange(5, 65535), PackProgressRange(-2, 70000));
  EXPECT_EQ(m.SetRange(0, 1), 0xFFFF0005u);  // the 16-bit form is unsigned: 65535 stays 65535

  // The flag picks the bound that is returned: true gives the low one, false the high one. The
  // struct passed along receives both.
  ProgressRange r{};
  EXPECT_EQ(m.GetRange(true, &r), 0);
  EXPECT_EQ(m.GetRange(false), 1);
  EXPECT_EQ(r.iLow, 0);
  EXPECT_EQ(r.iHigh, 1);
}

// A position is raised to the low bound first and lowered to the upper limit second, which decides
// the result for a reversed range. In marquee style the limit lies a fifth above the high bound,
// 120 for 0..100, so 119 stays while 150 is cut to 120.
TEST(ProgressModel, SetPosKeepsThePositionInsideTheLimits) {
  struct Case {
    int low, high;
    bool marquee;
    int pos, expected;
  } const cases[] = {
      {0, 100, false, 50, 50},   {0, 100, false, 150, 100},  {0, 100, false, -5, 0},
      {10, 20, false, 0, 10},    {0, 100, true, 150, 120},   {0, 100, true, 119, 119},
      {0, 10, true, 13, 12},     {0, 7, true, 99, 8},        // 8.4 rounds to 8
      {10, 5, false, 7, 5},      // reversed: raised to 10, then lowered to 5
      {0, 100, false, INT_MIN, 0},
  };
  for (const Case& c : cases) {
    ProgressModel m;
    // Range and style are set before the position because SetPos applies the limits in force at
    // that moment.
    m.SetRange32(c.low, c.high);
    m.SetMarqueeStyle(c.marquee);
    m.SetPos(c.pos);
    EXPECT_EQ(m.GetPos(), c.expected) << c.low << ".." << c.high << " marquee " << c.marquee << " pos " << c.pos;
  }
}

// A step past one bound re-enters from the other by the amount it overshot: 95 + 10 passes 100 by
// 5 and lands on 5, 5 - 10 passes 0 by 5 and lands on 95, and in 10..20 the step 18 + 5 lands on
// 13. With INT_MAX the result is still held inside the range, at 100.
TEST(ProgressModel, StepItAndDeltaPosReturnTheOldPositionAndWrap) {
  struct Case {
    int low, high, pos, step, expected;
  } const cases[] = {
      {0, 100, 0, 10, 10},     {0, 100, 95, 10, 5},   {0, 100, 100, 1, 1},  {0, 100, 5, -10, 95},
      {10, 20, 18, 5, 13},     {0, 100, 90, 10, 100},  // reaching the high bound is no wrap
      {0, 100, 50, INT_MAX, 100},                      // no overflow on a huge step
  };
  for (const Case& c : cases) {
    ProgressModel m;
    m.SetRange32(c.low, c.high);
    m.SetPos(c.pos);
    // SetStep returns the step it replaces. A new model is made for each case, so that is the
    // default of 10 each time.
    EXPECT_EQ(m.SetStep(c.step), 10);
    EXPECT_EQ(m.StepIt(), c.pos);
    EXPECT_EQ(m.GetPos(), c.expected) << c.low << ".." << c.high << " " << c.pos << "+" << c.step;
  }
  ProgressModel m;
  m.SetPos(40);
  EXPECT_EQ(m.DeltaPos(25), 40);
  EXPECT_EQ(m.GetPos(), 65);
  // DeltaPos must survive the sum 65 + INT_MAX, which does not fit an int, and end at the high
  // bound.
  EXPECT_EQ(m.DeltaPos(INT_MAX), 65);
  EXPECT_EQ(m.GetPos(), 100);
}

TEST(ProgressModel, MarqueeBouncesBetweenTheLowBoundAndTheUpperLimit) {
  ProgressModel m;
  m.SetRange32(0, 10);
  m.SetMarqueeStyle(true);  // limit 12
  // The caller owns the direction. MarqueeTick changes its sign in place at either end, so the
  // same variable has to be passed on every tick.
  int direction = +1;
  std::vector<int> seen;
  for (int i = 0; i < 30; ++i) {
    m.MarqueeTick(direction);
    seen.push_back(m.GetPos());
  }
  // Up to 12, down to 0, up again.
  const std::vector<int> expected = {1, 2, 3, 4,  5,  6,  7, 8, 9, 10, 11, 12, 11, 10, 9,
                                     8, 7, 6, 5,  4,  3,  2, 1, 0, 1,  2,  3,  4,  5,  6};
  EXPECT_EQ(seen, expected);
  // Of the 30 ticks, 12 go up, 12 go down and the last 6 go up again, so the direction ends as it
  // began. The turn and the move share one tick, which is why 12 and the 0 at the bottom appear
  // once each.
  EXPECT_EQ(direction, +1);
}

// The arguments are low, high and position. The fraction is the distance from the low bound over
// the width of the range, so 15 in 10..20 gives 0.5. A width of zero or less has to give exactly 0
// before any division.
TEST(ProgressFraction, EmptyOrReversedRangeIsZeroAndNeverDividesByZero) {
  EXPECT_EQ(PercentBarFraction(0, 0, 0), 0.0);
  EXPECT_EQ(PercentBarFraction(0, 0, 5), 0.0);
  EXPECT_EQ(PercentBarFraction(7, 3, 5), 0.0);
  EXPECT_EQ(TextProgressFraction(4, 4, 4), 0.0);
  EXPECT_DOUBLE_EQ(PercentBarFraction(0, 3, 1), 1.0 / 3);
  EXPECT_DOUBLE_EQ(TextProgressFraction(10, 20, 15), 0.5);
  EXPECT_EQ(PercentBarText(PercentBarFraction(0, 0, 0)), L"");
}

// The threshold is strict: 2 % gives no text and 2.01 % does. A NaN fraction must give an empty
// text too, not a printed "nan%".
TEST(ProgressText, PercentBarShowsTwoDecimalsAboveTwoPerCent) {
  struct Case {
    double fraction;
    const wchar_t* text;
  } const cases[] = {
      {PercentBarFraction(0, 3, 1), L"33.33%"},
      {PercentBarFraction(0, 100, 2), L""},  // exactly 2 %: no text
      {PercentBarFraction(0, 10000, 201), L"2.01%"},
      {0.0, L""},
      {-0.5, L""},
      {std::nan(""), L""},
      {1.0, L"100.00%"},
      {PercentBarFraction(0, 3, 2), L"66.67%"},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentBarText(c.fraction), c.text) << c.fraction;
}

// The flag decides whether the percentage is appended. No separator is added, so the blank before
// "13%" is the label's own trailing one. 0.125 is 12.5 % and rounds up to 13.
TEST(ProgressText, TextBarJoinsWindowTextAndRoundedPercent) {
  EXPECT_EQ(TextProgressText(L"", true, 0.5), L"50%");
  EXPECT_EQ(TextProgressText(L"준비 중 ", true, 0.125), L"준비 중 13%");
  EXPECT_EQ(TextProgressText(L"준비 중", false, 0.125), L"준비 중");
  EXPECT_EQ(TextProgressText(L"", false, 0.5), L"");
}

// The marquee block is 20 pixels long here and ends at the fraction: 0.5 of 100 gives 30..50. Both
// ends are then cut to the bar, so 1.1 leaves 90..100 and 1.2 leaves an empty span at 100. A block
// a fifth of the bar long has thus just left it at the marquee's upper limit.
TEST(ProgressGeometry, SpansStayInsideTheBar) {
  struct Case {
    bool marquee;
    double fraction;
    int extent, start, end;
  } const cases[] = {
      {false, 0.5, 100, 0, 50},  {false, 1.5, 100, 0, 100}, {false, -0.2, 100, 0, 0},
      {false, 0.5, 0, 0, 0},     {true, 0.5, 100, 30, 50},  {true, 0.1, 100, 0, 10},
      {true, 1.1, 100, 90, 100}, {true, 1.2, 100, 100, 100}, {true, 0.0, 100, 0, 0},
  };
  for (const Case& c : cases) {
    const BarSpan s = c.marquee ? MarqueeBlockSpan(c.fraction, c.extent, 20) : PlainBarSpan(c.fraction, c.extent);
    EXPECT_EQ(s.start, c.start) << c.marquee << " " << c.fraction;
    EXPECT_EQ(s.end, c.end) << c.marquee << " " << c.fraction;
  }
  EXPECT_EQ(PercentBarBlocks(0.0, 198).blockCount, 0);
  // The noted figures fit 18 blocks times the fraction plus 0.9, then truncated: 0.18 + 0.9 = 1.08
  // here and 9 + 0.9 = 9.9 for one half. A small fraction therefore already shows one block, while
  // zero stays at none.
  EXPECT_EQ(PercentBarBlocks(0.01, 198).blockCount, 1);  // 1.08 truncated
  EXPECT_EQ(PercentBarBlocks(0.5, 198).blockCount, 9);   // 9.9 truncated
  EXPECT_EQ(PercentBarBlocks(1.0, 198).blockCount, 18);
  EXPECT_EQ(PercentBarBlocks(3.0, 198).blockCount, 18);
  EXPECT_EQ(PercentBarBlocks(0.5, 198).blockSize, 10);
  EXPECT_EQ(PercentBarBlocks(0.5, 10).blockSize, 0);
}

// ---------------------------------------------------------------- windows

class ProgressWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, L"progress", wxDefaultPosition, wxSize(400, 200));
    frame->SetBackgroundColour(*wxWHITE);
    textBar = new CTextProgressCtrl(frame, 1072, wxString(), wxPoint(10, 10), wxSize(200, 20));
    percentBar = new CProgressCtrlWithText(frame, 1010, wxPoint(10, 40), wxSize(200, 20), PBS_SMOOTH);
    frame->Show();
    wxYield();
  }
  void TearDown() override {
    // The frame owns its child controls, including those a test adds, so no test deletes a bar
    // itself. A top-level window is deleted later, during event processing, hence the yield.
    frame->Destroy();
    wxYield();
  }

  // Draws a control into a bitmap of its client size, so the pixel checks don't depend on the
  // screen. The bitmap isn't cleared first; Render has to cover the background itself.
  template <class Ctrl>
  static wxImage Paint(const Ctrl* ctrl) {
    wxBitmap bmp(ctrl->GetClientSize());
    wxMemoryDC dc(bmp);
    ctrl->Render(dc);
    // The bitmap has to be released from the DC before it is converted to an image.
    dc.SelectObject(wxNullBitmap);
    return bmp.ConvertToImage();
  }
  static wxColour Pixel(const wxImage& img, int x, int y) {
    return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
  }
  // Only exact matches count; a pixel blended from two colours is left out.
  static int CountPixels(const wxImage& img, const wxColour& c) {
    int n = 0;
    for (int y = 0; y < img.GetHeight(); ++y)
      for (int x = 0; x < img.GetWidth(); ++x) n += Pixel(img, x, y) == c;
    return n;
  }

  wxFrame* frame = nullptr;
  CTextProgressCtrl* textBar = nullptr;
  CProgressCtrlWithText* percentBar = nullptr;
};

TEST_F(ProgressWindows, PercentBarTakesTheStandardCallsAndShowsItsText) {
  EXPECT_EQ(percentBar->SetRange32(0, 3), PackProgressRange(0, 100));
  EXPECT_EQ(percentBar->SetStep(1), 10);
  EXPECT_EQ(percentBar->StepIt(), 0);
  EXPECT_EQ(percentBar->GetPos(), 1);
  EXPECT_EQ(percentBar->DisplayText(), L"33.33%");
  // SetPos returns the position it replaces, 1, and cuts the new value 9 to the high bound 3.
  EXPECT_EQ(percentBar->SetPos(9), 1);
  EXPECT_EQ(percentBar->GetPos(), 3);
  EXPECT_EQ(percentBar->DisplayText(), L"100.00%");

  // An empty folder gives the range 0..0: the bar shows nothing and nothing breaks.
  percentBar->SetRange32(0, 0);
  percentBar->SetPos(0);
  EXPECT_EQ(percentBar->Fraction(), 0.0);
  EXPECT_EQ(percentBar->DisplayText(), L"");
  EXPECT_EQ(CountPixels(Paint(percentBar), CProgressCtrlWithText::kBarColour), 0);
}

TEST_F(ProgressWindows, PercentBarPaintsBlueUpToTheFraction) {
  percentBar->SetRange32(0, 100);
  percentBar->SetPos(50);
  const wxImage img = Paint(percentBar);
  // Inside the one-pixel frame: 198 pixels wide, half of it blue.
  EXPECT_EQ(Pixel(img, 20, 3), CProgressCtrlWithText::kBarColour);
  // Half of 198 is 99 pixels, so the blue ends near x = 100 and x = 180 lies well beyond it.
  EXPECT_EQ(Pixel(img, 180, 3), *wxWHITE);  // the parent's background
  EXPECT_NE(Pixel(img, 0, 0), *wxWHITE);    // frame

  // Segmented style: 9 blocks of 10 pixels with 2-pixel gaps.
  auto* blocks = new CProgressCtrlWithText(frame, wxID_ANY, wxPoint(10, 70), wxSize(200, 20));
  // Without PBS_SMOOTH the bar is drawn in blocks. The range is still the default 0..100, so 50 is
  // one half.
  blocks->SetPos(50);
  const wxImage seg = Paint(blocks);
  EXPECT_EQ(Pixel(seg, 1, 2), CProgressCtrlWithText::kBarColour);
  EXPECT_EQ(Pixel(seg, 1 + 10, 2), *wxWHITE);  // first gap
  EXPECT_EQ(Pixel(seg, 1 + 12, 2), CProgressCtrlWithText::kBarColour);
  // Blocks start every 12 pixels from x = 1, so a tenth one would start at 109 and cover this
  // pixel at 110.
  EXPECT_EQ(Pixel(seg, 1 + 9 * 12 + 1, 2), *wxWHITE);  // no tenth block
}

TEST_F(ProgressWindows, TextBarPaintsBarAndPercentAndNothingForAnEmptyRange) {
  textBar->SetBarColour(*wxRED);
  textBar->SetBkColour(*wxGREEN);
  textBar->SetPos(50);
  EXPECT_EQ(textBar->DisplayText(), L"50%");
  wxImage img = Paint(textBar);
  EXPECT_EQ(Pixel(img, 5, 3), *wxRED);
  EXPECT_EQ(Pixel(img, 195, 3), *wxGREEN);

  // With an empty range even the bar's own background colour is left out, and every pixel shows
  // the parent's white.
  textBar->SetRange32(5, 5);
  img = Paint(textBar);
  EXPECT_EQ(CountPixels(img, *wxRED) + CountPixels(img, *wxGREEN), 0);
  EXPECT_EQ(CountPixels(img, *wxWHITE), img.GetWidth() * img.GetHeight());
}

TEST_F(ProgressWindows, TextBarColourSettersReturnTheOldValue) {
  // An invalid colour stands for "use the default". Setting one brings the system colour back, and
  // the getters return that resolved colour, never the invalid one.
  EXPECT_FALSE(textBar->SetBarColour(*wxBLUE).IsOk());  // was the default
  EXPECT_EQ(textBar->SetBarColour(wxColour()), *wxBLUE);
  EXPECT_EQ(textBar->GetBarColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  EXPECT_EQ(textBar->GetBkColour(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

TEST_F(ProgressWindows, MarqueeOnStartsTheTimerAndOffStopsIt) {
  EXPECT_TRUE(textBar->ShowsPercent());
  // SetMarquee returns the new state, not the old one: true here, false when it is switched off
  // below.
  EXPECT_TRUE(textBar->SetMarquee(true, 10));
  EXPECT_TRUE(textBar->IsMarquee());
  EXPECT_TRUE(textBar->IsMarqueeTimerRunning());
  EXPECT_EQ(textBar->MarqueeTimerInterval(), 10);
  EXPECT_FALSE(textBar->ShowsPercent());
  EXPECT_EQ(textBar->DisplayText(), L"");

  // The timer moves the bar.
  const int start = textBar->GetPos();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Timer events arrive only while events are processed, so the loop yields until the position
  // changes. The deadline keeps a dead timer from hanging the test.
  while (textBar->GetPos() == start && std::chrono::steady_clock::now() < deadline) {
    wxYield();
    wxMilliSleep(5);
  }
  EXPECT_NE(textBar->GetPos(), start);

  EXPECT_FALSE(textBar->SetMarquee(false, 0));
  EXPECT_FALSE(textBar->IsMarquee());
  EXPECT_FALSE(textBar->IsMarqueeTimerRunning());
  EXPECT_FALSE(textBar->ShowsPercent());  // stays off once a marquee ran
}

TEST_F(ProgressWindows, MarqueeBarsShareOneDirection) {
  auto* other = new CTextProgressCtrl(frame, wxID_ANY, wxString(), wxPoint(10, 100), wxSize(200, 20));
  // The interval of one second keeps the timers from moving the bars between the manual steps
  // below.
  textBar->SetMarquee(true, 1000);
  other->SetMarquee(true, 1000);
  // The direction is shared by all text bars, and an earlier marquee may have left it at -1. It is
  // set to a known value here and put back at the end.
  CTextProgressCtrl::MarqueeDirection() = +1;
  // Position 120 is accepted only because the marquee is already on; a plain bar would cut it to
  // 100.
  textBar->SetPos(120);  // at the upper limit
  other->SetPos(50);
  textBar->MarqueeStep();  // turns the shared direction
  EXPECT_EQ(textBar->GetPos(), 119);
  other->MarqueeStep();
  EXPECT_EQ(other->GetPos(), 49);
  EXPECT_EQ(CTextProgressCtrl::MarqueeDirection(), -1);
  textBar->SetMarquee(false, 0);
  other->SetMarquee(false, 0);
  CTextProgressCtrl::MarqueeDirection() = +1;
}

TEST_F(ProgressWindows, VerticalBarsFillFromTheBottom) {
  auto* v = new CProgressCtrlWithText(frame, wxID_ANY, wxPoint(250, 10), wxSize(20, 102), PBS_SMOOTH | PBS_VERTICAL);
  v->SetPos(25);
  const wxImage img = Paint(v);
  // Inside the one-pixel frame the bar is 100 pixels high, so 25 % fills the lowest 25 rows. Row
  // 98 lies in them and row 5 doesn't.
  EXPECT_EQ(Pixel(img, 10, 98), CProgressCtrlWithText::kBarColour);
  EXPECT_EQ(Pixel(img, 10, 5), *wxWHITE);

  auto* t = new CTextProgressCtrl(frame, wxID_ANY, wxString(), wxPoint(280, 10), wxSize(20, 102), PBS_VERTICAL);
  t->SetBarColour(*wxRED);
  t->SetPos(25);
  const wxImage timg = Paint(t);
  EXPECT_EQ(Pixel(timg, 3, 98), *wxRED);
  // No background colour was set on this bar, so the check only asks that the upper part isn't
  // red.
  EXPECT_NE(Pixel(timg, 3, 5), *wxRED);
}

}  // namespace
