// The collector's registry strings and version-resource helpers, over the platform's
// registry store and PE version reader.
#include <gtest/gtest.h>

#include "collector/data/CollectorUtil.h"
#include "data_test_support.h"
#include "platform/registry.h"
#include "tools/pewriter/PeWriter.h"

namespace {

// ---- registry ----

class UserRegistry : public ::testing::Test {
 protected:
  // Each test gets an empty user store in its own temp folder with kKey already made. The key has
  // to exist first, since RegSetUserString fails on a key that is not there.
  void SetUp() override {
    plat::Registry::SetUserStoreFolder(datatest::Win(dir.path()));
    plat::Registry::Clear();
    plat::RegKey key;
    ASSERT_EQ(plat::RegKey::Create(plat::Hive::CurrentUser, kKey, plat::KEY_ALL_ACCESS, key), 0u);
  }
  void TearDown() override { plat::Registry::Clear(); }
  // Stores the text's UTF-16 units as they are, with no terminator added.
  void Raw(const std::wstring& name, const std::wstring& text) {
    plat::RegKey key;
    ASSERT_EQ(plat::RegKey::Open(plat::Hive::CurrentUser, kKey, plat::KEY_ALL_ACCESS, key), 0u);
    // The size passed on is in bytes, two for each UTF-16 unit here: 255 letters become 510. It is
    // taken from the converted data, so a terminator is stored just where the caller puts one into
    // the text.
    std::string data = plat::ToUtf16LE(text);
    ASSERT_EQ(key.SetValue(name, plat::REG_SZ, data.data(), static_cast<std::uint32_t>(data.size())), 0u);
  }

  static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Internet Explorer\\PageSetup";
  kextest::TempDir dir;
};

TEST_F(UserRegistry, StringsRoundTripOnExistingKeysOnly) {
  ASSERT_TRUE(RegSetUserString(kKey, L"header", L"&w&b페이지 &p / &P", plat::REG_SZ));
  std::wstring out = L"unchanged";
  ASSERT_TRUE(RegGetUserString(kKey, L"header", out));
  EXPECT_EQ(out, L"&w&b페이지 &p / &P");
  // The marker text shows that a failed read leaves the caller's string as it was, for a missing
  // value as well as for a missing key.
  out = L"unchanged";
  EXPECT_FALSE(RegGetUserString(kKey, L"missing", out));
  EXPECT_FALSE(RegGetUserString(L"Software\\Nowhere", L"header", out));
  EXPECT_EQ(out, L"unchanged");
  EXPECT_FALSE(RegSetUserString(L"Software\\Nowhere", L"header", L"x", plat::REG_SZ));
  plat::RegKey probe;
  // The failed write must not have created the key on its way, so opening it still has to fail.
  EXPECT_NE(plat::RegKey::Open(plat::Hive::CurrentUser, L"Software\\Nowhere", plat::KEY_READ, probe), 0u);
  // Texts are cut to 254 characters.
  ASSERT_TRUE(RegSetUserString(kKey, L"footer", std::wstring(300, L'f'), plat::REG_SZ));
  ASSERT_TRUE(RegGetUserString(kKey, L"footer", out));
  EXPECT_EQ(out, std::wstring(254, L'f'));
}

// Walks the stored size across the edge of a 255-unit buffer. 254 units leave room for a
// terminator, 255 fill it, and 256 (512 bytes) are refused without touching the output. A stored
// terminator takes up a unit but is not part of the text returned.
TEST_F(UserRegistry, AValueThatFillsTheBufferIsReadWithoutOverrun) {
  std::wstring out;
  Raw(L"v254", std::wstring(254, L'a'));
  ASSERT_TRUE(RegGetUserString(kKey, L"v254", out));
  EXPECT_EQ(out, std::wstring(254, L'a'));
  Raw(L"v255", std::wstring(255, L'b'));  // 510 bytes, no terminator: the whole buffer
  ASSERT_TRUE(RegGetUserString(kKey, L"v255", out));
  EXPECT_EQ(out, std::wstring(255, L'b'));
  Raw(L"v254nul", std::wstring(254, L'c') + L'\0');
  ASSERT_TRUE(RegGetUserString(kKey, L"v254nul", out));
  EXPECT_EQ(out, std::wstring(254, L'c'));
  out = L"unchanged";
  Raw(L"v256", std::wstring(256, L'd'));
  EXPECT_FALSE(RegGetUserString(kKey, L"v256", out));
  EXPECT_EQ(out, L"unchanged");
}

// ---- version resources ----

class VersionFiles : public ::testing::Test {
 protected:
  std::wstring Write(const std::string& name, const pewriter::PeVersionSpec& spec) {
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(pewriter::WritePeFile((dir / name).string(), spec));
    return datatest::Win(dir / name);
  }
  kextest::TempDir dir;
};

TEST_F(VersionFiles, FixedVersionText) {
  pewriter::PeVersionSpec spec = pewriter::MakeSpec(L"X", L"Y", L"9.9", L"y.exe");
  const std::uint16_t version[4] = {5, 2, 0, 11};
  std::copy(version, version + 4, spec.fileVersion);
  EXPECT_EQ(GetFileVersionString(Write("a.exe", spec)), L"5.2.0.11");
  // The four numbers are still set in the spec, but with the fixed block left out the result is
  // empty text, the same as for a file that is no program or does not exist.
  spec.withFixed = false;
  EXPECT_EQ(GetFileVersionString(Write("nofixed.exe", spec)), L"");
  kextest::WriteFileText(dir / "plain.txt", "not a program");
  EXPECT_EQ(GetFileVersionString(datatest::Win(dir / "plain.txt")), L"");
  EXPECT_EQ(GetFileVersionString(datatest::Win(dir / "missing.exe")), L"");
}

TEST_F(VersionFiles, StringsUnderTheTranslationOrTheFallback) {
  pewriter::PeVersionSpec spec;
  // Each value packs the language in its high word and the code page in its low word; a string
  // table is named by the same eight hex digits. The two table names below differ in letter case,
  // and values are found in both.
  spec.translations = {0x041204B0, 0x040904E4};  // Korean, Unicode first
  spec.tables = {{L"041204b0",
                  {{L"CompanyName", L"A\tB\r\nC\nD\rE"}, {L"ProductName", L"제품"}, {L"OriginalFilename", L""}}},
                 {L"040904E4", {{L"FileDescription", L"fallback"}, {L"ProductName", L"english"}}}};
  CFileVersion v;
  ASSERT_TRUE(v.Open(Write("b.exe", spec)));
  EXPECT_EQ(v.m_dwTranslation, 0x041204B0u);
  // A tab, a CR LF pair and a lone LF each turn into one space, while a lone CR stays.
  EXPECT_EQ(v.QueryValue(L"CompanyName"), L"A B C D\rE");
  EXPECT_EQ(v.QueryValue(L"ProductName"), L"제품");
  // The first table lacks this name, so the value comes from 040904E4. ProductName is in both, and
  // there the first translation's table wins.
  EXPECT_EQ(v.QueryValue(L"FileDescription"), L"fallback");
  // An empty value reads as "-", just like one that is in neither table.
  EXPECT_EQ(v.QueryValue(L"OriginalFilename"), L"-");
  EXPECT_EQ(v.QueryValue(L"LegalCopyright"), L"-");

  pewriter::PeVersionSpec none;
  none.tables = {{L"040904E4", {{L"CompanyName", L"X"}}}};
  CFileVersion noTranslation;
  // A string table without a translation list is not enough: Open fails, the translation stays 0
  // and even the CompanyName that is in the file reads as "-".
  EXPECT_FALSE(noTranslation.Open(Write("c.exe", none)));
  EXPECT_EQ(noTranslation.m_dwTranslation, 0u);
  EXPECT_EQ(noTranslation.QueryValue(L"CompanyName"), L"-");
  CFileVersion notPe;
  kextest::WriteFileText(dir / "plain.txt", "MZ but nothing else");
  EXPECT_FALSE(notPe.Open(datatest::Win(dir / "plain.txt")));
}

}  // namespace
