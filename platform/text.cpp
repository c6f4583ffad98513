/*
 * Converts wide text to and from code page 949, UTF-16 and UTF-8, and offers A-Z case folding,
 * searching, trimming, splitting, decimal parsing and a printf-style formatter. Wide text is
 * handled as one code point per wchar_t. Both CP949 directions run through shared templates and a
 * pair of tables that are built on first need and only read afterwards. Bad input to the
 * conversions is replaced by '?' or U+FFFD; strict CP949 decoding and the number parsers report it
 * through their result instead.
 */
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>

namespace plat {
namespace {

// One iconv descriptor per thread and direction: iconv_open is costly and a
// descriptor may not be shared between threads.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  // iconv_open reports failure as (iconv_t)-1, which must not be passed to iconv_close. For the
  // same reason valid() has to be checked before get() is used.
  ~IconvHandle() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  // A copy would close the same descriptor a second time.
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  iconv_t get() {
    // A failed conversion can leave the descriptor in the middle of a sequence; the reset makes
    // each probe in Tables() independent of the one before.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    return cd_;
  }
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

 private:
  iconv_t cd_;
};

// Code page 949 through two tables built once from iconv: every valid two-byte
// sequence and the CP949 form of every BMP character. Table lookups give exactly
// iconv's results and are several times faster for bulk text.
struct Cp949Tables {
  std::vector<char16_t> dec;   // [(lead - 0x80) * 256 + trail], 0 = not a character
  std::vector<std::uint16_t> enc;  // [code point], 0 = no CP949 form
};

// Initialization of a function-local static runs once even when several threads arrive together,
// so callers need no lock. If iconv cannot open CP949, both tables stay all zero: lenient
// conversions then turn every non-ASCII character into '?' and strict decoding fails on it.
const Cp949Tables& Tables() {
  static const Cp949Tables tables = [] {
    Cp949Tables t;
    t.dec.assign(128 * 256, 0);
    t.enc.assign(0x10000, 0);
    IconvHandle dec("WCHAR_T", "CP949");
    IconvHandle enc("CP949", "WCHAR_T");
    if (!dec.valid() || !enc.valid()) return t;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x41; trail <= 0xFE; ++trail) {
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        wchar_t outc[2] = {0, 0};
        char* ip = in;
        std::size_t il = 2;
        char* op = reinterpret_cast<char*>(outc);
        std::size_t ol = sizeof outc;
        std::size_t r = iconv(dec.get(), &ip, &il, &op, &ol);
        // Accepts a pair only if it gave exactly one character: both input bytes used and one of
        // the two output slots left. U+0000 is excluded because 0 marks an empty entry. Example:
        // B0 A1 is U+AC00, stored at index (0xB0 - 0x80) * 256 + 0xA1 = 12449.
        if (r != static_cast<std::size_t>(-1) && il == 0 && ol == sizeof(wchar_t) &&
            static_cast<std::uint32_t>(outc[0]) < 0x10000 && outc[0] != 0)
          t.dec[static_cast<std::size_t>((lead - 0x80) * 256 + trail)] = static_cast<char16_t>(outc[0]);
      }
    }
    for (std::uint32_t c = 0x80; c < 0x10000; ++c) {
      // Surrogates are not characters, so their entries stay 0 and they encode as '?'.
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      wchar_t wc = static_cast<wchar_t>(c);
      char* ip = reinterpret_cast<char*>(&wc);
      std::size_t il = sizeof wc;
      char out[8];
      char* op = out;
      std::size_t ol = sizeof out;
      std::size_t r = iconv(enc.get(), &ip, &il, &op, &ol);
      // Only two-byte forms are stored, lead byte in the high half, so U+AC00 is stored as 0xB0A1.
      // ASCII never reaches this table.
      if (r != static_cast<std::size_t>(-1) && il == 0 && (op - out) == 2)
        t.enc[c] = static_cast<std::uint16_t>((static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]));
    }
    return t;
  }();
  return tables;
}

template <class Out, class Ch>
void EncodeCp949(const Ch* text, std::size_t n, Out& out) {
  using V = typename Out::value_type;
  // Writing starts after the existing content, which the Append functions rely on. Space is
  // reserved for the worst case of two bytes per character and cut back to the real length at the
  // end.
  std::size_t pos = out.size();
  out.resize(pos + n * 2);
  const std::uint16_t* enc = nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const Ch wc = text[i];
    auto c = static_cast<std::uint32_t>(wc);
    if (c < 0x80) {
      out[pos++] = static_cast<V>(c);
      continue;
    }
    // Fetched at the first non-ASCII character, so pure ASCII text never pays for building the
    // tables.
    if (!enc) enc = Tables().enc.data();
    // The table covers the BMP only; the range test keeps larger code points from indexing past
    // its end, and they become '?'.
    std::uint16_t e = c < 0x10000 ? enc[c] : 0;
    if (e == 0) {
      out[pos++] = static_cast<V>('?');
    } else {
      out[pos++] = static_cast<V>(e >> 8);
      out[pos++] = static_cast<V>(e & 0xFF);
    }
  }
  out.resize(pos);
}

// Decodes CP949. lenient: a byte that does not begin a valid sequence becomes '?'
// (a bad pair costs its lead byte only, so a following valid character is still
// found). Returns false on the first invalid sequence when not lenient.
template <class Ch>
std::size_t DecodeCp949To(std::string_view bytes, Ch* out, bool lenient, bool& ok) {
  ok = true;
  // Bytes must be unsigned here: they are compared with 0x80 and above and used as table indexes.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  const char16_t* dec = nullptr;
  std::size_t o = 0;
  for (std::size_t i = 0; i < n;) {
    // Runs of ASCII, the bulk of every data file, are widened eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      // memcpy reads the eight bytes without requiring p + i to be aligned.
      std::memcpy(&word, p + i, 8);
      // The mask tests the top bit of all eight bytes at once. One non-ASCII byte sends the group
      // to the single-byte path below, which advances to it.
      if (word & 0x8080808080808080ULL) break;
      for (int k = 0; k < 8; ++k) out[o + k] = static_cast<Ch>(p[i + k]);
      o += 8;
      i += 8;
    }
    // The ASCII run may have ended exactly at the end of the input, and p[i] must not be read
    // then.
    if (i >= n) break;
    unsigned char b = p[i];
    if (b < 0x80) {
      out[o++] = static_cast<Ch>(b);
      ++i;
      continue;
    }
    if (!dec) dec = Tables().dec.data();
    char16_t c = 0;
    // The length test comes before the trail byte is read, so a lead byte at the very end counts
    // as invalid. With the lead limited to 0xFE, the index is at most 126 * 256 + 255 = 32511,
    // inside the table's 32768 entries.
    if (b >= 0x81 && b <= 0xFE && i + 1 < n) c = dec[static_cast<std::size_t>(b - 0x80) * 256 + p[i + 1]];
    if (c != 0) {
      out[o++] = static_cast<Ch>(c);
      i += 2;
    } else {
      if (!lenient) {
        ok = false;
        return o;
      }
      out[o++] = static_cast<Ch>('?');
      // Only the lead byte is skipped: B0 31 gives '?' and then '1', because 0x31 is below every
      // trail byte in the table.
      ++i;
    }
  }
  return o;
}

bool DecodeCp949(std::string_view bytes, std::wstring& out, bool lenient) {
  out.clear();
  // Each character written uses up at least one input byte, so bytes.size() units are always
  // enough. The second resize cuts out to the count that was written.
  out.resize(bytes.size());
  bool ok = true;
  out.resize(DecodeCp949To(bytes, out.data(), lenient, ok));
  return ok;
}

}  // namespace

std::string ToCp949(std::wstring_view text) {
  std::string out;
  EncodeCp949(text.data(), text.size(), out);
  return out;
}

void AppendCp949Bytes(std::vector<std::uint8_t>& out, std::wstring_view text) { EncodeCp949(text.data(), text.size(), out); }
void AppendCp949Bytes(std::vector<std::uint8_t>& out, std::u16string_view text) { EncodeCp949(text.data(), text.size(), out); }
void AppendLatin1AsCp949(std::vector<std::uint8_t>& out, std::string_view latin1) {
  // Read as unsigned char so that byte 0xE9 stays U+00E9. Where char is signed it would widen to
  // 0xFFFFFFE9, which is outside the table and would come out as '?'.
  EncodeCp949(reinterpret_cast<const unsigned char*>(latin1.data()), latin1.size(), out);
}

std::size_t DecodeCp949Into(std::string_view bytes, char16_t* out) {
  bool ok = true;
  return DecodeCp949To(bytes, out, true, ok);
}

std::wstring FromCp949(std::string_view bytes) {
  std::wstring out;
  DecodeCp949(bytes, out, true);
  return out;
}

bool TryFromCp949(std::string_view bytes, std::wstring& out) { return DecodeCp949(bytes, out, false); }

// ---- UTF-16 / UTF-8 ----

std::u16string ToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    auto c = static_cast<std::uint32_t>(wc);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      // Splits the 20 bits above 0x10000 into two halves: U+1F600 leaves 0xF600, whose upper ten
      // bits 0x3D give D83D and lower ten bits 0x200 give DE00.
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else if (c > 0x10FFFF) {
      out.push_back(u'\xFFFD');
    } else {
      // A lone surrogate in the wide text passes through unchanged here, whereas FromUtf16 and
      // ToUtf8 replace it with U+FFFD.
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::wstring FromUtf16(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The reverse of ToUtf16: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra ++i steps over the low half, which would otherwise be read again as a lone
      // surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    out.push_back(static_cast<wchar_t>(c));
  }
  return out;
}

std::size_t Utf16Length(std::wstring_view text) {
  std::size_t n = 0;
  // Must count as ToUtf16 writes: a value above 0x10FFFF takes one unit there, since it becomes a
  // single U+FFFD.
  for (wchar_t wc : text) n += (static_cast<std::uint32_t>(wc) >= 0x10000 && static_cast<std::uint32_t>(wc) <= 0x10FFFF) ? 2 : 1;
  return n;
}

std::string ToUtf16LE(std::wstring_view text) {
  std::u16string u = ToUtf16(text);
  std::string out;
  out.resize(u.size() * 2);
  // The low byte is written first by shifting and masking, so the result does not depend on the
  // byte order of the machine.
  for (std::size_t i = 0; i < u.size(); ++i) {
    out[2 * i] = static_cast<char>(u[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(u[i] >> 8);
  }
  return out;
}

std::wstring FromUtf16LE(std::string_view bytes) {
  std::u16string u;
  u.resize(bytes.size() / 2);
  // Each byte goes through unsigned char; a sign-extended low byte of 0x80 or more would overwrite
  // the high half of the unit.
  for (std::size_t i = 0; i < u.size(); ++i)
    u[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                 (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return FromUtf16(u);
}

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    auto c = static_cast<std::uint32_t>(wc);
    // Surrogates and values past 0x10FFFF have no UTF-8 form, so they are replaced before the
    // length of the sequence is chosen.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Four, six and six bits go into three bytes: U+AC00 becomes EA B0 80.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::wstring FromUtf8(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    std::uint32_t c;
    int extra;
    // Smallest code point that needs a sequence of this length. It exposes overlong forms: C0 80
    // decodes to 0, which is below 0x80.
    std::uint32_t min;
    if (b < 0x80) { c = b; extra = 0; min = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; min = 0x10000; }
    else { out.push_back(L'\xFFFD'); ++i; continue; }
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) { bad = true; break; }
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    // After a broken sequence only its first byte is skipped, so no valid character behind it is
    // lost. E2 82 41 gives U+FFFD for E2, U+FFFD for the stray 82, and then 'A'.
    if (bad) { out.push_back(L'\xFFFD'); ++i; continue; }
    // Well-formed sequences with a forbidden value are consumed whole and give one U+FFFD; ED A0
    // 80 (0xD800) is an example.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    out.push_back(static_cast<wchar_t>(c));
    i += extra + 1;
  }
  return out;
}

std::wstring TruncateUtf16(std::wstring_view text, std::size_t maxUnits) {
  std::size_t units = 0, i = 0;
  for (; i < text.size(); ++i) {
    std::size_t w = (static_cast<std::uint32_t>(text[i]) >= 0x10000) ? 2 : 1;
    // A character that needs two units is dropped whole when only one is left: 'a' followed by
    // U+1F600 with maxUnits 2 gives just "a".
    if (units + w > maxUnits) break;
    units += w;
  }
  return std::wstring(text.substr(0, i));
}

// ---- case folding ----

std::wstring LowerAZ(std::wstring_view text) {
  std::wstring out(text);
  for (auto& c : out) c = FoldLowerAZ(c);
  return out;
}
std::wstring UpperAZ(std::wstring_view text) {
  std::wstring out(text);
  for (auto& c : out) c = FoldUpperAZ(c);
  return out;
}
std::string LowerAZ(std::string_view text) {
  std::string out(text);
  // Bytes of 0x80 and above are left alone, so UTF-8 sequences pass through intact.
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}
bool EqualsNoCaseAZ(std::wstring_view a, std::wstring_view b) {
  // Folding maps one character to one character, so texts of different length can never be equal.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldLowerAZ(a[i]) != FoldLowerAZ(b[i])) return false;
  return true;
}
int CompareNoCaseAZ(std::wstring_view a, std::wstring_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Folding to lower case affects the order: '_' (0x5F) sorts before every letter, since 'A' is
    // compared as 0x61.
    auto x = static_cast<std::uint32_t>(FoldLowerAZ(a[i]));
    auto y = static_cast<std::uint32_t>(FoldLowerAZ(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // With equal beginnings the shorter text sorts first, so "ab" comes before "ABC".
  return a.size() < b.size() ? -1 : 1;
}
std::size_t FindNoCaseAZ(std::wstring_view hay, std::wstring_view needle, std::size_t from) {
  // An empty needle is found at from itself, including the position just past the end of hay.
  if (needle.empty()) return from <= hay.size() ? from : std::wstring_view::npos;
  if (hay.size() < needle.size()) return std::wstring_view::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && FoldLowerAZ(hay[i + k]) == FoldLowerAZ(needle[k])) ++k;
    if (k == needle.size()) return i;
  }
  return std::wstring_view::npos;
}

// ---- helpers ----

std::wstring Widen(std::string_view s) {
  std::wstring out;
  out.reserve(s.size());
  // The step through unsigned char keeps bytes 0x80 to 0xFF at U+0080 to U+00FF. FormatV passes
  // narrow arguments and snprintf output through here.
  for (char c : s) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}
std::string NarrowAscii(std::wstring_view t) {
  std::string out;
  out.reserve(t.size());
  for (wchar_t c : t) out.push_back(static_cast<std::uint32_t>(c) < 0x80 ? static_cast<char>(c) : '?');
  return out;
}
namespace {
bool IsTrimSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
}  // namespace
std::wstring TrimLeftW(std::wstring_view t) {
  std::size_t i = 0;
  while (i < t.size() && IsTrimSpace(t[i])) ++i;
  return std::wstring(t.substr(i));
}
std::wstring TrimRightW(std::wstring_view t) {
  std::size_t n = t.size();
  while (n > 0 && IsTrimSpace(t[n - 1])) --n;
  return std::wstring(t.substr(0, n));
}
// The temporary from TrimRightW lives until the end of the full expression, so the view of it
// stays valid while TrimLeftW makes its own copy.
std::wstring TrimW(std::wstring_view t) { return TrimLeftW(TrimRightW(t)); }
// substr stops at the end of t, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::wstring_view t, std::wstring_view p) { return t.substr(0, p.size()) == p; }
bool EndsWith(std::wstring_view t, std::wstring_view s) {
  // The size test must come first: the subtraction would wrap for a shorter text and substr would
  // throw.
  return t.size() >= s.size() && t.substr(t.size() - s.size()) == s;
}
int ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  // An empty pattern matches at every position, and the loop below would not end.
  if (from.empty()) return 0;
  int n = 0;
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::wstring::npos) {
    text.replace(pos, from.size(), to);
    // Continues behind the inserted text, so a replacement containing the pattern is not replaced
    // again: "a" to "aa" in "aba" gives "aabaa" and returns 2.
    pos += to.size();
    ++n;
  }
  return n;
}
std::vector<std::wstring> SplitW(std::wstring_view text, std::wstring_view delim) {
  std::vector<std::wstring> out;
  if (delim.empty()) {
    out.emplace_back(text);
    return out;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t pos = text.find(delim, start);
    if (pos == std::wstring_view::npos) {
      // The rest is added even when it is empty: "a,b," split at "," gives "a", "b" and "", and an
      // empty text gives one empty piece. JoinW with the same delimiter thus restores the text.
      out.emplace_back(text.substr(start));
      break;
    }
    out.emplace_back(text.substr(start, pos - start));
    start = pos + delim.size();
  }
  return out;
}
std::wstring JoinW(const std::vector<std::wstring>& parts, std::wstring_view delim) {
  std::wstring out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(delim);
    out.append(parts[i]);
  }
  return out;
}

// ---- numbers ----

namespace {
// Shared by both parsers; lo and hi are the limits of the target type. The value is gathered as an
// unsigned magnitude and a sign, and r keeps its NoDigits status until at least one digit is seen.
NumResult ParseDecimal(std::wstring_view t, std::int64_t lo, std::int64_t hi) {
  NumResult r;
  std::size_t i = 0;
  while (i < t.size() && (t[i] == L' ' || t[i] == L'\t' || t[i] == L'\r' || t[i] == L'\n' || t[i] == L'\v' || t[i] == L'\f')) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) {
    neg = t[i] == L'-';
    ++i;
  }
  std::uint64_t mag = 0;
  bool any = false, over = false;
  for (; i < t.size() && t[i] >= L'0' && t[i] <= L'9'; ++i) {
    any = true;
    if (!over) {
      mag = mag * 10 + static_cast<std::uint64_t>(t[i] - L'0');
      // Once the magnitude passes 2^40 it is no longer extended, so any number of digits can
      // follow without overflowing 64 bits. The loop still reads them.
      if (mag > (1ULL << 40)) over = true;  // far past any 32-bit value
    }
  }
  if (!any) return r;
  // An oversized number is set to the 64-bit extreme of its sign, so that the clamp below picks
  // the right end of the range.
  std::int64_t v = over ? (neg ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max())
                        : (neg ? -static_cast<std::int64_t>(mag) : static_cast<std::int64_t>(mag));
  if (over || v < lo || v > hi) {
    r.status = NumStatus::OutOfRange;
    // ParseInt32 of "2147483648" reports 2147483647, and ParseUInt32 of "-5" reports 0, both with
    // OutOfRange. "-0" is accepted as 0.
    r.value = v < lo ? lo : hi;
    return r;
  }
  r.status = NumStatus::Ok;
  r.value = v;
  return r;
}
}  // namespace

NumResult ParseInt32(std::wstring_view text) {
  return ParseDecimal(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}
NumResult ParseUInt32(std::wstring_view text) {
  return ParseDecimal(text, 0, std::numeric_limits<std::uint32_t>::max());
}
bool IsAllDigits(std::wstring_view text) {
  if (text.empty()) return false;
  for (wchar_t c : text)
    if (c < L'0' || c > L'9') return false;
  return true;
}

// ---- formatter ----

std::wstring FormatV(std::wstring_view fmt, const FmtArg* args, std::size_t count) {
  std::wstring out;
  out.reserve(fmt.size() + 16);
  std::size_t next = 0;
  // Hands out the arguments in order, including those used up by '*'. It returns null once they
  // run out, so its callers have to test for that.
  auto take = [&]() -> const FmtArg* { return next < count ? &args[next++] : nullptr; };
  auto argInt = [](const FmtArg* a) -> long long {
    if (!a) return 0;
    switch (a->kind) {
      case FmtArg::Int: return a->i;
      case FmtArg::UInt: return static_cast<long long>(a->u);
      case FmtArg::Dbl: return static_cast<long long>(a->d);
      default: return 0;
    }
  };
  std::size_t i = 0;
  while (i < fmt.size()) {
    wchar_t c = fmt[i];
    if (c != L'%') {
      out.push_back(c);
      ++i;
      continue;
    }
    // Remembers where the '%' stands so that an unfinished or unknown conversion can be copied out
    // as written.
    std::size_t specStart = i++;
    if (i < fmt.size() && fmt[i] == L'%') {
      out.push_back(L'%');
      ++i;
      continue;
    }
    // wcschr also finds the terminating null of its list, so a 0 character in the format needs its
    // own test to keep it from counting as a flag.
    std::string flags;
    while (i < fmt.size() && std::wcschr(L"-+ #0", fmt[i]) && fmt[i] != 0) flags.push_back(static_cast<char>(fmt[i++]));
    int width = -1, prec = -1;
    if (i < fmt.size() && fmt[i] == L'*') {
      width = static_cast<int>(argInt(take()));
      // As in printf, a negative '*' width means left alignment: -5 acts like the '-' flag with
      // width 5.
      if (width < 0) { flags.push_back('-'); width = -width; }
      ++i;
    } else {
      while (i < fmt.size() && fmt[i] >= L'0' && fmt[i] <= L'9') width = (width < 0 ? 0 : width) * 10 + (fmt[i++] - L'0');
    }
    if (i < fmt.size() && fmt[i] == L'.') {
      ++i;
      // A '.' without digits means precision 0, which differs from no precision at all (-1).
      prec = 0;
      if (i < fmt.size() && fmt[i] == L'*') {
        prec = static_cast<int>(argInt(take()));
        ++i;
      } else {
        while (i < fmt.size() && fmt[i] >= L'0' && fmt[i] <= L'9') prec = prec * 10 + (fmt[i++] - L'0');
      }
    }
    bool narrowText = false;
    // Loops because modifiers such as "ll" take several characters. They have no effect on the
    // output, since the kind stored in FmtArg decides how a value is read.
    for (;;) {
      if (i < fmt.size() && (fmt[i] == L'h')) { narrowText = true; ++i; }
      else if (i < fmt.size() && (fmt[i] == L'l' || fmt[i] == L'L' || fmt[i] == L'z' || fmt[i] == L'j' || fmt[i] == L't' || fmt[i] == L'w')) ++i;
      else if (fmt.substr(i, 3) == L"I64" || fmt.substr(i, 3) == L"I32") i += 3;
      else break;
    }
    if (i >= fmt.size()) {
      // The format ended inside a conversion; the unfinished part is printed literally.
      out.append(fmt.substr(specStart));
      break;
    }
    wchar_t conv = fmt[i++];
    // Limits the padding and digits that one conversion can ask for.
    if (width > 100000) width = 100000;
    if (prec > 100000) prec = 100000;
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + string&&.
    std::string spec = "%";
    spec += flags;
    if (width >= 0) spec += std::to_string(width);
    if (prec >= 0) spec.append(".").append(std::to_string(prec));
    const FmtArg* a = nullptr;
    char buf[512];
    switch (conv) {
      case L'd': case L'i': {
        a = take();
        long long v = argInt(a);
        if (a && a->kind == FmtArg::UInt) v = static_cast<long long>(static_cast<std::int64_t>(a->u));
        // The "ll" matches the type of v, whatever length modifier the format had; a mismatch
        // would be undefined behavior in snprintf.
        std::snprintf(buf, sizeof buf, (spec + "lld").c_str(), v);
        out.append(Widen(buf));
        break;
      }
      case L'u': case L'x': case L'X': case L'o': {
        a = take();
        unsigned long long v = static_cast<unsigned long long>(argInt(a));
        // A signed argument is cut to 32 bits so that -1 with %x prints ffffffff and not sixteen
        // digits. The next line restores all 64 bits for values that do not fit in 32.
        if (a && a->kind == FmtArg::Int) v = static_cast<unsigned long long>(static_cast<std::uint32_t>(a->i));
        if (a && a->kind == FmtArg::Int && (a->i > 0xFFFFFFFFLL || a->i < -0x80000000LL)) v = static_cast<unsigned long long>(a->i);
        std::string s = spec + "ll" + static_cast<char>(conv);
        std::snprintf(buf, sizeof buf, s.c_str(), v);
        out.append(Widen(buf));
        break;
      }
      case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A': {
        a = take();
        double v = 0;
        if (a) v = a->kind == FmtArg::Dbl ? a->d : static_cast<double>(argInt(a));
        std::string s = spec + static_cast<char>(conv);
        int n = std::snprintf(buf, sizeof buf, s.c_str(), v);
        // snprintf returns the full length even when it had to cut the text. "%.600f" of 1.0 needs
        // 602 characters, so it is formatted again into a string of exact size plus the
        // terminator, which is removed afterwards.
        if (n >= static_cast<int>(sizeof buf)) {
          std::string big(static_cast<std::size_t>(n) + 1, '\0');
          std::snprintf(big.data(), big.size(), s.c_str(), v);
          big.resize(static_cast<std::size_t>(n));
          out.append(Widen(big));
        } else {
          out.append(Widen(buf));
        }
        break;
      }
      case L'c': case L'C': {
        a = take();
        wchar_t ch = static_cast<wchar_t>(argInt(a));
        std::wstring piece(1, ch);
        int pad = width > 1 ? width - 1 : 0;
        if (flags.find('-') != std::string::npos) { out.append(piece); out.append(static_cast<std::size_t>(pad), L' '); }
        else { out.append(static_cast<std::size_t>(pad), L' '); out.append(piece); }
        break;
      }
      case L's': case L'S': {
        a = take();
        std::wstring piece;
        if (a) {
          // The kind of the argument, not the letter s or S, decides between wide and narrow text,
          // so a mismatched letter still prints correctly. Other kinds give an empty piece.
          if (a->kind == FmtArg::WStr) piece = std::wstring(a->ws);
          else if (a->kind == FmtArg::NStr) piece = Widen(a->ns);
          else piece = L"";
        }
        (void)narrowText;
        // Precision cuts the text before the padding is worked out: "%-5.2s" with "abc" gives "ab"
        // and three blanks.
        if (prec >= 0 && static_cast<std::size_t>(prec) < piece.size()) piece.resize(static_cast<std::size_t>(prec));
        int pad = width > static_cast<int>(piece.size()) ? width - static_cast<int>(piece.size()) : 0;
        if (flags.find('-') != std::string::npos) { out.append(piece); out.append(static_cast<std::size_t>(pad), L' '); }
        else { out.append(static_cast<std::size_t>(pad), L' '); out.append(piece); }
        break;
      }
      case L'p': {
        a = take();
        // An argument that is not a pointer is printed as a null pointer. Flags, width and
        // precision are not applied here.
        std::snprintf(buf, sizeof buf, "%p", a && a->kind == FmtArg::Ptr ? a->p : nullptr);
        out.append(Widen(buf));
        break;
      }
      default:
        // An unknown conversion letter is copied with its whole specification and takes no
        // argument for itself, so the conversions after it still line up.
        out.append(fmt.substr(specStart, i - specStart));
        break;
    }
  }
  return out;
}

}  // namespace plat
