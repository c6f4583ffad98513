#include "collector/shell/rst/RstDoc.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "collector/shell/DataServices.h"
#include "collector/shell/reports/dialogs/PrintDlg.h"
#include "collector/shell/rst/RstView.h"
#include "platform/filesafe.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"

wxIMPLEMENT_DYNAMIC_CLASS(CRstDoc, wxDocument);

namespace {

int g_nOpenRstDocs = 0;

int Ask(const std::wstring& text, unsigned type) { return plat::Prompts().MessageBox(text, L"", type); }

// The save dialog of the toolkit; GTK adds no extension of its own.
bool AskSavePathWithDialog(const std::wstring& folder, const std::wstring& name, const std::wstring& title,
                           std::wstring& path) {
  wxWindow* parent = GetRstHost().parentFrame ? GetRstHost().parentFrame() : nullptr;
  wxFileDialog dialog(parent, wxString(title), wxString(folder), wxString(name), wxString(L"RST 문서 (*.rst)|*.rst"),
                      wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  if (dialog.ShowModal() != wxID_OK) return false;
  path = dialog.GetPath().ToStdWstring();
  return true;
}

std::wstring RstFolder() { return datafile::KindFolder(L"\\RST"); }

}  // namespace

RstHost& GetRstHost() {
  static RstHost host;
  return host;
}

int OpenRstDocumentCount() { return g_nOpenRstDocs; }

CRstDoc::CRstDoc() {
  // Save is offered while the document is modified, Save As always, print once the
  // result file has a path.
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(m_bDirty != 0); }, wxID_SAVE);
  Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, wxID_SAVEAS);
  Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!File()->m_strFileName.empty()); }, wxID_PRINT);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrint(); }, wxID_PRINT);
}

CRstDoc::~CRstDoc() = default;

CFileRST* CRstDoc::File() {
  if (!m_pRstFile) m_pRstFile = std::make_unique<CFileRST>();
  return m_pRstFile.get();
}

CRstView* CRstDoc::View() const {
  // The window the command came from when it is one of this document's (its panel and
  // its list order are what a save stores), else the first.
  if (wxDocManager* manager = GetDocumentManager())
    if (wxView* current = manager->GetCurrentView(); current && current->GetDocument() == this)
      if (auto* view = dynamic_cast<CRstView*>(current)) return view;
  return dynamic_cast<CRstView*>(GetFirstView());
}

void CRstDoc::CountOpened() {
  if (m_bCounted) return;
  if (g_nOpenRstDocs == 0 && GetRstHost().enableSearchControls) GetRstHost().enableSearchControls(true);
  ++g_nOpenRstDocs;
  m_bCounted = true;
}

bool CRstDoc::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  // Numbered as new documents of the collector are: "새 RST 문서1".
  static int counter = 0;
  SetTitle(wxString(L"새 RST 문서") + wxString::Format(L"%d", ++counter));
  // The frame still shows the framework's own name for it ("unnamed1"): show this one.
  SetFilename(GetFilename(), true);
  m_pRstFile = std::make_unique<CFileRST>();
  m_pRstFile->m_pHeader->AddRowText(kRstVersionText, L"\t");
  m_bDirty = 1;
  CountOpened();
  if (CRstView* view = View()) view->OnInitialUpdate();
  return true;
}

bool CRstDoc::OnOpenDocument(const wxString& filename) {
  if (!wxFileName::FileExists(filename)) {
    wxLogError(wxString(L"파일을 열 수 없습니다: ") + filename);
    return false;
  }
  m_pRstFile = std::make_unique<CFileRST>();
  if (!m_pRstFile->Load(plat::ToWindowsPath(filename.utf8_string()), true)) {
    m_pRstFile = std::make_unique<CFileRST>();
    Ask(kRstLoadFailedText, plat::MB_OK);
    return false;
  }
  SetFilename(filename, true);
  SetTitle(wxFileName(filename).GetFullName());
  SetDocumentSaved(true);
  m_bDirty = 0;
  CountOpened();
  if (CRstView* view = View()) view->OnInitialUpdate();
  return true;
}

bool CRstDoc::OnCloseDocument() {
  // A close runs this twice (the document, then its view): ask once.
  if (m_bDirty && !m_bClosing) {
    const int answer = Ask(plat::Format(kRstCloseQuestion, plat::ShownPath(File()->m_strFileName)),
                           plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION);
    if (answer == plat::IDCANCEL) return false;
    // Saving from a close never reopens: this document is going away.
    if (answer == plat::IDYES && !SaveRst(false)) return false;
  }
  m_bClosing = true;
  if (m_bCounted) {
    m_bCounted = false;
    --g_nOpenRstDocs;
    if (g_nOpenRstDocs < 1 && GetRstHost().enableSearchControls) GetRstHost().enableSearchControls(false);
  }
  return wxDocument::OnCloseDocument();
}

bool CRstDoc::SaveRst(bool reopen) {
  CRstView* view = View();
  if (!view) {
    Ask(kRstNoViewText, plat::MB_OK);
    return false;
  }
  EnsureFolder(RstFolder());
  if (!view->StoreBaseInfo()) return false;
  view->ApplyListOrderToDocument();
  if (Ask(kRstLicenceQuestion, plat::MB_YESNO) != plat::IDYES) return false;
  CFileRST* file = File();
  if (!file->m_strFileName.empty()) {
    if (!file->Update()) {
      Ask(plat::WriteFailureMessage(kRstSaveFailedText, file->m_strFileName, file->m_nLastError), plat::MB_OK);
      return false;
    }
    m_bDirty = 0;
    return true;
  }
  return SaveUnderNewName(false, reopen);
}

bool CRstDoc::SaveAs() {
  CRstView* view = View();
  if (!view) {
    Ask(kRstNoViewText, plat::MB_OK);
    return false;
  }
  EnsureFolder(RstFolder());
  if (!view->StoreBaseInfo()) return false;
  return SaveUnderNewName(true, true);
}

bool CRstDoc::SaveUnderNewName(bool withTime, bool reopen) {
  CFileRST* file = File();
  // The panel stores "#BASEINFO" before; without a row the company reads as "-".
  std::wstring corp = file->m_pBaseInfo->GetRowCount() > 0 ? file->m_pBaseInfo->GetCell(0, L"CORP_NAME") : L"-";
  const std::wstring proposal = rst::ProposedRstName(corp, GetTimeStamp(withTime));
  const std::wstring folder = plat::FromUtf8(plat::ToNativePath(RstFolder()));
  std::wstring chosen;
  auto& ask = GetRstHost().askSavePath;
  if (!(ask ? ask(folder, proposal, L"다른이름 저장", chosen) : AskSavePathWithDialog(folder, proposal, L"다른이름 저장", chosen)))
    return false;
  if (!plat::EqualsNoCaseAZ(wxFileName(wxString(chosen)).GetExt().ToStdWstring(), L"rst")) chosen += L".rst";
  const std::wstring target = plat::ToWindowsPath(plat::ToUtf8(chosen));
  // The document's own file is rewritten in place: a new file there would meet the
  // document's own hold on it.
  if (!(file->m_file.Holds(target) ? file->Update() : file->Save(target, true))) {
    Ask(plat::WriteFailureMessage(kRstSaveFailedText, target, file->m_nLastError), plat::MB_OK);
    return false;
  }
  m_bDirty = 0;
  if (GetRstHost().refreshFilePanes) GetRstHost().refreshFilePanes();
  if (reopen) ReopenLater(plat::ToUtf8(chosen));
  return true;
}

void CRstDoc::ReopenLater(const std::string& nativePath) {
  wxDocManager* manager = GetDocumentManager();
  CRstDoc* self = this;
  // After the command that saved has returned: closing here would destroy the
  // document under its own handler.
  wxTheApp->CallAfter([manager, self, nativePath] {
    if (manager->GetDocuments().Member(self) && !manager->CloseDocument(self)) return;
    manager->CreateDocument(wxString::FromUTF8(nativePath), wxDOC_SILENT);
  });
}

void CRstDoc::OnFilePrint() {
  wxWindow* parent = View() ? View()->GetFrame() : nullptr;
  RunPrintDialog(parent, File());
}

CRstFrame::CRstFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, const wxString& title)
    // No size of its own: the main window's document area sizes it, and a size asked
    // here would hold it larger than that area at small screen sizes (the view then
    // reaches past the window instead of scrolling).
    : wxDocMDIChildFrame(doc, view, parent, wxID_ANY, title) {
  SetMinSize(wxSize(400, 300));
  if (GetRstHost().childMenuBar) SetMenuBar(GetRstHost().childMenuBar());
  Bind(wxEVT_ACTIVATE, &CRstFrame::OnActivate, this);
}

void CRstFrame::OnActivate(wxActivateEvent& e) {
  e.Skip();
  // The search window's buttons act only while a result document is the active one.
  if (GetRstHost().enableSearchControls) GetRstHost().enableSearchControls(e.GetActive());
}
