// System facts of the agent that tests replace: file times, the Windows and system
// folders, and the drive queries behind the run record (the platform's drive table
// unless a test installs its own).
#pragma once

#include <cstdint>
#include <string>

namespace agentsys {

// Creation time (birth time where the file system records it, else the last
// modification) and last-access time, in seconds since 1970 UTC. False when the
// path's attributes cannot be read.
bool GetFileTimes(const std::wstring& path, std::int64_t& created, std::int64_t& accessed);

// GetWindowsDirectory / GetSystemDirectory: Windows-form folders, C:\Windows and
// C:\Windows\System32 unless set. An override of "" makes the query fail.
bool GetWindowsDirectory(std::wstring& folder);
bool GetSystemDirectory(std::wstring& folder);
// Sets both folders for tests; reset restores the defaults.
void SetSystemFoldersForTests(const std::wstring& windowsFolder, const std::wstring& systemFolder);
void ResetSystemFolders();

// Drive types as GetDriveType reports them (the platform's DRIVE_* values).
enum DriveType : std::uint32_t {
  kDriveUnknown = 0,
  kDriveNoRootDir = 1,
  kDriveRemovable = 2,
  kDriveFixed = 3,
  kDriveRemote = 4,
  kDriveCdRom = 5,
  kDriveRamDisk = 6,
};

// The drive queries of the run record: GetLogicalDrives, GetDriveType,
// GetVolumeInformation (name only) and the total size of GetDiskFreeSpaceEx.
class DriveQuery {
 public:
  virtual ~DriveQuery() = default;
  // Bit 0 for A: .. bit 25 for Z:; 0 on failure with the error code in error.
  virtual std::uint32_t LogicalDrives(std::uint32_t& error) = 0;
  virtual std::uint32_t DriveTypeOf(const std::wstring& root) = 0;
  virtual bool VolumeName(const std::wstring& root, std::wstring& name) = 0;
  virtual bool TotalBytes(const std::wstring& root, std::uint64_t& bytes) = 0;
};

// The query in force (the system's unless a test installed one).
DriveQuery& Drives();
// Installs a query (not owned); nullptr restores the system one.
void SetDriveQuery(DriveQuery* query);

}  // namespace agentsys
