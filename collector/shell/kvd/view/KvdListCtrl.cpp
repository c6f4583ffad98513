/*
 * Shows the software rows of one KVD file as a list and passes rows between windows by drag and
 * drop. SetShownRows stores just table row indexes, and cell text is looked up in the table when
 * asked for, until a sort needs it stored in the rows. A drag encodes the selected rows; on the
 * receiving side CKvdTarget hands the bytes to DropPayloadBytes, which decodes them, asks the
 * user, adds the rows and reports them through onRowsAdded. m_bDropEnabled is off while the list's
 * own drag runs, so it refuses its own rows.
 */
#include "collector/shell/kvd/view/KvdListCtrl.h"

#include "collector/data/FileKVD.h"
#include "collector/data/KeyFileStore.h"
#include "collector/shell/kvd/core/KvdRules.h"
#include "platform/prompt.h"

#include <wx/utils.h>

namespace {
constexpr const wchar_t* kMissingData = L"정보가 부족하여 복사 할 수 없습니다.";
}  // namespace

// Built on first use and then shared, so the drag source and the drop target name the same format.
const wxDataFormat& KvdDataFormat() {
  static const wxDataFormat format(wxString(L"KVD"));
  return format;
}

const wxDataFormat& CheckDataFormat() {
  static const wxDataFormat format(wxString(L"CHECK"));
  return format;
}

CKvdListCtrl::CKvdListCtrl(wxWindow* parent, wxWindowID id)
    : CKexListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN) {
  m_blue.SetTextColour(wxColour(0, 0, 255));
  Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent&) { BeginRowDrag(); });
  // Runs before the shared list's own sort (handlers bound later run first).
  Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) {
    MaterializeCells();
    e.Skip();
  });
}

wxItemAttr* CKvdListCtrl::OnGetItemAttr(long item) const {
  if (item < 0 || item >= m_nRowCount) return nullptr;
  const CKexListItem& row = m_rows[static_cast<std::size_t>(item)];
  bool blue = false;
  // With stored cells, column 11 decides: anything but "-" is blue. Before that the table itself
  // is asked.
  if (row.m_cells.size() > 11) blue = row.m_cells[11] != L"-";
  else if (m_pKvdFile && m_columns) blue = KvdRowHasRegistry(*m_pKvdFile->m_pSwList, *m_columns, row.m_nRowData);
  return blue ? &m_blue : nullptr;
}

// List position i shows table row tableRows[i]: with {4, 9}, position 1 shows table row 9.
void CKvdListCtrl::SetShownRows(const std::vector<int>& tableRows) {
  DeleteAllItems();
  SetRedraw(false);
  m_columns = m_pKvdFile ? std::make_unique<KvdListColumns>(*m_pKvdFile->m_pSwList) : nullptr;
  // The width comes from the whole table's row count, so numbers are padded alike however few rows
  // are shown.
  m_nNumberWidth = KvdRowNumberWidth(m_pKvdFile ? m_pKvdFile->m_pSwList->GetRowCount() : 0);
  m_rows.resize(tableRows.size());
  for (std::size_t i = 0; i < tableRows.size(); ++i) m_rows[i].m_nRowData = tableRows[i];
  m_nRowCount = static_cast<int>(m_rows.size());
  FinishFill();
}

void CKvdListCtrl::MaterializeCells() {
  if (!m_pKvdFile || !m_columns) return;
  const CTableMulti& table = *m_pKvdFile->m_pSwList;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    CKexListItem& row = m_rows[i];
    // Complete rows are left alone, which keeps the number a row got before a sort moved it.
    if (row.m_cells.size() >= static_cast<std::size_t>(kKvdListColumns)) continue;
    // Rows without cells are still in their shown order: the number is their place.
    if (row.m_cells.empty()) row.m_cells.push_back(KvdRowNumber(static_cast<int>(i), m_nNumberWidth));
    // Drops all but the number, so that each text appended below lands at the index of its own
    // column.
    row.m_cells.resize(1);
    for (int c = 1; c < kKvdListColumns; ++c) row.m_cells.push_back(KvdListCellText(table, *m_columns, row.m_nRowData, c));
  }
}

void CKvdListCtrl::SortByColumn(int column) {
  // A direct call does not pass through the header click handler, so the cells are filled here
  // too.
  MaterializeCells();
  CKexListCtrl::SortByColumn(column);
}

std::wstring CKvdListCtrl::WebAddress(long row) const {
  if (!m_pKvdFile || !m_columns || row < 0 || row >= m_nRowCount) return std::wstring();
  return m_pKvdFile->m_pSwList->GetCellRef(m_rows[static_cast<std::size_t>(row)].m_nRowData, m_columns->web).str();
}

wxString CKvdListCtrl::OnGetItemText(long item, long column) const {
  if (!m_bDisplayReady || item < 0 || item >= m_nRowCount || column < 0 || column >= kKvdListColumns) return wxString();
  const CKexListItem& row = m_rows[static_cast<std::size_t>(item)];
  // Stored cells win: after a sort, the row number can no longer be worked out from the position.
  if (static_cast<std::size_t>(column) < row.m_cells.size()) return wxString(row.m_cells[static_cast<std::size_t>(column)]);
  if (column == 0) return wxString(KvdRowNumber(static_cast<int>(item), m_nNumberWidth));
  if (!m_pKvdFile || !m_columns) return wxString();
  return wxString(KvdListCellText(*m_pKvdFile->m_pSwList, *m_columns, row.m_nRowData, static_cast<int>(column)));
}

wxDragResult CKvdListCtrl::DropEffect(bool ctrlDown) const {
  if (!m_bDropEnabled) return wxDragNone;
  return ctrlDown ? wxDragCopy : wxDragMove;
}

// Translates selected list positions into table row indexes, in shown order.
std::vector<int> CKvdListCtrl::SelectedTableIndexes() const {
  std::vector<int> indexes;
  for (long i = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
       i = GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    if (i < m_nRowCount) indexes.push_back(m_rows[static_cast<std::size_t>(i)].m_nRowData);
  return indexes;
}

std::string CKvdListCtrl::BuildDragPayload() const {
  if (!m_pKvdFile) return std::string();
  return EncodeKvdPayload(m_pKvdFile->m_pUserInfo->GetRowText(0), KvdRowTexts(*m_pKvdFile, SelectedTableIndexes()));
}

void CKvdListCtrl::BeginRowDrag() {
  if (!m_pKvdFile || GetSelectedItemCount() == 0) return;
  // DoDragDrop returns only when the drag has ended, so the flag covers all of it, including a
  // drop back onto this list.
  m_bDropEnabled = 0;
  const std::string payload = BuildDragPayload();
  wxCustomDataObject data(KvdDataFormat());
  data.SetData(payload.size(), payload.data());
  wxDropSource source(data, this);
  // The result is not used: the rows always stay in the source document.
  source.DoDragDrop(wxDrag_AllowMove);
  m_bDropEnabled = 1;
}

// Returns the table indexes of the added rows, empty when refused, unreadable or declined. Missing
// bytes mean that fetching the dropped data failed.
std::vector<int> CKvdListCtrl::DropPayloadBytes(const std::optional<std::string>& bytes) {
  if (!m_bDropEnabled) return {};
  if (!bytes || !m_pKvdFile) {
    plat::Prompts().MessageBox(kMissingData, L"", plat::MB_OK | plat::MB_ICONWARNING);
    return {};
  }
  const DropPayload payload = DecodeDropPayload(*bytes);
  if (payload.kind == DropPayload::Kind::Corrupt) {
    plat::Prompts().MessageBox(kMissingData, L"", plat::MB_OK | plat::MB_ICONWARNING);
    return {};
  }
  if (plat::Prompts().MessageBox(L"추가하시겠습니까?", L"", plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES)
    return {};
  std::shared_ptr<CFileCheckList> checkList;
  std::shared_ptr<CFilePackage> packages;
  // Only check-list rows need the key files; for other payloads both pointers stay null.
  if (payload.kind == DropPayload::Kind::Checklist) {
    checkList = GetCheckListFile();
    packages = GetPackageFile();
  }
  std::vector<int> added = AddDroppedRows(*m_pKvdFile, payload, checkList.get(), packages.get());
  if (!added.empty() && onRowsAdded) onRowsAdded(added);
  return added;
}

// The composite owns both data objects and the drop target owns the composite, so m_kvd and
// m_check must not be deleted here.
CKvdTarget::CKvdTarget(CKvdListCtrl* list) : m_list(list) {
  auto* both = new wxDataObjectComposite;
  m_kvd = new wxCustomDataObject(KvdDataFormat());
  m_check = new wxCustomDataObject(CheckDataFormat());
  both->Add(m_kvd, true);
  both->Add(m_check);
  SetDataObject(both);
}

wxDragResult CKvdTarget::OnEnter(wxCoord, wxCoord, wxDragResult) {
  return m_list->DropEffect(wxGetKeyState(WXK_CONTROL));
}

wxDragResult CKvdTarget::OnDragOver(wxCoord, wxCoord, wxDragResult) {
  return m_list->DropEffect(wxGetKeyState(WXK_CONTROL));
}

wxDragResult CKvdTarget::OnData(wxCoord, wxCoord, wxDragResult) {
  if (!m_list->m_bDropEnabled) return wxDragNone;
  std::optional<std::string> bytes;
  if (GetData()) {
    auto* composite = static_cast<wxDataObjectComposite*>(GetDataObject());
    const wxDataFormat received = composite->GetReceivedFormat();
    // Only the object of the received format was filled, so the bytes must come from that one.
    wxCustomDataObject* data = received == CheckDataFormat() ? m_check : m_kvd;
    bytes = std::string(static_cast<const char*>(data->GetData()), data->GetSize());
  }
  m_list->DropPayloadBytes(bytes);
  // No drop for the source: it never removes the dragged rows.
  return wxDragNone;
}
