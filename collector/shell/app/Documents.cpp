#include "collector/shell/app/Documents.h"

#include <wx/choicdlg.h>
#include <wx/filehistory.h>
#include <wx/filename.h>

#include "collector/res/CollectorResource.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/checklist/core/CheckListTarget.h"
#include "collector/shell/kvd/view/KvdDoc.h"
#include "collector/shell/kvd/view/KvdView.h"
#include "collector/shell/rst/RstSearchDlg.h"
#include "collector/shell/tls/TlsDoc.h"
#include "collector/shell/tls/TlsView.h"
#include "platform/wx/docviews.h"

wxIMPLEMENT_ABSTRACT_CLASS(CKexDocument, wxDocument);
wxIMPLEMENT_DYNAMIC_CLASS(CKexView, wxView);

namespace {
// Minimum tracking size of the per-PC and aggregate child frames.
const wxSize kChildMinSize(356, 320);
}  // namespace

bool CKexDocument::OnNewDocument() {
  if (!wxDocument::OnNewDocument()) return false;
  // Numbered as the class library numbers new documents: "새 KVD 문서1".
  static int counter = 0;
  SetTitle(wxString(NewTitle()) + wxString::Format(L"%d", ++counter));
  // The frame still shows the framework's own name for it ("unnamed1"): show this one.
  SetFilename(GetFilename(), true);
  m_bDirty = false;
  return true;
}

bool CKexDocument::OnOpenDocument(const wxString& filename) {
  if (!wxFileName::FileExists(filename)) return false;
  m_hold.Hold(filename.ToStdWstring());
  SetFilename(filename, true);
  SetTitle(wxFileName(filename).GetFullName());
  m_bDirty = false;
  UpdateAllViews();
  return true;
}

bool CKexDocument::OnSaveDocument(const wxString& filename) {
  SetFilename(filename, true);
  m_bDirty = false;
  return true;
}

bool CKexView::OnCreate(wxDocument* doc, long flags) {
  CMainFrame* parent = CMainFrame::Instance();
  if (!parent) return false;
  auto* frame = new wxDocMDIChildFrame(doc, this, parent, wxID_ANY, doc->GetUserReadableName(),
                                       wxDefaultPosition, wxSize(640, 480));
  frame->SetMinSize(kChildMinSize);
  frame->SetMenuBar(CMainFrame::BuildMenuBar(true));
  new wxPanel(frame, wxID_ANY);
  SetFrame(frame);
  frame->Show();
  return wxView::OnCreate(doc, flags);
}

bool CKexView::OnClose(bool deleteWindow) {
  // The document closes (and asks) only with its last window.
  return plat::CloseDocumentView(*this, deleteWindow);
}

CKexDocTemplate::CKexDocTemplate(wxDocManager* manager, int resourceId, const wxString& filterName,
                                 const wxString& ext, const wxString& docTypeName, const wxString& viewTypeName,
                                 wxClassInfo* docClass, wxClassInfo* viewClass, const wxString& fileNewName)
    : wxDocTemplate(manager, filterName, wxString(L"*.") + ext, wxString(), ext, docTypeName, viewTypeName,
                    docClass, viewClass),
      m_nResourceId(resourceId),
      m_strFileNewName(fileNewName) {}

CDocManager::CDocManager() : wxDocManager(0, false) {
  // Initialised here, so that the recent-file list is this class's.
  Initialize();
  Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
    if (onFileOpen) onFileOpen();
    else e.Skip();
  }, wxID_OPEN);
  // Print and print preview are offered only where a document handles them itself (the
  // result document); the manager's own printing would print an empty page.
  for (int id : {wxID_PRINT, wxID_PREVIEW}) {
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(false); }, id);
    Bind(wxEVT_MENU, [](wxCommandEvent&) {}, id);
  }
}

wxFileHistory* CDocManager::OnCreateFileHistory() { return new wxFileHistory(4, wxID_FILE1); }

wxDocTemplate* CDocManager::SelectDocumentType(wxDocTemplate** templates, int noTemplates, bool) {
  std::vector<CKexDocTemplate*> offered;
  wxArrayString names;
  for (int i = 0; i < noTemplates; ++i) {
    auto* t = dynamic_cast<CKexDocTemplate*>(templates[i]);
    if (t && !t->m_strFileNewName.empty()) {
      offered.push_back(t);
      names.Add(t->m_strFileNewName);
    }
  }
  if (offered.empty()) return nullptr;
  if (offered.size() == 1) return offered.front();
  int chosen = wxGetSingleChoiceIndex(wxString(L"새로 만들기"), wxString(L"새로 만들기"), names);
  return chosen < 0 ? nullptr : offered[static_cast<std::size_t>(chosen)];
}

wxDocTemplate* CDocManager::FindTemplateForPath(const wxString& path) {
  wxString ext = wxFileName(path).GetExt().Lower();
  for (auto node = GetTemplates().GetFirst(); node; node = node->GetNext()) {
    auto* t = static_cast<wxDocTemplate*>(node->GetData());
    if (t->GetDefaultExtension().Lower() == ext) return t;
  }
  return nullptr;
}

void AddCollectorTemplates(wxDocManager* manager) {
  // What the result documents use of the application.
  RstHost& rst = GetRstHost();
  rst.parentFrame = [] { return static_cast<wxDocMDIParentFrame*>(CMainFrame::Instance()); };
  rst.childMenuBar = [] { return CMainFrame::BuildMenuBar(true); };
  rst.refreshFilePanes = [] {
    if (CMainFrame* frame = CMainFrame::Instance()) frame->RefreshFilePanes();
  };
  rst.browseForSaveFolder = BrowseForSaveFolder;
  // The result search window and the check-list window for the result view's commands.
  rst.enableSearchControls = [](bool on) { CRstListSearchDlg::EnableSearchControls(on); };
  RstEditHost& edit = GetRstEditHost();
  edit.showChecklist = [] {
    if (CMainFrame* frame = CMainFrame::Instance()) frame->ShowChecklist();
  };
  edit.showChecklistFor = [](CRstView* view) {
    if (CMainFrame* frame = CMainFrame::Instance()) frame->ShowChecklistFor(1, dynamic_cast<ICheckListTarget*>(view));
  };
  edit.repointChecklist = [](CRstView* view) {
    if (CMainFrame* frame = CMainFrame::Instance()) frame->RepointChecklist(1, dynamic_cast<ICheckListTarget*>(view));
  };
  // The check-list window for the per-PC documents: opened for a new document, and
  // pointed at a per-PC view by its "검색하기".
  CKvdDoc::s_showChecklist = [](CKvdDoc& doc) {
    CMainFrame* frame = CMainFrame::Instance();
    if (!frame) return;
    frame->ShowChecklist();
    // The new document's view was set up before the window opened: point it there now.
    if (auto* view = dynamic_cast<CKvdView*>(doc.GetFirstView())) frame->RepointChecklist(0, view);
  };
  CKvdView::s_showChecklistFor = [](CKvdView& view) {
    if (CMainFrame* frame = CMainFrame::Instance()) frame->ShowChecklistFor(0, &view);
  };
  new CKexDocTemplate(manager, res::IDR_KVDTYPE, wxString(L"Kvd Files [*.kvd]"), wxString(L"kvd"),
                      wxString(L"Kvd.Document"), wxString(L"Kvd Document"), CLASSINFO(CKvdDoc),
                      CLASSINFO(CKvdView), wxString(L"KVD 만들기"));
  new CKexDocTemplate(manager, res::IDR_TLSTYPE, wxString(L"TLS Files [*.tls]"), wxString(L"tls"),
                      wxString(L"Tls.Document"), wxString(L"Tls Document"), CLASSINFO(CTlsDoc),
                      CLASSINFO(CTlsView), wxString());
  new CKexDocTemplate(manager, res::IDR_RSTTYPE, wxString(L"Rst Files [*.rst]"), wxString(L"rst"),
                      wxString(L"Rst.Document"), wxString(L"Rst Document"), CLASSINFO(CRstDoc),
                      CLASSINFO(CRstView), wxString(L"RST 만들기"));
}
