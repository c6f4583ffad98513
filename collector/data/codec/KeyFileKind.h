// The check list (windowchecklist.dat) and the font list (fontchecklist.dat) are key
// files of one layout: the same sections and the same columns. What tells them apart is
// what their rows name in EXE_FILE: a font list names font files, a check list names
// programs. Both programs judge a downloaded list by this one rule before they take it,
// from the file itself, so they give the same verdict on every file.
#pragma once

#include <string>
#include <string_view>

#include "collector/data/codec/DataCodec.h"

enum class KeyListKind {
  kNeither,    // no row names anything, or the file does not read the same to both programs
  kCheckList,  // a row names a program, and every row holds the cells a check list needs
  kFontList,   // every row that names a file names a font file
};

// True for the name of a font file as a font folder holds it: .ttf, .ttc, .otf, .otc,
// .fon, .fnt, .pfb or .pfm (A-Z case ignored), after something.
bool IsFontFileName(std::wstring_view name);

// Judges the deciphered lines of a list in the check-list layout:
// - the four markers "#HEADER_START", "#HEADER_END", "#CHECKLIST_START" and
//   "#CHECKLIST_END" count at their last occurrence; each must be there, the same line
//   whether carriage returns are removed before comparing (the collector) or not (the
//   agent), and in that order (the agent's reader requires it);
// - the rows are the lines strictly between the list's markers, carriage returns
//   removed, cells split at TAB; a row's EXE_FILE (cell 5, blanks trimmed) names
//   nothing when it is empty, "-" or "null" (any case);
// - a row without the six cells DB_ID to EXE_FILE, or whose DB_ID is a number beyond
//   32 bits, is one the agent's check-list reader refuses: with such a row the list is
//   no check list, while a font list keeps it (both readers pass it over).
KeyListKind KeyListKindOfLines(const StringArray& lines);
// The same for a data file, deciphered with the key in force; kNeither when it cannot
// be read.
KeyListKind KeyListKindOfFile(const std::wstring& path);
