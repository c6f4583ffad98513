/*
 * Turns Windows-style paths, numbers and table cells into the forms the collector works with, and
 * creates folders. Paths stay in backslash form until a file-system call, where they are resolved
 * to a native path, and an unresolvable one counts as not existing and not creatable. Count cells
 * pass through one strict reader that answers -1 for bad input, and the numeric sort builds on
 * that value. Apart from constant texts the functions keep no state, so they need no order of
 * calls.
 */
#include "collector/data/CollectorUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/timeutil.h"

std::wstring ModuleDirectoryOf(const std::wstring& modulePath) {
  std::size_t slash = modulePath.rfind(L'\\');
  if (slash == std::wstring::npos) return L"";
  return modulePath.substr(0, slash + 1);
}

std::wstring GetModuleDirectory() { return ModuleDirectoryOf(plat::GetModuleFileNameW()); }

std::wstring GetModuleFileTitle() {
  std::wstring path = plat::GetModuleFileNameW();
  std::size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring LoadVersionResourceString() { return L"2"; }

std::wstring GetTimeStamp(bool withTime) {
  return plat::FormatLocalTime(withTime ? L"%Y%m%d_%H%M%S" : L"%Y%m%d", plat::Now());
}

namespace {
// A path on a drive or share that the drive table does not know has no native form:
// nothing exists there.
bool EntryExists(const std::wstring& path) {
  std::string native = plat::ResolveNativePath(path);
  if (native.empty()) return false;
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0;
}

// "\\server" of a UNC path is no folder: a share's folders begin at "\\server\share".
bool IsServerPrefix(const std::wstring& prefix) {
  // The search starts behind the two leading backslashes: "\\server" has no further one and is a
  // bare server, while "\\server\share" has one at index 8 and is not.
  return prefix.size() > 2 && prefix[0] == L'\\' && prefix[1] == L'\\' && prefix.find(L'\\', 2) == std::wstring::npos;
}

bool MakeFolder(const std::wstring& path) {
  std::string native = plat::ResolveNativePath(path);
  if (native.empty()) return false;
  // Creates one level only: it fails when the parent is missing or the entry already exists. The
  // process's umask narrows the 0777.
  return ::mkdir(native.c_str(), 0777) == 0;
}
}  // namespace

bool CreateFolderPath(const std::wstring& path) {
  // For "C:\A\B" the loop handles "C:" and "C:\A", and the last call below creates the whole path.
  // For "\\srv\share\x" the prefixes "", "\" and "\\srv" are skipped, so the first one tested is
  // "\\srv\share".
  for (std::size_t pos = path.find(L'\\'); pos != std::wstring::npos; pos = path.find(L'\\', pos + 1)) {
    if (pos == 0) continue;  // the empty prefix before a leading backslash
    std::wstring prefix = path.substr(0, pos);
    if (IsServerPrefix(prefix) || prefix == L"\\") continue;
    if (!EntryExists(prefix) && !MakeFolder(prefix)) return false;
  }
  return MakeFolder(path);
}

bool EnsureFolder(const std::wstring& path) {
  if (EntryExists(path)) return true;
  // Enough when only the last folder is missing; the walk over all prefixes is needed only when a
  // parent is missing as well.
  if (MakeFolder(path)) return true;
  return CreateFolderPath(path);
}

bool IsSameText(const std::wstring& a, const std::wstring& b, bool ignoreCase) {
  return ignoreCase ? plat::EqualsNoCaseAZ(a, b) : a == b;
}

std::wstring FormatZeroPadded(int value, int width) {
  std::wstring text = std::to_wstring(value);
  // The width is tested before the casts because a negative one would turn into a huge unsigned
  // length. Text already as long as the width is never cut: with width 3, 7 gives "007" and 1234
  // stays "1234".
  if (width >= 2 && text.size() < static_cast<std::size_t>(width))
    text.insert(0, static_cast<std::size_t>(width) - text.size(), L'0');
  return text;
}

std::wstring FormatDouble(double value) {
  char buf[512];
  // The largest finite double has 309 digits before the point, so the text and its sign fit into
  // the buffer. Exact halves go to the even neighbour under the default rounding mode: 2.5 gives
  // "2", 3.5 gives "4".
  int n = std::snprintf(buf, sizeof buf, "%.f", value);
  if (n < 0) return L"";
  return plat::Widen(std::string_view(buf, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buf - 1)));
}

std::wstring FormatThousands(double value) {
  std::wstring text = FormatDouble(value);
  // Digits are grouped; a minus sign stays in front of them.
  std::size_t first = (!text.empty() && text[0] == L'-') ? 1 : 0;
  std::size_t digits = text.size() - first;
  if (digits <= 3) return text;
  std::wstring out = text.substr(0, first);
  for (std::size_t i = 0; i < digits; ++i) {
    // A comma goes in where the digits still to come are a multiple of three: of the 7 digits of
    // 1234567, at i = 1 (6 left) and i = 4 (3 left). The test for i > 0 keeps 123456 from starting
    // with a comma.
    if (i > 0 && (digits - i) % 3 == 0) out += L',';
    out += text[first + i];
  }
  return out;
}

int ReadCountCell(const std::wstring& cell) {
  if (cell.empty()) return 0;
  if (!plat::IsAllDigits(cell)) return -1;
  std::int64_t v = 0;
  for (wchar_t c : cell) {
    v = v * 10 + (c - L'0');
    // Tested after each digit, so v is at most 2147483647 before the next step and the 64-bit
    // product cannot overflow, however long the cell. "2147483647" passes, "2147483648" gives -1.
    if (v > 2147483647) return -1;
  }
  return static_cast<int>(v);
}

void BubbleSortDWords(std::vector<std::uint32_t>& values, bool ascending) {
  // Sorting plain values: any correct sort gives what the bubble sort gives.
  if (ascending)
    std::sort(values.begin(), values.end());
  else
    std::sort(values.begin(), values.end(), std::greater<std::uint32_t>());
}

void SortNumericTexts(StringArray& texts) {
  std::vector<std::uint32_t> values;
  values.reserve(texts.size());
  for (const auto& t : texts) values.push_back(static_cast<std::uint32_t>(ReadCountCell(t)));
  BubbleSortDWords(values, true);
  // The signed cast turns 0xFFFFFFFF back into -1. So "10", "x", "", "9" end as "0", "9", "10",
  // "-1": an empty text counts as 0 and comes first.
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = std::to_wstring(static_cast<std::int32_t>(values[i]));
}

std::wstring GetFileNameWithExt(const std::wstring& path) {
  // Like _wsplitpath: the name starts after the last '\' or '/', or after the drive.
  std::size_t start = 0;
  if (path.size() >= 2 && path[1] == L':') start = 2;
  std::size_t sep = path.find_last_of(L"\\/");
  // "C:\Tools\app.exe" has its last separator at 8, so the name starts at 9; "C:app.exe" has none
  // and starts at 2. A path ending in a separator gives an empty name.
  if (sep != std::wstring::npos && sep + 1 > start) start = sep + 1;
  return path.substr(start);
}

void OutputDebugText(const std::wstring& text) {
  const char* on = std::getenv("KEX_DEBUG_OUTPUT");
  if (!on || !*on) return;
  std::string utf8 = plat::ToUtf8(text);
  std::fprintf(stderr, "%s\n", utf8.c_str());
}

const std::wstring& CellAt(const StringArray* row, int col) {
  // Static because the function returns a reference, which must stay valid after the call. A
  // reference to a real cell lasts only as long as the row keeps that cell.
  static const std::wstring kOutOfBounds = L"ERROR : Out Of Bounds Index";
  static const std::wstring kNoRow = L"ERROR : NULL";
  if (col < 0) return kOutOfBounds;
  if (!row || static_cast<std::size_t>(col) >= row->size()) return kNoRow;
  return (*row)[static_cast<std::size_t>(col)];
}

CellRef CellAt(const TableRow* row, int col) {
  // Passing a null row to the other overload picks the right error text from col alone: a negative
  // column gives the bounds text, anything else the null text.
  if (!row || col < 0) return CellAt(static_cast<const StringArray*>(nullptr), col);
  if (static_cast<std::size_t>(col) >= row->size()) return CellAt(static_cast<const StringArray*>(nullptr), col);
  return row->Cell(static_cast<std::size_t>(col));
}
