// What the three file panes do with their folders, without a window: the parameters
// of each pane, listing a folder, moving a file into the pane's holding folder, the
// message of a failed move, and the path a double click opens.
//
// Every path is built from the program folder: <program folder>CheckOut\<folder>\<name>.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FilePaneKind { Kvd, Tls, Rst };

struct FilePaneSpec {
  FilePaneKind kind;
  const wchar_t* folder;          // under CheckOut
  const wchar_t* extension;       // listed extension, without the dot
  const wchar_t* columnTitle;
  const wchar_t* holdingFolder;   // under CheckOut, where deleted files go
  const wchar_t* deleteQuestion;
  int paneId;                     // window id of the pane in the main frame
};

const FilePaneSpec& FilePaneSpecOf(FilePaneKind kind);

// <program folder>CheckOut\<folder>, without a trailing backslash.
std::wstring FilePaneFolder(FilePaneKind kind);
std::wstring FilePaneHoldingFolder(FilePaneKind kind);

struct FolderListing {
  // Every entry that "*.<extension>" finds, in the order the folder gives them, but
  // symbolic links.
  std::vector<std::wstring> names;
  // Entries whose names cannot be read as text (or hold a backslash), so that no path
  // built from them would reach them: left out of names, shown as far as readable.
  std::vector<std::wstring> unreadableNames;
};

// Lists "<folder>\*.<extension>". A missing folder lists nothing.
FolderListing ListFolderFiles(const std::wstring& folder, const std::wstring& extension);
// The status-bar text for names a listing of folder left out; empty when none.
std::wstring UnreadableNamesText(const std::wstring& folder, const std::vector<std::wstring>& unreadableNames);

// Moves CheckOut\<folder>\<name> into CheckOut\<holding folder> (created when missing):
// as <name>, or as a generation of its own when that name is taken there, so an earlier
// copy is never overwritten (HoldingFolder.h). A symbolic link or any other non-regular
// file is not moved (5). 0, or the Windows error code of the failure (32 while an open
// document holds the file); keptAs (optional) gets the name in the holding folder.
std::uint32_t MoveToHoldingFolder(FilePaneKind kind, const std::wstring& name, std::wstring* keptAs = nullptr);
// The message of a failed delete: "삭제할 수 없습니다.\n\n<reason>\n\n파일위치: <source>".
std::wstring DeleteFailureText(std::uint32_t error, const std::wstring& sourcePath);

// The path a double click opens for a listed name: by its extension (A-Z case
// ignored; only a dot after the last backslash counts) under CheckOut\KVD, TLS or RST;
// a name with another or no extension is returned unchanged.
std::wstring OpenPathByType(const std::wstring& name);
