// Loopback peers for the transfer tests: a receiver that takes one connection and
// keeps every byte until the sender closes, or never reads at all.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class LoopbackReceiver {
 public:
  // read: false accepts connections and never reads (a stalled collector).
  // backlog: the listen queue.
  explicit LoopbackReceiver(bool read = true, int backlog = 8);
  ~LoopbackReceiver();
  std::uint16_t Port() const { return port_; }
  std::wstring PortText() const { return std::to_wstring(port_); }
  // Waits for the first connection to end (at most timeoutMs); its bytes.
  std::vector<std::uint8_t> Received(int timeoutMs = 10000);
  int Accepted() const { return accepted_; }
  int Listener() const { return listener_; }

 private:
  void Run();
  int listener_ = -1;
  std::uint16_t port_ = 0;
  bool read_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<int> accepted_{0};
  std::vector<std::uint8_t> bytes_;
  std::vector<int> held_;
  std::thread thread_;
};

// A loopback port with nothing listening on it.
std::uint16_t ClosedPort();

}  // namespace nettest
