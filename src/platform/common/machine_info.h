// What the real backend tells of the machine itself: system, memory, processor.
#pragma once

#include "platform/platform.h"

namespace plat {

std::string MachineOsLine();
uint64_t MachineMemoryBytes();
CpuInfo MachineCpu();

// Reads the processor's identification from /proc/cpuinfo text (machines
// without the CPUID instruction, and the clock figure on every machine).
void ParseCpuInfoText(const std::string& text, CpuInfo& cpu);

}  // namespace plat
