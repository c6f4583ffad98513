// Shared fixtures of the document-font run tests: a drive C: over a temporary folder,
// HWP and PDF documents written there, a font list built in memory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../HwpFixture.h"
#include "../PdfFixture.h"
#include "agent/inventory/KeyLists.h"
#include "platform/testsupport/testsupport.h"

namespace docfonttest {

// "함초롬바탕" and "함초롬돋움".
inline const std::u16string kBatang16 = u"\uD568\uCD08\uB86C\uBC14\uD0D5";
inline const std::u16string kDotum16 = u"\uD568\uCD08\uB86C\uB3CB\uC6C0";
inline const std::wstring kBatang = L"\uD568\uCD08\uB86C\uBC14\uD0D5";
inline const std::wstring kDotum = L"\uD568\uCD08\uB86C\uB3CB\uC6C0";

// Makes the temporary folder drive C: for its lifetime, so that documents have
// Windows-form paths C:\...; the detected table comes back afterwards.
class DriveC {
 public:
  DriveC();
  ~DriveC();
  DriveC(const DriveC&) = delete;
  DriveC& operator=(const DriveC&) = delete;

  // Native path of C:\<relative> (relative with '\' or '/').
  std::filesystem::path Native(const std::wstring& relative) const;
  // Writes an HWP document whose first section uses the given faces, in order.
  std::wstring Hwp(const std::wstring& relative, const std::vector<std::u16string>& faces);
  // Writes a PDF whose font objects carry these /BaseFont texts.
  std::wstring Pdf(const std::wstring& relative, const std::vector<std::string>& baseFonts);
  std::wstring Bytes(const std::wstring& relative, const std::string& bytes);
  std::wstring Folder(const std::wstring& relative);

 private:
  kextest::TempDir dir_;
};

// A font-list row of the #CHECKLIST layout: DB_ID, COMPANY, PRODUCT, VERSION,
// ORIGINAL_FILE, EXE_FILE, DISP_COMPANY, DISP_PRODUCT, PRICE and the rest.
std::wstring FontRow(const std::wstring& dbId, const std::wstring& company, const std::wstring& product,
                     const std::wstring& version = L"1.0", const std::wstring& originalFile = L"font.ttf");

// Cell i (0: the row number) of a result row.
std::wstring Cell(const std::wstring& row, std::size_t i);

}  // namespace docfonttest
