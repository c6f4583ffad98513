// The agent program Kex2025A: the application object runs the start-up, the main
// dialog's modal run and the exit work, then ends without a further message loop.
#include <wx/app.h>

#include "agent/app/dialogs/AgentStartup.h"
#include "agent/inventory/AgentLog.h"
#include "platform/prompt.h"
#include "platform/wx/asserts.h"
#include "platform/wx/koreantexts.h"
#include "platform/wx/wxprompts.h"

class CKestraluxAgentv2App : public wxApp {
 public:
  bool OnInit() override {
    // A failed check of the toolkit goes into the log, not before the user.
    plat::LogToolkitAsserts([](const std::wstring& line) { WriteLogText(kLogError, L"[Main] " + line); });
    plat::SelectKoreanToolkitTexts();
    plat::SetPromptService(&m_prompts);
    AgentStartup startup(MakeDefaultAgentServices());
    startup.InitInstance();
    // The exit work runs on every path out of start-up, refusals included.
    m_exitCode = startup.ExitInstance();
    plat::SetPromptService(nullptr);
    return true;
  }
  // Everything ran inside OnInit: no main loop.
  int OnRun() override { return m_exitCode; }

 private:
  plat::WxPromptService m_prompts;
  int m_exitCode = 0;
};

wxIMPLEMENT_APP(CKestraluxAgentv2App);
