#include "collector/shell/net/tests/NetTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

std::vector<std::uint8_t> MakeHeader(int type, const std::u16string& lengthText, const std::u16string& name,
                                     bool terminate) {
  // The 130 bytes are the type, a zero byte, then 4, 10 and 50 two-byte units at offsets 2, 10 and
  // 30: 2 + 8 + 20 + 100.
  std::vector<std::uint8_t> h(130, 0);
  h[0] = static_cast<std::uint8_t>(type);
  const std::u16string fixed = u"2025";
  auto put = [&](std::size_t offset, std::size_t units, const std::u16string& text) {
    // Units beyond the field are dropped, so a long text cannot spill into the next field. The low
    // byte goes first: "2" becomes 32 00 in hex.
    for (std::size_t i = 0; i < text.size() && i < units; ++i) {
      h[offset + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
      h[offset + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
  };
  put(2, 4, fixed);
  put(10, 10, lengthText);
  put(30, 50, name);
  (void)terminate;  // the field is zero-filled; a 50-unit name fills it completely
  return h;
}

std::vector<std::uint8_t> FileHeader(const std::u16string& name, std::size_t size) {
  std::string digits = std::to_string(size);
  return MakeHeader(2, std::u16string(digits.begin(), digits.end()), name);
}

std::vector<std::uint8_t> Body(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> b(size);
  // Equal size and seed give equal bytes, so a test can rebuild what it sent. Bits 16 to 23 are
  // used because the low bits of such a generator repeat quickly.
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : b) {
    x = x * 1103515245u + 12345u;
    c = static_cast<std::uint8_t>(x >> 16);
  }
  return b;
}

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose; getsockname then reads the choice back.
  a.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

Client::Client(int port, std::uint32_t from) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (from != 0) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // The port stays 0, so just the address is fixed and the system picks the source port.
    local.sin_addr.s_addr = htonl(from);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      Close();
      return;
    }
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) Close();
}

Client::~Client() { Close(); }

bool Client::Send(const std::vector<std::uint8_t>& bytes) { return Send(bytes.data(), bytes.size()); }

bool Client::Send(const std::uint8_t* data, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    // One send may take only part of the data, hence the loop. Without MSG_NOSIGNAL, a connection
    // closed by the peer would raise SIGPIPE and end the test process.
    ssize_t k = ::send(fd_, data + done, n - done, MSG_NOSIGNAL);
    if (k <= 0) return false;
    done += static_cast<std::size_t>(k);
  }
  return true;
}

bool Client::WaitClosedByPeer(int ms) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return false;
  char c;
  // Poll also reports the end of a stream as readable, so the read decides: a byte of data gives
  // false and is consumed.
  return ::recv(fd_, &c, 1, MSG_DONTWAIT) <= 0;
}

void Client::Reset() {
  if (fd_ < 0) return;
  // Lingering switched on with zero seconds makes close send a reset and discard unsent data.
  linger l{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  Close();
}

void Client::Close() {
  if (fd_ >= 0) ::close(fd_);
  // Keeps a second Close, such as the destructor's, from closing a descriptor number that has been
  // reused.
  fd_ = -1;
}

}  // namespace nettest
