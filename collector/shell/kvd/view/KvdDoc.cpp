#include "collector/shell/kvd/view/KvdDoc.h"

#include <sys/stat.h>

#include <chrono>

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "collector/data/CollectorUtil.h"
#include "collector/data/FileFramework.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/kvd/core/KvdRules.h"
#include "collector/shell/kvd/dialogs/UserDlg.h"
#include "platform/filesafe.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/sync.h"
#include "platform/text.h"

wxIMPLEMENT_DYNAMIC_CLASS(CKvdDoc, CKexDocument);

namespace {
constexpr const wchar_t* kSaveFailed = L"저장실패. 다시 시도해 주십시요.";

std::wstring AskSavePathWithDialog(wxWindow* parent, const std::wstring& name, const std::wstring& folder) {
  wxFileDialog dialog(parent, wxString(L"다른이름 저장"), wxString::FromUTF8(plat::ResolveNativePath(folder)),
                      wxString(name), wxString(L"KVD 문서 (*.kvd)|*.kvd"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return std::wstring();
  wxFileName chosen(dialog.GetPath());
  if (!chosen.HasExt()) chosen.SetExt(wxString(L"kvd"));
  return chosen.GetFullPath().ToStdWstring();
}
}  // namespace

std::function<std::wstring(wxWindow*, const std::wstring&, const std::wstring&)> CKvdDoc::s_askSavePath;
std::function<void(CKvdDoc&)> CKvdDoc::s_showChecklist;

CKvdDoc::CKvdDoc() {
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_bDirty); }, wxID_SAVE);
  Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, wxID_SAVEAS);
}

CKvdDoc::~CKvdDoc() = default;

CFileKVD* CKvdDoc::KvdFile() {
  if (!m_pKvdFile) m_pKvdFile = std::make_unique<CFileKVD>();
  return m_pKvdFile.get();
}

bool CKvdDoc::OnNewDocument() {
  if (!CKexDocument::OnNewDocument()) return false;
  wxWindow* parent = CMainFrame::Instance();
  CUserDlg dialog(parent);
  if (dialog.DoModal() != plat::IDOK) return false;
  UserEntry entry{dialog.m_nPcKind, CleanCellText(dialog.m_strUserName), CleanCellText(dialog.m_strComputerName),
                  CleanCellText(dialog.m_strCompany)};
  m_pKvdFile = std::make_unique<CFileKVD>();
  FillNewKvd(*m_pKvdFile, entry, GetTimeStamp(true));
  m_bDirty = true;
  UpdateAllViews();
  plat::Prompts().MessageBox(L"OS를 추가해 주세요.", L"", plat::MB_OK | plat::MB_ICONINFORMATION);
  if (s_showChecklist) s_showChecklist(*this);
  return true;
}

CKvdDoc::ReadAhead CKvdDoc::ReadFile(const std::wstring& path) {
  ReadAhead read;
  auto file = std::make_unique<CFileKVD>();
  if (!file->Load(path, true)) return read;
  read.stamp = FileStampOf(file->m_strFileName);
  read.file = std::move(file);
  return read;
}

bool CKvdDoc::OnCreate(const wxString& path, long flags) {
  if (!(flags & wxDOC_NEW) && !path.empty()) {
    // Reading a large file takes about as long as building the window; the two overlap.
    // One reader thread that lives on: a thread made here would first wait for this one
    // to finish building the window.
    static plat::TaskQueue reader;
    auto task = std::make_shared<std::packaged_task<ReadAhead()>>(
        [native = path.ToStdWstring()] { return ReadFile(native); });
    std::future<ReadAhead> result = task->get_future();
    // Without a reader thread OnOpenDocument reads the file itself.
    if (reader.Post([task] { (*task)(); })) {
      m_readAhead = std::move(result);
      m_readAheadPath = path;
    }
  }
  return CKexDocument::OnCreate(path, flags);
}

bool CKvdDoc::OnOpenDocument(const wxString& filename) {
  m_pKvdFile.reset();
  ReadAhead read;
  bool wasRead = false;
  if (m_readAhead.valid()) {
    // Still reading: the new window is drawn in the meantime, so that only its rows are
    // left to draw once the tables are in.
    if (m_readAhead.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
      if (CMainFrame* frame = CMainFrame::Instance()) frame->Update();
    read = m_readAhead.get();
    wasRead = m_readAheadPath == filename;
  }
  if (!wasRead) read = ReadFile(filename.ToStdWstring());
  if (!read.file) {
    plat::Prompts().MessageBox(L"KVD 파일을 읽을 수 없습니다.", L"", plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }
  m_pKvdFile = std::move(read.file);
  m_fileStamp = read.stamp;
  SetFilename(filename, true);
  SetTitle(wxFileName(filename).GetFullName());
  m_bDirty = false;
  UpdateAllViews();
  return true;
}

std::string CKvdDoc::FileStamp() const {
  if (!m_pKvdFile) return std::string();
  return FileStampOf(m_pKvdFile->m_strFileName);
}

std::string CKvdDoc::FileStampOf(const std::wstring& path) {
  if (path.empty()) return std::string();
  struct stat st {};
  if (::stat(plat::ResolveNativePath(path).c_str(), &st) != 0) return "gone";
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

bool CKvdDoc::DoSaveKvd() {
  if (GetViews().empty()) {
    plat::Prompts().MessageBox(L"ERROR. 새로운 문서를 만들어 다시 시도하십시요.", L"", plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }
  CFileKVD* kvd = KvdFile();
  if (kvd->m_strFileName.empty()) return SaveWithDialog(!m_bSaveOnClose);
  // Another writer (a received file of the same name) replaced the file since it was
  // read: writing the tables now would lose what arrived.
  if (FileStamp() != m_fileStamp) {
    const std::wstring question = kvd->m_strFileName +
                                  L"\n파일이 연 뒤에 다른 곳에서 바뀌었습니다. 지금 내용으로 덮어쓰시겠습니까?";
    if (plat::Prompts().MessageBox(question, L"", plat::MB_YESNO | plat::MB_ICONWARNING) != plat::IDYES) return false;
  }
  if (!kvd->Update()) {
    plat::Prompts().MessageBox(plat::WriteFailureMessage(kSaveFailed, kvd->m_strFileName, kvd->m_nLastError), L"",
                               plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }
  m_fileStamp = FileStamp();
  m_bDirty = false;
  return true;
}

bool CKvdDoc::OnFileSaveAs() {
  if (GetViews().empty()) {
    plat::Prompts().MessageBox(L"ERROR. 새로운 문서를 만들어 다시 시도하십시요.", L"", plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }
  return SaveWithDialog(true);
}

bool CKvdDoc::SaveWithDialog(bool reopen) {
  CFileKVD* kvd = KvdFile();
  const std::wstring name = DefaultKvdSaveName(*kvd, GetTimeStamp(false));
  const std::wstring folder = datafile::KindFolder(L"\\KVD");
  wxWindow* parent = CMainFrame::Instance();
  const std::wstring path = s_askSavePath ? s_askSavePath(parent, name, folder) : AskSavePathWithDialog(parent, name, folder);
  if (path.empty()) return false;
  // The document's own file (Save As proposes the same name again on the same day) is
  // rewritten in place: a new file there would meet the document's own hold on it.
  const bool ownFile = kvd->m_file.Holds(path);
  if (!(ownFile ? kvd->Update() : kvd->Save(path, true))) {
    plat::Prompts().MessageBox(plat::WriteFailureMessage(kSaveFailed, path, kvd->m_nLastError), L"",
                               plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  }
  if (ownFile) m_fileStamp = FileStamp();
  m_bDirty = false;
  if (CMainFrame* frame = CMainFrame::Instance()) frame->RefreshFilePanes();
  if (reopen) ReopenLater(path);
  return true;
}

void CKvdDoc::ReopenLater(const std::wstring& path) {
  // Closing the document inside its own command would delete it while the command
  // still runs: it is closed, and the saved file opened, once the command is over.
  wxDocManager* manager = GetDocumentManager();
  wxTheApp->CallAfter([manager, doc = this, path] {
    if (manager->GetDocuments().IndexOf(doc) == wxNOT_FOUND) return;
    if (doc->Close()) doc->DeleteAllViews();
    if (CMainFrame* frame = CMainFrame::Instance()) frame->OpenDocument(path);
    else manager->CreateDocument(wxString::FromUTF8(plat::ResolveNativePath(path)), wxDOC_SILENT);
  });
}

bool CKvdDoc::OnSaveModified() {
  if (!m_bDirty) return true;
  const std::wstring name = m_pKvdFile ? m_pKvdFile->m_strFileName : std::wstring();
  const int answer = plat::Prompts().MessageBox(plat::ShownPath(name) + L"\n변경된 내용이 있습니다. 저장하시겠습니까?", L"",
                                                plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
  if (answer == plat::IDYES) {
    m_bSaveOnClose = 1;
    const bool saved = DoSaveKvd();
    m_bSaveOnClose = 0;
    return saved;
  }
  if (answer == plat::IDNO) {
    m_bDirty = false;  // dropped: the view's removal must not ask again
    return true;
  }
  return false;
}
