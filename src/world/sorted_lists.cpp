/*
 * Builds a 32-bit key for every listed id and lets a merge sorter move keys, ids and any companion
 * together. A key is either a number, compared as signed, or the id of a place, person, faction,
 * sect, technique or tactic whose name the comparator looks up. Ids without a value get a key at
 * the far end of the chosen direction, or a none id where names are compared. The helpers at the
 * end move or remove a single id, and the person sorter uses one of them to bring its pinned id to
 * the front.
 */
#include "world/sorted_lists.h"

#include "engine/sort.h"
#include "ui/error_box.h"
#include "world/army_table.h"
#include "world/catalogue.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/item_table.h"
#include "world/house_tables.h"
#include "world/name_orderings.h"
#include "world/person.h"
#include "world/person_links.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/place_table.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <vector>

namespace {

// Read as signed numbers these are the largest value and -1. Keys that are not negative therefore
// sort ahead of the first when ascending and ahead of the second when descending, which sends an
// id without a value to the end.
constexpr uint32_t LAST_ASCENDING = 2147483647u;
constexpr uint32_t LAST_DESCENDING = 0xFFFFFFFFu;

uint32_t Last(int ascending) { return ascending ? LAST_ASCENDING : LAST_DESCENDING; }
uint32_t Ctx(int ascending) { return ascending ? 1u : 0u; }
uint32_t U(int v) { return static_cast<uint32_t>(v); }

// A key the sorter does not know is reported (the report says nothing) and
// sorts nothing.
bool bRefusedKey(bool known) {
    if (!known) ReportSoundInitFailure();
    return !known;
}

// Sorts ids by keys with a comparator; the keys move with the ids.
uint32_t SortKeys(int ascending, uint32_t* keys, uint32_t* ids, int count, SortCompareFn compare,
                  uint32_t* companion = nullptr) {
    CMergeSorter sorter;
    return sorter.Sort(Ctx(ascending), static_cast<uint32_t>(count), compare, keys, ids, companion);
}


// The value of a person for keys 0..68; `has` false when he has none.
uint32_t PersonKey(int id, int key, const uint32_t kinds[5], bool& has) {
    has = true;
    int me = GetProtagonistId();
    bool status = bIsPersonId(id), core = bIsPersonOrTownspersonId(id);
    // SortPersonIds calls this only with ids that pass the same test, so the fallback to person 0
    // just keeps the reference valid.
    CPerson& p = GetAnyPersonById(bIsAnyPersonId(id) ? id : 0);
    // Clears has and answers false when the rows a key reads do not exist for this id, so the
    // caller can leave before touching them.
    auto need = [&](bool rows) {
        if (!rows) has = false;
        return rows;
    };
    switch (key) {
    case 0: return U(id);
    case 1: return U(p.GetClass());
    // Classes run backwards inside their group, so the highest class number gets the smallest key:
    // class 8 gives kinds[0] + 1 and class 1 gives kinds[0] + 8. Class 0 counts as 41 in the last
    // group, behind the classes there that are below 41.
    case 2: {
        int cls = p.GetClass();
        if (cls >= 1 && cls <= 8) return kinds[0] + U(9 - cls);
        if (cls >= 9 && cls <= 13) return kinds[1] + U(14 - cls);
        if (cls >= 14 && cls <= 18) return kinds[2] + U(19 - cls);
        if (cls >= 19 && cls <= 23) return kinds[3] + U(24 - cls);
        return kinds[4] + U(cls == 0 ? 41 : cls);
    }
    case 3: return core ? U(p.GetHomePlaceId()) : U(PLACE_NONE);
    case 4: return status ? U(GetPerson(id).GetFactionId()) : U(FACTION_NONE);
    case 20: return U(p.GetSchool());
    case 21: return U(p.GetSwordMaster());
    // Rank decides first and the post id breaks ties: rank 2 with post 15 gives 2016. The added 1
    // keeps even rank 0 with post 0 above the 0 of a person without a post.
    case 23: {
        int post = p.GetPost();
        return bIsValidPostId(post) ? U(GetPostRecord(post).rank * 1000 + 1 + post) : 0;
    }
    case 17:
    case 18:
    case 19:
        if (!need(core)) return 0;
        if (id == me) return 2;
        if (key == 17) return p.TestFlagBit5() ? 0 : 1;
        if (key == 18) return p.bHasTeaParty() ? 0 : 1;
        return p.bIsPreferenceKnown() ? 0 : 1;
    default: break;
    }
    // The keys from here on read the status row, so persons who have only a core row, such as
    // townspeople, leave before GetPerson is called.
    if (!need(status)) return 0;
    CEventPerson& s = GetPerson(id);
    bool exists = s.bHasDebuted() && !s.bIsDead() && !s.bIsMissing();
    switch (key) {
    case 5:
        if (id == me || !s.IsAcquainted()) return has = false, 0;
        return U(s.GetIntimacy());
    case 6: return U(s.GetFame());
    case 7: return U(s.GetNotoriety());
    case 8: return id == me ? 2 : (s.IsStatusFlag26Set() ? 0 : 1);
    case 9: return U(s.GetAmbition());
    case 10:
        if (s.GetClass() == 0 || IsUpperClass(s.GetClass())) return has = false, 0;
        return U(s.nGetStipend());
    case 11: return U(s.GetOwnMerit());
    case 12: return U(s.GetWarriorMerit());
    case 13: return U(s.GetMerchantMerit());
    case 14: return U(s.GetBandMerit());
    case 15: return U(s.GetNavyMerit());
    case 16: return s.bHasJobStatus() ? U(s.GetJobType()) : U(JOB_NONE);
    case 22: return id == me ? 2 : (s.IsAcquainted() ? 0 : 1);
    case 24: {
        if (!need(exists)) return 0;
        int cls = s.GetClass();
        // The four top classes rank with loyalty 0. They are tested before the faction, so a top
        // class without faction still has a value.
        if (cls == 8 || cls == 13 || cls == 18 || cls == 23) return 0;
        if (s.GetFactionKind() == FACTION_KIND_NONE) return has = false, 0;
        return U(s.GetLoyalty());
    }
    case 25:
        if (!need(exists)) return 0;
        return U(s.GetTemperValue());
    case 26:
        if (!need(exists)) return 0;
        return U(GetPersonTroopLimit(id));
    default: break;
    }
    // The key less the start of its range is the index: key 31 is ability 4, key 47 skill 15 and
    // key 68 raw skill 15.
    if (key >= 27 && key <= 31) return U(GetPersonAbility(id, key - 27));
    if (key >= 32 && key <= 47) return U(s.GetSkillLevel(key - 32));
    if (key >= 48 && key <= 52) return U(s.GetBaseAbility(key - 48));
    if (key >= 53 && key <= 68) return U(s.GetRawSkillLevel(key - 53));
    has = false;
    return 0;
}

}  // namespace

// Works in three steps: a key for every id, one sort (two for key 4), then the pinned id to the
// front. The ids are rewritten in place, and the companion may be null.
int SortPersonIds(int ascending, uint32_t* ids, int count, int key, int pinFlag, uint32_t* companion, int pinnedId) {
    if (count < 2 || !ids || bRefusedKey(key >= 0 && key <= 68)) return 0;
    uint32_t kinds[5];
    FillFactionKindSortKeys(kinds);
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int id = static_cast<int>(ids[i]);
        // The pinned id takes the end value of the other direction and so sorts first: -1 when
        // ascending, the largest signed number when descending. Under a name comparator this key
        // is no real id, hence the move to the front after the sort.
        if (pinFlag && id == pinnedId) {
            keys[i] = ascending ? LAST_DESCENDING : LAST_ASCENDING;
            continue;
        }
        bool has = true;
        uint32_t v = bIsAnyPersonId(id) ? PersonKey(id, key, kinds, has) : 0;
        if (!bIsAnyPersonId(id)) {
            static const uint32_t kNone[] = {0, 0, 0, PLACE_NONE, FACTION_NONE};
            // An id that is no person still gets a none value for keys 0 to 4, 20, 21 and 23;
            // under 3, 4, 20 and 21 the key is looked up as a name and has to be an id. For the
            // other keys it goes last.
            has = key <= 4 || key == 20 || key == 21 || key == 23;
            v = key <= 4 ? kNone[key] : key == 20 ? U(SECT_NONE) : key == 21 ? U(PERSON_NONE) : 0;
        }
        keys[i] = has ? v : Last(ascending);
    }
    uint32_t changed = 0;
    switch (key) {
    case 3: changed = SortKeys(ascending, keys.data(), ids, count, ComparePlaceNames, companion); break;
    case 20: changed = SortKeys(ascending, keys.data(), ids, count, CompareSectNames, companion); break;
    case 21: changed = SortKeys(ascending, keys.data(), ids, count, ComparePersonNames, companion); break;
    case 4: {
        // The sort is stable, so two passes give a two-level order: first by faction name, then by
        // kind, with the names kept in order inside a kind. The first pass moved the keys with the
        // ids, so keys[i] still holds the faction of ids[i] when it is exchanged for the kind's
        // key.
        changed = SortKeys(ascending, keys.data(), ids, count, CompareFactionNames, companion);
        for (int i = 0; i < count; ++i) {
            if (pinFlag && static_cast<int>(ids[i]) == pinnedId) continue;
            keys[i] = kinds[GetFactionKind(static_cast<int>(keys[i]))];
        }
        changed |= SortKeys(ascending, keys.data(), ids, count, CompareSignedForSort, companion);
        break;
    }
    default: changed = SortKeys(ascending, keys.data(), ids, count, CompareSignedForSort, companion); break;
    }
    // MoveIdToFront answers 1 even for an id already at index 0, so the test on ids[0] keeps an
    // unmoved list from counting as changed.
    if (pinFlag && ids[0] != U(pinnedId) && MoveIdToFront(ids, count, companion, U(pinnedId))) changed = 1;
    return changed ? 1 : 0;
}

int SortPlaceIds(int ascending, uint32_t* ids, int count, int key) {
    if (count < 2 || !ids || bRefusedKey(key >= 0 && key <= 6)) return 0;
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int id = static_cast<int>(ids[i]);
        if (!bIsValidPlaceId(id)) {
            keys[i] = key == 1 || key == 2 ? U(key == 1 ? PLACE_NONE : FACTION_NONE) : Last(ascending);
            continue;
        }
        CPlace& p = GetPlaceById(id);
        switch (key) {
        case 0:
        case 1: keys[i] = U(id); break;
        case 2: keys[i] = U(p.GetOwnerFactionId()); break;
        case 3: keys[i] = U(p.GetCountryId()); break;
        case 4: keys[i] = U(p.GetScale()); break;
        case 5: keys[i] = U(p.GetProvince()); break;
        default: keys[i] = U(p.GetTraining()); break;
        }
    }
    SortCompareFn compare = key == 1 ? ComparePlaceNames : key == 2 ? CompareFactionNames : CompareSignedForSort;
    return SortKeys(ascending, keys.data(), ids, count, compare) ? 1 : 0;
}

int SortCastleIds(int ascending, uint32_t* ids, int count, int key) {
    if (count < 2 || !ids || bRefusedKey(key >= 0 && key <= 17)) return 0;
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int id = static_cast<int>(ids[i]);
        // Key 17 is accepted but gives every id the same end value, and a stable sort of equal
        // keys leaves the list as it was.
        if (!bIsCastleId(id) || key == 17) {
            keys[i] = key == 1 ? U(PLACE_NONE) : key == 2 ? U(PERSON_NONE) : Last(ascending);
            continue;
        }
        CCastle& c = GetCastleById(id);
        const CastleRecord& r = GetPlaceTable().CastleRows()[id];
        uint32_t v = 0;
        switch (key) {
        case 0:
        case 1: v = U(id); break;
        case 2: {
            int force = c.GetOwnerForceIndex();
            v = bIsForceIdInRange(force) ? U(GetForceByIndex(force).GetHeadId()) : U(PERSON_NONE);
            break;
        }
        case 3: v = U(c.GetHolderId()); break;
        case 4: v = U(c.GetSoldiers()); break;
        case 5: v = U(c.GetMorale()); break;
        case 6: v = U(c.GetTraining()); break;
        case 7: v = U(c.GetWarHorses()); break;
        case 8: v = U(c.GetCrossbows()); break;
        case 9: v = U(c.GetSiegeEngines()); break;
        case 10: v = r.population; break;
        case 11: v = r.control; break;
        case 12: v = r.mining; break;
        case 13: v = r.farming; break;
        case 14: v = U(c.GetProvisions()); break;
        case 15: v = U(c.GetWarFunds()); break;
        default: v = U(c.GetDefence()); break;
        }
        keys[i] = v;
    }
    SortCompareFn compare = key == 1 ? ComparePlaceNames : key == 2 ? ComparePersonNames : CompareSignedForSort;
    return SortKeys(ascending, keys.data(), ids, count, compare) ? 1 : 0;
}

int SortForceIds(int ascending, uint32_t* ids, int count, int key, uint32_t* keyBuffer) {
    // Only keys 0..3 have values: any other key sorts nothing.
    if (count < 2 || !ids || bRefusedKey(key >= 0 && key <= 3)) return 0;
    std::vector<uint32_t> own;
    // With a keyBuffer the caller gets the keys back in sorted order beside the ids; it must have
    // room for count entries. Without one the keys live in own until the return.
    uint32_t* keys = keyBuffer;
    if (!keys) {
        own.resize(static_cast<size_t>(count));
        keys = own.data();
    }
    for (int i = 0; i < count; ++i) {
        int f = static_cast<int>(ids[i]);
        bool valid = bIsForceIdInRange(f);
        switch (key) {
        case 0: keys[i] = U(f); break;
        case 1: keys[i] = valid ? U(GetForceByIndex(f).GetHeadId()) : U(PERSON_NONE); break;
        case 2: keys[i] = valid ? U(GetForceByIndex(f).GetCachedDominance()) : Last(ascending); break;
        default:
            // With a null output list the query serves only for its return value, the number of
            // castles the force holds.
            keys[i] = valid ? U(QueryCastles(nullptr, 0, nullptr, f, COUNTRY_NONE, PROVINCE_ANY)) : Last(ascending);
            break;
        }
    }
    return SortKeys(ascending, keys, ids, count, key == 1 ? ComparePersonNames : CompareSignedForSort) ? 1 : 0;
}

int SortSectIds(int ascending, uint32_t* ids, int count, int key) {
    if (count < 2 || !ids || bRefusedKey(key >= 0 && key <= 2)) return 0;
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int s = static_cast<int>(ids[i]);
        keys[i] = key == 2 ? U(GetMartialSectTable().GetMasterId(s)) : U(s);
    }
    SortCompareFn compare = key == 1 ? CompareSectNames : key == 2 ? ComparePersonNames : CompareSignedForSort;
    return SortKeys(ascending, keys.data(), ids, count, compare) ? 1 : 0;
}

int SortItemIds(int ascending, uint32_t* ids, int count, int key) {
    if (count < 2 || !ids || bRefusedKey(key >= 0 && key <= 4)) return 0;
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int id = static_cast<int>(ids[i]);
        if (!bIsValidItemId(id)) {
            keys[i] = Last(ascending);
            continue;
        }
        CItem& item = GetItemById(id);
        switch (key) {
        case 0: keys[i] = U(id); break;
        case 1: keys[i] = U(item.GetKind()); break;
        case 2: keys[i] = U(item.GetGrade()); break;
        case 3: keys[i] = U(item.GetValue()); break;
        default: keys[i] = U(item.GetCount()); break;
        }
    }
    return SortKeys(ascending, keys.data(), ids, count, CompareSignedForSort) ? 1 : 0;
}

int SortGoodsIds(int ascending, uint32_t* ids, int count, int key, int town) {
    if (count < 2 || !ids || bRefusedKey(key >= 0 && key <= 1)) return 0;
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int goods = static_cast<int>(ids[i]);
        const GoodsRecord* row = GetGoodsRecord(goods);
        // The town matters only for key 0 and must be valid then, since it goes to GetTownById
        // without a test here.
        if (!row) keys[i] = Last(ascending);
        else if (key == 0) keys[i] = U(GetTownById(town).nGetGoodsPrice(goods));
        else keys[i] = U(row->weight * 10);
    }
    return SortKeys(ascending, keys.data(), ids, count, CompareSignedForSort) ? 1 : 0;
}

int SortIdsByByteKeys(int ascending, uint32_t* ids, int count, uint8_t* bytes) {
    if (count < 2 || !ids) return 0;
    // The ids are themselves the keys here, and the bytes travel with them as the payload; the
    // sorted copy is then written back over ids.
    std::vector<uint32_t> keys(ids, ids + count);
    CMergeSorterU8 sorter;
    uint32_t changed =
        sorter.Sort(Ctx(ascending), static_cast<uint32_t>(count), CompareTechniqueNames, keys.data(), bytes, nullptr);
    for (int i = 0; i < count; ++i) ids[i] = keys[i];
    return changed ? 1 : 0;
}

int SortTechniqueIds(int ascending, uint32_t* ids, int count, int key, uint8_t* bytes) {
    if (count < 2 || !ids || bRefusedKey(key == 0 || key == 2 || key == 3)) return 0;
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int t = static_cast<int>(ids[i]);
        if (t < 0 || t >= TECHNIQUE_COUNT) {
            keys[i] = key == 0 ? ids[i] : Last(ascending);
            continue;
        }
        const TechniqueRecord& r = GetTechniqueRecord(t);
        if (key == 0) {
            keys[i] = U(t);
        } else if (key == 2) {
            keys[i] = (r.word >> 8) & 0xF;
        } else {
            // Levels span 40 points of power: 1 to 40 is level 0, 41 to 80 level 1, and from 161
            // upwards it stays at 4. Power 0 is caught first, because the unsigned subtraction
            // would wrap.
            uint32_t level = r.power > 0 ? (r.power - 1u) / 40u : 0u;
            // Rank fills the places above the level, so rank 3 with power 100 (level 2) gives 3 *
            // 256 + 2 = 770.
            keys[i] = (r.word & 0x1F) * 256 + (level < 4 ? level : 4);
        }
    }
    CMergeSorterTailU8 sorter;
    return sorter.Sort(Ctx(ascending), static_cast<uint32_t>(count), CompareSignedForSort, keys.data(), ids, bytes) ? 1
                                                                                                                    : 0;
}

int SortIdsWithBytes(int ascending, uint32_t* ids, uint8_t* bytes, int count, int key) {
    if (count < 2 || !ids || bRefusedKey(key >= 0 && key <= 3)) return 0;
    std::vector<uint32_t> keys(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (key == 0) keys[i] = U(TACTIC_COUNT) - ids[i];
        else if (key == 2) keys[i] = bytes ? bytes[i] : 0;
        else keys[i] = ids[i];
    }
    bool byName = key == 1 || key == 3;
    CMergeSorterTailU8 sorter;
    uint32_t changed = sorter.Sort(byName ? Ctx(!ascending) : Ctx(ascending), static_cast<uint32_t>(count),
                                   byName ? CompareTacticNames : CompareSignedForSort, keys.data(), ids, bytes);
    return changed ? 1 : 0;
}

int MoveIdToFront(uint32_t* ids, int count, uint32_t* companion, uint32_t value) {
    if (!ids || count <= 0) return 0;
    int at = -1;
    for (int i = 0; i < count && at < 0; ++i)
        if (ids[i] == value) at = i;
    if (at < 0) return 0;
    // The companion's entry is saved before the shift overwrites it. The ids ahead of the found
    // one each move back a place in their old order: 9 brought forward in 4, 7, 9 gives 9, 4, 7.
    uint32_t c = companion ? companion[at] : 0;
    for (int i = at; i > 0; --i) {
        ids[i] = ids[i - 1];
        if (companion) companion[i] = companion[i - 1];
    }
    ids[0] = value;
    if (companion) companion[0] = c;
    return 1;
}

void RemoveIdFromList(uint32_t value, uint32_t* ids, int& count) {
    if (!ids || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        if (ids[i] != value) continue;
        // Removing 5 from 3, 5, 8 leaves 3, 8 with count 2, and the slot at index 2 then holds 5.
        // Later duplicates of the value stay in the list.
        for (int j = i; j + 1 < count; ++j) ids[j] = ids[j + 1];
        ids[count - 1] = value;
        --count;
        return;
    }
}

int MoveProtagonistFactionToFront(uint32_t* ids, int count) {
    const int faction = GetProtagonistFactionId();
    if (!bIsValidFactionId(faction)) return 0;
    return MoveIdToFront(ids, count, nullptr, static_cast<uint32_t>(faction));
}

int MoveProtagonistPlaceToFront(uint32_t* ids, int count) {
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return 0;
    return MoveIdToFront(ids, count, nullptr, static_cast<uint32_t>(GetPerson(me).GetHomePlaceId()));
}
