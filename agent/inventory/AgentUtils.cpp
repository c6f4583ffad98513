/*
 * Converts and tests texts, paths, dates and numbers for the rest of the agent, in free functions
 * that keep nothing between calls. The file date getters take seconds from agentsys and share one
 * formatter, the thousands formatter rests on a saturating parser, and the row splitter is built
 * on the cell getters. Failure shows in different ways: some functions return false, some return
 * an empty text, and several return true whatever happens, so a caller has to know which applies.
 */
#include "agent/inventory/AgentUtils.h"

#include <limits>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentSystem.h"
#include "platform/file.h"
#include "platform/net.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/timeutil.h"

bool StrToInt32(const std::wstring& text, int& value) {
  const plat::NumResult r = plat::ParseInt32(text);
  // Out of range is the one status treated as failure; every other status takes the parser's
  // value, so text without digits is not an error here.
  if (r.status == plat::NumStatus::OutOfRange) {
    WriteLog(kLogError, L"[Util] Out of range for converting to integer.");
    return false;
  }
  value = static_cast<int>(r.value);
  return true;
}

bool SplitVersion(const std::wstring& version, std::wstring& major, std::wstring& minor, std::wstring& build,
                  std::wstring& revision) {
  std::wstring v = plat::TrimW(version);
  plat::ReplaceAll(v, L",", L".");
  const std::vector<std::wstring> pieces = plat::SplitW(v, L".");
  std::wstring* outs[] = {&major, &minor, &build, &revision};
  // All four outputs are assigned, so no earlier text of the caller survives: "10,0,1" gives 10,
  // 0, 1 and an empty revision, while a fifth piece is dropped.
  for (std::size_t i = 0; i < 4; ++i) *outs[i] = i < pieces.size() ? pieces[i] : std::wstring();
  return true;
}

bool Utf8ToAscii(const std::wstring& text, std::wstring& result) {
  // Company names of resources written as UTF-8 but compiled as code page 949 come
  // back as their UTF-8 reading.
  result = plat::FromUtf8(plat::ToCp949(text));
  return true;
}

bool IsExeFile(const std::wstring& path) {
  // The length test must come first: size() is unsigned, so size() - 4 would wrap round for a
  // shorter text and substr would throw.
  return path.size() >= 4 && plat::LowerAZ(std::wstring_view(path).substr(path.size() - 4)) == L".exe";
}

bool IsDllFile(const std::wstring& path) {
  return path.size() >= 4 && plat::LowerAZ(std::wstring_view(path).substr(path.size() - 4)) == L".dll";
}

std::wstring GetProfileDirectory() {
  std::wstring folder = plat::GetProfilesDirectory();
  // The limit counts UTF-16 units, as Windows path limits do, rather than wchar_t elements, which
  // can be wider on other platforms.
  if (folder.empty() || plat::Utf16Length(folder) > 260) {
    WriteLog(kLogCritical, L"[Util] Failed to get profile directory(%lu).", 2ul);
    return L"";
  }
  return folder;
}

bool ListProfileFolders(const std::wstring& folder, std::set<std::wstring>& folders) {
  std::vector<plat::FindData> entries;
  // A folder that cannot be listed adds nothing, and the caller cannot tell it from an empty one.
  if (plat::FindFiles(folder + L"\\*", entries) != 0) return true;
  constexpr std::uint32_t kLeftOut =
      plat::FILE_ATTRIBUTE_SYSTEM | plat::FILE_ATTRIBUTE_COMPRESSED | plat::FILE_ATTRIBUTE_TEMPORARY;
  for (const auto& entry : entries) {
    // One of the three bits is enough to leave an entry out, so a compressed folder is not
    // reported. Without the name tests the folder itself and its parent would be inserted through
    // their dot entries.
    if (entry.name == L"." || entry.name == L".." || (entry.attributes & kLeftOut)) continue;
    if (entry.attributes & plat::FILE_ATTRIBUTE_DIRECTORY) folders.insert(folder + L"\\" + entry.name);
  }
  return true;
}

namespace {
// A time of 0 (or before it) is one the file system does not know: it reads "-", as
// a missing date does everywhere else, not as 1970-01-01.
std::wstring LocalDate(std::int64_t t) { return t <= 0 ? std::wstring(L"-") : plat::FormatLocalTime(L"%Y-%m-%d", t); }
}  // namespace

std::wstring GetFileCreationDate(const std::wstring& path) {
  if (path.empty()) return L"";
  std::int64_t created = 0, accessed = 0;
  if (!agentsys::GetFileTimes(path, created, accessed)) return L"";
  return LocalDate(created);
}

std::wstring GetFileLastAccessDate(const std::wstring& path) {
  if (path.empty()) return L"";
  std::int64_t created = 0, accessed = 0;
  if (!agentsys::GetFileTimes(path, created, accessed)) return L"";
  return LocalDate(accessed);
}

bool CheckFileNameChars(const std::wstring& text, std::wstring& found) {
  // The table order is the order of the appended lines, and a character is reported once however
  // often it occurs: "a_b:c_" adds the colon line, then the underscore line. Underscore is legal
  // in Windows file names but is refused here as well.
  static const struct {
    wchar_t c;
    const wchar_t* line;
  } kForbidden[] = {
      {L'\\', L"\n\\"}, {L'/', L"\n/"}, {L':', L"\n:"},  {L'*', L"\n*"},
      {L'?', L"\n?"},   {L'"', L"\n\"(double quotation mark)"},        {L'<', L"\n<"},
      {L'>', L"\n>"},   {L'|', L"\n|"}, {L'_', L"\n_(underscore)"},
  };
  bool ok = true;
  for (const auto& f : kForbidden) {
    if (text.find(f.c) != std::wstring::npos) {
      found += f.line;
      ok = false;
    }
  }
  return ok;
}

bool ToCp949String(const std::wstring& text, std::string& narrow) {
  narrow = plat::ToCp949(text);
  return true;
}

std::wstring FormatDateDash() { return plat::FormatLocalTime(L"%Y-%m-%d", plat::Now()); }

std::wstring FormatDateCompact() { return plat::FormatLocalTime(L"%Y%m%d", plat::Now()); }

// Below an hour a zero minute part is left out, so 59 gives "59초" and 125 gives "2분 5초". From 3600
// on all three parts appear even when zero: 3600 gives "1시간 0분 0초".
std::wstring FormatElapsed(long long seconds) {
  if (seconds < 3600) {
    const long long minutes = seconds / 60, rest = seconds % 60;
    if (minutes <= 0) return plat::Format(L"%d초", rest);
    return plat::Format(L"%d분 %d초", minutes, rest);
  }
  return plat::Format(L"%d시간 %d분 %d초", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

namespace {
// _wcstoi64: leading blanks and a sign, digits up to the first non-digit, saturated
// at the 64-bit limits (overflow reported through the flag).
long long ParseInt64Saturated(const std::wstring& t, bool& overflow) {
  overflow = false;
  std::size_t i = 0;
  while (i < t.size() && (t[i] == L' ' || (t[i] >= L'\t' && t[i] <= L'\r'))) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) neg = t[i++] == L'-';
  unsigned long long mag = 0;
  // The negative range reaches one further than the positive one, so the largest allowed magnitude
  // depends on the sign.
  const unsigned long long limit =
      neg ? static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1ull
          : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  for (; i < t.size() && t[i] >= L'0' && t[i] <= L'9'; ++i) {
    const unsigned digit = static_cast<unsigned>(t[i] - L'0');
    // Asks whether mag * 10 + digit would pass the limit without computing it, as that product
    // could itself wrap. With the positive limit 9223372036854775807 and mag 922337203685477580, a
    // digit 7 still fits and an 8 overflows. Once set, the flag makes the remaining digits be
    // skipped.
    if (overflow || mag > (limit - digit) / 10) {
      overflow = true;
      continue;
    }
    mag = mag * 10 + digit;
  }
  if (overflow) return neg ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  // The magnitude of the minimum has no positive signed counterpart, so it is returned directly
  // instead of being cast and negated.
  if (neg) return mag == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(mag);
  return static_cast<long long>(mag);
}
}  // namespace

std::wstring FormatThousands(const std::wstring& text) {
  // Text that already holds a comma counts as formatted and is returned unchecked.
  if (text.find(L',') != std::wstring::npos) return text;
  bool overflow = false;
  const long long value = ParseInt64Saturated(text, overflow);
  if (overflow || value < 0) return L"";
  // Needed before the loop below, which would collect no group for 0 and leave back() without an
  // element. Text without digits also parses as 0 and gives "0".
  if (value == 0) return L"0";
  std::vector<int> groups;
  // Groups are collected lowest first: 1234005 gives 5, 234, 1. The output starts from the last
  // one unpadded and pads the others to three digits, giving "1,234,005".
  for (long long v = value; v > 0; v /= 1000) groups.push_back(static_cast<int>(v % 1000));
  std::wstring out = plat::Format(L"%d", groups.back());
  for (std::size_t i = groups.size() - 1; i-- > 0;) out += plat::Format(L",%03d", groups[i]);
  return out;
}

std::wstring FileErrorText(int code) {
  switch (code) {
    case 0: return L"성공";
    case 1: return L"잘못된 함수";
    case 2: return L"파일 찾기 오류";
    case 3: return L"경로 찾기 오류";
    case 5: return L"액세스 거부";
    case 15: return L"드라이브 찾기 오류";
    case 32: return L"공유 오류";
    // A code without a text of its own is shown as its number, so it is not lost.
    default: return plat::Format(L"%d", code);
  }
}

std::wstring SystemErrorText(std::uint32_t code) { return plat::SystemMessageTextKo(code); }

bool GetCellAt(const std::wstring& row, std::size_t index, std::wstring& cell) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t tab = row.find(L'\t', start);
    // The cell keeps the caller's text when the row is too short.
    if (tab == std::wstring::npos) return false;
    start = tab + 1;
  }
  // For a row that ends in a TAB, start equals the row's length, which assign accepts, and the
  // last cell is empty. In "a", TAB, TAB, "c", index 1 gives an empty cell, index 2 gives "c" and
  // index 3 fails.
  const std::size_t end = row.find(L'\t', start);
  cell.assign(row, start, end == std::wstring::npos ? std::wstring::npos : end - start);
  return true;
}

std::wstring CellOrEmpty(const std::wstring& row, std::size_t index) {
  std::wstring cell;
  if (!GetCellAt(row, index, cell)) cell.clear();
  return cell;
}

// The parameters are not in cell order: cell7 follows cell9. All are of one type, so the compiler
// does not notice swapped arguments.
bool ParseListColumns(const std::wstring& row, std::wstring& cell0, std::wstring& cell1, std::wstring& cell2,
                      std::wstring& cell8, std::wstring& cell9, std::wstring& cell7, std::wstring& cell11,
                      std::wstring& cell12, std::wstring& cell14, std::wstring& cell18, std::wstring& cell19) {
  cell0 = CellOrEmpty(row, 0);
  cell1 = CellOrEmpty(row, 1);
  cell2 = CellOrEmpty(row, 2);
  cell8 = CellOrEmpty(row, 8);
  cell9 = CellOrEmpty(row, 9);
  cell7 = CellOrEmpty(row, 7);
  cell11 = CellOrEmpty(row, 11);
  cell12 = CellOrEmpty(row, 12);
  cell14 = CellOrEmpty(row, 14);
  cell18 = CellOrEmpty(row, 18);
  cell19 = CellOrEmpty(row, 19);
  // The word is accepted besides "0", so a row whose cell was already converted keeps it. Any
  // other value, a missing cell included, becomes "-".
  if (cell14 == L"0" || cell14 == L"상용")
    cell14 = L"상용";
  else
    cell14 = L"-";
  return true;
}
