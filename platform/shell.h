// Opening a file or folder with the desktop's default program.
#pragma once

#include <string>

namespace plat {

// Opens a native path with the desktop's opener (xdg-open, or `opener` when given).
// False when the opener cannot be started or reports within a few seconds that it
// could not open the path; true when it succeeded or is still starting a program.
bool OpenWithDesktop(const std::string& nativePath, const std::string& opener = "xdg-open");

}  // namespace plat
