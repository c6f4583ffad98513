/*
 * Serves prepared answers to key-file downloads over HTTPS from a thread of its own, on a local
 * port picked when it is built. The request handler and the test's calls run on different threads,
 * so the answers and the recorded targets are touched only under the mutex.
 */
#include "agent/app/tests/KeyServer.h"

#include "platform/testsupport/testsupport.h"

namespace nettest {

namespace {
std::string Tls(const char* name) { return (kextest::SourceDir() / "agent/app/tests/data/tls" / name).string(); }
}  // namespace

std::string KeyServer::CaFile() { return Tls("ca.pem"); }

KeyServer::KeyServer() : server_(Tls("server.pem").c_str(), Tls("server.key").c_str()) {
  server_.Get("/atchmnfl/downloadCheckList.do", [this](const httplib::Request& req, httplib::Response& res) {
    KeyAnswer answer{404, "<html><body>no such file</body></html>", 0};
    {
      std::lock_guard<std::mutex> lock(m_);
      targets_.push_back(req.target);
      auto it = answers_.find(req.get_param_value("filename"));
      if (it != answers_.end()) answer = it->second;
    }
    // The wait is outside the lock, so a delayed answer does not hold up Answer, Targets or
    // another request.
    if (answer.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
    res.status = answer.status;
    res.set_content(answer.body, "application/octet-stream");
  });
  // Binding before the thread starts means port_ is set before the server runs; the loop below
  // then keeps the constructor from returning until it is running.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

KeyServer::~KeyServer() {
  // Stopping makes the listen call return; without it the join would wait forever.
  server_.stop();
  thread_.join();
}

void KeyServer::Answer(const std::string& fileName, KeyAnswer answer) {
  std::lock_guard<std::mutex> lock(m_);
  answers_[fileName] = std::move(answer);
}

std::vector<std::string> KeyServer::Targets() {
  std::lock_guard<std::mutex> lock(m_);
  return targets_;
}

}  // namespace nettest
