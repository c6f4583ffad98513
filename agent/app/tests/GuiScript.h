// Driving the agent's windows from a test: which dialogs run modally now, steps that
// run inside those modal runs when their condition holds, a file-dialog and shell
// stand-in, and button presses.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include "agent/app/dialogs/AgentServices.h"

namespace apptest {

// Keeps the stack of dialogs in their modal runs, and runs queued steps from a timer
// (so inside whatever modal loop is running): each step waits until its condition
// holds, then acts once.
class GuiScript : public wxModalDialogHook {
 public:
  GuiScript();
  ~GuiScript() override;

  struct Step {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  void Then(std::string name, std::function<bool()> ready, std::function<void()> act);
  // A step that waits for a dialog of type T at the top of the modal stack.
  template <class T>
  void WhenModal(std::string name, std::function<void(T&)> act) {
    Then(std::move(name), [this] { return dynamic_cast<T*>(Top()) != nullptr; },
         [this, act] { act(*dynamic_cast<T*>(Top())); });
  }
  bool Done() const { return steps_.empty() && !queued_; }
  std::string Pending() const { return steps_.empty() ? std::string() : steps_.front().name; }

  wxDialog* Top() const { return modal_.empty() ? nullptr : modal_.back(); }
  // Every dialog that entered a modal run, in order.
  const std::vector<wxDialog*>& Entered() const { return entered_; }
  template <class T>
  int CountEntered() const {
    int n = 0;
    for (auto* d : enteredTypes_) n += d == &typeid(T);
    return n;
  }

 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

 private:
  class Ticker : public wxTimer {
   public:
    explicit Ticker(GuiScript* owner) : owner_(owner) {}
    void Notify() override { owner_->Tick(); }

   private:
    GuiScript* owner_;
  };
  void Tick();

  std::deque<Step> steps_;
  std::vector<wxDialog*> modal_;
  std::vector<wxDialog*> entered_;
  std::vector<const std::type_info*> enteredTypes_;
  Ticker ticker_{this};
  bool queued_ = false;  // an action waits in the event queue
};

// Sends a click of the button with that id inside window (as the button would).
void PressButton(wxWindow* window, int id);

// File choices answered from queues, shell opens recorded.
class FakeUi : public AgentUi {
 public:
  bool AskSavePath(wxWindow*, const std::wstring& folder, const std::wstring& ext, const std::wstring& filter,
                   std::wstring& path) override;
  bool AskOpenPath(wxWindow*, const std::wstring& folder, const std::wstring& filter, std::wstring& path) override;
  bool OpenWithShell(const std::wstring& path) override;
  std::deque<std::wstring> savePaths, openPaths;  // empty text: cancelled
  std::vector<std::wstring> saveExtensions, filters, folders, opened;
  bool openFails = false;  // the desktop cannot open what it is given
};

}  // namespace apptest
