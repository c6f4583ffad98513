/*
 * Turns built-in or caller-supplied PNG bytes into the held image. Load finds the bytes by id and
 * hands them to LoadFromBytes; both empty the holder first, so after a failure IsEmpty is true.
 */
#include "agent/app/controls/GdiPlusBitmap.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include "agent/app/controls/ImageResources.h"
#include "platform/text.h"

bool CGdiPlusBitmapResource::Load(int resourceId, const wchar_t* type) {
  Empty();
  if (type == nullptr || !plat::EqualsNoCaseAZ(type, L"PNG")) return false;
  const ImageResource* res = FindImageResource(resourceId);
  if (res == nullptr) return false;
  return LoadFromBytes(res->data, res->size);
}

bool CGdiPlusBitmapResource::LoadFromBytes(const void* data, std::size_t size) {
  Empty();
  if (data == nullptr || size == 0) return false;
  // Registered at first need; without a handler LoadFile would refuse every PNG.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  // A bad image is an ordinary failure here, not something to show the user.
  wxLogNull quiet;
  wxMemoryInputStream in(data, size);
  wxImage image;
  if (!image.LoadFile(in, wxBITMAP_TYPE_PNG) || !image.IsOk()) return false;
  m_image = image;
  return true;
}
