/*
 * Runs the player's siege as a cycle of council and battle, and carries out the orders given in
 * council. Council flags in the war record drive the cycle: they tell whether a council is open,
 * whether one has been requested and of which kind it is. Leaving the council in battle mode
 * clears them, and quarter-days then pass until a new request or the end of the player's part.
 * Talks, relief and withdrawal go through the side's commander, who may refuse when the
 * protagonist is not in command. The siege is settled only after the screen has closed.
 */
#include "siege/siege_player.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "events/trigger.h"
#include "info/person_list.h"
#include "info/person_window.h"
#include "info/tactic_list.h"
#include "shell/career_music.h"
#include "shell/game_shell.h"
#include "siege/ceasefire_talks.h"
#include "siege/ceasefire_view.h"
#include "siege/siege.h"
#include "siege/siege_cutins.h"
#include "siege/siege_screen.h"
#include "siege/siege_tactics.h"
#include "siege/siege_tutorial.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/id_lists.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/world_data.h"
#include "worldmap/relief_requests.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Daily flags: the commander was asked for talks, refused relief, was
// asked to withdraw today.
constexpr uint8_t kAskedTalks = 1, kRefusedRelief = 2, kAskedWithdrawal = 4;
// All the council state that has to go when battle begins. Clearing the kind too keeps the next
// council from repeating the opening trigger and deployment.
constexpr uint32_t kCouncilBits = WAR_COUNCIL_OPEN | WAR_COUNCIL_REQUESTED | (3u << WAR_COUNCIL_KIND_SHIFT);
// The destination code of a quarter-day passed on the siege screen.
constexpr uint32_t kSiegeStepDestination = 45;
constexpr uint32_t kMenuZ = 2048;

bool SiegePlayerNoRequest() { return g_Shell.nGetRequestCode() == REQUEST_NONE; }
int Commander(const CWarRecord& r, int side) { return r.Unit(side * WAR_UNITS_PER_SIDE).person; }
bool SiegePlayerIsNamed(int person) { return person >= 0 && person < 1000; }

// A person says a message to the listener in the talk window.
void SayAs(int speaker, int message, int listener) {
    g_MessageText.SetPersonArg(static_cast<uint32_t>(speaker), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(listener), 1);
    // The text is built after both persons are set because it may name them. The window stays open
    // for further lines, so callers end it after the last one.
    const std::string text = g_MessageText.GetText(static_cast<MessageId>(message));
    g_MessageWindow.ShowSpeakerText(speaker, text.c_str(), 1);
}

int AskYesNo(int message) {
    const std::string text = g_MessageText.GetText(static_cast<MessageId>(message));
    return TalkAskYesNoText(text.c_str(), nullptr);
}

int RunScreenModal(CWarRecord& r) {
    if (!IsSiegeScreenOf(&r)) return -1;
    return RunModal();
}

}  // namespace

// ------------------------------------------------------------ the loop

void RunPlayerSiege() {
    CWarRecord* r = GetWarTable().GetPlayerRecord();
    if (!r) return;
    OpenSiegeScreen(r);
    // The tutorial's siege runs its lesson on the open screen; it leaves for
    // the title.
    if (r->IsTutorial() && IsSiegeScreenOf(r)) {
        RunSiegeTutorial();
        // Without a pending request the tutorial's siege carries on into the normal loop below.
        if (!SiegePlayerNoRequest()) {
            CloseSiegeScreen();
            g_GameSound.StopBGM(1000);
            return;
        }
    }
    bool ended = false;
    while (!ended && SiegePlayerNoRequest()) {
        // 3.1: the protagonist's area, else the keep.
        if (IsSiegeScreenOf(r)) {
            const WarUnitRecord* own = r->FindProtagonistUnit();
            g_SiegeScreen->SelectArea(own && own->bIsFit() ? own->GetArea() : AREA_MAIN_KEEP);
        }
        WarHeaderRecord& h = r->Header();
        // A council already marked open skips this preparation, so returning to the council
        // through the continue below does not fire the trigger or deploy the units again.
        if (!(h.flags & WAR_COUNCIL_OPEN)) {
            const int kind = static_cast<int>((h.flags >> WAR_COUNCIL_KIND_SHIFT) & 3);
            const int side = r->GetPlayerSide();
            if (kind == 1) {
                CTriggerContext context;
                context.InitBattleScreen(16, r->GetSideArmyIndex(1), r->GetSideArmyIndex(0), GetWeather(),
                                         r->GetPlaceId());
                FireTrigger(context);
                if (!SiegePlayerNoRequest()) break;
            }
            // Another commander places the units and reports it. A protagonist in command does not
            // have the areas chosen for him here.
            if ((kind == 1 || kind == 2) && side < WAR_SIDE_COUNT && !IsProtagonistId(Commander(*r, side))) {
                ChooseSideAreas(*r, side, 0);
                ReportSideDeployment(*r, side);
            }
        }
        // The trigger and the deployment talk may have ended the siege or closed the screen, so
        // both are tested before the council starts.
        if (!r->bIsInUse() || !IsSiegeScreenOf(r)) break;
        h.flags |= WAR_COUNCIL_OPEN;
        g_SiegeScreen->SetMode(SIEGE_MODE_COUNCIL);
        RunScreenModal(*r);
        if (!SiegePlayerNoRequest()) break;
        // An order that decided the siege (a withdrawal, a ceasefire) or took
        // the player's army out of it ends the council for good.
        if (!r->bIsInUse() || r->bIsDecided() || !r->bHasPlayerArmy()) break;
        // Leaving the modal loop in any mode but battle goes back to the council, and no time
        // passes.
        if (!IsSiegeScreenOf(r) || g_SiegeScreen->mode != SIEGE_MODE_BATTLE) continue;
        h.flags &= ~kCouncilBits;
        // Quarter-days pass until the siege leaves the player or a council is asked for.
        for (;;) {
            // The shell's destination is replaced only for the length of one step. It is put back
            // on both paths, also when a request interrupts the step.
            const uint32_t destination = g_Shell.nGetDestinationCode();
            const int day = GetDay();
            g_Shell.SetDestinationCode(kSiegeStepDestination);
            GetWorld().StepTime();
            GetWorld().CWorldHeader::Record().moveTick = 0;
            if (!SiegePlayerNoRequest()) {
                g_Shell.SetDestinationCode(destination);
                ended = true;
                break;
            }
            g_Shell.SetDestinationCode(destination);
            // A step is a quarter-day, so health is reduced only on the step that changes the day.
            if (GetDay() != day) GetProtagonistTable().nSubHealth(1);
            if (!r->bIsInUse() || r->bIsDecided() || !r->bHasPlayerArmy()) {
                ended = true;
                break;
            }
            if (!IsSiegeScreenOf(r)) OpenSiegeScreen(r);
            if (r->Header().flags & WAR_COUNCIL_REQUESTED) break;
        }
    }
    CloseSiegeScreen();
    // With a request pending the record keeps its flags, so a council that was open stays marked
    // open.
    if (!SiegePlayerNoRequest() || !r->bIsInUse()) return;
    r->Header().flags &= ~(WAR_COUNCIL_OPEN | (3u << WAR_COUNCIL_KIND_SHIFT));
    // The state is updated before the test for a decision, so EndSiege acts on the current result.
    // An undecided siege that no longer has the player's army only changes the music.
    r->UpdateState();
    if (r->bIsDecided()) EndSiege(r);
    else if (!r->bHasPlayerArmy())
        g_GameSound.SwitchBGM(GetArmyByIndex(0).IsActive() ? 17 : GetProtagonistBgmTrack(), 1, 1000);
}

void ReportSideDeployment(CWarRecord& r, int side) {
    if (side < 0 || side >= WAR_SIDE_COUNT) return;
    bool any = false;
    for (int u = 1; u < WAR_UNITS_PER_SIDE; ++u) any = any || r.Unit(side * WAR_UNITS_PER_SIDE + u).bIsFit();
    // A commander with no other fit unit has no one to address, so the report is left out.
    if (!any) return;
    SayAsSiegeUnit(r, side * WAR_UNITS_PER_SIDE, 12527, WAR_SLOT_NONE, 1);
    g_MessageWindow.End();
    for (int u = 1; u < WAR_UNITS_PER_SIDE; ++u) {
        const WarUnitRecord& w = r.Unit(side * WAR_UNITS_PER_SIDE + u);
        if (w.bIsFit() && IsProtagonistId(w.person) && IsSiegeScreenOf(&r)) g_SiegeScreen->SelectArea(w.GetArea());
    }
}

// ------------------------------------------------------------ orders

int NegotiateFromSiege(CWarRecord& r, int side) {
    // Every path returns 0, so the result does not tell whether talks took place.
    if (side < 0 || side >= WAR_SIDE_COUNT) return 0;
    const int commander = Commander(r, side);
    int envoy = GetProtagonistId();
    if (IsProtagonistId(commander)) {
        uint32_t ids[WAR_UNITS_PER_SIDE];
        int n = 0;
        for (int u = 0; u < WAR_UNITS_PER_SIDE; ++u) {
            const WarUnitRecord& w = r.Unit(side * WAR_UNITS_PER_SIDE + u);
            if (w.bIsFit() && SiegePlayerIsNamed(w.person)) ids[n++] = w.person;
        }
        // A protagonist in command chooses an envoy among the fit named persons, himself included.
        // With fewer than two there is no choice and he goes himself.
        if (n >= 2) {
            SayAsSiegeUnit(r, side * WAR_UNITS_PER_SIDE, 12528, WAR_SLOT_NONE, 1);
            g_MessageWindow.End();
            CPersonListParams params(7, 7, 1, 0, PERSON_NONE);
            const int chosen =
                nChoosePerson(ids, n, &params, Big5C("選擇交涉使者"), 0, nullptr, nullptr, 0, 0, 1360, 0, 0);
            if (!bIsPersonId(chosen)) return 0;
            envoy = chosen;
        } else envoy = commander;
    }
    CeasefireTerms terms;
    if (RunSituationView(r, side, envoy, terms) != 0) return 0;
    // Set before the commander is consulted, so a refusal also counts as having asked today. Talks
    // are marked as held only once they have run.
    if (!IsProtagonistId(commander)) r.Header().dailyFlags |= kAskedTalks;
    if (ConsultOnCeasefire(r, side, envoy, terms)) {
        RunCeasefireTalks(r, terms);
        r.Header().SetTalksHeldToday(GetSiegeCampOfSide(side), 1);
    }
    return 0;
}

void RequestRelief(CWarRecord& r, int side) {
    if (side < 0 || side >= WAR_SIDE_COUNT) return;
    const int commander = Commander(r, side), me = GetProtagonistId();
    const int camp = GetSiegeCampOfSide(side);
    if (IsProtagonistId(commander)) {
        SayAs(commander, 12475, commander);
    } else {
        SayAs(me, 12476, commander);
        const int score = nGetSiegeScore(r, camp == 1 ? 1 : 0);
        // The better the camp stands, the likelier the refusal. Rand(151) draws 0 to 150, so a
        // score of 75 is refused for draws 0 to 75, 76 of 151. A negative score is not refused,
        // and 150 or more is refused on any draw.
        if (score - Rand(151) >= 0) {
            SayAs(commander, camp == 1 ? 12478 : 12479, me);
            r.Header().dailyFlags |= kRefusedRelief;
            g_MessageWindow.End();
            return;
        }
        SayAs(commander, 12477, me);
    }
    g_MessageWindow.End();
    CArmy* army = r.GetSideArmy(side);
    if (!army || !RequestHelpInSiege(me, *army, camp == 1 ? 1 : 0, 0, 0, PLACE_NONE)) return;
    r.Header().SetReliefRequested(camp, 1);
    bool sent = false;
    for (const ArmyTargetEntry& e : army->Record().state.entries) {
        // Bits 2 to 10 hold the place, and an entry counts when bit 1 is set and bit 0 clear. A
        // word of 22 gives place 5 and counts. The merit of 200 is granted once, however many
        // entries count.
        const int place = (e.word0 >> 2) & 0x1FF;
        if (place < PLACE_EMPTY && !(e.word0 & 1) && (e.word0 & 2)) sent = true;
    }
    army->ShowPendingReports();
    if (sent)
        if (WarUnitRecord* own = r.FindProtagonistUnit()) own->nAddMerit(200);
}

void RequestWithdrawal(CWarRecord& r, int side) {
    if (side < 0 || side >= WAR_SIDE_COUNT) return;
    const int commander = Commander(r, side), me = GetProtagonistId();
    const int camp = GetSiegeCampOfSide(side);
    bool agreed = false;
    if (IsProtagonistId(commander)) {
        if (!AskYesNo(12481)) return;
        SayAs(commander, IsSiegeMainSide(side) ? 12482 : 12483, commander);
        agreed = true;
    } else {
        if (!AskYesNo(12484)) return;
        // Recorded once the player confirms and before the commander answers, so a refused request
        // uses up the day as well.
        r.Header().dailyFlags |= kAskedWithdrawal;
        const int score = nGetSiegeScore(r, camp == 1 ? 1 : 0);
        const bool strong = r.nGetSideTroops(side) >= 2000;
        SayAs(me, score >= 0 ? 12487 : strong ? 12486 : 12485, commander);
        const int delta = r.nGetCampTroops(camp) - r.nGetCampTroops(1 - camp);
        // A side under 2000 troops whose camp is outnumbered agrees without a draw.
        if (!strong && delta < 0) {
            SayAs(commander, 12488, me);
            agreed = true;
        } else if (r.Header().GetDays() > 10 && score - Rand(151) < 0) {
            // From day 11 the score decides by chance: at 50, draws 51 to 150 agree, 100 of 151. A
            // negative score is enough on any draw.
            SayAs(commander, IsSiegeMainSide(side) ? 12489 : 12490, me);
            agreed = true;
        } else {
            SayAs(commander, camp == 1 ? 12491 : 12492, me);
        }
    }
    g_MessageWindow.End();
    // The side is withdrawn only after the talk window has ended.
    if (agreed) r.WithdrawSide(side, 0);
}

// ------------------------------------------------------ council orders

void ToggleUnitDelegation(CWarRecord& r, int slot) {
    if (slot < 0 || slot >= WAR_UNIT_COUNT) return;
    WarUnitRecord& u = r.Unit(slot);
    if (u.bIsCommanded()) {
        if (!AskYesNo(12494)) return;
        // Bit 7 of the stance byte means the unit takes the player's commands. The other bits are
        // kept.
        u.stanceByte = static_cast<uint8_t>(u.stanceByte & 0x7F);
    } else {
        if (!AskYesNo(12495)) return;
        u.stanceByte = static_cast<uint8_t>(u.stanceByte | 0x80);
    }
    // Clears the planned action and position whichever way the unit was switched, so an old order
    // does not carry over. The high byte stays.
    u.order = static_cast<uint16_t>(u.order & 0xFF00);
    RefreshSiegeUnitMarker(r, slot);
}

void ChooseDelegation(CWarRecord& r, int side) {
    if (side < 0 || side >= WAR_SIDE_COUNT) return;
    int slots[WAR_UNITS_PER_SIDE];
    int n = 0;
    if (IsProtagonistId(Commander(r, side))) {
        // A protagonist in command gets all units of the side, and the menu below greys out those
        // that are not fit. Otherwise only his own fit unit is offered.
        for (int u = 0; u < WAR_UNITS_PER_SIDE; ++u) slots[n++] = side * WAR_UNITS_PER_SIDE + u;
    } else {
        const int own = r.GetProtagonistSlot();
        if (own < WAR_UNIT_COUNT && r.Unit(own).bIsFit()) slots[n++] = own;
    }
    if (n == 0) return;
    if (n == 1) {
        ToggleUnitDelegation(r, slots[0]);
        return;
    }
    // Names and enabled rows are rebuilt on each pass, so several units can be switched in a row
    // until the menu is cancelled.
    for (;;) {
        std::string names[WAR_UNITS_PER_SIDE];
        const char* texts[WAR_UNITS_PER_SIDE];
        uint32_t enabled[WAR_UNITS_PER_SIDE];
        int32_t values[WAR_UNITS_PER_SIDE];
        for (int i = 0; i < n; ++i) {
            names[i] = r.Unit(slots[i]).bHasPerson() ? GetSiegeUnitName(r, slots[i])
                                                     : std::string(GetArmySlotLabel(slots[i] % 5));
            texts[i] = names[i].c_str();
            enabled[i] = r.Unit(slots[i]).bIsFit() ? 1 : 0;
            values[i] = i;
        }
        MenuDesc desc;
        InitMenuDesc(&desc, texts, static_cast<uint32_t>(n), MENU_CANCELLABLE, nullptr, nullptr, enabled, values,
                     nullptr, nullptr, nullptr, 13);
        const std::string text = g_MessageText.GetText(12493);
        const int32_t choice = TalkAskMenuText(&desc, text.c_str(), nullptr);
        if (choice < 0 || choice >= n || !SiegePlayerNoRequest()) break;
        ToggleUnitDelegation(r, slots[choice]);
    }
    g_MessageWindow.End();
}

void ToggleCouncilRequest(CWarRecord& r) {
    WarHeaderRecord& h = r.Header();
    if (!(h.flags & WAR_COUNCIL_REQUESTED)) {
        // The old kind is cleared before kind 3 is set, as the two bits would otherwise mix.
        // RunPlayerSiege sees the request after the current quarter-day and returns to the
        // council.
        h.flags = (h.flags & ~(3u << WAR_COUNCIL_KIND_SHIFT)) | WAR_COUNCIL_REQUESTED | (3u << WAR_COUNCIL_KIND_SHIFT);
        TalkNoticeToPlayer(12523);
    } else {
        h.flags &= ~(WAR_COUNCIL_REQUESTED | (3u << WAR_COUNCIL_KIND_SHIFT));
        TalkNoticeToPlayer(12524);
    }
}
