// Version information of program files: a bounds-checked reader of the version
// resource of PE files (GetFileVersionInfo / VerQueryValue), and the version record of
// our own programs, which the same reader returns: an ELF program of ours carries it in
// its section ".kexver" (see kex_version_record in cmake/KexBuild.cmake), read from any
// path; a program may also set it at run time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plat {

struct OwnVersionRecord;
class File;

struct FixedFileInfo {
  std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
  std::uint32_t productVersionMS = 0, productVersionLS = 0;
  std::uint32_t fileFlags = 0, fileOS = 0, fileType = 0;
};

// A loaded version resource.
class VersionInfo {
 public:
  // Reads the version resource of the file (Windows-form or native path), or the
  // version record of one of our ELF programs. False when the file has neither, or it
  // is malformed. The running program's own file also gives the record set by
  // SetOwnVersionRecord.
  bool Load(const std::wstring& path);
  // The same from a file already open for reading (positioned reads only; the size is
  // the one its open found). path gives the file's path, asked for only to tell the
  // running program's own file by name when the file carries no version information.
  bool Load(const File& file, const std::function<std::wstring()>& path);
  bool LoadFromBytes(const std::uint8_t* data, std::size_t size);
  bool HasFixed() const { return hasFixed_; }
  const FixedFileInfo& Fixed() const { return fixed_; }
  // "\VarFileInfo\Translation" entries: language in the high 16 bits, code page low.
  const std::vector<std::uint32_t>& Translations() const { return translations_; }
  // VerQueryValue of "\StringFileInfo\<block>\<name>" where block is 8 hex digits
  // (case-insensitive). False when missing.
  bool QueryString(const std::wstring& block, const std::wstring& name, std::wstring& out) const;
  // Every string block name present, in file order.
  std::vector<std::wstring> Blocks() const;

 private:
  bool ParseBlock(const std::vector<std::uint8_t>& block);
  bool LoadOwnRecord(const File* file, const std::function<std::wstring()>& path);
  void FromRecord(const OwnVersionRecord& record);

  bool hasFixed_ = false;
  FixedFileInfo fixed_;
  std::vector<std::uint32_t> translations_;
  struct Block {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> values;
  };
  std::vector<Block> blocks_;
};

// Version record of a program of ours (product name, versions, OriginalFilename):
// carried in the program file, or set at run time (tests, programs built without it);
// VersionInfo::Load gives it as string block 041204b0.
struct OwnVersionRecord {
  std::wstring productName;
  std::wstring fileDescription;
  std::wstring companyName;
  std::wstring originalFilename;
  std::uint16_t version[4] = {0, 0, 0, 0};
};
void SetOwnVersionRecord(const OwnVersionRecord& record);

}  // namespace plat
