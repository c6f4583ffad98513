// Test helpers: transfer headers built byte by byte (also broken ones), and a plain
// loopback client that sends them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nettest {

// A 130-byte header: type, the length field's text, the name field's units;
// terminate: a NUL after the name (a name of 50 units has none).
std::vector<std::uint8_t> MakeHeader(int type, const std::u16string& lengthText, const std::u16string& name,
                                     bool terminate = true);
// A type-2 header for a body of size bytes under name.
std::vector<std::uint8_t> FileHeader(const std::u16string& name, std::size_t size);
std::vector<std::uint8_t> Body(std::size_t size, std::uint8_t seed = 1);

// A free loopback port (bound once and released).
int FreePort();

// A blocking IPv4 client on 127.0.0.1; from: the loopback address it sends from
// (host order, e.g. 0x7F000002 for 127.0.0.2; 0: the system's choice), so that tests
// can play several peers.
class Client {
 public:
  explicit Client(int port, std::uint32_t from = 0);
  ~Client();
  bool Connected() const { return fd_ >= 0; }
  bool Send(const std::vector<std::uint8_t>& bytes);
  bool Send(const std::uint8_t* data, std::size_t n);
  // Waits up to ms for the server to close the connection (a read of 0 or an error).
  bool WaitClosedByPeer(int ms);
  // Closes with a reset instead of an orderly close.
  void Reset();
  void Close();

 private:
  int fd_ = -1;
};

}  // namespace nettest
