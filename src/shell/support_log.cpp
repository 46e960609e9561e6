/*
 * Builds a Big5 text report about the program and the machine and puts it in the save folder. The
 * parameterless bWrite gathers the machine description and hands it to the second bWrite, which
 * creates the file and writes introduction, game files and system details in that fixed order.
 * These sections go through WriteLine, which writes only while m_open is set. AppendSupportLogLine
 * stands apart: it borrows just the file name and opens the file itself, so it works after the
 * report has been closed.
 */
#include "shell/support_log.h"

#include "engine/big5.h"

#include <cstdio>

namespace {

// The program's own version, where the system keeps no version resource.
plat::LibraryVersion ProgramVersion() { return {"tessaly", true, {1, 0, 0, 0}}; }

// snprintf cuts the result to 511 bytes plus the terminator, so longer text loses its tail. The
// arguments reach a C variadic call, which is why strings are passed as c_str().
std::string Format(const char* format, auto... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// Id 3 needs the signature as well: 0x6B1 gives the Celeron, any other value the Xeon. Null means
// an id without a name here, and WriteCpu then writes its own wording. The names are UTF-8, so the
// caller converts them.
const char* BrandName(uint32_t brandId, uint32_t signature) {
    switch (brandId) {
    case 1: return "Celeron";
    case 2:
    case 4: return "Pentium 3";
    case 3: return signature == 0x6B1 ? "Celeron" : "Pentium 3 Xeon";
    case 6: return "Pentium 3 Processor Ｍ";
    case 7: return "Mobile Celeron";
    case 8:
    case 9: return "Pentium 4";
    case 11:
    case 14: return "Xeon";
    default: return nullptr;
    }
}

}  // namespace

bool CSupportLog::bWrite() { return bWrite(plat::GetSystemInfo()); }

bool AppendSupportLogLine(const std::string& text) {
    const char* name = CSupportLog().GetFileName();
    CFile file;
    // Opening comes first so that lines already in the log are kept; creating is the fallback when
    // that fails.
    if (!file.bOpenReadWrite(name, 0, FOLDER_SAVE) && !file.bCreate(name, 0, FOLDER_SAVE)) return false;
    const uint32_t end = file.GetSize();
    // Nothing is written unless the seek lands exactly on the end, so a failed seek cannot
    // overwrite earlier lines.
    bool ok = file.Seek(end) == end;
    ok = ok && file.bWriteAll(text.data(), static_cast<uint32_t>(text.size())) && file.bWriteAll("\n", 1);
    file.Close();
    return ok;
}

// The result tells only whether the file could be created; later write failures do not change it.
bool CSupportLog::bWrite(const plat::SystemInfo& info) {
    if (!m_file.bCreate(GetFileName(), 0, FOLDER_SAVE)) return false;
    m_open = true;
    WriteIntro();
    WriteLine(" ");
    WriteLine("##GameInfo");
    WriteGameFiles(info);
    WriteLine(" ");
    WriteLine("##SystemInfo");
    WriteSystemInfo(info);
    WriteLine(" ");
    m_file.Close();
    m_open = false;
    return true;
}

void CSupportLog::WriteLine(const std::string& text) {
    if (!m_open) return;
    // A failed write ends nothing: the log is a courtesy.
    m_file.bWriteAll(text.data(), static_cast<uint32_t>(text.size()));
    m_file.bWriteAll("\n", 1);
}

void CSupportLog::WriteIntro() {
    WriteLine(Big5("感謝您惠購『Orvane Tessaly』。"));
    WriteLine(" ");
    WriteIntroLines();
}

void CSupportLog::WriteIntroLines() {
    WriteLine(Big5("這個檔案能讓客服業務能更順利地進行。"));
    WriteLine(Big5("萬一本產品有了動作上的問題，"));
    WriteLine(Big5("請附上售後服務卡並將此檔送至本公司。"));
    WriteLine(" ");
}

void CSupportLog::WriteGameFiles(const plat::SystemInfo& info) {
    WriteFileVersion(ProgramVersion());
    for (const plat::LibraryVersion& v : info.gameLibraries) WriteFileVersion(v);
}

void CSupportLog::WriteFileVersion(const plat::LibraryVersion& v) {
    if (!v.known) {
        WriteLine(Format(Big5C("無法取得%s : Version"), v.name.c_str()));
        return;
    }
    WriteLine(Format("%s : Version %d.%d.%d.%d ", v.name.c_str(), v.part[0], v.part[1], v.part[2], v.part[3]));
}

void CSupportLog::WriteSystemInfo(const plat::SystemInfo& info) {
    WriteLine("#OSVersion");
    WriteLine(info.os.empty() ? Big5("無法取得OS : Version") : info.os);
    WriteLine("#Memory");
    // The shift by 20 divides by 1,048,576 and rounds down: 536,870,912 bytes are written as 512M.
    WriteLine(Format("MEMORY : %ldM", static_cast<long>(info.memoryBytes >> 20)));
    WriteLine("#CPU");
    WriteCpu(info.cpu);
    WriteLine("#DeviveName");
    for (const std::string& line : info.devices) WriteLine(line);
    WriteLine("#ScreenMode");
    WriteScreenModes(info);
    WriteLine("#FileVersion");
    for (const plat::LibraryVersion& v : info.systemLibraries) WriteFileVersion(v);
}

// Each missing ability ends the section early, since the later lines depend on it: without CPUID
// there is no vendor, with maxLeaf below 1 no features or signature, without RDTSC no clock. A
// clock of 1,004,005 kHz is written as 1004.005MHz.
void CSupportLog::WriteCpu(const plat::CpuInfo& cpu) {
    const char* type = cpu.processorType == 386   ? "Intel386 "
                       : cpu.processorType == 486 ? "Intel486 "
                       : cpu.processorType == 586 ? "Pentium "
                                                  : nullptr;
    WriteLine(type ? std::string("CPU : ") + type : Format("%s ???", "CPU : "));
    if (!cpu.hasCpuid) {
        WriteLine(Big5("無法使用CPUID命令。"));
        return;
    }
    WriteLine(cpu.vendor);
    if (cpu.maxLeaf < 1) {
        WriteLine(Big5("無法檢測出CPU的詳細資料。"));
        return;
    }
    WriteLine(Big5(cpu.mmx ? "檢測出了MMX命令。" : "沒有檢測出MMX命令。"));
    WriteLine(Big5(cpu.simd ? "檢測出了SIMD 擴張命令。" : "沒有檢測出SIMD 擴張命令。"));
    // Each signature field is four bits wide: 0x6B1 gives family 6, model 11, stepping 1.
    WriteLine(Format("%d Family %d Model %d Stepping %d BrandID", (cpu.signature >> 8) & 15, (cpu.signature >> 4) & 15,
                     cpu.signature & 15, cpu.brandId & 0xFF));
    const char* brand = BrandName(cpu.brandId, cpu.signature);
    WriteLine(brand ? std::string("KINDCPU:") + Big5(brand) : "KINDCPU:" + Big5("無法判別廠牌ID。"));
    if (!cpu.tsc) {
        WriteLine(Big5("無法使用RDTSC命令。"));
        return;
    }
    WriteLine(Big5("可使用RDTSC命令。"));
    // The clock as the system gives it, in kHz (no counter that could wrap).
    WriteLine(Format("%d.%03dMHz", cpu.clockKHz / 1000, cpu.clockKHz % 1000));
}

void CSupportLog::WriteScreenModes(const plat::SystemInfo& info) {
    WriteLine(Big5("可變式畫面模式"));
    for (const plat::DisplayMode& m : info.modes) {
        // Size and colour depth must all match; if the list holds the same combination twice, both
        // lines get the star.
        const bool current = m.width == info.current.width && m.height == info.current.height &&
                             m.bitsPerPixel == info.current.bitsPerPixel;
        // The star takes two bytes in Big5, so with two spaces it is as wide as the four spaces of
        // the other lines.
        std::string line = current ? Big5("★") + "  " : std::string("    ");
        line += Format("%4d", m.width) + Big5("×") + Format("%4d", m.height);
        switch (m.bitsPerPixel) {
        case 4: line += Big5("  16色"); break;
        case 8: line += Big5(" 256色"); break;
        case 16: line += " High Color"; break;
        case 24: line += " True Color(24bit)"; break;
        case 32: line += " True Color(32bit)"; break;
        default: break;
        }
        WriteLine(line);
    }
}
