/*
 * Turns a drag over a result list into a request for the shared drop rules. Entering and moving
 * only report an effect; on release, OnData fetches the data, notes which format arrived and calls
 * Drop, which adds the state of the list and view and lets the rules decide, with adding left to a
 * callback into the view.
 */
#include "collector/shell/rst/RstTarget.h"

#include "collector/shell/checklist/core/ChecklistPayload.h"
#include "collector/shell/rst/RstView.h"
#include "collector/shell/rst/core/RstAdding.h"

#include <wx/utils.h>

CRstTarget::CRstTarget(CRstListBase* list, CRstView* view) : m_pList(list), m_pView(view) {
  m_pData = new wxDataObjectComposite;
  m_pCheck = new wxCustomDataObject(wxDataFormat(wxString(kCheckFormatName)));
  m_pRst = new wxCustomDataObject(wxDataFormat(wxString(L"RST")));
  // The composite owns both added objects and the drop target owns the composite, so the member
  // pointers must not be deleted here. True makes the check-list format the preferred one.
  m_pData->Add(m_pCheck, true);
  m_pData->Add(m_pRst);
  SetDataObject(m_pData);
}

wxDragResult CRstTarget::Effect() const {
  if (!m_pList->m_bDropEnabled) return wxDragNone;
  return wxGetKeyState(WXK_CONTROL) ? wxDragCopy : wxDragMove;
}

wxDragResult CRstTarget::OnEnter(wxCoord, wxCoord, wxDragResult) { return Effect(); }

wxDragResult CRstTarget::OnDragOver(wxCoord, wxCoord, wxDragResult) { return Effect(); }

wxDragResult CRstTarget::OnData(wxCoord, wxCoord, wxDragResult def) {
  if (!m_pList->m_bDropEnabled) return wxDragNone;
  bool check = false, rst = false;
  std::string bytes;
  // The received format is meaningful only after GetData succeeds; on failure Drop still runs,
  // with neither format offered.
  if (GetData()) {
    const wxDataFormat got = m_pData->GetReceivedFormat();
    if (got == m_pCheck->GetFormat()) {
      check = true;
      // Copied by size, so zero bytes inside the payload survive.
      bytes.assign(static_cast<const char*>(m_pCheck->GetData()), m_pCheck->GetSize());
    } else if (got == m_pRst->GetFormat()) {
      rst = true;
    }
  }
  return Drop(check, rst, bytes) ? def : wxDragNone;
}

bool CRstTarget::Drop(bool offersCheck, bool offersRst, const std::string& checkBytes) {
  rst::DropRequest q;
  q.dropEnabled = m_pList->m_bDropEnabled != 0;
  q.hasFile = m_pList->m_pRstFile != nullptr;
  q.offersCheck = offersCheck;
  q.offersRst = offersRst;
  q.checkBytes = checkBytes;
  q.viewMode = m_pView->ViewMode();
  // Counted in the PC list in both view modes, whichever list took the drop.
  q.selectedPcs = m_pView->m_pcList->GetSelectedItemCount();
  q.add = [this](const std::vector<unsigned>& rows, const std::vector<std::wstring>& words) {
    return m_pView->AddSwFromChecklist(rows, words, kFromChecklist);
  };
  return rst::HandleResultDrop(q);
}
