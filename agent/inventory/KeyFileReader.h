// The reading rules that the agent's four key-file lists share: open, decipher, find
// the section markers (the last occurrence of each) and check their order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class KeyFileStatus {
  Ok,
  OpenFailed,     // title: FileErrorText of the open failure's cause
  Empty,          // "복호화 오류"
  MarkerMissing,  // "파일 손상 오류"
  BadOrder,       // "컨텐츠 오류"
};

struct KeyFileContent {
  std::vector<std::wstring> lines;        // the deciphered lines
  std::vector<std::size_t> markerLines;   // line index of each marker, in the order given
  int openCause = 0;                      // file exception cause of an open failure
};

// Reads path with the markers (start and end of each section, sections in file
// order). On failure title is set to the list's error title for the status.
KeyFileStatus ReadKeyFile(const std::wstring& path, const std::vector<const wchar_t*>& markers,
                          KeyFileContent& content, std::wstring& title);

// The line after the header start marker (marker 0).
std::wstring KeyFileHeader(const KeyFileContent& content);

// The rows of the section whose start marker is markers[startIndex]: the lines
// strictly between it and the next marker, each without carriage returns. The lines
// are moved out of content.
std::vector<std::wstring> TakeKeyFileRows(KeyFileContent& content, std::size_t startIndex);

// Cause code of a file error, as the file exception of the open reports it
// (2 file not found, 3 bad path, 4 too many open files, 5 access denied,
// 11 sharing violation, 1 anything else).
int FileErrorCause(std::uint32_t winError, const std::wstring& path);
