// Read-only access to the storages and streams of a compound file, as the document
// readers need it: open a file, open a child stream or storage by name, a stream's
// size, and reading a stream from its start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace plat {
class CompoundStorage;
class CompoundStream;
}  // namespace plat

class StructuredStorage {
 public:
  // A stream read that failed, with its result code. what() is the base class's.
  class ComException : public std::exception {
   public:
    explicit ComException(std::int32_t hr) noexcept : hr_(hr) {}
    std::int32_t GetHResult() const noexcept { return hr_; }

   private:
    std::int32_t hr_;
  };

  static constexpr std::int32_t kOk = 0;                                        // S_OK
  static constexpr std::int32_t kReadFault = static_cast<std::int32_t>(0x8003001E);  // STG_E_READFAULT

  // One open storage. writable only chooses the access of children opened below it;
  // everything here is read-only, so it is always 0.
  class Storage {
   public:
    ~Storage();
    int writable = 0;
    const std::wstring& Path() const { return path_; }

   private:
    friend class StructuredStorage;
    Storage(std::unique_ptr<plat::CompoundStorage> impl, std::wstring path);
    std::unique_ptr<plat::CompoundStorage> impl_;
    std::wstring path_;  // of the file, for the read-fault hook
  };

  class Stream {
   public:
    ~Stream();
    // The size's low 32 bits.
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(GetSize64()); }
    std::uint64_t GetSize64() const;
    // Reads up to cb bytes at the current position into pv; *pcbRead gets the count.
    // kOk, or kReadFault when the bytes cannot be read. Callers raise ComException
    // on a negative result.
    std::int32_t Read(void* pv, std::uint32_t cb, std::uint32_t* pcbRead);

   private:
    friend class StructuredStorage;
    Stream(std::unique_ptr<plat::CompoundStream> impl, std::wstring path, std::wstring name);
    std::unique_ptr<plat::CompoundStream> impl_;
    std::wstring path_, name_;
  };

  // Null when the file cannot be opened or is not a compound file.
  static std::unique_ptr<Storage> OpenStorage(const std::wstring& path);
  // The same over a compound file held in memory; the bytes must outlive every handle.
  static std::unique_ptr<Storage> OpenStorageInMemory(const void* data, std::size_t size);
  // Null when there is no such child. A name of more than 31 UTF-16 units throws
  // std::invalid_argument (a programming error, not a document fault).
  static std::unique_ptr<Stream> OpenStream(const Storage& storage, const std::wstring& name);
  static std::unique_ptr<Storage> OpenSubStorage(const Storage& storage, const std::wstring& name);

  // Tests: a hook that sees every stream read (file path, stream name) and returns a
  // result code to fail it with, or kOk to let it run. Empty function: no hook.
  using ReadFaultHook = std::function<std::int32_t(const std::wstring& path, const std::wstring& stream)>;
  static void SetReadFaultHook(ReadFaultHook hook);
};
