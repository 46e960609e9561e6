/*
 * Ends the protagonist's service step by step, with LeaveService as the driver. The parting comes
 * first, as a talk or as a fight, and nothing is recorded if it falls through. Then the
 * subordinates are dealt with, the head and the faction are marked, and a new home is chosen,
 * while the protagonist still belongs to the faction, because these steps read his faction, rank
 * and old home. His own release and the new home come last.
 */
#include "persons/leaving_service.h"

#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/band_tables.h"
#include "world/careers.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdint>

namespace {

CPerson& LeavingServicePerson(int id) { return GetAnyPersonById(id); }
CPerson& LeavingServicePr() { return LeavingServicePerson(Me()); }

// A subordinate's liking for the protagonist, by which the one who speaks
// for them is chosen.
uint32_t IntimacyScore(CPerson& candidate, int) { return static_cast<uint32_t>(candidate.GetIntimacy()) + 1; }

}  // namespace

void LeaveTalk(int person) {
    ISay(10488, person);
    Says(person, 10490);
    ISay(10491, person);
    Says(person, 10493);
    ISay(10495, person);
    // The warmer passage needs a difference above 40: intimacy 70 with compatibility 20 gives 50
    // and plays it, 60 with 20 gives exactly 40 and does not.
    if (std::max(LeavingServicePerson(person).GetIntimacy() - GetInnateCompatibility(person, Me()), 0) > 40) {
        Says(person, 10497);
        ISay(10499, person);
        Says(person, 10501);
    }
    Says(person, 10502);
    ISay(10505, person);
    Says(person, 10507);
    ISay(10510, person);
}

// Returns 0 when he backs out at the question or when the shell has a request pending after the
// fight. A lost fight also returns 1, with the game over requested, so LeaveService then runs on
// to its end. The music playing at the start is put back on both the refusal and the fought-out
// path.
int LeaveBandFight(int person) {
    const int music = g_GameSound.GetBGMNum();
    g_GameSound.SwitchBGM(25, 1, 1000);
    Says(person, 6102);
    ISay(6103, person);
    Says(person, 6104);
    ISay(6105, person);
    InteractionTalk().Sound(18);
    Says(person, 6106);
    if (!Asks(person, 6107)) {
        Says(person, 6108);
        g_GameSound.SwitchBGM(music, 1, 1000);
        return 0;
    }
    Says(person, 6109);
    InteractionTalk().Close();
    CFightParty party;
    // The band's exit: the set-up word of this fight.
    party.nFlags = 4;
    const int won = bRunSceneFight(64, person, &party);
    // A pending request means the scene is being left, so no further lines are spoken and the
    // result of the fight is ignored.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return 0;
    if (won) {
        Says(person, 6110);
        ISay(6111, person);
        Says(person, 6112);
        ISay(6113, person);
    } else {
        Says(person, 6114);
        ISay(6115, person);
        g_Shell.RequestGameOver(0, person, 2);
    }
    g_GameSound.SwitchBGM(music, 1, 1000);
    return 1;
}

// The home drawn is still the old one, since LeaveService sets the new home at its very end. One
// update scope spans everything from closing the talk to the iris, so the half-changed scene is
// not presented in between.
void ShowHomeBackdrop() {
    CUpdateScope batch;
    InteractionTalk().Close();
    g_Navigator.SceneShowMarkers(0);
    g_Navigator.ShowSceneControls(0);
    g_Navigator.cachedPlace = PLACE_NONE;
    g_Navigator.DrawFacilityBackdrop(33, LeavingServicePr().GetHomePlaceId(), Me());
    TransIris(1, 0);
}

void DismissSubordinatesOnLeaving() {
    uint32_t subs[STATUS_PERSON_COUNT];
    // Scoring by intimacy makes GetSubordinateQueryBest below answer the subordinate who likes him
    // most. That answer belongs to the latest query, so run no other one in between.
    const int n = QuerySubordinates(Me(), subs, 0, IntimacyScore, PLACE_NONE, 7);
    if (n == 0) return;
    if (GetProtagonistFactionKind() == FACTION_KIND_FORCE) {
        const int best = GetSubordinateQueryBest();
        if (bIsPersonId(best)) {
            Says(best, 10512);
            ISay(10514, best);
            Says(best, 10515);
            ISay(10517, best);
            Says(best, 10518);
            ISay(10520, best);
            Says(best, 10521);
            InteractionTalk().Close();
            // The pause stays black: with the update open from the dissolve
            // out to the dissolve in, nothing that changes meanwhile (an
            // animation's step) presents the scene again.
            CUpdateScope update;
            TransDissolveToColour(0, 0);
            WaitFrames(20);
            TransDissolveFromColour(0, 0);
        }
    }
    // Looked up once, before the loop, through the faction he still belongs to; PLACE_NONE when
    // there is no valid faction or head, and the homes are then left alone.
    const int headHome = [] {
        const int faction = LeavingServicePr().GetFactionId();
        const int head = bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
        return bIsAnyPersonId(head) ? LeavingServicePerson(head).GetHomePlaceId() : PLACE_NONE;
    }();
    for (int i = 0; i < n; ++i) {
        const int id = static_cast<int>(subs[i]);
        CPerson& s = LeavingServicePerson(id);
        s.SetFormerVassalFlag(1);
        // Officers with vassal status 2 are released from service. The others stay behind in the
        // faction: intimacy and standing drop to 1 and they move to the head's home.
        if (s.GetVassalStatus() == 2 && bIsOfficerId(id)) {
            ReleasePersonFromService(id, 1);
        } else {
            s.SetIntimacy(1);
            s.SetStanding(1, PERSON_NONE);
            if (bIsValidPlaceId(headHome)) s.SetHomePlace(headHome);
        }
    }
}

int ChooseNewHome(int kind) {
    CPerson& me = LeavingServicePr();
    const int home = me.GetHomePlaceId();
    // The default answer: the town of the country he lives in now. With no valid home, that
    // invalid id itself is passed on, so the caller may get it back.
    const int t = bIsValidPlaceId(home) ? CountryToTownId(GetPlaceById(home).GetCountryId()) : home;
    if (kind == FACTION_KIND_MOUNTAIN_BAND) return t;
    // The cast to COfficer holds just for persons with an officer record, so the check must come
    // first. Spouse ids 0 to 1099 count as married.
    const int spouse = me.HasOfficerRecord() ? static_cast<COfficer&>(me).GetSpouseId() : PERSON_NONE;
    const int married = spouse >= 0 && spouse < 1100;
    if (married) {
        Says(spouse, 10523);
        ISay(10524, spouse);
    }
    if (kind != FACTION_KIND_MERCHANT_HOUSE) {
        if (married) {
            Says(spouse, 10525);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(t), 0);
            ISay(10526, spouse);
        } else {
            ISay(10527, Me());
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(t), 0);
            ISay(10528, Me());
        }
        return t;
    }
    // LeaveService clears the goods after this call, so the weight is read with everything still
    // on him. Carrying nothing, he stays in the default town; otherwise a random town of the
    // province is picked, with the default as fallback.
    if (GetProtagonistTable().nGetCarriedWeight() == 0) return t;
    ISay(16532, Me());
    g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 1);
    InteractionTalk().Narrate(16533);
    ISay(16534, Me());
    const int town = PickRandomTownInProvince(home);
    return bIsValidPlaceId(town) ? town : t;
}

int AskToResign(int superior) {
    if (GetProtagonist().GetJobStatus() != 0) {
        InteractionTalk().Narrate(10487);
        return 0;
    }
    if (!InteractionTalk().AskYesNoText(10486)) return 0;
    InteractionTalk().Close();
    const int left = LeaveService(superior);
    g_MessageWindow.Begin(kTalkZOrder);
    return left;
}

// The kind and the faction id are read up front because the release near the end may change them.
// The return after LeaveBandFight comes before any record is touched, so a refused fight leaves
// his service as it was.
int LeaveService(int person) {
    const int kind = GetProtagonistFactionKind();
    const int f = LeavingServicePerson(person).GetFactionId();
    CFaction& faction = GetFactionById(f);
    if (kind == FACTION_KIND_MOUNTAIN_BAND) {
        if (!LeaveBandFight(person)) return 0;
        faction.SetStateMode(2);
        if (bIsMountainBandFactionId(f))
            GetMountainBandTable().GetBand(FactionIdToMountainBandIndex(f)).SetGrudgeCounter(0);
    } else {
        LeaveTalk(person);
        faction.SetStateMode(1);
        if (kind != FACTION_KIND_MERCHANT_HOUSE) ShowHomeBackdrop();
    }
    if (LeavingServicePr().GetVassalStatus() == 1) DismissSubordinatesOnLeaving();
    CPerson& p = LeavingServicePerson(person);
    p.SetIntimacy(1);
    p.SetFormerVassalFlag(2);
    p.SetFormerRelationFlag(1);
    faction.SetStateTimer(6);
    const int home = ChooseNewHome(kind);
    CProtagonist& state = GetProtagonistTable();
    // An instruction from the faction he leaves is dropped together with its term; one from
    // another faction stands.
    if (bIsValidFactionId(f) && state.GetInstructedFaction() == f) {
        state.SetInstructedFaction(FACTION_NONE);
        state.SetInstructionTerm(0);
    }
    if (kind == FACTION_KIND_MERCHANT_HOUSE) {
        state.ClearGoods();
        for (int x = 0; x < FACTION_COUNT; ++x) GetFactionById(x).SetFunds(0);
        for (int i = 0; i < 15; ++i) {
            state.SetFactionSlot(i, FORCE_NONE);
            state.SetPersonListA(i, PERSON_NONE);
        }
    }
    ReleasePersonFromService(Me(), 1);
    // Has to follow the release, so that the chosen home is what stands in the end, whatever the
    // release does to his record.
    LeavingServicePr().SetHomePlace(home);
    return 1;
}
