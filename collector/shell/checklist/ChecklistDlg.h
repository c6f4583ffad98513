// The modeless check-list window "SW 찾기": the auditor looks up programs of the check
// list and members of the package list by product type, company and program, and adds
// the rows chosen to the document in front (by "추 가", Escape or a double click) or
// drags them onto a document's list as "CHECK" data.
//
// The window lives until its close box is used; then it destroys itself and calls
// m_onDestroyed (the main frame forgets its pointer there).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "collector/shell/checklist/core/CheckListTarget.h"
#include "collector/shell/checklist/core/ChecklistSearch.h"
#include "platform/wx/wxpch.h"

#include <wx/choice.h>

class CACEdit;
class CKexListCtrl;

// The add target of the main frame's active document window: its view, else its
// document, when that is an ICheckListTarget; null otherwise (also without a window).
ICheckListTarget* ResolveActiveCheckListTarget(wxWindow* mainFrame);

class CChecklistDlg : public wxDialog {
 public:
  CChecklistDlg();
  ~CChecklistDlg() override;

  // Creates the window (hidden) and runs the first search; false when it could not be
  // created.
  bool Create(wxWindow* owner);

  // Word lists of the two fields for the product type (LoadKeyFiles).
  void LoadKeyFiles();
  // Reads the fields and lists the rows found; a missing key file is said and the list
  // keeps its rows.
  void Search();
  // The add command: the chosen rows go to the target of the document in front.
  void OnBnClickedAdd();
  // The key files were replaced: the package members are rebuilt and the search runs
  // again, so no old row index is ever handed on.
  void OnKeyFilesReloaded();
  // The "CHECK" data of the selected rows (in list order, rows whose index no longer
  // fits its key file left out); empty when nothing is selected.
  std::string BuildDragPayload();
  // The chosen rows as the add command hands them on.
  std::vector<ChecklistEntry> SelectedEntries() const;

  // Reads the controls into the members (true) or the members into the controls.
  void UpdateData(bool save);

  CKexListCtrl* m_list = nullptr;
  CACEdit* m_editCompany = nullptr;
  CACEdit* m_editProduct = nullptr;
  wxChoice* m_comboType = nullptr;
  std::wstring m_strCompany;
  std::wstring m_strProduct;
  int m_nProductType = kTypeAll;
  int m_bLaidOut = 0;
  // Mode and target given by the opener; the add command finds its target anew.
  int m_nMode = -1;
  ICheckListTarget* m_pTarget = nullptr;

  // Finds the target of the add command (default: the owner's active document window).
  std::function<ICheckListTarget*()> m_resolveTarget;
  std::function<void()> m_onDestroyed;
  ChecklistSearch& Engine() { return m_search; }

 private:
  void LayoutList();
  void OnTypeChanged(wxCommandEvent& event);
  void OnBeginDrag(wxListEvent& event);
  void OnActivate(wxActivateEvent& event);

  ChecklistSearch m_search;
  bool m_refreshing = false;
};
