// Text services: std::wstring helpers, code page 949, UTF-16/UTF-8, a printf-style
// formatter with the Windows meaning of %s, A-Z case folding and decimal conversion.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// ---- code page 949 ----
// Encodes text as code page 949. A character without a CP949 form becomes one '?'
// and the conversion goes on (the bytes WideCharToMultiByte(949) gives).
std::string ToCp949(std::wstring_view text);
// Appends the CP949 bytes of text to out.
void AppendCp949Bytes(std::vector<std::uint8_t>& out, std::wstring_view text);
// The same for UTF-16 units taken one by one as characters (a surrogate has no CP949
// form), and for Latin-1 characters held one per byte.
void AppendCp949Bytes(std::vector<std::uint8_t>& out, std::u16string_view text);
void AppendLatin1AsCp949(std::vector<std::uint8_t>& out, std::string_view latin1);
// Decodes CP949 bytes leniently: a byte (or pair) that is not valid CP949 becomes
// '?' and decoding goes on, so any input yields text.
std::wstring FromCp949(std::string_view bytes);
// FromCp949 into UTF-16 units (every CP949 character is one unit); out must hold
// bytes.size() units. Returns the units written.
std::size_t DecodeCp949Into(std::string_view bytes, char16_t* out);
// Strict decoding: false on the first invalid sequence (out is then unspecified).
bool TryFromCp949(std::string_view bytes, std::wstring& out);

// ---- UTF-16 / UTF-8 ----
std::u16string ToUtf16(std::wstring_view text);
std::wstring FromUtf16(std::u16string_view text);
// Number of UTF-16 code units the text takes.
std::size_t Utf16Length(std::wstring_view text);
// UTF-16LE bytes without BOM or terminator.
std::string ToUtf16LE(std::wstring_view text);
// Decodes UTF-16LE bytes; an odd trailing byte is ignored, lone surrogates become U+FFFD.
std::wstring FromUtf16LE(std::string_view bytes);
std::string ToUtf8(std::wstring_view text);
// Lenient: invalid sequences become U+FFFD.
std::wstring FromUtf8(std::string_view bytes);
// Cuts text to at most maxUnits UTF-16 units without splitting a surrogate pair.
std::wstring TruncateUtf16(std::wstring_view text, std::size_t maxUnits);

// ---- case folding (A-Z only, never locale dependent) ----
constexpr wchar_t FoldLowerAZ(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }
constexpr wchar_t FoldUpperAZ(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c; }
std::wstring LowerAZ(std::wstring_view text);
std::wstring UpperAZ(std::wstring_view text);
std::string LowerAZ(std::string_view text);
bool EqualsNoCaseAZ(std::wstring_view a, std::wstring_view b);
// <0, 0, >0 like _wcsicmp with A-Z folding (compares folded code points).
int CompareNoCaseAZ(std::wstring_view a, std::wstring_view b);
// Position of needle in hay ignoring A-Z case, npos when absent.
std::size_t FindNoCaseAZ(std::wstring_view hay, std::wstring_view needle, std::size_t from = 0);

// ---- general helpers ----
std::wstring Widen(std::string_view ascii);   // byte -> same code point (ASCII / Latin-1)
std::string NarrowAscii(std::wstring_view text);  // non-ASCII -> '?'
std::wstring TrimW(std::wstring_view text);  // blanks, TAB, CR, LF at both ends
std::wstring TrimLeftW(std::wstring_view text);
std::wstring TrimRightW(std::wstring_view text);
bool StartsWith(std::wstring_view text, std::wstring_view prefix);
bool EndsWith(std::wstring_view text, std::wstring_view suffix);
// Replaces every occurrence of from by to; returns the number of replacements.
int ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to);
// Splits at every occurrence of delim (exact); keeps empty pieces, including a trailing one.
std::vector<std::wstring> SplitW(std::wstring_view text, std::wstring_view delim);
std::wstring JoinW(const std::vector<std::wstring>& parts, std::wstring_view delim);

// ---- decimal conversion ----
enum class NumStatus { Ok, NoDigits, OutOfRange };
struct NumResult {
  NumStatus status = NumStatus::NoDigits;
  std::int64_t value = 0;  // 0 when no digits; clamped when out of range
  bool ok() const { return status == NumStatus::Ok; }
};
// Leading blanks (space, TAB, CR, LF, VT, FF) and one sign allowed, stops at the first
// non-digit; OutOfRange when the value does not fit 32 bits signed.
NumResult ParseInt32(std::wstring_view text);
// Same for unsigned 32-bit (a leading '-' gives OutOfRange unless the value is 0).
NumResult ParseUInt32(std::wstring_view text);
// True when the text is one or more ASCII digits 0-9 and nothing else.
bool IsAllDigits(std::wstring_view text);

// ---- formatter ----
// One argument of Format. Wide and narrow texts, integers, floating point, characters.
struct FmtArg {
  enum Kind { Int, UInt, Dbl, WStr, NStr, Ptr } kind;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0;
  std::wstring_view ws;
  std::string_view ns;
  const void* p = nullptr;

  FmtArg(int v) : kind(Int), i(v) {}
  FmtArg(long v) : kind(Int), i(v) {}
  FmtArg(long long v) : kind(Int), i(v) {}
  FmtArg(unsigned v) : kind(UInt), u(v) {}
  FmtArg(unsigned long v) : kind(UInt), u(v) {}
  FmtArg(unsigned long long v) : kind(UInt), u(v) {}
  FmtArg(short v) : kind(Int), i(v) {}
  FmtArg(unsigned short v) : kind(UInt), u(v) {}
  FmtArg(bool v) : kind(Int), i(v ? 1 : 0) {}
  FmtArg(char v) : kind(Int), i(static_cast<unsigned char>(v)) {}
  FmtArg(wchar_t v) : kind(UInt), u(static_cast<std::uint32_t>(v)) {}
  FmtArg(double v) : kind(Dbl), d(v) {}
  FmtArg(float v) : kind(Dbl), d(v) {}
  FmtArg(const std::wstring& v) : kind(WStr), ws(v) {}
  FmtArg(std::wstring_view v) : kind(WStr), ws(v) {}
  FmtArg(const wchar_t* v) : kind(WStr), ws(v ? std::wstring_view(v) : std::wstring_view(L"(null)")) {}
  FmtArg(const std::string& v) : kind(NStr), ns(v) {}
  FmtArg(std::string_view v) : kind(NStr), ns(v) {}
  FmtArg(const char* v) : kind(NStr), ns(v ? std::string_view(v) : std::string_view("(null)")) {}
  FmtArg(const void* v) : kind(Ptr), p(v) {}
};

// printf-style formatting with the Windows wide-printf meaning: %s and %c take wide
// text / a wide character, %S / %hs take narrow text (bytes widened one to one),
// %ls is wide too; %d %i %u %x %X %o %f %e %g %p %%; flags, width and precision
// (including '*', taken from the arguments as integers); length modifiers h l ll I64
// are accepted and ignored since arguments carry their own type. A conversion without
// a matching argument prints nothing. The result is never truncated.
std::wstring FormatV(std::wstring_view fmt, const FmtArg* args, std::size_t count);

template <class... A>
std::wstring Format(std::wstring_view fmt, const A&... args) {
  const FmtArg list[] = {FmtArg(args)..., FmtArg(0)};
  return FormatV(fmt, list, sizeof...(A));
}

}  // namespace plat
