// The guided start "TW\CWTDAT.QZR": a new game of scenario 1 with the fixed
// protagonist at his home town, saved by the game's own save writer, so that
// the file is exactly what the game writes and loads. The game's code reads
// the world from its program folder, so the file is written only when the
// sample set goes beside the kit (the build's program folder); the step runs
// after the scenario, event and route steps (the kit's steps run in the order
// their files are linked).
#include "engine/big5.h"
#include "engine/file.h"
#include "shell/scene_navigator.h"
#include "siege/siege.h"
#include "tools/kit.h"
#include "tools/sample_saves.h"
#include "tools/scenario_writer.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/person_records.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_data.h"

#include <algorithm>

namespace kit {
namespace {

constexpr int kGuidedProtagonist = 517;

// The siege lesson's world: the protagonist's army 0 (of force 0) besieges
// castle 128, held by a castellan of force 4; castle 95 of force 0 and the
// mountain fort 253 of band 8 (allied to force 0) can send relief, their
// officers at home; armies 60..63 stay free for the relief.
constexpr int kSiegePlace = 128, kForcePlace = 95, kBandPlace = 253;
constexpr int kAttackerFaction = 0, kDefenderFaction = 4, kBandFaction = 98;
constexpr int kCastellan = 921, kDefenderArmy = 30;
constexpr int kWayFactions[] = {14, 15, 16, 18};
constexpr int kArmyFunds = 30000;

struct NewPerson {
    int id;
    const char* family;
    const char* given;
    int home, faction, face;
    int lead, war, intellect;
};
// Names as UTF-8 literals, turned into Big5 when set.
const NewPerson kNewPersons[] = {
    {565, "孫", "伯謙", kForcePlace, kAttackerFaction, 30, 72, 68, 60},
    {545, "陶", "仲達", kForcePlace, kAttackerFaction, 31, 64, 75, 52},
    {918, "石", "大熊", kBandPlace, kBandFaction, 32, 58, 80, 35},
    {919, "石", "二虎", kBandPlace, kBandFaction, 33, 50, 72, 30},
    {920, "杜", "飛狼", kBandPlace, kBandFaction, 34, 48, 70, 40},
    {922, "韓", "青蛇", kBandPlace, kBandFaction, 35, 46, 66, 55},
    {kCastellan, "魏", "守城", kSiegePlace, kDefenderFaction, 36, 70, 66, 64},
};

// Army 0's four officers beside the protagonist: the companions who stand
// with him in the tutorial battle, the lesson's teacher 455 first. Persons
// 516, 585 and 292 live only in the guide's world (scenario 2); their rows
// are taken from there.
constexpr int kCompanions[4] = {455, 516, 585, 292};

struct PersonRows {
    PersonBaseRecord base{};
    PersonCoreRecord core{};
    PersonExtraRecord extra{};
    PersonStatusRecord status{};
    PersonTacticRecord tactics{};
    OfficerRecord officer{};
};

PersonRows TakeRows(int id) {
    CPersonTable& t = GetPersonTable();
    PersonRows r;
    r.base = t.BaseRows()[id];
    r.core = t.CoreRows()[id];
    r.extra = t.ExtraRows()[id];
    r.status = t.StatusRows()[id];
    r.tactics = t.TacticRows()[id];
    r.officer = t.OfficerRows()[id];
    return r;
}

void GiveRows(int id, const PersonRows& r) {
    CPersonTable& t = GetPersonTable();
    t.BaseRows()[id] = r.base;
    t.CoreRows()[id] = r.core;
    t.ExtraRows()[id] = r.extra;
    t.StatusRows()[id] = r.status;
    t.TacticRows()[id] = r.tactics;
    t.OfficerRows()[id] = r.officer;
}

void MakePerson(const NewPerson& n) {
    CPerson& p = GetPersonTable().GetAnyPerson(n.id);
    p.SetNames(Big5C(n.family), Big5C(n.given));
    p.SetDebuted(1);
    p.SetDead(0);
    p.SetMissing(0);
    p.SetHomePlace(n.home);
    p.SetFaction(n.faction);
    p.SetBaseAbility(0, n.lead);
    p.SetBaseAbility(1, n.war);
    p.SetBaseAbility(2, n.intellect);
    GetPersonTable().BaseRows()[n.id].faceNumber = static_cast<uint16_t>(n.face);
}

// A companion in army 0: of force 0, present and away from home with the army.
void EnlistCompanion(int id) {
    CPerson& p = GetPersonTable().GetAnyPerson(id);
    p.SetDebuted(1);
    p.SetDead(0);
    p.SetMissing(0);
    p.SetFaction(kAttackerFaction);
    p.SetAbsent(1);
    p.SetInArmy(1);
}

bool SetUpTutorialSiege() {
    for (const NewPerson& n : kNewPersons) MakePerson(n);
    // Person 122 joins the band at its fort.
    GetPersonTable().GetAnyPerson(122).SetHomePlace(kBandPlace);
    GetPersonTable().GetAnyPerson(122).SetFaction(kBandFaction);
    GetPlaceById(kForcePlace).SetHolderId(565);
    GetPlaceById(kSiegePlace).SetHolderId(kCastellan);
    // The army's side knows the two places it may ask for relief: the lesson
    // reads their troops aloud.
    for (const int known : {kForcePlace, kBandPlace}) {
        CPlace& place = GetPlaceById(known);
        place.SetIntelFull();
        for (int aspect = 0; aspect < 3; ++aspect) place.SetIntelDetail(aspect, 2);
    }
    GetFactionById(kBandFaction).SetRelationStatus(kAttackerFaction, 1);
    GetFactionById(kAttackerFaction).SetRelationStatus(kBandFaction, 1);
    // The lords whose castles lie between castle 95 and the siege are force
    // 0's allies, so that its relief may march across their lands.
    for (const int ally : kWayFactions) {
        GetFactionById(ally).SetRelationStatus(kAttackerFaction, 1);
        GetFactionById(kAttackerFaction).SetRelationStatus(ally, 1);
    }
    // The two armies.
    const MapPoint at = GetPlaceMapPoint(kSiegePlace);
    CArmy& attacker = GetArmyByIndex(0);
    attacker.Clear();
    ArmyRecord& a = attacker.Record();
    ArmyTroopRecord::ClearWithOrder(a);
    a.troops.officers[0] = static_cast<uint16_t>(kGuidedProtagonist);
    for (int i = 1; i < 5; ++i) {
        a.troops.officers[i] = static_cast<uint16_t>(kCompanions[i - 1]);
        EnlistCompanion(kCompanions[i - 1]);
    }
    a.troops.soldiers = 6000;
    a.troops.provisions = 40000;
    a.troops.warFunds = kArmyFunds;
    a.troops.morale = 90;
    a.troops.training = 60;
    a.state.word |= ARMY_ACTIVE;
    a.state.owner = static_cast<uint8_t>(kAttackerFaction);
    a.state.place = static_cast<uint16_t>(kSiegePlace);
    a.order = {ORDER_ATTACK_PLACE, ARMY_NONE, static_cast<uint16_t>(kSiegePlace)};
    attacker.ResetAt(at, 0);
    attacker.SetAttackTarget(kSiegePlace, 0);
    CArmy& defender = GetArmyByIndex(kDefenderArmy);
    defender.Clear();
    ArmyRecord& d = defender.Record();
    ArmyTroopRecord::ClearWithOrder(d);
    d.troops.officers[0] = static_cast<uint16_t>(kCastellan);
    for (int i = 1; i < 5; ++i) d.troops.officers[i] = 1084;
    d.troops.soldiers = 4500;
    d.troops.provisions = 20000;
    d.troops.warFunds = 5000;
    d.troops.morale = 100;
    d.troops.training = 60;
    d.state.word |= ARMY_ACTIVE;
    d.state.owner = static_cast<uint8_t>(kDefenderFaction);
    d.state.place = static_cast<uint16_t>(kSiegePlace);
    d.order = {ORDER_HOLD, ARMY_NONE, 65535};
    defender.ResetAt(at, 0);
    defender.SetPlaceTargetKind7(kSiegePlace, 0);
    // The record: side 0 the garrison, side 1 army 0, the lesson's siege
    // under way with its council asked for.
    CWarRecord* r = GetWarTable().FindFreeRecord();
    if (!r) return false;
    r->Clear();
    r->SetPlaceId(kSiegePlace);
    r->SetState(WAR_STATE_UNDER_WAY);
    r->SetLayoutCategory(GetSiegeLayoutCategory(kSiegePlace));
    const CPlace& place = GetPlaceById(kSiegePlace);
    SetSiegeWorks(r->Header(), place.GetScaleClass(), place.GetDefence());
    r->Header().startDefence = static_cast<uint8_t>(std::clamp(place.GetDefence(), 1, 255));
    r->Header().placeWord |= WAR_TUTORIAL;
    r->Header().flags |= WAR_COUNCIL_REQUESTED | (1u << WAR_COUNCIL_KIND_SHIFT);
    r->Header().AddPool(0, 20000);
    r->Header().AddPool(1, 40000);
    r->SetSideFromArmy(0, kDefenderArmy);
    r->SetSideFromArmy(1, 0);
    static constexpr int kDefenderTroops[5] = {1200, 900, 800, 900, 700};
    static constexpr int kAttackerTroops[5] = {1400, 1200, 1200, 1100, 1100};
    for (int u = 0; u < 5; ++u) {
        for (int side = 0; side < 2; ++side) {
            WarUnitRecord& unit = r->Unit(side * 5 + u);
            const int officer = side == 0 ? (u == 0 ? kCastellan : 1084) : a.troops.officers[u];
            unit.person = static_cast<uint16_t>(officer);
            unit.army = static_cast<uint8_t>(side == 0 ? kDefenderArmy : 0);
            unit.SetTroops(side == 0 ? kDefenderTroops[u] : kAttackerTroops[u], u % 3);
            unit.morale = static_cast<uint8_t>(side == 0 ? 120 : 110);
            unit.tacticPoints = 0x33;
            unit.SetArea(side == 0 ? AREA_MAIN_KEEP : AREA_RING);
        }
    }
    r->Side(0).soldiers = 0;
    r->Side(1).soldiers = 0;
    return true;
}

bool SampleGuidedStart(const std::string& outDir, const std::string&) {
    constexpr char kWhat[] = "guided start";
    const int begun = BeginSampleSave(kWhat, outDir);
    if (begun <= 0) return begun == 0;
    if (!LoadSampleScenario(kWhat, kGuideScenario)) return false;
    PersonRows companions[4];
    for (int i = 0; i < 4; ++i) companions[i] = TakeRows(kCompanions[i]);
    if (!LoadSampleScenario(kWhat, 1)) return false;
    // The guided start follows the warrior's story.
    StartSampleGame(kGuidedProtagonist);
    for (int i = 0; i < 4; ++i) GiveRows(kCompanions[i], companions[i]);
    if (!SetUpTutorialSiege()) return false;
    // The game opens on the world map, whose council request starts the lesson.
    g_Navigator.GoToWorldMap();
    g_Navigator.AdvanceKind();
    return WriteSampleSave(kWhat, outDir + "/TW/CWTDAT.QZR");
}

RegisterSample sample("guidedstart", SampleGuidedStart);

}  // namespace
}  // namespace kit
