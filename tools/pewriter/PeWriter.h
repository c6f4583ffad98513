// Writer of minimal PE files that carry a chosen version resource: the fixtures of
// every test that reads version information of program files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace pewriter {

struct PeStringTable {
  std::wstring block;  // 8 hex digits, such as "041204b0" or "040904E4"
  std::vector<std::pair<std::wstring, std::wstring>> values;
};

struct PeVersionSpec {
  bool pe32plus = true;        // PE32+ (x64) or PE32 (x86)
  bool withVersion = true;     // false: a resource section without RT_VERSION
  bool withFixed = true;       // VS_FIXEDFILEINFO in the root block
  std::uint16_t fileVersion[4] = {1, 0, 0, 0};
  std::uint16_t productVersion[4] = {1, 0, 0, 0};
  std::uint32_t fileFlags = 0;
  std::uint32_t fileOS = 0x00040004;  // VOS_NT_WINDOWS32
  std::uint32_t fileType = 1;         // VFT_APP
  // VarFileInfo\Translation entries as language << 16 | code page; none leaves the
  // VarFileInfo block out.
  std::vector<std::uint32_t> translations;
  std::vector<PeStringTable> tables;
  std::uint16_t resourceLanguage = 0x0412;
  bool withManifest = false;   // an RT_MANIFEST entry beside RT_VERSION, as linkers add
};

// A spec with one string block matching one translation, filled as most programs are.
PeVersionSpec MakeSpec(const std::wstring& companyName, const std::wstring& productName,
                       const std::wstring& productVersion, const std::wstring& originalFilename,
                       std::uint32_t translation = 0x041204B0);

// The bytes of the whole PE file.
std::vector<std::uint8_t> BuildPeWithVersion(const PeVersionSpec& spec);
// Only the VS_VERSIONINFO block, as it sits in the resource section.
std::vector<std::uint8_t> BuildVersionBlock(const PeVersionSpec& spec);
// Writes BuildPeWithVersion(spec) to a native path; false on a failed write.
bool WritePeFile(const std::string& path, const PeVersionSpec& spec);

}  // namespace pewriter
