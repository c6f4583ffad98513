// Dialog and control numbers of the document-font windows.
#pragma once

// The document choice.
constexpr int IDD_DOC_FONT = 184;
constexpr int IDC_DOC_SELECT_FILE = 1104;    // radio "파일 선택"
constexpr int IDC_DOC_SELECT_FOLDER = 1105;  // radio "폴더 선택"
constexpr int IDC_DOC_FILE_PATH = 1106;      // file path with its browse button
constexpr int IDC_DOC_COMPUTER = 1107;
constexpr int IDC_DOC_COMPANY = 1108;
constexpr int IDC_DOC_USER = 1109;
constexpr int IDC_DOC_NAME_PART = 1110;
constexpr int IDC_DOC_PATH_LABEL = 1111;
constexpr int IDC_DOC_FOLDER_PATH = 1112;    // folder path with its browse button

// The document-font progress dialog.
constexpr int IDD_INSPECT_DOC_FONT = 187;
constexpr int IDC_DOCFONT_PROGRESS = 1102;  // the bar with its percentage
constexpr int IDC_DOCFONT_STATUS = 1114;
constexpr int IDC_DOCFONT_MARQUEE = 1119;   // the marquee of the preparing phases
