// The holding folders (CheckOut\TMP_KVD, TMP_TLS, TMP_RST): where a deleted file and the
// earlier file a received one replaces are kept. Nothing there is ever overwritten, and
// the plain name holds the newest copy: the copy that held it moves aside to a
// generation name, "<stem>.<yyyymmdd-hhmmss>.<ext>" (local time of the move), then
// "-1", "-2"... before the extension when that is taken, so every copy keeps its
// extension and the open dialogs that list the folder by extension still show it. A
// name taken in another letter case counts as taken. Symbolic links and other
// non-regular files are never followed, copied or moved: one under the plain name keeps
// it, and the newcomer keeps a generation name.
#pragma once

#include <cstdint>
#include <string>

// The name the n-th try gives (0: the name itself; 1: the time stamp; n > 1: the time
// stamp with "-<n-1>").
std::wstring HoldingGeneration(const std::wstring& name, const std::wstring& stamp, int n);

// Copies the regular file `from` into folder (created when missing) under name, the
// earlier copy of that name moving aside. 0 or the Windows error code
// (kErrorAccessDenied for a link or any other non-regular file); nothing in the folder
// changes on failure. keptAs (optional) gets the name the copy has (name, or a
// generation name when the plain name could not be cleared).
std::uint32_t CopyIntoHoldingFolder(const std::wstring& from, const std::wstring& folder, const std::wstring& name,
                                    std::wstring* keptAs = nullptr);
// The same as a move: the regular file `from` goes into folder under name.
std::uint32_t MoveIntoHoldingFolder(const std::wstring& from, const std::wstring& folder, const std::wstring& name,
                                    std::wstring* keptAs = nullptr);
