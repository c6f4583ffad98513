// Message codes of the document-font run: from its worker to its progress dialog, and
// the end of the run to the agent's main dialog.
#pragma once

#include <cstdint>

#include "platform/post.h"

// The agent-wide message header, when present, holds the main dialog's codes.
#if __has_include("agent/inventory/AgentMessages.h")
#include "agent/inventory/AgentMessages.h"
#else
// The document-font run is over: wParam non-zero failed, else lParam non-zero
// cancelled, else succeeded. Posted by the main dialog to itself once the progress
// dialog has closed.
inline constexpr std::uint32_t WM_DOCFONT_RUN_FINISHED = plat::WM_APP + 0x3B;
#endif

// From the worker to the progress dialog.
inline constexpr std::uint32_t WM_DOCFONT_BEGIN = plat::WM_APP + 0x32;
// wParam 1 when the run failed, lParam 1 when it was cancelled.
inline constexpr std::uint32_t WM_DOCFONT_END = plat::WM_APP + 0x33;
inline constexpr std::uint32_t WM_DOCFONT_LOADMAP_BEGIN = plat::WM_APP + 0x34;
inline constexpr std::uint32_t WM_DOCFONT_LOADMAP_END = plat::WM_APP + 0x35;
inline constexpr std::uint32_t WM_DOCFONT_COLLECT_BEGIN = plat::WM_APP + 0x36;
inline constexpr std::uint32_t WM_DOCFONT_COLLECT_END = plat::WM_APP + 0x37;
// wParam the number of documents to read.
inline constexpr std::uint32_t WM_DOCFONT_SCAN_BEGIN = plat::WM_APP + 0x38;
inline constexpr std::uint32_t WM_DOCFONT_SCAN_END = plat::WM_APP + 0x39;
// wParam the queue index of the document about to be read, lParam the number of
// documents.
inline constexpr std::uint32_t WM_DOCFONT_SCAN_FILE = plat::WM_APP + 0x3A;
