/*
 * Shows result documents in a plain MDI frame, for tests that do without the collector's main
 * frame. Set-up points the result view's host services at that frame, and tear-down empties the
 * manager before the frame and the manager go.
 */
#include "collector/shell/testsupport/RstFrameTest.h"

#include <wx/docmdi.h>
#include <wx/docview.h>

#include <filesystem>

#include "collector/shell/rst/RstDoc.h"
#include "collector/shell/rst/RstListCtrl.h"
#include "collector/shell/rst/RstView.h"
#include "platform/wx/testing/guitest.h"

namespace collectortest {

void RstFrameTest::SetUp() {
  GuiTest::SetUp();
  std::filesystem::create_directories(Native("CheckOut/RST"));
  manager = new wxDocManager(0, true);
  // The template adds itself to the manager, which owns and deletes it, so no pointer is kept.
  new wxDocTemplate(manager, wxString(L"Rst Files [*.rst]"), wxString(L"*.rst"), wxString(), wxString(L"rst"),
                    wxString(L"Rst.Document"), wxString(L"Rst Document"), CLASSINFO(CRstDoc), CLASSINFO(CRstView));
  frame = new wxDocMDIParentFrame(manager, nullptr, wxID_ANY, wxString(L"test"), wxPoint(0, 0), wxSize(1280, 1000));
  frame->Show();
  GetRstHost().parentFrame = [this] { return frame; };
}

void RstFrameTest::TearDown() {
  for (;;) {
    // The list is read afresh on each pass because closing a document removes it.
    wxList docs = manager->GetDocuments();
    if (docs.IsEmpty()) break;
    auto* doc = static_cast<CRstDoc*>(docs.GetFirst()->GetData());
    doc->m_bDirty = 0;
    manager->CloseDocument(doc, true);
  }
  frame->Destroy();
  kextest::RunEventLoopFor(30);
  delete manager;
  // The host's function captured this fixture, so it must not outlive the test.
  GetRstHost() = RstHost{};
  GuiTest::TearDown();
}

void RstFrameTest::Select(CRstListBase* list, std::initializer_list<long> rows) {
  for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
  for (long r : rows) list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

}  // namespace collectortest
