/*
 * Compiles items.csv and catalogue.csv into arrays of fixed-size records and merges them into a
 * constants file held in memory. The builders fill zeroed records indexed by id, and SectionOf
 * turns each array into a section of raw bytes. AppendItemAndCatalogueSections runs the builders
 * first and hands their sections to AddWorldConstantsSections, which rewrites the header,
 * directory and data. The item state rows take a separate path: they leave as a bare chunk with no
 * directory entry.
 */
#include "tools/item_catalogue_writer.h"

#include "platform/platform.h"
#include "tools/world_sources.h"
#include "world/catalogue_records.h"
#include "world/ids.h"
#include "world/item_records.h"
#include "world/world_constants.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

namespace kit {

namespace {

// Lowest byte first, with no bounds check: the caller must know that at + 4 bytes exist.
uint32_t U32At(const std::vector<uint8_t>& v, size_t at) {
    return static_cast<uint32_t>(v[at]) | static_cast<uint32_t>(v[at + 1]) << 8 |
           static_cast<uint32_t>(v[at + 2]) << 16 | static_cast<uint32_t>(v[at + 3]) << 24;
}

// Overwrites four bytes that must already be there; it never grows the vector.
void PutU32At(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A Big5 text of at most room - 1 bytes, cut on a character boundary.
void PutText(char* dst, size_t room, const std::string& utf8) {
    std::string big5 = plat::Utf8ToBig5(utf8);
    size_t n = big5.size();
    if (n > room - 1) {
        n = 0;
        while (n < big5.size()) {
            // A byte from 0x81 up leads a two-byte character, so both bytes go in or neither does.
            // With room 8 and four such characters, n runs 2, 4, 6 and stops, because 8 would
            // exceed the 7 usable bytes.
            size_t step = static_cast<uint8_t>(big5[n]) >= 0x81 ? 2 : 1;
            if (n + step > room - 1) break;
            n += step;
        }
    }
    // Clearing the whole field first supplies the terminating zero, which copy does not write, and
    // leaves no stale bytes after a shorter name.
    std::memset(dst, 0, room);
    big5.copy(dst, n);
}

// A cell as a whole number, an empty cell as 0; throws NotANumber when it is
// anything else.
int Int(const std::string& s) { return s.empty() ? 0 : CellNumber(s); }

// Copies the rows as they lie in memory, so the layout of Row, padding included, is the layout in
// the file. Row must be a plain type that can be copied bytewise.
template <class Row>
ConstantsSection SectionOf(uint32_t id, const std::vector<Row>& rows) {
    ConstantsSection s{id, sizeof(Row), {}};
    s.rows.resize(rows.size() * sizeof(Row));
    // An empty vector may give a null data(), which memcpy must not receive even for zero bytes.
    if (!rows.empty()) std::memcpy(s.rows.data(), rows.data(), s.rows.size());
    return s;
}

}  // namespace

// The file starts with an 8-byte tag and the section count at offset 8; from offset 12 follow
// 16-byte entries of id, row size, row count and data offset. The new image is built aside and
// swapped in last, so a false return leaves the file as it was.
bool AddWorldConstantsSections(std::vector<uint8_t>& file, const std::vector<ConstantsSection>& extra) {
    if (file.size() < 12 || std::memcmp(file.data(), "TSWCONST", 8) != 0) return false;
    uint32_t count = U32At(file, 8);
    // Widened to 64 bits so that a huge count cannot wrap round and pass the check; the section
    // end below is widened for the same reason.
    if (12 + static_cast<uint64_t>(count) * 16 > file.size()) return false;
    std::vector<ConstantsSection> sections;
    for (uint32_t i = 0; i < count; ++i) {
        size_t e = 12 + 16 * i;
        uint32_t id = U32At(file, e), rowSize = U32At(file, e + 4), rows = U32At(file, e + 8), at = U32At(file, e + 12);
        uint64_t end = at + static_cast<uint64_t>(rowSize) * rows;
        if (end > file.size()) return false;
        bool replaced = false;
        // A section whose id is in extra is dropped here, and its replacement goes in after the
        // kept ones, so a replaced section moves to the end.
        for (const ConstantsSection& x : extra) replaced = replaced || x.id == id;
        if (!replaced)
            sections.push_back(
                {id, rowSize,
                 std::vector<uint8_t>(file.begin() + at, file.begin() + static_cast<std::ptrdiff_t>(end))});
    }
    sections.insert(sections.end(), extra.begin(), extra.end());
    // The directory's size depends on the final number of sections, so its room is set aside
    // before any data is appended.
    std::vector<uint8_t> out(12 + 16 * sections.size(), 0);
    std::memcpy(out.data(), "TSWCONST", 8);
    PutU32At(out, 8, static_cast<uint32_t>(sections.size()));
    for (size_t i = 0; i < sections.size(); ++i) {
        const ConstantsSection& s = sections[i];
        PutU32At(out, 12 + 16 * i, s.id);
        PutU32At(out, 16 + 16 * i, s.rowSize);
        PutU32At(out, 20 + 16 * i, s.rowSize ? static_cast<uint32_t>(s.rows.size() / s.rowSize) : 0);
        // The current end of the image is where this section's rows will start, so this must come
        // before the insert. With two sections the first starts at 12 + 32 = 44; if it holds 80
        // bytes, the second starts at 124.
        PutU32At(out, 24 + 16 * i, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), s.rows.begin(), s.rows.end());
    }
    file.swap(out);
    return true;
}

// items.csv: id, name, picture, value, kind, grade, bonus, ability, owner,
// count, out of play.
bool BuildItemSection(const std::string& sourceDir, ConstantsSection& out, std::string& error) {
    // An id without a row goes out as an all-zero record, and a repeated id takes the values of
    // its last row.
    std::vector<ItemStaticRecord> items(CONSTANT_ITEM_COUNT);
    std::memset(items.data(), 0, items.size() * sizeof(ItemStaticRecord));
    const bool ok = ReadCsvRows(
        sourceDir + "/items.csv", 11, false,
        [&](const std::vector<std::string>& c, std::string& why) {
            int id = Int(c[0]);
            if (id < 0 || id >= CONSTANT_ITEM_COUNT) {
                why = "item id " + c[0] + " out of range";
                return false;
            }
            ItemStaticRecord& r = items[id];
            PutText(r.name, sizeof r.name, c[1]);
            r.picture = static_cast<uint8_t>(Int(c[2]));
            // Numbers from ITEM_VALUE_FREE up are stored as one less, so a high value in the csv
            // does not turn into ITEM_VALUE_FREE itself.
            r.value = static_cast<uint16_t>(Int(c[3]) >= ITEM_VALUE_FREE ? ITEM_VALUE_FREE - 1 : Int(c[3]));
            // Grade takes bits 0..2 and kind bits 6..11: grade 3 and kind 5 give 3 + 320 = 323.
            // The masks keep an oversized number out of the neighbouring field.
            r.typeWord = static_cast<uint16_t>((Int(c[5]) & 7) | (Int(c[4]) & 63) << 6);
            // Bonus takes bits 0..4 and ability bits 5..7: bonus 10 and ability 2 give 10 + 64 =
            // 74.
            r.bonusWord = static_cast<uint16_t>((Int(c[6]) & 31) | (Int(c[7]) & 7) << 5);
            return true;
        },
        error);
    if (!ok) return false;
    out = SectionOf(WORLD_CONSTANTS_SECTION_ITEMS, items);
    return true;
}

// Reads the same csv again for the owner, count and out-of-play columns. Items without a row keep
// no owner and a count of 0.
bool BuildItemStateChunk(const std::string& sourceDir, std::vector<uint8_t>& chunk, std::string& error) {
    std::vector<ItemStateRecord> states(CONSTANT_ITEM_COUNT, ItemStateRecord{PERSON_NONE, 0});
    const bool ok = ReadCsvRows(
        sourceDir + "/items.csv", 11, false,
        [&](const std::vector<std::string>& c, std::string&) {
            int id = Int(c[0]);
            // Skipped without an error here; BuildItemSection is the one that refuses such an id.
            if (id < 0 || id >= CONSTANT_ITEM_COUNT) return true;
            ItemStateRecord& s = states[id];
            // The empty cell is tested first because Int would turn it into 0, which is a number
            // and not PERSON_NONE.
            s.owner = static_cast<uint16_t>(c[8].empty() ? PERSON_NONE : Int(c[8]));
            int count = Int(c[9]);
            // The count is held to 0..ITEM_STOCK_CAP before the out-of-play flag is joined to it,
            // so a negative count becomes 0.
            s.stateWord = static_cast<uint16_t>((count < 0                ? 0
                                                 : count > ITEM_STOCK_CAP ? ITEM_STOCK_CAP
                                                                          : count) |
                                                (Int(c[10]) != 0 ? ITEM_STATE_OUT_OF_PLAY : 0));
            return true;
        },
        error);
    if (!ok) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(states.data());
    chunk.assign(bytes, bytes + states.size() * sizeof(ItemStateRecord));
    return true;
}

// The file is touched only in the last step, so an error in either csv leaves it unchanged.
bool AppendItemAndCatalogueSections(const std::string& sourceDir, std::vector<uint8_t>& file, std::string& error) {
    // Slot 0 is for the items; BuildCatalogueSections appends its six sections behind it.
    std::vector<ConstantsSection> sections(1);
    if (!BuildItemSection(sourceDir, sections[0], error)) return false;
    if (!BuildCatalogueSections(sourceDir, sections, error)) return false;
    if (!AddWorldConstantsSections(file, sections)) {
        error = "constants file without its header";
        return false;
    }
    return true;
}

namespace {

// Packs frame in bits 0..4, sub-kind in 5..9, grade in 10..12, category in 20..22 and picture in
// 24..31. Person 4 has frame 1 and sub-kind 7, giving 1 + 224 = 225 plus CATALOGUE_LISTED.
uint32_t Descriptor(int frame, int subKind, int grade, bool listed, int category, int picture) {
    return static_cast<uint32_t>(frame & 31) | static_cast<uint32_t>(subKind & 31) << 5 |
           static_cast<uint32_t>(grade & 7) << 10 | (listed ? CATALOGUE_LISTED : 0) |
           static_cast<uint32_t>(category & 7) << 20 | static_cast<uint32_t>(picture & 255) << 24;
}

}  // namespace

// catalogue.csv: category (1..5), index, name, picture, sub-kind, grade and
// four fields of the category (see the file's head). Persons take their
// descriptors from their ids: frames 0..2, sub-kind 7, listed.
bool BuildCatalogueSections(const std::string& sourceDir, std::vector<ConstantsSection>& out, std::string& error) {
    std::vector<uint32_t> words(CATALOGUE_COUNT, 0);
    for (int id = 0; id < HISTORICAL_PERSON_COUNT; ++id) words[id] = Descriptor(id % 3, 7, 0, true, 0, 0);
    std::vector<TitleRecord> titles(TITLE_COUNT);
    std::vector<ScenicSiteRecord> sites(SCENIC_SITE_COUNT);
    std::vector<TechniqueRecord> techniques(TECHNIQUE_COUNT);
    std::vector<TacticRecord> tactics(TACTIC_COUNT);
    std::vector<SecretArtRecord> arts(SECRET_ART_COUNT);
    std::memset(titles.data(), 0, titles.size() * sizeof(TitleRecord));
    std::memset(sites.data(), 0, sites.size() * sizeof(ScenicSiteRecord));
    std::memset(techniques.data(), 0, techniques.size() * sizeof(TechniqueRecord));
    std::memset(tactics.data(), 0, tactics.size() * sizeof(TacticRecord));
    std::memset(arts.data(), 0, arts.size() * sizeof(SecretArtRecord));
    // Both tables are indexed by category and must keep the same order. Entry 0 stands for the
    // persons, which no csv row can reach because categories start at 1.
    static const int kFirst[6] = {0,
                                  CATALOGUE_FIRST_TITLE,
                                  CATALOGUE_FIRST_SITE,
                                  CATALOGUE_FIRST_TECHNIQUE,
                                  CATALOGUE_FIRST_TACTIC,
                                  CATALOGUE_FIRST_SECRET_ART};
    static const int kCount[6] = {HISTORICAL_PERSON_COUNT, TITLE_COUNT,  SCENIC_SITE_COUNT,
                                  TECHNIQUE_COUNT,         TACTIC_COUNT, SECRET_ART_COUNT};
    const bool ok = ReadCsvRows(
        sourceDir + "/catalogue.csv", 6, false,
        [&](const std::vector<std::string>& row, std::string& why) {
            std::vector<std::string> c = row;
            // Short rows gain empty cells, which Int reads as 0, so the optional fields can be
            // indexed without a check.
            c.resize(10);
            int category = Int(c[0]), index = Int(c[1]);
            if (category < 1 || category > 5 || index < 0 || index >= kCount[category]) {
                why = "entry " + c[0] + "," + c[1] + " out of range";
                return false;
            }
            int picture = Int(c[3]), subKind = Int(c[4]), grade = Int(c[5]);
            // Read for every category, so text that is not a number is refused even in a field the
            // category does not use.
            int a = Int(c[6]), b = Int(c[7]), cc = Int(c[8]), d = Int(c[9]);
            int frame = 0;
            bool listed = true;
            // Titles and sites override the sub-kind of the csv; techniques, tactics and secret
            // arts keep it.
            switch (category) {
            case 1:
                frame = 3 + index % 3;
                subKind = 21;
                PutText(titles[index].name, sizeof titles[index].name, c[2]);
                titles[index].effect = static_cast<uint8_t>(a);
                break;
            case 2: {
                frame = 8;
                subKind = 0;
                // Sites 32..69 are not listed in the catalogue nor asked in the quiz.
                listed = index < 32;
                ScenicSiteRecord& r = sites[index];
                PutText(r.name, sizeof r.name, c[2]);
                r.x = static_cast<uint16_t>(a);
                r.y = static_cast<uint16_t>(b);
                r.place = static_cast<uint16_t>(cc);
                // Only the kind and hidden bits come from the csv; the unlisted bit follows from
                // the index, so it agrees with the descriptor.
                r.flags = static_cast<uint16_t>((d & (SCENIC_SITE_KIND | SCENIC_SITE_HIDDEN)) |
                                                (listed ? 0 : SCENIC_SITE_UNLISTED));
                r.country = 0;
                break;
            }
            case 3:
                frame = 6;
                PutText(techniques[index].name, sizeof techniques[index].name, c[2]);
                techniques[index].word = static_cast<uint32_t>(a);
                techniques[index].power = static_cast<uint8_t>(b);
                techniques[index].extra = static_cast<uint32_t>(cc);
                break;
            case 4:
                frame = 7;
                PutText(tactics[index].name, sizeof tactics[index].name, c[2]);
                tactics[index].requirements = static_cast<uint16_t>(a);
                tactics[index].troopTypes = static_cast<uint16_t>(b);
                break;
            default:
                frame = 9;
                PutText(arts[index].name, sizeof arts[index].name, c[2]);
                break;
            }
            words[kFirst[category] + index] = Descriptor(frame, subKind, grade, listed, category, picture);
            return true;
        },
        error);
    if (!ok) return false;
    // Sites without a row still keep their category and their unlisted mark.
    for (int i = 0; i < SCENIC_SITE_COUNT; ++i) {
        uint32_t& w = words[CATALOGUE_FIRST_SITE + i];
        // A word made from a row is never 0, as its category 2 sets a bit, so 0 means that the
        // site had no row. Frame 8 and sub-kind 0 match case 2 above.
        if (w == 0) w = Descriptor(8, 0, 0, i < 32, 2, 0);
    }
    // Reached only after the whole csv was accepted, so a failure adds nothing to out.
    out.push_back(SectionOf(WORLD_CONSTANTS_SECTION_CATALOGUE, words));
    out.push_back(SectionOf(WORLD_CONSTANTS_SECTION_TITLES, titles));
    out.push_back(SectionOf(WORLD_CONSTANTS_SECTION_SCENIC_SITES, sites));
    out.push_back(SectionOf(WORLD_CONSTANTS_SECTION_TECHNIQUES, techniques));
    out.push_back(SectionOf(WORLD_CONSTANTS_SECTION_TACTICS, tactics));
    out.push_back(SectionOf(WORLD_CONSTANTS_SECTION_SECRET_ARTS, arts));
    return true;
}

}  // namespace kit
