/*
 * Turns integers and wide strings into archive bytes and back. The writer appends to one growing
 * buffer. The reader's typed reads go through Take, the one place that advances the position, and
 * a failed read makes the later ones fail too, so a caller may chain reads and test Failed once.
 */
#include "platform/archive.h"

#include "platform/text.h"

namespace plat {

void ArchiveWriter::PutUInt16(std::uint16_t v) {
  PutByte(static_cast<std::uint8_t>(v & 0xFF));
  PutByte(static_cast<std::uint8_t>(v >> 8));
}

void ArchiveWriter::WriteUInt32(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) PutByte(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ArchiveWriter::WriteString(std::wstring_view text) {
  const std::string units = ToUtf16LE(text);
  const std::size_t n = units.size() / 2;
  PutByte(0xFF);
  PutUInt16(0xFFFE);
  // A length of 300 is written as FF 2C 01; only lengths from 0xFFFE up need the four-byte form.
  if (n < 0xFF) {
    PutByte(static_cast<std::uint8_t>(n));
  } else {
    PutByte(0xFF);
    if (n < 0xFFFE) {
      PutUInt16(static_cast<std::uint16_t>(n));
    } else {
      PutUInt16(0xFFFF);
      WriteUInt32(static_cast<std::uint32_t>(n));
    }
  }
  m_bytes += units;
}

bool ArchiveReader::Take(std::size_t n, std::string_view& out) {
  // The position never passes the end, so this subtraction cannot wrap, while adding n to the
  // position could.
  if (m_failed || n > m_bytes.size() - m_pos) {
    m_failed = true;
    return false;
  }
  out = m_bytes.substr(m_pos, n);
  m_pos += n;
  return true;
}

bool ArchiveReader::TakeUInt(std::size_t n, std::uint32_t& value) {
  std::string_view b;
  if (!Take(n, b)) return false;
  value = 0;
  // The cast to an unsigned byte prevents sign extension from setting the higher bits.
  for (std::size_t i = 0; i < n; ++i) value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[i])) << (8 * i);
  return true;
}

bool ArchiveReader::ReadUInt32(std::uint32_t& value) { return TakeUInt(4, value); }

bool ArchiveReader::ReadString(std::wstring& text) {
  std::uint32_t mark = 0, len = 0;
  // Only the Unicode form is written by the programs; a narrow string (no mark) is
  // not a payload of theirs.
  if (!TakeUInt(1, mark) || mark != 0xFF || !TakeUInt(2, mark) || mark != 0xFFFE || !TakeUInt(1, len)) {
    m_failed = true;
    return false;
  }
  if (len == 0xFF) {
    if (!TakeUInt(2, len)) return false;
    if (len == 0xFFFF && !TakeUInt(4, len)) return false;
  }
  std::string_view units;
  if (len > (m_bytes.size() - m_pos) / 2 || !Take(std::size_t{len} * 2, units)) {
    m_failed = true;
    return false;
  }
  text = FromUtf16LE(units);
  return true;
}

}  // namespace plat
