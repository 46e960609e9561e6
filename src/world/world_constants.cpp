#include "world/world_constants.h"

#include "world/ids.h"
#include "world/world_data.h"

#include <cstring>

namespace {

PersonStaticRecord g_staticPersons[HISTORICAL_PERSON_COUNT];

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint32_t MAX_FILE = 4u << 20;

}  // namespace

bool LoadWorldConstantsImage(const std::vector<uint8_t>& image) {
    std::memset(g_staticPersons, 0, sizeof g_staticPersons);
    if (image.size() < 12 || std::memcmp(image.data(), "TSWCONST", 8) != 0) return false;
    uint64_t sections = U32(image.data() + 8);
    if (12 + sections * 16 > image.size()) return false;
    for (uint64_t s = 0; s < sections; ++s) {
        const uint8_t* entry = image.data() + 12 + s * 16;
        uint32_t id = U32(entry), rowSize = U32(entry + 4), rows = U32(entry + 8), offset = U32(entry + 12);
        uint64_t end = offset + static_cast<uint64_t>(rowSize) * rows;
        if (end > image.size()) continue;
        if (id == WORLD_CONSTANTS_SECTION_PERSONS && rowSize == sizeof(PersonStaticRecord)) {
            uint32_t n = rows < HISTORICAL_PERSON_COUNT ? rows : HISTORICAL_PERSON_COUNT;
            std::memcpy(g_staticPersons, image.data() + offset, n * sizeof(PersonStaticRecord));
            for (PersonStaticRecord& r : g_staticPersons) r.name[sizeof r.name - 1] = 0;
        }
    }
    return true;
}

bool LoadWorldConstants() {
    std::vector<uint8_t> image;
    if (!ReadProgramFile(WORLD_CONSTANTS_FILE, MAX_FILE, image)) {
        std::memset(g_staticPersons, 0, sizeof g_staticPersons);
        return false;
    }
    return LoadWorldConstantsImage(image);
}

const PersonStaticRecord& GetStaticPersonRecord(int person) {
    return g_staticPersons[person >= 0 && person < HISTORICAL_PERSON_COUNT ? person : 0];
}

int GetPersonReadingOrder(int person) { return GetStaticPersonRecord(person).readingOrder; }
