// The process-wide key files: the check list, package list, filter list, font list
// and user check list, each loaded on demand from the key-file folder and released at
// exit or before the files are replaced.
//
// The store is safe to use from several threads. One lock guards it; loads, unloads
// and reloads run one at a time. The getters hand out shared snapshots: an object
// stays valid for whoever holds it, also while another thread reloads the store; it
// is released when the last holder lets it go. The store's objects hold no file open
// (their files are closed once read), so they cannot be rewritten through Update.
#pragma once

#include <memory>
#include <string>

#include "collector/data/FileCheckList.h"
#include "collector/data/FilePackage.h"

// The key-file folder (the program folder, ending in a backslash), set at start-up
// before any key file is used.
void SetKeyFileFolder(const std::wstring& folder);
std::wstring GetKeyFileFolder();

// The object of windowchecklist.dat, windowpcklist.dat or windowfilterlist.dat, loaded
// on the first call; null when the file is missing or does not load (tried again on
// the next call).
std::shared_ptr<CFileCheckList> GetCheckListFile();
std::shared_ptr<CFilePackage> GetPackageFile();
std::shared_ptr<CFileFilter> GetFilterFile();

// Loads every key file not loaded yet: check list, font list, user check list,
// package list, filter list (the font list and the user check list are loaded nowhere
// else).
void LoadKeyFiles();
// Releases every loaded object (check list, font list, user check list, package list,
// filter list).
void UnloadKeyFiles();
// UnloadKeyFiles and LoadKeyFiles as one step: no getter sees the store in between.
void ReloadKeyFiles();

// What the store holds now, without loading anything.
struct KeyFileSnapshot {
  std::shared_ptr<CFileCheckList> checkList;
  std::shared_ptr<CFileCheckList> fontCheckList;
  std::shared_ptr<CFileUserCheckList> userCheckList;
  std::shared_ptr<CFilePackage> package;
  std::shared_ptr<CFileFilter> filter;
};
KeyFileSnapshot GetLoadedKeyFiles();
