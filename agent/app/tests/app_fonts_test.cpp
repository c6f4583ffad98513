// The installed-font step over a fake Windows font folder and a user's font folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "agent/app/core/FontScan.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "platform/file.h"
#include "platform/fonts.h"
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

// Sets an environment variable (nullptr: removes it) for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
    else ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

TEST_F(FontScanTest, HostWithoutWindowsFolderScansItsFontFoldersAndTheUsers) {
  // The host's font folders as its fontconfig configuration names them (a folder
  // with a sub-folder, and one that does not exist), and the user's.
  const fs::path shared = machine_.drive() / "usr" / "share" / "fonts";
  const fs::path home = machine_.drive() / "home" / "kim";
  fs::create_directories(shared / "truetype" / "nanum");
  fs::create_directories(home / ".local" / "share" / "fonts");
  fs::create_directories(machine_.drive() / "fc-cache");
  // The older user folder as a second name of the newer one: listed once.
  fs::create_directory_symlink(home / ".local" / "share" / "fonts", home / ".fonts");
  Touch(shared / "truetype" / "nanum" / "NanumGothic.ttf");
  Touch(shared / "MALGUN.TTF");
  Touch(shared / "notes.txt");  // counted, not listed
  Touch(home / ".local" / "share" / "fonts" / "Pretendard-Regular.otf");
  const fs::path config = machine_.drive() / "fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << shared.string() << "</dir>\n<dir>"
                        << (machine_.drive() / "missing").string() << "</dir>\n<cachedir>"
                        << (machine_.drive() / "fc-cache").string() << "</cachedir>\n</fontconfig>\n";
  ScopedEnv fontconfig("FONTCONFIG_FILE", config.c_str());
  ScopedEnv homeVar("HOME", home.c_str());
  ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
  fs::remove_all(machine_.windows());

  settings_.IsExist = 1;
  EXPECT_TRUE(ScanFontFolders(Context(), L"C:\\Windows", L"C:\\Users", L"kim"));
  std::vector<std::pair<std::wstring, std::wstring>> found;  // file, folder
  for (const auto& row : Rows()) {
    const std::vector<std::wstring> cells = plat::SplitW(row, L"\t");
    ASSERT_EQ(cells.size(), 23u);
    EXPECT_EQ(cells[1], L"9");
    found.emplace_back(cells[6], cells[11]);
  }
  EXPECT_EQ(found, (std::vector<std::pair<std::wstring, std::wstring>>{
                       {L"MALGUN.TTF", L"C:\\usr\\share\\fonts"},
                       {L"NanumGothic.ttf", L"C:\\usr\\share\\fonts\\truetype\\nanum"},
                       {L"Pretendard-Regular.otf", L"C:\\home\\kim\\.local\\share\\fonts"}}));
  EXPECT_EQ(run_.m_nFilesExamined, 4);

  // The folder list itself: each existing folder once, the user's last.
  EXPECT_EQ(plat::GetFontFolders(),
            (std::vector<std::wstring>{L"C:\\usr\\share\\fonts", L"C:\\usr\\share\\fonts\\truetype",
                                       L"C:\\usr\\share\\fonts\\truetype\\nanum",
                                       L"C:\\home\\kim\\.local\\share\\fonts"}));
}

TEST_F(FontScanTest, WindowsVolumeKeepsItsOwnFontFolder) {
  // A configuration that would offer another folder is not asked while the Windows
  // folder is there.
  const fs::path other = machine_.drive() / "other-fonts";
  fs::create_directories(other);
  Touch(other / "malgun.ttf");
  const fs::path config = machine_.drive() / "fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << other.string() << "</dir></fontconfig>\n";
  ScopedEnv fontconfig("FONTCONFIG_FILE", config.c_str());
  EXPECT_TRUE(ScanFontFolders(Context(), L"C:\\Windows", L"C:\\Users", L"kim"));
  EXPECT_EQ(Rows().size(), 0u);
}

}  // namespace
