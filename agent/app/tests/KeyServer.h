// A key-file server on 127.0.0.1 over HTTPS for the update tests, with the test
// certificate of tests/data/tls: answers each file name with what the test gives it
// (a status and a body, or a delay past the client's time-out) and keeps the request
// targets.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace nettest {

struct KeyAnswer {
  int status = 200;
  std::string body;
  int delayMs = 0;
};

class KeyServer {
 public:
  KeyServer();
  ~KeyServer();
  std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
  static std::string CaFile();
  void Answer(const std::string& fileName, KeyAnswer answer);
  std::vector<std::string> Targets();

 private:
  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex m_;
  std::map<std::string, KeyAnswer> answers_;
  std::vector<std::string> targets_;
};

}  // namespace nettest
