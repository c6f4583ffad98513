// Windows-form paths over a drive table.
//
// The programs see the machine through Windows paths: C:\..., \\server\share\...,
// backslashes. A drive table maps each drive letter to a native folder. By default C:
// is "/" and every further local disk file system (read from /proc/self/mountinfo;
// proc, sysfs, tmpfs and the like are no drives) follows as D:, E:, ... in mount
// order. A folder on a network file system (cifs, smb3, nfs, nfs4, sshfs) is reached by
// its UNC path \\server\share\... and never by a drive letter. The table can be
// replaced by SetDriveTable or by the environment variable KEX_DRIVES, read at first
// use: "C=/srv/win;D=/mnt/data,cdrom;\\fs\pub=/mnt/pub" (letter or UNC prefix, '=',
// native folder, optionally ',' and one of fixed, removable, remote, cdrom, ramdisk).
// The table also answers the volume queries (name and size) of its drives; it is the
// one way for tests and programs to map drives.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// GetDriveType codes.
enum DriveType : std::uint32_t {
  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
  DRIVE_RAMDISK = 6,
};

// One entry of the drive table: a drive letter over a native folder, or (letter 0)
// a network folder reached by its UNC prefix (\\server\share, more components allowed).
struct DriveEntry {
  DriveEntry() = default;
  DriveEntry(wchar_t l, std::string f, DriveType t = DRIVE_FIXED, std::wstring u = std::wstring(),
             std::wstring volume = std::wstring(), std::optional<std::uint64_t> bytes = std::nullopt)
      : letter(l), folder(std::move(f)), type(t), unc(std::move(u)), volumeName(std::move(volume)), totalBytes(bytes) {}

  wchar_t letter = 0;      // L'A'..L'Z', or 0 for a network folder
  std::string folder;      // absolute native folder
  DriveType type = DRIVE_FIXED;
  std::wstring unc;        // network folders only
  std::wstring volumeName; // the volume's name (empty: a volume without one)
  std::optional<std::uint64_t> totalBytes;  // the volume's size; none: the file system's
};

// The table in force (detected, from KEX_DRIVES, or set).
std::vector<DriveEntry> GetDriveTable();
// Replaces the table; an empty list goes back to KEX_DRIVES or detection at next use.
// Letters are taken upper-case; the first entry for a letter wins.
void SetDriveTable(std::vector<DriveEntry> entries);
// The table that a mountinfo text gives (the format of /proc/self/mountinfo).
// isRemovable(major, minor) tells whether a block device is removable media; by
// default /sys/dev/block is asked. Also lists, through hidden, the mount points of
// file systems that belong to no drive (proc, sysfs, tmpfs, ...).
std::vector<DriveEntry> DrivesFromMountInfo(std::string_view mountinfo,
                                            const std::function<bool(unsigned, unsigned)>& isRemovable = {},
                                            std::vector<std::string>* hidden = nullptr);
// Parses the KEX_DRIVES form; entries it cannot read are skipped.
std::vector<DriveEntry> ParseDriveSpec(std::string_view spec);

// GetLogicalDrives: bit 0 for A: ... bit 25 for Z:, one per drive of the table.
std::uint32_t GetLogicalDrives();
// GetDriveType of a root ("C:\", "C:", "\\server\share\"). DRIVE_NO_ROOT_DIR when the
// letter or share is not in the table or its folder is missing.
std::uint32_t GetDriveTypeW(const std::wstring& root);
// Letters of the fixed drives, in order.
std::vector<wchar_t> GetFixedDrives();
// GetVolumeInformation (the name only) of a drive root ("C:\"): false when the root
// is no drive of the table or its folder is missing.
bool GetVolumeInformationW(const std::wstring& root, std::wstring& volumeName);
// The total size in bytes that GetDiskFreeSpaceEx reports for a drive root: the
// table's size when it has one, else that of the file system holding the drive's
// folder; false when the root is no drive or the size cannot be read.
bool GetDiskTotalBytes(const std::wstring& root, std::uint64_t& totalBytes);

// Turns a Windows-form path (C:\a\b, \\server\share\x, \\?\C:\x) into a native path.
// "." and ".." are resolved without leaving the drive's folder. A native path
// (beginning with '/') is returned unchanged; a relative path only gets '/' for '\'.
// An unknown drive or share gives an empty text.
std::string ToNativePath(const std::wstring& path);
// Turns a native absolute path into its Windows form through the drive table. A path
// outside every drive and network folder gets the form \\?\unix\path\to\it, which
// ToNativePath maps back.
std::wstring ToWindowsPath(const std::string& native);
// A path as the user of this system knows it, for messages that name a file: a
// Windows-form path turns back into the native one (with the letter case found on
// disk); a native path, a bare name and a path that no drive maps stay as given.
std::wstring ShownPath(const std::wstring& path);
// When the native path does not exist as written, replaces each missing component by
// an existing entry of the same name ignoring A-Z case (as Windows finds it); the
// components after the first that matches nothing are kept as written.
std::string ResolveCaseInsensitive(const std::string& native);
// ToNativePath followed by ResolveCaseInsensitive: the native path a Windows open uses.
std::string ResolveNativePath(const std::wstring& path);
// True when a walk of a drive must not enter this native folder: it is the root of
// another drive or a network folder mounted inside that drive, or the mount point of a
// file system that belongs to no drive (proc, sysfs, tmpfs, ...).
bool IsOtherDriveMountPoint(const std::string& native);
// "Run from a network path": the Windows-form path begins with a backslash.
bool IsNetworkPath(const std::wstring& path);

// Full Windows-form path of the running program (GetModuleFileName), or the
// override set for tests.
std::wstring GetModuleFileNameW();
// Sets (non-empty) or clears (empty) the path GetModuleFileNameW reports.
void SetModuleFileNameOverride(const std::wstring& path);
// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolderTree(const std::wstring& path);

}  // namespace plat
