// Dialog and control numbers of the inventory's windows.
#pragma once

// The inspection progress dialog.
constexpr int IDD_INSPECT = 179;
constexpr int IDC_INSPECT_PROGRESS = 1010;  // the bar with its percentage
constexpr int IDC_INSPECT_MARQUEE = 1072;   // the marquee of the preparing phases
constexpr int IDC_INSPECT_STATUS = 1113;

// The choice of copyright holders.
constexpr int IDD_SELECT_COPYRIGHT_COMPANY = 171;
constexpr int IDC_COMPANY_FIND = 1081;
constexpr int IDC_COMPANY_SEARCH = 1083;
constexpr int IDC_COMPANY_AVAILABLE = 1084;
constexpr int IDC_COMPANY_CHOSEN = 1085;
constexpr int IDC_COMPANY_ADD = 1086;
constexpr int IDC_COMPANY_REMOVE = 1068;

// The choice of package editions.
constexpr int IDD_SELECT_PACKAGE_EDITION = 175;
constexpr int IDC_EDITION_LIST = 1089;
