// The PC identity of the run record, collected when the main dialog first shows.
#pragma once

#include <string>

class RunConfig;

// "%s (%d core)" of the processor name (registry store, else /proc/cpuinfo) and the
// number of logical processors; empty when no name is found.
std::wstring GetProcessorText(const std::string& cpuInfoPath = "/proc/cpuinfo");

// Computer name, an empty company, user name, processor text, OS text "-", internal
// address and the adapters text.
void CollectPcIdentity(RunConfig& runConfig);
