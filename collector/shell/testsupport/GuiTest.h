// Fixtures and helpers of the collector's window tests: a program folder of its own
// for each test, scripted message boxes, and steps run inside modal dialogs.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "collector/data/tests/data_test_support.h"
#include "platform/prompt.h"

namespace collectortest {

// Runs queued steps, from a timer, inside the modal run of the dialog in front (the
// first one that entered a modal run and has not left it).
class ModalSteps : public wxModalDialogHook, public wxTimer {
 public:
  ModalSteps();
  ~ModalSteps() override;
  // Each step runs once the dialog is modal; the last one should end the run.
  std::deque<std::function<void(wxDialog&)>> steps;
  bool Done() const { return steps.empty(); }

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;
  void Notify() override;

 private:
  wxDialog* top_ = nullptr;
  bool busy_ = false;
};

// Clicks the button with that id in a window, as the button itself would.
void Press(wxWindow& window, int id);
// Sets the text of the edit with that id as typing would (its change notification runs).
void Type(wxWindow& window, int id, const std::wstring& text);
// When KEX_SHOT_DIR names a folder: captures the window's part of the screen, with
// margin pixels around it, into <folder>/<name>.png once it has drawn itself (for
// looking at the windows; tests check nothing in it). execFlags: how import runs.
void Shot(wxWindow& window, const std::string& name, int margin = 0, int execFlags = wxEXEC_SYNC);

// A test on the display over a program folder in a temporary folder: the running
// program is pretended to live there (datatest::ProgramFolder), the current user's
// settings are kept in its "cfg" folder, and message boxes are answered by `prompts`.
class GuiTest : public datatest::ProgramFolder {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The key files are read from the program folder (whatever the test puts there) and
  // forgotten when the test ends.
  void UseKeyFiles();

  plat::ScriptedPrompts prompts;

 private:
  bool keyFiles_ = false;
};

}  // namespace collectortest
