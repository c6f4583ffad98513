/*
 * Holds the findings of a run as TAB-joined lines and turns them into the result file and back.
 * Each ResultList operation takes the one lock, so the private helpers run with it already held.
 * Appended rows are entered in hash indexes that answer the duplicate tests; whatever moves or
 * removes rows marks those indexes stale, and the next test rebuilds them from the rows. Saving
 * joins header, user information and rows into one buffer, enciphers it and then replaces the
 * file, while loading checks the section markers before it touches the list.
 */
#include "agent/inventory/ResultList.h"

#include <algorithm>
#include <numeric>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/RunConfig.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace {

// Cell of each sort key of CompareResultRows.
int CellOfSortKey(int key) {
  // Cells count from 0, the row number, so key 2 reads the fifteenth text of the line. The values
  // follow the cell order of the result file and have to change with it.
  switch (key) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 14;
    case 3: return 8;
    case 4: return 9;
    case 5: return 7;
    case 6: return 11;
    case 7: return 19;
    case 8: return 12;
    case 9: return 18;
    default: return 0;
  }
}

// Decimal value of a cell for sorting; false (after the log line) when out of range.
bool CellNumber(const std::wstring& row, std::size_t cell, int& value) {
  value = 0;
  return StrToInt32(CellOrEmpty(row, cell), value);
}

// Cells end at a TAB, so a text holding one cannot equal any cell. The duplicate tests use this to
// answer false before they hash or take the lock.
bool HasTab(const std::wstring& text) { return text.find(L'\t') != std::wstring::npos; }

// Bounds [begin, end) of cell `index` of row; false when the row has no such cell.
bool CellBounds(const std::wstring& row, std::size_t index, std::size_t& begin, std::size_t& end) {
  // In "5\t\tOS" cell 1 is [2, 2), present but empty, cell 2 is [3, 5), and asking for cell 3
  // returns false.
  begin = 0;
  for (std::size_t i = 0; i < index; ++i) {
    const std::size_t tab = row.find(L'\t', begin);
    if (tab == std::wstring::npos) return false;
    begin = tab + 1;
  }
  end = row.find(L'\t', begin);
  if (end == std::wstring::npos) end = row.size();
  return true;
}

// Hash of four texts folded to lower case (A-Z), a separator between them.
class KeyHasher {
 public:
  void Text(const wchar_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) Mix(static_cast<std::uint32_t>(plat::FoldLowerAZ(p[i])));
  }
  // Without it the texts "ab", "c" and "a", "bc" would mix the same characters and share a hash,
  // and each such pair would cost a needless row comparison.
  void Separator() { Mix(0x110000u); }  // no character has this value
  std::uint64_t Value() const {
    // Brings the high bits down into the low ones. The index keeps the low 32 bits and picks the
    // slot from the lowest of those, so poorly mixed low bits would make long probe runs.
    std::uint64_t z = h_ + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  void Mix(std::uint32_t c) {
    h_ ^= c;
    h_ *= 0x100000001B3ull;
  }
  std::uint64_t h_ = 0xCBF29CE484222325ull;
};

// Hash of the cells of a row (a missing cell counts as empty).
std::uint64_t HashRowCells(const std::wstring& row, const std::array<std::size_t, 4>& cells) {
  // Cell starts up to the highest cell needed, found in one pass.
  const std::size_t last = *std::max_element(cells.begin(), cells.end());
  // Room for the starts of cells 0 to 31. A key cell of 32 or more would be hashed as missing, so
  // key cells have to stay below that; the highest one ResultList uses is 10.
  std::size_t starts[32];
  std::size_t count = 1;
  starts[0] = 0;
  for (std::size_t pos = 0; count <= last && count < 32;) {
    const std::size_t tab = row.find(L'\t', pos);
    if (tab == std::wstring::npos) break;
    starts[count++] = tab + 1;
    pos = tab + 1;
  }
  KeyHasher h;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i) h.Separator();
    const std::size_t c = cells[i];
    // A missing cell mixes no characters but keeps its separator, which gives the same hash as an
    // empty text in HashTexts. CellEqualsNoCase also lets a missing cell match an empty text; if
    // the three disagreed, a stored row would not be found.
    if (c >= count) continue;
    std::size_t end = row.find(L'\t', starts[c]);
    if (end == std::wstring::npos) end = row.size();
    h.Text(row.data() + starts[c], end - starts[c]);
  }
  return h.Value();
}

// Has to use the folding, order and separators of HashRowCells, because Contains looks for this
// value among hashes that were made from rows.
std::uint64_t HashTexts(const std::wstring* const texts[4]) {
  KeyHasher h;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i) h.Separator();
    h.Text(texts[i]->data(), texts[i]->size());
  }
  return h.Value();
}

bool CellEqualsNoCase(const std::wstring& row, std::size_t cell, const std::wstring& text) {
  std::size_t begin = 0, end = 0;
  if (!CellBounds(row, cell, begin, end)) return text.empty();
  if (end - begin != text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (plat::FoldLowerAZ(row[begin + i]) != plat::FoldLowerAZ(text[i])) return false;
  return true;
}

// Stable order of rows by a precomputed number per row.
void SortByNumbers(std::vector<std::wstring>& rows, const std::vector<int>& numbers) {
  // numbers[i] belongs to rows[i] as they stood on entry, so the sort works on positions: numbers
  // {2, 1, 1} give the order {1, 2, 0}, and the two equal rows keep their sequence. numbers itself
  // is not reordered and no longer matches the rows afterwards.
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return numbers[a] < numbers[b]; });
  std::vector<std::wstring> sorted;
  sorted.reserve(rows.size());
  for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
  rows.swap(sorted);
}

// LoadResultFile relies on this order: start and end markers alternate, and each has to stand
// further down in the file than the one before it.
const wchar_t* const kKvdMarkers[] = {L"#HEADER_START",   L"#HEADER_END", L"#USERINFO_START",
                                      L"#USERINFO_END",   L"#SWLIST_START", L"#SWLIST_END"};

std::wstring RemoveCr(const std::wstring& line) {
  std::wstring out;
  out.reserve(line.size());
  for (wchar_t c : line)
    if (c != L'\r') out.push_back(c);
  return out;
}

}  // namespace

int CompareResultRows(const ResultSortContext& context, const ResultRow& rowA, const ResultRow& rowB) {
  const int key = context.key;
  const std::size_t cell = static_cast<std::size_t>(CellOfSortKey(key));
  int result = 0;
  // Text order would put 10 before 9, hence the conversion. When either cell does not convert, the
  // rows count as equal in both directions.
  if (key == 0 || key == 1) {
    int a = 0, b = 0;
    if (!CellNumber(rowA, cell, a) || !CellNumber(rowB, cell, b)) return 0;
    result = a < b ? -1 : (a > b ? 1 : 0);
  } else {
    result = plat::CompareNoCaseAZ(CellOrEmpty(rowA, cell), CellOrEmpty(rowB, cell));
  }
  return context.ascending ? result : -result;
}

int CompareRowNumbers(const ResultRow& rowA, const ResultRow& rowB) {
  int a = 0, b = 0;
  if (!CellNumber(rowA, 0, a) || !CellNumber(rowB, 0, b)) return 0;
  return a < b ? -1 : (a > b ? 1 : 0);
}

void ResultList::SetRunConfig(RunConfig* runConfig) {
  std::lock_guard<std::mutex> lock(lock_);
  // The pointer is kept but not owned. The record is read when a save builds the user information,
  // so it has to live until then or be replaced here first.
  runConfig_ = runConfig;
}

// ---- RowKeyIndex ----

void RowKeyIndex::Clear() {
  slots_.clear();
  used_ = 0;
  // An empty table that is not stale is exact for an empty list, so rows added from here on are
  // entered one by one.
  stale_ = false;
}

void RowKeyIndex::Insert(std::uint32_t hash, std::uint32_t position) {
  // The mask works as a modulo only because the table size is a power of two, 64 doubled at each
  // growth. Probing stops at a free slot, which Add provides by growing first. Rows with equal
  // keys each take a slot of their own.
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = static_cast<std::size_t>(hash) & mask;
  while (slots_[i].position != kEmpty) i = (i + 1) & mask;
  slots_[i] = Slot{hash, position};
  ++used_;
}

void RowKeyIndex::Add(const std::vector<std::wstring>& rows, std::size_t position) {
  // The rebuild will read this row together with the others, so entering it now would be wasted
  // work.
  if (stale_) return;
  // Kept at most 3/4 full; growing re-enters the stored hashes without reading rows.
  if ((used_ + 1) * 4 > slots_.size() * 3) {
    // With 64 slots the 48th row still fits (48 * 4 = 192 is not above 64 * 3 = 192) and the 49th
    // doubles the table to 128. A table without slots gets its first 64 here. Entries cannot be
    // copied slot for slot, since their place depends on the mask.
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
    used_ = 0;
    for (const Slot& s : old)
      if (s.position != kEmpty) Insert(s.hash, s.position);
  }
  Insert(static_cast<std::uint32_t>(HashRowCells(rows[position], cells_)), static_cast<std::uint32_t>(position));
}

void RowKeyIndex::Rebuild(const std::vector<std::wstring>& rows) {
  // Clear also takes away the stale mark; with it still set, each Add below would return at once
  // and leave the table empty.
  Clear();
  for (std::size_t i = 0; i < rows.size(); ++i) Add(rows, i);
}

bool RowKeyIndex::Contains(const std::vector<std::wstring>& rows, const std::wstring* const texts[4]) {
  if (stale_) Rebuild(rows);
  // Protects the mask below: with no slots, size minus 1 would wrap around and the loop would read
  // a slot that does not exist.
  if (slots_.empty()) return false;
  const std::uint32_t hash = static_cast<std::uint32_t>(HashTexts(texts));
  const std::size_t mask = slots_.size() - 1;
  // Entries are never taken out singly, so an empty slot proves that the key is not further along.
  // The 3/4 limit ensures that there is such a slot and the loop ends.
  for (std::size_t i = static_cast<std::size_t>(hash) & mask; slots_[i].position != kEmpty; i = (i + 1) & mask) {
    if (slots_[i].hash != hash) continue;
    const std::wstring& row = rows[slots_[i].position];
    bool same = true;
    for (std::size_t k = 0; k < 4 && same; ++k) same = CellEqualsNoCase(row, cells_[k], *texts[k]);
    if (same) return true;
  }
  return false;
}

// ---- ResultList ----

void ResultList::IndexLastRow() {
  // The row must already stand at the end of rows_, because the index reads its cells from there.
  // An index that is stale ignores the call.
  rowKeys_.Add(rows_, rows_.size() - 1);
  productKeys_.Add(rows_, rows_.size() - 1);
}

void ResultList::MarkIndexStale() {
  rowKeys_.MarkStale();
  productKeys_.MarkStale();
}

void ResultList::Add(const ResultRow& row) {
  std::lock_guard<std::mutex> lock(lock_);
  rows_.push_back(row);
  IndexLastRow();
}

void ResultList::AddNumbered(const std::wstring& cells) {
  std::lock_guard<std::mutex> lock(lock_);
  std::wstring row = std::to_wstring(rows_.size() + 1);
  row.reserve(row.size() + 1 + cells.size());
  row += L'\t';
  row += cells;
  rows_.push_back(std::move(row));
  IndexLastRow();
}

void ResultList::Clear() {
  std::lock_guard<std::mutex> lock(lock_);
  rows_.clear();
  rowKeys_.Clear();
  productKeys_.Clear();
  // Back to the lazy state set at construction, so that the rows of the next run cost nothing in
  // this index until ContainsRowByKey asks for it.
  productKeys_.MarkStale();
  // A new run's rows describe this PC again.
  fromFile_ = false;
  loadedHeader_.clear();
  loadedUserInfo_.clear();
}

void ResultList::CopyTo(ResultRowArray& rows) const {
  std::lock_guard<std::mutex> lock(lock_);
  // Hands out a copy, so the caller can read or sort it without holding the lock.
  rows = rows_;
}

int ResultList::GetCount() const {
  std::lock_guard<std::mutex> lock(lock_);
  return static_cast<int>(rows_.size());
}

bool ResultList::ContainsRow(const std::wstring& gubun, const std::wstring& dbId, const std::wstring& dispProduct,
                             const std::wstring& price) const {
  if (HasTab(gubun) || HasTab(dbId) || HasTab(dispProduct) || HasTab(price)) return false;
  const std::wstring* const texts[4] = {&gubun, &dbId, &dispProduct, &price};
  std::lock_guard<std::mutex> lock(lock_);
  // Const to the caller, yet a stale index is rebuilt inside this call. The lock covers that
  // write, and it is the reason why both indexes are mutable.
  return rowKeys_.Contains(rows_, texts);
}

bool ResultList::ContainsRowByKey(const std::wstring& company, const std::wstring& product,
                                  const std::wstring& version, const std::wstring& originalFile) const {
  if (HasTab(company) || HasTab(product) || HasTab(version) || HasTab(originalFile)) return false;
  const std::wstring* const texts[4] = {&company, &product, &version, &originalFile};
  std::lock_guard<std::mutex> lock(lock_);
  return productKeys_.Contains(rows_, texts);
}

void ResultList::RemoveRow(int dbId, int number) {
  std::lock_guard<std::mutex> lock(lock_);
  const std::wstring id = plat::Format(L"%d", dbId);
  const std::wstring num = plat::Format(L"%d", number);
  const auto before = rows_.size();
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                             [&](const ResultRow& row) {
                               // Both cells are compared as text, so row 7 is found as "7" but not
                               // as "07". A row too short to have cell 2 is kept.
                               std::wstring cell0, cell2;
                               if (!GetCellAt(row, 0, cell0) || !GetCellAt(row, 2, cell2)) return false;
                               return cell2 == id && cell0 == num;
                             }),
              rows_.end());
  // Erasing shifts the later rows down, so stored positions would point at the wrong ones. The
  // remaining rows keep their numbers, which leaves gaps until Rearrange.
  if (rows_.size() != before) MarkIndexStale();
}

void ResultList::Rearrange() {
  std::lock_guard<std::mutex> lock(lock_);
  // 1. By GUBUN as a number; rows whose GUBUN does not convert sort as 0 and are
  //    dropped below.
  std::vector<int> numbers(rows_.size(), 0);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    int value = 0;
    numbers[i] = CellNumber(rows_[i], 1, value) ? value : 0;
  }
  // Rows with GUBUN 3, 0, 5 (the OS row) and 2 are sorted to 0, 2, 3, 5; the split below then
  // yields 0, OS, 2, 3, numbered 1 to 4. Rows of equal GUBUN keep their sequence.
  SortByNumbers(rows_, numbers);

  // 2. Split into group 0, the operating-system row and the rest.
  std::vector<std::wstring> group0, others;
  std::wstring osTail;
  bool haveOs = false;
  for (const auto& row : rows_) {
    std::wstring gubun, etc;
    if (!GetCellAt(row, 1, gubun)) {
      WriteLog(kLogError, L"[Save KVD] Failed to get gubun from record in result re-arrange.");
      continue;
    }
    if (!GetCellAt(row, 18, etc)) {
      WriteLog(kLogError, L"[Save KVD] Failed to get etc from record in result re-arrange.");
      continue;
    }
    // The tail keeps its leading TAB: "7\t0\t..." becomes "\t0\t...", so "%d%s" can set the new
    // number straight in front of it. A row that got this far has a cell 1 and therefore a TAB.
    std::wstring tail = row.substr(row.find(L'\t'));
    int value = 0;
    if (!StrToInt32(gubun, value)) {
      WriteLog(kLogError, L"[Save KVD] Failed to convert gubun from string to int in result re-arrange.");
      continue;
    }
    // Tested before the value, so that an OS row with GUBUN 0 still goes to its own place and not
    // into group 0.
    if (plat::EqualsNoCaseAZ(etc, L"OS")) {
      osTail = std::move(tail);
      haveOs = true;
    } else if (value == 0) {
      group0.push_back(std::move(tail));
    } else {
      others.push_back(std::move(tail));
    }
  }

  // 3. Renumber from 1.
  rows_.clear();
  int n = 1;
  for (const auto& tail : group0) rows_.push_back(plat::Format(L"%d%s", n++, tail));
  if (haveOs) rows_.push_back(plat::Format(L"%d%s", n++, osTail));
  for (const auto& tail : others) rows_.push_back(plat::Format(L"%d%s", n++, tail));
  MarkIndexStale();
}

std::wstring ResultList::BuildHeaderSection() const {
  std::wstring text = L"#HEADER_START\r\n";
  if (fromFile_) {
    // Loading stripped the carriage returns, so the line ends are put back here. The lines are
    // otherwise written as they were read, which keeps the file describing the PC it came from.
    for (const auto& line : loadedHeader_) text += line + L"\r\n";
  } else {
    text += GetProductVersion(g_strModulePath);
    text += L'\t';
    text += plat::FormatLocalTime(L"%Y%m%d_%H%M%S", plat::Now());
    text += L"\t2\r\n";
  }
  text += L"#HEADER_END\r\n";
  return text;
}

std::wstring ResultList::BuildUserInfoSection() const {
  std::wstring text = L"#USERINFO_START\r\n";
  if (fromFile_) {
    for (const auto& line : loadedUserInfo_) text += line + L"\r\n";
  } else {
    static const RunConfig kEmpty;
    // Without a run record the line is still written, filled from an empty record, so the section
    // keeps its shape.
    const RunConfig& rc = runConfig_ ? *runConfig_ : kEmpty;
    // Joined by <BR> and not by line breaks, because the reader splits the file into lines and the
    // address has to stay within one cell.
    const std::wstring address = L"내부 IP : " + rc.m_strInternalIp + L"<BR>" + L"외부 IP : " + rc.GetExternalIp() +
                                 L"<BR>" + rc.m_strAdapterText;
    text += plat::Format(L"%s\t%s\t%s\t-\t%s\t%d\t%s\t%s\r\n", rc.m_strCompany, rc.m_strComputerName,
                         rc.m_strUserName, rc.m_strOs, rc.m_nPcKind, address, rc.m_strCpu);
  }
  text += L"#USERINFO_END\r\n";
  return text;
}

std::uint32_t ResultList::LastSaveError() const {
  std::lock_guard<std::mutex> lock(lock_);
  return lastSaveError_;
}

bool ResultList::SaveResultFile(const std::wstring& path) {
  std::lock_guard<std::mutex> lock(lock_);
  // Set ahead of the three conversions, so that each of their early returns already reports the
  // right code. Open and Commit overwrite it later and leave 0 on success.
  lastSaveError_ = plat::kErrorNoUnicodeTranslation;
  ByteArray bytes;
  if (!AppendCp949(bytes, BuildHeaderSection())) {
    WriteLog(kLogError, L"[Save KVD] Failed to add kvd header.");
    return false;
  }
  if (!AppendCp949(bytes, BuildUserInfoSection())) {
    WriteLog(kLogError, L"[Save KVD] Failed to add kvd user info.");
    return false;
  }
  // The list keeps the number order it is written in.
  std::vector<int> numbers(rows_.size(), 0);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    int value = 0;
    numbers[i] = CellNumber(rows_[i], 0, value) ? value : 0;
  }
  SortByNumbers(rows_, numbers);
  MarkIndexStale();  // positions changed
  std::wstring list = L"#SWLIST_START\r\n";
  for (const auto& row : rows_) {
    const std::size_t tab = row.find(L'\t');
    if (row.empty() || tab == std::wstring::npos) continue;
    // The number stays out of the file and is given anew on loading: "4\tA" and "9\tB" are written
    // as "A" and "B" and come back as rows 1 and 2. Only the order of the lines carries it, hence
    // the sort above.
    list.append(row, tab + 1, std::wstring::npos);
    list += L"\r\n";
  }
  list += L"#SWLIST_END\r\n";
  if (!AppendCp949(bytes, list)) {
    WriteLog(kLogError, L"[Save KVD] Failed to add kvd sw list.");
    return false;
  }
  // Runs once over the finished buffer, so any further section has to be appended before this
  // call.
  EncipherBytes(bytes);

  // Written beside the target and moved over it, so that a failed write leaves the
  // previous file whole. A read-only target, or one that another holder keeps open
  // for writing, is not replaced.
  plat::AtomicFileWriter file;
  if ((lastSaveError_ = file.Open(path)) != 0) {
    WriteLog(kLogError, L"[Save KVD] Failed to open kvd file to save.");
    return false;
  }
  file.Write(bytes.data(), bytes.size());
  if ((lastSaveError_ = file.Commit()) != 0) {
    WriteLog(kLogError, L"[Save KVD] Failed to write kvd file(%lu).", static_cast<unsigned long>(lastSaveError_));
    return false;
  }
  return true;
}

bool ResultList::LoadResultFile(const std::wstring& path, std::wstring& errorText) {
  std::lock_guard<std::mutex> lock(lock_);
  plat::File file;
  if (!file.Open(path, plat::kFileRead | plat::kShareDenyNone)) {
    errorText = SystemErrorText(file.LastError());
    WriteLog(kLogError, L"[Save KVD] Failed to open kvd file(%s: %s).", errorText, path);
    return false;
  }
  StringArray lines;
  if (!DecipherOpenFileToLines(lines, file)) {
    // The reader refuses a file without a byte, or one whose length cannot be read.
    const std::int64_t length = file.Length();
    errorText = length == 0 ? std::wstring(L"KVD 파일이 잘못되었습니다.(빈 파일)") : SystemErrorText(file.LastError());
    WriteLog(kLogError, L"[Save KVD] Failed to decrypt kvd file.");
    return false;
  }
  file.Close();

  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t pos[6] = {kNone, kNone, kNone, kNone, kNone, kNone};
  // A line counts only when the whole of it equals a marker, and a marker that occurs twice counts
  // at its last place.
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (std::size_t m = 0; m < 6; ++m)
      if (lines[i] == kKvdMarkers[m]) pos[m] = i;
  if (lines.empty() || std::find(std::begin(pos), std::end(pos), kNone) != std::end(pos)) {
    errorText = L"KVD 파일이 잘못되었습니다.(태그 오류)";
    WriteLog(kLogError, L"[Save KVD] Invalid kvd file(not-found).");
    return false;
  }
  // Strictly rising positions make the ranges read below valid, also for an empty section: a start
  // at 4 and an end at 5 give no lines.
  for (std::size_t m = 1; m < 6; ++m) {
    if (pos[m - 1] >= pos[m]) {
      errorText = L"KVD 파일이 잘못되었습니다.(태그 순서 오류.)";
      WriteLog(kLogError, L"[Save KVD] Invalid kvd file(invalid-order).");
      return false;
    }
  }

  ResultRowArray rows;
  rows.reserve(pos[5] - pos[4]);
  int n = 1;
  for (std::size_t i = pos[4] + 1; i < pos[5]; ++i) rows.push_back(plat::Format(L"%d\t%s", n++, RemoveCr(lines[i])));
  std::vector<std::wstring> header, userInfo;
  for (std::size_t i = pos[0] + 1; i < pos[1]; ++i) header.push_back(RemoveCr(lines[i]));
  for (std::size_t i = pos[2] + 1; i < pos[3]; ++i) userInfo.push_back(RemoveCr(lines[i]));

  rows_.swap(rows);
  loadedHeader_.swap(header);
  loadedUserInfo_.swap(userInfo);
  fromFile_ = true;
  MarkIndexStale();
  return true;
}
