#include "platform/wx/messagewindow.h"

namespace plat {

wxDEFINE_EVENT(EVT_POSTED_MESSAGE, PostedMessageEvent);

PostedMessageEvent::PostedMessageEvent(std::uint32_t msg, WPARAM wParam, LPARAM lParam)
    : wxEvent(0, EVT_POSTED_MESSAGE), msg_(msg), wParam_(wParam), lParam_(lParam) {}

namespace {

// Queues posts on one window. Used only through a WindowHandle, whose lock keeps the
// window alive for the length of a post (the handle is detached on the UI thread
// before the window is freed).
class WindowTarget : public MessageTarget {
 public:
  explicit WindowTarget(wxEvtHandler* dest) : dest_(dest) {}
  bool Post(std::uint32_t msg, WPARAM wParam, LPARAM lParam) override {
    // Without an application object wx would drop the event silently.
    if (!wxTheApp) return false;
    wxQueueEvent(dest_, new PostedMessageEvent(msg, wParam, lParam));
    return true;
  }

 private:
  wxEvtHandler* dest_;
};

}  // namespace

MessageWindow::MessageWindow(wxWindow* window)
    : window_(window), handle_(std::make_shared<WindowTarget>(window)) {
  window_->Bind(EVT_POSTED_MESSAGE, &MessageWindow::OnPosted, this);
  window_->Bind(wxEVT_DESTROY, &MessageWindow::OnDestroy, this);
  modalWatch_.Register();
}

MessageWindow::~MessageWindow() {
  Detach();
  if (!windowGone_) {
    window_->Unbind(EVT_POSTED_MESSAGE, &MessageWindow::OnPosted, this);
    window_->Unbind(wxEVT_DESTROY, &MessageWindow::OnDestroy, this);
  }
}

void MessageWindow::Bind(std::uint32_t msg, MessageHandler handler) { handlers_[msg] = std::move(handler); }

void MessageWindow::Detach() {
  detached_ = true;
  handle_.Detach();
}

bool MessageWindow::InDialog(wxDialog* dialog) const {
  return !windowGone_ && dialog && (window_ == dialog || wxGetTopLevelParent(window_) == dialog);
}

int MessageWindow::ModalWatch::Enter(wxDialog* dialog) {
  // A new modal run after an earlier one ended: a fresh window, a fresh handle.
  if (owner_->detached_ && owner_->InDialog(dialog)) {
    owner_->handle_ = WindowHandle(std::make_shared<WindowTarget>(owner_->window_));
    owner_->detached_ = false;
  }
  return wxID_NONE;
}

void MessageWindow::ModalWatch::Exit(wxDialog* dialog) {
  if (owner_->InDialog(dialog)) owner_->Detach();
}

void MessageWindow::OnPosted(PostedMessageEvent& event) {
  if (detached_) return;
  // Destroy() only schedules a top-level window for deletion: from then on it is gone.
  if (wxTheApp && (wxTheApp->IsScheduledForDestruction(window_) ||
                   wxTheApp->IsScheduledForDestruction(wxGetTopLevelParent(window_)))) {
    Detach();
    return;
  }
  auto it = handlers_.find(event.Msg());
  if (it == handlers_.end() || !it->second) return;
  // A copy: the handler may rebind its own code.
  MessageHandler handler = it->second;
  handler(event.Msg(), event.WParam(), event.LParam());
}

void MessageWindow::OnDestroy(wxWindowDestroyEvent& event) {
  event.Skip();
  if (event.GetEventObject() != window_) return;
  Detach();
  windowGone_ = true;
}

}  // namespace plat
