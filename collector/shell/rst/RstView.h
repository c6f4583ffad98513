// The result view: a row of buttons, the company panel, the per-program / per-PC
// radio pair and the two result lists. In the per-program view (mode 0) the upper list
// shows the programs with their installed and licensed counts, unlicensed copies and
// copy rate, and the lower list the installations of the selected program; in the
// per-PC view (mode 1) the upper list shows the PCs and the lower one what is installed
// on the selected PC.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collector/shell/checklist/core/CheckListTarget.h"
#include "collector/shell/rst/RstListCtrl.h"
#include "collector/shell/rst/core/RstEdit.h"
#include "collector/shell/rst/core/RstAdding.h"
#include "platform/wx/wxpch.h"

#include <wx/docview.h>
#include <wx/scrolwin.h>

class CCorpDlg;
class CFileRST;
class CRstDoc;
class CRstView;

// What the editing commands need of the application, set where the result template is
// registered: the check-list window, plain (as the View menu opens it) and for adding
// software to a result view.
struct RstEditHost {
  std::function<void()> showChecklist;
  std::function<void(CRstView*)> showChecklistFor;
  // Points an open check-list window at a result view being set up (opens none).
  std::function<void(CRstView*)> repointChecklist;
};
RstEditHost& GetRstEditHost();

class CRstView : public wxView, public IRstListOwner, public ICheckListTarget {
 public:
  CRstView();
  ~CRstView() override;

  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC*) override {}
  bool OnClose(bool deleteWindow) override;
  // Sorts the programs (unless told not to), lays out the controls and fills the upper
  // list (the document calls it once its file is loaded or made).
  void OnInitialUpdate(bool sortPrograms = true);

  // Rebuilds the upper list of a mode (-1: the current one, and empties the lower list
  // too), then selects the rows of select (a negative entry: every row).
  void RefreshMainList(const std::vector<int>* select, int mode);
  // Rebuilds the lower list for the single selected upper row (useLastRow: for the row
  // it showed last); nothing while it is hidden.
  void RefreshDetailList(bool useLastRow) override;
  void InitLists();
  void RecalcLayout();
  // Shows the panel when hidden and stores it into "#BASEINFO"; false when refused.
  bool StoreBaseInfo();
  // Writes the program list's order into "#SWLIST" before a save.
  void ApplyListOrderToDocument();

  // Handlers of the toggles and the mode switch.
  void OnCorpInfo();
  void OnInstallList();
  void OnViewBySw();
  void OnViewByPc();
  // Ctrl+A: every row of the upper list, with the focus.
  void SelectAllMainRows();
  // The popup of the control under a point of the form ("RSTSW", "RSTCOM", "CORPINFO").
  wxMenu* BuildContextMenu(wxWindow* underMouse) const;

  // Table exports: 선택SW / 선택PC 내역 엑셀저장 (the selected rows of the upper list,
  // each only in its own view) and 엑셀 저장 (every row of the upper list, in the kind
  // of the current view). ExportExcel returns the path written, or empty.
  void OnExportSelectedSw();
  void OnExportSelectedPc();
  void OnExportExcel();
  std::wstring ExportExcel(const std::wstring& title, const std::wstring& columnList, int allRows);

  // IRstListOwner
  int ViewMode() const override;
  bool IsUpperList(const CRstListBase* list) const override { return list == m_pMainList; }
  bool IsDetailVisible() const override { return m_bDetailVisible != 0; }
  void EmptyDetailList() override;
  void SetDirty() override;

  // Direct entry (26807): a program typed in, added to the selected PC (per-PC view)
  // or to PCs ticked in the target-PC dialog (per-program view).
  void OnSwDirectInput();
  // Adds key-file rows chosen in the check list (rows and their product-type words) to
  // the selected PC or to PCs ticked in the target-PC dialog. 0 when rows is empty or,
  // in the per-PC view, no single PC is the target; 1 otherwise (source other than
  // "FROM_CHECKLIST", dialog cancelled or nothing added included).
  int AddSwFromChecklist(const std::vector<unsigned>& rows, const std::vector<std::wstring>& words,
                         const std::wstring& source);
  // ICheckListTarget: the check-list window's add command.
  void AddFromChecklist(const std::vector<unsigned>& rows, const std::vector<std::wstring>& words,
                        int productType) override;
  // The dialogs of adding (tests replace them): the program dialog's six texts, and the
  // "#USERINFO" rows ticked in the target-PC dialog; false when cancelled.
  std::function<bool(rst::DirectEntryTexts&)> m_askDirectEntry;
  std::function<bool(std::vector<unsigned>&)> m_choosePcs;

  CRstDoc* Doc() const;
  wxScrolledWindow* Form() const { return m_pForm; }
  wxWindow* Control(int id) const;

  // ---- editing commands, sorting, search and whole-document commands ----
  void OnSwDelete();       // 26809
  void OnSwCopy();         // 26826
  void OnSwPaste();        // 26827
  void OnSwSearch();       // 26806, 26642
  void OnPcAdd();          // 26811
  void OnHistoryModify();  // 32812
  void OnHistoryDelete();  // 26810
  void OnMainColumnClick(int column);    // "List1", the program-shaped list
  void OnDetailColumnClick(int column);  // "List2", the PC-shaped list
  void OnMoveUp();
  void OnMoveDown();
  // Searches the upper list below / above the first selected row.
  void FindNext(const std::wstring& text, bool caseSensitive);
  void FindPrev(const std::wstring& text, bool caseSensitive);
  void OnAddInspectionResults();  // 26692
  void OnMergeRstFiles();         // 26693
  void OnDeletePrivacy();         // 26640
  // What the enabling rules look at now.
  rst::CommandState CurrentCommandState() const;
  // ▲ / ▼ in the gap above the upper list: at the panel's bottom while it is shown, at
  // its top (y 30) while it is hidden; shown or hidden; ALL (1018) always hidden.
  void PlaceMoveButtons(bool show, bool corpShown);
  // A control's rectangle in form coordinates (the part scrolled away included).
  wxRect FormRect(const wxWindow* control) const;

  // The copied installations (per-PC view), null when none.
  std::unique_ptr<std::vector<rst::CopyRecord>> m_pCopyBuffer;
  // What the auditor last took over with 정보복사 when adding a PC.
  int m_nLastPcKind = 0;
  std::wstring m_strLastUserName, m_strLastPcName, m_strLastGroupName;
  // Runs a modal dialog the commands open (true: confirmed); unset, the dialog itself.
  std::function<bool(wxDialog&)> m_runModal;
  // Asks for files to open (native paths); unset, the system's file dialog.
  std::function<bool(const std::wstring& folder, const std::wstring& wildcard, std::vector<std::string>& paths)>
      m_chooseFiles;

  CRstListCtrl* m_swList = nullptr;
  CRstListComCtrl* m_pcList = nullptr;
  int m_nViewMode = 0;
  CRstListBase* m_pMainList = nullptr;
  CRstListBase* m_pDetailList = nullptr;
  CFileRST* m_pRstFile = nullptr;
  CCorpDlg* m_corpDlg = nullptr;
  int m_nDetailSourceRow = -1;
  int m_bLayoutReady = 0;
  int m_bCorpVisible = 0;
  int m_bDetailVisible = 0;

 private:
  // Another window of the document changed it: this one is rebuilt after that command.
  bool m_bRefreshPending = false;
  void CreateControls();
  void SetSwColumns(int set);   // 0 start, 1 after SW별 보기, 2 after PC별 보기
  void SetPcColumns(int set);
  void OnContextMenu(wxContextMenuEvent& e);
  void OnCharHook(wxKeyEvent& e);
  // Direct entry's command and its enabling; the lists' drop targets.
  void BindAddCommands();
  void RegisterDropTargets();
  void BindExportCommands();
  void PlaceMoveButtons();
  // Moves a control of the form to a rectangle in form coordinates.
  void PlaceInForm(wxWindow* control, const wxRect& formRect);
  // The form's scroll size: every control shown, with a 10-pixel margin.
  void UpdateScrollSize();
  void OpenSearchWindow();
  void BindEditCommands();
  bool RunModal(wxDialog& dlg, const std::function<bool()>& run);
  bool ChooseFiles(const std::wstring& folder, const std::wstring& wildcard, std::vector<std::wstring>& paths);
  void Find(const std::wstring& text, bool caseSensitive, bool down);
  void MoveSelected(bool up);
  void ShowPcCount(const std::wstring& text);
  // Enables the popup "추가" as its item 검색하기.
  void FollowAddSubmenu(wxMenu* menu) const;

  wxScrolledWindow* m_pForm = nullptr;
  CSaveButton* m_pSave = nullptr;
  wxRadioButton* m_pBySw = nullptr;
  wxRadioButton* m_pByPc = nullptr;
  wxButton* m_pUp = nullptr;
  wxButton* m_pDown = nullptr;
  wxDECLARE_DYNAMIC_CLASS(CRstView);
};
