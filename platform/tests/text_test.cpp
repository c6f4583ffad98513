/*
 * Pins down the text helpers with literal inputs and expected outputs: CP949, UTF-8 and UTF-16
 * conversion, wide formatting, ASCII-only case folding, decimal parsing and small string tools.
 * The conversions are checked in both directions, including damaged input, which gives a
 * replacement character from the lenient decoders and false from the strict one. The tests share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

using namespace plat;

TEST(Cp949, EncodesBothWaysWithQuestionMarkFallback) {
  EXPECT_EQ(ToCp949(L"abc"), "abc");
  EXPECT_EQ(ToCp949(L"한글"), "\xC7\xD1\xB1\xDB");
  EXPECT_EQ(ToCp949(L"똠"), "\x8C\x63");  // extended syllable, missing from EUC-KR
  EXPECT_EQ(ToCp949(L"a\u0E01b"), "a?b");
  // One character outside CP949 gives one question mark, even though it takes two UTF-16 units.
  EXPECT_EQ(ToCp949(L"\U0001F600x"), "?x");
  EXPECT_EQ(FromCp949("\xC7\xD1\xB1\xDB"), L"한글");
  EXPECT_EQ(FromCp949("\x8C\x63"), L"똠");
  std::wstring out;
  EXPECT_TRUE(TryFromCp949("ok\xC7\xD1", out));
  EXPECT_EQ(out, L"ok한");
}

TEST(Cp949, LenientDecoderNeverFails) {
  // The literal is split because b is a hex digit and would otherwise become part of the \xFF
  // escape.
  EXPECT_EQ(FromCp949("a\xFF" "b"), L"a?b");
  EXPECT_EQ(FromCp949("ab\xC7"), L"ab?");  // lead byte cut off at the end
  std::wstring out;
  EXPECT_FALSE(TryFromCp949("a\xFF", out));
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_FALSE(FromCp949(all).empty());
}

TEST(Utf16, RoundTripsAndCountsUnits) {
  std::wstring s = L"A한\U0001F600";
  // One unit each for A and the Korean syllable, plus a surrogate pair, makes 1 + 1 + 2 = 4.
  EXPECT_EQ(Utf16Length(s), 4u);
  EXPECT_EQ(FromUtf16(ToUtf16(s)), s);
  // The explicit length keeps the zero byte inside the string. U+D55C is stored low byte first, as
  // 5C D5.
  EXPECT_EQ(ToUtf16LE(L"A한"), std::string("A\0\x5C\xD5", 4));
  // The fifth byte is half a unit and is dropped.
  EXPECT_EQ(FromUtf16LE(std::string("A\0\x5C\xD5\x01", 5)), L"A한");
  EXPECT_EQ(FromUtf16LE(std::string("\x00\xD8", 2)), L"\xFFFD");  // lone surrogate
  // Three units would cut the surrogate pair in half, so the whole character goes and two units
  // remain.
  EXPECT_EQ(TruncateUtf16(L"ab\U0001F600", 3), L"ab");
  EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
  EXPECT_EQ(FromUtf8("a\xC3"), L"a\xFFFD");
}

TEST(Format, WindowsWidePrintfMeaning) {
  struct Case {
    std::wstring got, want;
  };
  std::wstring w = L"홍길동";
  // %s takes wide text while %S and %hs take narrow text. A missing argument prints as nothing,
  // and a lone percent sign at the end is kept.
  Case cases[] = {
      {Format(L"%s_%s_%s.kvd", w, std::wstring(L"user"), L"x"), L"홍길동_user_x.kvd"},
      {Format(L"%S|%hs", "nar", std::string("row")), L"nar|row"},
      {Format(L"%d %5d %-3d| %05d %u %x %X", -5, 42, 7, 42, 3000000000u, 255, 255), L"-5    42 7  | 00042 3000000000 ff FF"},
      {Format(L"%.2f%%", 33.3333), L"33.33%"},
      {Format(L"%.*s", 3, L"abcdef"), L"abc"},
      {Format(L"[%5s][%-5s]", L"ab", L"cd"), L"[   ab][cd   ]"},
      {Format(L"%c%c", L'가', 'b'), L"가b"},
      {Format(L"%I64d %lld %lu", 1LL << 40, -2LL, 7ul), L"1099511627776 -2 7"},
      {Format(L"%s %s", L"only"), L"only "},
      {Format(L"100%"), L"100%"},
      {Format(L"%d", -1), L"-1"},
  };
  for (auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(CaseFolding, OnlyAsciiLetters) {
  EXPECT_EQ(LowerAZ(std::wstring_view(L"ABC가ÄZ")), L"abc가Äz");
  EXPECT_EQ(UpperAZ(L"abcäz"), L"ABCäZ");
  EXPECT_TRUE(EqualsNoCaseAZ(L"Setting", L"SETTING"));
  EXPECT_FALSE(EqualsNoCaseAZ(L"Ä", L"ä"));
  // By raw code B (66) sorts before a (97); folding both to one case puts apple first.
  EXPECT_LT(CompareNoCaseAZ(L"apple", L"Banana"), 0);
  EXPECT_EQ(CompareNoCaseAZ(L"ABC", L"abc"), 0);
  // The drive prefix takes 3 characters, the folder name 13 and the backslash 1, so the match
  // starts at 17.
  EXPECT_EQ(FindNoCaseAZ(L"C:\\Program Files\\HWP", L"hwp"), 17u);
}

TEST(Decimal, RangeChecks) {
  struct Case {
    const wchar_t* text;
    NumStatus status;
    long long value;
  } cases[] = {
      {L"42", NumStatus::Ok, 42},
      {L"  -17xyz", NumStatus::Ok, -17},
      {L"+7", NumStatus::Ok, 7},
      {L"2147483647", NumStatus::Ok, 2147483647},
      {L"2147483648", NumStatus::OutOfRange, 2147483647},
      {L"-2147483649", NumStatus::OutOfRange, -2147483648LL},
      {L"99999999999999999999999", NumStatus::OutOfRange, 2147483647},
      {L"", NumStatus::NoDigits, 0},
      {L"-", NumStatus::NoDigits, 0},
      {L"abc", NumStatus::NoDigits, 0},
  };
  for (auto& c : cases) {
    // Leading blanks and a sign are accepted and parsing stops at the first non-digit. Out of
    // range still gives a value, the nearest limit: 2147483648 yields 2147483647.
    NumResult r = ParseInt32(c.text);
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_EQ(r.value, c.value) << c.text;
  }
  EXPECT_EQ(ParseUInt32(L"4294967295").value, 4294967295LL);
  // A negative number is refused, not wrapped round to 4294967295.
  EXPECT_EQ(ParseUInt32(L"-1").status, NumStatus::OutOfRange);
  EXPECT_TRUE(IsAllDigits(L"0123"));
  EXPECT_FALSE(IsAllDigits(L"-1"));
  EXPECT_FALSE(IsAllDigits(L""));
}

TEST(Helpers, SplitJoinTrimReplace) {
  // Empty fields are kept, also the one after a trailing separator, so three commas give four
  // fields.
  EXPECT_EQ(SplitW(L"a,,b,", L","), (std::vector<std::wstring>{L"a", L"", L"b", L""}));
  EXPECT_EQ(JoinW({L"a", L"b"}, L"\t"), L"a\tb");
  EXPECT_EQ(TrimW(L" \t x y \r\n"), L"x y");
  std::wstring s = L"a.b.c";
  // The result is the number of replacements made.
  EXPECT_EQ(ReplaceAll(s, L".", L"::"), 2);
  EXPECT_EQ(s, L"a::b::c");
}
