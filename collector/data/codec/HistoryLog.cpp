#include "collector/data/codec/HistoryLog.h"

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/timeutil.h"

std::string FormatHistoryEntry(const std::wstring& timeText, const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  bytes += plat::ToUtf16LE(plat::Format(L"%s\t%s\r\n", timeText, text));
  return bytes;
}

void WriteHistoryLog(const std::wstring& text) {
  std::wstring timeText = plat::FormatLocalTime(L"%Y-%m-%d %H:%M:%S", plat::Now());
  std::wstring folder = plat::GetModuleFileNameW();
  std::size_t slash = folder.rfind(L'\\');
  folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
  folder += L"CheckOut";
  plat::CreateFolderTree(folder);
  folder += L"\\LOGS";
  plat::CreateFolderTree(folder);
  plat::File f;
  if (!f.Open(folder + L"\\history.log", plat::kFileReadWrite | plat::kFileCreate | plat::kShareDenyNone)) return;
  std::string bytes = FormatHistoryEntry(timeText, text);
  f.SeekToEnd();
  f.Write(bytes.data(), bytes.size());
  f.Flush();
  f.Close();
}

void LogEvent(const std::wstring& part1, const std::wstring& part2, const std::wstring& part3) {
  WriteHistoryLog(plat::Format(L"%s: %s: %s", part1, part2, part3));
}

void LogError(std::uint32_t errorCode, const std::wstring& part1, const std::wstring& part2,
              const std::wstring& part3) {
  WriteHistoryLog(plat::Format(L"%s: %s: %s: error: %d", part1, part2, part3, static_cast<int>(errorCode)));
}
