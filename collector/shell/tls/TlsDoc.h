// The aggregate document: one aggregate file (.tls) opened read-only. It is never
// changed or written by the collector's windows, so Save stays disabled, Save As only
// says so, and closing never asks.
#pragma once

#include <memory>

#include "collector/data/FileTLS.h"
#include "collector/shell/app/Documents.h"

class CTlsDoc : public CKexDocument {
 public:
  CTlsDoc();
  ~CTlsDoc() override;

  std::wstring NewTitle() const override { return L"새 TLS 문서"; }
  // Loads the file into a new CFileTLS, which holds it with writing denied to others
  // until the document closes; "TLS 파일을 읽을 수 없습니다." and false when it does not load.
  bool OnOpenDocument(const wxString& filename) override;
  // Aggregate documents are never written.
  bool Save() override { return false; }
  // Shows "TLS 다른이름저장" and refreshes the three file panes; writes nothing.
  bool SaveAs() override;
  bool OnSaveDocument(const wxString&) override { return false; }
  bool IsModified() const override { return false; }
  void Modify(bool) override { m_bDirty = false; }

  // The file's tables; a view that finds none creates an empty one.
  CFileTLS* TlsFile();
  std::unique_ptr<CFileTLS> m_pTlsFile;

 private:
  wxDECLARE_DYNAMIC_CLASS(CTlsDoc);
};
