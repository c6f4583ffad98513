// Holders of one decoded image, loaded from the program's built-in images.
#pragma once

#include <wx/image.h>

#include <cstddef>

class CGdiPlusBitmap {
 public:
  virtual ~CGdiPlusBitmap() = default;
  bool IsEmpty() const { return !m_image.IsOk(); }
  const wxImage& Image() const { return m_image; }
  void Empty() { m_image = wxImage(); }

 protected:
  wxImage m_image;
};

class CGdiPlusBitmapResource : public CGdiPlusBitmap {
 public:
  // Decodes the built-in image of that id; only the type "PNG" exists. Any earlier
  // image is dropped first. False when the image is missing, empty or not decodable.
  bool Load(int resourceId, const wchar_t* type = L"PNG");
  // Decodes PNG bytes (the same checks without the lookup).
  bool LoadFromBytes(const void* data, std::size_t size);
};
