#include "collector/shell/app/KestraluxApp.h"

#include <wx/filedlg.h>
#include <wx/image.h>

#include "collector/data/CollectorUtil.h"
#include "collector/data/KeyFileStore.h"
#include "collector/data/codec/HistoryLog.h"
#include "collector/res/CollectorResource.h"
#include "collector/shell/app/AboutDlgs.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/FrameKeys.h"
#include "collector/shell/kvd/view/KvdDoc.h"
#include "collector/shell/kvd/view/KvdViewIds.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/app/core/AppCommands.h"
#include "collector/shell/panes/FileViews.h"
#include "collector/shell/rst/RstIds.h"
#include "collector/shell/update/VerCheckDlg.h"
#include "platform/fdlimit.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/prompt.h"
#include "platform/wx/asserts.h"
#include "platform/wx/koreantexts.h"
#include "platform/wx/terminate.h"

using namespace res;

wxDataFormat g_cfKvd, g_cfCheck, g_cfRst;

void RegisterClipboardFormats() {
  // Registered once, after the toolkit has started.
  if (g_cfKvd.GetType() == wxDF_INVALID) g_cfKvd.SetId(wxString(L"KVD"));
  if (g_cfCheck.GetType() == wxDF_INVALID) g_cfCheck.SetId(wxString(L"CHECK"));
  if (g_cfRst.GetType() == wxDF_INVALID) g_cfRst.SetId(wxString(L"RST"));
}

// A menu event that no window takes ends here: the lowered commands of every menu, key and
// popup of the collector must differ from each other and from the application's own.
static_assert(plat::WxIdsDistinct({ID_APP_ABOUT, ID_ABOUT_KESTRALUX, ID_RUN_AGENT, ID_AGGREGATE_ALL, ID_SHARED_FOLDER,
                                   ID_FILE_SERVER, ID_NEXT_PANE, ID_PREV_PANE, plat::WxCommandId(ID_FILEVIEW_REFRESH),
                                   plat::WxCommandId(ID_FILEVIEW_AGGREGATE_ALL), res::ID_SW_MODIFY,
                                   rstid::ID_RST_EDIT_INSTALL}));

CKestraluxApp::CKestraluxApp() {
  const int commands[] = {ID_APP_ABOUT, ID_ABOUT_KESTRALUX, ID_RUN_AGENT, ID_AGGREGATE_ALL};
  for (int id : commands) Bind(wxEVT_MENU, &CKestraluxApp::OnCommand, this, id);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanRunAgent()); }, ID_RUN_AGENT);
}

CKestraluxApp::~CKestraluxApp() = default;

bool CKestraluxApp::OnInit() {
  // A failed check of the toolkit goes into the history log, not before the user.
  plat::LogToolkitAsserts([](const std::wstring& line) { WriteHistoryLog(line); });
  // Noted from the start; acted on once the main loop runs.
  plat::TerminateWatch::InstallHandler();
  // The file server holds a descriptor per connection: the session's usual soft limit
  // of 1,024 would run out long before the hard one.
  plat::RaiseOpenFileLimit();
  // The toolkit's own texts in Korean, and the program's title on every message box
  // that names no caption of its own.
  plat::SelectKoreanToolkitTexts();
  plat::SetPromptCaption(kCollectorTitle);
  plat::SetPromptService(&m_prompts);
  if (!InitInstance()) {
    // OnExit does not follow a refused start: release what was taken here.
    plat::SetPromptService(nullptr);
    return false;
  }
  // A terminate request (session end, kill) ends the open modal dialogs and then closes
  // the main frame as its close command would, so the exit steps run.
  m_terminateWatch = std::make_unique<plat::TerminateWatch>([] {
    if (CMainFrame::Instance()) CMainFrame::Instance()->Close();
  });
  return true;
}

int CKestraluxApp::OnExit() {
  m_terminateWatch.reset();
  ExitInstance();
  plat::SetPromptService(nullptr);
  return wxApp::OnExit();
}

bool CKestraluxApp::InitInstance() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
  if (!m_updates) {
    // The program's own update check over its command line.
    std::vector<std::wstring> args;
    for (int i = 0; i < argc; ++i) args.push_back(argv[i].ToStdWstring());
    m_ownUpdates = std::make_unique<CCollectorUpdateCheck>(std::move(args));
    m_updates = m_ownUpdates.get();
  }
  m_startup = std::make_unique<CollectorStartup>(m_updates);
  if (!m_startup->StartBeforeWindows()) return false;
  RegisterClipboardFormats();
  // Templates 28905, 28906, 28907 in this order.
  m_pDocManager = new CDocManager;
  AddCollectorTemplates(m_pDocManager);
  static_cast<CDocManager*>(m_pDocManager)->onFileOpen = [this] { OnFileOpen(); };
  // The main frame; the command line is not looked at, so no document opens at start.
  m_pMainFrame = new CMainFrame(m_pDocManager, m_startup->ProgramFolder());
  m_nAppLook = m_pMainFrame->AppLook();
  m_pMainFrame->askSaveModifiedKvd = [this](const StringArray& names, bool all) {
    return AskSaveModifiedKvd(names, all);
  };
  m_pMainFrame->onKeyFilesReloaded = [this] { m_startup->m_packages.Load(GetPackageFile().get()); };
  SetTopWindow(m_pMainFrame);
  m_pMainFrame->Show();
  m_started = true;
  m_startup->StartAfterWindows();
  m_pMainFrame->ShowStartProblems(m_startup->Problems());
  return true;
}

void CKestraluxApp::ExitInstance() {
  if (m_started) m_startup->Exit();
  m_started = false;
  delete m_pDocManager;
  m_pDocManager = nullptr;
}

bool CKestraluxApp::LookupSoftwareNames(const std::wstring& name, std::wstring& dbId, std::wstring& company,
                                        std::wstring& price, std::wstring& swType, bool package) {
  auto checkList = package ? nullptr : GetCheckListFile();
  auto packageList = package ? GetPackageFile() : nullptr;
  return m_startup->m_packages.LookupSoftwareNames(name, dbId, company, price, swType, package, checkList.get(),
                                                   packageList.get());
}

bool CKestraluxApp::AskSaveModifiedKvd(const std::vector<std::wstring>& names, bool all) {
  if (!m_pDocManager) return true;
  wxDocTemplate* kvd = static_cast<wxDocTemplate*>(m_pDocManager->GetTemplates().GetFirst()->GetData());
  std::vector<CKvdDoc*> modified;
  std::vector<std::wstring> titles;
  int count = 0;
  for (auto node = m_pDocManager->GetDocuments().GetFirst(); node; node = node->GetNext()) {
    auto* doc = dynamic_cast<CKvdDoc*>(static_cast<wxDocument*>(node->GetData()));
    if (!doc || doc->GetDocumentTemplate() != kvd) continue;
    if (doc->m_bDirty) modified.push_back(doc);
    if (!doc->m_bDirty) continue;
    std::wstring title = doc->GetTitle().ToStdWstring();
    if (!all && std::find(names.begin(), names.end(), title) == names.end()) continue;
    if (++count <= 5) titles.push_back(title);
  }
  if (count == 0) return true;
  int answer = plat::Prompts().MessageBox(BuildSaveModifiedKvdText(titles, count, all), L"",
                                          plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
  if (answer == plat::IDCANCEL) return false;
  if (answer == plat::IDYES)
    for (CKvdDoc* doc : modified) doc->DoSaveKvd();
  return true;
}

void CKestraluxApp::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_APP_ABOUT: OnAppAbout(); break;
    case ID_ABOUT_KESTRALUX: OnAboutKestralux(); break;
    case ID_RUN_AGENT: OnRunAgent(); break;
    case ID_AGGREGATE_ALL: OnAggregateAll(); break;
    default: event.Skip();
  }
}

void CKestraluxApp::OnAppAbout() {
  CAboutDlg dlg(m_pMainFrame, plat::GetModuleFileNameW());
  dlg.ShowModal();
}

void CKestraluxApp::OnAboutKestralux() {
  CAboutKestraluxDlg dlg(m_pMainFrame);
  dlg.ShowModal();
}

void CKestraluxApp::OnFileOpen() {
  wxFileDialog dlg(m_pMainFrame, wxString(L"열기"),
                   wxString::FromUTF8(plat::ToNativePath(m_startup->ProgramFolder() + L"CheckOut")), wxString(),
                   wxString(L"All File (*.kvd;*.tls;*.rst)|*.kvd;*.tls;*.rst|KVD 문서 (*.kvd)|*.kvd|"
                            L"TLS 문서 (*.tls)|*.tls|RST 문서 (*.rst)|*.rst"),
                   wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dlg.ShowModal() != wxID_OK) return;
  m_pMainFrame->OpenDocument(plat::ToWindowsPath(std::string(dlg.GetPath().utf8_str())));
}

bool CKestraluxApp::CanRunAgent() const {
  return m_startup && !FindAgentProgram(m_startup->ProgramFolder()).empty();
}

void CKestraluxApp::OnRunAgent() { RunAgentProgram(m_startup->ProgramFolder()); }

void CKestraluxApp::OnAggregateAll() {
  int answer = plat::Prompts().MessageBox(
      L"KVD 파일을 전체 취합하시겠습니까??\r\n('예' 를 선택하시면 전체 취합됩니다.)\r\n개별취합을 하시려면 "
      L"왼쪽 개별 점검 파일을\r\n선택하고 마우스를 우클릭하여 취합을 진행하세요.",
      L"", plat::MB_YESNO);
  if (answer != plat::IDYES || !m_pMainFrame) return;
  // The pane's aggregation over every file of CheckOut\KVD.
  if (CKvdFileView* pane = m_pMainFrame->KvdPane()) pane->OnAggregateAll();
}
