/*
 * Tells from the contents of a deciphered list whether it names programs or only fonts. The four
 * section markers must be found first, in order; then the EXE_FILE cell of each checklist row is
 * counted as a program, a font or nothing, and the counts decide the kind. A file that cannot be
 * opened or deciphered gets the same kNeither as one with the wrong shape.
 */
#include "collector/data/codec/KeyFileKind.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/file.h"
#include "platform/text.h"

namespace {

constexpr std::size_t kExeFileCell = 5;
constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

std::wstring WithoutCr(std::wstring_view line) {
  std::wstring out(line);
  std::erase(out, L'\r');
  return out;
}

// The cells of a row, split at TAB, up to and including EXE_FILE.
std::size_t SplitCells(std::wstring_view row, std::array<std::wstring_view, kExeFileCell + 1>& cells) {
  // Returns 6 for a complete row and less for a short one; cells past the sixth are ignored. The
  // views point into row, which must outlive them.
  std::size_t n = 0, start = 0;
  while (n < cells.size()) {
    const std::size_t tab = row.find(L'\t', start);
    cells[n++] = row.substr(start, tab == std::wstring_view::npos ? std::wstring_view::npos : tab - start);
    if (tab == std::wstring_view::npos) break;
    start = tab + 1;
  }
  return n;
}

bool NamesNothing(std::wstring_view exeFile) {
  return exeFile.empty() || exeFile == L"-" || plat::EqualsNoCaseAZ(exeFile, L"null");
}

}  // namespace

bool IsFontFileName(std::wstring_view name) {
  for (const wchar_t* ext : {L".ttf", L".ttc", L".otf", L".otc", L".fon", L".fnt", L".pfb", L".pfm"}) {
    // The name must be longer than the extension, so a bare ".ttf" is not a font file.
    const std::size_t n = std::wstring_view(ext).size();
    if (name.size() > n && plat::EqualsNoCaseAZ(name.substr(name.size() - n), ext)) return true;
  }
  return false;
}

KeyListKind KeyListKindOfLines(const StringArray& lines) {
  static const wchar_t* const kMarkers[] = {L"#HEADER_START", L"#HEADER_END", L"#CHECKLIST_START", L"#CHECKLIST_END"};
  std::size_t exact[4] = {kNoLine, kNoLine, kNoLine, kNoLine};
  std::size_t withoutCr[4] = {kNoLine, kNoLine, kNoLine, kNoLine};
  // A repeated marker overwrites the earlier index, so the last one counts. A later copy that
  // matches only once its CR is removed makes the two indexes differ, which ends in kNeither.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool hasCr = lines[i].find(L'\r') != std::wstring::npos;
    const std::wstring bare = hasCr ? WithoutCr(lines[i]) : std::wstring();
    for (std::size_t m = 0; m < 4; ++m) {
      if (lines[i] == kMarkers[m]) exact[m] = i;
      if ((hasCr ? bare : lines[i]) == kMarkers[m]) withoutCr[m] = i;
    }
  }
  for (std::size_t m = 0; m < 4; ++m) {
    // Missing, or another line to one of the two readers: no verdict both would share.
    if (exact[m] == kNoLine || exact[m] != withoutCr[m]) return KeyListKind::kNeither;
    if (m > 0 && exact[m - 1] >= exact[m]) return KeyListKind::kNeither;
  }

  std::size_t programs = 0, fonts = 0, broken = 0;
  std::array<std::wstring_view, kExeFileCell + 1> cells;
  for (std::size_t i = exact[2] + 1; i < exact[3]; ++i) {
    const std::wstring row = WithoutCr(lines[i]);
    // The count is tested first because a short row leaves views of an earlier row in the later
    // cells. Of the number in the first cell only overflow breaks a row; text that is no number
    // passes here.
    if (SplitCells(row, cells) <= kExeFileCell ||
        plat::ParseInt32(cells[0]).status == plat::NumStatus::OutOfRange) {
      ++broken;
      continue;
    }
    const std::wstring exeFile = plat::TrimW(cells[kExeFileCell]);
    if (NamesNothing(exeFile)) continue;
    ++(IsFontFileName(exeFile) ? fonts : programs);
  }
  // One program outweighs any number of fonts but tolerates no broken row: one program and three
  // fonts give kCheckList, one program and one broken row kNeither. Without programs broken rows
  // are ignored, so two fonts and one broken row give kFontList.
  if (programs > 0) return broken == 0 ? KeyListKind::kCheckList : KeyListKind::kNeither;
  return fonts > 0 ? KeyListKind::kFontList : KeyListKind::kNeither;
}

KeyListKind KeyListKindOfFile(const std::wstring& path) {
  plat::File file;
  if (!file.Open(path, plat::kFileRead | plat::kShareDenyNone)) return KeyListKind::kNeither;
  StringArray lines;
  if (!DecipherOpenFileToLines(lines, file)) return KeyListKind::kNeither;
  return KeyListKindOfLines(lines);
}
