/*
 * Loads an aggregate file for its views to read and turns down saving. Opening puts the loaded
 * file in place before the views are told to update, since they fetch it through TlsFile while
 * filling their lists.
 */
#include "collector/shell/tls/TlsDoc.h"

#include <wx/filename.h>

#include "collector/shell/app/MainFrame.h"
#include "platform/paths.h"
#include "platform/prompt.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTlsDoc, CKexDocument);

CTlsDoc::CTlsDoc() = default;
CTlsDoc::~CTlsDoc() = default;

CFileTLS* CTlsDoc::TlsFile() {
  if (!m_pTlsFile) m_pTlsFile = std::make_unique<CFileTLS>();
  return m_pTlsFile.get();
}

bool CTlsDoc::OnOpenDocument(const wxString& filename) {
  if (!wxFileName::FileExists(filename)) return false;
  // The previous file is let go before the load. If loading fails, the document holds none, and
  // TlsFile makes an empty one on the next request.
  m_pTlsFile.reset();
  // The data layer works on Windows-form paths; the document manager hands native ones.
  auto file = std::make_unique<CFileTLS>();
  if (!file->Load(plat::ToWindowsPath(filename.utf8_string()), true)) {
    plat::Prompts().MessageBox(L"TLS 파일을 읽을 수 없습니다.", L"", plat::MB_OK);
    return false;
  }
  m_pTlsFile = std::move(file);
  SetFilename(filename, true);
  SetTitle(wxFileName(filename).GetFullName());
  SetDocumentSaved(true);  // nothing to save: the toolkit keeps Save disabled
  m_bDirty = false;
  UpdateAllViews();
  return true;
}

bool CTlsDoc::SaveAs() {
  plat::Prompts().MessageBox(L"TLS 다른이름저장", L"", plat::MB_OK);
  if (CMainFrame* frame = CMainFrame::Instance()) frame->RefreshFilePanes();
  return false;
}
