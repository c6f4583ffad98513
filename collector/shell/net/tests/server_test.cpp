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

// Runs a real file server on loopback and judges it from outside, by the files stored, the log,
// the recorded prompts and the calls this host counts. The server works from the event loop on the
// test's own thread, so it accepts, reads and times out only while a test runs that loop through
// Until or RunEventLoopFor. Its settings are read from the ini file when it starts, so a test
// writes them before calling Start. Clients that could block in connect or send while the loop
// must run get threads of their own.
class FakeHost : public IFileServerHost {
 public:
  void RefreshKvdPane() override { ++refreshes; }
  void ServerStateChanged(bool running) override { states.push_back(running); }
  int refreshes = 0;
  // The starts and stops reported, in order; a start that fails adds nothing.
  std::vector<bool> states;
};

// Takes a by value, so the caller's header stays unchanged and can be used again.
std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Builds a program folder in a temporary place, with a server that is made but not started, so
// that each test can still change settings, hooks or files first.
class Server : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(prog / "CheckOut" / "KVD");
    fs::create_directories(prog / "CheckOut" / "LOGS");
    // This override and the prompt service below are global to the process, so TearDown has to
    // undo both or the next test would inherit them.
    plat::SetModuleFileNameOverride(plat::ToWindowsPath((prog / "Kex2025").string()));
    plat::SetPromptService(&prompts);
    // The port was free when asked for but is not reserved; a test that needs it taken binds it
    // itself.
    port = nettest::FreePort();
    WriteIni("PORT=" + std::to_string(port) + "\r\n");
    server = std::make_unique<CFileServer>(host, plat::ToWindowsPath(prog.string()) + L"\\");
    server->SetBindAddress("127.0.0.1");
  }
  void TearDown() override {
    // The server goes first, while the host and prompts it may call still exist. The loop then
    // runs briefly so that events already queued are handled before the prompt service is removed.
    server.reset();
    kextest::RunEventLoopFor(20);
    plat::SetPromptService(nullptr);
    plat::SetModuleFileNameOverride(L"");
  }
  void WriteIni(const std::string& lines) {
    // Replaces the whole file, so a test that adds keys must repeat PORT. A server already running
    // keeps its settings until the next start.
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
    // Lines may still wait in the server's memory, so they are written out before the file is
    // read. The file holds UTF-16LE, hence the binary mode and the conversion that lets tests
    // search for plain UTF-8 text.
    if (server) server->FlushLog();
    std::ifstream in(prog / "CheckOut" / "LOGS" / "history.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string bytes = s.str();
    return plat::ToUtf8(plat::FromUtf16LE(bytes));
  }
  // Returns true as soon as done holds and false when ms have passed, so a generous limit costs
  // time only when a test fails.
  bool Until(const std::function<bool()>& done, int ms = 5000) { return kextest::RunEventLoopUntil(done, ms); }
  // The server closes (or resets) the connection while the loop runs.
  bool ClosedByPeer(Client& c, int ms = 3000) { return Until([&] { return c.WaitClosedByPeer(0); }, ms); }

  // The order of these members matters: prog is built from tmp, and the server comes after the
  // prompts and host it uses, so it would be destroyed before them.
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
  // 60 and 70 bytes make up the 130 of the header. The loop runs between the two sends, so the
  // server really reads an incomplete header instead of finding both parts together.
  ASSERT_TRUE(c.Send(bytes.data(), 60));
  kextest::RunEventLoopFor(50);
  ASSERT_TRUE(c.Send(bytes.data() + 60, 70));
  kextest::RunEventLoopFor(50);
  EXPECT_EQ(server->ConnectionCount(), 1u) << Log();
  ASSERT_TRUE(c.Send(bytes.data() + 130, bytes.size() - 130));
  // Both conditions are needed: the file can be complete and the connection closed before the pane
  // is told to refresh.
  ASSERT_TRUE(Until([&] { return server->ConnectionCount() == 0 && host.refreshes > 0; }));
  EXPECT_EQ(kextest::ReadFileBytes(Kvd("x.kvd")), body);
  EXPECT_EQ(KvdListing(), std::vector<std::string>{"x.kvd"});
  EXPECT_TRUE(c.WaitClosedByPeer(2000));
  EXPECT_NE(Log().find("[File Server] received x.kvd (20000 bytes) from 127.0.0.1"), std::string::npos) << Log();

  server->Toggle();
  EXPECT_FALSE(server->IsRunning());
  EXPECT_EQ(prompts.texts.back(), L"서버 종료");
  EXPECT_EQ(host.states, (std::vector<bool>{true, false}));
  // The listening socket must be gone as well, not just the open connections.
  EXPECT_FALSE(Client(port).Connected());
}

TEST_F(Server, OtherTypesEarlyClosesSizesAndIdlePeers) {
  // The time-out is cut from 30 s to 1 s to keep the test short, and the maximum of 1 MB makes the
  // 2 MB announced by the third client too large.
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
  // A second partial transfer of PC.kvd at the same time as the first, so two unfinished files of
  // one name must stay apart and both be cleared.
  ASSERT_TRUE(reset.Send(bytes.data(), 130 + 1000));
  // Long enough for the headers to be judged but well under the 1 s time-out. Only the refused
  // length is gone by then, which leaves three connections: type 3, early and reset.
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
  // Nothing was stored, so the pane has no reason to be refreshed.
  EXPECT_EQ(host.refreshes, 0);
  const std::string log = Log();
  EXPECT_NE(log.find("(big.kvd): length above the maximum"), std::string::npos) << log;
  // The count covers the body alone: 20130 bytes were sent, and the header's 130 are not in it.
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
  // Succeeds although the peer will be refused: the system completes the connection and buffers
  // the bytes before the server has accepted anything.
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
  // Takes the very address and port the server is about to bind, so its Start fails for certain.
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
  // One failed start gives exactly one message, with no start message before or after it.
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
  // Each sender announces 10 MB, which is 1280 chunks of 8192 bytes. With a pause of 2 ms after
  // each that takes at least 2.5 s, so the stop a few hundred milliseconds later is sure to hit
  // unfinished files.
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
  // Checked before the loop runs again: stopping closes every connection within the call and does
  // not leave it to later events.
  EXPECT_EQ(server->ConnectionCount(), 0u);
  kextest::RunEventLoopFor(200);
  // Ends any sender whose Send has not failed yet; without it a join could wait for a thread that
  // is still sending.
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
    for (std::size_t i = 0; i < silent.size(); ++i)
      silent[i] = std::make_unique<Client>(port, 0x7F020000u + static_cast<std::uint32_t>(i) + 1);
  });
  std::atomic<int> sent{0};
  std::vector<std::thread> senders;
  for (int i = 0; i < kSenders; ++i)
    senders.emplace_back([&, i] {
      // Each agent from an address of its own, as PCs send.
      Client c(port, 0x7F010000u + static_cast<std::uint32_t>(i) + 1);
      // Only ASCII letters, digits and signs, so copying char by char into a UTF-16 string is a
      // correct conversion.
      std::string n = "PC-" + std::to_string(i) + ".kvd";
      if (c.Send(Concat(FileHeader(std::u16string(n.begin(), n.end()), kSize), Body(kSize, static_cast<std::uint8_t>(i)))))
        ++sent;
    });
  bool all = Until(
      [&] {
        int n = 0;
        // Files still being received have names ending in .tmp, so only finished ones are counted.
        for (const auto& e : fs::directory_iterator(prog / "CheckOut" / "KVD")) n += e.path().extension() == ".kvd";
        return n == kSenders;
      },
      20000);
  // The senders can finish only while the loop serves them, so joining comes after the wait. It
  // also comes before the ASSERT on all, because leaving the test with a thread not joined would
  // end the whole process.
  for (auto& t : senders) t.join();
  silentOpener.join();
  EXPECT_EQ(sent, kSenders);
  ASSERT_TRUE(all) << KvdListing().size() << " files, " << server->ConnectionCount() << " open";
  for (int i = 0; i < kSenders; ++i)
    EXPECT_EQ(kextest::ReadFileBytes(Kvd("PC-" + std::to_string(i) + ".kvd")), Body(kSize, static_cast<std::uint8_t>(i)))
        << i;
  // The finished senders are gone while the 10 silent connections remain, still within the default
  // time-out of 30 s. They must neither be dropped early nor hold up the others.
  ASSERT_TRUE(Until([&] { return server->ConnectionCount() == static_cast<std::size_t>(kSilent); }));
  EXPECT_GE(host.refreshes, 1);
  // At most one refresh for each of the 40 files; files that arrive close together may share one.
  EXPECT_LT(host.refreshes, kSenders + 1);
}

TEST_F(Server, ConnectionsBeyondTheLimitsAreResetAtOnce) {
  WriteIni("PORT=" + std::to_string(port) + "\r\nMaxConnections=3\r\nMaxConnectionsPerPeer=2\r\n");
  ASSERT_TRUE(server->Start());
  EXPECT_EQ(server->ConnectionLimit(), 3u);
  constexpr std::uint32_t kA = 0x7F000002, kB = 0x7F000003, kC = 0x7F000004;
  Client a1(port, kA), a2(port, kA);
  // Waits until both are counted; otherwise the third connection could be judged before the limit
  // of 2 is reached.
  ASSERT_TRUE(Until([&] { return server->ConnectionCount() == 2; }));
  // A third from the same address: reset at once, not left waiting.
  Client a3(port, kA);
  EXPECT_TRUE(ClosedByPeer(a3));
  Client b1(port, kB);
  ASSERT_TRUE(Until([&] { return server->ConnectionCount() == 3; }));
  // The server is full: another address is refused too.
  Client c1(port, kC);
  // This address has no other connection, so only the total of 3 can refuse it; the log below
  // gives the two refusals different reasons.
  EXPECT_TRUE(ClosedByPeer(c1));
  // Once one goes, a sender gets its turn.
  a1.Close();
  // The count must drop before the next client connects, or that client would be refused as well.
  ASSERT_TRUE(Until([&] { return server->ConnectionCount() == 2; }));
  Client c2(port, kC);
  ASSERT_TRUE(c2.Send(Concat(FileHeader(u"c.kvd", 4), Body(4))));
  ASSERT_TRUE(Until([&] { return fs::exists(Kvd("c.kvd")); }));
  const std::string log = Log();
  EXPECT_NE(log.find("refused a connection from 127.0.0.2 (too many connections from this address)"), std::string::npos)
      << log;
  EXPECT_NE(log.find("refused a connection from 127.0.0.4 (too many connections)"), std::string::npos) << log;
}

TEST_F(Server, TricklingHeadersAndBodiesAreDropped) {
  // The idle time-out stays at its default of 30 s, far longer than this test, so the drops can
  // only come from the header limit and the minimum rate.
  WriteIni("PORT=" + std::to_string(port) + "\r\nHeaderTimeoutSec=1\r\nMinReceiveBytesPerSec=50000\r\n");
  ASSERT_TRUE(server->Start());
  // One header byte every 200 ms: never idle, but the header is not whole in time.
  Client header(port, 0x7F000002);
  // A body at a few bytes a second.
  Client body(port, 0x7F000003);
  auto bytes = Concat(FileHeader(u"slow.kvd", 100000), Body(100000));
  // The complete header and 10 bytes of body, so that this connection is past the header limit and
  // is judged by its rate alone. At 50000 bytes/s the whole body would take 2 s.
  ASSERT_TRUE(body.Send(bytes.data(), 130 + 10));
  bool headerClosed = false, bodyClosed = false;
  const auto start = std::chrono::steady_clock::now();
  // At most 25 rounds of 200 ms, about 5 s. The header client sends one byte a round and so could
  // never reach the 130 it needs.
  for (int i = 0; i < 25 && !(headerClosed && bodyClosed); ++i) {
    // Once a send has failed the client is not used again. The first send after the server closes
    // may still succeed, so the failure can show a round late.
    headerClosed = headerClosed || !header.Send(bytes.data() + i, 1);
    bodyClosed = bodyClosed || !body.Send(bytes.data() + 140 + i, 1);
    kextest::RunEventLoopFor(200);
  }
  ASSERT_TRUE(Until([&] { return server->ConnectionCount() == 0; }, 3000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(fs::exists(Kvd("slow.kvd")));
  EXPECT_TRUE(KvdListing().empty());  // no temporary file left
  const std::string log = Log();
  EXPECT_NE(log.find("dropped a connection whose header was not complete within 1 s from 127.0.0.2"), std::string::npos)
      << log;
  EXPECT_NE(log.find("dropped a connection slower than 50000 bytes/s from 127.0.0.3 (slow.kvd, "), std::string::npos)
      << log;
}

TEST_F(Server, RepeatedRefusalsAreSummedUpAndPeerTextIsEscaped) {
  // The span over which repeated refusals of one address are gathered into a single line.
  server->SetLogInterval(std::chrono::milliseconds(1000));
  server->peerCheck = [](std::uint32_t ip) { return ip != 0x7F000009u; };
  ASSERT_TRUE(server->Start());
  // The first refusal gets a line at once and the other 19 are only counted. Waiting for each
  // close before the next connect keeps that count exact.
  for (int i = 0; i < 20; ++i) {
    Client c(port, 0x7F000009);
    EXPECT_TRUE(ClosedByPeer(c));
  }
  // A name that would forge a line of its own.
  Client forger(port, 0x7F000002);
  ASSERT_TRUE(forger.Send(Concat(FileHeader(u"x.kvd\r\n2026-01-01\t[File Server] received P.kvd", 1), Body(1))));
  EXPECT_TRUE(ClosedByPeer(forger));
  // The summary is written only after the interval has passed, so the log is read again until it
  // appears.
  ASSERT_TRUE(Until([&] { return Log().find("19 more from 127.0.0.9") != std::string::npos; }, 4000)) << Log();
  const std::string log = Log();
  std::size_t refusedLines = 0;
  // Moves one character past each hit, so the search goes on to the next occurrence instead of
  // finding the same one for ever.
  for (std::size_t at = 0; (at = log.find("refused a connection from 127.0.0.9", at)) != std::string::npos; ++at)
    ++refusedLines;
  EXPECT_EQ(refusedLines, 1u) << log;
  EXPECT_NE(log.find("19 more from 127.0.0.9 within 1 s: refused (network not allowed)"), std::string::npos) << log;
  EXPECT_NE(log.find("(x.kvd\\x0D\\x0A2026-01-01\\x09[File Server] received P.kvd): file name refused"),
            std::string::npos)
      << log;
  // No line of its own: the only line naming P.kvd is the refusal with the name escaped.
  std::istringstream lines(log);
  // An unescaped line break would split the name here and leave a line with received P.kvd but
  // without file name refused, which the check inside the loop catches.
  int forged = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.find("received P.kvd") != std::string::npos) {
      ++forged;
      EXPECT_NE(line.find("file name refused"), std::string::npos) << line;
    }
  EXPECT_EQ(forged, 1);
}

TEST_F(Server, AllowedNetworksNotUnderstoodAreNamedAtStart) {
  // Nothing usable: named, logged, and the server does not start.
  WriteIni("PORT=" + std::to_string(port) + "\r\nAllowedNetworks=192.168.1.0/24;10.0.0.0/8, 127.0.0.1/33, localhost\r\n");
  // With a list that has no usable item the server stays stopped and does not fall back to the
  // default networks. Only a comma separates items, so the two networks joined by a semicolon are
  // one unreadable item.
  EXPECT_FALSE(server->Start());
  EXPECT_FALSE(server->IsRunning());
  EXPECT_TRUE(host.states.empty());
  ASSERT_EQ(prompts.texts.size(), 1u);
  EXPECT_NE(prompts.texts[0].find(L"서버를 시작하지 않습니다"), std::wstring::npos);
  EXPECT_NE(prompts.texts[0].find(L"192.168.1.0/24;10.0.0.0/8, 127.0.0.1/33, localhost"), std::wstring::npos)
      << plat::ToUtf8(prompts.texts[0]);
  EXPECT_EQ(prompts.types[0], plat::MB_OK | plat::MB_ICONERROR);
  EXPECT_FALSE(Client(port).Connected());
  EXPECT_NE(Log().find("not started: no item of AllowedNetworks is a network (192.168.1.0/24;10.0.0.0/8, "
                       "127.0.0.1/33, localhost)"),
            std::string::npos)
      << Log();
  // Some usable: the others are named and the server starts.
  WriteIni("PORT=" + std::to_string(port) + "\r\nAllowedNetworks=127.0.0.0/8,10.0.0.0/33\r\n");
  ASSERT_TRUE(server->Start());
  // One message from the refused start, then two from this one: first the item left out, then the
  // usual start message.
  ASSERT_EQ(prompts.texts.size(), 3u);
  EXPECT_NE(prompts.texts[1].find(L"읽을 수 없는 항목: 10.0.0.0/33"), std::wstring::npos);
  EXPECT_EQ(prompts.texts[2], L"서버 시작 (PORT:" + std::to_wstring(port) + L") ");
  EXPECT_NE(Log().find("items of AllowedNetworks left out (not a network): 10.0.0.0/33"), std::string::npos);
}

TEST_F(Server, TemporariesAKilledRunLeftAreRemovedAtStart) {
  const fs::path kvd = prog / "CheckOut" / "KVD", holding = prog / "CheckOut" / "TMP_KVD";
  fs::create_directories(holding);
  // One hour back. Age is what tells a leftover from a file that is still being written, so the
  // new file .PC-3 below has to survive although its name matches.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // One in each folder, so both must be searched. The name has a leading period, the target's
  // name, .~kex with twelve hex digits, and .tmp.
  const fs::path stale[] = {kvd / ".PC-1.kvd.~kex0123abcd0001.tmp", holding / ".PC-2.kvd.~kexffffffff0002.tmp"};
  for (const auto& p : stale) {
    kextest::WriteFileBytes(p, Body(1000));
    fs::last_write_time(p, old);
  }
  // Being written by another program, not a temporary of ours, and a link by the name.
  kextest::WriteFileBytes(kvd / ".PC-3.kvd.~kex0123abcd0003.tmp", Body(10));
  kextest::WriteFileBytes(kvd / ".notes.tmp", Body(10));
  // As old as the leftovers but without the .~kex part, so only its name saves it.
  fs::last_write_time(kvd / ".notes.tmp", old);
  kextest::WriteFileBytes(prog / "outside", Body(10));
  // The file behind the link is old too, so a check that follows the link would take it for a
  // leftover. Both the link and this file must stay.
  fs::last_write_time(prog / "outside", old);
  fs::create_symlink(prog / "outside", kvd / ".PC-4.kvd.~kex0123abcd0004.tmp");
  ASSERT_TRUE(server->Start());
  for (const auto& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
  EXPECT_EQ(KvdListing(), (std::vector<std::string>{".PC-3.kvd.~kex0123abcd0003.tmp", ".PC-4.kvd.~kex0123abcd0004.tmp",
                                                    ".notes.tmp"}));
  EXPECT_TRUE(fs::exists(prog / "outside"));
  EXPECT_NE(Log().find("removed 2 temporary files an earlier run left"), std::string::npos) << Log();
}

}  // namespace
