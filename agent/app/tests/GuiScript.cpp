/*
 * Plays a queue of test steps against the agent's running dialogs. A 15 ms timer checks the
 * condition of the front step and, once it holds, hands the action to the application's event
 * queue, which modal loops serve too. The modal hook maintains the dialog stack that such
 * conditions can look at, while FakeUi answers file choices from queues and records what was
 * asked.
 */
#include "agent/app/tests/GuiScript.h"

#include <typeinfo>

#include <wx/app.h>
#include <wx/button.h>

#include <memory>

namespace apptest {

GuiScript::GuiScript() {
  Register();
  ticker_.Start(15);
}

GuiScript::~GuiScript() {
  ticker_.Stop();
  Unregister();
}

void GuiScript::Then(std::string name, std::function<bool()> ready, std::function<void()> act) {
  steps_.push_back(Step{std::move(name), std::move(ready), std::move(act)});
}

int GuiScript::Enter(wxDialog* dialog) {
  modal_.push_back(dialog);
  entered_.push_back(dialog);
  // The type is noted on entry because the dialog may be destroyed before CountEntered compares
  // it, while its type_info lasts as long as the program.
  enteredTypes_.push_back(&typeid(*dialog));
  // wxID_NONE lets the modal run go ahead; another value would be returned from ShowModal without
  // showing the dialog.
  return wxID_NONE;
}

void GuiScript::Exit(wxDialog* dialog) {
  for (auto it = modal_.rbegin(); it != modal_.rend(); ++it) {
    if (*it == dialog) {
      // A reverse iterator's base lies one element further on, so the base of the next one is the
      // forward iterator to this same dialog.
      modal_.erase(std::next(it).base());
      break;
    }
  }
}

void GuiScript::Tick() {
  // The action runs from the event queue, not inside the timer's own dispatch: an
  // action that opens a modal dialog keeps running while later steps act inside it.
  if (queued_ || steps_.empty() || !steps_.front().ready()) return;
  queued_ = true;
  auto step = std::make_shared<Step>(std::move(steps_.front()));
  steps_.pop_front();
  wxTheApp->CallAfter([this, step] {
    // Cleared before the action, since one that opens a modal dialog returns only when that
    // closes, and the later steps that act inside it would be blocked until then.
    queued_ = false;
    step->act();
  });
}

void PressButton(wxWindow* window, int id) {
  wxWindow* button = window->FindWindow(id);
  wxCommandEvent event(wxEVT_BUTTON, id);
  event.SetEventObject(button ? button : window);
  if (button)
    button->GetEventHandler()->ProcessEvent(event);
  else
    window->GetEventHandler()->ProcessEvent(event);
}

bool FakeUi::AskSavePath(wxWindow*, const std::wstring& folder, const std::wstring& ext, const std::wstring& filter,
                         std::wstring& path) {
  saveExtensions.push_back(ext);
  filters.push_back(filter);
  folders.push_back(folder);
  // An empty queue counts as a cancelled choice, as an empty path does; the request is recorded
  // either way.
  if (savePaths.empty()) return false;
  path = savePaths.front();
  savePaths.pop_front();
  return !path.empty();
}

bool FakeUi::AskOpenPath(wxWindow*, const std::wstring& folder, const std::wstring& filter, std::wstring& path) {
  filters.push_back(filter);
  folders.push_back(folder);
  if (openPaths.empty()) return false;
  path = openPaths.front();
  openPaths.pop_front();
  return !path.empty();
}

bool FakeUi::OpenWithShell(const std::wstring& path) {
  opened.push_back(path);
  return !openFails;
}

}  // namespace apptest
