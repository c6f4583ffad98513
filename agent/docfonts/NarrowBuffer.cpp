/*
 * Stores byte text and expands a small printf-like format into it. Storing a byte sets hasData_,
 * which decides whether Data() gives a pointer or null. FormatText walks the format once, takes
 * arguments in order and writes only through the append methods.
 */
#include "agent/docfonts/NarrowBuffer.h"

#include <cstdio>

void NarrowBuffer::Assign(std::string_view text) {
  text_.assign(text.data(), text.size());
  hasData_ = !text.empty();
  // Assigning zero bytes leaves the capacity in place, so its release is requested separately.
  if (!hasData_) text_.shrink_to_fit();
}

void NarrowBuffer::Append(std::string_view text) {
  if (text.empty()) return;
  text_.append(text.data(), text.size());
  hasData_ = true;
}

void NarrowBuffer::AppendChar(char c) {
  text_.push_back(c);
  hasData_ = true;
}

void NarrowBuffer::AppendByte(std::uint8_t b) {
  text_.push_back(static_cast<char>(b));
  hasData_ = true;
}

void FormatText(NarrowBuffer& out, const char* format, std::initializer_list<FormatArg> args) {
  if (!format) return;
  auto next = args.begin();
  char scratch[256];
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out.AppendChar(*p);
      continue;
    }
    const char c = p[1];
    // p[2] is read only after p[1] is 'l', so never past the terminator.
    const bool lf = (c == 'l' && p[2] == 'f');
    if (c != 'c' && c != 's' && c != 'd' && c != 'f' && !lf) {
      // Not a directive: both characters stay (a '%' at the very end stays alone).
      out.AppendChar('%');
      if (c) {
        // The second character is consumed too: "%%d" comes out as "%%d" and takes no argument.
        out.AppendChar(c);
        ++p;
      }
      continue;
    }
    p += lf ? 2 : 1;
    if (next == args.end()) continue;
    const FormatArg& a = *next++;
    switch (c) {
      case 'c':
        // Only the low eight bits count: 300 gives byte 44, and a text gives byte 0.
        out.AppendByte(static_cast<std::uint8_t>(a.kind == FormatArg::Double ? 0 : a.i));
        break;
      case 's':
        if (a.kind == FormatArg::Text) out.Append(a.s);
        break;
      case 'd': {
        const long long v = a.kind == FormatArg::Double ? static_cast<long long>(a.d) : a.i;
        std::snprintf(scratch, sizeof scratch, "%d", static_cast<int>(v));
        out.Append(scratch);
        break;
      }
      default: {  // %f, %lf
        const double v = a.kind == FormatArg::Double ? a.d : static_cast<double>(a.i);
        std::snprintf(scratch, sizeof scratch, "%f", v);
        out.Append(scratch);
        break;
      }
    }
  }
}
