#include "collector/shell/app/FrameKeys.h"

#include <vector>

#include <wx/accel.h>

#include "collector/res/CollectorResource.h"

namespace {

const FrameKey kKeys[] = {
    {wxACCEL_CTRL, 'C', wxID_COPY},           {wxACCEL_CTRL, WXK_INSERT, wxID_COPY},
    {wxACCEL_CTRL, 'X', wxID_CUT},            {wxACCEL_SHIFT, WXK_DELETE, wxID_CUT},
    {wxACCEL_CTRL, 'V', wxID_PASTE},          {wxACCEL_SHIFT, WXK_INSERT, wxID_PASTE},
    {wxACCEL_CTRL, 'Z', wxID_UNDO},           {wxACCEL_ALT, WXK_BACK, wxID_UNDO},
    {wxACCEL_CTRL, 'N', res::ID_FILE_NEW},    {wxACCEL_CTRL, 'O', res::ID_FILE_OPEN},
    {wxACCEL_CTRL, 'P', res::ID_FILE_PRINT},  {wxACCEL_CTRL, 'S', res::ID_FILE_SAVE},
    {wxACCEL_NORMAL, WXK_F6, ID_NEXT_PANE},   {wxACCEL_SHIFT, WXK_F6, ID_PREV_PANE},
};
constexpr int kKeyCount = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));

// Each key is bound to an id of its own, reserved for the process; its handler then
// runs the command.
int KeyIdBase() {
  static const int base = wxIdManager::ReserveId(kKeyCount);
  return base;
}

// Runs the command of key i as its menu item would run it. Not run (disabled, or not
// handled): the key is skipped on to the focused control.
void RunKey(wxFrame* frame, int i, wxCommandEvent& keyEvent) {
  const int command = kKeys[i].command;
  wxUpdateUIEvent state(command);
  state.SetEventObject(frame);
  if (frame->ProcessWindowEvent(state) && state.GetSetEnabled() && !state.GetEnabled()) {
    keyEvent.Skip();
    return;
  }
  wxCommandEvent run(wxEVT_MENU, command);
  run.SetEventObject(frame);
  if (!frame->ProcessWindowEvent(run)) keyEvent.Skip();
}

}  // namespace

const FrameKey* MainFrameKeys(std::size_t* count) {
  if (count) *count = static_cast<std::size_t>(kKeyCount);
  return kKeys;
}

void InstallMainFrameKeys(wxFrame* frame) {
  const int base = KeyIdBase();
  std::vector<wxAcceleratorEntry> entries;
  for (int i = 0; i < kKeyCount; ++i) {
    entries.emplace_back(kKeys[i].flags, kKeys[i].key, base + i);
    frame->Bind(wxEVT_MENU, [frame, i](wxCommandEvent& e) { RunKey(frame, i, e); }, base + i);
  }
  frame->SetAcceleratorTable(wxAcceleratorTable(kKeyCount, entries.data()));
}
