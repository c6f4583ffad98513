// Image button. Its looks (normal, pressed, hover, disabled and, with a second image,
// the mode-on normal, pressed and hover looks) are composed once over the parent's
// background and afterwards painted by copying. A click sends wxEVT_BUTTON.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>

#include <array>

#include "agent/app/controls/GdiPlusBitmap.h"

// Colour operations of the looks, per pixel, alpha unchanged.
// Hover: each of red, green and blue times 1.05 plus 0.05 (of full scale), capped.
wxImage MakeHoverImage(const wxImage& image);
// Disabled: each of red, green and blue becomes 0.3 R + 0.59 G + 0.11 B.
wxImage MakeGreyImage(const wxImage& image);

class CGdipButton : public wxControl {
 public:
  enum Look {
    kNormal,
    kPressed,
    kHover,
    kModeOnNormal,
    kModeOnPressed,
    kModeOnHover,
    kDisabled,
    kLookCount
  };

  CGdipButton() = default;
  CGdipButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize) {
    Create(parent, id, label, pos, size);
  }
  bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  // Images from the program's built-in images. SetModeOnImage marks the button as
  // having a mode-on image even when loading fails. Both return whether the image
  // was decoded.
  bool SetNormalImage(int resourceId, const wchar_t* type = L"PNG");
  bool SetModeOnImage(int resourceId, const wchar_t* type = L"PNG");
  // Makes a press flip the mode-on state; only for a button with a mode-on image.
  void MakeToggle();

  // Stand-in for reading the parent's pixels behind the button, which the toolkit
  // cannot do: the parent's background picture (drawn at the parent's top-left), of
  // which the part under the button becomes the background of every look. Without
  // one the looks lie on the parent's background colour.
  void SetParentBackground(const wxBitmap& background);

  // State the owner sets directly, then refreshes the button.
  int m_bModeOn = 0;        // show the mode-on looks
  int m_bDisabledLook = 0;  // show the disabled look

  bool IsToggle() const { return m_bToggle != 0; }
  bool HasModeOnImage() const { return m_bHasModeOnImage != 0; }
  bool IsPressed() const { return m_pressed; }
  bool IsHovering() const { return m_hovering; }
  // Takes the hover look from where the pointer is now.
  void UpdateHoverFromPointer();
  // The look the state selects now, and the look the last paint showed.
  Look ChooseLook() const;
  Look CurrentLook() const { return m_current; }
  bool LooksBuilt() const { return m_bitmapsBuilt; }
  // A composed look (built on first use).
  const wxBitmap& LookBitmap(Look look);

  bool AcceptsFocus() const override { return true; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void BuildLooks();
  void DropLooks();
  wxBitmap MakeBackground(const wxSize& size) const;

  void Press();
  void Release(bool click);
  void SendClick();

  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void OnSize(wxSizeEvent& event);

  CGdiPlusBitmapResource m_normalImage;
  CGdiPlusBitmapResource m_modeOnImage;
  wxBitmap m_parentBackground;
  std::array<wxBitmap, kLookCount> m_looks;
  int m_bHasModeOnImage = 0;
  int m_bToggle = 0;
  bool m_bitmapsBuilt = false;
  bool m_hovering = false;
  bool m_pressed = false;    // drawn pressed: held and the pointer over the button
  bool m_held = false;       // a press (mouse or space key) is in progress
  bool m_keyHeld = false;
  Look m_current = kNormal;
};
