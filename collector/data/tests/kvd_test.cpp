/*
 * Tests the KVD file, which holds a header, the user's details and a software list as enciphered
 * sections. Loading and saving are compared byte for byte with fixed files, and the history log is
 * read back to see what each save reported. A loaded object keeps its file open and shares it with
 * other loads, and Update writes that same file again. Save opens its target denying other
 * writers, so it is refused on a file that an object still holds, even the saving one. The last
 * test sorts the software list in memory and needs no file.
 */
#include <gtest/gtest.h>

#include "collector/data/FileKVD.h"
#include "collector/data/codec/HistoryLog.h"
#include "data_test_support.h"

using datatest::Section;

namespace {

// Output of kvd_fixture.py.
const char kCanonicalHex[] =
    "6f612623242d1672303a3c077c39623b352b6b0a131d6c4415060635275640585f1f1219151a4b4d1503055d6b014245"
    "5441565f51404b0c704262e8999dd7c8a3c3a264527b7028547f5f6672015e5a515e525f6859694518060e20307d3304"
    "00000b2b411f23531e19190403092c7e55654946051332440d19255d32520a234547490900022755163862312756415c"
    "4e08031d04062d4f7013133171184413041c07190e1c4b135740456c56184413041c07190e3c4b4c18133f7474180b16"
    "150916022f7b7a1970476159723a427e4865575d4c43720c4c445b66561e665a6c416b4068404b0c70435b796e034242"
    "575c5064121e2d4e2d2a51105603665a6c416b0819176c531c010e3d293a0a0f0042100816172b577046456556ddd193"
    "df65160b0e2162eebed4dbb2e650e37e556550676c5f4b0c705b62646c1e5e464858505d537b6f28487fd1e998f4afc8"
    "6c5e5364517b6f28484746666f1e5a45555e6b0308301e1148470e37365509382d30525f514062441a1f0d32106f0c19"
    "2d304b5b590a6a010a13073d19130216170b0d1f312e786270465b64670a5e7e555e525f41c8ffe6beb6d4909be2a87e"
    "a8a9d9aaa5b6b891a2c7ba93565617124b1c152568173a4457061c1c56075c4554425243515c7310704659646d130a14"
    "0c0a0422411f2d421717235d7150013e45010d0e0f130a284d4659655602657a313e2339322d1672303a3c077c396233"
    "2b293d22273c0b733c253e77553e153f225c5243525202012c2628746f035a4f48590b4d483f16091c0404177f1a3d5f"
    "09091603287b7b0f4a475a7a6f1d5c475752302f5d456c11574645646e3a5f7e4c0003030e1b31521c1004260f1b5f46"
    "451f1502051c2b76705b62ebead5dedcad65555d4c311228b9b0c0ed8ef0657a313e2339322d0d67373f39110c664c7d"
    "68282c283e20076538332377553e5d7e525c575d58421d1049455b616d035d7e545d4c5d4f406c14737b3f061e673c28"
    "3729262c243a61";
// These bytes differ from the fixture above, yet loading and saving them has to yield that fixture
// exactly. A change to the content of one therefore needs the matching change in the other.
const char kReorderedHex[] =
    "2b74322511007c29392c3e273e3451482c033e2c646f1d5c57254c373d225272114c4e46613613463a3144071f0e3162"
    "082b5e07312b5d267e5c42515c505c720f4a46596a0d7153404b5c4c5d4f427328497f42383e5d001e161f070b0e0012"
    "0949474b27285c0b190c3b6b4068cdf7c7c8dda35d680342343565a2abcacb93e2737b3f061e673c282a2a2c24333711"
    "745a7c661011763025202823282951482c4b7f5c646a0356473a5d525e514770114b7f5a65710341454b596860352003"
    "752a2939111b722a3f46666f292f371d752a3f27030c10657a293c256406002d0f1c1a1b393e4b0a584a56111d15062a"
    "28151a1e3a56075d5a575d4f5953427028547f5f5de3f5c1cfdaaacdad68414b13705b62606d1e5d464858505d537b69"
    "0a1d171b312b5c212b16090e0427522f400b1104260f6f55346c5c6b464a1623511c02041a565e0e12314c4946051332"
    "440d19255d3a4b0a594e47060c1117364e177f0e2c3a1d445c010d1208151d2c284b585d7a673a445c010d1208151d0c"
    "2814170e007f184413041c07190e3c4b19417f5a5e521e665a6c416b58515f7311544359646d3a427e48654f644c7b70"
    "28547f5e6472025f5a505e525f68012e4e1622376e1b3a5f7e48654f64040a270f0b131c31364566121d094c1f040527"
    "480f7f5b7a6e3a81c981d66b19071d1101b6b1c9e4b98a0cfb6c5c6b5f6b7f6f28547f5b6772025e5a515e525f685f4b"
    "1070ccd69398f3d07e575d6b5d685f4b10485b596472065d4757650c04232e72104813083d3955203f395c505d535227"
    "4210100d1b0350013f39455455195a62521c1a02127f5e0e050203103d3d48012849465b6c66026647575c504ddbcf85"
    "e6b9c9af908ef466baa0d7a5a9a588f2fac8a7ac5d3a4b0a59151b2a64040a270f0901235d6b005d464b5c4c5d4f4373"
    "2849445b667f560c1e030a2d4d0c1d214f183e627a3c5d265708030103003a4b1549445a5d6e39625a6c416b40684271"
    "0c484746606d035d7e48655364dbcf85e6b9c962666e3a5f7e4865535c4c40720c4c445b66565d0635395c535c04112b"
    "471f3923086f015f454509010407140d7d1a1823087605570f4d4c11080d1b04011417193330413f2b5f2f6b5d51427a"
    "18487f5b666f014fcdd8aba5addeb686f0be7fa691e4f4abb39fdcb9dcb0b54b4401134524287b66121d094c1d163a4b"
    "154a445a7a6f1d5f59545d6b5d534270011c150232397c4f1a0a0f0c0c297b6c42173f4b39305001162d65565d53434b"
    "10737b3f061e673c28313f2b21362161";

class KvdFile : public datatest::ProgramFolder {
 protected:
  std::wstring KvdPath(const std::string& name) const { return Path("CheckOut/KVD/" + name); }
  // Stores the bytes exactly as given, unlike the inherited Write, which enciphers a plain text
  // first. Fixtures that are already enciphered must come through here.
  void WriteBytes(const std::string& name, const ByteArray& bytes) {
    std::filesystem::create_directories(Native("CheckOut/KVD"));
    kextest::WriteFileBytes(Native("CheckOut/KVD/" + name), bytes);
  }
  ByteArray ReadBytes(const std::string& name) const { return kextest::ReadFileBytes(Native("CheckOut/KVD/" + name)); }
};

// Builds a full row of 22 cells: four with content, then dashes for indexes 4 to 21. A row with
// one cell fewer would be dropped on loading.
std::wstring SwRow(const std::wstring& gubun, const std::wstring& company, const std::wstring& product) {
  std::wstring row = gubun + L"\t7\t" + company + L"\t" + product;
  for (int i = 4; i < 22; ++i) row += L"\t-";
  return row;
}

TEST_F(KvdFile, IndependentFileLoadsWithEveryRowAndSavesBackTheSameBytes) {
  WriteBytes("pc.kvd", kextest::FromHex(kCanonicalHex));
  CFileKVD kvd;
  ASSERT_TRUE(kvd.Load(L"pc.kvd", false));
  // A bare name is looked up in CheckOut\KVD below the program folder, not in the program folder
  // itself.
  EXPECT_EQ(kvd.m_strFileName, KvdPath("pc.kvd"));
  EXPECT_EQ(kvd.GetTable(L"#HEADER")->GetCell(0, L"StartTime"), L"20250301_090507");
  EXPECT_EQ(kvd.GetTable(L"#USERINFO")->GetCell(0, L"USER_NAME"), L"홍길동");
  CTable* sw = kvd.GetTable(L"#SWLIST");
  ASSERT_EQ(sw->GetRowCount(), 3);
  EXPECT_EQ(sw->GetCell(0, L"DISP_PRODUCT"), L"한컴오피스 2020");
  // The first syllable is in CP949 but not in the smaller KS X 1001 set, so a conversion limited
  // to the latter would fail here.
  EXPECT_EQ(sw->GetCell(1, L"COMPANY"), L"똠방각하 Soft");
  EXPECT_EQ(sw->GetCell(2, L"LIC"), L"GPL");

  ASSERT_TRUE(kvd.Save(L"copy.kvd", false));
  // Equal bytes show that no cell, row or marker was lost or changed between loading and saving.
  EXPECT_EQ(ReadBytes("copy.kvd"), kextest::FromHex(kCanonicalHex));
  EXPECT_EQ(kvd.m_strFileName, KvdPath("copy.kvd"));
  std::vector<std::wstring> expected = {L"KVD File Save Start: " + KvdPath("copy.kvd") + L": OK",
                                        L"KVD File Save End: " + KvdPath("copy.kvd") + L": OK"};
  // The whole log is compared, so this also shows that loading adds no entry of its own.
  EXPECT_EQ(History(), expected);
}

TEST_F(KvdFile, SectionsInAnotherOrderLoadAndSaveInTheClassOrder) {
  WriteBytes("pc.kvd", kextest::FromHex(kReorderedHex));
  CFileKVD kvd;
  ASSERT_TRUE(kvd.Load(L"pc.kvd", false));
  EXPECT_EQ(kvd.GetTable(L"#SWLIST")->GetRowCount(), 3);  // the 21-cell row is dropped
  // The second argument true marks the name as a full path, which is used as it stands.
  ASSERT_TRUE(kvd.Save(KvdPath("sorted.kvd"), true));
  EXPECT_EQ(ReadBytes("sorted.kvd"), kextest::FromHex(kCanonicalHex));
}

TEST_F(KvdFile, RefusedFilesAreNotKept) {
  // The three sections are valid in themselves, so each case is refused for its markers alone.
  const std::wstring header = Section(L"#HEADER", {L"2\t20250301_090507\t-"});
  const std::wstring user = Section(L"#USERINFO", {L"a\tb\tc\t-\tOS\t0\tip\tcpu"});
  const std::wstring sw = Section(L"#SWLIST", {SwRow(L"1", L"A", L"B")});
  struct Case {
    const char* what;
    std::wstring text;
  } cases[] = {
      {"no #USERINFO end", header + L"#USERINFO_START\r\n" + sw},
      {"#SWLIST end before its start", header + user + L"#SWLIST_END\r\n#SWLIST_START\r\n"},
      {"no #HEADER at all", user + sw},
      {"not a data file", L"hello"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("CheckOut/KVD/bad.kvd", c.text);
    CFileKVD kvd;
    EXPECT_FALSE(kvd.Load(L"bad.kvd", false));
    EXPECT_FALSE(kvd.m_bLoaded);
    // The first case contains a complete software list, but a refusal must leave none of its rows
    // in the object.
    EXPECT_EQ(kvd.GetTable(L"#SWLIST")->GetRowCount(), 0);
    EXPECT_TRUE(datatest::NotHeld(KvdPath("bad.kvd")));
    // After a refusal the object holds no file, so there is nothing for an update to write.
    EXPECT_FALSE(kvd.Update());
  }
  WriteBytes("empty.kvd", {});
  CFileKVD empty;
  EXPECT_FALSE(empty.Load(L"empty.kvd", false));
  EXPECT_TRUE(datatest::NotHeld(KvdPath("empty.kvd")));
  CFileKVD missing;
  EXPECT_FALSE(missing.Load(L"missing.kvd", false));
  // The name is set only when the file could be opened, so a missing file leaves it empty.
  EXPECT_TRUE(missing.m_strFileName.empty());
}

TEST_F(KvdFile, UserInfoWithoutARowLoads) {
  Write("CheckOut/KVD/u.kvd", Section(L"#HEADER", {L"2\tt\t-"}) + Section(L"#USERINFO", {}) +
                                  Section(L"#SWLIST", {SwRow(L"1", L"A", L"B")}));
  CFileKVD kvd;
  ASSERT_TRUE(kvd.Load(L"u.kvd", false));
  // An empty section is accepted. Reading a cell of the absent row gives this text instead of
  // failing.
  EXPECT_EQ(kvd.GetTable(L"#USERINFO")->GetCell(0, L"PC_NAME"), L"ERROR : NULL");
}

TEST_F(KvdFile, AHeldFileLoadsTwiceButCannotBeSavedOver) {
  WriteBytes("pc.kvd", kextest::FromHex(kCanonicalHex));
  CFileKVD first, second;
  ASSERT_TRUE(first.Load(KvdPath("pc.kvd"), true));
  ASSERT_TRUE(second.Load(KvdPath("pc.kvd"), true));  // both share reading and writing
  // The row is deleted so that a save which got through would show up in the bytes compared below.
  first.GetTable(L"#SWLIST")->DeleteRow(0);
  EXPECT_FALSE(first.Save(KvdPath("pc.kvd"), true));  // the save denies writers
  EXPECT_EQ(ReadBytes("pc.kvd"), kextest::FromHex(kCanonicalHex));
  // The start entry is written even though the save then fails at the open. In that case the
  // failure line, with the system's message, takes the place of the end entry.
  std::vector<std::wstring> expected = {
      L"KVD File Save Start: " + KvdPath("pc.kvd") + L": OK",
      L"KVD file save failed: " + KvdPath("pc.kvd") +
          L": The process cannot access the file because it is being used by another process."};
  EXPECT_EQ(History(), expected);
}

TEST_F(KvdFile, SaveIntoAMissingFolderFailsAtTheOpen) {
  CFileKVD kvd;
  // The folder of a full path is not created by Save; compare SaveCreatesTheKvdFolder, where a
  // bare name is used.
  std::wstring path = Path("nowhere/a.kvd");
  EXPECT_FALSE(kvd.Save(path, true));
  EXPECT_TRUE(kvd.m_strFileName.empty());
  EXPECT_EQ(History().back(), L"KVD file save failed: " + path + L": The system cannot find the path specified.");
  EXPECT_FALSE(kvd.Update());  // saved objects were never loaded
}

TEST_F(KvdFile, UpdateRewritesTheLoadedFileAgainAndAgain) {
  WriteBytes("pc.kvd", kextest::FromHex(kCanonicalHex));
  CFileKVD kvd;
  ASSERT_TRUE(kvd.Load(L"pc.kvd", false));
  // Two rounds are needed: the second shows that the object can still write its file after the
  // first update.
  for (const wchar_t* name : {L"첫째", L"둘째"}) {
    ASSERT_TRUE(kvd.GetTable(L"#SWLIST")->SetCell(2, L"DISP_PRODUCT", name));
    ASSERT_TRUE(kvd.Update());
    CFileKVD reread;
    // The second object reads the file while the first still has it open, so it sees what actually
    // reached the file.
    ASSERT_TRUE(reread.Load(L"pc.kvd", false));
    EXPECT_EQ(reread.GetTable(L"#SWLIST")->GetCell(2, L"DISP_PRODUCT"), name);
  }
  // The object still holds the file it wrote: a save that denies writers is refused.
  CFileKVD other;
  EXPECT_FALSE(other.Save(KvdPath("pc.kvd"), true));
}

TEST_F(KvdFile, AFailedWriteKeepsThePreviousFile) {
  WriteBytes("pc.kvd", kextest::FromHex(kCanonicalHex));
  CFileKVD kvd;
  ASSERT_TRUE(kvd.Load(L"pc.kvd", false));
  // Each added row takes 57 bytes as plain text, line end included. 200 of them make 11400 bytes,
  // well over the limit of 8192 set below.
  for (int i = 0; i < 200; ++i) kvd.GetTable(L"#SWLIST")->AddRowText(SwRow(L"1", L"Company", L"Product"), L"\t");
  {
    // The limit applies to the whole process and ends with this block, before the later update
    // that is expected to succeed.
    datatest::FileSizeLimit limit(8192);
    EXPECT_FALSE(kvd.Update());
    EXPECT_FALSE(kvd.Save(KvdPath("pc.kvd"), true));  // held by kvd itself: refused at the open
    // This object holds no file, so its save gets past the open and fails during the write, which
    // kvd cannot show with its own file. Its 200 short rows of 45 bytes still make 9000.
    CFileKVD fresh;
    fresh.GetTable(L"#SWLIST")->AddRowText(SwRow(L"1", L"X", L"Y"), L"\t");
    for (int i = 0; i < 200; ++i) fresh.GetTable(L"#SWLIST")->AddRowText(SwRow(L"1", L"C", L"P"), L"\t");
    WriteBytes("other.kvd", kextest::FromHex(kCanonicalHex));
    EXPECT_FALSE(fresh.Save(L"other.kvd", false));
    // A failed save does not give the object a file name.
    EXPECT_TRUE(fresh.m_strFileName.empty());
  }
  // Both targets must still hold their old content in full, so a failed write may neither shorten
  // nor partly overwrite them.
  EXPECT_EQ(ReadBytes("pc.kvd"), kextest::FromHex(kCanonicalHex));
  EXPECT_EQ(ReadBytes("other.kvd"), kextest::FromHex(kCanonicalHex));
  auto log = History();
  // With fewer than two entries, size() - 2 would wrap around to a huge index, so the test has to
  // stop here.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], L"KVD File write error: " + KvdPath("other.kvd") + L": : error: 112");
  EXPECT_EQ(log.back(), L"KVD File Save End: " + KvdPath("other.kvd") + L": Failed");
  // Only the data files may remain in the folder; a leftover working file with another extension
  // would be reported here.
  for (const auto& e : std::filesystem::directory_iterator(Native("CheckOut/KVD")))
    EXPECT_EQ(e.path().extension(), ".kvd") << "left behind: " << e.path();
  // Once writing works again, Update goes on with the same file.
  ASSERT_TRUE(kvd.Update());
  CFileKVD reread;
  ASSERT_TRUE(reread.Load(L"pc.kvd", false));
  // The 3 rows of the fixture and the 200 added ones: the failed update cost the object neither
  // its rows nor its hold on the file.
  EXPECT_EQ(reread.GetTable(L"#SWLIST")->GetRowCount(), 203);
}

TEST_F(KvdFile, SaveCreatesTheKvdFolder) {
  CFileKVD kvd;
  // Only the header gets a row. The other two sections must still be written with both markers,
  // because a file without them could not be loaded again.
  kvd.GetTable(L"#HEADER")->AddRowText(L"2\t20250301_090507\t-", L"\t");
  ASSERT_TRUE(kvd.Save(L"a.kvd", false));
  EXPECT_EQ(datatest::Decode(Native("CheckOut/KVD/a.kvd")),
            L"#HEADER_START\r\n2\t20250301_090507\t-\r\n#HEADER_END\r\n#USERINFO_START\r\n#USERINFO_END\r\n"
            L"#SWLIST_START\r\n#SWLIST_END\r\n");
}

TEST(KvdSort, SortsByTwoKeysIgnoringCaseAndKeepsEqualRowsInOrder) {
  // In the first case A and a count as equal, so the product decides and y comes before z.
  // Descending order reverses both keys: b leads, then z comes before y.
  struct Case {
    const char* what;
    // An empty second key means that ties stay in their old order: the a rows numbered 2, 3 and 4
    // keep that sequence. In the underscore case B folds to b (0x62), which is behind the
    // underscore (0x5F); folding to upper case would leave B at 0x42 and turn the result around.
    std::wstring key1, key2;
    bool ascending;
    std::vector<std::pair<std::wstring, std::wstring>> rows, sorted;
  } cases[] = {
      {"company then product", L"COMPANY", L"PRODUCT", true,
       {{L"b", L"x"}, {L"A", L"z"}, {L"a", L"y"}}, {{L"a", L"y"}, {L"A", L"z"}, {L"b", L"x"}}},
      {"descending runs both keys down", L"COMPANY", L"PRODUCT", false,
       {{L"a", L"y"}, {L"b", L"x"}, {L"A", L"z"}}, {{L"b", L"x"}, {L"A", L"z"}, {L"a", L"y"}}},
      {"no second key keeps equal rows", L"COMPANY", L"", true,
       {{L"b", L"1"}, {L"a", L"2"}, {L"A", L"3"}, {L"a", L"4"}}, {{L"a", L"2"}, {L"A", L"3"}, {L"a", L"4"}, {L"b", L"1"}}},
      {"lower-case folding puts _ before letters", L"COMPANY", L"", true,
       {{L"AB", L"1"}, {L"A_", L"2"}}, {{L"A_", L"2"}, {L"AB", L"1"}}},
      {"unknown first key changes nothing", L"NOPE", L"PRODUCT", true,
       {{L"b", L"x"}, {L"a", L"y"}}, {{L"b", L"x"}, {L"a", L"y"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFileKVD kvd;
    for (const auto& [company, product] : c.rows) kvd.m_pSwList->AddRowText(SwRow(L"1", company, product), L"\t");
    kvd.SortSwList(c.key1, c.ascending, c.key2);
    // The loop below indexes rows by the expected list, so a differing count stops the test first.
    ASSERT_EQ(kvd.m_pSwList->GetRowCount(), static_cast<int>(c.sorted.size()));
    for (std::size_t i = 0; i < c.sorted.size(); ++i) {
      // The cells are compared with their case, so the sort may fold letters for comparing but
      // must not change the stored text.
      EXPECT_EQ(kvd.m_pSwList->GetCell(static_cast<int>(i), L"COMPANY"), c.sorted[i].first);
      EXPECT_EQ(kvd.m_pSwList->GetCell(static_cast<int>(i), L"PRODUCT"), c.sorted[i].second);
    }
  }
}

}  // namespace
