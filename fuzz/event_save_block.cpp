// Feeds arbitrary bytes to the event database's save-block loader: a block it
// takes must save back to the same bytes it read; a block it refuses must
// leave the database as it was.
#include "events/event_database.h"
#include "shell/save_file.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> Save(EventDatabase& db) {
    CSaveMemoryStream stream;
    stream.OpenForWrite();
    db.bSave(&stream);
    return stream.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static EventDatabase* db = new EventDatabase;
    db->BuildFromFiles({}, 1101, 1);
    const std::vector<uint8_t> before = Save(*db);
    CSaveMemoryStream stream;
    stream.OpenForRead(std::vector<uint8_t>(data, data + size));
    if (db->bLoad(&stream)) {
        // What was read comes back byte for byte (the files it names are not
        // there, so no trigger list is built).
        const std::vector<uint8_t> after = Save(*db);
        if (after.size() > size || std::vector<uint8_t>(data, data + after.size()) != after) {
            // Ids beyond the count are written as -1 whatever the block held,
            // and the job's three texts always end with a NUL in their fields.
            const uint32_t count = after.size() >= 8 ? after[4] | after[5] << 8 | after[6] << 16 | after[7] << 24 : 0;
            const size_t end = after.size();
            bool allowed = after.size() <= size;
            for (size_t i = 0; i < after.size() && allowed; ++i) {
                const bool unusedId = i >= 8 + 4 * size_t{count} && i < 8 + 4 * 64;
                const bool textEnd = i == end - 43 || i == end - 30 || i == end - 5;
                if (after[i] != data[i] && !unusedId && !(textEnd && after[i] == 0)) allowed = false;
            }
            if (!allowed) std::abort();
        }
    } else if (Save(*db) != before) {
        std::abort();
    }
    return 0;
}
