/*
 * Loads three marker-divided key files into memory and answers lookups on them. Each Load clears
 * its object, reads the file through ReadList, takes the section rows and sets loaded to 1 as its
 * last step, so loaded stays 0 after a failure. The filter and font lists keep their rows in file
 * order and map a text key to a row position, so rows must not be reordered or erased without
 * rebuilding indexByKey. The package list instead keys whole rows by the number in cell 0.
 */
#include "agent/inventory/KeyLists.h"

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/KeyFileReader.h"
#include "platform/text.h"

namespace {
// Log lines of the reading failures of one list.
struct ListTexts {
  const wchar_t* open;
  const wchar_t* decrypt;
  const wchar_t* notFound;
  const wchar_t* badOrder;
};

// Turns each failure status into one log line and a plain false. Only the open text receives
// arguments, the title and the path, so its two placeholders must stay in that order.
bool ReadLogged(const std::wstring& path, const std::vector<const wchar_t*>& markers, const ListTexts& texts,
                KeyFileContent& content, std::wstring& title) {
  switch (ReadKeyFile(path, markers, content, title)) {
    case KeyFileStatus::Ok: return true;
    case KeyFileStatus::OpenFailed: WriteLog(kLogError, texts.open, title, path); return false;
    case KeyFileStatus::Empty: WriteLog(kLogError, texts.decrypt); return false;
    case KeyFileStatus::MarkerMissing: WriteLog(kLogError, texts.notFound); return false;
    case KeyFileStatus::BadOrder: WriteLog(kLogError, texts.badOrder); return false;
  }
  // Reached only if the status holds a value outside the enum.
  return false;
}

// Reads the list at path (defaultPath when path is empty) and gives its header line;
// a failure is logged with texts.
bool ReadList(const std::wstring& path, const std::wstring& defaultPath, const std::vector<const wchar_t*>& markers,
              const ListTexts& texts, KeyFileContent& content, std::wstring& headerLine, std::wstring& title) {
  const std::wstring file = path.empty() ? defaultPath : path;
  if (!ReadLogged(file, markers, texts, content, title)) return false;
  headerLine = KeyFileHeader(content);
  return true;
}

// Parses cell 0 of every row as the id; failTitle and failText (with the cell) report
// the first that is not a number. add receives the id and the row.
template <class Add>
bool TakeIds(std::vector<std::wstring>& rows, const wchar_t* failTitle, const wchar_t* failText, std::wstring& title,
             Add add) {
  // Stops at the first bad id, when the rows before it have already been handed to add.
  for (auto& row : rows) {
    const std::wstring cell = CellOrEmpty(row, 0);
    int id = 0;
    if (!StrToInt32(cell, id)) {
      title = failTitle;
      WriteLog(kLogError, failText, cell);
      return false;
    }
    // The cell was copied out above, so the row can be given away here; rows holds only moved-from
    // strings afterwards.
    add(id, std::move(row));
  }
  return true;
}

// Empties a list of rows indexed by key (the filter and the font list) before a load.
template <class L>
void ClearIndexedList(L& list) {
  list.header.clear();
  list.rows.clear();
  list.indexByKey.clear();
  list.loaded = 0;
}
}  // namespace

// ---- FilterList ----

bool FilterList::Load(std::wstring& errorTitle, const std::wstring& path) {
  errorTitle.clear();
  ClearIndexedList(*this);
  static const ListTexts kTexts = {
      L"[FilterList] Failed to open filter list file(%s: %s).", L"[FilterList] Failed to decrypt filter list.",
      L"[FilterList] Invalid filter list(not-found).", L"[FilterList] Invalid filter list.(invalid-order)"};
  KeyFileContent content;
  std::wstring headerLine;
  if (!ReadList(path, g_strFilterListPath, {L"#HEADER_START", L"#HEADER_END", L"#SWLIST_START", L"#SWLIST_END"},
                kTexts, content, headerLine, errorTitle))
    return false;
  // Index 2 is the position of #SWLIST_START in the marker list above, not a line number.
  std::vector<std::wstring> newRows = TakeKeyFileRows(content, 2);
  // Rows and index are built in locals and swapped in at the end, so a bad row in the middle
  // leaves the object empty.
  std::map<std::wstring, int> newIndex;
  // Indexed by cell number, so the order must match the cells: company, product, version, original
  // file name.
  static const wchar_t* const kMissing[] = {
      L"[FilterList] Failed to get company from filter list.",
      L"[FilterList] Failed to get product from filter list.",
      L"[FilterList] Failed to get version from filter list.",
      L"[FilterList] Failed to get original file name from filter list.",
  };
  for (std::size_t i = 0; i < newRows.size(); ++i) {
    std::wstring cells[4];
    for (std::size_t c = 0; c < 4; ++c) {
      // One row without one of its four key cells rejects the whole list, unlike the font list,
      // which tolerates a row without a name.
      if (!GetCellAt(newRows[i], c, cells[c])) {
        WriteLog(kLogError, kMissing[c]);
        errorTitle = L"식별자 오류";
        WriteLog(kLogError, L"[FilterList] Failed to get product keys from filter list");
        return false;
      }
    }
    // try_emplace keeps the first row of a repeated key; later duplicates stay in rows but no
    // lookup returns them.
    newIndex.try_emplace(CheckList::MakeProductKey(cells[0], cells[1], cells[2], cells[3]), static_cast<int>(i));
  }
  header = headerLine;
  rows.swap(newRows);
  indexByKey.swap(newIndex);
  loaded = 1;
  return true;
}

// Looks for the exact version first and for the major part second, so a row for one specific
// version wins over a row for the whole major version. position is left unchanged when neither is
// found.
bool FilterList::Contains(const std::wstring& company, const std::wstring& product, const std::wstring& version,
                          const std::wstring& originalFile, int& position) const {
  auto it = indexByKey.find(CheckList::MakeProductKey(company, product, version, originalFile));
  if (it == indexByKey.end()) {
    std::wstring major, minor, build, revision;
    SplitVersion(version, major, minor, build, revision);
    // Only the version part of the key changes. A row listed with version 10 thus also covers a
    // program whose version splits into major 10.
    it = indexByKey.find(CheckList::MakeProductKey(company, product, major, originalFile));
    if (it == indexByKey.end()) return false;
  }
  position = it->second;
  return true;
}

// ---- FontList ----

bool FontList::Load(std::wstring& errorTitle, const std::wstring& path) {
  errorTitle.clear();
  ClearIndexedList(*this);
  static const ListTexts kTexts = {
      L"[FontList] Failed to open font list file(%s: %s).", L"[FontList] Failed to decrypt font list.",
      L"[FontList] Invalid font list(not-found).", L"[FontList] Invalid font list(invalid-order)."};
  KeyFileContent content;
  std::wstring headerLine;
  if (!ReadList(path, g_strFontListPath, {L"#HEADER_START", L"#HEADER_END", L"#CHECKLIST_START", L"#CHECKLIST_END"},
                kTexts, content, headerLine, errorTitle))
    return false;
  rows = TakeKeyFileRows(content, 2);
  // The index stores i, the position in rows, so rows without a name still count: if row 1 has
  // none, the name in row 2 maps to 2. The first row of a repeated name wins.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::wstring name;
    // A row without a file name stays in rows but cannot be found by name.
    if (GetCellAt(rows[i], 5, name)) indexByKey.try_emplace(plat::LowerAZ(name), static_cast<int>(i));
  }
  header = headerLine;
  loaded = 1;
  return true;
}

// The comparison is exact and the keys were lowered with plat::LowerAZ, so the caller must lower
// the name the same way.
bool FontList::FindByFileName(const std::wstring& lowerName, int& position) const {
  position = -1;
  const auto it = indexByKey.find(lowerName);
  if (it == indexByKey.end()) return false;
  position = it->second;
  return true;
}

bool FontList::GetRowFields(const int& position, std::wstring& dbId, std::wstring& product,
                            std::wstring& dispProduct, std::wstring& company, std::wstring& dispCompany,
                            std::wstring& version, std::wstring& swType, std::wstring& price) const {
  // The sign is tested before the cast, because -1, which FindByFileName gives for an unknown
  // name, would turn into a huge unsigned value.
  if (position < 0 || static_cast<std::size_t>(position) >= rows.size()) return false;
  const std::wstring& row = rows[static_cast<std::size_t>(position)];
  // The table pairs cell numbers with outputs, and its order is the order of filling. If cell 9
  // cannot be read, swType is cleared, the six fields before it are already set and price keeps
  // its old value.
  const struct {
    std::size_t cell;
    std::wstring* out;
  } kFields[] = {{0, &dbId},        {2, &product}, {7, &dispProduct}, {1, &company},
                 {6, &dispCompany}, {3, &version}, {9, &swType},      {8, &price}};
  for (const auto& f : kFields) {
    if (!GetCellAt(row, f.cell, *f.out)) {
      f.out->clear();
      return false;
    }
  }
  return true;
}

// ---- PackageList ----

bool PackageList::Load(std::wstring& errorTitle, const std::wstring& path) {
  errorTitle.clear();
  header.clear();
  packagesById.clear();
  subsByPackageId.clear();
  loaded = 0;
  static const ListTexts kTexts = {
      L"[PackageList] Failed to open package list file(%s: %s).", L"[PackageList] Failed to decrypt package list.",
      L"[PackageList] Invalid package list(not-found).", L"[PackageList] Invalid package list(invalid-order)."};
  KeyFileContent content;
  std::wstring headerLine;
  if (!ReadList(path, g_strPackageListPath,
                {L"#HEADER_START", L"#HEADER_END", L"#PACKAGE_START", L"#PACKAGE_END", L"#SUB_START", L"#SUB_END"},
                kTexts, content, headerLine, errorTitle))
    return false;
  // 2 and 4 are the positions of #PACKAGE_START and #SUB_START in the marker list. The sections do
  // not overlap, so taking one leaves the lines of the other intact.
  std::vector<std::wstring> packageRows = TakeKeyFileRows(content, 2);
  std::vector<std::wstring> subRows = TakeKeyFileRows(content, 4);
  // A repeated package id keeps its first row.
  if (!TakeIds(packageRows, L"변환 오류", L"[PackageList] Failed to convert package-id to integer(%s).", errorTitle,
               [&](int id, std::wstring&& row) { packagesById.try_emplace(id, std::move(row)); }))
    return false;
  // Sub rows may share an id; they collect under it in file order. The id is not checked against
  // packagesById.
  if (!TakeIds(subRows, L"서브변환 오류", L"[PackageList] Failed to convert sub-package-id to integer(%s).", errorTitle,
               [&](int id, std::wstring&& row) { subsByPackageId[id].push_back(std::move(row)); }))
    return false;
  header = headerLine;
  loaded = 1;
  return true;
}

bool PackageList::GetPackageIdFromProduct(const std::wstring& product, std::wstring& dbId) const {
  WriteLog(kLogTrace, L"[PackageList] Get Package Id From Product.");
  for (const auto& [id, row] : packagesById) {
    std::wstring rowProduct;
    // A row without cell 2 is logged and compared as empty text, and the search goes on.
    if (!GetCellAt(row, 2, rowProduct)) {
      WriteLog(kLogError, L"[PackageList] Failed to get product from package list.");
      rowProduct.clear();
    }
    if (plat::EqualsNoCaseAZ(rowProduct, product)) {
      // Gives the text of cell 0 as the file has it, not the parsed key.
      dbId = CellOrEmpty(row, 0);
      break;
    }
  }
  WriteLog(kLogTrace, L"[PackageList] Get Package Id From Product exit.");
  return true;
}

// insert does not merge: if subs already has an id, its vector stays as it is and the sub rows
// held here for that id are not added.
void PackageList::CopyTo(PackageRowMap& packages, PackageSubMap& subs) const {
  for (const auto& entry : packagesById) packages.insert(entry);
  for (const auto& entry : subsByPackageId) subs.insert(entry);
}
