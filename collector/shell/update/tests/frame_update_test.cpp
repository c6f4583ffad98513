// The key-file update from the main frame's command against the loopback HTTPS server:
// the dialog runs to its end by itself, the frame stores the download date and lets
// what depends on the key files follow the new ones.
#include <gtest/gtest.h>

#include <cstdlib>

#include "collector/shell/DataServices.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/update/core/KeyFileDownload.h"
#include "collector/shell/testsupport/MainFrameTest.h"
#include "collector/shell/update/tests/HttpsTestServer.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"
#include "platform/timeutil.h"
#include "platform/wx/testing/guitest.h"

namespace fs = std::filesystem;

namespace {

class FrameKeyFileUpdate : public collectortest::MainFrameTest {};

TEST_F(FrameKeyFileUpdate, TheCommandStoresTheDateAndReloadsWhatDependsOnTheLists) {
  updatetest::HttpsTestServer server;
  UseKeyFiles();
  for (const wchar_t* name : kDownloadedKeyFiles) {
    const auto bytes = kextest::ReadFileBytes(fs::path(KEX_SAMPLE_DIR) / plat::ToUtf8(name));
    server.Set(plat::ToUtf8(name), {200, std::string(bytes.begin(), bytes.end()), 0});
  }
  setenv(plat::kKeyFileServerEnv, server.BaseUrl().c_str(), 1);
  setenv(plat::kCaFileEnv, updatetest::HttpsTestServer::CaFile().c_str(), 1);
  KeyFileDownloadSettings().isConnected = [] { return true; };

  OpenFrame();
  int reloaded = 0;
  bool packagesThere = false;
  frame->onKeyFilesReloaded = [&] {
    ++reloaded;
    packagesThere = GetPackageFile() != nullptr;
  };
  EXPECT_EQ(GetPackageFile(), nullptr);  // nothing installed yet
  wxCommandEvent command(wxEVT_MENU, 26818);
  frame->GetEventHandler()->ProcessEvent(command);
  kextest::RunEventLoopFor(100);

  EXPECT_EQ(reloaded, 1);
  EXPECT_TRUE(packagesThere);
  EXPECT_EQ(plat::GetProfileText(L"Setting", L"LatestUpdateDate", L"", folder + L"KexSetting.ini"),
            plat::FormatLocalTime(L"%Y-%m-%d", plat::Now()));
  EXPECT_TRUE(prompts.texts.empty());

  KeyFileDownloadSettings().isConnected = nullptr;
  unsetenv(plat::kKeyFileServerEnv);
  unsetenv(plat::kCaFileEnv);
}

}  // namespace
