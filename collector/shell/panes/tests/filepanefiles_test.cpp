// The file panes' folder work without a window: listing (also of names that are not
// text), moving into the holding folders, held files, and the open routing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>

#include "collector/data/FileKVD.h"
#include "collector/data/FileTLS.h"
#include "collector/data/tests/data_test_support.h"
#include "collector/shell/panes/FilePaneFiles.h"
#include "platform/file.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

class PaneFolders : public datatest::ProgramFolder {
 protected:
  void Touch(const std::string& rel, const std::string& text = "x") {
    fs::create_directories(Native(rel).parent_path());
    kextest::WriteFileText(Native(rel), text);
  }
  std::string Read(const std::string& rel) {
    auto b = kextest::ReadFileBytes(Native(rel));
    return std::string(b.begin(), b.end());
  }
};

}  // namespace

TEST_F(PaneFolders, ListsEveryMatchingEntryOfTheFolderOnly) {
  Touch("CheckOut/KVD/b.kvd");
  Touch("CheckOut/KVD/A.KVD");
  Touch("CheckOut/KVD/c.tls");
  Touch("CheckOut/KVD/d.kvd.bak");
  Touch("CheckOut/KVD/inner/e.kvd");
  Touch("CheckOut/KVD/unreadable.kvd");
  ::chmod(Native("CheckOut/KVD/unreadable.kvd").c_str(), 0);  // noticed only when opened

  FolderListing l = ListFolderFiles(FilePaneFolder(FilePaneKind::Kvd), L"kvd");
  EXPECT_EQ(l.names, (std::vector<std::wstring>{L"A.KVD", L"b.kvd", L"unreadable.kvd"}));
  EXPECT_TRUE(l.unreadableNames.empty());
  EXPECT_EQ(FilePaneFolder(FilePaneKind::Rst), folder + L"CheckOut\\RST");
  EXPECT_TRUE(ListFolderFiles(FilePaneFolder(FilePaneKind::Rst), L"rst").names.empty());  // no folder

  // A name in code page 949 bytes cannot be reached by any path: left out and told.
  Touch("CheckOut/KVD/\xB0\xA1.kvd");
  l = ListFolderFiles(FilePaneFolder(FilePaneKind::Kvd), L"kvd");
  EXPECT_EQ(l.names.size(), 3u);
  ASSERT_EQ(l.unreadableNames.size(), 1u);
  EXPECT_EQ(UnreadableNamesText(L"C:\\K", l.unreadableNames),
            L"이름을 읽을 수 없는 파일 1개는 목록에 넣지 않았습니다 (C:\\K): \uFFFD\uFFFD.kvd");
  EXPECT_EQ(UnreadableNamesText(L"C:\\K", {}), L"");
}

TEST_F(PaneFolders, DeleteMovesIntoTheHoldingFolderUnlessADocumentHoldsTheFile) {
  Write("CheckOut/KVD/pc.kvd", datatest::Section(L"#HEADER", {L"2\t20250101_000000\t2"}) +
                                   datatest::Section(L"#USERINFO", {L"g\tu\tp\tm\ti\tn\to\tc"}) +
                                   datatest::Section(L"#SWLIST", {}));
  Touch("CheckOut/TMP_KVD/pc.kvd", "older");

  {
    CFileKVD open;  // an open per-PC document keeps its file open
    ASSERT_TRUE(open.Load(L"pc.kvd", false));
    EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Kvd, L"pc.kvd"), plat::kErrorSharingViolation);
    EXPECT_TRUE(fs::exists(Native("CheckOut/KVD/pc.kvd")));
    EXPECT_EQ(Read("CheckOut/TMP_KVD/pc.kvd"), "older");  // nothing moved there either
  }
  // The file just deleted takes the plain name; the copy there moves aside under a
  // generation name that keeps the extension.
  const std::string first = Read("CheckOut/KVD/pc.kvd");
  std::wstring keptAs;
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Kvd, L"pc.kvd", &keptAs), 0u);
  EXPECT_EQ(keptAs, L"pc.kvd");
  EXPECT_FALSE(fs::exists(Native("CheckOut/KVD/pc.kvd")));
  EXPECT_NE(Read("CheckOut/TMP_KVD/pc.kvd"), "older");
  // Two more deletes of the name (within one second, say): the last one deleted holds
  // the plain name, every earlier copy is kept under a name of its own.
  Touch("CheckOut/KVD/pc.kvd", "third");
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Kvd, L"pc.kvd"), 0u);
  Touch("CheckOut/KVD/PC.KVD", "fourth");  // the name in another letter case is the same name
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Kvd, L"PC.KVD", &keptAs), 0u);
  EXPECT_EQ(keptAs, L"PC.KVD");
  EXPECT_EQ(Read("CheckOut/TMP_KVD/PC.KVD"), "fourth");
  std::vector<std::string> contents;
  for (const auto& e : fs::directory_iterator(Native("CheckOut/TMP_KVD"))) {
    const std::string name = e.path().filename().string();
    if (name == "PC.KVD") continue;
    // "<stem>.<yyyymmdd-hhmmss>[-n].kvd"
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(pc\.[0-9]{8}-[0-9]{6}(-[0-9]+)?\.kvd)"))) << name;
    contents.push_back(Read("CheckOut/TMP_KVD/" + name));
  }
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected = {"older", first, "third"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);

  // A missing holding folder is made; a file that vanished reports why.
  Touch("CheckOut/RST/r.rst");
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Rst, L"r.rst"), 0u);
  EXPECT_TRUE(fs::exists(Native("CheckOut/TMP_RST/r.rst")));
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Tls, L"gone.tls"), plat::kErrorPathNotFound);
  fs::create_directories(Native("CheckOut/TLS"));
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Tls, L"gone.tls"), plat::kErrorFileNotFound);

  // A document registered as holding a file it keeps no data file open for.
  Touch("CheckOut/TLS/t.tls");
  plat::FileHold hold;
  ASSERT_TRUE(hold.Hold(FilePaneFolder(FilePaneKind::Tls) + L"\\t.tls"));
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Tls, L"t.tls"), plat::kErrorSharingViolation);
  hold.Release();
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Tls, L"t.tls"), 0u);
}

TEST_F(PaneFolders, LinksAreNeitherListedNorMoved) {
  Touch("outside.kvd", "outside");
  Touch("CheckOut/KVD/real.kvd");
  fs::create_symlink(Native("outside.kvd"), Native("CheckOut/KVD/link.kvd"));
  fs::create_symlink(Native("CheckOut/KVD/real.kvd"), Native("CheckOut/KVD/inner.kvd"));
  EXPECT_EQ(ListFolderFiles(FilePaneFolder(FilePaneKind::Kvd), L"kvd").names, std::vector<std::wstring>{L"real.kvd"});
  // Asked to move one anyway (a stale list): refused, the link stays where it is.
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Kvd, L"link.kvd"), plat::kErrorAccessDenied);
  EXPECT_TRUE(fs::is_symlink(Native("CheckOut/KVD/link.kvd")));
  // A link in the holding folder under the moved file's name is not replaced or
  // written through: the file takes a generation name.
  fs::create_directories(Native("CheckOut/TMP_KVD"));
  fs::create_symlink(Native("outside.kvd"), Native("CheckOut/TMP_KVD/real.kvd"));
  std::wstring keptAs;
  EXPECT_EQ(MoveToHoldingFolder(FilePaneKind::Kvd, L"real.kvd", &keptAs), 0u);
  EXPECT_NE(keptAs, L"real.kvd");
  EXPECT_TRUE(fs::is_symlink(Native("CheckOut/TMP_KVD/real.kvd")));
  EXPECT_EQ(Read("outside.kvd"), "outside");
  EXPECT_EQ(Read("CheckOut/TMP_KVD/" + plat::ToUtf8(keptAs)), "x");
}

TEST(PaneTexts, DeleteFailureAndOpenRouting) {
  EXPECT_EQ(DeleteFailureText(plat::kErrorSharingViolation, L"C:\\p\\CheckOut\\KVD\\a.kvd"),
            L"삭제할 수 없습니다.\n\n해당 파일을 사용중입니다.\n파일을 닫고 다시 시도하십시오.\n\n"
            L"파일위치: C:\\p\\CheckOut\\KVD\\a.kvd");
  EXPECT_EQ(DeleteFailureText(plat::kErrorFileNotFound, L"C:\\a.kvd"),
            L"삭제할 수 없습니다.\n\n" + plat::TrimW(plat::SystemMessageText(2)) + L"\n\n파일위치: C:\\a.kvd");

  plat::SetModuleFileNameOverride(L"C:\\prog\\Kex2025");
  const std::pair<std::wstring, std::wstring> cases[] = {
      {L"a.kvd", L"C:\\prog\\CheckOut\\KVD\\a.kvd"},
      {L"X.KVD", L"C:\\prog\\CheckOut\\KVD\\X.KVD"},
      {L"b.Tls", L"C:\\prog\\CheckOut\\TLS\\b.Tls"},
      {L"c.rst", L"C:\\prog\\CheckOut\\RST\\c.rst"},
      {L"d.txt", L"d.txt"},
      {L"noext", L"noext"},
      {L"dir.kvd\\name", L"dir.kvd\\name"},  // the dot must follow the last backslash
  };
  for (const auto& [name, path] : cases) EXPECT_EQ(OpenPathByType(name), path) << plat::ToUtf8(name);
  plat::SetModuleFileNameOverride(L"");
}
