// Small helpers of the collector: the program folder, time stamps, folder creation,
// text comparison, number formats, two sorts, per-user registry strings and version
// resources.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collector/data/codec/DataCodec.h"
#include "collector/data/codec/Table.h"

namespace plat {
class VersionInfo;
}

// ---- program folder, names and times ----

// The running program's folder, ending in a backslash ("C:\Tools\" for
// C:\Tools\app.exe); empty when its path holds no backslash.
std::wstring GetModuleDirectory();
// The same cut applied to a given program path.
std::wstring ModuleDirectoryOf(const std::wstring& modulePath);
// The running program's file name (the part after the last backslash).
std::wstring GetModuleFileTitle();
// The collector's format version text, written as KestraluxVer of the per-PC and
// aggregate files the collector creates: "2".
std::wstring LoadVersionResourceString();
// Local time now as "%Y%m%d_%H%M%S" (withTime) or "%Y%m%d".
std::wstring GetTimeStamp(bool withTime);

// ---- folders ----

// True when a file-system entry of that path exists; otherwise creates the folder,
// falling back to CreateFolderPath when that fails. Attributes are left as they were.
bool EnsureFolder(const std::wstring& path);
// Creates every missing folder along the path (each prefix ending before a
// backslash, then the whole path); the result is that of the last creation.
bool CreateFolderPath(const std::wstring& path);

// ---- texts and numbers ----

// Equal texts; ignoring the case of the letters A-Z when ignoreCase is set.
bool IsSameText(const std::wstring& a, const std::wstring& b, bool ignoreCase);
// "%d", left-padded with "0" to width (a width below 2 pads nothing).
std::wstring FormatZeroPadded(int value, int width);
// The value rounded to a whole number ("%.f").
std::wstring FormatDouble(double value);
// FormatDouble with "," between groups of three digits (1234567 -> 1,234,567).
std::wstring FormatThousands(double value);
// A count cell of a data file: ASCII digits only give their value (the empty text 0);
// anything else, or a value beyond the 32-bit signed range, gives -1.
int ReadCountCell(const std::wstring& cell);
// A cell of a table row as CTable::GetCell reads it, for a column index found once:
// "ERROR : Out Of Bounds Index" for a negative column, "ERROR : NULL" for no row or a
// column beyond the row.
const std::wstring& CellAt(const StringArray* row, int col);
// The same for a row of a multi-row table, without unpacking it.
CellRef CellAt(const TableRow* row, int col);

// ---- sorting ----

// Sorts unsigned 32-bit values in place, ascending or descending.
void BubbleSortDWords(std::vector<std::uint32_t>& values, bool ascending);
// Sorts decimal texts ascending by value (ReadCountCell, so a non-numeric text counts
// as 0xFFFFFFFF and ends last) and writes each back with "%d" ("007" -> "7", "x" -> "-1").
void SortNumericTexts(StringArray& texts);

// ---- registry (the current user's part) ----

// Reads the value of HKEY_CURRENT_USER\subKey into a buffer of 255 UTF-16 units; true
// with out set when the key opens and the value fits. Names are cut to 254 characters.
bool RegGetUserString(const std::wstring& subKey, const std::wstring& valueName, std::wstring& out);
// Writes the text (its UTF-16 units without a terminator) with the given type to an
// existing HKEY_CURRENT_USER\subKey; never creates the key. Texts cut to 254 characters.
bool RegSetUserString(const std::wstring& subKey, const std::wstring& valueName, const std::wstring& text,
                      std::uint32_t type);

// ---- files and versions ----

// The last component of a path (file name and extension).
std::wstring GetFileNameWithExt(const std::wstring& path);
// The file's fixed file version as "%d.%d.%d.%d"; empty without a version resource.
std::wstring GetFileVersionString(const std::wstring& path);
// Debugger output: written to stderr when KEX_DEBUG_OUTPUT is set in the environment.
void OutputDebugText(const std::wstring& text);

// Reader of a file's version strings.
class CFileVersion {
 public:
  CFileVersion();
  virtual ~CFileVersion();
  CFileVersion(const CFileVersion&) = delete;
  CFileVersion& operator=(const CFileVersion&) = delete;

  // Reads the version resource and its first translation; false (nothing kept) when
  // the file has none or the resource has no translation entry.
  bool Open(const std::wstring& path);
  // The string value of that name under the kept translation, else under 040904E4;
  // "-" when missing, empty or nothing is loaded. CR LF, TAB and LF become one blank.
  std::wstring QueryValue(const std::wstring& name) const;

  std::unique_ptr<plat::VersionInfo> m_pVersionData;
  std::uint32_t m_dwTranslation = 0;  // language high 16 bits, code page low 16 bits
};
