#include "PdfReference.h"

#include <memory>
#include <vector>

namespace pdfref {
namespace {

using Buf = std::vector<unsigned char>;

bool Ws(unsigned char b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; }
bool Digit(unsigned char b) { return b >= '0' && b <= '9'; }
bool RowDelim(unsigned char b) { return b == '\r' || b == '\n'; }
bool ColDelim(unsigned char b) { return b == ' ' || b == '/' || b == '<' || b == '>' || b == '\t'; }

struct Matcher {
  std::string kw;
  std::size_t pos = 0;
  explicit Matcher(std::string k) : kw(std::move(k)) {}
  bool Feed(unsigned char b) {
    if (pos < kw.size() && static_cast<unsigned char>(kw[pos]) == b) {
      if (++pos == kw.size()) {
        pos = 0;
        return true;
      }
      return false;
    }
    pos = 0;
    return false;
  }
};

std::string TextAt(const Buf& buf, std::size_t start) {
  std::string s;
  while (buf[start]) s.push_back(static_cast<char>(buf[start++]));
  return s;
}

struct Row {
  std::vector<std::size_t> cols;
  bool inCol = false;
};

struct Matrix {
  std::vector<Row> rows;
  bool inRow = false;
  void FeedRow(Buf& buf, std::size_t pos) {
    Row& r = rows.back();
    const unsigned char b = buf[pos];
    if (!r.inCol) {
      if (ColDelim(b)) buf[pos] = 0;
      else {
        r.cols.push_back(pos);
        r.inCol = true;
      }
    } else if (ColDelim(b)) {
      buf[pos] = 0;
      r.inCol = false;
    }
  }
  void Feed(Buf& buf, std::size_t pos) {
    const unsigned char b = buf[pos];
    if (!inRow) {
      if (RowDelim(b) || ColDelim(b)) {
        buf[pos] = 0;
        return;
      }
      rows.emplace_back();
      inRow = true;
      FeedRow(buf, pos);
      return;
    }
    if (RowDelim(b)) {
      buf[pos] = 0;
      inRow = false;
      return;
    }
    FeedRow(buf, pos);
  }
  std::string Get(const Buf& buf, const std::string& key) const {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < rows[r].cols.size(); ++c) {
        if (TextAt(buf, rows[r].cols[c]) != key) continue;
        if (c + 1 < rows[r].cols.size()) return TextAt(buf, rows[r].cols[c + 1]);
        if (r + 1 < rows.size() && !rows[r + 1].cols.empty()) return TextAt(buf, rows[r + 1].cols[0]);
        return "";
      }
    }
    return "";
  }
};

struct Dict {
  int state = 0;
  Matcher lt{"<<"}, gt{">>"};
  long depth = 0;
  bool nestedFlag = false;
  std::vector<std::unique_ptr<Dict>> nested;
  Dict* cur = nullptr;
  Matrix m;

  void NewNested() {
    nestedFlag = true;
    nested.push_back(std::make_unique<Dict>());
    cur = nested.back().get();
    cur->lt.pos = 1;
  }
  void Feed(Buf& buf, std::size_t pos) {
    const unsigned char b = buf[pos];
    if (b == 0) return;
    switch (state) {
      case 0: {
        const bool c = lt.Feed(b);
        if (Ws(b)) buf[pos] = 0;
        else if (c) {
          buf[pos] = 0;
          if (pos > 0) buf[pos - 1] = 0;
          state = 1;
        }
        return;
      }
      case 1:
        if (Ws(b)) {
          buf[pos] = 0;
          return;
        }
        state = 2;
        if (cur) cur->Feed(buf, pos);
        else m.Feed(buf, pos);
        return;
      case 2:
        if (lt.Feed(b)) {
          ++depth;
          if (!cur) NewNested();
          cur->Feed(buf, pos);
          return;
        }
        if (gt.Feed(b)) {
          --depth;
          if (cur) cur->Feed(buf, pos);
          if (depth == 0) {
            state = 3;
            cur = nullptr;
            buf[pos] = 0;
            if (pos > 0) buf[pos - 1] = 0;
          }
          return;
        }
        if (cur) cur->Feed(buf, pos);
        else if (!nestedFlag) m.Feed(buf, pos);
        return;
      default:
        if (lt.Feed(b)) {
          ++depth;
          NewNested();
          state = 1;
          cur->Feed(buf, pos);
        }
        return;
    }
  }
};

struct Object {
  int state = 0;
  Dict dict;
  void Feed(Buf& buf, std::size_t pos) {
    const unsigned char b = buf[pos];
    switch (state) {
      case 0:
        if (Ws(b)) buf[pos] = 0;
        else state = 1;
        return;
      case 1:
        if (b == 'o') {
          buf[pos] = 0;
          state = 2;
        }
        return;
      case 2:
        buf[pos] = 0;
        if (b == 'j') state = 3;
        return;
      case 3:
        if (Ws(b)) {
          buf[pos] = 0;
          return;
        }
        state = 4;
        dict.Feed(buf, pos);
        return;
      default:
        dict.Feed(buf, pos);
        return;
    }
  }
};

struct Entry {
  int state = 0;
  Matcher trailer{"trailer"};
  bool trailerSeen = false;
  void Feed(Buf& buf, std::size_t pos) {
    const unsigned char b = buf[pos];
    const bool sp = b == ' ' || b == '\t';
    switch (state) {
      case 0: {
        const bool t = trailer.Feed(b);
        if (Ws(b)) buf[pos] = 0;
        else if (t) {
          buf[pos] = 0;
          state = 6;
          trailerSeen = true;
        } else state = 1;
        return;
      }
      case 1: {
        const bool t = trailer.Feed(b);
        if (sp) {
          buf[pos] = 0;
          state = 2;
        } else if (t) {
          buf[pos] = 0;
          state = 6;
          trailerSeen = true;
        }
        return;
      }
      case 2:
        if (sp) buf[pos] = 0;
        else state = 3;
        return;
      case 3:
        if (sp) {
          buf[pos] = 0;
          state = 4;
        }
        return;
      case 4:
        if (sp) buf[pos] = 0;
        else state = 5;
        return;
      case 5:
        return;
      default:
        buf[pos] = 0;
        return;
    }
  }
};

struct Parser {
  Buf buf;
  int p = 0, h = 0, o = 0, x = 0;
  bool headerComplete = false;
  Matcher pXref{"xref"}, pTrailer{"trailer"}, pStartXref{"startxref"}, pEof{"%%EOF"};
  Matcher oXref{"xref"}, oEndObj{"endobj"};
  std::vector<std::unique_ptr<Object>> objects;
  std::vector<std::unique_ptr<Entry>> entries;

  void Header(std::size_t pos) {
    const unsigned char b = buf[pos];
    switch (h) {
      case 0:
        buf[pos] = 0;
        if (b == '-') h = 1;
        return;
      case 1:
        if (b == ' ' || b == '\t' || b == '-') buf[pos] = 0;
        else h = 2;
        return;
      case 2:
        if (Ws(b)) {
          buf[pos] = 0;
          h = 3;
        }
        return;
      case 3:
        if (Ws(b)) buf[pos] = 0;
        else h = 4;
        return;
      case 4:
        if (b == '\r') buf[pos] = 0;
        else if (b == '\n') {
          buf[pos] = 0;
          h = 5;
          headerComplete = true;
        }
        return;
      default:
        buf[pos] = 0;
        return;
    }
  }
  void ObjectPart(std::size_t pos) {
    const unsigned char b = buf[pos];
    switch (o) {
      case 0: {
        const bool c = oXref.Feed(b);
        if (Ws(b)) buf[pos] = 0;
        else if (c) {
          buf[pos] = 0;
          o = 3;
        } else if (Digit(b)) {
          o = 1;
          objects.push_back(std::make_unique<Object>());
          objects.back()->Feed(buf, pos);
        } else {
          buf[pos] = 0;
          o = 2;
        }
        return;
      }
      case 1: {
        const bool cx = oXref.Feed(b);
        const bool ce = oEndObj.Feed(b);
        if (cx) {
          buf[pos] = 0;
          o = 3;
        } else if (ce) {
          buf[pos] = 0;
          o = 0;
        } else {
          objects.back()->Feed(buf, pos);
        }
        return;
      }
      case 2:
        if (oXref.Feed(b)) {
          buf[pos] = 0;
          o = 3;
        }
        return;
      default:
        buf[pos] = 0;
        return;
    }
  }
  void XrefPart(std::size_t pos) {
    const unsigned char b = buf[pos];
    switch (x) {
      case 0:
        if (Ws(b)) buf[pos] = 0;
        else x = 1;
        return;
      case 1:
        if (b == ' ') {
          buf[pos] = 0;
          x = 2;
        }
        return;
      case 2:
        if (b == ' ') buf[pos] = 0;
        else x = 3;
        return;
      case 3:
        if (Ws(b)) {
          buf[pos] = 0;
          x = 4;
        }
        return;
      case 4:
        if (Digit(b)) {
          x = 5;
          entries.push_back(std::make_unique<Entry>());
          entries.back()->Feed(buf, pos);
        } else {
          buf[pos] = 0;
        }
        return;
      case 5:
        if (b == '\n') {
          buf[pos] = 0;
          x = 4;
          return;
        }
        entries.back()->Feed(buf, pos);
        if (entries.back()->trailerSeen) {
          x = 6;
          buf[pos] = 0;
        }
        return;
      default:
        buf[pos] = 0;
        return;
    }
  }
  void Step(std::size_t pos) {
    const unsigned char b = buf[pos];
    switch (p) {
      case 0:
        if (Ws(b)) buf[pos] = 0;
        else {
          p = 1;
          Header(pos);
        }
        return;
      case 1:
        if (!headerComplete) Header(pos);
        else {
          p = 2;
          ObjectPart(pos);
        }
        return;
      case 2:
        if (pXref.Feed(b)) {
          buf[pos] = 0;
          p = 3;
        } else ObjectPart(pos);
        return;
      case 3:
        if (pTrailer.Feed(b)) {
          buf[pos] = 0;
          p = 4;
        } else XrefPart(pos);
        return;
      case 4:
        if (pStartXref.Feed(b)) {
          buf[pos] = 0;
          p = 5;
        }
        return;
      default:
        if (pEof.Feed(b)) {
          buf[pos] = 0;
          p = 2;
          o = 0;
        }
        return;
    }
  }
};

std::string Decode(const std::string& s) {
  auto hex = [](unsigned char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '#' && i + 2 < s.size()) {
      const int hi = hex(static_cast<unsigned char>(s[i + 1])), lo = hex(static_cast<unsigned char>(s[i + 2]));
      const int v = hi >= 0 && lo >= 0 ? hi * 16 + lo : -1;
      if (v < 0 || v <= 31 || v == 58 || v == 127) out += s.substr(i, 3);
      else out.push_back(static_cast<char>(v));
      i += 3;
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

}  // namespace

Names CollectFonts(const std::string& file) {
  Parser parser;
  parser.buf.assign(file.begin(), file.end());
  parser.buf.push_back(0);  // the last token ends inside the buffer
  for (std::size_t pos = 0; pos < file.size(); ++pos) parser.Step(pos);
  Names names;
  for (const auto& obj : parser.objects) {
    const std::string type = obj->dict.m.Get(parser.buf, "Type");
    if (type != "Font" && type != "FontDescriptor") continue;
    const std::string v = obj->dict.m.Get(parser.buf, "BaseFont");
    if (v.empty()) continue;
    const std::size_t plus = v.find('+');
    const std::string s = plus == std::string::npos ? v : v.substr(plus + 1);
    if (names.count(s)) continue;
    const std::string d = s.find('#') == std::string::npos ? s : Decode(s);
    names.emplace(s, std::make_pair(d, d));
  }
  return names;
}

}  // namespace pdfref
