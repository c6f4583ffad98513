/*
 * Runs a search window over the key files and hands chosen rows to the active document window by
 * command or by drag. UpdateData moves values between controls and members, LoadKeyFiles gives the
 * edits their words, and Search fills the list from the members. Each row carries its hit's index
 * in a hidden column; SelectedEntries reads it back for both the add command and the drag. Both
 * check m_search.IsCurrent first, and when the key files have changed they reload the rows instead
 * of passing on old indexes.
 */
#include "collector/shell/checklist/ChecklistDlg.h"

#include <algorithm>
#include <cwchar>

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/docmdi.h>
#include <wx/statbox.h>
#include <wx/utils.h>

#include "collector/shell/checklist/ACEdit.h"
#include "collector/shell/checklist/core/ChecklistIds.h"
#include "collector/shell/lists/KexListCtrl.h"
#include "platform/prompt.h"

using namespace res;

namespace {
// Positions in the InsertColumn order of Create; Search fills the cells and SelectedEntries reads
// them by the same numbers.
constexpr int kColIndex = 6;
constexpr int kColType = 1;

// The result list: the index column keeps its texts for the add command and the drag,
// but draws nothing (at width 0 the toolkit's list would still draw a pixel of them).
class CChecklistList : public CKexListCtrl {
 public:
  using CKexListCtrl::CKexListCtrl;

 protected:
  wxString OnGetItemText(long item, long column) const override {
    return column == kColIndex ? wxString() : CKexListCtrl::OnGetItemText(item, column);
  }
};

wxRect Du(wxWindow* w, int x, int y, int cx, int cy) {
  return wxRect(w->ConvertDialogToPixels(wxPoint(x, y)), w->ConvertDialogToPixels(wxSize(cx, cy)));
}
}  // namespace

// The view is asked before its document, so it wins when both are targets. A missing link on the
// way, such as no active child, gives null.
ICheckListTarget* ResolveActiveCheckListTarget(wxWindow* mainFrame) {
  auto* frame = dynamic_cast<wxMDIParentFrame*>(mainFrame);
  if (!frame) return nullptr;
  // Any document child frame (wxDocMDIChildFrame and the frames derived from it).
  auto* child = dynamic_cast<wxDocChildFrameAnyBase*>(frame->GetActiveChild());
  if (!child) return nullptr;
  if (auto* view = child->GetView()) {
    if (auto* t = dynamic_cast<ICheckListTarget*>(view)) return t;
    if (auto* t = dynamic_cast<ICheckListTarget*>(view->GetDocument())) return t;
  }
  return nullptr;
}

CChecklistDlg::CChecklistDlg() = default;

CChecklistDlg::~CChecklistDlg() {
  if (m_onDestroyed) m_onDestroyed();
}

bool CChecklistDlg::Create(wxWindow* owner) {
  if (!wxDialog::Create(owner, IDD_CHECKLIST_DLG, wxString(L"SW 찾기"), wxDefaultPosition, wxDefaultSize,
                        wxCAPTION | wxSYSTEM_MENU | wxRESIZE_BORDER | wxCLOSE_BOX))
    return false;
  SetClientSize(ConvertDialogToPixels(wxSize(406, 325)));

  // The product-type choice needs more than its 43 units where the font and the drop
  // arrow are wider ("Windows" must show whole): its group grows by the difference,
  // and the controls right of it move over by as much.
  wxRect r = Du(this, 7, 7, 53, 31);
  auto* typeBox = new wxStaticBox(this, wxID_ANY, wxString(L"제품타입"), r.GetPosition(), r.GetSize());
  wxArrayString types;
  for (const wchar_t* t : {L"전체", L"단품", L"패키지", L"Windows"}) types.Add(wxString(t));
  r = Du(this, 12, 19, 43, 12);
  m_comboType = new wxChoice(this, IDC_CHECKLIST_TYPE, r.GetPosition(), wxSize(r.width, -1), types);
  // If 43 units come to 75 pixels and the choice wants 90, grow is 15: choice, group box and
  // client area widen by 15, and whatever at() places moves right by 15.
  const int grow = std::max(0, m_comboType->GetBestSize().x - r.width);
  m_comboType->SetSize(r.width + grow, -1);
  typeBox->SetSize(typeBox->GetSize() + wxSize(grow, 0));
  SetClientSize(GetClientSize() + wxSize(grow, 0));
  auto at = [this, grow](int x, int y, int cx, int cy) {
    wxRect placed = Du(this, x, y, cx, cy);
    placed.x += grow;
    return placed;
  };
  r = at(64, 7, 128, 31);
  new wxStaticBox(this, wxID_ANY, wxString(L"저작권사명"), r.GetPosition(), r.GetSize());
  r = at(195, 7, 138, 31);
  new wxStaticBox(this, wxID_ANY, wxString(L"프로그램명"), r.GetPosition(), r.GetSize());
  r = at(69, 19, 119, 12);
  m_editCompany = new CACEdit(this, IDC_CHECKLIST_COMPANY, r.GetPosition(), r.GetSize());
  m_editCompany->SetMaxLength(50);
  r = at(200, 19, 129, 12);
  m_editProduct = new CACEdit(this, IDC_CHECKLIST_PRODUCT, r.GetPosition(), r.GetSize());
  m_editProduct->SetMaxLength(100);
  r = at(338, 11, 29, 27);
  auto* search = new wxButton(this, wxID_OK, wxString(L"검 색"), r.GetPosition(), r.GetSize(), wxBU_EXACTFIT);
  r = at(370, 11, 29, 27);
  new wxButton(this, wxID_CANCEL, wxString(L"추 가"), r.GetPosition(), r.GetSize(), wxBU_EXACTFIT);
  search->SetDefault();
  r = Du(this, 7, 45, 392, 273);
  r.width += grow;
  m_list = new CChecklistList(this, IDC_CHECKLIST_LIST, r.GetPosition(), r.GetSize(), wxBORDER_SIMPLE);

  // The members as the opener set them show in the controls.
  UpdateData(false);
  // Each edit a second time when the first attempt left it inactive.
  for (CACEdit* e : {m_editCompany, m_editProduct})
    if (!e->Init()) e->Init();
  // Must follow Init, which creates the drop-downs that List() dereferences.
  LoadKeyFiles();

  struct Column {
    const wchar_t* heading;
    wxListColumnFormat align;
    int width;
  } columns[] = {{L"순번", wxLIST_FORMAT_CENTRE, 60},      {L"제품타입", wxLIST_FORMAT_CENTRE, 70},
                 {L"저작권사", wxLIST_FORMAT_LEFT, 150},   {L"프로그램명", wxLIST_FORMAT_LEFT, 150},
                 {L"실행파일", wxLIST_FORMAT_LEFT, 100},   {L"가격", wxLIST_FORMAT_RIGHT, 100},
                 {L"index", wxLIST_FORMAT_CENTRE, 0}};
  for (int i = 0; i < 7; ++i) m_list->InsertColumn(i, wxString(columns[i].heading), columns[i].align, columns[i].width);
  m_list->m_numericColumns[0] = 1;
  m_list->m_numericColumns[5] = 1;
  m_list->m_numericColumns[6] = 1;
  // The add waits until the list has finished with the double-click, because it can end in a
  // reload that deletes all rows.
  m_list->m_pfnDblClk = [this](CKexListCtrl&, unsigned, int, int) {
    // Sent to the list's parent, as the command would be.
    CallAfter([this] { OnBnClickedAdd(); });
  };

  SetMinSize(wxSize(417, 200));
  LayoutList();
  // Size events that arrive while the controls are being made are ignored until this is set.
  m_bLaidOut = 1;

  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Search(); }, wxID_OK);
  // "추 가"; Escape reaches it as the dialog's cancel button.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBnClickedAdd(); }, wxID_CANCEL);
  Bind(wxEVT_CHOICE, &CChecklistDlg::OnTypeChanged, this, IDC_CHECKLIST_TYPE);
  // Bound without an id, so it serves both edits. It only brings the members up to date; no search
  // starts while the user types.
  Bind(EVT_AUTOCOMPLETE_UPDATE, [this](wxCommandEvent&) { UpdateData(true); });
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    if (m_bLaidOut) LayoutList();
  });
  // wxDialog's own close handling acts as the Cancel button, which here adds rows, so closing gets
  // its own handler.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Destroy(); });
  Bind(wxEVT_ACTIVATE, &CChecklistDlg::OnActivate, this);
  m_list->Bind(wxEVT_LIST_BEGIN_DRAG, &CChecklistDlg::OnBeginDrag, this);

  Search();
  return true;
}

// Keeps the list's top left corner and fits the rest to the client area: a client of 700 x 560
// with the list at (12, 80) gives 676 x 468. A very small window gives 0, not a negative size.
void CChecklistDlg::LayoutList() {
  if (!m_list) return;
  const wxSize client = GetClientSize();
  const wxPoint at = m_list->GetPosition();
  m_list->SetSize(at.x, at.y, std::max(0, client.x - 24), std::max(0, client.y - at.y - 12));
}

// ChangeValue raises no text event, so loading the edits starts neither a word search nor a
// notification. In the other direction, a choice without a selection (-1) is stored as 0.
void CChecklistDlg::UpdateData(bool save) {
  if (save) {
    m_strCompany = m_editCompany->GetValue().ToStdWstring();
    m_strProduct = m_editProduct->GetValue().ToStdWstring();
    m_nProductType = std::max(0, m_comboType->GetSelection());
  } else {
    m_editCompany->ChangeValue(wxString(m_strCompany));
    m_editProduct->ChangeValue(wxString(m_strProduct));
    m_comboType->SetSelection(std::clamp(m_nProductType, 0, 3));
  }
}

void CChecklistDlg::LoadKeyFiles() {
  wxBusyCursor wait;
  std::vector<std::wstring> companies, products;
  // On failure the edits keep the words they had.
  if (!m_search.BuildWords(m_nProductType, companies, products)) return;
  autocomplete::SortStringArray(companies);
  autocomplete::SortStringArray(products);
  m_editCompany->List().ClearLists();
  m_editCompany->List().SetSearchList(std::move(companies));
  m_editProduct->List().ClearLists();
  m_editProduct->List().SetSearchList(std::move(products));
}

// The list is emptied only once the search has succeeded; after either message the former rows
// stay. The first column is a running number from 1 and says nothing about the hit's index, which
// goes into the last column.
void CChecklistDlg::Search() {
  wxBusyCursor wait;
  UpdateData(true);
  std::vector<ChecklistHit> hits;
  switch (m_search.Search(m_nProductType, m_strCompany, m_strProduct, hits)) {
    case ChecklistSearch::Status::NoCheckList:
      plat::Prompts().MessageBox(kNoCheckListText, L"", plat::MB_OK);
      return;
    case ChecklistSearch::Status::NoPackage:
      plat::Prompts().MessageBox(kNoPackageText, L"", plat::MB_OK);
      return;
    case ChecklistSearch::Status::Ok: break;
  }
  m_list->DeleteAllItems();
  int n = 1;
  for (const auto& hit : hits) {
    const ChecklistCells cells = m_search.Cells(hit);
    const long i = m_list->InsertItem(std::to_wstring(n++));
    m_list->SetItemText(i, 1, cells.type);
    m_list->SetItemText(i, 2, cells.company);
    m_list->SetItemText(i, 3, cells.product);
    m_list->SetItemText(i, 4, cells.exe);
    m_list->SetItemText(i, 5, cells.price);
    m_list->SetItemText(i, 6, std::to_wstring(hit.index));
  }
  m_list->FinishFill();
}

void CChecklistDlg::OnTypeChanged(wxCommandEvent&) {
  const int before = m_nProductType;
  UpdateData(true);
  // Search may stop at a message without touching the rows, so rows of the former type are removed
  // first.
  if (m_nProductType != before) m_list->DeleteAllItems();
  LoadKeyFiles();
  Search();
}

// Search can show a message box, whose event loop may deliver another activation and with it
// another reload; m_refreshing stops that nested run. The rows are deleted here because Search may
// return before it does so.
void CChecklistDlg::OnKeyFilesReloaded() {
  if (m_refreshing) return;
  m_refreshing = true;
  m_search.Reset();
  m_list->DeleteAllItems();
  LoadKeyFiles();
  Search();
  m_refreshing = false;
}

void CChecklistDlg::OnActivate(wxActivateEvent& event) {
  event.Skip();
  // Back in the window after the key files were replaced: show the new rows.
  if (event.GetActive() && m_search.HasSearched() && !m_search.IsCurrent())
    CallAfter([this] {
      // Tested again because another refresh may have run between the activation and this queued
      // call.
      if (m_search.HasSearched() && !m_search.IsCurrent()) OnKeyFilesReloaded();
    });
}

std::vector<ChecklistEntry> CChecklistDlg::SelectedEntries() const {
  std::vector<ChecklistEntry> picks;
  for (long i = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = m_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
    if (i >= m_list->m_nRowCount) break;
    const auto& cells = m_list->m_rows[static_cast<std::size_t>(i)].m_cells;
    if (cells.size() <= kColIndex) continue;
    ChecklistEntry e;
    e.word = cells[kColType];
    const long v = std::wcstol(cells[kColIndex].c_str(), nullptr, 10);
    // Where long has 64 bits, a text such as 3000000000 becomes -1 instead of being cut to a wrong
    // 32-bit index.
    e.index = v < INT32_MIN || v > INT32_MAX ? -1 : static_cast<std::int32_t>(v);
    picks.push_back(std::move(e));
  }
  return picks;
}

// m_resolveTarget, when set, replaces the lookup through the active child frame. Without a target,
// a selection or a valid entry, the command ends without a message.
void CChecklistDlg::OnBnClickedAdd() {
  ICheckListTarget* target = m_resolveTarget ? m_resolveTarget() : ResolveActiveCheckListTarget(GetParent());
  if (!target) return;
  std::vector<ChecklistEntry> picks = SelectedEntries();
  if (picks.empty()) return;
  if (!m_search.IsCurrent()) {
    // The rows shown belong to key files that were replaced: show the new ones instead.
    OnKeyFilesReloaded();
    return;
  }
  std::vector<ChecklistEntry> valid = m_search.ValidEntries(picks);
  if (valid.empty()) return;
  std::vector<unsigned> rows;
  std::vector<std::wstring> words;
  // The two vectors run in parallel: words[i] belongs to rows[i].
  for (const auto& e : valid) {
    rows.push_back(static_cast<unsigned>(e.index));
    words.push_back(e.word);
  }
  target->AddFromChecklist(rows, words, m_nProductType);
}

// An empty string means that no drag starts, which is also the result when outdated rows had to be
// reloaded.
std::string CChecklistDlg::BuildDragPayload() {
  std::vector<ChecklistEntry> picks = SelectedEntries();
  if (picks.empty()) return std::string();
  if (!m_search.IsCurrent()) {
    OnKeyFilesReloaded();
    return std::string();
  }
  std::vector<ChecklistEntry> valid = m_search.ValidEntries(picks);
  if (valid.empty()) return std::string();
  return EncodeChecklistPayload(valid);
}

void CChecklistDlg::OnBeginDrag(wxListEvent&) {
  const std::string payload = BuildDragPayload();
  if (payload.empty()) return;
  const wxDataFormat format{wxString(kCheckFormatName)};
  wxCustomDataObject data(format);
  data.SetData(payload.size(), payload.data());
  // DoDragDrop returns only when the drag is over, so the data object may live on the stack.
  wxDropSource source(data, this);
  // Whatever the target answers, the list keeps its rows.
  source.DoDragDrop(wxDrag_AllowMove);
}
