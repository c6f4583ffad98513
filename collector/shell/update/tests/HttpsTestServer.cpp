/*
 * Both routes end in Serve, which httplib calls on its own threads while the test calls Set and
 * Targets from another, so m_ guards the answers and the recorded targets. The constructor returns
 * only once the server runs, and the destructor stops the listener before joining its thread.
 */
#include "collector/shell/update/tests/HttpsTestServer.h"

#include <chrono>

#include "platform/testsupport/testsupport.h"

namespace updatetest {

namespace {
std::string Tls(const char* name) { return (kextest::SourceDir() / "agent/app/tests/data/tls" / name).string(); }
}  // namespace

std::string HttpsTestServer::CaFile() { return Tls("ca.pem"); }

HttpsTestServer::HttpsTestServer() : server_(Tls("server.pem").c_str(), Tls("server.key").c_str()) {
  server_.Get("/atchmnfl/downloadCheckList.do", [this](const httplib::Request& req, httplib::Response& res) {
    Serve(req.get_param_value("filename"), req, res);
  });
  server_.Get("/kestralux2020/version/module/all/",
              [this](const httplib::Request& req, httplib::Response& res) { Serve(req.path, req, res); });
  // Bound before the thread starts, so BaseUrl already has the real port when the constructor
  // returns.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

HttpsTestServer::~HttpsTestServer() {
  server_.stop();
  thread_.join();
}

void HttpsTestServer::Serve(const std::string& key, const httplib::Request& req, httplib::Response& res) {
  // Stands for a key that no test has set.
  Answer answer{404, "<html><body>Not Found</body></html>", 0};
  {
    std::lock_guard<std::mutex> lock(m_);
    // Recorded before the delay, so a request whose client gives up waiting is still listed.
    targets_.push_back(req.target);
    auto it = answers_.find(key);
    if (it != answers_.end()) answer = it->second;
  }
  // Slept outside the lock, so a stalled answer holds up neither Set nor Targets.
  if (answer.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
  res.status = answer.status;
  res.set_content(answer.body, "application/octet-stream");
}

void HttpsTestServer::Set(const std::string& key, Answer answer) {
  std::lock_guard<std::mutex> lock(m_);
  answers_[key] = std::move(answer);
}

std::vector<std::string> HttpsTestServer::Targets() {
  std::lock_guard<std::mutex> lock(m_);
  return targets_;
}

}  // namespace updatetest
