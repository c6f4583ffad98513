// The file server over loopback sockets with plain clients: split headers, names,
// other header types, early closes, sizes, idle and refused peers, the port settings,
// a stop in the middle of a file, and many senders at once.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "collector/shell/net/FileServer.h"
#include "collector/shell/net/tests/NetTestClient.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;
using nettest::Body;
using nettest::Client;
using nettest::FileHeader;
using nettest::MakeHeader;

namespace {

class FakeHost : public IFileServerHost {
 public:
  void RefreshKvdPane() override { ++refreshes; }
  void ServerStateChanged(bool running) override { states.push_back(running); }
  int refreshes = 0;
  std::vector<bool> states;
};

std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(prog / "CheckOut" / "KVD");
    fs::create_directories(prog / "CheckOut" / "LOGS");
    plat::SetModuleFileNameOverride(plat::ToWindowsPath((prog / "Kex2025").string()));
    plat::SetPromptService(&prompts);
    port = nettest::FreePort();
    WriteIni("PORT=" + std::to_string(port) + "\r\n");
    server = std::make_unique<CFileServer>(host, plat::ToWindowsPath(prog.string()) + L"\\");
    server->SetBindAddress("127.0.0.1");
  }
  void TearDown() override {
    server.reset();
    kextest::RunEventLoopFor(20);
    plat::SetPromptService(nullptr);
    plat::SetModuleFileNameOverride(L"");
  }
  void WriteIni(const std::string& lines) {
    kextest::WriteFileText(prog / "KexSetting.ini", "[FileTransfer]\r\n" + lines);
  }
  fs::path Kvd(const std::string& name) const { return prog / "CheckOut" / "KVD" / name; }
  std::vector<std::string> KvdListing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(prog / "CheckOut" / "KVD")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string Log() const {
    std::ifstream in(prog / "CheckOut" / "LOGS" / "history.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    return plat::ToUtf8(plat::FromUtf16LE(bytes));
  }
  bool Until(const std::function<bool()>& done, int ms = 5000) { return kextest::RunEventLoopUntil(done, ms); }

  kextest::TempDir tmp;
  fs::path prog = tmp / "prog";
  plat::ScriptedPrompts prompts;
  FakeHost host;
  std::unique_ptr<CFileServer> server;
  int port = 0;
};

TEST_F(Server, SplitHeaderTraversalNameAndStop) {
  ASSERT_TRUE(server->Start());
  EXPECT_EQ(prompts.texts.back(), L"서버 시작 (PORT:" + std::to_wstring(port) + L") ");
  EXPECT_EQ(prompts.types.back(), plat::MB_OK | plat::MB_ICONINFORMATION);
  EXPECT_EQ(host.states, std::vector<bool>{true});

  auto body = Body(20000);
  auto bytes = Concat(FileHeader(u"..\\..\\x.kvd", body.size()), body);
  Client c(port);
  ASSERT_TRUE(c.Connected());
  ASSERT_TRUE(c.Send(bytes.data(), 60));
  kextest::RunEventLoopFor(50);
  ASSERT_TRUE(c.Send(bytes.data() + 60, 70));
  kextest::RunEventLoopFor(50);
  EXPECT_EQ(server->ConnectionCount(), 1u) << Log();
  ASSERT_TRUE(c.Send(bytes.data() + 130, bytes.size() - 130));
  ASSERT_TRUE(Until([&] { return server->ConnectionCount() == 0 && host.refreshes > 0; }));
  EXPECT_EQ(kextest::ReadFileBytes(Kvd("x.kvd")), body);
  EXPECT_EQ(KvdListing(), std::vector<std::string>{"x.kvd"});
  EXPECT_TRUE(c.WaitClosedByPeer(2000));
  EXPECT_NE(Log().find("[File Server] received x.kvd (20000 bytes) from 127.0.0.1"), std::string::npos) << Log();

  server->Toggle();
  EXPECT_FALSE(server->IsRunning());
  EXPECT_EQ(prompts.texts.back(), L"서버 종료");
  EXPECT_EQ(host.states, (std::vector<bool>{true, false}));
  EXPECT_FALSE(Client(port).Connected());
}

TEST_F(Server, OtherTypesEarlyClosesSizesAndIdlePeers) {
  WriteIni("PORT=" + std::to_string(port) + "\r\nMaxReceiveMB=1\r\nReceiveTimeoutSec=1\r\n");
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  kextest::WriteFileBytes(Kvd("PC.kvd"), old);
  ASSERT_TRUE(server->Start());

  // Type 3: the connection stays open and nothing is written.
  Client type3(port);
  ASSERT_TRUE(type3.Send(MakeHeader(3, u"5", u"t.kvd")));
  // Half a body, then the sender goes: the earlier file stays.
  Client early(port);
  auto body = Body(50000, 3);
  auto bytes = Concat(FileHeader(u"PC.kvd", body.size()), body);
  ASSERT_TRUE(early.Send(bytes.data(), 130 + 20000));
  // A length above the maximum, and a reset in the middle of a body.
  Client large(port);
  ASSERT_TRUE(large.Send(FileHeader(u"big.kvd", 2u << 20)));
  Client reset(port);
  ASSERT_TRUE(reset.Send(bytes.data(), 130 + 1000));
  kextest::RunEventLoopFor(200);
  EXPECT_TRUE(large.WaitClosedByPeer(1000));
  EXPECT_EQ(server->ConnectionCount(), 3u);
  early.Close();
  reset.Reset();
  ASSERT_TRUE(Until([&] { return server->ConnectionCount() == 1; }));
  EXPECT_EQ(kextest::ReadFileBytes(Kvd("PC.kvd")), old);
  // The type-3 peer sends nothing more: dropped after the time-out.
  ASSERT_TRUE(Until([&] { return server->ConnectionCount() == 0; }, 4000));
  EXPECT_TRUE(type3.WaitClosedByPeer(1000));
  EXPECT_EQ(KvdListing(), std::vector<std::string>{"PC.kvd"});
  EXPECT_EQ(host.refreshes, 0);
  const std::string log = Log();
  EXPECT_NE(log.find("(big.kvd): length above the maximum"), std::string::npos) << log;
  EXPECT_NE(log.find("(PC.kvd): closed after 20000 of 50000 bytes"), std::string::npos) << log;
  EXPECT_NE(log.find("dropped an idle connection from 127.0.0.1"), std::string::npos) << log;
}

TEST_F(Server, PeersOfRefusedNetworksAreClosedAtOnce) {
  std::vector<std::uint32_t> asked;
  server->peerCheck = [&](std::uint32_t ip) {
    asked.push_back(ip);
    return false;
  };
  ASSERT_TRUE(server->Start());
  Client c(port);
  ASSERT_TRUE(c.Send(Concat(FileHeader(u"r.kvd", 4), Body(4))));
  ASSERT_TRUE(Until([&] { return !asked.empty(); }));
  kextest::RunEventLoopFor(50);
  EXPECT_TRUE(c.WaitClosedByPeer(1000));
  EXPECT_EQ(asked, std::vector<std::uint32_t>{0x7F000001u});
  EXPECT_EQ(server->ConnectionCount(), 0u);
  EXPECT_TRUE(KvdListing().empty());
  EXPECT_NE(Log().find("refused a connection from 127.0.0.1 (network not allowed)"), std::string::npos);
}

TEST_F(Server, PortInUseIsReportedAndThePortFallsBackTo8090) {
  // Another program holds the port: an error, the server stays stopped.
  int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  EXPECT_FALSE(server->Start());
  ::close(holder);
  EXPECT_FALSE(server->IsRunning());
  EXPECT_TRUE(host.states.empty());
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_EQ(prompts.texts[0].rfind(L"서버를 시작하지 못했습니다. (PORT:" + std::to_wstring(port) + L")", 0), 0u);
  EXPECT_EQ(prompts.types[0], plat::MB_OK | plat::MB_ICONERROR);

  // A port that is no port: 8090, written back; the messages name 8090 (whether or
  // not this machine has 8090 free).
  WriteIni("PORT=abc\r\n");
  server->Start();
  EXPECT_EQ(server->Port(), 8090);
  EXPECT_NE(prompts.texts.back().find(L"(PORT:8090)"), std::wstring::npos);
  EXPECT_EQ(plat::GetProfileText(L"FileTransfer", L"PORT", L"", plat::ToWindowsPath((prog / "KexSetting.ini").string())),
            L"8090");
  server->Stop(false);
}

TEST_F(Server, StopInTheMiddleOfFilesLeavesNothingBehind) {
  ASSERT_TRUE(server->Start());
  std::atomic<bool> stop{false};
  std::vector<std::thread> senders;
  for (int i = 0; i < 4; ++i)
    senders.emplace_back([&, i] {
      Client c(port);
      std::u16string name = u"slow" + std::u16string(1, char16_t(u'0' + i)) + u".kvd";
      c.Send(FileHeader(name, 10u << 20));
      auto chunk = Body(8192, static_cast<std::uint8_t>(i));
      while (!stop && c.Send(chunk)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
  ASSERT_TRUE(Until([&] { return server->ConnectionCount() == 4; }));
  kextest::RunEventLoopFor(200);
  server->Toggle();
  EXPECT_EQ(server->ConnectionCount(), 0u);
  kextest::RunEventLoopFor(200);
  stop = true;
  for (auto& t : senders) t.join();
  kextest::RunEventLoopFor(50);
  EXPECT_TRUE(KvdListing().empty());  // no partial and no temporary file
  // Started again, the port is read afresh and files arrive.
  int port2 = nettest::FreePort();
  WriteIni("PORT=" + std::to_string(port2) + "\r\n");
  ASSERT_TRUE(server->Start());
  Client c(port2);
  ASSERT_TRUE(c.Send(Concat(FileHeader(u"again.kvd", 5), Body(5))));
  ASSERT_TRUE(Until([&] { return fs::exists(Kvd("again.kvd")); }));
}

TEST_F(Server, ManySendersAndSilentConnectionsLoseNothing) {
  ASSERT_TRUE(server->Start());
  constexpr int kSenders = 40, kSilent = 10;
  constexpr std::size_t kSize = 100 * 1024;
  // Connections beyond the listen backlog wait in connect until the server accepts:
  // every client connects from a thread of its own while the loop runs here.
  std::vector<std::unique_ptr<Client>> silent(kSilent);
  std::thread silentOpener([&] {
    for (auto& c : silent) c = std::make_unique<Client>(port);
  });
  std::atomic<int> sent{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < kSenders; ++i)
    senders.emplace_back([&, i] {
      Client c(port);
      std::string n = "PC-" + std::to_string(i) + ".kvd";
      if (c.Send(Concat(FileHeader(std::u16string(n.begin(), n.end()), kSize), Body(kSize, static_cast<std::uint8_t>(i)))))
        ++sent;
    });
  bool all = Until(
      [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(prog / "CheckOut" / "KVD")) n += e.path().extension() == ".kvd";
        return n == kSenders;
      },
      20000);
  for (auto& t : senders) t.join();
  silentOpener.join();
  EXPECT_EQ(sent, kSenders);
  ASSERT_TRUE(all) << KvdListing().size() << " files, " << server->ConnectionCount() << " open";
  for (int i = 0; i < kSenders; ++i)
    EXPECT_EQ(kextest::ReadFileBytes(Kvd("PC-" + std::to_string(i) + ".kvd")), Body(kSize, static_cast<std::uint8_t>(i)))
        << i;
  ASSERT_TRUE(Until([&] { return server->ConnectionCount() == static_cast<std::size_t>(kSilent); }));
  EXPECT_GE(host.refreshes, 1);
  EXPECT_LT(host.refreshes, kSenders + 1);
}

}  // namespace
