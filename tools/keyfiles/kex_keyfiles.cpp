// kex-keyfiles: writes the five key files (windowchecklist.dat, windowpcklist.dat,
// windowfilterlist.dat, fontchecklist.dat, userchecklist.dat) from readable tables.
//
//   kex-keyfiles <tables folder> <output folder>
//
// Each table is a UTF-8 text file, one row per line, cells separated by TAB:
//   - lines beginning with "#" are comments, except "#Version<TAB><14 digits>", the
//     list's version time stamp written into its #HEADER section;
//   - the first other line names the columns and must equal the key file's columns;
//   - every further line is a row; an empty cell is written "-".
// Tables: checklist.tsv, fontlist.tsv, package.tsv + package_sub.tsv, filter.tsv,
// userchecklist.tsv. The rows are checked (cell counts, unique DB_IDs, licence-type
// words, package members and edition keys, characters that code page 949 lacks) and
// nothing is written when any check fails.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "collector/data/codec/DataCodec.h"
#include "collector/data/codec/KeyFileKind.h"
#include "collector/data/codec/Table.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

// ReadSheet compares the table's column line with these cells one by one, so names and order both
// count. The check list and the font list share this layout of 17 columns.
const wchar_t kCheckListColumns[] =
    L"DB_ID\tCOMPANY\tPRODUCT\tVERSION\tORIGINAL_FILE\tEXE_FILE\tDISP_COMPANY\tDISP_PRODUCT\tPRICE\tSW_TYPE\tGRP_ID\t"
    L"GRP_NAME\tGRP_SEQ\tREG_PATH\tREG\tWEB\tLIC";
const wchar_t kUserCheckListColumns[] =
    L"DB_ID\tCOMPANY\tPRODUCT\tVERSION\tORIGINAL_FILE\tEXE_FILE\tDISP_COMPANY\tDISP_PRODUCT\tPRICE\tSW_TYPE\tGRP_ID\t"
    L"GRP_NAME\tGRP_SEQ\tREG_PATH\tFILE_SIZE\tSHA1";
const wchar_t kFilterColumns[] = L"COMPANY\tPRODUCT\tVERSION\tORIGINAL_FILE";
const wchar_t kPackageColumns[] = L"DB_ID\tCOMPANY\tPRODUCT\tSW_TYPE\tGRP_ID\tGRP_NAME\tGRP_SEQ\tSUIT";
const wchar_t kSubColumns[] = L"PACKAGE_ID\tNAME\tPRICE\tSUIT";

// Derived from std::runtime_error so that the one handler in main catches it together with the
// exceptions of std::filesystem.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One table as ReadSheet leaves it: every row has exactly as many cells as there are columns, and
// no cell is empty. The checks below index rows without testing bounds because of this.
struct Sheet {
  std::string file;
  std::wstring version;
  StringArray columns;
  std::vector<StringArray> rows;
  std::vector<int> lineNumbers;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw Error(where + ": " + what); }

std::string Where(const Sheet& s, std::size_t row) { return s.file + ":" + std::to_string(s.lineNumbers[row]); }

Sheet ReadSheet(const fs::path& path, const wchar_t* expectedColumns, bool needVersion) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path.string(), "cannot be read");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Sheet s;
  s.file = path.filename().string();
  std::wstring text = plat::FromUtf8(bytes);
  // Relies on the decoder putting U+FFFD in place of bad bytes. A table that really contains that
  // character is refused too.
  if (text.find(L'\uFFFD') != std::wstring::npos) Fail(s.file, "is not valid UTF-8");
  int lineNo = 0;
  bool haveColumns = false;
  for (std::wstring line : plat::SplitW(text, L"\n")) {
    // Counted before any line is skipped, so that messages give the line number an editor shows.
    ++lineNo;
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    std::string where = s.file + ":" + std::to_string(lineNo);
    if (line.empty()) continue;
    if (line[0] == L'#') {
      // The prefix with its TAB is 9 characters long, hence substr(9). The line may stand anywhere
      // in the file, and a later one replaces an earlier one. Only the length and the digits are
      // checked, not the calendar.
      if (plat::StartsWith(line, L"#Version\t")) {
        s.version = line.substr(9);
        if (s.version.size() != 14 || !plat::IsAllDigits(s.version))
          Fail(where, "the version must be 14 digits (year, month, day, hour, minute, second)");
      }
      continue;
    }
    StringArray cells = plat::SplitW(line, L"\t");
    if (!haveColumns) {
      StringArray expected = plat::SplitW(expectedColumns, L"\t");
      // Compared before any trimming: a stray blank in the column line is an error, while blanks
      // around the cells of a row are removed below.
      if (cells != expected) Fail(where, "the column line must read: " + plat::ToUtf8(expectedColumns));
      s.columns = cells;
      haveColumns = true;
      continue;
    }
    if (cells.size() != s.columns.size())
      Fail(where, "has " + std::to_string(cells.size()) + " cells, the list has " + std::to_string(s.columns.size()) +
                      " columns");
    for (auto& c : cells) {
      c = plat::TrimW(c);
      // Done before the other checks, so these see "-" for an empty cell: an empty DB_ID then
      // fails as not decimal, an empty SW_TYPE as an unknown word.
      if (c.empty()) c = L"-";
      // A round trip finds the lossy characters: one without a code in the code page comes back
      // different, so the cell no longer equals itself.
      if (plat::FromCp949(plat::ToCp949(c)) != c)
        Fail(where, "the cell \"" + plat::ToUtf8(c) + "\" has characters that code page 949 cannot hold");
    }
    s.rows.push_back(cells);
    s.lineNumbers.push_back(lineNo);
  }
  if (!haveColumns) Fail(s.file, "has no column line");
  // package_sub.tsv is read without this demand, because its rows go into the package file under
  // the version of package.tsv.
  if (needVersion && s.version.empty()) Fail(s.file, "has no #Version line");
  return s;
}

// The name must be one of the sheet's columns. An unknown name gives columns.size(), one past the
// last cell. Callers pass names from the fixed column lists, which ReadSheet has already enforced.
std::size_t Col(const Sheet& s, const wchar_t* name) {
  auto it = std::find(s.columns.begin(), s.columns.end(), name);
  return static_cast<std::size_t>(it - s.columns.begin());
}

// DB_IDs are decimal and unique; returns them.
std::set<long> CheckIds(const Sheet& s, const wchar_t* column) {
  std::set<long> ids;
  std::size_t c = Col(s, column);
  for (std::size_t r = 0; r < s.rows.size(); ++r) {
    const std::wstring& id = s.rows[r][c];
    // Nine digits at most keep the value within 999999999, which fits even a 32-bit long, so
    // std::stol below cannot throw.
    if (!plat::IsAllDigits(id) || id.size() > 9) Fail(Where(s, r), "DB_ID must be a decimal number");
    // The numbers are compared, not their text: "007" and "7" count as the same ID.
    if (!ids.insert(std::stol(id)).second) Fail(Where(s, r), "DB_ID " + plat::ToUtf8(id) + " is used twice");
  }
  return ids;
}

void CheckLicenceTypes(const Sheet& s, const std::set<std::wstring>& allowed) {
  std::size_t c = Col(s, L"SW_TYPE");
  for (std::size_t r = 0; r < s.rows.size(); ++r)
    if (!allowed.count(s.rows[r][c])) Fail(Where(s, r), "unknown SW_TYPE " + plat::ToUtf8(s.rows[r][c]));
}

// The check list and the font list must be told apart as both programs tell them (by
// what their rows name), or neither program would take the list from the server.
void CheckListKind(const Sheet& s, KeyListKind wanted) {
  // Lays the rows out as the lines of a finished list, markers included, because
  // KeyListKindOfLines judges such lines and not a Sheet.
  StringArray lines = {L"#HEADER_START", s.version, L"#HEADER_END", L"#CHECKLIST_START"};
  for (const StringArray& row : s.rows) lines.push_back(plat::JoinW(row, L"\t"));
  lines.push_back(L"#CHECKLIST_END");
  if (KeyListKindOfLines(lines) != wanted)
    Fail(s.file, wanted == KeyListKind::kFontList ? "a font list names font files only (EXE_FILE)"
                                                  : "a check list names programs (EXE_FILE)");
}

// "12;15;20" (separator between) or "12;15;20;" (edition key, ascending, separator after
// each); every member must be a check-list DB_ID.
std::vector<long> Members(const Sheet& s, std::size_t r, const std::wstring& suit, bool editionKey,
                          const std::set<long>& checkIds) {
  std::vector<long> out;
  std::wstring body = suit;
  if (editionKey) {
    // "12;15;20;" loses its last separator here and then splits into three members like a
    // package's "12;15;20". A cell that was empty arrives as "-" and fails at this test, or at the
    // digit test below for a package.
    if (body.empty() || body.back() != L';') Fail(Where(s, r), "an edition's SUIT ends with \";\"");
    body.pop_back();
  }
  for (const auto& piece : plat::SplitW(body, L";")) {
    // Must come before std::stol, which throws its own exception, without file and line, on text
    // that is no number.
    if (!plat::IsAllDigits(piece) || piece.size() > 9) Fail(Where(s, r), "SUIT member \"" + plat::ToUtf8(piece) + "\"");
    long id = std::stol(piece);
    if (!checkIds.count(id)) Fail(Where(s, r), "SUIT member " + std::to_string(id) + " is not in the check list");
    out.push_back(id);
  }
  // The comparison with >= also refuses a repeated member: "12;12;" fails. Packages may list their
  // members in any order.
  for (std::size_t i = 1; i < out.size(); ++i)
    if (editionKey && out[i - 1] >= out[i]) Fail(Where(s, r), "an edition's SUIT lists its members in ascending order");
  return out;
}

std::wstring JoinCells(const StringArray& cells) { return plat::JoinW(cells, L"\t"); }

void WriteKeyFile(const fs::path& path, const std::wstring& version, const std::vector<std::pair<std::wstring, const Sheet*>>& sections) {
  CTableSingle header;
  header.m_strName = L"#HEADER";
  header.SetColumns(L"Version", L"\t");
  header.AddRowText(version, L"\t");
  // Owns the tables while order only points to them. The unique_ptr keeps each table at its
  // address when the vector grows, so the pointers stay good until SerializeTables has run.
  std::vector<std::unique_ptr<CTableMulti>> tables;
  std::vector<const CTable*> order = {&header};
  for (const auto& [tag, sheet] : sections) {
    auto t = std::make_unique<CTableMulti>();
    t->m_strName = tag;
    t->SetColumns(JoinCells(sheet->columns), L"\t");
    for (std::size_t r = 0; r < sheet->rows.size(); ++r)
      if (t->AddRow(sheet->rows[r]) < 0) Fail(Where(*sheet, r), "row refused");
    order.push_back(t.get());
    tables.push_back(std::move(t));
  }
  ByteArray bytes = SerializeTables(order);
  // Written beside the target, as "windowchecklist.dat.part" for example, and renamed at the end.
  // A reader thus meets the old list or the complete new one, and a failed write leaves the old
  // list in place.
  fs::path temp = path;
  temp += ".part";
  {
    // The block ends the stream's life, so the file is closed before it is renamed.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Small writes stay in the stream's buffer, so a full disk may show only when it is flushed.
    if (!out.flush()) Fail(temp.string(), "cannot be written");
  }
  fs::rename(temp, path);
}

int Run(const fs::path& tables, const fs::path& output) {
  const std::set<std::wstring> programTypes = {L"상용", L"쉐어웨어", L"프리웨어"};
  Sheet check = ReadSheet(tables / "checklist.tsv", kCheckListColumns, true);
  Sheet font = ReadSheet(tables / "fontlist.tsv", kCheckListColumns, true);
  Sheet user = ReadSheet(tables / "userchecklist.tsv", kUserCheckListColumns, true);
  Sheet filter = ReadSheet(tables / "filter.tsv", kFilterColumns, true);
  Sheet package = ReadSheet(tables / "package.tsv", kPackageColumns, true);
  Sheet sub = ReadSheet(tables / "package_sub.tsv", kSubColumns, false);

  // Kept because packages and editions may name only programs of the check list. IDs are unique
  // within one list; the font list may use a number of the check list again.
  std::set<long> checkIds = CheckIds(check, L"DB_ID");
  CheckIds(font, L"DB_ID");
  CheckIds(user, L"DB_ID");
  std::set<long> packageIds = CheckIds(package, L"DB_ID");
  CheckLicenceTypes(check, programTypes);
  CheckLicenceTypes(user, programTypes);
  CheckLicenceTypes(package, programTypes);
  // A font is commercial, free or just marked as a font.
  CheckLicenceTypes(font, {L"상용", L"쉐어웨어", L"프리웨어", L"폰트"});
  CheckListKind(check, KeyListKind::kCheckList);
  CheckListKind(font, KeyListKind::kFontList);
  // Called for its checks alone: the first bad SUIT throws.
  for (std::size_t r = 0; r < package.rows.size(); ++r) Members(package, r, package.rows[r][Col(package, L"SUIT")], false, checkIds);
  std::set<std::pair<std::wstring, std::wstring>> editionKeys;
  for (std::size_t r = 0; r < sub.rows.size(); ++r) {
    const StringArray& row = sub.rows[r];
    const std::wstring& pid = row[Col(sub, L"PACKAGE_ID")];
    // The order matters: the number is converted only once it is known to be digits and short
    // enough.
    if (!plat::IsAllDigits(pid) || pid.size() > 9 || !packageIds.count(std::stol(pid)))
      Fail(Where(sub, r), "PACKAGE_ID " + plat::ToUtf8(pid) + " is not in package.tsv");
    Members(sub, r, row[Col(sub, L"SUIT")], true, checkIds);
    // The key is the pair of package and SUIT, so two packages may have the same SUIT. Since
    // members must ascend, one set cannot slip through as both "1;2;" and "2;1;".
    if (!editionKeys.insert({pid, row[Col(sub, L"SUIT")]}).second) Fail(Where(sub, r), "two editions with one SUIT");
  }

  // Comes after all the table checks, so a refused table does not even create the output folder. A
  // folder that exists already is no error.
  fs::create_directories(output);
  WriteKeyFile(output / "windowchecklist.dat", check.version, {{L"#CHECKLIST", &check}});
  WriteKeyFile(output / "fontchecklist.dat", font.version, {{L"#CHECKLIST", &font}});
  WriteKeyFile(output / "userchecklist.dat", user.version, {{L"#CHECKLIST", &user}});
  WriteKeyFile(output / "windowfilterlist.dat", filter.version, {{L"#SWLIST", &filter}});
  WriteKeyFile(output / "windowpcklist.dat", package.version, {{L"#PACKAGE", &package}, {L"#SUB", &sub}});
  std::printf("kex-keyfiles: %zu programs, %zu fonts, %zu user programs, %zu filters, %zu packages (%zu editions) -> %s\n",
              check.rows.size(), font.rows.size(), user.rows.size(), filter.rows.size(), package.rows.size(),
              sub.rows.size(), output.string().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kex-keyfiles <tables folder> <output folder>\n");
    // Exit code 2 is for wrong usage, 1 for a refused table or a failed write.
    return 2;
  }
  try {
    return Run(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kex-keyfiles: %s\n", e.what());
    return 1;
  }
}
