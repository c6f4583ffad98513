// Images built into the agent, found by their resource id (the number at the start of
// the file name in agent/res). The table is generated at build time.
#pragma once

#include <cstddef>

struct ImageResource {
  int id;  // 0 ends the table
  const unsigned char* data;
  std::size_t size;
};

extern const ImageResource kImageResources[];

// The image with that id, or nullptr when the program has none.
const ImageResource* FindImageResource(int id);
