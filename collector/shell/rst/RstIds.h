// Control and command numbers of the result view (form 316, menu 320).
#pragma once

#include "platform/wx/commandid.h"

namespace rstid {

enum : int {
  // Form 316.
  IDC_SAVE = 26641, IDC_ADD_RESULTS = 26692, IDC_MERGE_RESULTS = 26693, IDC_DEL_PRIVACY = 26640,
  IDC_CORP_INFO = 26638, IDC_INSTALL_LIST = 26635, IDC_EXPORT_EXCEL = 26639, IDC_SEARCH = 26642,
  IDC_VIEW_BY_SW = 26663, IDC_VIEW_BY_PC = 26664, IDC_MOVE_UP = 26705, IDC_MOVE_DOWN = 26706,
  IDC_LIST1 = 26636, IDC_LIST2 = 26637, IDC_ALL = 1018,
  // The in-place editor of either list.
  IDC_INPLACE_EDIT = 1004,
  // Popup items of menu 320 (26638 and 26635 are the buttons' numbers; 32812 lowered).
  ID_RST_SEARCH_CHECKLIST = 26806, ID_RST_DIRECT_INPUT = 26807, ID_RST_DELETE_SW = 26809,
  ID_RST_COPY = 26826, ID_RST_PASTE = 26827, ID_RST_EXPORT_SW = 26820, ID_RST_ADD_PC = 26811,
  ID_RST_EDIT_INSTALL = plat::WxCommandId(32812), ID_RST_DELETE_PC = 26810, ID_RST_EXPORT_PC = 26821,
};
static_assert(plat::WxIdsDistinct({IDC_SAVE, IDC_ADD_RESULTS, IDC_MERGE_RESULTS, IDC_DEL_PRIVACY, IDC_CORP_INFO,
                                   IDC_INSTALL_LIST, IDC_EXPORT_EXCEL, IDC_SEARCH, IDC_VIEW_BY_SW, IDC_VIEW_BY_PC,
                                   IDC_MOVE_UP, IDC_MOVE_DOWN, IDC_LIST1, IDC_LIST2, IDC_ALL, IDC_INPLACE_EDIT,
                                   ID_RST_SEARCH_CHECKLIST, ID_RST_DIRECT_INPUT, ID_RST_DELETE_SW, ID_RST_COPY,
                                   ID_RST_PASTE, ID_RST_EXPORT_SW, ID_RST_ADD_PC, ID_RST_EDIT_INSTALL,
                                   ID_RST_DELETE_PC, ID_RST_EXPORT_PC}));

}  // namespace rstid
