// The commanderies (countries 0..65) that the places lie in, each in one of
// ten provinces, and the lookups over them.
#pragma once

#include "world/place_records.h"

#include <string>

int GetCountryProvince(const CountryRecord* row);
// Province 0..9; 11 for a country outside 0..65.
int GetCountryProvinceById(int country);
// The country's name as "%s國" (empty for null).
std::string GetCountryNameText(const CountryRecord* row);
// The label of province 0..9; an empty text otherwise.
std::string GetProvinceName(int province);
// Town 180 + n of country n; 275 outside 0..65.
int CountryToTownId(int country);
// The first mountain fort of the country; 275 when none.
int FindMountainFortInCountry(int country);
// A town 180..241 other than the place, of the place's province; 275 when
// its province holds no such town.
int PickRandomTownInProvince(int place);
