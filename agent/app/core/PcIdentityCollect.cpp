/*
 * Gathers what identifies the computer (host, user, processor, network adapters) and stores it in
 * the run configuration. The values are read into locals first and assigned together at the end.
 * The processor text prefers the registry and falls back to a cpuinfo-style file.
 */
#include "agent/app/core/PcIdentityCollect.h"

#include <unistd.h>

#include <fstream>

#include "agent/inventory/AgentLog.h"
#include "agent/inventory/PcIdentity.h"
#include "agent/inventory/RunConfig.h"
#include "platform/net.h"
#include "platform/registry.h"
#include "platform/text.h"

std::wstring GetProcessorText(const std::string& cpuInfoPath) {
  std::wstring name;
  plat::RegKey key;
  if (plat::RegKey::Open(plat::Hive::LocalMachine, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                         plat::KEY_READ, key) == 0) {
    plat::RegValue value;
    if (key.GetValue(L"ProcessorNameString", value) == 0 && value.data.size() <= 512)
      name = plat::RegStringFromData(value.data);
  }
  if (name.empty()) {
    std::ifstream in(cpuInfoPath);
    std::string line;
    while (std::getline(in, line)) {
      // Only the first "model name" line is used, as the loop ends after it: "model name : X 3000"
      // gives "X 3000".
      if (line.rfind("model name", 0) != 0) continue;
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) name = plat::TrimW(plat::FromUtf8(line.substr(colon + 1)));
      break;
    }
  }
  if (name.empty()) return L"";
  // Counts the processors online now; sysconf returns -1 on failure, which is raised to 1.
  long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (processors < 1) processors = 1;
  return plat::Format(L"%s (%d core)", name, static_cast<int>(processors));
}

void CollectPcIdentity(RunConfig& runConfig) {
  // Sockets need no start-up here; the step of the Windows program has nothing to do.
  const std::wstring computer = plat::GetHostName();
  const std::wstring user = GetCurrentUserName();
  const std::wstring cpu = GetProcessorText();
  // One adapter list serves both the address and the adapter text, so the two describe the same
  // state.
  AdapterInfoArray adapters;
  GetAdapterInfos(adapters);
  std::wstring internalIp, adapterText;
  SelectPrivateIpAddress(adapters, internalIp);
  BuildMacAddressText(adapters, adapterText);

  runConfig.m_strComputerName = computer;
  runConfig.SetCompany(L"");
  runConfig.SetUser(user);
  runConfig.m_strCpu = cpu;
  runConfig.m_strOs = L"-";
  runConfig.m_strInternalIp = internalIp;
  runConfig.m_strAdapterText = adapterText;
}
