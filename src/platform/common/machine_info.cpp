/*
 * Gathers a description of the machine from Linux system calls, text files under /etc, /proc and
 * /sys, and the CPUID instruction on x86. MachineCpu asks the processor first and then hands the
 * partly filled CpuInfo to ParseCpuInfoText, which adds what is still missing. A source that
 * cannot be read leaves its field at a default or zero instead of raising an error.
 */
#include "platform/common/machine_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace plat {

namespace {

// A file that cannot be opened gives an empty string, which the callers parse as no lines or as
// the number 0.
std::string ReadText(const char* path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Trim(const std::string& s) {
    // Quotes are stripped too, for the quoted value of PRETTY_NAME. Text made up of blanks and
    // quotes gives an empty string.
    const auto b = s.find_first_not_of(" \t\"");
    const auto e = s.find_last_not_of(" \t\"\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

std::string MachineOsLine() {
    std::string line = "Linux";
    utsname u{};
    if (uname(&u) == 0) line = std::string(u.sysname) + " " + u.release + " " + u.machine;
    std::istringstream os(ReadText("/etc/os-release"));
    for (std::string l; std::getline(os, l);)
        if (l.rfind("PRETTY_NAME=", 0) == 0) line += " (" + Trim(l.substr(12)) + ")";
    return line;
}

uint64_t MachineMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 on failure, which gives 0 here. Widening before the product matters where
    // long has 32 bits: 1048576 pages of 4096 bytes make 4294967296.
    return pages > 0 && size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(size) : 0;
}

void ParseCpuInfoText(const std::string& text, CpuInfo& cpu) {
    std::istringstream in(text);
    uint32_t family = 0, model = 0, stepping = 0;
    bool haveFamily = false;
    for (std::string l; std::getline(in, l);) {
        const auto colon = l.find(':');
        if (colon == std::string::npos) {
            // The blank line between processors has no colon, so it ends the loop once a family
            // has been read.
            if (haveFamily) break;  // the first processor is enough
            continue;
        }
        const std::string key = Trim(l.substr(0, colon)), value = Trim(l.substr(colon + 1));
        const uint32_t number = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        if (key == "vendor_id" && cpu.vendor.empty()) cpu.vendor = value;
        else if (key == "cpu family") family = number, haveFamily = true;
        else if (key == "model") model = number;
        else if (key == "stepping") stepping = number;
        else if (key == "cpu MHz" && cpu.clockKHz == 0)
            cpu.clockKHz = static_cast<uint32_t>(std::lround(std::strtod(value.c_str(), nullptr) * 1000.0));
        else if (key == "flags" && !cpu.hasCpuid) {
            // The added spaces make whole words match, even at either end of the list: sse is
            // found, but not inside sse2 or ssse3.
            const std::string flags = " " + value + " ";
            cpu.mmx = flags.find(" mmx ") != std::string::npos;
            cpu.simd = flags.find(" sse ") != std::string::npos;
            cpu.tsc = flags.find(" tsc ") != std::string::npos;
        }
    }
    if (!cpu.hasCpuid && haveFamily) {
        cpu.hasCpuid = true;
        cpu.maxLeaf = 1;
        // Packs the low four bits of each number as CPUID leaf 1 does: family 6, model 8, stepping
        // 3 give 0x683.
        cpu.signature = (family & 15) << 8 | (model & 15) << 4 | (stepping & 15);
    }
}

CpuInfo MachineCpu() {
    CpuInfo cpu;
#if defined(__x86_64__)
    cpu.processorType = 8664;
#elif defined(__i386__)
    cpu.processorType = 586;
#endif
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        cpu.hasCpuid = true;
        cpu.maxLeaf = a;
        // The vendor text comes in the register order EBX, EDX, ECX, lowest byte first; the
        // thirteenth byte stays zero as the terminator.
        char vendor[13] = {};
        for (int i = 0; i < 4; ++i) {
            vendor[i] = static_cast<char>(b >> (8 * i));
            vendor[4 + i] = static_cast<char>(d >> (8 * i));
            vendor[8 + i] = static_cast<char>(c >> (8 * i));
        }
        cpu.vendor = vendor;
        // The highest leaf in a is tested before this call overwrites it.
        if (a >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
            cpu.signature = a;
            cpu.brandId = b & 0xFF;
            cpu.mmx = (d >> 23) & 1;
            cpu.simd = (d >> 25) & 1;
            cpu.tsc = (d >> 4) & 1;
        }
    }
#endif
    // The clock as the system measured it; the highest rated clock when the
    // processor list does not say.
    ParseCpuInfoText(ReadText("/proc/cpuinfo"), cpu);
    // This file already holds kHz, so the number needs no scaling; if it is missing the clock
    // stays 0.
    if (cpu.clockKHz == 0)
        cpu.clockKHz = static_cast<uint32_t>(
            std::strtoul(ReadText("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq").c_str(), nullptr, 10));
    return cpu;
}

}  // namespace plat
