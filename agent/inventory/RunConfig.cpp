/*
 * Builds the drive list of a run and guards the one text that crosses threads. EnumerateDrives
 * works in two passes: it first picks letters by drive type, then reads each kept drive's label
 * and, through GetDiskSize, its size. Callers work on copies taken with CopyDriveMap. Here only
 * the external address is locked; the drive map and the company choices are used without a lock.
 */
#include "agent/inventory/RunConfig.h"

#include "agent/inventory/AgentLog.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"

RunConfig::~RunConfig() {
  m_drives.clear();
  m_selectedCompanies.clear();
}

void RunConfig::SetExternalIp(const std::wstring& text) {
  std::lock_guard<std::mutex> lock(m_externalIpLock);
  m_strExternalIp = text;
}

std::wstring RunConfig::GetExternalIp() const {
  std::lock_guard<std::mutex> lock(m_externalIpLock);
  return m_strExternalIp;
}

bool RunConfig::EnumerateDrives() {
  // Earlier entries go first, with their selected flags, so a choice of drives has to be made
  // after this call.
  m_drives.clear();
  const std::uint32_t mask = plat::GetLogicalDrives();
  if (mask == 0) {
    WriteLog(kLogCritical, L"[RunConfig] Failed to get drive infos(%lu).",
             static_cast<unsigned long>(plat::kErrorPathNotFound));
    return false;
  }
  for (int bit = 0; bit < 26; ++bit) {
    // Bit 0 is A: a mask of 0x0C has bits 2 and 3 set and gives C and D.
    if (!(mask & (1u << bit))) continue;
    const char letter = static_cast<char>('A' + bit);
    const std::wstring root = plat::Format(L"%c:\\", static_cast<wchar_t>(letter));
    switch (plat::GetDriveTypeW(root)) {
      case plat::DRIVE_FIXED:
        WriteLog(kLogDebug, L"[RunConfig] Fixed drive(%s).", root);
        m_drives[letter] = DriveInfo{letter, root, L"", L"", 0};
        break;
      case plat::DRIVE_UNKNOWN:
        WriteLog(kLogDebug, L"[RunConfig] Cannot be determined drive type(%s).", root);
        break;
      case plat::DRIVE_NO_ROOT_DIR:
        WriteLog(kLogDebug, L"[RunConfig] Invalid drive(%s).", root);
        break;
      case plat::DRIVE_REMOVABLE:
        WriteLog(kLogDebug, L"[RunConfig] Removable drive(%s).", root);
        break;
      case plat::DRIVE_REMOTE:
        WriteLog(kLogDebug, L"[RunConfig] Remote network drive(%s).", root);
        break;
      case plat::DRIVE_CDROM:
        WriteLog(kLogDebug, L"[RunConfig] CD-ROM drive(%s).", root);
        break;
      case plat::DRIVE_RAMDISK:
        WriteLog(kLogDebug, L"[RunConfig] RAM disk(%s).", root);
        break;
      default:
        WriteLog(kLogDebug, L"[RunConfig] Unknown drive type(%s).", root);
        break;
    }
  }
  for (auto& [letter, drive] : m_drives) {
    std::wstring name;
    if (plat::GetVolumeInformationW(drive.root, name)) {
      drive.volumeLabel = name.empty() ? std::wstring(L"로컬 디스크") : name;
    } else {
      WriteLog(kLogWarn, L"[RunConfig] Failed to get volume information of drive(%s).", drive.root);
      drive.volumeLabel.clear();
    }
    std::wstring size;
    // GetDiskSize leaves its output alone on failure, so sizeText stays empty and the drive stays
    // in the map.
    if (GetDiskSize(drive.root, size)) drive.sizeText = size;
  }
  return true;
}

bool RunConfig::GetDiskSize(const std::wstring& root, std::wstring& text) const {
  std::uint64_t bytes = 0;
  if (!plat::GetDiskTotalBytes(root, bytes)) {
    WriteLog(kLogWarn, L"[RunConfig] Failed to get disk size of drive(%s).", root);
    return false;
  }
  static const wchar_t* const kUnits[] = {L"KB", L"MB", L"GB", L"TB", L"PB", L"EB", L"ZB", L"YB"};
  const wchar_t* unit = L"";
  std::size_t next = 0;
  // Whole division drops the remainder: 500000000000 bytes become 488281250KB, 476837MB and then
  // "465GB". Exactly 1024 is not divided, so 1048576 bytes read "1024KB".
  while (bytes > 1024 && next < sizeof kUnits / sizeof kUnits[0]) {
    bytes /= 1024;
    unit = kUnits[next++];
  }
  text = plat::Format(L"%I64u%s", bytes, unit);
  return true;
}

void RunConfig::CopyDriveMap(DriveMap& map) const {
  for (const auto& entry : m_drives) map.insert(entry);
}

bool RunConfig::IsCompanySelected(const std::wstring& name) const {
  const auto it = m_selectedCompanies.find(name);
  // An empty map also gives false here, although it means no restriction, so callers must test for
  // that separately.
  return it != m_selectedCompanies.end() && it->second;
}

void DestroyDriveMap(DriveMap& map) { map.clear(); }
