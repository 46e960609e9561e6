/*
 * Turns the CSV tables about bands, merchant houses, sects, waterways, regions, posts and careers
 * into binary records. CompileOrganisations writes the starting state into the chunks of a
 * CompiledWorld, where several readers touch the same person records, so their order matters.
 * EmptyOrganisations puts "none" marks into the organisation slots and belongs before it.
 * BuildOrganisationSections is separate: it gathers names and other constant rows in local tables
 * and appends them as sections once every table has been read. The row callbacks check their
 * ranges and give a reason when they refuse a row.
 */
#include "tools/organisation_sources.h"

#include "platform/platform.h"
#include "tools/scenario_writer.h"
#include "tools/world_sources.h"
#include "world/force.h"
#include "world/organisation_records.h"
#include "world/person_records.h"
#include "world/place_records.h"
#include "world/world_constants.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <sstream>

namespace kit {
namespace {

int Num(const TableCell& cell, const char* column) { return TableNumber(cell, column); }

// The numbers of a cell that lists them apart by spaces.
std::vector<int> Numbers(const std::string& cell) {
    // Several spaces in a row count as one gap, and an empty cell gives an empty list.
    std::vector<int> v;
    std::istringstream in(cell);
    std::string word;
    while (in >> word) v.push_back(CellNumber(word));
    return v;
}

// The numbers of a word that joins them with `mark` ("12:3:400").
std::vector<int> Fields(const std::string& word, char mark) {
    // The result has at least one element, because a word without the mark is one field itself.
    // Callers may therefore read the first field before looking at the size.
    std::vector<int> v;
    size_t from = 0;
    for (;;) {
        const size_t to = word.find(mark, from);
        v.push_back(CellNumber(word.substr(from, to == std::string::npos ? std::string::npos : to - from)));
        if (to == std::string::npos) return v;
        from = to + 1;
    }
}

// The Big5 form of a text in a field of `room` bytes, NUL-terminated.
void OrganisationSourcesPutText(char* dst, size_t room, const std::string& utf8) {
    std::string big5 = plat::Utf8ToBig5(utf8);
    // Clearing the whole field first ends the text with NUL and leaves no old bytes behind it.
    // Text longer than room - 1 bytes is cut there.
    std::memset(dst, 0, room);
    big5.copy(dst, room - 1);
}

// Views row `index` of a chunk as a record to be changed in place. The chunk must already hold
// that row, so callers check the index first; the pointer is good only until the chunk is resized.
template <class Row>
Row* RowAt(std::vector<uint8_t>& chunk, int index) {
    return reinterpret_cast<Row*>(chunk.data() + index * sizeof(Row));
}

// Stores the rows as raw bytes along with their size and count, so a record type must be plain
// data with the exact stored layout. An empty table gives a section with a count of 0.
template <class Row>
void AddSection(std::vector<ConstantSection>& out, uint32_t id, const std::vector<Row>& rows) {
    ConstantSection s{id, sizeof(Row), static_cast<uint32_t>(rows.size()), {}};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(rows.data());
    s.rows.assign(bytes, bytes + rows.size() * sizeof(Row));
    out.push_back(std::move(s));
}

// One row fills several places: the band's own record, its emblem, the status of its head and
// members, and the master of its forts. On a refused row, what was written before stays in `out`,
// so `out` is complete only when the result is true.
bool ReadBands(const std::string& dir, CompiledWorld& out, std::string& error) {
    return ReadTable(
        dir + "/bands.csv",
        [&](const TableCell& cell, std::string& why) {
            // A kind other than "mountain" is read as a water band. Both kinds count their slots
            // from 0, so the kind also picks the chunk and the faction range.
            bool mountain = cell("kind") == "mountain";
            int slot = Num(cell, "slot"), head = Num(cell, "head"), name = Num(cell, "name");
            if (slot < 0 || slot >= BAND_COUNT || !bIsPersonId(head) || name < 0 || name > 31) {
                why = "a band needs a slot 0..14, a head 0..999 and a name 0..31";
                return false;
            }
            int faction = mountain ? FIRST_MOUNTAIN_BAND_FACTION + slot : FIRST_WATER_BAND_FACTION + slot;
            if (mountain) {
                MountainBandRecord* r = RowAt<MountainBandRecord>(out.chunks[3], slot);
                r->head = static_cast<uint16_t>(head);
                // The name number starts at bit 5, so name 3 is stored as 96. The whole word is
                // replaced, which leaves its other bits at 0.
                r->word2 = static_cast<uint16_t>(name << 5);
                r->policyByte = 1;
                r->policyTarget = PLACE_NONE;
                r->strategyTarget = 65535;
            } else {
                WaterBandRecord* r = RowAt<WaterBandRecord>(out.chunks[4], slot);
                r->head = static_cast<uint16_t>(head);
                // The name number starts at bit 12. The 1 at bit 8 is the count of large ships
                // that ReadShipyards can replace, so a band without a row there has one large ship
                // and no ironclads. Name 3 gives 12288 + 256 = 12544.
                r->word0 = static_cast<uint32_t>(name) << 12 | 1u << 8;
                r->policyByte = 1;
                r->policyTarget = PLACE_NONE;
                r->strategyTarget = 65535;
            }
            // Makes room for one byte per faction; emblems written by earlier rows are kept.
            out.chunks[7].resize(FACTION_COUNT, 0);
            out.chunks[7][faction] = static_cast<uint8_t>(Num(cell, "emblem") & 0xFF);
            std::vector<int> members = Numbers(cell("members"));
            // With the head in front, the loop below gives him his status too and the holder check
            // accepts him. Listing him again in the table only repeats the same writes.
            members.insert(members.begin(), head);
            // A fort is given as its id, or as id:holder when a member other
            // than the head holds it.
            std::vector<std::pair<int, int>> forts;
            {
                std::istringstream in(cell("forts"));
                std::string word;
                while (in >> word) {
                    const std::vector<int> f = Fields(word, ':');
                    if (f.size() > 2) {
                        why = "a fort is id or id:holder";
                        return false;
                    }
                    // "12" is held by the head, "12:345" by person 345.
                    forts.push_back({f[0], f.size() == 2 ? f[1] : head});
                }
            }
            for (int person : members) {
                // Numbers that are no person id are passed over and do not make the row fail. They
                // must not reach RowAt, which would use them as an index.
                if (!bIsPersonId(person)) continue;
                PersonStatusRecord* s = RowAt<PersonStatusRecord>(out.chunks[14], person);
                s->faction = static_cast<uint8_t>(faction);
                uint32_t standing = person == head ? 0 : 1;
                // Bits 8 to 10 hold the standing, 0 for the head and 1 for the others. Only these
                // bits are cleared, so the rest of the status survives.
                s->status = (s->status & ~0x700u) | standing << 8;
                s->superior = PERSON_NONE;
                if (mountain) s->bandMerit = 2000;
                else s->navyMerit = 2000;
            }
            for (auto [fort, holder] : forts) {
                // The id is checked against the band's kind before the first fort number is
                // subtracted, which keeps the row index within that kind's forts.
                bool ok = mountain ? bIsMountainFortId(fort) : bIsSeaFortId(fort);
                if (!ok) {
                    why = "a band holds forts of its kind";
                    return false;
                }
                // The head is in this list as well, so a fort given without a holder passes.
                if (std::find(members.begin(), members.end(), holder) == members.end()) {
                    why = "a fort's holder is one of its band";
                    return false;
                }
                if (mountain)
                    RowAt<MountainFortRecord>(out.chunks[11], fort - FIRST_MOUNTAIN_FORT)->master =
                        static_cast<uint16_t>(holder);
                else
                    RowAt<SeaFortRecord>(out.chunks[12], fort - FIRST_SEA_FORT)->master = static_cast<uint16_t>(holder);
            }
            return true;
        },
        error);
}

// What the water bands' shipwrights can build (an optional table): large
// ships and ironclads, 0..3 each.
bool ReadShipyards(const std::string& dir, CompiledWorld& out, std::string& error) {
    // A missing table is a success and leaves the counts that ReadBands set. This reader has to
    // run after ReadBands, which writes the whole word and would undo the counts.
    if (!std::ifstream(dir + "/shipyards.csv")) return true;
    return ReadTable(
        dir + "/shipyards.csv",
        [&](const TableCell& cell, std::string& why) {
            int slot = Num(cell, "slot"), large = Num(cell, "large"), ironclads = Num(cell, "ironclads");
            if (slot < 0 || slot >= BAND_COUNT || large < 0 || large > 3 || ironclads < 0 || ironclads > 3) {
                why = "a water band 0..14 with large ships and ironclads 0..3";
                return false;
            }
            WaterBandRecord* r = RowAt<WaterBandRecord>(out.chunks[4], slot);
            // Clears bits 8 to 11 and puts two bits in for each count, large ships lower. Two
            // large ships and one ironclad give 0x200 + 0x400 = 0x600; the name from bit 12 up is
            // kept.
            r->word0 =
                (r->word0 & ~0xF00u) | static_cast<uint32_t>(large) << 8 | static_cast<uint32_t>(ironclads) << 10;
            return true;
        },
        error);
}

bool ReadWaterways(const std::string& dir, CompiledWorld& out, std::string& error) {
    return ReadTable(
        dir + "/waterways.csv",
        [&](const TableCell& cell, std::string& why) {
            // Takes only the changing values of a zone from this table. Its name, port, province
            // and neighbours are read from the same file by BuildOrganisationSections.
            int zone = Num(cell, "zone"), risk = Num(cell, "risk"), countdown = Num(cell, "countdown");
            if (!bIsValidWaterwayIndex(zone) || risk < 0 || risk > 99 || countdown < 0 || countdown > 255) {
                why = "a zone 0..19 with a risk 0..99";
                return false;
            }
            WaterwayZoneRecord* r = RowAt<WaterwayZoneRecord>(out.chunks[19], zone);
            r->risk = static_cast<uint8_t>(risk);
            r->countdown = static_cast<uint8_t>(countdown);
            return true;
        },
        error);
}

bool ReadSects(const std::string& dir, CompiledWorld& out, std::string& error) {
    return ReadTable(
        dir + "/sects.csv",
        [&](const TableCell& cell, std::string& why) {
            int slot = Num(cell, "slot"), name = Num(cell, "name"), master = Num(cell, "master");
            // A sect's slot and its name are separate numbers, and there is one more name than
            // there are slots.
            if (!bIsValidSectIndex(slot) || name < 0 || name > 30) {
                why = "a sect 0..29 with a name 0..30";
                return false;
            }
            MartialSectRecord* r = RowAt<MartialSectRecord>(out.chunks[20], slot);
            // A negative number stands for no master; negative training and closed months below
            // become 0.
            r->master = static_cast<uint16_t>(master < 0 ? PERSON_NONE : master);
            r->training = static_cast<uint16_t>(Num(cell, "training") < 0 ? 0 : Num(cell, "training"));
            // Bit 0 marks the scroll and the name starts at bit 1: name 5 with a scroll gives 11,
            // without it 10.
            r->word4 = static_cast<uint16_t>(name << 1 | (Num(cell, "scroll") == 1 ? 1 : 0));
            r->closedMonths = static_cast<uint8_t>(Num(cell, "closed") < 0 ? 0 : Num(cell, "closed"));
            // Only an officer has a record with a school, so a master of another sort is named in
            // the sect's record alone.
            if (bIsOfficerId(master)) {
                RowAt<OfficerRecord>(out.chunks[13], master)->school = static_cast<uint8_t>(slot);
                // A sect's master holds its certificate.
                RowAt<PersonStatusRecord>(out.chunks[14], master)->status |= STATUS_CERTIFIED;
            }
            return true;
        },
        error);
}

// The regions' rulers and guild seats at the start: region, ruling force
// and the house holding the seat (121 none for either).
bool ReadRegions(const std::string& dir, CompiledWorld& out, std::string& error) {
    return ReadTable(
        dir + "/regions.csv",
        [&](const TableCell& cell, std::string& why) {
            int region = Num(cell, "region"), ruler = Num(cell, "ruler"), guild = Num(cell, "guild");
            if (!bIsValidRegionIndex(region) || !(bIsForceIdInRange(ruler) || ruler == FACTION_NONE) ||
                !(bIsMerchantHouseFactionId(guild) || guild == FACTION_NONE)) {
                why = "a region 0..18 with a force (or 121) and a house 70..89 (or 121)";
                return false;
            }
            // A region takes four bytes, so region 5 starts at byte 20. The first is the ruler and
            // the second the guild; the other two are left as they are.
            const size_t at = 4 * static_cast<size_t>(region);
            out.chunks[21][at] = static_cast<uint8_t>(ruler);
            out.chunks[21][at + 1] = static_cast<uint8_t>(guild);
            return true;
        },
        error);
}

// Fills a house with its branches, marks the managers as its people and enters the house with its
// client forces. The regions' table is read only after this one has succeeded.
bool ReadHouses(const std::string& dir, CompiledWorld& out, std::string& error) {
    // The house's mark on a branch that has no manager of its own.
    constexpr int kNoManagerMark = 1094;
    return ReadTable(
               dir + "/houses.csv",
               [&](const TableCell& cell, std::string& why) {
                   int slot = Num(cell, "slot"), name = Num(cell, "name");
                   if (!bIsValidMerchantHouseIndex(slot) || name < 0 || name > 31) {
                       why = "a house 0..19 with a name 0..31";
                       return false;
                   }
                   MerchantHouseRecord* r = RowAt<MerchantHouseRecord>(out.chunks[2], slot);
                   // The sales tendency 0..8 picks the goods its shops offer (3 unless given).
                   const int tendency = Num(cell, "tendency");
                   // The name fills bits 11 to 15 and the tendency starts at bit 4. Name 2 with
                   // tendency 5 gives 4096 + 80 = 4176. A tendency outside 0..8 falls back to 3.
                   r->word90 = static_cast<uint16_t>(name << 11 | (tendency >= 0 && tendency <= 8 ? tendency : 3) << 4);
                   r->policyByte = 1;
                   r->policyTarget = PLACE_NONE;
                   r->strategyTarget = 65535;
                   // The main branch is the one listed first, which is why the order of the
                   // branches in the cell matters.
                   r->mainBranch = 0;
                   std::istringstream branches(cell("branches"));
                   std::string b;
                   int i = 0;
                   // Branches beyond BRANCH_COUNT are ignored without an error, and the arrays are
                   // not overrun.
                   while (branches >> b && i < BRANCH_COUNT) {
                       // The months a branch stays active may follow; without them the
                       // branch counts its slot number.
                       const std::vector<int> f = Fields(b, ':');
                       const size_t fields = f.size();
                       // The fields are read only when there are four or five of them, as a
                       // shorter list has no such elements. A malformed word gets zeros here and
                       // is refused by the test below.
                       const bool sized = fields == 4 || fields == 5;
                       const int town = sized ? f[0] : 0, manager = sized ? f[1] : 0, funds = sized ? f[2] : 0;
                       const int guns = sized ? f[3] : 0, months = fields == 5 ? f[4] : i;
                       // The mark for "no manager" has to be let through by name, because it is
                       // checked beside the person ids and not as one of them. The limit on months
                       // keeps the counter within its byte.
                       if (!sized || !bIsTownId(town) || (!bIsPersonId(manager) && manager != kNoManagerMark) ||
                           funds < 0 || funds > 2000000 || guns < 0 || guns > 1000000 || months < 0 || months > 255) {
                           why = "a branch is town:manager:funds:guns[:months active]";
                           return false;
                       }
                       r->place[i] = static_cast<uint16_t>(town);
                       r->manager[i] = static_cast<uint16_t>(manager);
                       r->funds[i] = static_cast<uint32_t>(funds);
                       r->guns[i] = static_cast<uint32_t>(guns);
                       r->counter[i] = static_cast<uint8_t>(months);
                       // There is no person whose status could be set, but the index must still
                       // move on, or the next branch would overwrite this one.
                       if (manager == kNoManagerMark) {
                           ++i;
                           continue;
                       }
                       PersonStatusRecord* s = RowAt<PersonStatusRecord>(out.chunks[14], manager);
                       s->faction = static_cast<uint8_t>(FIRST_MERCHANT_HOUSE_FACTION + slot);
                       // The manager of the first branch gets standing 0, as the head of the
                       // house, and the others get 1. The merit follows the same split, 6000
                       // against 1500.
                       s->status = (s->status & ~0x700u) | (i == 0 ? 0u : 1u) << 8;
                       s->merchantMerit = static_cast<uint16_t>(i == 0 ? 6000 : 1500);
                       ++i;
                   }
                   // A house without branches keeps the value it had.
                   if (i > 0) r->grandPolicyTarget = 0;
                   for (int force : Numbers(cell("clients"))) {
                       if (!bIsForceIdInRange(force)) continue;
                       ForceRecord* f = RowAt<ForceRecord>(out.chunks[1], force);
                       // Takes the first free slot and stops, so one mention fills one slot. Free
                       // means FACTION_NONE, which must have been put there beforehand. A force
                       // with no free slot is left unchanged.
                       for (int k = 0; k < MERCHANT_SLOT_COUNT; ++k)
                           if (f->merchantSlots[k] == FACTION_NONE) {
                               f->merchantSlots[k] = static_cast<uint8_t>(FIRST_MERCHANT_HOUSE_FACTION + slot);
                               f->slotStanding[k] = 5;
                               break;
                           }
                   }
                   return true;
               },
               error) &&
           ReadRegions(dir, out, error);
}

// Posts come first, then careers. The careers table sets standing and superior directly, so for
// the persons it lists it overrides what the bands and houses gave them.
bool ReadPostsAndCareers(const std::string& dir, CompiledWorld& out, std::string& error) {
    bool ok = ReadTable(
        dir + "/posts.csv",
        [&](const TableCell& cell, std::string& why) {
            int post = Num(cell, "post"), holder = Num(cell, "holder");
            if (!bIsValidPostId(post) || !(bIsAnyPersonId(holder) || holder == PERSON_NONE)) {
                why = "a post 0..149 and its holder";
                return false;
            }
            // Two bytes per post, the lower one first: holder 300 is stored as 44 and 1.
            const size_t at = 2 * static_cast<size_t>(post);
            out.chunks[17][at] = static_cast<uint8_t>(holder);
            out.chunks[17][at + 1] = static_cast<uint8_t>(holder >> 8);
            // The first post listed for an officer is his own; further rows give
            // him posts to grant.
            if (bIsOfficerId(holder)) {
                OfficerRecord* o = RowAt<OfficerRecord>(out.chunks[13], holder);
                // Relies on the officer's post being POST_NONE at the start. The order of the rows
                // decides which post is his own.
                if (o->post == POST_NONE) o->post = static_cast<uint8_t>(post);
            }
            return true;
        },
        error);
    return ok && ReadTable(
                     dir + "/careers.csv",
                     [&](const TableCell& cell, std::string& why) {
                         int person = Num(cell, "person"), standing = Num(cell, "standing"),
                             superior = Num(cell, "superior");
                         int parent = Num(cell, "first_parent");
                         if (!bIsPersonId(person) || standing < 0 || standing > 4) {
                             why = "a person 0..999 with a standing 0..4";
                             return false;
                         }
                         PersonStatusRecord* s = RowAt<PersonStatusRecord>(out.chunks[14], person);
                         // Replaces the three bits of the standing only. The "qualified" bit below
                         // is set by a 1 and otherwise left as it was, not cleared.
                         s->status = (s->status & ~0x700u) | static_cast<uint32_t>(standing) << 8;
                         if (Num(cell, "qualified") == 1) s->status |= 0x800u;
                         // A negative superior, and likewise a negative first parent, is stored as
                         // PERSON_NONE.
                         s->superior = static_cast<uint16_t>(superior < 0 ? PERSON_NONE : superior);
                         RowAt<PersonCoreRecord>(out.chunks[15], person)->firstParent =
                             static_cast<uint16_t>(parent < 0 ? PERSON_NONE : parent);
                         return true;
                     },
                     error);
}

}  // namespace

// Marks heads, branches and masters as vacant, since 0 would be a valid person id. It must run
// before CompileOrganisations, whose rows it would otherwise wipe out; slots without a row keep
// these marks. The chunks must already have their full size.
void EmptyOrganisations(CompiledWorld& out) {
    for (int b = 0; b < BAND_COUNT; ++b) {
        RowAt<MountainBandRecord>(out.chunks[3], b)->head = PERSON_NONE;
        RowAt<WaterBandRecord>(out.chunks[4], b)->head = PERSON_NONE;
    }
    for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h) {
        MerchantHouseRecord* r = RowAt<MerchantHouseRecord>(out.chunks[2], h);
        for (int i = 0; i < BRANCH_COUNT; ++i) {
            r->place[i] = PLACE_NONE;
            r->manager[i] = PERSON_NONE;
        }
    }
    for (int s = 0; s < SECT_COUNT; ++s) {
        MartialSectRecord* r = RowAt<MartialSectRecord>(out.chunks[20], s);
        r->master = PERSON_NONE;
        // Until a row says otherwise, a sect bears the name with its own slot number and has no
        // scroll: slot 5 gives 10.
        r->word4 = static_cast<uint16_t>(s << 1);
    }
}

// The history of persons with the protagonist that the sample world fixes
// (an optional file): intimacy, acquaintance, the parting fields, an earlier
// attack, illness, a treatment today and the notable's mark.
bool ReadPersonHistory(const std::string& dir, CompiledWorld& out, std::string& error) {
    const std::string path = dir + "/person_history.csv";
    // Without the file the persons simply keep the values they have.
    if (!std::ifstream(path)) return true;
    return ReadTable(
        path,
        [&](const TableCell& cell, std::string& why) {
            const int id = Num(cell, "person"), intimacy = Num(cell, "intimacy");
            const int formerVassal = Num(cell, "former_vassal"), formerRelation = Num(cell, "former_relation");
            if (id < 0 || id >= STATUS_PERSON_COUNT || intimacy < 0 || intimacy > 100 || formerVassal < 0 ||
                formerVassal > 3 || formerRelation < 0 || formerRelation > 3) {
                why = "a person 0..999, an intimacy 0..100 and parting fields 0..3";
                return false;
            }
            PersonCoreRecord* c = RowAt<PersonCoreRecord>(out.chunks[15], id);
            c->intimacy = static_cast<uint8_t>(intimacy);
            const std::pair<const char*, uint32_t> flags[] = {{"acquainted", CORE_ACQUAINTED},
                                                              {"attacked", CORE_ATTACK_EXPERIENCE},
                                                              {"ill", CORE_ILL},
                                                              {"treated", CORE_UNDER_TREATMENT}};
            // A 1 sets the flag; another value leaves the flag as it is, so this table can add
            // flags but not remove them.
            for (const auto& [name, bit] : flags)
                if (Num(cell, name) == 1) c->flags |= bit;
            PersonStatusRecord* s = RowAt<PersonStatusRecord>(out.chunks[14], id);
            // The two parting fields are cleared and written anew, the former vassal from bit 22
            // and the former relation from bit 2. The values 2 and 1 give 0x800000 + 4. The range
            // check to 3 keeps each within two bits.
            s->status = (s->status & ~static_cast<uint32_t>(STATUS_FORMER_VASSAL_MASK | STATUS_FORMER_RELATION_MASK)) |
                        static_cast<uint32_t>(formerVassal) << 22 | static_cast<uint32_t>(formerRelation) << 2;
            if (Num(cell, "notable") == 1) s->status |= STATUS_FLAG_26;
            return true;
        },
        error);
}

// Stops at the first reader that fails, leaving its reason in `error`. Shipyards must follow bands
// because they refine the same word, and careers must follow bands and houses because they have
// the last word on a person's standing.
bool CompileOrganisations(const std::string& dir, CompiledWorld& out, std::string& error) {
    return ReadBands(dir, out, error) && ReadShipyards(dir, out, error) && ReadWaterways(dir, out, error) &&
           ReadSects(dir, out, error) && ReadHouses(dir, out, error) && ReadPostsAndCareers(dir, out, error) &&
           ReadPersonHistory(dir, out, error);
}

// Reads the constant tables into local rows and appends them to `out` only after the last one has
// succeeded, so a failure leaves `out` as it was.
bool BuildOrganisationSections(const std::string& dir, std::vector<ConstantSection>& out, std::string& error) {
    // These tables have a fixed number of rows, and an index in the CSV picks the row. Rows that
    // no line names stay zero but are still stored, so the numbers of the others do not shift.
    std::vector<MountainBandNameRecord> mountain(BAND_NAME_COUNT);
    std::vector<WaterBandNameRecord> water(BAND_NAME_COUNT);
    std::vector<SectNameRecord> sects(SECT_NAME_COUNT);
    std::vector<HouseNameRecord> houses(HOUSE_NAME_COUNT);
    std::vector<WaterwayZoneStaticRecord> zones(WATERWAY_COUNT);
    std::vector<RenewalNameRecord> renewals;
    std::vector<TempleHouseRecord> temple(1);
    std::memset(temple.data(), 0, sizeof(TempleHouseRecord));
    // Padding is cleared too, because AddSection copies the rows byte by byte and stray memory
    // would otherwise end up in the output.
    std::memset(mountain.data(), 0, mountain.size() * sizeof(MountainBandNameRecord));
    std::memset(water.data(), 0, water.size() * sizeof(WaterBandNameRecord));
    std::memset(sects.data(), 0, sects.size() * sizeof(SectNameRecord));
    std::memset(houses.data(), 0, houses.size() * sizeof(HouseNameRecord));
    for (WaterwayZoneStaticRecord& z : zones) {
        std::memset(&z, 0, sizeof z);
        // A zone with fewer than three neighbours keeps 0xFF in the slots left over, since 0 is
        // itself a zone number.
        std::memset(z.neighbours, 0xFF, sizeof z.neighbours);
        z.port = PLACE_NONE;
    }
    bool ok = ReadTable(
        dir + "/org_names.csv",
        [&](const TableCell& cell, std::string& why) {
            std::string kind = cell("kind");
            int i = Num(cell, "index");
            // The kind is tested together with its range, so an unknown kind and an index out of
            // range both end in the same refusal below.
            if (kind == "mountain" && i >= 0 && i < BAND_NAME_COUNT) {
                OrganisationSourcesPutText(mountain[i].name, sizeof mountain[i].name, cell("name"));
                OrganisationSourcesPutText(mountain[i].second, sizeof mountain[i].second, cell("second"));
            } else if (kind == "water" && i >= 0 && i < BAND_NAME_COUNT) {
                OrganisationSourcesPutText(water[i].name, sizeof water[i].name, cell("name"));
                OrganisationSourcesPutText(water[i].second, sizeof water[i].second, cell("second"));
            } else if (kind == "sect" && i >= 0 && i < SECT_NAME_COUNT) {
                OrganisationSourcesPutText(sects[i].name, sizeof sects[i].name, cell("name"));
                OrganisationSourcesPutText(sects[i].second, sizeof sects[i].second, cell("second"));
            } else if (kind == "house" && i >= 0 && i < HOUSE_NAME_COUNT) {
                OrganisationSourcesPutText(houses[i].name, sizeof houses[i].name, cell("name"));
                // For a house the "second" column holds the reading, while the bands and sects
                // have a field called `second`.
                OrganisationSourcesPutText(houses[i].reading, sizeof houses[i].reading, cell("second"));
            } else if (kind == "temple" && i == 0) {
                OrganisationSourcesPutText(temple[0].familyName, sizeof temple[0].familyName, cell("name"));
            } else {
                why = "a name of a mountain, water, sect or house row in range, or temple 0";
                return false;
            }
            return true;
        },
        error);
    ok = ok && ReadTable(
                   dir + "/waterways.csv",
                   [&](const TableCell& cell, std::string& why) {
                       // Second use of this file, for the values that do not change during play.
                       // The limit of three neighbours also guards the copy loop below.
                       int zone = Num(cell, "zone"), port = Num(cell, "port"), province = Num(cell, "province");
                       std::vector<int> next = Numbers(cell("neighbours"));
                       if (!bIsValidWaterwayIndex(zone) || !bIsValidPlaceId(port) || province < 0 || province > 9 ||
                           next.size() > 3) {
                           why = "a zone 0..19 with a port, a province 0..9 and up to three neighbours";
                           return false;
                       }
                       WaterwayZoneStaticRecord& z = zones[zone];
                       OrganisationSourcesPutText(z.name, sizeof z.name, cell("name"));
                       for (size_t k = 0; k < next.size(); ++k) z.neighbours[k] = static_cast<uint8_t>(next[k]);
                       z.port = static_cast<uint16_t>(port);
                       // The province starts at bit 2, so province 7 is stored as 28; the two bits
                       // below it stay 0.
                       z.word26 = static_cast<uint16_t>(province << 2);
                       return true;
                   },
                   error);
    ok = ok && ReadTable(
                   dir + "/renewal_names.csv",
                   [&](const TableCell& cell, std::string& why) {
                       RenewalNameRecord r;
                       std::memset(&r, 0, sizeof r);
                       int category = Num(cell, "category");
                       // The size is tested before the row is added, so the 200th name is accepted
                       // and the 201st refused. A row's place in the file becomes its number.
                       if (category < 0 || category > 5 || renewals.size() >= RENEWAL_NAME_COUNT) {
                           why = "at most 200 names of categories 0..5";
                           return false;
                       }
                       OrganisationSourcesPutText(r.givenName, sizeof r.givenName, cell("given"));
                       OrganisationSourcesPutText(r.reading, sizeof r.reading, cell("reading"));
                       r.category = static_cast<uint8_t>(category);
                       renewals.push_back(r);
                       return true;
                   },
                   error);
    // The quiz's relation pairs: who is asked about and who is the answer.
    std::vector<QuizPairRecord> pairs;
    ok = ok && ReadTable(
                   dir + "/quiz_pairs.csv",
                   [&](const TableCell& cell, std::string& why) {
                       const int person = Num(cell, "person"), answer = Num(cell, "answer");
                       // Both ends are checked against the wider PERSON_COUNT, so persons beyond
                       // the 1000 with a status can appear in the quiz.
                       if (person < 0 || person >= PERSON_COUNT || answer < 0 || answer >= PERSON_COUNT ||
                           pairs.size() >= QUIZ_PAIR_COUNT) {
                           why = "at most 24 pairs of persons 0..1099";
                           return false;
                       }
                       pairs.push_back({static_cast<uint16_t>(person), static_cast<uint16_t>(answer)});
                       return true;
                   },
                   error);
    // The tea room's utensil makers, by number.
    std::vector<UtensilMakerRecord> makers;
    ok = ok && ReadTable(
                   dir + "/utensil_makers.csv",
                   [&](const TableCell& cell, std::string& why) {
                       UtensilMakerRecord r{};
                       // The maker's number is the position of his row, so inserting a row in the
                       // middle renumbers those after it.
                       if (makers.size() >= UTENSIL_MAKER_COUNT) {
                           why = "at most 12 makers";
                           return false;
                       }
                       OrganisationSourcesPutText(r.name, sizeof r.name, cell("name"));
                       makers.push_back(r);
                       return true;
                   },
                   error);
    // One test is enough for the whole chain: after a failed table `ok` stays false, the later
    // tables are not read, and `error` keeps the first reason.
    if (!ok) return false;
    AddSection(out, WORLD_CONSTANTS_SECTION_QUIZ_PAIRS, pairs);
    AddSection(out, WORLD_CONSTANTS_SECTION_UTENSIL_MAKERS, makers);
    AddSection(out, WORLD_CONSTANTS_SECTION_MOUNTAIN_BAND_NAMES, mountain);
    AddSection(out, WORLD_CONSTANTS_SECTION_WATER_BAND_NAMES, water);
    AddSection(out, WORLD_CONSTANTS_SECTION_WATERWAY_ZONES, zones);
    AddSection(out, WORLD_CONSTANTS_SECTION_SECT_NAMES, sects);
    AddSection(out, WORLD_CONSTANTS_SECTION_HOUSE_NAMES, houses);
    AddSection(out, WORLD_CONSTANTS_SECTION_RENEWAL_NAMES, renewals);
    AddSection(out, WORLD_CONSTANTS_SECTION_TEMPLE_HOUSE, temple);
    return true;
}

}  // namespace kit
