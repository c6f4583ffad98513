/*
 * Lists the frame's MDI child windows in a modal dialog and acts on the selected ones. Fill
 * rebuilds the list box and m_frames together, so a row number is also an index into m_frames, and
 * Selected relies on that to turn rows back into windows. Activating ends the dialog, while saving
 * and closing keep it open and refill the list.
 */
#include "collector/shell/app/WindowsDlg.h"

#include <algorithm>

#include <wx/docmdi.h>

namespace {

// Null for a child frame outside the doc/view classes; callers test for it before using the
// document.
wxDocument* DocumentOf(wxMDIChildFrame* frame) {
  auto* doc = dynamic_cast<wxDocMDIChildFrame*>(frame);
  return doc ? doc->GetDocument() : nullptr;
}

}  // namespace

CWindowsDlg::CWindowsDlg(wxMDIParentFrame* frame)
    : wxDialog(frame, wxID_ANY, wxString(L"창"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_frame(frame) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  left->Add(new wxStaticText(this, wxID_ANY, wxString(L"창 선택(&W):")), 0, wxBOTTOM, 4);
  m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(300, 200), 0, nullptr, wxLB_EXTENDED);
  left->Add(m_list, 1, wxEXPAND);
  row->Add(left, 1, wxEXPAND | wxALL, 8);
  auto* buttons = new wxBoxSizer(wxVERTICAL);
  buttons->AddSpacer(20);
  auto* activate = new wxButton(this, wxID_ANY, wxString(L"활성화(&A)"));
  auto* ok = new wxButton(this, wxID_OK, wxString(L"확인"));
  auto* save = new wxButton(this, wxID_ANY, wxString(L"저장(&S)"));
  auto* close = new wxButton(this, wxID_ANY, wxString(L"창 닫기(&C)"));
  for (wxButton* b : {activate, ok, save, close}) buttons->Add(b, 0, wxEXPAND | wxBOTTOM, 6);
  row->Add(buttons, 0, wxALL, 8);
  SetSizerAndFit(row);
  SetEscapeId(wxID_CANCEL);
  Fill();
  CentreOnParent();

  // The dialog ends only when exactly one window was activated. The event is not skipped, so the
  // OK button's standard closing does not run, and a double click with several rows selected
  // leaves the dialog open.
  auto activateAndEnd = [this](wxCommandEvent&) {
    if (ActivateSelected()) EndModal(wxID_OK);
  };
  activate->Bind(wxEVT_BUTTON, activateAndEnd);
  ok->Bind(wxEVT_BUTTON, activateAndEnd);
  m_list->Bind(wxEVT_LISTBOX_DCLICK, activateAndEnd);
  save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SaveSelected(); });
  close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CloseSelected(); });
  for (wxButton* b : {activate, ok})
    b->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(Selected().size() == 1); });
  close->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!Selected().empty()); });
  // Saving is offered while a selected window's document has changes.
  save->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
    bool modified = false;
    for (wxMDIChildFrame* f : Selected())
      if (wxDocument* doc = DocumentOf(f)) modified = modified || doc->IsModified();
    e.Enable(modified);
  });
}

// Drops the old selection: afterwards only the active child's row is selected, if it is listed.
void CWindowsDlg::Fill() {
  m_frames.clear();
  m_list->Clear();
  std::vector<wxWindow*> windows(m_frame->GetChildren().begin(), m_frame->GetChildren().end());
  // A child window may hang under the frame or under its client window, so both are searched; the
  // check below drops one found twice.
  if (wxWindow* client = m_frame->GetClientWindow())
    windows.insert(windows.end(), client->GetChildren().begin(), client->GetChildren().end());
  for (wxWindow* w : windows)
    if (auto* child = dynamic_cast<wxMDIChildFrame*>(w)) {
      if (std::find(m_frames.begin(), m_frames.end(), child) != m_frames.end() || child->IsBeingDeleted()) continue;
      m_frames.push_back(child);
      m_list->Append(child->GetTitle());
      // The row just appended is the last index: for the third window the size is 3 and row 2 is
      // selected.
      if (child == m_frame->GetActiveChild()) m_list->SetSelection(static_cast<int>(m_frames.size()) - 1);
    }
}

std::vector<wxMDIChildFrame*> CWindowsDlg::Selected() const {
  std::vector<wxMDIChildFrame*> chosen;
  wxArrayInt rows;
  m_list->GetSelections(rows);
  for (int r : rows)
    if (r >= 0 && static_cast<std::size_t>(r) < m_frames.size()) chosen.push_back(m_frames[static_cast<std::size_t>(r)]);
  return chosen;
}

bool CWindowsDlg::ActivateSelected() {
  const std::vector<wxMDIChildFrame*> chosen = Selected();
  if (chosen.size() != 1) return false;
  chosen.front()->Activate();
  return true;
}

void CWindowsDlg::SaveSelected() {
  std::vector<wxDocument*> saved;
  for (wxMDIChildFrame* f : Selected()) {
    wxDocument* doc = DocumentOf(f);
    // A document shown in two selected windows is saved once. It is noted before Save, so a failed
    // or cancelled save is not tried again for its second window.
    if (!doc || !doc->IsModified() || std::find(saved.begin(), saved.end(), doc) != saved.end()) continue;
    saved.push_back(doc);
    doc->Save();
  }
  Fill();
}

void CWindowsDlg::CloseSelected() {
  // Selected returns its own vector, so closing windows does not disturb the loop. A window whose
  // close is refused stays listed.
  for (wxMDIChildFrame* f : Selected()) f->Close();
  // A closed window is being deleted: the list shows those that stay.
  Fill();
}
