// A small result document for the report and export tests, and golden-file helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFileRST;

// Three PCs, four programs, eight installations (see report_fixture.cpp).
void FillFixture(CFileRST& rst);
// Adds a row to a table of the document from cells joined with '|'.
void AddRow(CFileRST& rst, const std::wstring& tag, const std::wstring& cellsWithBars);
// The expected bytes of a golden file: tests/golden/<name>, UTF-8 text with one piece
// per line; the lines are joined without their line ends, "\n" and "\r" written
// out stand for LF and CR, and the result is encoded in code page 949.
std::vector<std::uint8_t> Golden(const std::string& name);
// Bytes as text for a readable failure message (CP949 decoded).
std::wstring Show(const std::vector<std::uint8_t>& bytes);
