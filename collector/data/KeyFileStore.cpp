#include "collector/data/KeyFileStore.h"

#include <mutex>
#include <unistd.h>

#include "platform/paths.h"

namespace {

struct Store {
  std::mutex mutex;
  std::wstring folder;
  KeyFileSnapshot files;
};

Store& TheStore() {
  static Store store;
  return store;
}

// The key-file path: the folder and the name joined by a backslash.
std::wstring KeyFilePath(const Store& s, const wchar_t* name) { return s.folder + L"\\" + name; }

bool Exists(const std::wstring& path) { return ::access(plat::ResolveNativePath(path).c_str(), F_OK) == 0; }

// Loads slot from the named file when it is empty. Caller holds the lock.
template <class T>
std::shared_ptr<T> LoadSlot(Store& s, std::shared_ptr<T>& slot, const wchar_t* name) {
  if (slot) return slot;
  std::wstring path = KeyFilePath(s, name);
  if (!Exists(path)) return nullptr;
  auto file = std::make_shared<T>();
  if (!file->Load(path, true)) return nullptr;
  // The lists that keep their file open let it go once read: a holder of an old
  // list must not keep the key-file download from replacing the file.
  if constexpr (requires { file->m_file.Close(); }) file->m_file.Close();
  slot = file;
  return slot;
}

void LoadAll(Store& s) {
  LoadSlot(s, s.files.checkList, L"windowchecklist.dat");
  LoadSlot(s, s.files.fontCheckList, L"fontchecklist.dat");
  LoadSlot(s, s.files.userCheckList, L"userchecklist.dat");
  LoadSlot(s, s.files.package, L"windowpcklist.dat");
  LoadSlot(s, s.files.filter, L"windowfilterlist.dat");
}

void UnloadAll(Store& s) {
  s.files.checkList.reset();
  s.files.fontCheckList.reset();
  s.files.userCheckList.reset();
  s.files.package.reset();
  s.files.filter.reset();
}

}  // namespace

void SetKeyFileFolder(const std::wstring& folder) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.folder = folder;
}

std::wstring GetKeyFileFolder() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.folder;
}

std::shared_ptr<CFileCheckList> GetCheckListFile() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return LoadSlot(s, s.files.checkList, L"windowchecklist.dat");
}

std::shared_ptr<CFilePackage> GetPackageFile() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return LoadSlot(s, s.files.package, L"windowpcklist.dat");
}

std::shared_ptr<CFileFilter> GetFilterFile() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return LoadSlot(s, s.files.filter, L"windowfilterlist.dat");
}

void LoadKeyFiles() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  LoadAll(s);
}

void UnloadKeyFiles() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  UnloadAll(s);
}

void ReloadKeyFiles() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  UnloadAll(s);
  LoadAll(s);
}

KeyFileSnapshot GetLoadedKeyFiles() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.files;
}
