// The installed-font step over a fake Windows font folder and a user's font folder.
#include <gtest/gtest.h>

#include <fstream>

#include "agent/app/core/FontScan.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;
using apptest::FakeMachine;

void Touch(const fs::path& p) { std::ofstream(p) << "font"; }

class FontScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring error;
    ASSERT_TRUE(fonts_.Load(error, (apptest::SampleDir() / "fontchecklist.dat").wstring()));
    userFonts_ = machine_.drive() / "Users" / "kim" / "AppData" / "Local" / "Microsoft" / "Windows" / "Fonts";
    fs::create_directories(userFonts_);
  }
  FontScanContext Context() { return FontScanContext{fonts_, settings_, run_, results_}; }
  ResultRowArray Rows() {
    ResultRowArray rows;
    results_.CopyTo(rows);
    return rows;
  }

  FakeMachine machine_{false};
  FontList fonts_;
  AgentSettings settings_{0};
  RunConfig run_;
  ResultList results_{&run_};
  fs::path userFonts_;
};

TEST_F(FontScanTest, KnownFontsBecomeLinesOnceEach) {
  const fs::path sys = machine_.windows() / "Fonts";
  Touch(sys / "MALGUN.TTF");                 // looked up in lower case
  Touch(sys / "Pretendard-Regular.otf");     // 알수없음 / null in the font list
  Touch(sys / "unknown.ttf");                // counted, not listed
  Touch(sys / "hidden-system.ttf");
  ASSERT_TRUE(plat::SetFileAttributesW(apptest::Win(sys / "hidden-system.ttf"), plat::FILE_ATTRIBUTE_SYSTEM));
  fs::create_directories(sys / "malgun.ttf.d");
  Touch(userFonts_ / "malgun.ttf");          // the same row again: left out with IsExist 1
  Touch(userFonts_ / "NanumGothic.ttf");

  settings_.IsExist = 1;
  EXPECT_TRUE(ScanFontFolders(Context(), L"C:\\Windows", L"C:\\Users", L"kim"));
  const ResultRowArray rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(run_.m_nFilesExamined, 5);  // 3 system files + 2 user files; folder and system file skipped

  std::vector<std::wstring> cells = plat::SplitW(rows[0], L"\t");
  ASSERT_EQ(cells.size(), 23u);
  EXPECT_EQ(cells[0], L"1");
  EXPECT_EQ(cells[1], L"9");
  EXPECT_EQ(cells[2], L"5001");
  EXPECT_EQ(cells[6], L"MALGUN.TTF");
  EXPECT_EQ(cells[7], L"MALGUN.TTF");
  EXPECT_EQ(cells[9], L"맑은 고딕");
  EXPECT_EQ(cells[11], L"C:\\Windows\\Fonts");
  EXPECT_EQ(cells[12].size(), 10u);  // last access date
  EXPECT_EQ(cells[13], L"-");
  EXPECT_EQ(cells[14], L"폰트");
  EXPECT_EQ(cells[15], L"0");
  EXPECT_EQ(cells[16], L"-");
  EXPECT_EQ(cells[17], L"0");
  EXPECT_EQ(cells[18], L"폰트");
  EXPECT_EQ(cells[19].size(), 10u);  // creation date
  EXPECT_EQ(cells[22], L"-");

  cells = plat::SplitW(rows[1], L"\t");
  EXPECT_EQ(cells[8], L"Pretendard Project");  // 알수없음 -> COMPANY
  EXPECT_EQ(cells[9], L"Pretendard");          // null -> PRODUCT
  cells = plat::SplitW(rows[2], L"\t");
  EXPECT_EQ(cells[6], L"NanumGothic.ttf");
  EXPECT_EQ(cells[11], L"C:\\Users\\kim\\AppData\\Local\\Microsoft\\Windows\\Fonts");
}

TEST_F(FontScanTest, WithoutIsExistDuplicatesStay) {
  Touch(machine_.windows() / "Fonts" / "malgun.ttf");
  Touch(userFonts_ / "malgun.ttf");
  settings_.IsExist = 0;
  EXPECT_TRUE(ScanFontFolders(Context(), L"C:\\Windows", L"C:\\Users", L"kim"));
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(FontScanTest, UnknownWindowsFolderScansNothing) {
  // A relative "\Fonts" would be a folder of the current drive: never scanned.
  fs::create_directories(machine_.drive() / "Fonts");
  Touch(machine_.drive() / "Fonts" / "malgun.ttf");
  Touch(userFonts_ / "malgun.ttf");
  EXPECT_FALSE(ScanFontFolders(Context(), L"", L"C:\\Users", L"kim"));
  EXPECT_EQ(Rows().size(), 0u);
  EXPECT_EQ(run_.m_nFilesExamined, 0);
}

TEST_F(FontScanTest, MissingSystemFolderSkipsTheUserFolder) {
  Touch(userFonts_ / "malgun.ttf");
  fs::remove_all(machine_.windows() / "Fonts");
  EXPECT_FALSE(ScanFontFolders(Context(), L"C:\\Windows", L"C:\\Users", L"kim"));
  EXPECT_EQ(Rows().size(), 0u);
  // An empty folder is listed all the same.
  fs::create_directories(machine_.windows() / "Fonts");
  EXPECT_TRUE(ScanFontFolders(Context(), L"C:\\Windows", L"C:\\Users", L"kim"));
  EXPECT_EQ(Rows().size(), 1u);
}

}  // namespace
