/*
 * Finds an image by walking the table to its zero id; the first match wins.
 */
#include "agent/app/controls/ImageResources.h"

const ImageResource* FindImageResource(int id) {
  if (id == 0) return nullptr;
  for (const ImageResource* r = kImageResources; r->id != 0; ++r)
    if (r->id == id) return r;
  return nullptr;
}
