/*
 * Holds the process-wide list of keys in force and binds it on a frame. InstallMainFrameKeys binds
 * one handler to a reserved block of ids, and RefreshMainFrameKeys fills the accelerator table so
 * that key i sends id base + i. RunKey subtracts the base and looks the command up when the key is
 * pressed, so after SetMainFrameKeys a refresh is enough and the handler stays bound.
 */
#include "collector/shell/app/FrameKeys.h"

#include <algorithm>
#include <iterator>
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

// The keys in force.
std::vector<FrameKey>& KeysInForce() {
  // Starts as a copy of the shipped keys on first use and is shared by all frames.
  static std::vector<FrameKey> keys(std::begin(kKeys), std::end(kKeys));
  return keys;
}

// Each key is bound to an id of its own, reserved for the process; its handler then
// runs the command.
int KeyIdBase() {
  // Reserved once: a second reservation would give ids other than those the handler was bound to.
  static const int base = wxIdManager::ReserveId(static_cast<int>(kMaxFrameKeys));
  return base;
}

// Runs the command of key i as its menu item would run it. Not run (disabled, or not
// handled): the key is skipped on to the focused control.
void RunKey(wxFrame* frame, int i, wxCommandEvent& keyEvent) {
  // After a shorter list is set and before the refresh, the old accelerators can still send an
  // index past its end.
  if (i < 0 || static_cast<std::size_t>(i) >= KeysInForce().size()) {
    keyEvent.Skip();
    return;
  }
  const int command = KeysInForce()[static_cast<std::size_t>(i)].command;
  wxUpdateUIEvent state(command);
  state.SetEventObject(frame);
  // Only a handler that explicitly disables the command stops it; with no update handler, or one
  // that says nothing about enabling, the command is tried.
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
  if (count) *count = KeysInForce().size();
  return KeysInForce().data();
}

const FrameKey* DefaultMainFrameKeys(std::size_t* count) {
  if (count) *count = static_cast<std::size_t>(kKeyCount);
  return kKeys;
}

void SetMainFrameKeys(const std::vector<FrameKey>& keys) {
  // Keys past the limit are dropped: of 205, the first 200 stay.
  KeysInForce().assign(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(std::min(keys.size(), kMaxFrameKeys)));
}

void InstallMainFrameKeys(wxFrame* frame) {
  const int base = KeyIdBase();
  // The range is inclusive and covers the full limit, base to base + 199, whatever the present
  // length of the list.
  frame->Bind(wxEVT_MENU, [frame, base](wxCommandEvent& e) { RunKey(frame, e.GetId() - base, e); }, base,
              base + static_cast<int>(kMaxFrameKeys) - 1);
  RefreshMainFrameKeys(frame);
}

void RefreshMainFrameKeys(wxFrame* frame) {
  const int base = KeyIdBase();
  std::vector<wxAcceleratorEntry> entries;
  for (std::size_t i = 0; i < KeysInForce().size(); ++i)
    entries.emplace_back(KeysInForce()[i].flags, KeysInForce()[i].key, base + static_cast<int>(i));
  // With no entries, an empty table is set, which takes away the keys bound before.
  frame->SetAcceleratorTable(entries.empty() ? wxAcceleratorTable()
                                             : wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
}
