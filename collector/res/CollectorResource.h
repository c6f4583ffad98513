// Resource numbers of the collector: commands, panes, templates, toolbar and strings.
#pragma once

#include <wx/defs.h>

#include "platform/wx/commandid.h"

namespace res {

// Document templates (menu, icon and document string of each).
enum : int { IDR_KVDTYPE = 28905, IDR_TLSTYPE = 28906, IDR_RSTTYPE = 28907, IDR_MAINFRAME = 128 };

// Commands of the class library. Menu ids of the toolkit stop at 0x7FFF, so the
// library's numbers (57600 new, 57601 open, 57602 close, 57603 save, 57604 save as,
// 57606 printer set-up, 57607 print, 57616 first recent file, 57648 new window, 57649
// arrange icons, 57650 cascade, 57651 tile, 57664 about, 57665 exit, 59393 status bar)
// are the toolkit's stock ids, which its document manager handles as the library did.
enum : int {
  ID_FILE_NEW = wxID_NEW, ID_FILE_OPEN = wxID_OPEN, ID_FILE_CLOSE = wxID_CLOSE, ID_FILE_SAVE = wxID_SAVE,
  ID_FILE_SAVE_AS = wxID_SAVEAS, ID_FILE_PRINT_SETUP = wxID_PRINT_SETUP, ID_FILE_PRINT = wxID_PRINT,
  ID_FILE_MRU_FILE1 = wxID_FILE1, ID_APP_ABOUT = wxID_ABOUT, ID_APP_EXIT = wxID_EXIT,
  ID_WINDOW_NEW = wxID_HIGHEST + 1, ID_WINDOW_ARRANGE = wxID_HIGHEST + 2, ID_WINDOW_CASCADE = wxID_HIGHEST + 3,
  ID_WINDOW_TILE_HORZ = wxID_HIGHEST + 4, ID_VIEW_STATUS_BAR = wxID_HIGHEST + 5,
  ID_WINDOW_MANAGER = 131, ID_VIEW_CUSTOMIZE = 126,
};

// The pane menu "도킹 창": one show/hide entry per file pane, then per toolbar (the
// standard toolbar, then the user's toolbars 59432..59441 in their order).
enum : int {
  ID_VIEW_PANE_FIRST = wxID_HIGHEST + 20, ID_VIEW_PANE_LAST = wxID_HIGHEST + 27,
  ID_VIEW_TOOLBAR_FIRST = wxID_HIGHEST + 30, ID_VIEW_TOOLBAR_LAST = wxID_HIGHEST + 40,
  // Entries of the toolbars' own menus (quick add or remove of their buttons, and the
  // toolbar's reset).
  ID_TOOLBAR_QUICK_FIRST = wxID_HIGHEST + 100, ID_TOOLBAR_QUICK_LAST = wxID_HIGHEST + 199,
  ID_TOOLBAR_QUICK_RESET = wxID_HIGHEST + 200,
};
// Text of the customise command in the pane menu and on the user's toolbars.
inline constexpr const wchar_t* kCustomizeText = L"사용자 지정...";

// The collector's own commands.
enum : int {
  ID_VIEW_APPLOOK_WIN_2000 = 205, ID_VIEW_APPLOOK_OFF_XP = 206, ID_VIEW_APPLOOK_WIN_XP = 207,
  ID_VIEW_APPLOOK_OFF_2003 = 208, ID_VIEW_APPLOOK_VS_2005 = 209, ID_VIEW_APPLOOK_VS_2008 = 210,
  ID_VIEW_APPLOOK_OFF_2007_BLUE = 215, ID_VIEW_APPLOOK_OFF_2007_BLACK = 216,
  ID_VIEW_APPLOOK_OFF_2007_SILVER = 217, ID_VIEW_APPLOOK_OFF_2007_AQUA = 218, ID_VIEW_APPLOOK_WINDOWS_7 = 219,
  ID_CHECKLIST = 26798, ID_RUN_AGENT = 26816, ID_CLOSE_ALL_FILES = 26817, ID_DB_UPDATE = 26818,
  ID_SETTINGS = 26819,
  // Beyond the toolkit's menu ids: lowered (plat::WxCommandId).
  ID_ABOUT_KESTRALUX = plat::WxCommandId(32792), ID_AGGREGATE_ALL = plat::WxCommandId(32800),
  ID_SHARED_FOLDER = plat::WxCommandId(32806), ID_FILE_SERVER = plat::WxCommandId(32810),
};

// The ids that meet in the frame's menus and toolbars (the ranges by their ends).
static_assert(plat::WxIdsDistinct(
    {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_PRINT_SETUP, ID_FILE_PRINT,
     ID_FILE_MRU_FILE1, wxID_FILE9, ID_APP_ABOUT, ID_APP_EXIT, ID_WINDOW_NEW, ID_WINDOW_ARRANGE, ID_WINDOW_CASCADE,
     ID_WINDOW_TILE_HORZ, ID_VIEW_STATUS_BAR, ID_WINDOW_MANAGER, ID_VIEW_CUSTOMIZE, ID_VIEW_PANE_FIRST,
     ID_VIEW_PANE_LAST, ID_VIEW_TOOLBAR_FIRST, ID_VIEW_TOOLBAR_LAST, ID_TOOLBAR_QUICK_FIRST, ID_TOOLBAR_QUICK_LAST,
     ID_TOOLBAR_QUICK_RESET, ID_VIEW_APPLOOK_WIN_2000, ID_VIEW_APPLOOK_OFF_XP, ID_VIEW_APPLOOK_WIN_XP,
     ID_VIEW_APPLOOK_OFF_2003,
     ID_VIEW_APPLOOK_VS_2005, ID_VIEW_APPLOOK_VS_2008, ID_VIEW_APPLOOK_OFF_2007_BLUE, ID_VIEW_APPLOOK_OFF_2007_BLACK,
     ID_VIEW_APPLOOK_OFF_2007_SILVER, ID_VIEW_APPLOOK_OFF_2007_AQUA, ID_VIEW_APPLOOK_WINDOWS_7, ID_CHECKLIST,
     ID_RUN_AGENT, ID_CLOSE_ALL_FILES, ID_DB_UPDATE, ID_SETTINGS, ID_ABOUT_KESTRALUX, ID_AGGREGATE_ALL,
     ID_SHARED_FOLDER, ID_FILE_SERVER}));

// The collector's own number of a command id of the frame's menus, keys and toolbars: the
// lowered commands come back to their numbers (32792, ...), every other id is its own.
// What is stored names commands so, whatever ids the toolkit needs.
constexpr int FrameCommandNumber(int id) {
  return plat::CommandOfWxId(id, {ID_ABOUT_KESTRALUX, ID_AGGREGATE_ALL, ID_SHARED_FOLDER, ID_FILE_SERVER});
}

// Panes of the main frame.
enum : int { IDW_KVD_PANE = 1000, IDW_RST_PANE = 1001, IDW_TLS_PANE = 1002 };

// Dialogs.
enum : int { IDD_ABOUTBOX = 100, IDD_ABOUT_KESTRALUX = 163, IDC_ABOUT_VERSION = 26711, IDC_ABOUT_TEXT = 26747 };

// The settings dialog (28922) and its controls.
enum : int {
  IDD_SETTING = 28922, IDC_SETTING_IS_DETAIL = 26678, IDC_SETTING_IS_CLOSE = 26679, IDC_SETTING_IS_EXIST = 26680,
  IDC_SETTING_STRAIGHT = 26704, IDC_SETTING_PACKAGING = 1013, IDC_SETTING_IS_FONT = 26686,
  IDC_SETTING_IS_FONT_ONLY = 26682, IDC_SETTING_HASH_COMPARE = 1014, IDC_SETTING_MONITORING_LOG = 1016,
  IDC_SETTING_AREA = 27817, IDC_SETTING_REGU_FORM = 26690, IDC_SETTING_REGU_ORGAN = 27818,
  IDC_SETTING_REGULATOR = plat::WxWindowId(46713),
  IDC_SETTING_OPTIONS_GROUP = 1015, IDC_SETTING_RST_GROUP = 26712,
};
static_assert(plat::WxIdsDistinct({IDC_SETTING_IS_DETAIL, IDC_SETTING_IS_CLOSE, IDC_SETTING_IS_EXIST,
                                   IDC_SETTING_STRAIGHT, IDC_SETTING_PACKAGING, IDC_SETTING_IS_FONT,
                                   IDC_SETTING_IS_FONT_ONLY, IDC_SETTING_HASH_COMPARE, IDC_SETTING_MONITORING_LOG,
                                   IDC_SETTING_AREA, IDC_SETTING_REGU_FORM, IDC_SETTING_REGU_ORGAN,
                                   IDC_SETTING_REGULATOR, IDC_SETTING_OPTIONS_GROUP, IDC_SETTING_RST_GROUP, wxID_OK,
                                   wxID_CANCEL}));

// The share information dialog (361) and its controls.
enum : int {
  IDD_SHARED_FOLDER_INFO = 361, IDC_SHARE_TITLE = 1036, IDC_SHARE_NAME = 1009, IDC_SHARE_NETWORK_PATH = 1010,
  IDC_SHARE_FOLDER_PATH = 1037,
};

// The look the frame starts with when none is stored (Office 2007 black).
inline constexpr int kDefaultAppLook = ID_VIEW_APPLOOK_OFF_2007_BLACK;

// Status-bar text of the second pane (string 57682).
inline constexpr const wchar_t* kStatusNotice =
    L"                  영리 및 민/형사상 증거자료로 활용할 수 없습니다.                                 ";

}  // namespace res
