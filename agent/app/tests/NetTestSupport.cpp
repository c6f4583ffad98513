/*
 * Opens listening sockets on loopback ports that the kernel picks and serves one of them from a
 * background thread. The constructor listens before it starts the thread, and the destructor
 * raises stop_ and joins before it closes the descriptors the thread uses. The reading thread
 * fills bytes_ and sets done_ last, which is what lets Received copy the bytes without a lock.
 */
#include "agent/app/tests/NetTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace nettest {

namespace {
int Listen(int backlog, std::uint16_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, backlog);
  // sin_port was left 0, so bind chose a free port, and getsockname reads back which.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}
}  // namespace

LoopbackReceiver::LoopbackReceiver(bool read, int backlog) : read_(read) {
  listener_ = Listen(backlog, port_);
  thread_ = std::thread([this] { Run(); });
}

LoopbackReceiver::~LoopbackReceiver() {
  stop_ = true;
  thread_.join();
  for (int fd : held_) ::close(fd);
  ::close(listener_);
}

void LoopbackReceiver::Run() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The 20 ms limit bounds how long the destructor waits for stop_ to be noticed.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int conn = ::accept(listener_, nullptr, nullptr);
    if (conn < 0) continue;
    ++accepted_;
    if (!read_) {
      held_.push_back(conn);
      continue;
    }
    char buf[65536];
    for (;;) {
      pollfd c{conn, POLLIN, 0};
      if (::poll(&c, 1, 50) <= 0) {
        if (stop_) break;
        continue;
      }
      const ssize_t n = ::read(conn, buf, sizeof buf);
      if (n <= 0) break;
      bytes_.insert(bytes_.end(), buf, buf + n);
    }
    ::close(conn);
    done_ = true;
    return;
  }
}

std::vector<std::uint8_t> LoopbackReceiver::Received(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // After a timeout the bytes may still be growing, so an empty vector is returned instead.
  return done_ ? bytes_ : std::vector<std::uint8_t>{};
}

std::uint16_t ClosedPort() {
  std::uint16_t port = 0;
  const int fd = Listen(1, port);
  ::close(fd);
  return port;
}

}  // namespace nettest
