// Free helpers of the agent: version information of program files, version texts,
// file-name tests, profile folders, dates, number texts, error texts, the cells of a
// result row and the decimal conversion every reader of the agent uses.
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace plat {
class VersionInfo;
}

// ---- decimal conversion ----
// Leading blanks and one sign allowed, stops at the first non-digit, no digits gives
// 0. On a value outside 32 bits logs "[Util] Out of range for converting to integer."
// (error level) and returns false; value is then unchanged.
bool StrToInt32(const std::wstring& text, int& value);

// ---- version information ----
bool GetFileVersionStrings(const std::wstring& path, std::wstring& fixedProductVersion,
                           std::wstring& fixedFileVersion, std::wstring& companyName, std::wstring& productName,
                           std::wstring& productVersion, std::wstring& fileVersion, std::wstring& originalFilename);
// The same from version information already loaded (false when Load failed).
bool GetFileVersionStrings(const plat::VersionInfo& info, std::wstring& fixedProductVersion,
                           std::wstring& fixedFileVersion, std::wstring& companyName, std::wstring& productName,
                           std::wstring& productVersion, std::wstring& fileVersion, std::wstring& originalFilename);
// One string of the block: "-" when missing or empty; CR LF, TAB and LF become blanks.
bool QueryVersionString(const plat::VersionInfo& versionBlock, std::uint32_t translation, const std::wstring& name,
                        std::wstring& value);
// True when an Autodesk Revit of release 22 or later is to report its file version.
bool ApplyRevitVersionRule(const std::wstring& companyName, const std::wstring& productName,
                           const std::wstring& originalFilename, const std::wstring& productVersion,
                           const std::wstring& fileVersion, std::wstring& result);
std::wstring GetProductVersion(const std::wstring& path);
std::wstring GetProductName(const std::wstring& path);
// Trims, turns ',' into '.', and takes the first four pieces between dots. Always true.
bool SplitVersion(const std::wstring& version, std::wstring& major, std::wstring& minor, std::wstring& build,
                  std::wstring& revision);
// The text's code page 949 bytes read as UTF-8 (invalid sequences become U+FFFD).
bool Utf8ToAscii(const std::wstring& text, std::wstring& result);

// ---- file names and folders ----
bool IsExeFile(const std::wstring& path);
bool IsDllFile(const std::wstring& path);
// The profiles folder (Windows form), empty on failure.
std::wstring GetProfileDirectory();
// Inserts the full path of every sub-folder of folder. Always true.
bool ListProfileFolders(const std::wstring& folder, std::set<std::wstring>& folders);
// Local date "%d-%02d-%02d" of the file's creation / last access; empty when the file
// cannot be read, "-" when the file system does not know the time (it reads 0).
std::wstring GetFileCreationDate(const std::wstring& path);
std::wstring GetFileLastAccessDate(const std::wstring& path);
// Appends a line per character not allowed in a result-file name; false when any.
bool CheckFileNameChars(const std::wstring& text, std::wstring& found);

// ---- texts ----
// The text in code page 949. False (narrow unchanged) when it cannot be converted.
bool ToCp949String(const std::wstring& text, std::string& narrow);
// Today's local date, "%4d-%02d-%02d" and "%4d%02d%02d".
std::wstring FormatDateDash();
std::wstring FormatDateCompact();
std::wstring FormatElapsed(long long seconds);
// Decimal text with "," between groups of three digits.
std::wstring FormatThousands(const std::wstring& text);
// Short Korean text for a file error cause code.
std::wstring FileErrorText(int code);
// A readable description of a Windows error code (FormatMessage), for messages shown
// to the user.
std::wstring SystemErrorText(std::uint32_t code);
// The cells of a result row that the agent's list views show, SW_TYPE as a word.
bool ParseListColumns(const std::wstring& row, std::wstring& cell0, std::wstring& cell1, std::wstring& cell2,
                      std::wstring& cell8, std::wstring& cell9, std::wstring& cell7, std::wstring& cell11,
                      std::wstring& cell12, std::wstring& cell14, std::wstring& cell18, std::wstring& cell19);

// ---- cells of TAB-separated rows ----
// Cell index of row (0 first): false when the row has fewer TABs than index. An empty
// cell is an empty text.
bool GetCellAt(const std::wstring& row, std::size_t index, std::wstring& cell);
// The same, an empty text for a missing cell.
std::wstring CellOrEmpty(const std::wstring& row, std::size_t index);
