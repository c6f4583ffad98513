#include "platform/wx/terminate.h"

#include <csignal>
#include <vector>

#include "platform/wx/wxpch.h"
#include <wx/evtloop.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

namespace plat {

namespace {
volatile std::sig_atomic_t g_requested = 0;
void OnTerminateSignal(int) { g_requested = 1; }
}  // namespace

// The modal dialogs running, in the order they started: the last one's loop is the
// innermost. A dialog's modal loop can only end from inside it, so the dialogs are
// ended one at a time, each while its own loop is the active one. Native dialogs (the
// folder and file pickers) count as well: they are not among the toolkit's top-level
// windows, so a dialog is known to be gone by its destruction, not by that list.
class TerminateWatch::Impl : public wxModalDialogHook, public wxTimer {
 public:
  explicit Impl(std::function<void()> close) : close_(std::move(close)) { Register(); }
  ~Impl() override {
    Stop();
    Unregister();
    for (wxDialog* dialog : open_) dialog->Unbind(wxEVT_DESTROY, &Impl::OnDestroy, this);
  }

  int Enter(wxDialog* dialog) override {
    open_.push_back(dialog);
    dialog->Bind(wxEVT_DESTROY, &Impl::OnDestroy, this);
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override { Forget(dialog); }
  void Notify() override { Check(); }

  bool Check() {
    if (!g_requested) return false;
    // A dialog whose showing another hook answered in its place never ran a loop: it
    // is not modal (and once destroyed it is no longer listed at all).
    while (!open_.empty() && open_.back() != ended_ && !open_.back()->IsModal()) Forget(open_.back());
    if (!open_.empty()) {
      wxDialog* inner = open_.back();
      // Its loop must be the one running now; a nested loop of some other kind first
      // returns on its own.
      if (inner != ended_) {
        ended_ = inner;
        inner->EndModal(wxID_CANCEL);
      }
      return true;
    }
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (wxTheApp && active && active != wxTheApp->GetMainLoop()) return true;
    g_requested = 0;
    if (close_) close_();
    return false;
  }

 private:
  // Sent from the window's destructor, when only its base part is left: the entry is
  // found by address, and its handlers go with it.
  void OnDestroy(wxWindowDestroyEvent& event) {
    event.Skip();
    const wxWindow* gone = event.GetWindow();
    for (auto it = open_.end(); it != open_.begin();) {
      --it;
      if (static_cast<const wxWindow*>(*it) != gone) continue;
      if (ended_ == *it) ended_ = nullptr;
      open_.erase(it);
      break;
    }
  }
  void Forget(wxDialog* dialog) {
    for (auto it = open_.end(); it != open_.begin();) {
      if (*--it == dialog) {
        open_.erase(it);
        dialog->Unbind(wxEVT_DESTROY, &Impl::OnDestroy, this);
        break;
      }
    }
    if (ended_ == dialog) ended_ = nullptr;
  }

  std::function<void()> close_;
  std::vector<wxDialog*> open_;
  wxDialog* ended_ = nullptr;
};

TerminateWatch::TerminateWatch(std::function<void()> close, int intervalMs)
    : impl_(std::make_unique<Impl>(std::move(close))) {
  InstallHandler();
  impl_->Start(intervalMs);
}

TerminateWatch::~TerminateWatch() = default;

bool TerminateWatch::Check() { return impl_->Check(); }

void TerminateWatch::InstallHandler() { std::signal(SIGTERM, OnTerminateSignal); }

void TerminateWatch::Request() { g_requested = 1; }

}  // namespace plat
