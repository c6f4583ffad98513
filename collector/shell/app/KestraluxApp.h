// The collector's application object: start-up and exit around the main frame, the
// commands that need no document (about boxes, open, run the agent, aggregate all)
// and the lookups several windows share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "collector/shell/app/core/CollectorStartup.h"
#include "platform/wx/wxprompts.h"
#include "platform/wx/wxpch.h"

#include <wx/dataobj.h>
#include <wx/docview.h>
#include <wx/timer.h>

class CMainFrame;
namespace plat {
class TerminateWatch;
}
class CDocManager;
class wxFileHistory;

// The clipboard formats of the collector's drag and drop, registered once.
extern wxDataFormat g_cfKvd, g_cfCheck, g_cfRst;
void RegisterClipboardFormats();

class CKestraluxApp : public wxApp {
 public:
  CKestraluxApp();
  ~CKestraluxApp() override;

  bool OnInit() override;
  int OnExit() override;

  // The whole start-up up to the main loop; false when the start is refused.
  bool InitInstance();
  // The exit steps (page set-up back, maps emptied, key files released).
  void ExitInstance();

  bool LookupSoftwareNames(const std::wstring& name, std::wstring& dbId, std::wstring& company, std::wstring& price,
                           std::wstring& swType, bool package);
  // Before an aggregation: asks whether modified per-PC documents are saved first
  // (all: every one; else those whose title is among names). False: cancel.
  bool AskSaveModifiedKvd(const std::vector<std::wstring>& names, bool all);

  void OnAppAbout();
  void OnAboutKestralux();
  void OnFileOpen();
  void OnRunAgent();
  bool CanRunAgent() const;
  void OnAggregateAll();

  CollectorStartup& Startup() { return *m_startup; }
  CMainFrame* MainFrame() const { return m_pMainFrame; }
  wxDocManager* DocManager() const { return m_pDocManager; }
  // The update check in force (default: the program's own); set before InitInstance.
  void SetUpdateCheck(IUpdateCheck* updates) { m_updates = updates; }

  int m_nAppLook = 0;
  bool m_bHiColorIcons = true;

 private:
  void OnCommand(wxCommandEvent& event);

  IUpdateCheck* m_updates = nullptr;
  std::unique_ptr<IUpdateCheck> m_ownUpdates;
  std::unique_ptr<CollectorStartup> m_startup;
  wxDocManager* m_pDocManager = nullptr;
  CMainFrame* m_pMainFrame = nullptr;
  plat::WxPromptService m_prompts;
  bool m_started = false;
  std::unique_ptr<plat::TerminateWatch> m_terminateWatch;
};

wxDECLARE_APP(CKestraluxApp);
