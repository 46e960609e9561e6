#include "shell/support_log.h"

#include "platform/platform.h"

#include <string>

bool CSupportLog::bWrite() {
    if (!m_file.bCreate("SUPPORT.LOG", 0, FOLDER_SAVE)) return false;
    const plat::ScreenMetrics m = plat::GetScreenMetrics();
    const std::string text = std::string("Orvane Tessaly\r\n") + "platform: " + plat::BackendName() + "\r\n" +
                             "screen: " + std::to_string(m.width) + "x" + std::to_string(m.height) + "x" +
                             std::to_string(m.bitsPerPixel) + "\r\n";
    return m_file.bWriteAll(text.data(), static_cast<uint32_t>(text.size()));
}
