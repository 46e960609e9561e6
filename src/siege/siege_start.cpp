/*
 * Opens sieges, lets later armies join them and turns armies into units on the siege record.
 * StartSiege is the main way in: OpenSiege fills a free record and has FormDefendingArmy raise a
 * garrison, or JoinSiegeAsRelief gives the newcomer a side in a running siege, and DeploySiegeSide
 * then fills the units. Side 0 defends, side 1 opened the siege, and later sides joined it; army 0
 * is the player's. StartPlayerSiege replaces a garrison with the player's army, and DeploySides
 * forms the sides anew. g_worldMapJump is set while the siege is told and read by
 * TakePlayerToWorldMap.
 */
#include "siege/siege.h"

#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "events/trigger.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/army_deploy_window.h"
#include "siege/panel_drawing.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/job_progress.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "worldmap/army_raising.h"
#include "worldmap/army_roster.h"
#include "worldmap/army_window.h"
#include "worldmap/status_panel.h"

#include <algorithm>

namespace {

// Asks that the player be taken to the world map once the start is done.
int g_worldMapJump = 0;

// This id speaks the news and answers the protagonist. It lies above the 0 to 999 that
// EndJobsAimedAtPlace walks.
constexpr int kHerald = 1073;
// Track 25 plays while a defence of the protagonist's home is being formed, track 19 once the
// player's army goes in.
constexpr int kSiegeTrack = 19, kHomeSiegeTrack = 25;

// The base durability of each work per point of defence, by scale class.
constexpr int kWorkBase[4][WAR_WORK_COUNT] = {
    {100, 100, 0, 0, 0, 100},
    {100, 100, 0, 0, 100, 100},
    {100, 100, 0, 100, 100, 100},
    {100, 100, 100, 100, 100, 100},
};

// The test on the id keeps GetPlaceById from being asked for a place that does not exist.
int OwnerOfPlace(int place) { return bIsValidPlaceId(place) ? GetPlaceById(place).GetOwnerFactionId() : FACTION_NONE; }

// The attacked faction breaks with the attacker; lords' forces grow hostile.
void SpoilRelations(int attacker, int defender) {
    // Relations are kept here for faction ids 0 to 119; with an id outside that range on either
    // side nothing changes.
    if (attacker >= 120 || defender >= 120 || attacker < 0 || defender < 0) return;
    GetFactionById(defender).SetFriendshipLevel(attacker, 0);
    // Between two lords' forces the grudge is uneven: the attacked one holds it for 12 months, the
    // attacker for 6.
    if (bIsForceFactionId(attacker) && bIsForceFactionId(defender)) {
        GetFactionById(defender).AddHostilityMonths(attacker, 12);
        GetFactionById(attacker).AddHostilityMonths(defender, 6);
    }
}

void SetInSiegeMark(CArmy& army) { army.Record().state.word |= ARMY_NOTICE_GIVEN; }

// Being the home is not enough: the protagonist must also be there now. FormDefendingArmy tells
// the defence in the hall only then. The id is tested first, so GetPerson is not called without a
// protagonist.
int IsProtagonistAtHome(int place) {
    const int protagonist = GetProtagonistId();
    return bIsPersonId(protagonist) && GetPerson(protagonist).GetHomePlaceId() == place &&
                   g_Shell.GetCurrentPlace() == place
               ? 1
               : 0;
}

// When asked for, the player leaves the scene for the world map, which
// opens without a destination.
void TakePlayerToWorldMap() {
    // The request is used up when carried out. If the world map is already the destination, the
    // jump is not asked for twice.
    if (!g_worldMapJump || g_Shell.nGetDestinationCode() == DEST_WORLD_MAP) return;
    g_worldMapJump = 0;
    g_Shell.RequestSceneJump(DEST_WORLD_MAP);
    g_Navigator.GoToWorldMap();
    g_Navigator.targetMode = 4;
    g_Navigator.targetPlace = 65535;
}

}  // namespace

// Gives a number from separate ranges: mountain forts from 12, sea forts from 15, five named
// castles 18 to 22, and the rest scale class plus four times the foothold. Scale class 2 with
// foothold 1 gives 6. The side window adds this number to a picture id, so a new range needs
// pictures too.
int GetSiegeLayoutCategory(int place) {
    // Towns and invalid ids share 0 with a castle of scale class 0 and foothold 0.
    if (!bIsValidPlaceId(place) || bIsTownId(place)) return 0;
    const CPlace& p = GetPlaceById(place);
    const int c = p.GetScaleClass();
    if (bIsMountainFortId(place)) return 12 + c;
    if (bIsSeaFortId(place)) return 15 + c;
    const int entry = p.GetNameId();
    // The forts have returned by now, so the name ids are compared for castles alone. A name
    // counts only together with its scale class: 121 in class 3 falls through to the general
    // formula.
    if (c == 3) {
        switch (entry) {
        case 45: return 18;
        case 50: return 19;
        case 111: return 20;
        case 129: return 22;
        default: break;
        }
    }
    if (c == 2 && entry == 121) return 21;
    return c + 4 * std::clamp(p.GetFoothold(), 0, 2);
}

// A work whose base is 0 in the table is marked absent; the others get base times defence, capped
// at WAR_WORK_MAX. In scale class 0 three works are absent, and with defence 30 the present ones
// come to 3000 before the cap.
void SetSiegeWorks(WarHeaderRecord& h, int scaleClass, int defence) {
    const int c = std::clamp(scaleClass, 0, 3);
    // The defence is stored in one byte, hence the upper bound of 255.
    const int d = std::clamp(defence, 0, 255);
    h.startDefence = static_cast<uint8_t>(d);
    for (int w = 0; w < WAR_WORK_COUNT; ++w) {
        const int base = kWorkBase[c][w];
        // With defence 0 the main keep still starts at 100, while the other works start at 0.
        const int durability = w == AREA_MAIN_KEEP && d == 0 ? 100 : std::min(base * d, WAR_WORK_MAX);
        h.SetWork(w, base != 0, durability);
    }
}

// Takes the army first. Both arguments are plain ints, so the compiler will not notice a mix-up
// with StartSiege.
void StartSiegeSwapped(int army, int place) { StartSiege(place, army); }

// Runs one of three courses: a convoy reaching a running siege hands over its load and leaves,
// another army joins that siege, or a new siege is opened. The last two go on to deploy the sides
// that are not yet in.
void StartSiege(int place, int armyIndex) {
    if (!bIsValidArmyIndex(armyIndex) || !bIsValidPlaceId(place)) return;
    // Drops a request left over from an earlier start.
    g_worldMapJump = 0;
    CWarTable& table = GetWarTable();
    CWarRecord* record = table.GetRecordByPlace(place);
    // Must be read before a free record is taken, since afterwards the pointer no longer tells the
    // two cases apart.
    const bool isNew = record == nullptr;
    if (!record) record = table.FindFreeRecord();
    // With no record free the army is left as it was.
    if (!record) return;
    CArmy& army = GetArmyByIndex(armyIndex);
    const int transported = army.Record().troops.transported;
    // Only a running siege takes in a convoy; an army with a load that finds no siege here goes on
    // to open one.
    if (!isNew && transported != 0) {
        // A convoy feeds the attackers and goes home.
        record->Header().AddPool(1, static_cast<uint32_t>(transported));
        if (record->bHasPlayerArmy()) {
            // The besiegers' side gets the full exchange between the two leaders, the player on
            // another side a single notice.
            if (record->GetPlayerSide() != 1) {
                g_MessageWindow.ShowNoticeToPlayer(11077);
            } else {
                // Unit 5 is the first unit of side 1, the besiegers' commander.
                const int leader = army.GetCommander(), commander = record->Unit(5).person;
                g_MessageText.SetPersonArg(static_cast<uint32_t>(leader), 2);
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(army.GetOwnerFactionId(0)), 0);
                g_MessageWindow.ShowNoticeToPlayer(11071);
                g_MessageWindow.ShowMessage(leader, 11074, commander, 1);
                g_MessageWindow.ShowMessage(commander, 11075, leader, 1);
                g_MessageWindow.ShowMessage(leader, 11076, commander, 1);
                if (IsProtagonistId(commander) && bIsPersonId(leader)) GetPerson(leader).MeetProtagonist();
            }
            g_MessageWindow.End();
        }
        // The load is in the pool now, so it must be gone from the army before it travels home.
        army.Record().troops.transported = 0;
        army.ReturnHome();
        return;
    }
    if (!isNew) {
        JoinSiegeAsRelief(*record, armyIndex, place);
    } else {
        OpenSiege(*record, armyIndex, place);
        if (record->GetState() == WAR_STATE_NO_GARRISON) {
            TakePlayerToWorldMap();
            // When side 0 names army 0, the siege is not ended here and the record stays in the
            // state without a garrison. FormDefendingArmy brings this about when the protagonist
            // is at home but no force could be prepared.
            if (record->GetSideArmyIndex(0) != 0) EndSiege(record);
            return;
        }
    }
    if (!record->bIsInUse()) return;
    // The player's attacking army comes to know the besieged place.
    if (record->GetPlayerCamp() == 1) {
        CPlace& besieged = GetPlaceById(place);
        besieged.AddIntelDetail(1, 2);
        besieged.AddIntelDetail(2, 2);
    }
    if (isNew) {
        CTriggerContext context;
        context.InitSiege(13, record->GetSideArmyIndex(1), record->GetSideArmyIndex(0), place);
        // If an event ran and CheckNoShellRequest then gives 0, the start stops before a side is
        // deployed or the state is set to under way.
        if (FireTrigger(context) && !CheckNoShellRequest()) return;
    }
    TakePlayerToWorldMap();
    int playerSide = WAR_SIDE_NONE;
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        // DeploySiegeSide sets flag 1 when it is done, so a relief army adds its own units and
        // those already fighting stay as they are.
        if (!record->bIsSideActive(side) || (record->Side(side).flags & 1)) continue;
        // The player's side is put off until the others are in, because its messages name them and
        // its deployment opens a window.
        if (record->GetSideArmyIndex(side) == 0) playerSide = side;
        else DeploySiegeSide(*record, side, 0);
    }
    // No side of the player's was waiting. He may still be in the siege, in which case he is told
    // who has arrived.
    if (playerSide >= WAR_SIDE_COUNT) {
        if (record->bHasPlayerArmy()) {
            const int mine = record->GetPlayerSide();
            g_MessageText.SetPersonArg(static_cast<uint32_t>(army.GetCommander()), 2);
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(army.GetOwnerFactionId(0)), 0);
            // Sides from 1 up hear of a friend, side 0 of an enemy. Only the commander of side 1
            // is greeted by the newcomer.
            if (mine >= 1) {
                g_MessageWindow.ShowNoticeToPlayer(11071);
                if (mine == 1) g_MessageWindow.ShowMessage(army.GetCommander(), 11073, record->Unit(5).person, 1);
            } else {
                g_MessageWindow.ShowNoticeToPlayer(11072);
            }
            g_MessageWindow.End();
            // The screen may be showing nothing or another siege, so the record is compared first.
            if (IsSiegeScreenOf(record)) RefreshSiegeScreen(record);
            else RefreshAfterSiegeChange();
        }
    } else {
        g_GameSound.StopAllSE(0);
        g_GameSound.SwitchBGM(kSiegeTrack, 1, 0);
        const int leader = GetArmyByIndex(0).GetCommander();
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        if (playerSide >= 1) {
            // Message 11068 is for the player opening the siege himself, 11069 for joining one, be
            // it running already or opened in the same start.
            g_MessageWindow.ShowMessage(leader, !isNew || playerSide >= 2 ? 11069 : 11068, PERSON_NONE, 1);
        } else {
            // Side 1 was deployed in the loop above, so unit 5 already names the enemy commander.
            g_MessageText.SetPersonArg(static_cast<uint32_t>(record->Unit(5).person), 2);
            g_MessageWindow.ShowMessage(leader, 11070, PERSON_NONE, 1);
        }
        DeploySiegeSide(*record, playerSide, 0);
        WarHeaderRecord& h = record->Header();
        h.SetBits(9, 1, 1);
        // Kind 1 marks a first deployment; a side that is formed again gets 2.
        h.SetBits(WAR_COUNCIL_KIND_SHIFT, 3, 1);
    }
    // Comes last, after the sides are in. A siege that was joined keeps the state it had.
    if (isNew) record->SetState(WAR_STATE_UNDER_WAY);
}

// Takes the first inactive side from 2 up and sends the army home when none is left. The units are
// not filled here: StartSiege deploys the side afterwards because its flag is still clear.
void JoinSiegeAsRelief(CWarRecord& record, int armyIndex, int place) {
    CArmy& army = GetArmyByIndex(armyIndex);
    int side = 2;
    while (side < WAR_SIDE_COUNT && record.bIsSideActive(side)) ++side;
    if (side >= WAR_SIDE_COUNT) {
        army.ReturnHome();
        return;
    }
    record.SetSideFromArmy(side, armyIndex);
    SetInSiegeMark(army);
    army.SetAttackTarget(place, 1);
    // A naval attack leaves the factions' relations untouched, as in OpenSiege.
    if (!record.IsNavalAttack()) SpoilRelations(army.GetOwnerFactionId(0), OwnerOfPlace(place));
    const int commander = record.Unit(5).person, leader = army.GetCommander();
    if (bIsPersonId(commander) && bIsPersonId(leader)) {
        // Whichever of the two commanders is the protagonist, the call goes to the other one.
        if (IsProtagonistId(commander)) GetPerson(leader).MeetProtagonist();
        else if (IsProtagonistId(leader)) GetPerson(commander).MeetProtagonist();
    }
}

// Prepares the record, settles relations, forms the garrison and brings in the attacker's
// companions. It leaves the state at WAR_STATE_NO_GARRISON when nobody can defend, which
// StartSiege tests on return.
void OpenSiege(CWarRecord& record, int armyIndex, int place) {
    CArmy& army = GetArmyByIndex(armyIndex);
    // A free record may still hold an earlier siege, so it is cleared before the header is filled.
    record.Clear();
    record.SetPlaceId(place);
    record.SetLayoutCategory(GetSiegeLayoutCategory(place));
    const CPlace& p = GetPlaceById(place);
    WarHeaderRecord& h = record.Header();
    SetSiegeWorks(h, p.GetScaleClass(), p.GetDefence());
    // This has to be set before IsNavalAttack is asked below, which decides whether relations
    // suffer.
    if (army.IsUnrestricted()) h.placeWord |= WAR_NAVAL_ATTACK;
    EndJobsAimedAtPlace(place);
    AnnounceSiege(armyIndex, place);
    SetInSiegeMark(army);
    const int attacker = army.GetOwnerFactionId(0), defender = OwnerOfPlace(place);
    const int leader = army.GetCommander();
    if (!record.IsNavalAttack() && attacker >= 0 && attacker < 120 && defender >= 0 && defender < 120) {
        CFaction& a = GetFactionById(attacker);
        // Attacking an ally of the same kind costs the leader 10 notoriety and attacking a force
        // without prior hostility 5; both can apply, for 15.
        if (GetFactionKind(attacker) == GetFactionKind(defender) && a.GetAllianceTerm(defender) != 0 &&
            bIsPersonId(leader))
            GetPerson(leader).nAddNotoriety(10);
        if (bIsForceFactionId(attacker) && bIsForceFactionId(defender) && !a.HasHostility(defender) &&
            bIsPersonId(leader))
            GetPerson(leader).nAddNotoriety(5);
        // Follows the notoriety tests, since it adds the very hostility that the second one looks
        // for.
        SpoilRelations(attacker, defender);
    }
    record.SetSideFromArmy(1, armyIndex);
    h.openerFaction = static_cast<uint16_t>(attacker);
    h.openerLeader = static_cast<uint16_t>(leader);
    h.openerArmy = static_cast<uint8_t>(armyIndex);
    CArmy* defending = FormDefendingArmy(armyIndex, place);
    // The garrison holds side 0 even when none could be formed (the
    // player's army that was to defend stays named there); the place falls.
    if (defending) record.SetSideFromArmy(0, defending->nGetIndex());
    if (!defending || !defending->IsActive()) {
        // Returns before the place gets its battle flag and before the armies get their targets.
        record.SetState(WAR_STATE_NO_GARRISON);
        return;
    }
    CArmy& garrison = *defending;
    GetPlaceById(place).SetBattleFlag(1);
    army.SetAttackTarget(place, 0);
    garrison.SetPlaceTargetKind7(place, 0);
    // Armies whose order is linked to the attacker join at once if they are idle and bound for the
    // same place. They take sides from 2 up in index order, and those that find no side left go
    // home.
    for (int i = 0; i < ARMY_COUNT; ++i) {
        CArmy& other = GetArmyByIndex(i);
        if (i == armyIndex || !other.IsActive() || other.Record().order.link != armyIndex) continue;
        if (other.GetOrderKind() != ORDER_ATTACK_PLACE || !other.IsIdle()) continue;
        if (GetOrderKindClass(other.GetOrderKind()) != 1 || other.Record().order.target != place) continue;
        JoinSiegeAsRelief(record, i, place);
    }
}

// The defence of the protagonist's home is told in its hall: the status
// panel, the scene's markers and controls go, backdrop 32 of the place with
// the protagonist comes in behind an iris.
void ShowHomeSiegeBackdrop(int place, int forgetPlacePicture) {
    // Both callers show messages straight after this, so the hall is in view when the officers
    // speak.
    CUpdateScope batch;
    HideStatusPanel();
    g_Navigator.SceneShowMarkers(0);
    g_Navigator.ShowSceneControls(0);
    if (forgetPlacePicture) g_Navigator.cachedPlace = PLACE_NONE;
    g_Navigator.DrawFacilityBackdrop(32, place, GetProtagonistId());
    TransIris(1, 0);
}

// Returns null when no garrison record is free. The army it returns may also be inactive, since it
// is created only if a force could be prepared, so the caller has to test both.
CArmy* FormDefendingArmy(int armyIndex, int place) {
    const CArmy& attacker = GetArmyByIndex(armyIndex);
    ArmyTroopRecord troops{};
    ArmyOrder order{};
    const int atHome = IsProtagonistAtHome(place);
    const int prepared = bFormDefenceArmy(place, troops, order);
    int playerDefends = 0;
    if (atHome) {
        const int protagonist = GetProtagonistId();
        g_GameSound.StopSE(7, 0);
        g_GameSound.SwitchBGM(kHomeSiegeTrack, 1, 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(attacker.GetCommander()), 2);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(attacker.GetOwnerFactionId(0)), 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        g_MessageWindow.ShowNoticeToPlayer(11052);
        if (!prepared) {
            g_MessageWindow.ShowMessage(kHerald, 11059, protagonist, 1);
            // There is no force, but the player still counts as the defender: army 0 gets named on
            // side 0, and StartSiege then does not end the siege itself.
            playerDefends = 1;
        } else {
            const int holder = GetPlaceById(place).GetHolderId();
            if (holder != protagonist) {
                g_MessageWindow.ShowMessage(protagonist, 11053, kHerald, 1);
                CPerson& me = GetPerson(protagonist);
                // The holder defends his own place, but a protagonist who is not the holder breaks
                // off the job he has in hand.
                if (me.GetJobStatus() != 0 && IsJobTypeId(me.GetJobType())) {
                    g_MessageText.SetPersonArg(static_cast<uint32_t>(me.GetJobClient()), 2);
                    g_MessageWindow.ShowMessage(kHerald, 11054, protagonist, 1);
                    CloseProtagonistJob(1);
                }
            } else {
                g_MessageWindow.ShowMessage(protagonist, 11057, kHerald, 1);
                g_MessageWindow.ShowMessage(kHerald, 11058, protagonist, 1);
            }
            g_MessageWindow.End();
            ShowHomeSiegeBackdrop(place, 1);
            const int leader = troops.officers[0];
            // The arguments are set again because person slot 2 may have been given to the job's
            // client above.
            g_MessageText.SetPersonArg(static_cast<uint32_t>(attacker.GetCommander()), 2);
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(attacker.GetOwnerFactionId(0)), 0);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
            g_MessageWindow.ShowMessage(leader, 11060, PERSON_NONE, 1);
            if (leader != holder) {
                g_MessageText.SetPersonArg(static_cast<uint32_t>(holder), 2);
                g_MessageWindow.ShowMessage(leader, 11061, PERSON_NONE, 1);
            }
            g_MessageWindow.End();
            // As leader the protagonist goes through the target window himself. Otherwise the army
            // is just shown to him, and he takes part only if he is among its officers.
            if (leader == protagonist) {
                bShowArmyTargetWindow(place, troops, order, 0);
                playerDefends = 1;
            } else {
                ShowDefenceArmyWindow(place, troops, order);
                for (uint16_t officer : troops.officers)
                    if (officer == protagonist) playerDefends = 1;
            }
        }
        // Once the defence has been told at home, StartSiege takes the player out to the world
        // map, whether or not he fights.
        g_worldMapJump = 1;
    }
    // Garrisons are formed only in records 30..59; none free, none formed.
    CArmy* garrison = playerDefends ? &GetArmyByIndex(0) : GetArmyTable().FindFreeArmy(30, 60);
    if (garrison && prepared) garrison->Create(0, place, troops, order, PLACE_NONE);
    return garrison;
}

// Tells the player of the siege by the first case that fits: his home, the place he is in, a place
// of his faction, or others if the option is on. Without a protagonist nothing is shown.
void AnnounceSiege(int armyIndex, int place) {
    const CArmy& army = GetArmyByIndex(armyIndex);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(army.GetCommander()), 2);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(army.GetOwnerFactionId(0)), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    const int protagonist = GetProtagonistId();
    if (!bIsPersonId(protagonist)) return;
    const int here = g_Shell.GetCurrentPlace();
    if (GetPerson(protagonist).GetHomePlaceId() == place) {
        // When he is at home nothing is said here, since FormDefendingArmy tells it in the hall.
        if (here != place) g_MessageWindow.ShowNoticeToPlayer(11046);
    } else if (here == place) {
        g_MessageWindow.ShowNoticeToPlayer(11050);
        g_MessageWindow.ShowMessage(protagonist, 11051, kHerald, 1);
        g_MessageWindow.End();
        // He is a guest in the besieged place, so he leaves it for the world map.
        g_worldMapJump = 1;
    } else if (const int mine = GetProtagonistFactionId(); mine < 120 && OwnerOfPlace(place) == mine) {
        g_MessageWindow.ShowNoticeToPlayer(11048);
    } else if ((g_Shell.nGetOptions() & 4) && armyIndex != 0) {
        // The defender goes into slot 1, beside the attacker in slot 0. The player's own army 0 is
        // not announced this way.
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(OwnerOfPlace(place)), 1);
        g_MessageWindow.ShowNoticeToPlayer(11049);
    }
}

// Callers test this before they use a type to look up its record.
int IsJobTypeId(int type) { return type >= 0 && type < 142 ? 1 : 0; }

// Ends jobs whose target is the besieged place, except attack jobs, which stay as they are.
void EndJobsAimedAtPlace(int place) {
    for (int id = 0; id < 1000; ++id) {
        CPerson& p = GetPerson(id);
        // A job is under way in either of its working states, 1 and 2.
        if (!p.bHasDebuted() || p.bIsDead() || p.bIsMissing() || !p.bIsInService()) continue;
        const int type = p.GetJobType();
        if (!IsJobTypeId(type) || IsAttackJobType(type)) continue;
        const int jobClass = GetJobTypeClass(GetJobTypeRecord(type));
        int target = PLACE_NONE;
        // Classes 2 and 12 aim at a place directly; 4 and 11 aim at a person and count through
        // that person's home. The other classes keep PLACE_NONE and do not match.
        if (jobClass == 2 || jobClass == 12) target = p.GetJobTarget();
        else if (jobClass == 4 || jobClass == 11)
            target =
                bIsAnyPersonId(p.GetJobTarget()) ? GetAnyPersonById(p.GetJobTarget()).GetHomePlaceId() : PLACE_NONE;
        if (target != place) continue;
        p.SetJobResult(65535);
        // Status 3 is neither of the working states 1 and 2.
        p.SetJobStatus(3);
    }
}

// Splits the side's army into units and writes them over the old ones. With reform set, an officer
// who was already on this side keeps his merit and tactic points, whichever unit he is in now.
void DeploySiegeSide(CWarRecord& record, int side, int reform) {
    CArmy* army = record.GetSideArmy(side);
    if (!army) return;
    WarUnitRecord before[WAR_UNITS_PER_SIDE];
    // Copied first, since the units are overwritten one by one below and an officer may move to
    // another slot.
    for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) before[unit] = record.Unit(side * WAR_UNITS_PER_SIDE + unit);
    CArmyRoster roster;
    roster.SetFromArmy(*army);
    SplitArmyIntoUnits(roster, army->GetOwnerFactionId(0), 0, side == 0 ? 1 : 0);
    // The player sees his army before it goes in, and hands out its soldiers
    // himself when the protagonist commands it.
    if (army->nGetIndex() == 0) {
        const int leads = army->GetCommander() == GetProtagonistId() && bIsPersonId(army->GetCommander());
        RunArmyDeployWindow(army, &roster, leads, 0, IsSiegeAttackerSide(side));
    }
    if (army->nGetIndex() == 0 && reform) {
        WarHeaderRecord& h = record.Header();
        h.SetBits(9, 1, 1);
        h.SetBits(WAR_COUNCIL_KIND_SHIFT, 3, 2);
    }
    // What the roster still holds in its pools is kept with the side. The counts stored in 16 bits
    // stop at 65535, so 70000 horses become 65535 instead of wrapping to 4464.
    WarSideRecord& s = record.Side(side);
    s.soldiers = roster.Pool(POOL_SOLDIERS);
    s.horses = static_cast<uint16_t>(std::min<uint32_t>(roster.Pool(POOL_HORSES), 65535));
    s.guns = static_cast<uint16_t>(std::min<uint32_t>(roster.Pool(POOL_CROSSBOWS), 65535));
    s.cannons = static_cast<uint16_t>(std::min<uint32_t>(roster.Pool(POOL_SIEGE_ENGINES), 65535));
    s.smallShips = static_cast<uint16_t>(std::min<uint32_t>(roster.Pool(POOL_SMALL_SHIPS), 65535));
    s.largeShips = static_cast<uint16_t>(std::min<uint32_t>(roster.Pool(POOL_LARGE_SHIPS), 65535));
    s.ironclads = static_cast<uint16_t>(std::min<uint32_t>(roster.Pool(POOL_IRONCLADS), 65535));
    // An empty pool has no morale.
    s.morale = static_cast<uint8_t>(roster.Pool(POOL_SOLDIERS) ? army->GetMorale() : 0);
    const int protagonist = GetProtagonistId();
    const bool protagonistLeads = army->GetCommander() == protagonist && bIsPersonId(protagonist);
    for (int unit = 0; unit < WAR_UNITS_PER_SIDE; ++unit) {
        WarUnitRecord& u = record.Unit(side * WAR_UNITS_PER_SIDE + unit);
        const int person = static_cast<int>(roster.Officer(unit));
        // Kinds above 8 count as 0, which also keeps the shift by 24 - type below within range.
        const int type = roster.Kind(unit) <= 8 ? static_cast<int>(roster.Kind(unit)) : 0;
        const WarUnitRecord* old = nullptr;
        // Ids from 1100 up are not looked for, so such a unit starts afresh.
        if (reform && person < 1100)
            for (const WarUnitRecord& b : before)
                if (b.person == person) old = &b;
        WarUnitRecord fresh{};
        fresh.person = static_cast<uint16_t>(std::min(person, PERSON_NONE));
        fresh.SetTroops(static_cast<int>(roster.Soldiers(unit)), type);
        fresh.morale = static_cast<uint8_t>(army->GetMorale());
        // When the protagonist leads the army, the bit 0x80 is set for each of its units;
        // otherwise just for the one he leads himself.
        fresh.stanceByte =
            static_cast<uint8_t>(protagonistLeads || (person == protagonist && bIsPersonId(person)) ? 0x80 : 0);
        // The tactic sits above the low four bits, which hold the area. Defenders start in the
        // main keep, other sides in the ring.
        fresh.areaWord = static_cast<uint16_t>((WAR_TACTIC_NONE << 4) | (side == 0 ? AREA_MAIN_KEEP : AREA_RING));
        fresh.army = static_cast<uint8_t>(army->nGetIndex());
        if (old) {
            fresh.merit = old->merit;
            fresh.tacticPoints = old->tacticPoints;
        } else if (bIsPersonId(person)) {
            // Bit 25 stands for the defenders and 26 for the other sides; the troop type adds a
            // bit from 24 down to 16. An officer with no tactic that fits gets no points.
            uint32_t mask = 1u << (side == 0 ? 25 : 26);
            mask |= 1u << (24 - type);
            if (QueryTacticsOfPerson(person, nullptr, mask, nullptr) > 0) {
                // The cap of 15 lets the points fit in four bits. They are stored twice, as
                // present value and maximum: skill level 2 gives 5, stored as 0x55.
                const int points = std::min(GetPerson(person).GetSkillLevel(6) + 3, 15);
                fresh.tacticPoints = static_cast<uint8_t>(points | (points << 4));
            }
        }
        u = fresh;
    }
    // Marks the side as deployed, which StartSiege tests before it deploys sides.
    s.flags |= 1;
}

// Forms the sides of an existing siege again. Officers keep their merit and tactic points, and a
// side whose army is no longer active is cleared.
void CWarRecord::DeploySides() {
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        CArmy* army = GetSideArmy(side);
        if (!army) continue;
        if (army->IsActive()) {
            DeploySiegeSide(*this, side, 1);
            army->SetResult(0);
        } else {
            ClearSide(side);
        }
    }
    SetState(WAR_STATE_UNDER_WAY);
}

// Hands the defence of a running siege to the player's army 0. Nothing happens if the place has no
// siege.
void StartPlayerSiege(int place) {
    CWarRecord* record = GetWarTable().GetRecordByPlace(place);
    if (!record) return;
    ArmyTroopRecord troops{};
    ArmyOrder order{};
    // Without a new garrison nothing changes. Dissolving the old one frees
    // its officers but leaves the place's stores as they are, so a garrison
    // that can be prepared now can be prepared after it too.
    if (!bFormDefenceArmy(place, troops, order)) return;
    const int protagonist = GetProtagonistId();
    ShowHomeSiegeBackdrop(place, 0);
    record->SetState(WAR_STATE_SETUP);
    CArmy* old = record->GetSideArmy(0);
    // The old leader is read before the army is dissolved, because he still speaks afterwards.
    const int oldLeader = old ? old->GetCommander() : PERSON_NONE;
    const int holder = GetPlaceById(place).GetHolderId();
    if (old) old->Dissolve();
    // The new garrison is chosen among the officers the old one held too.
    bFormDefenceArmy(place, troops, order);
    const int leader = troops.officers[0];
    g_MessageWindow.ShowMessage(oldLeader, 11064, protagonist, 1);
    // The new leader speaks to the protagonist, to the holder if the protagonist leads in his
    // stead, or to no one if the protagonist is both.
    if (leader != protagonist) g_MessageWindow.ShowMessage(leader, 11067, protagonist, 1);
    else if (holder != protagonist) g_MessageWindow.ShowMessage(leader, 11066, holder, 1);
    else g_MessageWindow.ShowMessage(leader, 11065, PERSON_NONE, 1);
    g_MessageWindow.End();
    if (bIsPersonId(protagonist)) {
        CPerson& me = GetPerson(protagonist);
        if (me.GetJobStatus() != 0 && IsJobTypeId(me.GetJobType())) CloseProtagonistJob(0);
    }
    // The window gets the troops and order that Create uses just below, so it has to come first.
    if (leader == protagonist) bShowArmyTargetWindow(place, troops, order, 0);
    CArmy& army = GetArmyByIndex(0);
    // The army must exist before the side takes its data from it.
    army.Create(0, place, troops, order, PLACE_NONE);
    record->SetSideFromArmy(0, 0);
    army.SetPlaceTargetKind7(place, 0);
    g_GameSound.SwitchBGM(kSiegeTrack, 1, 0);
    // Side 0 still holds the old garrison's units, so officers who served in it keep their merit
    // and tactic points.
    DeploySiegeSide(*record, 0, 1);
    WarHeaderRecord& h = record->Header();
    h.SetBits(9, 1, 1);
    h.SetBits(WAR_COUNCIL_KIND_SHIFT, 3, 2);
    // Ends the setup state that held while the new garrison was being formed.
    record->SetState(WAR_STATE_UNDER_WAY);
}
