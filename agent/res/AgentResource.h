// Resource numbers of the agent's main window and its dialogs: dialog templates,
// controls, menu commands and images. Controls and commands are wx window and menu ids.
#pragma once

// ---- dialog templates ----
inline constexpr int IDD_KESTRALUXAGENTV2_DIALOG = 102;
// Three names differ only in their prefix: IDD_LIST_EXPAND (162) is the dialog, IDC_LIST_EXPAND
// (1052) the list control and ID_LIST_EXPAND (32784) the menu command. Mixing them up still
// compiles, as all are plain ints.
inline constexpr int IDD_LIST_EXPAND = 162;
inline constexpr int IDD_USER_INFO = 164;

// ---- images (numbered PNG files of agent/res) ----
inline constexpr int IDR_MAINFRAME = 128;       // window icon
// An image's number also names its PNG file, so the constant and the file have to change together.
inline constexpr int IDB_MAIN_BACKGROUND = 130;
// Out of sequence with the other images: 166 lies among the dialog numbers, so check both groups
// before taking a new number there.
inline constexpr int IDB_USERINFO_BACKGROUND = 166;
inline constexpr int IDB_CLOSE = 132;
inline constexpr int IDB_DETAIL = 133;
// Each _ON image is numbered one above its plain one: 133 and 134, 135 and 136, 137 and 138, 139
// and 140.
inline constexpr int IDB_DETAIL_ON = 134;
inline constexpr int IDB_FONT_IN_FILE = 135;
inline constexpr int IDB_FONT_IN_FILE_ON = 136;
inline constexpr int IDB_FONT = 137;
inline constexpr int IDB_FONT_ON = 138;
inline constexpr int IDB_FONT_ONLY = 139;
inline constexpr int IDB_FONT_ONLY_ON = 140;
inline constexpr int IDB_EXCEL = 141;
inline constexpr int IDB_KVD = 142;
inline constexpr int IDB_SELECTIVE = 143;
inline constexpr int IDB_START = 145;
inline constexpr int IDB_CAPTION_CLOSE = 146;
inline constexpr int IDB_CAPTION_MINIMIZE = 147;
inline constexpr int IDB_CAPTION_MENU = 148;

// ---- main dialog (102) ----
inline constexpr int IDC_BTN_START = 1000;
inline constexpr int IDC_BTN_FONT = 1001;
inline constexpr int IDC_BTN_FONT_ONLY = 1002;
inline constexpr int IDC_BTN_FONT_IN_FILE = 1003;
inline constexpr int IDC_BTN_DETAIL = 1004;
inline constexpr int IDC_BTN_SELECTIVE = 1005;
inline constexpr int IDC_BTN_EXCEL = 1006;
inline constexpr int IDC_BTN_KVD = 1007;
inline constexpr int IDC_BTN_CLOSE = 1008;
inline constexpr int IDC_TITLE_BAND = 1009;
// 1010 is skipped here because InventoryDialogIds.h uses it for IDC_INSPECT_PROGRESS. Control
// numbers are distinct across both headers; a new one should be checked against both, since wx
// command events travel up to parent windows and are matched by id.
inline constexpr int IDC_STATIC_STATUS = 1011;
inline constexpr int IDC_LIST_RESULT = 1012;
inline constexpr int IDC_BTN_MENU = 1013;
inline constexpr int IDC_BTN_MINIMIZE = 1014;
inline constexpr int IDC_BTN_CAPTION_CLOSE = 1015;
inline constexpr int IDC_STATIC_TRANSFER = 1115;

// ---- enlarged list (162) ----
inline constexpr int IDC_LIST_EXPAND = 1052;

// ---- user information (164) ----
inline constexpr int IDC_TREE_DRIVES = 1053;
inline constexpr int IDC_EDIT_COMPUTER = 1054;
inline constexpr int IDC_EDIT_COMPANY = 1055;
inline constexpr int IDC_EDIT_USER = 1056;
inline constexpr int IDC_RADIO_BRAND_PC = 1057;
inline constexpr int IDC_RADIO_ASSEMBLED_PC = 1058;
inline constexpr int IDC_EDIT_FILE_PART = 1059;
inline constexpr int IDC_STATIC_FILE_PREFIX = 1060;
inline constexpr int IDC_STATIC_FILE_SUFFIX = 1061;
inline constexpr int IDC_USERINFO_TITLE_BAND = 1062;
// End of the unbroken run from 1053. The next numbers taken are 1068 and 1072, both in
// InventoryDialogIds.h.
inline constexpr int IDC_CHECK_HIDDEN = 1063;

// ---- settings (152) and its pages "일반" (154), "서버" (156), "고급" (160) ----
inline constexpr int IDD_SETTINGS = 152;
inline constexpr int IDD_SETTINGS_TAB_1 = 154;
inline constexpr int IDD_SETTINGS_TAB_2 = 156;
// The suffix is no page index: TAB_4 is the third page, and there is no TAB_3. The numbers 154,
// 156 and 160 are not evenly spaced either, so a page cannot be computed from its position.
inline constexpr int IDD_SETTINGS_TAB_4 = 160;
inline constexpr int IDC_SETTINGS_TAB = 1022;
inline constexpr int IDC_BTN_RESET_ALL = 1027;
inline constexpr int IDC_CHECK_IS_EXIST = 1030;
inline constexpr int IDC_CHECK_ALERT_MSG = 1032;
inline constexpr int IDC_CHECK_PACKAGING = 1029;
// The default and apply buttons have no fixed distance: 1041 and 1031 here, 1028 and 1026 on the
// second page, 1042 and 1051 on the last. Use the names, not an offset.
inline constexpr int IDC_BTN_TAB1_DEFAULT = 1041;
inline constexpr int IDC_BTN_TAB1_APPLY = 1031;
inline constexpr int IDC_CHECK_TRANSFER_ENABLE = 1025;
inline constexpr int IDC_EDIT_SERVER_IP = 1023;
inline constexpr int IDC_EDIT_SERVER_PORT = 1024;
inline constexpr int IDC_BTN_TAB2_DEFAULT = 1028;
inline constexpr int IDC_BTN_TAB2_APPLY = 1026;
inline constexpr int IDC_CHECK_DISP_PROG_MSG = 1044;
inline constexpr int IDC_CHECK_DISP_PROG_MSG_DETAIL = 1045;
inline constexpr int IDC_EDIT_DIR_DEPTH = 1048;
inline constexpr int IDC_SPIN_DIR_DEPTH = 1050;
inline constexpr int IDC_BTN_TAB4_DEFAULT = 1042;
inline constexpr int IDC_BTN_TAB4_APPLY = 1051;

// ---- about (100) and open-source notice (189) ----
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_OPEN_SOURCE_LICENSE = 189;
inline constexpr int IDC_STATIC_VERSION = 1017;
inline constexpr int IDC_STATIC_UPDATE_DATE = 1116;
inline constexpr int IDC_BTN_OPEN_SOURCE_LICENSE = 1118;
inline constexpr int IDC_LINK_OPEN_SOURCE = 1117;

// ---- menu 149 ----
inline constexpr int IDR_MENU_MAIN = 149;
// Menu commands start at 32771, far above the control numbers and outside the range of wxWidgets'
// stock ids (4999 to 5999), so they collide with neither.
inline constexpr int ID_FILE_OPEN_KVD = 32771;
inline constexpr int ID_CHECKLIST_UPDATE = 32772;
inline constexpr int ID_FILE_SEARCH = 32773;
inline constexpr int ID_SETTINGS = 32781;
inline constexpr int ID_APP_ABOUT_AGENT = 32782;
inline constexpr int ID_LIST_EXPAND = 32784;
inline constexpr int ID_FILE_TRANSFER = 32786;
