// Starting programs: a program file and an argument vector, no shell in between
// (ShellExecute / CreateProcess of the Windows programs).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

// Starts the program (Windows-form or native path) with these arguments; argv[0] is the
// program's own path. The child inherits the environment and the current folder, and
// is reaped in the background. True when the program was started; error (optional)
// gets a Windows error code otherwise (2 file not found, 5 access denied, ...).
bool StartProgram(const std::wstring& program, const std::vector<std::wstring>& args,
                  std::uint32_t* error = nullptr);

// Tests: replaces the start by a hook that gets the native path and the full argv and
// returns what StartProgram returns; an empty function restores the real start.
using StartProgramHook = std::function<bool(const std::string& nativePath, const std::vector<std::string>& argv)>;
void SetStartProgramHook(StartProgramHook hook);

}  // namespace plat

namespace plat {

// Runs a program (native path; argv[0] is the path) with these arguments, no shell in
// between, and waits for it to end; output gets what it wrote to its standard output
// and error, up to 1 MB. The exit code, or -1 when it could not be started (error
// gets the Windows error code) or ended by a signal.
int RunProgramAndWait(const std::string& nativeProgram, const std::vector<std::string>& args, std::string& output,
                      std::uint32_t* error = nullptr);

}  // namespace plat
