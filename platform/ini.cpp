/*
 * Reads and changes single values of INI files in the manner of the Windows profile functions.
 * Each call opens the file anew and parses its bytes with IniText, so nothing is cached between
 * calls. Lookups go through GetPrivateProfileStringW, which falls back to the caller's default;
 * changes go through WritePrivateProfileStringW, which edits the parsed text and replaces the
 * whole file. Both hold the one mutex for the entire call, which does not cover other processes.
 */
#include "platform/ini.h"

#include <mutex>

#include "platform/file.h"
#include "platform/ini_text.h"
#include "platform/text.h"

namespace plat {
namespace {

// One call at a time in the process, as the profile functions serialise theirs.
std::mutex g_iniMutex;

// Larger files are read only in part and never written back.
constexpr std::int64_t kMaxIniBytes = 64ll << 20;

// Missing is kept apart from Failed because a write may create a missing file but must stop when
// an existing one could not be read.
enum class ReadResult { Ok, Missing, Failed };

// Expects the caller to hold g_iniMutex. Sets complete to false when only the first 64 MiB were
// taken, and leaves the cause in SetLastError when it does not return Ok.
ReadResult ReadIni(const std::wstring& iniPath, std::string& bytes, bool& complete) {
  bytes.clear();
  complete = true;
  File f;
  if (!f.Open(iniPath, kFileRead | kShareDenyNone)) {
    std::uint32_t err = f.LastError();
    SetLastError(err);
    return (err == kErrorFileNotFound || err == kErrorPathNotFound) ? ReadResult::Missing : ReadResult::Failed;
  }
  std::int64_t len = f.Length();
  if (len < 0) len = 0;
  if (len > kMaxIniBytes) {
    len = kMaxIniBytes;
    complete = false;
  }
  bytes.resize(static_cast<std::size_t>(len));
  std::int64_t got = len > 0 ? f.Read(bytes.data(), bytes.size()) : 0;
  if (got < 0) {
    SetLastError(f.LastError());
    return ReadResult::Failed;
  }
  bytes.resize(static_cast<std::size_t>(got));
  return ReadResult::Ok;
}

// Leading blanks, a sign, then digits: decimal, or hexadecimal / octal / binary after
// 0x / 0o / 0b. Wraps around in 32 bits like the system's conversion.
std::int32_t ProfileInteger(std::wstring_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] <= L' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
  unsigned base = 10;
  if (i + 1 < s.size() && s[i] == L'0') {
    wchar_t p = FoldLowerAZ(s[i + 1]);
    if (p == L'x') base = 16;
    else if (p == L'o') base = 8;
    else if (p == L'b') base = 2;
    // A prefix with no digits after it gives 0, as in "0x".
    if (base != 10) i += 2;
  }
  std::uint32_t v = 0;
  for (; i < s.size(); ++i) {
    wchar_t c = FoldLowerAZ(s[i]);
    unsigned d;
    if (c >= L'0' && c <= L'9') d = static_cast<unsigned>(c - L'0');
    else if (c >= L'a' && c <= L'f') d = static_cast<unsigned>(c - L'a' + 10);
    else break;
    // Ends the number at a digit too large for the base: "12ab" gives 12, "0b102" gives 2.
    if (d >= base) break;
    v = v * base + d;
  }
  // Negating as unsigned avoids signed overflow: "-0x1F" gives -31, and "4294967295" comes out as
  // -1.
  return static_cast<std::int32_t>(negative ? 0u - v : v);
}

}  // namespace

std::uint32_t GetPrivateProfileStringW(const std::wstring& section, const std::wstring& key,
                                       const std::wstring& def, std::wstring& out, std::uint32_t bufferChars,
                                       const std::wstring& iniPath) {
  std::lock_guard<std::mutex> lock(g_iniMutex);
  std::wstring value;
  bool found = false;
  std::string bytes;
  bool complete = true;
  // A file that cannot be read counts like an absent key, so the caller gets the default.
  if (ReadIni(iniPath, bytes, complete) == ReadResult::Ok) found = IniText(std::move(bytes)).Get(section, key, value);
  if (!found) {
    // The default loses its trailing blanks.
    std::size_t end = def.size();
    while (end > 0 && def[end - 1] == L' ') --end;
    value = def.substr(0, end);
  }
  if (bufferChars == 0) {
    out.clear();
    return 0;
  }
  // One place is kept for the terminator a Windows buffer would hold: 20 leaves 19 for text.
  out = TruncateUtf16(value, bufferChars - 1);
  return static_cast<std::uint32_t>(Utf16Length(out));
}

std::wstring GetProfileText(const std::wstring& section, const std::wstring& key, const std::wstring& def,
                            const std::wstring& iniPath, std::uint32_t bufferChars) {
  std::wstring out;
  GetPrivateProfileStringW(section, key, def, out, bufferChars, iniPath);
  return out;
}

// Takes no lock itself, since the call below locks the non-recursive mutex. An empty value gives
// def just as an absent key does, but text without digits gives 0.
std::int32_t GetPrivateProfileIntW(const std::wstring& section, const std::wstring& key, std::int32_t def,
                                   const std::wstring& iniPath) {
  std::wstring text;
  // The system reads the value into a 20-character buffer before converting it.
  if (GetPrivateProfileStringW(section, key, L"", text, 20, iniPath) == 0) return def;
  return ProfileInteger(text);
}

// A null key deletes the section, a null value deletes the key. The lock spans reading and
// replacing, so two threads cannot lose each other's changes.
bool WritePrivateProfileStringW(const std::wstring& section, const std::wstring* key, const std::wstring* value,
                                const std::wstring& iniPath) {
  std::lock_guard<std::mutex> lock(g_iniMutex);
  std::string bytes;
  bool complete = true;
  ReadResult r = ReadIni(iniPath, bytes, complete);
  if (r == ReadResult::Failed) return false;
  // Writing back a partly read file would drop everything past the limit.
  if (!complete) {
    SetLastError(kErrorNotEnoughMemory);
    return false;
  }
  if (r == ReadResult::Missing && (key == nullptr || value == nullptr)) {
    SetLastError(0);
    return true;  // nothing to delete
  }
  IniText text(bytes);
  bool changed;
  if (key == nullptr) changed = text.DeleteSection(section);
  else if (value == nullptr) changed = text.DeleteKey(section, *key);
  else changed = text.Set(section, *key, *value);
  // An existing file is left untouched when its bytes would stay the same.
  if (r == ReadResult::Ok && (!changed || text.Bytes() == bytes)) {
    SetLastError(0);
    return true;
  }
  std::uint32_t err = ReplaceFileAtomically(iniPath, text.Bytes());
  SetLastError(err);
  return err == 0;
}

bool WriteProfileText(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                      const std::wstring& iniPath) {
  return WritePrivateProfileStringW(section, &key, &value, iniPath);
}

}  // namespace plat
