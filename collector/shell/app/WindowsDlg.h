// "창": the windows manager of the main frame (command 131). It lists the open document
// windows; "활성화" (or a double click, or "확인") brings the selected window to the front
// and ends, "저장" saves the documents of the selected windows, "창 닫기" closes them (each
// document asks its own question at its last window). The arrangements of the windows
// (cascade, tile, minimise) are not offered: the documents show as tabs here. No help.
#pragma once

#include <vector>

#include "platform/wx/wxpch.h"

#include <wx/mdi.h>

class CWindowsDlg : public wxDialog {
 public:
  explicit CWindowsDlg(wxMDIParentFrame* frame);

  wxListBox* Windows() const { return m_list; }
  // The windows listed, in the list's order.
  const std::vector<wxMDIChildFrame*>& Frames() const { return m_frames; }
  // What the buttons do with the selected windows.
  bool ActivateSelected();
  void SaveSelected();
  void CloseSelected();

 private:
  void Fill();
  std::vector<wxMDIChildFrame*> Selected() const;

  wxMDIParentFrame* m_frame;
  wxListBox* m_list = nullptr;
  std::vector<wxMDIChildFrame*> m_frames;
};
