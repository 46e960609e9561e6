// The advisor's counsel, the information menu and the command menu of a unit
// the player commands, with the picks of positions and tactic targets.
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/window.h"
#include "info/commerce_map.h"
#include "info/hall_window.h"
#include "info/info_screens.h"
#include "info/person_window.h"
#include "info/place_map.h"
#include "info/tactic_list.h"
#include "shell/game_shell.h"
#include "shell/shell_menus.h"
#include "siege/siege.h"
#include "siege/siege_side_window.h"
#include "siege/siege_cutins.h"
#include "siege/siege_player.h"
#include "siege/siege_screen.h"
#include "siege/siege_tactics.h"
#include "ui/collection_list.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The menu loops below test this on each pass, so a pending shell request ends them before another
// menu opens.
bool NoRequest() { return g_Shell.nGetRequestCode() == REQUEST_NONE; }
bool IsNamed(int person) { return person >= 0 && person < 1000; }
int CampOf(int slot) { return slot < WAR_UNITS_PER_SIDE ? 0 : 1; }

// 65535 stands for no counsel given yet. Any other value is an offset from the advisor's first
// topic, not a topic number, and it is shared by both camps.
int g_adviceTopic = 65535;

int Level(const WarUnitRecord& u, int skill) { return std::clamp(u.GetSkill(skill), 0, 5); }

// Only sets how many topics the advisor can speak on, through GetFirstAdviceTopic. With level 2
// and ability 85 it gives 205, enough for all seven. PickSiegeAdvisor ranks units with a different
// weight.
int AdvisorValue(const WarUnitRecord& u) { return Level(u, 6) * 60 + u.GetAbility(3); }

// ------------------------------------------------------------ the topics

bool AllOuterDown(const WarHeaderRecord& h) {
    // Works 0 to 4 are read without asking whether they are present, so an absent work counts as
    // down only when its value is 0 or less.
    for (int w = 0; w < 5; ++w)
        if (h.GetWork(w) > 0) return false;
    return true;
}

int StandingWorks(const WarHeaderRecord& h) {
    int n = 0;
    for (int w = 0; w < WAR_WORK_COUNT; ++w) n += h.IsWorkPresent(w) && h.GetWork(w) > 0;
    return n;
}

int PresentWorks(const WarHeaderRecord& h) {
    int n = 0;
    for (int w = 0; w < WAR_WORK_COUNT; ++w) n += h.IsWorkPresent(w);
    return n;
}

// Leaves out work 1 and falls back to the keep, so callers get a label to name even when nothing
// stands.
int FirstStandingWork(const WarHeaderRecord& h) {
    for (int w : {0, 2, 3, 4, 5})
        if (h.GetWork(w) > 0) return w;
    return AREA_MAIN_KEEP;
}

// The store of the camp is added to that of the side's own army, so two sides of one camp both
// count the same camp store.
int Provisions(const CWarRecord& r, int side) {
    return r.Side(side).GetProvisions() + static_cast<int>(r.GetCampProvisions(GetSiegeCampOfSide(side)));
}

// The attackers' provisions against side 1's soldiers.
int AttackersProvisions(const CWarRecord& r, int camp, int side) {
    const WarHeaderRecord& h = r.Header();
    // 64-bit values keep the doubling of the soldiers below from overflowing.
    const int64_t p = Provisions(r, 1), n = r.Side(1).GetArmySoldiers();
    // Picks one of three consecutive messages: no present work fallen, at most two left, or more
    // than two left. With five present, three standing give first + 2 and two standing give first
    // + 1.
    auto byWorks = [&](int first) {
        if (StandingWorks(h) == PresentWorks(h)) return first;
        return StandingWorks(h) <= 2 ? first + 1 : first + 2;
    };
    // The army's own store must also reach 10000. A side with 9000 in all for 3000 soldiers fails
    // here despite the threefold ratio and takes the next band.
    if (p > 2 * n && r.Side(1).GetProvisions() >= 10000) return camp == 1 ? 11440 : byWorks(11441);
    if (p > n) return camp == 1 ? 11444 : byWorks(11445);
    const bool ownFed = Provisions(r, 0) > r.Side(0).GetArmySoldiers();
    // The half is an integer division: for 1001 soldiers the limit is 500, so 501 provisions still
    // pass.
    if (p > n / 2) {
        if (camp == 0) return ownFed ? 11451 : 11452;
        // The nCan checks return 0 when the order is open and another value when it is not, so a
        // result of 0 leads to the message that fits the open order.
        if (nCanRequestRelief(r, side) == 0) return 11448;
        return nCanWithdraw(r, side) == 0 ? 11449 : 11450;
    }
    if (camp == 0) return ownFed ? 11457 : 11458;
    if (nCanRequestRelief(r, side) == 0) return 11453;
    // In this lowest band a single standing work is mentioned ahead of withdrawal, but only after
    // relief has been ruled out.
    if (StandingWorks(h) == 1) return 11454;
    return nCanWithdraw(r, side) == 0 ? 11455 : 11456;
}

// Uses the same bands of twice, once and half the soldiers as AttackersProvisions, but without a
// minimum store. The state of the attackers' own supplies matters only from the third band down,
// and only to the attackers' advisor.
int DefendersProvisions(const CWarRecord& r, int camp, int side) {
    const int64_t p = Provisions(r, 0), n = r.Side(0).GetArmySoldiers();
    const bool attackersFed = Provisions(r, 1) > r.Side(1).GetArmySoldiers();
    if (p > 2 * n) return camp == 1 ? 11459 : 11460;
    if (p > n) return camp == 1 ? 11461 : 11462;
    if (p > n / 2) {
        if (camp == 1) return attackersFed ? 11463 : 11464;
        return nCanRequestRelief(r, side) == 0 ? 11465 : 11466;
    }
    if (camp == 1) return attackersFed ? 11467 : 11468;
    return nCanRequestRelief(r, side) == 0 ? 11469 : 11470;
}

// The classes of the forces' counsel and the first message of each block:
// twelve blocks of 32 or 31 share 11471..11847, then A > D (26) and A <= D (12).
int ForcesClass(int d, int a) {
    // Here d is the troops of camp 0 and a those of camp 1. The tests run from the largest lead
    // down, so their order matters: 15000 against 24000 misses the double but exceeds 23000, which
    // gives class 1.
    if (d > 14000) return a > 2 * d ? 0 : a > d + 8000 ? 1 : a > d ? 2 : a < 6000 ? 3 : 4;
    if (d > 6000) return a > 2 * d ? 5 : a > d + 5000 ? 6 : a > d ? 7 : a < 3000 ? 8 : 9;
    // With d at 2500 or less, d + 2500 is no smaller than 2 * d, so class 11 cannot occur. For d =
    // 5000, a = 7600 gives 11, 6000 gives 12 and 5000 gives 13.
    return a > 2 * d ? 10 : a > d + 2500 ? 11 : a <= d ? 13 : 12;
}

// Within its class block the counsel names the works (the outer works all
// down or not), the place's starting defence by band and one order open to
// the advisor's own side: relief, else withdrawal, else talks, else fighting
// on. A block of 32 holds works x band x order; the blocks of 31 give the
// strongest band standing works and no order open the text of the band below
// it ("strong" holds for both). The block of A > D (26) gives each works state
// the three orders by band and one text of fighting on; that of A <= D (12)
// gives each of outer works standing, down with the keep above 3000 and down
// with the keep at 3000 or less, the four orders.
int ForcesMessage(const CWarRecord& r, int side) {
    const int d = r.nGetCampTroops(0), a = r.nGetCampTroops(1);
    const int cls = ForcesClass(d, a);
    static constexpr int kFirst[15] = {11471, 11503, 11535, 11567, 11599, 11631, 11662, 11693,
                                       11724, 11755, 11786, 11817, 11848, 11874, 11886};
    // The size of a block is the distance to the next entry. The fifteenth entry is no class, only
    // the end of class 13, and must stay for this subtraction.
    const int size = kFirst[cls + 1] - kFirst[cls];
    const WarHeaderRecord& h = r.Header();
    const int standing = AllOuterDown(h) ? 0 : 1;
    const int defence = h.startDefence;
    // Upper limits belong to the lower band: a defence of 50 is band 0, 51 is band 1 and 151 is
    // band 3.
    const int band = defence <= 50 ? 0 : defence <= 100 ? 1 : defence <= 150 ? 2 : 3;
    // The first open order wins, so a side that may both call relief and withdraw is told of
    // relief.
    const int order = nCanRequestRelief(r, side) == 0 ? 0
                      : nCanWithdraw(r, side) == 0    ? 1
                      : nCanNegotiate(r, side) == 0   ? 2
                                                      : 3;
    int index;
    if (cls == 13) {
        // The keep's strength is looked at only once the outer works are down, which gives three
        // groups of four messages.
        const int keep = standing ? 0 : h.GetWork(AREA_MAIN_KEEP) > 3000 ? 1 : 2;
        index = keep * 4 + order;
    } else if (cls == 12) {
        // Each works state takes 13 places, four bands of three orders and the one text of
        // fighting on. Standing works, band 2 and withdrawal give 13 + 7 = 20, message 11868.
        index = standing * 13 + (order == 3 ? 12 : band * 3 + order);
    } else {
        index = standing * 16 + band * 4 + order;
        // Only the last four places of a 31 block can overrun. In class 5, standing works, band 3
        // and order 3 give 16 + 12 + 3 = 31, which becomes 27, the same order in band 2, message
        // 11658.
        if (index >= size) index -= 4;
    }
    return kFirst[cls] + index;
}

// Both camps' bands are read on the attackers' score, so that each band's
// first message is the camp's best standing: a high score is good news for
// the attackers and bad for the defenders.
int SituationMessage(const CWarRecord& r, int camp, int side) {
    const int score = nGetSiegeScore(r, 1);
    // An invalid place id falls back to scale class 0 instead of reaching the place lookup.
    const int c = bIsValidPlaceId(r.GetPlaceId()) ? std::clamp(GetPlaceById(r.GetPlaceId()).GetScaleClass(), 0, 3) : 0;
    // The limit of a young siege grows with the place's scale class: 4, 8, 12 or 16 days for
    // classes 0 to 3.
    const bool young = r.Header().GetDays() <= 4 * (c + 1);
    const bool talks = nCanNegotiate(r, side) == 0;
    if (camp == 1) {
        // Four upper bands of three (young, talks allowed, else), two of two.
        const int band = score >= 801   ? 0
                         : score >= 501 ? 1
                         : score >= 301 ? 2
                         : score >= 101 ? 3
                         : score >= -99 ? 4
                                        : 5;
        // A score of 350 in a siege past its young days, with talks open, is band 2 and gives
        // 11887 + 6 + 1 = 11894.
        if (band < 4) return 11887 + band * 3 + (young ? 0 : talks ? 1 : 2);
        // The two lowest bands hold two messages each, so the multiplier changes to 2 and talks
        // play no part.
        return 11899 + (band - 4) * 2 + (young ? 0 : 1);
    }
    // Low scores come first here, so band 0 is again the good news. A score of -350 past the young
    // days gives band 2 and message 11903 + 4 + 1 = 11908.
    const int band = score < -800 ? 0 : score < -500 ? 1 : score < -300 ? 2 : score < -100 ? 3 : score < 100 ? 4 : 5;
    return 11903 + band * 2 + (young ? 0 : 1);
}

// Side 0 is left out because it defends the works. The lowest active side that can attack the work
// is returned, or WAR_SIDE_NONE, which callers detect by comparing with less than.
int AttackingSideReaching(const CWarRecord& r, int work) {
    for (int s = 1; s < WAR_SIDE_COUNT; ++s)
        if (r.bIsSideActive(s) && bCanAttackWork(r, s, work)) return s;
    return WAR_SIDE_NONE;
}

int WorksMessage(const CWarRecord& r, int camp, int side) {
    const WarHeaderRecord& h = r.Header();
    // The back gate comes first, but only if some attacking side can reach it. The other works are
    // taken in fixed order without a reach test. Fallen works are skipped, and -1 means that none
    // is below the limit.
    auto weak = [&](int limit) {
        if (h.GetWork(AREA_BACK_GATE) > 0 && h.GetWork(AREA_BACK_GATE) < limit &&
            AttackingSideReaching(r, AREA_BACK_GATE) < WAR_SIDE_NONE)
            return static_cast<int>(AREA_BACK_GATE);
        for (int w : {0, 2, 3, 4, 5})
            if (h.GetWork(w) > 0 && h.GetWork(w) < limit) return w;
        return -1;
    };
    int w = weak(2000);
    if (w >= 0) {
        // The caller receives only a message number, so the work's label has to be placed in the
        // shared message arguments before returning.
        g_MessageText.SetStringArg(GetWorkLabel(w), 0);
        if (camp == 1) return 11915;
        if (w != AREA_MAIN_KEEP) return 11916;
        // For the keep, withdrawal is asked about before relief, the reverse of the order used in
        // ForcesMessage.
        if (nCanWithdraw(r, side) == 0) return 11917;
        return nCanRequestRelief(r, side) == 0 ? 11918 : 11919;
    }
    // The second limit scales with the starting defence: 80 gives 4000, so a work at 3000 passes
    // the first search and is named here. At 40 or less the limit is no higher than 2000 and finds
    // nothing new.
    w = weak(50 * h.startDefence);
    if (w >= 0) {
        g_MessageText.SetStringArg(GetWorkLabel(w), 0);
        return camp == 1 ? 11920 : 11921;
    }
    int reachable[WAR_WORK_COUNT];
    int n = 0;
    for (int k = 0; k < WAR_WORK_COUNT; ++k)
        if (AttackingSideReaching(r, k) < WAR_SIDE_NONE) reachable[n++] = k;
    // Without a reachable work there is nothing to draw from, so the first standing one is named
    // and Rand is not called with 0.
    g_MessageText.SetStringArg(GetWorkLabel(n ? reachable[Rand(static_cast<uint16_t>(n))] : FirstStandingWork(h)), 0);
    return 11922;
}

// Names one unit of low morale if the side has any, else judges the average. Only fit units count,
// and a side with none is treated as an average of 0, message 11939.
int MoraleMessage(const CWarRecord& r, int side, int advisor) {
    int low[WAR_UNITS_PER_SIDE];
    int n = 0, fit = 0, sum = 0;
    for (int u = 0; u < WAR_UNITS_PER_SIDE; ++u) {
        const int slot = side * WAR_UNITS_PER_SIDE + u;
        const WarUnitRecord& w = r.Unit(slot);
        if (!w.bIsFit()) continue;
        ++fit;
        sum += w.morale;
        // Strictly below 20 is low. A unit at exactly 20 only enters the average.
        if (w.morale < 20) low[n++] = slot;
    }
    if (n == 0) {
        const int avg = fit ? sum / fit : 0;
        return avg < 30 ? 11939 : avg < 70 ? 11940 : 11941;
    }
    const int slot = low[Rand(static_cast<uint16_t>(n))];
    const WarUnitRecord& w = r.Unit(slot);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(w.person), 2);
    g_MessageText.SetStringArg(GetSiegeUnitName(r, slot).c_str(), 0);
    // The order of these tests matters, since the protagonist is also a named person, and so is
    // the advisor. Each block has four texts: the protagonist, the advisor's own unit, an unnamed
    // leader, another named one. For a named defender in the keep, 11935 + 3 gives 11938.
    const int who = IsProtagonistId(w.person) ? 0 : slot == advisor ? 1 : IsNamed(w.person) ? 3 : 2;
    int first;
    if (side == 0) first = w.GetArea() == AREA_MAIN_KEEP ? 11935 : 11931;
    else first = w.GetArea() == AREA_RING ? 11927 : 11923;
    return first + who;
}

// Counsel to the defenders depends on whether any attacking side reaches the gate, counsel to the
// attackers on whether the player's own side does. Some branches also set string argument 0 for
// the message they return.
int BackGateMessage(const CWarRecord& r, int camp) {
    const WarHeaderRecord& h = r.Header();
    const bool fallen = h.GetWork(AREA_BACK_GATE) == 0;
    if (camp == 0) {
        if (fallen) {
            g_MessageText.SetStringArg(GetWorkLabel(FirstStandingWork(h)), 0);
            return 11946;
        }
        const int s = AttackingSideReaching(r, AREA_BACK_GATE);
        if (s < WAR_SIDE_NONE) {
            // Only the lowest side that reaches the gate is looked at. Its owner decides between
            // the words for mountain bandits and for a naval force.
            g_MessageText.SetStringArg(Big5C(bIsMountainBandFactionId(r.Side(s).GetOwnerFactionId()) ? "山賊" : "水軍"),
                                       0);
            return 11944;
        }
        return 11945;
    }
    const int side = r.GetPlayerSide();
    // Side 1 stands in when the player has no valid side, so the reach test gets a usable index.
    if (fallen || !bCanAttackWork(r, side < WAR_SIDE_COUNT ? side : 1, AREA_BACK_GATE)) {
        g_MessageText.SetStringArg(GetWorkLabel(FirstStandingWork(h)), 0);
        return 11943;
    }
    return 11942;
}

}  // namespace

// ------------------------------------------------------------ advice

int PickSiegeAdvisor(const CWarRecord& r, int side) {
    // Returning WAR_SLOT_NONE for a bad side keeps the slot arithmetic below within the units of
    // the record.
    if (side < 0 || side >= WAR_SIDE_COUNT) return WAR_SLOT_NONE;
    int best = WAR_SLOT_NONE, bestValue = -1;
    // Starts at 1 because unit 0 of a side is its commander, who is the one being advised.
    for (int u = 1; u < WAR_UNITS_PER_SIDE; ++u) {
        const int slot = side * WAR_UNITS_PER_SIDE + u;
        const WarUnitRecord& w = r.Unit(slot);
        if (!w.bIsFit() || w.person >= 1000) continue;
        // The weight of 256 lets the skill level outrank the ability as long as abilities stay
        // below 256: level 3 with 50 gives 818 and beats level 2 with 100 at 612. On a tie the
        // lower slot stays.
        const int value = Level(w, 6) * 256 + w.GetAbility(3);
        if (value > bestValue) best = slot, bestValue = value;
    }
    return best;
}

// A better advisor starts earlier in the list and so covers more of it, since the list runs on to
// topic 6. A value of 150 starts at 2 and leaves out both counsels on provisions.
int GetFirstAdviceTopic(int value) { return value >= 201 ? 0 : value >= 141 ? 2 : value >= 81 ? 3 : 4; }

int GetAdviceTopicIndex() { return g_adviceTopic; }
// Setting 65535 makes the next counsel draw its topic at random again.
void SetAdviceTopicIndex(int index) { g_adviceTopic = index; }

int nNextAdviceTopic(int value) {
    const int first = GetFirstAdviceTopic(value);
    const int count = 7 - first;
    // The first counsel starts at a random offset and later ones step through the list in a ring.
    // The modulus also fits an offset left by an abler advisor: a stored 6 with three topics
    // becomes 7 % 3 = 1, topic 5.
    if (g_adviceTopic == 65535) g_adviceTopic = Rand(static_cast<uint16_t>(count));
    else g_adviceTopic = (g_adviceTopic + 1) % count;
    return first + g_adviceTopic % count;
}

// Works, morale and back gate counsel may write shared message arguments besides returning a
// number, so the message should be spoken before anything else sets them. Topics outside 0 to 5
// get the back gate counsel.
int nGetAdviceMessage(const CWarRecord& r, int side, int topic) {
    const int camp = GetSiegeCampOfSide(side) == 0 ? 0 : 1;
    switch (topic) {
    case 0: return AttackersProvisions(r, camp, side);
    case 1: return DefendersProvisions(r, camp, side);
    case 2: return ForcesMessage(r, side);
    case 3: return SituationMessage(r, camp, side);
    case 4: return WorksMessage(r, camp, side);
    case 5: return MoraleMessage(r, side, PickSiegeAdvisor(r, side));
    default: return BackGateMessage(r, camp);
    }
}

void AskSiegeAdvice(CWarRecord& r, int side) {
    const int advisor = PickSiegeAdvisor(r, side);
    // WAR_SLOT_NONE ends here too. The topic offset does not move on when there is no one to
    // advise.
    if (advisor >= WAR_UNIT_COUNT) {
        TalkNoticeToPlayer(11439);
        return;
    }
    const int topic = nNextAdviceTopic(AdvisorValue(r.Unit(advisor)));
    const int message = nGetAdviceMessage(r, side, topic);
    SayAsSiegeUnit(r, advisor, message, WAR_SLOT_NONE, 1);
    g_MessageWindow.End();
}

// ------------------------------------------------------------ menus

void ShowWorksView(CWarRecord& r) {
    if (!IsSiegeScreenOf(&r)) return;
    CSiegeScreen& s = *g_SiegeScreen;
    // Mode and hover panels are saved before the works view changes the mode, so that the screen
    // can return to the state it was opened from.
    const int mode = s.mode, hover = s.hoverPanels;
    s.PushMessage();
    s.SetMessageId(12507);
    s.SetMode(SIEGE_MODE_WORKS);
    RunModal();
    // The modal loop may end with the screen gone, and s still refers to the old one, so this test
    // has to come before any further use of it.
    if (!IsSiegeScreenOf(&r)) return;
    s.PopMessage();
    s.SetMode(mode);
    s.SetHoverPanels(hover);
}

void ChooseSideToView(CWarRecord& r) {
    while (NoRequest()) {
        // These strings own the text that texts points into, so they must live until the popup
        // menu has returned.
        std::string labels[WAR_SIDE_COUNT];
        const char* texts[WAR_SIDE_COUNT];
        int32_t values[WAR_SIDE_COUNT];
        uint32_t n = 0;
        for (int side = 0; side < WAR_SIDE_COUNT; ++side) {
            if (!r.bIsSideActive(side)) continue;
            const int person = r.Unit(side * WAR_UNITS_PER_SIDE).person;
            labels[n] = std::string(GetSiegeCampLabel(GetSiegeCampOfSide(side))) + GetSiegeSideLabel(side) +
                        Big5C("‧") + (bIsAnyPersonId(person) ? GetAnyPersonById(person).GetFullName() : std::string()) +
                        Big5C("軍團");
            texts[n] = labels[n].c_str();
            // Inactive sides get no row, so a row number need not equal its side. The value
            // carries the side: with sides 0 and 2 active, the second row returns 2.
            values[n] = side;
            ++n;
        }
        if (n == 0) return;
        MenuDesc desc;
        InitMenuDesc(&desc, texts, n, MENU_CANCELLABLE, nullptr, nullptr, nullptr, values, nullptr, nullptr, nullptr,
                     13);
        const int32_t side = RunPopupMenu(&desc, 0, nullptr);
        if (side < 0) return;
        ShowSiegeSideWindow(&r, side);
    }
}

void RunSiegeInfoMenu(CWarRecord& r) {
    if (!IsSiegeScreenOf(&r)) return;
    // The hover panels are switched off while the menu is in use and restored at the end, provided
    // the screen still shows this siege.
    const int hover = g_SiegeScreen->hoverPanels;
    g_SiegeScreen->SetHoverPanels(0);
    enum : int32_t {
        WORKS,
        SIDES,
        PERSON,
        SCHOOL,
        VALUABLES,
        GOODS,
        GATHERED,
        CARDS,
        PERSONS,
        PLACES,
        PLACE_MAP,
        FACTIONS,
        LORDS,
        OTHERS
    };
    static const char* const kTop[] = {Big5C("戰況"), Big5C("軍團"), Big5C("主角"),  Big5C("人物"),
                                       Big5C("據點"), Big5C("勢力"), Big5C("勢力圖")};
    static const char* const kOwn[] = {Big5C("人物情報"), Big5C("武館"),   Big5C("貴重品"),
                                       Big5C("交易品"),   Big5C("採集品"), Big5C("卡")};
    static const char* const kPlaces[] = {Big5C("一覽"), Big5C("地圖")};
    static const char* const kPowers[] = {Big5C("群雄"), Big5C("其他")};
    // The rows with -1 are those that open a submenu. Labels, values and submenus share the row
    // index, so a change to one array has to be made in all of them.
    static const int32_t kTopValues[] = {WORKS, SIDES, -1, PERSONS, -1, FACTIONS, -1};
    static const int32_t kOwnValues[] = {PERSON, SCHOOL, VALUABLES, GOODS, GATHERED, CARDS};
    static const int32_t kPlaceValues[] = {PLACES, PLACE_MAP};
    static const int32_t kPowerValues[] = {LORDS, OTHERS};
    while (NoRequest() && IsSiegeScreenOf(&r)) {
        // The school row can be chosen only when the protagonist's calling is 1. It is read anew
        // on each pass, before the menu is built.
        const uint32_t ownEnabled[6] = {1, GetProtagonistCalling() == 1 ? 1u : 0u, 1, 1, 1, 1};
        // The top menu holds pointers to the three submenus, so all of them must stay alive while
        // it runs.
        MenuDesc own, places, powers, top;
        InitMenuDesc(&own, kOwn, 6, 24, nullptr, nullptr, ownEnabled, kOwnValues, nullptr, nullptr, nullptr, 13);
        InitMenuDesc(&places, kPlaces, 2, 24, nullptr, nullptr, nullptr, kPlaceValues, nullptr, nullptr, nullptr, 13);
        InitMenuDesc(&powers, kPowers, 2, 24, nullptr, nullptr, nullptr, kPowerValues, nullptr, nullptr, nullptr, 13);
        MenuDesc* const submenus[7] = {nullptr, nullptr, &own, nullptr, &places, nullptr, &powers};
        InitMenuDesc(&top, kTop, 7, 91, nullptr, nullptr, nullptr, kTopValues, nullptr, submenus, nullptr, 13);
        const int32_t entry = RunPopupMenu(&top, 0, nullptr);
        if (entry < 0) break;
        switch (entry) {
        case WORKS: ShowWorksView(r); break;
        case SIDES: ChooseSideToView(r); break;
        case PERSON: ShowPersonWindow(GetProtagonistId(), 1280); break;
        case SCHOOL: ShowSectWindow(1280); break;
        case VALUABLES: ShowItemListScreen(1360, 1); break;
        case GOODS: ShowGoodsListScreen(); break;
        case GATHERED: ShowCollectionListScreen(); break;
        case CARDS: ShowOwnItemListScreen(1360, 1); break;
        case PERSONS: ShowRolePersonListScreen(); break;
        case PLACES: ShowPlaceListScreen(); break;
        case PLACE_MAP: ShowPlaceMapScreen(); break;
        case FACTIONS: ShowFactionListScreen(); break;
        case LORDS: ShowCastleList(); break;
        case OTHERS: ShowCommerceMap(); break;
        default: break;
        }
        RefreshSiegeScreen(&r);
    }
    if (IsSiegeScreenOf(&r)) g_SiegeScreen->SetHoverPanels(hover);
}

// ------------------------------------------------------------ picks

namespace {

// The screen's pick over the candidates under message 12749 naming the
// label; the picking unit's slot gives the camp whose markers do not match.
// The chosen value, or `none` when cancelled.
uint32_t RunScreenPick(CWarRecord& r, int slot, bool units, uint32_t style, const char* label, const int* candidates,
                       int count, uint32_t none) {
    if (!IsSiegeScreenOf(&r)) return none;
    CSiegeScreen& s = *g_SiegeScreen;
    uint32_t values[40];
    // The count is held to the 40 places of the array. Candidates past the fortieth would be
    // dropped and could not be picked.
    const uint32_t n = static_cast<uint32_t>(std::clamp(count, 0, 40));
    for (uint32_t i = 0; i < n; ++i) values[i] = static_cast<uint32_t>(candidates[i]);
    s.PushMessage();
    g_MessageText.SetStringArg(label, 0);
    s.SetMessageId(12749);
    const uint32_t result = units ? s.PickUnit(slot, values, n, style) : s.PickPosition(slot, values, n, style);
    // The screen is looked up again through the global because it may have closed during the pick.
    // The message is popped only if it is still there.
    if (IsSiegeScreenOf(&r)) g_SiegeScreen->PopMessage();
    return result;
}

}  // namespace

int PickOrderPosition(CWarRecord& r, int slot, int command, const int* candidates, int count) {
    const int type = r.Unit(slot).GetTroopType();
    int style = command == 3 ? 1 : command == 5 ? 5 : 0;
    // Shooting takes its style from the troop type: 4 for big guns, 3 for types 2, 4 and 7, and 2
    // for the others.
    if (command == 4) style = IsBigGunType(type) ? 4 : (type == 2 || type == 4 || type == 7) ? 3 : 2;
    if (command == 2) style = 0;
    const uint32_t result = RunScreenPick(r, slot, false, static_cast<uint32_t>(style),
                                          GetUnitCommandLabel(command, type), candidates, count, 14);
    // Only 1 to 13 are positions. Anything else, 0 included, becomes 14, the value callers read as
    // no choice.
    return result >= 1 && result <= 13 ? static_cast<int>(result) : 14;
}

int PickShootPosition(int slot, CWarRecord& r) {
    int candidates[7];
    int n = 0;
    for (int position : {13, 2, 4, 6, 8, 10, 12}) {
        const int area = GetAreaOfPosition(position);
        // The ring is exempt from the presence test because it is not a work. Every position also
        // needs units of camp 1 in its area to become a candidate.
        if (area != AREA_RING && !r.Header().IsWorkPresent(area)) continue;
        if (ListCampUnitsInArea(r, area, nullptr, 1) > 0) candidates[n++] = position;
    }
    if (n == 0) return 14;
    return PickOrderPosition(r, slot, 4, candidates, n);
}

int PickHurlPosition(CWarRecord& r, int slot) {
    int candidates[12];
    int n = 0;
    for (int position = 1; position <= 12; ++position) {
        const int area = GetAreaOfPosition(position);
        if (!r.Header().IsWorkPresent(area)) continue;
        // A guard position is a target only while units of camp 0 are in its area, any other
        // position only while its work still has strength left.
        const bool ok =
            IsGuardPosition(position) ? ListCampUnitsInArea(r, area, nullptr, 0) > 0 : r.Header().GetWork(area) > 0;
        if (ok) candidates[n++] = position;
    }
    if (n == 0) return 14;
    return PickOrderPosition(r, slot, 4, candidates, n);
}

int PickTacticTarget(CWarRecord& r, int slot, int tactic, const int* targets, int count) {
    char name[16] = {};
    // At most 15 bytes are copied into a zeroed array of 16, so the name ends in a zero even if it
    // fills its field.
    std::memcpy(name, GetTacticRecord(tactic).name, 15);
    // The cursor of a tactic's pick, as for the position of a tactic.
    const uint32_t result = RunScreenPick(r, slot, true, 5, name, targets, count, WAR_TARGET_NONE);
    return result < static_cast<uint32_t>(WAR_TARGET_NONE) ? static_cast<int>(result) : WAR_TARGET_NONE;
}

// Loops between the tactic list and the target pick until both are settled. The outputs are
// written only when 1 is returned. A result of 0 means the list was cancelled or a shell request
// came in.
int ChooseTacticForUnit(CWarRecord& r, int slot, int* tactic, int* target) {
    uint32_t ids[64], flags[64];
    const int n = ListUsableSiegeTactics(r, slot, ids, flags);
    uint8_t usable[64];
    for (int i = 0; i < n; ++i) usable[i] = static_cast<uint8_t>(flags[i]);
    const WarUnitRecord& u = r.Unit(slot);
    int current = 0;
    while (NoRequest()) {
        const int chosen = nChooseTactic(3, ids, usable, n, u.GetTacticPointsMax(), u.GetTacticPoints(), current, 1280);
        if (chosen >= WAR_TACTIC_NONE || chosen < 0) return 0;
        // Remembers the row of the last choice, so the list opens there again when the tactic
        // cannot be used, has no target or its target pick is cancelled.
        for (int i = 0; i < n; ++i)
            if (static_cast<int>(ids[i]) == chosen) current = i;
        if (!CanUseSiegeTactic(r, slot, chosen, 1)) continue;
        int codes[20];
        const int count = ListSiegeTacticTargets(r, slot, chosen, codes);
        if (count <= 0) continue;
        // A tactic without target aims at code 0 without a pick.
        const int code = count == 1 && codes[0] == 0 ? 0 : PickTacticTarget(r, slot, chosen, codes, count);
        if (code < WAR_TARGET_NONE) {
            *tactic = chosen;
            *target = code;
            return 1;
        }
    }
    return 0;
}

// Runs until the unit has an order, is delegated or is no longer fit, or until a shell request
// arrives. Cancelling the menu only opens it again, so standby is the way to do nothing.
void RunUnitCommandMenu(CWarRecord& r, int slot) {
    WarUnitRecord& u = r.Unit(slot);
    const bool attacker = CampOf(slot) == 1;
    const int type = u.GetTroopType();
    const bool good = GetWeather() <= 1;
    // The two info values come after COUNT, so they are distinct menu results without taking a row
    // in the arrays below.
    enum { TACTIC, STORM, HOLD, SHOOT, HURL, DELEGATE, COUNCIL, INFO, STANDBY, COUNT, INFO_WORKS, INFO_SIDES };
    auto plan = [&](int action, int position) {
        // Packs the order into the low byte, action in bits 0 to 2 and position in bits 3 to 7,
        // and keeps the high byte. Action 4 at position 13 gives 4 + 104 = 108.
        u.order = static_cast<uint16_t>((u.order & 0xFF00) | (action & 7) | ((position & 31) << 3));
    };
    while (NoRequest() && u.bIsFit()) {
        const int area = u.GetArea();
        const bool atWork = area <= AREA_MAIN_KEEP;
        const bool bigGun = IsBigGunType(type) != 0;
        const char* texts[COUNT] = {Big5C("特技"), Big5C("強襲"), Big5C("死守"), Big5C("射擊"), Big5C("拋石"),
                                    Big5C("委任"), Big5C("軍議"), Big5C("情報"), Big5C("待命")};
        // Attackers see storm where defenders see hold, and big guns see hurl where other troops
        // see shoot, so seven of the nine rows are shown.
        uint32_t shown[COUNT] = {1, attacker, !attacker, !bigGun, bigGun, 1, 1, 1, 1};
        const bool defendersHere = ListCampUnitsInArea(r, area, nullptr, 0) > 0;
        // Attackers shoot only from a work with defenders in the same area, and types 2 and 4 also
        // need weather 0 or 1. For defenders only type 1 is ruled out.
        const bool shootOk =
            attacker ? type != 1 && atWork && defendersHere && !((type == 2 || type == 4) && !good) : type != 1;
        uint32_t enabled[COUNT] = {
            u.GetTacticPoints() > 0, atWork, 1, shootOk, !attacker || good || type == 8, 1, 1, 1, 1};
        int32_t values[COUNT] = {TACTIC, STORM, HOLD, SHOOT, HURL, DELEGATE, COUNCIL, INFO, STANDBY};
        // "情報" opens its submenu in place.
        static const char* const kInfo[] = {Big5C("戰況"), Big5C("軍團")};
        static const int32_t kInfoValues[] = {INFO_WORKS, INFO_SIDES};
        MenuDesc info;
        InitMenuDesc(&info, kInfo, 2, 0, nullptr, nullptr, nullptr, kInfoValues, nullptr, nullptr, nullptr, 13);
        // Styles and submenus go by the row's place among the shown rows.
        uint32_t styles[COUNT] = {};
        MenuDesc* submenus[COUNT] = {};
        uint32_t rows = 0;
        for (int i = 0; i < COUNT; ++i) {
            if (!shown[i]) continue;
            // Style 7 sets the council row apart while a council request is standing, since
            // choosing it again takes the request back.
            styles[rows] = i == COUNCIL && (r.Header().flags & WAR_COUNCIL_REQUESTED) ? 7u : 6u;
            submenus[rows] = i == INFO ? &info : nullptr;
            ++rows;
        }
        MenuDesc desc;
        CPoint at{800, 600};
        InitMenuDesc(&desc, texts, COUNT, 0, nullptr, shown, enabled, values, nullptr, submenus, styles, 13);
        desc.minTextWidth = 96;
        // The menu opens beside the unit's marker, but its x stays at 700 or less: a marker at 680
        // would give 728 and gets 700. The height is worked out from the shown rows only.
        if (IsSiegeScreenOf(&r) && g_SiegeScreen->markers[slot].unitPicture) {
            const CPoint marker = g_SiegeScreen->markers[slot].GetPosition();
            at = CPoint{std::min(marker.x + 48, 700), marker.y};
            desc.x = at.x;
            // The menu's bottom edge stays at or above y 568.
            desc.y = std::min<int32_t>(at.y, 568 - GetPopupMenuHeight(0, rows));
        }
        const int32_t choice = RunPopupMenu(&desc, 0, nullptr);
        switch (choice) {
        case TACTIC: {
            int tactic = WAR_TACTIC_NONE, target = 0;
            if (ChooseTacticForUnit(r, slot, &tactic, &target)) {
                // Tactic and target are stored in fields of their own, so the packed order carries
                // only the action, with position 0.
                u.SetTactic(tactic);
                u.SetTacticTarget(target);
                plan(SIEGE_TACTIC, 0);
                return;
            }
            break;
        }
        case STORM:
        case HOLD: {
            // The only candidate is the work of the unit's own area, so the pick serves as a
            // confirmation that can still be cancelled.
            const int candidate = GetWorkPosition(area);
            const int command = choice == STORM ? SIEGE_STORM : SIEGE_HOLD;
            const int p = PickOrderPosition(r, slot, command, &candidate, 1);
            if (p < 14) {
                plan(command, p);
                return;
            }
            break;
        }
        case SHOOT:
        case HURL: {
            int p = 14;
            // An attacking big gun chooses among all hurl targets and other attackers get only the
            // guard position of their own area. Defenders use PickShootPosition for both entries,
            // and both entries are stored as SIEGE_SHOOT.
            if (choice == HURL && attacker) p = PickHurlPosition(r, slot);
            else if (attacker) {
                const int candidate = GetGuardPosition(area);
                p = PickOrderPosition(r, slot, 4, &candidate, 1);
            } else p = PickShootPosition(slot, r);
            if (p < 14) {
                plan(SIEGE_SHOOT, p);
                return;
            }
            break;
        }
        case DELEGATE:
            ToggleUnitDelegation(r, slot);
            // If the player answers no, the unit is still commanded and the menu opens again. Once
            // delegated it needs no order from here.
            if (!u.bIsCommanded()) return;
            break;
        case COUNCIL: ToggleCouncilRequest(r); break;
        case INFO_WORKS: ShowWorksView(r); break;
        case INFO_SIDES: ChooseSideToView(r); break;
        case STANDBY: plan(SIEGE_STANDBY, 0); return;
        default: break;
        }
    }
}
