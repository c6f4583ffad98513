// The rule for result-file names that the agent and the collector share.
#include <gtest/gtest.h>

#include "collector/data/codec/HistoryLogText.h"
#include "collector/data/codec/ResultFileName.h"
#include "platform/text.h"

namespace {

using P = ResultNameProblem;

// The cases also fix which problem is reported when several could apply: ".." counts as empty, not
// as a leading dot. Device names are matched on the part before the first dot, without case and
// without blanks at its end, so "aux .kvd" is refused while "CONSOLE.kvd" and "COM10.kvd" pass.
TEST(ResultFileNameRule, WhatANameMayHold) {
  const struct {
    const wchar_t* name;
    P problem;
    // Zero-based index of the offending character: in "x.kvd " the name fills 0 to 4, so the
    // trailing blank is at 5.
    std::size_t at;
  } cases[] = {
      {L"재무팀_홍길동_20250101.kvd", P::kNone, 0},
      {L"PC-1.KVD", P::kNone, 0},
      {L"총무 팀_u_.kvd", P::kNone, 0},          // blanks inside are plain
      {L"총무\u3000팀_u_.kvd", P::kNone, 0},     // the wide blank of an input method too
      {L"CONSOLE.kvd", P::kNone, 0},
      {L"COM10.kvd", P::kNone, 0},
      {L"x\U0001F600.kvd", P::kNone, 0},
      {L"", P::kEmpty, 0},
      {L"..", P::kEmpty, 0},
      {L".NET팀_u_p.kvd", P::kLeadingDot, 0},
      {L"a:b.kvd", P::kRefusedChar, 1},
      {L"a\tb.kvd", P::kRefusedChar, 1},
      {L"ab\u0085.kvd", P::kRefusedChar, 2},     // a C1 control
      {L"a\u200Bb.kvd", P::kRefusedChar, 1},     // zero-width space
      {L"a\u200Db.kvd", P::kRefusedChar, 1},     // zero-width joiner
      {L"\uFEFFa.kvd", P::kRefusedChar, 0},      // byte-order mark
      {L"a\u3164.kvd", P::kRefusedChar, 1},      // Hangul filler
      {L"a\u115F.kvd", P::kRefusedChar, 1},      // Hangul choseong filler
      {L"a\uFE0F.kvd", P::kRefusedChar, 1},      // variation selector
      {L"a\U000E0041.kvd", P::kRefusedChar, 1},  // a tag character
      {L"a\u00ADb.kvd", P::kRefusedChar, 1},     // soft hyphen
      {L"x\u202Ekvd.exe.kvd", P::kRefusedChar, 1},
      {L"x\u200Fy.kvd", P::kRefusedChar, 1},
      {L"x\u2028y.kvd", P::kRefusedChar, 1},
      {L"x\uFFFD.kvd", P::kRefusedChar, 1},
      {L"x\U0001FFFE.kvd", P::kRefusedChar, 1},
      {L"\u00A0x.kvd", P::kLeadingBlank, 0},
      {L"\u3000x.kvd", P::kLeadingBlank, 0},
      {L" x.kvd", P::kLeadingBlank, 0},
      {L"x.kvd ", P::kTrailingBlank, 5},
      {L"x.txt", P::kNotKvd, 0},
      {L"x.kvd.exe", P::kNotKvd, 0},
      {L"aux.dept_u_p.kvd", P::kDeviceName, 0},
      {L"nul.kvd", P::kDeviceName, 0},
      {L"Com1.kvd", P::kDeviceName, 0},
      {L"aux .kvd", P::kDeviceName, 0},
  };
  for (const auto& c : cases) {
    const ResultNameCheck check = CheckResultFileName(c.name);
    // Many of these names hold invisible or direction-changing characters, so a failure message
    // prints them escaped.
    EXPECT_EQ(check.problem, c.problem) << plat::ToUtf8(EscapeForLog(c.name));
    // The position has a meaning only when there is a problem, so accepted names are not checked
    // for it.
    if (c.problem != P::kNone) {
      EXPECT_EQ(check.at, c.at) << plat::ToUtf8(EscapeForLog(c.name));
    }
  }
}

// A visible character is shown as itself; one the reader could not recognise is shown as its code
// point with its kind in brackets. The code point takes four hex digits, or more when needed, as
// in U+E0041.
TEST(ResultFileNameRule, MessagesNameTheCharacter) {
  const struct {
    wchar_t c;
    const wchar_t* text;
  } chars[] = {
      {L'*', L"*"},
      {L'\t', L"U+0009(제어 문자)"},
      {L'\u0085', L"U+0085(제어 문자)"},
      {L'\u200B', L"U+200B(보이지 않는 문자)"},
      {L'\u3164', L"U+3164(보이지 않는 문자)"},
      {L'\u202E', L"U+202E(방향 제어 문자)"},
      {L'\u2029', L"U+2029(줄 바꿈 문자)"},
      {L'\u3000', L"U+3000(공백)"},
      {L'\uFFFF', L"U+FFFF(잘못된 문자)"},
      {static_cast<wchar_t>(0xE0041), L"U+E0041(보이지 않는 문자)"},
  };
  for (const auto& c : chars) EXPECT_EQ(NameCharText(c.c), c.text);

  const std::wstring zw = L"a\u200Bb.kvd";
  EXPECT_EQ(ResultNameProblemText(zw, CheckResultFileName(zw)), L"파일 이름에 쓸 수 없는 문자가 있습니다: U+200B(보이지 않는 문자)");
  // Only the part before the first dot is quoted, in the case it was typed: "AUX.d_u_p.kvd" gives
  // AUX.
  const std::wstring aux = L"AUX.d_u_p.kvd";
  EXPECT_EQ(ResultNameProblemText(aux, CheckResultFileName(aux)), L"파일 이름이 장치 이름(AUX)으로 시작합니다.");
  // An accepted name gives an empty message.
  EXPECT_EQ(ResultNameProblemText(L"x.kvd", CheckResultFileName(L"x.kvd")), L"");
}

TEST(ResultFileNameRule, TypedTextsLoseTheirBlanksButNotInvisibleCharacters) {
  // Wide and no-break blanks go along with tabs and line ends, from both ends; the next check
  // shows that a blank between words stays.
  EXPECT_EQ(TrimNameBlanks(L"\u3000 총무팀\u00A0\t\r\n"), L"총무팀");
  EXPECT_EQ(TrimNameBlanks(L" 총무 팀 "), L"총무 팀");
  // A zero-width space is no blank: it stays, and the name rule refuses it.
  EXPECT_EQ(TrimNameBlanks(L"\u200B총무팀"), L"\u200B총무팀");
  // A text of blanks alone becomes empty, which the name rule reports as kEmpty.
  EXPECT_EQ(TrimNameBlanks(L"\u3000"), L"");
}

}  // namespace
