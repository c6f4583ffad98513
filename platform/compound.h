// Read-only access to compound files (OLE structured storage): a tree of named
// storages and streams inside one file. Failures are results, never exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class CompoundStatus {
  Ok,
  CannotOpen,   // no such file, not a regular file, or refused by the share rules
  NotCompound,  // the bytes are not a well-formed compound file
  NotFound,     // no child of that name and kind
};

class CompoundStream;
struct CompoundNode;

// One open storage: the root of a file or a storage below it. Children opened from it
// keep the file open; every handle may outlive the ones it was opened from.
class CompoundStorage {
 public:
  ~CompoundStorage();
  CompoundStorage(const CompoundStorage&) = delete;
  CompoundStorage& operator=(const CompoundStorage&) = delete;

  // Opens the file read-only with exclusive sharing. path: Windows form or native.
  static std::unique_ptr<CompoundStorage> OpenFile(const std::wstring& path,
                                                   CompoundStatus* status = nullptr);
  // Reads a compound file held in memory. The bytes must outlive every handle.
  static std::unique_ptr<CompoundStorage> OpenMemory(const void* data, std::size_t size,
                                                     CompoundStatus* status = nullptr);

  // Children by name. An exact match wins; otherwise names are compared ignoring the
  // case of A-Z, as the format does. Null when absent or of the other kind.
  std::unique_ptr<CompoundStorage> OpenStorage(std::wstring_view name,
                                               CompoundStatus* status = nullptr) const;
  std::unique_ptr<CompoundStream> OpenStream(std::wstring_view name,
                                             CompoundStatus* status = nullptr) const;
  // Names of the children in the file's order.
  std::vector<std::wstring> ChildNames() const;

 private:
  explicit CompoundStorage(std::shared_ptr<CompoundNode> node) : node_(std::move(node)) {}
  std::shared_ptr<CompoundNode> OpenChild(std::wstring_view name, bool wantStorage,
                                          CompoundStatus* status) const;
  std::shared_ptr<CompoundNode> node_;
};

// One open stream, read from its start.
class CompoundStream {
 public:
  ~CompoundStream();
  CompoundStream(const CompoundStream&) = delete;
  CompoundStream& operator=(const CompoundStream&) = delete;

  std::uint64_t Size() const;
  std::uint64_t Position() const;
  bool Seek(std::uint64_t pos);
  // Reads up to n bytes at the current position: the count read (0 at the end), or -1
  // when the bytes cannot be read (broken sector chain, file shrunk or unreadable).
  std::int64_t Read(void* buf, std::size_t n);

 private:
  friend class CompoundStorage;
  explicit CompoundStream(std::shared_ptr<CompoundNode> node) : node_(std::move(node)) {}
  std::shared_ptr<CompoundNode> node_;
};

}  // namespace plat
