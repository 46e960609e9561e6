#include "ui/error_box.h"

#include "app/string_table.h"
#include "platform/platform.h"

void ShowErrorBoxArgs(const char* format, const FormatArg* args, size_t count) {
    char text[128];
    FormatString(text, sizeof text, format, args, count);
    plat::MessageBox(text, LoadResString(IDS_ERROR_CAPTION), plat::MsgButtons::Ok, plat::MsgIcon::Exclamation);
}
