// The byte layout of the class library's serialisation archive, as far as the
// programs' drag-and-drop payloads use it: 32-bit little-endian values and Unicode
// strings (byte 0xFF, the Unicode mark 0xFFFE, a variable-width length in UTF-16 code
// units, then the UTF-16LE units without terminator). Payloads come from other windows
// and may be short or corrupt: the reader never reads past the bytes it was given and
// reports a failure instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

class ArchiveWriter {
 public:
  void WriteUInt32(std::uint32_t value);
  void WriteString(std::wstring_view text);
  const std::string& Bytes() const { return m_bytes; }
  std::string Take() { return std::move(m_bytes); }

 private:
  void PutByte(std::uint8_t b) { m_bytes.push_back(static_cast<char>(b)); }
  void PutUInt16(std::uint16_t v);
  std::string m_bytes;
};

class ArchiveReader {
 public:
  explicit ArchiveReader(std::string_view bytes) : m_bytes(bytes) {}
  // False (and the reader stays failed) when the bytes end early or the element does
  // not have the expected form.
  bool ReadUInt32(std::uint32_t& value);
  bool ReadString(std::wstring& text);
  bool Failed() const { return m_failed; }
  std::size_t Remaining() const { return m_bytes.size() - m_pos; }

 private:
  bool Take(std::size_t n, std::string_view& out);
  bool TakeUInt(std::size_t n, std::uint32_t& value);
  std::string_view m_bytes;
  std::size_t m_pos = 0;
  bool m_failed = false;
};

}  // namespace plat
