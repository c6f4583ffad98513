// Fuzzes the receiving side of the result-file transfer with what a peer could send:
// the header decoder, and a receiver fed the bytes in pieces whose sizes the input's
// first byte picks, storing into a private folder. A stored file must be a bare name
// ending in .kvd inside that folder, holding exactly the announced bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "collector/shell/net/core/FileReceive.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
  static const fs::path dir = fs::path(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") /
                              ("kex_receive_fuzz_" + std::to_string(::getpid()));
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= kReceiveHeaderSize) {
    TransferHeader h;
    if (ParseTransferHeader(data, 1 << 20, h) == HeaderError::kNone && h.type == 2) {
      if (h.name.empty() || h.name.find_first_of(L"\\/") != std::wstring::npos || h.length >= kReceiveLengthLimit)
        std::abort();
    }
  }
  fs::remove_all(Folder());
  fs::create_directories(Folder() / "KVD");
  const std::wstring kvd = plat::ToWindowsPath((Folder() / "KVD").string());
  const std::wstring holding = plat::ToWindowsPath((Folder() / "TMP_KVD").string());
  {
    CTransferReceiver r(kvd, holding, 1 << 16);
    const std::size_t piece = size ? (data[0] % 37) + 1 : 1;
    std::size_t at = 0;
    while (at < size && r.GetState() != CTransferReceiver::State::kDone) {
      std::size_t n = std::min(piece, size - at);
      at += r.Feed(data + at, n);
      if (r.GetState() != CTransferReceiver::State::kDone && n > 0 && r.WantBytes() == 0) std::abort();
    }
    const bool stored = r.GetOutcome() == CTransferReceiver::Outcome::kStored;
    r.Abort();
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(Folder() / "KVD")) {
      ++files;
      const std::wstring name = plat::FromUtf8(e.path().filename().string());
      if (!stored || name != r.Name() || fs::file_size(e.path()) != r.Length()) std::abort();
    }
    if (files != (stored ? 1u : 0u)) std::abort();
  }
  fs::remove_all(Folder());
  return 0;
}
