/*
 * Loads the check list into two maps and answers lookups from them: idsByKey leads from a folded
 * product key to the ids that share it, rowById from an id to its raw row, out of which further
 * cells are cut on demand. The version data of a scanned file enters through FindInstalledProduct,
 * an already known key through FindProductIdByKey, and both leave the choice among several ids to
 * ResolveDuplicates. Load has to succeed first, as the lookups do not test the loaded flag
 * themselves.
 */
#include "agent/inventory/CheckList.h"

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/KeyFileReader.h"
#include "agent/inventory/RegUtils.h"
#include "platform/text.h"

namespace {
const std::vector<const wchar_t*> kMarkers = {L"#HEADER_START", L"#HEADER_END", L"#CHECKLIST_START",
                                              L"#CHECKLIST_END"};

// Version cell of the match key: no blanks, ',' read as '.'.
std::wstring CleanVersion(const std::wstring& version) {
  std::wstring out;
  out.reserve(version.size());
  for (wchar_t c : version) {
    if (c == L' ') continue;
    out.push_back(c == L',' ? L'.' : c);
  }
  return out;
}
}  // namespace

// Storing and searching both build their keys here, so they fold alike; only A-Z is folded, and
// other letters must match exactly. Row cells are split at tabs and cannot contain one, so the tab
// keeps neighbouring parts from running together. "Autodesk, Inc.", "AutoCAD 2022", "R24.1" and
// "acad.exe" give the four parts "autodesk, inc.", "autocad 2022", "r24.1" and "acad.exe".
std::wstring CheckList::MakeProductKey(const std::wstring& company, const std::wstring& product,
                                       const std::wstring& version, const std::wstring& originalFile) {
  std::wstring key;
  key.reserve(company.size() + product.size() + version.size() + originalFile.size() + 3);
  key += company;
  key += L'\t';
  key += product;
  key += L'\t';
  key += version;
  key += L'\t';
  key += originalFile;
  for (auto& c : key) c = plat::FoldLowerAZ(c);
  return key;
}

bool CheckList::ParseRow(const std::wstring& row, int& id, std::wstring& company, std::wstring& product,
                         std::wstring& version, std::wstring& originalFile) {
  static const wchar_t* const kMissing[] = {
      L"[CheckList] Failed to get company from check list.",
      L"[CheckList] Failed to get product from check list.",
      L"[CheckList] Failed to get version from check list.",
      L"[CheckList] Failed to get original file name from check list.",
      L"[CheckList] Failed to get exe file name from check list.",
  };
  std::wstring cells[6];
  // Cells 0 to 5 in one pass; cell 5 only has to exist.
  std::size_t start = 0;
  for (std::size_t i = 0; i < 6; ++i) {
    const std::size_t tab = row.find(L'\t', start);
    cells[i].assign(row, start, tab == std::wstring::npos ? std::wstring::npos : tab - start);
    if (tab == std::wstring::npos) {
      // A missing tab after cell i means that cell i + 1 does not exist, which is why kMissing
      // starts with the company: a row of five cells stops at i = 4 and logs the exe file name. At
      // i = 5 the row may simply end. Empty cells are accepted here.
      if (i < 5) {
        WriteLog(kLogError, kMissing[i]);
        return false;
      }
      break;
    }
    start = tab + 1;
  }
  int value = 0;
  // The outputs are written only after the id has been converted, so a rejected row leaves the
  // caller's variables as they were.
  if (!StrToInt32(cells[0], value)) {
    WriteLog(kLogError, L"[CheckList] Failed to convert sw-id to integer.");
    return false;
  }
  id = value;
  company = plat::TrimW(cells[1]);
  product = plat::TrimW(cells[2]);
  version = plat::TrimW(cells[3]);
  originalFile = plat::TrimW(cells[4]);
  return true;
}

bool CheckList::Load(std::wstring& errorTitle, const std::wstring& path) {
  errorTitle.clear();
  header.clear();
  rowById.clear();
  idsByKey.clear();
  // Stays 0 until the last row has been taken, so this flag and the return value, not the size of
  // the maps, tell whether a complete list is in memory.
  loaded = 0;
  const std::wstring file = path.empty() ? g_strCheckListPath : path;
  KeyFileContent content;
  switch (ReadKeyFile(file, kMarkers, content, errorTitle)) {
    case KeyFileStatus::Ok: break;
    case KeyFileStatus::OpenFailed:
      WriteLog(kLogError, L"[CheckList] Failed to open check list file(%s: %s).", errorTitle, file);
      return false;
    case KeyFileStatus::Empty:
      WriteLog(kLogError, L"[CheckList] Failed to decrypt check list.");
      return false;
    case KeyFileStatus::MarkerMissing:
      WriteLog(kLogError, L"[CheckList] Invalid check list(not-found).");
      return false;
    case KeyFileStatus::BadOrder:
      WriteLog(kLogError, L"[CheckList] Invalid check list(invalid-order).");
      return false;
  }
  const std::wstring headerLine = KeyFileHeader(content);
  std::vector<std::wstring> rows = TakeKeyFileRows(content, 2);
  for (auto& row : rows) {
    int id = 0;
    std::wstring company, product, version, originalFile;
    // One bad row fails the whole load; it is not skipped.
    if (!ParseRow(row, id, company, product, version, originalFile)) {
      errorTitle = L"식별자 오류";
      WriteLog(kLogError, L"[CheckList] Failed to get product keys from check list.");
      return false;
    }
    // The key is entered before the row is moved into rowById. Rows with the same key collect
    // their ids in one set. If an id comes twice, the first row is kept for its details, while the
    // keys of both rows lead to that id.
    idsByKey[MakeProductKey(company, product, CleanVersion(version), originalFile)].insert(id);
    rowById.try_emplace(id, std::move(row));
  }
  header = headerLine;
  loaded = 1;
  return true;
}

// With one id there is nothing to choose and the registry is not read. With several, each id is
// followed from its registry path to a ProductCode, from there to the uninstall entry, and its
// InstallLocation is compared with folder. The first match in ascending id order wins; if none
// matches, the lowest id is taken, so any non-empty set ends with found at 1.
void CheckList::ResolveDuplicates(const std::wstring& folder, const std::set<int>& ids, int& resultId,
                                  int& found) const {
  resultId = 0;
  found = 0;
  if (ids.empty()) return;
  if (ids.size() == 1) {
    resultId = *ids.begin();
    found = 1;
    return;
  }
  WriteLog(kLogInfo, L"[CheckList] More than 2 products found.");
  for (int id : ids) {
    std::wstring regPath;
    const auto row = rowById.find(id);
    if (row == rowById.end() || !GetCellAt(row->second, 13, regPath)) {
      WriteLog(kLogError, L"[CheckList] Failed to get reg-path from check list while check existance.");
      regPath.clear();
    }
    WriteLog(kLogInfo, L"[CheckList] Registry-Path is '%s'.", regPath);
    // The part up to the first backslash is dropped because the query names the hive itself:
    // "HKEY_LOCAL_MACHINE\SOFTWARE\App" becomes "SOFTWARE\App". A path without a backslash gives
    // an empty sub-key.
    const std::size_t slash = regPath.find(L'\\');
    const std::wstring subKey = slash == std::wstring::npos ? std::wstring() : regPath.substr(slash + 1);
    WriteLog(kLogInfo, L"[CheckList] Registry-Path's Sub-Key is '%s'.", subKey);

    std::wstring productCode;
    int hasCode = 0;
    if (!RegUtils::QueryStringValue(plat::Hive::LocalMachine, subKey, L"ProductCode", productCode, hasCode))
      WriteLog(kLogError, L"[CheckList] Failed to get product code from registry.");
    if (!hasCode) {
      WriteLog(kLogInfo, L"[CheckList] ProductCode is not found.");
      continue;
    }
    WriteLog(kLogInfo, L"[CheckList] ProductCode is '%s'.", productCode);
    std::wstring location;
    int hasLocation = 0;
    if (!RegUtils::QueryStringValue(plat::Hive::LocalMachine,
                                    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + productCode,
                                    L"InstallLocation", location, hasLocation))
      WriteLog(kLogError, L"[CheckList] Failed to get product code from registry.");
    if (!hasLocation) {
      WriteLog(kLogInfo, L"[CheckList] InstallLocation is not found.");
      continue;
    }
    WriteLog(kLogInfo, L"[CheckList] InstallLocation is '%s'.", location);
    // Cutting at the last backslash turns "C:\Tools\App\" into "C:\Tools\App", the form without a
    // trailing backslash that folder is compared in.
    const std::size_t last = location.rfind(L'\\');
    const std::wstring installFolder = last == std::wstring::npos ? std::wstring() : location.substr(0, last);
    WriteLog(kLogInfo, L"[CheckList] Compare install_location: '%s' with dir: '%s'.", installFolder, folder);
    if (plat::EqualsNoCaseAZ(installFolder, folder)) {
      resultId = id;
      found = 1;
      return;
    }
  }
  resultId = *ids.begin();
  found = 1;
}

// Returns false without touching resultId when no key matches, so the caller must not read it
// then.
bool CheckList::FindInstalledProduct(const std::wstring& folder, const std::wstring& /*fileName*/,
                                     const std::wstring& company, const std::wstring& product,
                                     const std::wstring& version, const std::wstring& originalFile,
                                     int& resultId) const {
  std::wstring major, minor, build, revision;
  SplitVersion(version, major, minor, build, revision);
  int found = 0;
  if (plat::EqualsNoCaseAZ(company, L"Autodesk, Inc.") && plat::EqualsNoCaseAZ(originalFile, L"acad.exe") &&
      plat::LowerAZ(product).find(L"autocad") != std::wstring::npos) {
    const std::wstring release = plat::LowerAZ(plat::Format(L"%s.%s", major, minor));
    // Later releases are reported by the AutoCAD inventory from the registry.
    if (release.compare(L"r24.1") < 0) {
      WriteLog(kLogTrace, L"[CheckList] Proceed AutoCADs.(%s, %s)", product, release);
      // AutoCAD rows are sought by major and minor only, without the steps from full version to
      // major used below.
      const auto it = idsByKey.find(MakeProductKey(company, product, major + L"." + minor, originalFile));
      if (it == idsByKey.end()) return false;
      ResolveDuplicates(folder, it->second, resultId, found);
      return found != 0;
    }
    WriteLog(kLogTrace, L"[CheckList] Skip AutoCADs.(%s, %s)", product, release);
    return false;
  }
  // Goes from the most exact version to the least: parts 12, 3, 4 and 5 are tried as the full
  // text, then "12.3", then "12". The first key present decides, so a row for the exact version is
  // preferred to one for the major version alone.
  for (const std::wstring& v : {version, major + L"." + minor, major}) {
    const auto it = idsByKey.find(MakeProductKey(company, product, v, originalFile));
    if (it == idsByKey.end()) continue;
    ResolveDuplicates(folder, it->second, resultId, found);
    return found != 0;
  }
  return false;
}

bool CheckList::FindProductIdByKey(const std::wstring& company, const std::wstring& product,
                                   const std::wstring& version, const std::wstring& originalFile,
                                   int& resultId) const {
  resultId = 0;
  const auto it = idsByKey.find(MakeProductKey(company, product, version, originalFile));
  if (it == idsByKey.end()) return false;
  int found = 0;
  // No folder is known here, so the empty text can match only an install location with nothing
  // before its last backslash or without one; otherwise several ids end with the lowest.
  ResolveDuplicates(L"", it->second, resultId, found);
  return true;
}

bool CheckList::GetRowDetails(const int& dbId, std::wstring& dispCompany, std::wstring& dispProduct,
                              std::wstring& price, std::wstring& swType, std::wstring& regPath) const {
  const auto it = rowById.find(dbId);
  if (it == rowById.end()) return false;
  static const struct {
    std::size_t cell;
    const wchar_t* missing;
  } kCells[] = {
      {6, L"[CheckList] Failed to get disp-company from check list."},
      {7, L"[CheckList] Failed to get disp-produce from check list."},
      {8, L"[CheckList] Failed to get price from check list."},
      {9, L"[CheckList] Failed to get sw-type from check list."},
      {13, L"[CheckList] Failed to get reg-path from check list."},
  };
  // All five cells are read before an output is written, so a row that lacks one returns false and
  // leaves the caller's texts unchanged.
  std::wstring values[5];
  for (std::size_t i = 0; i < 5; ++i) {
    if (!GetCellAt(it->second, kCells[i].cell, values[i])) {
      WriteLog(kLogError, kCells[i].missing);
      return false;
    }
  }
  dispCompany = plat::TrimW(values[0]);
  dispProduct = plat::TrimW(values[1]);
  price = plat::TrimW(values[2]);
  swType = plat::TrimW(values[3]);
  regPath = plat::TrimW(values[4]);
  return true;
}

bool CheckList::FindByProductAndDispCompany(const std::wstring& product, const std::wstring& dispCompany,
                                            std::wstring& dbId, std::wstring& price, std::wstring& swType) const {
  for (const auto& [id, row] : rowById) {
    std::wstring rowProduct, rowDispCompany;
    // Rows are visited in ascending id order; one that lacks either cell is passed over, not
    // treated as an error.
    if (!GetCellAt(row, 2, rowProduct) || !GetCellAt(row, 6, rowDispCompany)) continue;
    if (!plat::EqualsNoCaseAZ(rowProduct, product) || !plat::EqualsNoCaseAZ(rowDispCompany, dispCompany)) continue;
    dbId = CellOrEmpty(row, 0);
    price = CellOrEmpty(row, 8);
    swType = CellOrEmpty(row, 9);
    return true;
  }
  return true;
}

bool CheckList::CollectDispCompanies(std::map<std::wstring, bool>& companies) const {
  for (const auto& [id, row] : rowById) {
    std::wstring dispCompany;
    // Many rows can name the same company; try_emplace makes one entry of them and leaves a flag
    // that is already set. Spellings that differ in case stay separate entries.
    if (GetCellAt(row, 6, dispCompany)) companies.try_emplace(dispCompany, false);
  }
  return true;
}
