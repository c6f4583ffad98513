// "선택 점검": the choice of the copyright holders that one inspection covers. Two
// lists with check boxes (available and chosen holders), a search over the available
// ones, and the hand-over of the choice to the run record on OK.
#pragma once

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include "agent/inventory/CopyrightScope.h"

class CheckList;
class RunConfig;

class CDlgSelectCopyrightCompany : public wxDialog {
 public:
  CDlgSelectCopyrightCompany(const CheckList* checkList, RunConfig* runConfig);

  // The handlers of the search button, ▶, ◀ and OK.
  void OnBnClickedFind();
  void OnBnClickedAdd();
  void OnBnClickedRemove();
  void OnOK();

  wxTextCtrl* SearchEdit() const { return m_search; }
  wxListCtrl* AvailableList() const { return m_available; }
  wxListCtrl* ChosenList() const { return m_chosen; }
  // Texts of a list's items, in order.
  static std::vector<std::wstring> ItemTexts(const wxListCtrl* list);

  CopyrightScope scope;

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void FillAvailableList();
  void FillChosenList();
  static void Fill(wxListCtrl* list, const std::vector<std::wstring>& holders);
  static std::vector<std::wstring> CheckedTexts(const wxListCtrl* list);
  wxListCtrl* MakeList(int id, const wchar_t* heading);
  // Places the controls for the client size (see the source).
  void PlaceControls();

  // The template's size in dialog units.
  static constexpr int kDesignWidth = 470;
  static constexpr int kDesignHeight = 333;

  const CheckList* m_checkList;
  RunConfig* m_runConfig;
  bool m_initialized = false;
  wxSize m_initialSize;
  wxWindow* m_label = nullptr;
  wxTextCtrl* m_search = nullptr;
  wxListCtrl* m_available = nullptr;
  wxListCtrl* m_chosen = nullptr;
};

// The scope choice through the dialog.
class WxScopeSelector : public ScopeSelector {
 public:
  int SelectScope(const CheckList& checkList, RunConfig& runConfig) override;
};
