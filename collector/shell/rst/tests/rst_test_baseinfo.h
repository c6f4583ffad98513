// A "#BASEINFO" row for result-document tests that the company panel's save checks
// accept (region, business type, company class, staff, company, the person who
// confirmed, telephone and address filled in).
#pragma once

#include <string>

#include "collector/shell/rst/core/CorpInfo.h"

inline std::wstring ValidBaseInfoRow(const std::wstring& pcCount) {
  CorpInfo info;
  info.area = 1;
  info.busiType = 1;
  info.busiDivision = 1;
  info.peopleCount = L"10";
  info.corpName = L"테스트㈜";
  info.identifierName = L"홍길동";
  info.identifierPosition = L"총무부";
  info.identifierRank = L"과장";
  info.corpTel = L"0212345678";
  info.corpAddress = L"서울";
  info.pcCount = pcCount;
  return CorpRow(info);
}
