/*
 * Paints an image button from ready-made bitmaps and turns mouse and space-key input into click
 * events. Setters and size changes drop the bitmaps; the next paint or LookBitmap call rebuilds
 * them all. Input handlers change only the state flags and ask for a repaint, and ChooseLook maps
 * those flags to one bitmap. Mouse and key presses share Press and Release, which leads to
 * SendClick when the press ends as a click. MakeToggle has an effect only after SetModeOnImage.
 */
#include "agent/app/controls/GdipButton.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <cmath>

namespace {

// Brightens one channel, rounded: 0 becomes 13 (12.75), 100 becomes 118 (117.75), and values from
// 231 up end at 255. The cap comes before the cast, which could not hold a larger value.
unsigned char HoverChannel(unsigned char c) {
  const double v = c * 1.05 + 0.05 * 255.0;
  return static_cast<unsigned char>(std::lround(std::min(v, 255.0)));
}

}  // namespace

wxImage MakeHoverImage(const wxImage& image) {
  if (!image.IsOk()) return wxImage();
  // wxImage copies share their pixels, so writing without Copy would also change the caller's
  // image.
  wxImage out = image.Copy();
  unsigned char* p = out.GetData();
  // Three bytes a pixel: wxImage keeps alpha in a separate plane, which this loop does not touch.
  const long n = static_cast<long>(out.GetWidth()) * out.GetHeight() * 3;
  for (long i = 0; i < n; ++i) p[i] = HoverChannel(p[i]);
  return out;
}

wxImage MakeGreyImage(const wxImage& image) {
  if (!image.IsOk()) return wxImage();
  wxImage out = image.Copy();
  unsigned char* p = out.GetData();
  const long pixels = static_cast<long>(out.GetWidth()) * out.GetHeight();
  for (long i = 0; i < pixels; ++i, p += 3) {
    // The grey is worked out from all three channels before any is overwritten. (100, 100, 200)
    // gives 30 + 59 + 22 = 111.
    const double grey = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
    const auto g = static_cast<unsigned char>(std::lround(std::min(grey, 255.0)));
    p[0] = p[1] = p[2] = g;
  }
  return out;
}

bool CGdipButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                         const wxSize& size) {
  // wxAutoBufferedPaintDC in OnPaint requires this style; it also keeps the system from erasing
  // the background before a paint, which would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS, wxDefaultValidator,
                         wxS("gdipbutton")))
    return false;
  SetLabel(label);
  // Dimensions left at the default are filled from DoGetBestSize. No image is loaded yet at this
  // point, so that means 24 by 24 DIPs.
  SetInitialSize(size);
  Bind(wxEVT_PAINT, &CGdipButton::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CGdipButton::OnLeftDown, this);
  // Two quick clicks are two clicks: the second press arrives as a double-click.
  Bind(wxEVT_LEFT_DCLICK, &CGdipButton::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CGdipButton::OnLeftUp, this);
  Bind(wxEVT_MOTION, &CGdipButton::OnMotion, this);
  Bind(wxEVT_ENTER_WINDOW, &CGdipButton::OnEnter, this);
  Bind(wxEVT_LEAVE_WINDOW, &CGdipButton::OnLeave, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CGdipButton::OnCaptureLost, this);
  Bind(wxEVT_KEY_DOWN, &CGdipButton::OnKeyDown, this);
  Bind(wxEVT_KEY_UP, &CGdipButton::OnKeyUp, this);
  Bind(wxEVT_SIZE, &CGdipButton::OnSize, this);
  return true;
}

bool CGdipButton::SetNormalImage(int resourceId, const wchar_t* type) {
  // Dropped before loading because Load empties the old image even when it then fails; the looks
  // would otherwise show a picture the button no longer holds.
  DropLooks();
  const bool ok = m_normalImage.Load(resourceId, type);
  if (ok) InvalidateBestSize();
  return ok;
}

bool CGdipButton::SetModeOnImage(int resourceId, const wchar_t* type) {
  DropLooks();
  // Set whatever the load returns, so MakeToggle still works; BuildLooks then uses the normal
  // image for the mode-on looks.
  m_bHasModeOnImage = 1;
  return m_modeOnImage.Load(resourceId, type);
}

void CGdipButton::MakeToggle() {
  if (!m_bHasModeOnImage) return;
  m_bToggle = 1;
  // Only what CurrentLook reports until the next paint, which sets it again from ChooseLook.
  // m_bModeOn stays as it was.
  m_current = kModeOnNormal;
}

void CGdipButton::SetParentBackground(const wxBitmap& background) {
  m_parentBackground = background;
  DropLooks();
  Refresh(false);
}

wxSize CGdipButton::DoGetBestSize() const {
  if (!m_normalImage.IsEmpty()) return m_normalImage.Image().GetSize();
  return FromDIP(wxSize(24, 24));
}

// The order of the tests is the priority: disabled, then pressed, then hover. A button both
// pressed and hovered with m_bModeOn set gives kModeOnPressed. m_bDisabledLook affects only the
// drawing; whether a press is accepted depends on IsEnabled.
CGdipButton::Look CGdipButton::ChooseLook() const {
  if (m_bDisabledLook) return kDisabled;
  if (m_pressed) return m_bModeOn ? kModeOnPressed : kPressed;
  if (m_hovering) return m_bModeOn ? kModeOnHover : kHover;
  return m_bModeOn ? kModeOnNormal : kNormal;
}

// The reference points into m_looks, so its bitmap is replaced when the looks are next dropped.
// kLookCount is not a valid argument.
const wxBitmap& CGdipButton::LookBitmap(Look look) {
  if (!m_bitmapsBuilt) BuildLooks();
  return m_looks[look];
}

void CGdipButton::DropLooks() {
  m_bitmapsBuilt = false;
  for (wxBitmap& b : m_looks) b = wxNullBitmap;
}

wxBitmap CGdipButton::MakeBackground(const wxSize& size) const {
  wxBitmap bg(size);
  wxMemoryDC dc(bg);
  const wxWindow* parent = GetParent();
  dc.SetBackground(wxBrush(parent ? parent->GetBackgroundColour() : GetBackgroundColour()));
  dc.Clear();
  if (m_parentBackground.IsOk()) {
    // The parent's picture lies at the parent's origin; the button sees it shifted by
    // its own position.
    const wxPoint at = GetPosition();
    // A button at (30, 10) draws the picture at (-30, -10), which puts the picture's pixel (30,
    // 10) at the button's own corner.
    dc.DrawBitmap(m_parentBackground, -at.x, -at.y, false);
  }
  // A bitmap must be out of the memory DC before it is used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return bg;
}

void CGdipButton::BuildLooks() {
  DropLooks();
  wxSize size = GetClientSize();
  // A window not yet laid out can have no client area, and a bitmap needs a positive size.
  if (size.x <= 0 || size.y <= 0) size = DoGetBestSize();
  const wxBitmap background = MakeBackground(size);

  // Lays the image over the background from the top-left corner. The pressed looks pass offset 1,
  // which moves the picture one pixel right and down. An invalid image leaves just the background,
  // so a button without a picture still gets valid looks.
  const auto compose = [&](const wxImage& image, int offset) {
    wxBitmap look(size);
    wxMemoryDC dc(look);
    dc.DrawBitmap(background, 0, 0, false);
    if (image.IsOk()) dc.DrawBitmap(wxBitmap(image), offset, offset, true);
    dc.SelectObject(wxNullBitmap);
    return look;
  };

  const wxImage& normal = m_normalImage.Image();
  m_looks[kNormal] = compose(normal, 0);
  m_looks[kPressed] = compose(normal, 1);
  m_looks[kHover] = compose(MakeHoverImage(normal), 0);
  m_looks[kDisabled] = compose(MakeGreyImage(normal), 0);
  // Without a decoded mode-on image the mode-on looks are the normal ones, rather
  // than a button with no picture at all.
  const wxImage& modeOn = m_modeOnImage.IsEmpty() ? normal : m_modeOnImage.Image();
  m_looks[kModeOnNormal] = compose(modeOn, 0);
  m_looks[kModeOnPressed] = compose(modeOn, 1);
  m_looks[kModeOnHover] = compose(MakeHoverImage(modeOn), 0);
  m_bitmapsBuilt = true;
}

void CGdipButton::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  if (!m_bitmapsBuilt) BuildLooks();
  m_current = ChooseLook();
  // Each look is opaque and made for the client size, so the copy needs no clearing first.
  dc.DrawBitmap(m_looks[m_current], 0, 0, false);
}

void CGdipButton::OnSize(wxSizeEvent& event) {
  DropLooks();
  Refresh(false);
  event.Skip();
}

void CGdipButton::Press() {
  if (!IsEnabled()) return;
  m_held = true;
  m_pressed = true;
  // The flip comes with the press, before any click is sent, so a click handler already reads the
  // new m_bModeOn.
  if (m_bToggle) m_bModeOn = !m_bModeOn;
  Refresh(false);
}

// Ends a press from mouse or key. The flags are read, then cleared, before the click goes out,
// because the handler may run a dialog or destroy the button; for the same reason nothing touches
// the button after SendClick.
void CGdipButton::Release(bool click) {
  const bool wasPressed = m_held && m_pressed;
  m_held = false;
  m_pressed = false;
  m_keyHeld = false;
  Refresh(false);
  if (click && wasPressed) SendClick();
}

namespace {
// Counts the modal dialogs shown, so a button can tell that its click ran one.
class ModalCounter : public wxModalDialogHook {
 public:
  ModalCounter() { Register(); }
  int count = 0;

 protected:
  int Enter(wxDialog*) override {
    ++count;
    // wxID_NONE lets the dialog run as usual; another value would be returned in its place without
    // showing it.
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

// The first call registers the hook. SendClick makes that call before sending its event, so a
// dialog opened by the very first click is counted too.
int ModalDialogsShown() {
  static ModalCounter* counter = new ModalCounter;  // lives as long as the toolkit
  return counter->count;
}
}  // namespace

void CGdipButton::SendClick() {
  wxCommandEvent event(wxEVT_BUTTON, GetId());
  event.SetEventObject(this);
  // Becomes null if the handler destroys the button, and is tested before any member is used
  // again.
  wxWeakRef<wxWindow> self(this);
  const int modalsBefore = ModalDialogsShown();
  HandleWindowEvent(event);
  // A modal dialog run by the click took the pointer's leave away from the button:
  // look where the pointer is now.
  if (self && ModalDialogsShown() != modalsBefore) UpdateHoverFromPointer();
}

void CGdipButton::UpdateHoverFromPointer() {
  const bool over = IsShownOnScreen() && GetScreenRect().Contains(wxGetMousePosition());
  if (over == m_hovering) return;
  m_hovering = over;
  Refresh(false);
}

void CGdipButton::OnLeftDown(wxMouseEvent& event) {
  if (!IsEnabled()) return;
  if (AcceptsFocus() && FindFocus() != this) SetFocus();
  Press();
  // With the mouse captured, the release arrives here even when the pointer has left the button.
  if (!HasCapture()) CaptureMouse();
  event.Skip(false);
}

void CGdipButton::OnLeftUp(wxMouseEvent& event) {
  // The capture is given up before Release, since the click handler may open a dialog that needs
  // the mouse.
  if (HasCapture()) ReleaseMouse();
  if (!m_held) return;
  Release(GetClientRect().Contains(event.GetPosition()));
}

void CGdipButton::OnMotion(wxMouseEvent& event) {
  bool changed = false;
  // A press by the space key does not depend on the pointer, so mouse movement must not change its
  // pressed look.
  if (m_held && !m_keyHeld) {
    // While held, the button looks pressed only with the pointer over it.
    const bool inside = GetClientRect().Contains(event.GetPosition());
    if (inside != m_pressed) {
      m_pressed = inside;
      changed = true;
    }
  }
  if (!m_hovering) {
    m_hovering = true;
    changed = true;
  }
  if (changed) Refresh(false);
  event.Skip();
}

void CGdipButton::OnEnter(wxMouseEvent& event) {
  if (!m_hovering) {
    m_hovering = true;
    Refresh(false);
  }
  event.Skip();
}

void CGdipButton::OnLeave(wxMouseEvent& event) {
  if (m_hovering) {
    m_hovering = false;
    Refresh(false);
  }
  event.Skip();
}

// The toolkit requires a window that captures the mouse to handle this loss. The press ends
// without a click.
void CGdipButton::OnCaptureLost(wxMouseCaptureLostEvent&) { Release(false); }

void CGdipButton::OnKeyDown(wxKeyEvent& event) {
  if (event.GetKeyCode() != WXK_SPACE) {
    event.Skip();
    return;
  }
  // A held key repeats its key-down event; without this test each repeat would press again and
  // flip a toggle.
  if (!m_held) {
    Press();
    // Copied from m_held rather than set to true, because Press does nothing on a disabled button.
    m_keyHeld = m_held;
  }
}

void CGdipButton::OnKeyUp(wxKeyEvent& event) {
  // Only a press begun with the space key ends here; during a mouse press the key-up is passed on.
  if (event.GetKeyCode() != WXK_SPACE || !m_keyHeld) {
    event.Skip();
    return;
  }
  Release(true);
}
