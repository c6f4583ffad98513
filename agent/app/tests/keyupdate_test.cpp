// The key-file update against a real HTTPS server on 127.0.0.1 (test certificate,
// trusted through the environment as the programs' HTTP client reads it): the request
// addresses, a full update, answers that are no key file, a download that fails, and
// an install that fails part-way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "agent/app/core/KeyFileUpdate.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/app/tests/KeyServer.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/KeyLists.h"
#include "platform/testsupport/fakepost.h"
#include "platform/text.h"

namespace {

using apptest::FakeMachine;
using kextest::FakeWindow;
using kextest::PostedMessage;
namespace fs = std::filesystem;

TEST(KeyUpdateRequest, VersionsHostNamesAndTheAddress) {
  struct Version {
    std::wstring text;
    bool valid;
  } versions[] = {{L"20250102030405", true}, {L"2025010203040", false}, {L"20251302030405", false},
                  {L"20250100030405", false}, {L"20250102590000", true},  // hours up to 59 pass
                  {L"2025ab02030405", false}, {L"", false}};
  for (const auto& v : versions) EXPECT_EQ(IsValidTimestamp(v.text), v.valid) << plat::ToUtf8(v.text);

  EXPECT_EQ(SanitizeHostName(L"ABCDEFGHIJKLMNOPQRST"), L"ABCDEFGHIJKLMNO");
  EXPECT_EQ(SanitizeHostName(L"pc#1:a"), L"pc-1-a");
  EXPECT_EQ(SanitizeHostName(L""), L"myhost");
  EXPECT_EQ(SanitizeHostName(L"&\\/:;*?\"'<>|@#%$^()+=`~"), std::wstring(15, L'-'));

  EXPECT_EQ(BuildKeyFileUrl("https://k.example", L"0", L"1.1.1.1", L"myhost", L"windowchecklist.dat"),
            "https://k.example/atchmnfl/downloadCheckList.do?type=keyfile&timestamp=0&ip=1.1.1.1&hostname=myhost"
            "&filename=windowchecklist.dat");
  // Values are percent-encoded (UTF-8): a Korean or blank-holding host name stays one value.
  EXPECT_EQ(BuildKeyFileUrl("https://k.example", L"20250102030405", L"10.0.0.2", L"회계 PC", L"fontchecklist.dat"),
            "https://k.example/atchmnfl/downloadCheckList.do?type=keyfile&timestamp=20250102030405&ip=10.0.0.2"
            "&hostname=%ED%9A%8C%EA%B3%84%20PC&filename=fontchecklist.dat");
}

class KeyUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_.MakeWorkFolders();
    setenv(plat::kCaFileEnv, nettest::KeyServer::CaFile().c_str(), 1);
    for (int i = 0; i < kKeyFileCount; ++i) {
      const std::string name = plat::ToUtf8(kKeyFileNames[i]);
      old_[i] = kextest::ReadFileBytes(machine_.program() / name);
      // The new generation: the same lists under a newer version.
      std::wstring text = apptest::ReadDataFile(machine_.program() / name);
      text = std::regex_replace(text, std::wregex(L"[0-9]{14}"), L"20991231235959",
                                std::regex_constants::format_first_only);
      const fs::path made = dir_ / name;
      apptest::WriteDataFile(made, text);
      fresh_[i] = kextest::ReadFileBytes(made);
      server_.Answer(name, {200, std::string(fresh_[i].begin(), fresh_[i].end()), 0});
    }
  }
  void TearDown() override { unsetenv(plat::kCaFileEnv); }

  struct Outcome {
    int rc;
    std::vector<PostedMessage> messages;
    std::wstring reason;  // FailureReason()
  };
  Outcome Update(const std::function<void(KeyFileUpdateJob&)>& setUp = {}) {
    std::shared_ptr<FakeWindow> window;
    KeyFileUpdateJob job(kextest::MakeFakeWindow(window), {L"0", L"0", L"0", L"0"}, L"1.1.1.1", L"myhost",
                         g_strProgramFolder, g_strTempFolder);
    job.baseUrl = server_.BaseUrl();
    job.isConnected = [] { return true; };
    job.http.totalTimeoutMs = 3000;
    if (setUp) setUp(job);
    const int rc = job.Run();
    return {rc, window->Received(), job.FailureReason()};
  }
  std::vector<std::uint8_t> Installed(int i) const {
    return kextest::ReadFileBytes(machine_.program() / plat::ToUtf8(kKeyFileNames[i]));
  }
  bool InTemp(int i) const { return fs::exists(machine_.program() / "CheckOut" / "TEMP" / plat::ToUtf8(kKeyFileNames[i])); }
  void ExpectOldGeneration() const {
    for (int i = 0; i < kKeyFileCount; ++i) EXPECT_EQ(Installed(i), old_[i]) << i;
  }

  FakeMachine machine_;
  kextest::TempDir dir_;
  nettest::KeyServer server_;
  std::vector<std::uint8_t> old_[kKeyFileCount], fresh_[kKeyFileCount];
};

TEST_F(KeyUpdate, InstallsAllFourNewFiles) {
  const Outcome o = Update();
  EXPECT_EQ(o.rc, 0);
  EXPECT_EQ(o.reason, L"");
  for (int i = 0; i < kKeyFileCount; ++i) {
    EXPECT_EQ(Installed(i), fresh_[i]) << i;
    EXPECT_FALSE(InTemp(i)) << i;
  }
  std::vector<PostedMessage> expected = {{WM_KEYFILE_UPDATE_BEGIN, 0, 0}, {WM_KEYFILE_NETCHECK_BEGIN, 0, 0},
                                         {WM_KEYFILE_NETCHECK_END, 0, 0}, {WM_KEYFILE_DOWNLOAD_BEGIN, 0, 0}};
  for (plat::WPARAM i = 0; i < kKeyFileCount; ++i) expected.push_back({WM_KEYFILE_DOWNLOADED, i, 0});
  for (auto m : {WM_KEYFILE_DOWNLOAD_END, WM_KEYFILE_VALIDATE_BEGIN, WM_KEYFILE_VALIDATE_END, WM_KEYFILE_COPY_BEGIN,
                 WM_KEYFILE_COPY_END, WM_KEYFILE_UPDATE_END})
    expected.push_back({m, 0, 0});
  EXPECT_EQ(o.messages, expected);
  const auto targets = server_.Targets();
  ASSERT_EQ(targets.size(), 4u);
  EXPECT_EQ(targets[1],
            "/atchmnfl/downloadCheckList.do?type=keyfile&timestamp=0&ip=1.1.1.1&hostname=myhost"
            "&filename=windowpcklist.dat");
}

// The check list and the font list have the same sections and columns: each served in
// the other's place fails the validation, and the lists in force stay.
TEST_F(KeyUpdate, AListOfTheOtherKindInstallsNothing) {
  const struct {
    int name, served;
  } cases[] = {{3, 0}, {0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(kKeyFileNames[c.name]));
    for (int i = 0; i < kKeyFileCount; ++i) {
      const int served = i == c.name ? c.served : i;
      server_.Answer(plat::ToUtf8(kKeyFileNames[i]), {200, std::string(fresh_[served].begin(), fresh_[served].end()), 0});
    }
    const Outcome o = Update();
    EXPECT_EQ(o.rc, 1);
    EXPECT_EQ(o.messages.back(), (PostedMessage{WM_KEYFILE_UPDATE_END, 1, 0}));
    EXPECT_EQ(std::count(o.messages.begin(), o.messages.end(), PostedMessage{WM_KEYFILE_VALIDATE_END, 0, 0}), 0);
    ExpectOldGeneration();
  }
}

// A font may be commercial or free: the font list's rows name font files whatever
// their licence type, and the list installs beside a good check list.
TEST_F(KeyUpdate, AFontListOfMixedLicenceTypesInstalls) {
  std::wstring text = apptest::ReadDataFile(dir_ / "fontchecklist.dat");
  text = std::regex_replace(text, std::wregex(L"\t폰트\t"), L"\t상용\t", std::regex_constants::format_first_only);
  const std::size_t second = text.find(L"\t폰트\t");
  ASSERT_NE(second, std::wstring::npos);
  text.replace(second, 4, L"\t프리웨어\t");
  ASSERT_NE(text.find(L"\t폰트\t"), std::wstring::npos);  // and a row still marked a font
  const fs::path mixed = dir_ / "mixed.dat";
  apptest::WriteDataFile(mixed, text);
  fresh_[3] = kextest::ReadFileBytes(mixed);
  server_.Answer("fontchecklist.dat", {200, std::string(fresh_[3].begin(), fresh_[3].end()), 0});
  const Outcome o = Update();
  EXPECT_EQ(o.rc, 0);
  for (int i = 0; i < kKeyFileCount; ++i) EXPECT_EQ(Installed(i), fresh_[i]) << i;
}

TEST_F(KeyUpdate, AnErrorPageInstallsNothing) {
  server_.Answer("windowfilterlist.dat", {404, "<html><body>Not Found</body></html>", 0});
  const Outcome o = Update();
  EXPECT_EQ(o.rc, 1);
  EXPECT_EQ(o.messages.back(), (PostedMessage{WM_KEYFILE_UPDATE_END, 1, 0}));
  // The file that was refused, the reader's word for it and the server's status.
  std::wstring title;
  FilterList().Load(title, g_strTempFolder + L"\\windowfilterlist.dat");
  ASSERT_FALSE(title.empty());
  EXPECT_EQ(o.reason, L"서버에서 받은 windowfilterlist.dat 파일이 올바른 키파일이 아닙니다(" + title +
                          L").\n(서버 응답: HTTP 404)");
  ExpectOldGeneration();
}

TEST_F(KeyUpdate, AThirdDownloadThatNeverAnswersInstallsNothing) {
  server_.Answer("windowfilterlist.dat", {200, "late", 1500});
  const Outcome o = Update([](KeyFileUpdateJob& job) { job.http.totalTimeoutMs = 1000; });
  EXPECT_EQ(o.rc, 1);
  EXPECT_EQ(o.reason.rfind(L"windowfilterlist.dat 파일을 내려받지 못했습니다.\n키파일 서버(" +
                               plat::FromUtf8(server_.BaseUrl()) + L")가 제시간에 응답하지 않았습니다.\n(",
                           0),
            0u)
      << plat::ToUtf8(o.reason);
  EXPECT_TRUE(InTemp(0));
  EXPECT_TRUE(InTemp(1));
  EXPECT_FALSE(InTemp(2));
  EXPECT_EQ(server_.Targets().size(), 3u);  // the fourth is not fetched
  ExpectOldGeneration();
}

TEST_F(KeyUpdate, AnInstallFailingPartWayPutsThePreviousGenerationBack) {
  const Outcome o = Update([](KeyFileUpdateJob& job) { job.beforeInstall = [](int i) { return i != 2; }; });
  EXPECT_EQ(o.rc, 1);
  ExpectOldGeneration();
  // A folder where the font list belongs: the move of the new list fails, and says why.
  fs::remove(machine_.program() / "fontchecklist.dat");
  fs::create_directories(machine_.program() / "fontchecklist.dat" / "x");
  const Outcome blocked = Update();
  EXPECT_EQ(blocked.rc, 1);
  EXPECT_EQ(blocked.reason, L"fontchecklist.dat 파일을 프로그램 폴더에 설치하지 못했습니다.\n같은 이름의 폴더가 있습니다.");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Installed(i), old_[i]) << i;
}

TEST_F(KeyUpdate, NoConnectionOrAnUntrustedServerFetchesNothing) {
  Outcome o = Update([](KeyFileUpdateJob& job) { job.isConnected = [] { return false; }; });
  EXPECT_EQ(o.messages.back(), (PostedMessage{WM_KEYFILE_UPDATE_END, 1, 0}));
  EXPECT_EQ(o.reason, L"네트워크에 연결되어 있지 않습니다.");
  // Nothing listens at the server's address.
  o = Update([](KeyFileUpdateJob& job) { job.baseUrl = "https://127.0.0.1:9"; });
  EXPECT_EQ(o.reason.rfind(L"키파일 서버(https://127.0.0.1:9)에 연결하지 못했습니다.\n(", 0), 0u) << plat::ToUtf8(o.reason);
  unsetenv(plat::kCaFileEnv);  // the test CA no longer trusted: the connection check fails
  o = Update();
  EXPECT_EQ(o.messages.back(), (PostedMessage{WM_KEYFILE_UPDATE_END, 1, 0}));
  EXPECT_EQ(o.reason.rfind(L"키파일 서버(" + plat::FromUtf8(server_.BaseUrl()) + L")의 인증서를 확인하지 못했습니다.\n(", 0),
            0u)
      << plat::ToUtf8(o.reason);
  EXPECT_TRUE(server_.Targets().empty());
  ExpectOldGeneration();
}

TEST_F(KeyUpdate, AnAbandonedJobInstallsNothing) {
  const Outcome o = Update([](KeyFileUpdateJob& job) { EXPECT_TRUE(job.Abandon()); });
  EXPECT_EQ(o.rc, 1);
  EXPECT_EQ(o.reason, L"");  // the user closed it: nothing to tell
  ExpectOldGeneration();
}

}  // namespace
