// The three controls together on one white frame, painted through the real paint
// path. Set KEX_CONTROLS_HOLD_MS to keep the frame on screen that long (for looking
// at it, e.g. with a screenshot of the display).
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>

#include "agent/app/controls/GdipButton.h"
#include "agent/app/controls/ProgressCtrlWithText.h"
#include "agent/app/controls/TextProgressCtrl.h"

namespace {

void Pump(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    wxYield();
    wxMilliSleep(10);
  } while (std::chrono::steady_clock::now() < until);
}

TEST(ControlsFrame, AllThreeControlsPaintTogether) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, L"컨트롤", wxPoint(0, 0), wxSize(480, 290));
  frame->SetBackgroundColour(*wxWHITE);

  // Image buttons: plain, mode-on, disabled look, and the small caption buttons.
  auto* start = new CGdipButton(frame, 1000, L"Start", wxPoint(10, 10));
  start->SetNormalImage(145);
  start->SetSize(start->GetBestSize());
  const int modeIds[][3] = {{1001, 137, 138}, {1002, 139, 140}, {1003, 135, 136}, {1004, 133, 134}};
  CGdipButton* modes[4];
  for (int i = 0; i < 4; ++i) {
    modes[i] = new CGdipButton(frame, modeIds[i][0], wxString(), wxPoint(180 + (i % 2) * 122, 10 + (i / 2) * 34));
    modes[i]->SetNormalImage(modeIds[i][1]);
    modes[i]->SetModeOnImage(modeIds[i][2]);
    modes[i]->SetSize(modes[i]->GetBestSize());
  }
  modes[0]->m_bModeOn = 1;
  modes[3]->m_bDisabledLook = 1;
  modes[3]->Disable();
  int x = 10;
  for (int id : {148, 147, 146}) {
    auto* b = new CGdipButton(frame, wxID_ANY, wxString(), wxPoint(x, 62));
    b->SetNormalImage(id);
    b->SetSize(b->GetBestSize());
    x += 24;
  }

  // Progress bars: text bar with a Hangul label, a marquee, and the percentage bars.
  auto* text = new CTextProgressCtrl(frame, 1072, L"검사 중 ", wxPoint(10, 100), wxSize(390, 22));
  text->SetRange32(0, 300);
  text->SetPos(100);
  auto* marquee = new CTextProgressCtrl(frame, 1119, L"준비 중입니다", wxPoint(10, 130), wxSize(390, 22));
  marquee->SetMarquee(true, 10);
  auto* smooth = new CProgressCtrlWithText(frame, 1010, wxPoint(10, 160), wxSize(390, 20), PBS_SMOOTH);
  smooth->SetRange32(0, 3);
  smooth->SetPos(1);
  auto* blocks = new CProgressCtrlWithText(frame, 1102, wxPoint(10, 188), wxSize(390, 20));
  blocks->SetRange32(0, 1000);
  blocks->SetPos(625);
  auto* low = new CProgressCtrlWithText(frame, 1096, wxPoint(10, 216), wxSize(390, 20), PBS_SMOOTH);
  low->SetRange32(0, 100);
  low->SetPos(2);  // 2 %: bar without text
  auto* empty = new CProgressCtrlWithText(frame, wxID_ANY, wxPoint(10, 244), wxSize(390, 20), PBS_SMOOTH);
  empty->SetRange32(0, 0);  // empty folder
  auto* vertical = new CProgressCtrlWithText(frame, wxID_ANY, wxPoint(440, 10), wxSize(24, 80), PBS_SMOOTH | PBS_VERTICAL);
  vertical->SetPos(70);

  frame->Show();
  Pump(200);
  EXPECT_TRUE(start->LooksBuilt());  // painted through the paint handler
  EXPECT_EQ(start->CurrentLook(), CGdipButton::kNormal);
  EXPECT_EQ(modes[0]->CurrentLook(), CGdipButton::kModeOnNormal);
  EXPECT_EQ(modes[3]->CurrentLook(), CGdipButton::kDisabled);
  EXPECT_EQ(smooth->DisplayText(), L"33.33%");
  EXPECT_EQ(low->DisplayText(), L"");
  EXPECT_EQ(empty->DisplayText(), L"");
  EXPECT_EQ(text->DisplayText(), L"검사 중 33%");
  EXPECT_TRUE(marquee->IsMarqueeTimerRunning());

  if (const char* hold = std::getenv("KEX_CONTROLS_HOLD_MS")) Pump(std::atoi(hold));
  marquee->SetMarquee(false, 0);
  frame->Destroy();
  wxYield();
}

}  // namespace
