#include "collector/shell/lists/KexListRows.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string_view>

int g_nSortColumn = 0;

namespace {

const std::wstring& SortCell(const CKexListItem& row) {
  static const std::wstring kEmpty;
  if (g_nSortColumn < 0 || static_cast<std::size_t>(g_nSortColumn) >= row.m_cells.size()) return kEmpty;
  return row.m_cells[static_cast<std::size_t>(g_nSortColumn)];
}

// The order of two code points as their UTF-16 forms compare unit by unit: characters
// beyond U+FFFF (surrogate pairs, first unit D800-DBFF) come before U+E000-U+FFFF.
std::uint32_t FirstUtf16Unit(std::uint32_t c) { return c >= 0x10000 ? 0xD800 + ((c - 0x10000) >> 10) : c; }

int CompareUtf16(std::wstring_view a, std::wstring_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<std::uint32_t>(a[i]), cb = static_cast<std::uint32_t>(b[i]);
    if (ca == cb) continue;
    const std::uint32_t ua = FirstUtf16Unit(ca), ub = FirstUtf16Unit(cb);
    if (ua != ub) return ua < ub ? -1 : 1;
    return ca < cb ? -1 : 1;  // same high surrogate: the low ones follow the code points
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool IsCBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

int CompareInts(int a, int b) { return (a > b) - (a < b); }

// How many rows ahead a loop over rows asks for the memory it will read.
constexpr std::size_t kFetchAhead = 16;

// The sort cells of the first n rows (an empty text for a row without the cell). Each
// row keeps its cells in a block of its own, and each long text in one more: in a large
// list every read waits for memory. The blocks of rows a few places ahead are asked for
// while the current one is read; the texts are left to the caller, which asks for them
// ahead the same way.
std::vector<std::wstring_view> GatherSortCells(const std::vector<CKexListItem>& rows, std::size_t n) {
  std::vector<std::wstring_view> cells(n);
  if (g_nSortColumn < 0) return cells;
  const auto column = static_cast<std::size_t>(g_nSortColumn);
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kFetchAhead < n) {
      const std::vector<std::wstring>& ahead = rows[i + kFetchAhead].m_cells;
      if (column < ahead.size()) __builtin_prefetch(&ahead[column]);
    }
    const std::vector<std::wstring>& row = rows[i].m_cells;
    if (column < row.size()) cells[i] = row[column];
  }
  return cells;
}

}  // namespace

int ReadSortNumber(std::wstring_view cell) {
  std::size_t i = 0;
  auto next = [&]() -> wchar_t {  // the next character that is not ","
    while (i < cell.size() && cell[i] == L',') ++i;
    return i < cell.size() ? cell[i] : L'\0';
  };
  while (IsCBlank(next())) ++i;
  bool negative = false;
  if (wchar_t c = next(); c == L'+' || c == L'-') {
    negative = c == L'-';
    ++i;
  }
  long long value = 0;
  for (wchar_t c = next(); c >= L'0' && c <= L'9'; c = next()) {
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (c - L'0');
    ++i;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

int CompareTextAscending(const CKexListItem& a, const CKexListItem& b) { return CompareUtf16(SortCell(a), SortCell(b)); }
int CompareTextDescending(const CKexListItem& a, const CKexListItem& b) { return CompareUtf16(SortCell(b), SortCell(a)); }

// The difference of the two values would overflow for far-apart ones (-5 against
// 2147483647): only its sign is kept.
int CompareNumberAscending(const CKexListItem& a, const CKexListItem& b) {
  return CompareInts(ReadSortNumber(SortCell(a)), ReadSortNumber(SortCell(b)));
}
int CompareNumberDescending(const CKexListItem& a, const CKexListItem& b) {
  return CompareInts(ReadSortNumber(SortCell(b)), ReadSortNumber(SortCell(a)));
}

void StableSortRows(std::vector<CKexListItem>& rows, std::size_t n, int column, bool numeric, bool descending) {
  g_nSortColumn = column;
  n = std::min(n, rows.size());
  if (n < 2) return;
  // order[i]: the row that goes to place i. Equal keys keep their order: each key
  // carries its row's index as the last word, so every key differs and the order is
  // the one a stable sort under the comparator gives.
  std::vector<std::uint32_t> order(n);
  if (numeric) {
    const std::vector<std::wstring_view> cells = GatherSortCells(rows, n);
    std::vector<std::uint64_t> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kFetchAhead < n) __builtin_prefetch(cells[i + kFetchAhead].data());
      // The value's order as unsigned; reversed for descending.
      std::uint32_t v = static_cast<std::uint32_t>(ReadSortNumber(cells[i])) ^ 0x80000000u;
      if (descending) v = ~v;
      keys[i] = (static_cast<std::uint64_t>(v) << 32) | i;
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(keys[i]);
  } else {
    // The texts side by side in one block: comparing them touches no row.
    const std::vector<std::wstring_view> cells = GatherSortCells(rows, n);
    std::size_t total = 0;
    for (const std::wstring_view cell : cells) total += cell.size();
    std::vector<wchar_t> pool;
    pool.reserve(total);
    std::vector<std::uint32_t> starts(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kFetchAhead < n) __builtin_prefetch(cells[i + kFetchAhead].data());
      const std::wstring_view text = cells[i];
      starts[i] = static_cast<std::uint32_t>(pool.size());
      pool.insert(pool.end(), text.begin(), text.end());
    }
    starts[n] = static_cast<std::uint32_t>(pool.size());
    auto text = [&](std::uint32_t i) { return std::wstring_view(pool.data() + starts[i], starts[i + 1] - starts[i]); };
    // Texts that all begin alike (a group name, "PC-", ...) order by what follows. The
    // next four characters make a 64-bit key, 16 bits each, character + 1, 0 past the
    // end: keys order as the texts do, a shorter text first. Most comparisons end
    // there; equal keys compare the texts. Characters from U+D800 on order by their
    // UTF-16 form and are not put in keys: then every comparison reads the texts.
    std::size_t common = n ? text(0).size() : 0;
    for (std::size_t i = 1; i < n && common; ++i) {
      const std::wstring_view a = text(0), b = text(static_cast<std::uint32_t>(i));
      std::size_t k = 0;
      while (k < common && k < b.size() && a[k] == b[k]) ++k;
      common = k;
    }
    struct Keyed {
      std::uint64_t key;
      std::uint32_t row;
    };
    std::vector<Keyed> keyed(n);
    bool keys = true;
    for (std::size_t i = 0; i < n; ++i) {
      const std::wstring_view t = text(static_cast<std::uint32_t>(i));
      std::uint64_t key = 0;
      for (std::size_t k = common; k < common + 4; ++k) {
        std::uint64_t unit = 0;
        if (k < t.size()) {
          const auto ch = static_cast<std::uint32_t>(t[k]);
          if (ch >= 0xD800) keys = false;
          unit = (ch & 0xFFFF) + 1;
        }
        key = (key << 16) | (unit & 0xFFFF);
      }
      keyed[i] = {keys ? key : 0, static_cast<std::uint32_t>(i)};
    }
    auto textLess = [&](const Keyed& a, const Keyed& b) {
      const int r = descending ? CompareUtf16(text(b.row), text(a.row)) : CompareUtf16(text(a.row), text(b.row));
      return r != 0 ? r < 0 : a.row < b.row;
    };
    if (!keys) {
      std::sort(keyed.begin(), keyed.end(), textLess);
    } else {
      // By key, a byte at a time from the lowest (stable, so rows stay in their order
      // among equal keys; bytes that are the same in every key are skipped), then each
      // run of equal keys by its texts.
      if (descending)
        for (auto& k : keyed) k.key = ~k.key;
      std::vector<Keyed> spare(n);
      for (unsigned shift = 0; shift < 64; shift += 8) {
        std::size_t count[257] = {};
        for (const Keyed& k : keyed) ++count[((k.key >> shift) & 0xFF) + 1];
        if (std::find(count + 1, count + 257, n) != count + 257) continue;
        for (std::size_t b = 1; b < 257; ++b) count[b] += count[b - 1];
        for (const Keyed& k : keyed) spare[count[(k.key >> shift) & 0xFF]++] = k;
        keyed.swap(spare);
      }
      for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && keyed[j].key == keyed[i].key) ++j;
        if (j - i > 1) std::sort(keyed.begin() + static_cast<std::ptrdiff_t>(i), keyed.begin() + static_cast<std::ptrdiff_t>(j), textLess);
        i = j;
      }
    }
    for (std::size_t i = 0; i < n; ++i) order[i] = keyed[i].row;
  }
  // The rows moved once, into a new array in their order; the rows past n follow.
  std::vector<CKexListItem> sorted;
  sorted.reserve(rows.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kFetchAhead < n) {
      const char* ahead = reinterpret_cast<const char*>(&rows[order[i + kFetchAhead]]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + sizeof(CKexListItem) - 1);
    }
    sorted.push_back(std::move(rows[order[i]]));
  }
  for (std::size_t i = n; i < rows.size(); ++i) sorted.push_back(std::move(rows[i]));
  rows.swap(sorted);
}

int KexListRows::InsertRow(int index, const std::wstring& text) {
  m_bDisplayReady = 0;
  CKexListItem row;
  row.m_cells.push_back(text);
  row.m_images.push_back(-1);
  const int before = m_nRowCount;
  // The store may hold more rows than the count only while an owner broke the fill
  // protocol; the new row goes at the count all the same.
  m_rows.resize(static_cast<std::size_t>(m_nRowCount));
  if (index < 0 || index >= m_nRowCount)
    m_rows.push_back(std::move(row));
  else
    m_rows.insert(m_rows.begin() + index, std::move(row));
  ++m_nRowCount;
  return before;
}

void KexListRows::SetCellText(int row, int column, const std::wstring& text) {
  if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0)
    throw std::invalid_argument("KexListRows::SetCellText: no such cell");
  CKexListItem& r = m_rows[static_cast<std::size_t>(row)];
  const auto c = static_cast<std::size_t>(column);
  if (r.m_cells.size() <= c) r.m_cells.resize(c + 1);
  if (r.m_images.size() <= c) r.m_images.resize(c + 1, -1);
  r.m_cells[c] = text;
  r.m_images[c] = -1;
}

void KexListRows::SetCheck(int row, int value) {
  if (row < 0) throw std::invalid_argument("KexListRows::SetCheck: negative row");
  m_bCheckBoxes = 1;
  if (row < m_nRowCount && row < static_cast<int>(m_rows.size())) m_rows[static_cast<std::size_t>(row)].m_nCheck = value;
}

int KexListRows::GetCheck(int row) const {
  if (row < 0) throw std::invalid_argument("KexListRows::GetCheck: negative row");
  if (row >= m_nRowCount || row >= static_cast<int>(m_rows.size())) return 0;
  return m_rows[static_cast<std::size_t>(row)].m_nCheck;
}

bool KexListRows::ToggleCheck(int row) {
  if (row < 0 || row >= m_nRowCount || row >= static_cast<int>(m_rows.size())) return false;
  int& check = m_rows[static_cast<std::size_t>(row)].m_nCheck;
  check = check == 0 ? 1 : 0;
  return true;
}

void KexListRows::ClearRows() {
  m_bDisplayReady = 0;
  m_sortAscending.clear();
  m_rows.clear();
  m_nRowCount = 0;
}

bool KexListRows::CellText(int row, int column, std::wstring& text) const {
  if (!m_bDisplayReady || row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0) return false;
  const CKexListItem& r = m_rows[static_cast<std::size_t>(row)];
  if (static_cast<std::size_t>(column) >= r.m_cells.size()) return false;
  text = r.m_cells[static_cast<std::size_t>(column)];
  return true;
}

int KexListRows::CellImage(int row, int column) const {
  if (!m_bDisplayReady || row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0) return -1;
  const CKexListItem& r = m_rows[static_cast<std::size_t>(row)];
  return static_cast<std::size_t>(column) < r.m_images.size() ? r.m_images[static_cast<std::size_t>(column)] : -1;
}

void KexListRows::SortRows(int column) {
  if (m_nRowCount <= 0 || column < 0) return;
  const auto c = static_cast<std::size_t>(column);
  if (c < m_sortAscending.size()) {
    m_sortAscending[c] = m_sortAscending[c] == 0 ? 1 : 0;
  } else {
    m_sortAscending.resize(c + 1, 0);
    m_sortAscending[c] = 1;
  }
  const bool ascending = m_sortAscending[c] != 0;
  auto numeric = m_numericColumns.find(column);
  const bool byNumber = column == 0 || (numeric != m_numericColumns.end() && numeric->second != 0);
  const auto n = std::min<std::size_t>(static_cast<std::size_t>(m_nRowCount), m_rows.size());
  // Rows with equal keys keep no particular order in a header sort; the stable one is
  // used because it reads each key once and moves each row once.
  StableSortRows(m_rows, n, column, byNumber, !ascending);
}

bool KexListRows::IsSortedAscending(int column) const {
  return column >= 0 && static_cast<std::size_t>(column) < m_sortAscending.size() &&
         m_sortAscending[static_cast<std::size_t>(column)] != 0;
}

int ColumnAtX(const std::vector<int>& widths, const std::vector<int>& order, int scrollX, int x) {
  const long long at = static_cast<long long>(x) + scrollX;
  if (at < 0) return -1;
  long long left = 0;
  const std::size_t shown = order.empty() ? widths.size() : order.size();
  for (std::size_t i = 0; i < shown; ++i) {
    const int column = order.empty() ? static_cast<int>(i) : order[i];
    if (column < 0 || static_cast<std::size_t>(column) >= widths.size()) return -1;
    const int width = std::max(0, widths[static_cast<std::size_t>(column)]);
    if (at < left + width) return column;
    left += width;
  }
  return -1;
}
