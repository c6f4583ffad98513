// A one-thread HTTP server on 127.0.0.1 for tests of HTTP clients: answers every
// request with a fixed status and body, or holds the connection without answering.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kextest {

// Serves one connection at a time on its own thread. With status 0 the first client occupies that
// thread, and later ones wait in the listen queue.
class LoopbackHttpServer {
 public:
  // status 0: accept and never answer (a stalled server).
  LoopbackHttpServer(int status, std::string body) : status_(status), body_(std::move(body)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so parallel tests do not collide; getsockname then
    // tells which one it was.
    addr.sin_port = 0;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, when the socket, the port and all members that Run uses are ready.
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackHttpServer() {
    // The order matters: Run must see the flag and end before the listener is closed, or it could
    // poll a closed descriptor.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> RequestLines() {
    // Returns a copy under the lock, since the server thread may be adding a line meanwhile.
    std::lock_guard<std::mutex> lock(m_);
    return requests_;
  }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // The short timeout lets the loop look at stop_ again even when no client connects.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int conn = ::accept(listener_, nullptr, nullptr);
      if (conn < 0) continue;
      std::string request;
      char buf[1024];
      // Reads up to the blank line that ends the headers, and gives up after a second of silence.
      while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd c{conn, POLLIN, 0};
        if (::poll(&c, 1, 1000) <= 0) break;
        const ssize_t n = ::read(conn, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(m_);
        // Recorded before the reply is sent, so a client that has its answer finds its line here,
        // such as "GET /x HTTP/1.1".
        requests_.push_back(request.substr(0, request.find("\r\n")));
      }
      if (status_ == 0) {
        // Hold the connection until the client gives up or the server stops.
        while (!stop_) {
          pollfd c{conn, POLLIN, 0};
          if (::poll(&c, 1, 20) > 0 && ::read(conn, buf, sizeof buf) <= 0) break;
        }
      } else {
        // Content-Length counts the bytes of body_, so the client knows where the body ends.
        const std::string reply = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Type: text/plain\r\n" +
                                  "Content-Length: " + std::to_string(body_.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body_;
        ::send(conn, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
      ::close(conn);
    }
  }

  int status_;
  std::string body_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_;
  std::vector<std::string> requests_;
};

}  // namespace kextest
