// The collector's key-file download against a real HTTPS server on 127.0.0.1: the
// request addresses, a full download (install, ".bak", hidden marks, store reloaded
// while a window still holds an old list), answers that are no key file, a stalled
// server, no connection, an untrusted certificate and posts that fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "collector/shell/DataServices.h"
#include "collector/shell/update/core/KeyFileDownload.h"
#include "collector/shell/update/tests/HttpsTestServer.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/testsupport/fakepost.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace fs = std::filesystem;
using kextest::FakeWindow;
using kextest::PostedMessage;

namespace {

constexpr const char* kNames[] = {"windowchecklist.dat", "windowpcklist.dat", "windowfilterlist.dat",
                                  "fontchecklist.dat"};
constexpr const wchar_t* kNewVersion = L"20991231235959";

// The same list under a newer version: the first 14-digit number (the header's
// version) replaced, enciphered again.
std::vector<std::uint8_t> NewGeneration(const fs::path& from) {
  ByteArray bytes = kextest::ReadFileBytes(from);
  DecipherBytes(bytes);
  std::wstring text = plat::FromCp949(std::string(bytes.begin(), bytes.end()));
  text = std::regex_replace(text, std::wregex(L"[0-9]{14}"), kNewVersion, std::regex_constants::format_first_only);
  ByteArray out;
  AppendCp949(out, text);
  EncipherBytes(out);
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

std::wstring HeaderVersion(CFileFramework* list) { return list ? list->GetTable(L"#HEADER")->GetCell(0, L"Version") : L""; }

std::wstring ReadHistoryLog(const fs::path& file) {
  auto bytes = kextest::ReadFileBytes(file);
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  return plat::FromUtf16(units);
}

TEST(KeyFileUrl, TheFourNamesAndEverythingElse) {
  setenv(plat::kKeyFileServerEnv, "https://k.example", 1);
  const std::string base = "https://k.example/atchmnfl/downloadCheckList.do?type=keyfile&filename=";
  for (const char* name : kNames) EXPECT_EQ(GetKeyFileUrl(plat::FromUtf8(name)), base + name);
  for (const wchar_t* other : {L"userchecklist.dat", L"WindowCheckList.dat", L"../x", L""})
    EXPECT_EQ(GetKeyFileUrl(other), base + "windowchecklist.dat");
  unsetenv(plat::kKeyFileServerEnv);
  EXPECT_EQ(GetKeyFileServerUrl(), plat::kKeyFileServerBaseUrl);
}

class KeyFileDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetModuleFileNameOverride(plat::ToWindowsPath((prog / "Kex2025").string()));
    UnloadKeyFiles();
    SetKeyFileFolder(plat::ToWindowsPath(prog.path().string()) + L"\\");
    const fs::path sample = KEX_SAMPLE_DIR;
    for (const char* name : {"windowchecklist.dat", "windowpcklist.dat", "windowfilterlist.dat", "fontchecklist.dat",
                             "userchecklist.dat"})
      fs::copy_file(sample / name, prog / name);
    for (int i = 0; i < 4; ++i) old_[i] = kextest::ReadFileBytes(prog / kNames[i]);
    for (int i = 0; i < 4; ++i) {
      fresh_[i] = NewGeneration(sample / kNames[i]);
      server.Set(kNames[i], {200, std::string(fresh_[i].begin(), fresh_[i].end()), 0});
    }
    setenv(plat::kKeyFileServerEnv, server.BaseUrl().c_str(), 1);
    setenv(plat::kCaFileEnv, updatetest::HttpsTestServer::CaFile().c_str(), 1);
    KeyFileDownloadSettings().isConnected = [] { return true; };
    KeyFileDownloadSettings().http.totalTimeoutMs = 3000;
  }
  void TearDown() override {
    KeyFileDownloadSettings().isConnected = nullptr;
    KeyFileDownloadSettings().http.totalTimeoutMs = 60000;
    unsetenv(plat::kKeyFileServerEnv);
    unsetenv(plat::kCaFileEnv);
    UnloadKeyFiles();
    plat::SetModuleFileNameOverride(L"");
  }

  struct Outcome {
    std::vector<PostedMessage> dialog, frame;
  };
  // Runs the worker as the dialog starts it; the frame's date events are freed here.
  // A window that refuses leaves refuseError as the system's reason (0: none of its own).
  Outcome Run(int refuseDialog = 0, int refuseFrame = 0, std::uint32_t refuseError = 0) {
    std::shared_ptr<FakeWindow> dialog, frame;
    auto* block = new KeyFileDownloadStart{kextest::MakeFakeWindow(dialog, refuseDialog),
                                           kextest::MakeFakeWindow(frame, refuseFrame)};
    dialog->refuseError = frame->refuseError = refuseError;
    g_bKeyFileDownloadRunning = true;
    KeyFileDownloadThread(block);
    EXPECT_FALSE(g_bKeyFileDownloadRunning);
    Outcome o{dialog->Received(), frame->Received()};
    for (const auto& m : o.frame) delete reinterpret_cast<InspectEventVersion*>(m.lParam);
    return o;
  }
  static std::vector<PostedMessage> States(std::initializer_list<int> states) {
    std::vector<PostedMessage> out;
    for (int s : states) out.push_back({WM_DOWNLOAD_KEYFILE, static_cast<plat::WPARAM>(s), 0});
    return out;
  }
  std::vector<std::uint8_t> Installed(int i) const { return kextest::ReadFileBytes(prog / kNames[i]); }
  bool Exists(int i, const char* suffix) const { return fs::exists(prog / (std::string(kNames[i]) + suffix)); }
  std::wstring Win(int i, const char* suffix = "") const {
    return plat::ToWindowsPath((prog / (std::string(kNames[i]) + suffix)).string());
  }

  kextest::TempDir prog;
  updatetest::HttpsTestServer server;
  std::vector<std::uint8_t> old_[4], fresh_[4];
};

TEST_F(KeyFileDownload, AllFourAreInstalledAndTheStoreReloadedWhileAListIsHeld) {
  // A window holds the old check list across the download.
  std::shared_ptr<CFileCheckList> held = GetCheckListFile();
  ASSERT_NE(held, nullptr);
  const std::wstring oldVersion = HeaderVersion(held.get());
  ASSERT_NE(oldVersion, kNewVersion);

  const Outcome o = Run();
  EXPECT_EQ(o.dialog, States({0, 1, 2, 3, 4, 6}));
  ASSERT_EQ(o.frame.size(), 1u);
  EXPECT_EQ(o.frame[0].msg, WM_DOWNLOAD_TIME);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Installed(i), fresh_[i]) << kNames[i];
    EXPECT_EQ(kextest::ReadFileBytes(prog / (std::string(kNames[i]) + ".bak")), old_[i]) << kNames[i];
    EXPECT_FALSE(Exists(i, ".tmp")) << kNames[i];
    EXPECT_TRUE(plat::GetFileAttributesW(Win(i)) & plat::FILE_ATTRIBUTE_HIDDEN) << kNames[i];
    EXPECT_TRUE(plat::GetFileAttributesW(Win(i, ".bak")) & plat::FILE_ATTRIBUTE_HIDDEN) << kNames[i];
  }
  // The store holds the new generation, all five lists; the holder keeps its old one.
  KeyFileSnapshot s = GetLoadedKeyFiles();
  EXPECT_EQ(HeaderVersion(s.checkList.get()), kNewVersion);
  EXPECT_EQ(HeaderVersion(s.package.get()), kNewVersion);
  EXPECT_EQ(HeaderVersion(s.filter.get()), kNewVersion);
  EXPECT_EQ(HeaderVersion(s.fontCheckList.get()), kNewVersion);
  EXPECT_NE(s.userCheckList, nullptr);
  EXPECT_EQ(HeaderVersion(held.get()), oldVersion);

  // The second download rotates again: the first new generation becomes the ".bak".
  server.Set(kNames[0], {200, std::string(old_[0].begin(), old_[0].end()), 0});
  EXPECT_EQ(Run().dialog, States({0, 1, 2, 3, 4, 6}));
  EXPECT_EQ(Installed(0), old_[0]);
  EXPECT_EQ(kextest::ReadFileBytes(prog / (std::string(kNames[0]) + ".bak")), fresh_[0]);
}

TEST_F(KeyFileDownload, WhatIsNoKeyFileIsNotInstalledAndTheUpdateCountsAsFailed) {
  KeyFileDownloadSettings().http.totalTimeoutMs = 700;
  server.Set(kNames[0], {200, "late", 1500});                                     // stalls
  server.Set(kNames[1], {404, "<html><body>Not Found</body></html>", 0});         // an error page
  server.Set(kNames[2], {200, "<html><body>maintenance</body></html>", 0});       // HTML as a key file
  const Outcome o = Run();
  EXPECT_EQ(o.dialog, States({0, 1, 2, 3, 4, 7}));
  EXPECT_TRUE(o.frame.empty());  // no date for a failed update
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Installed(i), old_[i]) << kNames[i];
    EXPECT_FALSE(Exists(i, ".bak")) << kNames[i];
    EXPECT_FALSE(Exists(i, ".tmp")) << kNames[i];
  }
  EXPECT_EQ(Installed(3), fresh_[3]);  // the good one arrived
  // The previous generation is still in force.
  EXPECT_NE(GetFilterFile(), nullptr);
  EXPECT_NE(HeaderVersion(GetPackageFile().get()), kNewVersion);
}

TEST_F(KeyFileDownload, EachFileMustBeOfItsOwnKind) {
  // Every name served another kind's list; the check list and the font list share
  // their columns and are told apart by their rows.
  for (int shift : {1, 2, 3}) {
    for (int i = 0; i < 4; ++i) {
      const auto& other = fresh_[(i + shift) % 4];
      server.Set(kNames[i], {200, std::string(other.begin(), other.end()), 0});
    }
    EXPECT_EQ(Run().dialog, States({0, 1, 2, 3, 4, 7})) << shift;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Installed(i), old_[i]) << kNames[i] << " given " << kNames[(i + shift) % 4];
      EXPECT_FALSE(Exists(i, ".tmp")) << kNames[i];
    }
  }
}

TEST_F(KeyFileDownload, NoConnectionOrAnUntrustedServerChangesNothing) {
  KeyFileDownloadSettings().isConnected = [] { return false; };
  std::shared_ptr<CFileCheckList> loaded = GetCheckListFile();
  Outcome o = Run();
  EXPECT_EQ(o.dialog, States({7}));  // a final state all the same, so the dialog ends
  EXPECT_TRUE(server.Targets().empty());
  EXPECT_EQ(GetLoadedKeyFiles().checkList, loaded);  // the store was not touched

  KeyFileDownloadSettings().isConnected = [] { return true; };
  unsetenv(plat::kCaFileEnv);  // the test CA no longer trusted
  o = Run();
  EXPECT_EQ(o.dialog, States({0, 1, 2, 3, 4, 7}));
  EXPECT_TRUE(server.Targets().empty());  // refused at the handshake
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Installed(i), old_[i]) << kNames[i];
}

TEST_F(KeyFileDownload, FailedPostsAreLoggedWithTheSystemErrorAndTheDateEventFreed) {
  // Windows that are gone (1400), then queues that are full (1816): the log names
  // the error the post gave.
  const fs::path logFile = prog / "CheckOut" / "LOGS" / "history.log";
  for (const std::uint32_t error : {0u, 1816u}) {
    fs::remove(logFile);
    const Outcome o = Run(-1, -1, error);
    EXPECT_TRUE(o.dialog.empty());
    EXPECT_TRUE(o.frame.empty());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Installed(i), fresh_[i]) << kNames[i];
    const std::wstring code = std::to_wstring(error ? error : 1400u);
    const std::wstring log = ReadHistoryLog(logFile);
    for (const wchar_t* state : {L"ST_DOWNLOAD_CHECK", L"ST_DOWNLOAD_CHECKLIST", L"ST_DOWNLOAD_PACKAGE",
                                 L"ST_DOWNLOAD_FONTLIST", L"ST_DOWNLOAD_COMPLETE"})
      EXPECT_NE(log.find(std::wstring(L"Post msg error: WM_DOWNLOAD_KEYFILE: ") + state + L": error: " + code),
                std::wstring::npos)
          << plat::ToUtf8(state) << " " << error;
    EXPECT_EQ(log.find(L"ST_DOWNLOAD_FILTERLIST"), std::wstring::npos);
    const std::wstring today = plat::FormatLocalTime(L"%Y-%m-%d", plat::Now());
    EXPECT_NE(log.find(L"Post msg error: WM_DOWNLOAD_TIME: " + today + L": error: " + code), std::wstring::npos)
        << error;
  }
}

}  // namespace
