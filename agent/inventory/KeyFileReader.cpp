/*
 * Turns an enciphered key file into lines and locates the marker lines that divide it into
 * sections. ReadKeyFile fills a KeyFileContent; KeyFileHeader and TakeKeyFileRows then index its
 * markerLines unchecked, so they may run only after it returned Ok. An open failure also leaves a
 * cause code, from which the title is made.
 */
#include "agent/inventory/KeyFileReader.h"

#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentUtils.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/file.h"
#include "platform/paths.h"

int FileErrorCause(std::uint32_t winError, const std::wstring& path) {
  switch (winError) {
    case plat::kErrorFileNotFound: {
      // Windows tells a missing folder from a missing file.
      const std::wstring folder = GetFolderPath(path);
      // Without a folder part there is nothing to test, so the file itself counts as missing.
      if (!folder.empty() && !plat::FolderExists(folder)) return 3;
      return 2;
    }
    case plat::kErrorPathNotFound: return 3;
    case 4: return 4;
    case plat::kErrorAccessDenied: return 5;
    case plat::kErrorSharingViolation: return 11;
    default: return 1;
  }
}

KeyFileStatus ReadKeyFile(const std::wstring& path, const std::vector<const wchar_t*>& markers,
                          KeyFileContent& content, std::wstring& title) {
  content = KeyFileContent();
  plat::File file;
  if (!file.Open(path, plat::kFileRead | plat::kShareDenyNone)) {
    content.openCause = FileErrorCause(file.LastError(), path);
    title = FileErrorText(content.openCause);
    return KeyFileStatus::OpenFailed;
  }
  if (!DecipherOpenFileToLines(content.lines, file)) {
    title = L"복호화 오류";
    return KeyFileStatus::Empty;
  }
  file.Close();

  // No line can have this index, so a marker that still holds it after the scan was not found.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  content.markerLines.assign(markers.size(), kNone);
  for (std::size_t i = 0; i < content.lines.size(); ++i)
    for (std::size_t m = 0; m < markers.size(); ++m)
      if (content.lines[i] == markers[m]) content.markerLines[m] = i;
  for (std::size_t p : content.markerLines) {
    if (p == kNone) {
      title = L"파일 손상 오류";
      return KeyFileStatus::MarkerMissing;
    }
  }
  // Strictly rising indices keep each section's end behind its start: 0, 2, 3, 6 passes, while 0,
  // 3, 2, 6 fails at the pair 3, 2.
  for (std::size_t m = 1; m < markers.size(); ++m) {
    if (content.markerLines[m - 1] >= content.markerLines[m]) {
      title = L"컨텐츠 오류";
      return KeyFileStatus::BadOrder;
    }
  }
  return KeyFileStatus::Ok;
}

std::wstring KeyFileHeader(const KeyFileContent& content) {
  const std::size_t at = content.markerLines[0] + 1;
  return at < content.lines.size() ? content.lines[at] : std::wstring();
}

std::vector<std::wstring> TakeKeyFileRows(KeyFileContent& content, std::size_t startIndex) {
  std::vector<std::wstring> rows;
  // With markers at 0, 2, 3, 6 and startIndex 2, first is 4 and end is 6, which gives two rows.
  const std::size_t first = content.markerLines[startIndex] + 1;
  const std::size_t end = content.markerLines[startIndex + 1];
  rows.reserve(end > first ? end - first : 0);
  for (std::size_t i = first; i < end; ++i) {
    // Moving empties no slot of the vector, so the line indices of other sections still hold, but
    // a section can be taken only once.
    std::wstring row = std::move(content.lines[i]);
    if (row.find(L'\r') != std::wstring::npos) std::erase(row, L'\r');
    rows.push_back(std::move(row));
  }
  return rows;
}
