#include "platform/compound.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <gsf/gsf-infile-impl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include "platform/file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace plat {

// One libgsf object (the root storage, a sub-storage or a stream) with what must stay
// alive under it: the parent node, and for a file the open file that holds the share
// rule.
struct CompoundNode {
  GsfInput* input = nullptr;
  std::uint64_t sourceSize = 0;  // bytes of the whole compound file
  std::shared_ptr<CompoundNode> parent;
  std::shared_ptr<File> file;
  ~CompoundNode() {
    if (input) g_object_unref(input);
  }
};

namespace {

void DropLibraryMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libgsf reports broken files through GLib warnings on stderr; our callers get a result
// instead, so the messages are dropped.
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    gsf_init();
    const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK & ~G_LOG_LEVEL_ERROR);
    g_log_set_handler("libgsf:msole", levels, DropLibraryMessage, nullptr);
    g_log_set_handler("libgsf", levels, DropLibraryMessage, nullptr);
  });
}

void SetStatus(CompoundStatus* status, CompoundStatus value) {
  if (status) *status = value;
}

// Opens the compound reader over source (taking over its reference).
std::shared_ptr<CompoundNode> MakeRoot(GsfInput* source, std::shared_ptr<File> file,
                                       CompoundStatus* status);

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

// The root entry (entry 0 of the directory) heads the tree and has no siblings. libgsf
// walks sibling links of the root anyway, builds entries for them that belong to no
// storage and never frees them; such a file is refused before libgsf sees it. A link
// to none or to the root itself (which libgsf ignores) is no sibling. read(offset, n,
// out) reads n bytes of the file; a file too short or too odd to hold the root entry
// is left to libgsf to refuse.
template <class Read>
bool RootEntryHasSiblings(Read&& read) {
  std::uint8_t header[512];
  if (!read(0, sizeof header, header)) return false;
  const unsigned shift = header[30] | (header[31] << 8);
  if (shift < 6 || shift > 30) return false;
  const std::uint64_t sector = std::uint64_t(1) << shift;
  const std::uint32_t dirStart = Le32(header + 48);
  if (dirStart >= 0xFFFFFFFAu) return false;  // no directory: a special sector number
  const std::uint64_t rootAt = (sector > 512 ? sector : 512) + std::uint64_t(dirStart) * sector;
  std::uint8_t links[8];
  if (!read(rootAt + 68, sizeof links, links)) return false;
  constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
  for (const std::uint32_t link : {Le32(links), Le32(links + 4)})
    if (link != kNoEntry && link != 0) return true;
  return false;
}

}  // namespace

std::unique_ptr<CompoundStorage> CompoundStorage::OpenFile(const std::wstring& path,
                                                           CompoundStatus* status) {
  InitLibrary();
  SetStatus(status, CompoundStatus::CannotOpen);
  // Only regular files: opening a FIFO or a device would block or never end.
  const std::string native = ToNativePath(path);
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  auto file = std::make_shared<File>();
  if (!file->Open(path, kFileRead | kShareExclusive)) return nullptr;
  const auto readFile = [fd = file->fd()](std::uint64_t at, std::size_t n, std::uint8_t* out) {
    return ::pread(fd, out, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
  };
  if (RootEntryHasSiblings(readFile)) {
    SetStatus(status, CompoundStatus::NotCompound);
    return nullptr;
  }
  int fd = ::dup(file->fd());
  if (fd < 0) return nullptr;
  FILE* stream = ::fdopen(fd, "rb");
  if (!stream) {
    ::close(fd);
    return nullptr;
  }
  GsfInput* source = gsf_input_stdio_new_FILE(native.c_str(), stream, FALSE);
  if (!source) {
    std::fclose(stream);
    return nullptr;
  }
  auto node = MakeRoot(source, std::move(file), status);
  if (!node) return nullptr;
  return std::unique_ptr<CompoundStorage>(new CompoundStorage(std::move(node)));
}

std::unique_ptr<CompoundStorage> CompoundStorage::OpenMemory(const void* data, std::size_t size,
                                                             CompoundStatus* status) {
  InitLibrary();
  SetStatus(status, CompoundStatus::CannotOpen);
  if (!data && size > 0) return nullptr;
  const auto readMemory = [data, size](std::uint64_t at, std::size_t n, std::uint8_t* out) {
    if (at > size || n > size - at) return false;
    std::memcpy(out, static_cast<const std::uint8_t*>(data) + at, n);
    return true;
  };
  if (RootEntryHasSiblings(readMemory)) {
    SetStatus(status, CompoundStatus::NotCompound);
    return nullptr;
  }
  static const guint8 kEmpty = 0;
  GsfInput* source = gsf_input_memory_new(size ? static_cast<const guint8*>(data) : &kEmpty,
                                          static_cast<gsf_off_t>(size), FALSE);
  if (!source) return nullptr;
  auto node = MakeRoot(source, nullptr, status);
  if (!node) return nullptr;
  return std::unique_ptr<CompoundStorage>(new CompoundStorage(std::move(node)));
}

namespace {

std::shared_ptr<CompoundNode> MakeRoot(GsfInput* source, std::shared_ptr<File> file,
                                       CompoundStatus* status) {
  const gsf_off_t sourceSize = gsf_input_size(source);
  GError* err = nullptr;
  GsfInfile* root = gsf_infile_msole_new(source, &err);
  g_object_unref(source);  // the compound reader keeps its own reference
  if (err) g_error_free(err);
  if (!root) {
    SetStatus(status, CompoundStatus::NotCompound);
    return nullptr;
  }
  auto node = std::make_shared<CompoundNode>();
  node->input = GSF_INPUT(root);
  node->sourceSize = sourceSize > 0 ? static_cast<std::uint64_t>(sourceSize) : 0;
  node->file = std::move(file);
  SetStatus(status, CompoundStatus::Ok);
  return node;
}

}  // namespace

CompoundStorage::~CompoundStorage() = default;

std::shared_ptr<CompoundNode> CompoundStorage::OpenChild(std::wstring_view name, bool wantStorage,
                                                         CompoundStatus* status) const {
  SetStatus(status, CompoundStatus::NotFound);
  GsfInfile* dir = GSF_INFILE(node_->input);
  const int count = gsf_infile_num_children(dir);
  int exact = -1, folded = -1;
  for (int i = 0; i < count; ++i) {
    const char* childName = gsf_infile_name_by_index(dir, i);
    if (!childName) continue;
    const std::wstring wide = FromUtf8(childName);
    if (wide == name) {
      exact = i;
      break;
    }
    if (folded < 0 && EqualsNoCaseAZ(wide, name)) folded = i;
  }
  const int index = exact >= 0 ? exact : folded;
  if (index < 0) return nullptr;
  // Through the class so that a broken child is a result, not a GLib warning on stderr.
  GError* err = nullptr;
  GsfInput* child = G_TYPE_INSTANCE_GET_CLASS(dir, GSF_INFILE_TYPE, GsfInfileClass)->child_by_index(dir, index, &err);
  if (err) g_error_free(err);
  if (!child) {
    // The entry exists but its sectors cannot be followed.
    SetStatus(status, CompoundStatus::NotCompound);
    return nullptr;
  }
  // A storage has a child count (possibly 0); a stream has none (-1).
  const bool isStorage = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
  if (isStorage != wantStorage) {
    g_object_unref(child);
    return nullptr;
  }
  // Stream data is stored as it is, so a stream cannot be larger than its file: a size
  // beyond that is a damaged entry, not a reason to set memory aside.
  if (!isStorage && gsf_input_size(child) > static_cast<gsf_off_t>(node_->sourceSize)) {
    g_object_unref(child);
    SetStatus(status, CompoundStatus::NotCompound);
    return nullptr;
  }
  auto node = std::make_shared<CompoundNode>();
  node->input = child;
  node->sourceSize = node_->sourceSize;
  node->parent = node_;
  SetStatus(status, CompoundStatus::Ok);
  return node;
}

std::unique_ptr<CompoundStorage> CompoundStorage::OpenStorage(std::wstring_view name,
                                                              CompoundStatus* status) const {
  auto node = OpenChild(name, true, status);
  if (!node) return nullptr;
  return std::unique_ptr<CompoundStorage>(new CompoundStorage(std::move(node)));
}

std::unique_ptr<CompoundStream> CompoundStorage::OpenStream(std::wstring_view name,
                                                            CompoundStatus* status) const {
  auto node = OpenChild(name, false, status);
  if (!node) return nullptr;
  return std::unique_ptr<CompoundStream>(new CompoundStream(std::move(node)));
}

std::vector<std::wstring> CompoundStorage::ChildNames() const {
  std::vector<std::wstring> names;
  GsfInfile* dir = GSF_INFILE(node_->input);
  const int count = gsf_infile_num_children(dir);
  for (int i = 0; i < count; ++i) {
    const char* childName = gsf_infile_name_by_index(dir, i);
    names.push_back(childName ? FromUtf8(childName) : std::wstring());
  }
  return names;
}

CompoundStream::~CompoundStream() = default;

std::uint64_t CompoundStream::Size() const {
  const gsf_off_t size = gsf_input_size(node_->input);
  return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

std::uint64_t CompoundStream::Position() const {
  const gsf_off_t pos = gsf_input_tell(node_->input);
  return pos > 0 ? static_cast<std::uint64_t>(pos) : 0;
}

bool CompoundStream::Seek(std::uint64_t pos) {
  if (pos > Size()) return false;
  return !gsf_input_seek(node_->input, static_cast<gsf_off_t>(pos), G_SEEK_SET);
}

std::int64_t CompoundStream::Read(void* buf, std::size_t n) {
  const gsf_off_t remaining = gsf_input_remaining(node_->input);
  if (remaining < 0) return -1;
  if (static_cast<std::uint64_t>(remaining) < n) n = static_cast<std::size_t>(remaining);
  if (n == 0) return 0;
  // libgsf reads a whole request or nothing; keep requests of a bounded size so a
  // failure part-way still reports the bytes before it.
  constexpr std::size_t kChunk = std::size_t(1) << 20;
  auto* out = static_cast<guint8*>(buf);
  std::size_t done = 0;
  while (done < n) {
    const std::size_t part = n - done < kChunk ? n - done : kChunk;
    if (!gsf_input_read(node_->input, part, out + done))
      return done > 0 ? static_cast<std::int64_t>(done) : -1;
    done += part;
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace plat
