// Folding per-PC result files into an aggregate file or a result file: one new PC
// row, package members folded into one package edition, every remaining program
// counted into its row (or added as a new row) with one history row per
// installation.
//
// Both aggregations share one engine, the Folder. It indexes the program rows of its
// target by their matching key (kind, company and product, A-Z case folded), so that
// each installation costs one look-up whatever the size of the target; the first
// matching row in row order is always the one counted. A Folder reads its target's
// tables once, when it is made, and from then on keeps its index up to date with the
// rows it adds itself: while a Folder is in use, its target's "#USERINFO" and
// "#SWLIST" must change only through it. It counts installations as numbers and
// writes them into the INSTALL_CNT and RIGHT_CNT cells when it is destroyed: read the
// counts after that.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "collector/data/codec/Table.h"

class CFileKVD;
class CFilePackage;
class CFileRST;
class CFileTLS;

// The next row ID of a table with an "ID" column: 1 plus the largest ID cell read as a
// count cell (ReadCountCell), 0 for a table without rows, -1 for no table. When the
// largest ID is already the largest 32-bit value no further ID exists: -1, so callers
// add nothing rather than repeat an ID.
int GetNextId(const CTable* table);

// Adds cells as one row of table exactly as AddRowText of the cells joined with TAB
// would (an empty cell becomes "-", an empty last cell is lost with its trailing TAB,
// a cell holding a TAB splits), without building the line. The new row index, or -1
// when the table refuses the row.
int AddJoinedRow(CTable& table, StringArray&& cells);

// AddJoinedRow for cells read in place.
int AddRefsRow(CTable& table, const CellRef* cells, std::size_t n);

// The matching key of a program row: kind, company and product folded to lower case
// (A-Z only) and joined with a separator that no cell holds.
std::wstring ProgramKey(const std::wstring& gubun, const std::wstring& company, const std::wstring& product);

namespace aggregate {

// Program rows by matching key: kind, company and product, A-Z folded. The key of
// three cells is kept as bytes (each part's length, then its characters, each a
// variable-length number: one byte for most), in one open-addressing table over one
// pool of key bytes: a look-up builds no string and touches two places in memory.
class ProgramIndex {
 public:
  // The first row added with the key of these cells, or -1.
  int Find(const CellRef& gubun, const CellRef& company, const CellRef& product);
  // Adds row under the key unless the key is there already (the first row stays).
  void Add(const CellRef& gubun, const CellRef& company, const CellRef& product, int row);

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0, length = 0;  // the key's bytes in pool_
    int row = -1;                          // -1: empty slot
  };
  // Builds the key in key_ and its hash; the slot holding it or the empty slot where
  // it belongs.
  Slot& Locate(const CellRef& gubun, const CellRef& company, const CellRef& product);
  void Grow();

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::string pool_;
  std::string key_;  // the key of the last look-up in its first keyLength_ bytes
  std::size_t keyLength_ = 0;
  std::uint64_t hash_ = 0;
};

class Folder {
 public:
  // Into an aggregate file (12-column program rows, key list) or into a result file
  // (13 columns with RIGHT_CNT, brand-PC operating systems licensed). Uses the file's
  // m_pPackageFile as it is now (none: no package folding).
  explicit Folder(CFileTLS& tls);
  explicit Folder(CFileRST& rst);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Folds one loaded per-PC file into the target; false, with nothing added, for a
  // null file or a refused user row. The per-PC object loses the rows of folded
  // package members (and, for a result file, is sorted by COMPANY and PRODUCT first).
  bool AddKvd(CFileKVD* kvd);
  // One pass of package folding over the per-PC program table of the PC userId; the
  // number of packages folded.
  int AddKvdPackages(CTable* kvdSwList, int userId);

 private:
  struct Package;
  struct Target;

  void IndexPrograms();
  void PreparePackages();
  int NextUserId() const;
  int NextProgramId() const;
  // Adds a program row; on success it joins the index.
  int AddProgram(StringArray&& cells, int id);
  // Counts one up in the program row's INSTALL_CNT (or RIGHT_CNT) cell. The counts are
  // kept as numbers while the Folder works and written into their cells by
  // WriteCounts, when it is destroyed.
  void CountInto(int row, bool right);
  void WriteCounts();
  int AddHistory(StringArray&& cells);

  std::unique_ptr<Target> t_;
  std::shared_ptr<CFilePackage> package_;
  // Matching key -> first program row with it.
  ProgramIndex programs_;
  int maxUserId_ = -1;
  int maxProgramId_ = -1;
  // Package rows that have editions, in row order, and which of them name a DB_ID.
  bool packagesReady_ = false;
  std::vector<Package> packages_;
  std::unordered_map<std::wstring, std::vector<int>> packagesOfMember_;
  // A bit for the hash of every member DB_ID: a DB_ID whose bit is clear is no member.
  static constexpr std::size_t kMemberFilterWords = 64;
  static std::size_t MemberHash(const CellRef& id);
  bool MaybeMember(const CellRef& id) const;
  std::uint64_t memberFilter_[kMemberFilterWords] = {};
  // Per program row: the number each count cell is to hold (what counting the cell
  // up would have written), or kNotCounted / kNoCell; the rows with counts, in the
  // order first counted.
  struct Counts {
    long long install, right;
  };
  std::vector<Counts> counts_;
  std::vector<int> counted_;
};

}  // namespace aggregate
