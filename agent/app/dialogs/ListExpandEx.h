// The enlarged result list ("점검목록"): a resizable window whose list fills it.
#pragma once

#include <wx/dialog.h>

#include "agent/app/dialogs/ResultListView.h"

class CListExpandEx : public wxDialog {
 public:
  // lines: the lines the main dialog shows, in its order; not owned.
  CListExpandEx(wxWindow* parent, const ResultRowArray* lines);

  CResultListView* List() const { return m_list; }

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void FitColumns();

  // The narrowest a long text column is made to fit the window.
  static constexpr int kMinimumTextColumn = 80;

  const ResultRowArray* m_pLines;
  CResultListView* m_list = nullptr;
  int m_textWidths[kResultColumnCount] = {};
  bool m_measured = false;
};
