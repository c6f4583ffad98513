/*
 * Collects the font names of a PDF held in memory by walking its bytes once through nested state
 * machines: Parser finds the sections, Object the number and body of an object, Dict and Matrix
 * the columns of its dictionary. The walk works in place: separators become 0 in the parser's
 * copy, so a token is just a start offset that TextAt can read afterwards. Checks that need an
 * erased byte go to the untouched file. CollectFonts finishes the walk first, then takes the
 * objects in file order, so a /BaseFont reference resolves only to a name object that came before
 * it.
 */
#include "PdfReference.h"

#include <map>

#include <cstring>
#include <memory>
#include <vector>

namespace pdfref {
namespace {

using Buf = std::vector<unsigned char>;

bool Ws(unsigned char b) { return b == ' ' || b == '\t' || b == '\r' || b == '\n'; }
bool Digit(unsigned char b) { return b >= '0' && b <= '9'; }
bool RowDelim(unsigned char b) { return b == '\r' || b == '\n'; }
bool ColDelim(unsigned char b) { return b == ' ' || b == '/' || b == '<' || b == '>' || b == '\t'; }

// Follows the rule of KeywordMatcher: a byte that breaks the match is not tried again as a first
// letter, so "xxref" holds no "xref".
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

// Needs a 0 at or after start, or it would run past the buffer; CollectFonts appends one for the
// last token.
std::string TextAt(const Buf& buf, std::size_t start) {
  std::string s;
  while (buf[start]) s.push_back(static_cast<char>(buf[start++]));
  return s;
}

struct Row {
  std::vector<std::size_t> cols;
  bool inCol = false;
};

// Splits the bytes fed to it into rows at line ends and into columns at ColDelim bytes, setting
// these delimiters to 0. "/Type /Font" gives the columns "Type" and "Font", so the slash that
// marks a name is no longer in the buffer.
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
    const std::vector<std::size_t> after = After(buf, key, 1);
    return after.empty() ? std::string() : TextAt(buf, after[0]);
  }
  // Starts of up to n columns that follow the first column equal to key, across rows.
  std::vector<std::size_t> After(const Buf& buf, const std::string& key, std::size_t n) const {
    // Every row has a column, so the next column in order is the value.
    std::vector<std::size_t> flat;
    for (const Row& row : rows) flat.insert(flat.end(), row.cols.begin(), row.cols.end());
    for (std::size_t i = 0; i < flat.size(); ++i) {
      // Columns do not record whether they are key or value, so a value equal to key matches as
      // well.
      if (TextAt(buf, flat[i]) != key) continue;
      std::vector<std::size_t> out;
      for (std::size_t k = i + 1; k < flat.size() && out.size() < n; ++k) out.push_back(flat[k]);
      return out;
    }
    return {};
  }
};

// Collects the dictionary's own columns in m and passes nested dictionaries to child Dicts. State
// 0 waits for "<<", 1 skips the blanks after it, 2 reads the content, and 3 looks only for a
// further "<<". Once a nested dictionary has begun, m gets no more bytes, so it holds the keys
// written before that point.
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
    // The parent consumed the first '<' before the second one completed its match, so the child
    // starts with one byte already matched.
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

// Follows one object from its number to its end: state 1 waits for an 'o', 2 for a 'j', 3 skips
// blanks, and 4 hands the body to dict. For "7 0 obj" at offset 100, start is 100, o is 104 and j
// is 106. What stands between 'o' and 'j' is not tested here; ObjectNumber does that later.
struct Object {
  int state = 0;
  Dict dict;
  // Positions in the file: the number token's first byte, the 'o' and the 'j' of
  // "obj", the body's first byte, and the byte that ended the object by "endobj".
  std::size_t start = 0, o = 0, j = 0, body = 0, end = 0;
  bool hasBody = false, endedByEndObj = false;
  void Feed(Buf& buf, std::size_t pos) {
    const unsigned char b = buf[pos];
    switch (state) {
      case 0:
        if (Ws(b)) buf[pos] = 0;
        else {
          state = 1;
          start = pos;
        }
        return;
      case 1:
        if (b == 'o') {
          buf[pos] = 0;
          state = 2;
          o = pos;
        }
        return;
      case 2:
        buf[pos] = 0;
        if (b == 'j') {
          state = 3;
          j = pos;
        }
        return;
      case 3:
        if (Ws(b)) {
          buf[pos] = 0;
          return;
        }
        state = 4;
        body = pos;
        hasBody = true;
        dict.Feed(buf, pos);
        return;
      default:
        dict.Feed(buf, pos);
        return;
    }
  }
};

// Splits one table row at blanks: in "0000000015 00000 n", states 1, 3 and 5 are inside the three
// fields, and 2 and 4 are in the gaps.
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

// Sends the bytes of the file to the section that is current. p goes from leading blanks (0)
// through header (1), objects (2), cross-reference table (3) and trailer (4) to the wait for %%EOF
// (5), then back to 2, so that objects of an appended update are read as well. h, o and x are the
// states within header, objects and table.
struct Parser {
  Buf buf;
  int p = 0, h = 0, o = 0, x = 0;
  bool headerComplete = false;
  Matcher pXref{"xref"}, pTrailer{"trailer"}, pStartXref{"startxref"}, pEof{"%%EOF"};
  Matcher oXref{"xref"}, oEndObj{"endobj"};
  std::vector<std::unique_ptr<Object>> objects;
  std::vector<std::unique_ptr<Entry>> entries;

  // The header ends at the first line feed after the text that follows the version, in a usual
  // file the binary comment line. That text is skipped whatever it is, and a lone carriage return
  // does not end it.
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
          // Anything else between objects, a comment for instance, stops the collecting until Step
          // meets %%EOF and sets o to 0.
          buf[pos] = 0;
          o = 2;
        }
        return;
      }
      case 1: {
        // Both matchers must see the byte, so both are fed before either result is used. By the
        // time "endobj" is complete, the object has already received "endob", which PlainName has
        // to cut off.
        const bool cx = oXref.Feed(b);
        const bool ce = oEndObj.Feed(b);
        if (cx) {
          buf[pos] = 0;
          o = 3;
        } else if (ce) {
          objects.back()->endedByEndObj = true;
          objects.back()->end = pos;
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
  // For a table that starts with "0 4", states 1 to 3 pass the two numbers and 4 waits for a row.
  // A later line that starts with a digit is read as an entry, including the two numbers of a
  // further subsection.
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
        // The "xref" inside "startxref" matches as well, so a file with a cross-reference stream
        // and no table also gets to state 3.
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
          // The 'x' of "xref" between objects leaves o at 2, which skips objects, so an appended
          // update has to start from 0 again.
          o = 0;
        }
        return;
    }
  }
};

// "A#20B" becomes "A B". An escape that is kept is copied and passed as three bytes: in "##41" the
// text "##4" goes out first, so the "#41" inside is not expanded.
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

namespace {

bool Number(const std::string& t) {
  // Ten digits at most, so std::stoull cannot overflow on a number accepted here.
  if (t.empty() || t.size() > 10) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// "n g" of an object's number token, when it is one.
bool ObjectNumber(const std::string& file, const Object& obj, std::pair<std::string, std::string>& number) {
  // Object accepts any bytes between 'o' and 'j', so "obj" is confirmed here. The 'b' is looked up
  // in the file because the buffer holds 0 there by now.
  if (obj.state < 3 || obj.j != obj.o + 2 || file[obj.o + 1] != 'b') return false;
  const std::string token = file.substr(obj.start, obj.o - obj.start);
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t from = i;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
    return token.substr(from, i - from);
  };
  auto blanks = [&] {
    const std::size_t from = i;
    while (i < token.size() && Ws(static_cast<unsigned char>(token[i]))) ++i;
    return i > from;
  };
  number.first = digits();
  if (!Number(number.first) || !blanks()) return false;
  number.second = digits();
  if (!Number(number.second)) return false;
  blanks();
  return i == token.size();
}

// The name of a plain name object: a body of '/', 1 to 127 name bytes, whitespace and
// the "endob" of the "endobj" that ended it.
bool PlainName(const std::string& file, const Object& obj, std::string& name) {
  if (!obj.hasBody || !obj.endedByEndObj) return false;
  // end is the place of the final 'j', so for "/Arial", a line feed and "endobj" this gives
  // "/Arial", the line feed and "endob".
  std::string body = file.substr(obj.body, obj.end - obj.body);
  if (body.size() < 5 || body.compare(body.size() - 5, 5, "endob") != 0) return false;
  body.resize(body.size() - 5);
  // Without a blank before "endobj" the name has no clear end, so "/Arialendobj" is refused.
  if (body.empty() || !Ws(static_cast<unsigned char>(body.back()))) return false;
  while (!body.empty() && Ws(static_cast<unsigned char>(body.back()))) body.pop_back();
  if (body.size() < 2 || body.size() > 128 || body[0] != '/') return false;
  for (std::size_t i = 1; i < body.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(body[i]);
    if (c == 0 || Ws(c) || std::strchr("()<>[]{}/%", c)) return false;
  }
  name = body.substr(1);
  return true;
}

}  // namespace

Names CollectFonts(const std::string& file) {
  Parser parser;
  parser.buf.assign(file.begin(), file.end());
  parser.buf.push_back(0);  // the last token ends inside the buffer
  for (std::size_t pos = 0; pos < file.size(); ++pos) parser.Step(pos);
  Names names;
  std::map<std::pair<std::string, std::string>, std::string> nameObjects;  // by "n", "g" as written
  auto numberKey = [](const std::string& n, const std::string& g) {
    // Going through numbers drops leading zeros, so the reference "07 0 R" finds object "7 0".
    return std::make_pair(std::to_string(std::stoull(n)), std::to_string(std::stoull(g)));
  };
  for (const auto& obj : parser.objects) {
    // What the object's number names from here on (read after this object's own fonts).
    struct Record {
      const std::string& file;
      const Object& obj;
      std::map<std::pair<std::string, std::string>, std::string>& map;
      decltype(numberKey)& key;
      // Runs at the end of each pass, also after a continue, so an object's number is recorded
      // whether or not it is a font, and after its own lookup. A later object with the same number
      // replaces the name, or removes it when it is no plain name.
      ~Record() {
        std::pair<std::string, std::string> number;
        if (!ObjectNumber(file, obj, number)) return;
        std::string name;
        if (PlainName(file, obj, name)) map[key(number.first, number.second)] = name;
        else map.erase(key(number.first, number.second));
      }
    } record{file, *obj, nameObjects, numberKey};

    const std::string type = obj->dict.m.Get(parser.buf, "Type");
    if (type != "Font" && type != "FontDescriptor") continue;
    // Three columns, because a reference such as "12 0 R" takes three.
    const std::vector<std::size_t> after = obj->dict.m.After(parser.buf, "BaseFont", 3);
    if (after.empty()) continue;
    std::string v = TextAt(parser.buf, after[0]);
    // The slash is 0 in the buffer, so the file itself has to tell a name from a reference.
    const bool isName = after[0] > 0 && file[after[0] - 1] == '/';
    if (!isName) {
      // Only a reference to a plain name object read before names a font.
      if (!Number(v) || after.size() < 3 || !Number(TextAt(parser.buf, after[1])) ||
          TextAt(parser.buf, after[2]) != "R")
        continue;
      const auto it = nameObjects.find(numberKey(v, TextAt(parser.buf, after[1])));
      if (it == nameObjects.end()) continue;
      v = it->second;
    }
    if (v.empty()) continue;
    // The prefix ends at the first '+', whatever its length: "ABCDEF+Arial" gives "Arial". The cut
    // comes before decoding, so an escaped plus, "#2B", does not count.
    const std::size_t plus = v.find('+');
    const std::string s = plus == std::string::npos ? v : v.substr(plus + 1);
    // Names are compared as written, before decoding: "Arial" and "Ari#61l" give two entries with
    // the same decoded text.
    if (names.count(s)) continue;
    const std::string d = s.find('#') == std::string::npos ? s : Decode(s);
    names.emplace(s, std::make_pair(d, d));
  }
  return names;
}

}  // namespace pdfref
