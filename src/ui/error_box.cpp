/*
 * Turns a format and its arguments into a message box, building text and caption in fixed stack
 * buffers that live only for the call.
 */
#include "ui/error_box.h"

#include "app/string_table.h"
#include "engine/base.h"
#include "platform/platform.h"

int ShowErrorBoxArgs(const char* format, const FormatArg* args, size_t count) {
    char text[128];
    FormatString(text, sizeof text, format, args, count);
    char caption[64];
    StrCopyN(caption, LoadResString(IDS_ERROR_CAPTION).c_str(), sizeof caption - 1);
    return plat::MessageBox(text, caption, plat::MsgButtons::Ok, plat::MsgIcon::Exclamation);
}

void ReportSoundInitFailure() {}
