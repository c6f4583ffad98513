// The agent's check list (windowchecklist.dat): turns the version information of a
// program file into a check-list row.
#pragma once

#include <map>
#include <set>
#include <string>

class CheckList {
 public:
  CheckList() = default;
  ~CheckList() = default;

  // Reads the check list at path (empty: g_strCheckListPath). On failure errorTitle
  // holds "복호화 오류", "파일 손상 오류", "컨텐츠 오류", "식별자 오류" or the text of the
  // open failure's cause.
  bool Load(std::wstring& errorTitle, const std::wstring& path = L"");

  // The row of a found program; version already without blanks and with '.' for ','.
  bool FindInstalledProduct(const std::wstring& folder, const std::wstring& fileName, const std::wstring& company,
                            const std::wstring& product, const std::wstring& version,
                            const std::wstring& originalFile, int& resultId) const;
  // The row of exactly this product key; false with resultId 0 when none.
  bool FindProductIdByKey(const std::wstring& company, const std::wstring& product, const std::wstring& version,
                          const std::wstring& originalFile, int& resultId) const;
  // DISP_COMPANY, DISP_PRODUCT, PRICE, SW_TYPE and REG_PATH of the row, trimmed.
  bool GetRowDetails(const int& dbId, std::wstring& dispCompany, std::wstring& dispProduct, std::wstring& price,
                     std::wstring& swType, std::wstring& regPath) const;
  // The first row (by DB_ID) with this PRODUCT and DISP_COMPANY, ignoring case.
  bool FindByProductAndDispCompany(const std::wstring& product, const std::wstring& dispCompany, std::wstring& dbId,
                                   std::wstring& price, std::wstring& swType) const;
  // Inserts every DISP_COMPANY with the flag false (present keys keep theirs).
  bool CollectDispCompanies(std::map<std::wstring, bool>& companies) const;

  // Parses the cells of a row: the id and the four key cells, trimmed.
  static bool ParseRow(const std::wstring& row, int& id, std::wstring& company, std::wstring& product,
                       std::wstring& version, std::wstring& originalFile);
  // Chooses among the ids of one key by the install folder recorded in the registry.
  void ResolveDuplicates(const std::wstring& folder, const std::set<int>& ids, int& resultId, int& found) const;

  // Lower-case product key of the four texts as given.
  static std::wstring MakeProductKey(const std::wstring& company, const std::wstring& product,
                                     const std::wstring& version, const std::wstring& originalFile);

  int loaded = 0;
  std::wstring header;
  std::map<int, std::wstring> rowById;
  std::map<std::wstring, std::set<int>> idsByKey;
};
