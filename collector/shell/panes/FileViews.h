// The three file panes of the main frame: per-PC files (CKvdFileView), aggregate
// files (CTlsFileView) and result files (CRstFileView). Each lists its folder under
// CheckOut in a one-column CKexListCtrl and opens, deletes (into a holding folder) and
// refreshes from a context menu; the per-PC pane also aggregates the selected or all
// files into a new aggregate file. The main frame places the panes (they are plain
// panels) and serves them through IFilePaneHost.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "collector/data/codec/DataCodec.h"
#include "collector/shell/lists/KexListCtrl.h"
#include "collector/shell/panes/FilePaneFiles.h"
#include "platform/wx/commandid.h"
#include "platform/wx/wxpch.h"

// Commands of the panes' popup menu "FILEVIEW" (319).
enum : int {
  IDR_POPUP_FILEVIEW = 319,
  ID_FILEVIEW_REFRESH = 32782,        // "목록 갱신"
  ID_FILEVIEW_OPEN = 26801,           // "열기"
  ID_FILEVIEW_DELETE = 26799,         // "삭제"
  ID_FILEVIEW_AGGREGATE = 26800,      // "취합"
  ID_FILEVIEW_AGGREGATE_ALL = 32803,  // "전체 취합"
  IDC_FILEVIEW_LIST = 4,              // the pane's list
};

// The id a command has in a wx menu (32782 and 32803 are lowered).
using plat::WxCommandId;

// Popup menu 319 as shipped: its commands in order (0 is a separator) with their texts.
// The application registers it with its context-menu manager under kFileViewMenuName.
inline constexpr const wchar_t* kFileViewMenuName = L"FILEVIEW";
struct FileViewMenuItem {
  int command;
  const wchar_t* text;
};
const std::vector<FileViewMenuItem>& FileViewMenu();

// What the panes need of the main frame and the application.
class IFilePaneHost {
 public:
  virtual ~IFilePaneHost() = default;
  // Opens a file through the document manager: the template by its extension, a
  // document that is open already activated.
  virtual void OpenDocumentFile(const std::wstring& path) = 0;
  // The question about modified per-PC documents before an aggregation
  // (CKestraluxApp::AskSaveModifiedKvd); false when it was cancelled.
  virtual bool AskSaveModifiedKvd(const StringArray& names, bool all) = 0;
  // Refills the three panes (FillFileList of each), after an aggregation wrote a file.
  virtual void RefreshFilePanes() = 0;
  // A line for the status bar, such as what a refill could not list.
  virtual void SetStatusMessage(const std::wstring& text) = 0;
  // The commands of the popup menu registered under a name with the application's
  // context-menu manager, in the order the user arranged (0 a separator); shipped when
  // there is no manager.
  virtual std::vector<int> ContextMenuCommands(const std::wstring& name, const std::vector<int>& shipped) {
    (void)name;
    return shipped;
  }
  // The frame's pane menu at a point of a pane (a right click outside its rows).
  virtual void ShowPaneMenu(wxWindow* pane, const wxPoint& at) {
    (void)pane;
    (void)at;
  }
};

// Dialogs the panes run, replaceable for tests. Empty members use the real dialogs.
struct FilePaneDialogs {
  // The save dialog of an aggregation; false when cancelled.
  std::function<bool(wxWindow* parent, const std::wstring& defaultName, const std::wstring& initialFolder,
                     std::wstring& path)>
      chooseTlsPath;
  // Runs the aggregation dialog (CMakeTlsDlg) modally; plat::IDOK once the file is saved.
  std::function<int(wxWindow* parent, const StringArray& names, const std::wstring& tlsPath)> runMakeTls;
};

class CFileViewBase : public wxPanel {
 public:
  // The pane lists its folder at once.
  CFileViewBase(wxWindow* parent, FilePaneKind kind, IFilePaneHost& host, FilePaneDialogs dialogs = {});

  // Refills the list from the pane's folder.
  void FillFileList();
  // "열기": opens the selected files of the pane's folder, in list order.
  void OnOpen();
  // "삭제": after the question, moves the selected files to the holding folder.
  void OnDelete();
  // The double-click action of every pane: opens each selected file by its extension.
  void OpenSelectedByType();

  FilePaneKind Kind() const { return spec_.kind; }
  CKexListCtrl& List() { return *m_wndFileList; }
  // Texts of the selected rows in list order.
  StringArray SelectedNames() const;

 protected:
  virtual bool CanAggregate() const { return false; }
  virtual void OnAggregate() {}
  virtual void OnAggregateAll() {}
  IFilePaneHost& Host() { return host_; }
  const FilePaneDialogs& Dialogs() const { return dialogs_; }

 private:
  // Menu 319 as arranged, at a point of the pane.
  void ShowContextMenu(const wxPoint& at);
  bool IsMenuCommandEnabled(int command) const;
  void OnRowsRightDown(wxMouseEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnMenu(wxCommandEvent& event);

  const FilePaneSpec& spec_;
  IFilePaneHost& host_;
  FilePaneDialogs dialogs_;
  CKexListCtrl* m_wndFileList = nullptr;
};

class CKvdFileView : public CFileViewBase {
 public:
  CKvdFileView(wxWindow* parent, IFilePaneHost& host, FilePaneDialogs dialogs = {});

  // "취합": aggregates the selected files, or every file of the folder after
  // OnAggregateAll, into an aggregate file the user names.
  void OnAggregate() override;
  // "전체 취합": OnAggregate over every per-PC file of the folder.
  void OnAggregateAll() override;

  int m_bAllFiles = 0;  // the next OnAggregate takes every file of the folder

 protected:
  bool CanAggregate() const override { return true; }
};

class CTlsFileView : public CFileViewBase {
 public:
  CTlsFileView(wxWindow* parent, IFilePaneHost& host) : CFileViewBase(parent, FilePaneKind::Tls, host) {}
};

class CRstFileView : public CFileViewBase {
 public:
  CRstFileView(wxWindow* parent, IFilePaneHost& host) : CFileViewBase(parent, FilePaneKind::Rst, host) {}
};
