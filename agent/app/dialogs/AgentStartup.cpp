#include "agent/app/dialogs/AgentStartup.h"

#include <spdlog/spdlog.h>
#include <wx/image.h>

#include "agent/app/dialogs/BackgroundWork.h"
#include "agent/app/dialogs/MainDlg.h"
#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentPaths.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/AgentUtils.h"
#include "agent/inventory/WorkQueue.h"
#include "collector/data/codec/DataCodec.h"
#include "platform/fdlimit.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/post.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/version.h"

namespace {
constexpr const wchar_t* kMutexName = L"KexA2015_Mutex";
constexpr const char* kLoggerName = "DEFAULT";
// The external-address query ends within its time-outs (2 x 2000 ms); the exit waits
// that long at most before the log goes away.
constexpr std::uint32_t kBackgroundWaitMs = 4500;

int Tell(const std::wstring& text) { return plat::Prompts().MessageBox(text, kAgentProductName, plat::MB_OK); }
}  // namespace

void SetAgentVersionRecord() {
  plat::OwnVersionRecord record;
  record.productName = kAgentProductName;
  record.fileDescription = kAgentProductName;
  record.companyName = L"Kestralux";
  record.originalFilename = kAgentOriginalFilename;
  record.version[0] = 25;
  record.version[1] = 0;
  record.version[2] = 0;
  record.version[3] = 3;
  plat::SetOwnVersionRecord(record);
}

AgentStartup::AgentStartup(AgentServices services) : m_services(std::move(services)) {
  runMainDialog = [](CKestraluxAgentv2Dlg& dialog) { return dialog.ShowModal(); };
}

AgentStartup::~AgentStartup() = default;

bool AgentStartup::InitInstance() {
  // 1-3. Image decoding (what the graphics library's start-up gives the Windows
  // program); common controls, shell and visual managers need nothing here.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  SetAgentVersionRecord();
  // The inspection holds a folder open per level it walks down, on several threads:
  // the session's usual soft limit of descriptors would run out long before the hard
  // one.
  plat::RaiseOpenFileLimit();
  // Every message box without a caption of its own carries the program's.
  plat::SetPromptCaption(kAgentProductName);

  // 4. Local or remote: the program's own path begins with a backslash when it runs
  //    from a network share.
  const std::wstring module = plat::GetModuleFileNameW();
  if (!module.empty()) m_bLocalRun = plat::IsNetworkPath(module) ? 0 : 1;

  // 5. Work folders.
  if (!CreateProgramFolders(m_bLocalRun)) {
    Tell(L"디렉터리 구성이 잘못되었습니다.");
    return false;
  }
  // 6. Settings.
  m_pSettings = std::make_unique<AgentSettings>(m_bLocalRun);
  m_pSettings->Load();
  // Every data file of this run (key files, result files) is enciphered with the key
  // of the same settings file as the collector's.
  LoadDataFileKeySetting(m_pSettings->iniPath);
  // 7. Log; start-up goes on without one.
  InitLog();
  // 8. Post attempts of every worker.
  SetPostMsgTryCount(m_pSettings->PostMsgTryCount);
  plat::SetPostTryCount(m_pSettings->PostMsgTryCount);
  // 9.
  WriteLog(kLogInfo, L"===============================================");
  WriteLog(kLogInfo, L"[Main] Kestralux agent program start.");
  // 10. One agent at a time.
  m_mutex = std::make_unique<plat::SingleInstanceLock>(kMutexName);
  if (!m_mutex->IsValid()) {
    WriteLog(kLogCritical, L"Failed to create object to check running(%lu).",
             static_cast<unsigned long>(m_mutex->LastError()));
    Tell(L"케스트랄럭스 프로그램 실행 여부 조사 오류!");
    return false;
  }
  if (m_mutex->AlreadyExists()) {
    Tell(L"케스트랄럭스 프로그램(점검용)이 이미 실행중입니다.");
    WriteLog(kLogInfo, L"Another kestralux agent is already running.");
    return false;
  }
  // 11. The main dialog's modal run.
  {
    CKestraluxAgentv2Dlg dialog(m_pSettings.get(), m_bLocalRun, m_services);
    runMainDialog(dialog);
  }
  return false;
}

int AgentStartup::InitLog() {
  // The log library makes missing folders of its file; run from a share, the agent
  // makes none there, so it logs only into a LOGS folder the share already has.
  if (!m_bLocalRun && !plat::FolderExists(g_strLogsFolder)) return 0;
  const std::wstring path = plat::Format(L"%s\\%s", g_strLogsFolder, L"kestralux.log");
  std::string narrow;
  if (!ToCp949String(path, narrow)) {
    Tell(L"로그 파일 오류!");
    return 0;
  }
  if (!InitLogging(kLoggerName, narrow, m_pSettings->LogLevel, m_pSettings->LogFlushInterval,
                   m_pSettings->LogFileSize, m_pSettings->LogFileCount, m_pSettings->MonitoringLog)) {
    Tell(L"로그 설정 오류!");
    return 0;
  }
  m_logStarted = true;
  return 1;
}

int AgentStartup::ExitInstance() {
  if (m_pSettings) {
    m_pSettings->SaveAll();
    m_pSettings.reset();
  }
  m_mutex.reset();
  WriteLog(kLogInfo, L"[Main] Kestralux agent program exit.");
  // Jobs that still log (the external-address query) end before the log goes.
  const bool idle = background::WaitAll(kBackgroundWaitMs);
  if (m_logStarted) {
    if (auto logger = spdlog::get(kLoggerName)) logger->flush();
    if (idle) spdlog::drop(kLoggerName);
    m_logStarted = false;
  }
  return 0;
}
