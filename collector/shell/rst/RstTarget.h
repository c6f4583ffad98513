// The drop target of a result list: check-list rows dragged onto either list of a
// result view ("CHECK" data) are added to the result document through the view; "RST"
// data is accepted and changes nothing; any other drag is not accepted.
#pragma once

#include <string>

#include "platform/wx/wxpch.h"

#include <wx/dataobj.h>
#include <wx/dnd.h>

class CRstListBase;
class CRstView;

class CRstTarget : public wxDropTarget {
 public:
  CRstTarget(CRstListBase* list, CRstView* view);

  // Copy while Ctrl is held, move otherwise; none while the list takes no drops.
  wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
  wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
  wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

  // The drop itself on the data the drag carried: questions, messages and the adding.
  // True when rows were added.
  bool Drop(bool offersCheck, bool offersRst, const std::string& checkBytes);

 private:
  wxDragResult Effect() const;
  CRstListBase* m_pList;
  CRstView* m_pView;
  wxCustomDataObject* m_pCheck;
  wxCustomDataObject* m_pRst;
  wxDataObjectComposite* m_pData;
};
