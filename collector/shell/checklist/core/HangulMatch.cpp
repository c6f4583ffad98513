#include "collector/shell/checklist/core/HangulMatch.h"

#include <algorithm>

#include "platform/text.h"

namespace autocomplete {
namespace {

constexpr wchar_t kSyllableFirst = 0xAC00, kSyllableLast = 0xD7A3;
constexpr wchar_t kLetterFirst = 0x3131, kLetterLast = 0x3163;
constexpr wchar_t kConsonantLast = 0x314E;  // the letters after it are vowels
constexpr int kPerInitial = 21 * 28, kPerVowel = 28;
constexpr int kVowelO = 8, kVowelU = 13, kVowelEu = 18;

// Initial index of the consonant letters U+3131..U+314E; -1 for a letter that is no initial.
constexpr int kLetterToInitial[30] = {0, 1, -1, 2, -1, -1, 3, 4, 5, -1, -1, -1, -1, -1, -1,
                                      -1, 6, 7, 8, -1, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
// The letters of the 19 initials and of the 27 finals (index 0: no final).
constexpr wchar_t kInitialLetters[19] = {0x3131, 0x3132, 0x3134, 0x3137, 0x3138, 0x3139, 0x3141,
                                         0x3142, 0x3143, 0x3145, 0x3146, 0x3147, 0x3148, 0x3149,
                                         0x314A, 0x314B, 0x314C, 0x314D, 0x314E};
constexpr wchar_t kFinalLetters[28] = {0,      0x3131, 0x3132, 0x3133, 0x3134, 0x3135, 0x3136,
                                       0x3137, 0x3139, 0x313A, 0x313B, 0x313C, 0x313D, 0x313E,
                                       0x313F, 0x3140, 0x3141, 0x3142, 0x3144, 0x3145, 0x3146,
                                       0x3147, 0x3148, 0x314A, 0x314B, 0x314C, 0x314D, 0x314E};

bool IsSyllable(wchar_t c) { return c >= kSyllableFirst && c <= kSyllableLast; }
bool IsLetter(wchar_t c) { return c >= kLetterFirst && c <= kLetterLast; }

// For a final that may move on to the next syllable: how far L lies above the
// syllable that stays, and the initial letter the next syllable must begin with.
bool MovingFinal(int final, int& below, wchar_t& initial) {
  switch (final) {
    case 3: below = 2; initial = 0x3145; return true;   // ㄳ: ㄱ stays, ㅅ moves
    case 5: below = 1; initial = 0x3148; return true;   // ㄵ: ㄴ, ㅈ
    case 6: below = 2; initial = 0x314E; return true;   // ㄶ: ㄴ, ㅎ
    case 9: below = 1; initial = 0x3131; return true;   // ㄺ: ㄹ, ㄱ
    case 10: below = 2; initial = 0x3141; return true;  // ㄻ: ㄹ, ㅁ
    case 11: below = 3; initial = 0x3142; return true;  // ㄼ: ㄹ, ㅂ
    case 12: below = 4; initial = 0x3145; return true;  // ㄽ: ㄹ, ㅅ
    case 13: below = 5; initial = 0x314C; return true;  // ㄾ: ㄹ, ㅌ
    case 14: below = 6; initial = 0x314D; return true;  // ㄿ: ㄹ, ㅍ
    case 15: below = 7; initial = 0x314E; return true;  // ㅀ: ㄹ, ㅎ
    case 18: below = 1; initial = 0x3145; return true;  // ㅄ: ㅂ, ㅅ
    default:
      if (final <= 0 || final >= 28) return false;
      below = final;  // a simple final moves as a whole
      initial = kFinalLetters[final];
      return true;
  }
}

}  // namespace

std::wstring MatchForm(std::wstring_view text) {
  std::wstring upper = plat::UpperAZ(text);
  std::wstring round = plat::FromCp949(plat::ToCp949(upper));
  if (round.size() > kMaxMatchUnits) round.resize(kMaxMatchUnits);
  return round;
}

int HangulFind(std::wstring_view word, std::wstring_view typed) {
  if (typed.empty()) return -1;
  const wchar_t L = typed.back();
  if (!IsLetter(L) && !IsSyllable(L)) {
    std::size_t at = word.find(typed);
    return at == std::wstring_view::npos ? -1 : static_cast<int>(at);
  }
  const std::wstring_view P = typed.substr(0, typed.size() - 1);
  std::size_t p = 0;
  if (!P.empty()) {
    p = word.find(P);
    if (p == std::wstring_view::npos) return -1;
  }
  const std::size_t ci = p + P.size();
  if (ci >= word.size()) return -1;
  const wchar_t c = word[ci];
  const wchar_t n = ci + 1 < word.size() ? word[ci + 1] : 0;

  long base = L, width = 1;
  int final = -1;
  if (IsLetter(L)) {
    if (L <= kConsonantLast) {
      int initial = kLetterToInitial[L - kLetterFirst];
      if (initial >= 0) base = kSyllableFirst + initial * kPerInitial;
      width = kPerInitial;
    }
  } else {
    const int offset = L - kSyllableFirst;
    final = offset % 28;
    const int vowel = (offset % kPerInitial) / kPerVowel;
    switch (final) {
      case 0:
        width = 28;
        if (vowel == kVowelO || vowel == kVowelU) width += 84;
        if (vowel == kVowelEu) width += 28;
        break;
      case 1:  // ㄱ: also ㄲ ㄳ
      case 4:  // ㄴ: also ㄵ ㄶ
        width = 3;
        break;
      case 8:  // ㄹ: also ㄺ .. ㅀ
        width = 8;
        break;
      case 17:  // ㅂ: also ㅄ
        width = 2;
        break;
      default: width = 1;
    }
  }
  if (c >= base && c < base + width) return static_cast<int>(p);

  // The typed final may belong to the next syllable of the word.
  int below = 0;
  wchar_t initial = 0;
  if (final > 0 && IsSyllable(n) && ci <= kMaxMatchUnits && MovingFinal(final, below, initial) &&
      c == static_cast<wchar_t>(L - below) && kInitialLetters[(n - kSyllableFirst) / kPerInitial] == initial)
    return static_cast<int>(p);
  return -1;
}

bool StripTrailingVowel(std::wstring& text) {
  static constexpr wchar_t kVowels[] = {0x314F, 0x3151, 0x3153, 0x3155, 0x3157, 0x315B, 0x315C,
                                        0x3160, 0x3161, 0x3163, 0x3150, 0x3154, 0x3152, 0x3156};
  if (text.empty()) return false;
  if (std::find(std::begin(kVowels), std::end(kVowels), text.back()) == std::end(kVowels)) return false;
  text.pop_back();
  return true;
}

void SortStringArray(std::vector<std::wstring>& words) {
  if (words.size() < 2) return;
  std::sort(words.begin(), words.end(),
            [](const std::wstring& a, const std::wstring& b) { return plat::CompareNoCaseAZ(a, b) < 0; });
}

std::pair<std::size_t, std::size_t> MatchSpan(std::wstring_view word, std::wstring_view typed) {
  const std::wstring w = plat::UpperAZ(word), t = plat::UpperAZ(typed);
  if (t.empty()) return {0, 0};
  std::wstring_view search = t;
  // A last character with a high low byte counts as the second half of a double-byte
  // character still being composed: its pair is left out of the search.
  if ((t.back() & 0xFF) >= 0x80) search = search.substr(0, search.size() >= 2 ? search.size() - 2 : 0);
  std::size_t s = w.find(search);
  if (s == std::wstring::npos) s = 0;
  std::size_t i = s, j = 0;
  auto at = [](const std::wstring& x, std::size_t k) -> wchar_t { return k < x.size() ? x[k] : 0; };
  while (j < t.size() && i < w.size()) {
    if ((w[i] & 0xFF) >= 0x80) {
      if (w[i] != at(t, j) || at(w, i + 1) != at(t, j + 1)) break;
      i = std::min(i + 2, w.size());
      j += 2;
    } else {
      if (w[i] != t[j]) break;
      ++i;
      ++j;
    }
  }
  return {s, i};
}

int NextSelection(NavKey key, int sel, int count, int visible) {
  if (count <= 0) return -1;
  switch (key) {
    case NavKey::PageUp:
      sel -= visible;
      if (sel < 0) sel = 0;
      break;
    case NavKey::Home: sel = 0; break;
    case NavKey::PageDown: sel = std::min(sel + visible, count - 1); break;
    case NavKey::End: sel = count - 1; break;
    case NavKey::Up: --sel; break;
    case NavKey::Down: ++sel; break;
  }
  if (sel < 0) sel = count - 1;
  if (sel >= count) sel = 0;
  return sel;
}

void WordList::Assign(std::vector<std::wstring> words) {
  m_words = std::move(words);
  m_forms.clear();
  m_forms.reserve(m_words.size());
  for (const auto& w : m_words) m_forms.push_back(MatchForm(w));
}

void WordList::Clear() {
  m_words.clear();
  m_forms.clear();
}

std::vector<int> WordList::Find(std::wstring_view typed, int after) const {
  std::vector<int> hits;
  const std::wstring t = MatchForm(typed);
  if (t.empty()) return hits;
  for (std::size_t i = after < 0 ? 0 : static_cast<std::size_t>(after) + 1; i < m_forms.size(); ++i)
    if (HangulFind(m_forms[i], t) >= 0) hits.push_back(static_cast<int>(i));
  return hits;
}

}  // namespace autocomplete
