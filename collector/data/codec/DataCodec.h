// The data-file container: sectioned tab-separated text in code page 949, scrambled
// as a whole (XOR with a 16-character key, then byte order reversed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {
class File;
}

using ByteArray = std::vector<std::uint8_t>;
using StringArray = std::vector<std::wstring>;

// The built-in data-file key.
inline constexpr const char kDefaultDataFileKey[] = "Bramblewo3_Tkvy!";

// Key in force for every load and save of a data file (NUL-terminated, narrow).
// Always the configured key; see SetDataFileKey.
extern const char* g_pszDataFileKey;

// Sets the key from the setting DataFileKey of section Setting; an empty text means
// the built-in key. Not for use while another thread enciphers.
void SetDataFileKey(const std::string& key);
// Reads key DataFileKey of section Setting from the INI file (its CP949 bytes are the
// key) and sets it; absent or empty means the built-in key.
void LoadDataFileKeySetting(const std::wstring& iniPath);

// XOR with the key, then reverse the byte order. Always true.
bool EncipherBytes(ByteArray& bytes);
// The inverse: reverse, then XOR.
void DecipherBytes(ByteArray& bytes);
// The same two steps on raw buffers.
void EncipherBuffer(std::uint8_t* data, std::size_t n);
void DecipherBuffer(std::uint8_t* data, std::size_t n);
// One piece of a text enciphered without holding the whole text: plain holds the n
// bytes at offset of the text; appended to out are the enciphered bytes they become,
// in file order. Pieces taken from the end of the text to its start give the
// enciphered text in order.
void AppendEncipheredPiece(ByteArray& out, const std::uint8_t* plain, std::size_t n, std::size_t offset);

// Appends the CP949 form of text ('?' for characters without one). Always true.
bool AppendCp949(ByteArray& bytes, const std::wstring& text);

std::wstring MakeSectionStart(const std::wstring& tag);
std::wstring MakeSectionEnd(const std::wstring& tag);

// Pieces between occurrences of delimiter, each through DashIfEmpty; the piece after
// the last delimiter is added only when not empty. Empties out first.
void SplitString(const std::wstring& text, const std::wstring& delimiter, StringArray& out);
std::wstring DashIfEmpty(const std::wstring& text);

// Reads the whole open file, deciphers it, decodes CP949 up to the first zero byte
// and splits at CR LF. False (lines untouched) for an empty file.
bool DecipherOpenFileToLines(StringArray& lines, plat::File& file);
// The same for bytes in memory; logs failures to the history log.
bool DecipherBytesToLines(StringArray& lines, const ByteArray& bytes);

// Serialises sections: start marker, rows, end marker, each line ending CR LF, and
// appends the CP949 bytes of the whole to out.
void AppendSectionText(ByteArray& out, const std::wstring& tag, const StringArray& rowLines);
