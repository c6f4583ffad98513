// The result document (.rst): owns one CFileRST from creation or opening to closing,
// keeps its own modified flag, saves in place or under a chosen name (a first save and
// a save-as reopen the document from the written file) and asks on closing.
// CRstFrame is its MDI child frame.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/wx/wxpch.h"

#include <wx/docmdi.h>
#include <wx/docview.h>

class CFileRST;
class CRstView;

// What the result documents need of the application, set by whoever registers their
// template (the collector's application; a test sets its own).
struct RstHost {
  // The MDI parent of the child frames.
  std::function<wxDocMDIParentFrame*()> parentFrame;
  // The menu bar of a document frame; none when unset.
  std::function<wxMenuBar*()> childMenuBar;
  // Refreshes the three file panes.
  std::function<void()> refreshFilePanes;
  // Enables or disables the search window's text box, 이전 and 다음.
  std::function<void(bool)> enableSearchControls;
  // The save dialog: folder and proposed name (native), title; true with the chosen
  // native path. Unset: a wxFileDialog.
  std::function<bool(const std::wstring& folder, const std::wstring& name, const std::wstring& title,
                     std::wstring& path)>
      askSavePath;
  // The folder browser of the table exports: the chosen folder, empty when cancelled.
  // Unset: no folder (the export ends silently).
  std::function<std::wstring(wxWindow* parent)> browseForSaveFolder;
};
RstHost& GetRstHost();
// The number of open result documents.
int OpenRstDocumentCount();

inline constexpr const wchar_t* kRstVersionText = L"Kestralux2019.20190415";
inline constexpr const wchar_t* kRstLoadFailedText = L"RST 파일을 읽을 수 없습니다.";
inline constexpr const wchar_t* kRstNoViewText = L"ERROR. 새로운 문서를 만들어 다시 시도하십시요.";
inline constexpr const wchar_t* kRstLicenceQuestion =
    L"정품라이선스 수량을 확인 하셨습니까?\r\n('예' 를 선택하시면 저장됩니다.)";
inline constexpr const wchar_t* kRstSaveFailedText = L"저장실패. 다시 시도해 주십시요.";
inline constexpr const wchar_t* kRstCloseQuestion = L"%s\n변경된 내용이 있습니다. 저장하시겠습니까?";

class CRstDoc : public wxDocument {
 public:
  CRstDoc();
  ~CRstDoc() override;

  // The result file; an empty one is made when there is none.
  CFileRST* File();
  bool OnNewDocument() override;
  bool OnOpenDocument(const wxString& filename) override;
  bool OnCloseDocument() override;
  // Only m_bDirty drives the close question (asked by OnCloseDocument).
  bool OnSaveModified() override { return true; }
  bool IsModified() const override { return m_bDirty != 0; }
  void Modify(bool) override {}
  // Menu 저장 and the view's 저장: SaveRst; a first save reopens after the command.
  bool Save() override { return SaveRst(true); }
  // Menu 다른 이름으로 저장.
  bool SaveAs() override;
  // Saves as the Parts say. reopen: after a first save, close this document and open
  // the written file once the current command has returned (never from a close).
  bool SaveRst(bool reopen);
  void OnFileSaveAs() { SaveAs(); }
  // 인쇄: the print dialog on this document's result file, modally. Offered once the
  // document has a file (opened, or saved at least once).
  void OnFilePrint();
  CRstView* View() const;

  int m_bDirty = 0;
  std::unique_ptr<CFileRST> m_pRstFile;

 private:
  // Writes a new file through the save dialog; the proposal is CORP_NAME_stamp.
  bool SaveUnderNewName(bool withTime, bool reopen);
  void ReopenLater(const std::string& nativePath);
  void CountOpened();
  bool m_bCounted = false;  // counted among the open result documents
  bool m_bClosing = false;  // the close question has been passed
  wxDECLARE_DYNAMIC_CLASS(CRstDoc);
};

class CRstFrame : public wxDocMDIChildFrame {
 public:
  CRstFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, const wxString& title);

 private:
  void OnActivate(wxActivateEvent& e);
};
