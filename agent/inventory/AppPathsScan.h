// Programs registered under the App Paths key (32-bit view) that the file scan left
// out: each registered program resolved to its file, its version read, and one line
// (GUBUN "2", DB_ID "0") added per program that passes the drive, folder, filter and
// duplicate tests.
#pragma once

#include <string>

#include "agent/inventory/RunConfig.h"
#include "agent/inventory/WorkQueue.h"

class FilterList;
class PackageList;
class ResultList;

namespace AppPathsScan {

// Returns 0 when the App Paths key cannot be opened, else 1. isExist: the setting
// IsExist (a program already listed is not added again). The package list is carried
// for the caller's sake; no line depends on it.
int Scan(int isExist, const FilterList& filterList, const PackageList& packageList, ResultList& resultList,
         const SkipFolderSet& skipFolders, const DriveMap& drives);
// One registered program (the entry's sub-key name first).
void AddEntry(const std::wstring& entryName, int isExist, const FilterList& filterList,
              const PackageList& packageList, ResultList& resultList, const SkipFolderSet& skipFolders,
              const DriveMap& drives);
// True when the path has ":\" and begins with the letter of a selected drive.
bool IsOnSelectedDrive(const std::wstring& path, const DriveMap& drives);
// GetEnvironmentVariable: the value of a variable whose name matches ignoring A-Z
// case; false when there is none.
bool GetEnvironmentValue(const std::wstring& name, std::wstring& value);

}  // namespace AppPathsScan
