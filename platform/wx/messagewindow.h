// Posted messages for wx windows: a window handle whose posts reach the window's own
// (UI) thread as events, and a per-code table of handlers there.
#pragma once

#include <cstdint>
#include <map>

#include "platform/post.h"
#include "platform/wx/wxpch.h"
#include <wx/modalhook.h>

namespace plat {

// The event that carries one posted message to its window.
class PostedMessageEvent : public wxEvent {
 public:
  PostedMessageEvent(std::uint32_t msg, WPARAM wParam, LPARAM lParam);
  wxEvent* Clone() const override { return new PostedMessageEvent(*this); }
  std::uint32_t Msg() const { return msg_; }
  WPARAM WParam() const { return wParam_; }
  LPARAM LParam() const { return lParam_; }

 private:
  std::uint32_t msg_;
  WPARAM wParam_;
  LPARAM lParam_;
};

wxDECLARE_EVENT(EVT_POSTED_MESSAGE, PostedMessageEvent);

// Gives a window a handle that any thread may post to. Posts are queued as events
// (wxQueueEvent, safe from any thread) and run the handler bound to their code on the
// UI thread, in the order they were posted; codes without a handler are ignored.
// The handle lives as a window handle of Windows does. It is detached, so that every
// later post fails, when the window is destroyed (or scheduled for destruction by
// Destroy()), when this object goes away, by Detach(), and when a modal run of the
// window's dialog ends (ShowModal returns, as DoModal destroys its window); a later
// modal run of the same dialog gets a fresh handle, as it would a fresh window.
// Messages still queued then are dropped, as Windows drops the messages of a
// destroyed window; whoever posts a message whose lParam owns memory must expect that.
//
// Typical use, as a member of a dialog:
//   plat::MessageWindow messages_{this};
//   messages_.Bind(WM_APP + 1, [this](auto, auto w, auto l) { ... });
//   worker gets messages_.Handle()
class MessageWindow {
 public:
  explicit MessageWindow(wxWindow* window);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  // The current handle: take it when the worker starts (in a modal dialog, once the
  // modal run has begun).
  WindowHandle Handle() const { return handle_; }
  // Sets the handler of one message code (replacing an earlier one). UI thread only.
  void Bind(std::uint32_t msg, MessageHandler handler);
  // The window no longer takes messages (as after DestroyWindow). UI thread only.
  void Detach();

 private:
  // Follows the modal runs of the dialog that holds the window.
  class ModalWatch : public wxModalDialogHook {
   public:
    explicit ModalWatch(MessageWindow* owner) : owner_(owner) {}

   protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

   private:
    MessageWindow* owner_;
  };

  void OnPosted(PostedMessageEvent& event);
  void OnDestroy(wxWindowDestroyEvent& event);
  bool InDialog(wxDialog* dialog) const;

  wxWindow* window_;
  ModalWatch modalWatch_{this};
  WindowHandle handle_;
  std::map<std::uint32_t, MessageHandler> handlers_;
  bool detached_ = false;
  bool windowGone_ = false;
};

}  // namespace plat
