/*
 * Writes minimal documents of three kinds and runs the collector's main frame over them in a test.
 * Set-up makes the folders and the manager with its templates; a test then saves its files and
 * calls OpenFrame, which needs that manager. Tear-down goes from documents to frame to manager.
 */
#include "collector/shell/testsupport/MainFrameTest.h"

#include "collector/data/FileKVD.h"
#include "collector/data/FileRST.h"
#include "collector/data/FileTLS.h"
#include "collector/shell/app/Documents.h"
#include "collector/shell/app/MainFrame.h"
#include "collector/shell/app/core/CollectorStartup.h"
#include "collector/shell/rst/RstDoc.h"
#include "platform/wx/testing/guitest.h"

namespace collectortest {

bool SaveSmallResult(const std::wstring& path) {
  CFileRST rst;
  rst.m_pHeader->AddRowText(kRstVersionText, L"\t");
  return rst.Save(path, true);
}

bool SaveSmallPerPc(const std::wstring& path) {
  CFileKVD kvd;
  kvd.m_pHeader->AddRowText(L"2\t20260101_000000\t-", L"\t");
  kvd.m_pUserInfo->AddRowText(L"G\tP\tU\t-\t-\t0\t-\t ", L"\t");
  return kvd.Save(path, true);
}

bool SaveSmallAggregate(const std::wstring& path) {
  CFileTLS tls;
  tls.m_pHeader->AddRowText(L"2", L"\t");
  tls.m_pUserInfo->AddRowText(L"1\t영업부\tPC-A\t김하나\tcpu\tos\t0\t10.0.0.1\tx", L"\t");
  return tls.Save(path, true);
}

void MainFrameTest::SetUp() {
  GuiTest::SetUp();
  CreateCollectorWorkFolders(folder);
  manager = new CDocManager;
  AddCollectorTemplates(manager);
}

void MainFrameTest::TearDown() {
  if (frame) {
    // With the changes forgotten, closing the files below has nothing to ask about.
    for (auto node = manager->GetDocuments().GetFirst(); node; node = node->GetNext())
      static_cast<wxDocument*>(node->GetData())->Modify(false);
    frame->CloseAllFiles();
    frame->Destroy();
    frame = nullptr;
    // Destroy only schedules a top-level window for deletion, so the event loop runs briefly to
    // carry it out while the manager still exists.
    kextest::RunEventLoopFor(50);
  }
  delete manager;
  manager = nullptr;
  GuiTest::TearDown();
}

void MainFrameTest::OpenFrame(const wxSize& size, const wxPoint& at) {
  frame = new CMainFrame(manager, folder);
  // A given place is applied together with the size; with neither given, the frame keeps its own.
  if (at != wxDefaultPosition) frame->SetSize(wxRect(at, size));
  else if (size != wxDefaultSize) frame->SetSize(size);
  frame->Show();
}

}  // namespace collectortest
