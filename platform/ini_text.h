// The bytes of an INI file with the lookups and edits of the profile-string functions.
// Every operation scans the lines as found; an edit splices only the bytes of the
// lines it touches, so every other byte (comments, blank lines, odd spacing, line
// ends) stays as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

class IniText {
 public:
  // Bytes of the file: UTF-16LE when they begin with FF FE, else code page 949.
  explicit IniText(std::string bytes = std::string());

  // Value of key in the first section called section. Names compare ignoring A-Z case
  // with surrounding blanks dropped; the value loses its surrounding blanks and a pair
  // of matching quotes (" or '). False when the section, the key or the key's '=' is
  // missing.
  bool Get(std::wstring_view section, std::wstring_view key, std::wstring& value) const;
  // Sets key=value in the first section called section, adding the key after the
  // section's last line or the section at the end of the file. Blanks around value
  // are dropped and the value ends at a line break. False when nothing changed.
  bool Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  // Removes the key's line; false when there was none.
  bool DeleteKey(std::wstring_view section, std::wstring_view key);
  // Removes the section's header and every line up to the next section.
  bool DeleteSection(std::wstring_view section);

  const std::string& Bytes() const { return bytes_; }
  bool IsUtf16() const { return utf16_; }

 private:
  struct LineRef {
    std::size_t start = 0;  // first byte of the line
    std::size_t len = 0;    // bytes before the line end
    std::size_t endLen = 0; // bytes of the line end (0 for a last line without one)
    std::size_t next() const { return start + len + endLen; }
  };
  struct Found {
    bool section = false;
    LineRef sectionLine;
    LineRef lastInSection;  // last non-blank line of the section (the header when none)
    std::size_t sectionEnd = 0;  // first byte after the section
    bool key = false;
    bool keyHasValue = false;
    LineRef keyLine;
    std::wstring keyName;   // as written in the file
    std::wstring value;     // trimmed, quotes kept
  };

  bool NextLine(std::size_t pos, LineRef& line) const;
  std::wstring Decode(const LineRef& line) const;
  std::string Encode(std::wstring_view text) const;
  std::string LineEnd() const;
  Found Locate(std::wstring_view section, std::wstring_view key) const;
  // Bytes that end the line, when it has no line end yet, before more lines follow.
  std::string EndFor(LineRef& line);

  std::string bytes_;
  bool utf16_ = false;
  std::size_t body_ = 0;  // bytes of the byte-order mark
};

}  // namespace plat
