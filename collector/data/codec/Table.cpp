/*
 * Holds tables of text cells and moves them between memory and enciphered CP949 data files. A
 * multi-row table packs each row into one block, the cells joined by TAB with their end positions
 * in front, and falls back to separate strings for rows that do not fit that form or are edited.
 * Loading deciphers the bytes, cuts them into lines, finds the section markers of the tables and
 * adds the lines between them; columns must be set before that, since rows are measured against
 * them. Saving runs the other way, either into one buffer or in pieces from the last line back to
 * the first. Packed rows may point into their table's arena, so the arena must outlive them.
 */
#include "collector/data/codec/Table.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

#include "platform/file.h"
#include "platform/memory.h"
#include "platform/text.h"

namespace {
// Compares exactly, case included, and gives the first match when a name occurs twice. The -1 for
// an unknown name is what GetCellRef later answers with the out-of-bounds text.
int FindIn(const StringArray& cols, const std::wstring& name) {
  for (std::size_t i = 0; i < cols.size(); ++i)
    if (cols[i] == name) return static_cast<int>(i);
  return -1;
}

// The string is static because GetCellRef hands out a CellRef that points at its characters after
// the call has returned.
const std::wstring& OutOfBoundsText() {
  static const std::wstring text = L"ERROR : Out Of Bounds Index";
  return text;
}
const std::wstring& NoRowText() {
  static const std::wstring text = L"ERROR : NULL";
  return text;
}

// Row arrays and output buffers from this size on are advised to use large pages.
constexpr std::size_t kLargeRowArrayBytes = std::size_t(4) << 20;
// LoadDataFile picks both the allocation and the matching release by this size, so the two places
// must keep using the same constant.
constexpr std::size_t kLargeBufferBytes = std::size_t(4) << 20;

// Packed block: word 0 holds the cell count (low 24 bits) and the flags, word 1 the
// length of the line; then the cell ends (16 or 32 bits each), then the characters.
constexpr std::uint32_t kWide = 1u << 24;    // two bytes per character
// Lets AppendCp949 copy the bytes as they stand and Cp949Size answer without encoding. A block
// that sets it wrongly would write broken text.
constexpr std::uint32_t kAscii = 2u << 24;   // every character below 0x80
// Chosen when the whole line has at most 0xFFFF characters; the last cell end equals the line
// length, so each end then fits.
constexpr std::uint32_t kEnds16 = 4u << 24;  // 16-bit cell ends
constexpr std::uint32_t kCountMask = (1u << 24) - 1;

constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kLow7 = 0x7F7F7F7F7F7F7F7FULL;

// The high bit of every byte of w that equals c, and no other bit (exact: no carry
// crosses from one byte into the next).
inline std::uint64_t BytesEqual(std::uint64_t w, unsigned char c) {
  // Three cases per byte of x: 00 gives 7F before the inversion and 80 after it; 01 gives 80 from
  // the addition and ends as 00; 80 is kept by the OR with x and ends as 00 too.
  const std::uint64_t x = w ^ (kOnes * c);  // a zero byte where w holds c
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The first i in [from, len) with p[i] == c, or len. Eight bytes a step: cells are
// short, and this costs less than a call of memchr for each.
std::size_t FindByte(const unsigned char* p, std::size_t from, std::size_t len, unsigned char c) {
  static_assert(std::endian::native == std::endian::little, "the lowest byte comes first");
  std::size_t i = from;
  // The bound keeps the eight-byte load inside the text, and memcpy makes it valid at an unaligned
  // address.
  for (; i + 8 <= len; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    // The lowest set bit belongs to the first match. If that is the third byte, the bit is number
    // 23, and 23 >> 3 gives offset 2.
    if (const std::uint64_t hit = BytesEqual(w, c)) return i + static_cast<std::size_t>(__builtin_ctzll(hit) >> 3);
  }
  for (; i < len; ++i)
    if (p[i] == c) return i;
  return len;
}

// Bytes take the eight-at-a-time scan; wider characters are compared one by one. Both give len
// when there is no TAB, which callers use as the end of the last cell.
template <class Ch>
std::size_t FindTab(const Ch* text, std::size_t from, std::size_t len) {
  if constexpr (sizeof(Ch) == 1) {
    return FindByte(reinterpret_cast<const unsigned char*>(text), from, len, '\t');
  } else {
    for (std::size_t i = from; i < len; ++i)
      if (text[i] == Ch('\t')) return i;
    return len;
  }
}

bool IsAscii(const char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    // One set high bit in the eight bytes is enough to refuse. Empty text counts as ASCII.
    if (w & 0x8080808080808080ULL) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  return true;
}
}  // namespace

// ---- CellRef ----

void CellRef::AppendTo(std::wstring& out) const {
  // The text already in out stays in front. out must not be the string this cell points into,
  // because the resize can move its characters.
  std::size_t at = out.size();
  out.resize(at + n_);
  switch (width_) {
    case 1: {
      // One-byte units hold the code points 0 to 0xFF themselves, not CP949 bytes, so widening
      // them is the whole conversion.
      const auto* p = static_cast<const unsigned char*>(p_);
      for (std::size_t i = 0; i < n_; ++i) out[at + i] = static_cast<wchar_t>(p[i]);
      break;
    }
    case 2: {
      const auto* p = static_cast<const char16_t*>(p_);
      for (std::size_t i = 0; i < n_; ++i) out[at + i] = static_cast<wchar_t>(p[i]);
      break;
    }
    default:
      if (n_) std::memcpy(&out[at], p_, n_ * sizeof(wchar_t));
  }
}

bool CellRef::operator==(std::wstring_view text) const {
  if (text.size() != n_) return false;
  for (std::size_t i = 0; i < n_; ++i)
    if ((*this)[i] != text[i]) return false;
  return true;
}

// ---- RowArena ----

namespace {
// Chunks grow from 4 KB, doubling, to 256 KB: small tables stay small. A table that
// has grown past 1 MB (the aggregate's history) takes 2 MB chunks backed by large
// pages, which cost one page fault each instead of 512.
constexpr std::size_t kFirstChunkWords = 1024, kChunkWords = 64 * 1024;
constexpr std::size_t kLargeChunkWords = plat::kLargePageBytes / sizeof(std::uint32_t);
// Counted in 32-bit words: 256 * 1024 words are the 1 MB named above.
constexpr std::size_t kLargeAfterWords = 256 * 1024;
}  // namespace

// Hands out words from the newest chunk by moving used_ forward. Requests above 4096 words (16 KB)
// get nullptr and the caller must allocate for itself, which keeps a huge row from wasting chunk
// space. Chunks are not moved once made, so the pointers hold until Clear(). When a request does
// not fit, the rest of the current chunk is left unused.
std::uint32_t* RowArena::Allocate(std::size_t words) {
  if (words > kChunkWords / 16) return nullptr;
  if (size_ - used_ < words) {
    // Room first, so that nothing leaks when it cannot be had.
    if (chunks_.size() == chunks_.capacity()) chunks_.reserve(chunks_.size() * 2 + 4);
    Chunk chunk{nullptr, 0, false};
    // When the large block cannot be had, chunk.words stays null and the ordinary allocation below
    // takes over.
    if (total_ >= kLargeAfterWords) {
      chunk.words = static_cast<std::uint32_t*>(plat::AllocateLargeBlock(kLargeChunkWords * sizeof(std::uint32_t)));
      if (chunk.words) {
        chunk.size = kLargeChunkWords;
        chunk.large = true;
      }
    }
    if (!chunk.words) {
      // Doubles until the request fits: a first request of 3000 words goes from 1024 through 2048
      // to 4096. After a large chunk the minimum brings the size back to kChunkWords.
      std::size_t next = size_ == 0 ? kFirstChunkWords : std::min(size_ * 2, kChunkWords);
      while (next < words) next *= 2;
      chunk.words = new std::uint32_t[next];
      chunk.size = next;
    }
    chunks_.push_back(chunk);
    // size_ and used_ describe the newest chunk alone, while total_ sums the chunks and decides
    // when large ones begin.
    size_ = chunk.size;
    total_ += chunk.size;
    used_ = 0;
  }
  std::uint32_t* p = chunks_.back().words + used_;
  used_ += words;
  return p;
}

// Frees each chunk the way it was obtained, which is why Chunk carries the large flag. Rows that
// still point into the arena dangle afterwards, so they have to be dropped first.
void RowArena::Clear() {
  for (const Chunk& c : chunks_) {
    if (c.large) plat::FreeLargeBlock(c.words, c.size * sizeof(std::uint32_t));
    else delete[] c.words;
  }
  chunks_.clear();
  used_ = size_ = total_ = 0;
}

// The range test is needed before narrowing to a byte: without it U+0109 would be cut to 09 and
// found wherever a TAB is.
bool CellRef::Contains(wchar_t c) const {
  if (width_ == 1)
    return c < 0x100 && c >= 0 &&
           FindByte(static_cast<const unsigned char*>(p_), 0, n_, static_cast<unsigned char>(c)) != n_;
  for (std::size_t i = 0; i < n_; ++i)
    if ((*this)[i] == c) return true;
  return false;
}

// ---- TableRow ----

void TableRow::PackCells(const CellRef* cells, std::size_t n, RowArena* arena) {
  // First the length, the cell ends and which characters occur; then the cells are
  // copied straight into the block.
  thread_local std::vector<std::uint32_t> ends;
  // The vector is kept per thread and only cleared, so packing many rows does not allocate each
  // time.
  ends.clear();
  std::uint32_t bits = 0;
  std::size_t len = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const CellRef& c = cells[i];
    if (c.width() == 1) {
      // 0x80 stands for "some byte is not ASCII". It clears the ASCII flag below without making
      // the row wide, as a one-byte cell cannot need two bytes.
      if (!IsAscii(static_cast<const char*>(c.data()), c.size())) bits |= 0x80;
    } else {
      for (std::size_t k = 0; k < c.size(); ++k) bits |= static_cast<std::uint32_t>(c[k]);
    }
    // The TAB before each cell but the first is counted in the length and not in a cell. "ab" and
    // "c" give the ends 2 and 4 and a length of 4.
    len += c.size() + (i ? 1 : 0);
    ends.push_back(static_cast<std::uint32_t>(len));
  }
  if (bits >= 0x10000 || n > kCountMask || len > 0xFFFFFFF0u) {
    // Characters beyond two bytes (or an absurd row): kept as strings.
    auto strings = std::make_unique<StringArray>();
    strings->reserve(n);
    for (std::size_t i = 0; i < n; ++i) strings->push_back(cells[i].str());
    block_.reset();
    cells_ = std::move(strings);
    return;
  }
  // bits is an OR of the characters, so it reaches 0x100 exactly when at least one of them does.
  // One such character makes the whole row two bytes wide.
  const bool wide = bits >= 0x100;
  void* chars = NewBlock(n, len, ends.data(), wide, bits < 0x80, arena);
  if (wide) {
    auto* o = static_cast<char16_t*>(chars);
    for (std::size_t i = 0; i < n; ++i) {
      if (i) *o++ = u'\t';
      for (std::size_t k = 0; k < cells[i].size(); ++k) *o++ = static_cast<char16_t>(cells[i][k]);
    }
  } else {
    auto* o = static_cast<unsigned char*>(chars);
    for (std::size_t i = 0; i < n; ++i) {
      if (i) *o++ = '\t';
      const CellRef& c = cells[i];
      // A one-byte cell is copied as it is. A wider cell can be narrowed without loss here,
      // because bits below 0x100 proved that its characters fit.
      if (c.width() == 1) {
        if (c.size()) std::memcpy(o, c.data(), c.size());
        o += c.size();
      } else {
        for (std::size_t k = 0; k < c.size(); ++k) *o++ = static_cast<unsigned char>(c[k]);
      }
    }
  }
}

// Joins the cells into one line and packs that on the heap, with no arena. The ends mark the
// cells, not the TABs, so a TAB inside a cell does not divide it when Cell() reads it back.
TableRow::TableRow(const StringArray& cells) {
  thread_local std::wstring line;
  thread_local std::vector<std::uint32_t> ends;
  line.clear();
  ends.clear();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) line.push_back(L'\t');
    line += cells[i];
    ends.push_back(static_cast<std::uint32_t>(line.size()));
  }
  // Cell ends are stored in 32 bits; a longer line would have had its ends cut off, so the strings
  // are kept as they are.
  if (line.size() > 0xFFFFFFFEu) {
    cells_ = std::make_unique<StringArray>(cells);
    return;
  }
  Pack(line.data(), line.size(), ends.data(), ends.size(), nullptr);
}

TableRow::TableRow(const TableRow& other) { *this = other; }

// The copy goes to the heap even when the source block lies in an arena, so it may outlive the
// table it came from.
TableRow& TableRow::operator=(const TableRow& other) {
  if (this == &other) return *this;
  if (other.block_) {
    std::size_t words = other.BlockWords();
    auto* copy = new std::uint32_t[words];
    std::memcpy(copy, other.block_.get(), words * sizeof(std::uint32_t));
    block_.set(copy, true);
  } else {
    block_.reset();
  }
  cells_ = other.cells_ ? std::make_unique<StringArray>(*other.cells_) : nullptr;
  return *this;
}

// Works out the block's size from its own header, since the size is not stored. It must follow the
// same layout as NewBlock, or a copy would read too much or too little. For "ab" and "c" that is 2
// header words, 1 for two 16-bit ends and 1 for four characters: 4 words.
std::size_t TableRow::BlockWords() const {
  const std::uint32_t head = block_[0];
  const std::size_t n = head & kCountMask, len = block_[1];
  const std::size_t endBytes = n * ((head & kEnds16) ? 2 : 4);
  const std::size_t charBytes = len * ((head & kWide) ? 2 : 1);
  return 2 + (endBytes + 3) / 4 + (charBytes + 3) / 4;
}

// Lays out a block, fills the header and the cell ends, and returns where the caller must write
// the len characters. The row's former contents are given up here, so text that is still to be
// copied must not lie in this same row.
void* TableRow::NewBlock(std::size_t n, std::size_t len, const std::uint32_t* ends, bool wide, bool ascii,
                         RowArena* arena) {
  const bool ends16 = len <= 0xFFFF;
  const std::size_t endBytes = n * (ends16 ? 2 : 4);
  const std::size_t endWords = (endBytes + 3) / 4;
  const std::size_t charBytes = len * (wide ? 2 : 1);
  const std::size_t words = 2 + endWords + (charBytes + 3) / 4;
  // Without an arena, or when the arena declines a large request, the block comes from the heap.
  std::uint32_t* inArena = arena ? arena->Allocate(words) : nullptr;
  std::uint32_t* block = inArena ? inArena : new std::uint32_t[words];
  // Must come before the header is written: a row with no cells has just two words, and the last
  // of them is the length.
  block[words - 1] = 0;  // padding bytes defined
  block[0] = static_cast<std::uint32_t>(n) | (wide ? kWide : 0) | (ascii ? kAscii : 0) | (ends16 ? kEnds16 : 0);
  block[1] = static_cast<std::uint32_t>(len);
  if (ends16) {
    auto* e = reinterpret_cast<std::uint16_t*>(block + 2);
    for (std::size_t i = 0; i < n; ++i) e[i] = static_cast<std::uint16_t>(ends[i]);
  } else if (n) {
    std::memcpy(block + 2, ends, n * sizeof(std::uint32_t));
  }
  // The second argument tells whether the row has to free the block itself; arena blocks are freed
  // by RowArena::Clear().
  block_.set(block, !inArena);
  cells_.reset();
  return block + 2 + endWords;
}

// Packs a line whose cells are already joined by TAB. ends[i] is the position just after cell i,
// with the TAB not counted, and the last end must equal len.
template <class Ch>
void TableRow::Pack(const Ch* text, std::size_t len, const std::uint32_t* ends, std::size_t n, RowArena* arena) {
  std::uint32_t bits = 0;
  if constexpr (sizeof(Ch) == 1) {
    // The exact bytes do not matter here: 0x80 alone says that the row is one byte wide and not
    // ASCII.
    bits = IsAscii(reinterpret_cast<const char*>(text), len) ? 0 : 0x80;
  } else {
    for (std::size_t i = 0; i < len; ++i) bits |= static_cast<std::uint32_t>(text[i]);
  }
  if (bits >= 0x10000 || n > kCountMask) {
    // Characters beyond two bytes (or an absurd cell count): kept as strings.
    auto cells = std::make_unique<StringArray>();
    cells->reserve(n);
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::wstring cell;
      for (std::size_t k = start; k < ends[i]; ++k) cell.push_back(static_cast<wchar_t>(text[k]));
      cells->push_back(std::move(cell));
      // Steps over the TAB that separates this cell from the next.
      start = ends[i] + 1;
    }
    block_.reset();
    cells_ = std::move(cells);
    return;
  }
  const bool wide = bits >= 0x100;
  void* chars = NewBlock(n, len, ends, wide, bits < 0x80, arena);
  if (wide) {
    auto* c = static_cast<char16_t*>(chars);
    // Units of the stored width are copied as a block; wchar_t units or single bytes are converted
    // one at a time.
    if constexpr (sizeof(Ch) == 2) {
      if (len) std::memcpy(c, text, len * 2);
    } else {
      for (std::size_t i = 0; i < len; ++i) c[i] = static_cast<char16_t>(text[i]);
    }
  } else {
    auto* c = static_cast<unsigned char*>(chars);
    if constexpr (sizeof(Ch) == 1) {
      if (len) std::memcpy(c, text, len);
    } else {
      for (std::size_t i = 0; i < len; ++i) c[i] = static_cast<unsigned char>(text[i]);
    }
  }
}

// Packs a TAB-separated line if it has exactly the given number of cells, and otherwise returns
// false with the row unchanged. An empty piece is stored as "-" and nothing is stored after a
// trailing TAB. With three cells, "a", TAB, TAB, "b", TAB is stored as "a", "-", "b" with the ends
// 1, 3 and 5.
template <class Ch>
bool TableRow::PackLine(const Ch* text, std::size_t len, std::size_t cells, RowArena* arena) {
  thread_local std::vector<std::uint32_t> ends;
  ends.clear();
  // An empty line has no cells at all, not one empty cell, so it fits only a row of none.
  if (len == 0) {
    if (cells != 0) return false;
    Pack(text, 0, ends.data(), 0, arena);
    return true;
  }
  // Cell ends in the stored line, where every empty piece becomes "-".
  bool dashes = false;
  // start is a position in the given text and out one in the stored line. They drift apart by one
  // for each "-" that is put in.
  std::size_t start = 0, out = 0;
  // The piece before the TAB at tab; false once there are more pieces than cells.
  auto piece = [&](std::size_t tab) {
    const std::size_t length = tab - start;
    if (length == 0) dashes = true;
    out += length == 0 ? 1 : length;
    ends.push_back(static_cast<std::uint32_t>(out));
    ++out;
    start = tab + 1;
    // Stops the scan at the first cell too many, so an overlong line is refused without being read
    // to its end.
    return ends.size() <= cells;
  };
  std::size_t i = 0;
  if constexpr (sizeof(Ch) == 1) {
    // Every TAB of eight bytes at a time.
    for (; i + 8 <= len; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, text + i, 8);
      // hit &= hit - 1 clears the lowest set bit, so the TABs of one word are taken from left to
      // right, as piece() needs.
      for (std::uint64_t hit = BytesEqual(w, '\t'); hit; hit &= hit - 1)
        if (!piece(i + static_cast<std::size_t>(__builtin_ctzll(hit) >> 3))) return false;
    }
  }
  for (; i < len; ++i)
    if (text[i] == Ch('\t') && !piece(i)) return false;
  // len is not zero here, so start can reach it only when the last character was a TAB.
  if (start == len) {
    dashes = true;  // a trailing TAB: no last piece
  } else {
    const std::size_t length = len - start;
    out += length;
    ends.push_back(static_cast<std::uint32_t>(out));
  }
  if (ends.size() != cells) return false;
  if (len > 0xFFFFFFF0u) return false;
  // Without empty pieces the stored line is the given one, and its ends apply to it directly. A
  // trailing TAB does not qualify, because it has to be cut off.
  if (!dashes) {
    Pack(text, len, ends.data(), ends.size(), arena);
    return true;
  }
  // Builds the changed line in a buffer kept per thread. The last cell end is its exact length, so
  // it is sized once.
  thread_local std::vector<Ch> line;
  line.resize(ends.back());
  std::size_t o = 0;
  start = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    // The loop runs once per counted cell, so a trailing TAB is never taken for another piece. For
    // the last cell FindTab may return len, which ends the copy there.
    std::size_t tab = FindTab(text, start, len);
    if (i) line[o++] = Ch('\t');
    if (tab == start) line[o++] = Ch('-');
    else {
      std::copy(text + start, text + tab, line.begin() + static_cast<std::ptrdiff_t>(o));
      o += tab - start;
    }
    start = tab + 1;
  }
  Pack(line.data(), o, ends.data(), ends.size(), arena);
  return true;
}

// The template's body is in this source file, so the character types other files may call it with
// have to be instantiated here.
template bool TableRow::PackLine(const unsigned char*, std::size_t, std::size_t, RowArena*);
template bool TableRow::PackLine(const char16_t*, std::size_t, std::size_t, RowArena*);
template bool TableRow::PackLine(const wchar_t*, std::size_t, std::size_t, RowArena*);

std::size_t TableRow::size() const {
  if (block_) return block_[0] & kCountMask;
  return cells_ ? cells_->size() : 0;
}

// i must be below size(); it is not tested, and a row with neither block nor strings cannot be
// read. A cell begins one past the end of the cell before it, over the TAB: with the ends 2 and 4,
// cell 1 covers position 3 alone. The result points into the row, so it lasts only until the row
// changes.
CellRef TableRow::Cell(std::size_t i) const {
  if (!block_) return CellRef((*cells_)[i]);
  const std::uint32_t head = block_[0];
  const std::size_t n = head & kCountMask;
  std::size_t begin, end;
  if (head & kEnds16) {
    const auto* e = reinterpret_cast<const std::uint16_t*>(block_.get() + 2);
    end = e[i];
    begin = i ? e[i - 1] + 1u : 0;
  } else {
    const std::uint32_t* e = block_.get() + 2;
    end = e[i];
    begin = i ? e[i - 1] + 1u : 0;
  }
  const std::size_t endWords = (n * ((head & kEnds16) ? 2 : 4) + 3) / 4;
  const void* chars = block_.get() + 2 + endWords;
  if (head & kWide) return CellRef(static_cast<const char16_t*>(chars) + begin, end - begin, 2);
  return CellRef(static_cast<const unsigned char*>(chars) + begin, end - begin, 1);
}

// Turns a packed row into separate strings for editing and drops the block, which makes earlier
// CellRefs into it stale. The row stays in this form, and arena space it used is not reused before
// the arena is cleared.
StringArray& TableRow::Cells() {
  if (!cells_) {
    auto cells = std::make_unique<StringArray>();
    const std::size_t n = block_ ? size() : 0;
    cells->reserve(n);
    for (std::size_t i = 0; i < n; ++i) cells->push_back(Cell(i).str());
    cells_ = std::move(cells);
    block_.reset();
  }
  return *cells_;
}

std::wstring TableRow::Text() const {
  std::wstring out;
  if (block_) {
    const std::size_t n = size();
    // Rows without cells are left early; for the others the length in the header covers the cells
    // and the TABs between them.
    if (n == 0) return out;
    // The cells lie one after another with a TAB between them: the line itself.
    const std::size_t len = block_[1];
    const std::uint32_t head = block_[0];
    const std::size_t endWords = (n * ((head & kEnds16) ? 2 : 4) + 3) / 4;
    CellRef(block_.get() + 2 + endWords, len, (head & kWide) ? 2 : 1).AppendTo(out);
    return out;
  }
  if (!cells_) return out;
  for (std::size_t i = 0; i < cells_->size(); ++i) {
    if (i) out.push_back(L'\t');
    out += (*cells_)[i];
  }
  return out;
}

// Encodes the whole line at once, since TAB is the same single byte in CP949. The flags pick the
// cheapest way: a plain copy for ASCII, otherwise a conversion from two-byte or one-byte
// characters. No line end is added.
void TableRow::AppendCp949(ByteArray& out) const {
  if (block_) {
    const std::uint32_t head = block_[0];
    const std::size_t n = head & kCountMask, len = block_[1];
    const std::size_t endWords = (n * ((head & kEnds16) ? 2 : 4) + 3) / 4;
    const void* chars = block_.get() + 2 + endWords;
    if (head & kWide) {
      plat::AppendCp949Bytes(out, std::u16string_view(static_cast<const char16_t*>(chars), len));
    } else if (head & kAscii) {
      const auto* p = static_cast<const std::uint8_t*>(chars);
      out.insert(out.end(), p, p + len);
    } else {
      plat::AppendLatin1AsCp949(out, std::string_view(static_cast<const char*>(chars), len));
    }
    return;
  }
  if (!cells_) return;
  for (std::size_t i = 0; i < cells_->size(); ++i) {
    if (i) out.push_back('\t');
    plat::AppendCp949Bytes(out, (*cells_)[i]);
  }
}

// An upper limit that needs no encoding: one byte per character for ASCII and two otherwise, the
// most CP949 takes. For strings the extra 1 covers the TAB. It is meant for reserving room;
// Cp949Size gives the true length.
std::size_t TableRow::Cp949SizeBound() const {
  if (block_) return static_cast<std::size_t>(block_[1]) * ((block_[0] & kAscii) ? 1 : 2);
  std::size_t n = 0;
  if (cells_)
    for (const auto& c : *cells_) n += c.size() * 2 + 1;
  return n;
}

// Must agree exactly with what AppendCp949 writes, because WriteTablesEnciphered places its lines
// by these sizes. A row that is not ASCII is therefore really encoded, into a buffer kept per
// thread, and measured.
std::size_t TableRow::Cp949Size() const {
  if (block_ && (block_[0] & kAscii)) return block_[1];
  thread_local ByteArray scratch;
  scratch.clear();
  AppendCp949(scratch);
  return scratch.size();
}

// ---- CTable ----

std::wstring CTable::GetCell(int row, const std::wstring& column) const {
  // The column is looked up before the row count is tested, so an unknown column in an empty table
  // reports out of bounds. Errors come back as cell text, which callers have to tell from data.
  int col = FindColumn(column);
  if (col < 0) return OutOfBoundsText();
  if (GetRowCount() == 0) return NoRowText();
  return GetCellRef(row, col).str();
}

std::wstring CTable::GetRowText(int row) const {
  if (GetRowCount() == 0) return L"";
  // Reads a multi-row table's row directly, so a packed row gives its text without being turned
  // into strings.
  if (const auto* multi = dynamic_cast<const CTableMulti*>(this)) {
    if (row < 0 || row >= multi->GetRowCount()) return L"";
    return multi->m_arrRows[static_cast<std::size_t>(row)].Text();
  }
  const StringArray* cells = GetRow(row);
  if (!cells) return L"";
  std::wstring out;
  for (std::size_t i = 0; i < cells->size(); ++i) {
    if (i) out += L'\t';
    out += (*cells)[i];
  }
  return out;
}

// Works on rows kept as strings. A row that is not there adds nothing, so the caller decides
// whether a line end belongs after it.
void CTable::AppendRowCp949(int row, ByteArray& out) const {
  const StringArray* cells = GetRow(row);
  if (!cells) return;
  for (std::size_t c = 0; c < cells->size(); ++c) {
    if (c) out.push_back('\t');
    AppendCp949(out, (*cells)[c]);
  }
}

// ---- CTableMulti ----

bool CTableMulti::DeleteRow(int row) {
  // Later rows move up by one index. The deleted row's arena space stays taken until RemoveAll().
  if (row < 0 || row >= GetRowCount()) return false;
  m_arrRows.erase(m_arrRows.begin() + row);
  return true;
}

bool CTableMulti::SetCell(int row, const std::wstring& column, const std::wstring& value) {
  if (row < 0 || row >= GetRowCount()) return false;
  int col = FindColumn(column);
  if (col < 0) return false;
  TableRow& r = m_arrRows[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(col) >= r.size()) return false;
  // Cells() unpacks the whole row to change one cell, so an edited row takes more memory from then
  // on. The value is stored as given, and an empty one does not become "-".
  r.Cells()[static_cast<std::size_t>(col)] = value;
  return true;
}

int CTableMulti::FindColumn(const std::wstring& column) const { return FindIn(m_arrColumns, column); }

// The rows go before the arena, since their blocks may lie in it.
void CTableMulti::RemoveAll() {
  m_arrRows.clear();
  m_arrColumns.clear();
  m_arena.Clear();
}

void CTableMulti::SetColumnsImpl(const std::wstring& text, const std::wstring& delimiter) {
  SplitString(text, delimiter, m_arrColumns);
}

// Sees to room for n rows in total, not n more, and never shrinks. Below 4 MB the vector's own
// reserve does the work.
void CTableMulti::ReserveRows(std::size_t n) {
  if (n <= m_arrRows.capacity()) return;
  const std::size_t bytes = n * sizeof(TableRow);
  if (bytes < kLargeRowArrayBytes) {
    m_arrRows.reserve(n);
    return;
  }
  // A large row array: fresh memory backed by large pages, the rows moved over.
  std::vector<TableRow> rows;
  // The memory is reserved and advised before a row is written to it, as the advice is of use
  // while the pages are still untouched. Moving a row keeps its block where it is.
  rows.reserve(n);
  plat::AdviseLargePages(rows.data(), bytes);
  rows.insert(rows.end(), std::make_move_iterator(m_arrRows.begin()), std::make_move_iterator(m_arrRows.end()));
  m_arrRows.swap(rows);
}

// Adding functions call this when the array is full, so that the vector does not grow by itself
// and miss the large-page path. The size goes from 16 on by doubling.
void CTableMulti::GrowRows() { ReserveRows(std::max<std::size_t>(16, m_arrRows.capacity() * 2)); }

// Returns the new row's index, or -1 without adding anything when the number of cells differs from
// the number of columns. Unlike AddRowRefs it packs on the heap.
int CTableMulti::AddRow(const StringArray& cells) {
  if (cells.size() != m_arrColumns.size()) return -1;
  if (m_arrRows.size() == m_arrRows.capacity()) GrowRows();
  m_arrRows.emplace_back(cells);
  return static_cast<int>(m_arrRows.size()) - 1;
}

int CTableMulti::AddRowCells(StringArray&& cells) {
  if (cells.size() != m_arrColumns.size()) return -1;
  if (m_arrRows.size() == m_arrRows.capacity()) GrowRows();
  m_arrRows.emplace_back(cells);
  return static_cast<int>(m_arrRows.size()) - 1;
}

int CTableMulti::AddRowTextImpl(const std::wstring& line, const std::wstring& delimiter) {
  // A TAB-separated line is handed on whole, without first making a string for each cell.
  if (delimiter == L"\t") return AddLine(line.data(), line.size());
  StringArray cells;
  cells.reserve(m_arrColumns.size());
  SplitString(line, delimiter, cells);
  return AddRowCells(std::move(cells));
}

// Adds a row from cell views, with the outcome of joining them by TAB and adding that line, but
// without building the line in the usual case. The views "a", empty, "b", empty fit three columns
// and are stored as "a", "-", "b". The cells are copied into the table's arena, so the views may
// end after the call.
int CTableMulti::AddRowRefs(const CellRef* cells, std::size_t n) {
  // A TAB inside a cell would split it once the line is cut again, so such a row really is joined
  // and added as text.
  bool tab = false;
  for (std::size_t i = 0; i < n && !tab; ++i) tab = cells[i].Contains(L'\t');
  if (tab) {
    std::wstring line;
    for (std::size_t i = 0; i < n; ++i) {
      if (i) line.push_back(L'\t');
      cells[i].AppendTo(line);
    }
    return AddRowText(line, L"\t");
  }
  if (n > 0 && cells[n - 1].empty()) --n;  // no piece after a trailing TAB
  if (n != m_arrColumns.size()) return -1;
  thread_local std::vector<CellRef> pieces;
  // Works on a copy because the caller's array is const and empty views are about to be replaced.
  // The "-" is a literal, so pointing at it is valid for as long as needed.
  pieces.assign(cells, cells + n);
  for (auto& c : pieces)
    if (c.empty()) c = CellRef(reinterpret_cast<const unsigned char*>("-"), 1, 1);
  TableRow row;
  row.PackCells(pieces.data(), n, &m_arena);
  if (m_arrRows.size() == m_arrRows.capacity()) GrowRows();
  m_arrRows.push_back(std::move(row));
  return static_cast<int>(m_arrRows.size()) - 1;
}

// Hands out the row as editable strings and thereby unpacks it. GetCellRef reads a cell and leaves
// the row packed.
StringArray* CTableMulti::GetRow(int row) {
  if (row < 0 || row >= GetRowCount()) return nullptr;
  return &m_arrRows[static_cast<std::size_t>(row)].Cells();
}

CellRef CTableMulti::GetCellRef(int row, int col) const {
  // A negative column, as FindColumn gives for an unknown name, is answered before the row is
  // looked at. A missing row or a column past the row's cells gives the other text, so the caller
  // gets a readable cell in each case.
  if (col < 0) return CellRef(OutOfBoundsText());
  if (row < 0 || row >= GetRowCount()) return CellRef(NoRowText());
  const TableRow& r = m_arrRows[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(col) >= r.size()) return CellRef(NoRowText());
  return r.Cell(static_cast<std::size_t>(col));
}

void CTableMulti::AppendRowCp949(int row, ByteArray& out) const {
  if (row < 0 || row >= GetRowCount()) return;
  m_arrRows[static_cast<std::size_t>(row)].AppendCp949(out);
}

// ---- CTableSingle ----

bool CTableSingle::DeleteRow(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= m_arrValues.size()) return false;
  m_arrValues.erase(m_arrValues.begin() + row);
  return true;
}

int CTableSingle::FindColumn(const std::wstring& column) const { return FindIn(m_arrColumns, column); }

// The row number is ignored, as the table has one set of values.
CellRef CTableSingle::GetCellRef(int, int col) const {
  if (col < 0) return CellRef(OutOfBoundsText());
  if (static_cast<std::size_t>(col) >= m_arrValues.size()) return CellRef(NoRowText());
  return CellRef(m_arrValues[static_cast<std::size_t>(col)]);
}

void CTableSingle::RemoveAll() {
  m_arrValues.clear();
  m_arrColumns.clear();
}

void CTableSingle::SetColumnsImpl(const std::wstring& text, const std::wstring& delimiter) {
  SplitString(text, delimiter, m_arrColumns);
}

// Replaces the values the table had and fits them to the columns instead of refusing them: with
// three columns, two values get "-" as the third and a fourth value is cut off. The columns must
// be set first, or nothing is kept.
int CTableSingle::AddRow(const StringArray& cells) {
  m_arrValues = cells;
  m_arrValues.resize(m_arrColumns.size(), L"-");
  return 0;
}

int CTableSingle::AddRowCells(StringArray&& cells) {
  m_arrValues = std::move(cells);
  m_arrValues.resize(m_arrColumns.size(), L"-");
  return 0;
}

int CTableSingle::AddRowTextImpl(const std::wstring& line, const std::wstring& delimiter) {
  SplitString(line, delimiter, m_arrValues);
  m_arrValues.resize(m_arrColumns.size(), L"-");
  return 0;
}

// ---- loading and saving ----

void StripCarriageReturns(StringArray& lines) {
  for (auto& l : lines)
    if (l.find(L'\r') != std::wstring::npos) l.erase(std::remove(l.begin(), l.end(), L'\r'), l.end());
}

// Finds the markers of the tables in one pass and adds the lines between them. Later markers
// overwrite earlier ones, so the last occurrence counts. If one table lacks its section, false is
// returned before a row has been added to any table.
bool LoadSections(const StringArray& lines, const std::vector<CTable*>& tables) {
  std::vector<std::wstring> starts, ends;
  for (CTable* t : tables) {
    starts.push_back(MakeSectionStart(t->m_strName));
    ends.push_back(MakeSectionEnd(t->m_strName));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::wstring& line = lines[i];
    // Markers begin with '#'; skip the comparisons for ordinary rows.
    if (line.empty() || line[0] != L'#') continue;
    for (std::size_t k = 0; k < tables.size(); ++k) {
      // The break gives a marker to the first table that matches, so of two tables with the same
      // name the second finds no section.
      if (line == starts[k]) { tables[k]->m_nStartLine = static_cast<int>(i); break; }
      if (line == ends[k]) { tables[k]->m_nEndLine = static_cast<int>(i); break; }
    }
  }
  for (CTable* t : tables)
    if (t->m_nStartLine < 0 || t->m_nStartLine >= t->m_nEndLine) return false;
  for (CTable* t : tables) {
    // The number of lines between the markers is an upper limit, since a line whose cell count
    // does not fit is passed over without ending the load.
    if (auto* multi = dynamic_cast<CTableMulti*>(t))
      multi->ReserveRows(multi->m_arrRows.size() + static_cast<std::size_t>(t->m_nEndLine - t->m_nStartLine - 1));
    for (int i = t->m_nStartLine + 1; i < t->m_nEndLine; ++i) t->AddRowText(lines[static_cast<std::size_t>(i)], L"\t");
  }
  return true;
}

// Has to run on the lines before LoadSections reads them. A short line gets TAB "-" once, not as
// often as it takes to reach fill.cells: with six wanted, a row of five becomes complete and a row
// of four stays short.
void FillShortRows(StringArray& lines, const std::vector<CTable*>& tables, const ShortRowFill& fill) {
  if (!fill.table) return;
  const std::wstring start = MakeSectionStart(fill.table->m_strName), end = MakeSectionEnd(fill.table->m_strName);
  std::vector<std::wstring> markers;
  for (const CTable* t : tables) {
    markers.push_back(MakeSectionStart(t->m_strName));
    markers.push_back(MakeSectionEnd(t->m_strName));
  }
  long first = -1, last = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == start) first = static_cast<long>(i);
    else if (lines[i] == end) last = static_cast<long>(i);
  }
  if (first < 0 || first >= last) return;
  StringArray cells;
  for (long i = first + 1; i < last; ++i) {
    std::wstring& line = lines[static_cast<std::size_t>(i)];
    // Sections can overlap, so a marker of another table may lie in this range. Lengthened, it
    // would no longer match and that table would lose its section.
    if (std::find(markers.begin(), markers.end(), line) != markers.end()) continue;
    SplitString(line, L"\t", cells);
    if (cells.size() < fill.cells) line += L"\t-";
  }
}

namespace {

struct Span {
  std::size_t begin, end;  // byte range of one line, CR LF excluded
};

// The number of cells SplitString gives for a line split at TAB: an empty last piece
// is dropped, an empty line has none.
template <class Ch>
std::size_t SplitCellCount(const Ch* text, std::size_t len) {
  if (len == 0) return 0;
  std::size_t tabs = 0;
  for (std::size_t i = 0; i < len; ++i) tabs += text[i] == Ch('\t') ? 1 : 0;
  // "a", TAB, "b", TAB has two TABs: 2 + 1 - 1 gives 2 cells.
  return tabs + 1 - (text[len - 1] == Ch('\t') ? 1 : 0);
}

// Loads deciphered, zero-terminated text. Lines end at CR LF; CR and LF and TAB are
// never trail bytes of a CP949 pair, so lines and cells can be cut on the bytes and
// each cell decoded once, straight into the table.
DataFileLoad LoadPlainText(const char* text, std::size_t len, const std::vector<CTable*>& tables,
                           const ShortRowFill& fill) {
  std::vector<Span> lines;
  // Guesses 64 bytes a line to save regrowth; more lines simply make the vector grow.
  lines.reserve(len / 64 + 16);
  if (lines.capacity() * sizeof(Span) >= kLargeBufferBytes)
    plat::AdviseLargePages(lines.data(), lines.capacity() * sizeof(Span));
  std::size_t start = 0;
  while (start < len) {
    const char* cr = static_cast<const char*>(std::memchr(text + start, '\r', len - start));
    // A CR without LF after it does not end the line and stays in it, to be removed later. The
    // test against the end of the text comes before cr[1] is read.
    while (cr && !(cr + 1 < text + len && cr[1] == '\n'))
      cr = static_cast<const char*>(std::memchr(cr + 1, '\r', static_cast<std::size_t>(text + len - cr - 1)));
    if (!cr) {
      // The last line may lack its CR LF. When the text does end in CR LF, the loop stops without
      // adding an empty line.
      lines.push_back({start, len});
      break;
    }
    std::size_t end = static_cast<std::size_t>(cr - text);
    lines.push_back({start, end});
    start = end + 2;
  }

  std::vector<std::string> starts, ends;
  for (CTable* t : tables) {
    // The markers are encoded once so that lines can be compared as bytes, without decoding them.
    starts.push_back(plat::ToCp949(MakeSectionStart(t->m_strName)));
    ends.push_back(plat::ToCp949(MakeSectionEnd(t->m_strName)));
  }
  // Every tag begins with '#'; lines that cannot be markers are skipped quickly.
  bool allHash = true;
  for (const auto& m : starts) allHash = allHash && !m.empty() && m[0] == '#';
  std::string stripped;
  std::vector<std::size_t> markerLines;  // ascending
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line(text + lines[i].begin, lines[i].end - lines[i].begin);
    // Stray CRs are dropped before comparing, so one in front of the '#' must not hide a marker.
    std::size_t first = line.find_first_not_of('\r');
    if (first == std::string_view::npos || (allHash && line[first] != '#')) continue;
    if (line.find('\r') != std::string_view::npos) {
      stripped.assign(line);
      stripped.erase(std::remove(stripped.begin(), stripped.end(), '\r'), stripped.end());
      // line now looks into stripped, which holds only until the next line is processed; the
      // tables keep the line number, not the text.
      line = stripped;
    }
    for (std::size_t k = 0; k < tables.size(); ++k) {
      if (line == starts[k]) {
        tables[k]->m_nStartLine = static_cast<int>(i);
        // Lines are visited in order and each is recorded at most once, so the list is sorted, as
        // the binary search below needs.
        markerLines.push_back(i);
        break;
      }
      if (line == ends[k]) {
        tables[k]->m_nEndLine = static_cast<int>(i);
        markerLines.push_back(i);
        break;
      }
    }
  }
  for (CTable* t : tables)
    if (t->m_nStartLine < 0 || t->m_nStartLine >= t->m_nEndLine) return DataFileLoad::NoSections;

  thread_local std::vector<char16_t> units;
  thread_local std::string filled;
  const unsigned char kFillText[] = {'\t', '-'};
  // When no table is to be filled both stay 0, and no line number is both above and below 0, so
  // fillRow is never true.
  int fillFirst = 0, fillLast = 0;  // the fill table's markers
  for (CTable* t : tables)
    if (t == fill.table) {
      fillFirst = t->m_nStartLine;
      fillLast = t->m_nEndLine;
    }
  for (CTable* t : tables) {
    auto* multi = dynamic_cast<CTableMulti*>(t);
    // The rows a table already has are kept and the new ones come after them.
    if (multi) multi->ReserveRows(multi->m_arrRows.size() + static_cast<std::size_t>(t->m_nEndLine - t->m_nStartLine - 1));
    const std::size_t columns = t->GetColumns().size();
    for (int i = t->m_nStartLine + 1; i < t->m_nEndLine; ++i) {
      const Span& span = lines[static_cast<std::size_t>(i)];
      std::string_view line(text + span.begin, span.end - span.begin);
      // Sections may overlap: a line inside the fill table's section is filled for
      // whichever table reads it, as the line-based steps fill the line itself.
      const bool fillRow = i > fillFirst && i < fillLast &&
                           !std::binary_search(markerLines.begin(), markerLines.end(), static_cast<std::size_t>(i));
      // Whether the row's text (as it will be added) is to get TAB "-" appended.
      auto isShort = [&](const auto* p, std::size_t n) { return fillRow && SplitCellCount(p, n) < fill.cells; };
      if (line.find('\r') != std::string_view::npos) {
        // Rare: decode first, then drop the CRs, exactly as the line-based loader does.
        std::wstring w = plat::FromCp949(line);
        w.erase(std::remove(w.begin(), w.end(), L'\r'), w.end());
        if (isShort(w.data(), w.size())) w += L"\t-";
        t->AddRowText(w, L"\t");
        continue;
      }
      if (multi) {
        // Packed straight from the bytes: an ASCII line as it is, any other decoded
        // once into two-byte units (TAB is never part of a CP949 pair). An empty line
        // reads "-".
        if (line.empty()) line = "-";
        if (IsAscii(line.data(), line.size())) {
          const auto* p = reinterpret_cast<const unsigned char*>(line.data());
          if (!isShort(p, line.size())) {
            // A line with the wrong number of cells is not added, and loading goes on with the
            // next one.
            multi->AddLine(p, line.size());
          } else {
            // The source text is const and the next line follows directly, so the two extra bytes
            // go onto a copy.
            filled.assign(line);
            filled.append(reinterpret_cast<const char*>(kFillText), 2);
            multi->AddLine(reinterpret_cast<const unsigned char*>(filled.data()), filled.size());
          }
        } else {
          // CP949 gives at most one unit per byte, so the line's size is enough; the two extra
          // units are for the TAB and "-" that may follow.
          if (units.size() < line.size() + 2) units.resize(line.size() + 2);
          std::size_t n = plat::DecodeCp949Into(line, units.data());
          if (isShort(units.data(), n)) {
            units[n++] = u'\t';
            units[n++] = u'-';
          }
          multi->AddLine(units.data(), n);
        }
        continue;
      }
      if (fillRow) {
        // A one-row table to fill: as the line-based loader adds the line.
        std::wstring w = line.empty() ? std::wstring(L"-") : plat::FromCp949(line);
        if (isShort(w.data(), w.size())) w += L"\t-";
        t->AddRowText(w, L"\t");
        continue;
      }
      // A one-row table that needs no filling gets its cells cut from the bytes and decoded one by
      // one. Each line replaces the one before, so the section's last line is what remains.
      StringArray cells;
      cells.reserve(columns);
      if (line.empty()) {
        cells.emplace_back(L"-");
      } else {
        std::size_t p = 0;
        for (;;) {
          std::size_t tab = line.find('\t', p);
          if (tab == std::string_view::npos) {
            // Nothing is added when the line ended in a TAB, the same rule as for packed rows.
            if (p < line.size()) cells.push_back(plat::FromCp949(line.substr(p)));
            break;
          }
          if (tab == p) cells.emplace_back(L"-");
          else cells.push_back(plat::FromCp949(line.substr(p, tab - p)));
          p = tab + 1;
        }
      }
      t->AddRowCells(std::move(cells));
    }
  }
  return DataFileLoad::Ok;
}

}  // namespace

DataFileLoad LoadDataFile(plat::File& file, const std::vector<CTable*>& tables, const ShortRowFill& fill) {
  std::int64_t length = file.Length();
  if (length <= 0) return DataFileLoad::Empty;
  // Bytes the read does not fill read as zeros (the text ends there). A large file
  // goes into memory backed by large pages.
  const auto size = static_cast<std::size_t>(length);
  // The block has to be released the way it was obtained, so the deleter carries the size and
  // makes the same comparison as the allocation below.
  struct Free {
    std::size_t bytes;
    void operator()(std::uint8_t* p) const {
      if (bytes >= kLargeBufferBytes) plat::FreeLargeBlock(p, bytes);
      else delete[] p;
    }
  };
  // One byte more than the file, so that a zero follows the text and strlen stops inside the
  // buffer.
  std::unique_ptr<std::uint8_t[], Free> buf(nullptr, Free{size + 1});
  if (size + 1 >= kLargeBufferBytes) {
    buf.reset(static_cast<std::uint8_t*>(plat::AllocateLargeBlock(size + 1)));
    // Makes a failed large block end like a failed new, so callers meet one kind of error.
    if (!buf) throw std::bad_alloc();
  } else {
    buf.reset(new std::uint8_t[size + 1]);
  }
  std::int64_t got = file.Read(buf.get(), size);
  const std::size_t filled = got > 0 ? std::min(static_cast<std::size_t>(got), size) : 0;
  std::memset(buf.get() + filled, 0, size + 1 - filled);
  if (got > 0) DecipherBuffer(buf.get(), size);
  const char* text = reinterpret_cast<const char*>(buf.get());
  // The text ends at the first zero byte, which may come before the end of the file.
  return LoadPlainText(text, std::strlen(text), tables, fill);
}

DataFileLoad LoadDataFileBytes(const ByteArray& bytes, const std::vector<CTable*>& tables,
                               const ShortRowFill& fill) {
  if (bytes.empty()) return DataFileLoad::Empty;
  // Deciphering happens in place, so it is done on a copy and the caller's bytes stay as they
  // were. The extra zero ends the text.
  ByteArray buf(bytes.size() + 1, 0);
  std::memcpy(buf.data(), bytes.data(), bytes.size());
  DecipherBuffer(buf.data(), bytes.size());
  const char* text = reinterpret_cast<const char*>(buf.data());
  return LoadPlainText(text, std::strlen(text), tables, fill);
}

ByteArray SerializeTables(const std::vector<const CTable*>& tables) {
  // Rows are encoded straight into one output buffer, which is then enciphered in
  // place in one pass.
  ByteArray out;
  // Holds the whole file in memory. WriteTablesEnciphered needs only about one piece at a time,
  // but encodes rows that are not ASCII twice.
  AppendTablesCp949(out, tables);
  EncipherBytes(out);
  return out;
}

// Appends the tables as plain CP949 lines after whatever out already holds: start marker, rows,
// end marker, each closed by CR LF.
void AppendTablesCp949(ByteArray& out, const std::vector<const CTable*>& tables) {
  auto lineEnd = [&out] {
    out.push_back('\r');
    out.push_back('\n');
  };
  // Room for everything first, so that the buffer is never moved while it grows.
  std::size_t bound = out.size();
  for (const CTable* t : tables) {
    // Two bytes per character of the name plus 16 for the marker's own text and the CR LF, counted
    // for both markers. A name of nine characters gives (18 + 16) * 2 = 68.
    bound += (t->m_strName.size() * 2 + 16) * 2;
    if (const auto* multi = dynamic_cast<const CTableMulti*>(t)) {
      for (const TableRow& row : multi->m_arrRows) bound += row.Cp949SizeBound() + 2;
    } else if (const StringArray* cells = t->GetRowCount() ? t->GetRow(0) : nullptr) {
      for (const auto& c : *cells) bound += c.size() * 2 + 1;
      bound += 2;
    }
  }
  if (bound > out.capacity()) {
    out.reserve(bound);
    // A large file's text (an aggregate's hundreds of megabytes) goes into fresh memory.
    if (bound - out.size() >= kLargeBufferBytes) plat::AdviseLargePages(out.data() + out.size(), bound - out.size());
  }
  for (const CTable* t : tables) {
    AppendCp949(out, MakeSectionStart(t->m_strName));
    lineEnd();
    const int n = t->GetRowCount();
    const bool multi = dynamic_cast<const CTableMulti*>(t) != nullptr;
    for (int r = 0; r < n; ++r) {
      // A single-row table has its values (if any) at every index.
      if (!multi && !t->GetRow(r)) continue;
      // A row that exists but is empty still gets its CR LF, so it remains a line of its own.
      t->AppendRowCp949(r, out);
      lineEnd();
    }
    AppendCp949(out, MakeSectionEnd(t->m_strName));
    lineEnd();
  }
}

// Produces the enciphered tables without holding them whole. write receives the pieces in file
// order, about 1 MB each with a smaller one last, and must be done with the bytes when it returns.
// When it returns false the work stops with false, and what it took before is an incomplete file.
bool WriteTablesEnciphered(const std::vector<const CTable*>& tables,
                           const std::function<bool(const std::uint8_t*, std::size_t)>& write) {
  // The enciphered text is the plain text reversed: it is made from the last line to
  // the first, each line encoded, enciphered at its place in the plain text and
  // appended to the piece being filled. The place needs the plain text's length,
  // counted first.
  constexpr std::size_t kPieceBytes = std::size_t(1) << 20;
  // The markers are encoded once, since both the counting pass and the writing pass need them.
  std::vector<ByteArray> starts, ends;
  for (const CTable* t : tables) {
    starts.emplace_back();
    AppendCp949(starts.back(), MakeSectionStart(t->m_strName));
    ends.emplace_back();
    AppendCp949(ends.back(), MakeSectionEnd(t->m_strName));
  }
  ByteArray line;
  // A single-row table has its values (if any) at every index.
  auto present = [](const CTable* t, bool multi, int r) { return multi || t->GetRow(r) != nullptr; };
  std::size_t total = 0;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const CTable* t = tables[i];
    // The 4 are the two CR LF after the markers.
    total += starts[i].size() + ends[i].size() + 4;
    const auto* multi = dynamic_cast<const CTableMulti*>(t);
    const int n = t->GetRowCount();
    for (int r = 0; r < n; ++r) {
      if (multi) {
        // The rows must not change between this count and the writing below, or the places worked
        // out from the total would be wrong.
        total += multi->m_arrRows[static_cast<std::size_t>(r)].Cp949Size() + 2;
      } else if (present(t, false, r)) {
        line.clear();
        t->AppendRowCp949(r, line);
        total += line.size() + 2;
      }
    }
  }

  ByteArray piece;
  // A piece is handed over only after a line has taken it past the limit, so there is room for
  // that last line to run over.
  piece.reserve(kPieceBytes + 64 * 1024);
  std::size_t end = total;  // where the next line (going back) ends in the plain text
  // Takes the text in line, closes it and enciphers it for its place. With a total of 100 and a
  // last line of 20 bytes including CR LF, end drops to 80 and the line is enciphered as starting
  // there. It returns false when writing must stop.
  auto emit = [&]() {
    line.push_back('\r');
    line.push_back('\n');
    if (line.size() > end) return false;  // cannot happen: the count above is exact
    end -= line.size();
    AppendEncipheredPiece(piece, line.data(), line.size(), end);
    if (piece.size() < kPieceBytes) return true;
    const bool taken = write(piece.data(), piece.size());
    piece.clear();
    return taken;
  };
  // The test comes before the decrement, so the unsigned index runs from the last table down to 0
  // without wrapping. Within a table the order is reversed too: end marker, rows from the bottom
  // up, start marker.
  for (std::size_t i = tables.size(); i-- > 0;) {
    const CTable* t = tables[i];
    const bool multi = dynamic_cast<const CTableMulti*>(t) != nullptr;
    // A copy, because emit() appends the CR LF to line itself.
    line = ends[i];
    if (!emit()) return false;
    for (int r = t->GetRowCount(); r-- > 0;) {
      if (!present(t, multi, r)) continue;
      line.clear();
      t->AppendRowCp949(r, line);
      if (!emit()) return false;
    }
    line = starts[i];
    if (!emit()) return false;
  }
  // Having come back to the start of the plain text shows that the lines written match the count;
  // anything else is reported as a failure.
  if (end != 0) return false;
  // Hands over what is left below the piece size. With nothing left, as for an empty list of
  // tables, write is not called and the result is true.
  return piece.empty() || write(piece.data(), piece.size());
}
