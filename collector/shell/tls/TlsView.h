// The aggregate view: the aggregated programs with their installation counts and
// check boxes, on request the installations of the selected program below them, and
// "결과작성", which turns the ticked programs into a new result document.
#pragma once

#include <memory>

#include "collector/shell/lists/KexListCtrl.h"
#include "collector/shell/tls/core/TlsRows.h"
#include "platform/wx/wxpch.h"

#include <wx/docview.h>

class CTlsDoc;

class CTlsView : public wxView {
 public:
  // Creates the child frame with the form: the two buttons and the two lists (the
  // installation list hidden).
  bool OnCreate(wxDocument* doc, long flags) override;
  void OnDraw(wxDC*) override {}
  // The document has loaded: fills the program list and lays the form out.
  void OnUpdate(wxView* sender, wxObject* hint) override;
  bool OnClose(bool deleteWindow) override;

  CTlsDoc* GetDocument() const;
  // Places the buttons' row, the program list and (when shown) the installation list.
  void RecalcLayout();
  // Refills the program list from "#SWLIST" (GUBUN "99" rows left out; every row but
  // GUBUN "2" ticked) and empties the installation list.
  void RefreshSwList();
  // Refills the shown installation list with the installations of the one selected
  // program (empty unless exactly one is selected).
  void RefreshInstallList();
  // "설치내역": shows or hides the installation list.
  void OnInstallList();
  // "결과작성": the ticked programs with all PCs as a new, unsaved result document,
  // marked modified; that document, or null (nothing ticked, no result template).
  wxDocument* OnMakeResult();

  wxPanel* m_pForm = nullptr;
  wxButton* m_btnInstallList = nullptr;
  wxButton* m_btnMakeResult = nullptr;
  CKexListCtrl* m_listInstall = nullptr;
  CKexListCtrl* m_listSw = nullptr;
  int m_bLayoutReady = 0;
  int m_bInstallListShown = 0;

 private:
  void SetUpLists();
  void OnSize(wxSizeEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnSwListClick(wxMouseEvent& event);

  // Installations by program, made on first use (the document never changes).
  std::unique_ptr<TlsInstallIndex> m_pInstallIndex;

  wxDECLARE_DYNAMIC_CLASS(CTlsView);
};
