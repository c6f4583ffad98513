// Message boxes of the GUI: the prompt service that shows a modal wx message dialog.
#pragma once

#include <string>

#include "platform/prompt.h"

namespace plat {

// Shows a modal message dialog with the button set and icon of a MB_* type (the
// caption the program's own when the caller gives none) and returns
// the ID* of the button chosen. Callable from any thread: from a worker the question is
// handed to the UI thread and the worker waits for the answer, so the UI thread must
// not be blocked waiting for that worker meanwhile.
class WxPromptService : public PromptService {
 public:
  int MessageBox(const std::wstring& text, const std::wstring& caption, unsigned type) override;
};

// The wx style (wxOK, wxYES_NO, wxCANCEL, wxICON_*) for a MB_* type.
long WxMessageStyle(unsigned type);
// The ID* answer for a wx dialog result and the MB_* type it was shown with. Closing
// the dialog without a button counts as Cancel where the set has one, else as OK for
// MB_OK and No for MB_YESNO (the answers Windows gives to Escape).
int MessageBoxResult(int wxId, unsigned type);
// The text as the box shows it: CR LF, and a CR alone, become one LF.
std::wstring MessageBoxText(const std::wstring& text);
// The least width in pixels of a box whose caption text is captionWidth wide, so
// that the title bar shows the whole caption.
int MessageBoxWidthForCaption(int captionWidth);

}  // namespace plat
