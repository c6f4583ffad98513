// The result list as shown, sorted, opened by double click and exported, and the
// checks of the user-information entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "agent/app/core/ResultView.h"
#include "agent/app/core/UserInfoRules.h"
#include "agent/app/tests/AppTestSupport.h"
#include "agent/inventory/RunConfig.h"
#include "platform/text.h"

namespace {

// Builds one raw result line of 23 tab-separated fields. The company and product arguments go to
// DISP_COMPANY and DISP_PRODUCT (fields 8 and 9), while COMPANY and PRODUCT hold the fixed C and
// P, so a list that read the wrong pair would show those letters. The exe argument fills both file
// name fields.
std::wstring Line(const std::wstring& number, const std::wstring& gubun, const std::wstring& dbId,
                  const std::wstring& company, const std::wstring& product, const std::wstring& exe,
                  const std::wstring& path, const std::wstring& swType, const std::wstring& etc = L"-") {
  // number, GUBUN, DB_ID, COMPANY, PRODUCT, VERSION, ORIGINAL_FILE, EXE_FILE, DISP_COMPANY, DISP_PRODUCT, PRICE,
  // PATH, CREATE_DATE, SERIAL_NO, SW_TYPE, GRP_ID, GRP_NAME, GRP_SEQ, ETC, INSTALL_DATE, REG, WEB, LIC
  return plat::Format(L"%s\t%s\t%s\tC\tP\t1.0\t%s\t%s\t%s\t%s\t100\t%s\t2025-01-02\t-\t%s\t0\t-\t0\t%s\t2024-12-31\t-\t-\t-",
                      number, gubun, dbId, exe, exe, company, product, path, swType, etc);
}

TEST(ResultViewRows, ColumnsAndTypeWords) {
  const ResultRowArray lines = {
      Line(L"1", L"1", L"1001", L"Microsoft", L"Word", L"WINWORD.EXE", L"C:\\Office", L"0"),
      Line(L"2", L"9", L"-", L"네이버", L"나눔고딕", L"NanumGothic.ttf", L"C:\\Windows\\Fonts", L"폰트", L"폰트"),
      Line(L"3", L"2", L"0", L"X", L"Y", L"y.exe", L"C:\\Y", L"상용"),
  };
  std::vector<ListRow> rows;
  std::wstring message;
  ASSERT_TRUE(BuildListRows(lines, rows, message));
  ASSERT_EQ(rows.size(), 3u);
  // The cells follow the list's column order, not the order of the raw line: the install date
  // (field 19) comes before the create date (field 12), and ETC (field 18) is last. SW_TYPE 0 is
  // shown as a word.
  const std::array<std::wstring, 10> first = {L"1", L"1", L"상용", L"Microsoft", L"Word", L"WINWORD.EXE",
                                              L"C:\\Office", L"2024-12-31", L"2025-01-02", L"-"};
  EXPECT_EQ(rows[0].cells, first);
  EXPECT_EQ(rows[0].dbId, 1001);
  // This line's SW_TYPE is the word for font, but the type cell shows a dash. The word appears in
  // the last cell, which comes from ETC.
  EXPECT_EQ(rows[1].cells[2], L"-");
  EXPECT_EQ(rows[1].dbId, 0);  // "-" converts to 0 without complaint
  EXPECT_EQ(rows[1].cells[9], L"폰트");
  // A type that is already this word is shown unchanged.
  EXPECT_EQ(rows[2].cells[2], L"상용");
}

TEST(ResultViewRows, OutOfRangeIdStopsTheRefill) {
  const ResultRowArray lines = {
      Line(L"1", L"1", L"7", L"A", L"a", L"a.exe", L"C:\\A", L"0"),
      Line(L"2", L"1", L"99999999999", L"B", L"비", L"b.exe", L"C:\\B", L"0"),
      Line(L"3", L"1", L"8", L"C", L"c", L"c.exe", L"C:\\C", L"0"),
  };
  std::vector<ListRow> rows;
  std::wstring message;
  // 99999999999 is above 2147483647, the largest 32-bit signed value. Building stops at that line:
  // the row before it stays in the output and the third line is not added, although its id 8 is
  // fine.
  EXPECT_FALSE(BuildListRows(lines, rows, message));
  EXPECT_EQ(rows.size(), 1u);
  // The message names the offending line by its own number and product, so the user can find it in
  // the file.
  EXPECT_EQ(message, L"잘못된 ID 값입니다(99999999999).\n번호: 2\n제품명: 비");
}

TEST(ResultViewSort, NumbersAndTextColumns) {
  ResultRowArray lines = {
      Line(L"2", L"9", L"1", L"beta", L"b", L"b.exe", L"C:\\B", L"0"),
      Line(L"10", L"1", L"2", L"Alpha", L"a", L"a.exe", L"C:\\A", L"0"),
      Line(L"1", L"0", L"3", L"gamma", L"c", L"c.exe", L"C:\\C", L"0"),
  };
  // Reads a field of the raw line, so the index here is not the list column passed to the sort.
  // The lines are captured by reference, so each call sees the latest order.
  auto firstCells = [&](std::size_t cell) {
    std::vector<std::wstring> out;
    for (const auto& l : lines) out.push_back(plat::SplitW(l, L"\t")[cell]);
    return out;
  };
  // Sorted as text, the descending order would be 2, 10, 1.
  SortResultLines(lines, 0, false);
  EXPECT_EQ(firstCells(0), (std::vector<std::wstring>{L"10", L"2", L"1"}));  // as numbers, not text
  SortResultLines(lines, 0, true);
  EXPECT_EQ(firstCells(0), (std::vector<std::wstring>{L"1", L"2", L"10"}));
  // List column 3 is sorted by raw field 8, so the check below reads 8.
  SortResultLines(lines, 3, true);  // DISP_COMPANY ignoring case
  EXPECT_EQ(firstCells(8), (std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"}));
  SortResultLines(lines, 1, false);
  EXPECT_EQ(firstCells(1), (std::vector<std::wstring>{L"9", L"1", L"0"}));
}

TEST(ResultViewDoubleClick, Targets) {
  ListRow row;
  row.cells[5] = L"a.exe;b.exe";
  row.cells[6] = L"C:\\One;C:\\Two";
  // Both cells may hold several entries separated by semicolons. The first folder and the first
  // file name are joined with a backslash, and the rest are ignored.
  EXPECT_EQ(DoubleClickTarget(row, 5), L"C:\\One\\a.exe");
  EXPECT_EQ(DoubleClickTarget(row, 6), L"C:\\One");
  // A column that is neither file name nor folder gives an empty target.
  EXPECT_EQ(DoubleClickTarget(row, 4), L"");
  row.cells[5] = L"-";
  row.cells[6] = L"-";
  // A dash stands for no value and comes back as it is, not joined into a path.
  EXPECT_EQ(DoubleClickTarget(row, 5), L"-");
  EXPECT_EQ(DoubleClickTarget(row, 6), L"-");
  row.cells[5] = L"";
  row.cells[6] = L"C:\\Folder";
  // With an empty file name the target is the folder itself, without a trailing backslash.
  EXPECT_EQ(DoubleClickTarget(row, 5), L"C:\\Folder");
}

TEST(ResultViewExport, DocumentBytesAreCp949WithEveryCellEscaped) {
  std::vector<ListRow> rows(2);
  rows[0].cells = {L"1", L"1", L"상용", L"A&B <Corp>", L"\"Q\" 프로그램", L"q.exe", L"C:\\Q", L"2024-01-01",
                   L"2024-02-02", L"-"};
  rows[1].cells = {L"2", L"9", L"-", L"네이버", L"나눔고딕", L"NanumGothic.ttf", L"C:\\Windows\\Fonts", L"-", L"-", L"폰트"};
  const std::wstring doc = BuildExportHtml(rows);
  // The whole document is compared, so unclosed tags and line ends count too. Rows end in CR LF
  // but the document ends in LF CR, and tidying either one breaks this test. The markup characters
  // in the first row's company and product must come out as entities.
  const std::wstring expected =
      L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">"
      L"<table><tr><td colspan=8 align=left><font size=4><bold>점검 결과</td></tr></table>"
      L"<table border=1><tr><td bgcolor=ffbf02>번호</td><td bgcolor=ffbf02>구분</td><td bgcolor=ffbf02>유형</td>"
      L"<td bgcolor=ffbf02>저작권사</td><td bgcolor=ffbf02>프로그램명</td><td bgcolor=ffbf02>실행파일명</td>"
      L"<td bgcolor=ffbf02>파일경로</td><td bgcolor=ffbf02>설치일</td><td bgcolor=ffbf02>최종사용일</td>"
      L"<td bgcolor=ffbf02>비고</td></tr>"
      L"<tr><td>1</td><td>1</td><td>상용</td><td>A&amp;B &lt;Corp&gt;</td><td>&quot;Q&quot; 프로그램</td><td>q.exe</td>"
      L"<td>C:\\Q</td><td>2024-01-01</td><td>2024-02-02</td><td>-</td></tr>\r\n"
      L"<tr><td>2</td><td>9</td><td>-</td><td>네이버</td><td>나눔고딕</td><td>NanumGothic.ttf</td>"
      L"<td>C:\\Windows\\Fonts</td><td>-</td><td>-</td><td>폰트</td></tr>\r\n"
      L"</table>\n\r";
  EXPECT_EQ(doc, expected);

  apptest::FakeMachine machine(false);
  const std::wstring path = apptest::Win(machine.drive() / "out.xls");
  unsigned long error = 1;
  ASSERT_EQ(WriteExportFile(path, doc, DefaultCp949Converter, error), ExportStatus::kSaved);
  const auto bytes = kextest::ReadFileBytes(machine.drive() / "out.xls");
  // The file is read back as raw bytes and must equal the converted text exactly. That also rules
  // out any newline translation while writing.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), plat::ToCp949(expected));
  // "점검 결과" in code page 949, and no byte-order mark.
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("\xC1\xA1\xB0\xCB \xB0\xE1\xB0\xFA"), std::string::npos);
  EXPECT_EQ(text.substr(0, 5), "<meta");
  EXPECT_EQ(text.substr(text.size() - 2), "\n\r");
}

TEST(ResultViewExport, FailuresLeaveTheirOutcome) {
  apptest::FakeMachine machine(false);
  unsigned long error = 0;
  // The folder does not exist, so the failure is reported as an open failure and not as a
  // conversion failure.
  EXPECT_EQ(WriteExportFile(L"C:\\missing\\out.xls", L"x", DefaultCp949Converter, error), ExportStatus::kOpenFailed);
  // Stands in for the real converter: it sets an error code and returns false without producing
  // any bytes.
  auto failing = [](const std::wstring&, std::string&, unsigned long& e) {
    e = 1113;
    return false;
  };
  const std::wstring path = apptest::Win(machine.drive() / "bad.xls");
  EXPECT_EQ(WriteExportFile(path, L"x", failing, error), ExportStatus::kConvertFailed);
  EXPECT_EQ(error, 1113ul);
  // The target is opened before the text is converted, so a failed conversion leaves an empty file
  // behind.
  EXPECT_TRUE(std::filesystem::exists(machine.drive() / "bad.xls"));
  EXPECT_EQ(std::filesystem::file_size(machine.drive() / "bad.xls"), 0u);
  // These are Windows error codes with a text of their own. Any further code, such as 5 below, is
  // expected to give an empty text, so a caller must be ready for that.
  EXPECT_EQ(ConversionErrorText(122), L"버퍼 사이즈가 부족합니다.");
  EXPECT_EQ(ConversionErrorText(1004), L"잘못된 플래그값입니다.");
  EXPECT_EQ(ConversionErrorText(87), L"잘못된 파라메터값입니다.");
  EXPECT_EQ(ConversionErrorText(1113), L"잘못된 유니코드값이 들어있습니다.");
  EXPECT_EQ(ConversionErrorText(5), L"");
}

TEST(UserInfoChecks, Table) {
  // One row holds the three entries as typed and the expected verdict, message and field to focus.
  // A company of blanks counts as empty because entries are trimmed first, while an empty file
  // part is accepted. Forbidden characters are listed one per line, and a control character is
  // given by its code, as with U+0009 for the tab.
  const struct {
    const wchar_t* company;
    const wchar_t* user;
    const wchar_t* part;
    bool ok;
    const wchar_t* message;
    UserInfoField focus;
  } cases[] = {
      {L"  총무팀 ", L" 홍길동", L"", true, L"", UserInfoField::kNone},
      {L"  ", L"u", L"p", false, L"회사(부서)명을 입력하세요.", UserInfoField::kCompany},
      {L"c", L"", L"p", false, L"사용자명을 입력하세요.", UserInfoField::kUser},
      {L"a_b", L"u", L"p", false, L"회사(부서)명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\n_(underscore)",
       UserInfoField::kCompany},
      {L"c", L"x/y:z", L"p", false, L"사용자명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\n/\n:",
       UserInfoField::kUser},
      {L"c", L"u", L"a\tb", false, L"결과 파일명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\nU+0009(제어 문자)",
       UserInfoField::kFilePart},
  };
  for (const auto& c : cases) {
    const UserInfoCheck r = CheckUserInfo(c.company, c.user, c.part);
    EXPECT_EQ(r.ok, c.ok) << plat::ToUtf8(c.company);
    EXPECT_EQ(r.message, c.message) << plat::ToUtf8(c.company);
    EXPECT_EQ(r.focus, c.focus) << plat::ToUtf8(c.company);
  }
  const UserInfoCheck trimmed = CheckUserInfo(L"  총무팀 ", L" 홍길동", L"");
  // The name is company, user and part joined by underscores. An empty part still leaves the
  // second underscore before the extension.
  EXPECT_EQ(trimmed.fileName, L"총무팀_홍길동_.kvd");
}

TEST(UserInfoChecks, NameLengthLimitIs49) {
  // "c_u_" + part + ".kvd" = 8 + part.
  const std::wstring part41(41, L'가');
  EXPECT_TRUE(CheckUserInfo(L"c", L"u", part41).ok);
  const UserInfoCheck r = CheckUserInfo(L"c", L"u", part41 + L"x");
  EXPECT_FALSE(r.ok);
  // Searching backwards from position 0 can match at the start alone, so this is a test for the
  // prefix. The long file name that follows is left out.
  EXPECT_EQ(r.message.rfind(L"파일명 길이(50)가 KVD 파일의 길이 제한(49)을 넘었습니다.\n\nc_u_", 0), 0u);
  // Unlike the rejected entries in the table above, a name that is too long points to no single
  // field.
  EXPECT_EQ(r.focus, UserInfoField::kNone);
}

TEST(UserInfoChecks, DriveItemText) {
  DriveInfo d;
  d.letter = 'C';
  // An empty label is replaced by the words for a local disk, while the second case shows the
  // drive's own label.
  d.volumeLabel = L"";
  d.sizeText = L"465GB";
  EXPECT_EQ(DriveItemText(d), L"C - 로컬 디스크[465GB]");
  d.volumeLabel = L"DATA";
  EXPECT_EQ(DriveItemText(d), L"C - DATA[465GB]");
}

}  // namespace

TEST(ResultViewColumns, FitColumnWidthsTakesTheExcessFromTheLongTextColumns) {
  // 순번 구분 유형 저작권사 프로그램명 실행파일명 파일경로 설치일 최종사용일 비고
  const int natural[kResultColumnCount] = {50, 50, 50, 200, 400, 200, 600, 90, 90, 50};  // 1780
  int widths[kResultColumnCount];
  FitColumnWidths(natural, 2000, 80, widths);
  EXPECT_TRUE(std::equal(widths, widths + kResultColumnCount, natural)) << "room enough: every text fits";

  // The excess is 1780 - 1260 = 520. The six short columns keep their 380, so the four long ones
  // shrink from 1400 to 880 together.
  FitColumnWidths(natural, 1260, 80, widths);
  int total = 0;
  for (int w : widths) total += w;
  // The sum must match to the pixel, so rounding the shares may not lose or add any width.
  EXPECT_EQ(total, 1260);
  for (int i : {0, 1, 2, 7, 8, 9}) EXPECT_EQ(widths[i], natural[i]) << "short column " << i;
  EXPECT_LT(widths[6], natural[6]);
  EXPECT_GT(natural[6] - widths[6], natural[3] - widths[3]) << "the widest gives the most";

  // Far too narrow: the long columns stop at the floor, the short ones stay whole.
  FitColumnWidths(natural, 300, 80, widths);
  for (int i : {3, 4, 5, 6}) EXPECT_EQ(widths[i], 80);
  for (int i : {0, 1, 2, 7, 8, 9}) EXPECT_EQ(widths[i], natural[i]);
  const int narrow[kResultColumnCount] = {50, 50, 50, 60, 60, 60, 60, 90, 90, 50};
  // The natural widths add up to 620, which is also too much, but the long columns are at 60,
  // already below the floor of 80. The floor must not widen them.
  FitColumnWidths(narrow, 300, 80, widths);
  EXPECT_TRUE(std::equal(widths, widths + kResultColumnCount, narrow)) << "never wider than the text";
}
