/*
 * Folds the software list of one PC at a time into a collecting document, either an aggregate or a
 * result file. A Folder indexes the target's programs by kind, company and product once, then for
 * each PC adds a user row, folds package members into package rows, and matches what is left
 * against the index. A match raises the program's counts and a miss appends a program row; either
 * way a history row ties the PC to the program. Raised counts stay in the Folder until its
 * destructor writes them, so the target's count cells are out of date while it lives.
 */
#include "collector/data/Aggregation.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "collector/data/CollectorUtil.h"
#include "collector/data/FileKVD.h"
#include "collector/data/FilePackage.h"
#include "collector/data/FileRST.h"
#include "collector/data/FileTLS.h"
#include "platform/prompt.h"
#include "platform/text.h"

namespace {

// Writes a count of 0 or more into a cell, as std::to_wstring would give it.
void WriteCount(std::wstring& cell, long long v) {
  wchar_t digits[24];
  std::size_t n = 0;
  auto rest = static_cast<unsigned long long>(v);
  do {
    // Digits fill the buffer from its end: 305 puts 5 at index 23, 0 at 22 and 3 at 21, so the
    // text starts at 24 - 3 = 21. A value of 0 still writes one digit.
    digits[sizeof digits / sizeof *digits - 1 - n++] = static_cast<wchar_t>(L'0' + rest % 10);
    rest /= 10;
  } while (rest);
  cell.assign(digits + (sizeof digits / sizeof *digits - n), n);
}

// The kind of a package's program row.
const std::wstring kPackageKind = L"0";

// The per-PC "#SWLIST" columns the aggregations read, found once per table.
struct KvdColumns {
  explicit KvdColumns(const CTable& t)
      : gubun(t.FindColumn(L"GUBUN")),
        dbId(t.FindColumn(L"DB_ID")),
        company(t.FindColumn(L"COMPANY")),
        product(t.FindColumn(L"PRODUCT")),
        version(t.FindColumn(L"VERSION")),
        originalFile(t.FindColumn(L"ORIGINAL_FILE")),
        exeFile(t.FindColumn(L"EXE_FILE")),
        dispCompany(t.FindColumn(L"DISP_COMPANY")),
        dispProduct(t.FindColumn(L"DISP_PRODUCT")),
        price(t.FindColumn(L"PRICE")),
        path(t.FindColumn(L"PATH")),
        createDate(t.FindColumn(L"CREATE_DATE")),
        serialNo(t.FindColumn(L"SERIAL_NO")),
        swType(t.FindColumn(L"SW_TYPE")),
        grpId(t.FindColumn(L"GRP_ID")),
        grpName(t.FindColumn(L"GRP_NAME")),
        grpSeq(t.FindColumn(L"GRP_SEQ")),
        etc(t.FindColumn(L"ETC")),
        installDate(t.FindColumn(L"INSTALL_DATE")) {}
  int gubun, dbId, company, product, version, originalFile, exeFile, dispCompany, dispProduct, price, path,
      createDate, serialNo, swType, grpId, grpName, grpSeq, etc, installDate;
};

void AppendKeyPart(std::wstring& key, const std::wstring& part) {
  // Each part is preceded by its length, so that no two different triples give one key.
  key.push_back(static_cast<wchar_t>(part.size()));
  for (wchar_t c : part) key.push_back(plat::FoldLowerAZ(c));
}

}  // namespace

// Gives the largest ID plus one, so gaps are not reused: IDs 0, 5 and 2 give 6. An empty table
// starts at 0; -1 means no table or no number left.
int GetNextId(const CTable* table) {
  if (!table) return -1;
  int n = table->GetRowCount();
  if (n < 1) return 0;
  int largest = -1;
  for (int r = 0; r < n; ++r) largest = std::max(largest, ReadCountCell(table->GetCell(r, L"ID")));
  return largest == INT_MAX ? -1 : largest + 1;
}

// A CTableMulti takes the references as they are; another table gets copies of the strings through
// AddJoinedRow.
int AddRefsRow(CTable& table, const CellRef* cells, std::size_t n) {
  if (auto* multi = dynamic_cast<CTableMulti*>(&table)) return multi->AddRowRefs(cells, n);
  StringArray strings;
  for (std::size_t i = 0; i < n; ++i) strings.push_back(cells[i].str());
  return AddJoinedRow(table, std::move(strings));
}

// Stores the cells as if they had been joined with TABs and split again. A cell that itself holds
// a TAB would shift the cells after it, so such a row really takes that path; the others skip the
// joining. {"a", "", "b", ""} is stored as a, -, b: one empty cell at the end is dropped and the
// remaining empty ones become "-".
int AddJoinedRow(CTable& table, StringArray&& cells) {
  for (const auto& c : cells) {
    if (c.find(L'\t') != std::wstring::npos) {
      std::wstring line;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) line.push_back(L'\t');
        line += cells[i];
      }
      return table.AddRowText(line, L"\t");
    }
  }
  // The piece after the last TAB is kept only when it is not empty.
  if (!cells.empty() && cells.back().empty()) cells.pop_back();
  for (auto& c : cells)
    if (c.empty()) c = L"-";
  return table.AddRowCells(std::move(cells));
}

// Builds the case-folded key as one string, with room reserved for the three length characters.
// Kind "1", company "AB" and product "c" give 1, '1', 2, 'a', 'b', 1, 'c'.
std::wstring ProgramKey(const std::wstring& gubun, const std::wstring& company, const std::wstring& product) {
  std::wstring key;
  key.reserve(gubun.size() + company.size() + product.size() + 3);
  AppendKeyPart(key, gubun);
  AppendKeyPart(key, company);
  AppendKeyPart(key, product);
  return key;
}

namespace aggregate {

namespace {

// Seven bits a byte, the high bit marking that more follow: no encoding is the start
// of another, so different parts never give one key. At most five bytes.
char* PutNumber(char* out, std::uint32_t v) {
  // 300 is written as two bytes: its low seven bits 0x2C with the high bit set give 0xAC, then 300
  // >> 7 gives 0x02.
  while (v >= 0x80) {
    *out++ = static_cast<char>((v & 0x7F) | 0x80);
    v >>= 7;
  }
  *out++ = static_cast<char>(v);
  return out;
}

// The most bytes PutFoldedPart writes for a part.
std::size_t FoldedPartBound(const CellRef& part) { return 5 + part.size() * 5; }

// Writes the length, then the folded characters, and returns the new end. The caller must have
// reserved FoldedPartBound bytes, as nothing is checked here. Both branches encode a character by
// its value, so a cell held in single bytes and a wide one with the same text give the same key.
char* PutFoldedPart(char* out, const CellRef& part) {
  const std::size_t n = part.size();
  out = PutNumber(out, static_cast<std::uint32_t>(n));
  if (part.width() == 1) {
    const auto* p = static_cast<const unsigned char*>(part.data());
    std::size_t i = 0;
    // Eight ASCII bytes at a time: A-Z (0x41-0x5A) get 0x20 added, nothing else changes.
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, p + i, 8);
      // A byte of 0x80 or more needs PutNumber, so this word and all that follows go to the byte
      // loop below, which carries on from i.
      if (w & kHigh) break;
      // With every byte below 0x80 no sum carries into its neighbour. Adding 0x3F sets the high
      // bit from 0x41 up, adding 0x25 sets it from 0x5B up, so only A-Z keep it. For 'M' (0x4D)
      // the sums are 0x8C and 0x72; the mark 0x80 shifted right by two is 0x20, giving 'm' (0x6D).
      const std::uint64_t upper = (w + 0x3F3F3F3F3F3F3F3FULL) & ~(w + 0x2525252525252525ULL) & kHigh;
      w |= upper >> 2;
      std::memcpy(out, &w, 8);
      out += 8;
    }
    for (; i < n; ++i) {
      const unsigned char c = p[i];
      if (c < 0x80) *out++ = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
      else out = PutNumber(out, c);
    }
    return out;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<std::uint32_t>(plat::FoldLowerAZ(part[i]));
    if (c < 0x80) *out++ = static_cast<char>(c);
    else out = PutNumber(out, c);
  }
  return out;
}

std::uint64_t HashBytes(const char* s, std::size_t size) {
  // Eight bytes at a time, each step multiplied and folded.
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  // The size seeds the hash because the tail is padded with zeros: without it a key and the same
  // key with a zero byte appended could hash alike.
  std::uint64_t h = size * kMul;
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  std::uint64_t tail = 0;
  if (i < size) std::memcpy(&tail, s + i, size - i);
  h = (h ^ tail) * kMul;
  // A multiplication carries bits only upwards, while the table picks its slot from the low bits,
  // so the high half is folded down before and after the last one.
  h ^= h >> 32;
  h *= kMul;
  return h ^ (h >> 29);
}

}  // namespace

// Returns the slot holding the key, or the empty slot where it belongs. It leaves the encoded key,
// its length and its hash in key_, keyLength_ and hash_, which Add reads straight afterwards. The
// reference lasts until the next Grow.
ProgramIndex::Slot& ProgramIndex::Locate(const CellRef& gubun, const CellRef& company, const CellRef& product) {
  const std::size_t bound = FoldedPartBound(gubun) + FoldedPartBound(company) + FoldedPartBound(product);
  // The encoder writes through a bare pointer, so the buffer must hold the worst case beforehand.
  // It at least doubles when it grows, and is never shrunk here.
  if (key_.size() < bound) key_.resize(std::max(bound, key_.size() * 2));
  char* end = PutFoldedPart(PutFoldedPart(PutFoldedPart(key_.data(), gubun), company), product);
  keyLength_ = static_cast<std::size_t>(end - key_.data());
  hash_ = HashBytes(key_.data(), keyLength_);
  if (slots_.empty()) Grow();
  const std::size_t mask = slots_.size() - 1;
  // The probe has no other end than a match or an empty slot; it stops because Add keeps at least
  // half of the slots empty.
  for (std::size_t i = static_cast<std::size_t>(hash_) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.row < 0) return slot;
    if (slot.hash == hash_ && slot.length == keyLength_ &&
        std::memcmp(pool_.data() + slot.offset, key_.data(), keyLength_) == 0)
      return slot;
  }
}

// A key that is not present lands on an empty slot, whose negative row is the "not found" answer.
int ProgramIndex::Find(const CellRef& gubun, const CellRef& company, const CellRef& product) {
  return Locate(gubun, company, product).row;
}

// Negative rows are refused because a negative row marks a slot as empty.
void ProgramIndex::Add(const CellRef& gubun, const CellRef& company, const CellRef& product, int row) {
  if (row < 0) return;
  // Growing has to come before Locate, since it replaces the slots the reference points into. With
  // 1,024 slots the 513th key triggers it: 513 * 2 = 1,026.
  if ((used_ + 1) * 2 > slots_.size()) Grow();  // at most half full
  Slot& slot = Locate(gubun, company, product);
  // The first row with a key keeps it; later duplicates are left out of the index.
  if (slot.row >= 0) return;
  // Offsets into the pool are 32 bits wide, so a pool that would outgrow them is treated as
  // running out of memory.
  if (pool_.size() + keyLength_ > 0xFFFFFFFFu) throw std::bad_alloc();
  slot.hash = hash_;
  slot.offset = static_cast<std::uint32_t>(pool_.size());
  slot.length = static_cast<std::uint32_t>(keyLength_);
  slot.row = row;
  pool_.append(key_.data(), keyLength_);
  ++used_;
}

// The size starts at 1,024 and doubles, so it stays a power of two and size - 1 works as a mask.
// Slots move by their stored hash without comparing keys, which are already distinct; the pool and
// its offsets stay as they are.
void ProgramIndex::Grow() {
  std::vector<Slot> old(std::max<std::size_t>(slots_.size() * 2, 1024));
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.row < 0) continue;
    std::size_t i = static_cast<std::size_t>(s.hash) & mask;
    while (slots_[i].row >= 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

// The target's tables and the program-table columns the engine writes.
struct Folder::Target {
  bool result = false;  // result-file rules (RIGHT_CNT, 13 columns, no key list)
  CTable* users = nullptr;
  CTable* programs = nullptr;
  CTable* history = nullptr;
  CTable* keys = nullptr;
  // Column positions in the program table, looked up once by IndexPrograms; they stay -1 when the
  // target has no program table.
  int id = -1, gubun = -1, company = -1, product = -1, installCnt = -1, rightCnt = -1;
};

struct Folder::Package {
  struct Edition {
    // suit is compared as a whole text with the member ids found on a PC, so the order of its ids
    // and its semicolons matter.
    std::wstring suit, name, price;
  };
  std::wstring dbId, company, product, swType;
  StringArray wanted;              // the members: SUIT split at ";"
  std::vector<Edition> editions;   // in the order the package's "#SUB" list names them
};

// The tables belong to the file, which must outlive this object because the destructor still
// writes to them. The index holds row positions, so nobody else may delete, insert or reorder
// program rows meanwhile.
Folder::Folder(CFileTLS& tls) : t_(std::make_unique<Target>()), package_(tls.m_pPackageFile) {
  t_->users = tls.GetTable(L"#USERINFO");
  t_->programs = tls.GetTable(L"#SWLIST");
  t_->history = tls.GetTable(L"#PCHISTORY");
  t_->keys = tls.GetTable(L"#KEYLIST");
  IndexPrograms();
}

// keys stays null here, so no key rows are written for a result file.
Folder::Folder(CFileRST& rst) : t_(std::make_unique<Target>()), package_(rst.m_pPackageFile) {
  t_->result = true;
  t_->users = rst.GetTable(L"#USERINFO");
  t_->programs = rst.GetTable(L"#SWLIST");
  t_->history = rst.GetTable(L"#PCHISTORY");
  IndexPrograms();
}

// This is where pending counts reach the program table. Exceptions are held back because one
// leaving a destructor would end the process.
Folder::~Folder() {
  try {
    WriteCounts();
  } catch (...) {
    // Out of memory while unwinding from another failure: the target is given up anyway.
  }
}

// Finds the highest user and program IDs and indexes each program row, so that adding a PC need
// not scan the target again.
void Folder::IndexPrograms() {
  if (CTable* users = t_->users) {
    int idCol = users->FindColumn(L"ID");
    for (int r = 0, n = users->GetRowCount(); r < n; ++r)
      maxUserId_ = std::max(maxUserId_, ReadCountCell(users->GetCellRef(r, idCol).str()));
  }
  CTable* sw = t_->programs;
  if (!sw) return;
  t_->id = sw->FindColumn(L"ID");
  t_->gubun = sw->FindColumn(L"GUBUN");
  t_->company = sw->FindColumn(L"COMPANY");
  t_->product = sw->FindColumn(L"PRODUCT");
  t_->installCnt = sw->FindColumn(L"INSTALL_CNT");
  t_->rightCnt = sw->FindColumn(L"RIGHT_CNT");
  for (int r = 0, n = sw->GetRowCount(); r < n; ++r) {
    maxProgramId_ = std::max(maxProgramId_, ReadCountCell(sw->GetCellRef(r, t_->id).str()));
    programs_.Add(sw->GetCellRef(r, t_->gubun), sw->GetCellRef(r, t_->company), sw->GetCellRef(r, t_->product), r);
  }
}

// The number is not reserved: maxUserId_ rises only once the row is stored, so a failed add leaves
// the number free.
int Folder::NextUserId() const {
  if (!t_->users) return -1;
  return maxUserId_ == INT_MAX ? -1 : maxUserId_ + 1;
}

int Folder::NextProgramId() const {
  if (!t_->programs) return -1;
  return maxProgramId_ == INT_MAX ? -1 : maxProgramId_ + 1;
}

// id must be the number in the first cell, as it raises the highest ID without reading it back.
// When the row is not stored, neither the index nor the highest ID changes.
int Folder::AddProgram(StringArray&& cells, int id) {
  int r = AddJoinedRow(*t_->programs, std::move(cells));
  if (r < 0) return r;
  const CTable& sw = *t_->programs;
  // The key of the row as stored (an empty cell reads "-" there), the first with it wins.
  programs_.Add(sw.GetCellRef(r, t_->gubun), sw.GetCellRef(r, t_->company), sw.GetCellRef(r, t_->product), r);
  maxProgramId_ = std::max(maxProgramId_, id);
  return r;
}

namespace {
// Marks for a count not yet read from its cell, and for a row too short to have that cell. Both
// lie far below any real count.
constexpr long long kNotCounted = LLONG_MIN, kNoCell = LLONG_MIN + 1;
}  // namespace

// Counts in memory rather than in the cell. The first call for a cell reading "7" loads 7 and
// makes it 8, the next makes it 9, and WriteCounts writes "9" once.
void Folder::CountInto(int row, bool right) {
  if (row < 0 || row >= t_->programs->GetRowCount()) return;
  const auto r = static_cast<std::size_t>(row);
  if (counts_.size() <= r) counts_.resize(std::max(r + 1, counts_.size() * 2), Counts{kNotCounted, kNotCounted});
  long long& count = right ? counts_[r].right : counts_[r].install;
  if (count == kNotCounted) {
    // The row is listed when the first of its two counts is touched, so it appears in counted_
    // only once.
    if (counts_[r].install == kNotCounted && counts_[r].right == kNotCounted) counted_.push_back(row);
    const int col = right ? t_->rightCnt : t_->installCnt;
    std::size_t cells = 0;
    // A CTableMulti row tells its cell count directly, which avoids asking for the unpacked row.
    if (const auto* multi = dynamic_cast<const CTableMulti*>(t_->programs)) cells = multi->m_arrRows[r].size();
    else if (const StringArray* unpacked = t_->programs->GetRow(row)) cells = unpacked->size();
    count = (col >= 0 && static_cast<std::size_t>(col) < cells) ? ReadCountCell(t_->programs->GetCellRef(row, col).str())
                                                                  : kNoCell;
  }
  if (count == kNoCell) return;
  // As counting the cell's text up would: the text read as a count (beyond 32 bits: -1), plus 1.
  count = (count > INT_MAX ? -1 : count) + 1;
}

void Folder::WriteCounts() {
  for (int row : counted_) {
    const Counts& c = counts_[static_cast<std::size_t>(row)];
    StringArray* cells = t_->programs->GetRow(row);
    if (!cells) continue;
    auto write = [&](long long value, int col) {
      // Counts never touched and cells that do not exist are skipped. A column of -1 turns into a
      // huge unsigned number, so the size test catches it too.
      if (value == kNotCounted || value == kNoCell || static_cast<std::size_t>(col) >= cells->size()) return;
      WriteCount((*cells)[static_cast<std::size_t>(col)], value);
    };
    write(c.install, t_->installCnt);
    write(c.right, t_->rightCnt);
  }
  counted_.clear();
  counts_.clear();
}

int Folder::AddHistory(StringArray&& cells) {
  return t_->history ? AddJoinedRow(*t_->history, std::move(cells)) : -1;
}



// Adds one PC. A false return comes before anything was added to the target, but kvd itself is
// changed: its list may be sorted, and rows folded into packages are deleted from it.
bool Folder::AddKvd(CFileKVD* kvd) {
  if (!kvd) return false;
  // A result file numbers and folds the PC's programs in company and product order.
  if (t_->result) kvd->SortSwList(L"COMPANY", true, L"PRODUCT");
  CTable* pcUsers = kvd->GetTable(L"#USERINFO");
  CTable* pcSw = kvd->GetTable(L"#SWLIST");
  int userId = NextUserId();
  if (userId < 0) return false;
  // The PC's own user row follows the new number after a TAB, and AddRowText splits the whole into
  // cells.
  std::wstring userRow = plat::Format(L"%d\t%s", userId, pcUsers ? pcUsers->GetRowText(0) : std::wstring());
  const bool brandPc = t_->result && pcUsers && pcUsers->GetCell(0, L"PC_KINDS") == L"0";
  if (t_->users->AddRowText(userRow, L"\t") < 0) return false;
  maxUserId_ = std::max(maxUserId_, userId);
  if (!pcSw) return true;

  // Packages go first, so that their members are gone from the list before the loop below counts
  // programs singly. One pass folds a package at most once, so a PC with two sets of members needs
  // another; each fold deletes at least one row, so the passes come to an end.
  while (AddKvdPackages(pcSw, userId) > 0) {
  }

  const KvdColumns c(*pcSw);
  const std::wstring userText = std::to_wstring(userId);
  // The per-PC rows are read in place (never unpacked); the strings are reused.
  std::wstring gubun, dispCompany, dispProduct, etc;
  const auto* pcRows = dynamic_cast<const CTableMulti*>(pcSw);
  auto* historyRows = dynamic_cast<CTableMulti*>(t_->history);
  for (int i = 0; i < pcSw->GetRowCount(); ++i) {
    // The cell as GetCellRef gives it, read from the row itself where it has one.
    const TableRow* row = pcRows ? &pcRows->m_arrRows[static_cast<std::size_t>(i)] : nullptr;
    // The reference points into the PC's own list, which this loop does not change.
    auto at = [&](int col) {
      return row && col >= 0 && static_cast<std::size_t>(col) < row->size() ? row->Cell(static_cast<std::size_t>(col))
                                                                          : pcSw->GetCellRef(i, col);
    };
    auto cell = [&](int col) { return at(col).str(); };
    auto read = [&](int col, std::wstring& out) {
      out.clear();
      at(col).AppendTo(out);
    };
    auto history = [&](CellRef programId) {
      if (!t_->history) return -1;
      const CellRef cells[] = {CellRef(userText), programId,         at(c.exeFile),    at(c.path),
                               at(c.createDate),  at(c.serialNo),    at(c.installDate)};
      return historyRows ? historyRows->AddRowRefs(cells, 7) : AddRefsRow(*t_->history, cells, 7);
    };
    // The match uses the display names, since those are what a new program row stores as its
    // COMPANY and PRODUCT.
    const int j = programs_.Find(at(c.gubun), at(c.dispCompany), at(c.dispProduct));
    if (j >= 0) {
      CountInto(j, false);
      if (brandPc) {
        read(c.etc, etc);
        // RIGHT_CNT rises only for an operating system row on a PC whose PC_KINDS is "0", and only
        // in a result file.
        if (IsSameText(etc, L"OS", true)) CountInto(j, true);
      }
      history(t_->programs->GetCellRef(j, t_->id));
      continue;
    }
    // A program new to the target: its cells are read as strings.
    read(c.gubun, gubun);
    read(c.dispCompany, dispCompany);
    read(c.dispProduct, dispProduct);
    read(c.etc, etc);
    const bool licensedOs = brandPc && IsSameText(etc, L"OS", true);

    int id = NextProgramId();
    if (id < 0) continue;
    StringArray cells;
    // The seventh cell is the install count, which starts at 1 for this PC. A result row has a
    // thirteenth cell, RIGHT_CNT, starting at 1 or 0.
    if (t_->result) {
      cells = {std::to_wstring(id), gubun,          cell(c.dbId),    dispCompany,
               dispProduct,         cell(c.price),  L"1",            etc,
               cell(c.swType),      cell(c.grpId),  cell(c.grpName), cell(c.grpSeq),
               licensedOs ? L"1" : L"0"};
    } else {
      // An aggregate keeps the version-resource identity of the first installation in
      // its three group columns.
      cells = {std::to_wstring(id), gubun,           cell(c.dbId),         dispCompany,
               dispProduct,         cell(c.price),   L"1",                 etc == L"OS" ? L"OS" : L"-",
               cell(c.swType),      cell(c.product), cell(c.originalFile), cell(c.version)};
    }
    // The history row is written only when the program row was stored, so it does not name a
    // missing program. AddProgram has indexed the row by now, so a second installation on the same
    // PC is counted into it.
    if (AddProgram(std::move(cells), id) >= 0) history(CellRef(std::to_wstring(id)));
    // Key rows take the COMPANY and PRODUCT cells rather than the display names, and are added
    // only when the program is new to the aggregate.
    if (!t_->result && t_->keys && (gubun == L"2" || gubun == L"99"))
      AddJoinedRow(*t_->keys,
                   {cell(c.company), cell(c.product), cell(c.version), cell(c.originalFile), cell(c.exeFile)});
  }
  return true;
}

// Runs once, on first need. The flag is set at the start, so a package file without the needed
// tables is not looked at again.
void Folder::PreparePackages() {
  packagesReady_ = true;
  if (!package_) return;
  CTable* pk = package_->GetTable(L"#PACKAGE");
  CTable* sub = package_->GetTable(L"#SUB");
  if (!pk || !sub) return;
  const int subRows = sub->GetRowCount();
  StringArray pieces;
  for (int r = 0, n = pk->GetRowCount(); r < n; ++r) {
    std::wstring dbId = pk->GetCell(r, L"DB_ID");
    auto editions = package_->m_mapPackageSubRows.find(dbId);
    if (editions == package_->m_mapPackageSubRows.end()) continue;  // no edition: never folded
    Package p;
    p.dbId = std::move(dbId);
    p.company = pk->GetCell(r, L"COMPANY");
    p.product = pk->GetCell(r, L"PRODUCT");
    p.swType = pk->GetCell(r, L"SW_TYPE");
    SplitString(pk->GetCell(r, L"SUIT"), L";", p.wanted);
    // The text lists row numbers of "#SUB": "2;5" names rows 2 and 5.
    SplitString(editions->second, L";", pieces);
    for (const auto& piece : pieces) {
      int s = ReadCountCell(piece);
      if (piece.empty() || s < 0 || s >= subRows) continue;  // names no "#SUB" row
      p.editions.push_back({sub->GetCell(s, L"SUIT"), sub->GetCell(s, L"NAME"), sub->GetCell(s, L"PRICE")});
    }
    if (p.wanted.empty() || p.editions.empty()) continue;
    // The position the package will have in packages_ once it is pushed below.
    const int ordinal = static_cast<int>(packages_.size());
    for (const auto& member : p.wanted) {
      auto& list = packagesOfMember_[member];
      // Ordinals arrive in rising order, so looking at the last entry is enough to keep a package
      // that names a member twice from being listed twice.
      if (list.empty() || list.back() != ordinal) list.push_back(ordinal);
    }
    packages_.push_back(std::move(p));
  }
  for (const auto& member : packagesOfMember_) {
    // The hash is a bit number: 130 sets bit 2 of word 2.
    const std::size_t h = MemberHash(CellRef(member.first));
    memberFilter_[h / 64] |= std::uint64_t(1) << (h % 64);
  }
}

// Works on character values, because the filter is filled from strings but asked with table cells.
// Filling and asking must both use this function.
std::size_t Folder::MemberHash(const CellRef& id) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < id.size(); ++i) h = (h ^ static_cast<std::uint32_t>(id[i])) * 16777619u;
  return (h ^ (h >> 15)) % (kMemberFilterWords * 64);
}

// A false answer is certain; a true one may be a collision, so the caller still looks the id up in
// packagesOfMember_.
bool Folder::MaybeMember(const CellRef& id) const {
  const std::size_t h = MemberHash(id);
  return (memberFilter_[h / 64] >> (h % 64)) & 1u;
}

// Returns how many packages were folded. Each fold adds one history row for the PC and deletes the
// member rows from pcSw.
int Folder::AddKvdPackages(CTable* pcSw, int userId) {
  if (!package_ || !pcSw) return 0;
  if (!packagesReady_) PreparePackages();
  if (packages_.empty()) return 0;

  const KvdColumns c(*pcSw);
  // The per-PC rows of each DB_ID that is some package's member, in row order; made
  // again after every fold, which moves the rows behind the deleted ones up.
  std::unordered_map<std::wstring, std::vector<int>> rowsOf;
  std::wstring dbId;
  auto indexRows = [&] {
    rowsOf.clear();
    for (int r = 0, n = pcSw->GetRowCount(); r < n; ++r) {
      const CellRef id = pcSw->GetCellRef(r, c.dbId);
      if (!MaybeMember(id)) continue;  // most rows: no member of any package
      dbId.clear();
      id.AppendTo(dbId);
      if (packagesOfMember_.count(dbId)) rowsOf[dbId].push_back(r);
    }
  };
  indexRows();
  // Only packages with a member installed can fold; folding removes rows, never adds.
  std::vector<int> candidates;
  for (const auto& entry : rowsOf) {
    auto it = packagesOfMember_.find(entry.first);
    if (it != packagesOfMember_.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
  }
  // rowsOf has no fixed order, so sorting restores the order of the package table, which decides
  // who gets a row that two packages want. A package reached through several members is then kept
  // once.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

  const std::wstring userText = std::to_wstring(userId);
  int count = 0;
  for (int ordinal : candidates) {
    const Package& p = packages_[static_cast<std::size_t>(ordinal)];
    // Each wanted member claims the first per-PC row carrying its DB_ID that no
    // earlier member claimed.
    std::unordered_map<std::wstring, std::size_t> claimed;
    std::vector<std::uint32_t> rows;
    StringArray ids;
    for (const auto& member : p.wanted) {
      auto it = rowsOf.find(member);
      if (it == rowsOf.end()) continue;
      // With members 10, 10, 20 and rows 10 at 3 and 7, 20 at 5, the claims are 3, 7 and 5. A
      // member that is not installed is passed over; the edition test below decides whether the
      // rest suffice.
      std::size_t& k = claimed[member];
      if (k >= it->second.size()) continue;
      rows.push_back(static_cast<std::uint32_t>(it->second[k++]));
      ids.push_back(member);
    }
    if (rows.empty()) continue;
    // This order also sets how the history texts are joined and how the rows are deleted. Deletion
    // relies on the highest row going first, because each one moves the rows behind it up.
    BubbleSortDWords(rows, false);
    SortNumericTexts(ids);
    std::wstring key;
    // Every id gets its semicolon, the last one too: an edition whose SUIT is "10;20;" can match,
    // "10;20" cannot.
    for (const auto& id : ids) key += id + L";";

    const Package::Edition* edition = nullptr;
    for (const auto& e : p.editions)
      if (e.suit == key) {
        edition = &e;
        break;
      }
    // Without an exact edition nothing is deleted, so these rows stay available to later packages
    // and to the single count in AddKvd.
    if (!edition) continue;
    // An aggregate also drops the edition name "0"; a result file keeps it.
    std::wstring name = p.product;
    if (!edition->name.empty() && edition->name != L"-" && (t_->result || edition->name != L"0"))
      name += L"(" + edition->name + L")";

    // Joins one column of all claimed rows into a single history cell, such as "a.exe;b.exe;".
    auto list = [&](int col) {
      std::wstring s;
      for (std::uint32_t r : rows) {
        pcSw->GetCellRef(static_cast<int>(r), col).AppendTo(s);
        s += L";";
      }
      return s;
    };
    std::wstring programId;
    const int found = programs_.Find(CellRef(kPackageKind), CellRef(p.company), CellRef(name));
    if (found >= 0) {
      CountInto(found, false);
      programId = t_->programs->GetCellRef(found, t_->id).str();
    } else {
      int id = NextProgramId();
      if (id < 0) continue;
      StringArray cells = {std::to_wstring(id), L"0", p.dbId, p.company, name, edition->price, L"1", L"-",
                           p.swType,            L"-", L"-",  L"-"};
      if (t_->result) cells.push_back(L"0");
      if (AddProgram(std::move(cells), id) < 0) continue;
      programId = std::to_wstring(id);
    }
    if (AddHistory({userText, programId, list(c.exeFile), list(c.path), list(c.createDate), list(c.serialNo),
                    list(c.installDate)}) < 0)
      continue;
    // The rows go only after the history row is stored, since it then holds the sole record of
    // their files, paths and serial numbers.
    for (std::uint32_t r : rows) pcSw->DeleteRow(static_cast<int>(r));
    ++count;
    // The deletion has shifted row positions, so later candidates need fresh ones.
    indexRows();
  }
  return count;
}

}  // namespace aggregate

// ---- the file classes' members ----

bool CFileTLS::AddKvd(CFileKVD* kvd) { return aggregate::Folder(*this).AddKvd(kvd); }

// Indexes the whole target for this single call; the temporary Folder writes its counts at the end
// of the statement, before the caller sees the result.
int CFileTLS::AddKvdPackages(CTable* kvdSwList, int userId) {
  return aggregate::Folder(*this).AddKvdPackages(kvdSwList, userId);
}

bool CFileRST::AddKvd(CFileKVD* kvd) { return aggregate::Folder(*this).AddKvd(kvd); }

int CFileRST::AddKvdPackages(CTable* kvdSwList, int userId) {
  return aggregate::Folder(*this).AddKvdPackages(kvdSwList, userId);
}

// Returns false only when the user chooses to stop; files added before that remain in the
// document.
bool CFileRST::AddKvdFiles(const StringArray* names, std::shared_ptr<CFilePackage> package) {
  // Has to be set before the Folder is made, because its constructor takes the package file from
  // here.
  m_pPackageFile = std::move(package);
  if (!names) return true;
  // Nothing else changes this file while the names are added: one index serves them all.
  aggregate::Folder folder(*this);
  for (std::size_t i = 0; i < names->size(); ++i) {
    const std::wstring& name = (*names)[i];
    // A new object for each name, as AddKvd sorts and deletes rows in the one it is given.
    CFileKVD kvd;
    bool added = kvd.Load(name, false) && folder.AddKvd(&kvd);
    if (added) continue;
    // Yes stops the whole run; another answer skips this file and goes on with the next. On either
    // way out the Folder's destructor writes the counts gathered so far.
    int answer = plat::Prompts().MessageBox(plat::Format(L"%s 파일을 취합할 수 없습니다. 중지하시겠습니까?", name), L"",
                                            plat::MB_ICONQUESTION | plat::MB_YESNO);
    if (answer == plat::IDYES) return false;
  }
  return true;
}
