// Control numbers of the print dialog and of the batch print window.
#pragma once

inline constexpr int IDC_PAGE_SETUP = 26615;        // "페이지설정"
inline constexpr int IDC_PREVIEW = 26614;           // "미리보기"
inline constexpr int IDC_BATCH_PRINT = 1018;        // "일괄인쇄"
inline constexpr int IDC_REPORT_KIND = 26626;       // report combo
inline constexpr int IDC_REPORT_BROWSER = 26622;    // browser of the print dialog
inline constexpr int IDC_ALLPRINT_BROWSER = 1031;   // browser of a batch print window
// The ten column check boxes, position 0 to 9.
inline constexpr int kColumnCheckIds[10] = {26702, 26694, 26695, 26696, 26697, 26698, 26699, 26700, 26701, 26703};
