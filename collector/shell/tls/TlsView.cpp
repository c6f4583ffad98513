/*
 * Shows an aggregate document as a program list with an optional installation list below, and
 * builds a result document from the ticked programs. OnCreate makes the controls, and OnUpdate
 * fills and lays them out once the document has data. Each program row in the list carries its
 * table row number, which both the installation look-up and the result building use to get back to
 * the data. Selection changes, the button and the popup menu all lead to the same refresh of the
 * installations.
 */
#include "collector/shell/tls/TlsView.h"

#include <wx/docmdi.h>

#include "collector/data/CollectorUtil.h"
#include "collector/data/FileFramework.h"
#include "collector/data/FileRST.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/rst/CorpDlg.h"
#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstView.h"
#include "collector/shell/tls/TlsDoc.h"
#include "collector/shell/tls/TlsViewIds.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/prompt.h"
#include "platform/text.h"
#include "platform/wx/docviews.h"

using namespace res;

wxIMPLEMENT_DYNAMIC_CLASS(CTlsView, wxView);

namespace {
// Minimum tracking size of the aggregate child frame.
const wxSize kChildMinSize(356, 320);
constexpr int kGap = 10;

}  // namespace

CTlsDoc* CTlsView::GetDocument() const { return wxStaticCast(wxView::GetDocument(), CTlsDoc); }

bool CTlsView::OnCreate(wxDocument* doc, long flags) {
  CMainFrame* parent = CMainFrame::Instance();
  // The child frame needs the main frame as its MDI parent, so without one the view is not
  // created.
  if (!parent) return false;
  auto* frame = new wxDocMDIChildFrame(doc, this, parent, wxID_ANY, doc->GetUserReadableName(), wxDefaultPosition,
                                       wxSize(640, 480));
  frame->SetMinSize(kChildMinSize);
  frame->SetMenuBar(CMainFrame::BuildMenuBar(true));
  // An open check-list window has no target while an aggregate is set up.
  parent->RepointChecklist(2, nullptr);
  m_pForm = new wxPanel(frame, IDD_TLS_FORM);
  m_btnInstallList = new wxButton(m_pForm, IDC_TLS_BTN_INSTALL_LIST, wxString(L"설치내역"), wxDefaultPosition,
                                  m_pForm->ConvertDialogToPixels(wxSize(50, 14)));
  m_btnMakeResult = new wxButton(m_pForm, IDC_TLS_BTN_MAKE_RESULT, wxString(L"결과작성"), wxDefaultPosition,
                                 m_pForm->ConvertDialogToPixels(wxSize(50, 14)));
  m_listInstall = new CKexListCtrl(m_pForm, IDC_TLS_LIST_INSTALL, wxDefaultPosition, wxDefaultSize,
                                   wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME);
  m_listSw = new CKexListCtrl(m_pForm, IDC_TLS_LIST_SW, wxDefaultPosition, wxDefaultSize,
                              wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME);

  // Buttons: 설치내역 at (10, 10), 결과작성 10 pixels to its right.
  m_btnInstallList->Move(kGap, kGap);
  // GetRight is the last pixel inside the button, hence the + 1: a button at x 10 and 75 wide ends
  // at 84, and the next starts at 84 + 1 + 10 = 95.
  m_btnMakeResult->Move(m_btnInstallList->GetRect().GetRight() + 1 + kGap, kGap);
  SetUpLists();

  m_btnInstallList->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnInstallList(); });
  m_btnMakeResult->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMakeResult(); });
  // The popup menu is opened on the form, so its command arrives here and does the same as the
  // button.
  m_pForm->Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnInstallList(); }, IDC_TLS_BTN_INSTALL_LIST);
  m_pForm->Bind(wxEVT_SIZE, &CTlsView::OnSize, this);
  m_pForm->Bind(wxEVT_CONTEXT_MENU, &CTlsView::OnContextMenu, this);
  // A row that becomes selected or focused: the installations follow the selection.
  m_listSw->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
    e.Skip();
    RefreshInstallList();
  });
  m_listSw->Bind(wxEVT_LIST_ITEM_FOCUSED, [this](wxListEvent& e) {
    e.Skip();
    RefreshInstallList();
  });
  m_listSw->RowsWindow()->Bind(wxEVT_LEFT_DOWN, &CTlsView::OnSwListClick, this);

  SetFrame(frame);
  frame->Show();
  // A further window on a document already loaded shows it at once.
  if (doc->GetViews().GetCount() > 1) OnUpdate(nullptr, nullptr);
  return wxView::OnCreate(doc, flags);
}

void CTlsView::SetUpLists() {
  struct Column {
    const wchar_t* header;
    wxListColumnFormat align;
    int width;
  };
  // 순번 is wider by the check box, which the toolkit draws inside the column.
  const Column sw[] = {{L"순번", wxLIST_FORMAT_LEFT, 50 + 24},         {L"구분", wxLIST_FORMAT_CENTRE, 40},
                       {L"유형", wxLIST_FORMAT_CENTRE, 40},       {L"저작권사", wxLIST_FORMAT_LEFT, 120},
                       {L"프로그램명", wxLIST_FORMAT_LEFT, 170},  {L"설치갯수", wxLIST_FORMAT_CENTRE, 65}};
  // The columns stand in the order of the cells made by TlsProgramRows, because RefreshSwList
  // fills them by position. Change the two together.
  for (int i = 0; i < 6; ++i) m_listSw->InsertColumn(i, wxString(sw[i].header), sw[i].align, sw[i].width);
  m_listSw->m_numericColumns[1] = 1;
  m_listSw->m_numericColumns[5] = 1;
  m_listSw->SetCheckBoxes(true);

  const wchar_t* install[] = {L"순번", L"회사(부서)명", L"사용자명", L"컴퓨터명", L"IP",
                              L"실행파일명", L"파일경로", L"설치일", L"제품시리얼", L"PC종류"};
  // These ten columns follow the cell order of TlsInstallIndex::Rows in the same way. Only column
  // 7, the installation date, has its width worked out from the list.
  for (int i = 0; i < 10; ++i)
    m_listInstall->InsertColumn(i, wxString(install[i]), wxLIST_FORMAT_LEFT,
                                i == 0 ? 50 : i == 1 ? 100 : i == 7 ? DateColumnWidth(*m_listInstall, 80) : 80);
  m_listInstall->Hide();
  m_bInstallListShown = 0;
}

void CTlsView::OnUpdate(wxView*, wxObject*) {
  if (!m_pForm) return;
  // The index holds row numbers of the file it was built from. It is dropped here, as the document
  // may have loaded another, and is built again when installations are next shown.
  m_pInstallIndex.reset();
  RefreshSwList();
  m_bLayoutReady = 1;
  RecalcLayout();
}

bool CTlsView::OnClose(bool deleteWindow) {
  // The document closes (and asks) only with its last window.
  return plat::CloseDocumentView(*this, deleteWindow);
}

void CTlsView::OnSize(wxSizeEvent& event) {
  event.Skip();
  // Sizes that arrive while the frame is being built are passed over; the first OnUpdate lays the
  // form out and opens the way for later ones.
  if (m_bLayoutReady) RecalcLayout();
}

void CTlsView::RecalcLayout() {
  const wxSize client = m_pForm->GetClientSize();
  const int bottom = client.y - kGap, right = client.x - kGap;
  const wxRect button = m_btnInstallList->GetRect();
  // The lists start below the buttons, whose inclusive bottom edge again needs the + 1. The max
  // calls further down keep a form smaller than its margins from giving negative sizes.
  const int left = button.x, top = button.GetBottom() + 1 + kGap;
  if (!m_bInstallListShown) {
    m_listSw->SetSize(left, top, std::max(0, right - left), std::max(0, bottom - top));
    return;
  }
  // The height left after one gap is halved. With top 45 and bottom 425, swBottom is 45 + (380 -
  // 10) / 2 = 230 and the installation list starts at 240, so both lists are 185 high.
  const int swBottom = top + (bottom - top - kGap) / 2;
  m_listSw->SetSize(left, top, std::max(0, right - left), std::max(0, swBottom - top));
  const int installTop = swBottom + kGap;
  m_listInstall->SetSize(left, installTop, std::max(0, right - left), std::max(0, bottom - installTop));
}

void CTlsView::RefreshSwList() {
  m_listSw->DeleteAllItems();
  const CTable& swList = *GetDocument()->TlsFile()->m_pSwList;
  for (TlsProgramRow& row : TlsProgramRows(swList)) {
    const long i = m_listSw->InsertItem(row.cells[0]);
    for (int c = 1; c < static_cast<int>(row.cells.size()); ++c) m_listSw->SetItemText(i, c, row.cells[static_cast<std::size_t>(c)]);
    // The list position cannot stand in for the table row, since rows left out by TlsProgramRows
    // shift the positions. The table row is therefore kept with the item.
    m_listSw->m_rows[static_cast<std::size_t>(i)].m_nRowData = row.tableRow;
    m_listSw->SetItemData(i, row.check);
  }
  m_listInstall->DeleteAllItems();
  m_listSw->FinishFill();
}

void CTlsView::RefreshInstallList() {
  // A hidden list is not kept up to date; OnInstallList refreshes it when it is shown again.
  if (!m_bInstallListShown) return;
  m_listInstall->DeleteAllItems();
  if (m_listSw->GetSelectedItemCount() == 1) {
    const long item = m_listSw->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item >= 0 && item < m_listSw->m_nRowCount) {
      // The whole history is indexed on the first look-up, so that later selections need not scan
      // it again.
      if (!m_pInstallIndex) m_pInstallIndex = std::make_unique<TlsInstallIndex>(*GetDocument()->TlsFile());
      for (auto& cells : m_pInstallIndex->Rows(m_listSw->m_rows[static_cast<std::size_t>(item)].m_nRowData)) {
        const long i = m_listInstall->InsertItem(cells[0]);
        for (int c = 1; c < static_cast<int>(cells.size()); ++c) m_listInstall->SetItemText(i, c, cells[static_cast<std::size_t>(c)]);
      }
    }
  }
  m_listInstall->FinishFill();
}

void CTlsView::OnInstallList() {
  if (m_bInstallListShown) {
    m_listInstall->Hide();
    m_bInstallListShown = 0;
  } else {
    m_listInstall->Show();
    // The flag has to be set before the refresh, which returns at once while the list counts as
    // hidden.
    m_bInstallListShown = 1;
    RefreshInstallList();
  }
  RecalcLayout();
}

void CTlsView::OnContextMenu(wxContextMenuEvent& event) {
  wxMenu menu;  // "TLSSW"
  menu.Append(IDC_TLS_BTN_INSTALL_LIST, wxString(L"설치내역"));
  wxPoint at = event.GetPosition();
  // A menu opened from the keyboard has no mouse position. The default value is passed on
  // unconverted, so that PopupMenu picks the place; a real position is in screen coordinates and
  // must be turned into the form's.
  at = at == wxDefaultPosition ? wxDefaultPosition : m_pForm->ScreenToClient(at);
  m_pForm->PopupMenu(&menu, at);
}

// A click that hits no row, or no column of one (right of the last column), empties
// the installation list. The toolkit's hit test names no column here: the column is
// found from the widths.
void CTlsView::OnSwListClick(wxMouseEvent& event) {
  event.Skip();
  const wxPoint at = event.GetPosition();
  // The check waits until the list has handled the click. Selection events raised by the click
  // refill the installation list, and emptying it earlier could be undone by them.
  CallAfter([this, at] {
    int flags = 0;
    const long item = m_listSw->HitTest(at, flags);
    if (item < 0 || m_listSw->ColumnAt(at.x) < 0) {
      m_listInstall->DeleteAllItems();
      m_listInstall->FinishFill();
    }
  });
}

wxDocument* CTlsView::OnMakeResult() {
  std::vector<int> rows;
  for (int i = 0; i < m_listSw->m_nRowCount; ++i) {
    const CKexListItem& item = m_listSw->m_rows[static_cast<std::size_t>(i)];
    // Ticked rows are collected as table rows, in the order the list shows them, which becomes the
    // order of the programs in the result.
    if (item.m_nCheck) rows.push_back(item.m_nRowData);
  }
  if (rows.empty()) {
    plat::Prompts().MessageBox(L"선택된 항목이 없습니다.", L"", plat::MB_OK);
    return nullptr;
  }

  // A new, unsaved result document through the result template, so its own
  // new-document set-up runs; the auditor names it on the first save.
  wxDocTemplate* resultTemplate = nullptr;
  for (wxList::compatibility_iterator node = GetDocumentManager()->GetTemplates().GetFirst(); node;
       node = node->GetNext()) {
    auto* t = static_cast<wxDocTemplate*>(node->GetData());
    // The search does not stop at a match, so if several templates make CRstDoc documents the last
    // one is used.
    if (t->GetDocClassInfo() && t->GetDocClassInfo()->IsKindOf(CLASSINFO(CRstDoc))) resultTemplate = t;
  }
  if (!resultTemplate) return nullptr;
  wxDocument* created = resultTemplate->CreateDocument(wxString(), wxDOC_NEW);
  auto* made = dynamic_cast<CRstDoc*>(created);
  if (!made) return nullptr;
  made->SetDocumentName(resultTemplate->GetDocumentName());
  if (!made->OnNewDocument()) {
    // In wx a document goes away with its last view, so this disposes of the half-made one.
    made->DeleteAllViews();
    return nullptr;
  }
  CFileRST* rst = made->File();
  // The version row is added only if the new-document set-up left the header empty, so the header
  // does not get a second row.
  if (rst->m_pHeader->GetRowCount() == 0) rst->m_pHeader->AddRowText(kNewResultVersion, L"\t");
  const int pcs = MakeResultTables(*GetDocument()->TlsFile(), rows, *rst);
  made->m_bDirty = 1;
  // The view was set up before the tables had rows, so the PC count and the main list are brought
  // up to date now. A document without a view, or a view without its company dialog, simply skips
  // that part.
  if (CRstView* view = made->View()) {
    if (view->m_corpDlg) {
      view->m_corpDlg->SetPcCount(plat::Format(L"%d", pcs));
      view->m_corpDlg->Refresh();
    }
    view->RefreshMainList(nullptr, -1);
  }
  return made;
}
