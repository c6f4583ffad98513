/*
 * Decides whether a file name may be used for a result file and words the reason when it may not.
 * ClassifyNameChar sorts one character into a kind, and the refusal, trimming and message
 * functions here build on that one sorting, so a range moved there changes them together.
 * CheckResultFileName runs its tests in a fixed order and returns the first problem with its
 * position and length. ResultNameProblemText then turns that result into a sentence and needs the
 * same name the check was made on. Nothing is kept between calls.
 */
#include "collector/data/codec/ResultFileName.h"

#include <cstdint>

#include "platform/text.h"

namespace {

bool In(std::uint32_t c, std::uint32_t low, std::uint32_t high) { return c >= low && c <= high; }

// Characters that show as nothing where they are supported (Unicode's default ignorable
// code points), less the bidirectional ones, which have a kind of their own.
bool IsInvisible(std::uint32_t c) {
  // The gaps at U+200E to U+200F and U+2066 to U+2069 are direction marks, which ClassifyNameChar
  // tests before it asks here.
  return c == 0x00AD || c == 0x034F || In(c, 0x115F, 0x1160) || In(c, 0x17B4, 0x17B5) || In(c, 0x180B, 0x180F) ||
         In(c, 0x200B, 0x200D) || In(c, 0x2060, 0x2065) || In(c, 0x206A, 0x206F) || c == 0x3164 ||
         In(c, 0xFE00, 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || In(c, 0xFFF0, 0xFFF8) || In(c, 0x1BCA0, 0x1BCA3) ||
         In(c, 0x1D173, 0x1D17A) || In(c, 0xE0000, 0xE0FFF);
}

// Expects the part before the first dot, without trailing blanks. The system also takes the
// superscript digits one, two and three (U+00B9, U+00B2, U+00B3) as port numbers, so "COM"
// followed by one of them is a device as well.
bool IsDeviceStem(std::wstring_view stem) {
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL"})
    if (plat::EqualsNoCaseAZ(stem, device)) return true;
  if (stem.size() == 4 && (plat::EqualsNoCaseAZ(stem.substr(0, 3), L"COM") || plat::EqualsNoCaseAZ(stem.substr(0, 3), L"LPT")))
    return (stem[3] >= L'0' && stem[3] <= L'9') || stem[3] == 0xB9 || stem[3] == 0xB2 || stem[3] == 0xB3;
  return false;
}

// Takes four bits at a time from the low end and puts each digit in front; zeros then pad to four
// digits. TAB (9) gives "U+0009" and 0x1D173 gives "U+1D173".
std::wstring CodePoint(wchar_t c) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  auto v = static_cast<std::uint32_t>(c);
  std::wstring digits;
  do {
    digits.insert(digits.begin(), kHex[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  while (digits.size() < 4) digits.insert(digits.begin(), L'0');
  return L"U+" + digits;
}

}  // namespace

NameCharKind ClassifyNameChar(wchar_t wc) {
  const auto c = static_cast<std::uint32_t>(wc);
  if (c < 0x20 || c == 0x7F || In(c, 0x80, 0x9F)) return NameCharKind::kControl;
  if (std::wstring_view(L"\\/:*?\"<>|").find(wc) != std::wstring_view::npos) return NameCharKind::kReserved;
  if (c == 0x20 || c == 0xA0 || c == 0x1680 || In(c, 0x2000, 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000)
    return NameCharKind::kBlank;
  if (c == 0x2028 || c == 0x2029) return NameCharKind::kLineBreak;
  if (c == 0x061C || c == 0x200E || c == 0x200F || In(c, 0x202A, 0x202E) || In(c, 0x2066, 0x2069))
    return NameCharKind::kDirection;
  if (IsInvisible(c)) return NameCharKind::kInvisible;
  // The mask test catches the last two code points of each plane, such as U+FFFE, U+FFFF and
  // U+1FFFE. The final comparison also catches a negative wchar_t, which becomes a huge unsigned
  // value.
  if (In(c, 0xD800, 0xDFFF) || In(c, 0xFDD0, 0xFDEF) || (c & 0xFFFE) == 0xFFFE || c == 0xFFFD || c > 0x10FFFF)
    return NameCharKind::kInvalid;
  return NameCharKind::kPlain;
}

bool IsRefusedNameChar(wchar_t c) {
  const NameCharKind kind = ClassifyNameChar(c);
  return kind != NameCharKind::kPlain && kind != NameCharKind::kBlank;
}

// TAB, CR and LF are named here because ClassifyNameChar calls them controls, not blanks. Text of
// blanks alone comes back empty.
std::wstring TrimNameBlanks(std::wstring_view text) {
  auto blank = [](wchar_t c) {
    return c == L'\t' || c == L'\r' || c == L'\n' || ClassifyNameChar(c) == NameCharKind::kBlank;
  };
  std::size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return std::wstring(text.substr(begin, end - begin));
}

std::wstring NameCharText(wchar_t c) {
  const wchar_t* what = nullptr;
  switch (ClassifyNameChar(c)) {
    case NameCharKind::kPlain:
    case NameCharKind::kReserved: return std::wstring(1, c);
    case NameCharKind::kBlank: what = L"공백"; break;
    case NameCharKind::kControl: what = L"제어 문자"; break;
    case NameCharKind::kLineBreak: what = L"줄 바꿈 문자"; break;
    case NameCharKind::kDirection: what = L"방향 제어 문자"; break;
    case NameCharKind::kInvisible: what = L"보이지 않는 문자"; break;
    case NameCharKind::kInvalid: what = L"잘못된 문자"; break;
  }
  return CodePoint(c) + L"(" + what + L")";
}

ResultNameCheck CheckResultFileName(std::wstring_view name) {
  auto problem = [](ResultNameProblem p, std::size_t at, std::size_t length = 1) {
    ResultNameCheck check;
    check.problem = p;
    check.at = at;
    check.length = length;
    return check;
  };
  if (name.empty() || name == L"." || name == L"..") return problem(ResultNameProblem::kEmpty, 0, 0);
  if (name[0] == L'.') return problem(ResultNameProblem::kLeadingDot, 0);
  // Runs before the blank tests, so a name with both a blank at the front and a refused character
  // further on is reported for the character.
  for (std::size_t i = 0; i < name.size(); ++i)
    if (IsRefusedNameChar(name[i])) return problem(ResultNameProblem::kRefusedChar, i);
  // The system there drops or refuses blanks at the ends: the name stored would not be
  // the one sent.
  if (ClassifyNameChar(name.front()) == NameCharKind::kBlank) return problem(ResultNameProblem::kLeadingBlank, 0);
  if (ClassifyNameChar(name.back()) == NameCharKind::kBlank)
    return problem(ResultNameProblem::kTrailingBlank, name.size() - 1);
  // The size test comes first because size() - 4 would wrap around for a shorter name and substr
  // would throw. The shortest name that passes has five characters, as in "a.kvd".
  if (name.size() < 5 || !plat::EqualsNoCaseAZ(name.substr(name.size() - 4), L".kvd"))
    return problem(ResultNameProblem::kNotKvd, 0, name.size());
  // A device name there opens the device, whatever extension follows it.
  std::wstring_view stem = name.substr(0, name.find(L'.'));
  while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
  // "CON .kvd" and "con.a.kvd" both leave the stem CON and are refused, while "CONSOLE.kvd" passes
  // because the whole stem must match.
  if (IsDeviceStem(stem)) return problem(ResultNameProblem::kDeviceName, 0, stem.size());
  return ResultNameCheck();
}

// check.at indexes name without a bounds test, so a check made on a longer name must not be passed
// with this one.
std::wstring ResultNameProblemText(std::wstring_view name, const ResultNameCheck& check) {
  switch (check.problem) {
    case ResultNameProblem::kNone: return L"";
    case ResultNameProblem::kEmpty: return L"파일 이름이 없습니다.";
    case ResultNameProblem::kLeadingDot: return L"파일 이름이 마침표(.)로 시작합니다.";
    case ResultNameProblem::kRefusedChar:
      return L"파일 이름에 쓸 수 없는 문자가 있습니다: " + NameCharText(name[check.at]);
    case ResultNameProblem::kLeadingBlank:
      return L"파일 이름이 공백으로 시작합니다: " + NameCharText(name[check.at]);
    case ResultNameProblem::kTrailingBlank: return L"파일 이름이 공백으로 끝납니다: " + NameCharText(name[check.at]);
    case ResultNameProblem::kNotKvd: return L"파일 이름이 .kvd로 끝나지 않습니다.";
    case ResultNameProblem::kDeviceName:
      return L"파일 이름이 장치 이름(" + std::wstring(name.substr(check.at, check.length)) + L")으로 시작합니다.";
  }
  return L"";
}
