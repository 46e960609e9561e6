/*
 * Talks a keeper into breaking away from his faction, or lets the protagonist break from his own
 * lord. An attempt goes through the agreement test for its mode, which weighs feelings, then the
 * size of the faction, then a chance, and ends in the founding of a faction or in a refusal that
 * costs intimacy. Both kinds of rebellion find a free slot, set up the new faction against the old
 * one and then move the protagonist into it. The argument slots of the message text are shared
 * state, so each name has to be set before the line that uses it.
 */
#include "persons/rebellion.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "persons/interaction_talk.h"
#include "shell/career_music.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr int kNotifier = 1073;
constexpr uint32_t kNoticeImage = 0x18027;

CPerson& RebellionPerson(int id) { return GetAnyPersonById(id); }
CInteractionTalk& RebellionTalk() { return InteractionTalk(); }
void RebellionTo(int speaker, MessageId id, int listener) { RebellionTalk().Say(speaker, id, listener); }
// PERSON_NONE comes back for a person without a valid faction. The answer follows his present
// faction, so callers that need the old head ask before anyone is moved.
int HeadOf(int person) {
    const int f = RebellionPerson(person).GetFactionId();
    return bIsValidFactionId(f) ? GetFactionById(f).GetHeadId() : PERSON_NONE;
}

// The places of the kind that the person holds.
int CountHeldPlaces(int person, int first, int last) {
    // Both ends of the range count, so 246 to 257 covers twelve places.
    int n = 0;
    for (int p = first; p <= last; ++p)
        if (GetPlaceById(p).GetHolderId() == person) ++n;
    return n;
}

// The buffer has room for PLACE_COUNT ids, but only the count returned by the query is used.
int CountFactionPlaces(int faction) {
    uint32_t ids[PLACE_COUNT];
    return QueryPlaces(ids, 0, nullptr, faction, COUNTRY_NONE, PROVINCE_ANY);
}

bool HasFreeSlotFor(int keeper) {
    const int kind = RebellionPerson(keeper).GetFactionKind();
    // A merchant house has no slot a new house could be founded in: its man
    // never agrees, so no rebellion starts that would found nothing.
    if (kind == FACTION_KIND_MERCHANT_HOUSE) return false;
    // The skip of 1 matches the search in RebelWithProtagonist, so for two men of the same faction
    // kind the test and the founding look for the same slot.
    return bIsValidFactionId(FindFreeFactionOfKind(kind, 1));
}

// The court learns of a rebellion: the backdrop of the facility at the place,
// the notifier's report to the head, the head's answer.
void CourtLearns(uint32_t facility, int place, int backdropPerson, int head, int rebel, int instigator,
                 bool courtMusic) {
    {
        // The inner block ends the update scope once the backdrop is in place, before the first
        // line is spoken.
        CUpdateScope update;
        RebellionTalk().Close();
        g_Navigator.SceneShowMarkers(0);
        g_Navigator.ShowSceneControls(0);
        g_Navigator.DrawFacilityBackdrop(facility, place, backdropPerson);
        TransIris(1, 0);
    }
    if (courtMusic) g_GameSound.SwitchBGM(26, 1, 1000);
    RebellionTo(kNotifier, 3316, head);
    // Place slot 2 and person slot 2 are separate. The person slot holds the rebel, then the
    // instigator for 3323, then the rebel again for 3324, so these calls can't be moved away from
    // their lines.
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(RebellionPerson(rebel).GetHomePlaceId()), 2);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(rebel), 2);
    RebellionTo(kNotifier, 3318, head);
    RebellionTo(head, 3319, kNotifier);
    RebellionTo(kNotifier, 3321, head);
    RebellionTo(head, 3322, kNotifier);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(instigator), 2);
    RebellionTo(kNotifier, 3323, head);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(rebel), 2);
    RebellionTo(head, 3324, kNotifier);
}

void SetUpNewFaction(int nf, int pf, int head) {
    CFaction& n = GetFactionById(nf);
    CFaction& old = GetFactionById(pf);
    // Founded as any new faction is: the head and the men who follow him
    // become notorious by it, and the rebels once more below.
    n.InstallHead(head, 1, 1, 0);
    n.SetGrandPolicy(2);
    old.SetFriendshipLevel(nf, 0);
    n.SetFriendshipLevel(pf, 0);
    old.AddHostilityMonths(nf, 48);
    old.SetStateMode(3);
    // The new faction takes a reversed view of the other factions of the old one's kind. An old
    // friendship of 5 becomes 15, and 20 becomes 0; anything above 20 passes a negative value to
    // SetFriendship.
    for (int f = 0; f < FACTION_COUNT; ++f) {
        if (f == nf || f == pf || GetFactionKind(f) != GetFactionKind(pf)) continue;
        n.SetFriendship(f, 20 - old.GetFriendship(f));
    }
}

}  // namespace

// Turns the index of a kind's own table into a faction id. Forces use their index unchanged, while
// bands add the first id of their kind. An index outside the table's range, negative ones
// included, becomes FACTION_NONE.
int FindFreeFactionOfKind(int kind, int skip) {
    switch (kind) {
    case FACTION_KIND_FORCE: {
        const int i = GetForceTable().FindFreeForce(skip);
        return i >= 0 && i < FORCE_COUNT ? i : FACTION_NONE;
    }
    case FACTION_KIND_MOUNTAIN_BAND: {
        const int i = GetMountainBandTable().FindFreeBand(skip);
        return i >= 0 && i < 15 ? FIRST_MOUNTAIN_BAND_FACTION + i : FACTION_NONE;
    }
    case FACTION_KIND_WATER_BAND: {
        const int i = GetWaterBandTable().nFindFreeBand(skip);
        return i >= 0 && i < 15 ? FIRST_WATER_BAND_FACTION + i : FACTION_NONE;
    }
    default: return FACTION_NONE;
    }
}

// Each test can end it with 0, and the random draw comes last. The keeper must be less loyal than
// he is intimate, and a compatibility of 0 with his head rules him out.
int bLordMayRebel(int k) {
    const int p = Me();
    CPerson& keeper = RebellionPerson(k);
    const int a = GetInnateCompatibility(k, p);
    const int i = keeper.GetIntimacy();
    const int b = GetInnateCompatibility(k, HeadOf(k));
    // A higher compatibility value counts against agreement here, and every 5 points of intimacy
    // take 1 off it. With a value of 40, intimacy 80 gives 40 - 16 = 24 and passes, while 75 gives
    // 25 and fails.
    if (b == 0 || keeper.GetLoyalty() >= i || a - i / 5 >= 25) return 0;
    if (!HasFreeSlotFor(k)) return 0;
    // A keeper of another class still counts as holding one place.
    int count = 1;
    switch (keeper.GetClass()) {
    case 7: count = CountHeldPlaces(k, 0, 179); break;
    case 17: count = CountHeldPlaces(k, 246, 257); break;
    case 22: count = CountHeldPlaces(k, 258, 273); break;
    default: break;
    }
    const int m = std::max(keeper.GetNotoriety(), keeper.GetAmbition());
    const int n = CountFactionPlaces(GetProtagonist().GetFactionId());
    const int t = (keeper.GetSpirit() + 2) * (m / 30 + count);
    // The rest of the faction must be small enough for him to dare it. Spirit 3, m 90 and 2 places
    // give t = 5 * (3 + 2) = 25, so the faction may hold at most 26 places. The unsigned
    // comparison also refuses when n is below count, because the negative difference becomes huge.
    if (static_cast<uint32_t>(n - count) >= static_cast<uint32_t>(t)) return 0;
    const int ambition = keeper.GetAmbition();
    // The chance grows with the square of ambition: 70 gives 49, and 50 gives only 25.
    return Chance(static_cast<uint32_t>(ambition * ambition / 100)) ? 1 : 0;
}

// Unlike bLordMayRebel, intimacy doesn't soften the compatibility limit of 25 here, and the
// protagonist's own places are added to the keeper's.
int bCommanderMayRebel(int k) {
    const int p = Me();
    CPerson& keeper = RebellionPerson(k);
    const int b = GetInnateCompatibility(k, HeadOf(k));
    if (b == 0 || keeper.GetLoyalty() >= keeper.GetIntimacy()) return 0;
    if (GetInnateCompatibility(k, p) >= 25) return 0;
    if (!HasFreeSlotFor(k)) return 0;
    // Starting at 0 matters: a class outside the cases leaves t at 0, and the size test then
    // refuses every time.
    int count = 0;
    switch (keeper.GetClass()) {
    case 6:
    case 7: count = CountHeldPlaces(k, 0, 179) + CountHeldPlaces(p, 0, 179); break;
    case 17: count = CountHeldPlaces(k, 246, 257) + CountHeldPlaces(p, 246, 257); break;
    case 22: count = CountHeldPlaces(k, 258, 273) + CountHeldPlaces(p, 258, 273); break;
    default: break;
    }
    const int n = CountFactionPlaces(GetProtagonist().GetFactionId());
    // Owning entry 1081 adds one to the multiplier. With spirit 3 and 4 places, t rises from 20 to
    // 24.
    const int o = ProtagonistOwnsCatalogueEntry(1081) ? 1 : 0;
    const int t = (keeper.GetSpirit() + 2 + o) * count;
    if (static_cast<uint32_t>(n - count) >= static_cast<uint32_t>(t)) return 0;
    const int ambition = keeper.GetAmbition();
    return Chance(static_cast<uint32_t>(ambition * ambition / 100)) ? 1 : 0;
}

// Returns 0 if the protagonist backs out at the question or one of the keeper's places is in
// battle. Once the proposal is made it returns 1, whether the keeper agrees or refuses.
int nInciteRebellion(int k, int mode) {
    const int p = Me();
    RebellionTalk().Sound(18);
    if (!RebellionTalk().AskYesNo(p, mode == 0 ? 6455 : 3242, k)) return 0;
    ISay(6456, k);
    RebellionTo(k, 6458, p);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(GetProtagonist().GetFactionId()), 0);
    ISay(6459, k);
    RebellionTo(k, 6461, p);
    ISay(6463, k);
    ISay(6473, k);
    uint32_t places[PLACE_COUNT];
    // One place with its battle flag set is enough to stop the plan. The first one found is named
    // in the keeper's answer, and nothing has been changed by then.
    const int n = QueryPlacesOfLord(k, places, 0, nullptr, COUNTRY_NONE, PROVINCE_ANY);
    for (int i = 0; i < n; ++i) {
        if (!GetPlaceById(static_cast<int>(places[i])).GetBattleFlag()) continue;
        g_MessageText.SetPlaceArg(places[i], 0);
        RebellionTo(k, 3241, p);
        return 0;
    }
    RebellionTo(k, 6481, p);
    int agrees = 0;
    if (mode == 0) {
        ISay(6487, k);
        agrees = bLordMayRebel(k);
    } else {
        // The card is shown before the test because bCommanderMayRebel counts the same entry in
        // the protagonist's favour.
        if (ProtagonistOwnsCatalogueEntry(1081)) ShowOwnedCatalogueCard(1081);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(HeadOf(k)), 2);
        ISay(3243, k);
        agrees = bCommanderMayRebel(k);
    }
    if (agrees) RebelWithProtagonist(k);
    else RebellionFails(k, mode);
    return 1;
}

void RebelWithProtagonist(int k) {
    const int p = Me();
    CPerson& me = GetProtagonist();
    // The old head and the old faction are kept now, since the founding below changes what both
    // lookups return. The head's home is needed again in the loop over subordinates.
    const int h = HeadOf(k);
    const int pf = me.GetFactionId();
    g_GameSound.SwitchBGM(25, 1, 1000);
    RebellionTo(k, 6507, p);
    ISay(6509, k);
    RebellionTo(k, 6511, p);
    ISay(6515, k);
    RebellionTo(k, 6517, p);
    ISay(6519, k);
    // Only a break from a force gets the court scene and the notice; bands go straight to the
    // founding.
    if (GetFactionKind(pf) == FACTION_KIND_FORCE) {
        CourtLearns(32, me.GetHomePlaceId(), p, h, k, p, true);
        ShowRebellionNotice(k);
    }
    GetFactionById(pf).SetStateMode(3);
    GetProtagonistTable().nAddEncounterCounter(1, 1);
    const int nf = FindFreeFactionOfKind(GetFactionKind(pf), 1);
    if (!bIsValidFactionId(nf)) return;
    SetUpNewFaction(nf, pf, k);
    me.SetFaction(nf);
    me.SetStanding(1, PERSON_NONE);
    me.nAddNotoriety(25);
    RebellionPerson(k).nAddNotoriety(25);
    // Looks for people who have the protagonist as their superior. All of them lose their job,
    // whether they follow him or not.
    for (int q = 0; q < 1000; ++q) {
        CPerson& person = RebellionPerson(q);
        if (q == p || !person.bExists() || !bIsValidFactionId(person.GetFactionId())) continue;
        if (person.GetSuperiorId() != p) continue;
        person.ClearJob();
        // Only a man of vassal status 3 can stay behind. He keeps his old faction, loses his
        // superior, moves to the old head's home and is marked as a former vassal. The others join
        // the new faction and keep their standing.
        if (person.GetVassalStatus() == 3 && !WillFollowNewHead(p, q)) {
            person.SetStanding(1, PERSON_NONE);
            person.SetHomePlace(RebellionPerson(h).GetHomePlaceId());
            person.SetFormerVassalFlag(1);
            person.SetFormerRelationFlag(1);
        } else {
            person.SetFaction(nf);
        }
    }
    g_GameSound.SwitchBGM(GetProtagonistBgmTrack(), 1, 1000);
}

void RebellionFails(int k, int mode) {
    const int p = Me();
    g_MessageText.SetPersonArg(static_cast<uint32_t>(HeadOf(k)), 2);
    RebellionTo(k, 6496, p);
    ISay(6498, k);
    if (mode == 1) {
        // In mode 1 the wording of the refusal depends on the keeper's duty, but the price below
        // is the same in both modes.
        switch (RebellionPerson(k).GetDuty()) {
        case 2:
            g_MessageText.SetPersonArg(static_cast<uint32_t>(HeadOf(k)), 2);
            RebellionTo(k, 3245, p);
            break;
        case 1: RebellionTo(k, 3246, p); break;
        default: RebellionTo(k, 3247, p); break;
        }
    } else {
        RebellionTo(k, 6500, p);
        ISay(6502, k);
        RebellionTo(k, 6503, p);
        ISay(6505, k);
    }
    RebellionPerson(k).ReduceIntimacy(20);
    GetProtagonist().nAddNotoriety(8);
}

void ShowRebellionNotice(int rebel) {
    g_SystemFile.SetExtraFlag(38, 1);
    auto* window = new CPictureWindow;
    // If the surface can't be created, the picture is skipped but the notice is still narrated. A
    // failed image load likewise leaves just the copied screen page.
    if (window->CreateSurface(CPoint{0, 0}, 1776, kFormat555, GetScreenSize(), nullptr, nullptr, nullptr, nullptr, 0,
                              0)) {
        CSurface* page = window->OwnedSurface();
        CopyScreenPage(page, -1, 128);
        CSurface picture;
        if (LoadArchiveImage(&picture, kNoticeImage, 0)) {
            const CRect bounds = picture.GetBounds();
            // Centred across the page but set a little above the middle: a picture 200 high starts
            // at 400 * 9 / 20 = 180 rather than 200.
            const CRect dest(static_cast<int32_t>((page->GetBounds().w - bounds.w) / 2),
                             static_cast<int32_t>((600 - bounds.h) * 9 / 20), bounds.w, bounds.h);
            page->Blit(&picture, &dest, nullptr, 255);
        }
        picture.Free();
        CUpdateScope update;
        window->Attach();
    }
    g_MessageText.SetPersonArg(static_cast<uint32_t>(rebel), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(RebellionPerson(rebel).GetHomePlaceId()), 0);
    RebellionTalk().Narrate(3342);
    RebellionTalk().Close();
    CUpdateScope update;
    // The window stays up during the narration and is detached before it is deleted.
    window->Detach();
    DeleteWindow(window);
}

void ProtagonistRebels(int instigator) {
    const int p = Me();
    CPerson& me = GetProtagonist();
    const int pf = me.GetFactionId();
    // Read before the founding, while the protagonist still belongs to his lord's faction. Both
    // ids are checked before any scene or change, so an early return leaves the world as it was.
    const int h = HeadOf(p);
    // Without a free slot there is no faction to found: nothing happens.
    const int nf = FindFreeFactionOfKind(FACTION_KIND_FORCE, 0);
    if (!bIsValidFactionId(nf) || !bIsValidFactionId(pf)) return;
    CourtLearns(31, RebellionPerson(h).GetHomePlaceId(), h, h, p, instigator, false);
    ShowRebellionNotice(p);
    {
        // The court scene was drawn at the lord's home, so the view returns to the protagonist's
        // own home before the break is carried out.
        CUpdateScope update;
        RebellionTalk().Close();
        g_Navigator.SceneShowMarkers(0);
        g_Navigator.ShowSceneControls(0);
        g_Navigator.DrawFacilityBackdrop(33, me.GetHomePlaceId(), p);
        TransIris(1, 0);
    }
    GetFactionById(pf).SetStateMode(3);
    GetProtagonistTable().nAddEncounterCounter(1, 1);
    SetUpNewFaction(nf, pf, p);
    me.SetFaction(nf);
    me.nAddNotoriety(25);
    RebellionPerson(instigator).nAddNotoriety(25);
}
