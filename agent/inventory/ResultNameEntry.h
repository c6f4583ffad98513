// The texts a result file's name is made of, as the agent's dialogs take them: company
// (department), user and the free part, joined as "%s_%s_%s.kvd". Both the
// user-information dialog and the document choice check them here, so that no name the
// agent writes or sends is one the collector refuses (CheckResultFileName).
#pragma once

#include <string>

// The longest result-file name in UTF-16 units: what the transfer header's 50-unit name
// field holds with its terminator.
inline constexpr int kMaxResultNameUnits = 49;

enum class ResultNameText { kNone, kCompany, kUser, kPart };

struct ResultNameEntryCheck {
  bool ok = false;
  std::wstring message;                       // the box text when refused
  ResultNameText text = ResultNameText::kNone;  // the text the refusal is about
  bool missing = false;                       // company or user left empty
  std::wstring company, user, part;           // trimmed (TrimNameBlanks)
  std::wstring fileName;                      // "%s_%s_%s.kvd", once built
};

// Trims the three texts and checks them in order: company and user not empty; the
// characters of company, user and part; the name they make (a leading dot, a device
// name); its length of at most 49 units.
ResultNameEntryCheck CheckResultNameEntry(const std::wstring& company, const std::wstring& user,
                                          const std::wstring& part);

// The characters of one text that may not stand in a result-file name, one line each
// as the refusal lists them: those of CheckFileNameChars (with the underscore, the
// names' separator), then every other character the result-file name rule refuses,
// named by NameCharText, each once in order of appearance. Empty when there is none.
std::wstring RefusedNameChars(const std::wstring& text);

// "%s_%s_%s.kvd" of company, user and part.
std::wstring MakeResultFileName(const std::wstring& company, const std::wstring& user, const std::wstring& part);
