// The per-PC document's rules without a display: the "KVD" and "CHECK" payloads (bytes,
// round trip, short and corrupt payloads), rows made from check-list items, the shown
// rows and their table indexes, user information, typed-in rows, deletion order, the
// web-address check and the table export.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "collector/data/FileCheckList.h"
#include "collector/data/FileKVD.h"
#include "collector/data/FilePackage.h"
#include "collector/shell/kvd/core/KvdPayload.h"
#include "collector/shell/kvd/core/KvdRules.h"
#include "platform/archive.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace {

// A "#SWLIST" row of 22 cells: the given GUBUN, company, product and REG/WEB, the rest
// named after their column number.
std::wstring SwRow(const std::wstring& gubun, const std::wstring& company, const std::wstring& product,
                   const std::wstring& etc = L"-", const std::wstring& reg = L"-", const std::wstring& web = L"-") {
  std::vector<std::wstring> c;
  for (int i = 0; i < 22; ++i) c.push_back(L"c" + std::to_wstring(i));
  c[0] = gubun;
  c[7] = company;
  c[8] = product;
  c[13] = L"1";
  c[17] = etc;
  c[19] = reg;
  c[20] = web;
  return plat::JoinW(c, L"\t");
}

void AddRows(CFileKVD& kvd, const std::vector<std::wstring>& rows) {
  for (const auto& r : rows) ASSERT_GE(kvd.m_pSwList->AddRowText(r, L"\t"), 0);
}

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}
// The archive form of a short ASCII string: FF FE FF, the length, UTF-16LE units.
std::string Str(const std::string& ascii) {
  std::string s = Bytes({0xFF, 0xFE, 0xFF, static_cast<int>(ascii.size())});
  for (char c : ascii) s += std::string{c, '\0'};
  return s;
}
std::string U32(std::uint32_t v) {
  return Bytes({static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF),
                static_cast<int>(v >> 24)});
}

std::string CheckPayload(std::uint32_t count, const std::vector<std::pair<std::wstring, std::uint32_t>>& items) {
  plat::ArchiveWriter w;
  w.WriteString(kFromChecklist);
  w.WriteUInt32(count);
  for (const auto& [type, index] : items) {
    w.WriteString(type);
    w.WriteUInt32(index);
  }
  return w.Take();
}

// Key files in memory: check-list rows 0..2, packages 900 (two editions) and 901 (no
// "#PACKAGE" row for its edition).
struct KeyFiles {
  CFileCheckList checkList;
  CFilePackage packages;
  KeyFiles() {
    auto cl = [](const std::wstring& id, const std::wstring& disp, const std::wstring& reg, const std::wstring& web,
                 const std::wstring& lic) {
      return id + L"\tCo\tProd\t1.0\torig.exe\tapp.exe\tDispCo\t" + disp + L"\t1000\t0\tg\tgn\t1\tHKLM\\x\t" + reg +
             L"\t" + web + L"\t" + lic;
    };
    for (const auto& r : {cl(L"11", L"Windows", L"null", L"http://a.example", L"NULL"),
                          cl(L"12", L"Editor", L"NULL", L"null", L"-"), cl(L"13", L"Tool", L"Null", L"-", L"L1")})
      EXPECT_GE(checkList.GetTable(L"#CHECKLIST")->AddRowText(r, L"\t"), 0);
    EXPECT_GE(packages.GetTable(L"#PACKAGE")->AddRowText(L"900\tSuiteCo\tSuite\t2\t1\tG\t1\t11;12", L"\t"), 0);
    EXPECT_GE(packages.GetTable(L"#SUB")->AddRowText(L"900\tPro\t5000\t11;12", L"\t"), 0);
    EXPECT_GE(packages.GetTable(L"#SUB")->AddRowText(L"900\t0\t3000\t11", L"\t"), 0);
    EXPECT_GE(packages.GetTable(L"#SUB")->AddRowText(L"901\tX\t1\t11", L"\t"), 0);
  }
};

}  // namespace

TEST(KvdPayload, BytesOfARowDrag) {
  const std::string bytes = EncodeKvdPayload(L"G\tP", {L"r1", L"가"});
  // FROM_KVD, count 2, version "2", user information, two rows; "가" is U+AC00.
  const std::string expected = Str("FROM_KVD") + U32(2) + Bytes({0xFF, 0xFE, 0xFF, 0x01, 0x32, 0x00}) +
                               Str("G\tP") + Str("r1") + Bytes({0xFF, 0xFE, 0xFF, 0x01, 0x00, 0xAC});
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(bytes.substr(0, 4), Bytes({0xFF, 0xFE, 0xFF, 0x08}));

  // A 300-unit row takes the 16-bit length escape.
  const std::string longRow = EncodeKvdPayload(L"u", {std::wstring(300, L'x')});
  const std::size_t at = (Str("FROM_KVD") + U32(1) + Str("2") + Str("u")).size();
  EXPECT_EQ(longRow.substr(at, 6), Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
}

TEST(KvdPayload, RoundTripShortAndCorruptPayloads) {
  const std::string good = EncodeKvdPayload(L"G\tP", {L"a", L"b", L"c"});
  DropPayload p = DecodeDropPayload(good);
  ASSERT_EQ(p.kind, DropPayload::Kind::Kvd);
  EXPECT_EQ(p.rows, (std::vector<std::wstring>{L"a", L"b", L"c"}));
  EXPECT_FALSE(p.shortOfCount);

  // Count 3 but two rows (a drag that skipped an empty row): the two rows are kept.
  const std::string shortOne = Str("FROM_KVD") + U32(3) + Str("2") + Str("u") + Str("a") + Str("b");
  p = DecodeDropPayload(shortOne);
  ASSERT_EQ(p.kind, DropPayload::Kind::Kvd);
  EXPECT_EQ(p.rows.size(), 2u);
  EXPECT_TRUE(p.shortOfCount);

  // A huge count on a small payload reads only what is there.
  p = DecodeDropPayload(Str("FROM_KVD") + U32(0xFFFFFFFF) + Str("2") + Str("u") + Str("a"));
  ASSERT_EQ(p.kind, DropPayload::Kind::Kvd);
  EXPECT_EQ(p.rows.size(), 1u);

  // Elements beyond the count are not read.
  p = DecodeDropPayload(Str("FROM_KVD") + U32(1) + Str("2") + Str("u") + Str("a") + Str("b"));
  EXPECT_EQ(p.rows.size(), 1u);

  // Every cut of a good payload: never a crash; a cut inside an element is corrupt and
  // yields no rows, a cut between rows keeps the whole rows before it.
  for (std::size_t n = 0; n < good.size(); ++n) {
    DropPayload cut = DecodeDropPayload(std::string_view(good).substr(0, n));
    if (cut.kind == DropPayload::Kind::Kvd) {
      EXPECT_LT(cut.rows.size(), 3u) << n;
      EXPECT_TRUE(cut.shortOfCount) << n;
    } else {
      EXPECT_EQ(cut.kind, DropPayload::Kind::Corrupt) << n;
      EXPECT_TRUE(cut.rows.empty()) << n;
    }
  }

  struct Case {
    const char* name;
    std::string bytes;
    DropPayload::Kind kind;
  };
  const Case cases[] = {
      {"empty", "", DropPayload::Kind::Corrupt},
      {"no Unicode mark", Bytes({0x08, 'F', 'R', 'O', 'M', '_', 'K', 'V', 'D'}) + U32(0), DropPayload::Kind::Corrupt},
      {"odd string length", Bytes({0xFF, 0xFE, 0xFF, 0x02, 'A', 0}), DropPayload::Kind::Corrupt},
      {"row cut off", Str("FROM_KVD") + U32(2) + Str("2") + Str("u") + Str("ab").substr(0, 6),
       DropPayload::Kind::Corrupt},
      {"result drag", Str("FROM_RST") + U32(1) + Str("x"), DropPayload::Kind::Other},
      {"no count", Str("FROM_KVD"), DropPayload::Kind::Corrupt},
  };
  for (const auto& c : cases) {
    DropPayload d = DecodeDropPayload(c.bytes);
    EXPECT_EQ(d.kind, c.kind) << c.name;
    EXPECT_TRUE(d.rows.empty()) << c.name;
  }
}

TEST(KvdPayload, ChecklistItems) {
  DropPayload p = DecodeDropPayload(CheckPayload(2, {{L"패키지", 0}, {L"Windows", 7}}));
  ASSERT_EQ(p.kind, DropPayload::Kind::Checklist);
  ASSERT_EQ(p.items.size(), 2u);
  EXPECT_EQ(p.items[0].word, L"패키지");
  EXPECT_EQ(p.items[1].index, 7);

  p = DecodeDropPayload(CheckPayload(3, {{L"a", 1}}));
  EXPECT_EQ(p.items.size(), 1u);
  EXPECT_TRUE(p.shortOfCount);
  // An index cut off: corrupt, nothing taken.
  const std::string cut = CheckPayload(2, {{L"a", 1}, {L"b", 2}});
  p = DecodeDropPayload(std::string_view(cut).substr(0, cut.size() - 2));
  EXPECT_EQ(p.kind, DropPayload::Kind::Corrupt);
  EXPECT_TRUE(p.items.empty());
}

TEST(KvdRows, RowsFromChecklistItems) {
  KeyFiles k;
  auto row = [&](const std::wstring& type, std::uint32_t index) {
    return ChecklistItemRow({type, static_cast<std::int32_t>(index)}, &k.checkList, &k.packages);
  };
  // A package edition: GUBUN 0, EXE_FILE "-", the edition's price, the package's type.
  EXPECT_EQ(row(L"패키지", 0), L"0\t900\t-\t-\t-\t-\t-\tSuiteCo\tSuite(Pro)\t5000\t-\t-\t-\t2\t-\t-\t-\t-\t-\t-\t-\t-");
  EXPECT_EQ(row(L"패키지", 1), L"0\t900\t-\t-\t-\t-\t-\tSuiteCo\tSuite\t3000\t-\t-\t-\t2\t-\t-\t-\t-\t-\t-\t-\t-");
  // A Windows entry is a program with ETC "-"; null and NULL read "-".
  EXPECT_EQ(row(L"Windows", 0),
            L"1\t11\tCo\tProd\t1.0\torig.exe\tapp.exe\tDispCo\tWindows\t1000\t-\t-\t-\t0\t-\t-\t-\t-\t-\t-\t"
            L"http://a.example\t-");
  EXPECT_EQ(plat::SplitW(row(L"상용", 1), L"\t")[20], L"-");
  EXPECT_EQ(plat::SplitW(row(L"상용", 2), L"\t")[19], L"Null");
  // Nothing for an index outside the tables, a package without its row, missing files.
  EXPECT_EQ(row(L"패키지", 2), L"");
  EXPECT_EQ(row(L"패키지", 3), L"");
  EXPECT_EQ(row(L"상용", 3), L"");
  EXPECT_EQ(row(L"상용", 0xFFFFFFFF), L"");
  EXPECT_EQ(ChecklistItemRow({L"상용", 0}, nullptr, nullptr), L"");
  EXPECT_EQ(ChecklistItemRow({L"패키지", 0}, nullptr, nullptr), L"");

  // Adding a drop: the good items only, indexes of the new rows.
  CFileKVD kvd;
  AddRows(kvd, {SwRow(L"1", L"A", L"a")});
  DropPayload p = DecodeDropPayload(CheckPayload(4, {{L"상용", 2}, {L"상용", 99}, {L"패키지", 0}, {L"패키지", 2}}));
  EXPECT_EQ(AddDroppedRows(kvd, p, &k.checkList, &k.packages), (std::vector<int>{1, 2}));
  EXPECT_EQ(kvd.m_pSwList->GetRowCount(), 3);

  // "KVD" rows unchanged; a row of the wrong cell count is skipped.
  p = DecodeDropPayload(EncodeKvdPayload(L"u", {SwRow(L"1", L"B", L"b"), L"too\tfew", SwRow(L"3", L"C", L"c")}));
  EXPECT_EQ(AddDroppedRows(kvd, p, nullptr, nullptr), (std::vector<int>{3, 4}));
  EXPECT_EQ(kvd.m_pSwList->GetRowText(4), SwRow(L"3", L"C", L"c"));
  p.kind = DropPayload::Kind::Other;
  EXPECT_TRUE(AddDroppedRows(kvd, p, nullptr, nullptr).empty());
}

TEST(KvdRows, ShownRowsNumberingAndTableIndexes) {
  CFileKVD kvd;
  AddRows(kvd, {SwRow(L"1", L"A", L"a", L"OS", L"HKLM\\x", L"http://a"), SwRow(L"99", L"Hidden", L"h"),
                SwRow(L"3", L"B", L"b")});
  std::vector<KvdShownRow> rows = BuildKvdShownRows(kvd);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cells, (std::vector<std::wstring>{L"001", L"1", L"쉐어", L"A", L"a", L"c12", L"c18", L"c6", L"c10",
                                                      L"OS", L"c21", L"HKLM\\x"}));
  EXPECT_EQ(rows[0].web, L"http://a");
  EXPECT_EQ(rows[1].cells[0], L"002");
  EXPECT_EQ(rows[1].cells[9], L"");  // ETC "-" shows empty
  EXPECT_EQ(rows[1].tableIndex, 2);  // the "99" row is skipped, not shifted onto

  for (const auto& [count, first, last] :
       {std::tuple{999, L"001", L"999"}, std::tuple{1000, L"0001", L"1000"}, std::tuple{12345, L"00001", L"12345"}}) {
    CFileKVD big;
    for (int i = 0; i < count; ++i) big.m_pSwList->AddRowText(SwRow(L"1", L"A", std::to_wstring(i)), L"\t");
    std::vector<KvdShownRow> shown = BuildKvdShownRows(big);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(shown.front().cells[0], first);
    EXPECT_EQ(shown.back().cells[0], last);
  }

  EXPECT_EQ(KvdSwTypeText(L"상용"), L"-");
  EXPECT_EQ(KvdSwTypeText(L"4"), L"Conditional");

  // Deleting two shown rows: the larger table index first; the "99" row stays.
  EXPECT_EQ(DeleteKvdRows(kvd, {0, 2}), (std::vector<int>{2, 0}));
  ASSERT_EQ(kvd.m_pSwList->GetRowCount(), 1);
  EXPECT_EQ(kvd.m_pSwList->GetCell(0, L"GUBUN"), L"99");
  EXPECT_TRUE(DeleteKvdRows(kvd, {5, -1}).empty());
}

TEST(KvdRows, UserInformationKeepsTheAgentsCells) {
  CFileKVD kvd;
  kvd.m_pUserInfo->AddRowText(L"Sales\tPC-7\tKim\tIntel x64\tWindows 11\t1\t10.0.0.7\tCore i7", L"\t");
  UserEntry e = ReadKvdUserInfo(kvd);
  EXPECT_EQ(e.company, L"Sales");
  EXPECT_EQ(e.pcKind, 1);
  EXPECT_FALSE(ApplyKvdUserInfo(kvd, e));  // nothing changed

  e.userName = L"Lee";
  EXPECT_TRUE(ApplyKvdUserInfo(kvd, e));
  EXPECT_EQ(kvd.m_pUserInfo->GetRowText(0), L"Sales\tPC-7\tLee\tIntel x64\tWindows 11\t1\t10.0.0.7\tCore i7");
  e.company = L"A\tB";
  e.pcKind = 0;
  EXPECT_TRUE(ApplyKvdUserInfo(kvd, e));
  EXPECT_EQ(kvd.m_pUserInfo->GetRowText(0), L"A B\tPC-7\tLee\tIntel x64\tWindows 11\t0\t10.0.0.7\tCore i7");

  // PC kind not a number: none chosen. A missing row is made whole.
  CFileKVD odd;
  odd.m_pUserInfo->AddRowText(L"G\tP\tU\t-\t-\tx\t-\t-", L"\t");
  EXPECT_EQ(ReadKvdUserInfo(odd).pcKind, -1);
  CFileKVD none;
  EXPECT_EQ(ReadKvdUserInfo(none).company, L"");
  EXPECT_TRUE(ApplyKvdUserInfo(none, UserEntry{1, L"U", L"P", L"G"}));
  EXPECT_EQ(none.m_pUserInfo->GetRowText(0), L"G\tP\tU\t-\t-\t1\t-\t ");
}

TEST(KvdRows, NewDocumentTypedInRowsAndDuplicates) {
  CFileKVD kvd;
  FillNewKvd(kvd, UserEntry{0, L"홍길동", L"PC-01", L"총무/팀"}, L"20261217_101500");
  EXPECT_EQ(kvd.m_pHeader->GetRowText(0), L"2\t20261217_101500\t-");
  EXPECT_EQ(kvd.m_pUserInfo->GetRowText(0), L"총무/팀\tPC-01\t홍길동\t-\t-\t0\t-\t ");
  EXPECT_EQ(kvd.m_pSwList->GetRowCount(), 0);
  EXPECT_EQ(DefaultKvdSaveName(kvd, L"20261218"), L"총무_팀_홍길동_20261218");

  const SwEntry sw{L"Maker", L"app.exe", L"App Suite", L"orig.exe", L"App", L"1.0"};
  EXPECT_EQ(DirectInputRow(sw),
            L"3\t0\tMaker\tApp\t1.0\torig.exe\tapp.exe\tMaker\tApp Suite\t0\t-\t-\t-\t-\tApp\torig.exe\t1.0\tMaker\t-\t-\t-\t-");
  SwEntry tabbed = sw;
  tabbed.product = L"A\tB\r\nC";
  tabbed.version = L"";
  const std::vector<std::wstring> cells = plat::SplitW(DirectInputRow(tabbed), L"\t");
  ASSERT_EQ(cells.size(), 22u);
  EXPECT_EQ(cells[3], L"A B  C");
  EXPECT_EQ(cells[4], L"-");

  AddRows(kvd, {SwRow(L"1", L"MAKER", L"app suite")});
  EXPECT_EQ(FindKvdDuplicate(kvd, L"maker", L"App Suite"), 0);
  EXPECT_EQ(FindKvdDuplicate(kvd, L"maker", L"App"), -1);
}

TEST(KvdRows, WebAddresses) {
  for (const wchar_t* ok : {L"http://a.example", L"HTTPS://a.example/x?y=1&z=2", L"https://한글.example"})
    EXPECT_TRUE(IsLaunchableWebAddress(ok)) << plat::ToUtf8(ok);
  for (const wchar_t* bad : {L"-", L"", L"http://", L"javascript:x", L"file:///etc/passwd", L"http://a b",
                             L"http://a\"--x", L"http://a\t", L"www.example.com", L"ftp://a", L" http://a"})
    EXPECT_FALSE(IsLaunchableWebAddress(bad)) << plat::ToUtf8(bad);
}

TEST(KvdExport, ExactBytesEscapedAndNoFileOnFailure) {
  const std::vector<std::vector<std::wstring>> rows = {
      {L"001", L"1", L"상용", L"<b>&\"", L"=1+1", L"hidden", L"2024-01-02", L"a.exe", L"C:\\p", L"", L"lic", L"reg"},
      {L"x", L"3"}};
  const std::wstring html = BuildKvdExportHtml(L"pc.kvd", rows);
  const std::wstring tc = L" style=\"mso-number-format:'\\@'\">";
  const std::wstring expected =
      L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">"
      L"<table><tr><td colspan=9 align=left><font size=4><bold>파일명: pc.kvd</td></tr></table>"
      L"<table border=1><tr><td bgcolor=ffbf02 align=center>번호</td><td bgcolor=ffbf02 align=center>구분</td>"
      L"<td bgcolor=ffbf02 align=center>유형</td><td bgcolor=ffbf02 align=center>저작권사</td>"
      L"<td bgcolor=ffbf02 align=center>프로그램명</td><td bgcolor=ffbf02 align=center>설치일</td>"
      L"<td bgcolor=ffbf02 align=center>실행파일명</td><td bgcolor=ffbf02 align=center>파일경로</td>"
      L"<td bgcolor=ffbf02 align=center>비고</td></tr>"
      L"<tr><td align=center>1</td><td align=center" + tc + L"1</td><td align=center" + tc + L"상용</td><td" + tc +
      L"&lt;b&gt;&amp;&quot;</td><td" + tc + L"=1+1</td><td align=center" + tc + L"2024-01-02</td><td" + tc +
      L"a.exe</td><td" + tc + L"C:\\p</td><td align=center" + tc + L"</td></tr>\r\n"
      L"<tr><td align=center>-1</td><td align=center" + tc + L"3</td><td align=center" + tc + L"</td><td" + tc +
      L"</td><td" + tc + L"</td><td align=center" + tc + L"</td><td" + tc + L"</td><td" + tc +
      L"</td><td align=center" + tc + L"</td></tr>\r\n</table>\r\n";
  EXPECT_EQ(html, expected);

  EXPECT_EQ(KvdExportPath(L"C:\\out", L"", ExportClock{2026, 1, 2, 3, 4, 5}),
            L"C:\\out\\_2026년01월02일03시04분05초.xls");

  kextest::TempDir dir;
  const std::wstring path = plat::ToWindowsPath((dir.path() / "x.xls").string());
  ASSERT_EQ(WriteKvdExport(path, html), L"");
  const auto bytes = kextest::ReadFileBytes(dir.path() / "x.xls");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), plat::ToCp949(html));
  EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("charset=euc-kr"), std::string::npos);

  // A failed conversion: the message with its reason, and no file.
  const std::wstring other = plat::ToWindowsPath((dir.path() / "y.xls").string());
  auto fail = [](std::uint32_t code) {
    return [code](const std::wstring&, std::string&) { return code; };
  };
  EXPECT_EQ(WriteKvdExport(other, html, fail(1113)), L"엑셀 저장실패\n\n잘못된 유니코드값이 들어있습니다.");
  EXPECT_EQ(WriteKvdExport(other, html, fail(122)), L"엑셀 저장실패\n\n버퍼 사이즈가 부족합니다.");
  EXPECT_EQ(WriteKvdExport(other, html, fail(5)), L"엑셀 저장실패");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "y.xls"));
  // A folder that does not exist, a folder where the file would go: the file and why.
  const std::string missing = (dir.path() / "no" / "z.xls").string();
  EXPECT_EQ(WriteKvdExport(plat::ToWindowsPath(missing), html),
            L"엑셀 저장 실패!\n\n파일 경로: " + plat::FromUtf8(missing) + L"\n\n오류 내용: 지정한 경로를 찾을 수 없습니다.");
  std::filesystem::create_directories(dir.path() / "dir.xls");
  EXPECT_EQ(WriteKvdExport(plat::ToWindowsPath((dir.path() / "dir.xls").string()), html),
            L"엑셀 저장 실패!\n\n파일 경로: " + plat::FromUtf8((dir.path() / "dir.xls").string()) +
                L"\n\n오류 내용: 같은 이름의 폴더가 있습니다.");
}
