/*
 * Runs the share command in one pass: a folder path comes from the hook or the directory dialog,
 * RunShareSetup turns it into a result, and that ends in a message box, the information dialog or
 * nothing.
 */
#include "collector/shell/net/SharedFolderCommand.h"

#include <wx/dirdlg.h>

#include "collector/shell/net/DlgSharedFolderInfo.h"
#include "platform/net.h"
#include "platform/prompt.h"

void RunSharedFolderCommand(wxWindow* parent, IShareService& service, const SharedFolderUi& ui) {
  std::string folder;
  if (ui.pickFolder) {
    if (!ui.pickFolder(parent, folder)) return;
  } else {
    wxDirDialog picker(parent, wxString(L"공유할 폴더를 선택하세요"), wxString(),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (picker.ShowModal() != wxID_OK) return;
    folder = std::string(picker.GetPath().utf8_str());
  }
  ShareSetupResult result = RunShareSetup(folder, plat::GetHostName(), service);
  if (result.kind == ShareSetupResult::kMessage) {
    plat::Prompts().MessageBox(result.message, L"", plat::MB_OK);
    return;
  }
  if (result.kind != ShareSetupResult::kInfo) return;
  CDlgSharedFolderInfo dlg(parent);
  dlg.m_strTitle = result.title;
  dlg.m_strShareName = result.shareName;
  dlg.m_strNetworkPath = result.networkPath;
  dlg.m_strFolderPath = result.folderPath;
  if (ui.showInfo) {
    // showInfo takes the place of DoModal, so OnInitDialog is called by hand, after the fields are
    // set.
    dlg.OnInitDialog();
    ui.showInfo(dlg);
  } else {
    dlg.DoModal();
  }
}
