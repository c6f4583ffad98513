// Control and menu numbers of the aggregate view (form 317, popup menu 321).
#pragma once

namespace res {
enum : int {
  IDD_TLS_FORM = 317,
  IDR_POPUP_TLS = 321,
  IDC_TLS_BTN_INSTALL_LIST = 26629,  // "설치내역"
  IDC_TLS_LIST_SW = 26630,           // programs, with check boxes
  IDC_TLS_LIST_INSTALL = 26631,      // installations of the selected program
  IDC_TLS_BTN_MAKE_RESULT = 26633,   // "결과작성"
};
}  // namespace res
