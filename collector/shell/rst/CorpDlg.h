// The company and enforcement panel of the result view: the audited company and the
// inspection details, loaded from and saved into "#BASEINFO".
#pragma once

#include <functional>
#include <string>

#include "platform/wx/wxpch.h"

class CTable;

class CCorpDlg : public wxPanel {
 public:
  explicit CCorpDlg(wxWindow* parent);
  // Fills the fields from the one-row "#BASEINFO" section.
  void LoadFromRst(CTable* baseInfo);
  // Checks the fields and stores them into "#BASEINFO"; false (and the user told)
  // when a field is refused.
  bool SaveToRst(CTable* baseInfo);
  // PC 수량.
  void SetPcCount(const std::wstring& count);
  // Called on every edit of a field.
  std::function<void()> onModified;
};
