// The agent's result lines (one per finding) under a lock, their regrouping, and the
// per-PC result file (.kvd) writer and reader.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class RunConfig;

// One result line: the row number, then the 22 cells GUBUN .. LIC of the result
// file's #SWLIST, joined by TAB.
using ResultRow = std::wstring;
using ResultRowArray = std::vector<ResultRow>;

// Sort context of CompareResultRows: {column key, ascending}.
struct ResultSortContext {
  int key = 0;
  int ascending = 1;
};

// <0, 0, >0 for rowA against rowB by the context's column (keys 0 number, 1 GUBUN,
// 2 SW_TYPE, 3 DISP_COMPANY, 4 DISP_PRODUCT, 5 EXE_FILE, 6 PATH, 7 INSTALL_DATE,
// 8 CREATE_DATE, 9 ETC). Keys 0 and 1 compare numbers, the others text ignoring case.
int CompareResultRows(const ResultSortContext& context, const ResultRow& rowA, const ResultRow& rowB);
// Row numbers (cell 0) ascending.
int CompareRowNumbers(const ResultRow& rowA, const ResultRow& rowB);

// Rows by four of their cells compared in lower case (A-Z): a flat open-addressing
// table of (hash, row position), so that a duplicate test costs one probe sequence
// instead of a scan of the list.
class RowKeyIndex {
 public:
  // A stale index is rebuilt from the rows at its next use; until then adding rows
  // costs nothing.
  RowKeyIndex(std::array<std::size_t, 4> cells, bool stale) : cells_(cells), stale_(stale) {}
  void Clear();
  void MarkStale() { stale_ = true; }
  void Add(const std::vector<std::wstring>& rows, std::size_t position);
  void Rebuild(const std::vector<std::wstring>& rows);
  bool Contains(const std::vector<std::wstring>& rows, const std::wstring* const texts[4]);

 private:
  // 8 bytes a slot keep the table small enough to stay in cache; a 32-bit hash only
  // picks candidates, which are then compared with the row itself.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t position = kEmpty;
  };
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  void Insert(std::uint32_t hash, std::uint32_t position);

  std::array<std::size_t, 4> cells_;
  bool stale_;
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

class ResultList {
 public:
  explicit ResultList(RunConfig* runConfig = nullptr) : runConfig_(runConfig) {}
  ResultList(const ResultList&) = delete;
  ResultList& operator=(const ResultList&) = delete;

  void SetRunConfig(RunConfig* runConfig);

  // Appends the row as it is (the caller put the number in front).
  void Add(const ResultRow& row);
  // Appends "%d\t%s" of (count + 1, cells), cells being the 22 cells GUBUN .. LIC.
  void AddNumbered(const std::wstring& cells);
  void Clear();
  void CopyTo(ResultRowArray& rows) const;
  int GetCount() const;
  // True when a row has these GUBUN, DB_ID, DISP_PRODUCT and PRICE (cells 1, 2, 9,
  // 10), compared in lower case (A-Z).
  bool ContainsRow(const std::wstring& gubun, const std::wstring& dbId, const std::wstring& dispProduct,
                   const std::wstring& price) const;
  // The same test on COMPANY, PRODUCT, VERSION and ORIGINAL_FILE (cells 3 to 6).
  bool ContainsRowByKey(const std::wstring& company, const std::wstring& product, const std::wstring& version,
                        const std::wstring& originalFile) const;
  // Removes every row whose DB_ID is "%d" of dbId and whose number is "%d" of number.
  void RemoveRow(int dbId, int number);
  // GUBUN-0 rows first, then the operating-system row (ETC "OS"), then every other row
  // by GUBUN; renumbered from 1. Rows without GUBUN or ETC are dropped.
  void Rearrange();

  // Writes the per-PC result file: header and user information from the run record,
  // or, for a list read from a file, that file's own header and user information;
  // the rows by number. The previous file stays whole when the write fails.
  bool SaveResultFile(const std::wstring& path);
  // Why the last SaveResultFile failed: a Windows error code (a conversion failure is
  // kErrorNoUnicodeTranslation); 0 after a success.
  std::uint32_t LastSaveError() const;
  // Replaces the rows by the #SWLIST rows of a result file; the list is unchanged on
  // failure, when errorText may hold a message for the user.
  bool LoadResultFile(const std::wstring& path, std::wstring& errorText);

 private:
  // Caller holds lock_.
  void IndexLastRow();
  void MarkIndexStale();
  std::wstring BuildHeaderSection() const;
  std::wstring BuildUserInfoSection() const;

  mutable std::mutex lock_;
  ResultRowArray rows_;
  RunConfig* runConfig_ = nullptr;
  // GUBUN, DB_ID, DISP_PRODUCT, PRICE (the duplicate test of every run, kept up to
  // date) and COMPANY, PRODUCT, VERSION, ORIGINAL_FILE (used once after a run, built
  // when first asked). After rows were removed or moved both are rebuilt at their
  // next use.
  mutable RowKeyIndex rowKeys_{{1, 2, 9, 10}, false};
  mutable RowKeyIndex productKeys_{{3, 4, 5, 6}, true};
  // Section lines of the file the rows were loaded from; used instead of this PC's
  // until the list is cleared.
  bool fromFile_ = false;
  std::uint32_t lastSaveError_ = 0;
  std::vector<std::wstring> loadedHeader_;
  std::vector<std::wstring> loadedUserInfo_;
};
