#include "agent/docfonts/PdfFontReader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/file.h"
#include "platform/paths.h"

// How the parse works
// -------------------
// The file's bytes go one by one through a chain of small state machines: the parser
// (header line, objects, cross-reference section, trailer, %%EOF), the object part
// (between objects, inside one), the object ("n g obj" then its dictionary), the
// object's top-level dictionary with its nesting depth, and the dictionary's token
// matrix, which splits what it receives into rows (at CR and LF) and columns (at
// space, '/', '<', '>' and TAB). A dictionary lookup finds the first column equal to
// the key and answers the column after it. A column's text runs from its first byte to
// the next byte that is zero in the file or that one of the machines has cut there.
//
// Only two lookups are ever made, /Type and /BaseFont, and only on top-level
// dictionaries, so the parse keeps exactly what decides them and nothing else:
//  - Columns are judged as they end. The column after a column equal to a key is that
//    key's value, whether it stands in the same row or begins the next one (a row
//    always has a column), so rows need no storage.
//  - Once a dictionary has a nested dictionary, its own matrix receives nothing more,
//    and its last column was cut by the '<' before the nesting: the lookups are then
//    settled. Nested dictionaries therefore never need to be followed; only the depth
//    count matters, so any nesting costs no memory and no recursion.
//  - Every column ends inside the bytes that its object received, so the cuts that
//    other machines make elsewhere (the header line, the cross-reference entries,
//    nested dictionaries) never change a looked-up text; those machines are followed
//    only as far as they decide what reaches an object. The file's bytes are never
//    written, and they are parsed piece by piece as they are read: a column still open
//    at the end of a piece keeps the few bytes a key comparison needs (all of them when
//    it is a value).
//  - Once an object's lookups are settled, its remaining bytes matter only for the
//    keywords that end it, and runs of bytes that can change no state are skipped with
//    a vector search.
// Names found are kept aside and handed over only when the whole file was read
// without a cancel, as if collected after the pass.
//
// A /BaseFont value counts only when it is a name (its column follows a '/'). Written
// as an indirect reference ("107 0 R") it names the font only when that object, read
// earlier in the file, holds nothing but a name ("107 0 obj /Gulim endobj"); the parse
// keeps the names of such objects as they end. Any other value gives no font.

namespace {

inline bool IsWhite(std::uint8_t b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; }
inline bool IsDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }
inline bool IsRowDelimiter(std::uint8_t b) { return b == '\r' || b == '\n'; }
inline bool IsColumnDelimiter(std::uint8_t b) {
  return b == ' ' || b == '/' || b == '<' || b == '>' || b == '\t';
}
// A byte of a PDF name: no whitespace, no delimiter of the PDF syntax, no zero byte.
inline bool IsNameByte(std::uint8_t b) {
  return b != 0 && !IsWhite(b) && std::strchr("()<>[]{}/%", b) == nullptr;
}
// Object and generation numbers: 1 to 10 digits.
constexpr std::size_t kMaxNumberDigits = 10;
bool IsNumberText(std::string_view t) {
  return !t.empty() && t.size() <= kMaxNumberDigits &&
         std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}
inline int HexValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Position of the first byte in [pos, end) equal to one of Cs, or end.
template <std::uint8_t... Cs>
std::size_t FindAnyOf(const std::uint8_t* d, std::size_t pos, std::size_t end) {
#if defined(__SSE2__)
  while (pos + 16 <= end) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + pos));
    __m128i m = _mm_setzero_si128();
    ((m = _mm_or_si128(m, _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(Cs))))), ...);
    const int mask = _mm_movemask_epi8(m);
    if (mask) return pos + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    pos += 16;
  }
#endif
  while (pos < end) {
    const std::uint8_t b = d[pos];
    if (((b == Cs) || ...)) return pos;
    ++pos;
  }
  return end;
}

}  // namespace

void DecodePdfName(std::string_view s, NarrowBuffer& out) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const std::uint8_t c = static_cast<std::uint8_t>(s[i]);
    if (c == '#' && n - i >= 3) {
      const int hi = HexValue(static_cast<std::uint8_t>(s[i + 1]));
      const int lo = HexValue(static_cast<std::uint8_t>(s[i + 2]));
      const int v = (hi >= 0 && lo >= 0) ? hi * 16 + lo : -1;
      if (v < 0 || v <= 31 || v == ':' || v == 127) {
        out.Append(s.substr(i, 3));
      } else {
        out.AppendByte(static_cast<std::uint8_t>(v));
      }
      i += 3;
      continue;
    }
    out.AppendByte(c);
    ++i;
  }
}

namespace nsHWP {

// One lookup key of a top-level dictionary and what is known of its answer.
struct KeyLookup {
  enum State : std::uint8_t {
    NotFound,    // no column equal to the key has ended yet
    AwaitValue,  // the key's column ended; the next column is the value
    ValueOpen,   // the value column has begun but not ended
    AwaitRef,    // the value is a number: the next column belongs to a reference
    RefOpen,     // that column has begun but not ended
    Settled,     // value holds the answer (empty when the key has none)
  };
  std::string_view key;
  State state = NotFound;
  std::string value{};
  bool isName = false;        // the value's column follows a '/'
  std::uint8_t refCount = 0;  // columns after a number value: generation, "R"
  std::string ref[2]{};
};

// The top-level dictionary of one object: its state, nesting depth and token matrix,
// with the two lookups. Nested dictionaries are counted, not kept (see above).
struct PdfDicObj {
  std::uint8_t state = 0;  // D0..D3
  long long depth = 0;     // counts nested dictionaries; the own "<<" is not counted
  bool nested = false;     // a nested dictionary has begun
  bool currentNested = false;
  KeywordMatcher open{"<<"}, close{">>"};
  // Token matrix: in a row, in a column; where the current column began and whether
  // its text has ended.
  bool inRow = false, inColumn = false;
  std::size_t columnStart = 0;
  bool columnEnded = true;
  KeyLookup type{"Type"}, baseFont{"BaseFont"};
};

// One indirect object: its state (B0..B4) and its dictionary. settled: nothing more of
// the object can change what it contributes. Beside the machines, what makes the object
// a plain name object: its number token ("n g"), its "obj" keyword and a body of one
// name followed by the "endob" that reaches it before the 'j' of "endobj".
struct PdfBObj {
  enum NumberState : std::uint8_t { InNumber, BeforeGeneration, InGeneration, AfterGeneration, BadNumber };
  enum NameState : std::uint8_t { BeforeName, InName, AfterName, InEndKeyword, NotAName };
  std::uint8_t state = 0;
  bool settled = false;
  PdfDicObj dict;
  NumberState numberState = InNumber;
  std::uint8_t numberDigits = 0, generationDigits = 0;
  std::uint64_t number = 0, generation = 0;
  std::uint8_t keywordBytes = 0;  // bytes between 'o' and 'j': exactly "b"
  bool keywordBad = false;
  NameState nameState = BeforeName;
  std::uint8_t endKeyword = 0;    // bytes of "endob" matched after the name
  std::string name;
};

}  // namespace nsHWP

namespace {

using nsHWP::KeyLookup;
using nsHWP::PdfBObj;
using nsHWP::PdfDicObj;

enum : std::uint8_t { P0, P1, P2, P3, P4, P5 };
enum : std::uint8_t { O0, O1, O2, O3 };
enum : std::uint8_t { H0, H1, H2, H3, H4, H5 };
enum : std::uint8_t { B0, B1, B2, B3, B4 };
enum : std::uint8_t { D0, D1, D2, D3 };

// Which bytes can change anything in the current state (see Skippable).
enum class Quiet : std::uint8_t { None, ObjectEnd, Columns, XrefOnly, Trailer, StartXref, Eof, Dash, LineFeed };

// Longest column text that can equal a lookup key.
constexpr std::size_t kLongestKey = 8;
// Longest /Type value worth keeping ("FontDescriptor").
constexpr std::size_t kLongestType = 14;
// Plain name objects kept for references: names up to PDF's own limit of 127 bytes,
// and at most this many objects.
constexpr std::size_t kLongestName = 127;
constexpr std::size_t kMaxNameObjects = 65536;

class PdfParser {
 public:
  explicit PdfParser(std::size_t maxNames) : maxNames_(maxNames) {}

  // Parses the next piece of the file. False when cancelled.
  bool Feed(const std::uint8_t* bytes, std::size_t size, const std::atomic<int>& cancel);
  // The end of the file: it ends the text of the last object.
  void Finish();
  FontResultMap& Found() { return found_; }

 private:
  std::uint8_t At(std::size_t pos) const { return bytes_[pos - base_]; }
  void Step(std::size_t pos, std::uint8_t b) {
    StepByte(pos, b);
    prevByte_ = b;
  }
  void StepByte(std::size_t pos, std::uint8_t b);
  void NumberByte(std::uint8_t b);
  void NameByte(std::uint8_t b);
  std::size_t BulkColumns(std::size_t pos, std::size_t limit);
  void Materialize(std::size_t entry, std::size_t pos);
  void Header(std::uint8_t b);
  void ObjectPart(std::size_t pos, std::uint8_t b);
  void ObjectByte(std::size_t pos, std::uint8_t b);
  void DictByte(std::size_t pos, std::uint8_t b);
  void MatrixByte(std::size_t pos, std::uint8_t b);
  void BeginColumn(std::size_t pos);
  void CutColumn(std::size_t pos);
  void JudgeColumn(std::size_t pos);
  std::string ColumnText(std::size_t end, std::size_t maxLength) const;
  void KeepOpenColumn();
  void EndObject(std::size_t cut, bool byEndObj = false);
  void SettleLookups();
  void CheckSettled();
  void CollectBaseFont(const KeyLookup& baseFont);
  void Collect(std::string_view value);
  Quiet Skippable(std::size_t pos) const;

  std::size_t maxNames_;
  FontResultMap found_;
  // The piece being parsed: bytes_[0] is the file's byte base_.
  const std::uint8_t* bytes_ = nullptr;
  std::size_t base_ = 0;
  std::size_t end_ = 0;
  // The start of an open column that began in an earlier piece (all of it when it is
  // a value, else as much as a key can be long).
  std::string carry_;

  std::uint8_t p_ = P0;
  KeywordMatcher pXref_{"xref"}, pTrailer_{"trailer"}, pStartXref_{"startxref"}, pEof_{"%%EOF"};
  std::uint8_t h_ = H0;
  bool headerComplete_ = false;
  std::uint8_t o_ = O0;
  KeywordMatcher oXref_{"xref"}, oEndObj_{"endobj"};
  bool inObject_ = false;  // the object part is in O1 with a current object
  PdfBObj obj_;
  std::uint8_t prevByte_ = 0;  // the byte before the one being parsed (when stepped)
  // Plain name objects read so far, by object and generation number.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> nameObjects_;
};

bool PdfParser::Feed(const std::uint8_t* bytes, std::size_t size, const std::atomic<int>& cancel) {
  constexpr std::size_t kSkipChunk = std::size_t(1) << 16;  // bounds the wait for a cancel
  bytes_ = bytes;
  base_ = end_;
  end_ = base_ + size;
  std::size_t pos = base_;
  while (pos < end_) {
    if (cancel.load(std::memory_order_relaxed)) return false;
    const Quiet quiet = Skippable(pos);
    if (quiet != Quiet::None) {
      const std::size_t limit = std::min(end_, pos + kSkipChunk);
      const std::uint8_t* d = bytes_;
      const std::size_t from = pos - base_, to = limit - base_;
      std::size_t at = to;
      switch (quiet) {
        case Quiet::Columns:
          pos = BulkColumns(pos, limit);
          continue;
        case Quiet::ObjectEnd:
          // An 'x' or 'e' begins "xref" or "endobj" only when the next byte goes on with
          // it: "xr", "en". After "xx" or "ee" the second byte begins nothing (a matcher
          // does not compare a failing byte again), so those go through Step too.
          for (at = from;; ++at) {
            at = FindAnyOf<'x', 'e'>(d, at, to);
            if (at >= to || at + 1 >= size) break;
            const std::uint8_t next = d[at + 1];
            if (d[at] == 'x' ? (next == 'r' || next == 'x') : (next == 'n' || next == 'e')) break;
          }
          break;
        case Quiet::XrefOnly: at = FindAnyOf<'x'>(d, from, to); break;
        case Quiet::Trailer: at = FindAnyOf<'t'>(d, from, to); break;
        case Quiet::StartXref: at = FindAnyOf<'s'>(d, from, to); break;
        case Quiet::Eof: at = FindAnyOf<'%'>(d, from, to); break;
        case Quiet::Dash: at = FindAnyOf<'-'>(d, from, to); break;
        case Quiet::LineFeed: at = FindAnyOf<'\n'>(d, from, to); break;
        case Quiet::None: break;
      }
      pos = base_ + at;
      if (pos >= limit) continue;
    }
    Step(pos, At(pos));
    ++pos;
  }
  KeepOpenColumn();
  return !cancel.load(std::memory_order_relaxed);
}

void PdfParser::Finish() {
  // Every byte is behind: an open column's start is in carry_.
  bytes_ = nullptr;
  base_ = end_;
  if (inObject_) EndObject(end_);  // the end of the bytes cuts the last text
}

// The state in which a run of bytes outside a small set changes nothing: every keyword
// matcher that would see the bytes stands at its start (a byte that is not a keyword's
// first byte leaves it there) and no other machine that matters reacts to them.
Quiet PdfParser::Skippable(std::size_t pos) const {
  switch (p_) {
    case P1:
      if (headerComplete_) return Quiet::None;
      if (h_ == H0) return Quiet::Dash;
      if (h_ == H4) return Quiet::LineFeed;  // a CR here changes nothing either
      return Quiet::None;
    case P2:
      if (pXref_.Position()) return Quiet::None;
      switch (o_) {
        case O1: {
          if (oXref_.Position() || oEndObj_.Position()) return Quiet::None;
          if (obj_.settled) return Quiet::ObjectEnd;
          const PdfDicObj& dict = obj_.dict;
          if (obj_.state != B4 || dict.state != D2 || dict.open.Position() || dict.close.Position() ||
              dict.nested || dict.currentNested)
            return Quiet::None;
          if (dict.type.state == KeyLookup::AwaitValue || dict.type.state == KeyLookup::ValueOpen ||
              dict.baseFont.state == KeyLookup::AwaitValue || dict.baseFont.state == KeyLookup::ValueOpen ||
              dict.baseFont.state == KeyLookup::AwaitRef || dict.baseFont.state == KeyLookup::RefOpen)
            return Quiet::None;
          if (dict.inColumn && !dict.columnEnded && pos - dict.columnStart <= kLongestKey) return Quiet::None;
          return Quiet::Columns;
        }
        case O2:
          return oXref_.Position() ? Quiet::None : Quiet::XrefOnly;
        case O3:
          return Quiet::XrefOnly;
        default:
          return Quiet::None;
      }
    case P3: return pTrailer_.Position() ? Quiet::None : Quiet::Trailer;
    case P4: return pStartXref_.Position() ? Quiet::None : Quiet::StartXref;
    case P5: return pEof_.Position() ? Quiet::None : Quiet::Eof;
    default: return Quiet::None;
  }
}

// The tokens of a top-level dictionary in state D2, every matcher at its start, no
// lookup waiting for its value and no open column short enough to be a key. Here only
// a column equal to a key that is still looked for, or a byte that begins a keyword
// ("<<", "xref", "endobj"), can change anything, so the scan looks only for their first
// bytes; where the column boundaries fall in between is worked out (Materialize) only
// when the scan hands over to Step. A ">>" changes only the depth, which matters only
// once a nested dictionary exists, and a ">" is a column delimiter either way.
// Returns the next byte to parse.
std::size_t PdfParser::BulkColumns(std::size_t pos, std::size_t limit) {
  const PdfDicObj& dict = obj_.dict;
  const bool wantType = dict.type.state == KeyLookup::NotFound;
  const bool wantBaseFont = dict.baseFont.state == KeyLookup::NotFound;
  const std::size_t entry = pos;
  for (;; ++pos) {
    pos = base_ + FindAnyOf<'T', 'B', '<', 'x', 'e'>(bytes_, pos - base_, limit - base_);
    if (pos >= limit) {
      Materialize(entry, limit);
      return limit;
    }
    const std::uint8_t b = At(pos);
    bool handOver;
    if (b == 'T' || b == 'B') {
      if (!(b == 'T' ? wantType : wantBaseFont)) continue;
      // The key's bytes and the byte that would cut them: a key column, if it begins
      // a column. Past the end of the piece Step decides.
      const std::string_view key = b == 'T' ? std::string_view("Type") : std::string_view("BaseFont");
      if (pos + key.size() < end_) {
        if (At(pos + 1) != static_cast<std::uint8_t>(key[1]) ||
            std::memcmp(bytes_ + (pos - base_), key.data(), key.size()) != 0)
          continue;
        const std::uint8_t cut = At(pos + key.size());
        if (cut != 0 && !IsRowDelimiter(cut) && !IsColumnDelimiter(cut)) continue;
      }
      handOver = true;
    } else {
      // A keyword may begin here; the byte after it tells (and a zero byte would be
      // ignored by the dictionary, so "<" NUL "<" still opens one).
      if (pos + 1 >= end_) {
        handOver = true;
      } else {
        const std::uint8_t next = At(pos + 1);
        switch (b) {
          case '<': handOver = next == '<' || next == 0; break;
          case 'x': handOver = next == 'r' || next == 'x'; break;
          default: handOver = next == 'n' || next == 'e'; break;  // 'e'
        }
      }
    }
    if (handOver) {
      Materialize(entry, pos);
      Step(pos, b);
      return pos + 1;
    }
  }
}

// Sets the token matrix's column state as it stands after the bytes [entry, pos), all
// received by the matrix except zero bytes, which it ignores but which end a text.
void PdfParser::Materialize(std::size_t entry, std::size_t pos) {
  PdfDicObj& dict = obj_.dict;
  const auto isDelimiter = [](std::uint8_t c) { return IsColumnDelimiter(c) || IsRowDelimiter(c); };
  const auto hasZero = [&](std::size_t from, std::size_t to) {
    return to > from && std::memchr(bytes_ + (from - base_), 0, to - from) != nullptr;
  };
  std::size_t i = pos;
  while (i > entry && At(i - 1) == 0) --i;
  if (i == entry) {  // nothing but zero bytes since the entry
    if (pos > entry && dict.inColumn) dict.columnEnded = true;
    return;
  }
  if (isDelimiter(At(i - 1))) {
    dict.inColumn = false;
    return;
  }
  std::size_t j = i - 1;
  while (j > entry && !isDelimiter(At(j - 1))) --j;
  if (j == entry && dict.inColumn) {  // the column open at the entry goes on
    if (hasZero(entry, pos)) dict.columnEnded = true;
    return;
  }
  while (At(j) == 0) ++j;
  dict.inRow = true;
  dict.inColumn = true;
  BeginColumn(j);
  if (hasZero(j, pos)) dict.columnEnded = true;
}

void PdfParser::StepByte(std::size_t pos, std::uint8_t b) {
  switch (p_) {
    case P0:
      if (IsWhite(b)) return;
      p_ = P1;
      Header(b);
      return;
    case P1:
      if (!headerComplete_) {
        Header(b);
        return;
      }
      p_ = P2;
      ObjectPart(pos, b);
      return;
    case P2:
      if (pXref_.Feed(b)) {
        // The object part sees nothing more until %%EOF sets it back to O0: a current
        // object ends here, its last text cut at this byte.
        p_ = P3;
        if (inObject_) EndObject(pos);
        return;
      }
      ObjectPart(pos, b);
      return;
    case P3:
      // The cross-reference part only consumes its bytes; nothing reads what it records.
      if (pTrailer_.Feed(b)) p_ = P4;
      return;
    case P4:
      if (pStartXref_.Feed(b)) p_ = P5;
      return;
    default:  // P5
      if (pEof_.Feed(b)) {
        p_ = P2;
        o_ = O0;
      }
      return;
  }
}

// The first line and the next non-blank one. The tokens it marks are never read; only
// when it completes matters.
void PdfParser::Header(std::uint8_t b) {
  switch (h_) {
    case H0:
      if (b == '-') h_ = H1;
      return;
    case H1:
      if (b != ' ' && b != '\t' && b != '-') h_ = H2;
      return;
    case H2:
      if (IsWhite(b)) h_ = H3;
      return;
    case H3:
      if (!IsWhite(b)) h_ = H4;
      return;
    case H4:
      if (b == '\n') {
        h_ = H5;
        headerComplete_ = true;
      }
      return;
    default:
      return;
  }
}

void PdfParser::ObjectPart(std::size_t pos, std::uint8_t b) {
  switch (o_) {
    case O0: {
      const bool xref = oXref_.Feed(b);
      if (IsWhite(b)) return;
      if (xref) {
        o_ = O3;
        return;
      }
      if (IsDigit(b)) {
        o_ = O1;
        obj_ = PdfBObj();
        inObject_ = true;
        ObjectByte(pos, b);
        return;
      }
      o_ = O2;
      return;
    }
    case O1: {
      const bool xref = oXref_.Feed(b);
      const bool endObj = oEndObj_.Feed(b);
      if (xref) {
        o_ = O3;
        EndObject(pos);
        return;
      }
      if (endObj) {
        o_ = O0;
        EndObject(pos, true);
        return;
      }
      if (!obj_.settled) ObjectByte(pos, b);
      return;
    }
    case O2:
      if (oXref_.Feed(b)) o_ = O3;
      return;
    default:  // O3
      return;
  }
}

void PdfParser::ObjectByte(std::size_t pos, std::uint8_t b) {
  switch (obj_.state) {
    case B0:
      if (IsWhite(b)) return;
      obj_.state = B1;  // the number token starts
      NumberByte(b);
      return;
    case B1:
      if (b == 'o') obj_.state = B2;
      else NumberByte(b);
      return;
    case B2:
      if (b == 'j') {
        obj_.state = B3;
        obj_.keywordBad = obj_.keywordBad || obj_.keywordBytes != 1;
      } else if (b == 'b' && obj_.keywordBytes == 0) {
        obj_.keywordBytes = 1;
      } else {
        obj_.keywordBad = true;
      }
      return;
    case B3:
      if (IsWhite(b)) return;
      obj_.state = B4;
      NameByte(b);
      DictByte(pos, b);
      return;
    default:
      if (obj_.nameState != PdfBObj::NotAName) NameByte(b);
      DictByte(pos, b);
      return;
  }
}

// The number token: digits, whitespace, digits, whitespace.
void PdfParser::NumberByte(std::uint8_t b) {
  PdfBObj& o = obj_;
  const bool digit = IsDigit(b);
  switch (o.numberState) {
    case PdfBObj::InNumber:
      if (digit && o.numberDigits < kMaxNumberDigits) {
        o.number = o.number * 10 + (b - '0');
        ++o.numberDigits;
      } else if (IsWhite(b) && o.numberDigits) {
        o.numberState = PdfBObj::BeforeGeneration;
      } else {
        o.numberState = PdfBObj::BadNumber;
      }
      return;
    case PdfBObj::BeforeGeneration:
      if (IsWhite(b)) return;
      o.numberState = digit ? PdfBObj::InGeneration : PdfBObj::BadNumber;
      if (digit) {
        o.generation = static_cast<std::uint64_t>(b - '0');
        o.generationDigits = 1;
      }
      return;
    case PdfBObj::InGeneration:
      if (digit && o.generationDigits < kMaxNumberDigits) {
        o.generation = o.generation * 10 + (b - '0');
        ++o.generationDigits;
      } else {
        o.numberState = IsWhite(b) ? PdfBObj::AfterGeneration : PdfBObj::BadNumber;
      }
      return;
    case PdfBObj::AfterGeneration:
      if (!IsWhite(b)) o.numberState = PdfBObj::BadNumber;
      return;
    default:
      return;
  }
}

// The body of a plain name object: '/', the name, whitespace, then "endob".
void PdfParser::NameByte(std::uint8_t b) {
  static constexpr char kEndKeyword[] = "endob";
  PdfBObj& o = obj_;
  switch (o.nameState) {
    case PdfBObj::BeforeName:
      o.nameState = b == '/' ? PdfBObj::InName : PdfBObj::NotAName;
      return;
    case PdfBObj::InName:
      if (IsNameByte(b) && o.name.size() < kLongestName) {
        o.name.push_back(static_cast<char>(b));
      } else if (IsWhite(b) && !o.name.empty()) {
        o.nameState = PdfBObj::AfterName;
      } else {
        o.nameState = PdfBObj::NotAName;
      }
      return;
    case PdfBObj::AfterName:
      if (IsWhite(b)) return;
      o.nameState = b == 'e' ? PdfBObj::InEndKeyword : PdfBObj::NotAName;
      o.endKeyword = 1;
      return;
    case PdfBObj::InEndKeyword:
      if (o.endKeyword < 5 && b == static_cast<std::uint8_t>(kEndKeyword[o.endKeyword]))
        ++o.endKeyword;
      else
        o.nameState = PdfBObj::NotAName;
      return;
    default:
      return;
  }
}

void PdfParser::DictByte(std::size_t pos, std::uint8_t b) {
  PdfDicObj& dict = obj_.dict;
  if (b == 0) {
    // Ignored by every state, but a zero byte ends the text of an open column.
    if (dict.inColumn) CutColumn(pos);
    return;
  }
  switch (dict.state) {
    case D0: {
      const bool open = dict.open.Feed(b);
      if (!IsWhite(b) && open) dict.state = D1;
      return;
    }
    case D1:
      if (IsWhite(b)) return;
      dict.state = D2;
      if (!dict.currentNested) MatrixByte(pos, b);
      return;
    case D2:
      if (dict.open.Feed(b)) {
        ++dict.depth;
        if (!dict.currentNested) {
          dict.nested = true;
          dict.currentNested = true;
          // The matrix receives nothing from now on: the lookups are settled.
          SettleLookups();
        }
        return;
      }
      if (dict.close.Feed(b)) {
        --dict.depth;
        if (dict.depth == 0) {
          dict.state = D3;
          dict.currentNested = false;
        }
        return;
      }
      if (dict.currentNested || dict.nested) return;
      MatrixByte(pos, b);
      return;
    default:  // D3
      if (dict.open.Feed(b)) {
        ++dict.depth;
        dict.nested = true;
        dict.currentNested = true;
        dict.state = D1;
      }
      return;
  }
}

void PdfParser::MatrixByte(std::size_t pos, std::uint8_t b) {
  PdfDicObj& dict = obj_.dict;
  if (!dict.inRow) {
    if (IsRowDelimiter(b) || IsColumnDelimiter(b)) return;
    dict.inRow = true;
    dict.inColumn = true;
    BeginColumn(pos);
    return;
  }
  if (IsRowDelimiter(b)) {
    if (dict.inColumn) CutColumn(pos);
    dict.inRow = false;
    dict.inColumn = false;
    return;
  }
  if (!dict.inColumn) {
    if (IsColumnDelimiter(b)) return;
    dict.inColumn = true;
    BeginColumn(pos);
    return;
  }
  if (IsColumnDelimiter(b)) {
    CutColumn(pos);
    dict.inColumn = false;
  }
}

void PdfParser::BeginColumn(std::size_t pos) {
  PdfDicObj& dict = obj_.dict;
  if (dict.type.state == KeyLookup::AwaitValue) dict.type.state = KeyLookup::ValueOpen;
  if (dict.baseFont.state == KeyLookup::AwaitValue) {
    // Every byte since the key's column was stepped, so prevByte_ is the one in front.
    dict.baseFont.state = KeyLookup::ValueOpen;
    dict.baseFont.isName = prevByte_ == '/';
  } else if (dict.baseFont.state == KeyLookup::AwaitRef) {
    dict.baseFont.state = KeyLookup::RefOpen;
  }
  dict.columnStart = pos;
  dict.columnEnded = false;
}

// The open column's text ends at pos (its first zero byte), unless it ended before.
inline void PdfParser::CutColumn(std::size_t pos) {
  PdfDicObj& dict = obj_.dict;
  if (dict.columnEnded) return;
  dict.columnEnded = true;
  const std::size_t length = pos - dict.columnStart;
  // Most columns can be neither a key nor a value.
  if ((length == 4 || length == 8) || dict.type.state == KeyLookup::ValueOpen ||
      dict.baseFont.state == KeyLookup::ValueOpen || dict.baseFont.state == KeyLookup::RefOpen)
    JudgeColumn(pos);
}

// Up to maxLength bytes of the text of the column that ends at end.
std::string PdfParser::ColumnText(std::size_t end, std::size_t maxLength) const {
  const std::size_t start = obj_.dict.columnStart;
  std::string text;
  if (start < base_) text = carry_;
  const std::size_t from = std::max(start, base_);
  if (end > from) text.append(reinterpret_cast<const char*>(bytes_ + (from - base_)), end - from);
  if (text.size() > maxLength) text.resize(maxLength);
  return text;
}

void PdfParser::JudgeColumn(std::size_t pos) {
  PdfDicObj& dict = obj_.dict;
  const std::size_t length = pos - dict.columnStart;
  if (dict.type.state == KeyLookup::ValueOpen) {
    dict.type.state = KeyLookup::Settled;
    // Only "Font" and "FontDescriptor" count; a longer value is kept too long to match.
    dict.type.value = ColumnText(pos, kLongestType + 1);
  }
  KeyLookup& baseFont = dict.baseFont;
  if (baseFont.state == KeyLookup::ValueOpen) {
    baseFont.state = KeyLookup::Settled;
    baseFont.value = ColumnText(pos, std::string::npos);
    // A number that is no name may begin a reference "n g R": two more columns.
    if (!baseFont.isName && IsNumberText(baseFont.value)) baseFont.state = KeyLookup::AwaitRef;
  } else if (baseFont.state == KeyLookup::RefOpen) {
    baseFont.ref[baseFont.refCount++] = ColumnText(pos, kMaxNumberDigits + 1);
    baseFont.state = baseFont.refCount == 2 ? KeyLookup::Settled : KeyLookup::AwaitRef;
  }
  if (length == 4 || length == 8) {
    const std::string text = ColumnText(pos, kLongestKey);
    for (KeyLookup* k : {&dict.type, &dict.baseFont})
      if (k->state == KeyLookup::NotFound && text == k->key) k->state = KeyLookup::AwaitValue;
  }
  CheckSettled();
}

// At the end of a piece, keeps what a later cut of the open column will need.
void PdfParser::KeepOpenColumn() {
  if (!inObject_ || obj_.settled) return;
  const PdfDicObj& dict = obj_.dict;
  if (!dict.inColumn || dict.columnEnded) return;
  if (dict.columnStart >= base_) carry_.clear();
  // A reference's columns are short, as keys are.
  const bool value = dict.type.state == KeyLookup::ValueOpen || dict.baseFont.state == KeyLookup::ValueOpen;
  const std::size_t from = std::max(dict.columnStart, base_);
  std::size_t n = end_ - from;
  if (!value) n = std::min(n, kLongestType + 1 - std::min(carry_.size(), kLongestType + 1));
  carry_.append(reinterpret_cast<const char*>(bytes_ + (from - base_)), n);
}

bool IsFontType(std::string_view type) { return type == "Font" || type == "FontDescriptor"; }

// Settles the object as soon as its contribution is known.
void PdfParser::CheckSettled() {
  const PdfDicObj& dict = obj_.dict;
  if (dict.type.state != KeyLookup::Settled) return;
  if (!IsFontType(dict.type.value)) {
    obj_.settled = true;
    return;
  }
  if (dict.baseFont.state != KeyLookup::Settled) return;
  obj_.settled = true;
  CollectBaseFont(dict.baseFont);
}

// A name value as it stands; a reference "n g R" through the plain name object of that
// number read before; anything else gives no font.
void PdfParser::CollectBaseFont(const KeyLookup& baseFont) {
  if (baseFont.isName) {
    Collect(baseFont.value);
    return;
  }
  if (baseFont.refCount != 2 || !IsNumberText(baseFont.ref[0]) || baseFont.ref[1] != "R") return;
  const auto key = std::make_pair(std::stoull(baseFont.value), std::stoull(baseFont.ref[0]));
  const auto it = nameObjects_.find(key);
  if (it != nameObjects_.end()) Collect(it->second);
}

// No further column will come: keys not found, or found as the last column, have an
// empty answer.
void PdfParser::SettleLookups() {
  if (obj_.settled) return;
  PdfDicObj& dict = obj_.dict;
  for (KeyLookup* k : {&dict.type, &dict.baseFont}) {
    if (k->state != KeyLookup::Settled) {
      k->state = KeyLookup::Settled;
      k->value.clear();
    }
  }
  CheckSettled();
}

void PdfParser::EndObject(std::size_t cut, bool byEndObj) {
  inObject_ = false;
  // The object's number now names what it holds: a plain name, or anything else (a
  // later object of the same number replaces an earlier one).
  if (!obj_.keywordBad && obj_.state >= B3 &&
      (obj_.numberState == PdfBObj::InGeneration || obj_.numberState == PdfBObj::AfterGeneration)) {
    const auto key = std::make_pair(obj_.number, obj_.generation);
    if (byEndObj && obj_.nameState == PdfBObj::InEndKeyword && obj_.endKeyword == 5) {
      if (nameObjects_.size() < kMaxNameObjects || nameObjects_.count(key)) nameObjects_[key] = obj_.name;
    } else {
      nameObjects_.erase(key);
    }
  }
  if (obj_.settled) return;
  if (obj_.dict.inColumn) CutColumn(cut);
  SettleLookups();
}

// One object's /BaseFont value: without the subset prefix, keyed by the name as
// written, with the escapes expanded in the item.
void PdfParser::Collect(std::string_view value) {
  if (value.empty()) return;
  const std::size_t plus = value.find('+');
  const std::string_view s = plus == std::string_view::npos ? value : value.substr(plus + 1);
  if (found_.Find(s)) return;
  if (found_.GetCount() >= maxNames_) return;
  if (s.find('#') != std::string_view::npos) {
    NarrowBuffer decoded;
    DecodePdfName(s, decoded);
    found_.Insert(s, std::make_unique<nsHWP::FontResultItem>(decoded.View(), decoded.View()));
  } else {
    found_.Insert(s, std::make_unique<nsHWP::FontResultItem>(s, s));
  }
}

// Hands the names found over in key order; a name the caller holds already stays.
void HandOver(FontResultMap& found, FontResultMap& names, const std::atomic<int>& cancel) {
  FontResultMap::Map taken = found.TakeAll();
  for (auto& [key, item] : taken) {
    if (cancel.load(std::memory_order_relaxed)) return;
    names.Insert(std::string_view(key), std::move(item));
  }
}

}  // namespace

void PdfFontReader::Parse(const std::uint8_t* data, std::size_t size, FontResultMap& names,
                          const std::atomic<int>& cancel, std::size_t pieceSize) const {
  if (size == 0) return;
  if (pieceSize == 0) pieceSize = size;
  PdfParser parser(limits_.maxNames);
  for (std::size_t done = 0; done < size; done += pieceSize)
    if (!parser.Feed(data + done, std::min(pieceSize, size - done), cancel)) return;
  parser.Finish();
  HandOver(parser.Found(), names, cancel);
}

bool PdfFontReader::Read(const std::wstring& path, FontResultMap& names, const std::atomic<int>& cancel) {
  // Only regular files: a FIFO or a device would block or never end.
  struct stat st {};
  if (::stat(plat::ToNativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  plat::File file;
  if (!file.Open(path, plat::kFileRead)) return false;
  const std::int64_t length = file.Length();
  if (length < 0 || static_cast<std::uint64_t>(length) > limits_.maxDocumentBytes) return false;
  // The file is parsed piece by piece as it is read; the names count only when every
  // byte of it could be read.
  constexpr std::size_t kPiece = std::size_t(256) << 10;
  const std::size_t size = static_cast<std::size_t>(length);
  std::unique_ptr<std::uint8_t[]> piece(new (std::nothrow) std::uint8_t[std::min(size, kPiece) + 1]);
  if (!piece) return false;
  PdfParser parser(limits_.maxNames);
  for (std::size_t done = 0; done < size;) {
    const std::size_t want = std::min(kPiece, size - done);
    if (file.Read(piece.get(), want) != static_cast<std::int64_t>(want)) return false;
    if (!parser.Feed(piece.get(), want, cancel)) return true;  // cancelled: nothing added
    done += want;
  }
  parser.Finish();
  HandOver(parser.Found(), names, cancel);
  return true;
}
