/*
 * Lets tests drive real windows: queued steps run inside modal dialogs, helpers act on controls by
 * id, and a fixture sends settings and message boxes to the test's own folder and script. The
 * modal hook records the dialog in front, and a timer tick hands it the next queued step through
 * the event loop. The fixture's tear-down undoes its set-up in reverse order.
 */
#include "collector/shell/testsupport/GuiTest.h"

#include <wx/app.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>

#include "collector/data/KeyFileStore.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace collectortest {

ModalSteps::ModalSteps() {
  Register();
  Start(15);
}

ModalSteps::~ModalSteps() {
  Stop();
  Unregister();
}

int ModalSteps::Enter(wxDialog* dialog) {
  // A dialog opened from within another does not replace the first as target; wxID_NONE lets the
  // modal run go ahead.
  if (!top_) top_ = dialog;
  return wxID_NONE;
}

void ModalSteps::Exit(wxDialog* dialog) {
  if (dialog == top_) top_ = nullptr;
}

void ModalSteps::Notify() {
  if (!top_ || steps.empty() || busy_) return;
  busy_ = true;
  auto step = std::move(steps.front());
  steps.pop_front();
  wxDialog* dialog = top_;
  // The step runs from the event loop, outside the timer call. busy_ is cleared before it, so a
  // step that starts a nested modal run does not hold up the steps queued behind it.
  wxTheApp->CallAfter([this, step, dialog] {
    busy_ = false;
    step(*dialog);
  });
}

void Press(wxWindow& window, int id) {
  wxWindow* button = window.FindWindow(id);
  ASSERT_NE(button, nullptr) << id;
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(event);
}

void Type(wxWindow& window, int id, const std::wstring& text) {
  static_cast<wxTextCtrl*>(window.FindWindow(id))->SetValue(wxString(text));
}

void Shot(wxWindow& window, const std::string& name, int margin, int execFlags) {
  const char* dir = std::getenv("KEX_SHOT_DIR");
  if (!dir || !*dir) return;
  window.Update();
  kextest::RunEventLoopFor(300);
  const wxRect r = window.GetScreenRect().Inflate(margin);
  wxExecute(wxString::Format(wxString(L"import -window root -crop %dx%d+%d+%d "), r.width, r.height, r.x, r.y) +
                wxString::FromUTF8(std::string(dir) + "/" + name + ".png"),
            execFlags);
}

void GuiTest::SetUp() {
  ProgramFolder::SetUp();
  std::filesystem::create_directories(Native("cfg"));
  plat::Registry::SetUserStoreFolder(plat::FromUtf8(Native("cfg").string()));
  plat::SetPromptService(&prompts);
}

void GuiTest::TearDown() {
  if (keyFiles_) UnloadKeyFiles();
  plat::SetPromptService(nullptr);
  plat::Registry::SetUserStoreFolder(L"");
  ProgramFolder::TearDown();
}

void GuiTest::UseKeyFiles() {
  UnloadKeyFiles();
  SetKeyFileFolder(folder);
  keyFiles_ = true;
}

}  // namespace collectortest
