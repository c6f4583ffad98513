// A generated result document for the report benchmarks: pcs PCs, 1,000 programs and
// rows installations spread evenly over the PCs, with Korean names as real audits have.
#pragma once

#include <string>

#include "collector/data/FileRST.h"
#include "platform/text.h"

// Fills three tables of an existing result document with fixed, repeatable rows and no randomness.
// Programs and PCs are numbered from 1, and each history row points at one of each by that number,
// so changing a range here means changing it in the history loop too. pcs must be above zero when
// rows is, since it divides the row number.
inline void FillReportBenchDocument(CFileRST& rst, int pcs, int rows) {
  const int programs = 1000;
  for (int s = 0; s < programs; ++s)
    rst.m_pSwList->AddRowCells({std::to_wstring(s + 1), L"SW", std::to_wstring(5000 + s), plat::Format(L"저작사 %d", s % 97),
                                plat::Format(L"프로그램 %d 한글판", s), plat::Format(L"%d,000", s % 500), L"12", L"-",
                                std::to_wstring(s % 3), L"-", L"-", L"-", L"3"});
  for (int p = 0; p < pcs; ++p)
    rst.m_pUserInfo->AddRowCells({std::to_wstring(p + 1), plat::Format(L"부서 %d", p % 40), plat::Format(L"PC-%05d", p),
                                  plat::Format(L"사용자%d", p), L"Intel", L"Windows 10 Pro", L"0",
                                  plat::Format(L"10.%d.%d.%d", p / 65536 % 256, p / 256 % 256, p % 256), L"-"});
  rst.m_pPcHistory->ReserveRows(static_cast<std::size_t>(rows));
  // With 1,000 PCs, h = 1001 gives PC 2 and program 920. 7919 shares no factor with 1,000, so
  // 1,000 consecutive rows name every program once.
  for (int h = 0; h < rows; ++h)
    rst.m_pPcHistory->AddRowCells({std::to_wstring(h % pcs + 1), std::to_wstring((h * 7919) % programs + 1),
                                   L"program.exe", L"C:\\Program Files\\Vendor\\Program", L"2024-01-01",
                                   plat::Format(L"SN-%08d", h), L"2024-01-02"});
}
