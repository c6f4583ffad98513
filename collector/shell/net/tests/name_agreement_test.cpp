// The agent and the collector judge result-file names alike: every name the agent's
// dialogs take and its sender sends is one the collector's receiver stores, and the
// agent refuses what the collector would refuse (beyond that only its own separator,
// the underscore, and what its dialogs require: texts present, 49 units).
#include <gtest/gtest.h>

#include "agent/app/core/FileTransfer.h"
#include "agent/app/core/UserInfoRules.h"
#include "agent/docfonts/DocFontChoice.h"
#include "collector/data/codec/HistoryLogText.h"
#include "collector/data/codec/ResultFileName.h"
#include "collector/shell/net/core/FileReceive.h"
#include "platform/text.h"

namespace {

bool CollectorTakes(const std::wstring& name) { return ReduceReceivedName(name) == name; }

TEST(NameAgreement, TheAgentRefusesWhatTheCollectorRefuses) {
  const struct {
    const wchar_t* company;
    bool agent, collector;  // takes the name
  } cases[] = {
      {L"총무팀", true, true},
      {L"IT Dept", true, true},
      {L"재무 1팀", true, true},
      // Blanks typed at the ends are dropped: the name made has none.
      {L"\u00A0총무팀", true, true},
      {L"\u3000총무팀\u3000", true, true},
      {L".NET팀", false, false},
      {L"aux.dept", false, false},
      {L"CON.x", false, false},
      {L"총\u200B무팀", false, false},
      {L"\uFEFF총무팀", false, false},
      {L"총무\u0085팀", false, false},
      {L"총무\u200E팀", false, false},
      {L"총무\u202E팀", false, false},
      {L"총무\u2028팀", false, false},
      {L"총무\u3164팀", false, false},
      {L"총\u115F무팀", false, false},
      {L"a:b", false, false},
      {L"a\tb", false, false},
      // The agent's own separator of the name's parts.
      {L"a_b", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(plat::ToUtf8(EscapeForLog(c.company)));
    const UserInfoCheck user = CheckUserInfo(c.company, L"홍길동", L"20250101");
    const DocChoiceCheck doc = CheckDocChoice({0, L"C:\\a.pdf", c.company, L"홍길동", L"20250101"});
    EXPECT_EQ(doc.ok, user.ok);
    EXPECT_EQ(doc.message, user.message);
    // The name the agent makes of the text as it takes it.
    const std::wstring name = MakeResultFileName(TrimNameBlanks(c.company), L"홍길동", L"20250101");
    EXPECT_EQ(user.ok, c.agent);
    EXPECT_EQ(CollectorTakes(name), c.collector);
    if (user.ok) {
      EXPECT_EQ(user.fileName, name);
    } else {
      // Every refusal says what is wrong with the company.
      EXPECT_EQ(user.focus, UserInfoField::kCompany);
      EXPECT_EQ(user.message.rfind(L"회사(부서)명이 잘못되었습니다.\n", 0), 0u) << plat::ToUtf8(user.message);
    }
    // The sender refuses exactly the names the collector refuses.
    std::wstring sent;
    EXPECT_EQ(ValidateTransferFile(10, L"C:\\Kex\\CheckOut\\KVD\\" + name, sent) == kTransferOk, c.collector);
  }
}

TEST(NameAgreement, RefusalsNameTheCharacterOrWhatIsWrong) {
  const struct {
    const wchar_t* company;
    const wchar_t* user;
    const wchar_t* message;
    UserInfoField focus;
  } cases[] = {
      {L"총\u200B무팀", L"u",
       L"회사(부서)명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\nU+200B(보이지 않는 문자)",
       UserInfoField::kCompany},
      {L"c", L"a_b\u3164:\u3164",
       L"사용자명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\n:\n_(underscore)\nU+3164(보이지 않는 문자)",
       UserInfoField::kUser},
      {L".NET팀", L"u", L"회사(부서)명이 잘못되었습니다.\n사용할 수 없는 문자가 포함되어 있습니다.\n\n.(맨 앞의 마침표)",
       UserInfoField::kCompany},
      {L"Aux.dept", L"u", L"회사(부서)명이 잘못되었습니다.\n'Aux'은(는) 장치 이름이라 파일 이름의 앞에 쓸 수 없습니다.",
       UserInfoField::kCompany},
  };
  for (const auto& c : cases) {
    const UserInfoCheck r = CheckUserInfo(c.company, c.user, L"");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.focus, c.focus);
  }
  // The sender names the character too.
  std::wstring name, detail;
  EXPECT_EQ(ValidateTransferFile(10, L"C:\\x\\a\u200Bb.kvd", name, &detail), kTransferNameRefused);
  EXPECT_EQ(detail, L"파일 이름에 쓸 수 없는 문자가 있습니다: U+200B(보이지 않는 문자)");
  EXPECT_EQ(ValidateTransferFile(10, L"C:\\x\\notes.txt", name, &detail), kTransferNameRefused);
  EXPECT_EQ(detail, L"파일 이름이 .kvd로 끝나지 않습니다.");
}

}  // namespace
