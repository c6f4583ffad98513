// The document-font run through its two dialogs: the document choice and the
// progress dialog of the run.
#include <memory>

#include "agent/app/dialogs/AgentServices.h"
#include "agent/docfonts/wx/DlgDocFont.h"
#include "agent/docfonts/wx/DlgInspectDocFont.h"

namespace {

// Keeps no state between calls: each one builds its dialog on the stack and lends it pointers that
// must stay valid until ShowModal returns.
class DocFontDialogs : public DocFontServices {
 public:
  bool ChooseDocuments(wxWindow*, RunConfig& runConfig) override {
    CDlgDocFont dialog;
    dialog.m_pRunConfig = &runConfig;
    return dialog.ShowModal() == wxID_OK;
  }

  RunOutcome RunDocFontInspection(const DocFontRequest& request) override {
    CDlgInspectDocFont dialog(request.owner);
    dialog.m_pOwner = request.owner;
    dialog.m_pSettings = request.settings;
    dialog.m_pRunConfig = request.runConfig;
    dialog.m_pFontList = request.fontList;
    dialog.m_pResults = request.results;
    dialog.ShowModal();
    // The outcome is read from the dialog's members, not from ShowModal's return value, and copied
    // out before the dialog is destroyed.
    return RunOutcome{dialog.m_resultWParam, dialog.m_resultLParam};
  }
};

}  // namespace

std::shared_ptr<DocFontServices> MakeDocFontDialogs() { return std::make_shared<DocFontDialogs>(); }
