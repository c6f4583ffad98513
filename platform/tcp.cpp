/*
 * Drives a non-blocking TCP socket through calls that behave as blocking ones. Create() makes the
 * socket; Connect() and Send() then try the system call first and turn to Wait() when it cannot
 * finish at once. Wait() polls the socket beside an eventfd that Cancel() makes readable. Nothing
 * reads that eventfd back, so one Cancel() holds for the rest of the object's life, even across
 * Close() and a new Create().
 */
#include "platform/tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

TcpConnection::TcpConnection() { cancelFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

TcpConnection::~TcpConnection() {
  Close();
  if (cancelFd_ >= 0) ::close(cancelFd_);
}

bool TcpConnection::Create(int& error, bool ipv6) {
  if (cancelFd_ < 0) {
    error = EMFILE;
    return false;
  }
  Close();
  ipv6_ = ipv6;
  fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) {
    error = errno;
    return false;
  }
  return true;
}

bool TcpConnection::Wait(short events, int& error) {
  for (;;) {
    pollfd p[2] = {{fd_, events, 0}, {cancelFd_, POLLIN, 0}};
    const int n = ::poll(p, 2, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    // The cancel is looked at before the socket: when both are ready in the same wake-up, the call
    // reports the interruption.
    if (p[1].revents & POLLIN) {
      error = kErrorInterrupted;
      return false;
    }
    // POLLERR and POLLHUP end the wait too, since poll() reports them unasked; the caller's next
    // socket call then finds the actual error.
    if (p[0].revents) return true;
  }
}

bool TcpConnection::Connect(const std::string& address, std::uint16_t port, int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return false;
  }
  sockaddr_storage addr{};
  socklen_t addrLen = 0;
  if (ipv6_) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(port);
    addrLen = ::inet_pton(AF_INET6, address.c_str(), &a->sin6_addr) == 1 ? sizeof *a : 0;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    addrLen = ::inet_pton(AF_INET, address.c_str(), &a->sin_addr) == 1 ? sizeof *a : 0;
  }
  if (addrLen == 0) {
    error = EINVAL;
    return false;
  }
  if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), addrLen) == 0) return true;
  if (errno != EINPROGRESS) {
    error = errno;
    return false;
  }
  if (!Wait(POLLOUT, error)) return false;
  // Writable only means that the attempt has ended. SO_ERROR tells how: 0 for connected, or for
  // example ECONNREFUSED.
  int soError = 0;
  socklen_t len = sizeof soError;
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
  if (soError != 0) {
    error = soError;
    return false;
  }
  return true;
}

long TcpConnection::Send(const void* data, std::size_t count, int& error) {
  if (fd_ < 0) {
    error = EBADF;
    return -1;
  }
  if (count == 0) return 0;
  for (;;) {
    // A cancel that came between two calls still interrupts this one.
    pollfd c{cancelFd_, POLLIN, 0};
    if (::poll(&c, 1, 0) > 0 && (c.revents & POLLIN)) {
      error = kErrorInterrupted;
      return -1;
    }
    const ssize_t n = ::send(fd_, data, count, MSG_NOSIGNAL);
    // This may be less than count; sending the rest is up to the caller.
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      error = errno;
      return -1;
    }
    if (!Wait(POLLOUT, error)) return -1;
  }
}

void TcpConnection::Cancel() {
  if (cancelFd_ < 0) return;
  const std::uint64_t one = 1;
  // The write adds one to the counter. If the counter is full the write fails with EAGAIN, but the
  // descriptor is readable then anyway.
  [[maybe_unused]] const ssize_t n = ::write(cancelFd_, &one, sizeof one);
}

void TcpConnection::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace plat

namespace plat {

bool SetListenBacklog(int socketHandle, int backlog, int& error) {
  // Listening again on a listening socket only changes its queue length.
  if (::listen(socketHandle, backlog) != 0) {
    error = errno;
    return false;
  }
  error = 0;
  return true;
}

}  // namespace plat
