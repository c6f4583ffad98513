// A terminate request (SIGTERM: session end, kill) turned into an orderly end of a wx
// program: the signal handler only notes the request; a timer on the UI thread ends the
// modal dialogs that are running, innermost first, and once control is back in the main
// loop hands over to the program's own close (so the exit steps of a normal close run).
#pragma once

#include <functional>
#include <memory>

namespace plat {

class TerminateWatch {
 public:
  // Installs the SIGTERM handler at once; the checks run every intervalMs once the event
  // loop runs. close is called on the UI thread, in the main loop, with no modal dialog
  // open; it is called again on a later request (e.g. when a close was refused).
  explicit TerminateWatch(std::function<void()> close, int intervalMs = 200);
  ~TerminateWatch();
  TerminateWatch(const TerminateWatch&) = delete;
  TerminateWatch& operator=(const TerminateWatch&) = delete;

  // What the timer does, callable directly: true when a request is pending.
  bool Check();
  // Installs only the handler, so that a request made before the watch exists (during
  // start-up) is acted on once it does.
  static void InstallHandler();
  // Notes a request as the signal handler does.
  static void Request();

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat
