// What the main frame's toolbar and customisation tests share: the frame started on the
// stored workspace and closed as the user closes it (writing the workspace), real
// pointer input, the popup menus a window opens, and a toolbar of the user's own.
#pragma once

#include "platform/wx/wxpch.h"

#include <gtest/gtest.h>

#include <vector>

#include <wx/aui/aui.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "collector/res/CollectorResource.h"
#include "collector/shell/app/FrameToolbars.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/testsupport/MainFrameTest.h"
#include "platform/wx/testing/guitest.h"

namespace frametest {

inline std::vector<wxString> MenuLabels(wxMenu* menu) {
  std::vector<wxString> labels;
  for (wxMenuItem* item : menu->GetMenuItems())
    labels.push_back(item->IsSeparator() ? wxString(L"-") : item->GetItemLabelText());
  return labels;
}

// The labels of the popup menus a window opens, in the order they open; each menu is
// answered by the keys of `keys` (the next entry per menu; none left: Escape).
class PopupWatch {
 public:
  explicit PopupWatch(wxWindow* window, std::vector<std::vector<int>> keys = {})
      : m_window(window), m_keys(std::move(keys)) {
    m_window->Bind(wxEVT_MENU_OPEN, &PopupWatch::OnOpen, this);
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Answer(); });
  }
  ~PopupWatch() { m_window->Unbind(wxEVT_MENU_OPEN, &PopupWatch::OnOpen, this); }
  std::vector<std::vector<wxString>> menus;

 private:
  void OnOpen(wxMenuEvent& e) {
    e.Skip();
    if (!e.GetMenu()) return;
    menus.push_back(MenuLabels(e.GetMenu()));
    // Keys once the menu shows and holds the keyboard.
    m_timer.StartOnce(300);
  }
  void Answer() {
    wxUIActionSimulator sim;
    if (m_next >= m_keys.size()) {
      sim.Char(WXK_ESCAPE);
      return;
    }
    for (int key : m_keys[m_next++]) {
      sim.Char(key);
      wxMilliSleep(30);
    }
  }
  wxWindow* m_window;
  std::vector<std::vector<int>> m_keys;
  std::size_t m_next = 0;
  wxTimer m_timer;
};

class FrameCustomizeTest : public collectortest::MainFrameTest {
 protected:
  void TearDown() override {
    if (frame) CloseFrame();
    MainFrameTest::TearDown();
  }
  // A start of the collector's main window on the stored workspace: shown, placed by the
  // window manager and active before real input reaches it.
  void OpenFrame() {
    MainFrameTest::OpenFrame();
    kextest::RunEventLoopUntil([&] { return frame->IsActive(); }, 3000);
    kextest::RunEventLoopFor(100);
  }
  // The user's close: the workspace is written.
  void CloseFrame() {
    frame->Close();
    frame = nullptr;
    kextest::RunEventLoopFor(50);
  }
  wxAuiPaneInfo& PaneOf(FilePaneKind kind) { return frame->Aui().GetPane(frame->Pane(kind)); }
  // A toolbar of the user's own, "내 도구", showing the commands.
  wxAuiToolBar* MakeMyToolbar(const std::vector<int>& commands) {
    ToolbarLayout custom = frame->Toolbars().Layout();
    const int id = custom.AddUserToolbar(L"내 도구");
    for (std::size_t i = 0; i < commands.size(); ++i) custom.InsertCommand(id, i, commands[i]);
    frame->Toolbars().Apply(custom);
    kextest::RunEventLoopFor(200);
    return frame->Toolbars().Toolbar(id);
  }

  // Moves the pointer to a point of a window (client coordinates) and waits for it there.
  static void PointAt(wxWindow* w, const wxPoint& at) {
    wxUIActionSimulator sim;
    const wxPoint screen = w->ClientToScreen(at);
    sim.MouseMove(screen);
    kextest::RunEventLoopUntil([&] { return wxGetMousePosition() == screen; }, 2000);
    kextest::RunEventLoopFor(50);
  }
  static void ClickAt(wxWindow* w, const wxPoint& at, wxMouseButton button = wxMOUSE_BTN_LEFT) {
    PointAt(w, at);
    wxUIActionSimulator().MouseClick(button);
  }
  static wxPoint Centre(wxWindow* w) { return wxPoint(w->GetClientSize().x / 2, w->GetClientSize().y / 2); }
  // Runs events until the watch has seen n menus and they have closed again.
  static bool WaitForMenus(const PopupWatch& watch, std::size_t n) {
    const bool opened = kextest::RunEventLoopUntil([&] { return watch.menus.size() >= n; }, 4000);
    kextest::RunEventLoopFor(800);
    return opened;
  }
  // The pane menu of the frame as shipped.
  static std::vector<wxString> PaneMenuLabels() {
    return {L"KVD", L"TLS", L"RST", L"-", L"표준", L"-", L"사용자 지정..."};
  }
};

}  // namespace frametest
