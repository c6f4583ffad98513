// The agent's result lines (one per finding) under a lock, their regrouping, and the
// per-PC result file (.kvd) writer and reader.
#pragma once

#include <mutex>
#include <string>
#include <unordered_set>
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
  // Replaces the rows by the #SWLIST rows of a result file; the list is unchanged on
  // failure, when errorText may hold a message for the user.
  bool LoadResultFile(const std::wstring& path, std::wstring& errorText);

 private:
  // Caller holds lock_.
  void IndexRow(const ResultRow& row);
  void RebuildIndex();
  std::wstring BuildHeaderSection() const;
  std::wstring BuildUserInfoSection() const;

  mutable std::mutex lock_;
  ResultRowArray rows_;
  RunConfig* runConfig_ = nullptr;
  // Lower-case keys of every row, so that the duplicate tests do not scan the list.
  std::unordered_set<std::wstring> rowKeys_;
  std::unordered_set<std::wstring> productKeys_;
  // Section lines of the file the rows were loaded from; used instead of this PC's
  // until the list is cleared.
  bool fromFile_ = false;
  std::vector<std::wstring> loadedHeader_;
  std::vector<std::wstring> loadedUserInfo_;
};
