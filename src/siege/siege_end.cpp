/*
 * Winds up a siege: tells the result, pays merits and experience, sends the armies off, hands over
 * a taken place, judges prisoners, applies ceasefire terms and clears the war record. EndSiege
 * drives this in four numbered stages and stores the stage reached per record, so an end
 * interrupted by a pending request resumes with the next stage. The factions are noted before the
 * place can change hands, because the ship technology checks that close the end compare the old
 * owner with the attacker. Later steps read the record's header and sides, so the record is
 * cleared only after them.
 */
#include "siege/siege.h"

#include "engine/base.h"
#include "events/trigger.h"
#include "shell/career_music.h"
#include "shell/ending_checks.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "siege/merit_result.h"
#include "siege/siege_screen.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/band_tables.h"
#include "world/item_table.h"
#include "world/world_data.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "worldmap/status_panel.h"

namespace {

// The factions of a siege as its end began, kept for the ship checks.
int g_SiegeOwnerFaction = FACTION_NONE;
int g_SiegeAttackerFaction = FACTION_NONE;
// The ironclad flags are saved because WaterBandOf returns null once a band is inactive, and
// CheckIroncladTechnology needs the knowledge of a faction that may have just been destroyed.
int g_SiegeOwnerHadIronclads = 0;
int g_SiegeAttackerHadIronclads = 0;
// Written in stage 0 alone, so a resumed end keeps the faction the protagonist had before the
// place fell.
int g_ProtagonistFactionAtSiegeEnd = FACTION_NONE;

// The last checkpoint of the end each record passed. An end cut short by a
// pending request (game over, ending, load) leaves the record in use, and the
// next day's processing calls EndSiege on it again. That rerun goes on after
// the checkpoint instead of starting over: starting over would announce the
// result and show the merits a second time, pay the merits and the
// experience twice, add the camps' provision pools to the armies' provisions
// twice and fire the siege-end trigger (14) again. Kept in memory only; a
// load or a cleared record starts again.
struct EndProgress {
    // Number of stages finished: 1 after the result and the trigger, 2 after the armies left and
    // the place was captured, 3 after the prisoners, 4 after the vassal terms.
    int stage = 0;
    int eventRan = 0;
    // Decided by LeaveSiege in stage 1 but acted on after the record is cleared, so it has to
    // survive an interruption in between.
    int sendPlayerHome = 0;
};
// One slot per war record. A slot must be back at stage 0 before its record serves another siege,
// or that siege's end would skip its announcement and everything else below the stored stage.
EndProgress g_EndProgress[WAR_RECORD_COUNT];

// EndSiege asks this after each numbered stage. Requests other than these three do not interrupt
// the end.
bool bStopRequested() {
    const uint32_t request = g_Shell.nGetRequestCode();
    return request == REQUEST_GAME_OVER || request == REQUEST_ENDING || request == REQUEST_LOAD;
}

// An index out of range falls back to slot 0, which keeps the array access in bounds.
int ProgressIndex(const CWarRecord* record) {
    const int i = record->nGetIndex();
    return i >= 0 && i < WAR_RECORD_COUNT ? i : 0;
}

// Folds "no army" and "army no longer active" into one null result, so callers need a single test.
// Steps of the end can remove armies, so the lookup is repeated rather than the pointer kept.
CArmy* ActiveSideArmy(const CWarRecord* record, int side) {
    CArmy* army = record->GetSideArmy(side);
    return army && army->IsActive() ? army : nullptr;
}

CWaterBand* WaterBandOf(int faction) {
    if (!bIsWaterBandFactionId(faction)) return nullptr;
    CWaterBand& band = GetWaterBandTable().GetBand(faction - FIRST_WATER_BAND_FACTION);
    return band.IsActive() ? &band : nullptr;
}

// Must run before CapturePlace, since the owner is read from the place itself. The values are
// reset first, so an invalid place or an inactive side 1 leaves FACTION_NONE rather than a faction
// from an earlier siege.
void RecordSiegeFactions(const CWarRecord* record) {
    g_SiegeOwnerFaction = FACTION_NONE;
    g_SiegeAttackerFaction = FACTION_NONE;
    if (bIsValidPlaceId(record->GetPlaceId()))
        g_SiegeOwnerFaction = GetPlaceById(record->GetPlaceId()).GetOwnerFactionId();
    if (record->bIsSideActive(1)) g_SiegeAttackerFaction = record->Side(1).GetOwnerFactionId();
    g_SiegeOwnerHadIronclads = 0;
    g_SiegeAttackerHadIronclads = 0;
    if (CWaterBand* band = WaterBandOf(g_SiegeOwnerFaction))
        g_SiegeOwnerHadIronclads = band->CanBuildIronclads() ? 1 : 0;
    if (CWaterBand* band = WaterBandOf(g_SiegeAttackerFaction))
        g_SiegeAttackerHadIronclads = band->CanBuildIronclads() ? 1 : 0;
}

}  // namespace

// Marks the armies with their result, then tells it in one of two ways: a spoken message with
// music when the player took part, or a short notice about a siege of others. An end in the state
// WAR_STATE_ARMY_LEFT gets neither.
void AnnounceSiegeResult(CWarRecord* record) {
    RefreshAfterSiegeChange();
    if (record->GetState() == WAR_STATE_ARMY_LEFT) return;
    const int camp = record->GetDecidedCamp();
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        CArmy* army = ActiveSideArmy(record, side);
        if (!army) continue;
        // Sides are compared by camp, not by side number, so a relief army shares the result of
        // the camp it fought for. Without a deciding camp all are drawn.
        army->SetResult(camp == WAR_CAMP_NONE              ? ARMY_RESULT_DRAWN
                        : GetSiegeCampOfSide(side) == camp ? ARMY_RESULT_WON
                                                           : ARMY_RESULT_LOST);
    }
    // The story flag silences the telling only; the army results above are already set.
    if (GetProtagonistTable().IsStoryFlagSet(1)) return;
    WarHeaderRecord& h = record->Header();
    // Refreshed only while side 1 is active. Otherwise the header keeps the opener noted earlier,
    // which lets the text below still name an attacker whose army is gone.
    if (record->bIsSideActive(1)) h.openerArmy = static_cast<uint8_t>(record->GetSideArmyIndex(1));
    const int place = record->GetPlaceId();
    // Army 0 is the player's. The second test covers a player's attack whose army has already left
    // the record; it is then told from the view of camp 1, the attackers.
    if (record->bHasPlayerArmy() || h.openerArmy == 0) {
        const int playerCamp = record->bHasPlayerArmy() ? record->GetPlayerCamp() : 1;
        const bool won = camp == playerCamp;
        // Also away from the world map (a day stepped under the siege
        // screen): the overview of the decided siege leaves the panel before
        // the result is told.
        RedrawStatusPanel();
        g_GameSound.StopBGM(1000);
        g_GameSound.PlaySE(camp == WAR_CAMP_NONE || won ? 25 : 26, 0, 0, 0);
        // Each camp has three consecutive messages: drawn, won, lost. For the attacking camp that
        // is 11092, 11093 and 11094; for the defending camp 11089, 11090 and 11091.
        const int first = playerCamp == 0 ? 11089 : 11092;
        const int id = camp == WAR_CAMP_NONE ? first : won ? first + 1 : first + 2;
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        TalkText(g_MessageText.GetText(id), nullptr);
        g_GameSound.StopSE(0, 0);
        g_GameSound.SwitchBGM(17, 1, 1000);
        return;
    }
    const int opener = h.openerArmy;
    const int leader = h.openerLeader;
    const int attacker = h.openerFaction;
    const int p = GetProtagonistFactionId();
    const int owner = bIsValidPlaceId(place) ? GetPlaceById(place).GetOwnerFactionId() : FACTION_NONE;
    // The notice names the leader from the header, so he must still be alive, have appeared and
    // serve the attacking faction, which must still exist. Opener 0 was dealt with above, hence
    // the range from 1.
    const bool valid = opener >= 1 && opener < 100 && leader < 1000 && leader != GetProtagonistId() &&
                       GetPerson(leader).bHasDebuted() && !GetPerson(leader).bIsDead() && bIsValidFactionId(attacker) &&
                       GetPerson(leader).GetFactionId() == attacker && GetFactionById(attacker).IsActive();
    if (valid) {
        // A draw counts as not fallen, so it shares the message of a successful defence.
        const bool fell = camp == 1;
        int id = 0;
        // The protagonist's own side decides first: attacker's view, then owner's view. Sieges
        // between other factions are reported only when bit 4 of the options is set; otherwise id
        // stays 0 and nothing is shown.
        if (bIsValidFactionId(p) && p == attacker) id = fell ? 11083 : 11084;
        else if (bIsValidFactionId(p) && p == owner) id = fell ? 11086 : 11085;
        else if (g_Shell.nGetOptions() & 4) id = fell ? 11088 : 11087;
        if (id != 0) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(leader), 2);
            if (id != 11083) g_MessageText.SetAffiliationArg(static_cast<uint32_t>(attacker), 0);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
            if (id == 11087 || id == 11088) g_MessageText.SetAffiliationArg(static_cast<uint32_t>(owner), 1);
            g_MessageWindow.ShowNoticeToPlayer(id);
        }
    }
    g_MessageWindow.End();
}

namespace {

// A win pays skill experience and counter 6, a loss counter 7, a draw neither. The ceasefire
// counter comes before the draw test, so it is paid even when no camp won.
void AwardSiegeExperience(const CWarRecord* record) {
    if (!record->bHasPlayerArmy() || record->GetState() == WAR_STATE_ARMY_LEFT) return;
    const WarHeaderRecord& h = record->Header();
    if (h.ceasePolitical == 2 && h.ceasePerson == GetProtagonistId()) GetProtagonistTable().nAddEncounterCounter(6, 1);
    const int camp = record->GetDecidedCamp();
    if (camp == WAR_CAMP_NONE) return;
    if (camp == record->GetPlayerCamp()) {
        AddProtagonistSkillExperience(6, 3, 1);
        AddProtagonistCounter(6, 1);
        GrantSkillSixTitles();
    } else if (record->GetState() != WAR_STATE_NO_GARRISON) {
        AddProtagonistCounter(7, 1);
    }
}

// Moves what the header's terms grant from the besieged place to the attacker's base, the place
// his army belongs to. It needs an attacking army that is still active after LeaveSiege, and it
// runs before CapturePlace so that the owner read here is still the one who agreed.
void CarryOutCeasefireTerms(const CWarRecord* record) {
    CArmy* attacker = ActiveSideArmy(record, 1);
    if (record->IsNavalAttack() || !attacker) return;
    const int base = attacker->Record().state.place;
    const int placeId = record->GetPlaceId();
    if (!bIsValidPlaceId(base) || !bIsValidPlaceId(placeId)) return;
    const WarHeaderRecord& h = record->Header();
    CPlace& p = GetPlaceById(placeId);
    CPlace& b = GetPlaceById(base);
    const int owner = p.GetOwnerFactionId();
    // The owner breaks with the faction named in the terms: the relation is set to 0, both lose 5
    // friendship, and 6 months of hostility are added.
    if (h.ceaseFaction < 120 && bIsValidFactionId(owner)) {
        CFaction& d = GetFactionById(owner);
        CFaction& x = GetFactionById(h.ceaseFaction);
        d.ChangeRelation(h.ceaseFaction, 0);
        d.ReduceFriendship(h.ceaseFaction, 5);
        x.ReduceFriendship(owner, 5);
        x.AddHostilityMonths(owner, 6);
    }
    if (h.ceaseFunds) {
        p.SubWarFunds(static_cast<int>(h.ceaseFunds));
        b.AddWarFunds(static_cast<int>(h.ceaseFunds));
    }
    if (h.ceaseProvisions) {
        p.SubProvisions(static_cast<int>(h.ceaseProvisions));
        b.AddProvisions(static_cast<int>(h.ceaseProvisions));
    }
    // Horses, crossbows and siege engines change hands only between two castles; funds and
    // provisions above move between other kinds of place too.
    if (bIsCastleId(placeId) && bIsCastleId(base)) {
        if (h.ceaseHorses) {
            p.SubWarHorses(h.ceaseHorses);
            b.AddWarHorses(h.ceaseHorses);
        }
        if (h.ceaseCrossbows) {
            p.SubCrossbows(h.ceaseCrossbows);
            b.AddCrossbows(h.ceaseCrossbows);
        }
        if (h.ceaseEngines) {
            p.SubSiegeEngines(h.ceaseEngines);
            b.AddSiegeEngines(h.ceaseEngines);
        }
    }
    // The item goes to the attacking commander in person, not to his faction. Values from 600 up
    // name no item.
    if (h.ceaseItem < 600) GetItemById(h.ceaseItem).SetOwner(attacker->GetCommander());
    const int baseOwner = b.GetOwnerFactionId();
    // The alliance is made with the faction that owns the attacker's base, read from the place and
    // not from the army.
    if (h.ceaseMonths != 0 && bIsValidFactionId(baseOwner) && bIsValidFactionId(owner))
        GetFactionById(baseOwner).SetAllianceTermBoth(owner, h.ceaseMonths);
}

// Wins back two thirds of the defence lost in the siege. With 90 at the start and 30 left, (30 +
// 180) / 3 gives 70. The place's minimum is the floor, and towns are left as they are.
void RestorePlaceDefence(const CWarRecord* record) {
    const int placeId = record->GetPlaceId();
    if (!bIsValidPlaceId(placeId) || bIsTownId(placeId)) return;
    CPlace& p = GetPlaceById(placeId);
    const int mended = (p.GetDefence() + 2 * record->Header().startDefence) / 3;
    p.SetDefence(mended > p.nGetMinDefence() ? mended : p.nGetMinDefence());
}

// Returns 0 when the game ended for the protagonist.
int ApplyPrisonerFlags(int leader, int captorHead) {
    for (int id = 0; id < 1000; ++id) {
        CPerson& person = GetPerson(id);
        if (person.bHasDeathSentence()) {
            person.SetDeathSentence(0);
            if (id == GetProtagonistId()) {
                // These classes end the game with a fixed set of arguments; any other class passes
                // the captor's head on to the game over.
                const int cls = person.GetClass();
                if (cls == 8 || cls == 13 || cls == 18 || cls == 23) g_Shell.RequestGameOver(3, 1101, 3);
                else g_Shell.RequestGameOver(0, captorHead, 0);
                // The walk stops here, so persons with higher ids keep their marks. EndSiege
                // learns of it through the pending request, not through this result.
                return 0;
            }
            ExecutePrisoner(id, leader, captorHead);
        } else if (person.bIsReleased()) {
            person.SetReleased(0);
        } else if (person.bHasBattleMark()) {
            person.SetBattleMark(0);
            ReleasePrisoner(id, leader, captorHead);
        }
    }
    return 1;
}

// Acts only on ceasePolitical 4 and only between two different factions below 70. The ids are
// equal when the place already belongs to the attacker, and then nothing is left to do.
void MakeDefenderVassal(const CWarRecord* record) {
    if (record->Header().ceasePolitical != 4) return;
    const int a = record->Side(1).GetOwnerFactionId();
    const int d =
        bIsValidPlaceId(record->GetPlaceId()) ? GetPlaceById(record->GetPlaceId()).GetOwnerFactionId() : FACTION_NONE;
    if (!(a >= 0 && a < 70 && d >= 0 && d < 70) || a == d) return;
    // The defender loses its ties with all other active factions. The attacker is not left out of
    // this loop, so an older tie with him is dropped here as well, before the new one is made.
    for (int f = 0; f < 70; ++f) {
        CFaction& other = GetFactionById(f);
        if (f == d || !other.IsActive() || other.GetRelationStatus(d) == 0) continue;
        other.ChangeRelation(d, 0);
        other.ReduceFriendship(d, 3);
        other.AddHostilityMonths(d, 3);
    }
    CFaction& attacker = GetFactionById(a);
    attacker.ChangeRelation(d, 3);
    attacker.ReduceFriendship(d, 3);
    GetFactionById(d).ReduceFriendship(a, 3);
    // Has to follow the loop, which may have added 3 months of hostility with the attacker too.
    attacker.SetHostilityBoth(d, 0);
    CheckUnificationEnding(a);
    CArmy* army = ActiveSideArmy(record, 1);
    const int leader = army ? army->GetCommander() : PERSON_NONE;
    // When the protagonist holds the attacking army's base, the submission is also checked against
    // his own attack job.
    if (army && bIsValidPlaceId(army->Record().state.place) &&
        GetPlaceById(army->Record().state.place).GetHolderId() == GetProtagonistId())
        CheckProtagonistAttackJob(d, 0);
    EndFulfilledAttackJobs(leader);
}

// Step 11: the armies of the siege leave; an army that only stood at the
// place is dissolved into it, the others go home when they still can.
void LeaveSiege(CWarRecord* record, bool stopped, int camp, int* sendPlayerHome) {
    const int placeId = record->GetPlaceId();
    for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
        CArmy* army = ActiveSideArmy(record, side);
        if (!army) continue;
        const int kind = side == 0 ? ORDER_BESIEGE : ORDER_ATTACK_PLACE;
        // The order's target is read only for orders of class 1. For others PLACE_NONE stands in,
        // so the comparison below fails and the army is left alone.
        const int target = GetOrderKindClass(army->GetOrderKind()) == 1 ? army->Record().order.target : PLACE_NONE;
        if (army->GetOrderKind() == kind && target == placeId) {
            // Only a fit attacker whose siege ended without a stop can march home. The defender's
            // army on side 0 is dissolved in every case that reaches this line.
            if (stopped || side == 0 || record->GetState() == WAR_STATE_ATTACKERS_GONE || !army->bIsFit())
                army->Dissolve();
            else army->ReturnHome();
        }
    }
    // The player commanded the defence and the place did not fall. The move itself waits until
    // EndSiege has cleared the record.
    if (record->GetSideArmyIndex(0) == 0 && camp != 1) *sendPlayerHome = 1;
    RefreshAfterSiegeChange();
}

// Step 12: the armies based at a fallen place are lost with it.
void LoseArmiesBasedAt(int placeId) {
    int lost[100];
    int count = 0;
    for (int i = 0; i < 100; ++i) {
        CArmy& army = GetArmyByIndex(i);
        if (!army.IsActive() || army.Record().state.place != placeId) continue;
        // An army that is itself moving on a place is spared, unless it is marked as attacking.
        if (army.GetMoveTargetKind() == MOVE_TARGET_PLACE && !(army.Record().state.word & ARMY_ATTACKING)) continue;
        lost[count++] = i;
    }
    for (int n = 0; n < count; ++n) {
        CArmy& army = GetArmyByIndex(lost[n]);
        const int leader = army.GetCommander();
        CWarRecord* other = GetWarTable().GetRecordByArmy(lost[n]);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(placeId), 0);
        // The player's own army is told in either case, with a different message when it is
        // fighting in another siege. Other armies are mentioned only if that siege involves the
        // player.
        if (other && lost[n] == 0) {
            TalkMessage(leader, 11095, leader);
        } else if (other) {
            if (other->bHasPlayerArmy()) {
                g_MessageText.SetPersonArg(static_cast<uint32_t>(leader), 0);
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(army.GetFactionId()), 0);
                TalkText(g_MessageText.GetText(11097), nullptr);
            }
        } else if (lost[n] == 0) {
            TalkMessage(leader, 11096, leader);
        }
        g_MessageWindow.End();
    }
    for (int n = 0; n < count; ++n) {
        CArmy& army = GetArmyByIndex(lost[n]);
        // Looked up again because removing an earlier army in this loop may have changed the war
        // records.
        CWarRecord* other = GetWarTable().GetRecordByArmy(lost[n]);
        // An army fighting elsewhere is removed through its war record, so that its side of that
        // siege goes with it.
        if (army.GetMoveTargetKind() == MOVE_TARGET_PLACE && other) other->DestroySide(other->FindSideOf(lost[n]));
        else army.Disband();
    }
    RefreshAfterSiegeChange();
}

// Step 13: armies that supported a side of the siege go home.
void SendLinkedArmiesHome(const CWarRecord* record) {
    const int attacker = record->GetSideArmyIndex(1);
    const int defender = record->GetSideArmyIndex(0);
    for (int i = 0; i < 100; ++i) {
        CArmy& army = GetArmyByIndex(i);
        if (!army.IsActive() || record->bHasArmy(i)) continue;
        const int link = army.Record().order.link;
        if (link >= 100) continue;
        // A link to an army that no longer exists also sends the supporter home, even when that
        // army had no part in this siege.
        if (link != attacker && link != defender && GetArmyByIndex(link).IsActive()) continue;
        if (i == 0) {
            TalkMessage(army.GetCommander(), 11098, army.GetCommander());
            g_MessageWindow.End();
        }
        army.ReturnHome();
    }
}

// Step 20: the player's own army took a castle by storm.
void TellStormedCastle(const CWarRecord* record, int camp) {
    const int placeId = record->GetPlaceId();
    if (!bIsCastleId(placeId) || record->IsNavalAttack() || camp != 1 || record->Header().ceasePolitical != 0 ||
        record->Header().openerArmy != 0)
        return;
    GetCastleById(placeId).nSubControl(10 + Rand(5));
    const int state = record->GetState();
    TalkText(g_MessageText.GetText(state == WAR_STATE_KEEP_FELL        ? 11220
                                   : state == WAR_STATE_DEFENDERS_GONE ? 11221
                                                                       : 11222),
             nullptr);
    g_GameSound.PlaySE(125, 0, 0, 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(placeId), 0);
    TalkText(g_MessageText.GetText(11223), nullptr);
    g_MessageWindow.End();
}

// Tells the protagonist's faction alone. The callers set the technology regardless of whether
// anything was told.
void TellShipTechnology(int faction, int message) {
    if (faction != GetProtagonistFactionId()) return;
    g_GameSound.PlaySE(121, 0, 2, 0);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), 0);
    TalkText(g_MessageText.GetText(message), nullptr);
}

// A water band learns to build large ships by owning one occupied sea fort of scale 20 or more. A
// fort captured in this siege counts, since the check runs after the capture.
void CheckLargeShipTechnology(int faction) {
    CWaterBand* band = WaterBandOf(faction);
    if (!band || band->CanBuildLargeShips()) return;
    for (int fort = FIRST_SEA_FORT; fort < PLACE_COUNT; ++fort) {
        const CPlace& p = GetPlaceById(fort);
        if (!p.bIsOccupied() || p.GetOwnerFactionId() != faction || p.GetScale() < 20) continue;
        TellShipTechnology(faction, 10036);
        band->SetCanBuildLargeShips(1);
        return;
    }
}

// Parameter which is 0 for the former owner and 1 for the attacker. A band learns ironclads by
// holding a fort that has some, by an army that has some, or by the fall of an opponent who could
// build them.
void CheckIroncladTechnology(int which) {
    const int faction = which == 0 ? g_SiegeOwnerFaction : g_SiegeAttackerFaction;
    const int other = which == 0 ? g_SiegeAttackerFaction : g_SiegeOwnerFaction;
    const int otherHad = which == 0 ? g_SiegeAttackerHadIronclads : g_SiegeOwnerHadIronclads;
    if (!bIsValidFactionId(faction) || !bIsValidFactionId(other)) return;
    CWaterBand* band = WaterBandOf(faction);
    if (!band || band->CanBuildIronclads()) return;
    bool learns = false;
    for (int fort = FIRST_SEA_FORT; fort < PLACE_COUNT && !learns; ++fort) {
        CSeaFort& p = GetSeaFortById(fort);
        learns = p.bIsOccupied() && p.GetOwnerFactionId() == faction && p.GetIronclads() > 0;
    }
    for (int i = 0; i < 100 && !learns; ++i) {
        const CArmy& army = GetArmyByIndex(i);
        learns = army.IsActive() && army.GetFactionId() == faction && army.Record().troops.ironclads > 0;
    }
    // Uses the flag saved at the start of the end, as the destroyed band can no longer be asked.
    if (!learns) learns = !GetFactionById(other).IsActive() && otherHad;
    if (!learns) return;
    TellShipTechnology(faction, 11135);
    band->SetCanBuildIronclads(1);
}

// Step 24: the water bands' ship technology; the factions of the end are
// forgotten.
void CheckShipTechnologies() {
    // Both sides are checked before the saved factions are reset, because the ironclad check needs
    // the pair.
    CheckLargeShipTechnology(g_SiegeOwnerFaction);
    CheckLargeShipTechnology(g_SiegeAttackerFaction);
    CheckIroncladTechnology(0);
    CheckIroncladTechnology(1);
    g_SiegeOwnerFaction = FACTION_NONE;
    g_SiegeAttackerFaction = FACTION_NONE;
    g_SiegeOwnerHadIronclads = 0;
    g_SiegeAttackerHadIronclads = 0;
}

}  // namespace

void ForgetSiegeEndProgress(int record) {
    if (record >= 0 && record < WAR_RECORD_COUNT) g_EndProgress[record] = EndProgress();
}
void ForgetAllSiegeEndProgress() {
    for (EndProgress& p : g_EndProgress) p = EndProgress();
}
int GetProtagonistFactionAtSiegeEnd() { return g_ProtagonistFactionAtSiegeEnd; }

// Does nothing for a null or unused record, so calling it on a siege already wound up is harmless.
// The place and the winning camp are read once here and serve all stages of this call.
void EndSiege(CWarRecord* record) {
    if (!record || !record->bIsInUse()) return;
    // The result, the merits and the captives are told over the map, not
    // over the screen of the siege that has just ended.
    if (IsSiegeScreenOf(record)) CloseSiegeScreen();
    EndProgress& progress = g_EndProgress[ProgressIndex(record)];
    const int placeId = record->GetPlaceId();
    const int camp = record->GetDecidedCamp();
    // The pointer is dropped before the record is wound up, so the fighting code, which tests it
    // for null, no longer works on this siege.
    if (g_CurrentSiege == record) g_CurrentSiege = nullptr;
    // Each stage runs once per end; a rerun after a request skips the stages
    // already passed (see EndProgress).
    if (progress.stage == 0) {
        g_ProtagonistFactionAtSiegeEnd = GetProtagonistFactionId();
        RecordSiegeFactions(record);
        AnnounceSiegeResult(record);
        ShowSiegeMerits(record);
        AwardSiegeExperience(record);
        if (bIsValidPlaceId(placeId)) GetPlaceById(placeId).SetBattleFlag(0);
        for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
            CArmy* army = ActiveSideArmy(record, side);
            if (!army) continue;
            army->ClearMoveTarget(1);
            army->Record().state.word &= static_cast<uint16_t>(~ARMY_NOTICE_GIVEN);
            army->Record().state.battleTally = 0;
            // Sides 0 and 1 have a camp pool of provisions; it is returned to their armies here,
            // once, under the protection of stage 0.
            if (side <= 1) army->nAddProvisions(static_cast<int>(record->GetCampProvisions(side)));
        }
        // The world map's refresh must not draw the garrison's army.
        CArmy* garrison = ActiveSideArmy(record, 0);
        if (garrison && garrison->IsStationed()) {
            // The active bit is taken away just for the refresh and must be put back at once,
            // since ActiveSideArmy would otherwise miss the garrison in all later steps.
            garrison->Record().state.word &= static_cast<uint16_t>(~ARMY_ACTIVE);
            RefreshAfterSiegeChange();
            garrison->Record().state.word |= ARMY_ACTIVE;
        } else {
            RefreshAfterSiegeChange();
        }
        progress.eventRan = 0;
        if (record->bIsSideActive(0) && record->bIsSideActive(1)) {
            const int defender = record->GetSideArmy(0)->GetCommander();
            // Marked before the trigger fires. ApplyPrisonerFlags takes the mark off again in
            // stage 2 when an attacking army is still active.
            if (record->Header().ceasePolitical == 3 && defender < 1000) GetPerson(defender).SetReleased(1);
            CTriggerContext context;
            context.InitSiegeEnd(14, record->GetSideArmyIndex(1), record->GetSideArmyIndex(0),
                                 camp == WAR_CAMP_NONE ? 1 : 0, placeId, 101);
            progress.eventRan = FireTrigger(context) ? 1 : 0;
        }
        // The stage is stored before the stop test, so the return below counts this stage as done.
        progress.stage = 1;
        if (bStopRequested()) return;
    }
    // The trigger's event may have wound up the record itself. Then only the ship technologies
    // remain to be checked.
    if (!record->bIsInUse()) {
        if (bStopRequested()) return;
        CheckShipTechnologies();
        return;
    }
    if (progress.stage == 1) {
        LeaveSiege(record, progress.eventRan && bStopRequested(), camp, &progress.sendPlayerHome);
        // The order matters: armies based at the place go first, then their supporters, then the
        // terms are carried out under the old owner, and only then does the place change hands.
        // Its defence is mended last.
        if (camp == 1) LoseArmiesBasedAt(placeId);
        SendLinkedArmiesHome(record);
        CarryOutCeasefireTerms(record);
        if (camp == 1) CapturePlace(record, placeId, ActiveSideArmy(record, 1));
        RestorePlaceDefence(record);
        progress.stage = 2;
        if (bStopRequested()) return;
    }
    if (progress.stage == 2) {
        if (CArmy* attacker = ActiveSideArmy(record, 1)) {
            const int owner = record->Side(1).GetOwnerFactionId();
            const int head = bIsValidFactionId(owner) ? GetFactionById(owner).GetHeadId() : PERSON_NONE;
            ApplyPrisonerFlags(attacker->GetCommander(), head);
        }
        progress.stage = 3;
        if (bStopRequested()) return;
    }
    if (progress.stage == 3) {
        MakeDefenderVassal(record);
        progress.stage = 4;
        if (bStopRequested()) return;
    }
    RefreshAfterSiegeChange();
    TellStormedCastle(record, camp);
    if (record->bHasPlayerArmy()) {
        if (bIsValidPlaceId(placeId)) {
            GetPlaceById(placeId).AddIntelDetail(1, 2);
            GetPlaceById(placeId).AddIntelDetail(2, 2);
        }
        g_GameSound.SwitchBGM(GetArmyByIndex(0).IsActive() ? 17 : GetProtagonistBgmTrack(), 1, 1000);
    }
    // Copied out because the progress may be reset together with the record.
    const int sendHome = progress.sendPlayerHome;
    record->Clear();
    // The panel forgets the siege also away from the world map; there the
    // map's scene is refreshed too.
    RedrawStatusPanel();
    RefreshAfterSiegeChange();
    // The player is moved only after the record is cleared and the map refreshed, so the new scene
    // does not show the finished siege.
    if (sendHome) g_Navigator.GoToPlace(GetPerson(GetProtagonistId()).GetHomePlaceId());
    CheckShipTechnologies();
}
