// The checks of the document choice and the result file's existence.
#include <gtest/gtest.h>

#include <filesystem>

#include "agent/docfonts/DocFontChoice.h"
#include "agent/inventory/RunConfig.h"
#include "agent/inventory/tests/InventoryTestSupport.h"

namespace {

// Each case breaks at most one rule, so the expected message belongs to that rule alone. A focus
// field is named for forbidden characters; blank inputs and overlong names leave it at None.
TEST(DocFontChoice, ChecksInOrderWithTheirMessages) {
  const std::wstring bad = L"\n사용할 수 없는 문자가 포함되어 있습니다.\n";
  // With 20 characters each, the file name has 20 + 1 + 20 + 1 + 4 = 46 characters plus the part,
  // counting two underscores and ".kvd". Parts of 5, 4 and 3 characters give 51, 50 and 49, on
  // both sides of the limit.
  const std::wstring c20(20, L'c'), u20(20, L'u');
  struct Case {
    const char* what;
    DocChoiceInput in;
    std::wstring message;  // empty: accepted
    DocChoiceField focus;
  };
  const Case cases[] = {
      {"no file", {0, L"  ", L"Co", L"Me", L"1"}, L"파일을 선택하세요.", DocChoiceField::None},
      {"no folder", {1, L"", L"Co", L"Me", L"1"}, L"폴더를 선택하세요", DocChoiceField::None},
      {"no company", {0, L"C:\\a.pdf", L" ", L"Me", L"1"}, L"회사(부서)명을 입력하세요.", DocChoiceField::None},
      {"no user", {0, L"C:\\a.pdf", L"Co", L"", L"1"}, L"사용자명을 입력하세요.", DocChoiceField::None},
      {"underscore in company", {0, L"C:\\a.pdf", L"A_B", L"Me", L"1"},
       L"회사(부서)명이 잘못되었습니다." + bad + L"\n_(underscore)", DocChoiceField::Company},
      {"several in user", {0, L"C:\\a.pdf", L"Co", L"a:b*c", L"1"}, L"사용자명이 잘못되었습니다." + bad + L"\n:\n*",
       DocChoiceField::User},
      {"TAB inside the user", {0, L"C:\\a.pdf", L"Co", L"M\te", L"1"},
       L"사용자명이 잘못되었습니다." + bad + L"\nU+0009(제어 문자)", DocChoiceField::User},
      {"slash in part", {0, L"C:\\a.pdf", L"Co", L"Me", L"x/y"}, L"결과 파일명이 잘못되었습니다." + bad + L"\n/",
       DocChoiceField::Part},
      {"51 characters", {1, L"C:\\docs", c20, u20, L"12345"},
       L"파일명 길이(51)가 KVD 파일의 길이 제한(49)을 넘었습니다.\n\n" + c20 + L"_" + u20 +
           L"_12345.kvd\n\n'회사(부서)명'이나 '사용자명' 또는\n'결과 파일명'에서 글자 수를 줄이시기 바랍니다.",
       DocChoiceField::None},
      {"50 characters", {1, L"C:\\docs", c20, u20, L"1234"},
       L"파일명 길이(50)가 KVD 파일의 길이 제한(49)을 넘었습니다.\n\n" + c20 + L"_" + u20 +
           L"_1234.kvd\n\n'회사(부서)명'이나 '사용자명' 또는\n'결과 파일명'에서 글자 수를 줄이시기 바랍니다.",
       DocChoiceField::None},
      {"49 characters", {1, L"C:\\docs", c20, u20, L"123"}, L"", DocChoiceField::None},
      {"empty part", {0, L"C:\\a.pdf", L"c", L"u", L""}, L"", DocChoiceField::None},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    const DocChoiceCheck check = CheckDocChoice(t.in);
    // Acceptance and an empty message must go together.
    EXPECT_EQ(check.ok, t.message.empty());
    EXPECT_EQ(check.message, t.message);
    EXPECT_EQ(check.focus, t.focus);
  }
}

TEST(DocFontChoice, AcceptedTextsAreTrimmedAndStored) {
  // Spaces and tabs around all four texts must be gone from the stored values.
  const DocChoiceCheck check = CheckDocChoice({1, L" C:\\docs\t", L"  회사 ", L"\t사용자", L" 0101 "});
  ASSERT_TRUE(check.ok);
  RunConfig rc;
  // Starts at a value other than the expected 0, so the check below proves that StoreDocChoice
  // writes it.
  rc.m_nPcKind = 1;
  StoreDocChoice(check.accepted, rc);
  EXPECT_EQ(rc.m_strCompany, L"회사");
  EXPECT_EQ(rc.m_strUserName, L"사용자");
  EXPECT_EQ(rc.m_strFileNamePart, L"0101");
  EXPECT_EQ(rc.m_nPcKind, 0);
  EXPECT_EQ(rc.m_nDocumentPathKind, 1);
  EXPECT_EQ(rc.m_strDocumentPath, L"C:\\docs");
  // An empty part still leaves its underscore in the name.
  EXPECT_EQ(ResultFileNameOf(L"c", L"u", L""), L"c_u_.kvd");
}

// The file is put into the CheckOut/KVD folder below the program folder, where ResultFileExists
// has to look without being given a path.
TEST(DocFontChoice, ResultFileExistsInTheProgramFoldersKvdFolder) {
  invtest::ProgramFolder program;
  std::filesystem::create_directories(program / "CheckOut" / "KVD");
  kextest::WriteFileText(program / "CheckOut" / "KVD" / "Co_Me_1.kvd", "x");
  RunConfig rc;
  rc.SetCompany(L"Co");
  rc.SetUser(L"Me");
  struct Case {
    std::wstring part;
    bool exists;
  };
  // Windows finds the file whatever the case of its name.
  for (const auto& [part, exists] : {Case{L"1", true}, Case{L"2", false}}) {
    rc.SetFileName(part);
    std::wstring name;
    // Starts as the opposite of the expected answer, so a call that leaves it untouched fails the
    // check.
    bool found = !exists;
    EXPECT_TRUE(ResultFileExists(rc, name, found));
    EXPECT_EQ(found, exists);
    EXPECT_EQ(name, L"Co_Me_" + part + L".kvd");
  }
  // The file on disk is "Co_Me_1.kvd"; it must be found, yet the name in the question keeps the
  // typed spelling "CO".
  rc.SetCompany(L"CO");
  rc.SetFileName(L"1");
  std::wstring name;
  bool found = false;
  ResultFileExists(rc, name, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(OverwriteQuestionText(name), L"KVD 파일이 이미 존재합니다. 덮어쓰시겠습니까?\n\n파일명: CO_Me_1.kvd");
}

}  // namespace
