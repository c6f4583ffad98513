// The per-PC document: one .kvd file's tables (CFileKVD) from creation or load until
// the document is closed. New manual files, open, save in place or under a new name
// (closing the document and opening the saved file again), and the close question.
// Only the document's own flag m_bDirty counts as "changed".
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>

#include "collector/data/FileKVD.h"
#include "collector/shell/app/Documents.h"

class CKvdDoc : public CKexDocument {
 public:
  CKvdDoc();
  ~CKvdDoc() override;

  std::wstring NewTitle() const override { return L"새 KVD 문서"; }
  // For a file being opened, starts reading it on a worker thread while the view and its
  // window are built; OnOpenDocument takes the tables from there.
  bool OnCreate(const wxString& path, long flags) override;
  bool OnNewDocument() override;
  bool OnOpenDocument(const wxString& filename) override;
  // Only m_bDirty decides whether the close question is asked.
  bool OnSaveModified() override;
  // The toolkit's save commands run the document's own.
  bool Save() override { return DoSaveKvd(); }
  bool SaveAs() override { return OnFileSaveAs(); }

  // Saves in place, or through the save dialog for a never-saved document; true when
  // saved.
  virtual bool DoSaveKvd();
  // Always asks for a name; on success the document is closed and the new file opened.
  bool OnFileSaveAs();

  // The tables; created empty by the view when missing.
  CFileKVD* KvdFile();

  int m_bSaveOnClose = 0;
  std::unique_ptr<CFileKVD> m_pKvdFile;

  // Asks for the path to save to (proposed name, initial folder in Windows form);
  // empty when cancelled. Tests replace it; by default the system's save dialog.
  static std::function<std::wstring(wxWindow* parent, const std::wstring& name, const std::wstring& folder)>
      s_askSavePath;
  // Opens the check-list window for a new document ("OS를 추가해 주세요."); unset until
  // that window exists.
  static std::function<void(CKvdDoc&)> s_showChecklist;

 private:
  // The save dialog and the save to the chosen path; reopens unless closing.
  bool SaveWithDialog(bool reopen);
  // The file's identity on disk (device, inode, size, modification time) when it was
  // loaded or last written, to notice another writer replacing it.
  std::string FileStamp() const;
  static std::string FileStampOf(const std::wstring& path);
  void ReopenLater(const std::wstring& path);

  std::string m_fileStamp;

  // A file read ahead by OnCreate: its tables (null when they could not be read) and the
  // file's stamp taken right after reading.
  struct ReadAhead {
    std::unique_ptr<CFileKVD> file;
    std::string stamp;
  };
  static ReadAhead ReadFile(const std::wstring& path);
  std::future<ReadAhead> m_readAhead;
  wxString m_readAheadPath;

  wxDECLARE_DYNAMIC_CLASS(CKvdDoc);
};
