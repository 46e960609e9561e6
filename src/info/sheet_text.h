// What the order and commission sheets print: Big5 texts from the game's own
// formats, and the names of places, persons and items (empty for an id that
// names nothing, so a row stays blank rather than showing a stranger).
#pragma once

#include "engine/big5.h"
#include "engine/format.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_data.h"

#include <string>

namespace sheet_text {

inline std::string Fmt(const char* format) { return Big5(format); }

template <typename... A>
std::string Fmt(const char* format, const A&... args) {
    char text[256];
    SPrintf(text, Big5C(format), args...);
    return text;
}

inline std::string PlaceName(int id) { return bIsValidPlaceId(id) ? GetPlaceById(id).GetName() : std::string(); }
inline std::string PersonName(int id) {
    return bIsAnyPersonId(id) ? GetAnyPersonById(id).GetFullName() : std::string();
}
inline std::string ItemName(int id) {
    return bIsValidItemId(id) ? std::string(GetItemById(id).GetName()) : std::string();
}

}  // namespace sheet_text
