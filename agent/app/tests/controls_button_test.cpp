// Image button: built-in images, the composed looks, the state machine and clicks.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <vector>

#include "agent/app/controls/GdiPlusBitmap.h"
#include "agent/app/controls/GdipButton.h"
#include "agent/app/controls/ImageResources.h"
#include "platform/wx/testing/guitest.h"

namespace {

wxColour Pixel(const wxImage& img, int x, int y) {
  return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
}

TEST(ButtonImages, HoverAndGreyMatricesPerPixel) {
  wxImage img(2, 2);
  img.InitAlpha();
  const unsigned char rgb[4][3] = {{100, 150, 201}, {0, 0, 0}, {255, 255, 255}, {10, 20, 30}};
  const unsigned char alpha[4] = {255, 0, 128, 7};
  // Index i runs row by row through the 2 x 2 image: 0 is (0,0), 1 is (1,0), 2 is (0,1) and 3 is
  // (1,1).
  for (int i = 0; i < 4; ++i) {
    img.SetRGB(i % 2, i / 2, rgb[i][0], rgb[i][1], rgb[i][2]);
    img.SetAlpha(i % 2, i / 2, alpha[i]);
  }
  // For the first pixel, 100 gives 117.75 and so 118, 150 gives 170.25 and so 170, and 201 gives
  // 223.8 and so 224. White would reach 280.5 and is capped.
  const wxImage hover = MakeHoverImage(img);
  // For the first pixel, 30 + 88.5 + 22.11 = 140.61, which rounds to 141 in all three channels.
  const wxImage grey = MakeGreyImage(img);
  // c * 1.05 + 12.75, rounded and capped at 255.
  const unsigned char hoverRgb[4][3] = {{118, 170, 224}, {13, 13, 13}, {255, 255, 255}, {23, 34, 44}};
  // 0.3 R + 0.59 G + 0.11 B.
  const unsigned char greyV[4] = {141, 0, 255, 18};
  for (int i = 0; i < 4; ++i) {
    const int x = i % 2, y = i / 2;
    EXPECT_EQ(Pixel(hover, x, y), wxColour(hoverRgb[i][0], hoverRgb[i][1], hoverRgb[i][2])) << i;
    EXPECT_EQ(Pixel(grey, x, y), wxColour(greyV[i], greyV[i], greyV[i])) << i;
    // Alpha passes through unchanged, even for the fully transparent pixel whose colour does
    // change.
    EXPECT_EQ(hover.GetAlpha(x, y), alpha[i]);
    EXPECT_EQ(grey.GetAlpha(x, y), alpha[i]);
  }
  // An invalid image gives an invalid result instead of failing inside the pixel loop.
  EXPECT_FALSE(MakeHoverImage(wxImage()).IsOk());
}

TEST(ButtonImages, EveryImageOfTheMainDialogIsBuiltInAndDecodes) {
  // Normal and mode-on images of the main dialog's twelve buttons.
  for (int id : {145, 137, 138, 139, 140, 135, 136, 133, 134, 143, 141, 142, 132, 148, 147, 146}) {
    CGdiPlusBitmapResource bmp;
    EXPECT_TRUE(bmp.Load(id, L"PNG")) << id;
    EXPECT_TRUE(bmp.Image().HasAlpha()) << id;
  }
}

TEST(ButtonImages, LoadFailsCleanlyOnMissingOrBrokenImages) {
  // One object serves all the loads, so a picture left over from an earlier success would show up
  // in the emptiness checks.
  CGdiPlusBitmapResource bmp;
  ASSERT_TRUE(bmp.Load(145));
  EXPECT_FALSE(bmp.Load(9999));
  EXPECT_TRUE(bmp.IsEmpty());  // the earlier image is dropped
  // The resource type must match as well as the id, but its case does not matter, as the next line
  // shows. That load also proves the object can be used again after failures.
  EXPECT_FALSE(bmp.Load(145, L"BMP"));
  EXPECT_TRUE(bmp.Load(145, L"png"));

  const ImageResource* res = FindImageResource(145);
  ASSERT_NE(res, nullptr);
  EXPECT_FALSE(bmp.LoadFromBytes(res->data, res->size / 2));  // truncated
  std::vector<unsigned char> flipped(res->data, res->data + res->size);
  // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes together. Starting
  // at 40 leaves both intact, so the decoder gets past them and must notice the damage in the
  // later data.
  for (std::size_t i = 40; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
  EXPECT_FALSE(bmp.LoadFromBytes(flipped.data(), flipped.size()));  // damaged chunks
  EXPECT_FALSE(bmp.LoadFromBytes("not an image", 12));
  EXPECT_FALSE(bmp.LoadFromBytes(nullptr, 0));
  EXPECT_TRUE(bmp.IsEmpty());
}

// Sets up a shown frame with two buttons: plain has a normal image alone, and mode also has a
// mode-on image. The tests send made-up events straight to a button, then read its chosen look and
// the ids collected in clicks.
class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, L"buttons", wxDefaultPosition, wxSize(400, 200));
    // White gives the transparent corners a known colour for the pixel checks.
    frame->SetBackgroundColour(*wxWHITE);
    plain = new CGdipButton(frame, 1000, L"Start", wxPoint(10, 10));
    plain->SetNormalImage(145);
    // The best size comes from the image, so the image has to be set first.
    plain->SetSize(plain->GetBestSize());
    mode = new CGdipButton(frame, 1001, L"Font", wxPoint(10, 70));
    mode->SetNormalImage(137);
    mode->SetModeOnImage(138);
    mode->SetSize(mode->GetBestSize());
    // Button events are command events and travel up to the parent, so this one handler hears
    // every button on the frame.
    frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { clicks.push_back(e.GetId()); });
    frame->Show();
    // A press captures the mouse, which only a window on the screen can: with a window
    // manager the frame appears some time after Show.
    kextest::RunEventLoopUntil([this] { return frame->IsShownOnScreen(); }, 3000);
    kextest::RunEventLoopFor(50);
  }
  void TearDown() override {
    // Destroying a frame is deferred, and the yield lets the deletion happen before the next test.
    // The buttons are its children and go with it.
    frame->Destroy();
    wxYield();
  }

  // The event is processed before the call returns, so a test can check the state on the next
  // line. The default point (5,5) lies inside both buttons.
  static void Mouse(CGdipButton* b, wxEventType type, wxPoint at = wxPoint(5, 5)) {
    wxMouseEvent e(type);
    e.SetPosition(at);
    e.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(e);
  }
  static void Click(CGdipButton* b) {
    Mouse(b, wxEVT_LEFT_DOWN);
    Mouse(b, wxEVT_LEFT_UP);
  }
  static wxImage Look(CGdipButton* b, CGdipButton::Look look) { return b->LookBitmap(look).ConvertToImage(); }

  wxFrame* frame = nullptr;
  CGdipButton* plain = nullptr;
  CGdipButton* mode = nullptr;
  std::vector<int> clicks;
};

TEST_F(ButtonTest, TakesTheSizeOfItsImage) {
  // The expected sizes are those of images 145 and 137. The tests below rely on them: x = 500 is
  // outside the 160-pixel width.
  EXPECT_EQ(plain->GetSize(), wxSize(160, 44));
  EXPECT_EQ(mode->GetSize(), wxSize(118, 30));
}

TEST_F(ButtonTest, PressAndReleaseInsideClicksOnceOutsideNotAtAll) {
  Mouse(plain, wxEVT_ENTER_WINDOW);
  EXPECT_EQ(plain->ChooseLook(), CGdipButton::kHover);
  Mouse(plain, wxEVT_LEFT_DOWN);
  EXPECT_TRUE(plain->IsPressed());
  EXPECT_EQ(plain->ChooseLook(), CGdipButton::kPressed);
  EXPECT_TRUE(clicks.empty());  // a click is the release
  Mouse(plain, wxEVT_LEFT_UP);
  EXPECT_EQ(clicks, std::vector<int>{1000});
  EXPECT_EQ(plain->ChooseLook(), CGdipButton::kHover);

  // Moving off while held shows the button released; letting go there is no click.
  Mouse(plain, wxEVT_LEFT_DOWN);
  // The pointer leaves sideways while the button is held. The release that follows ends the press,
  // but the click count stays at 1.
  Mouse(plain, wxEVT_MOTION, wxPoint(500, 5));
  EXPECT_FALSE(plain->IsPressed());
  Mouse(plain, wxEVT_LEFT_UP, wxPoint(500, 5));
  EXPECT_EQ(clicks.size(), 1u);

  Mouse(plain, wxEVT_LEAVE_WINDOW);
  EXPECT_EQ(plain->ChooseLook(), CGdipButton::kNormal);
}

TEST_F(ButtonTest, TwoQuickClicksAreTwoClicks) {
  Mouse(plain, wxEVT_LEFT_DOWN);
  Mouse(plain, wxEVT_LEFT_UP);
  // The second press of a fast pair arrives as a double-click event instead of a left-down event.
  // A button that handled left-down alone would lose the second click.
  Mouse(plain, wxEVT_LEFT_DCLICK);
  Mouse(plain, wxEVT_LEFT_UP);
  EXPECT_EQ(clicks, (std::vector<int>{1000, 1000}));
}

TEST_F(ButtonTest, DisabledButtonNeitherClicksNorChangesItsModeAndShowsTheDisabledLook) {
  mode->MakeToggle();
  mode->Disable();
  mode->m_bDisabledLook = 1;
  // The events go directly to the button's handler, so the button itself has to refuse them while
  // disabled.
  Click(mode);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(mode->m_bModeOn, 0);
  EXPECT_EQ(mode->ChooseLook(), CGdipButton::kDisabled);
  mode->m_bModeOn = 1;
  EXPECT_EQ(mode->ChooseLook(), CGdipButton::kDisabled);  // the disabled look wins
}

TEST_F(ButtonTest, ToggleFlipsTheModeOncePerPress) {
  mode->MakeToggle();
  EXPECT_TRUE(mode->IsToggle());
  Mouse(mode, wxEVT_LEFT_DOWN);
  // The mode flips on the press, while the click is sent on the release, so the owner's click
  // handler already sees the new mode.
  EXPECT_EQ(mode->m_bModeOn, 1);
  EXPECT_EQ(mode->ChooseLook(), CGdipButton::kModeOnPressed);
  Mouse(mode, wxEVT_MOTION);  // moving while held flips nothing
  EXPECT_EQ(mode->m_bModeOn, 1);
  Mouse(mode, wxEVT_LEFT_UP);
  // The hover look goes back to the motion event above. After the bare Click further down, with no
  // motion since the pointer left, the look is kModeOnNormal.
  EXPECT_EQ(mode->ChooseLook(), CGdipButton::kModeOnHover);
  Mouse(mode, wxEVT_LEAVE_WINDOW);
  EXPECT_EQ(mode->ChooseLook(), CGdipButton::kModeOnNormal);
  Click(mode);
  EXPECT_EQ(mode->m_bModeOn, 0);
  EXPECT_EQ(clicks, (std::vector<int>{1001, 1001}));

  // The owner sets the look from its own flags afterwards.
  mode->m_bModeOn = 1;
  mode->Refresh();
  EXPECT_EQ(mode->ChooseLook(), CGdipButton::kModeOnNormal);
}

TEST_F(ButtonTest, PlainButtonKeepsTheModeTheOwnerSets) {
  // Having a mode-on image does not make a toggle, since MakeToggle was not called. The press
  // below therefore leaves the owner's flag alone.
  EXPECT_FALSE(mode->IsToggle());
  mode->m_bModeOn = 1;
  Mouse(mode, wxEVT_LEFT_DOWN);
  EXPECT_EQ(mode->ChooseLook(), CGdipButton::kModeOnPressed);
  Mouse(mode, wxEVT_LEFT_UP);
  EXPECT_EQ(mode->m_bModeOn, 1);
  EXPECT_EQ(clicks, std::vector<int>{1001});
}

TEST_F(ButtonTest, ToggleNeedsAModeOnImage) {
  plain->MakeToggle();
  // MakeToggle has no effect on a button that was given no mode-on image.
  EXPECT_FALSE(plain->IsToggle());
  CGdipButton* b = new CGdipButton(frame, 1002, L"Font Only", wxPoint(200, 10));
  b->SetNormalImage(139);
  EXPECT_FALSE(b->SetModeOnImage(9999));
  // The load failed, but the button still remembers that a mode-on image was asked for. That is
  // enough for MakeToggle to work, so a picture that cannot be decoded does not cost the button
  // its toggling.
  EXPECT_TRUE(b->HasModeOnImage());
  b->MakeToggle();
  EXPECT_TRUE(b->IsToggle());
  // Without a decoded mode-on image the mode-on look is the normal picture.
  EXPECT_EQ(Look(b, CGdipButton::kModeOnNormal).GetData()[0], Look(b, CGdipButton::kNormal).GetData()[0]);
}

TEST_F(ButtonTest, SpaceKeyClicks) {
  wxKeyEvent down(wxEVT_KEY_DOWN);
  // The event's constructor takes just the type, so the key code is written into its public
  // member.
  down.m_keyCode = WXK_SPACE;
  wxKeyEvent up(wxEVT_KEY_UP);
  up.m_keyCode = WXK_SPACE;
  plain->GetEventHandler()->ProcessEvent(down);
  // Space follows the mouse pattern: the key down shows the button pressed and the key up sends
  // the click.
  EXPECT_EQ(plain->ChooseLook(), CGdipButton::kPressed);
  plain->GetEventHandler()->ProcessEvent(up);
  EXPECT_EQ(clicks, std::vector<int>{1000});
}

TEST_F(ButtonTest, LooksAreComposedOverTheParentBackground) {
  // A second copy of the button's picture serves as the reference for the composed looks.
  CGdiPlusBitmapResource src;
  ASSERT_TRUE(src.Load(145));
  const wxImage& image = src.Image();
  const wxImage normal = Look(plain, CGdipButton::kNormal);
  const wxImage pressed = Look(plain, CGdipButton::kPressed);
  const wxImage hover = Look(plain, CGdipButton::kHover);
  const wxImage disabled = Look(plain, CGdipButton::kDisabled);
  // Asking for a look builds the set and keeps it until something invalidates it, such as the new
  // background further down.
  EXPECT_TRUE(plain->LooksBuilt());

  // An opaque pixel inside the picture, and one where the text's edge changes colour.
  for (wxPoint p : {wxPoint(20, 22), wxPoint(80, 22), wxPoint(70, 15), wxPoint(100, 30)}) {
    // At full alpha nothing of the background is mixed in, so the composed pixel must equal the
    // source pixel.
    ASSERT_EQ(image.GetAlpha(p.x, p.y), 255);
    const wxColour c = Pixel(image, p.x, p.y);
    EXPECT_EQ(Pixel(normal, p.x, p.y), c);
    EXPECT_EQ(Pixel(pressed, p.x + 1, p.y + 1), c);  // shifted by one pixel
    EXPECT_EQ(Pixel(hover, p.x, p.y), Pixel(MakeHoverImage(image), p.x, p.y));
    const wxColour g = Pixel(disabled, p.x, p.y);
    EXPECT_TRUE(g.Red() == g.Green() && g.Green() == g.Blue());
  }
  // The rounded corner is transparent: the parent's white shows.
  ASSERT_EQ(image.GetAlpha(0, 0), 0);
  EXPECT_EQ(Pixel(normal, 0, 0), *wxWHITE);

  // With the parent's background picture, the part under the button shows instead.
  wxBitmap bg(frame->GetClientSize());
  {
    // The inner block ends the drawing context before the bitmap is used, because a bitmap should
    // not stay selected into one while others read it.
    wxMemoryDC dc(bg);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxRED_BRUSH);
    // The red square is placed at the button's position in the frame. The button's pixel (0,0)
    // lies over it, while (3,3) lies over white.
    dc.DrawRectangle(plain->GetPosition(), wxSize(2, 2));
  }
  plain->SetParentBackground(bg);
  // A new background drops the built looks, and the next request composes them again. Without
  // that, the corner would stay white.
  EXPECT_FALSE(plain->LooksBuilt());
  EXPECT_EQ(Pixel(Look(plain, CGdipButton::kNormal), 0, 0), *wxRED);
  // The background at this point is still white, so the pixel must match the one composed before
  // the change.
  EXPECT_EQ(Pixel(Look(plain, CGdipButton::kNormal), 3, 3), Pixel(normal, 3, 3));
}

}  // namespace
