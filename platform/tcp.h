// A TCP client connection whose blocking calls another thread can interrupt, as a
// blocking socket call is cancelled on Windows: connect and send wait in poll() on the
// socket and on a cancel descriptor, so Cancel() from any thread ends the wait with
// the error kErrorInterrupted. There is no time-out of its own: a connection attempt
// lasts until the system gives up or the call is cancelled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace plat {

// The error of a call that Cancel() interrupted (WSAEINTR).
inline constexpr int kErrorInterrupted = 10004;

class TcpConnection {
 public:
  TcpConnection();
  ~TcpConnection();
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Makes the system socket (an IPv4 stream, or IPv6 with ipv6); false with the system
  // error.
  bool Create(int& error, bool ipv6 = false);
  // Connects to a dotted IPv4 address (an IPv6 address in its text form for an IPv6
  // socket); blocks until connected, refused, given up by the system, or cancelled
  // (error kErrorInterrupted). A text that is no address of the socket's kind fails
  // with EINVAL.
  bool Connect(const std::string& address, std::uint16_t port, int& error);
  // Sends from data, blocking until at least one byte was written; returns the number
  // written, or -1 with the system error (kErrorInterrupted when cancelled). A peer that
  // has gone gives EPIPE, never a signal.
  long Send(const void* data, std::size_t count, int& error);
  // Interrupts the blocked call, and any later one, of this connection. Any thread.
  void Cancel();
  // Closes the socket (Cancel stays safe to call afterwards).
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  // Waits until the socket is ready for events or the connection is cancelled.
  bool Wait(short events, int& error);

  int fd_ = -1;
  bool ipv6_ = false;
  int cancelFd_ = -1;  // eventfd, readable once Cancel() has run
};

}  // namespace plat

namespace plat {

// Sets the length of the queue of connections a listening socket (a system socket
// handle) holds before they are accepted; false with the system error.
bool SetListenBacklog(int socketHandle, int backlog, int& error);

}  // namespace plat
