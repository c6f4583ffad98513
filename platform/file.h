// Files with the open and share modes of the Windows file API, attributes, moves
// without replace, file times, atomic replacement and folder listings.
//
// Share modes: every open is entered in an in-process table keyed by the file's
// identity (device, inode) and announced to other processes by advisory OFD locks on
// bytes far beyond any file's end, so that deny-write and exclusive opens refuse
// conflicting opens of this and of other processes of ours with
// kErrorSharingViolation. Other programs are not bound by them.
//
// Attributes: read-only, hidden, system (and the other settable bits) live in the
// extended attribute user.kex.attrib (a hex text); where a file system has no user
// attributes they are kept for the life of the process only. Read-only is honoured
// by this layer: opens for writing, deletes and replaces refuse such a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Open flags. Exactly one of the access bits; share bits default to deny-none.
enum FileFlags : unsigned {
  kFileRead = 1u << 0,
  kFileWrite = 1u << 1,
  kFileReadWrite = kFileRead | kFileWrite,
  kFileCreate = 1u << 2,        // create when missing (OPEN_ALWAYS)
  kFileTruncate = 1u << 3,      // with kFileCreate: CREATE_ALWAYS
  kFileMustNotExist = 1u << 4,  // CREATE_NEW
  // With kFileRead and deny-none: a brief read (a scan reading a header). It is
  // refused like any read by the deny-read opens of this process, but takes no share
  // entry and no lock, and reads nothing of the file at the open: it costs the open
  // alone. Other opens, deletes and moves do not see it, nor does it look for the
  // locks of our other processes. A folder is not refused by the open (reading it
  // fails); the opened facts below are read when first asked for.
  kFileBriefRead = 1u << 5,
  // The path itself must be (or is created as) a regular file: a symbolic link there is
  // not followed, and it, a pipe or a device is refused with 5. For folders that other
  // logins may write into.
  kFileRegularOnly = 1u << 6,
  kShareDenyNone = 0,
  kShareDenyWrite = 1u << 8,    // others may read but not write
  kShareDenyRead = 1u << 9,
  kShareExclusive = kShareDenyWrite | kShareDenyRead,
};

// Windows error codes that file operations report through LastError().
enum WinError : std::uint32_t {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8,
  kErrorNotSameDevice = 17,
  kErrorWriteFault = 29,
  kErrorReadFault = 30,
  kErrorSharingViolation = 32,
  kErrorHandleDiskFull = 39,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorDiskFull = 112,
  kErrorDirNotEmpty = 145,
  kErrorAlreadyExists = 183,
  kErrorMoreData = 234,
  kErrorNoMoreItems = 259,
  kErrorNoUnicodeTranslation = 1113,
  kErrorInvalidWindowHandle = 1400,
  kErrorNotEnoughQuota = 1816,
};

// Maps an errno value to the Windows error code a program on Windows would see.
std::uint32_t WinErrorFromErrno(int err);

// The text that the system gives for a Windows error code (FormatMessage, English,
// without a line end).
std::wstring SystemMessageText(std::uint32_t code);
// The same in the words a user of the programs is shown (Korean, as the system of a
// Korean desktop gives them); "파일 오류(<code>)" for a code without a text of its own.
std::wstring SystemMessageTextKo(std::uint32_t code);

// Thread-local last error of the free functions below (GetLastError / SetLastError).
std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

// File attribute bits (FILE_ATTRIBUTE_*).
enum FileAttribute : std::uint32_t {
  FILE_ATTRIBUTE_READONLY = 0x1,
  FILE_ATTRIBUTE_HIDDEN = 0x2,
  FILE_ATTRIBUTE_SYSTEM = 0x4,
  FILE_ATTRIBUTE_DIRECTORY = 0x10,
  FILE_ATTRIBUTE_ARCHIVE = 0x20,
  FILE_ATTRIBUTE_NORMAL = 0x80,
  FILE_ATTRIBUTE_TEMPORARY = 0x100,
  FILE_ATTRIBUTE_REPARSE_POINT = 0x400,
  FILE_ATTRIBUTE_COMPRESSED = 0x800,
  FILE_ATTRIBUTE_OFFLINE = 0x1000,
  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED = 0x2000,
};
inline constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// File times as FILETIME values: 100-ns intervals since 1601-01-01 UTC.
struct FileTimes {
  std::uint64_t creation = 0;    // birth time where the file system keeps one, else last write
  std::uint64_t lastAccess = 0;
  std::uint64_t lastWrite = 0;
};
std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::uint32_t nanoseconds = 0);
// Seconds since 1970 (time_t) of a FILETIME value.
std::int64_t FileTimeToUnix(std::uint64_t fileTime);

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // path: a Windows-form path (mapped through the drive table, case-insensitive
  // fallback) or a native one. Fails with kErrorSharingViolation when the access or
  // share mode conflicts with another open of the same file, kErrorAccessDenied when
  // writing a read-only file or opening a folder. kFileTruncate truncates only once
  // the open has been allowed.
  bool Open(const std::wstring& path, unsigned flags);
  // Opens the native path `relative` below the open folder dirFd, without drive
  // mapping or case-insensitive fallback, and never creating. No component before the
  // last may be a symbolic link or another file system's mount point (kErrorPathNotFound
  // then); the last may be a link, which is followed as Open follows it.
  bool OpenBelow(int dirFd, const std::string& relative, unsigned flags);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  std::int64_t Length() const;  // -1 on failure
  bool Seek(std::int64_t pos);
  bool SeekToEnd();
  // Bytes read (0 at the end), -1 on failure.
  std::int64_t Read(void* buf, std::size_t n);
  // Writes all n bytes; false on failure (LastError tells why).
  bool Write(const void* buf, std::size_t n);
  bool Flush();
  bool SetLength(std::int64_t len);
  bool GetTimes(FileTimes& out) const;
  // Whether path names the very file this object has open (the same file on disk, not
  // only the same name); false while closed or when path names nothing.
  bool IsFileAt(const std::wstring& path) const;
  std::uint32_t LastError() const { return lastError_; }
  int fd() const { return fd_; }
  // What the open itself read of the file: its size, identity and times at that moment
  // (before anything was read from it), without another call. A brief read reads them
  // with one call when one of them is first asked for: ask before reading the file
  // when its last-access time matters.
  std::uint64_t OpenedSize() const { return Facts().size; }
  std::uint64_t OpenedDevice() const { return Facts().dev; }
  std::uint64_t OpenedInode() const { return Facts().ino; }
  const FileTimes& OpenedTimes() const { return Facts().times; }
  // True when the last component of the path opened was a symbolic link.
  bool OpenedThroughLink() const { return throughLink_; }

 private:
  struct OpenedFacts {
    std::uint64_t size = 0, dev = 0, ino = 0;
    std::uint32_t mode = 0;
    FileTimes times;
  };
  bool Admit(int fd, const std::string& native, unsigned flags);
  void Release();
  // Reads the facts of fd with one statx; false when it cannot.
  static bool ReadFacts(int fd, OpenedFacts& out);
  const OpenedFacts& Facts() const;

  int fd_ = -1;
  int lockFd_ = -1;  // a second descriptor for the share locks when fd_ is write-only
  std::uint32_t lastError_ = 0;
  unsigned flags_ = 0;
  std::uint64_t shareKey_[2] = {0, 0};
  mutable OpenedFacts facts_;
  mutable bool factsKnown_ = false;
  bool throughLink_ = false;
};

// GetFileAttributesW: the attribute bits, with DIRECTORY for folders, REPARSE_POINT
// for symbolic links and NORMAL when no other bit is set; INVALID_FILE_ATTRIBUTES
// (and GetLastError 2 or 3) when the path does not exist.
std::uint32_t GetFileAttributesW(const std::wstring& path);
// SetFileAttributesW: stores the settable bits (read-only, hidden, system, archive,
// temporary, offline, not-indexed); NORMAL alone clears them.
bool SetFileAttributesW(const std::wstring& path, std::uint32_t attributes);
// DeleteFileW: a file, not a folder. Fails with 5 for a read-only file or a folder and
// with 32 while the file is open (here or, through the advisory locks, in another of
// our processes).
bool DeleteFileW(const std::wstring& path);
// MoveFileW: renames a file or folder, never replacing: kErrorAlreadyExists when the
// target exists, 32 while the source file is open. A file moves across file systems
// by copying; a folder cannot (kErrorNotSameDevice).
bool MoveFileW(const std::wstring& from, const std::wstring& to);
// MoveFileExW flags.
enum MoveFileFlags : unsigned {
  MOVEFILE_REPLACE_EXISTING = 0x1,
  MOVEFILE_COPY_ALLOWED = 0x2,
};
// MoveFileExW: without MOVEFILE_REPLACE_EXISTING the same as MoveFileW. With it, an
// existing target file is replaced in one step (a rename over it); refused with 5 when
// the target is a folder, read-only or open (here or in another of our processes), and
// with 32 while the source file is open. Across file systems a file moves by copying
// only with MOVEFILE_COPY_ALLOWED, else the move fails with kErrorNotSameDevice.
bool MoveFileExW(const std::wstring& from, const std::wstring& to, unsigned flags);
// True when the path names an existing file (anything but a folder) / folder.
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
bool GetFileTimes(const std::wstring& path, FileTimes& out);

// Writes a file as a whole so that readers see either the old or the new content,
// never a part: a temporary file in the same folder is written, flushed to disk and
// renamed over the target. The target keeps its attributes and permission bits. On
// any failure the temporary file is removed and the target is left as it was.
// Fails with 5 when the target is read-only, 32 when it is open with deny-write. The
// target's letter case is found as on Windows, at Open and again at Commit: a file of
// the name in another case that appeared meanwhile is the one replaced.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();  // discards unless committed
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // What Open does when the path names something other than a regular file.
  enum class AtPath {
    kFollowLink,      // a symbolic link: the file it names is replaced, the link stays
    kRegularFileOnly  // a link, a folder, a pipe or a device: refused with 5 (one put
                      // there after Open is replaced by the rename, never written through)
  };
  // Windows error code (0 on success).
  std::uint32_t Open(const std::wstring& path, AtPath at = AtPath::kFollowLink);
  // False once any write failed; the error is kept for Commit.
  bool Write(const void* data, std::size_t n);
  // Flushes and renames; the Windows error code (0 on success). The writer is closed
  // afterwards either way.
  std::uint32_t Commit();
  void Discard();

 private:
  int fd_ = -1;
  std::uint32_t error_ = 0;
  std::string target_;
  std::string temp_;
  bool followLink_ = true;
};

// One-shot form of AtomicFileWriter: Windows error code, 0 on success.
std::uint32_t ReplaceFileAtomically(const std::wstring& path, std::string_view bytes);

// Holds a file for an open document of this process: while held, moving or deleting
// the file fails with kErrorSharingViolation, as on Windows where a document keeps
// its file open without delete sharing. Other opens (reading, writing, replacing the
// contents) stay allowed. A data-file object that keeps its file open through File
// holds it the same way; this is for a document that holds a file without keeping an
// open File of its own.
class FileHold {
 public:
  // Releases a file held before; false (LastError tells why) when the file cannot be
  // opened for reading.
  bool Hold(const std::wstring& path);
  void Release() { file_.Close(); }
  bool IsHeld() const { return file_.IsOpen(); }
  std::uint32_t LastError() const { return file_.LastError(); }

 private:
  File file_;
};

// One entry of a folder listing (WIN32_FIND_DATA).
struct FindData {
  std::wstring name;
  std::uint32_t attributes = 0;  // as GetFileAttributesW gives them
  std::uint64_t size = 0;        // 0 for folders and symbolic links
  FileTimes times;
  bool isFolder = false;         // a folder, or a symbolic link to one
  bool isSymlink = false;
  // False when the native name is not valid UTF-8: name then holds U+FFFD for the
  // bytes that could not be read, and a path built from it does not reach the entry.
  bool nameIsText = true;
};

// FindFirstFile/FindNextFile over "folder\pattern": the entries of the folder whose
// names match the pattern (* and ?, A-Z case ignored; "*.*" matches every name, with
// or without a dot), "." and ".." left out, sorted ignoring case as NTFS lists them.
// Returns 0, kErrorFileNotFound (nothing matches) or kErrorPathNotFound.
std::uint32_t FindFiles(const std::wstring& pathAndPattern, std::vector<FindData>& out);
// The pattern test FindFiles uses.
bool MatchesPattern(std::wstring_view name, std::wstring_view pattern);

namespace testhooks {
// Makes the file layer fail on purpose: called with the step name ("write",
// "fsync", "rename") of an atomic replace; a non-zero errno value makes that step
// fail with it. An empty function ends the injection.
void SetFaultInjection(std::function<int(std::string_view step)> hook);
}  // namespace testhooks

}  // namespace plat
