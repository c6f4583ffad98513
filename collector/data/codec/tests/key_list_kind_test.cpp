// Telling the check list from the font list by what their rows name.
#include <gtest/gtest.h>

#include "collector/data/codec/KeyFileKind.h"

namespace {

// A list row: DB_ID, COMPANY, PRODUCT, VERSION, ORIGINAL_FILE, EXE_FILE and the other
// eleven cells, the licence type (SW_TYPE) among them.
std::wstring Row(const std::wstring& id, const std::wstring& exeFile, const std::wstring& swType) {
  return id + L"\tC\tP\t1.0\t" + exeFile + L"\t" + exeFile + L"\tDC\tDP\t0\t" + swType + L"\t0\t-\t0\t-\tnull\tnull\tnull";
}

StringArray List(const StringArray& rows) {
  StringArray lines = {L"#HEADER_START", L"20250314093000", L"#HEADER_END", L"#CHECKLIST_START"};
  lines.insert(lines.end(), rows.begin(), rows.end());
  lines.push_back(L"#CHECKLIST_END");
  return lines;
}

TEST(KeyListKindRule, TheRowsTellTheKind) {
  const std::wstring program = Row(L"1001", L"WINWORD.EXE", L"상용");
  const std::wstring font = Row(L"5001", L"malgun.ttf", L"폰트");
  const struct {
    const char* what;
    StringArray lines;
    KeyListKind kind;
  } cases[] = {
      {"programs", List({program, Row(L"1002", L"hwp.exe", L"프리웨어")}), KeyListKind::kCheckList},
      {"fonts of every licence type",
       List({Row(L"5001", L"malgun.ttf", L"폰트"), Row(L"5009", L"YGO330.TTF", L"상용"),
             Row(L"5011", L"NotoSansKR-Regular.otf", L"프리웨어"), Row(L"5012", L"gulim.ttc", L"3"),
             Row(L"5013", L"modern.fon", L"-")}),
       KeyListKind::kFontList},
      {"a program among fonts", List({font, program}), KeyListKind::kCheckList},
      {"no rows", List({}), KeyListKind::kNeither},
      {"rows naming nothing", List({Row(L"1", L"-", L"상용"), Row(L"2", L"NULL", L"폰트"), Row(L"3", L" ", L"폰트")}),
       KeyListKind::kNeither},
      // A row too short for EXE_FILE: the agent's check-list reader refuses it, both
      // readers pass it over in a font list.
      {"fonts and a short row", List({font, L"5002\tC\tP\t1.0\tgulim.ttc"}), KeyListKind::kFontList},
      {"programs and a short row", List({program, L"1002\tC\tP"}), KeyListKind::kNeither},
      {"only short rows", List({L"1\tC", L"-"}), KeyListKind::kNeither},
      {"a DB_ID beyond 32 bits", List({program, Row(L"99999999999", L"a.exe", L"상용")}), KeyListKind::kNeither},
      {"fonts and a DB_ID beyond 32 bits", List({font, Row(L"99999999999", L"b.ttf", L"폰트")}), KeyListKind::kFontList},
      {"the list before the header",
       {L"#CHECKLIST_START", program, L"#CHECKLIST_END", L"#HEADER_START", L"1", L"#HEADER_END"}, KeyListKind::kNeither},
      {"a marker missing", {L"#HEADER_START", L"1", L"#CHECKLIST_START", program, L"#CHECKLIST_END"}, KeyListKind::kNeither},
      // A later marker that only the reader removing carriage returns sees.
      {"a marker seen by one reader only", [&] {
         StringArray lines = List({program});
         lines.push_back(L"#CHECKLIST_END\r");
         return lines;
       }(),
       KeyListKind::kNeither},
      {"the last section counts", [&] {
         StringArray lines = List({program});
         lines.insert(lines.end(), {L"#CHECKLIST_START", font, L"#CHECKLIST_END"});
         return lines;
       }(),
       KeyListKind::kFontList},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyListKindOfLines(c.lines), c.kind) << c.what;
}

TEST(KeyListKindRule, FontFileNames) {
  for (const wchar_t* name : {L"a.ttf", L"A.TTC", L"b.otf", L"c.OTC", L"d.fon", L"e.fnt", L"f.pfb", L"g.PFM"})
    EXPECT_TRUE(IsFontFileName(name));
  for (const wchar_t* name : {L".ttf", L"ttf", L"a.ttf.exe", L"a.exe", L"a.woff", L""}) EXPECT_FALSE(IsFontFileName(name));
}

}  // namespace
