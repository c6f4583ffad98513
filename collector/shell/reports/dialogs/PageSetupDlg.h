// The page set-up of the report printing: four margins in inches, header and footer,
// kept as the six page-set-up values of the current user's registry. OK writes all
// six; Cancel writes nothing.
#pragma once

#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <array>

class CPageSetupDlg : public wxDialog {
 public:
  explicit CPageSetupDlg(wxWindow* parent);
  // Writes the six texts as they stand in the fields.
  void Store();
  std::array<wxTextCtrl*, 6> fields{};

 private:
  void OnOK(wxCommandEvent& e);
};
