// File-system access of the inventory: Windows-form paths to native ones (through the
// platform's drive table), folder listings in the order NTFS gives them, and the stored
// attribute bits of files and folders.
//
// The walks of the inspection never enter a linked folder: a symbolic link to a folder,
// a folder on another device than its drive's root (a mount point), or a folder that is
// the same as one of its ancestors (a bind mount looping back) is passed over.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/direntry.h"

namespace invfs {

// ---- paths ----
// The native form of a Windows-form path (plat::ToNativePath). A native path is
// returned unchanged.
std::string NativePathOf(const std::wstring& path);
// NativePathOf; then, when the path does not exist as written, every missing component
// is replaced by an existing entry of the same name ignoring A-Z case, as Windows would
// find it. Components after the first that matches nothing are kept as written.
std::string ResolveNativePathOf(const std::wstring& path);

// ---- attributes ----
// FILE_ATTRIBUTE_* bits that the walks test.
enum : std::uint32_t {
  kAttrReadOnly = 0x1,
  kAttrHidden = 0x2,
  kAttrSystem = 0x4,
  kAttrDirectory = 0x10,
  kAttrTemporary = 0x100,
  kAttrReparsePoint = 0x400,
  kAttrCompressed = 0x800,
};
// The entries that every walk and scan passes over.
inline constexpr std::uint32_t kAttrWalkSkipped = kAttrSystem | kAttrCompressed | kAttrTemporary;
// The extended attribute that holds the Windows attribute bits of a file or folder, as a
// hexadecimal text (the platform's file layer keeps them there).
inline constexpr char kAttributeXattr[] = "user.kex.attrib";
// Stored bits of an open file or folder / of a native path (symbolic links are not
// followed); 0 when none are stored or they cannot be read.
std::uint32_t StoredAttributes(int fd);
std::uint32_t StoredAttributesOf(const std::string& native);
// StoredAttributes of an open entry of the device dev: not read on a file system that
// support knows to keep none, which learns it from the read.
std::uint32_t StoredAttributes(int fd, std::uint64_t dev, plat::UserAttributeSupport& support);

// What can be seen of an entry that could not be opened: the entry `relative` (native,
// '/'-separated) below the open folder dirFd, looked at without following a symbolic
// link or entering another mount anywhere on the way.
struct EntryLook {
  bool fileOrLink = false;    // a regular file or a symbolic link (not followed) is there
  bool noDescriptor = false;  // it could not be looked at for want of a descriptor
  std::uint32_t attributes = 0;  // its own stored bits (a link has none)
};
EntryLook LookAtEntry(int dirFd, const std::string& relative);

// ---- dates ----
// Local date "%04d-%02d-%02d" of seconds since 1970; "0000-00-00" when the time cannot
// be converted.
std::wstring LocalDateText(std::int64_t t);
// Creation time (birth time where the file system keeps it, else the last change of
// content) and last-access time of a file (native path, links followed), in seconds
// since 1970; false when they cannot be read.
bool GetFileTimes(const std::string& native, std::int64_t& created, std::int64_t& accessed);
// The same as local dates; false, with both texts "0000-00-00", when the file's times
// cannot be read.
bool GetFileDates(const std::string& native, std::wstring& creationDate, std::wstring& lastAccessDate);

// ---- names ----
// True when a native name can be shown as a Windows name: valid UTF-8, and neither a
// backslash nor a control character. Other names are passed over by every walk.
bool IsUsableName(std::string_view name);
// True when the name ends in ".exe" / ".dll" ignoring A-Z case (UTF-8 bytes).
bool HasExtensionNoCase(std::string_view name, std::string_view dotExtension);

// ---- folders ----
enum class EntryKind : std::uint8_t {
  Folder,        // a folder (never a link)
  File,          // a regular file, or a symbolic link to one
  LinkedFolder,  // a symbolic link to a folder
  Other,         // devices, pipes, sockets, dangling links: not files a program could be
};

struct DirEntry {
  std::string name;  // native bytes
  EntryKind kind = EntryKind::Other;
};

// Identity of a folder on disk.
struct FolderId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FolderId&) const = default;
};

// What a folder listing keeps.
struct ListFilter {
  enum class Files : std::uint8_t { None, Exe, ExeDll, All };
  bool folders = true;  // folders and links to folders
  Files files = Files::All;
};

class CloseBatch;

// One open folder. Listing reads every entry but "." and "..", sorted as NTFS lists them
// (A-Z case ignored, then by bytes).
class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Opens a native folder; a symbolic link is not followed. withId: also read its
  // identity (Id, IsMountRoot).
  bool Open(const std::string& native, bool withId = true);
  // Opens the entry `name` of an open folder; a symbolic link is not followed. When the
  // folder cannot be opened (no permission), id is still filled when possible.
  // onMountOnly (for a walk that never leaves the parent's mount, on a file system whose
  // folders all have their mount's device): a link or a mount point is refused by the
  // open itself, and an opened folder then needs no identity (OnParentMount): it lies
  // on the parent's device, is no mount root and repeats no ancestor.
  bool OpenChild(const Folder& parent, const std::string& name, bool onMountOnly = false);
  // Opens the folder `relative` (native, '/'-separated; empty: base itself) below the
  // open folder base: no symbolic link and no other mount on the way, the last
  // component included, however long the path. ids, when given, receives the identity
  // of every folder from base's child down to the folder.
  bool OpenBelow(const Folder& base, const std::string& relative, std::vector<FolderId>* ids = nullptr);
  // True when the last open failed for want of a descriptor (the process's or the
  // system's): the folder may be there, but could not be opened then.
  bool OutOfDescriptors() const { return noDescriptor_; }
  bool OnParentMount() const { return onParentMount_; }
  bool IsOpen() const { return fd_ >= 0; }
  void Close();
  // Closes the folder through the batch.
  void CloseInto(CloseBatch& batch);

  // The entries the filter keeps, sorted as NTFS lists them; devices, pipes and the
  // like never. Files it leaves out are only counted into otherFiles (when given),
  // those with usable names.
  bool List(std::vector<DirEntry>& out, const ListFilter& filter = ListFilter(),
            std::size_t* otherFiles = nullptr) const;
  // Stored attribute bits of the folder itself (0 when it is not open). With support,
  // not read where its file system is known to keep none (see StoredAttributes).
  std::uint32_t Attributes(plat::UserAttributeSupport* support = nullptr) const;
  // Valid after a successful Open / OpenChild, and after an OpenChild that failed only
  // because the folder could not be read (HasId then tells).
  const FolderId& Id() const { return id_; }
  bool HasId() const { return hasId_; }
  // True when the folder is the root of a mount (another file system, or a bind mount
  // of some folder); known with HasId.
  bool IsMountRoot() const { return mountRoot_; }
  int fd() const { return fd_; }

 private:
  void ReadId(int dirFd, const char* name, int flags);

  int fd_ = -1;
  FolderId id_;
  dev_t dev_ = 0;  // the device, when hasDev_
  bool hasDev_ = false;
  bool hasId_ = false;
  bool mountRoot_ = false;
  bool onParentMount_ = false;
  bool noDescriptor_ = false;
  // The file system marks the last record of a listing that reached the end (ext4):
  // a listing then needs no further read to learn that it is complete.
  bool endMarked_ = false;
  mutable bool listed_ = false;  // the read position is past the first entries

  friend bool MountKeepsOneDevice(Folder& folder);
  friend EntryLook LookAtEntry(int dirFd, const std::string& relative);
};

// Closes the descriptors of folders a walk is done with a few at a time: those numbered
// one after another are closed by one close_range. That closes nothing else: every
// number of such a run is a descriptor the batch holds. At most kHeld are held; the
// rest is closed when the batch ends. One thread's: threads that walk together each
// keep their own (a shared one would cost more in its lock than it saves).
class CloseBatch {
 public:
  CloseBatch() = default;
  ~CloseBatch() { Flush(); }
  CloseBatch(const CloseBatch&) = delete;
  CloseBatch& operator=(const CloseBatch&) = delete;
  void Add(int fd);
  void Flush();

 private:
  static constexpr int kHeld = 16;
  int fds_[kHeld] = {};
  int count_ = 0;
};

// True when every folder of the open folder's file system has the device of its mount
// (ext2/3/4, XFS, tmpfs), so that a walk that stays on one mount stays on one device;
// not so where sub-volumes have devices of their own. The folder, and the folders a
// walk opens below it on its device, learn here how their listings end.
bool MountKeepsOneDevice(Folder& folder);

// Sort order of names as NTFS lists them: A-Z case ignored, then bytes.
bool NameLess(std::string_view a, std::string_view b);

}  // namespace invfs
