// The check list and the font list as the collector's key-file download and the agent's
// key-file update take them. The input is plain text (code page 949), enciphered as a
// data file before it is read. Whatever it holds, both programs give one verdict on
// it as a check list and one as a font list, the rule gives the same kind from the
// file as from its lines, and no file is taken as both kinds.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "CollectorInput.h"
#include "QuietAgentLog.h"
#include "agent/app/core/KeyFileUpdate.h"
#include "collector/data/codec/KeyFileKind.h"
#include "collector/shell/update/core/KeyFileDownload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  KeepHistoryLogUnwritten();
  QuietAgentLog();
  static MemoryFile file;
  PutEnciphered(file, ByteArray(data, data + size));

  std::wstring title;
  const bool collectorCheck = KeyFileFitsItsName(L"windowchecklist.dat", file.Path());
  if (collectorCheck != ValidateKeyFile(0, file.Path(), title)) std::abort();
  const bool collectorFont = KeyFileFitsItsName(L"fontchecklist.dat", file.Path());
  if (collectorFont != ValidateKeyFile(3, file.Path(), title)) std::abort();
  if (collectorCheck && collectorFont) std::abort();

  const KeyListKind kind = KeyListKindOfFile(file.Path());
  ByteArray plain(data, data + size);
  EncipherBytes(plain);
  StringArray lines;
  if (DecipherBytesToLines(lines, plain) ? KeyListKindOfLines(lines) != kind : kind != KeyListKind::kNeither)
    std::abort();
  return 0;
}
