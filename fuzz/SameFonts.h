// Whether two readers of the same document found the same font names.
#pragma once

#include "agent/docfonts/FontResultMap.h"

inline bool SameFonts(const FontResultMap& a, const FontResultMap& b) {
  if (a.GetCount() != b.GetCount()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->first != j->first) return false;
    const auto* x = dynamic_cast<const nsHWP::FontResultItem*>(i->second.get());
    const auto* y = dynamic_cast<const nsHWP::FontResultItem*>(j->second.get());
    if (!x || !y || x->Key() != y->Key() || x->name.Str() != y->name.Str()) return false;
  }
  return true;
}
