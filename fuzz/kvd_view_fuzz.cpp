// A per-PC file in the per-PC view: what the collector does with a loaded file that any
// PC on an allowed network may have sent. The input up to the first zero byte is the
// file's plain text (code page 949), enciphered before it is read; the rest, as code
// page 949 split at bytes 0x01, is what a user types into the user information.
// Oracles:
// - the proposed save name holds no separator, reserved or control character;
// - the list rows agree with the cells the list asks for row by row;
// - an address accepted for opening holds no blank, quote, angle bracket or control
//   character;
// - the export takes no raw '<' from a cell;
// - user information typed in reads back as typed (TAB, CR, LF blanked, empty as "-"),
//   also after saving and reloading;
// - saving, reloading and saving again gives the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CollectorInput.h"
#include "collector/data/FileKVD.h"
#include "collector/data/codec/DataCodec.h"
#include "collector/shell/kvd/core/KvdRules.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

std::size_t CountLess(const std::wstring& text) {
  std::size_t n = 0;
  for (wchar_t c : text) n += c == L'<';
  return n;
}

std::wstring Typed(const std::wstring& text) {
  std::wstring t = CleanCellText(text);
  return t.empty() ? L"-" : t;
}

bool Reserved(wchar_t c) {
  return c < 0x20 || c == 0x7F || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeepHistoryLogUnwritten();
  static MemoryFile file, again;
  const std::size_t split = FirstPartSize(data, size);
  PutEnciphered(file, ByteArray(data, data + split));
  CFileKVD kvd;
  if (!kvd.Load(file.Path(), true)) return 0;

  for (wchar_t c : DefaultKvdSaveName(kvd, L"2026-12-18"))
    if (Reserved(c)) std::abort();

  const std::vector<KvdShownRow> shown = BuildKvdShownRows(kvd);
  const std::vector<int> tableRows = BuildKvdShownTableRows(kvd);
  if (tableRows.size() != shown.size()) std::abort();
  const KvdListColumns columns(*kvd.m_pSwList);
  const int width = KvdRowNumberWidth(kvd.m_pSwList->GetRowCount());
  std::vector<std::vector<std::wstring>> rows, blank;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const KvdShownRow& row = shown[i];
    if (row.tableIndex != tableRows[i] || row.cells.size() != static_cast<std::size_t>(kKvdListColumns)) std::abort();
    if (row.cells[0] != KvdRowNumber(static_cast<int>(i), width)) std::abort();
    for (int c = 1; c < kKvdListColumns; ++c)
      if (row.cells[static_cast<std::size_t>(c)] != KvdListCellText(*kvd.m_pSwList, columns, row.tableIndex, c))
        std::abort();
    KvdRowHasRegistry(*kvd.m_pSwList, columns, row.tableIndex);
    if (IsLaunchableWebAddress(row.web))
      for (wchar_t c : row.web)
        if (c <= 0x20 || c == 0x7F || c == L'"' || c == L'\'' || c == L'<' || c == L'>') std::abort();
    rows.push_back(row.cells);
    blank.emplace_back(row.cells.size(), L"x");
  }
  const std::wstring name = plat::FromCp949(std::string(reinterpret_cast<const char*>(data), split > 40 ? 40 : split));
  if (CountLess(BuildKvdExportHtml(name, rows)) != CountLess(BuildKvdExportHtml(name, blank))) std::abort();
  KvdRowTexts(kvd, tableRows);

  // User information typed in.
  UserEntry before = ReadKvdUserInfo(kvd);
  std::vector<std::string> fields(3);
  const std::size_t restAt = split < size ? split + 1 : size;
  for (std::size_t i = restAt, f = 0; i < size; ++i) {
    // A text field cannot hold a zero character: typed texts never carry one.
    if (data[i] == 1 && f < 2) ++f;
    else if (data[i] != 0) fields[f] += static_cast<char>(data[i]);
  }
  std::vector<std::wstring> typed;
  for (const std::string& f : fields) typed.push_back(plat::FromCp949(f));
  UserEntry entry;
  entry.company = typed[0];
  entry.computerName = typed[1];
  entry.userName = typed[2];
  entry.pcKind = static_cast<int>((size - restAt) % 2);
  const bool changed = ApplyKvdUserInfo(kvd, entry);
  const bool same = before.company == entry.company && before.computerName == entry.computerName &&
                    before.userName == entry.userName && before.pcKind == entry.pcKind;
  if (changed == same) std::abort();
  auto check = [&](const CFileKVD& k) {
    const UserEntry read = ReadKvdUserInfo(k);
    if (changed && (read.company != Typed(entry.company) || read.computerName != Typed(entry.computerName) ||
                    read.userName != Typed(entry.userName) || read.pcKind != entry.pcKind))
      std::abort();
  };
  check(kvd);
  for (wchar_t c : DefaultKvdSaveName(kvd, L"2026-12-18"))
    if (Reserved(c)) std::abort();

  // Saved, reloaded, saved again: the same bytes.
  ByteArray first;
  kvd.Serialize(first);
  PutEnciphered(again, first);
  CFileKVD reloaded;
  if (!reloaded.Load(again.Path(), true)) std::abort();
  check(reloaded);
  ByteArray second;
  reloaded.Serialize(second);
  if (second != first) std::abort();
  return 0;
}
