// Start-up and exit of the agent's process: work folders, settings, log, the single-
// instance lock, the main dialog's modal run, and the exit work that follows every
// path out of start-up.
#pragma once

#include <functional>
#include <memory>

#include "agent/app/dialogs/AgentServices.h"
#include "platform/instance.h"

class AgentSettings;
class CKestraluxAgentv2Dlg;

// Product name and version of the agent, as its version record gives them.
inline constexpr const wchar_t* kAgentProductName = L"케스트랄럭스 2025 - 점검용";
inline constexpr const wchar_t* kAgentOriginalFilename = L"Kex2025A.exe";
// Sets the running program's version record (product name, version 25.0.0.3).
void SetAgentVersionRecord();

class AgentStartup {
 public:
  explicit AgentStartup(AgentServices services);
  ~AgentStartup();
  AgentStartup(const AgentStartup&) = delete;
  AgentStartup& operator=(const AgentStartup&) = delete;

  // The start-up sequence; returns false on every path (the main dialog's modal run
  // is the process's only message loop).
  bool InitInstance();
  // The exit sequence; the process's exit code.
  int ExitInstance();
  // Sets up the log file; 1, or 0 after telling the user.
  int InitLog();

  // How the main dialog runs (default: modally). Tests script it.
  std::function<int(CKestraluxAgentv2Dlg&)> runMainDialog;

  AgentSettings* Settings() const { return m_pSettings.get(); }
  int LocalRun() const { return m_bLocalRun; }
  bool HoldsInstanceLock() const { return m_mutex && m_mutex->Owns(); }

 private:
  AgentServices m_services;
  std::unique_ptr<AgentSettings> m_pSettings;
  std::unique_ptr<plat::SingleInstanceLock> m_mutex;
  int m_bLocalRun = 1;
  bool m_logStarted = false;
};
