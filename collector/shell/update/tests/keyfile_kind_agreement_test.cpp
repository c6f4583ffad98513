// The collector's key-file download and the agent's key-file update give one verdict
// on every check list and font list: each takes a list of its kind and refuses the
// other kind, an empty list and a list the other program could not read.
#include <gtest/gtest.h>

#include "agent/app/core/KeyFileUpdate.h"
#include "collector/data/codec/DataCodec.h"
#include "collector/shell/update/core/KeyFileDownload.h"
#include "platform/paths.h"
#include "platform/testsupport/testsupport.h"
#include "platform/text.h"

namespace {

// Builds a full row of 17 TAB-separated cells. Callers vary the id, the file name, which fills
// both the fifth and sixth cells, and the licence type in the tenth.
std::wstring Row(const std::wstring& id, const std::wstring& exeFile, const std::wstring& swType) {
  return id + L"\tC\tP\t1.0\t" + exeFile + L"\t" + exeFile + L"\tDC\tDP\t0\t" + swType + L"\t0\t-\t0\t-\tnull\tnull\tnull";
}

// The section marks are written even with no rows, so List({}) is a well-formed file whose list is
// empty, not a file that lacks the section.
std::wstring List(std::initializer_list<std::wstring> rows) {
  std::wstring text = L"#HEADER_START\r\n20250314093000\r\n#HEADER_END\r\n#CHECKLIST_START\r\n";
  for (const auto& row : rows) text += row + L"\r\n";
  return text + L"#CHECKLIST_END\r\n";
}

TEST(KeyFileKindAgreement, BothProgramsGiveOneVerdict) {
  const std::wstring program = Row(L"1001", L"WINWORD.EXE", L"상용");
  const std::wstring font = Row(L"5001", L"malgun.ttf", L"폰트");
  // A font file marked 상용 still belongs to a font list, so that licence type does not make a check
  // list. A font list may hold rows of three or six cells, while one four-cell row gets a whole
  // check list refused, although its first row is complete.
  const struct {
    const char* what;
    std::wstring text;
    bool checkList, fontList;  // taken as
  } cases[] = {
      {"a check list", List({program, Row(L"1002", L"Hwp.exe", L"프리웨어")}), true, false},
      {"a font list of every licence type",
       List({font, Row(L"5009", L"YGO330.ttf", L"상용"), Row(L"5011", L"NotoSansKR-Regular.otf", L"프리웨어")}), false,
       true},
      {"a font list with short rows", List({font, L"5002\tC\tP", L"5003\tC\tP\t1.0\tbatang.ttc\tbatang.ttc"}), false,
       true},
      {"a check list with a short row", List({program, L"1002\tC\tP\t1.0"}), false, false},
      {"an empty list", List({}), false, false},
      {"the list before the header",
       L"#CHECKLIST_START\r\n" + program + L"\r\n#CHECKLIST_END\r\n#HEADER_START\r\n1\r\n#HEADER_END\r\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kextest::TempDir dir;
    // The text becomes code page 949 first and is enciphered after, as the cipher works on the
    // file's bytes.
    ByteArray bytes;
    AppendCp949(bytes, c.text);
    EncipherBytes(bytes);
    kextest::WriteFileBytes(dir / "list.dat", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    const std::wstring path = plat::ToWindowsPath((dir / "list.dat").string());
    std::wstring title;
    // The file on disk is called list.dat in every case, so the kind comes from the argument: a
    // name here, a number for ValidateKeyFile, where 0 goes with the check list and 3 with the
    // font list.
    EXPECT_EQ(KeyFileFitsItsName(L"windowchecklist.dat", path), c.checkList);
    EXPECT_EQ(ValidateKeyFile(0, path, title), c.checkList) << plat::ToUtf8(title);
    EXPECT_EQ(KeyFileFitsItsName(L"fontchecklist.dat", path), c.fontList);
    EXPECT_EQ(ValidateKeyFile(3, path, title), c.fontList) << plat::ToUtf8(title);
  }
}

}  // namespace
