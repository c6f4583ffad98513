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
// ended one at a time, each while its own loop is the active one.
class TerminateWatch::Impl : public wxModalDialogHook, public wxTimer {
 public:
  explicit Impl(std::function<void()> close) : close_(std::move(close)) { Register(); }
  ~Impl() override {
    Stop();
    Unregister();
  }

  int Enter(wxDialog* dialog) override {
    open_.push_back(dialog);
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    for (auto it = open_.end(); it != open_.begin();) {
      if (*--it == dialog) {
        open_.erase(it);
        break;
      }
    }
    if (ended_ == dialog) ended_ = nullptr;
  }
  void Notify() override { Check(); }

  bool Check() {
    if (!g_requested) return false;
    // A dialog whose showing another hook answered in its place never ran a loop and is
    // never reported as ended: only those still among the windows count.
    while (!open_.empty() && !wxTopLevelWindows.Find(open_.back())) open_.pop_back();
    if (!open_.empty()) {
      wxDialog* inner = open_.back();
      // Its loop must be the one running now; a nested loop of some other kind first
      // returns on its own.
      if (inner != ended_ && inner->IsModal()) {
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
