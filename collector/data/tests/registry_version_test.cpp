// The collector's registry strings and version-resource helpers, over the platform's
// registry store and PE version reader (built once those exist).
#include <gtest/gtest.h>

#if KEX_HAVE_REGISTRY_AND_VERSION

#include "collector/data/CollectorUtil.h"
#include "data_test_support.h"
#include "platform/registry.h"

namespace {

// ---- registry ----

class UserRegistry : public ::testing::Test {
 protected:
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
  out = L"unchanged";
  EXPECT_FALSE(RegGetUserString(kKey, L"missing", out));
  EXPECT_FALSE(RegGetUserString(L"Software\\Nowhere", L"header", out));
  EXPECT_EQ(out, L"unchanged");
  EXPECT_FALSE(RegSetUserString(L"Software\\Nowhere", L"header", L"x", plat::REG_SZ));
  plat::RegKey probe;
  EXPECT_NE(plat::RegKey::Open(plat::Hive::CurrentUser, L"Software\\Nowhere", plat::KEY_READ, probe), 0u);
  // Texts are cut to 254 characters.
  ASSERT_TRUE(RegSetUserString(kKey, L"footer", std::wstring(300, L'f'), plat::REG_SZ));
  ASSERT_TRUE(RegGetUserString(kKey, L"footer", out));
  EXPECT_EQ(out, std::wstring(254, L'f'));
}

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

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Align4(Bytes& b) {
  while (b.size() % 4) b.push_back(0);
}
void AppendUtf16z(Bytes& b, const std::wstring& s) {
  std::string u = plat::ToUtf16LE(s);
  b.insert(b.end(), u.begin(), u.end());
  b.push_back(0);
  b.push_back(0);
}

// One node of a version resource: header, key, value, children, each 32-bit aligned.
Bytes Node(const std::wstring& key, const Bytes& value, std::uint16_t valueLength, std::uint16_t type,
           const std::vector<Bytes>& children = {}) {
  Bytes b(6, 0);
  AppendUtf16z(b, key);
  Align4(b);
  b.insert(b.end(), value.begin(), value.end());
  for (const auto& c : children) {
    Align4(b);
    b.insert(b.end(), c.begin(), c.end());
  }
  Put16(b, 0, static_cast<std::uint16_t>(b.size()));
  Put16(b, 2, valueLength);
  Put16(b, 4, type);
  return b;
}

Bytes StringNode(const std::wstring& key, const std::wstring& value) {
  Bytes v;
  AppendUtf16z(v, value);
  return Node(key, v, static_cast<std::uint16_t>(plat::Utf16Length(value) + 1), 1);
}

struct VersionSpec {
  std::uint16_t version[4] = {1, 2, 3, 4};
  std::vector<std::uint32_t> translations;  // language | code page << 16, as stored
  std::vector<std::pair<std::wstring, std::vector<std::pair<std::wstring, std::wstring>>>> tables;
};

Bytes VersionResource(const VersionSpec& spec) {
  Bytes fixed(52, 0);
  Put32(fixed, 0, 0xFEEF04BD);
  Put32(fixed, 4, 0x00010000);
  Put32(fixed, 8, (std::uint32_t(spec.version[0]) << 16) | spec.version[1]);
  Put32(fixed, 12, (std::uint32_t(spec.version[2]) << 16) | spec.version[3]);
  Put32(fixed, 16, (std::uint32_t(spec.version[0]) << 16) | spec.version[1]);
  Put32(fixed, 20, (std::uint32_t(spec.version[2]) << 16) | spec.version[3]);
  Put32(fixed, 32, 0x40004);  // VOS_NT_WINDOWS32
  Put32(fixed, 36, 1);        // VFT_APP
  std::vector<Bytes> tables;
  for (const auto& [block, values] : spec.tables) {
    std::vector<Bytes> strings;
    for (const auto& [k, v] : values) strings.push_back(StringNode(k, v));
    tables.push_back(Node(block, {}, 0, 1, strings));
  }
  std::vector<Bytes> children = {Node(L"StringFileInfo", {}, 0, 1, tables)};
  if (!spec.translations.empty()) {
    Bytes t(4 * spec.translations.size(), 0);
    for (std::size_t i = 0; i < spec.translations.size(); ++i) Put32(t, 4 * i, spec.translations[i]);
    children.push_back(Node(L"VarFileInfo", {}, 0, 1, {Node(L"Translation", t, static_cast<std::uint16_t>(t.size()), 0)}));
  }
  return Node(L"VS_VERSION_INFO", fixed, 52, 0, children);
}

// A minimal PE32+ image whose only section is .rsrc holding the version resource.
Bytes PeFile(const Bytes& version) {
  const std::uint32_t rsrcRva = 0x1000, rsrcFile = 0x200;
  Bytes rsrc(0x48, 0);
  auto dir = [&](std::size_t at, std::uint32_t id, std::uint32_t target) {
    Put16(rsrc, at + 14, 1);  // one id entry
    Put32(rsrc, at + 16, id);
    Put32(rsrc, at + 20, target);
  };
  dir(0x00, 16, 0x80000000u | 0x18);  // RT_VERSION
  dir(0x18, 1, 0x80000000u | 0x30);
  dir(0x30, 0x0409, 0x48);  // language -> data entry
  rsrc.resize(0x58, 0);
  Put32(rsrc, 0x48, rsrcRva + 0x58);
  Put32(rsrc, 0x4C, static_cast<std::uint32_t>(version.size()));
  rsrc.insert(rsrc.end(), version.begin(), version.end());
  std::uint32_t rawSize = (static_cast<std::uint32_t>(rsrc.size()) + 0x1FF) & ~0x1FFu;
  rsrc.resize(rawSize, 0);

  Bytes pe(rsrcFile, 0);
  pe[0] = 'M';
  pe[1] = 'Z';
  Put32(pe, 0x3C, 0x40);
  pe[0x40] = 'P';
  pe[0x41] = 'E';
  std::size_t coff = 0x44;
  Put16(pe, coff, 0x8664);
  Put16(pe, coff + 2, 1);
  Put16(pe, coff + 16, 240);
  Put16(pe, coff + 18, 0x0022);
  std::size_t opt = coff + 20;
  Put16(pe, opt, 0x20B);
  Put32(pe, opt + 24, 0x00400000);
  Put32(pe, opt + 32, 0x1000);
  Put32(pe, opt + 36, 0x200);
  Put32(pe, opt + 56, rsrcRva + ((rawSize + 0xFFF) & ~0xFFFu));
  Put32(pe, opt + 60, rsrcFile);
  Put16(pe, opt + 68, 2);
  Put32(pe, opt + 108, 16);
  Put32(pe, opt + 112 + 2 * 8, rsrcRva);
  Put32(pe, opt + 112 + 2 * 8 + 4, static_cast<std::uint32_t>(rsrc.size()));
  std::size_t sec = opt + 240;
  const char name[8] = ".rsrc";
  std::copy(name, name + 8, pe.begin() + static_cast<long>(sec));
  Put32(pe, sec + 8, rawSize);
  Put32(pe, sec + 12, rsrcRva);
  Put32(pe, sec + 16, rawSize);
  Put32(pe, sec + 20, rsrcFile);
  Put32(pe, sec + 36, 0x40000040);
  pe.insert(pe.end(), rsrc.begin(), rsrc.end());
  return pe;
}

class VersionFiles : public ::testing::Test {
 protected:
  std::wstring Write(const std::string& name, const VersionSpec& spec) {
    kextest::WriteFileBytes(dir / name, PeFile(VersionResource(spec)));
    return datatest::Win(dir / name);
  }
  kextest::TempDir dir;
};

TEST_F(VersionFiles, FixedVersionText) {
  VersionSpec spec;
  spec.version[0] = 5;
  spec.version[1] = 2;
  spec.version[2] = 0;
  spec.version[3] = 11;
  spec.translations = {0x04B00412};
  spec.tables = {{L"041204b0", {{L"CompanyName", L"X"}}}};
  EXPECT_EQ(GetFileVersionString(Write("a.exe", spec)), L"5.2.0.11");
  kextest::WriteFileText(dir / "plain.txt", "not a program");
  EXPECT_EQ(GetFileVersionString(datatest::Win(dir / "plain.txt")), L"");
  EXPECT_EQ(GetFileVersionString(datatest::Win(dir / "missing.exe")), L"");
}

TEST_F(VersionFiles, StringsUnderTheTranslationOrTheFallback) {
  VersionSpec spec;
  spec.translations = {0x04B00412};  // Korean, Unicode
  spec.tables = {{L"041204b0",
                  {{L"CompanyName", L"A\tB\r\nC\nD\rE"}, {L"ProductName", L"제품"}, {L"OriginalFilename", L""}}},
                 {L"040904E4", {{L"FileDescription", L"fallback"}, {L"ProductName", L"english"}}}};
  CFileVersion v;
  ASSERT_TRUE(v.Open(Write("b.exe", spec)));
  EXPECT_EQ(v.m_dwTranslation, 0x041204B0u);
  EXPECT_EQ(v.QueryValue(L"CompanyName"), L"A B C D\rE");
  EXPECT_EQ(v.QueryValue(L"ProductName"), L"제품");
  EXPECT_EQ(v.QueryValue(L"FileDescription"), L"fallback");
  EXPECT_EQ(v.QueryValue(L"OriginalFilename"), L"-");
  EXPECT_EQ(v.QueryValue(L"LegalCopyright"), L"-");

  VersionSpec none;
  none.tables = {{L"040904E4", {{L"CompanyName", L"X"}}}};
  CFileVersion noTranslation;
  EXPECT_FALSE(noTranslation.Open(Write("c.exe", none)));
  EXPECT_EQ(noTranslation.m_dwTranslation, 0u);
  EXPECT_EQ(noTranslation.QueryValue(L"CompanyName"), L"-");
  CFileVersion notPe;
  kextest::WriteFileText(dir / "plain.txt", "MZ but nothing else");
  EXPECT_FALSE(notPe.Open(datatest::Win(dir / "plain.txt")));
}

}  // namespace

#endif
