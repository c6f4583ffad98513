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

// Trims the four texts and checks them in order: path, then company, user and part as
// every result-file name is checked (CheckResultNameEntry): present, their characters,
// the name they make and its length.
DocChoiceCheck CheckDocChoice(const DocChoiceInput& input);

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
