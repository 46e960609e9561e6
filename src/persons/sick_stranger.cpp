/*
 * Plays a street encounter with a collapsed stranger, from choosing him to the possible death of
 * the protagonist. ChooseSickStranger picks a member of a mountain band that backs a hostile lord,
 * and MeetSickStranger runs the menu. Whether it is a trap is drawn once, before the player
 * chooses, and handed on, so water and treatment lead to the same truth. Traps end in
 * FightStranger, mostly by way of RevealStranger, and its result travels back up as the return
 * value.
 */
#include "persons/sick_stranger.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "melee/fight.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "sim/random_alt.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/place_pictures.h"
#include "ui/popup_menu.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/route_search.h"
#include "world/sorted_lists.h"
#include "world/succession.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kTownsman = 1075, kTownswoman = 1078, kOnlooker = 1082;
constexpr int kFightEncounter = 52;
constexpr int kMedicineCategory = 7;
constexpr int kHelpingMedicines[4] = {293, 292, 297, 296};

CPerson& P(int id) { return GetAnyPersonById(id); }
CProtagonist& Hero() { return GetProtagonistTable(); }
void Sound(int id) { g_GameSound.PlaySE(id, 0, 0, 0); }

// The lines of the two callers: the townsman's, then the townswoman's.
struct Lines {
    MessageId cry, walkAwayReply, water, waterThanks, waterTrap, treat, treatCancel, give, wrongTrap, wrongTrapStranger,
        wrong, rightTrap, right, revealed, revealedStranger;
};
// The values are matched to the fields of Lines by position, so the order here must follow the
// declaration. Index 0 is for a male stranger, 1 for a female one.
constexpr Lines kLines[2] = {
    {16394, 16396, 16397, 16398, 16399, 16403, 16404, 16405, 16408, 16409, 16406, 16411, 16410, 16400, 16401},
    {16414, 16415, 16416, 16417, 16418, 16421, 16422, 16423, 16425, 16426, 16424, 16428, 16427, 16419, 16420},
};

// The stranger's sex picks the caller, and LinesOf makes the same choice, so speaker and lines
// always match.
int Caller(int person) { return P(person).bIsWoman() ? kTownswoman : kTownsman; }
const Lines& LinesOf(int person) { return kLines[P(person).bIsWoman() ? 1 : 0]; }

void OnlookerWarns() {
    // The value 255 in counter 3 silences the onlooker.
    if (Hero().GetEncounterCounter(3) != 255) Says(kOnlooker, 16402);
}

int bOwnsMedicine() {
    uint32_t list[ITEM_COUNT];
    return QueryItems(list, QUERY_MEDICINE_KINDS, 0, nullptr, Me()) > 0 ? 1 : 0;
}

void Reputation(int fame, int notoriety) {
    CPerson& me = P(Me());
    me.nAddFame(fame);
    me.nAddNotoriety(notoriety);
}

}  // namespace

int bDoesMedicineHelpStranger(int item) {
    return std::find(std::begin(kHelpingMedicines), std::end(kHelpingMedicines), item) != std::end(kHelpingMedicines)
               ? 1
               : 0;
}

// The caller's array needs room for ITEM_COUNT entries, as every item in the table could qualify.
int ListMedicineItems(uint32_t* out) {
    int n = 0;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.GetCategory() == kMedicineCategory && item.GetCount() > 0) out[n++] = static_cast<uint32_t>(id);
    }
    SortItemIds(1, out, n, 3);
    return n;
}

// Returns PERSON_NONE as soon as one condition fails. The lists narrow step by step: hostile
// factions within reach, active bands supporting one of them, then fit and free members of those
// bands.
int ChooseSickStranger() {
    CPerson& me = P(Me());
    if (Hero().GetJobStatus() != 0 || me.GetJobStatus() != 0) return PERSON_NONE;
    const int faction = GetProtagonistFactionId();
    if (!bIsForceFactionId(faction) || Hero().GetCounter(SICK_STRANGER_COUNTER) != 0) return PERSON_NONE;
    // Fame and class shrink the range and make the 0 likelier: fame 60 with base class 4 gives
    // RandAlt(20 - 6 - 4), so RandAlt(10). The draw comes before the fame test below, so a number
    // is used up even when fame is too low.
    if (RandAlt(20 - me.GetFame() / 10 - me.GetBaseClass()) != 0 || me.nGetHealth() < 80) return PERSON_NONE;
    if (me.GetFame() < 50) return PERSON_NONE;
    uint32_t reach[FACTION_COUNT + 8];
    const int n = nListReachableFactions(reach, faction, 8);
    std::vector<int> hostile;
    CFaction& mine = GetFactionById(faction);
    for (int i = 0; i < n; ++i) {
        const int f = static_cast<int>(reach[i]);
        // Hostile here means relation status 0 and a friendship level below 3, seen from the
        // protagonist's faction.
        if (bIsValidFactionId(f) && f != faction && mine.GetRelationStatus(f) == 0 && mine.GetFriendshipLevel(f) < 3)
            hostile.push_back(f);
    }
    if (hostile.empty()) return PERSON_NONE;
    std::vector<int> bands;
    for (int b = 0; b < BAND_COUNT; ++b) {
        CFaction& band = GetFactionById(FIRST_MOUNTAIN_BAND_FACTION + b);
        if (band.IsActive() && std::find(hostile.begin(), hostile.end(), band.GetSupportedForce()) != hostile.end())
            bands.push_back(FIRST_MOUNTAIN_BAND_FACTION + b);
    }
    if (bands.empty()) return PERSON_NONE;
    std::vector<int> candidates;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& p = P(id);
        if (!p.bExists() || std::find(bands.begin(), bands.end(), p.GetFactionId()) == bands.end()) continue;
        // He must be able to turn up and fight: of a low class, healthy, present, not confined and
        // not with an army.
        if (!p.IsClassInLowerFive() || p.bIsIll() || p.IsAbsent() || p.bIsConfined() || p.bIsInArmy()) continue;
        if (Hero().IsCompanion(id)) continue;
        candidates.push_back(id);
    }
    if (candidates.empty()) return PERSON_NONE;
    // The list was found not empty above, so the range is at least 1 and the index valid.
    return candidates[RandAlt(static_cast<int32_t>(candidates.size()))];
}

int MeetSickStranger(int person) {
    const int caller = Caller(person);
    const Lines& l = LinesOf(person);
    CPerson& me = P(Me());
    // Set before anything is chosen, so the event stays away for a while even if the player walks
    // off.
    Hero().nAddCounter(SICK_STRANGER_COUNTER, 30);
    // Fame raises the risk of a trap: fame 60 gives Chance(40).
    const int trap = Chance(static_cast<uint32_t>(me.GetFame() / 2 + 10)) ? 1 : 0;
    ISay(16393, Me());
    Says(caller, l.cry);
    static const char* const kTownsmanItems[3] = {"給水喝", "見死不救", "看病"};
    // For the townswoman the first entry is rubbing the stranger warm instead of giving water, yet
    // both run through GiveStrangerWater with their own lines.
    static const char* const kTownswomanItems[3] = {"幫他搓搓", "見死不救", "看病"};
    const char* labels[3];
    for (int i = 0; i < 3; ++i) labels[i] = Big5C(caller == kTownsman ? kTownsmanItems[i] : kTownswomanItems[i]);
    // Treatment is offered only with flag 7 set and a medicine in hand; the other two entries
    // always show.
    const uint32_t shown[3] = {1, 1, Hero().IsFlag54Set(7) && bOwnsMedicine() ? 1u : 0u};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 3, 0x58, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    int result = 0;
    // Any value other than 0 to 2 ends the encounter with no change of reputation and a result of
    // 0.
    switch (InteractionTalk().RunMenu(&menu)) {
    case 1:
        ISay(16395, caller);
        Says(caller, l.walkAwayReply);
        Reputation(-1, 1);
        break;
    case 0: result = GiveStrangerWater(person, trap); break;
    case 2: {
        ISay(l.treat, caller);
        uint32_t list[ITEM_COUNT];
        const int n = ListMedicineItems(list);
        g_MessageText.SetStringArg(Big5C(caller == kTownsman ? "衰弱" : "發冷"), 0);
        InteractionTalk().Narrate(14697);
        const int item = InteractionTalk().ChooseItem(list, n);
        // Backing out of the item list counts as giving water, under the same trap draw.
        if (item < 0) {
            ISay(l.treatCancel, caller);
            result = GiveStrangerWater(person, trap);
            break;
        }
        // The medicine is used up before its effect is tested, so a wrong one is lost too.
        TakeItemFromPerson(item, Me(), 1, 0);
        ISay(l.give, caller);
        if (!bDoesMedicineHelpStranger(item)) {
            if (trap) {
                Says(caller, l.wrongTrap);
                Sound(18);
                InteractionTalk().Say(person, l.wrongTrapStranger, Me());
                OnlookerWarns();
                // After a wrong medicine the stranger attacks directly, without the banner and
                // iris that RevealStranger adds.
                result = FightStranger(person);
            } else {
                Says(caller, l.wrong);
                ISay(16407, caller);
                me.nAddFame(-1);
                // A wrong medicine costs 4 points of counter 11, while a right one earns 1.
                Hero().nSubCounter(11, 4);
            }
        } else if (trap) {
            Says(caller, l.rightTrap);
            result = RevealStranger(person);
        } else {
            Says(caller, l.right);
            Reputation(1, -1);
            Hero().nAddCounter(11, 1);
        }
        break;
    }
    default: break;
    }
    InteractionTalk().Close();
    return result;
}

int GiveStrangerWater(int person, int trap) {
    const int caller = Caller(person);
    const Lines& l = LinesOf(person);
    ISay(l.water, caller);
    if (!trap) {
        Says(caller, l.waterThanks);
        Reputation(1, -1);
        return 0;
    }
    Says(caller, l.waterTrap);
    // The talk is closed first because RevealStranger changes the screen before anybody speaks
    // again.
    InteractionTalk().Close();
    return RevealStranger(person);
}

int RevealStranger(int person) {
    const int caller = Caller(person);
    const Lines& l = LinesOf(person);
    {
        // The inner braces end the update scope before the iris transition starts.
        CUpdateScope batch;
        ShowBannerOverlay(0);
    }
    if (GetScreenBuffer()) TransIrisOpenFromColour(0, 0);
    Says(caller, l.revealed);
    Sound(18);
    InteractionTalk().Say(person, l.revealedStranger, Me());
    OnlookerWarns();
    InteractionTalk().Close();
    const int result = FightStranger(person);
    // The banner stays up through the fight and the words after it, and is taken down whatever the
    // outcome.
    HideBannerOverlay();
    return result;
}

int FightStranger(int person) {
    const int won = bRunSceneFight(kFightEncounter, person, nullptr);
    // A request already pending after the fight returns 1 at once, leaving the stranger's record
    // untouched and the closing lines unspoken.
    if (g_Shell.nGetRequestCode() != 0) return 1;
    CPerson& s = P(person);
    s.SetAttackExperience(1);
    if (!s.bIsAcquainted()) s.MeetProtagonist();
    // Capped after the meeting, so the limit holds whatever intimacy that leaves: 45 becomes 30,
    // 12 stays. It applies to a win and a loss alike.
    if (s.GetIntimacy() > 30) s.SetIntimacy(30);
    if (won) {
        InteractionTalk().Say(person, 16432, Me());
        return 0;
    }
    InteractionTalk().Say(person, 16433, Me());
    PlayWeaponSound(person);
    ISay(10571, person);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 2);
    InteractionTalk().Narrate(8);
    // The game over is only requested here, after the last lines; the 1 tells the callers that the
    // protagonist fell.
    g_Shell.RequestGameOver(0, PERSON_NONE, 3);
    return 1;
}
