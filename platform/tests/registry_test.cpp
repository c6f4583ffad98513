/*
 * Exercises a registry held in memory that answers in the manner of the Windows one. Text in the
 * .reg format fills it through the import functions, and RegKey handles open, read, enumerate and
 * change it, with 0 as the code for success. The current-user hive is also written to user.reg in
 * the store folder when it changes and is read back after Clear, while machine keys come from
 * imports and from the files named in KEX_REGISTRY_FILES. The store is shared by the process, so
 * the fixture points it at a temporary folder and clears it around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/file.h"
#include "platform/registry.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

using namespace plat;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

// Puts the bytes FF FE, the UTF-16LE byte-order mark, in front, by which an importer can tell the
// encoding.
std::vector<std::uint8_t> Utf16Bom(const std::wstring& text) { return Bytes("\xFF\xFE" + ToUtf16LE(text)); }

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("KEX_REGISTRY_FILES");
    // The folder is set before Clear, so that what is loaded next comes from the temporary folder
    // and not from a real user's file. The variable is removed first for a like reason: no outside
    // machine file may add keys.
    Registry::SetUserStoreFolder((tmp_.path() / "user").wstring());
    Registry::Clear();
  }
  void TearDown() override {
    Registry::SetUserStoreFolder(L"");
    Registry::Clear();
  }

  // Failures are recorded but do not stop the test, so for a missing value the caller goes on with
  // a default RegValue. view takes one of the KEY_WOW64 flags and is merged into the access mask.
  static RegValue Get(Hive h, const std::wstring& key, const std::wstring& name, std::uint32_t view = 0) {
    RegKey k;
    RegValue v;
    EXPECT_EQ(RegKey::Open(h, key, KEY_READ | view, k), 0u) << ToUtf8(key);
    EXPECT_EQ(k.GetValue(name, v), 0u) << ToUtf8(name);
    return v;
  }

  // Asks for index 0, 1, 2 and so on until a call fails. A key that cannot be opened and a key
  // without children both give an empty list, so a test that must tell them apart has to open the
  // key itself.
  static std::vector<std::wstring> SubKeys(Hive h, const std::wstring& key, std::uint32_t view = 0) {
    RegKey k;
    std::vector<std::wstring> names;
    if (RegKey::Open(h, key, KEY_READ | view, k) != 0) return names;
    std::wstring name;
    for (std::uint32_t i = 0; k.EnumKey(i, name) == 0; ++i) names.push_back(name);
    return names;
  }

  kextest::TempDir tmp_;
};

// Every value form of a version 5 export, in the UTF-16LE that regedit writes.
TEST_F(RegistryTest, ImportsVersion5ExportWithEveryValueForm) {
  // The order of the lines matters: Removed\Child is created and then deleted through its parent,
  // and Gone is set and then deleted by the "=-" form.
  std::wstring text =
      L"Windows Registry Editor Version 5.00\r\n"
      L"\r\n"
      L"; a comment line\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kex\\Test]\r\n"
      L"@=\"default text\"\r\n"
      L"\"Path\"=\"C:\\\\Program Files\\\\Kex \\\"quoted\\\"\"\r\n"
      L"\"회사\"=\"한글 값\"\r\n"
      L"\"Count\"=dword:0000002a\r\n"
      L"\"Bin\"=hex:01,02,ff\r\n"
      L"\"Exp\"=hex(2):25,00,50,00,25,00,00,00\r\n"
      L"\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
      L"\"Wrapped\"=hex:00,01,02,03,\\\r\n"
      L"  04,05,\\\r\n"
      L"  06\r\n"
      L"\"Big\"=hex(b):08,07,06,05,04,03,02,01\r\n"
      L"\"Empty\"=hex:\r\n"
      L"\"Gone\"=\"soon\"\r\n"
      L"\"Gone\"=-\r\n"
      L"\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kex\\Removed\\Child]\r\n"
      L"\"x\"=dword:1\r\n"
      L"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Kex\\Removed]\r\n";
  auto bytes = Utf16Bom(text);
  ASSERT_TRUE(Registry::ImportBytes(bytes.data(), bytes.size()));

  // Names are matched ignoring case, so PATH finds Path. dword:0000002a is stored low byte first,
  // as 2a 00 00 00. Exp is four UTF-16 units: %, P, % and the terminator. Multi needs its length
  // of 10 spelled out, or the string would end at its first zero byte.
  struct Case {
    const wchar_t* name;
    RegType type;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {L"", REG_SZ, RegDataFromString(L"default text")},
      {L"PATH", REG_SZ, RegDataFromString(L"C:\\Program Files\\Kex \"quoted\"")},
      {L"회사", REG_SZ, RegDataFromString(L"한글 값")},
      {L"Count", REG_DWORD, {0x2a, 0, 0, 0}},
      {L"Bin", REG_BINARY, {1, 2, 0xff}},
      {L"Exp", REG_EXPAND_SZ, RegDataFromString(L"%P%")},
      {L"Multi", REG_MULTI_SZ, Bytes(std::string("a\0\0\0b\0\0\0\0\0", 10))},
      {L"Wrapped", REG_BINARY, {0, 1, 2, 3, 4, 5, 6}},
      {L"Big", REG_QWORD, {8, 7, 6, 5, 4, 3, 2, 1}},
      {L"Empty", REG_BINARY, {}},
  };
  for (const auto& c : cases) {
    RegValue v = Get(Hive::LocalMachine, L"software\\kex\\TEST", c.name);
    EXPECT_EQ(v.type, c.type) << ToUtf8(c.name);
    EXPECT_EQ(v.data, c.data) << ToUtf8(c.name);
  }
  RegKey k;
  ASSERT_EQ(RegKey::Open(Hive::LocalMachine, L"SOFTWARE\\Kex\\Test", KEY_READ, k), 0u);
  EXPECT_EQ(k.QueryValue(L"Gone", nullptr, nullptr, nullptr), kErrorFileNotFound);
  EXPECT_EQ(RegKey::Open(Hive::LocalMachine, L"SOFTWARE\\Kex\\Removed", KEY_READ, k), kErrorFileNotFound);
  EXPECT_EQ(SubKeys(Hive::LocalMachine, L"SOFTWARE\\Kex"), std::vector<std::wstring>{L"Test"});
}

// REGEDIT4 files are code page 949 text; their string types hold 949 bytes, which the
// store keeps as UTF-16. UTF-8 version 5 files work too.
TEST_F(RegistryTest, ImportsRegedit4InCp949AndVersion5InUtf8) {
  // The byte pair c7 d1 is one Korean character in code page 949. Inside hex(2) and hex(7) it has
  // to be converted, so 25,77,69,6e,25,5c,c7,d1,00 becomes %win%\한, while under plain hex it stays
  // as two raw bytes.
  std::string v4 = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\" + ToCp949(L"한글키") +
                   "]\r\n\"" + ToCp949(L"이름") + "\"=\"" + ToCp949(L"값") +
                   "\"\r\n\"Exp\"=hex(2):25,77,69,6e,25,5c,c7,d1,00\r\n"
                   "\"Multi\"=hex(7):61,00,c7,d1,00,00\r\n\"Bin\"=hex:c7,d1\r\n";
  ASSERT_TRUE(Registry::ImportBytes(reinterpret_cast<const std::uint8_t*>(v4.data()), v4.size()));
  EXPECT_EQ(Get(Hive::LocalMachine, L"SOFTWARE\\한글키", L"이름").data, RegDataFromString(L"값"));
  EXPECT_EQ(Get(Hive::LocalMachine, L"SOFTWARE\\한글키", L"Exp").data, RegDataFromString(L"%win%\\한"));
  // Two one-character strings with their terminators plus the closing one: 2 + 2 + 2 + 4 = 10
  // bytes, made from 6 bytes in the file.
  std::string multi = ToUtf16LE(L"a") + std::string(2, '\0') + ToUtf16LE(L"한") + std::string(4, '\0');
  EXPECT_EQ(Get(Hive::LocalMachine, L"SOFTWARE\\한글키", L"Multi").data, Bytes(multi));
  EXPECT_EQ(Get(Hive::LocalMachine, L"SOFTWARE\\한글키", L"Bin").data, Bytes("\xc7\xd1"));

  std::string v5 = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n[HKLM\\SOFTWARE\\U8]\n\"k\"=\"" +
                   ToUtf8(L"가나") + "\"\n";
  ASSERT_TRUE(Registry::ImportBytes(reinterpret_cast<const std::uint8_t*>(v5.data()), v5.size()));
  EXPECT_EQ(RegStringFromData(Get(Hive::LocalMachine, L"SOFTWARE\\U8", L"k").data), L"가나");
}

// Exports as the registry editor writes them: a string value with line breaks goes on
// over the following lines with its breaks as they are; files with the byte-order
// mark twice or without one.
TEST_F(RegistryTest, ImportsMultiLineStringsOfRealExports) {
  const std::wstring uninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  const struct {
    const char* file;
    std::wstring key, name, text;
  } cases[] = {
      {"multiline-comments.reg", uninstall + L"{5F1E2C3A-0001}", L"Comments",
       L"Первая строка\r\nВторая строка \"в кавычках\"\r\n[не ключ]\r\n"},
      {"multiline-comments.reg", uninstall + L"{5F1E2C3A-0001}", L"DisplayName", L"Программа учёта 7"},
      {"multiline-comments.reg", uninstall + L"{5F1E2C3A-0001}", L"Publisher", L"ООО \"Ромашка\""},
      {"multiline-comments.reg", uninstall + L"{5F1E2C3A-0001}", L"Notes", L"line feed only\nsecond"},
      {"multiline-comments.reg", uninstall + L"{5F1E2C3A-0001}", L"DisplayVersion", L"7.2.1"},
      {"multiline-comments.reg", L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"ProcessorNameString",
       L"Intel(R) Core(TM) i5-8500 CPU @ 3.00GHz"},
      {"doubled-bom.reg", uninstall + L"DoubledMark", L"DisplayName", L"Doubled mark"},
      {"doubled-bom.reg", uninstall + L"DoubledMark", L"Comments", L"one\r\ntwo"},
      {"no-bom.reg", uninstall + L"NoMark", L"DisplayName", L"Без метки"},
      {"no-bom.reg", uninstall + L"NoMark", L"Comments", L"a\r\n\r\nb"},
  };
  for (const char* file : {"multiline-comments.reg", "doubled-bom.reg", "no-bom.reg"})
    ASSERT_TRUE(Registry::ImportFile(FromUtf8((kextest::SourceDir() / "platform/tests/data" / file).string()))) << file;
  // The first text holds a line that looks like a key header, and quotation marks of its own; both
  // have to stay part of the value.
  for (const auto& c : cases) {
    const RegValue v = Get(Hive::LocalMachine, c.key, c.name);
    EXPECT_EQ(v.type, REG_SZ) << c.file << " " << ToUtf8(c.name);
    EXPECT_EQ(RegStringFromData(v.data), c.text) << c.file << " " << ToUtf8(c.name);
  }
  // Nothing of the multi-line text was read as a key or a value of its own.
  EXPECT_EQ(SubKeys(Hive::LocalMachine, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"),
            (std::vector<std::wstring>{L"DoubledMark", L"NoMark", L"{5F1E2C3A-0001}"}));
  RegKey k;
  std::uint32_t values = 0;
  ASSERT_EQ(RegKey::Open(Hive::LocalMachine, uninstall + L"{5F1E2C3A-0001}", KEY_READ, k), 0u);
  ASSERT_EQ(k.QueryInfo(nullptr, nullptr, &values), 0u);
  // The five are those listed for this key in the table above; a line of text taken for a value
  // would raise the number.
  EXPECT_EQ(values, 5u);
}

// A text without a header line is refused as a whole, while in a text with one a bad line is
// dropped and the import still returns true.
TEST_F(RegistryTest, RefusesBadLinesOneByOne) {
  EXPECT_FALSE(Registry::ImportText(L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\r\n\"a\"=\"b\"\r\n"));
  EXPECT_FALSE(Registry::ImportText(L""));
  // 600 levels are more than the store accepts in one key path.
  std::wstring deep = L"[HKEY_LOCAL_MACHINE";
  for (int i = 0; i < 600; ++i) deep += L"\\d";
  // Each refused key header is followed by a value, which has to be dropped with it. Under Good,
  // nine hex digits are too many for a dword, zz is no hex byte and junk follows a closed string,
  // yet none of this may keep the two valid lines at the end from being read.
  std::wstring text = L"Windows Registry Editor Version 5.00\r\n"
                      L"\"before\"=\"no key yet\"\r\n"
                      L"[HKEY_NOWHERE\\SOFTWARE\\X]\r\n"
                      L"\"in\"=\"unknown hive\"\r\n"
                      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\" + std::wstring(256, L'k') + L"]\r\n"
                      L"\"in\"=\"name too long\"\r\n" +
                      deep + L"]\r\n"
                      L"\"in\"=\"too deep\"\r\n"
                      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Good]\r\n"
                      L"\"dw\"=dword:123456789\r\n"
                      L"\"open\"=\"no closing quote\r\n"
                      L"\"hex\"=hex:01,zz\r\n"
                      L"\"type\"=hex(123456789):00\r\n"
                      L"\"trail\"=\"x\" junk\r\n"
                      L"noquote=\"x\"\r\n"
                      L"\"ok\"=dword:00000001\r\n"
                      L"\"alsoOk\"=\"yes\"\r\n";
  ASSERT_TRUE(Registry::ImportText(text));
  // The key with the 256-character name was not created, not even with its name cut short.
  EXPECT_EQ(SubKeys(Hive::LocalMachine, L"SOFTWARE"), std::vector<std::wstring>{L"Good"});
  RegKey k;
  ASSERT_EQ(RegKey::Open(Hive::LocalMachine, L"SOFTWARE\\Good", KEY_READ, k), 0u);
  std::vector<std::wstring> names;
  std::wstring name;
  for (std::uint32_t i = 0; k.EnumValue(i, name) == 0; ++i) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"ok", L"alsoOk"}));
}

TEST_F(RegistryTest, ThirtyTwoBitViewIsWow6432Node) {
  ASSERT_TRUE(Registry::ImportText(
      L"Windows Registry Editor Version 5.00\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App64]\r\n"
      L"\"DisplayName\"=\"Sixty-four\"\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App32]\r\n"
      L"\"DisplayName\"=\"Thirty-two\"\r\n"));
  const std::wstring un = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  EXPECT_EQ(SubKeys(Hive::LocalMachine, un), std::vector<std::wstring>{L"App64"});
  // Without a view flag the 64-bit view applies, so this call and the one before agree.
  EXPECT_EQ(SubKeys(Hive::LocalMachine, un, KEY_WOW64_64KEY), std::vector<std::wstring>{L"App64"});
  EXPECT_EQ(SubKeys(Hive::LocalMachine, un, KEY_WOW64_32KEY), std::vector<std::wstring>{L"App32"});
  // An explicit WOW6432Node path is not redirected twice; other hives are never.
  EXPECT_EQ(SubKeys(Hive::LocalMachine, L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                    KEY_WOW64_32KEY),
            std::vector<std::wstring>{L"App32"});

  // Relative to an open key the view of the new open decides.
  RegKey hklm, soft, un32;
  ASSERT_EQ(RegKey::Open(Hive::LocalMachine, L"", KEY_READ, hklm), 0u);
  ASSERT_EQ(RegKey::Open(hklm, L"Software", KEY_READ, soft), 0u);
  // soft was opened without a view flag, yet the 32-bit flag of this call redirects the path into
  // WOW6432Node; in the plain branch there is no App32.
  ASSERT_EQ(RegKey::Open(soft, L"Microsoft\\Windows\\CurrentVersion\\Uninstall\\App32", KEY_READ | KEY_WOW64_32KEY,
                         un32),
            0u);
  RegValue v;
  ASSERT_EQ(un32.GetValue(L"DisplayName", v), 0u);
  EXPECT_EQ(RegStringFromData(v.data), L"Thirty-two");

  RegKey created;
  // Creating is redirected too: Tool ends up under WOW6432Node and the plain path stays without
  // it.
  ASSERT_EQ(RegKey::Create(Hive::LocalMachine, L"SOFTWARE\\Vendor\\Tool", KEY_ALL_ACCESS | KEY_WOW64_32KEY, created),
            0u);
  EXPECT_EQ(SubKeys(Hive::LocalMachine, L"SOFTWARE\\WOW6432Node\\Vendor"), std::vector<std::wstring>{L"Tool"});
  EXPECT_TRUE(SubKeys(Hive::LocalMachine, L"SOFTWARE\\Vendor").empty());
  // The two view flags contradict each other, so asking for both is an error and not a choice of
  // one.
  EXPECT_EQ(RegKey::Open(Hive::LocalMachine, L"SOFTWARE", KEY_READ | KEY_WOW64_32KEY | KEY_WOW64_64KEY, created),
            kErrorInvalidParameter);
}

TEST_F(RegistryTest, EnumerationOrderAndErrorCodes) {
  // Alpha is named twice with different case. That is one key: it keeps its first spelling and
  // gains the child x from the second.
  ASSERT_TRUE(Registry::ImportText(L"Windows Registry Editor Version 5.00\r\n"
                                   L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\AutoCAD\\beta]\r\n"
                                   L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\AutoCAD\\R24.1]\r\n"
                                   L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\AutoCAD\\_under]\r\n"
                                   L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\AutoCAD\\Alpha]\r\n"
                                   L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\AutoCAD\\R100.0]\r\n"
                                   L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\AutoCAD\\ALPHA\\x]\r\n"
                                   L"\"z\"=dword:1\r\n\"a\"=dword:2\r\n\"M\"=dword:3\r\n"));
  // Sorted ignoring A-Z case, by UTF-16 units of the upper-cased names ('_' after 'Z').
  EXPECT_EQ(SubKeys(Hive::LocalMachine, L"software\\autodesk\\autocad"),
            (std::vector<std::wstring>{L"Alpha", L"beta", L"R100.0", L"R24.1", L"_under"}));

  RegKey k;
  ASSERT_EQ(RegKey::Open(Hive::LocalMachine, L"SOFTWARE\\Autodesk\\AutoCAD", KEY_READ, k), 0u);
  // R100.0 and _under are the longest names with six characters, and values starts at 9 so that
  // the 0 is seen to be written.
  std::uint32_t subKeys = 0, longest = 0, values = 9;
  ASSERT_EQ(k.QueryInfo(&subKeys, &longest, &values), 0u);
  EXPECT_EQ(subKeys, 5u);
  EXPECT_EQ(longest, 6u);
  EXPECT_EQ(values, 0u);
  std::wstring name = L"junk";
  EXPECT_EQ(k.EnumKey(5, name), kErrorNoMoreItems);
  EXPECT_EQ(k.EnumKey(2, name, 6), kErrorMoreData);  // "R100.0" needs 7 units with its terminator
  EXPECT_TRUE(name.empty());
  EXPECT_EQ(k.EnumKey(2, name, 7), 0u);
  EXPECT_EQ(name, L"R100.0");

  // Values enumerate in the order they were made.
  RegKey x;
  ASSERT_EQ(RegKey::Open(k, L"alpha\\X", KEY_READ, x), 0u);
  std::vector<std::wstring> names;
  for (std::uint32_t i = 0; x.EnumValue(i, name) == 0; ++i) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"z", L"a", L"M"}));

  // RegQueryValueEx sizes.
  RegType type = REG_NONE;
  std::uint32_t size = 0;
  EXPECT_EQ(x.QueryValue(L"A", &type, nullptr, &size), 0u);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(size, 4u);
  std::uint8_t buf[4] = {};
  // Three bytes are too few for a dword. The call writes the needed 4 into size, which is why the
  // next call succeeds with the same variable.
  size = 3;
  EXPECT_EQ(x.QueryValue(L"a", &type, buf, &size), kErrorMoreData);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(x.QueryValue(L"a", &type, buf, &size), 0u);
  EXPECT_EQ(buf[0], 2);
  EXPECT_EQ(x.QueryValue(L"missing", &type, buf, &size), kErrorFileNotFound);
  EXPECT_EQ(x.QueryValue(L"a", &type, buf, nullptr), kErrorInvalidParameter);

  // Access: a read-only key refuses writes; a write-only key refuses reads.
  EXPECT_EQ(x.SetValue(L"new", REG_DWORD, buf, 4), kErrorAccessDenied);
  EXPECT_EQ(x.DeleteValue(L"a"), kErrorAccessDenied);
  RegKey w;
  ASSERT_EQ(RegKey::Open(Hive::LocalMachine, L"SOFTWARE\\Autodesk\\AutoCAD\\Alpha\\x", KEY_WRITE, w), 0u);
  EXPECT_EQ(w.QueryValue(L"a", &type, buf, &size), kErrorAccessDenied);
  EXPECT_EQ(w.EnumKey(0, name), kErrorAccessDenied);
  EXPECT_EQ(w.SetValue(L"new", REG_DWORD, buf, 4), 0u);
  EXPECT_EQ(w.DeleteValue(L"nothing"), kErrorFileNotFound);
  // 16384 characters is one more than the longest value name the registry allows.
  EXPECT_EQ(w.SetValue(std::wstring(16384, L'v'), REG_DWORD, buf, 4), kErrorInvalidParameter);
  std::vector<std::uint8_t> huge((1u << 20) + 1);
  EXPECT_EQ(w.SetValue(L"huge", REG_BINARY, huge.data(), static_cast<std::uint32_t>(huge.size())),
            kErrorInvalidParameter);

  // Missing keys, bad names, closed and deleted keys.
  RegKey none;
  EXPECT_EQ(RegKey::Open(Hive::LocalMachine, L"SOFTWARE\\Nope", KEY_READ, none), kErrorFileNotFound);
  EXPECT_FALSE(none.valid());
  EXPECT_EQ(RegKey::Create(Hive::LocalMachine, L"SOFTWARE\\" + std::wstring(256, L'k'), KEY_ALL_ACCESS, none),
            kErrorInvalidParameter);
  // The failed calls left none closed, so using it reports an invalid handle.
  EXPECT_EQ(none.QueryInfo(nullptr, nullptr, nullptr), kErrorInvalidHandle);
  ASSERT_TRUE(Registry::ImportText(L"REGEDIT4\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Autodesk\\AutoCAD\\Alpha]\r\n"));
  // x was opened before its parent was deleted. The handle can still be asked and reports the
  // deletion, with another code than a closed handle gives.
  EXPECT_EQ(x.EnumValue(0, name), kRegErrorKeyDeleted);
  k.Close();
  EXPECT_EQ(k.EnumKey(0, name), kErrorInvalidHandle);
}

TEST_F(RegistryTest, CurrentUserPartSurvivesRestart) {
  const std::wstring key = L"Software\\Kex\\PageSetup";
  RegKey k;
  ASSERT_EQ(RegKey::Create(Hive::CurrentUser, key, KEY_ALL_ACCESS, k), 0u);
  RegKey empty;
  // A key without values must survive as well, which the key list further down checks.
  ASSERT_EQ(RegKey::Create(Hive::CurrentUser, L"Software\\Kex\\Empty", KEY_ALL_ACCESS, empty), 0u);
  // A text stored without its terminator (as the collector stores its page set-up),
  // one with characters a quoted .reg text cannot carry, and the other types.
  std::string noNul = ToUtf16LE(L"0.75");
  std::string lines = ToUtf16LE(L"a\r\nb") + std::string(2, '\0');
  std::uint32_t dw = 0xDEADBEEF;
  struct Case {
    std::wstring name;
    RegType type;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {L"margin_top", REG_SZ, Bytes(noNul)},
      {L"header", REG_SZ, RegDataFromString(L"&w&b페이지 &p / &P \"q\" C:\\x\\")},
      {L"lines", REG_SZ, Bytes(lines)},
      {L"", REG_SZ, RegDataFromString(L"")},
      {L"dw", REG_DWORD, Bytes(std::string(reinterpret_cast<const char*>(&dw), 4))},
      {L"bin", REG_BINARY, std::vector<std::uint8_t>(100, 0xAB)},
      {L"multi", REG_MULTI_SZ, Bytes(std::string("x\0\0\0\0\0", 6))},
      {L"\"odd\\name\"", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases)
    ASSERT_EQ(k.SetValue(c.name, c.type, c.data.data(), static_cast<std::uint32_t>(c.data.size())), 0u);
  // Set and deleted again, to show that a deletion reaches the file as well.
  ASSERT_EQ(k.SetValue(L"temp", REG_SZ, nullptr, 0), 0u);
  ASSERT_EQ(k.DeleteValue(L"temp"), 0u);

  auto file = tmp_.path() / "user" / "user.reg";
  // No save call is needed: the changes above have already written the file.
  auto saved = kextest::ReadFileBytes(file);
  ASSERT_GE(saved.size(), 2u);
  EXPECT_EQ(saved[0], 0xFF);
  EXPECT_EQ(saved[1], 0xFE);
  for (const auto& e : std::filesystem::directory_iterator(tmp_.path() / "user"))
    EXPECT_EQ(e.path().filename(), "user.reg");  // no temporary file left behind

  // A new start reads the user's part back, byte for byte.
  Registry::Clear();
  // Clear drops the keys that open handles refer to, so k is dead and has to be opened again.
  EXPECT_EQ(k.QueryInfo(nullptr, nullptr, nullptr), kRegErrorKeyDeleted);
  ASSERT_EQ(RegKey::Open(Hive::CurrentUser, key, KEY_READ, k), 0u);
  for (const auto& c : cases) {
    RegValue v;
    ASSERT_EQ(k.GetValue(c.name, v), 0u) << ToUtf8(c.name);
    EXPECT_EQ(v.type, c.type) << ToUtf8(c.name);
    EXPECT_EQ(v.data, c.data) << ToUtf8(c.name);
  }
  RegValue gone;
  EXPECT_EQ(k.GetValue(L"temp", gone), kErrorFileNotFound);
  EXPECT_EQ(SubKeys(Hive::CurrentUser, L"Software\\Kex"), (std::vector<std::wstring>{L"Empty", L"PageSetup"}));

  // Another folder is another user's part.
  Registry::SetUserStoreFolder((tmp_.path() / "other").wstring());
  EXPECT_EQ(RegKey::Open(Hive::CurrentUser, key, KEY_READ, k), kErrorFileNotFound);
}

TEST_F(RegistryTest, UserFileHoldsOnlyTheUserPart) {
  // The file is written by hand before Clear, which makes the store load it afresh. The machine
  // key in it has to be passed over, so that a user's file cannot change machine settings.
  std::filesystem::create_directories(tmp_.path() / "user");
  auto text = Utf16Bom(L"Windows Registry Editor Version 5.00\r\n"
                       L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Planted]\r\n\"x\"=\"y\"\r\n"
                       L"[HKEY_CURRENT_USER\\Software\\Kex]\r\n\"x\"=\"y\"\r\n");
  kextest::WriteFileBytes(tmp_.path() / "user" / "user.reg", text);
  Registry::Clear();
  RegKey k;
  EXPECT_EQ(RegKey::Open(Hive::CurrentUser, L"Software\\Kex", KEY_READ, k), 0u);
  EXPECT_EQ(RegKey::Open(Hive::LocalMachine, L"SOFTWARE\\Planted", KEY_READ, k), kErrorFileNotFound);
}

TEST_F(RegistryTest, FailedSaveIsReportedAndUndone) {
  // The folder cannot be created: its parent is a file.
  kextest::WriteFileText(tmp_.path() / "file", "x");
  Registry::SetUserStoreFolder((tmp_.path() / "file" / "kex").wstring());
  RegKey k;
  EXPECT_EQ(RegKey::Create(Hive::CurrentUser, L"Software\\Kex", KEY_ALL_ACCESS, k), kRegErrorIoFailed);
  // The parent Software would have been created by the same call and has to be gone too: memory
  // must not hold what the file does not.
  EXPECT_EQ(RegKey::Open(Hive::CurrentUser, L"Software", KEY_READ, k), kErrorFileNotFound);

  // Machine keys are not saved anywhere, so they do not fail.
  ASSERT_EQ(RegKey::Create(Hive::LocalMachine, L"SOFTWARE\\Kex", KEY_ALL_ACCESS, k), 0u);
  EXPECT_EQ(k.SetValue(L"v", REG_DWORD, "\1\0\0\0", 4), 0u);
}

TEST_F(RegistryTest, MachineFilesNamedByEnvironment) {
  auto a = tmp_.path() / "a.reg";
  auto b = tmp_.path() / "b.reg";
  kextest::WriteFileBytes(a, Utf16Bom(L"Windows Registry Editor Version 5.00\r\n"
                                      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\A]\r\n\"v\"=dword:00000001\r\n"
                                      L"[HKEY_CURRENT_USER\\Software\\NotMachine]\r\n"));
  kextest::WriteFileText(b, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\B]\r\n\"v\"=\"two\"\r\n");
  // The variable holds file names separated by colons. missing.reg is skipped without stopping
  // b.reg after it, and the user key in a.reg is ignored. A version 5 file and a REGEDIT4 file
  // load side by side.
  std::string list = a.string() + ":" + (tmp_.path() / "missing.reg").string() + ":" + b.string();
  ::setenv("KEX_REGISTRY_FILES", list.c_str(), 1);
  Registry::Clear();
  EXPECT_EQ(SubKeys(Hive::LocalMachine, L"SOFTWARE"), (std::vector<std::wstring>{L"A", L"B"}));
  EXPECT_EQ(RegStringFromData(Get(Hive::LocalMachine, L"SOFTWARE\\B", L"v").data), L"two");
  EXPECT_TRUE(SubKeys(Hive::CurrentUser, L"Software").empty());
  ::unsetenv("KEX_REGISTRY_FILES");

  // A direct import does report a missing file, unlike the list above.
  EXPECT_TRUE(Registry::ImportFile(b.wstring()));
  EXPECT_FALSE(Registry::ImportFile((tmp_.path() / "missing.reg").wstring()));
}

// Looks for crashes and broken bookkeeping rather than exact contents, since the reader opens keys
// that the writer may delete at that moment.
TEST_F(RegistryTest, ReadersAndWritersInParallel) {
  Registry::SetUserStoreFolder(L"");
  RegKey root;
  ASSERT_EQ(RegKey::Create(Hive::LocalMachine, L"SOFTWARE\\Par", KEY_ALL_ACCESS, root), 0u);
  std::thread writer([] {
    for (int i = 0; i < 300; ++i) {
      RegKey k;
      // i % 20 gives the names K0 to K19, so most rounds open a key that exists already.
      RegKey::Create(Hive::LocalMachine, L"SOFTWARE\\Par\\K" + std::to_wstring(i % 20), KEY_ALL_ACCESS, k);
      std::uint32_t v = static_cast<std::uint32_t>(i);
      k.SetValue(L"v", REG_DWORD, &v, 4);
      if (i % 7 == 0) Registry::ImportText(L"REGEDIT4\r\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Par\\K3]\r\n");
    }
  });
  for (int i = 0; i < 300; ++i) {
    std::wstring name;
    for (std::uint32_t j = 0; root.EnumKey(j, name) == 0; ++j) {
      RegKey k;
      // The key may have been deleted since EnumKey gave its name, or may not have its value yet,
      // so neither failure counts as an error.
      if (RegKey::Open(root, name, KEY_READ, k) == 0) {
        RegValue v;
        k.GetValue(L"v", v);
      }
    }
  }
  writer.join();
  std::uint32_t count = 0;
  EXPECT_EQ(root.QueryInfo(&count, nullptr, nullptr), 0u);
  // K3 is last created at i = 283 and deleted at 287 and 294, so the number can end below 20.
  EXPECT_LE(count, 20u);
}

}  // namespace
