// The per-PC view: a form in the per-PC child frame with the buttons "사용자 정보" and
// "엑셀 저장", the group "점검목록" and the program list. It shows "#SWLIST" (rows
// whose GUBUN is "99" left out), edits the user information, adds programs typed in or
// dropped, changes and deletes programs, opens a program's web address and exports
// the list. Every command addresses the table through the row index each shown row
// keeps, never through its shown number.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "collector/shell/app/Documents.h"
#include "collector/shell/checklist/core/CheckListTarget.h"
#include "collector/shell/kvd/view/KvdListCtrl.h"

class CKvdDoc;

class CKvdView : public CKexView, public ICheckListTarget {
 public:
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnUpdate(wxView* sender, wxObject* hint) override;

  CKvdDoc* Doc() const;
  CKvdListCtrl* List() const { return m_list; }
  wxWindow* Form() const { return m_form; }

  // Rebuilds the list from "#SWLIST"; selects the shown rows of the given table
  // indexes (a negative entry: every row).
  void FillList(const std::vector<int>& selectTableIndexes = {});
  // Clears the selection and selects the shown row of a table index, scrolled to.
  void SelectTableIndex(int tableIndex);

  // The commands.
  void OnUserInfo();
  void OnSwSearch();
  void OnSwDirectInput();
  void OnSwModify();
  void OnSwDelete();
  void OnExportExcel();
  // The double click on a list cell (row, column); only 저작권사 acts.
  void OnListDoubleClick(long row, int column);

  // The check-list window's add command: asks "추가하시겠습니까?", then writes a row per
  // line into "#SWLIST" and shows the new rows selected.
  void AddFromChecklist(const std::vector<unsigned>& rows, const std::vector<std::wstring>& words,
                        int productType) override;

  // Opens a web address with the desktop (tests replace it).
  static std::function<bool(const std::wstring& url)> s_openUrl;
  // Asks for a folder ("저장경로 선택"); empty when cancelled (tests replace it).
  static std::function<std::wstring(wxWindow* parent)> s_browseForSaveFolder;
  // Opens the check-list window for this view; unset until that window exists, and
  // "검색하기" is disabled while it is.
  static std::function<void(CKvdView&)> s_showChecklistFor;

 private:
  void RecalcLayout();
  void InitList();
  void OnContextMenu(wxContextMenuEvent& event);
  void SetDirty();

  wxPanel* m_form = nullptr;
  wxButton* m_userInfo = nullptr;
  wxButton* m_export = nullptr;
  wxStaticBox* m_group = nullptr;
  CKvdListCtrl* m_list = nullptr;
  int m_bLayoutReady = 0;

  wxDECLARE_DYNAMIC_CLASS(CKvdView);
};

// The folder browser of the exports (title "저장경로 선택"); the chosen folder in
// Windows form, empty when cancelled.
std::wstring BrowseForSaveFolder(wxWindow* parent);
