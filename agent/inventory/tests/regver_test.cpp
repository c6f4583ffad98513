// Registry readers, version information of program files, and what depends on them:
// the check list's choice among rows of one key and the result file's header.
#include <gtest/gtest.h>

#include <cstdlib>

#include "InventoryTestSupport.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/RegUtils.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/version.h"
#include "tools/pewriter/PeWriter.h"

namespace fs = std::filesystem;
using invtest::LogCapture;
using invtest::ProgramFolder;
using invtest::Win;
using plat::Hive;

namespace {
// Fixture that gives each test a freshly filled registry store. It holds one key with four values
// of different types and sizes, plus three subkeys, and tests that need more keys import them on
// top.
class Registry : public ::testing::Test {
 protected:
  // The store is static state shared by the whole process, so the environment variable, the user
  // store folder and the old contents are reset before the import. Otherwise entries from
  // elsewhere could mix with those expected below.
  void SetUp() override {
    ::unsetenv("KEX_REGISTRY_FILES");
    plat::Registry::SetUserStoreFolder(L"");
    plat::Registry::Clear();
    // A failed import is fatal, so gtest skips the test body instead of reporting misleading read
    // errors. The subkeys are deliberately listed out of alphabetical order for the enumeration
    // test.
    ASSERT_TRUE(plat::Registry::ImportText(
        L"Windows Registry Editor Version 5.00\r\n\r\n"
        L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kex\\Test]\r\n"
        L"\"Name\"=\"한글 이름\"\r\n"
        L"\"Count\"=dword:0000002a\r\n"
        L"\"Short\"=hex:01,02\r\n"
        L"\"Four\"=\"a\"\r\n"
        L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kex\\Test\\Beta]\r\n"
        L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kex\\Test\\alpha]\r\n"
        L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kex\\Test\\Gamma]\r\n"));
  }
  // Clearing again keeps these keys from leaking into tests that don't use this fixture.
  void TearDown() override { plat::Registry::Clear(); }
};
}  // namespace

// Both readers report failure through three channels that have to agree: the return value, a reset
// output variable and one log line that names the cause.
TEST_F(Registry, StringAndIntValues) {
  LogCapture log;
  std::wstring text;
  EXPECT_TRUE(RegUtils::GetStringValue(Hive::LocalMachine, L"SOFTWARE\\Kex\\Test", L"Name", text));
  EXPECT_EQ(text, L"한글 이름");
  // The whole message list is compared, so an extra or reordered line fails the test as well.
  EXPECT_EQ(log.Messages(), (std::vector<std::string>{"[RegUtils] Get string value.",
                                                      "[RegUtils] Get string value exit(0)(SOFTWARE\\Kex\\Test: Name)."}));
  log.Clear();
  // Count is a dword, type 4, and the string reader refuses it instead of converting it. The
  // output is emptied, so the name from the previous call can't be mistaken for a result.
  EXPECT_FALSE(RegUtils::GetStringValue(Hive::LocalMachine, L"SOFTWARE\\Kex\\Test", L"Count", text));
  EXPECT_EQ(text, L"");
  EXPECT_TRUE(log.Contains(L"[RegUtils] Get string value exit(1). Invalid data type(SOFTWARE\\Kex\\Test: 4)"));
  // A missing key and a missing value give the same return value; only "Failed to open" against
  // "Failed to query" tells them apart.
  EXPECT_FALSE(RegUtils::GetStringValue(Hive::LocalMachine, L"SOFTWARE\\Kex\\Nope", L"Name", text));
  EXPECT_TRUE(log.Contains(L"[RegUtils] Get string value exit(1). Failed to open(SOFTWARE\\Kex\\Nope)"));
  EXPECT_FALSE(RegUtils::GetStringValue(Hive::LocalMachine, L"SOFTWARE\\Kex\\Test", L"Nope", text));
  EXPECT_TRUE(log.Contains(L"[RegUtils] Get string value exit(1). Failed to query(SOFTWARE\\Kex\\Test: Nope)"));
  // The log was cleared after the successful read, so this covers the three failures: they too are
  // logged at level 0.
  for (int level : log.Levels()) EXPECT_EQ(level, 0);

  // Starting at -1 shows that the reader really writes the output.
  int value = -1;
  EXPECT_TRUE(RegUtils::GetIntValue(Hive::LocalMachine, L"SOFTWARE\\Kex\\Test", L"Count", value));
  // 0x2a is 2 * 16 + 10 = 42.
  EXPECT_EQ(value, 42);
  // The type is not checked: "a" with its terminator is four bytes.
  EXPECT_TRUE(RegUtils::GetIntValue(Hive::LocalMachine, L"SOFTWARE\\Kex\\Test", L"Four", value));
  // In UTF-16LE, "a" and its terminator are the bytes 61 00 00 00, which read as a little-endian
  // integer give 0x61.
  EXPECT_EQ(value, 0x61);
  log.Clear();
  // Size is what the int reader checks: two bytes are not four. The output becomes 0 instead of
  // keeping 0x61 from the call before.
  EXPECT_FALSE(RegUtils::GetIntValue(Hive::LocalMachine, L"SOFTWARE\\Kex\\Test", L"Short", value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(log.Contains(L"[RegUtils] Get int value exit(1). Invalid size for int(2)(SOFTWARE\\Kex\\Test: Short)"));
}

TEST_F(Registry, SubKeyNamesInEnumerationOrder) {
  plat::RegKey key;
  ASSERT_EQ(plat::RegKey::Open(Hive::LocalMachine, L"SOFTWARE\\Kex\\Test", plat::KEY_READ, key), 0u);
  // The existing entry proves that names are appended, not replaced. It is also why the log
  // reports 4 array entries but 3 subkeys.
  std::vector<std::wstring> names{L"before"};
  LogCapture log;
  EXPECT_TRUE(RegUtils::GetSubKeyNames(key, names));
  // The order ignores case. A plain code-unit sort would put Beta and Gamma before alpha, since
  // 'B' is 0x42 and 'a' is 0x61.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"before", L"alpha", L"Beta", L"Gamma"}));
  EXPECT_TRUE(log.Contains(L"[RegUtils] Get SubKey Names exit(arr: 4, subkeys: 3)."));
}

// This reader separates "the query worked" from "the value exists": a missing key or value still
// returns true, and found carries the answer. Callers have to test both.
TEST_F(Registry, QueryStringValueReadsUtf16AndToleratesMissingEntries) {
  // Neither starting value is a possible result, so an output left untouched would be noticed.
  std::wstring value = L"x";
  int found = 7;
  EXPECT_TRUE(RegUtils::QueryStringValue(Hive::LocalMachine, L"SOFTWARE\\Kex\\Test", L"Name", value, found));
  EXPECT_EQ(found, 1);
  EXPECT_EQ(value, L"한글 이름");  // whole UTF-16 units, not their low bytes
  EXPECT_TRUE(RegUtils::QueryStringValue(Hive::LocalMachine, L"SOFTWARE\\Kex\\Missing", L"Name", value, found));
  EXPECT_EQ(found, 0);
  EXPECT_EQ(value, L"");
  EXPECT_TRUE(RegUtils::QueryStringValue(Hive::LocalMachine, L"SOFTWARE\\Kex\\Test", L"Missing", value, found));
  EXPECT_EQ(found, 0);
}

// Three rows share the same product fields, so the registry has to decide. The lookup goes from a
// row's registry path to its ProductCode, then to the Uninstall key of that name, and compares its
// InstallLocation with the scanned folder. Editor10 has no key at all, Editor11 leads to a folder,
// and Editor12 has a code without an Uninstall key.
TEST_F(Registry, DuplicateKeysAreResolvedByTheInstallFolder) {
  ASSERT_TRUE(plat::Registry::ImportText(
      L"Windows Registry Editor Version 5.00\r\n\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Editor11]\r\n"
      L"\"ProductCode\"=\"{B2}\"\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Editor12]\r\n"
      L"\"ProductCode\"=\"{C3}\"\r\n"
      L"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{B2}]\r\n"
      L"\"InstallLocation\"=\"C:\\\\Program Files\\\\편집기\\\\\"\r\n"));
  kextest::TempDir dir;
  // Only the id and the registry path in the fourteenth cell vary, which keeps the rows
  // indistinguishable by product.
  auto row = [](int id, const std::wstring& regPath) {
    return plat::Format(L"%d\tMaker\tEditor\t1.0\tedit.exe\tedit.exe\tD\tP\t1\t0\t-\t-\t-\t%s\t-\t-\t-", id, regPath);
  };
  // The rows are stored as 12, 11, 10, yet the log below starts with 10: candidates are tried by
  // ascending id, not in file order.
  invtest::WriteDataFile(dir / "c.dat", L"#HEADER_START\r\n1\r\n#HEADER_END\r\n#CHECKLIST_START\r\n" +
                                            row(12, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Editor12") + L"\r\n" +
                                            row(11, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Editor11") + L"\r\n" +
                                            row(10, L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Editor10") +
                                            L"\r\n#CHECKLIST_END\r\n");
  CheckList list;
  std::wstring title;
  ASSERT_TRUE(list.Load(title, Win(dir / "c.dat")));
  LogCapture log;
  int id = -1;
  // The folder differs from the stored InstallLocation in letter case and in the trailing
  // backslash, and still has to match.
  EXPECT_TRUE(list.FindInstalledProduct(L"c:\\program files\\편집기", L"edit.exe", L"Maker", L"Editor", L"1.0",
                                        L"edit.exe", id));
  EXPECT_EQ(id, 11);
  // The list ends with the comparison for row 11, so the search stops at the first match and never
  // looks at Editor12. Row 10 is passed over once its ProductCode is missing.
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{
                "[CheckList] More than 2 products found.",
                "[CheckList] Registry-Path is 'HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Editor10'.",
                "[CheckList] Registry-Path's Sub-Key is 'SOFTWARE\\Maker\\Editor10'.",
                "[CheckList] ProductCode is not found.",
                "[CheckList] Registry-Path is 'HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Editor11'.",
                "[CheckList] Registry-Path's Sub-Key is 'SOFTWARE\\Maker\\Editor11'.",
                "[CheckList] ProductCode is '{B2}'.",
                "[CheckList] InstallLocation is 'C:\\Program Files\\편집기\\'.",
                "[CheckList] Compare install_location: 'C:\\Program Files\\편집기' with dir: 'c:\\program files\\편집기'.",
            }));
  // No install folder matches: the smallest id.
  EXPECT_TRUE(list.FindInstalledProduct(L"D:\\Elsewhere", L"edit.exe", L"Maker", L"Editor", L"1.0", L"edit.exe", id));
  EXPECT_EQ(id, 10);
  // This message comes from row 12, which is reached now that row 11 no longer matches: {C3} has
  // no Uninstall key.
  EXPECT_TRUE(log.Contains(L"[CheckList] InstallLocation is not found."));
}

// ---- version information ----

namespace {
// Uses EXPECT because the fatal ASSERT macros need a function returning void. If writing fails,
// the path is returned anyway and the caller's own check fails too.
std::wstring WritePe(const kextest::TempDir& dir, const std::string& name, const pewriter::PeVersionSpec& spec) {
  EXPECT_TRUE(pewriter::WritePeFile((dir / name).string(), spec));
  return Win(dir / name);
}

// Bundles the seven outputs of GetFileVersionStrings. They all have the same type, so a swapped
// argument would compile; the order in Read has to follow the function's parameters.
struct VersionStrings {
  std::wstring fixedProduct, fixedFile, company, product, productVersion, fileVersion, original;
  bool Read(const std::wstring& path) {
    return GetFileVersionStrings(path, fixedProduct, fixedFile, company, product, productVersion, fileVersion,
                                 original);
  }
};
}  // namespace

TEST(VersionStringsTest, FieldsOfAProgramFile) {
  kextest::TempDir dir;
  // The padding, line break and tab are there to show which fields get cleaned. The one version
  // text ends up as both product version and file version.
  pewriter::PeVersionSpec spec = pewriter::MakeSpec(L"  한컴 Co. ", L"Hangul\r\nOffice\tSuite", L" 12.0.0.1 ", L"Hwp.exe ");
  spec.productVersion[0] = 12;
  spec.productVersion[3] = 535;
  spec.fileVersion[0] = 11;
  VersionStrings v;
  ASSERT_TRUE(v.Read(WritePe(dir, "hwp.exe", spec)));
  EXPECT_EQ(v.fixedProduct, L"12.0.0.535");
  EXPECT_EQ(v.fixedFile, L"11.0.0.0");
  // The CR LF pair becomes a single space, and so does the tab.
  EXPECT_EQ(v.product, L"Hangul Office Suite");
  EXPECT_EQ(v.productVersion, L"12.0.0.1");
  EXPECT_EQ(v.original, L"Hwp.exe");
  EXPECT_EQ(v.fileVersion, L" 12.0.0.1 ");  // only the four key texts are trimmed
  // The company name is read back as UTF-8 from its code page 949 bytes: correct
  // Hangul does not survive (kept as the agent has always reported it).
  EXPECT_EQ(v.company.substr(v.company.size() - 3), L"Co.");
  // U+FFFD marks bytes that were not valid UTF-8. The ASCII part "Co." survives because both
  // encodings store it alike.
  EXPECT_NE(v.company.find(L'\xFFFD'), std::wstring::npos);

  // The single-value getters differ: the version comes back with its spaces, the name cleaned.
  // Trim before comparing this version with the one from GetFileVersionStrings.
  EXPECT_EQ(GetProductVersion(Win(dir / "hwp.exe")), L" 12.0.0.1 ");
  EXPECT_EQ(GetProductName(Win(dir / "hwp.exe")), L"Hangul Office Suite");
}

TEST(VersionStringsTest, RefusedFiles) {
  kextest::TempDir dir;
  VersionStrings v;
  // Three of company, product, product version and original name missing.
  pewriter::PeVersionSpec sparse = pewriter::MakeSpec(L"", L"", L"", L"only.exe");
  // Replacing the list makes the other entries absent, not merely empty.
  sparse.tables[0].values = {{L"OriginalFilename", L"only.exe"}};
  EXPECT_FALSE(v.Read(WritePe(dir, "sparse.exe", sparse)));
  // Two missing is enough to be kept.
  sparse.tables[0].values.push_back({L"CompanyName", L"Maker"});
  EXPECT_TRUE(v.Read(WritePe(dir, "two.exe", sparse)));
  // A missing text is reported as "-", not as an empty string.
  EXPECT_EQ(v.product, L"-");

  pewriter::PeVersionSpec noTranslation = pewriter::MakeSpec(L"Maker", L"Tool", L"1.0", L"tool.exe");
  // The string table is still in the file, but without a translation entry the read is refused and
  // the single getter returns an empty text.
  noTranslation.translations.clear();
  EXPECT_FALSE(v.Read(WritePe(dir, "notrans.exe", noTranslation)));
  EXPECT_EQ(GetProductVersion(Win(dir / "notrans.exe")), L"");

  pewriter::PeVersionSpec noFixed = pewriter::MakeSpec(L"Maker", L"Tool", L"1.0", L"tool.exe");
  // All four texts are present here, so the missing fixed block alone causes the refusal.
  noFixed.withFixed = false;
  EXPECT_FALSE(v.Read(WritePe(dir, "nofixed.exe", noFixed)));

  // The file starts with the right two letters but has no headers behind them; it has to fail just
  // like a missing file.
  kextest::WriteFileText(dir / "text.exe", "MZ but nothing else");
  EXPECT_FALSE(v.Read(Win(dir / "text.exe")));
  EXPECT_FALSE(v.Read(Win(dir / "missing.exe")));
  EXPECT_EQ(GetProductName(Win(dir / "missing.exe")), L"");
}

TEST(VersionStringsTest, FallbackBlockWhenTheTranslationHasNone) {
  kextest::TempDir dir;
  // The high half of the number is the language and the low half the code page. The only string
  // table is 040904E4, while the translation names 04120000, so the texts can be found only
  // through the fallback.
  pewriter::PeVersionSpec spec = pewriter::MakeSpec(L"Maker", L"Tool", L"2.5", L"tool.exe", 0x040904E4);
  spec.translations = {0x04120000};
  VersionStrings v;
  ASSERT_TRUE(v.Read(WritePe(dir, "fallback.exe", spec)));
  EXPECT_EQ(v.product, L"Tool");
  EXPECT_EQ(v.productVersion, L"2.5");
}

TEST(VersionStringsTest, RevitUsesItsFileVersionFromRelease22) {
  kextest::TempDir dir;
  // Writes a program file whose product version text is always 2021 and returns the version after
  // the rule has run. Each call overwrites the same file.
  auto revit = [&](const std::wstring& fileVersion) {
    pewriter::PeVersionSpec spec = pewriter::MakeSpec(L"Autodesk, Inc.", L"Autodesk Revit", L"2021", L"Revit.exe");
    spec.tables[0].values[2].second = fileVersion;  // FileVersion
    VersionStrings v;
    EXPECT_TRUE(v.Read(WritePe(dir, "revit.exe", spec)));
    return v.productVersion;
  };
  LogCapture log;
  // Major version 21 is below 22, so the product version 2021 stays; from 22 on, the full file
  // version replaces it.
  EXPECT_EQ(revit(L"21.1.0.0"), L"2021");
  EXPECT_TRUE(log.Contains(L"[Util] Major version is under 22 in changing product-version to file-version(21)"
                           L"(Autodesk, Inc., Autodesk Revit, Revit.exe)"));
  EXPECT_EQ(revit(L"22.0.3.1"), L"22.0.3.1");
  EXPECT_TRUE(log.Contains(L"[Util] Use file-version for product-version(Autodesk, Inc., Autodesk Revit, Revit.exe)"));

  std::wstring result;
  // 99999999999 exceeds the largest 32-bit int, 2147483647. It must not count as a release above
  // 22, and the result is the unchanged product version.
  EXPECT_FALSE(ApplyRevitVersionRule(L"Autodesk, Inc.", L"Autodesk Revit", L"Revit.EXE", L"2021",
                                     L"99999999999.0", result));
  EXPECT_EQ(result, L"2021");
  // Major version 30 would pass the limit, but the rule is confined to Revit.
  EXPECT_FALSE(ApplyRevitVersionRule(L"Autodesk, Inc.", L"AutoCAD", L"acad.exe", L"R24", L"30.0", result));
}

TEST(ResultFileHeader, CarriesTheAgentsOwnProductVersion) {
  ProgramFolder program;
  pewriter::PeVersionSpec spec = pewriter::MakeSpec(L"Kex", L"Kex2025A", L"2025.1.0.7", L"Kex2025A.exe");
  // The version in the header is taken from the agent's program file in the program folder, so
  // that file has to exist before the save.
  ASSERT_TRUE(pewriter::WritePeFile((program / "Kex2025A").string(), spec));
  RunConfig rc;
  ResultList list(&rc);
  const int local = 1;
  ASSERT_TRUE(CreateProgramFolders(local));
  ASSERT_TRUE(list.SaveResultFile(g_strKvdFolder + L"\\h.kvd"));
  const std::wstring text = invtest::ReadDataFile(program / "CheckOut" / "KVD" / "h.kvd");
  // 26 units are the 13 of the marker, 2 for CR LF, 10 for the version and 1 for the tab.
  EXPECT_EQ(text.substr(0, 26), L"#HEADER_START\r\n2025.1.0.7\t");
}
