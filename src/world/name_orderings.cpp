/*
 * Builds the two-way comparisons that a merge sorter uses to order lists of ids by the names
 * behind them. Each public comparison hands its id range and a small compare step to Ordered,
 * which deals with ids outside the range and turns the result into the sorter's answer for the
 * wanted direction. The compare step fetches both names from their tables and passes them to
 * CompareNameTexts; persons compare the family name first and the given name only on a tie.
 * Nothing is kept between calls, so the order follows the tables as they stand at the moment of
 * sorting.
 */
#include "world/name_orderings.h"

#include "engine/sort.h"
#include "world/catalogue.h"
#include "world/faction.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstring>

int CompareNameTexts(const std::string& a, const std::string& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Plain char may be signed, and Big5 lead bytes from 0x81 up would then turn negative and
        // sort before ASCII. The cast keeps them above it.
        uint8_t x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

// The shared frame: the range test, then the key comparison in the context's
// direction.
template <class Compare>
uint32_t Ordered(uint32_t context, uint32_t left, uint32_t right, uint32_t end, Compare compare) {
    // The right id is tested first, so two ids out of range answer 0 and keep their places. Only a
    // left id out of range answers 1, whatever the context, which is why these tests stand before
    // the direction is looked at.
    if (right >= end) return 0;
    if (left >= end) return 1;
    int c = compare(left, right);
    // With left "B" and right "A" the comparison gives 1: an ascending context answers 1 and the
    // right id goes first, while context 0 answers 0. Equal names answer 0 both ways, so a tie
    // asks for no change.
    return context == 0 ? (c < 0 ? 1 : 0) : (c > 0 ? 1 : 0);
}

// The name fields have a fixed size, and strnlen stops at the end of the field even when a name
// fills it without a closing NUL.
std::string Text(const char* p, size_t n) { return std::string(p, strnlen(p, n)); }

int ComparePersonTwoPart(uint32_t a, uint32_t b) {
    const PersonBaseRecord& x = GetPersonTable().BaseRows()[a];
    const PersonBaseRecord& y = GetPersonTable().BaseRows()[b];
    int c = CompareNameTexts(Text(x.familyName, sizeof x.familyName), Text(y.familyName, sizeof y.familyName));
    return c ? c : CompareNameTexts(Text(x.givenName, sizeof x.givenName), Text(y.givenName, sizeof y.givenName));
}

std::string FactionHeadName(uint32_t f) {
    int head = GetFactionById(static_cast<int>(f)).GetHeadId();
    // A faction whose head is no valid person gets the empty name, which sorts before any other in
    // ascending order.
    if (!bIsPersonOrTownspersonId(head)) return std::string();
    const PersonBaseRecord& r = GetPersonTable().BaseRows()[head];
    // The NUL between the parts is lower than any byte of a name, so family "A" with given "Z"
    // comes before family "AB" with given "C", just as the two-part comparison would put them.
    return Text(r.familyName, sizeof r.familyName) + '\0' + Text(r.givenName, sizeof r.givenName);
}

}  // namespace

uint32_t ComparePersonNames(uint32_t context, uint32_t left, uint32_t right) {
    return Ordered(context, left, right, CORE_PERSON_COUNT, ComparePersonTwoPart);
}

uint32_t ComparePersonNameReadings(uint32_t context, uint32_t left, uint32_t right) {
    return Ordered(context, left, right, CORE_PERSON_COUNT, [](uint32_t a, uint32_t b) {
        // Officers are ranked by a stored reading number, other persons by their name bytes. The
        // two keys cannot be compared with each other, so officers count as before the rest; in
        // descending order they therefore follow them.
        bool oa = a < OFFICER_COUNT, ob = b < OFFICER_COUNT;
        if (oa != ob) return oa ? -1 : 1;
        if (!oa) return ComparePersonTwoPart(a, b);
        // The registered officers have no reading row and take row 0's key.
        int ka = GetPersonReadingOrder(a < HISTORICAL_PERSON_COUNT ? static_cast<int>(a) : 0);
        int kb = GetPersonReadingOrder(b < HISTORICAL_PERSON_COUNT ? static_cast<int>(b) : 0);
        return ka < kb ? -1 : (ka > kb ? 1 : 0);
    });
}

uint32_t CompareFactionNames(uint32_t context, uint32_t left, uint32_t right) {
    return Ordered(context, left, right, FACTION_COUNT,
                   [](uint32_t a, uint32_t b) { return CompareNameTexts(FactionHeadName(a), FactionHeadName(b)); });
}

uint32_t CompareSectNames(uint32_t context, uint32_t left, uint32_t right) {
    return Ordered(context, left, right, SECT_COUNT, [](uint32_t a, uint32_t b) {
        return CompareNameTexts(GetMartialSectTable().GetSect(static_cast<int>(a)).GetName(),
                                GetMartialSectTable().GetSect(static_cast<int>(b)).GetName());
    });
}

uint32_t ComparePlaceNames(uint32_t context, uint32_t left, uint32_t right) {
    return Ordered(context, left, right, PLACE_COUNT, [](uint32_t a, uint32_t b) {
        return CompareNameTexts(GetPlaceById(static_cast<int>(a)).GetName(),
                                GetPlaceById(static_cast<int>(b)).GetName());
    });
}

uint32_t CompareCountryNames(uint32_t context, uint32_t left, uint32_t right) {
    return Ordered(context, left, right, COUNTRY_COUNT, [](uint32_t a, uint32_t b) {
        const CountryRecord* x = GetCountryRecord(static_cast<int>(a));
        const CountryRecord* y = GetCountryRecord(static_cast<int>(b));
        return CompareNameTexts(Text(x->name, sizeof x->name), Text(y->name, sizeof y->name));
    });
}

uint32_t CompareItemNames(uint32_t context, uint32_t left, uint32_t right) {
    return Ordered(context, left, right, ITEM_COUNT, [](uint32_t a, uint32_t b) {
        return CompareNameTexts(GetItemById(static_cast<int>(a)).GetName(), GetItemById(static_cast<int>(b)).GetName());
    });
}
uint32_t CompareGoodsNames(uint32_t context, uint32_t left, uint32_t right) {
    return Ordered(context, left, right, GOODS_COUNT, [](uint32_t a, uint32_t b) {
        const GoodsRecord* x = GetGoodsRecord(static_cast<int>(a));
        const GoodsRecord* y = GetGoodsRecord(static_cast<int>(b));
        // A goods id without a row ties with its partner instead of being read through a null
        // pointer.
        if (!x || !y) return 0;
        return CompareNameTexts(Text(x->name, sizeof x->name), Text(y->name, sizeof y->name));
    });
}
uint32_t CompareCatalogueNames(uint32_t context, uint32_t left, uint32_t right) {
    return Ordered(context, left, right, CATALOGUE_COUNT, [](uint32_t a, uint32_t b) {
        return CompareNameTexts(GetCatalogueEntryName(static_cast<int>(a), 0),
                                GetCatalogueEntryName(static_cast<int>(b), 0));
    });
}
uint32_t CompareTechniqueNames(uint32_t context, uint32_t left, uint32_t right) {
    return Ordered(context, left, right, TECHNIQUE_COUNT, [](uint32_t a, uint32_t b) {
        const TechniqueRecord& x = GetTechniqueRecord(static_cast<int>(a));
        const TechniqueRecord& y = GetTechniqueRecord(static_cast<int>(b));
        return CompareNameTexts(Text(x.name, sizeof x.name), Text(y.name, sizeof y.name));
    });
}
uint32_t CompareTacticNames(uint32_t context, uint32_t left, uint32_t right) {
    return Ordered(context, left, right, TACTIC_COUNT, [](uint32_t a, uint32_t b) {
        const TacticRecord& x = GetTacticRecord(static_cast<int>(a));
        const TacticRecord& y = GetTacticRecord(static_cast<int>(b));
        return CompareNameTexts(Text(x.name, sizeof x.name), Text(y.name, sizeof y.name));
    });
}

uint32_t SortPersonIdsByName(uint32_t context, uint32_t* ids, uint32_t count, uint32_t* companion, int byReading) {
    // The flag only changes the comparison; both read the context in the same way, so the
    // direction does not depend on it.
    CMergeSorter sorter;
    return sorter.Sort(context, count, byReading ? ComparePersonNameReadings : ComparePersonNames, ids, companion,
                       nullptr);
}

void FillFactionKindSortKeys(uint32_t keys[5]) {
    int me = GetProtagonistId();
    int kind = bIsAnyPersonId(me) && bIsPersonId(me) ? GetPerson(me).GetFactionKind() : FACTION_KIND_NONE;
    keys[FACTION_KIND_NONE] = 400;
    // For kind 2 the keys of kinds 0 to 4 become 100, 200, 0, 300, 400. Without a valid
    // protagonist, or with one who has no faction, the kinds keep their plain order 0, 100, 200,
    // 300, 400.
    if (kind >= FACTION_KIND_FORCE && kind <= FACTION_KIND_WATER_BAND) {
        keys[kind] = 0;
        uint32_t next = 100;
        for (int k = 0; k < 4; ++k)
            if (k != kind) keys[k] = next, next += 100;
    } else {
        for (int k = 0; k < 4; ++k) keys[k] = static_cast<uint32_t>(100 * k);
    }
}
