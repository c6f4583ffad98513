// The target-PC dialog's engine over a result file: the PCs offered for a program (or
// all of them) with the cells each list row shows, and the installation rows written
// for the PCs ticked.
#pragma once

#include <string>
#include <vector>

class CFileRST;

inline constexpr const wchar_t* kNoPcLeftText =
    L"추가할 대상 PC가 없습니다. PC별 보기에서 대상PC를 추가해 주십시요.";
inline constexpr const wchar_t* kNothingTickedText = L"선택된 항목이 없습니다.";

struct PcOffer {
  int userRow = -1;  // "#USERINFO" row
  // 순번 (position among the offered PCs from 1), 회사(부서)명, 사용자명, 컴퓨터명, PC종류.
  std::wstring number, group, user, pc, kind;
};

// The PCs to offer, in table order: every "#USERINFO" row when swRow is below 0, else
// the rows whose ID has no "#PCHISTORY" row of the program in "#SWLIST" row swRow. An
// installation whose PC is gone counts for nothing, so "none left" is an empty offer.
std::vector<PcOffer> OfferPcs(CFileRST& file, int swRow);

// Appends an installation of the program in "#SWLIST" row swRow (user ID, program ID,
// exeFile, the other cells "-") for each "#USERINFO" row in userRows and raises the
// program's INSTALL_CNT (a count that is not all digits counts as -1) by the rows the
// table took. Returns that number; RIGHT_CNT and the modified flag are the caller's.
int AddInstallations(CFileRST& file, int swRow, const std::vector<int>& userRows, const std::wstring& exeFile);
