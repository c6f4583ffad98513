// Resource numbers of the check-list window and the target-PC dialog. The search and
// add buttons (1 and 2) and the select and cancel buttons are the toolkit's wxID_OK
// and wxID_CANCEL.
#pragma once

namespace res {

// Check-list window "SW 찾기".
enum : int {
  IDD_CHECKLIST_DLG = 28909,
  IDC_CHECKLIST_LIST = 26655,
  IDC_CHECKLIST_COMPANY = 26665,
  IDC_CHECKLIST_PRODUCT = 26666,
  IDC_CHECKLIST_TYPE = 26675,
};

// Target-PC dialog "대상 PC를 선택해 주세요.".
enum : int {
  IDD_PCSELECT_DLG = 312,
  IDC_PCSELECT_ALL = 26691,
  IDC_PCSELECT_LIST = 26662,
};

}  // namespace res
