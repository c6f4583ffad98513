/*
 * Turns a failed toolkit check into one line of text. LogToolkitAsserts installs OnAssert, which
 * builds the line, writes it to standard error as UTF-8 and then passes the same text to the log
 * function, if one is set. That function pointer is the only shared state, atomic because checks
 * can fail on any thread.
 */
#include "platform/wx/asserts.h"

#include <atomic>
#include <cstdio>

#include <wx/debug.h>
#include <wx/string.h>

#include "platform/text.h"

namespace plat {
namespace {

std::atomic<void (*)(const std::wstring&)> g_log{nullptr};

void OnAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
              const wxString& message) {
  const std::wstring text = ToolkitAssertText(file.ToStdWstring(), line, function.ToStdWstring(),
                                              condition.ToStdWstring(), message.ToStdWstring());
  std::fprintf(stderr, "%s\n", ToUtf8(text).c_str());
  if (auto log = g_log.load()) log(text);
}

}  // namespace

std::wstring ToolkitAssertText(const std::wstring& file, int line, const std::wstring& function,
                               const std::wstring& condition, const std::wstring& message) {
  std::wstring text = L"Toolkit check failed: " + file + L"(" + std::to_wstring(line) + L") in " + function +
                      L"(): \"" + condition + L"\"";
  if (!message.empty()) text += L": " + message;
  return text;
}

void LogToolkitAsserts(void (*log)(const std::wstring& line)) {
  // Stored before the handler goes in, so the first check to fail already finds it.
  g_log = log;
  wxSetAssertHandler(OnAssert);
}

}  // namespace plat
