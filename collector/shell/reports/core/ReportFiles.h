// Writing the report pages and table exports to disk.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The folder the report pages go to: <program folder>CheckOut\RST.
std::wstring ReportFolder(const std::wstring& programFolder);
// Makes the report folder and writes the page built by `build` into it under fileName,
// replacing what was there. The path, or empty: without a message when the folder
// cannot be made, after a message box naming the error when the file cannot be
// opened or written.
std::wstring WriteReportPage(const std::wstring& programFolder, const std::wstring& fileName,
                             const std::function<std::vector<std::uint8_t>()>& build);
// Creates or truncates the file and writes the bytes; the Windows error code, 0 on success.
std::uint32_t WriteWholeFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes, bool exclusive);
// folder + separator + name, with the separator the folder's form asks for ('/' for a
// native folder, '\' for a Windows-form one); no second separator after one that ends it.
std::wstring JoinFolder(const std::wstring& folder, const std::wstring& name);
