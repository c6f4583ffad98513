// The result view: a row of buttons, the company panel, the per-program / per-PC
// radio pair and the two result lists. In the per-program view (mode 0) the upper list
// shows the programs with their installed and licensed counts, unlicensed copies and
// copy rate, and the lower list the installations of the selected program; in the
// per-PC view (mode 1) the upper list shows the PCs and the lower one what is installed
// on the selected PC.
#pragma once

#include <string>
#include <vector>

#include "collector/shell/rst/RstListCtrl.h"
#include "platform/wx/wxpch.h"

#include <wx/docview.h>
#include <wx/scrolwin.h>

class CCorpDlg;
class CFileRST;
class CRstDoc;

class CRstView : public wxView, public IRstListOwner {
 public:
  CRstView();
  ~CRstView() override;

  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC*) override {}
  bool OnClose(bool deleteWindow) override;
  // Sorts the programs, lays out the controls and fills the upper list (the document
  // calls it once its file is loaded or made).
  void OnInitialUpdate();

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

  CRstDoc* Doc() const;
  wxScrolledWindow* Form() const { return m_pForm; }
  wxWindow* Control(int id) const;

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
  void CreateControls();
  void SetSwColumns(int set);   // 0 start, 1 after SW별 보기, 2 after PC별 보기
  void SetPcColumns(int set);
  void OnContextMenu(wxContextMenuEvent& e);
  void OnCharHook(wxKeyEvent& e);
  // Commands of later work: their buttons and menu items exist, greyed out.
  void BindPendingCommands();
  void BindExportCommands();
  void PlaceMoveButtons();
  void OpenSearchWindow();

  wxScrolledWindow* m_pForm = nullptr;
  CSaveButton* m_pSave = nullptr;
  wxRadioButton* m_pBySw = nullptr;
  wxRadioButton* m_pByPc = nullptr;
  wxButton* m_pUp = nullptr;
  wxButton* m_pDown = nullptr;
  wxDECLARE_DYNAMIC_CLASS(CRstView);
};
