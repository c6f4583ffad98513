#include "platform/fonts.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <climits>
#include <algorithm>
#include <cstdlib>

#include "platform/paths.h"

namespace plat {
namespace {

bool IsFolder(const std::string& native) {
  struct stat st {};
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> UserFontFolders() {
  std::vector<std::string> out;
  const char* home = std::getenv("HOME");
  const bool haveHome = home && home[0] == '/';
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/')
    out.push_back(std::string(data) + "/fonts");
  else if (haveHome)
    out.push_back(std::string(home) + "/.local/share/fonts");
  if (haveHome) out.push_back(std::string(home) + "/.fonts");
  return out;
}

}  // namespace

std::vector<std::wstring> GetFontFolders() {
  std::vector<std::string> natives;
  // A configuration of its own, read now: the process-wide one of the toolkit is left
  // alone, and a changed FONTCONFIG_FILE takes effect.
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    if (FcStrList* dirs = FcConfigGetFontDirs(config)) {
      while (const FcChar8* dir = FcStrListNext(dirs)) natives.emplace_back(reinterpret_cast<const char*>(dir));
      FcStrListDone(dirs);
    }
    FcConfigDestroy(config);
  }
  for (std::string& user : UserFontFolders()) natives.push_back(std::move(user));

  // Each folder once, also when two names lead to it (a linked folder).
  std::vector<std::wstring> out;
  std::vector<std::string> seen;
  for (std::string& native : natives) {
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    if (native.empty() || native[0] != '/' || !IsFolder(native)) continue;
    char* real = ::realpath(native.c_str(), nullptr);
    const std::string identity = real ? std::string(real) : native;
    std::free(real);
    if (std::find(seen.begin(), seen.end(), identity) != seen.end()) continue;
    seen.push_back(identity);
    out.push_back(ToWindowsPath(native));
  }
  return out;
}

}  // namespace plat
