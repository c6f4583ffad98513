/*
 * Writes finished byte buffers to disk and builds the paths they go to. WriteWholeFile reports
 * failure as an error code, and WriteReportPage turns that into a message box and an empty path.
 */
#include "collector/shell/reports/core/ReportFiles.h"

#include "collector/data/CollectorUtil.h"
#include "platform/file.h"
#include "platform/filesafe.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"

// programFolder must already end with a separator, as none is added before CheckOut.
std::wstring ReportFolder(const std::wstring& programFolder) { return programFolder + L"CheckOut" + L"\\RST"; }

std::uint32_t WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes, bool exclusive) {
  plat::File f;
  unsigned flags = plat::kFileWrite | plat::kFileCreate | plat::kFileTruncate;
  if (exclusive) flags |= plat::kShareExclusive;
  // 0 means success to the callers, so a failure that left no error code gets a substitute.
  if (!f.Open(path, flags)) return f.LastError() ? f.LastError() : plat::kErrorAccessDenied;
  if (!f.Write(bytes.data(), bytes.size()) || !f.Flush()) {
    std::uint32_t err = f.LastError() ? f.LastError() : plat::kErrorWriteFault;
    return err;
  }
  f.Close();
  return 0;
}

std::wstring WriteReportPage(const std::wstring& programFolder, const std::wstring& fileName,
                             const std::function<std::vector<std::uint8_t>()>& build) {
  const std::wstring folder = ReportFolder(programFolder);
  if (!EnsureFolder(folder)) return std::wstring();
  const std::wstring path = folder + L"\\" + fileName;
  // build() runs in full before the old file is opened and truncated.
  std::uint32_t err = WriteWholeFile(path, build(), true);
  if (err != 0) {
    plat::Prompts().MessageBox(plat::WriteFailureMessage(L"보고서 파일을 만들지 못했습니다.", path, err), L"",
                               plat::MB_OK | plat::MB_ICONWARNING);
    return std::wstring();
  }
  return path;
}

// "/home/u" gives "/home/u/a.xls" and "C:\out" gives "C:\out\a.xls"; an empty folder gives the
// bare name.
std::wstring JoinFolder(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  wchar_t last = folder.back();
  if (last == L'/' || last == L'\\') return folder + name;
  return folder + (folder[0] == L'/' ? L"/" : L"\\") + name;
}
