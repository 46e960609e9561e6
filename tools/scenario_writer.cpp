/*
 * Compiles a directory of text sources into the sample game's scenario files, its constants file,
 * the map block table and the shared start tables for tactics and arts. A CompiledWorld holds
 * numbered byte chunks; EmptyWorld fills them with "none" values, and the compile steps then
 * overwrite single rows through GetRow and PutRow. Order matters, because later steps read rows
 * that earlier ones wrote. BuildWorldConstants reads the same sources again for the tables that
 * are shared by the scenarios. WriteSampleScenario runs the whole chain and derives the further
 * scenarios from copies of the first world. Failures come back as false with a reason in error.
 */
#include "tools/scenario_writer.h"

#include "platform/platform.h"
#include "tools/item_catalogue_writer.h"
#include "tools/kit.h"
#include "tools/map_block_writer.h"
#include "tools/organisation_sources.h"
#include "tools/market_sources.h"
#include "tools/scramble_writer.h"
#include "tools/world_sources.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/place_records.h"
#include "world/person_records.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace kit {

// This text and the next go to ScrambleDataBlock with each file that BuildScenarioFile makes, so a
// change to either reaches all the scenarios written here.
const char* const kScenarioFirstText = "Orvane Tessaly";
const char* const kScenarioSecondText = "scenario";

namespace {

// The place-name entry of a place: the castles keep their own ids, the 28
// forts take 180..207 and the towns 208..273, so that the towns' texts
// (22200 + entry, 22408..22473) stay clear of the goods' 22308..22407.
int PlaceNameIdOf(int place) {
    // Towns come before mountain forts in the place ids but after them in the name entries, so the
    // two blocks swap. Place 246, the first fort, gives 246 - 66 = 180, and place 180, the first
    // town, gives 180 + 28 = 208. No two places share an entry.
    if (place >= FIRST_MOUNTAIN_FORT && place < PLACE_COUNT) return place - (FIRST_MOUNTAIN_FORT - FIRST_TOWN);
    if (place >= FIRST_TOWN && place < FIRST_MOUNTAIN_FORT) return place + (PLACE_COUNT - FIRST_MOUNTAIN_FORT);
    return place;
}

// Stores v with its low byte first, whatever the byte order of the machine. The vector is not
// grown: the four bytes from `at` must already exist.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the record byte for byte into slot `index` of a chunk that is an array of such records.
// The chunk must already hold index + 1 rows, and Row must be a plain struct without pointers,
// since its memory is the file format.
template <class Row>
void PutRow(std::vector<uint8_t>& chunk, int index, const Row& row) {
    std::memcpy(chunk.data() + index * sizeof(Row), &row, sizeof(Row));
}

// A cell as a whole number; throws NotANumber when it is not one.
int Int(const std::string& cell) { return CellNumber(cell); }

// Splits a cell at white space into numbers, keeping their order. An empty cell gives an empty
// list, and a word that is no number throws NotANumber out of the whole row.
std::vector<int> Codes(const std::string& cell) {
    std::vector<int> codes;
    std::istringstream in(cell);
    std::string word;
    while (in >> word) codes.push_back(Int(word));
    return codes;
}

// The room counts Big5 bytes after the conversion, not characters. The field is zeroed first and
// at most room - 1 bytes are copied, so it ends in NUL and holds no stale bytes behind a short
// text.
void CopyText(char* dst, size_t room, const std::string& utf8) {
    std::string big5 = plat::Utf8ToBig5(utf8);
    std::memset(dst, 0, room);
    big5.copy(dst, room - 1);
}

// Rows of a place kind: zero but for what `init` sets, the reserved tail 0xCD.
template <class Row, class Init>
void FillRows(std::vector<uint8_t>& chunk, int count, Init init) {
    for (int i = 0; i < count; ++i) {
        Row r = {};
        init(r);
        // Set after `init`, so that no initialiser can disturb the tail. Code that changes such a
        // row later has to start from GetRow, or the tail turns to zero.
        std::memset(r.reserved, RESERVED_TAIL_BYTE, sizeof r.reserved);
        PutRow(chunk, i, r);
    }
}

}  // namespace

// Lays out the tag, the chunk count at byte 62, a table of offsets at byte 66 and then the chunks
// without gaps. The table has one entry more than there are chunks: the last is the end of the
// file, so a chunk's size is the next offset less its own. Two chunks of 10 and 5 bytes put the
// data at 66 + 12 = 78 and give the offsets 78, 88 and 93.
std::vector<uint8_t> BuildPlainScenarioFile(int scenario, const std::vector<std::vector<uint8_t>>& chunks) {
    const size_t tableAt = 66;
    size_t at = tableAt + 4 * (chunks.size() + 1);
    size_t total = at;
    for (const auto& c : chunks) total += c.size();
    std::vector<uint8_t> file(total, 0);
    char tag[32];
    // Eleven letters and five digits make 16 bytes. The NUL is not copied, and the bytes up to the
    // count stay zero.
    std::snprintf(tag, sizeof tag, "QZRSCENARIO%05d", scenario);
    std::memcpy(file.data(), tag, std::strlen(tag));
    PutU32(file, 62, static_cast<uint32_t>(chunks.size()));
    for (size_t i = 0; i < chunks.size(); ++i) {
        PutU32(file, tableAt + 4 * i, static_cast<uint32_t>(at));
        // An empty vector may return a null data pointer, which memcpy must not get even for zero
        // bytes. The empty chunk still has its table entry, equal to the one after it.
        if (!chunks[i].empty()) std::memcpy(file.data() + at, chunks[i].data(), chunks[i].size());
        at += chunks[i].size();
    }
    PutU32(file, tableAt + 4 * chunks.size(), static_cast<uint32_t>(at));
    return file;
}

// Scrambling comes last and works on the finished file, since the count and the offsets have to be
// in place before it. The 16 is the length of the tag.
std::vector<uint8_t> BuildScenarioFile(int scenario, const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> file = BuildPlainScenarioFile(scenario, chunks);
    ScrambleDataBlock(file, 16, kScenarioFirstText, kScenarioSecondText);
    return file;
}

// Builds the world that the compile steps start from. Person 0, faction rows and place 0 are real
// entries, so a zeroed reference would point at one of them; each such field gets its "none" value
// here. Rows that the sources never mention keep these defaults in the written file.
CompiledWorld EmptyWorld() {
    CompiledWorld w;
    w.chunks.resize(SCENARIO_CHUNK_COUNT);
    // The size table gives the least size of each chunk. The row loops below write in place and
    // rely on that room.
    for (int i = 0; i < SCENARIO_CHUNK_COUNT; ++i) w.chunks[i].assign(kScenarioChunkSizes[i].min, 0);
    // One emblem byte a force, indexed by the force's id in CompileFactions, which writes without
    // growing the chunk.
    w.chunks[7].assign(120, 0);
    // Everybody starts without faction, home, superior, kin, post or master.
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        PersonStatusRecord s = {};
        s.faction = FACTION_NONE;
        s.superior = PERSON_NONE;
        s.jobClientFaction = FACTION_NONE;
        PutRow(w.chunks[14], id, s);
    }
    for (int id = 0; id < CORE_PERSON_COUNT; ++id) {
        PersonCoreRecord c = {};
        // The home place sits in the flags from bit 8 up, the same position that the person rows
        // use with CORE_HOME_PLACE_MASK.
        c.flags = static_cast<uint32_t>(PLACE_NONE) << 8;
        c.firstParent = PERSON_NONE;
        c.secondParent = PERSON_NONE;
        // 255 lies beyond 120, the highest year index that BuildScenarioHeader accepts, so a
        // person without a row never counts as having made his debut.
        c.debutYear = 255;
        PutRow(w.chunks[15], id, c);
    }
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        OfficerRecord o = {};
        o.deathYear = 255;
        o.post = POST_NONE;
        o.school = SECT_NONE;
        o.swordMaster = PERSON_NONE;
        o.spouse = PERSON_NONE;
        PutRow(w.chunks[13], id, o);
    }
    std::vector<uint8_t>& posts = w.chunks[17];
    for (int i = 0; i < POST_COUNT; ++i) {
        // Each post is a 16-bit person id, low byte first.
        posts[2 * static_cast<size_t>(i)] = PERSON_NONE & 0xFF;
        posts[2 * i + 1] = PERSON_NONE >> 8;
    }
    // Nobody leads a force or holds a place; no region has a ruler or a guild.
    for (int f = 0; f < FORCE_COUNT; ++f) {
        ForceRecord r = {};
        r.lord = PERSON_NONE;
        // memset writes single bytes, which is right here because a faction id fits one byte.
        std::memset(r.merchantSlots, FACTION_NONE, sizeof r.merchantSlots);
        PutRow(w.chunks[1], f, r);
    }
    FillRows<CastleRecord>(w.chunks[9], CASTLE_COUNT, [](CastleRecord& r) { r.castellan = PERSON_NONE; });
    FillRows<TownRecord>(w.chunks[10], TOWN_COUNT, [](TownRecord& r) {
        for (uint16_t& owner : r.facilityOwner) owner = PERSON_NONE;
        std::memset(r.soldGoods, GOODS_NONE, sizeof r.soldGoods);
        std::memset(r.specialty, GOODS_NONE, sizeof r.specialty);
    });
    FillRows<MountainFortRecord>(w.chunks[11], MOUNTAIN_FORT_COUNT,
                                 [](MountainFortRecord& r) { r.master = PERSON_NONE; });
    FillRows<SeaFortRecord>(w.chunks[12], SEA_FORT_COUNT, [](SeaFortRecord& r) { r.master = PERSON_NONE; });
    for (int i = 0; i < PLACE_COUNT; ++i) {
        PlaceStateRecord r = {};
        // The name entry is not the place id for towns and forts, so even an otherwise empty place
        // needs it set.
        r.nameId = static_cast<uint16_t>(PlaceNameIdOf(i));
        PutRow(w.chunks[8], i, r);
    }
    for (int i = 0; i < CONSTANT_ITEM_COUNT; ++i) {  // no fixed item has an owner
        // An item takes four bytes. The first two are its owner, low byte first; the other two
        // stay zero.
        w.chunks[18][4 * static_cast<size_t>(i)] = PERSON_NONE & 0xFF;
        w.chunks[18][4 * i + 1] = PERSON_NONE >> 8;
    }
    std::memset(w.chunks[21].data(), FACTION_NONE, w.chunks[21].size());
    // A region takes four bytes. The memset above marked all of them as "none", so the last two
    // are set back to zero and only the first two keep the mark.
    for (int r = 0; r < REGION_COUNT; ++r) w.chunks[21][4 * r + 2] = w.chunks[21][4 * r + 3] = 0;
    EmptyOrganisations(w);
    // Two bytes a code, so an unused slot reads 0xFFFF. WriteSampleScenario depends on this
    // filling to tell which bytes a person row has set.
    w.tacticStartData.assign(TACTIC_START_FILE_SIZE, 0xFF);
    w.artStartData.assign(ART_START_FILE_SIZE, 0xFF);
    return w;
}

namespace {

// Returns a copy, so changes reach the chunk only through PutRow. Copying the bytes also avoids
// reading a record through a pointer that may not be aligned for it.
template <class Row>
Row GetRow(const std::vector<uint8_t>& chunk, int index) {
    Row row;
    std::memcpy(&row, chunk.data() + index * sizeof(Row), sizeof(Row));
    return row;
}

// Takes a negative source number as 0, since casting it straight to an unsigned field would turn
// it into a huge amount.
uint32_t Value(int v) { return v < 0 ? 0u : static_cast<uint32_t>(v); }

// Chunks 8 to 12 from places.csv: the state of every place and the rows of
// its kind.
void CompilePlaces(const WorldSources& sources, CompiledWorld& out) {
    for (const PlaceSource& p : sources.places) {
        // The state row is made afresh and replaces the default, so the name entry has to be set
        // again.
        PlaceStateRecord state = {};
        state.flags = static_cast<uint8_t>(p.foothold & 3);
        state.scale = static_cast<uint8_t>(p.scale);
        state.nameId = static_cast<uint16_t>(PlaceNameIdOf(p.id));
        PutRow(out.chunks[8], p.id, state);
        if (p.kind == PLACE_KIND_CASTLE) {
            // Starts from the row of EmptyWorld, because fields not named here and the reserved
            // tail must keep their values. Castles use the place id as row number directly.
            CastleRecord c = GetRow<CastleRecord>(out.chunks[9], p.id);
            c.castellan = static_cast<uint16_t>(p.holder < 0 ? PERSON_NONE : p.holder);
            c.soldiers = static_cast<uint16_t>(Value(p.soldiers));
            c.provisions = Value(p.provisions);
            c.warFunds = Value(p.warFunds);
            c.morale = static_cast<uint8_t>(Value(p.morale));
            c.training = static_cast<uint8_t>(Value(p.training));
            c.farming = static_cast<uint16_t>(Value(p.farming));
            c.yieldFactor = static_cast<uint8_t>(Value(p.yieldFactor));
            c.population = static_cast<uint8_t>(Value(p.population));
            c.mining = static_cast<uint8_t>(Value(p.mining));
            c.mineMaximum = static_cast<uint8_t>(Value(p.mineMax));
            c.defence = static_cast<uint8_t>(Value(p.defence));
            c.control = static_cast<uint8_t>(Value(p.control));
            // The picture number takes five bits, 10 to 14: picture 3 gives 3 << 10 = 3072, and 33
            // would wrap to 1. The other flags are cleared.
            c.flags = static_cast<uint16_t>((Value(p.picture) & 31) << 10);
            PutRow(out.chunks[9], p.id, c);
        } else if (p.kind == PLACE_KIND_TOWN) {
            // The town chunk counts from the first town, so place 182 is row 2.
            int t = p.id - FIRST_TOWN;
            TownRecord r = GetRow<TownRecord>(out.chunks[10], t);
            r.investment = Value(p.investment);
            // Here the picture has six bits, 9 to 14, one bit lower and one bit wider than a
            // castle's.
            r.word4 = (Value(p.picture) & 63) << 9;
            r.ricePrice = static_cast<uint8_t>(Value(p.ricePrice));
            r.riceStock = static_cast<uint8_t>(Value(p.riceStock));
            r.horsePrice = static_cast<uint8_t>(Value(p.horsePrice));
            r.horseStock = static_cast<uint8_t>(Value(p.horseStock));
            // A first value for each kind of goods. CompileWorldSources passes this row to
            // FillTownMarket afterwards, so the places must be compiled before the markets.
            std::memset(r.supply, 100, sizeof r.supply);
            PutRow(out.chunks[10], t, r);
        } else if (p.kind == PLACE_KIND_MOUNTAIN_FORT) {
            int f = p.id - FIRST_MOUNTAIN_FORT;
            MountainFortRecord r = GetRow<MountainFortRecord>(out.chunks[11], f);
            r.investment = Value(p.investment);
            r.warFunds = Value(p.warFunds);
            r.provisions = Value(p.provisions);
            r.master = static_cast<uint16_t>(p.holder < 0 ? PERSON_NONE : p.holder);
            r.soldiers = static_cast<uint16_t>(Value(p.soldiers));
            r.morale = static_cast<uint8_t>(Value(p.morale));
            r.defence = static_cast<uint8_t>(Value(p.defence));
            r.training = static_cast<uint8_t>(Value(p.training));
            PutRow(out.chunks[11], f, r);
        } else {
            // Any kind that is not one of the three above lands here, and its id must then lie in
            // the sea forts' range.
            int f = p.id - FIRST_SEA_FORT;
            SeaFortRecord r = GetRow<SeaFortRecord>(out.chunks[12], f);
            r.investment = Value(p.investment);
            r.warFunds = Value(p.warFunds);
            r.provisions = Value(p.provisions);
            r.master = static_cast<uint16_t>(p.holder < 0 ? PERSON_NONE : p.holder);
            // For a sea fort the soldiers column counts ships. The raw fields hold tenths and
            // hundredths: 30 ships are stored as 300, 2 large ships as 200. To fit 16 bits the
            // source may give at most 6553 ships and 655 of each of the other two.
            r.shipsRaw = static_cast<uint16_t>(Value(p.soldiers) * 10);
            r.largeShipsRaw = static_cast<uint16_t>(Value(p.largeShips) * 100);
            r.ironcladsRaw = static_cast<uint16_t>(Value(p.ironclads) * 100);
            r.morale = static_cast<uint8_t>(Value(p.morale));
            r.defence = static_cast<uint8_t>(Value(p.defence));
            r.training = static_cast<uint8_t>(Value(p.training));
            PutRow(out.chunks[12], f, r);
        }
    }
}

// Chunk 1 from factions.csv, chunks 5 and 6 from relations.csv, chunk 7 the
// emblems of the forces.
void CompileFactions(const WorldSources& sources, CompiledWorld& out) {
    for (const ForceSource& f : sources.forces) {
        ForceRecord r = GetRow<ForceRecord>(out.chunks[1], f.id);
        r.lord = static_cast<uint16_t>(f.lord);
        // Packs four choices into one word: lord type in bits 0-1, policy in 2-3, grand policy in
        // 4-5 and strategy in 8-11. Values 1, 2, 3 and 5 give 1 + 8 + 48 + 1280 = 1337. Numbers
        // too large for their bits are cut by the masks and do not spill into the neighbour.
        r.word0 = static_cast<uint16_t>((Value(f.lordType) & 3) | (Value(f.policy) & 3) << 2 |
                                        (Value(f.grandPolicy) & 3) << 4 | (Value(f.strategy) & 15) << 8);
        // Zero would be the first castle, so a force without a target needs this value.
        r.policyTarget = PLACE_NONE;
        r.strategyTarget = 65535;
        PutRow(out.chunks[1], f.id, r);
        out.chunks[7][f.id] = static_cast<uint8_t>(f.emblem);
    }
    // Both chunks are plain lists that grow by three bytes a relation. Any zero bytes left from
    // EmptyWorld would stand in front as relations of faction 0 with itself.
    out.chunks[5].clear();
    out.chunks[6].clear();
    for (const RelationSource& r : sources.relations) {
        // Friendships go to chunk 6 and the other relations to chunk 5, each as faction, faction,
        // value in the order of the source.
        std::vector<uint8_t>& chunk = out.chunks[r.friendship ? 6 : 5];
        chunk.push_back(static_cast<uint8_t>(r.a));
        chunk.push_back(static_cast<uint8_t>(r.b));
        chunk.push_back(static_cast<uint8_t>(r.value));
    }
}

// The traits and warrior merit of the persons that person_traits.csv names
// (an optional file: without it everybody keeps traits 0 and no merit; the
// persons above the officers have traits but no merit); an
// optional seventh and eighth column set the greed and the drinking trait
// (0..3), an optional ninth the weapon kind the person fights with (0..7).
bool CompilePersonTraits(const std::string& file, CompiledWorld& out, std::string& error) {
    std::ifstream in(file);
    if (!in) return true;
    std::string line;
    int lineNo = 0;
    bool first = true;
    try {
        while (std::getline(in, line)) {
            ++lineNo;
            if (line.empty() || line[0] == '#') continue;
            if (first) {  // the column names
                first = false;
                continue;
            }
            const std::vector<std::string> c = SplitCsv(line);
            // A row with fewer than six cells gets id -1 and so fails the range check below before
            // any missing cell is read.
            const int id = c.size() >= 6 ? Int(c[0]) : -1;
            const int merit = c.size() >= 6 ? std::clamp(Int(c[5]), 0, 60000) : 0;
            // Any person with a status row has traits; only an officer has merit.
            if (id < 0 || id >= STATUS_PERSON_COUNT || (id >= OFFICER_COUNT && merit != 0)) {
                error = file + " line " + std::to_string(lineNo) +
                        ": a person id and five values expected (merit for officers only)";
                return false;
            }
            int trait[4];
            // Values outside 0..3 are pulled to the nearer end and not refused, since each trait
            // has two bits.
            for (int k = 0; k < 4; ++k) trait[k] = std::clamp(Int(c[1 + k]), 0, 3);
            // An optional seventh value: the greed trait.
            const int greed = c.size() >= 7 && !c[6].empty() ? std::clamp(Int(c[6]), 0, 3) : 0;
            PersonStatusRecord s = GetRow<PersonStatusRecord>(out.chunks[14], id);
            // Clears the five fields and sets them anew, leaving other trait bits alone. Greed
            // starts at bit 4, the four traits at bits 8, 10, 12 and 16; note the gap before the
            // last. Greed 2 with traits 1, 2, 3, 1 gives 32 + 256 + 2048 + 12288 + 65536 = 80160.
            // A missing greed cell writes 0, while a missing drinking or weapon cell below leaves
            // its bits as they are.
            s.traits = (s.traits & ~static_cast<uint32_t>(TRAIT_GREED_MASK | TRAIT_TEMPERAMENT_MASK | TRAIT_DUTY_MASK |
                                                          TRAIT_SPIRIT_MASK | TRAIT_PRUDENCE_MASK)) |
                       static_cast<uint32_t>(greed) << 4 | static_cast<uint32_t>(trait[0]) << 8 |
                       static_cast<uint32_t>(trait[1]) << 10 | static_cast<uint32_t>(trait[2]) << 12 |
                       static_cast<uint32_t>(trait[3]) << 16;
            // An optional eighth value: the drinking trait.
            if (c.size() >= 8 && !c[7].empty())
                s.traits = (s.traits & ~static_cast<uint32_t>(TRAIT_DRINKING_MASK)) |
                           static_cast<uint32_t>(std::clamp(Int(c[7]), 0, 3)) << 6;
            // An optional ninth value: the weapon kind.
            if (c.size() >= 9 && !c[8].empty())
                s.status = (s.status & ~static_cast<uint32_t>(STATUS_WEAPON_MASK)) |
                           static_cast<uint32_t>(std::clamp(Int(c[8]), 0, 7)) << 27;
            // Rows are stored one by one, so when a later line fails the earlier ones are already
            // in `out`; the caller has to drop the world.
            PutRow(out.chunks[14], id, s);
            // Persons above the officers have no row in chunk 13, so writing one would run past
            // their table.
            if (id >= OFFICER_COUNT) continue;
            OfficerRecord o = GetRow<OfficerRecord>(out.chunks[13], id);
            o.warriorMerit = static_cast<uint16_t>(merit);
            PutRow(out.chunks[13], id, o);
        }
    } catch (const NotANumber& e) {
        error = file + " line " + std::to_string(lineNo) + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace

// Reads key=value lines into the header chunk of a scenario. Unknown keys and lines without '='
// are passed over, a repeated key takes its last value, and a missing number stays 0. `header` and
// `yearIndex` are changed only after the checks have passed, so a failed call leaves them as they
// were.
bool BuildScenarioHeader(const std::string& calendarFile, std::vector<uint8_t>& header, int& yearIndex,
                         std::string& error) {
    std::ifstream calendar(calendarFile);
    if (!calendar) {
        error = "no " + calendarFile;
        return false;
    }
    int warBan = 0, year = 0, month = 0, day = 0;
    std::string title, description;
    std::string line;
    int lineNo = 0;
    while (std::getline(calendar, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // Nothing is trimmed: a space before '=' becomes part of the key, which then matches none.
        // The first '=' splits the line, so a title may contain more of them.
        std::string key = line.substr(0, eq);
        int value = 0;
        // The holdings percentage is not used in the header but is checked here, because
        // HoldingsPercent skips a bad number without an error.
        const bool number = key == "war_ban_end_day" || key == "year_index" || key == "month" || key == "day" ||
                            key == "holdings_percent";
        if (number && !ParseInt(line.substr(eq + 1), value)) {
            // The exception object is made just for its wording and is not thrown, so this
            // function reports through `error` alone.
            error = calendarFile + " line " + std::to_string(lineNo) + ": " + NotANumber(line.substr(eq + 1)).what();
            return false;
        }
        if (key == "war_ban_end_day") warBan = value;
        else if (key == "year_index") year = value;
        else if (key == "month") month = value;
        else if (key == "day") day = value;
        else if (key == "title") title = plat::Utf8ToBig5(line.substr(eq + 1));
        else if (key == "description") {
            // "\n" in the source breaks the line.
            std::string text = line.substr(eq + 1);
            // The search goes on from the replaced spot; the line break put there cannot match the
            // two characters again, so the loop ends.
            for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
                text.replace(at, 2, "\n");
            description = plat::Utf8ToBig5(text);
        }
    }
    // Months and days count from 0, with thirty days to a month. The sizes below are checked after
    // the Big5 conversion, as bytes.
    if (year < 0 || year > 120 || month < 0 || month > 11 || day < 0 || day > 29) {
        error = calendarFile + ": date out of range";
        return false;
    }
    // The title fills bytes 5..21 (NUL-ended), the description runs from
    // byte 22; the whole header fits the 528 bytes the scenario list reads.
    if (title.size() > kScenarioTitleRoom - 1 || 22 + description.size() + 1 > kScenarioHeaderRoom) {
        error = calendarFile + ": title or description too long";
        return false;
    }
    // The zero filling supplies the NUL after the title and after the description. A description
    // of 10 bytes makes a header of 22 + 10 + 1 = 33 bytes; without one the header is 32 bytes.
    header.assign(description.empty() ? 32 : 22 + description.size() + 1, 0);
    // The day goes in as 16 bits, low byte first: 300 becomes 44 and 1.
    header[0] = static_cast<uint8_t>(warBan);
    header[1] = static_cast<uint8_t>(warBan >> 8);
    header[2] = static_cast<uint8_t>(year);
    header[3] = static_cast<uint8_t>(month);
    header[4] = static_cast<uint8_t>(day);
    std::memcpy(header.data() + 5, title.data(), title.size());
    std::memcpy(header.data() + 22, description.data(), description.size());
    yearIndex = year;
    return true;
}

namespace {

// One row of a persons source (the columns of persons.csv) compiled into the
// world of a scenario whose start year is `year`; false with a reason. A
// cell that is not a number throws NotANumber.
bool ScenarioWriterCompilePersonRow(const std::vector<std::string>& c, int year, CompiledWorld& out, std::string& why) {
    // Fills up to four tables from one row, depending on the id: the base row for each person,
    // then core, status and officer rows for lower and lower ranges. Checks happen along the way,
    // so a refused row may already have written its first tables and the caller must give up the
    // world.
    if (c.size() < 22) {
        why = "22 columns expected";
        return false;
    }
    int id = Int(c[0]);
    if (id < 0 || id >= PERSON_COUNT) {
        why = "id out of range";
        return false;
    }
    PersonBaseRecord b = {};
    CopyText(b.familyName, sizeof b.familyName, c[1]);
    CopyText(b.givenName, sizeof b.givenName, c[2]);
    // The class takes the low six bits and the sex a flag of its own. Anything but exactly "f"
    // counts as a man.
    b.classWord = static_cast<uint16_t>((Int(c[5]) & 0x3F) | (c[6] == "f" ? BASE_WOMAN : 0));
    // "F/G": the portrait F and G, the first of the faces of his later
    // age stages.
    b.faceNumber = static_cast<uint16_t>(Int(c[7].substr(0, c[7].find('/'))));
    // "12/340" gives the faces 12 and 340, while "12" alone sets both fields to 12. LaterAgeFaces
    // reads equal numbers as "no later face".
    const size_t slash = c[7].find('/');
    b.secondFaceNumber = slash == std::string::npos ? b.faceNumber : static_cast<uint16_t>(Int(c[7].substr(slash + 1)));
    // Only the first face can be judged here. The later ones wait for CheckLaterAgeFaces, which
    // needs all the persons in place.
    if (IsWomansFace(b.faceNumber) != (c[6] == "f")) {
        why = "face " + std::to_string(b.faceNumber) + (c[6] == "f" ? " is a man's" : " is a woman's");
        return false;
    }
    PutRow(out.chunks[16], id, b);
    // Generic persons (1060 and above) have their base row only.
    if (id >= CORE_PERSON_COUNT) return true;

    PersonCoreRecord core;
    // Starts from the row already in the world, so fields without a column, such as the parents,
    // keep their "none" values.
    std::memcpy(&core, out.chunks[15].data() + id * sizeof core, sizeof core);
    CopyText(core.familyReading, sizeof core.familyReading, c[3]);
    CopyText(core.givenReading, sizeof core.givenReading, c[4]);
    int birth = Int(c[8]);
    // The byte holds the birth year less 85, modulo 256, so births 256 years apart share a code.
    core.birthCode = static_cast<uint8_t>(birth - 85);
    core.debutYear = static_cast<uint8_t>(Int(c[9]));
    int home = c[12].empty() ? PLACE_NONE : Int(c[12]);
    // An empty cell stores PLACE_NONE, as in EmptyWorld. The assignment replaces the whole word,
    // so the debut flags must be added after it.
    core.flags = (static_cast<uint32_t>(home) << 8) & CORE_HOME_PLACE_MASK;
    // A debut in the start year itself counts: year index 5 with debut 5 sets both flags, debut 6
    // neither.
    if (core.debutYear <= year) core.flags |= CORE_DEBUTED | CORE_APPEARED;
    // The sample persons' skills: a spread of levels 0..5 that differs
    // from person to person, three bits a skill.
    core.skillsLow = core.skillsHigh = 0;
    for (int k = 0; k < 16; ++k) {
        // id / 3 is a whole division done before the product. Person 10 and skill 2 give (70 + 10
        // + 3 * 2) % 6 = 86 % 6 = 2, stored as 2 << 6 in the low word. Skills 8 to 15 start again
        // at bit 0 of the high word.
        const uint32_t level = static_cast<uint32_t>((id * 7 + k * 5 + id / 3 * k) % 6);
        (k < 8 ? core.skillsLow : core.skillsHigh) |= level << (3 * (k & 7));
    }
    PutRow(out.chunks[15], id, core);

    if (id < STATUS_PERSON_COUNT) {
        PersonStatusRecord s;
        std::memcpy(&s, out.chunks[14].data() + id * sizeof s, sizeof s);
        s.faction = static_cast<uint8_t>(c[11].empty() ? FACTION_NONE : Int(c[11]));
        for (int a = 0; a < 5; ++a) s.abilities[a] = static_cast<uint8_t>(Int(c[13 + a]));
        s.fame = static_cast<uint8_t>(Int(c[18]));
        s.loyalty = static_cast<uint8_t>(Int(c[19]));
        // A fixed spread over 0..99 taken from the id, the same on every run: person 10 gets 370 %
        // 100 = 70.
        s.temperBase = s.temperValue = static_cast<uint8_t>(id * 37 % 100);
        // An optional last column gives the person's ambition (0..100);
        // without it he starts with none.
        if (c.size() > 22 && !c[22].empty()) s.ambition = static_cast<uint8_t>(std::clamp(Int(c[22]), 0, 100));
        // Bits 8 and up of the status say how he stands: 4 without a faction, 1 with one. The next
        // line replaces the whole word, which is why weapon kinds from the traits file have to
        // come after persons.csv.
        uint32_t standing = s.faction == FACTION_NONE ? 4 : 1;
        s.status = standing << 8;
        PutRow(out.chunks[14], id, s);
        std::vector<int> tactics = Codes(c[20]);
        // Each person owns a fixed run of TACTIC_START_CODES slots, so codes beyond that are
        // dropped lest they spill into the next person's. Slots not filled keep 0xFFFF.
        for (size_t i = 0; i < tactics.size() && i < TACTIC_START_CODES; ++i) {
            out.tacticStartData[(static_cast<size_t>(id) * TACTIC_START_CODES + i) * 2] =
                static_cast<uint8_t>(tactics[i]);
            out.tacticStartData[(static_cast<size_t>(id) * TACTIC_START_CODES + i) * 2 + 1] =
                static_cast<uint8_t>(tactics[i] >> 8);
        }
    }
    if (id < OFFICER_COUNT) {
        OfficerRecord o;
        std::memcpy(&o, out.chunks[13].data() + id * sizeof o, sizeof o);
        o.deathYear = static_cast<uint8_t>(Int(c[10]));
        // An optional column after the ambition: the officer's wife.
        if (c.size() > 23 && !c[23].empty()) {
            const int spouse = Int(c[23]);
            // The wife may be any person, officer or not. Only this officer's row is changed; the
            // bond is not entered on her side.
            if (spouse < 0 || spouse >= PERSON_COUNT) {
                why = "spouse out of range";
                return false;
            }
            o.spouse = static_cast<uint16_t>(spouse);
        }
        // An optional column after the wife: the officer's martial master,
        // whose school he follows.
        if (c.size() > 24 && !c[24].empty()) {
            const int master = Int(c[24]);
            // The master has to be an officer because CompileWorldSources looks up his school in
            // the officer chunk. Nobody may be his own master.
            if (!bIsOfficerId(master) || master == id) {
                why = "master out of range";
                return false;
            }
            o.swordMaster = static_cast<uint16_t>(master);
        }
        PutRow(out.chunks[13], id, o);
    }
    // This stands outside the range tests above, so arts are stored for each person with a core
    // row, while tactics stop at STATUS_PERSON_COUNT. The slots work the same way.
    std::vector<int> arts = Codes(c[21]);
    for (size_t i = 0; i < arts.size() && i < ART_START_CODES; ++i) {
        out.artStartData[(static_cast<size_t>(id) * ART_START_CODES + i) * 2] = static_cast<uint8_t>(arts[i]);
        out.artStartData[(static_cast<size_t>(id) * ART_START_CODES + i) * 2 + 1] = static_cast<uint8_t>(arts[i] >> 8);
    }
    return true;
}

// The rows of a persons source (persons.csv and its kind) compiled into the
// world of a scenario whose start year is `year`.
bool CompilePersonRows(const std::string& sourceDir, const std::string& file, int year, CompiledWorld& out,
                       std::string& error) {
    // Lays the rows over whatever world is given, so a second file can add its persons to a
    // compiled one. The year decides which of them have made their debut.
    std::ifstream persons(sourceDir + "/" + file);
    if (!persons) {
        error = "no " + file;
        return false;
    }
    std::string line;
    // Declared outside the try block so that the handler can still name the line whose cell was
    // not a number.
    int lineNo = 0;
    bool first = true;
    try {
        while (std::getline(persons, line)) {
            ++lineNo;
            if (line.empty() || line[0] == '#') continue;
            if (first) {  // the column names
                first = false;
                continue;
            }
            const std::vector<std::string> c = SplitCsv(line);
            if (std::string why; !ScenarioWriterCompilePersonRow(c, year, out, why)) {
                error = file + " line " + std::to_string(lineNo) + ": ";
                error += why;
                return false;
            }
        }
    } catch (const NotANumber& e) {
        error = file + " line " + std::to_string(lineNo) + ": " + e.what();
        return false;
    }
    return true;
}

// The faces a person wears at his later age stages: none when his row gives
// one face; the three stages' own for persons 516 and 517, the one second
// face for everybody else.
std::vector<int> LaterAgeFaces(int id, const PersonBaseRecord& b) {
    if (b.secondFaceNumber == b.faceNumber) return {};
    const int g = b.secondFaceNumber;
    // Persons 516 and 517 use three faces in a row: a second face of 340 stands for 340, 341 and
    // 342, and each of these has to be free.
    if (id == 516 || id == 517) return {g, g + 1, g + 2};
    return {g};
}

// A later age stage's face is the person's own, drawn for his sex: worn by
// nobody else at any age, lest a portrait turn into another person's or a
// man's into a woman's when he rises in class.
bool CheckLaterAgeFaces(const CompiledWorld& world, std::string& error) {
    // Maps a face to the persons who wear it at some age. It has to be complete before the second
    // loop judges anyone, since the other wearer may have a higher id.
    std::map<int, std::vector<int>> wearers;
    for (int id = 0; id < PERSON_COUNT; ++id) {
        const PersonBaseRecord b = GetRow<PersonBaseRecord>(world.chunks[16], id);
        // An empty given name marks an id that no row has filled. Without this test all those ids
        // would count as wearers of face 0.
        if (!b.givenName[0]) continue;
        wearers[b.faceNumber].push_back(id);
        for (const int face : LaterAgeFaces(id, b))
            if (face != b.faceNumber) wearers[face].push_back(id);
    }
    for (int id = 0; id < PERSON_COUNT; ++id) {
        const PersonBaseRecord b = GetRow<PersonBaseRecord>(world.chunks[16], id);
        if (!b.givenName[0]) continue;
        const bool woman = (b.classWord & BASE_WOMAN) != 0;
        for (const int face : LaterAgeFaces(id, b)) {
            if (IsWomansFace(face) != woman) {
                error = "person " + std::to_string(id) + "'s later face " + std::to_string(face) +
                        (woman ? " is a man's" : " is a woman's");
                return false;
            }
            // The person himself is in the list too and is skipped. Two persons sharing a first
            // face are let pass, as long as it is nobody's later face.
            for (const int other : wearers[face])
                if (other != id) {
                    error = "person " + std::to_string(id) + "'s later face " + std::to_string(face) +
                            " is worn by person " + std::to_string(other) + " too";
                    return false;
                }
        }
    }
    return true;
}

}  // namespace

// Runs the compile steps in the order their data needs. `out` is reset at the start and filled as
// the steps go, so after a failure it holds a partial world that must not be written.
bool CompileWorldSources(const std::string& sourceDir, CompiledWorld& out, std::string& error) {
    out = EmptyWorld();
    int year = 0;
    // The header comes first because it yields the start year that the person rows need.
    if (!BuildScenarioHeader(sourceDir + "/calendar.txt", out.chunks[0], year, error)) return false;
    if (!CompilePersonRows(sourceDir, "persons.csv", year, out, error)) return false;
    // Must follow persons.csv, whose rows set the whole status word and would wipe out the weapon
    // kinds.
    if (!CompilePersonTraits(sourceDir + "/person_traits.csv", out, error)) return false;
    WorldSources sources;
    if (!ReadWorldSources(sourceDir, sources, error)) return false;
    // The persons the realms raise, as rows of persons.csv.
    try {
        // These rows have the same columns as persons.csv and go through the same checks. They
        // carry no line number, so the message names the person's id instead.
        for (const RaisedPerson& p : sources.raised)
            if (std::string why; !ScenarioWriterCompilePersonRow(p.row, year, out, why)) {
                error = "raised person " + p.row[0] + ": ";
                error += why;
                return false;
            }
    } catch (const NotANumber& e) {
        error = std::string("raised persons: ") + e.what();
        return false;
    }
    // Waits for the raised persons, since one of them may wear a face that somebody else takes on
    // later.
    if (!CheckLaterAgeFaces(out, error)) return false;
    CompilePlaces(sources, out);
    CompileFactions(sources, out);
    MarketSources markets;
    if (!ReadMarketSources(sourceDir, markets, error)) return false;
    for (int t = 0; t < TOWN_COUNT; ++t) {
        // Adds the market to the row that CompilePlaces has written, keeping its prices and
        // picture unless FillTownMarket sets them.
        TownRecord r = GetRow<TownRecord>(out.chunks[10], t);
        FillTownMarket(markets, t, r);
        PutRow(out.chunks[10], t, r);
    }
    out.chunks[22] = BuildTradeRouteChunk(markets);
    if (!BuildItemStateChunk(sourceDir, out.chunks[18], error)) return false;
    if (!CompileOrganisations(sourceDir, out, error)) return false;
    // A disciple without a school of his own belongs to his master's, which
    // the sects give their masters.
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        // Runs after CompileOrganisations, which supplies the schools to be handed on. An officer
        // with a school keeps it, and one without a master who is an officer is passed over.
        OfficerRecord o = GetRow<OfficerRecord>(out.chunks[13], id);
        if (o.school != SECT_NONE || !bIsOfficerId(o.swordMaster)) continue;
        o.school = GetRow<OfficerRecord>(out.chunks[13], o.swordMaster).school;
        PutRow(out.chunks[13], id, o);
    }
    return true;
}

namespace {

// The first scenario's calendar has no number: scenario 1 reads calendar.txt, scenario 3
// calendar3.txt.
std::string CalendarFile(const std::string& sourceDir, int scenario) {
    return sourceDir + (scenario == 1 ? "/calendar.txt" : "/calendar" + std::to_string(scenario) + ".txt");
}

// Who takes part in which sample scenario, and his words on the cards: a
// person alive and at least fifteen at the scenario's start takes part, with
// his age then and his standing ("林家當主", "林家家臣", "在野").
bool BuildPersonScenarios(const std::string& sourceDir, const std::vector<std::vector<std::string>>& persons,
                          const WorldSources& sources, std::vector<PersonScenarioRecord>& out, std::string& error) {
    out.assign(HISTORICAL_PERSON_COUNT, PersonScenarioRecord{});
    try {
        std::map<int, std::string> families;
        // Family names by person id, needed because a retainer's card shows his lord's family and
        // not his own.
        for (const auto& c : persons) families[Int(c[0])] = c[1];
        std::map<int, int> lords;  // faction -> lord
        for (const ForceSource& f : sources.forces) lords[f.id] = f.lord;
        for (const int n : kSampleScenarios) {
            std::vector<uint8_t> header;
            int year = 0;
            if (!BuildScenarioHeader(CalendarFile(sourceDir, n), header, year, error)) return false;
            const int shownYear = year + FIRST_SHOWN_YEAR;
            for (const auto& c : persons) {
                const int id = Int(c[0]);
                if (c.size() < 12) continue;
                const int born = Int(c[8]), death = Int(c[10]);
                // The year of birth counts as the first year of life: born 1540 and shown year
                // 1560 gives 21. Birth is a shown year, whereas the death column is a year index
                // and is compared with `year`; a death of 0 sets no limit.
                const int age = shownYear - born + 1;
                if (age < 15 || (death > 0 && year >= death)) continue;
                const int faction = c[11].empty() ? FACTION_NONE : Int(c[11]);
                // Stays so when the faction has no lord in the sources or his family name is not
                // known. Otherwise the lord himself gets the first ending and his people the
                // second.
                std::string standing = "在野";
                if (auto lord = lords.find(faction); lord != lords.end() && families.count(lord->second))
                    standing = families[lord->second] + (lord->second == id ? "家當主" : "家家臣");
                PersonScenarioRecord& r = out[static_cast<size_t>(id)];
                // Bit n stands for scenario n, so taking part in scenarios 1 and 3 gives 2 + 8 =
                // 10. The text below goes into the slot with the same number.
                r.mask = static_cast<uint16_t>(r.mask | 1u << n);
                CopyText(r.texts[n], sizeof r.texts[n], std::to_string(age) + "歲 " + standing);
            }
        }
    } catch (const NotANumber& e) {
        error = std::string("persons.csv: ") + e.what();
        return false;
    }
    return true;
}

}  // namespace

// Gathers the tables first and then writes one file: a head, a table of sections and the rows
// behind it. The tables are separate vectors that must stay alive and unchanged until the writing
// loop has copied them.
bool BuildWorldConstants(const std::string& sourceDir, std::vector<uint8_t>& out, std::string& error) {
    std::ifstream persons(sourceDir + "/persons.csv");
    if (!persons) {
        error = "no persons.csv";
        return false;
    }
    std::vector<PersonStaticRecord> rows(HISTORICAL_PERSON_COUNT);
    // The records are written as raw memory, so padding bytes have to be zero as well for the file
    // to come out the same each time.
    std::memset(rows.data(), 0, rows.size() * sizeof(PersonStaticRecord));
    std::vector<std::pair<std::string, int>> readings;
    std::vector<std::vector<std::string>> personRows;
    std::string line;
    bool first = true;
    int lineNo = 0;
    while (std::getline(persons, line)) {
        ++lineNo;
        if (line.empty() || line[0] == '#') continue;
        if (first) {
            first = false;
            continue;
        }
        std::vector<std::string> c = SplitCsv(line);
        // A row of fewer than five cells keeps -1 and is skipped below, together with ids past the
        // historical persons.
        int id = -1;
        if (c.size() >= 5 && !ParseInt(c[0], id)) {
            error = "persons.csv line " + std::to_string(lineNo) + ": " + NotANumber(c[0]).what();
            return false;
        }
        if (id < 0 || id >= HISTORICAL_PERSON_COUNT) continue;
        CopyText(rows[id].name, sizeof rows[id].name, c[1] + c[2]);
        readings.push_back({c[3] + " " + c[4], id});
        personRows.push_back(c);
    }
    WorldSources sources;
    if (!ReadWorldSources(sourceDir, sources, error)) return false;
    // Raised persons join before the sort, so that one run of ranks covers both sources.
    for (const RaisedPerson& p : sources.raised) {
        const int id = CellNumber(p.row[0]);
        CopyText(rows[id].name, sizeof rows[id].name, p.row[1] + p.row[2]);
        readings.push_back({p.row[3] + " " + p.row[4], id});
        personRows.push_back(p.row);
    }
    // Sorts by the bytes of family reading, space, given reading; equal readings fall back to the
    // lower id. The position becomes the rank, so readingOrder runs from 0 without gaps over the
    // persons collected.
    std::sort(readings.begin(), readings.end());
    for (size_t i = 0; i < readings.size(); ++i) rows[readings[i].second].readingOrder = static_cast<uint16_t>(i);
    std::vector<PersonScenarioRecord> scenarios;
    if (!BuildPersonScenarios(sourceDir, personRows, sources, scenarios, error)) return false;

    // The places take the entries 0..273 through PlaceNameIdOf. The spare names bring their own
    // entry numbers, which must stay below 307.
    std::vector<PlaceNameRecord> names(307);
    std::memset(names.data(), 0, names.size() * sizeof(PlaceNameRecord));
    static const uint8_t kNameKinds[4] = {0, 3, 4, 5};
    for (const PlaceSource& p : sources.places) {
        const int nameId = PlaceNameIdOf(p.id);
        // The table turns a place kind, which must be 0..3, into the kind number used by the name
        // records.
        names[nameId].kind = kNameKinds[p.kind];
        CopyText(names[nameId].baseName, sizeof names[nameId].baseName, p.name);
    }
    for (const SpareNameSource& n : sources.spareNames) {
        names[n.nameId].kind = static_cast<uint8_t>(n.kind);
        CopyText(names[n.nameId].baseName, sizeof names[n.nameId].baseName, n.name);
    }
    std::vector<PlaceStaticRecord> statics(PLACE_COUNT);
    for (const PlaceSource& p : sources.places) {
        PlaceStaticRecord& r = statics[p.id];
        r.country = static_cast<uint16_t>(p.country);
        r.x = static_cast<uint16_t>(p.x);
        r.y = static_cast<uint16_t>(p.y);
        // The second position is the place on the small map (25 x 33 cells).
        r.secondX = p.kind == PLACE_KIND_CASTLE ? 65535 : static_cast<uint16_t>(p.x * 80 / 440);
        // Multiplying before dividing keeps the fraction from being lost: y = 100 gives 5100 / 280
        // = 18, while dividing first would give 0. Castles have no second position and get 65535.
        r.secondY = p.kind == PLACE_KIND_CASTLE ? 65535 : static_cast<uint16_t>(p.y * 51 / 280);
        r.waterway = static_cast<uint16_t>(p.waterway);
    }
    MarketSources markets;
    if (!ReadMarketSources(sourceDir, markets, error)) return false;
    std::vector<TownStaticRecord> towns(TOWN_COUNT);
    std::memset(towns.data(), 0, towns.size() * sizeof(TownStaticRecord));
    for (const PlaceSource& p : sources.places)
        if (p.kind == PLACE_KIND_TOWN) FillTownStatic(markets, p.id - FIRST_TOWN, p.region, towns[p.id - FIRST_TOWN]);
    std::vector<RouteRecord> routes(MAP_ROUTE_COUNT);
    for (const RouteSource& r : sources.routes) {
        routes[r.id].placeA = static_cast<uint16_t>(r.a);
        routes[r.id].placeB = static_cast<uint16_t>(r.b);
        // The word carries just the sea lane flag, or 0 for a route over land.
        routes[r.id].lengthWord = r.sea ? ROUTE_SEA_LANE : 0;
    }
    std::vector<CountryRecord> countries(COUNTRY_COUNT);
    std::memset(countries.data(), 0, countries.size() * sizeof(CountryRecord));
    for (const CountrySource& c : sources.countries) {
        CountryRecord& r = countries[c.id];
        CopyText(r.name, sizeof r.name, c.name);
        r.seatCastle = static_cast<uint8_t>(c.seat);
        // Quality fills bits 0-3, bit 4 is set for each country, and the province fills bits 6-9.
        // Quality 9 in province 5 gives 9 + 16 + 320 = 345.
        r.word = static_cast<uint16_t>((c.quality & 15) | (1 << 4) | (c.province & 15) << 6);
    }

    struct Section {
        uint32_t id;
        // Borrowed, not owned: it points into one of the vectors of this function, which must not
        // be resized once its section is listed.
        const void* rows;
        uint32_t rowSize;
        uint32_t count;
    };
    std::vector<ConstantSection> organisations;
    if (!BuildOrganisationSections(sourceDir, organisations, error)) return false;
    std::vector<Section> sections = {
        {WORLD_CONSTANTS_SECTION_PERSONS, rows.data(), sizeof(PersonStaticRecord), static_cast<uint32_t>(rows.size())},
        {WORLD_CONSTANTS_SECTION_PLACE_NAMES, names.data(), sizeof(PlaceNameRecord),
         static_cast<uint32_t>(names.size())},
        {WORLD_CONSTANTS_SECTION_PLACES, statics.data(), sizeof(PlaceStaticRecord),
         static_cast<uint32_t>(statics.size())},
        {WORLD_CONSTANTS_SECTION_TOWNS, towns.data(), sizeof(TownStaticRecord), static_cast<uint32_t>(towns.size())},
        {WORLD_CONSTANTS_SECTION_ROUTES, routes.data(), sizeof(RouteRecord), static_cast<uint32_t>(routes.size())},
        {WORLD_CONSTANTS_SECTION_COUNTRIES, countries.data(), sizeof(CountryRecord),
         static_cast<uint32_t>(countries.size())},
        {WORLD_CONSTANTS_SECTION_GOODS, markets.goods.data(), sizeof(GoodsRecord),
         static_cast<uint32_t>(markets.goods.size())},
        {WORLD_CONSTANTS_SECTION_TRADE_RULES, markets.rules.data(), sizeof(TradeRuleRecord),
         static_cast<uint32_t>(markets.rules.size())},
        {WORLD_CONSTANTS_SECTION_PERSON_SCENARIOS, scenarios.data(), sizeof(PersonScenarioRecord),
         static_cast<uint32_t>(scenarios.size())},
    };
    for (const ConstantSection& o : organisations) sections.push_back({o.id, o.rows.data(), o.rowSize, o.count});
    MapBlockLayout blocks;
    if (!BuildMapBlockLayout(sourceDir, blocks, error)) return false;
    // Needs a name of its own, because the section keeps a pointer to these bytes until the loop
    // below copies them.
    const std::vector<uint8_t> blockRows = MapBlockTableRows(blocks.table);
    sections.push_back(
        {WORLD_CONSTANTS_SECTION_MAP_BLOCKS, blockRows.data(), 2, static_cast<uint32_t>(blocks.table.size())});
    const uint32_t count = static_cast<uint32_t>(sections.size());
    // The head is 8 bytes of tag and 4 of count, followed by 16 bytes a section; with two sections
    // the first rows would start at 12 + 32 = 44.
    uint32_t at = 12 + 16 * count;
    out.assign(at, 0);
    std::memcpy(out.data(), "TSWCONST", 8);
    PutU32(out, 8, count);
    for (uint32_t i = 0; i < count; ++i) {
        const Section& sec = sections[i];
        PutU32(out, 12 + 16 * i, sec.id);
        PutU32(out, 16 + 16 * i, sec.rowSize);
        PutU32(out, 20 + 16 * i, sec.count);
        // The offset of the section's rows counts from the start of the file. `at` grows by just
        // what the insert appends, so it equals the size of `out` at each turn.
        PutU32(out, 24 + 16 * i, at);
        const uint8_t* bytes = static_cast<const uint8_t*>(sec.rows);
        out.insert(out.end(), bytes, bytes + static_cast<size_t>(sec.rowSize) * sec.count);
        at += sec.rowSize * sec.count;
    }
    return AppendItemAndCatalogueSections(sourceDir, out, error);
}

namespace {

// "holdings_percent=N" of a calendar source: the castles' soldiers, provisions
// and war funds of that scenario, in percent of the sample world's (100 when
// the source does not say).
int HoldingsPercent(const std::string& calendarFile) {
    std::ifstream calendar(calendarFile);
    // The key must open the line. The first line that matches with a valid number decides, pulled
    // into 0..1000; a file that cannot be opened gives 100 as well.
    const std::string key = "holdings_percent=";
    for (std::string line; std::getline(calendar, line);)
        // The header reader refuses the file when the value is not a number.
        if (int value = 0; line.rfind(key, 0) == 0 && ParseInt(line.substr(key.size()), value))
            return std::clamp(value, 0, 1000);
    return 100;
}

// Changes the castles only; forts and towns keep their stores. The product is taken in 64 bits so
// that large stores cannot overflow, and the division rounds down: 333 at 50 percent gives 166.
// The cap of 50000 keeps the soldiers inside their 16-bit field.
void ScaleHoldings(CompiledWorld& world, int percent) {
    for (int i = 0; i < CASTLE_COUNT; ++i) {
        CastleRecord c = GetRow<CastleRecord>(world.chunks[9], i);
        c.soldiers = static_cast<uint16_t>(std::min<int64_t>(int64_t{c.soldiers} * percent / 100, 50000));
        c.provisions =
            static_cast<uint32_t>(std::min<int64_t>(int64_t{c.provisions} * percent / 100, PLACE_AMOUNT_CAP));
        c.warFunds = static_cast<uint32_t>(std::min<int64_t>(int64_t{c.warFunds} * percent / 100, PLACE_AMOUNT_CAP));
        PutRow(world.chunks[9], i, c);
    }
}

}  // namespace

// Compiles the world once, writes it as scenario 1 and then writes the others from copies. The
// first world, the constants and the map blocks are built before the first file is written, so an
// error in those sources leaves no half-made set of files.
bool WriteSampleScenario(const std::string& outDir, const std::string& sourceDir, std::string& error) {
    CompiledWorld world;
    if (!CompileWorldSources(sourceDir, world, error)) return false;
    if (!plat::MakeDirectory(outDir + "/TW")) {
        error = "cannot create " + outDir + "/TW";
        return false;
    }
    std::vector<uint8_t> constants;
    if (!BuildWorldConstants(sourceDir, constants, error)) return false;
    MapBlockLayout blocks;
    std::vector<MapPlaceCell> cells;
    std::vector<uint8_t> blockPlaces;
    if (!BuildMapBlockLayout(sourceDir, blocks, error) || !ReadMapPlaceCells(sourceDir, cells, error) ||
        !BuildMapBlockPlacesFile(blocks.table, cells, blockPlaces, error))
        return false;
    if (!WriteWholeFile(outDir + "/TW/Snr1_TW.QZR", BuildScenarioFile(1, world.chunks))) {
        error = "cannot write into " + outDir;
        return false;
    }
    // The other scenarios the new game's list reads start the same world at
    // dates of their own, with headers and castle stores of their own, so
    // that every row of the list and of the cards has something to show.
    for (const int n : kSampleScenarios) {
        if (n == 1) continue;
        const std::string calendar = CalendarFile(sourceDir, n);
        // A fresh copy each time, so that one scenario's scaling and added persons do not carry
        // over into the next.
        CompiledWorld other = world;
        int year = 0;
        if (!BuildScenarioHeader(calendar, other.chunks[0], year, error)) return false;
        ScaleHoldings(other, HoldingsPercent(calendar));
        // The guided start's worlds (its menu's and the tutorial battle's)
        // hold the lesson's persons besides the sample's.
        if (n == kGuideScenario || n == kTutorialBattleScenario) {
            // The added persons can clash with faces already worn in the sample world, so the
            // check that passed before has to run again.
            if (!CompilePersonRows(sourceDir, kGuidePersonsFile, year, other, error) ||
                !CheckLaterAgeFaces(other, error))
                return false;
            // Their start tactics and arts join the shared start files.
            const CompiledWorld empty = EmptyWorld();
            // The lesson's persons are compiled once more over an empty world. There, a byte that
            // differs from the filling can only come from one of them, which shows what has to be
            // merged.
            CompiledWorld guide = empty;
            if (!CompilePersonRows(sourceDir, kGuidePersonsFile, year, guide, error)) return false;
            // Works byte by byte: code 5 is stored as 5 and 0, both unlike the 0xFF filling, so
            // both are copied. The other persons' codes in the shared table are left alone.
            for (size_t i = 0; i < guide.tacticStartData.size(); ++i)
                if (guide.tacticStartData[i] != empty.tacticStartData[i])
                    world.tacticStartData[i] = guide.tacticStartData[i];
            for (size_t i = 0; i < guide.artStartData.size(); ++i)
                if (guide.artStartData[i] != empty.artStartData[i]) world.artStartData[i] = guide.artStartData[i];
        }
        if (!WriteWholeFile(outDir + "/TW/Snr" + std::to_string(n) + "_TW.QZR", BuildScenarioFile(n, other.chunks))) {
            error = "cannot write into " + outDir;
            return false;
        }
    }
    // The start tables are shared by the scenarios and must be written after the loop, which may
    // still have added codes to them. The first write that fails stops the rest.
    if (!WriteWholeFile(outDir + "/TW/WorldCon.qzr", constants) ||
        !WriteWholeFile(outDir + "/MapFHTbl.qzr", blockPlaces) ||
        !WriteWholeFile(outDir + "/" + TACTIC_START_FILE, world.tacticStartData) ||
        !WriteWholeFile(outDir + "/" + ART_START_FILE, world.artStartData)) {
        error = "cannot write into " + outDir;
        return false;
    }
    return true;
}

}  // namespace kit
