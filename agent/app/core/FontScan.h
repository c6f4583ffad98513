// The installed-font step of an inspection: font files of the Windows font folder and
// of the current user's font folder that the font list knows become "9" lines.
#pragma once

#include <string>

class AgentSettings;
class FontList;
class ResultList;
class RunConfig;

struct FontScanContext {
  const FontList& fontList;
  const AgentSettings& settings;
  RunConfig& runConfig;
  ResultList& resultList;
};

// One folder ("<folder>\*.*"): every plain file counts as inspected; those the font
// list knows are added (once, when IsExist is 1). False only when the folder cannot
// be listed.
bool ScanFontFolder(const FontScanContext& context, const std::wstring& folder);

// windowsFolder\Fonts, then, when that could be listed, the user's font folder
// (profiles folder\user\AppData\Local\Microsoft\Windows\Fonts); the result of the last
// scan made. With the Windows folder unknown (empty) nothing is scanned and the
// result is false. On a host without that Windows folder the host's own font folders
// stand in for both (plat::GetFontFolders); the result is then true when any of them
// could be listed.
bool ScanFontFolders(const FontScanContext& context, const std::wstring& windowsFolder,
                     const std::wstring& profilesFolder, const std::wstring& userName);
