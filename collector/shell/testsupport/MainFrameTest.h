// The collector's main frame over a test's own program folder, as the program starts
// it: the work folders made, the application's document manager with every template.
#pragma once

#include <string>

#include <wx/gdicmn.h>

#include "collector/shell/testsupport/GuiTest.h"

class CDocManager;
class CMainFrame;

namespace collectortest {

// The smallest files of each document kind that open: a result file with the current
// version and nothing else, a per-PC file with its header and user, an aggregate file
// with one PC. Each returns whether the file was saved.
bool SaveSmallResult(const std::wstring& path);
bool SaveSmallPerPc(const std::wstring& path);
bool SaveSmallAggregate(const std::wstring& path);

class MainFrameTest : public GuiTest {
 protected:
  // The work folders and the document manager; the frame waits for OpenFrame, so
  // that the test can first put its files in place.
  void SetUp() override;
  // Forgets the documents' changes, closes them and the frame, then the manager.
  void TearDown() override;
  // Makes and shows the frame, with the given size (and place) when not the default.
  void OpenFrame(const wxSize& size = wxDefaultSize, const wxPoint& at = wxDefaultPosition);

  CDocManager* manager = nullptr;
  CMainFrame* frame = nullptr;
};

}  // namespace collectortest
