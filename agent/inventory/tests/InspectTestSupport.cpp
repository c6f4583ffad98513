/*
 * Lets tests run inspections against made-up drives, registry entries and key files. Each
 * FakeDrive enters its temporary folder in a letter table shared by the whole process, and its
 * methods turn backslash paths into files below that folder. The list loaders put their rows
 * between section markers, write them with WriteDataFile and read them back through the list's own
 * Load. Drive letters and TZ are process-wide, so tests that need different ones cannot overlap in
 * one process.
 */
#include "InspectTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "InventoryTestSupport.h"
#include "agent/inventory/CheckList.h"
#include "agent/inventory/InspectFs.h"
#include "agent/inventory/KeyLists.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace inspecttest {
namespace {
// Held over both the change of g_drives and PublishDrives, so that tables are published in the
// order of the changes. PublishDrives does not lock and relies on its caller for this.
std::mutex g_drivesMutex;
std::map<wchar_t, std::string> g_drives;

// The fake drives are the whole drive table while any exists.
void PublishDrives() {
  std::vector<plat::DriveEntry> table;
  for (const auto& [letter, folder] : g_drives) table.emplace_back(letter, folder);
  plat::SetDriveTable(std::move(table));
}

std::string Relative(const std::wstring& relative) {
  std::wstring r = relative;
  for (auto& c : r)
    if (c == L'\\') c = L'/';
  return plat::ToUtf8(r);
}

// A tag "#CHECKLIST" gives the lines "#CHECKLIST_START", the rows and "#CHECKLIST_END", each ended
// by CR LF. A tag without rows still gets both markers.
std::wstring Sections(const std::wstring& header,
                      const std::vector<std::pair<std::wstring, std::vector<std::wstring>>>& sections) {
  std::wstring text = L"#HEADER_START\r\n" + header + L"\r\n#HEADER_END\r\n";
  for (const auto& [tag, rows] : sections) {
    text += tag + L"_START\r\n";
    for (const auto& r : rows) text += r + L"\r\n";
    text += tag + L"_END\r\n";
  }
  return text;
}
}  // namespace

// The folded letter is the key, so a second drive on the same letter replaces the first, and the
// end of either removes the entry. Keep one object per letter at a time.
FakeDrive::FakeDrive(wchar_t letter) : letter_(plat::FoldUpperAZ(letter)) {
  std::lock_guard<std::mutex> lock(g_drivesMutex);
  g_drives[letter_] = dir_.path().string();
  PublishDrives();
}

FakeDrive::~FakeDrive() {
  std::lock_guard<std::mutex> lock(g_drivesMutex);
  // The letter is withdrawn before the member dir_ is destroyed, so the table does not name a
  // folder that is already gone.
  g_drives.erase(letter_);
  PublishDrives();
}

std::wstring FakeDrive::Path(const std::wstring& relative) const {
  return std::wstring(1, letter_) + L":\\" + relative;
}

fs::path FakeDrive::Native(const std::wstring& relative) const { return dir_.path() / Relative(relative); }

void FakeDrive::Folder(const std::wstring& relative) const { fs::create_directories(Native(relative)); }

// A failed ASSERT leaves only this function; the calling test goes on unless it checks for fatal
// failures itself. The same holds for the other helpers here that assert.
void FakeDrive::Pe(const std::wstring& relative, const pewriter::PeVersionSpec& spec) const {
  const fs::path p = Native(relative);
  fs::create_directories(p.parent_path());
  ASSERT_TRUE(pewriter::WritePeFile(p.string(), spec)) << p;
}

void FakeDrive::Bytes(const std::wstring& relative, const std::string& bytes) const {
  const fs::path p = Native(relative);
  fs::create_directories(p.parent_path());
  kextest::WriteFileText(p, bytes);
}

void FakeDrive::SetAccessDate(const std::wstring& relative, int year, int month, int day) const {
  // struct tm counts years from 1900 and months from 0, so 7 March 2025 is stored as 125, 2, 7.
  // The -1 lets mktime work out daylight saving time.
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  // mktime reads the zone in force now, so a ScopedTimeZone has to exist before this call.
  const time_t t = mktime(&local);
  // The first entry is the access time; UTIME_OMIT leaves the modification time as it was.
  struct timespec times[2] = {{t, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Native(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

void FakeDrive::SetAttributes(const std::wstring& relative, std::uint32_t bits) const {
  // The bits are stored as hexadecimal text without a prefix: 0x22 becomes "22". The file or
  // folder must already exist, since setting an attribute does not create it.
  const std::string text = plat::ToUtf8(plat::Format(L"%x", bits));
  ASSERT_EQ(::lsetxattr(Native(relative).c_str(), invfs::kAttributeXattr, text.data(), text.size(), 0), 0)
      << "the test folder's file system keeps no user attributes";
}

pewriter::PeVersionSpec Program(const std::wstring& company, const std::wstring& product, const std::wstring& version,
                                const std::wstring& originalFile) {
  return pewriter::MakeSpec(company, product, version, originalFile);
}

void ResetRegistry() {
  ::unsetenv("KEX_REGISTRY_FILES");
  plat::Registry::SetUserStoreFolder(L"");
  plat::Registry::Clear();
}

void LoadRegistryFixture(const std::string& fileName) {
  // Without the reset, entries from an earlier fixture would mix with those of this file.
  ResetRegistry();
  const fs::path file = kextest::SourceDir() / "agent/inventory/tests/data" / fileName;
  ASSERT_TRUE(plat::Registry::ImportFile(plat::FromUtf8(file.string()))) << file;
}

std::wstring CheckListRow(int id, const std::wstring& company, const std::wstring& product,
                          const std::wstring& version, const std::wstring& originalFile,
                          const std::wstring& dispCompany, const std::wstring& dispProduct, const std::wstring& price,
                          const std::wstring& swType, const std::wstring& regPath) {
  // Makes 17 cells parted by tabs, with originalFile filling both file columns. A tab inside an
  // argument would shift the cells after it.
  return plat::Format(L"%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t1\tgroup\t1\t%s\tnull\tnull\tnull", id, company,
                      product, version, originalFile, originalFile, dispCompany, dispProduct, price, swType, regPath);
}

void LoadCheckList(CheckList& list, const fs::path& folder, const std::vector<std::wstring>& rows) {
  const fs::path file = folder / "windowchecklist.dat";
  invtest::WriteDataFile(file, Sections(L"20250101120000", {{L"#CHECKLIST", rows}}));
  std::wstring title;
  ASSERT_TRUE(list.Load(title, plat::FromUtf8(file.string()))) << plat::ToUtf8(title);
}

void LoadPackageList(PackageList& list, const fs::path& folder, const std::vector<std::wstring>& packages,
                     const std::vector<std::wstring>& subs) {
  const fs::path file = folder / "windowpcklist.dat";
  // Both sections are always written, so a test may pass no subs and still get a file with the
  // "#SUB" markers.
  invtest::WriteDataFile(file, Sections(L"20250101120000", {{L"#PACKAGE", packages}, {L"#SUB", subs}}));
  std::wstring title;
  ASSERT_TRUE(list.Load(title, plat::FromUtf8(file.string()))) << plat::ToUtf8(title);
}

void LoadFilterList(FilterList& list, const fs::path& folder, const std::vector<std::wstring>& rows) {
  const fs::path file = folder / "windowfilterlist.dat";
  invtest::WriteDataFile(file, Sections(L"20250101120000", {{L"#SWLIST", rows}}));
  std::wstring title;
  ASSERT_TRUE(list.Load(title, plat::FromUtf8(file.string()))) << plat::ToUtf8(title);
}

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  const char* old = std::getenv("TZ");
  hadPrevious_ = old != nullptr;
  // Copied before setenv, which may invalidate the pointer from getenv. hadPrevious_ keeps an
  // unset TZ apart from an empty one, so the destructor can restore either.
  if (old) previous_ = old;
  ::setenv("TZ", zone, 1);
  ::tzset();
}

// Nested objects must end in reverse order of their creation, or an inner zone is put back last.
ScopedTimeZone::~ScopedTimeZone() {
  if (hadPrevious_)
    ::setenv("TZ", previous_.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace inspecttest
