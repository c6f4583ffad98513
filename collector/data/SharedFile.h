// A data file held open with the open and share modes of the Windows file API
// (plat::File enforces them), whose whole contents can be replaced atomically while
// it stays held (plat::AtomicFileWriter underneath).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "collector/data/codec/DataCodec.h"
#include "platform/file.h"

namespace datafile {

class SharedFile {
 public:
  SharedFile() = default;
  ~SharedFile();
  SharedFile(const SharedFile&) = delete;
  SharedFile& operator=(const SharedFile&) = delete;

  // flags: plat::FileFlags (access, create, share bits). kFileTruncate truncates only
  // after the share check has granted the open.
  bool Open(const std::wstring& path, unsigned flags);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }
  plat::File& File() { return file_; }
  const std::wstring& Path() const { return path_; }
  // Whether path names the file held now (a save onto it must rewrite it in place: a
  // new file there would meet this object's own share modes).
  bool Holds(const std::wstring& path) const { return file_.IsFileAt(path); }
  std::uint32_t LastError() const { return lastError_; }

  // Makes bytes the whole contents of the held file: they are written to a new file
  // in the same folder, flushed and renamed over the path, and this object then holds
  // the new file with the same modes. On failure the previous contents stay in place
  // and are still held; LastError tells why.
  bool ReplaceContents(const ByteArray& bytes);

 private:
  plat::File file_;
  std::wstring path_;
  unsigned flags_ = 0;
  std::uint32_t lastError_ = 0;
};

enum class WriteStage { Done, Open, Write };

struct WriteResult {
  WriteStage stage = WriteStage::Done;
  std::uint32_t error = 0;  // Windows error code
  bool ok() const { return stage == WriteStage::Done; }
};

// Writes bytes as the new contents of path, as a create-or-truncate open with flags
// (access and share bits) followed by one write would, but without truncating first:
// the open is checked against the share modes of other opens (stage Open on refusal,
// or when the file cannot be created there), then the bytes go to a temporary file in
// the same folder, which is flushed and renamed over path (stage Write on failure).
// After any failure a previous file at path is unchanged. Nothing is written through a
// symbolic link or over anything but a regular file (stage Open, 5), here and in
// SharedFile::ReplaceContents.
WriteResult ReplaceFile(const std::wstring& path, unsigned flags, const ByteArray& bytes);
// The same with the new contents handed over in pieces: produce calls write for each
// piece in order and returns false when it stopped early (a refused piece or a fault
// of its own); the previous file then stays.
WriteResult ReplaceFileInPieces(const std::wstring& path, unsigned flags,
                                const std::function<bool(const std::function<bool(const std::uint8_t*, std::size_t)>&)>& produce);

}  // namespace datafile
