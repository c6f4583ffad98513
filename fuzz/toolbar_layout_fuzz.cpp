// The stored toolbar layout of the collector's main frame. The first byte picks what the
// rest (UTF-8) is:
// - even: a stored text. When the parser takes it, the toolkit's own layout reader must
//   take its pane layout without a failed check (a failed check aborts), every pane and
//   toolbar must keep its caption (each toolbar's its stored name), and the text written
//   back must read back the same;
// - odd: a name a user types for a toolbar of their own. When the name is taken, the
//   frame's layout text written with it (by the frame as it writes now, and as the
//   toolkit writes it with captions, as earlier runs stored it) must read back with that
//   name, and restore as above.
// The toolkit's reader works on a hidden frame with the collector's panes: the three file
// panes, the document area and a pane for each toolbar of the layout.
#include "platform/wx/wxpch.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/aui/auibar.h>

#include "collector/shell/app/core/ToolbarLayout.h"
#include "platform/text.h"
#include "platform/wx/auilayout.h"

namespace {

const std::vector<int> kStandard = {57600, 57601, 32800, 57603, 0, 26816, 57607, 0, 32806, 32810, 57664};
const std::set<int> kKnown = {57600, 57601, 32800, 57603, 26816, 57607, 32806, 32810, 57664, 26798, 26819, 26818};

void AbortOnAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) { std::abort(); }

ToolbarLayout Fresh() { return ToolbarLayout(kStandard, kKnown); }

struct Frame {
  wxFrame* window = nullptr;
  wxAuiManager* manager = nullptr;
  std::set<std::wstring> fixed;
  std::map<std::wstring, wxString> captions;  // of the file panes and the document area
  std::map<int, wxAuiToolBar*> toolbars;       // every toolbar id, shown on the frame or not
  wxString shipped;                            // the layout as made
};

// The toolbars of a layout on the frame, as the frame has them: a pane for each toolbar
// of the layout (captioned with its name), none for the others. Laid out by the next
// update.
void Attach(Frame& f, const ToolbarLayout& layout) {
  wxAuiManager& m = *f.manager;
  for (const auto& [id, tb] : f.toolbars) {
    const ToolbarSpec* spec = layout.Find(id);
    const bool has = m.GetPane(tb).IsOk();
    if (!spec) {
      if (has) m.DetachPane(tb);
      tb->Hide();
      continue;
    }
    if (!has)
      m.AddPane(tb, wxAuiPaneInfo()
                        .Name(wxString(ToolbarPaneName(id)))
                        .ToolbarPane()
                        .Top()
                        .Row(spec->IsUser() ? 1 : 0)
                        .Position(spec->IsUser() ? id - kFirstUserToolbarId : 0));
    m.GetPane(tb).Caption(wxString(spec->name)).Show(spec->visible);
  }
}

Frame& TheFrame() {
  static Frame* f = [] {
    auto* frame = new Frame;
    static char name[] = "toolbar_layout_fuzz";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    wxSetAssertHandler(AbortOnAssert);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) std::abort();
    frame->window = new wxFrame(nullptr, wxID_ANY, wxString(L"fuzz"), wxDefaultPosition, wxSize(900, 700));
    frame->manager = new wxAuiManager(frame->window);
    const std::pair<const wchar_t*, const wchar_t*> panes[] = {
        {L"pane1000", L"KVD"}, {L"pane1002", L"TLS"}, {L"pane1001", L"RST"}};
    int position = 0;
    for (const auto& [paneName, caption] : panes) {
      frame->manager->AddPane(new wxPanel(frame->window), wxAuiPaneInfo()
                                                              .Name(wxString(paneName))
                                                              .Caption(wxString(caption))
                                                              .Left()
                                                              .Position(position++)
                                                              .BestSize(260, 200)
                                                              .MinSize(120, 60)
                                                              .CloseButton(false));
      frame->fixed.insert(paneName);
      frame->captions[paneName] = wxString(caption);
    }
    frame->manager->AddPane(new wxPanel(frame->window), wxAuiPaneInfo().Name(wxString(L"documents")).CenterPane());
    frame->fixed.insert(L"documents");
    std::vector<int> ids = {kStandardToolbarId};
    for (int id = kFirstUserToolbarId; id <= kLastUserToolbarId; ++id) ids.push_back(id);
    for (int id : ids) {
      auto* tb = new wxAuiToolBar(frame->window, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_TEXT | wxAUI_TB_GRIPPER | wxAUI_TB_OVERFLOW);
      tb->AddTool(wxID_ANY, wxString(L"a"), wxBitmap(16, 16));
      tb->Realize();
      frame->toolbars[id] = tb;
    }
    Attach(*frame, Fresh());
    frame->manager->Update();
    frame->shipped = plat::SavePaneLayout(*frame->manager);
    return frame;
  }();
  return *f;
}

// The frame as it restores a layout the parser took: its toolbars, then the pane
// layout; every pane keeps its caption, each toolbar its name. The layout written then
// reads back the same. Afterwards the frame is as made again.
void Restore(Frame& f, const ToolbarLayout& layout, const std::wstring& panes) {
  wxAuiManager& m = *f.manager;
  Attach(f, layout);
  if (!plat::LoadPaneLayout(m, wxString(panes))) std::abort();
  m.Update();
  wxAuiPaneInfoArray& all = m.GetAllPanes();
  for (std::size_t i = 0; i < all.GetCount(); ++i) {
    wxString want = f.captions[all[i].name.ToStdWstring()];
    for (const auto& t : layout.Toolbars())
      if (all[i].name == wxString(ToolbarPaneName(t.id))) want = wxString(t.name);
    if (all[i].caption != want) std::abort();
  }
  const std::wstring again = layout.Serialize(plat::SavePaneLayout(m).ToStdWstring());
  ToolbarLayout back = Fresh();
  std::wstring backPanes;
  if (!back.Parse(again, f.fixed, backPanes) || back.Toolbars() != layout.Toolbars()) std::abort();
  Attach(f, Fresh());
  if (!plat::LoadPaneLayout(m, f.shipped)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Frame& f = TheFrame();
  const std::wstring text = plat::FromUtf8(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (data[0] % 2 == 0) {
    ToolbarLayout layout = Fresh();
    std::wstring panes;
    if (!layout.Parse(text, f.fixed, panes)) return 0;
    Restore(f, layout, panes);
    return 0;
  }
  ToolbarLayout layout = Fresh();
  const int id = layout.AddUserToolbar(text);
  if (id == 0) return 0;
  const std::wstring name = layout.Find(id)->name;
  wxAuiManager& m = *f.manager;
  Attach(f, layout);
  const std::wstring written[] = {layout.Serialize(plat::SavePaneLayout(m).ToStdWstring()),
                                  layout.Serialize(m.SavePerspective().ToStdWstring())};
  Attach(f, Fresh());
  for (const auto& stored : written) {
    ToolbarLayout back = Fresh();
    std::wstring panes;
    if (!back.Parse(stored, f.fixed, panes) || !back.Find(id) || back.Find(id)->name != name) std::abort();
    Restore(f, back, panes);
  }
  return 0;
}
