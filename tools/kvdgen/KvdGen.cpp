/*
 * Invents the software inventories of a series of PCs and writes each as an enciphered file.
 * LoadCatalogue has to succeed first: KvdText draws from the operating systems and programs it
 * collects without testing for empty lists. For one PC index, KvdText composes the plain text,
 * KvdBytes turns it into code page 949 and enciphers it, and WriteKvdFiles stores the result. Each
 * PC gets a generator of its own, seeded from the seed and the index, so a file does not depend on
 * which others were made before it.
 */
#include "tools/kvdgen/KvdGen.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/text.h"

namespace fs = std::filesystem;

namespace kvdgen {
namespace {

// splitmix64: small, fast and the same everywhere, so a seed always gives the same files.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t Next() {
    // The step is odd, so the state runs through all 64-bit values before it repeats. Unsigned
    // overflow wraps, as the method needs.
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n-1. For n of 0 or less it gives 0 without dividing by zero, and takes no number
  // from the sequence.
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // Both ends are included: Between(8, 20) is 8 + Below(13), so 8 to 20.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  // The shift leaves 53 bits, as many as a double holds exactly, and the factor is 1 / 2^53. The
  // result is at least 0 and always below 1.
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  std::uint64_t s_;
};

// Rows are kept as read, even when they are shorter than the column line. Cell() hides this by
// answering "-" for an unknown column, a missing cell and an empty one alike.
struct Table {
  std::map<std::wstring, std::size_t> columns;
  std::vector<std::vector<std::wstring>> rows;
  const std::wstring& Cell(const std::vector<std::wstring>& row, const wchar_t* column) const {
    // Static because a reference to it is returned and must outlive the call.
    static const std::wstring dash = L"-";
    auto it = columns.find(column);
    if (it == columns.end() || it->second >= row.size() || row[it->second].empty()) return dash;
    return row[it->second];
  }
};

// A table of tools/keyfiles: UTF-8, "#" lines are comments, the first other line
// names the columns.
bool ReadTable(const fs::path& path, Table& t, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path.string() + ": cannot be read";
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  bool header = true;
  for (std::wstring line : plat::SplitW(plat::FromUtf8(bytes), L"\n")) {
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (line.empty() || line[0] == L'#') continue;
    auto cells = plat::SplitW(line, L"\t");
    if (header) {
      for (std::size_t i = 0; i < cells.size(); ++i) t.columns[cells[i]] = i;
      header = false;
    } else {
      t.rows.push_back(std::move(cells));
    }
  }
  return true;
}

// Needed because Cell() answers "-" for a missing column, which would pass unnoticed. An empty
// file also ends up here, since ReadTable accepts it without any column.
bool HasColumns(const Table& t, std::initializer_list<const wchar_t*> names, const fs::path& path, std::string& error) {
  for (const wchar_t* n : names)
    if (!t.columns.count(n)) {
      error = path.string() + ": no column " + plat::ToUtf8(n);
      return false;
    }
  return true;
}

Program ProgramOf(const Table& t, const std::vector<std::wstring>& row) {
  // Filled by position, so the order here must follow the members of Program.
  return {t.Cell(row, L"DB_ID"),       t.Cell(row, L"COMPANY"),      t.Cell(row, L"PRODUCT"),
          t.Cell(row, L"VERSION"),     t.Cell(row, L"ORIGINAL_FILE"), t.Cell(row, L"EXE_FILE"),
          t.Cell(row, L"DISP_COMPANY"), t.Cell(row, L"DISP_PRODUCT"), t.Cell(row, L"PRICE"),
          t.Cell(row, L"SW_TYPE"),     t.Cell(row, L"GRP_ID"),       t.Cell(row, L"GRP_NAME"),
          t.Cell(row, L"GRP_SEQ")};
}

// The licence-type code the agent stores for the check list's word.
std::wstring SwTypeCode(const std::wstring& word) {
  if (word == L"상용") return L"0";
  if (word == L"쉐어웨어") return L"1";
  if (word == L"프리웨어") return L"2";
  if (word == L"폰트") return L"3";
  return L"-";
}

// The lengths of these lists stand as plain numbers in the Below() calls of KvdText (7, 10, 10 and
// 3). A changed list needs its number changed too.
const wchar_t* const kGroups[] = {L"총무팀", L"개발팀", L"영업팀", L"디자인팀", L"재무팀", L"인사팀", L"기술지원팀"};
const wchar_t* const kFamily[] = {L"김", L"이", L"박", L"최", L"정", L"강", L"조", L"윤", L"장", L"임"};
const wchar_t* const kGiven[] = {L"민준", L"서연", L"도윤", L"하은", L"지호", L"수아", L"예준", L"지우", L"시우", L"하린"};
const wchar_t* const kOs[] = {L"Windows 10(Professional)", L"Windows 11(Professional)", L"Windows 10(Home)"};

// Days stop at 28 so that the date exists in every month.
std::wstring Date(Rng& rng) { return plat::Format(L"%04d-%02d-%02d", rng.Between(2019, 2025), rng.Between(1, 12), rng.Between(1, 28)); }

// One "#SWLIST" row of 22 cells.
std::wstring Row(const std::wstring& gubun, const Program& p, const std::wstring& path, const std::wstring& date,
                 const std::wstring& serial, const std::wstring& etc, const std::wstring& swType) {
  // 19 cells, the date being both the 12th and the last; the three dashes added at the end make
  // 22.
  const std::wstring* cells[] = {&gubun,          &p.dbId,    &p.company, &p.product,  &p.version,
                                 &p.originalFile, &p.exeFile, &p.dispCompany, &p.dispProduct, &p.price,
                                 &path,           &date,      &serial,    &swType,     &p.grpId,
                                 &p.grpName,      &p.grpSeq,  &etc,       &date};
  std::wstring line;
  for (const std::wstring* c : cells) {
    line += c->empty() ? L"-" : *c;
    line += L'\t';
  }
  return line + L"-\t-\t-";
}

// An invented program of the pool: few vendors with many tools, version varying.
Program Invented(int i, bool hidden) {
  Program p;
  p.dbId = L"0";
  // Everything depends on the number and the hidden flag alone, so the same number on two PCs is
  // the same program. Tools 5 and 405 both come from Vendor 005; tool 405 has version 1.2.
  p.company = plat::Format(L"Vendor %03d Co., Ltd.", i % 400);
  p.product = plat::Format(hidden ? L"Agent %d Service" : L"Tool %d", i);
  p.version = plat::Format(L"%d.%d", 1 + i % 9, i % 13);
  p.originalFile = plat::Format(hidden ? L"svc%d.exe" : L"tool%d.exe", i);
  p.exeFile = p.originalFile;
  p.dispCompany = p.company;
  p.dispProduct = p.product;
  p.price = L"0";
  p.grpId = p.grpName = p.grpSeq = L"-";
  return p;
}

}  // namespace

bool LoadCatalogue(const fs::path& tables, Catalogue& out, std::string& error) {
  Table check, fonts, subs;
  if (!ReadTable(tables / "checklist.tsv", check, error) || !ReadTable(tables / "fontlist.tsv", fonts, error) ||
      !ReadTable(tables / "package_sub.tsv", subs, error))
    return false;
  if (!HasColumns(check, {L"DB_ID", L"DISP_COMPANY", L"DISP_PRODUCT", L"GRP_NAME"}, tables / "checklist.tsv", error) ||
      !HasColumns(fonts, {L"DB_ID", L"DISP_PRODUCT"}, tables / "fontlist.tsv", error) ||
      !HasColumns(subs, {L"SUIT"}, tables / "package_sub.tsv", error))
    return false;
  // Cleared only after all tables are read and their columns checked, so a failure up to here
  // leaves the caller's catalogue as it was.
  out = Catalogue{};
  for (const auto& row : check.rows) {
    Program p = ProgramOf(check, row);
    (p.grpName == L"운영체제" ? out.operatingSystems : out.programs).push_back(std::move(p));
  }
  for (const auto& row : fonts.rows) out.fonts.push_back(ProgramOf(fonts, row));
  for (const auto& row : subs.rows) {
    std::vector<std::wstring> members;
    // A SUIT such as "1001;1002;" ends with the separator; the empty piece after it is no member.
    for (auto& m : plat::SplitW(subs.Cell(row, L"SUIT"), L";"))
      if (!m.empty()) members.push_back(m);
    if (!members.empty()) out.editions.push_back(std::move(members));
  }
  // Fonts and editions may be missing, as KvdText tests for them, but every PC takes an operating
  // system and some programs.
  if (out.operatingSystems.empty() || out.programs.empty()) {
    error = (tables / "checklist.tsv").string() + ": no operating system or no program";
    return false;
  }
  return true;
}

std::wstring KvdName(int index) { return plat::Format(L"PC-%05d.kvd", index + 1); }

std::wstring KvdText(const Catalogue& c, const Options& o, int index) {
  // The large factor keeps the ranges of neighbouring seeds apart, so PC 5 of seed 1 does not
  // reappear as another PC of seed 2. A draw added or removed below changes everything drawn after
  // it in the same file.
  Rng rng(static_cast<std::uint64_t>(o.seed) * 0x100000001B3ull + static_cast<std::uint64_t>(index));
  const std::wstring user = std::wstring(kFamily[rng.Below(10)]) + kGiven[rng.Below(10)];
  const std::wstring pcName = plat::Format(L"PC-%05d", index + 1);
  const bool brand = rng.Chance(60);

  std::vector<std::wstring> rows;
  // The operating system first: it is kept when the rows are cut to the count.
  const Program& os = c.operatingSystems[static_cast<std::size_t>(rng.Below(static_cast<int>(c.operatingSystems.size())))];
  rows.push_back(Row(L"1", os, L"C:\\Windows", Date(rng), plat::Format(L"%05d-%05d-%05d", rng.Below(99999),
                                                                        rng.Below(99999), rng.Below(99999)),
                     L"OS", SwTypeCode(os.swType)));
  auto byId = [&c](const std::wstring& id) -> const Program* {
    // Searches the programs only, so a member that is an operating system or unknown gives null
    // and is left out of the suite.
    for (const auto& p : c.programs)
      if (p.dbId == id) return &p;
    return nullptr;
  };
  auto install = [&](const Program& p, const std::wstring& gubun) {
    std::wstring folder = rng.Chance(85) ? L"C:\\Program Files\\" : L"D:\\Apps\\";
    rows.push_back(Row(gubun, p, folder + p.dispCompany + L"\\" + p.dispProduct, Date(rng), L"-", L"-",
                       SwTypeCode(p.swType)));
  };
  // An office suite: mostly the members of one edition, sometimes a set without one.
  if (!c.editions.empty() && rng.Chance(75)) {
    std::vector<std::wstring> members = c.editions[static_cast<std::size_t>(rng.Below(static_cast<int>(c.editions.size())))];
    // Without its first member the set may match no edition. The size test keeps a suite of one
    // from vanishing.
    if (rng.Chance(12) && members.size() > 1) members.erase(members.begin());
    for (const auto& id : members)
      if (const Program* p = byId(id)) install(*p, L"1");
  }
  // Check-list programs, some of them twice.
  const int programs = std::min(rng.Between(8, 20), static_cast<int>(c.programs.size()));
  for (int i = 0; i < programs; ++i) {
    const Program& p = c.programs[static_cast<std::size_t>(rng.Below(static_cast<int>(c.programs.size())))];
    install(p, L"1");
    // The second copy draws its own folder and date, so the two rows usually differ. Picks can
    // also repeat by themselves, since nothing is taken out of the list.
    if (rng.Chance(12)) install(p, L"1");
  }
  if (rng.Chance(3)) install(c.programs[static_cast<std::size_t>(rng.Below(static_cast<int>(c.programs.size())))], L"3");
  // Installed fonts (kind 9) and fonts of documents that the font list lacks (kind 8).
  if (!c.fonts.empty()) {
    const int fonts = rng.Between(6, 14);
    for (int i = 0; i < fonts; ++i) {
      const Program& f = c.fonts[static_cast<std::size_t>(rng.Below(static_cast<int>(c.fonts.size())))];
      // The code is fixed at "3", the one SwTypeCode gives for fonts, whatever word the table has
      // for this font.
      rows.push_back(Row(L"9", f, L"C:\\Windows\\Fonts", Date(rng), L"-", L"-", L"3"));
    }
  }
  // The count is drawn once, in the initialiser; in the condition it would be drawn again on every
  // pass.
  for (int i = 0, n = rng.Between(0, 4); i < n; ++i) {
    Program f;
    f.dbId = L"-";
    f.company = L"-";
    f.product = plat::Format(L"문서글꼴 %d", rng.Below(40));
    f.exeFile = f.product;
    f.dispCompany = L"알수없음";
    f.dispProduct = f.product;
    f.price = L"0";
    rows.push_back(Row(L"8", f, plat::Format(L"C:\\Users\\%s\\Documents\\보고서%d.hwp", user, rng.Below(500)), Date(rng),
                       L"-", L"-", L"3"));
  }
  // The rest: App Paths and hidden programs from the pool, popular ones more often.
  const int pool = std::max(o.poolSize, 1);
  while (static_cast<int>(rows.size()) < o.rows) {
    double u = rng.Unit();
    // Cubing favours low numbers: with a pool of 1000, u = 0.5 gives 125, so half of the picks
    // fall in the first eighth. As u is below 1, the number stays below the pool size.
    int i = static_cast<int>(pool * u * u * u);
    bool hidden = rng.Chance(15);
    Program p = Invented(i, hidden);
    rows.push_back(Row(hidden ? L"99" : L"2", p, plat::Format(L"C:\\Program Files\\%s\\%s", p.company, p.product),
                       Date(rng), L"-", L"-", L"-"));
  }
  // Must come before the shuffle, while the operating system is still the first row. It is kept
  // even when 0 rows are asked for.
  if (static_cast<int>(rows.size()) > std::max(o.rows, 1)) rows.resize(static_cast<std::size_t>(std::max(o.rows, 1)));
  // The agent writes its rows in the order it found them, not grouped.
  for (std::size_t i = rows.size(); i > 1; --i) std::swap(rows[i - 1], rows[static_cast<std::size_t>(rng.Below(static_cast<int>(i)))]);

  // The time stamp comes from the index, not from the generator: index 30 gives 20250303_123030.
  std::wstring text = L"#HEADER_START\r\n5.2.0.11\t" +
                      plat::Format(L"202503%02d_%02d%02d%02d", 1 + index % 28, 9 + index % 9, index % 60, (index * 7) % 60) +
                      L"\t2\r\n#HEADER_END\r\n#USERINFO_START\r\n";
  // The first address is built from the index cut into three bytes, so it repeats only after
  // 16,777,216 PCs; the second repeats after 254.
  text += std::wstring(kGroups[rng.Below(7)]) + L"\t" + pcName + L"\t" + user + L"\t-\t" + kOs[rng.Below(3)] + L"\t" +
          (brand ? L"0" : L"1") + L"\t" +
          plat::Format(L"10.%d.%d.%d<BR>203.0.113.%d", index / 65536 % 256, index / 256 % 256, index % 256,
                       1 + index % 254) +
          L"\tIntel(R) Core(TM) i5-8500 CPU @ 3.00GHz\r\n#USERINFO_END\r\n#SWLIST_START\r\n";
  for (const auto& r : rows) text += r + L"\r\n";
  return text + L"#SWLIST_END\r\n";
}

ByteArray KvdBytes(const Catalogue& catalogue, const Options& options, int index) {
  ByteArray bytes;
  AppendCp949(bytes, KvdText(catalogue, options, index));
  // Works on the encoded bytes in place, so it has to follow the conversion to the code page.
  EncipherBytes(bytes);
  return bytes;
}

bool WriteKvdFiles(const Catalogue& catalogue, const Options& options, const fs::path& folder, std::string& error) {
  // The error code keeps this call from throwing. A folder that could not be made shows when the
  // first file fails to open.
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (int i = 0; i < options.pcs; ++i) {
    fs::path path = folder / plat::ToUtf8(KvdName(i));
    ByteArray bytes = KvdBytes(catalogue, options, i);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Covers a failed open as well as a failed write, since writing to an unopened stream only
    // sets its error state. Files written before the failure stay.
    if (!out) {
      error = path.string() + ": cannot be written";
      return false;
    }
  }
  return true;
}

}  // namespace kvdgen
