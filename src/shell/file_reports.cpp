#include "shell/file_reports.h"

#include "engine/big5.h"
#include "shell/support_log.h"
#include "ui/error_box.h"

std::string UnreadableFileLogLine(const char* kind, const std::string& file, const char* what) {
    return Big5(kind) + " " + file + " " + Big5("無法讀取（") + Big5(what) + Big5("）");
}

std::string UnreadableFileBoxText(const char* kind, const std::string& file, const char* what, const char* outcome) {
    return UnreadableFileLogLine(kind, file, what) + Big5("，") + Big5(outcome) + Big5("。");
}

void ReportUnreadableFile(const char* kind, const std::string& file, const char* what, const char* outcome) {
    AppendSupportLogLine(UnreadableFileLogLine(kind, file, what));
    // The text goes in as an argument: a file name may hold a '%'.
    ShowErrorBox("%s", UnreadableFileBoxText(kind, file, what, outcome).c_str());
}
