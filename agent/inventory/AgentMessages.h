// Message codes the agent's workers and dialogs post to each other (WM_APP based).
// Shared by the engines, which only post, and the windows, which handle them.
#pragma once

#include <cstdint>

#include "platform/post.h"

// To the main dialog.
// A result row was added (wParam 0, lParam 0): the main dialog refreshes its list.
inline constexpr std::uint32_t WM_REFRESH_RESULT_LIST = plat::WM_APP + 1;
// The software inspection is over: wParam non-zero failed, else lParam non-zero
// cancelled, else succeeded. Posted by the main dialog to itself once the inspection
// dialog has closed.
inline constexpr std::uint32_t WM_RUN_FINISHED = plat::WM_APP + 12;
// The document-font inspection is over; wParam and lParam as for WM_RUN_FINISHED.
inline constexpr std::uint32_t WM_DOCFONT_RUN_FINISHED = plat::WM_APP + 0x3B;

// From the inspection worker to the inspection dialog.
inline constexpr std::uint32_t WM_RUN_BEGIN = plat::WM_APP + 2;
// wParam 1 when a phase failed, lParam 1 when cancelled.
inline constexpr std::uint32_t WM_RUN_END = plat::WM_APP + 3;
inline constexpr std::uint32_t WM_COUNT_FOLDERS_BEGIN = plat::WM_APP + 4;
// wParam folders counted, lParam the cancel flag.
inline constexpr std::uint32_t WM_COUNT_FOLDERS_END = plat::WM_APP + 5;
inline constexpr std::uint32_t WM_COLLECT_FOLDERS_BEGIN = plat::WM_APP + 6;
// wParam folders queued, lParam the cancel flag.
inline constexpr std::uint32_t WM_COLLECT_FOLDERS_END = plat::WM_APP + 7;
// wParam the bar's range (folders counted).
inline constexpr std::uint32_t WM_SCAN_BEGIN = plat::WM_APP + 8;
// lParam the cancel flag.
inline constexpr std::uint32_t WM_SCAN_END = plat::WM_APP + 9;
// wParam the queue index of the folder just scanned.
inline constexpr std::uint32_t WM_SCAN_FOLDER = plat::WM_APP + 10;
// wParam the queue index of the folder scanned whole, lParam the running number of
// its sub-folders entered.
inline constexpr std::uint32_t WM_SCAN_SUBFOLDER = plat::WM_APP + 11;
