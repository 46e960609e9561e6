#include "ui/error_box.h"

#include "app/string_table.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>

void ShowErrorBox(const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    plat::MessageBox(text, LoadResString(IDS_ERROR_CAPTION), plat::MsgButtons::Ok, plat::MsgIcon::Exclamation);
}
