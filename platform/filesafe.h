// File operations for folders that others may write into (a shared folder, the holding
// folders): nothing here follows a symbolic link, replaces what is there, or takes a
// device or a pipe for a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// True when the path itself (a symbolic link is not followed) is a regular file: false
// for a link, a folder, a device, a pipe or a socket, and when nothing is there.
bool IsRegularFileNoFollow(const std::wstring& path);
// True when something other than a regular file is at the path itself: a symbolic link
// (not followed, a dangling one included), a folder, a device, a pipe or a socket.
// False for a regular file and when nothing is there.
bool IsNonRegularEntry(const std::wstring& path);

// Copies a regular file to a new name without following a symbolic link at either end
// and without replacing anything: kErrorAlreadyExists when something of the name `to`
// exists (a link included), kErrorAccessDenied when `from` is not a regular file. The
// copy is written beside `to`, flushed and linked in, so `to` appears only complete.
// The Windows error code, 0 on success.
std::uint32_t CopyFileNoReplace(const std::wstring& from, const std::wstring& to);

// Why writing a file at path failed with the Windows error code `code`, in the words a
// user is shown: when the refusal (kErrorAccessDenied) comes from what stands at the
// path itself, that is named (a folder, a symbolic link, a pipe, a device or a socket,
// a read-only file); otherwise the system's text of the code. Code 0 (nothing was
// written for want of contents): "저장할 내용을 만들지 못했습니다.".
std::wstring WriteFailureReason(const std::wstring& path, std::uint32_t code);
// The message of a failed save or export: the headline, then the path (in the form the
// user knows, ShownPath) and the reason, each after a blank line:
// "<headline>\n\n파일 경로: <path>\n\n오류 내용: <reason>".
std::wstring WriteFailureMessage(const std::wstring& headline, const std::wstring& path, std::uint32_t code);

// Removes the temporary files AtomicFileWriter and the copies leave in a folder when
// the process that wrote them died (".<name>.~kex<12 hex digits>.tmp"): regular files
// only, and only those not written for olderThanSeconds, so that a temporary file
// another process is writing stays. The number removed.
std::size_t RemoveStaleTempFiles(const std::wstring& folder, std::int64_t olderThanSeconds);

}  // namespace plat
