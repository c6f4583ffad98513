#include "collector/shell/reports/tests/report_fixture.h"

#include <fstream>
#include <sstream>

#include "collector/data/FileRST.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

void AddRow(CFileRST& rst, const std::wstring& tag, const std::wstring& cellsWithBars) {
  std::wstring line = cellsWithBars;
  for (wchar_t& c : line)
    if (c == L'|') c = L'\t';
  CTable* t = rst.GetTable(tag);
  if (t == nullptr || t->AddRowText(line, L"\t") < 0) throw std::runtime_error("fixture row refused");
}

void FillFixture(CFileRST& rst) {
  // The company memo holds line breaks and an address in angle brackets, as the
  // company panel stores them; no report or export shows it.
  AddRow(rst, L"#BASEINFO",
         L"1|-|기타|감사인|2025-03-07|경찰|1|1|-|한빛㈜|-|-|-|홍길동|총무부|과장|3|02-123-4567|서울|"
         L"<audit@hanbit.example><BR>첫 줄<BR>둘째 줄 <b>메모</b>|10");
  // ID GROUP_NAME PC_NAME USER_NAME CPU_KINDS OS_KINDS PC_KINDS PC_IP PC_CPU
  // PC 1's address text is the agent's own: internal and external address and the
  // adapters, joined by "<BR>" (the first adapter without a MAC text adds an empty part).
  AddRow(rst, L"#USERINFO",
         L"1|개발팀|PC-01|김철수|-|-|0|내부 IP : 10.0.0.1<BR>외부 IP : <BR><BR>DE:77:00:1A:2B:3C(사용중)|-");
  AddRow(rst, L"#USERINFO", L"2|영업팀|PC-02|이영희|-|-|1|10.0.0.2<BR><html><body>http error</body></html>|-");
  AddRow(rst, L"#USERINFO", L"3|총무팀|PC-03|박민수|-|-|2|10.0.0.3|-");
  // ID GUBUN DB_ID COMPANY PRODUCT PRICE INSTALL_CNT ETC SW_TYPE GRP_ID GRP_NAME GRP_SEQ RIGHT_CNT
  AddRow(rst, L"#SWLIST", L"1|SW|101|한글과컴퓨터|한컴오피스|50,000|2|-|0|-|-|-|1");
  AddRow(rst, L"#SWLIST", L"2|OS|102|MS|Windows 10|null|2|OS|0|-|-|-|2");
  AddRow(rst, L"#SWLIST", L"3|SW|103|7-Zip|7-Zip|0|2|-|2|-|-|-|0");
  AddRow(rst, L"#SWLIST", L"4|SW|104|Adobe|Acrobat|300000|1|기타|1|-|-|-|3");
  // USER_ID SW_ID EXE_FILE PATH CREATE_DATE SERIAL_NO INSTALL_DATE
  AddRow(rst, L"#PCHISTORY", L"1|1|hwp.exe|C:\\HNC|-|AAA-111|2024-01-02");
  AddRow(rst, L"#PCHISTORY", L"1|2|explorer.exe|C:\\Windows|-|SN-1|2023-05-05");
  AddRow(rst, L"#PCHISTORY", L"2|3|7z.exe|C:\\7-Zip|-|-|2024-02-02");
  AddRow(rst, L"#PCHISTORY", L"2|1|hwp.exe|C:\\HNC|-|BBB-222|2024-03-03");
  AddRow(rst, L"#PCHISTORY", L"2|4|acro.exe|C:\\Adobe|-|-|2024-04-04");
  AddRow(rst, L"#PCHISTORY", L"1|3|7z.exe|C:\\7-Zip|-|-|2024-02-03");
  AddRow(rst, L"#PCHISTORY", L"9|1|hwp.exe|C:\\HNC|-|ZZZ|2024-01-01");
  AddRow(rst, L"#PCHISTORY", L"2|99|x.exe|C:\\X|-|-|2024-01-01");
}

std::vector<std::uint8_t> Golden(const std::string& name) {
  std::ifstream in(kextest::SourceDir() / "collector/shell/reports/tests/golden" / name, std::ios::binary);
  if (!in) throw std::runtime_error("missing golden file " + name);
  std::string joined, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    joined += line;
  }
  std::wstring text = plat::FromUtf8(joined);
  plat::ReplaceAll(text, L"\\n", L"\n");
  plat::ReplaceAll(text, L"\\r", L"\r");
  std::string bytes = plat::ToCp949(text);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::wstring Show(const std::vector<std::uint8_t>& bytes) {
  return plat::FromCp949(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
