// The scope of one inspection by copyright holder (the check list's DISP_COMPANY
// values): the working state of the scope dialog, which holders are available and which
// are chosen, and the hand-over of the choice to the run record.
#pragma once

#include <map>
#include <string>
#include <vector>

class CheckList;
class RunConfig;

class CopyrightScope {
 public:
  // Every holder of the check list, none chosen.
  void Load(const CheckList& checkList);

  // Holders not chosen, in map order; with a search text (trimmed), only those whose
  // A-Z lower-cased text contains the lower-cased search text.
  std::vector<std::wstring> Available(const std::wstring& search = L"") const;
  std::vector<std::wstring> Chosen() const;
  // Sets / clears the flag of each holder named exactly; unknown names are ignored.
  void Choose(const std::vector<std::wstring>& holders);
  void Unchoose(const std::vector<std::wstring>& holders);
  bool HasChoice() const;
  // False when nothing is chosen (the run record is then unchanged); else the working
  // map is exchanged with the run record's holder map.
  bool CommitTo(RunConfig& runConfig);

  // holder -> chosen
  std::map<std::wstring, bool> holders;
};

// The choice of scope as the main dialog asks for it: the dialog, or a test's script.
class ScopeSelector {
 public:
  virtual ~ScopeSelector() = default;
  // IDOK when a scope was chosen and given to the run record, IDCANCEL when not (the
  // run record is then unchanged).
  virtual int SelectScope(const CheckList& checkList, RunConfig& runConfig) = 0;
};
