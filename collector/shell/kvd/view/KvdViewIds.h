// Window and command numbers of the per-PC view (form 315, popup menu 318).
#pragma once

#include "platform/wx/commandid.h"

namespace res {

enum : int {
  IDD_KVD_FORM = 315,
  IDR_KVDSW_MENU = 318,
  IDC_KVD_USERINFO = 26619,  // button and command "사용자 정보"
  IDC_KVD_LIST = 26620,
  IDC_KVD_GROUP = 26621,
  IDC_KVD_EXPORT = 1018,     // "엑셀 저장"
  ID_SW_DELETE = 26790,
  ID_SW_SEARCH = 26792,
  ID_SW_DIRECT_INPUT = 26793,
  ID_SW_MODIFY = plat::WxCommandId(32811),
};
static_assert(plat::WxIdsDistinct(
    {IDC_KVD_USERINFO, IDC_KVD_LIST, IDC_KVD_GROUP, IDC_KVD_EXPORT, ID_SW_DELETE, ID_SW_SEARCH, ID_SW_DIRECT_INPUT,
     ID_SW_MODIFY}));

}  // namespace res
