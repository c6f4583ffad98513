/*
 * Looks up and edits INI settings directly in the file's raw bytes. NextLine cuts the bytes into
 * lines, Decode turns one line at a time into text for comparing, and Locate uses both to record
 * where a section and key lie. Get, Set and the two deletes start from such a record, and the
 * edits then splice encoded text into the bytes or erase a range. The recorded positions hold only
 * until the bytes change, so every edit locates afresh.
 */
#include "platform/ini_text.h"

#include "platform/text.h"

namespace plat {
namespace {

bool IsBlank(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0x1A;
}

// The result is a view into the caller's text, so that text must outlive it. Text of blanks alone
// gives an empty view.
std::wstring_view Trim(std::wstring_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// A section header: '[' first and a ']' somewhere after it; the name lies between
// the '[' and the last ']'.
bool SectionName(std::wstring_view text, std::wstring_view& name) {
  if (text.empty() || text[0] != L'[') return false;
  // The last ']' counts: "[a]b]" names "a]b", and in "[Main] x" the tail is ignored. "[]" is a
  // header with an empty name and still ends the section before it.
  std::size_t close = text.rfind(L']');
  if (close == std::wstring_view::npos || close == 0) return false;
  name = Trim(text.substr(1, close - 1));
  return true;
}

}  // namespace

IniText::IniText(std::string bytes) : bytes_(std::move(bytes)) {
  if (bytes_.size() >= 2 && static_cast<unsigned char>(bytes_[0]) == 0xFF &&
      static_cast<unsigned char>(bytes_[1]) == 0xFE) {
    utf16_ = true;
    body_ = 2;
  }
}

// pos must be the start of a line. A line end closing the file adds no empty line after it:
// "a=1\r\n" gives len 3, endLen 2, and the next call, at 5, returns false.
bool IniText::NextLine(std::size_t pos, LineRef& line) const {
  if (pos < body_) pos = body_;
  if (pos >= bytes_.size()) return false;
  line.start = pos;
  if (!utf16_) {
    // Searching bytes is enough here: the second byte of a code page 949 character is never as low
    // as '\n'.
    std::size_t lf = bytes_.find('\n', pos);
    if (lf == std::string::npos) {
      line.len = bytes_.size() - pos;
      line.endLen = 0;
    } else if (lf > pos && bytes_[lf - 1] == '\r') {
      line.len = lf - 1 - pos;
      line.endLen = 2;
    } else {
      line.len = lf - pos;
      line.endLen = 1;
    }
    return true;
  }
  std::size_t i = pos;
  // Steps of two bytes stay on character boundaries, so a 0x0A that is half of another character
  // is not taken for a line end.
  for (; i + 1 < bytes_.size(); i += 2) {
    if (bytes_[i] == '\n' && bytes_[i + 1] == '\0') {
      if (i >= pos + 2 && bytes_[i - 2] == '\r' && bytes_[i - 1] == '\0') {
        line.len = i - 2 - pos;
        line.endLen = 4;
      } else {
        line.len = i - pos;
        line.endLen = 2;
      }
      return true;
    }
  }
  line.len = bytes_.size() - pos;  // may hold an odd last byte
  line.endLen = 0;
  return true;
}

std::wstring IniText::Decode(const LineRef& line) const {
  std::string_view raw(bytes_.data() + line.start, line.len);
  return utf16_ ? FromUtf16LE(raw) : FromCp949(raw);
}

std::string IniText::Encode(std::wstring_view text) const { return utf16_ ? ToUtf16LE(text) : ToCp949(text); }

// The length is given because the literal holds zero bytes, at the first of which the string would
// otherwise stop.
std::string IniText::LineEnd() const { return utf16_ ? std::string("\r\0\n\0", 4) : std::string("\r\n"); }

// May shorten both bytes_ and line, so callers must call it before they work out where to insert.
std::string IniText::EndFor(LineRef& line) {
  if (line.endLen != 0) return std::string();
  // A UTF-16 file cut after an odd byte: that byte is no character and would put
  // every later line out of step, so it goes before lines are added.
  if (utf16_ && line.len % 2 != 0 && line.next() == bytes_.size()) {
    bytes_.pop_back();
    --line.len;
  }
  return line.len == 0 ? std::string() : LineEnd();
}

// Works in two passes: to the first matching header, then through that section. The second pass
// goes on after the key is found, because the section's last line and end are needed too.
IniText::Found IniText::Locate(std::wstring_view section, std::wstring_view key) const {
  Found f;
  section = Trim(section);
  key = Trim(key);
  LineRef line;
  std::size_t pos = body_;
  // Find the first section of that name.
  while (NextLine(pos, line)) {
    pos = line.next();
    std::wstring text = Decode(line);
    std::wstring_view name;
    if (SectionName(Trim(text), name) && EqualsNoCaseAZ(name, section)) {
      f.section = true;
      f.sectionLine = line;
      f.lastInSection = line;
      break;
    }
  }
  if (!f.section) return f;
  f.sectionEnd = bytes_.size();
  while (NextLine(pos, line)) {
    pos = line.next();
    std::wstring text = Decode(line);
    std::wstring_view t = Trim(text);
    // Blank lines do not move lastInSection, so a new key goes above the blank lines that separate
    // two sections.
    if (t.empty()) continue;
    std::wstring_view name;
    if (SectionName(t, name)) {
      f.sectionEnd = line.start;
      break;
    }
    f.lastInSection = line;
    if (f.key) continue;
    std::size_t eq = t.find(L'=');
    // Splits at the first '=': "a = b=c" gives key "a" and value "b=c". A line without '=' is a
    // key with no value.
    std::wstring_view k = Trim(eq == std::wstring_view::npos ? t : t.substr(0, eq));
    if (EqualsNoCaseAZ(k, key)) {
      f.key = true;
      f.keyLine = line;
      f.keyName.assign(k);
      f.keyHasValue = eq != std::wstring_view::npos;
      if (f.keyHasValue) f.value.assign(Trim(t.substr(eq + 1)));
    }
  }
  return f;
}

bool IniText::Get(std::wstring_view section, std::wstring_view key, std::wstring& value) const {
  Found f = Locate(section, key);
  if (!f.key || !f.keyHasValue) return false;
  value = f.value;
  // Blanks were trimmed before the quotes come off, so those inside the quotes survive. A lone
  // quote character is kept.
  if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
    value = value.substr(1, value.size() - 2);
  return true;
}

bool IniText::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  // A line break would start a new line of the file: the value ends there.
  std::size_t brk = value.find_first_of(L"\r\n");
  if (brk != std::wstring_view::npos) value = value.substr(0, brk);
  value = Trim(value);
  Found f = Locate(section, key);
  if (f.key) {
    // Compared with quotes kept: writing a over "a" counts as a change.
    if (f.keyHasValue && f.value == value) return false;
    // Keeps the file's spelling of the key but drops blanks around it and the '='. The line end
    // lies outside the replaced range.
    std::wstring text = f.keyName + L"=" + std::wstring(value);
    bytes_.replace(f.keyLine.start, f.keyLine.len, Encode(text));
    return true;
  }
  std::wstring keyLine = std::wstring(Trim(key)) + L"=" + std::wstring(value);
  if (f.section) {
    LineRef last = f.lastInSection;
    std::string add = EndFor(last) + Encode(keyLine) + LineEnd();
    bytes_.insert(last.next(), add);
    return true;
  }
  std::string add;
  LineRef line, lastLine;
  bool any = false;
  // Walks to the last line, blank or not, as the new section goes after everything. With no lines
  // at all, the header directly follows any byte-order mark.
  for (std::size_t pos = body_; NextLine(pos, line); pos = line.next()) {
    lastLine = line;
    any = true;
  }
  if (any) add = EndFor(lastLine);
  add += Encode(L"[" + std::wstring(Trim(section)) + L"]") + LineEnd() + Encode(keyLine) + LineEnd();
  bytes_ += add;
  return true;
}

bool IniText::DeleteKey(std::wstring_view section, std::wstring_view key) {
  Found f = Locate(section, key);
  if (!f.key) return false;
  bytes_.erase(f.keyLine.start, f.keyLine.next() - f.keyLine.start);
  return true;
}

bool IniText::DeleteSection(std::wstring_view section) {
  // The empty key is a filler: only the section's fields of the result are used.
  Found f = Locate(section, L"");
  if (!f.section) return false;
  bytes_.erase(f.sectionLine.start, f.sectionEnd - f.sectionLine.start);
  return true;
}

}  // namespace plat
