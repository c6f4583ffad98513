#include "agent/inventory/CopyrightScope.h"

#include "agent/inventory/CheckList.h"
#include "agent/inventory/RunConfig.h"
#include "platform/text.h"

void CopyrightScope::Load(const CheckList& checkList) {
  // Needed because CollectDispCompanies keeps the flags of holders already present.
  holders.clear();
  checkList.CollectDispCompanies(holders);
}

std::vector<std::wstring> CopyrightScope::Available(const std::wstring& search) const {
  const std::wstring needle = plat::LowerAZ(plat::TrimW(search));
  std::vector<std::wstring> out;
  for (const auto& [holder, chosen] : holders) {
    if (chosen) continue;
    if (!needle.empty() && plat::LowerAZ(holder).find(needle) == std::wstring::npos) continue;
    out.push_back(holder);
  }
  return out;
}

std::vector<std::wstring> CopyrightScope::Chosen() const {
  std::vector<std::wstring> out;
  for (const auto& [holder, chosen] : holders)
    if (chosen) out.push_back(holder);
  return out;
}

void CopyrightScope::Choose(const std::vector<std::wstring>& names) {
  for (const auto& name : names) {
    const auto it = holders.find(name);
    if (it != holders.end()) it->second = true;
  }
}

void CopyrightScope::Unchoose(const std::vector<std::wstring>& names) {
  for (const auto& name : names) {
    const auto it = holders.find(name);
    if (it != holders.end()) it->second = false;
  }
}

bool CopyrightScope::HasChoice() const {
  for (const auto& [holder, chosen] : holders)
    if (chosen) return true;
  return false;
}

bool CopyrightScope::CommitTo(RunConfig& runConfig) {
  if (!HasChoice()) return false;
  // The swap leaves the run record's previous map in holders, so call Load before starting another
  // choice.
  holders.swap(runConfig.m_selectedCompanies);
  return true;
}
