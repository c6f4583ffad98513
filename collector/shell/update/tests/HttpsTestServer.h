// An HTTPS server on 127.0.0.1 for the update tests, with the test certificate that
// the agent's key-file tests use: answers each path (the key-file path by its
// "filename" value) with what the test sets (status, body, a delay), counts the
// requests and keeps their targets.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

namespace updatetest {

struct Answer {
  int status = 200;
  std::string body;
  int delayMs = 0;
};

class HttpsTestServer {
 public:
  HttpsTestServer();
  ~HttpsTestServer();
  std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
  // The test CA that signed the server's certificate.
  static std::string CaFile();
  // key: a request path, or a key file's name for the key-file path.
  void Set(const std::string& key, Answer answer);
  std::vector<std::string> Targets();

 private:
  void Serve(const std::string& key, const httplib::Request& req, httplib::Response& res);

  httplib::SSLServer server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex m_;
  std::map<std::string, Answer> answers_;
  std::vector<std::string> targets_;
};

}  // namespace updatetest
