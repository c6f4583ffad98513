/*
 * Holds the rules that tie a file pane to its folder, with no window involved. Everything rests on
 * one table of pane parameters: the listing, the move to the holding folder and the double-click
 * path each take folder names or extensions that come from it. A listing splits what it finds into
 * usable and unreadable names, and a failed move returns an error code that is turned into a
 * message separately.
 */
#include "collector/shell/panes/FilePaneFiles.h"

#include "collector/data/CollectorUtil.h"
#include "collector/data/HoldingFolder.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {

// FilePaneSpecOf indexes this table by the numeric value of FilePaneKind, so the rows must stay in
// the order Kvd, Tls, Rst. The pane ids do not follow that order.
const FilePaneSpec kSpecs[] = {
    {FilePaneKind::Kvd, L"KVD", L"kvd", L"개별 점검 파일", L"TMP_KVD",
     L"삭제하시겠습니까?\n\n삭제한 파일은 'TMP_KVD' 폴더로 이동합니다.", 1000},
    {FilePaneKind::Tls, L"TLS", L"tls", L"취합 파일", L"TMP_TLS",
     L"삭제하시겠습니까?\n\n삭제한 파일은 'TMP_TLS' 폴더로 이동합니다.", 1002},
    {FilePaneKind::Rst, L"RST", L"rst", L"취합 점검 파일", L"TMP_RST",
     L"삭제하시겠습니까?\n\n삭제한 파일은 'TMP_RST' 폴더로 이동합니다.", 1001},
};

std::wstring CheckOutFolder(const wchar_t* sub) { return GetModuleDirectory() + L"CheckOut\\" + sub; }

}  // namespace

const FilePaneSpec& FilePaneSpecOf(FilePaneKind kind) { return kSpecs[static_cast<int>(kind)]; }

std::wstring FilePaneFolder(FilePaneKind kind) { return CheckOutFolder(FilePaneSpecOf(kind).folder); }
std::wstring FilePaneHoldingFolder(FilePaneKind kind) { return CheckOutFolder(FilePaneSpecOf(kind).holdingFolder); }

FolderListing ListFolderFiles(const std::wstring& folder, const std::wstring& extension) {
  FolderListing out;
  std::vector<plat::FindData> found;
  plat::FindFiles(folder + L"\\*." + extension, found);
  out.names.reserve(found.size());
  for (plat::FindData& f : found) {
    // A symbolic link is no file of the folder: opening, aggregating or deleting it
    // would reach whatever it names.
    if (f.isSymlink) continue;
    if (f.nameIsText && f.name.find(L'\\') == std::wstring::npos)
      out.names.push_back(std::move(f.name));
    else
      out.unreadableNames.push_back(std::move(f.name));
  }
  return out;
}

std::wstring UnreadableNamesText(const std::wstring& folder, const std::vector<std::wstring>& unreadableNames) {
  if (unreadableNames.empty()) return std::wstring();
  std::wstring shown;
  // At most three names are spelled out, while the count stays complete: five names give three,
  // then ", ...", and the number 5.
  for (std::size_t i = 0; i < unreadableNames.size() && i < 3; ++i) {
    if (i) shown += L", ";
    shown += unreadableNames[i];
  }
  if (unreadableNames.size() > 3) shown += L", ...";
  return plat::Format(L"이름을 읽을 수 없는 파일 %d개는 목록에 넣지 않았습니다 (%s): %s",
                      static_cast<int>(unreadableNames.size()), folder, shown);
}

std::uint32_t MoveToHoldingFolder(FilePaneKind kind, const std::wstring& name, std::wstring* keptAs) {
  return MoveIntoHoldingFolder(FilePaneFolder(kind) + L"\\" + name, FilePaneHoldingFolder(kind), name, keptAs);
}

std::wstring DeleteFailureText(std::uint32_t error, const std::wstring& sourcePath) {
  // A file in use gets its own wording, telling the user to close it and try again; other codes
  // show the system's message, trimmed so the blank lines around it stay even.
  const std::wstring reason = error == plat::kErrorSharingViolation
                                  ? std::wstring(L"해당 파일을 사용중입니다.\n파일을 닫고 다시 시도하십시오.")
                                  : plat::TrimW(plat::SystemMessageText(error));
  const std::wstring location = plat::Format(L"파일위치: %s", sourcePath);
  return plat::Format(L"삭제할 수 없습니다.\n\n%s\n\n%s", reason, location);
}

std::wstring OpenPathByType(const std::wstring& name) {
  const std::size_t dot = name.rfind(L'.');
  const std::size_t slash = name.rfind(L'\\');
  // In "a.b\list" the dot at 1 lies before the backslash at 3, so it belongs to a folder and the
  // name comes back unchanged.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return name;
  const std::wstring ext = name.substr(dot + 1);
  for (const FilePaneSpec& s : kSpecs)
    if (IsSameText(ext, s.extension, true)) return CheckOutFolder(s.folder) + L"\\" + name;
  return name;
}
