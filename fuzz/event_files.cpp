// Feeds arbitrary bytes to the event-file readers: the input, split in two at
// a point its first byte chooses, becomes the definition file and the script
// file of one id in a user folder of its own; the database is then built from
// it (trigger lists walked header by header) and every record is read, and the
// operands at the start of each record are evaluated inside it.
#include "app/settings.h"
#include "engine/descrambler.h"
#include "events/event_database.h"
#include "events/event_files.h"
#include "events/operands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string Prepare() {
    const std::string root = "/tmp/tessaly-fuzz-events-" + std::to_string(getpid());
    setenv("XDG_DOCUMENTS_DIR", root.c_str(), 1);
    bCreateUserFolders();
    const DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    return GetUserFolderPath("EVENT_TW");
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* fp = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, fp);
        std::fclose(fp);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = Prepare();
    if (size < 1) return 0;
    const EventFileId id = 0x00F00001;  // ECF00001, from the user folder
    const size_t split = size > 1 ? 1 + (size - 1) * data[0] / 256 : 1;
    Write(folder + "/ECF00001.QZE", data + 1, split - 1);
    Write(folder + "/ECF00001.QZS", data + split, size - split);

    static EventDatabase* db = new EventDatabase;
    db->BuildFromFiles({id}, 1101, 1);
    for (int t = 0; t < EVENT_TRIGGER_COUNT; ++t)
        for (uint32_t i = 0; i < db->nGetTriggerEventCount(t); ++i)
            if (db->nGetTriggerHeaderSize(t, i) < EVENT_HEADER_FIXED_SIZE) std::abort();

    CEventScriptFile scripts;
    for (uint32_t r = 0; r < 8; ++r) {
        if (!scripts.bOpen(id, r)) continue;
        const OperandSpan span{scripts.GetRecord(), scripts.GetRecord() + scripts.nGetRecordSize()};
        uint32_t at = 0;
        for (int k = 0; k < 8 && at < scripts.nGetRecordSize(); ++k) {
            OperandContext context;
            const uint32_t n = GetOperandValue(context, span.begin + at, span);
            if (n == 0 || context.bOverrun) break;
            at += n;
            if (at > scripts.nGetRecordSize()) std::abort();
        }
    }
    return 0;
}
