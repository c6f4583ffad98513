// The aggregate view's work without windows: the rows of its program list, the
// installation rows of one program, and the result tables made from the ticked
// programs ("결과작성").
//
// Program rows keep the index of their "#SWLIST" row, so a row hidden from the list
// (GUBUN "99") never shifts the ticks or the programs taken into a result onto other
// rows.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/timeutil.h"

class CTable;
class CFileRST;
class CFileTLS;

// The text the aggregate list shows for a SW_TYPE cell: "0" and "상용" 상용, "1" 쉐어,
// "2" 프리, "3" 폰트, "4" Conditional, anything else "-".
std::wstring TlsSwTypeText(const std::wstring& swType);
// The text of a PC_KINDS cell: "0" 브랜드, "1" 조립, anything else "-".
std::wstring TlsPcKindText(const std::wstring& pcKinds);

// One row of the program list.
struct TlsProgramRow {
  int tableRow = -1;                // its "#SWLIST" row
  std::vector<std::wstring> cells;  // 순번, 구분, 유형, 저작권사, 프로그램명, 설치갯수, ETC ("-" empty)
  int check = 0;                    // ticked (every GUBUN but "2")
};

// The program list of an aggregate's "#SWLIST", rows of GUBUN "99" left out. The
// running number is zero-padded to 3 digits, or to the digits of the row count from
// 1000 rows on.
std::vector<TlsProgramRow> TlsProgramRows(const CTable& swList);

// The installations of an aggregate file by program: built once, then each program's
// rows cost one look-up.
class TlsInstallIndex {
 public:
  explicit TlsInstallIndex(CFileTLS& tls);
  // The installation list of "#SWLIST" row swRow: for each "#PCHISTORY" row whose
  // SW_ID equals the program's ID, with the first "#USERINFO" row whose ID equals its
  // USER_ID (a history row without one is left out): number (3 digits), GROUP_NAME,
  // USER_NAME, PC_NAME, PC_IP, EXE_FILE, PATH, INSTALL_DATE, SERIAL_NO and the PC kind.
  // Empty for a row that does not exist.
  std::vector<std::vector<std::wstring>> Rows(int swRow) const;

 private:
  CFileTLS& tls_;
  std::unordered_map<std::string, std::vector<int>> historyOf_;  // SW_ID -> history rows
  std::unordered_map<std::string, int> userOf_;                  // ID -> first user row
};

// The result version text that a new result file carries in "#HEADER".
inline constexpr const wchar_t* kNewResultVersion = L"Kestralux2019.20190415";

// Fills the empty result tables of rst from the aggregate: every PC unchanged (IDs
// kept); for each "#SWLIST" row index in swRows, in that order, the program row with
// its licence count RIGHT_CNT and, when the result table takes the row, its
// installations. RIGHT_CNT is INSTALL_CNT for a freeware or untyped program (SW_TYPE
// "2" or "-") that is no package (GUBUN not "0"), else "0"; an operating-system row
// (ETC "OS", any case) installed on brand PCs (PC_KINDS "0") counts those
// installations instead. Indexes outside the table are skipped. Returns the number
// of PCs of the result.
int MakeResultTables(CFileTLS& tls, const std::vector<int>& swRows, CFileRST& rst);

// The bare name of the result file made from the aggregate file aggregatePath at
// time now: the aggregate's name without extension, "_", the local date and time as
// yyyymmdd_hhmmss, ".rst"; with "_2", "_3"... before the extension while exists()
// says the name is taken in the result folder.
std::wstring MadeResultName(const std::wstring& aggregatePath, plat::TimeT now,
                            const std::function<bool(const std::wstring&)>& exists);
