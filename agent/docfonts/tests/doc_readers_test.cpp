/*
 * Checks a table of paths against the kind DocKindOf gives them: letter case does not matter, and
 * only an extension at the very end of the last path component counts.
 */
#include <gtest/gtest.h>

#include "agent/docfonts/DocReaders.h"

namespace {

TEST(DocKindOf, DecidesByTheFileNamesExtensionOnly) {
  // The row "hwp" has no dot and so no extension; in docs.hwp\readme the dot belongs to the
  // folder.
  const std::pair<const wchar_t*, DocKind> cases[] = {
      {L"C:\\docs\\report.hwp", DocKind::Hwp},
      {L"C:\\docs\\REPORT.HWP", DocKind::Hwp},
      {L"C:\\docs\\a.Pdf", DocKind::Pdf},
      {L"/home/u/a.pdf", DocKind::Pdf},
      {L"C:\\hwp\\report.pdf", DocKind::Pdf},      // a folder named hwp plays no part
      {L"C:\\pdf files\\setup.exe", DocKind::None},
      {L"C:\\docs\\a.hwp.lnk", DocKind::None},
      {L"C:\\docs\\hwpviewer.exe", DocKind::None},
      {L"C:\\docs.hwp\\readme", DocKind::None},
      {L"C:\\docs\\a.hwpx", DocKind::None},
      {L"a.hwp", DocKind::Hwp},
      {L"hwp", DocKind::None},
      {L"", DocKind::None},
  };
  for (const auto& [path, kind] : cases) EXPECT_EQ(DocKindOf(path), kind) << std::wstring(path).size();
}

}  // namespace
