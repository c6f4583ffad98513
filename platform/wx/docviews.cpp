/*
 * Closes a view in a fixed order: the document may refuse before the view is deactivated or its
 * frame destroyed.
 */
#include "platform/wx/docviews.h"

namespace plat {

bool CloseDocumentView(wxView& view, bool deleteWindow) {
  wxDocument* doc = view.GetDocument();
  if (doc && doc->GetViews().GetCount() <= 1 && !doc->Close()) return false;
  view.Activate(false);
  if (deleteWindow && view.GetFrame()) {
    view.GetFrame()->Destroy();
    view.SetFrame(nullptr);
  }
  return true;
}

}  // namespace plat
