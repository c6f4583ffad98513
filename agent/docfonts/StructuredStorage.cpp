/*
 * Opens compound files through plat::CompoundStorage and hands out handles that own what they
 * opened. A handle keeps the path of its file, and a child takes the path from its parent, so that
 * Read can tell the test hook which file and stream it concerns. A failed open gives null, while a
 * failed read gives a negative result code. The hook is shared by all streams of the process and
 * guarded by a mutex.
 */
#include "agent/docfonts/StructuredStorage.h"

#include <mutex>
#include <stdexcept>

#include "platform/compound.h"
#include "platform/text.h"

namespace {

std::mutex g_hookMutex;
std::shared_ptr<const StructuredStorage::ReadFaultHook> g_hook;

// The caller gets its own reference, so the hook runs outside the lock and stays alive if
// SetReadFaultHook replaces it meanwhile.
std::shared_ptr<const StructuredStorage::ReadFaultHook> CurrentHook() {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  return g_hook;
}

void CheckChildName(const std::wstring& name) {
  if (plat::Utf16Length(name) > 31)
    throw std::invalid_argument("structured directory and file names must be less than 32 characters");
}

}  // namespace

StructuredStorage::Storage::Storage(std::unique_ptr<plat::CompoundStorage> impl, std::wstring path)
    : impl_(std::move(impl)), path_(std::move(path)) {}
// Defined here because the header only declares plat::CompoundStorage, and unique_ptr needs the
// full type to delete it.
StructuredStorage::Storage::~Storage() = default;

StructuredStorage::Stream::Stream(std::unique_ptr<plat::CompoundStream> impl, std::wstring path,
                                  std::wstring name)
    : impl_(std::move(impl)), path_(std::move(path)), name_(std::move(name)) {}
StructuredStorage::Stream::~Stream() = default;

std::uint64_t StructuredStorage::Stream::GetSize64() const { return impl_->Size(); }

std::int32_t StructuredStorage::Stream::Read(void* pv, std::uint32_t cb, std::uint32_t* pcbRead) {
  // Set first, so that both failing returns below leave a count of 0.
  if (pcbRead) *pcbRead = 0;
  if (auto hook = CurrentHook()) {
    const std::int32_t hr = (*hook)(path_, name_);
    if (hr < 0) return hr;
  }
  const std::int64_t n = impl_->Read(pv, cb);
  if (n < 0) return kReadFault;
  if (pcbRead) *pcbRead = static_cast<std::uint32_t>(n);
  return kOk;
}

std::unique_ptr<StructuredStorage::Storage> StructuredStorage::OpenStorage(const std::wstring& path) {
  auto impl = plat::CompoundStorage::OpenFile(path);
  if (!impl) return nullptr;
  return std::unique_ptr<Storage>(new Storage(std::move(impl), path));
}

std::unique_ptr<StructuredStorage::Storage> StructuredStorage::OpenStorageInMemory(const void* data,
                                                                                std::size_t size) {
  auto impl = plat::CompoundStorage::OpenMemory(data, size);
  if (!impl) return nullptr;
  return std::unique_ptr<Storage>(new Storage(std::move(impl), std::wstring()));
}

std::unique_ptr<StructuredStorage::Stream> StructuredStorage::OpenStream(const Storage& storage,
                                                                         const std::wstring& name) {
  CheckChildName(name);
  auto impl = storage.impl_->OpenStream(name);
  if (!impl) return nullptr;
  return std::unique_ptr<Stream>(new Stream(std::move(impl), storage.path_, name));
}

std::unique_ptr<StructuredStorage::Storage> StructuredStorage::OpenSubStorage(const Storage& storage,
                                                                              const std::wstring& name) {
  CheckChildName(name);
  auto impl = storage.impl_->OpenStorage(name);
  if (!impl) return nullptr;
  auto sub = std::unique_ptr<Storage>(new Storage(std::move(impl), storage.path_));
  sub->writable = storage.writable;
  return sub;
}

void StructuredStorage::SetReadFaultHook(ReadFaultHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  // An empty function is stored as null, because Read tests the pointer and calling an empty
  // std::function throws.
  g_hook = hook ? std::make_shared<const ReadFaultHook>(std::move(hook)) : nullptr;
}
