/*
 * Appends page text to one growing byte buffer in code page 949. Literal text and data cells each
 * take a direct path when every character is below 0x80 and go to the encoder otherwise. Cells
 * also swap markup characters for entities, so data can't open or close a tag. The appenders
 * return the object, which lets callers chain the pieces in page order.
 */
#include "collector/shell/reports/core/HtmlBytes.h"

#include <cstdio>

#include "platform/text.h"

namespace {
const char* EntityOf(wchar_t c) {
  switch (c) {
    case L'&': return "&amp;";
    case L'<': return "&lt;";
    case L'>': return "&gt;";
    case L'"': return "&quot;";
    case L'\'': return "&#39;";
    default: return nullptr;
  }
}
}  // namespace

HtmlBytes& HtmlBytes::Text(std::wstring_view text) {
  bool ascii = true;
  for (wchar_t c : text)
    if (static_cast<std::uint32_t>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    const std::size_t at = out_.size();
    out_.resize(at + text.size());
    std::uint8_t* p = out_.data() + at;
    for (wchar_t c : text) *p++ = static_cast<std::uint8_t>(c);
  } else {
    plat::AppendCp949Bytes(out_, text);
  }
  return *this;
}

// Whether the cell is ASCII is settled before anything is appended, so a cell goes out wholly by
// one path. Entities are ASCII themselves and fit either: "a<b" becomes the six bytes "a&lt;b".
template <class Get>
void HtmlBytes::AppendCell(std::size_t n, Get get) {
  bool ascii = true;
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<std::uint32_t>(get(i)) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) {
    for (std::size_t i = 0; i < n; ++i) {
      wchar_t c = get(i);
      if (const char* e = EntityOf(c))
        for (; *e; ++e) out_.push_back(static_cast<std::uint8_t>(*e));
      else
        out_.push_back(static_cast<std::uint8_t>(c));
    }
    return;
  }
  // scratch_ is a member so its capacity is reused from cell to cell; it must be cleared first or
  // the previous cell would be written again.
  scratch_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    wchar_t c = get(i);
    if (const char* e = EntityOf(c))
      for (; *e; ++e) scratch_.push_back(static_cast<wchar_t>(*e));
    else
      scratch_.push_back(c);
  }
  plat::AppendCp949Bytes(out_, scratch_);
}

HtmlBytes& HtmlBytes::Cell(std::wstring_view text) {
  AppendCell(text.size(), [&](std::size_t i) { return text[i]; });
  return *this;
}

HtmlBytes& HtmlBytes::Cell(const CellRef& text) {
  AppendCell(text.size(), [&](std::size_t i) { return text[i]; });
  return *this;
}

HtmlBytes& HtmlBytes::CellWithBreaks(std::wstring_view text, std::wstring_view lineBreak) {
  for (std::size_t at = 0;;) {
    const std::size_t br = text.find(kLineSeparator, at);
    Cell(text.substr(at, br == std::wstring_view::npos ? std::wstring_view::npos : br - at));
    if (br == std::wstring_view::npos) return *this;
    // Goes through Text, since Cell would turn the & of a break such as "&#10;" into "&amp;".
    Text(lineBreak);
    at = br + kLineSeparator.size();
  }
}

HtmlBytes& HtmlBytes::Int(long long value) {
  char buf[24];
  int n = std::snprintf(buf, sizeof buf, "%lld", value);
  out_.insert(out_.end(), buf, buf + n);
  return *this;
}

std::wstring HtmlEscape(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text) {
    if (const char* e = EntityOf(c))
      for (; *e; ++e) out.push_back(static_cast<wchar_t>(*e));
    else
      out.push_back(c);
  }
  return out;
}

std::wstring CutAddressAtBr(const std::wstring& text, std::initializer_list<std::wstring_view> markers) {
  bool page = false;
  for (auto m : markers)
    if (text.find(m) != std::wstring::npos) page = true;
  if (!page) return text;
  std::size_t br = text.find(kLineSeparator);
  return br == std::wstring::npos ? std::wstring() : text.substr(0, br);
}
