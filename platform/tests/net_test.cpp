// Network facts and the HTTP GET.
#include <gtest/gtest.h>

#include "loopback_http.h"
#include "platform/net.h"

// The server sends one canned reply and records the request line, so the test sees both what
// HttpGet hands back and what it sent.
TEST(Net, HttpGetReadsTheReply) {
  kextest::LoopbackHttpServer server(200, "203.0.113.9\n");
  const plat::HttpResult r = plat::HttpGet(server.BaseUrl() + "/ip");
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "203.0.113.9\n");
  // Stops the test when no request was recorded, since the next line indexes element 0.
  ASSERT_EQ(server.RequestLines().size(), 1u);
  EXPECT_EQ(server.RequestLines()[0], "GET /ip HTTP/1.1");
}

// A 404 still delivers its status and body with ok false, while status 0 means that no reply came
// in at all, as with a silent server or a closed port.
TEST(Net, HttpGetFailures) {
  {
    kextest::LoopbackHttpServer server(404, "not here");
    const plat::HttpResult r = plat::HttpGet(server.BaseUrl() + "/ip");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "not here");
  }
  {
    // A reply longer than allowed is refused, not kept.
    kextest::LoopbackHttpServer server(200, std::string(5000, 'x'));
    plat::HttpGetOptions options;
    // The body has 5000 bytes, 904 over this limit, and not even its first 4096 may be handed
    // back.
    options.maxBodyBytes = 4096;
    const plat::HttpResult r = plat::HttpGet(server.BaseUrl() + "/", options);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.body.empty());
  }
  {
    // A server that never answers ends the request at the total time-out.
    kextest::LoopbackHttpServer server(0, "");
    plat::HttpGetOptions options;
    options.totalTimeoutMs = 300;
    const plat::HttpResult r = plat::HttpGet(server.BaseUrl() + "/ip", options);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
  }
  {
    // Nothing listens: fails at once.
    int port = 0;
    { kextest::LoopbackHttpServer gone(200, ""); port = std::stoi(gone.BaseUrl().substr(17)); }
    const plat::HttpResult r = plat::HttpGet("http://127.0.0.1:" + std::to_string(port) + "/ip");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
  }
  // Only HTTP and HTTPS are fetched.
  EXPECT_FALSE(plat::HttpGet("file:///etc/hostname").ok);
}

TEST(Net, AdapterSourceCanBeReplaced) {
  struct Fake : plat::AdapterSource {
    bool List(std::vector<plat::NetAdapter>& adapters, std::uint32_t& error) override {
      plat::NetAdapter a;
      a.name = "eth9";
      adapters.push_back(a);
      error = 0;
      return true;
    }
  } fake;
  plat::SetAdapterSource(&fake);
  std::vector<plat::NetAdapter> list;
  std::uint32_t error = 1;
  EXPECT_TRUE(plat::Adapters().List(list, error));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "eth9");
  // fake lives on this test's stack, so the pointer is taken back before the test returns.
  plat::SetAdapterSource(nullptr);
}

TEST(Net, SystemAdaptersIncludeLoopback) {
  std::vector<plat::NetAdapter> list;
  std::uint32_t error = 0;
  ASSERT_TRUE(plat::Adapters().List(list, error));
  bool loopback = false;
  for (const auto& a : list) {
    if (a.name != "lo") continue;
    loopback = true;
    EXPECT_EQ(a.ifType, 24u);
    EXPECT_TRUE(a.mac.empty());
    EXPECT_TRUE(a.hasIpv4);
    // The first octet sits in the highest byte: 0x7F000001 is 127.0.0.1.
    EXPECT_EQ(a.ipv4, 0x7F000001u);
  }
  EXPECT_TRUE(loopback);
}

TEST(Net, NamesAndTexts) {
  EXPECT_FALSE(plat::GetUserName().empty());
  EXPECT_FALSE(plat::GetHostName().empty());
  // C0 A8 00 07, read from the high byte down, gives 192, 168, 0 and 7.
  EXPECT_EQ(plat::Ipv4ToText(0xC0A80007u), L"192.168.0.7");
  plat::SetProfilesDirectoryOverride(L"C:\\Users");
  EXPECT_EQ(plat::GetProfilesDirectory(), L"C:\\Users");
  plat::SetProfilesDirectoryOverride(L"");
}
