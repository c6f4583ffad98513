// The auto-complete edit's word matching, without a window: the Hangul-aware match of a
// word against the typed text (an unfinished last syllable or a lone consonant offers
// every word that can continue it), the removal of a trailing simple vowel letter, the
// word order of the drop-down, the span drawn in colour and the keyboard moves of the
// drop-down's selection.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace autocomplete {

// Longest text, in UTF-16 units, that takes part in a match.
inline constexpr std::size_t kMaxMatchUnits = 255;

// The form a text is matched in: Latin letters upper-cased, round-tripped through code
// page 949 (a character the code page lacks becomes "?") and cut to kMaxMatchUnits.
std::wstring MatchForm(std::wstring_view text);

// Position at which word matches typed (both already in MatchForm), or -1.
// When the last typed character L is neither a compatibility letter (U+3131..U+3163)
// nor a precomposed syllable, typed must occur in word (its first occurrence). Else the
// text before L must occur in word (only its first occurrence is tried; an empty one
// sits at 0) and the character after it must continue L: any syllable with that
// initial for a consonant, L with any final (and compound vowels on ㅗ ㅜ ㅡ) for an
// open syllable, L with a longer final for a final ㄱ ㄴ ㄹ ㅂ; or L's final (or its
// second part) moves on as the initial of the next syllable of word.
int HangulFind(std::wstring_view word, std::wstring_view typed);

// The text without a trailing simple vowel letter (ㅏ ㅑ ㅓ ㅕ ㅗ ㅛ ㅜ ㅠ ㅡ ㅣ ㅐ ㅔ ㅒ ㅖ);
// true when one was removed. Compound vowel letters (ㅘ ...) stay.
bool StripTrailingVowel(std::wstring& text);

// Sorts words ascending, comparing with only A-Z folded; fewer than 2 words stay.
void SortStringArray(std::vector<std::wstring>& words);

// The part [first, second) of word drawn in the match colour for the typed text.
std::pair<std::size_t, std::size_t> MatchSpan(std::wstring_view word, std::wstring_view typed);

// Navigation keys of the drop-down.
enum class NavKey { PageUp, PageDown, Home, End, Up, Down };
// The selected row after key, for count rows of which visible fit; sel -1 is none.
// Moves past either end wrap around.
int NextSelection(NavKey key, int sel, int count, int visible);

// The words of a drop-down with their match forms, made once when the words are set.
class WordList {
 public:
  // Replaces the words (the caller sorts them first when it wants them sorted).
  void Assign(std::vector<std::wstring> words);
  void Clear();
  const std::vector<std::wstring>& Words() const { return m_words; }
  // Indexes of the words after `after` (-1: all) that match typed, in list order.
  std::vector<int> Find(std::wstring_view typed, int after = -1) const;

 private:
  std::vector<std::wstring> m_words;
  std::vector<std::wstring> m_forms;
};

}  // namespace autocomplete
