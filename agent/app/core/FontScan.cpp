/*
 * Searches font folders and adds a tab-separated line to the result list for files whose name the
 * font list knows. ScanFontFolders chooses the folders, either the Windows pair or the host's own,
 * and hands them one by one to ScanFontFolder, which lists, filters, looks up and adds. The
 * context holds references, so the count of examined files and the result list carry on from
 * folder to folder.
 */
#include "agent/app/core/FontScan.h"

#include <vector>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/AgentSettings.h"
#include "agent/inventory/KeyLists.h"
#include "agent/inventory/ResultList.h"
#include "agent/inventory/RunConfig.h"
#include "platform/file.h"
#include "platform/fonts.h"
#include "platform/text.h"
#include "platform/timeutil.h"

namespace {
std::wstring LocalDate(std::uint64_t fileTime) {
  return plat::FormatLocalTime(L"%Y-%m-%d", plat::FileTimeToUnix(fileTime));
}
}  // namespace

bool ScanFontFolder(const FontScanContext& c, const std::wstring& folder) {
  std::vector<plat::FindData> entries;
  const std::uint32_t status = plat::FindFiles(folder + L"\\*.*", entries);
  // An empty folder lists nothing but is a folder all the same.
  if (status != 0 && status != plat::kErrorFileNotFound) {
    WriteLog(kLogWarn, L"[Main] Failed to find font files(%lu: %s).", static_cast<unsigned long>(status), folder);
    return false;
  }
  for (const auto& entry : entries) {
    if (entry.name == L"." || entry.name == L"..") continue;
    if (entry.attributes & (plat::FILE_ATTRIBUTE_SYSTEM | plat::FILE_ATTRIBUTE_TEMPORARY)) continue;
    if ((entry.attributes & plat::FILE_ATTRIBUTE_COMPRESSED) || entry.isFolder ||
        (entry.attributes & plat::FILE_ATTRIBUTE_DIRECTORY))
      continue;
    // Counted before the lookup, so files the font list does not know are included, while those
    // skipped above are not.
    ++c.runConfig.m_nFilesExamined;
    const std::wstring created = LocalDate(entry.times.creation);
    const std::wstring accessed = LocalDate(entry.times.lastAccess);

    int position = -1;
    if (!c.fontList.FindByFileName(plat::LowerAZ(entry.name), position)) continue;
    std::wstring dbId, product, dispProduct, company, dispCompany, version, swType, price;
    if (!c.fontList.GetRowFields(position, dbId, product, dispProduct, company, dispCompany, version, swType, price))
      continue;
    // The display fields fall back to the plain ones when they hold a placeholder. This has to
    // come before the duplicate check, which is given dispProduct.
    if (dispCompany == L"알수없음") dispCompany = company;
    if (plat::EqualsNoCaseAZ(dispProduct, L"null")) dispProduct = product;

    // The check is given neither file name nor folder, so a second file of the same product, for
    // instance in the user's folder, can count as already present.
    if (c.settings.IsExist == 1 && c.resultList.ContainsRow(L"9", dbId, dispProduct, price)) continue;
    c.resultList.AddNumbered(plat::Format(
        L"9\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t-\t%s\t0\t-\t0\t폰트\t%s\t-\t-\t-", dbId, company, product,
        version, entry.name, entry.name, dispCompany, dispProduct, price, folder, accessed, swType, created));
  }
  return true;
}

bool ScanFontFolders(const FontScanContext& c, const std::wstring& windowsFolder, const std::wstring& profilesFolder,
                     const std::wstring& userName) {
  if (windowsFolder.empty()) {
    // Without the Windows folder the path would be a relative "\Fonts": nothing to scan.
    WriteLog(kLogWarn, L"[Main] Windows directory is unknown; installed fonts are not inspected.");
    return false;
  }
  if (!plat::FolderExists(windowsFolder)) {
    // No Windows here (the drive table maps this host's own disks): its font folders
    // are where the installed fonts are.
    bool listed = false;
    // The scan stands left of the ||, so it runs for every folder; the other way round, the first
    // folder listed would stop the rest from being scanned.
    for (const std::wstring& folder : plat::GetFontFolders()) listed = ScanFontFolder(c, folder) || listed;
    return listed;
  }
  if (!ScanFontFolder(c, windowsFolder + L"\\Fonts")) return false;
  return ScanFontFolder(c, plat::Format(L"%s\\%s\\AppData\\Local\\Microsoft\\Windows\\Fonts", profilesFolder, userName));
}
