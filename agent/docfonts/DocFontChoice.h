// The checks of the document choice: the path, company, user and result-name part
// that the choice dialog takes, the result file's name built from them, and whether
// that file exists already. No window here; the dialog shows the texts.
#pragma once

#include <string>

class RunConfig;

// The texts of the dialog as they are read from its controls.
struct DocChoiceInput {
  int pathKind = 0;  // 0 one document, 1 a folder
  std::wstring path, company, user, part;
};

// Which text a rejection is about, for the dialog's focus.
enum class DocChoiceField { None, Path, Company, User, Part };

struct DocChoiceCheck {
  bool ok = false;
  std::wstring message;  // the box text when rejected
  DocChoiceField focus = DocChoiceField::None;  // set when the focus moves to the text
  DocChoiceInput accepted;  // the trimmed texts
};

// The longest result-file name, in UTF-16 units: it must fit the transfer's 50-unit
// name field with its terminator.
inline constexpr int kMaxResultNameLength = 49;

// Trims the four texts and checks them in order: path, company, user, the characters
// of company, user and part, the length of the result file's name.
DocChoiceCheck CheckDocChoice(const DocChoiceInput& input);

// The forbidden characters of a file-name part as the message lists them, one per
// line; empty when there is none. Besides the Windows file-name characters and the
// underscore, control characters are refused: Linux would take them in a file name,
// and a TAB would split the result file's user-information row.
std::wstring ForbiddenNameChars(const std::wstring& text);

// Writes accepted texts into the run record (company, user, result-name part, PC kind
// 0, the document path and its kind).
void StoreDocChoice(const DocChoiceInput& accepted, RunConfig& runConfig);

// "%s_%s_%s.kvd" of company, user and part.
std::wstring ResultFileNameOf(const std::wstring& company, const std::wstring& user, const std::wstring& part);

// name := the result file's name from the run record; exists := whether the program
// folder's CheckOut\KVD holds an entry of that name (A-Z case ignored, as Windows
// finds it). Always true.
bool ResultFileExists(const RunConfig& runConfig, std::wstring& name, bool& exists);

// The overwrite question for an existing result file.
std::wstring OverwriteQuestionText(const std::wstring& name);
