// The holding folders (CheckOut\TMP_KVD, TMP_TLS, TMP_RST): where a deleted file and the
// earlier file a received one replaces are kept. Nothing there is ever overwritten: a
// name already taken gets a generation of its own, "<stem>.<yyyymmdd-hhmmss>.<ext>"
// (local time), then "-1", "-2"... before the extension, so the file keeps its
// extension and the open dialogs that list the folder by extension still show it.
// Symbolic links and other non-regular files are never followed, copied or moved.
#pragma once

#include <cstdint>
#include <string>

// The name the n-th try gives (0: the name itself; 1: the time stamp; n > 1: the time
// stamp with "-<n-1>").
std::wstring HoldingGeneration(const std::wstring& name, const std::wstring& stamp, int n);

// Copies the regular file `from` into folder (created when missing) under a name not
// taken there. 0 or the Windows error code (kErrorAccessDenied for a link or any other
// non-regular file); keptAs (optional) gets the name used.
std::uint32_t CopyIntoHoldingFolder(const std::wstring& from, const std::wstring& folder, const std::wstring& name,
                                    std::wstring* keptAs = nullptr);
// The same as a move: the regular file `from` goes into folder under a name not taken.
std::uint32_t MoveIntoHoldingFolder(const std::wstring& from, const std::wstring& folder, const std::wstring& name,
                                    std::wstring* keptAs = nullptr);
