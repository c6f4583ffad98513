#include "agent/app/dialogs/AgentServices.h"

#include <wx/filedlg.h>
#include <wx/utils.h>

#include "agent/app/core/OsInfo.h"
#include "agent/app/dialogs/DlgAbout.h"
#include "agent/app/dialogs/DlgSettings.h"
#include "agent/app/dialogs/DlgFileTransfer.h"
#include "agent/app/dialogs/DlgKeyFileUpdate.h"
#include "agent/app/dialogs/DlgSearchFile.h"
#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/PcIdentity.h"
#include "agent/inventory/ResultList.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace {

// "KVD 문서 (*.kvd)|*.kvd||" in the form the toolkit takes (no empty pair at the end).
wxString WxFilter(const std::wstring& filter) {
  std::wstring f = filter;
  while (!f.empty() && f.back() == L'|') f.pop_back();
  return wxString(f);
}

// A folder to start a file dialog in, as the toolkit takes it.
wxString NativeFolder(const std::wstring& folder) {
  // An empty folder is passed on as empty rather than resolved, which leaves the starting place to
  // the toolkit.
  return folder.empty() ? wxString() : wxString::FromUTF8(plat::ResolveNativePath(folder));
}

// Only a dot after the last separator counts, with either slash: "C:\a.b\file" has no extension,
// "C:\a.b\file.kvd" has one. A name that ends in a dot counts as having one.
bool HasExtension(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  const std::size_t dot = path.rfind(L'.');
  return dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
}

// Row lists and results are left as the caller passed them, so lines already there survive.
class StandInInspection : public InspectionServices {
 public:
  void ClearOffice() override {}
  // True means the read did not fail, not that something was found.
  bool ReadOffice() override { return true; }
  void OfficeRows(std::vector<std::wstring>&) override {}
  void ReadAutoCad() override {}
  void AutoCadRows(std::vector<std::wstring>&) override {}
  void ScanAppPaths(int, ResultList&, const SkipFolderSet&, const DriveMap&) override {}
  void ResolvePackageEditions(wxWindow*, ResultList&) override {}
  int SelectCopyrightCompany(wxWindow*, RunConfig&) override {
    WriteLog(kLogInfo, L"[Main] The copyright-holder choice is not available.");
    // No choice was given to the run record, so this must not be IDOK, which would tell the caller
    // that one was.
    return plat::IDCANCEL;
  }
  RunOutcome RunInspection(const InspectionRequest& request) override {
    // The run record still needs a start and an end time, as after a real run; the two are taken
    // one after the other and practically coincide.
    request.runConfig->m_tStart = plat::Now();
    request.runConfig->m_tEnd = plat::Now();
    // Both members are 0, which means neither failed nor cancelled.
    return RunOutcome{};
  }
};

class StandInDocFonts : public DocFontServices {
 public:
  bool ChooseDocuments(wxWindow*, RunConfig&) override {
    WriteLog(kLogInfo, L"[Main] The document choice is not available.");
    // False keeps the caller from starting a run for which no documents were chosen.
    return false;
  }
  RunOutcome RunDocFontInspection(const DocFontRequest& request) override {
    request.runConfig->m_tStart = plat::Now();
    request.runConfig->m_tEnd = plat::Now();
    return RunOutcome{};
  }
};

}  // namespace

// path is written only when the user confirms; after a cancel it keeps its old value.
// defaultExtension comes without its dot, and is added only to a name that has none: "result" with
// "kvd" becomes "result.kvd", while "result.txt" stays.
bool AgentUi::AskSavePath(wxWindow* owner, const std::wstring& folder, const std::wstring& defaultExtension,
                          const std::wstring& filter, std::wstring& path) {
  wxFileDialog dialog(owner, wxString(L"다른 이름으로 저장"), NativeFolder(folder), wxString(), WxFilter(filter),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath().ToStdWstring();
  if (!defaultExtension.empty() && !HasExtension(path)) path += L"." + defaultExtension;
  return true;
}

// As with saving, path changes only on OK. The dialog accepts existing files only, so no extension
// is added afterwards.
bool AgentUi::AskOpenPath(wxWindow* owner, const std::wstring& folder, const std::wstring& filter,
                          std::wstring& path) {
  wxFileDialog dialog(owner, wxString(L"열기"), NativeFolder(folder), wxString(), WxFilter(filter),
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath().ToStdWstring();
  return true;
}

bool AgentUi::OpenWithShell(const std::wstring& path) {
  return plat::OpenWithDesktop(plat::ResolveNativePath(path));
}

// The lists are not used; the parameter is there so that the function fits
// InspectionServicesFactory.
std::unique_ptr<InspectionServices> MakeStandInInspection(const InspectionLists&) {
  return std::make_unique<StandInInspection>();
}

std::shared_ptr<DocFontServices> MakeStandInDocFonts() { return std::make_shared<StandInDocFonts>(); }

AgentServices MakeDefaultAgentServices() {
  AgentServices s;
  // Stores the factory itself without calling it, because the inspection needs the key-file lists,
  // which do not exist yet. The document-font services take no lists and are made right away.
  s.inspection = MakeInspectionDialogs;
  s.docFonts = MakeDocFontDialogs();
  s.ui = std::make_shared<AgentUi>();
  // Only stored here; the query runs when the caller invokes it, and as it blocks that must not be
  // on the user-interface thread.
  s.externalIp = [] { return GetExternalIp(); };
  s.osSources = std::make_shared<OsInfoSources>();
  s.menu.settings = [](wxWindow* owner, AgentSettings& settings) { RunSettingsDialog(owner, settings); };
  s.menu.about = [](wxWindow* owner, AgentSettings& settings) { RunAboutDialog(owner, settings); };
  s.menu.fileTransfer = [](wxWindow* owner, AgentSettings& settings, RunConfig& runConfig, const std::wstring& path) {
    // The transfer dialog is handed a way to open the settings at a given page, so it does not
    // need to know the settings dialog itself.
    RunFileTransferDialog(owner, settings, runConfig, path, [](wxWindow* o, AgentSettings& st, int page) {
      RunSettingsDialog(o, st, page);
    });
  };
  s.menu.keyFileUpdate = [](wxWindow* owner, const KeyFileUpdateArgs& args, std::wstring& reason) {
    return RunKeyFileUpdateDialog(owner, args, reason);
  };
  // Captures a shared copy of the pointer, so the AgentUi lives as long as this command does.
  // Replacing ui in the returned value later does not reach the file search; menu.fileSearch has
  // to be replaced as well.
  s.menu.fileSearch = [ui = s.ui](wxWindow* owner, RunConfig& runConfig) { RunFileSearchDialog(owner, runConfig, ui); };
  return s;
}
