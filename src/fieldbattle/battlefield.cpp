// The battlefield of a battle fought on the screen: which of the eleven
// layouts it is fought on, where each side enters, and what every round
// start brings (wind, weather, late arrivals).
#include "fieldbattle/field_battle.h"
#include "fieldbattle/field_battle_map.h"

#include "shell/scene_navigator.h"
#include "siege/war_table.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"

#include <algorithm>

namespace {

// Each message is followed by its answer; ShowArrival picks this pair or the next one by whether
// the player's side has officer 119.
constexpr int MSG_ARRIVAL = 12374, MSG_ARRIVAL_ANSWER = 12375;
constexpr int MSG_ARRIVAL_OF_THE_ENEMY = 12376, MSG_ARRIVAL_OF_THE_ENEMY_ANSWER = 12377;
// Times a late side blinks on the map as it comes in.
constexpr int kArrivalBlinks = 3;

// The cumulative chances of clear, cloudy and rain by the battle's weather
// (rows) and the world's (columns), both capped at rain.
constexpr uint32_t kWeatherThresholds[3][3][3] = {
    {{70, 95, 100}, {50, 85, 100}, {30, 70, 100}},
    {{40, 90, 100}, {20, 80, 100}, {10, 60, 100}},
    {{30, 70, 100}, {10, 60, 100}, {10, 35, 100}},
};

}  // namespace

// Takes the first column whose cumulative chance exceeds r, a roll of 0 to 99. With clear weather
// in battle and world the row is 70, 95, 100, so r = 72 gives 1, cloudy. The result is 0 to 2;
// BeginRound turns rain into snow (3) itself.
int NextFieldWeather(int battleWeather, int worldWeather, uint32_t r) {
    const uint32_t* row = kWeatherThresholds[std::clamp(battleWeather, 0, 2)][std::clamp(worldWeather, 0, 2)];
    for (int i = 0; i < 3; ++i)
        if (r < row[i]) return i;
    return 2;
}

// Of 100 rolls, 15 turn the wind one step up, 15 one step down and 70 leave it. Adding 5 modulo 6
// steps back without going negative: direction 0 with r = 20 becomes 5.
int TurnFieldWind(int direction, uint32_t r) {
    if (r < 15) return (direction + 1) % 6;
    if (r < 30) return (direction + 5) % 6;
    return direction;
}

// Reduces a world cell to 0 for water, 1 for ordinary ground or 2 for rough ground, the scale the
// layout choice works on. A place answers with its foothold, which is read on the same scale.
int ClassifyWorldCell(const CMapGrid& grid, int x, int y) {
    int t = grid.GetEffectiveTerrainAt(x, y, 0, 121);
    // An impassable cell counts as water only if a waterway runs through it; otherwise it is
    // ordinary ground.
    if (t == TERRAIN_IMPASSABLE) {
        if (!bIsValidWaterwayIndex(grid.GetWaterwayAt(x, y))) return 1;
        t = TERRAIN_WATER;
    }
    if (t < 0 || t > 5) return 1;
    switch (t) {
    case TERRAIN_WATER: return 0;
    case 1:
    case 3: return 2;
    case TERRAIN_PLACE: {
        const int place = grid.GetPlaceIdAt(x, y);
        return bIsValidPlaceId(place) ? GetPlaceById(place).GetFoothold() : 1;
    }
    default: return 1;
    }
}

// Refines a layout the caller has already set: for an unknown place, another foothold, or a water
// foothold with one to three water neighbours, m_layout stays as it was. `rough` and `water` are
// counts over four neighbouring cells.
void CFieldBattle::ChooseLayoutAtPlace(const CMapGrid& grid, int place, int rough, int water) {
    if (!bIsValidPlaceId(place)) return;
    switch (GetPlaceById(place).GetFoothold()) {
    case 1: m_layout = rough < 2 ? 0 : 1; break;
    case 2: m_layout = rough < 2 ? 2 : 3; break;
    case 0:
        if (water == 4) {
            m_layout = 9;
        } else if (water == 0) {
            // Outward along the four straight lines until water; the search
            // ends at the map's edge.
            const MapPoint p = GetPlaceMapPoint(place);
            const int reach = std::max(grid.GetWidth(), grid.GetHeight());
            // Starts at 2 because a water count of 0 has already ruled out the adjacent cells. The
            // nearest distance with water wins.
            for (int d = 2; d <= reach; ++d) {
                static constexpr int kLayouts[4] = {5, 4, 7, 6};
                const int xs[4] = {p.x + d, p.x - d, p.x, p.x};
                const int ys[4] = {p.y, p.y, p.y + d, p.y - d};
                bool found = false;
                // No break here, so at equal distance the later direction wins: water at both x +
                // 3 and y + 3 gives layout 7, not 5.
                for (int k = 0; k < 4; ++k)
                    if (grid.IsInside(xs[k], ys[k]) && ClassifyWorldCell(grid, xs[k], ys[k]) == 0) {
                        m_layout = static_cast<uint32_t>(kLayouts[k]);
                        found = true;
                    }
                if (found) break;
            }
        }
        break;
    default: break;
    }
}

// Works down a chain in which the first match decides: kind 14, the scripts, the protagonist's
// faction in kind 5, the world map around the armies or the place, then a random pick. Layouts 4
// to 7 have water on one side, at lower x, higher x, lower y and higher y in that order.
void CFieldBattle::ChooseLayout() {
    const CMapGrid& grid = g_Navigator.sceneKind == SCENE_WORLD_MAP ? static_cast<const CMapGrid&>(g_LandMap)
                                                                    : static_cast<const CMapGrid&>(g_SubLandMap);
    if (m_kind == 14) {
        m_layout = 4;
        return;
    }
    if (m_script <= 3) {
        static constexpr int kScripted[4] = {1, 3, 3, 9};
        m_layout = static_cast<uint32_t>(kScripted[m_script]);
        return;
    }
    // Other factions fall through to the last line of the method, where kind 5 draws between
    // layouts 8 and 9.
    if (m_kind == 5) {
        const int kind = GetFactionKind(GetPerson(GetProtagonistId()).GetFactionId());
        if (kind == FACTION_KIND_FORCE || kind == FACTION_KIND_MOUNTAIN_BAND) {
            m_layout = 9;
            return;
        }
    }
    // The fallback, which stays whenever none of the cases below assigns a layout.
    m_layout = 10;
    if (m_kind == 0 || m_kind == 1 || m_kind == 9) {
        const MapPoint p = m_kind == 0 ? GetPlaceMapPoint(static_cast<int>(m_place)) : GetSideArmy(1).GetPosition();
        int rough = 0, water = 0;
        static constexpr int kDx[4] = {1, -1, 0, 0}, kDy[4] = {0, 0, 1, -1}, kLayouts[4] = {5, 4, 7, 6};
        // Counts the neighbours and notes a shore layout on the way. With water on several sides
        // the last one checked stands, and later steps may still replace it.
        for (int k = 0; k < 4; ++k) {
            const int c = ClassifyWorldCell(grid, p.x + kDx[k], p.y + kDy[k]);
            if (c == 0) {
                m_layout = static_cast<uint32_t>(kLayouts[k]);
                ++water;
            } else if (c == 2) {
                ++rough;
            }
        }
        if (m_kind == 0) {
            ChooseLayoutAtPlace(grid, static_cast<int>(m_place), rough, water);
            return;
        }
        const MapPoint pa = GetSideArmy(0).GetPosition(), pb = p;
        const int a = ClassifyWorldCell(grid, pa.x, pa.y), b = ClassifyWorldCell(grid, pb.x, pb.y);
        // The armies stand on different ground. Ordinary against rough gives layout 1; if one is
        // on water, the layout puts water on that army's side. A difference in x decides before
        // one in y: side 0 on land at x = 10 and side 1 on water at x = 11 gives 5.
        if (a != b) {
            if ((a == 1 && b == 2) || (a == 2 && b == 1)) m_layout = 1;
            else if (a == 0 || b == 0) {
                if (pb.x > pa.x) m_layout = a != 0 ? 5 : 4;
                else if (pb.x < pa.x) m_layout = b != 0 ? 5 : 4;
                else if (pa.y >= pb.y) m_layout = b != 0 ? 7 : 6;
                else m_layout = a != 0 ? 7 : 6;
            }
        } else if (grid.GetEffectiveTerrainAt(pa.x, pa.y, 0, 121) == TERRAIN_PLACE) {
            ChooseLayoutAtPlace(grid, grid.GetPlaceIdAt(pa.x, pa.y), rough, water);
        } else if (b == 0) {
            m_layout = water == 4 ? 8 : 9;
        } else if (b == 1) {
            m_layout = 0;
        } else if (b == 2) {
            m_layout = rough < 2 ? 2 : 3;
        }
        return;
    }
    if (m_kind == 2 || m_kind == 6 || m_kind == 7) m_layout = RandAlt(4);
    else if (m_kind == 3 || m_kind == 4 || m_kind == 5 || m_kind == 8) m_layout = 8 + RandAlt(2);
}

// Gives each side with an army an entry zone. Sides 0 and 2 choose first and the others fit in
// around them, with `taken` keeping two sides from drawing the same zone. A side that finds its
// candidates used up is left with FIELD_ZONE_NONE.
void CFieldBattle::AssignZones() {
    uint32_t taken = 0;
    const bool shore = m_layout >= 4 && m_layout <= 7;
    auto take = [&taken](int zone) {
        if (taken & (1u << zone)) return false;
        taken |= 1u << zone;
        return true;
    };
    for (int s : {0, 2}) {
        FieldBattleSideRecord& side = m_sides[s];
        if (!side.HasArmy()) continue;
        side.zone = FIELD_ZONE_NONE;
        // In a siege, the army recorded as side 0 of the siege gets the castle zone and does not
        // compete for the field zones.
        if (m_kind == 0 && m_siegeRecord && m_siegeRecord->GetSideArmyIndex(0) == static_cast<int>(side.army)) {
            if (take(FIELD_ZONE_CASTLE)) side.zone = FIELD_ZONE_CASTLE;
            continue;
        }
        // Indexed by shore layout, then by whether the side's origin is 2, giving a first and a
        // second choice. On layout 5 a side of another origin tries zone 6, then 5; away from the
        // shore layouts the choices are 1, then 0.
        static constexpr int kPairs[4][2][2] = {{{1, 2}, {3, 0}}, {{6, 5}, {4, 2}}, {{4, 7}, {1, 2}}, {{2, 1}, {7, 6}}};
        const int* pair = shore ? kPairs[m_layout - 4][side.GetOrigin() == 2 ? 1 : 0] : nullptr;
        const int candidates[2] = {pair ? pair[0] : 1, pair ? pair[1] : 0};
        for (int z : candidates)
            if (take(z)) {
                side.zone = static_cast<uint32_t>(z);
                break;
            }
    }
    // The short lists need their -1: the remaining elements are zero-filled and would otherwise be
    // read as zone 0.
    static constexpr int kShoreLists[4][2][8] = {
        {{4, 7, 2, 1, 6, 5, 0, 3}, {6, 5, -1}},
        {{3, 0, 5, 6, 7, 1, 2, 4}, {7, 1, -1}},
        {{6, 5, 7, 4, 3, 0, 2, 1}, {0, 3, -1}},
        {{0, 3, 1, 2, 5, 4, 6, 7}, {5, 4, -1}},
    };
    static constexpr int kOpenLists[5][4] = {{6, 5, 7, 3}, {1, 0, 2, 4}, {4, 2, 7, 1}, {3, 0, 5, 6}, {6, 5, 7, 3}};
    // Picked once, before the other sides choose, so it depends only on what sides 0 and 2 took.
    // With zone 1 taken, the first two of these sides get 6 and 5.
    const int* open = (taken & (1u << 1))   ? kOpenLists[0]
                      : (taken & (1u << 6)) ? kOpenLists[1]
                      : (taken & (1u << 3)) ? kOpenLists[2]
                      : (taken & (1u << 4)) ? kOpenLists[3]
                                            : kOpenLists[4];
    for (int s : {1, 3, 4, 5}) {
        FieldBattleSideRecord& side = m_sides[s];
        if (!side.HasArmy()) continue;
        side.zone = FIELD_ZONE_NONE;
        const int* list = shore ? kShoreLists[m_layout - 4][side.GetOrigin() == 2 ? 1 : 0] : open;
        const int length = shore ? 8 : 4;
        for (int i = 0; i < length && list[i] >= 0; ++i)
            if (take(list[i])) {
                side.zone = static_cast<uint32_t>(list[i]);
                break;
            }
    }
    // Has to come last, since it replaces whatever zone side 0 was given above.
    if (m_siegeState != 0 && m_sides[0].HasArmy()) {
        if (!shore) m_sides[0].zone = 8 + RandAlt(2);
        else m_sides[0].zone = m_sides[0].GetOrigin() == 2 ? 8 : 9;
    }
}

// Deploys a side's units in its zone and marks those without soldiers as out. It does nothing
// while the side is still delayed, so PlaceSides can call it for every army and BeginRound calls
// it again on arrival.
void CFieldBattle::PlaceSideOnMap(int s) {
    FieldBattleSideRecord& side = m_sides[s];
    if (side.arrivalDelay || !g_FieldBattleMap) return;
    // 2 is the player's main side, 0 the enemy's, 3 an ally of the player and 1 any other. The
    // range check keeps AreAlliedSides from being asked about a player side that does not exist.
    int colour = s == static_cast<int>(m_playerMainSide)                                                        ? 2
                 : s == static_cast<int>(m_enemyMainSide)                                                       ? 0
                 : m_playerMainSide < FIELD_SIDE_COUNT && AreAlliedSides(s, static_cast<int>(m_playerMainSide)) ? 3
                                                                                                                : 1;
    // Flipping the low bit swaps 2 with 3 and 0 with 1 for team A.
    if (m_kind == 0 && IsTeamASide(s)) colour ^= 1;
    for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
        FieldBattleUnitRecord& unit = side.units[u];
        if (unit.GetSoldiers() == 0) {
            unit.MarkOut();
            continue;
        }
        // Unit 0 uses the plain colour and the others the one four higher, so 2 becomes 6.
        g_FieldBattleMap->DeployUnit(s, u, colour + (u ? 4 : 0), unit.GetKind(), static_cast<int>(side.zone));
    }
}

// Settles zones and delays first, by script or else by kind, and only then deploys. Script 3 has
// no placement of its own and goes by its kind.
void CFieldBattle::PlaceSides() {
    if (m_script <= 2) {
        for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
            FieldBattleSideRecord& side = m_sides[s];
            if (!side.HasArmy()) continue;
            if (m_script == 0) {
                if (s > 1) continue;
                // Zone 5 goes to side 0 if it has officer 195, otherwise to side 1; the other gets
                // 6.
                const bool first = m_sides[0].HasOfficer(195) != 0;
                side.zone = (s == 0) == first ? 5 : 6;
            } else if (m_script == 1) {
                side.zone = side.HasOfficer(447) ? 3 : side.HasOfficer(506) ? 4 : side.HasOfficer(195) ? 7 : 0;
            } else if (side.HasOfficer(449)) {
                side.zone = 3;
            } else if (side.HasOfficer(119)) {
                side.zone = 4;
            } else {
                side.zone = 8;
                // BeginRound counts this down to 1 over three later rounds and lets the side in on
                // the fourth, if its zone is free.
                side.arrivalDelay = 4;
            }
        }
    } else if (m_kind == 0 || m_kind == 9) {
        AssignZones();
    } else if (m_kind == 14) {
        m_sides[0].zone = FIELD_ZONE_CASTLE;
        m_sides[1].zone = 1;
        m_sides[2].arrivalDelay = 4;
        m_sides[3].arrivalDelay = 2;
        m_sides[4].arrivalDelay = 3;
    } else if (m_kind >= 1 && m_kind <= 8) {
        // Read at the same index, so the sides start in matching zones: 1 against 6, or 3 against
        // 4. In kind 1 the armies' world positions choose the index, y before x.
        static constexpr int kSide0[4] = {1, 3, 4, 6}, kSide1[4] = {6, 4, 3, 1};
        int c = 0;
        if (m_kind == 1) {
            const MapPoint a = GetSideArmy(0).GetPosition(), b = GetSideArmy(1).GetPosition();
            c = a.y < b.y ? 0 : b.x > a.x ? 1 : b.x < a.x ? 2 : 3;
        } else {
            c = static_cast<int>(RandAlt(4));
        }
        m_sides[0].zone = static_cast<uint32_t>(kSide0[c]);
        m_sides[1].zone = static_cast<uint32_t>(kSide1[c]);
    }
    // Two passes, so that a side in the castle is deployed after all the others.
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
        if (m_sides[s].HasArmy() && m_sides[s].zone != FIELD_ZONE_CASTLE) PlaceSideOnMap(s);
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
        if (m_sides[s].HasArmy() && m_sides[s].zone == FIELD_ZONE_CASTLE) PlaceSideOnMap(s);
}

// The leaders are the officers in unit 0 of each team's main side, side 0 or side 1. Person
// argument 2 is set between the two messages, for the answer.
void CFieldBattle::ShowArrival(int s) {
    const int ownMain = IsTeamASide(s) ? 0 : 1, otherMain = 1 - ownMain;
    const int ownLeader = static_cast<int>(m_sides[ownMain].units[0].officer);
    const int otherLeader = static_cast<int>(m_sides[otherMain].units[0].officer);
    const int arriving = static_cast<int>(m_sides[s].units[0].officer);
    const bool narrated = m_playerSide < FIELD_SIDE_COUNT && m_sides[m_playerSide].HasOfficer(119);
    // The newcomers blink where they came in before anyone speaks of them.
    if (CFieldBattleMap* view = FieldBattleView()) view->BlinkUnit(s, FIELD_UNIT_NONE, kArrivalBlinks);
    if (narrated) {
        g_MessageWindow.ShowMessage(1074, MSG_ARRIVAL_OF_THE_ENEMY, otherLeader, 1);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(ownLeader), 2);
        g_MessageWindow.ShowMessage(otherLeader, MSG_ARRIVAL_OF_THE_ENEMY_ANSWER, 1074, 1);
    } else {
        g_MessageWindow.ShowMessage(arriving, MSG_ARRIVAL, ownLeader, 1);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(otherLeader), 2);
        g_MessageWindow.ShowMessage(ownLeader, MSG_ARRIVAL_ANSWER, arriving, 1);
    }
    g_MessageWindow.End();
}

// Units off the field are skipped; without a map every unit counts as being on land.
void CFieldBattle::BeginSideUnitTurns(int s) {
    FieldBattleSideRecord& side = m_sides[s];
    for (int u = 0; u < FIELD_UNIT_COUNT; ++u)
        if (side.units[u].IsOnField())
            side.units[u].BeginTurn(g_FieldBattleMap ? g_FieldBattleMap->IsUnitOnWater(s, u) : 0);
}

// Runs wind, current, weather and arrivals before the units' turns begin, so a side that comes in
// now starts its turn with the rest. A non-zero `first` skips those steps and keeps the starting
// conditions.
void CFieldBattle::BeginRound(int first) {
    ++m_roundsBegun;
    const int worldWeather = std::min(::GetWeather(), 2);
    // Snow is 3, so the cap makes it use the rain row and count as wet in the sound check.
    const int was = static_cast<int>(std::min<uint32_t>(m_weather, 2));
    CFieldBattleMap* map = g_FieldBattleMap;
    if (!first) {
        if (m_layout >= 4)
            m_windDirection = static_cast<uint32_t>(TurnFieldWind(static_cast<int>(m_windDirection), RandAlt(100)));
        // The river maps' current carries the units along between the passes.
        if (m_layout >= 4) ApplyRiverCurrentOnScreen(static_cast<int>(m_windDirection));
        int weather = NextFieldWeather(was, worldWeather, RandAlt(100));
        if (weather == 2 && m_snowCover) weather = 3;
        // m_weather still holds last round's value here. In these battles a dry round is followed
        // by cloudy at worst, while rain or snow already falling may go on.
        if ((m_kind == 9 || m_script <= 3) && m_weather <= 1 && weather >= 2) weather = 1;
        m_weather = static_cast<uint32_t>(weather);
        for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
            FieldBattleSideRecord& side = m_sides[s];
            if (!side.HasArmy() || !side.arrivalDelay) continue;
            if (side.arrivalDelay >= 2) {
                --side.arrivalDelay;
            } else if (!map || map->IsZoneSlotFree(static_cast<int>(side.zone))) {
                side.arrivalDelay = 0;
                PlaceSideOnMap(s);
                if (m_script == 2) ShowArrival(s);
            }
        }
    }
    if (map) {
        const int now = static_cast<int>(m_weather);
        // Switches the sound only when dry turns to wet or back, so lasting rain does not restart
        // it. The opening round has no earlier weather to compare with.
        if (first || was <= 1) {
            if (now >= 2) FieldWeatherSoundOn(m_snowCover ? 1 : 0);
        } else if (now <= 1) {
            FieldWeatherSoundOff();
        }
    }
    for (int s = 0; s < FIELD_SIDE_COUNT; ++s)
        if (m_sides[s].HasArmy() && !m_sides[s].arrivalDelay) BeginSideUnitTurns(s);
    // Comes after BeginSideUnitTurns, so this round's BeginTurn does not act on the new condition.
    // The player's own unit 0 is spared, and only the first side with officer 110 is affected.
    if (first && m_script == 0)
        for (int s = 0; s < FIELD_SIDE_COUNT; ++s) {
            if (!m_sides[s].HasArmy() || !m_sides[s].HasOfficer(110)) continue;
            for (int u = 0; u < FIELD_UNIT_COUNT; ++u) {
                FieldBattleUnitRecord& unit = m_sides[s].units[u];
                if (!unit.IsOnField() || (u == 0 && s == static_cast<int>(m_playerSide))) continue;
                unit.SetCondition(1, 2);
            }
            break;
        }
    // The conditions and statuses that ran out, the points refilled and the
    // units still to act show before anyone moves.
    if (CFieldBattleMap* view = FieldBattleView()) view->Redraw();
}
