// "패키징: %s": the choice among several editions of one package that the installed
// member programs fit equally. A list with check boxes; OK takes the checked editions.
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

#include "agent/inventory/PackagingContext.h"

class CDlgSelectPackageEdition : public wxDialog {
 public:
  CDlgSelectPackageEdition(const std::wstring& productText, const std::vector<PackageEdition>& candidates);

  // OK: the checked editions (at least one) end the dialog; Cancel asks first.
  void OnOK();
  void OnCancel();

  wxListCtrl* List() const { return m_list; }
  const std::vector<PackageEdition>& Chosen() const { return m_chosen; }

 private:
  void OnInitDialog(wxInitDialogEvent& event);
  void OnClose(wxCloseEvent& event);

  std::wstring m_productText;
  std::vector<PackageEdition> m_candidates;
  std::vector<PackageEdition> m_chosen;
  bool m_initialized = false;
  wxSize m_initialSize;
  wxListCtrl* m_list = nullptr;
};

// The edition choice through the dialog.
class WxEditionChooser : public EditionChooser {
 public:
  int ChooseEditions(const std::wstring& product, const std::vector<PackageEdition>& candidates,
                     std::vector<PackageEdition>& chosen) override;
};
