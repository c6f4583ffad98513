// Result documents in a plain document frame of their own (no main frame behind the
// view's host services but the frame itself): a test's own program folder with its
// "CheckOut/RST" folder, a document manager with the result template only.
#pragma once

#include <initializer_list>

#include "collector/shell/testsupport/GuiTest.h"

class CRstListBase;
class wxDocManager;
class wxDocMDIParentFrame;

namespace collectortest {

class RstFrameTest : public GuiTest {
 protected:
  void SetUp() override;
  // Closes every document without a question, then the frame, the manager and the
  // view's host services.
  void TearDown() override;
  // Selects exactly the given rows of a result list.
  static void Select(CRstListBase* list, std::initializer_list<long> rows);

  wxDocManager* manager = nullptr;
  wxDocMDIParentFrame* frame = nullptr;
};

}  // namespace collectortest
