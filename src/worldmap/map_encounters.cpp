/*
 * Runs what can befall the protagonist between places: robbers, killers and raiders on the road,
 * toll fleets, pirates and storms at sea, and besieged places he wants to enter. Each encounter
 * first decides whether it happens, then talks through the shared InteractionTalk window, and may
 * end in a melee through FightOnMap or a fleet battle through RunMapFieldBattle. Numbers and some
 * menus are asked through a replaceable CMapQuestions object. Whatever opens a dialogue, menu or
 * battle can be cut short by a pending request, so NoRequest is tested before a result is acted
 * on. Message arguments are shared state in g_MessageText and are set just before the text that
 * uses them.
 */
#include "worldmap/map_encounters.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "fieldbattle/field_battle.h"
#include "info/item_list.h"
#include "info/place_map.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "persons/assault.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "ui/animation_timers.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "ui/sprite_window.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/trade_routes.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "worldmap/encounter_armies.h"
#include "worldmap/map_hero.h"
#include "worldmap/status_panel.h"
#include "worldmap/world_map_scene.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace maphero;

// These numbers serve both as speakers in the talk window and as opponents handed to FightOnMap,
// so a change here affects the dialogue as well as the choice in GetMapFightKind.
constexpr int kLandRobber = 1083;
constexpr int kWaterman = 1098;
constexpr int kKiller = 1073;
constexpr int kLordsSoldier = 1074;
constexpr int kMapEncountersPirateSpeaker = 1091;
constexpr int kCompanionVoice = 1069;
constexpr int kPeddlerGuard = 1082;
constexpr int kBandits[2] = {1058, 1079};
// Passed as the place of a fight in the open. It has to fail bIsValidPlaceId, or GetMapFightKind
// could pick a fight by place instead of by opponent.
constexpr int kNoPlace = 275;

// The default asker. g_questions is never null: SetMapQuestions(nullptr) points it back here. An
// object set from outside is only borrowed and must live as long as it is set.
CMapQuestions g_screenQuestions;
CMapQuestions* g_questions = &g_screenQuestions;


int OnWater() { return g_LandMap.IsWaterAtPoint(Here()); }

// The protagonist's own job: a killer job (34 or 65 under way, status 1 or
// 2) and a caravan job (40 or 67 under way with status 2). A reported job
// keeps its type with status 0 and sends no more killers.
int IsKillerJob() {
    const CPerson& p = HeroPerson();
    return p.HasJob(34) || p.HasJob(65) ? 1 : 0;
}
int IsCaravanJob() {
    const CPerson& p = HeroPerson();
    const int t = p.GetJobType();
    return (t == 40 || t == 67) && p.GetJobStatus() == 2 ? 1 : 0;
}

// Titles 0..62 have a face of their own at 800 + title, so title 24 gives 824; any higher title
// shares face 1118.
void SetFace(int title) { g_MessageText.SetFaceArg(static_cast<uint32_t>(title < 63 ? 800 + title : 1118), 0); }

// The scene of the world map running now, if any.
CWorldMapScene* MapScene() { return dynamic_cast<CWorldMapScene*>(g_Navigator.CurrentScene()); }
// Null when the running scene is of another type, so callers have to test the result before using
// it.
CRouteTravelScene* VoyageScene() { return dynamic_cast<CRouteTravelScene*>(g_Navigator.CurrentScene()); }

// Takes n large ships from the person's home place when it is a sea fort.
void LoseHomeShips(int person, int n) {
    // Checks the id before the person is looked up, and ignores a loss of zero or less. A home
    // that is not a sea fort loses nothing.
    if (!bIsPersonId(person) || n <= 0) return;
    const int home = GetPersonOrTownspersonById(person).GetHomePlaceId();
    if (bIsSeaFortId(home)) GetPlaceById(home).SubLargeShips(n);
}

// Every army besieging the cell: active, moving against a place (state bits
// 6..7 = 2), attacking (bit 8) and not only flagged (bit 9 clear).
std::vector<int> Besiegers(MapPoint cell, bool strict) {
    std::vector<int> out;
    for (int i = 0; i < ARMY_COUNT; ++i) {
        const CArmy& a = GetArmyByIndex(i);
        const uint16_t w = a.Record().state.word;
        if (!a.IsActive() || !(a.GetPosition() == cell) || !(w & ARMY_ATTACKING)) continue;
        // Only the strict search applies the two state tests. BlockadeBribeNeeded searches without
        // them and so may count armies that BlockadeSoldier passes over. The result is in rising
        // army index either way.
        if (strict && (((w >> 6) & 3) != 2 || (w & ARMY_ATTACK_FLAG))) continue;
        out.push_back(i);
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------- questions

int CMapQuestions::AskNumber(int minimum, int maximum, const char* unit, const char* prompt, const CPoint* at) {
    // Raises the maximum to the minimum when it is lower, so the entry never gets a reversed
    // range: 1 and 0 become 1..1.
    return ::AskNumber(static_cast<uint32_t>(minimum), static_cast<uint32_t>(std::max(minimum, maximum)), 0, unit,
                       prompt, at, 1);
}
int CMapQuestions::RunMenu(MenuDesc* menu) { return RunPopupMenu(menu, 0, nullptr); }
int CMapQuestions::AskMenuText(MenuDesc* menu, MessageId id) {
    return TalkAskMenuText(menu, g_MessageText.GetText(id), nullptr);
}

int CMapQuestions::ChoosePlace(const int32_t* places, int count) {
    return nChoosePlace(2, static_cast<uint32_t>(count), places, nullptr, 0, nullptr, 2);
}
int CMapQuestions::ShowPlaceMap() { return ::ShowPlaceMap(); }
int CMapQuestions::ChooseItem(const uint32_t* items, int count) {
    CListSelection selection;
    return nChooseItem(&selection, items, count, nullptr, 0, 18, nullptr, 1360, 1);
}

CMapQuestions& MapQuestions() { return *g_questions; }
void SetMapQuestions(CMapQuestions* questions) { g_questions = questions ? questions : &g_screenQuestions; }

// ------------------------------------------------------------ the fights

int GetMapFightKind(int opponent, int attackFlag, int place, int onWater) {
    // A valid place decides first, whoever the opponent is. Name suffix kinds other than 0..2, 4
    // and 5 fall through to the choice by opponent below.
    if (bIsValidPlaceId(place)) {
        const int k = GetPlaceById(place).GetNameSuffixKind();
        if (k >= 0 && k <= 2) return 18;
        if (k == 4) return 19;
        if (k == 5) return 20;
    }
    const int escort = IsProtagonistOnWork10();
    const int killer = IsKillerJob();
    const int caravan = IsCaravanJob();
    // Bandits are settled before the job tests, so an escort or a job under way does not change
    // their fight.
    if (opponent == kBandits[0] || opponent == kBandits[1]) return onWater ? 13 : 12;
    switch (opponent) {
    case kKiller: return killer ? 28 : caravan ? 31 : 0;
    case kPeddlerGuard: return onWater ? 11 : 10;
    case kLandRobber: return escort ? 26 : 0;
    // The order matters when several jobs could apply: escort before killer job before caravan,
    // the same order in which CheckRoadRobbery picks the encounter.
    case kWaterman: return escort ? 27 : killer ? 29 : caravan ? 32 : 1;
    default: break;
    }
    // Reached only by opponents not named above; here only the attack flag and the water decide.
    if (attackFlag) return onWater ? 9 : 8;
    return onWater ? 3 : 2;
}

int FightOnMap(int opponent, int band, int attackFlag, int place) {
    CFightParty party;
    // What is under way before the fight: only an escort or a job that this
    // fight brings to its end stops the walk. One over already (done and on
    // the way back to report) leaves it going after a later robbery.
    const int escort = IsProtagonistOnWork10();
    const int killer = IsKillerJob();
    const int caravan = IsCaravanJob();
    const int kind = GetMapFightKind(opponent, attackFlag, place, OnWater());
    // Closes the talk window before the fight, which is why the ambush functions can call this
    // straight after their last line without closing it themselves.
    InteractionTalk().Close();
    party.nParameter = static_cast<uint32_t>(band);
    bRunFight(kind, opponent, &party);
    // With a request pending the outcome is not applied and the walk is not stopped. The 1
    // returned here does not mean a won fight, so a caller that grants something for it must test
    // NoRequest, as BlockadeAtPlace does.
    if (!NoRequest()) return 1;
    HandleFightOutcome(party);
    // Compares the flags taken before the fight with the state after HandleFightOutcome, so only
    // work that ended in between counts. Job status 3 alone would also match a job finished
    // earlier.
    const bool over = (escort && Hero().IsWorkDone(10)) || ((killer || caravan) && HeroPerson().GetJobStatus() == 3);
    if (over) {
        g_Navigator.targetMode = 4;
        g_Navigator.ClearMarkedCell();
        // The fight may run while another scene is current, or before the map has a walker, so
        // both pointers are tested.
        if (CWorldMapScene* scene = MapScene(); scene && scene->walker) scene->walker->Stop();
    }
    const int r = party.GetResultCode();
    return r == 0 || r == 3 ? 1 : 0;
}

int RunMapFieldBattle(int kind, int* losses) {
    CArmy& raider = GetArmyByIndex(99);
    CArmy& mine = GetArmyByIndex(0);
    if (kind == 0) {
        // When no raider army can be set up there is no battle, and the protagonist counts as the
        // winner. The other kind below does the same.
        if (!SetUpSeaRaiderArmy()) return 1;
        CFieldBattle battle;
        battle.Setup(5, 99, 0);
        battle.nRun();
        // A battle broken off by a request returns 0 just like a defeat. Both callers test
        // NoRequest before they apply the consequences of losing.
        if (!NoRequest()) return 0;
        raider.Deactivate();
        return (battle.GetResultWord() & CFieldBattle::kResultProtagonistWon) ? 1 : 0;
    }
    if (!SetUpSeaEncounterArmies()) return 1;
    // Taken before the battle because the losses are the difference in soldiers, one for each full
    // hundred: 3000 before and 2450 after gives 550 / 100 = 5. A gain counts as 0.
    const int before = mine.GetSoldiers();
    CFieldBattle battle;
    battle.Setup(4, 99, 0);
    battle.nRun();
    if (!NoRequest()) return 0;
    const int won = (battle.GetResultWord() & CFieldBattle::kResultProtagonistWon) ? 1 : 0;
    if (losses) *losses = std::max(0, before - mine.GetSoldiers()) / 100;
    raider.Deactivate();
    // In this kind army 0 is set up only for the encounter, so it is deactivated along with the
    // raider. In kind 0 it is the army already on the map and has to stay.
    mine.Deactivate();
    return won;
}

// ------------------------------------------------------------- the road

int RobberyPercent(int effectiveTerrain, int storedTerrain, int bonus) {
    switch (effectiveTerrain) {
    case 0: return bonus + 2;
    case 1: return bonus + 10;
    case 3: return bonus + 5;
    // Effective terrain 5 counts only if the stored terrain of the cell is 5 too; otherwise there
    // is no robbery at all, whatever the bonus.
    case 5: return storedTerrain == 5 ? bonus + 1 : 0;
    default: return 0;
    }
}

int RobberyBonus() {
    // On an escort, killer or caravan job the carried weight does not matter: the bonus is 0 and
    // an encounter stays possible even with empty hands.
    if (IsProtagonistOnWork10() || IsKillerJob() || IsCaravanJob()) return 0;
    const int weight = Hero().nGetCarriedWeight();
    // -1 is a signal for no robbery, not a reduction; RobberyChance stops on it. Without a job a
    // weight of 3499 gives -1, 3500 gives 0, or 1 for a merchant house, and 5000 gives 1 for
    // anyone.
    if (weight < 3500) return -1;
    return GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE || weight >= 5000 ? 1 : 0;
}

int RobberyChance() {
    const int bonus = RobberyBonus();
    if (bonus < 0) return 0;
    const MapPoint here = Here();
    const int terrain = g_LandMap.GetEffectiveTerrainAtPoint(here, 1, FACTION_NONE);
    const int percent = RobberyPercent(terrain, g_LandMap.GetTerrainAtPoint(here), bonus);
    // Terrain 1 with bonus 1, for example, is robbed with 11 percent. The roll comes before the
    // waterway test, so on terrain 5 a successful roll can still come to nothing.
    if (percent <= 0 || !Chance(static_cast<uint32_t>(percent))) return 0;
    if (terrain != 5) return 1;
    const int zone = g_LandMap.GetWaterwayAtPoint(here);
    // On terrain 5 the cell must also belong to a waterway zone whose countdown has run out.
    return bIsValidWaterwayIndex(zone) && GetWaterwayTable().GetZone(zone).GetCountdown() == 0 ? 1 : 0;
}

int ScareOffRobbers(int robber, int spoke) {
    CInteractionTalk& talk = InteractionTalk();
    bool said = spoke != 0;
    if (spoke) talk.Say(robber, 4118, Me());
    const CPerson& me = HeroPerson();
    const int notoriety = me.GetNotoriety();
    // Starts at 60 notoriety with 40 percent and rises point for point, so 90 gives 70 percent. A
    // failed roll still leaves the titles below.
    if (notoriety >= 60 && Chance(static_cast<uint32_t>(notoriety - 20))) {
        if (!said) talk.Say(robber, 4118, Me());
        talk.Say(robber, 4119, Me());
        talk.Narrate(4120);
        return 1;
    }
    static const int groupA[6] = {0, 4, 8, 12, 20, 16};
    static const int groupB[6] = {1, 5, 9, 13, 17, 21};
    std::vector<int> held;
    for (int t : groupA)
        if (me.HoldsTitle(t)) held.push_back(t);
    int chance = 80;
    // The second group is looked at only when no title of the first is held. A holder of both has
    // the flat 80 percent, not the one from fame, where fame 100 gives 75.
    if (held.empty()) {
        for (int t : groupB)
            if (me.HoldsTitle(t)) held.push_back(t);
        chance = me.GetFame() / 2 + 25;
    }
    if (held.empty()) return 0;
    // One of several held titles is drawn to choose the face shown; the chance was fixed by the
    // group and does not depend on the draw.
    const int title = held[held.size() == 1 ? 0 : Rand(static_cast<uint16_t>(held.size()))];
    if (!Chance(static_cast<uint32_t>(chance))) return 0;
    if (!said) talk.Say(robber, 4118, Me());
    SetFace(title);
    talk.Say(robber, 4121, Me());
    talk.Narrate(4120);
    return 1;
}

void AmbushOnEscort() {
    const int robber = OnWater() ? kWaterman : kLandRobber;
    CInteractionTalk& talk = InteractionTalk();
    if (ScareOffRobbers(robber, 1)) {
        talk.Close();
        return;
    }
    talk.Say(kCompanionVoice, 4125, Me());
    ISay(4126, kCompanionVoice);
    talk.Say(robber, 4128, Me());
    FightOnMap(robber, -1, 0, kNoPlace);
}

void KillersAmbush() {
    const int protected_ = HeroPerson().GetJobSecondTarget();
    const int faction = GetPersonOrTownspersonById(protected_).GetFactionId();
    int sender = FACTION_NONE;
    int lowest = 9;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        CFaction& force = GetFactionById(f);
        if (f == faction || !force.IsActive()) continue;
        const int friendship = force.GetFriendship(faction);
        if (friendship >= 9) continue;
        // Finds the active force with the lowest friendship towards the faction of the protected
        // person; 9 or more rules a force out. On a tie the later force replaces the earlier one
        // half the time, so of three equal forces the last has 50 percent and the first two 25
        // each.
        if (friendship < lowest || (friendship == lowest && sender != FACTION_NONE && Chance(50))) {
            lowest = friendship;
            sender = f;
        } else if (friendship == lowest && sender == FACTION_NONE) {
            sender = f;
        }
    }
    const int killer = OnWater() ? kWaterman : kKiller;
    CInteractionTalk& talk = InteractionTalk();
    talk.Say(killer, 4188, protected_);
    // Only a found sender is named in the reply; without one the other line is used, which needs
    // no affiliation argument.
    if (bIsValidFactionId(sender)) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(sender), 0);
        talk.Say(protected_, 4189, Me());
    } else {
        talk.Say(protected_, 4190, Me());
    }
    talk.Say(killer, 4191, protected_);
    FightOnMap(killer, -1, 0, kNoPlace);
}

void CaravanRaid() {
    const int route = HeroPerson().GetJobTarget();
    const int raider = OnWater() ? kWaterman : kKiller;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(GetTradeRouteTable().GetRoute(route).GetTraderFaction()), 0);
    InteractionTalk().Say(raider, 4199, Me());
    InteractionTalk().Say(kCompanionVoice, 4200, Me());
    FightOnMap(raider, -1, 0, kNoPlace);
}

void RobberDemand() {
    const int robber = OnWater() ? kWaterman : kLandRobber;
    static const char* const labels[3] = {Big5C("老實地交出"), Big5C("以金錢來說服"), Big5C("獨力戰鬥")};
    CInteractionTalk& talk = InteractionTalk();
    if (ScareOffRobbers(robber, 0)) {
        talk.Close();
        return;
    }
    // Asks again until a choice is carried through: refusing the yes/no question or cancelling the
    // amount returns to the menu.
    while (NoRequest()) {
        // Amounts are entered in units of 10 gold, so with less than 10 gold not even one unit
        // could be paid and the bribe is disabled.
        const uint32_t enabled[3] = {1u, GetProtagonistGold() > 9 ? 1u : 0u, 1u};
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 3, 0x58, nullptr, nullptr, enabled, nullptr, nullptr, nullptr, nullptr, 13);
        const int chosen = talk.AskMenu(&menu, robber, 4118, Me());
        if (chosen == 0) {
            if (!talk.AskYesNoText(4122)) continue;
            talk.Say(robber, 4123, Me());
            Hero().HalveGoods();
            SetProtagonistGold(GetProtagonistGold() / 2);
            CPerson& me = HeroPerson();
            // For a job of type 116 the job result is halved along with the goods and the gold,
            // and kept to 60000 at most.
            if (me.GetJobType() == 116) me.SetJobResult(std::min(me.GetJobResult() / 2, 60000));
            break;
        }
        if (chosen == 1) {
            const int n =
                MapQuestions().AskNumber(1, GetProtagonistGold() / 10, Big5C("貫"), Big5C("要支付多少錢呢？"), nullptr);
            if (n < 0) continue;
            g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
            ISay(4176, robber);
            const int spare = Rand(5);
            // The chance is a tenth of the units offered less 0..4 points: 300 units, or 3000
            // gold, give 26 to 30 percent, and fewer than 10 units never succeed. Gold is taken
            // only on success; a refused offer costs nothing but leads to the fight.
            if (static_cast<int>(Rand(100)) < n / 10 - spare) {
                talk.Say(robber, 4177, Me());
                PayGold(10 * n);
            } else {
                talk.Say(robber, 4178, Me());
                FightOnMap(robber, -1, 0, kNoPlace);
            }
            break;
        }
        // Any answer other than 0 or 1 ends up here and means a fight.
        talk.Say(robber, 4124, Me());
        FightOnMap(robber, -1, 0, kNoPlace);
        break;
    }
    talk.Close();
}

void CheckRoadRobbery() {
    // The random roll stands last, so it is made only when nothing else rules a robbery out.
    if (Hero().GetEncounterCounter(9) != 0 || Hero().HasOwnFaction() || !RobberyChance()) return;
    if (IsProtagonistOnWork10()) AmbushOnEscort();
    else if (IsKillerJob()) KillersAmbush();
    else if (!IsCaravanJob()) RobberDemand();
    else CaravanRaid();
    // Runs after every encounter, also when the robbers were scared off or the fight was lost.
    Hero().SetEncounterRest();
}

// --------------------------------------------------------------- the sea

int ScareOffToll() {
    const CPerson& me = HeroPerson();
    CInteractionTalk& talk = InteractionTalk();
    const int chances[2] = {80, me.GetFame() / 2 + 25};
    for (int k = 0; k < 2; ++k) {
        const int title = 24 + k;
        // Unlike the titles in ScareOffRobbers, a failed roll for title 24 still allows one for
        // title 25, and after that the tests below.
        if (!me.HoldsTitle(title) || !Chance(static_cast<uint32_t>(chances[k]))) continue;
        SetFace(title);
        talk.Say(kWaterman, 4171, Me());
        talk.Narrate(4172);
        return 1;
    }
    bool pass = false;
    for (int t = 48; t <= 53; ++t) pass = pass || me.HoldsTitle(t);
    const int notoriety = me.GetNotoriety();
    // Any title from 48 to 53 lets him pass without a roll; otherwise notoriety works as it does
    // with the robbers.
    if (pass || (notoriety >= 60 && Chance(static_cast<uint32_t>(notoriety - 20)))) {
        talk.Say(kWaterman, 4173, Me());
        talk.Narrate(4172);
        return 1;
    }
    return 0;
}

int IsSeaTollDue() {
    CArmy& army = GetArmyByIndex(0);
    if (army.GetOrderKind() == ORDER_GO_HOME || Hero().GetEncounterCounter(9) != 0 ||
        !(army.Record().state.flags & ARMY_STATIONED))
        return 0;
    const MapPoint at = army.GetPosition();
    const int zone = g_LandMap.GetWaterwayAtPoint(at);
    // Only cells of terrain 5 inside a waterway zone take toll. The zone must also have a port
    // owner from another faction, with relation status 0, a friendship level of at most 3 and no
    // countdown running.
    if (!bIsValidWaterwayIndex(zone) || g_LandMap.GetTerrainAtPoint(at) != 5) return 0;
    CWaterwayZone& z = GetWaterwayTable().GetZone(zone);
    const int owner = z.GetPortOwner();
    const int mine = GetProtagonistFactionId();
    if (!bIsValidFactionId(owner) || !bIsValidFactionId(mine) || owner == mine) return 0;
    CFaction& me = GetFactionById(mine);
    if (me.GetRelationStatus(owner) != 0 || me.GetFriendshipLevel(owner) > 3 || z.GetCountdown() != 0) return 0;
    // Risk 90 gives 90 / 30 + 1 = 4 percent; even risk 0 leaves 1 percent.
    if (!Chance(static_cast<uint32_t>(z.GetRisk() / 30 + 1))) return 0;
    // An army led by the protagonist himself is always stopped once the roll succeeds; under
    // another commander 40 percent of these cases are dropped.
    return army.GetCommander() == GetProtagonistId() || !Chance(40) ? 1 : 0;
}

void CheckArmySeaToll() {
    if (IsSeaTollDue()) MeetTollFleet();
}

void MeetTollFleet() {
    CArmy& army = GetArmyByIndex(0);
    const int leader = army.GetCommander();
    Hero().SetEncounterRest();
    CInteractionTalk& talk = InteractionTalk();
    talk.Say(kWaterman, 4160, Me());
    ISay(4150, kWaterman);
    // Read once before anything is paid or fought; the toll, the menu and the booty are all
    // reckoned from this amount.
    const int w = army.GetWarFunds();
    // Another commander pays a tenth of the war funds without asking the protagonist: 5000 loses
    // 500. Neither ScareOffToll nor a battle is tried.
    if (leader != GetProtagonistId()) {
        talk.Say(leader, 4151, kWaterman);
        talk.Say(kWaterman, 4152, Me());
        talk.Close();
        army.nSubWarFunds(w / 10);
        return;
    }
    if (ScareOffToll()) {
        talk.Close();
        return;
    }
    // Below 2000 war funds no menu appears and the preset 1 leads straight into the battle.
    int chosen = 1;
    if (w >= 2000) {
        static const char* const labels[2] = {Big5C("交出半數金錢"), Big5C("反擊")};
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 2, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        chosen = MapQuestions().RunMenu(&menu);
    }
    if (chosen == 0) {
        ISay(4151, kWaterman);
        talk.Say(kWaterman, 4152, Me());
        talk.Close();
        army.nSubWarFunds(w / 2);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(w / 2), 0);
        talk.Narrate(4153);
        talk.Close();
        return;
    }
    ISay(4154, kWaterman);
    talk.Say(kWaterman, 4155, Me());
    talk.Close();
    g_GameSound.StopSE(7, 0);
    const int won = RunMapFieldBattle(0, nullptr);
    if (!NoRequest()) return;
    if (!won) {
        talk.Say(kWaterman, 4157, Me());
        ISay(4158, kWaterman);
        talk.Close();
        // Losing the battle costs the whole army, not just its funds, so nothing may use it as an
        // active army afterwards.
        army.Disband();
        return;
    }
    talk.Say(kWaterman, 4156, Me());
    const int booty = std::max(1, std::min(w / 100, 9999999 - w));
    g_MessageText.SetNumberArg(static_cast<uint32_t>(10 * booty), 0);
    talk.Narrate(4159);
    army.nAddWarFunds(booty);
    // After a win, an attack with attrition above 5 may be given up. Another commander announces
    // it and turns back by himself; only when the protagonist commands is he asked, and a no keeps
    // the attack going.
    if (army.GetOrderKind() == ORDER_ATTACK_PLACE && army.GetAttrition() > 5) {
        const int l = army.GetCommander();
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(army.GetCurrentPlaceId()), 0);
        bool go = true;
        if (l != GetProtagonistId()) talk.Say(l, 11121, Me());
        else go = talk.AskYesNo(Me(), 11121, Me()) != 0;
        if (go) {
            talk.Say(l, 11119, Me());
            army.ReturnHome();
        }
    }
    talk.Close();
}

int HomeSeaFortLargeShips(int person) {
    // 0 stands for an invalid person, a home that is no sea fort and a fort without large ships
    // alike.
    if (!bIsPersonId(person)) return 0;
    const int home = GetPersonOrTownspersonById(person).GetHomePlaceId();
    return bIsSeaFortId(home) ? GetPlaceById(home).GetLargeShips() : 0;
}

void MeetPiratesAtSea() {
    const int merchant = GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE;
    const int c = Hero().GetSeaCompanion();
    const bool hasCompanion = bIsPersonId(c);
    // Without a companion at sea the protagonist speaks the companion's lines.
    const int voice = hasCompanion ? c : Me();
    CInteractionTalk& talk = InteractionTalk();
    talk.Say(kMapEncountersPirateSpeaker, 4160, Me());
    ISay(4161, kMapEncountersPirateSpeaker);
    if (!merchant) {
        talk.Say(kMapEncountersPirateSpeaker, 4164, Me());
        talk.Close();
        int losses = 0;
        const int won = RunMapFieldBattle(1, &losses);
        if (!NoRequest()) return;
        // The ships are taken off before the fort is counted below. A fort with 6 that loses 4 has
        // 2 left, so even a won battle gets the line for defeat.
        if (losses > 0) LoseHomeShips(Me(), losses);
        if (!won || HomeSeaFortLargeShips(Me()) < 3) {
            ISay(4170, kMapEncountersPirateSpeaker);
        } else {
            ISay(4165, kMapEncountersPirateSpeaker);
            if (losses > 0) {
                talk.Narrate(4169);
                // Ten percent of the goods for each full hundred soldiers lost: 3 gives 30
                // percent.
                Hero().ReduceGoodsPercent(10 * losses);
            }
        }
        talk.Close();
        return;
    }
    if (GetProtagonistGold() >= 2000 && talk.AskYesNo(Me(), 4162, kMapEncountersPirateSpeaker)) {
        PayGold(20000);
        RedrawStatusPanel();
        talk.Say(kMapEncountersPirateSpeaker, 4163, Me());
        talk.Close();
        return;
    }
    talk.Say(kMapEncountersPirateSpeaker, 4164, Me());
    talk.Close();
    // A merchant who does not pay sees no battle: the screen dissolves, two sounds stand for the
    // fight, and a roll decides. The UI timer is off during the dissolve and has to be switched on
    // again.
    SetUiTimer(0);
    TransDissolveToColour(0, 0);
    g_GameSound.PlaySE(40, 0, 7, 0);
    g_GameSound.WaitSE(7, 0);
    g_GameSound.PlaySE(52, 0, 7, 0);
    g_GameSound.WaitSE(7, 0);
    TransDissolveFromColour(0, 0);
    SetUiTimer(1);
    talk.Say(voice, 4165, Me());
    int chance = 0;
    if (hasCompanion) {
        const CPerson& cp = GetPersonOrTownspersonById(c);
        // Ability 80 and skill level 3 give (80 + 60) / 2 = 70 percent. Without a companion the
        // chance stays 0.
        chance = (cp.nGetAbility(0) + 20 * cp.GetSkillLevel(3)) / 2;
    }
    if (!Chance(static_cast<uint32_t>(chance))) {
        ISay(4168, voice);
        talk.Close();
        talk.Narrate(4169);
        talk.Close();
        Hero().ReduceGoodsPercent(10);
        // The ship comes from the companion's home fort, not the protagonist's, and only if there
        // is a companion.
        if (hasCompanion) LoseHomeShips(c, 1);
        return;
    }
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(GetPersonOrTownspersonById(voice).GetFactionId()), 0);
    ISay(4166, voice);
    talk.Close();
    talk.Narrate(4167);
    talk.Close();
}

void WeatherStormAtSea() {
    const int merchant = GetProtagonistFactionKind() == FACTION_KIND_MERCHANT_HOUSE;
    const int c = Hero().GetSeaCompanion();
    const bool hasCompanion = bIsPersonId(c);
    const int other = hasCompanion ? c : Me();
    CRouteTravelScene* voyage = VoyageScene();
    // Outside a voyage scene, or without storm pictures, the storm runs on talk and sound alone.
    CPictureSet* storm = voyage ? voyage->stormPictures : nullptr;
    g_GameSound.PauseBGM();
    if (storm) storm->SetShown(1);
    g_GameSound.StopAllSE(0);
    g_GameSound.PlaySE(16, 0, 5, 1);
    CInteractionTalk& talk = InteractionTalk();
    ISay(4139, Me());
    const CPerson& me = HeroPerson();
    const int companionNavy = hasCompanion ? GetPersonOrTownspersonById(c).GetSkillLevel(3) : 0;
    // A merchant adds both skill levels: 2 and 3 give 50 percent. For anyone else only his own
    // counts, at double weight, so 3 gives 60 whatever the companion can do.
    const int chance = merchant ? 10 * (companionNavy + me.GetSkillLevel(3)) : 20 * me.GetSkillLevel(3);
    // For a merchant the companion speaks the lines the protagonist speaks
    // for anyone else, and the other way round.
    const int first = merchant ? other : Me();
    const int second = merchant ? Me() : other;
    if (Chance(static_cast<uint32_t>(chance))) {
        talk.Say(first, 4140, second);
        talk.Close();
        if (storm) storm->SetShown(0);
        g_GameSound.StopAllSE(0);
        talk.Narrate(4141);
        talk.Close();
    } else {
        talk.Say(second, 4142, first);
        talk.Say(first, 4143, second);
        talk.Say(first, 4144, second);
        talk.Narrate(4145);
        talk.Say(second, 4146, first);
        talk.Narrate(4147);
        talk.Close();
        SetUiTimer(0);
        if (storm) storm->SetShown(0);
        TransDissolveToColour(0, 0);
        bWaitTenthsUnlessInput(50);
        g_GameSound.StopAllSE(0);
        TransDissolveFromColour(0, 0);
        SetUiTimer(1);
        talk.Say(first, 4148, second);
        talk.Close();
        Hero().ReduceGoodsPercent(10);
        // Needs more than one large ship, so the storm never takes the last one of the home fort.
        if (!merchant && HomeSeaFortLargeShips(Me()) > 1) LoseHomeShips(Me(), 1);
        talk.Narrate(4149);
        talk.Close();
    }
    // Both branches run through to here; an early return above would leave the music paused.
    g_GameSound.ResumeBGM();
}

// ---------------------------------------------------------- the places

int BlockadeSoldier(int place) {
    if (!bIsValidPlaceId(place)) return kLordsSoldier;
    const std::vector<int> armies = Besiegers(GetPlaceMapPoint(place), true);
    if (armies.empty()) return kLordsSoldier;
    // With several besiegers the one with the lowest army index decides who stands guard.
    switch (GetFactionKind(GetArmyByIndex(armies.front()).Record().state.owner)) {
    case FACTION_KIND_MOUNTAIN_BAND: return kKiller;
    case FACTION_KIND_WATER_BAND: return kWaterman;
    default: return kLordsSoldier;
    }
}

int BlockadeBribeNeeded(int place) {
    if (!bIsValidPlaceId(place)) return 1;
    int sum = 0, count = 0;
    for (int i : Besiegers(GetPlaceMapPoint(place), false)) {
        const CArmy& a = GetArmyByIndex(i);
        for (int s = 0; s < 5; ++s) {
            const int officer = a.GetOfficer(s);
            // Officer numbers from 1000 on are skipped and do not lower the average.
            if (officer >= 1000) continue;
            sum += GetPersonOrTownspersonById(officer).nGetAbility(0);
            ++count;
        }
    }
    // The average ability of all counted officers, rounded down: 70, 50 and 61 give 181 / 3 = 60
    // units, or 600 gold. At least 1 is always asked, also when nobody was counted.
    return count ? std::max(1, sum / count) : 1;
}

int BlockadeAtPlace(int place) {
    const int s = BlockadeSoldier(place);
    static const char* const labels[3] = {Big5C("不進入"), Big5C("突破包圍軍"), Big5C("賄賂對方以求通過")};
    CInteractionTalk& talk = InteractionTalk();
    while (NoRequest()) {
        const uint32_t enabled[3] = {1u, 1u, GetProtagonistGold() > 9 ? 1u : 0u};
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 3, 0x58, nullptr, nullptr, enabled, nullptr, nullptr, nullptr, nullptr, 13);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        const int chosen = MapQuestions().AskMenuText(&menu, 4108);
        if (chosen == 0) return 0;
        if (chosen == 2) {
            talk.Say(s, 4104, Me());
            ISay(4109, s);
            talk.Close();
            const int most = GetProtagonistGold() / 10;
            char prompt[64];
            SPrintf(prompt, sizeof prompt, Big5C("要交出多少？\n(%d～%d)"), 1, most);
            const int n = MapQuestions().AskNumber(1, most, Big5C("貫"), prompt, nullptr);
            // A cancelled entry goes back to the menu with nothing paid.
            if (n < 0) continue;
            const int through = n >= BlockadeBribeNeeded(place) ? 1 : 0;
            talk.Say(s, through ? 15456 : 15455, Me());
            talk.Close();
            // Paid whether or not the offer was enough, unlike the bribe to robbers, which costs
            // only when accepted.
            PayGold(10 * n);
            RedrawStatusPanel();
            return through;
        }
        ISay(4103, s);
        talk.Say(s, 4104, Me());
        // A fight cut short by a pending request lets him into nothing.
        if (FightOnMap(s, -1, 0, place)) return NoRequest() ? 1 : 0;
        if (!NoRequest()) return 0;
        ISay(4105, s);
        talk.Say(s, 4106, Me());
        talk.Close();
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        talk.Narrate(4107);
        talk.Close();
        return 0;
    }
    return 0;
}

int EnterPlaceFromMap(CWorldMapScene& scene, int place) {
    if (!bIsValidPlaceId(place) || !GetPlaceById(place).bIsOccupied()) return 0;
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    const CPlace& p = GetPlaceById(place);
    // The blockade applies only to places that are not towns, and only the protagonist's home
    // place lets him try to get through; at others he is told so and stays on the map. Everywhere
    // else a plain yes/no question decides.
    if (!bIsTownId(place) && p.GetBattleFlag()) {
        if (place == HeroPerson().GetHomePlaceId()) {
            if (!BlockadeAtPlace(place)) return 0;
        } else {
            TalkText(g_MessageText.GetText(4102), nullptr);
            return 0;
        }
    } else if (!TalkAskYesNoText(g_MessageText.GetText(4009), nullptr)) {
        return 0;
    }
    while (GetWorld().CWorldHeader::Record().moveTick != 0 && NoRequest()) scene.Tick(0);
    g_Navigator.GoToPlace(place);
    g_ModalClose = 1;
    return 1;
}
