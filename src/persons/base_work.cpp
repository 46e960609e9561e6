/*
 * Lets the protagonist spend gold and days on working at a place himself. WorkOnBase is the entry:
 * a place of his own faction gets the domestic works menu, while any other must first be entered
 * unseen before the sabotage menu opens. Both menus do the job first, then take the gold and let
 * BASE_WORK_DAYS pass. The kind of place decides the labels, the watchman who speaks and which
 * jobs are offered.
 */
#include "persons/base_work.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "persons/interaction_talk.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/protagonist_job_steps.h"
#include "world/world_data.h"

namespace {

constexpr MessageId kNoGold = 15412, kNothingToImprove = 15410, kNothingToDamage = 15411, kAskSabotage = 15465,
                    kAllied = 16036, kSneakedIn = 15458, kSneakedInReply = 15459, kCaught = 15460, kCaughtReply = 15461;
constexpr int kSneakEntry = 1077;
constexpr int kStratagemSkill = 7;
constexpr uint32_t kMenuFlags = 0x59;
constexpr int kDomesticJobs[5] = {3, 4, 5, 12, 13};

void Sound(int id) { g_GameSound.PlaySE(id, 0, 0, 0); }

// The repair and extension labels follow the place; a town keeps the
// castle's.
const char* RepairLabel(int place, int extension) {
    if (bIsMountainFortId(place)) return Big5C(extension ? "增築寨" : "補修寨");
    if (bIsSeaFortId(place)) return Big5C(extension ? "增築砦" : "補修砦");
    return Big5C(extension ? "增築城" : "補修城");
}

const char* PlaceKindWord(int place) {
    if (bIsMountainFortId(place)) return Big5C("寨");
    if (bIsSeaFortId(place)) return Big5C("砦");
    return Big5C("城");
}

// Any place that is not a mountain or sea fort, a town included, gets the castle's watchman.
int Watchman(int place) {
    if (bIsMountainFortId(place)) return 1073;
    if (bIsSeaFortId(place)) return 1098;
    return 1060;
}

void ShowSceneControls(int on) { g_Navigator.ShowSceneControls(static_cast<uint32_t>(on)); }

}  // namespace

// Castles and towns get all five jobs, forts only 12 and 13. The caller's array must have room for
// five, and the order here is the order of the menu rows.
int ListDomesticWorks(int place, int* jobTypes) {
    int n = 0;
    const bool fort = bIsMountainFortId(place) || bIsSeaFortId(place);
    for (int type : kDomesticJobs)
        if (!fort || type >= 12) jobTypes[n++] = type;
    return n;
}

// The gold test comes first, so neither menu opens without BASE_WORK_GOLD. Being caught on the way
// in costs no gold or days here.
void WorkOnBase(int place) {
    if (!bIsValidPlaceId(place)) return;
    if (GetProtagonistGold() < BASE_WORK_GOLD) {
        InteractionTalk().Narrate(kNoGold);
    } else if (GetPlaceById(place).GetOwnerFactionId() == GetProtagonistFactionId()) {
        RunDomesticWorksMenu(place);
    } else if (bSneakIntoBase(place)) {
        RunSabotageMenu(place);
    }
    InteractionTalk().Close();
}

// Owning the catalogue entry makes entry certain and skips the roll. Otherwise the chance is 30
// per skill level plus 10: level 0 gives 10, level 2 gives 70 and level 3 gives 100.
int bSneakIntoBase(int place) {
    int in = 0;
    if (ProtagonistOwnsCatalogueEntry(kSneakEntry)) {
        ShowOwnedCatalogueCard(kSneakEntry);
        in = 1;
    } else {
        in = Chance(static_cast<uint32_t>(30 * GetProtagonist().GetSkillLevel(kStratagemSkill) + 10)) ? 1 : 0;
    }
    const int watchman = Watchman(place);
    Sound(in ? 121 : 122);
    Says(watchman, in ? kSneakedIn : kCaught);
    ISay(in ? kSneakedInReply : kCaughtReply, watchman);
    return in;
}

// One value below its maximum is enough. Scale and defence count for every place, the rest only
// for castles, so the castle lookup must stay behind the id check.
int bCanImproveBase(int place) {
    const CPlace& p = GetPlaceById(place);
    if (p.GetScale() < p.nGetMaxScale() || p.GetDefence() < p.nGetMaxDefence()) return 1;
    if (!bIsCastleId(place)) return 0;
    const CCastle& c = GetCastleById(place);
    // A scale class of 2 and a base yield of 30 give a cap of 3 * 30 * 10 = 900.
    const int farmingCap = (c.GetScaleClass() + 1) * c.GetBaseYield() * 10;
    // A castle without a table row has no mining maximum, so its mining is left out of the test.
    return c.GetControl() < 100 || c.GetFarming() < farmingCap || (c.Row() && c.GetMining() < c.Row()->mineMaximum) ? 1
                                                                                                                    : 0;
}

// The scene controls are hidden while the menu runs, and every way out must show them again.
void RunDomesticWorksMenu(int place) {
    ShowSceneControls(0);
    if (!bCanImproveBase(place)) {
        InteractionTalk().Narrate(kNothingToImprove);
        ShowSceneControls(1);
        return;
    }
    int types[5];
    const int n = ListDomesticWorks(place, types);
    const char* labels[5];
    int32_t values[5];
    for (int i = 0; i < n; ++i) {
        // The job type is stored as the row's value, so the menu's answer is the type itself and
        // not the row number. In a fort the first row answers 12, not 0.
        values[i] = types[i];
        if (types[i] == 3) labels[i] = Big5C("提昇治安");
        else if (types[i] == 4) labels[i] = Big5C("開發新田");
        else if (types[i] == 5) labels[i] = Big5C("開發礦山");
        else labels[i] = RepairLabel(place, types[i] == 13);
    }
    MenuDesc menu;
    InitMenuDesc(&menu, labels, static_cast<uint32_t>(n), kMenuFlags, nullptr, nullptr, nullptr, values, nullptr,
                 nullptr, nullptr, 13);
    const int type = InteractionTalk().AskMenuText(&menu, Me(), Big5C("現在要做什麼才好呢？"), Me());
    if (type >= 0) {
        int cost = GetJobTypeRecord(type).funds;
        InteractionTalk().Close();
        // The job receives the cost by pointer, and the gold is worked out from it only
        // afterwards: a cost of 50 takes 500 gold. A result of -1 means no payment and no days
        // passed.
        if (DoJobInPerson(type, place, &cost, 0) != -1) {
            PayGold(10 * cost);
            PassDaysWithRequestCheck(BASE_WORK_DAYS, 1);
        }
    }
    ShowSceneControls(1);
}

// The arrays are static because the menu description keeps pointers to them and the caller uses it
// after this function has returned.
int bPrepareSabotageMenu(int place, MenuDesc* menu) {
    static uint32_t enabled[3], shown[3];
    static const char* helps[3];
    static const char* labels[3];
    labels[0] = Big5C("破壞");
    labels[1] = Big5C("謠言");
    labels[2] = Big5C("放火");
    const int mine = GetProtagonistFactionId();
    const int owner = GetPlaceById(place).GetOwnerFactionId();
    // A relation between the two factions forbids sabotage even after a successful entry. The test
    // is skipped when either side has no valid faction.
    if (bIsValidFactionId(mine) && bIsValidFactionId(owner) && GetFactionById(mine).GetRelationStatus(owner) != 0) {
        g_MessageText.SetStringArg(PlaceKindWord(place), 0);
        InteractionTalk().Narrate(kAllied);
        return 0;
    }
    const CPlace& p = GetPlaceById(place);
    for (int i = 0; i < 3; ++i) {
        enabled[i] = 1;
        shown[i] = 1;
        helps[i] = nullptr;
    }
    if (p.GetDefence() <= p.nGetMinDefence()) {
        enabled[0] = 0;
        helps[0] = Big5C("這個據點的防禦度已無法再降低了。");
    }
    // Rumours exist only for castles, so the row is hidden elsewhere. It must be disabled as well,
    // or a fort with nothing left to damage would pass the final test below.
    if (!bIsCastleId(place)) {
        shown[1] = 0;
        enabled[1] = 0;
    } else if (GetCastleById(place).GetControl() < 10) {
        enabled[1] = 0;
        helps[1] = Big5C("這個據點的民忠誠度已無法再降低了。");
    }
    if (p.GetProvisions() == 0) {
        enabled[2] = 0;
        helps[2] = Big5C("這個據點的物資數量已無法再降低了。");
    }
    InitMenuDesc(menu, labels, 3, kMenuFlags, nullptr, shown, enabled, nullptr, nullptr, nullptr, nullptr, 13);
    menu->helpTexts = helps;
    if (!enabled[0] && !enabled[1] && !enabled[2]) {
        InteractionTalk().Narrate(kNothingToDamage);
        return 0;
    }
    return 1;
}

// These rows carry no values, so the answer is the row number 0 to 2, passed on as the kind of
// covert job. Cancelling costs nothing; once a row is chosen, the flat price and the days are
// taken whatever the job brings.
void RunSabotageMenu(int place) {
    MenuDesc menu;
    if (!bPrepareSabotageMenu(place, &menu)) return;
    const int kind = InteractionTalk().AskMenu(&menu, Me(), kAskSabotage, Me());
    if (kind < 0 || kind > 2) return;
    AddProtagonistCounter(2, 3);
    InteractionTalk().Close();
    DoCovertJob(kind, place, 0);
    PayGold(BASE_WORK_GOLD);
    PassDaysWithRequestCheck(BASE_WORK_DAYS, 1);
}
