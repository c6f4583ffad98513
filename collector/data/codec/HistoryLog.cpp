/*
 * Writes diagnostic entries to one log file, opening and closing it for each write so that no
 * handle is held in between. LogEvent and LogError only build the text for WriteHistoryLog, which
 * stamps, encodes and flushes it; AppendHistoryLogBytes takes bytes already formatted and skips
 * the flush. Both writers hold g_logLock from open to close, and drop the entry without a report
 * when the log cannot be opened.
 */
#include "collector/data/codec/HistoryLog.h"
#include "collector/data/codec/HistoryLogText.h"

#include <cstdio>
#include <mutex>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/timeutil.h"

std::string FormatHistoryEntry(const std::wstring& timeText, const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  bytes += plat::ToUtf16LE(plat::Format(L"%s\t%s\r\n", timeText, text));
  return bytes;
}

namespace {

// Writers of this process take turns: each appends at the end as it finds it.
std::mutex g_logLock;

bool OpenHistoryLog(plat::File& f) {
  std::wstring folder = plat::GetModuleFileNameW();
  std::size_t slash = folder.rfind(L'\\');
  // The trailing backslash stays on; a module path without one gives a folder relative to the
  // current directory.
  folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
  folder += L"CheckOut";
  plat::CreateFolderTree(folder);
  folder += L"\\LOGS";
  plat::CreateFolderTree(folder);
  // LOGS takes the agents' logs through the share: a link or a pipe another login put
  // there under the log's name is neither followed nor written.
  return f.Open(folder + L"\\history.log",
                plat::kFileReadWrite | plat::kFileCreate | plat::kShareDenyNone | plat::kFileRegularOnly);
}

bool IsLineBreaker(std::uint32_t c) {
  // The mask test catches the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE.
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
         c == 0xFEFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE ||
         c > 0x10FFFF;
}

}  // namespace

void WriteHistoryLog(const std::wstring& text) {
  // Stamped before waiting for the lock, so entries of two threads can stand slightly out of time
  // order.
  std::wstring timeText = plat::FormatLocalTime(L"%Y-%m-%d %H:%M:%S", plat::Now());
  std::lock_guard<std::mutex> lock(g_logLock);
  plat::File f;
  if (!OpenHistoryLog(f)) return;
  std::string bytes = FormatHistoryEntry(timeText, text);
  f.SeekToEnd();
  f.Write(bytes.data(), bytes.size());
  f.Flush();
  f.Close();
}

void AppendHistoryLogBytes(const std::string& bytes) {
  if (bytes.empty()) return;
  std::lock_guard<std::mutex> lock(g_logLock);
  plat::File f;
  if (!OpenHistoryLog(f)) return;
  f.SeekToEnd();
  f.Write(bytes.data(), bytes.size());
  f.Close();
}

std::wstring EscapeForLog(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  wchar_t buf[16];
  for (wchar_t wc : text) {
    const auto c = static_cast<std::uint32_t>(wc);
    // Doubled so that a backslash typed in the text cannot be taken for the start of an escape
    // made below.
    if (wc == L'\\') {
      out += L"\\\\";
    } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      std::swprintf(buf, 16, L"\\x%02X", static_cast<unsigned>(c));
      out += buf;
    } else if (IsLineBreaker(c)) {
      std::swprintf(buf, 16, c > 0xFFFF ? L"\\U%08X" : L"\\u%04X", static_cast<unsigned>(c));
      out += buf;
    } else {
      out.push_back(wc);
    }
  }
  return out;
}

void LogEvent(const std::wstring& part1, const std::wstring& part2, const std::wstring& part3) {
  WriteHistoryLog(plat::Format(L"%s: %s: %s", part1, part2, part3));
}

void LogError(std::uint32_t errorCode, const std::wstring& part1, const std::wstring& part2,
              const std::wstring& part3) {
  // Codes above 0x7FFFFFFF come out negative: 0x80070005 is logged as -2147024891.
  WriteHistoryLog(plat::Format(L"%s: %s: %s: error: %d", part1, part2, part3, static_cast<int>(errorCode)));
}
