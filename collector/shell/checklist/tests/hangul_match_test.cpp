// The auto-complete matcher without a window: the Hangul-aware match, the vowel
// removal, the word order, the coloured span and the drop-down's keyboard moves.
#include <gtest/gtest.h>

#include "collector/shell/checklist/core/HangulMatch.h"

using namespace autocomplete;

namespace {

bool Matches(const std::wstring& word, const std::wstring& typed) {
  return HangulFind(MatchForm(word), MatchForm(typed)) >= 0;
}

TEST(HangulMatch, TableOfCases) {
  struct Case {
    const wchar_t* word;
    const wchar_t* typed;
    bool match;
  } cases[] = {
      // The word 가나다: an initial, the open syllable, a final that moves on, two syllables.
      {L"가나다", L"ㄱ", true},
      {L"가나다", L"가", true},
      {L"가나다", L"간", true},   // ㄴ moves to 나
      {L"가나다", L"각", false},  // ㄱ is not 나's initial
      {L"가나다", L"가ㄴ", true},
      {L"가나다", L"가나", true},
      {L"가나다", L"나", false},  // a lone syllable only matches at the start
      {L"가나다", L"ㄴ", false},
      {L"가다", L"갇", true},  // ㄷ moves to 다
      // Initials are their own: ㄲ is not ㄱ.
      {L"까치", L"ㄱ", false},
      {L"까치", L"ㄲ", true},
      // Compound vowels built on ㅗ ㅜ ㅡ.
      {L"과자", L"고", true},
      {L"괘씸", L"고", true},
      {L"괴물", L"고", true},
      {L"교실", L"고", false},
      {L"궤도", L"구", true},
      {L"긔", L"그", true},
      {L"기차", L"그", false},
      {L"고구마", L"고", true},
      {L"곡식", L"고", true},  // 고 with any final
      // Finals that grow: ㄱ -> ㄲ ㄳ, ㄴ -> ㄵ ㄶ, ㄹ -> ㄺ..ㅀ, ㅂ -> ㅄ.
      {L"닭고기", L"달", true},
      {L"값진", L"갑", true},
      {L"앉다", L"안", true},
      {L"밖에", L"박", true},
      {L"감자", L"가", true},
      {L"갑자기", L"감", false},
      // A compound final whose second part moves on.
      {L"각시", L"갃", true},
      {L"닭이", L"닭", true},
      {L"달걀", L"닭", true},  // ㄺ: 달 stays, ㄱ begins 걀
      {L"갑시다", L"값", true},
      // Only the first occurrence of the text before the last letter is tried.
      {L"가나가다", L"가ㄷ", false},
      {L"가다가나", L"가ㄷ", true},
      // Latin text: substring anywhere, case ignored for A-Z.
      {L"Microsoft Word", L"word", true},
      {L"Microsoft Word", L"SOFT", true},
      {L"Microsoft Word", L"excel", false},
      {L"한글과컴퓨터", L"컴", false},  // a lone syllable must start the word
      {L"한글과컴퓨터", L"컴퓨", true},    // a text before it may stand anywhere
      // A vowel letter only matches itself.
      {L"ㅏ뭐", L"ㅏ", true},
      {L"아빠", L"ㅏ", false},
  };
  int i = 0;
  for (const auto& c : cases) EXPECT_EQ(Matches(c.word, c.typed), c.match) << "case " << i++;
}

TEST(HangulMatch, PositionAndLimits) {
  EXPECT_EQ(HangulFind(MatchForm(L"Adobe 한글"), MatchForm(L"한")), -1);
  EXPECT_EQ(HangulFind(MatchForm(L"Adobe 한글"), MatchForm(L"Adobe 한")), 0);
  EXPECT_EQ(HangulFind(MatchForm(L"xAdobe"), MatchForm(L"dob")), 2);
  EXPECT_EQ(HangulFind(L"abc", L""), -1);
  // Only 255 units take part: text beyond them never matches.
  std::wstring longWord(300, L'a');
  longWord += L"end";
  EXPECT_FALSE(Matches(longWord, L"end"));
  EXPECT_TRUE(Matches(longWord, L"aaa"));
  // A character outside code page 949 turns into "?" on both sides.
  EXPECT_TRUE(Matches(L"x\U0001F600y", L"?y"));
  // The typed text ends in the word: no character follows for a Hangul last letter.
  EXPECT_FALSE(Matches(L"가", L"가ㄴ"));
}

TEST(HangulMatch, TrailingVowelRemoval) {
  std::wstring t = L"가ㅏ";
  EXPECT_TRUE(StripTrailingVowel(t));
  EXPECT_EQ(t, L"가");
  t = L"가ㅘ";  // compound vowel stays
  EXPECT_FALSE(StripTrailingVowel(t));
  EXPECT_EQ(t, L"가ㅘ");
  for (wchar_t v : {L'ㅏ', L'ㅑ', L'ㅓ', L'ㅕ', L'ㅗ', L'ㅛ', L'ㅜ', L'ㅠ', L'ㅡ', L'ㅣ', L'ㅐ', L'ㅔ', L'ㅒ', L'ㅖ'}) {
    std::wstring s(1, v);
    EXPECT_TRUE(StripTrailingVowel(s)) << int(v);
    EXPECT_TRUE(s.empty());
  }
  t.clear();
  EXPECT_FALSE(StripTrailingVowel(t));
}

TEST(HangulMatch, SortFoldsOnlyLatinLetters) {
  std::vector<std::wstring> w = {L"b", L"A", L"가", L"a", L"Z", L"B", L"ab"};
  SortStringArray(w);
  ASSERT_EQ(w.size(), 7u);
  EXPECT_TRUE(w[0] == L"A" || w[0] == L"a");
  EXPECT_TRUE(w[1] == L"A" || w[1] == L"a");
  EXPECT_EQ(w[2], L"ab");
  EXPECT_TRUE(w[3] == L"b" || w[3] == L"B");
  EXPECT_EQ(w[5], L"Z");
  EXPECT_EQ(w[6], L"가");
  std::vector<std::wstring> one = {L"x"};
  SortStringArray(one);
  EXPECT_EQ(one, std::vector<std::wstring>{L"x"});
}

TEST(HangulMatch, SpanOfTheMatchedPart) {
  EXPECT_EQ(MatchSpan(L"Microsoft Word", L"word"), (std::pair<std::size_t, std::size_t>{10, 14}));
  EXPECT_EQ(MatchSpan(L"Microsoft", L"xyz"), (std::pair<std::size_t, std::size_t>{0, 0}));
  // Whole syllables compare as pairs when the low byte is high (가 is U+AC00: low 0x00).
  EXPECT_EQ(MatchSpan(L"한글과컴퓨터", L"한글"), (std::pair<std::size_t, std::size_t>{0, 2}));
}

TEST(HangulMatch, NavigationWrapsAround) {
  struct Case {
    NavKey key;
    int sel, count, visible, expect;
  } cases[] = {
      {NavKey::Down, -1, 5, 8, 0}, {NavKey::Down, 4, 5, 8, 0},     {NavKey::Up, 0, 5, 8, 4},
      {NavKey::Up, -1, 5, 8, 4},   {NavKey::Up, 3, 5, 8, 2},       {NavKey::Home, 3, 5, 8, 0},
      {NavKey::End, 0, 5, 8, 4},   {NavKey::PageUp, 3, 20, 8, 0},  {NavKey::PageUp, 15, 20, 8, 7},
      {NavKey::PageDown, 15, 20, 8, 19}, {NavKey::PageDown, 2, 20, 8, 10}, {NavKey::Down, 0, 0, 8, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NextSelection(c.key, c.sel, c.count, c.visible), c.expect)
        << int(c.key) << " from " << c.sel << " of " << c.count;
}

TEST(HangulMatch, WordListFindsInOrderAfterAStart) {
  WordList list;
  list.Assign({L"가나다", L"가다", L"각시", L"Adobe", L"까치"});
  EXPECT_EQ(list.Find(L"가"), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.Find(L"ㄱ"), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list.Find(L"ㄱ", 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(list.Find(L"ado"), (std::vector<int>{3}));
  EXPECT_TRUE(list.Find(L"").empty());
}

}  // namespace
