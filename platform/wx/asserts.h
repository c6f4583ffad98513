// The toolkit's failed checks (its asserts) are logged, never shown: a user does not
// meet the toolkit's assert dialog, whose questions only a developer could answer.
#pragma once

#include <string>

namespace plat {

// From now on a failed check of the toolkit is written as one line to the standard
// error stream and handed to log (which may be null); the program goes on. log can be
// called on any thread.
void LogToolkitAsserts(void (*log)(const std::wstring& line));

// The line of one failed check: where, the condition and the toolkit's message.
std::wstring ToolkitAssertText(const std::wstring& file, int line, const std::wstring& function,
                               const std::wstring& condition, const std::wstring& message);

}  // namespace plat
