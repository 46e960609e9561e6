// The escapes of script texts: a backslash, an escape character and a fixed
// number of digits insert names, numbers and terms into a talk line.
#include "events/script_text.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "events/references.h"
#include "events/script_player.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "world/calendar.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/band_tables.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/post_table.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "world/army_table.h"
#include "world/catalogue.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/organisation_records.h"
#include "world/trade_routes.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr size_t kExpandBufferSize = 2048;

// Term n of "%" and "&": its message id.
constexpr int kTermMessages[52] = {14,  25,  32,  49,  56,  71,  80,  89,  98,  116, 123, 137, 144,
                                   130, 158, 151, 165, 172, 179, 186, 200, 207, 214, 221, 228, 235,
                                   242, 249, 256, 270, 277, 284, 62,  347, 354, 326, 312, 107, 355,
                                   363, 379, 291, 393, 371, 370, 193, 263, 356, 372, 386, 400, 305};

bool IsLeadByte(uint8_t b) { return b >= 161 && b <= 249; }

// A small number as the game writes it: full-width below 10, else decimal.
std::string Number(int32_t v) {
    char out[32];
    if (v >= 0 && v < 10) SPrintf(out, "%w", v);
    else SPrintf(out, "%d", v);
    return out;
}

std::string PersonName(int person, int form) {
    if (!bIsAnyPersonId(person)) person = 1060;  // the first generic opponent stands for nobody
    CPerson& p = GetAnyPersonById(person);
    switch (form) {
    case 0: return p.GetFullName();
    case 1: return p.GetGivenName();
    case 2: return p.GetFamilyName();
    default: return std::string();
    }
}

std::string PlaceName(int place, bool full) {
    CPlace& p = GetPlaceById(bIsValidPlaceId(place) ? place : 0);
    return full ? p.GetName() : p.GetBaseName();
}

std::string Term(int n) {
    if (n < 0 || n >= 52) return std::string();
    const char* text = g_MessageText.GetText(static_cast<MessageId>(kTermMessages[n]));
    return text ? text : "";
}

std::string Situation(EventScriptPlayer& player, int n) {
    switch (n) {
    case 0: return Number(g_Shell.nGetScenario());
    case 1: return Number(GetYear());
    case 2: return Number(GetMonth() + 1);
    case 3: return Number(GetDay() + 1);
    case 4: return PlaceName(g_Shell.GetCurrentPlace(), true);
    case 5: {
        const char* name = GetFacilityShortName(static_cast<uint32_t>(player.GetSceneCode()));
        return name ? name : "";
    }
    default: return std::string();
    }
}

// The world's tables answer every id, a none id with a stand-in's name.
std::string FactionName(int faction) { return GetFactionById(faction).GetNameText(); }

// The texts that text reference n names: a trade route's two ends, a
// waterway zone, a region, or nothing at all.
std::string TextRef(EventScriptPlayer& player, int n) {
    switch (n) {
    case 2042: {
        const int route = player.GetVariable(112);
        if (!bIsValidTradeRouteId(route)) return std::string();
        int a = 0, b = 0;
        GetTradeRouteTable().GetRoute(route).GetEnds(a, b);
        if (a > b) std::swap(a, b);
        return PlaceName(a, false) + Big5("～") + PlaceName(b, false);
    }
    case 2043: {
        const int zone = player.GetVariable(113);
        if (zone < 0 || zone >= 20) return std::string();
        const WaterwayZoneStaticRecord& row = GetWaterwayZoneRow(zone);
        return std::string(row.name, strnlen(row.name, sizeof row.name));
    }
    case 2044: return GetRegionName(player.GetVariable(114));
    case 2047: return Big5("無");
    default: return std::string();
    }
}

std::string ArmyName(int army) { return PersonName(GetArmyByIndex(army).GetCommander(), 0) + Big5("軍"); }

}  // namespace

int FindTextEscape(char c) {
    switch (c) {
    case '#': return 0;
    case '$': return 1;
    case '%': return 2;
    case '&': return 3;
    default: break;
    }
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= '0' && u <= 'e' ? 4 + (u - '0') : 59;
}

uint32_t ReadHexDigits(const char*& cursor, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        const char c = *cursor;
        if (!c) break;  // a text that ends inside an escape stops there
        uint32_t d = 0;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'z') d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z') d = static_cast<uint32_t>(c - 'A' + 10);
        v = v * 16 + d;
        ++cursor;
    }
    return v;
}

std::string ExpandScriptText(EventScriptPlayer& player, const char* text) {
    std::string out;
    if (!text) return out;
    const char* p = text;
    while (*p) {
        const uint8_t b = static_cast<uint8_t>(*p);
        if (IsLeadByte(b)) {
            out += *p++;
            if (*p) out += *p++;  // a lead byte at the very end stands alone
            continue;
        }
        if (b != '\\') {
            out += *p++;
            continue;
        }
        ++p;
        const int escape = FindTextEscape(*p);
        if (escape == 59) continue;  // the backslash goes; the character stays
        const char c = *p++;
        const int digits = c == '#' ? 4 : c == '%' || c == '&' ? 2 : 3;
        const int n = static_cast<int>(ReadHexDigits(p, digits));
        // A reference that names nothing inserts the name the world gives
        // for the kind's none id: a person reads as the first generic
        // opponent, a place as place 0, the goods as "無", the kinds whose
        // tables hand out their first entry for an id out of range as that
        // entry; a country, a province, a card or a class out of range has
        // an empty name.
        switch (c) {
        case '#': out += PersonName(ResolvePersonRef(n & 0x7FF), (n >> 11) & 7); break;
        case '$':
        case 'Z': out += player.GetStringRegister(n); break;
        case '%':
            if (n == 2 || n == 4 || n == 32)
                g_MessageText.SetPersonArg(
                    static_cast<uint32_t>(ResolvePersonRef(static_cast<int>(ReadHexDigits(p, 3)))), 2);
            out += Term(n);
            break;
        case '&': out += Term(n); break;
        case '1': out += Number(player.GetVariable(n)); break;
        case '3': out += PersonName(ResolvePersonRef(n), 0); break;
        case '4': out += PlaceName(ResolvePlaceRef(n), true); break;
        case '5':
        case '6':
        case ';':
        case '<': out += PlaceName(ResolvePlaceRef(n), false); break;
        case '=': {
            out += GetCountryNameText(GetCountryRecord(ResolveCountryRef(n)));
            break;
        }
        case '>': {
            const char* name = GetItemById(ResolveItemRef(n)).GetName();
            if (name) out += std::string(name, strnlen(name, ITEM_NAME_SIZE));
            break;
        }
        case '?': {
            out += GetGoodsNameById(ResolveGoodsRef(n));
            break;
        }
        case '@': out += ArmyName(ResolveArmyRef(n)); break;
        case 'A': out += GetForceByIndex(ResolveForceRef(n)).GetNameText(); break;
        case 'B': out += GetMerchantHouseTable().GetHouse(ResolveMerchantHouseRef(n)).GetNameText(); break;
        case 'C': out += FactionName(ResolveFactionRef(n)); break;
        case 'D': out += GetMountainBandTable().GetBand(ResolveMountainBandRef(n)).GetNameText(); break;
        case 'E': out += GetWaterBandTable().GetBand(ResolveWaterBandRef(n)).GetNameText(); break;
        case 'F': out += GetMartialSectTable().GetSect(ResolveSectRef(n)).GetName(); break;
        case 'G': out += GetProvinceName(ResolveProvinceRef(n)); break;
        case 'H': out += GetPostById(ResolvePostRef(n)).GetName(); break;
        case 'S': out += GetPostById(ResolvePostRef(n)).GetCourtRankName(); break;
        case 'M': out += Situation(player, n); break;
        case 'N': {
            const char* name = GetCatalogueEntryName(ResolveCardRef(n), 0);
            if (name) out += name;
            break;
        }
        case 'Q': {
            const char* title = GetClassTitle(ResolveClassRef(n));
            if (title) out += title;
            break;
        }
        case 'e': out += TextRef(player, n); break;
        default: break;  // escapes without an entry insert nothing
        }
    }
    // The game's buffer holds 2,047 bytes of text: cut at the last whole
    // character.
    if (out.size() >= kExpandBufferSize) {
        size_t keep = 0;
        for (size_t i = 0; i < kExpandBufferSize - 1;) {
            const size_t step = IsLeadByte(static_cast<uint8_t>(out[i])) && i + 1 < out.size() ? 2 : 1;
            if (i + step > kExpandBufferSize - 1) break;
            i += step;
            keep = i;
        }
        out.resize(keep);
    }
    return out;
}
