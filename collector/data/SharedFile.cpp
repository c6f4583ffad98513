#include "collector/data/SharedFile.h"

#include <utility>

#include "platform/filesafe.h"

namespace datafile {
namespace {

constexpr unsigned kCreateBits = plat::kFileCreate | plat::kFileTruncate | plat::kFileMustNotExist;
constexpr auto kRegularFileOnly = plat::AtomicFileWriter::AtPath::kRegularFileOnly;

}  // namespace

SharedFile::~SharedFile() { Close(); }

bool SharedFile::Open(const std::wstring& path, unsigned flags) {
  Close();
  if (!file_.Open(path, flags)) {
    lastError_ = file_.LastError();
    return false;
  }
  path_ = path;
  flags_ = flags;
  lastError_ = 0;
  return true;
}

void SharedFile::Close() { file_.Close(); }

bool SharedFile::ReplaceContents(const ByteArray& bytes) {
  if (!file_.IsOpen()) {
    lastError_ = plat::kErrorInvalidHandle;
    return false;
  }
  const unsigned reopen = flags_ & ~kCreateBits;
  // The writer refuses a target that some open denies writers, this one included: let
  // go of the file while the writer checks, and hold it again before anything is written.
  file_.Close();
  plat::AtomicFileWriter writer;
  std::uint32_t err = writer.Open(path_, kRegularFileOnly);
  plat::File held;
  bool reheld = held.Open(path_, reopen);
  if (reheld) file_ = std::move(held);
  if (err == 0) {
    writer.Write(bytes.data(), bytes.size());
    err = writer.Commit();
  }
  if (err != 0) {
    lastError_ = err;
    return false;
  }
  // Hold the new file with the same modes. When it cannot be opened again the contents
  // are in place all the same; a later replacement goes by the path.
  plat::File fresh;
  if (fresh.Open(path_, reopen)) file_ = std::move(fresh);
  lastError_ = 0;
  return true;
}

WriteResult ReplaceFile(const std::wstring& path, unsigned flags, const ByteArray& bytes) {
  return ReplaceFileInPieces(path, flags, [&bytes](const std::function<bool(const std::uint8_t*, std::size_t)>& write) {
    write(bytes.data(), bytes.size());
    return true;
  });
}

WriteResult ReplaceFileInPieces(const std::wstring& path, unsigned flags,
                                const std::function<bool(const std::function<bool(const std::uint8_t*, std::size_t)>&)>& produce) {
  // A data file is never written through a symbolic link (another login may have put
  // one where a file of a shared folder was), nor over a folder, a pipe or a device.
  if (plat::IsNonRegularEntry(path)) return {WriteStage::Open, plat::kErrorAccessDenied};
  {
    // Open the existing file as the create-or-truncate open would, so that a file held
    // with conflicting modes refuses the save before anything is written.
    plat::File probe;
    if (!probe.Open(path, flags & ~kCreateBits) && probe.LastError() != plat::kErrorFileNotFound)
      return {WriteStage::Open, probe.LastError()};
  }
  plat::AtomicFileWriter writer;
  if (std::uint32_t err = writer.Open(path, kRegularFileOnly)) return {WriteStage::Open, err};
  bool refused = false;
  const bool whole = produce([&writer, &refused](const std::uint8_t* data, std::size_t n) {
    refused = refused || !writer.Write(data, n);
    return !refused;
  });
  if (!whole && !refused) {
    // Stopped by a fault of the producer's, not of the writer: nothing is replaced.
    writer.Discard();
    return {WriteStage::Write, plat::kErrorWriteFault};
  }
  if (std::uint32_t err = writer.Commit()) return {WriteStage::Write, err};
  return {};
}

}  // namespace datafile
