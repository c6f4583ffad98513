// Document/view helpers that the toolkit's framework leaves to its users.
#pragma once

#include "platform/wx/wxpch.h"

#include <wx/docview.h>

namespace plat {

// The close of one window (view) of a document, as an MDI document/view application
// closes it: only the document's last view closes the document (asking whether to save
// it, which may refuse); any other view just goes and the document stays as it is. Then
// the view is deactivated and, with deleteWindow, its frame destroyed. False when the
// document refused to close.
bool CloseDocumentView(wxView& view, bool deleteWindow);

// Calls fn with every other view of view's document that is a View.
template <class View, class Fn>
void ForOtherViews(const wxView& view, Fn&& fn) {
  wxDocument* doc = view.GetDocument();
  if (!doc) return;
  for (auto node = doc->GetViews().GetFirst(); node; node = node->GetNext())
    if (auto* other = dynamic_cast<View*>(static_cast<wxView*>(node->GetData())); other && other != &view) fn(*other);
}

}  // namespace plat
