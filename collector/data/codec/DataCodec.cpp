#include "collector/data/codec/DataCodec.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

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
// Both walk the buffer from its two ends at once, eight bytes from each end per step;
// they differ only in which end's key index applies to the bytes that move.
std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store64(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// The key repeated so that the eight key bytes from any index can be read at once.
struct KeyRun {
  std::uint64_t At(std::size_t k) const { return Load64(bytes.data() + k); }  // key[k], key[k+1], ...
  // Key index k moved eight bytes on or back.
  std::size_t Ahead(std::size_t k) const { return k + step >= len ? k + step - len : k + step; }
  std::size_t Behind(std::size_t k) const { return k >= step ? k - step : k + len - step; }
  std::string key;
  std::size_t len = 0, step = 0;
  std::vector<std::uint8_t> bytes;
};

// The run of the key in use (made again when the key changes).
const KeyRun& CurrentKeyRun() {
  thread_local KeyRun run;
  const char* key = g_pszDataFileKey;
  if (run.bytes.empty() || run.key != key) {
    run.key = key;
    run.len = run.key.size();
    run.step = run.len ? 8 % run.len : 0;
    run.bytes.clear();
    for (std::size_t i = 0; i < run.len + 8; ++i)
      run.bytes.push_back(static_cast<std::uint8_t>(run.len ? run.key[i % run.len] : 0));
  }
  return run;
}

template <bool kEncipher>
void ReverseXorInPlace(std::uint8_t* data, std::size_t n) {
  const KeyRun& key = CurrentKeyRun();
  const std::size_t len = key.len;
  if (len == 0) {
    std::reverse(data, data + n);
    return;
  }
  const std::uint8_t* k = key.bytes.data();
  std::size_t i = 0, j = n;
  // Key index of position i, and of position j - 8 (the start of the back block).
  std::size_t ki = 0, kb = n >= 8 ? (n - 8) % len : 0;
  while (j - i >= 16) {
    const std::uint64_t front = Load64(data + i), back = Load64(data + j - 8);
    if constexpr (kEncipher) {
      // Out position p takes in position n-1-p, XORed with the key at n-1-p.
      Store64(data + i, __builtin_bswap64(back ^ key.At(kb)));
      Store64(data + j - 8, __builtin_bswap64(front ^ key.At(ki)));
    } else {
      // Out position p takes in position n-1-p, XORed with the key at p.
      Store64(data + i, __builtin_bswap64(back) ^ key.At(ki));
      Store64(data + j - 8, __builtin_bswap64(front) ^ key.At(kb));
    }
    i += 8;
    j -= 8;
    ki = key.Ahead(ki);
    kb = key.Behind(kb);
  }
  // The middle, under 16 bytes, a byte from each end per step.
  std::size_t kj = j == 0 ? 0 : (j - 1) % len;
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
  const KeyRun& run = CurrentKeyRun();
  const std::uint8_t* k = run.bytes.data();
  const std::size_t len = run.len;
  if (len == 0) {
    std::reverse_copy(plain, plain + n, dst);
    return;
  }
  // The last byte of the piece comes first, XORed with the key at its place in the text;
  // eight bytes a step while they last.
  std::size_t j = 0;
  if (n >= 8) {
    std::size_t kb = (offset + n - 8) % len;  // key index of the start of the next block from the end
    for (; j + 8 <= n; j += 8) {
      Store64(dst + j, __builtin_bswap64(Load64(plain + n - 8 - j) ^ run.At(kb)));
      kb = run.Behind(kb);
    }
  }
  std::size_t ki = (offset + n - 1 - j) % len;
  for (; j < n; ++j) {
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
