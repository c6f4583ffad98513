// What the check-list window's add command hands its chosen rows to: the document in
// front (a per-PC document writes "#SWLIST" rows, a result view adds programs and
// installations). The main frame finds the target through the view (or, failing that,
// the document) of its active child window; a window whose view and document are no
// ICheckListTarget (an aggregate document) gets nothing.
#pragma once

#include <string>
#include <vector>

class ICheckListTarget {
 public:
  virtual ~ICheckListTarget() = default;
  // rows: the key-file row index of each chosen row, in list order, every one inside
  // its table when the call is made; words: the product-type word of each ("단품",
  // "Windows" or "패키지"; same length as rows, never empty); productType: the window's
  // product type (0 전체, 1 단품, 2 패키지, 3 Windows) at the time of the command.
  virtual void AddFromChecklist(const std::vector<unsigned>& rows, const std::vector<std::wstring>& words,
                                int productType) = 0;
};
