// Where the installed fonts of this host are, for a host without a Windows folder.
#pragma once

#include <string>
#include <vector>

namespace plat {

// The folders that stand in for the fonts folder of Windows: every font folder that
// fontconfig lists for this host (its configured folders and the folders below them),
// then the current user's ($XDG_DATA_HOME/fonts, by default ~/.local/share/fonts, and
// ~/.fonts). Windows-form paths through the drive table, each once, in that order;
// folders that do not exist are left out. FONTCONFIG_FILE chooses another fontconfig
// configuration, as for every program that uses fontconfig.
std::vector<std::wstring> GetFontFolders();

}  // namespace plat
