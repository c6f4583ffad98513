#include "collector/data/codec/DataCodec.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "collector/data/codec/HistoryLog.h"
#include "platform/file.h"
#include "platform/text.h"

namespace {
std::string& KeyStorage() {
  static std::string key = kDefaultDataFileKey;
  return key;
}
}  // namespace

const char* g_pszDataFileKey = kDefaultDataFileKey;

void SetDataFileKey(const std::string& key) {
  if (key.empty()) {
    g_pszDataFileKey = kDefaultDataFileKey;
    return;
  }
  KeyStorage() = key;
  g_pszDataFileKey = KeyStorage().c_str();
}


bool EncipherBytes(ByteArray& bytes) {
  EncipherBuffer(bytes.data(), bytes.size());
  return true;
}

namespace {

// Reverse and XOR in one pass. Enciphering XORs byte i with key[i % len] and then
// reverses; deciphering reverses and then XORs byte i of the result with key[i % len].
// Both walk the buffer from its two ends at once; they differ only in which end's key
// index applies to the byte that moves.
template <bool kEncipher>
void ReverseXorInPlace(std::uint8_t* data, std::size_t n) {
  const char* key = g_pszDataFileKey;
  const std::size_t len = std::strlen(key);
  if (len == 0) {
    std::reverse(data, data + n);
    return;
  }
  const auto* k = reinterpret_cast<const std::uint8_t*>(key);
  std::size_t i = 0, j = n;
  std::size_t ki = 0, kj = n == 0 ? 0 : (n - 1) % len;
  while (j > i + 1) {
    --j;
    std::uint8_t a = data[i], b = data[j];
    data[i] = static_cast<std::uint8_t>(b ^ k[kEncipher ? kj : ki]);
    data[j] = static_cast<std::uint8_t>(a ^ k[kEncipher ? ki : kj]);
    ++i;
    if (++ki == len) ki = 0;
    kj = kj == 0 ? len - 1 : kj - 1;
  }
  if (j == i + 1) data[i] = static_cast<std::uint8_t>(data[i] ^ k[ki]);  // middle byte of an odd length
}

}  // namespace

void EncipherBuffer(std::uint8_t* data, std::size_t n) { ReverseXorInPlace<true>(data, n); }

void DecipherBuffer(std::uint8_t* data, std::size_t n) { ReverseXorInPlace<false>(data, n); }

void AppendEncipheredPiece(ByteArray& out, const std::uint8_t* plain, std::size_t n, std::size_t offset) {
  const std::size_t at = out.size();
  out.resize(at + n);
  std::uint8_t* dst = out.data() + at;
  const auto* k = reinterpret_cast<const std::uint8_t*>(g_pszDataFileKey);
  const std::size_t len = std::strlen(g_pszDataFileKey);
  if (len == 0) {
    std::reverse_copy(plain, plain + n, dst);
    return;
  }
  // The last byte of the piece comes first, XORed with the key at its place in the text.
  std::size_t ki = n == 0 ? 0 : (offset + n - 1) % len;
  for (std::size_t j = 0; j < n; ++j) {
    dst[j] = static_cast<std::uint8_t>(plain[n - 1 - j] ^ k[ki]);
    ki = ki == 0 ? len - 1 : ki - 1;
  }
}

void DecipherBytes(ByteArray& bytes) { DecipherBuffer(bytes.data(), bytes.size()); }

bool AppendCp949(ByteArray& bytes, const std::wstring& text) {
  plat::AppendCp949Bytes(bytes, text);
  return true;
}

std::wstring MakeSectionStart(const std::wstring& tag) { return tag + L"_START"; }
std::wstring MakeSectionEnd(const std::wstring& tag) { return tag + L"_END"; }

std::wstring DashIfEmpty(const std::wstring& text) { return text.empty() ? std::wstring(L"-") : text; }

void SplitString(const std::wstring& text, const std::wstring& delimiter, StringArray& out) {
  out.clear();
  if (text.empty()) return;
  if (delimiter.empty()) {
    out.push_back(text);
    return;
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t pos = delimiter.size() == 1 ? text.find(delimiter[0], start) : text.find(delimiter, start);
    if (pos == std::wstring::npos) {
      if (start < text.size()) out.emplace_back(text, start);
      break;
    }
    if (pos == start) out.emplace_back(L"-");
    else out.emplace_back(text, start, pos - start);
    start = pos + delimiter.size();
  }
}

namespace {
// CP949 bytes up to the first zero byte, decoded and split at CR LF: the same lines
// SplitString gives on the decoded text. CR and LF are never trail bytes of a CP949
// pair, so the split can be made on the bytes, one line decoded at a time.
void DecodeToLines(const std::uint8_t* data, std::size_t n, StringArray& lines) {
  const void* zero = std::memchr(data, 0, n);
  std::size_t len = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : n;
  const char* text = reinterpret_cast<const char*>(data);
  lines.clear();
  std::size_t start = 0;
  while (start < len) {
    const char* cr = static_cast<const char*>(std::memchr(text + start, '\r', len - start));
    while (cr && !(cr + 1 < text + len && cr[1] == '\n'))
      cr = static_cast<const char*>(std::memchr(cr + 1, '\r', static_cast<std::size_t>(text + len - cr - 1)));
    if (!cr) {
      lines.push_back(plat::FromCp949(std::string_view(text + start, len - start)));
      break;
    }
    std::size_t end = static_cast<std::size_t>(cr - text);
    if (end == start) lines.emplace_back(L"-");
    else lines.push_back(plat::FromCp949(std::string_view(text + start, end - start)));
    start = end + 2;
  }
}
}  // namespace

bool DecipherOpenFileToLines(StringArray& lines, plat::File& file) {
  std::int64_t length = file.Length();
  if (length <= 0) return false;
  ByteArray buf(static_cast<std::size_t>(length) + 1, 0);
  std::int64_t got = file.Read(buf.data(), static_cast<std::size_t>(length));
  if (got > 0) DecipherBuffer(buf.data(), static_cast<std::size_t>(length));
  DecodeToLines(buf.data(), static_cast<std::size_t>(length), lines);
  return true;
}

bool DecipherBytesToLines(StringArray& lines, const ByteArray& bytes) {
  if (bytes.empty()) {
    LogEvent(L"Decrypt error", L"size is zero", L"");
    return false;
  }
  ByteArray copy(bytes.size() + 1, 0);
  std::copy(bytes.begin(), bytes.end(), copy.begin());
  DecipherBuffer(copy.data(), bytes.size());
  if (copy[0] == 0) {
    LogError(0, L"Decrypt error", L"MultiByteToWideChar(1)", L"");
    return false;
  }
  const void* zero = std::memchr(copy.data(), 0, bytes.size());
  std::size_t len = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - copy.data()) : bytes.size();
  // Like MultiByteToWideChar without MB_ERR_INVALID_CHARS, invalid bytes become '?'.
  std::wstring text = plat::FromCp949(std::string_view(reinterpret_cast<const char*>(copy.data()), len));
  if (text.empty()) {
    LogError(1113 /* ERROR_NO_UNICODE_TRANSLATION */, L"Decrypt error", L"MultiByteToWideChar(2)", L"");
    return false;
  }
  SplitString(text, L"\r\n", lines);
  return true;
}

void AppendSectionText(ByteArray& out, const std::wstring& tag, const StringArray& rowLines) {
  std::wstring text;
  std::size_t total = tag.size() * 2 + 16;
  for (const auto& r : rowLines) total += r.size() + 2;
  text.reserve(total);
  text += MakeSectionStart(tag);
  text += L"\r\n";
  for (const auto& r : rowLines) {
    text += r;
    text += L"\r\n";
  }
  text += MakeSectionEnd(tag);
  text += L"\r\n";
  AppendCp949(out, text);
}
