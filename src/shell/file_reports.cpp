/*
 * Words a refused data file once and uses that wording for both the support log line and the error
 * box, which adds the outcome.
 */
#include "shell/file_reports.h"

#include "engine/big5.h"
#include "engine/file.h"
#include "platform/platform.h"
#include "shell/support_log.h"
#include "ui/error_box.h"

#include <set>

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

void ReportUnreadableFileOnce(const char* kind, const std::string& file, const char* what, const char* outcome) {
    // Lasts for the run and is keyed by the file name alone, so a later report on the same file
    // with another reason is dropped too.
    static std::set<std::string> told;
    if (told.insert(file).second) ReportUnreadableFile(kind, file, what, outcome);
}

bool bFileIsPresent(const char* name, uint32_t kind) {
    // A name that resolves to an empty path counts as absent.
    const std::string path = ResolveFolderPath(name, kind);
    return !path.empty() && plat::PathExists(path);
}
