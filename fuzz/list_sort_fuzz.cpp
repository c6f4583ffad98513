// The key sort of the lists (StableSortRows) must give exactly the order that
// std::stable_sort gives with the row comparators, for any cell texts: characters
// beyond U+FFFF, lone surrogates, texts that share long starts, numbers with signs and
// commas. The first byte chooses the sort (number or text, direction, column, how many
// rows); the rest is UTF-16LE, rows split at U+0000 and cells at U+0001. A unit pair
// that forms a surrogate pair becomes one character, any other surrogate stays alone.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "collector/shell/lists/KexListRows.h"

namespace {

std::vector<std::wstring> Cells(const std::vector<std::uint16_t>& units, std::size_t from, std::size_t to) {
  std::vector<std::wstring> cells(1);
  for (std::size_t i = from; i < to; ++i) {
    const std::uint16_t u = units[i];
    if (u == 1) {
      cells.emplace_back();
    } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < to && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      cells.back().push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
      ++i;
    } else {
      cells.back().push_back(static_cast<wchar_t>(u));
    }
  }
  return cells;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t how = data[0];
  const bool numeric = how & 1, descending = how & 2;
  const int column = (how >> 2) & 3;
  std::vector<std::uint16_t> units;
  for (std::size_t i = 1; i + 1 < size; i += 2) units.push_back(static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8)));

  std::vector<CKexListItem> rows;
  for (std::size_t start = 0; start <= units.size();) {
    std::size_t end = start;
    while (end < units.size() && units[end] != 0) ++end;
    CKexListItem row;
    row.m_cells = Cells(units, start, end);
    row.m_nRowData = static_cast<int>(rows.size());
    rows.push_back(std::move(row));
    start = end + 1;
  }
  // Sometimes fewer rows than the list holds are sorted, as the lists do while rows
  // are still being added.
  const std::size_t n = (how & 0x40) ? rows.size() / 2 : ((how & 0x80) ? rows.size() + 3 : rows.size());

  int (*compare)(const CKexListItem&, const CKexListItem&) =
      numeric ? (descending ? CompareNumberDescending : CompareNumberAscending)
              : (descending ? CompareTextDescending : CompareTextAscending);
  std::vector<CKexListItem> want = rows, got = rows;
  g_nSortColumn = column;
  std::stable_sort(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(std::min(n, want.size())),
                   [&](const CKexListItem& a, const CKexListItem& b) { return compare(a, b) < 0; });
  g_nSortColumn = -1;
  StableSortRows(got, n, column, numeric, descending);
  if (g_nSortColumn != column || got.size() != want.size()) std::abort();
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i].m_nRowData != want[i].m_nRowData || got[i].m_cells != want[i].m_cells) std::abort();
  return 0;
}
