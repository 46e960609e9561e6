/*
 * Finds the province of a country, the display names of both, and the towns and forts that belong
 * to them. Name lookups give an empty text and place lookups PLACE_NONE when nothing fits.
 */
#include "world/commandery.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "world/ids.h"
#include "world/place.h"
#include "world/world_constants.h"

#include <cstring>

namespace {
const char* const kProvinceNames[PROVINCE_COUNT] = {"東北", "北陸", "甲信", "關東", "東海",
                                                    "近畿", "中國", "四國", "九州", "海外"};
constexpr int LAST_HOME_TOWN = 241;
}  // namespace

// Bits 6..9 hold the province: a word of 0x00C5 gives 3.
int GetCountryProvince(const CountryRecord* row) { return row ? (row->word >> 6) & 0xF : PROVINCE_ANY; }
int GetCountryProvinceById(int country) { return GetCountryProvince(GetCountryRecord(country)); }

std::string GetCountryNameText(const CountryRecord* row) {
    if (!row) return std::string();
    // The length is bounded by the field, so a name that fills it without a terminating zero is
    // not read past its end.
    return std::string(row->name, strnlen(row->name, sizeof row->name)) + Big5("國");
}

std::string GetProvinceName(int province) {
    return bIsValidProvinceId(province) ? Big5(kProvinceNames[province]) : std::string();
}

int CountryToTownId(int country) { return bIsValidCountryId(country) ? FIRST_TOWN + country : PLACE_NONE; }

int FindMountainFortInCountry(int country) {
    if (!bIsValidCountryId(country)) return PLACE_NONE;
    // Forts are tried in id order, so the lowest id wins.
    for (int f = FIRST_MOUNTAIN_FORT; f < FIRST_SEA_FORT; ++f)
        if (GetPlaceById(f).GetCountryId() == country) return f;
    return PLACE_NONE;
}

int PickRandomTownInProvince(int place) {
    int province = GetPlaceById(place).GetProvince();
    // Towns 180..241 make 62 slots, enough even if every town matched.
    int towns[LAST_HOME_TOWN - FIRST_TOWN + 1];
    int n = 0;
    for (int t = FIRST_TOWN; t <= LAST_HOME_TOWN; ++t)
        if (t != place && GetPlaceById(t).GetProvince() == province) towns[n++] = t;
    // The overseas provinces hold no home town to draw from.
    if (n == 0) return PLACE_NONE;
    return towns[Rand(static_cast<uint16_t>(n))];
}
