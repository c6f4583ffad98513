// The collector's main window: menus, the main toolbar, the five-field status bar, the
// three file panes stacked at the left (per-PC, aggregate, result) and the MDI client
// of the documents (the toolkit's doc/view MDI frame; on GTK the documents show as
// tabs). The toolbars with the pane layout, the look and the placement persist in the
// workspace. The frame serves the panes as their host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "collector/shell/app/core/ContextMenus.h"
#include "collector/shell/panes/FileViews.h"
#include <functional>
#include "platform/wx/messagewindow.h"
#include "platform/wx/wxpch.h"

#include <wx/aui/aui.h>
#include <wx/docmdi.h>

struct InspectEventVersion;
class CChecklistDlg;
class CFrameKeyboard;
class CFrameToolbars;
class ICheckListTarget;
class CFileServer;
class IFileServerHost;
class IShareService;

class CMainFrame : public wxDocMDIParentFrame, public IFilePaneHost {
 public:
  CMainFrame(wxDocManager* manager, const std::wstring& programFolder);
  ~CMainFrame() override;

  // The menu bar of the frame without documents (resource 128) or of the document
  // frames (28905..28907).
  static wxMenuBar* BuildMenuBar(bool forDocument);

  const std::wstring& ProgramFolder() const { return m_programFolder; }
  // Opens a file as a document of the template of its extension (one open already is
  // activated); null on failure.
  wxDocument* OpenDocument(const std::wstring& path);

  // IFilePaneHost
  void OpenDocumentFile(const std::wstring& path) override { OpenDocument(path); }
  bool AskSaveModifiedKvd(const StringArray& names, bool all) override;
  void RefreshFilePanes() override;
  void SetStatusMessage(const std::wstring& text) override;
  std::vector<int> ContextMenuCommands(const std::wstring& name, const std::vector<int>& shipped) override;
  void ShowPaneMenu(wxWindow* pane, const wxPoint& at) override;
  // The application's save question (CKestraluxApp::AskSaveModifiedKvd).
  std::function<bool(const StringArray&, bool)> askSaveModifiedKvd;
  void OnApplicationLook(int id);
  int AppLook() const { return m_nAppLook; }
  // Closes every document (each asks its own save question); true when none is left.
  bool CloseAllFiles();
  // The title with the server suffix while the transfer server runs.
  void UpdateFrameTitle();
  void SetServerRunning(bool running);
  // WM_DOWNLOAD_TIME: the date of the latest key-file download; deletes the event.
  void OnLatestUpdateDate(InspectEventVersion* event);
  // Key-file update (command 26818): the "DB UPDATE" dialog, then onKeyFilesReloaded.
  void OnDbUpdate();
  std::function<void()> onKeyFilesReloaded;
  // Texts of what could not be read at start, shown in the message field.
  void ShowStartProblems(const std::vector<std::wstring>& problems);

  // The modeless check-list window "SW 찾기": created on first use (product type
  // Windows), brought back when open. ShowChecklistFor gives it a mode (0 per-PC, 1
  // result) and a target instead; its add command always adds to the document in front.
  void ShowChecklist();
  void ShowChecklistFor(int mode, ICheckListTarget* target);
  CChecklistDlg* ChecklistWindow() const { return m_pChecklistDlg; }
  // A document view was set up: an open check-list window takes the mode (0 per-PC,
  // 1 result, 2 aggregate) and target; no window is opened or brought forward.
  void RepointChecklist(int mode, ICheckListTarget* target);

  CFileViewBase* Pane(FilePaneKind kind) const;
  CKvdFileView* KvdPane() const { return m_wndKvdView; }
  // The main frame of the process (null before it is made and after it is gone).
  static CMainFrame* Instance();
  wxAuiManager& Aui() { return m_mgr; }
  // The toolbars, the pane menu and their customisation.
  CFrameToolbars& Toolbars() { return *m_toolbars; }
  // The keyboard manager (the frame's keys) and the context-menu manager (the popup
  // menus registered with it, "FILEVIEW" among them).
  CFrameKeyboard& Keyboard() { return *m_keyboard; }
  ContextMenus& ContextMenuManager() { return m_contextMenus; }
  // The standard toolbar "표준".
  wxAuiToolBar* MainToolbar() const;
  plat::WindowHandle Handle() const { return m_messages.Handle(); }

  // The file-transfer server (command 32810): started when stopped, stopped when
  // running; StopFileServer also runs when the frame closes.
  void OnFileServer();
  void StopFileServer();
  CFileServer* FileServer();
  // The network share set-up (command 32806) and the settings dialog (command 26819).
  void OnSharedFolder();
  void OnSettings();
  // The share service the set-up uses (Samba unless replaced).
  std::unique_ptr<IShareService> shareService;

 private:
  void CreateStatusFields();
  void CreatePanes();
  void OnClose(wxCloseEvent& event);
  void OnIdleIndicators(wxIdleEvent& event);
  void OnWindowList(wxCommandEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void PlaceFrame();
  void NotePlacement(wxEvent& event);
  void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
  void OnWindowNew(wxCommandEvent& event);

  std::wstring m_programFolder;
  wxAuiManager m_mgr;
  CKvdFileView* m_wndKvdView = nullptr;
  CTlsFileView* m_wndTlsView = nullptr;
  CRstFileView* m_wndRstView = nullptr;
  int m_nAppLook = 0;
  bool m_serverRunning = false;
  plat::MessageWindow m_messages{this};
  CChecklistDlg* m_pChecklistDlg = nullptr;

 private:
  std::unique_ptr<IFileServerHost> m_fileServerHost;
  std::unique_ptr<CFileServer> m_fileServer;
  std::unique_ptr<CFrameToolbars> m_toolbars;
  std::unique_ptr<CFrameKeyboard> m_keyboard;
  ContextMenus m_contextMenus;
  // The frame's normal rectangle: where it returns from maximised.
  wxRect m_normalRect;
  bool m_placed = false;
};
