// The names a per-PC result file may carry from the agent to the collector: one rule,
// which the agent applies where the name's texts are typed and before it writes or
// sends the file, and the collector applies to every name it receives. A name passes
// when the agents' system can create it exactly as it stands and it shows as what it
// is: no character a file name there cannot hold, none that is invisible, reorders the
// text or breaks the line, no blank at either end, no leading dot, no device name, and
// the extension ".kvd".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What a character is to the rule.
enum class NameCharKind {
  kPlain,      // allowed anywhere
  kBlank,      // a blank (U+0020, no-break and wide spaces): allowed inside, not at either end
  kReserved,   // \ / : * ? " < > |
  kControl,    // C0 and C1 controls, DEL
  kLineBreak,  // line and paragraph separators
  kDirection,  // bidirectional marks and controls
  kInvisible,  // shows as nothing: zero-width characters, joiners, the byte-order mark,
               // the Hangul fillers, variation selectors, tags and the other default
               // ignorable characters
  kInvalid,    // non-characters, surrogates, U+FFFD (a lone surrogate decoded)
};
NameCharKind ClassifyNameChar(wchar_t c);
// True for every kind a result-file name may not hold anywhere.
bool IsRefusedNameChar(wchar_t c);

// The text with blanks (NameCharKind::kBlank, TAB, CR, LF) removed at both ends: what
// the agent takes of a typed name text.
std::wstring TrimNameBlanks(std::wstring_view text);

// How a message names a character: a reserved or plain character as itself, any other
// by its code point and what it is, e.g. "U+200B(보이지 않는 문자)".
std::wstring NameCharText(wchar_t c);

enum class ResultNameProblem {
  kNone,
  kEmpty,          // nothing, "." or ".."
  kLeadingDot,     // hidden and temporary files begin with one
  kRefusedChar,    // a character IsRefusedNameChar refuses, at `at`
  kLeadingBlank,
  kTrailingBlank,
  kNotKvd,         // not "<something>.kvd" (A-Z case ignored)
  kDeviceName,     // CON, PRN, AUX, NUL, COM0-9, LPT0-9 before the first dot
};

struct ResultNameCheck {
  ResultNameProblem problem = ResultNameProblem::kNone;
  std::size_t at = 0;      // where the problem is (the character, or the start)
  std::size_t length = 0;  // how many characters it covers (the device name's length)
  bool ok() const { return problem == ResultNameProblem::kNone; }
};

// Checks a bare file name (no folder) as the collector stores it.
ResultNameCheck CheckResultFileName(std::wstring_view name);

// One sentence saying what is wrong with the name, naming the character; empty when
// nothing is.
std::wstring ResultNameProblemText(std::wstring_view name, const ResultNameCheck& check);
