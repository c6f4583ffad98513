// What the collector's windows use of the data files and aggregation, in one place:
// the data-file classes and their tables, the key-file store, the utilities, the
// history log and the aggregation job, plus the download-date message that the
// key-file download sends to the main frame. Include this rather than the single
// headers of collector/data.
#pragma once

#include <cstdint>
#include <string>

#include "collector/data/Aggregation.h"
#include "collector/data/CollectorUtil.h"
#include "collector/data/FileCheckList.h"
#include "collector/data/FileKVD.h"
#include "collector/data/FilePackage.h"
#include "collector/data/FileRST.h"
#include "collector/data/FileTLS.h"
#include "collector/data/KeyFileStore.h"
#include "collector/data/MakeTlsJob.h"
#include "collector/data/codec/DataCodec.h"
#include "collector/data/codec/HistoryLog.h"
#include "collector/data/codec/Table.h"

// g_strKeyFileFolder: the program folder with its trailing backslash, at most 259
// characters, set once at start-up before any key file is loaded.
inline constexpr std::size_t kMaxKeyFileFolder = 259;
inline std::wstring KeyFileFolder() { return GetKeyFileFolder(); }

// The message of the key-file download worker to the main frame: lParam is a new
// InspectEventVersion that the receiver owns and deletes.
inline constexpr std::uint32_t WM_DOWNLOAD_TIME = 0x592;
struct InspectEventVersion {
  int nCode = 0;
  std::wstring strVersion;  // the download date, "%Y-%m-%d"
};
