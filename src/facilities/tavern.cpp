/*
 * Plays out a visit to a tavern, from filling the room to the talk, trade, brawls and recruiting
 * in it. Enter draws the person to be rumoured about and up to two guests; Run then reports a
 * commission or greets the player, opens the keeper's menu and hands over to the modal loop.
 * TalkTo sends a chosen person to the menu, the drinking or the information. The rumoured person,
 * guest slots and discount are kept in the scene between these calls. Steps that can raise a shell
 * request are followed by a check that stops further scene work.
 */
#include "facilities/tavern.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "info/info_screens.h"
#include "info/item_window.h"
#include "minigames/mini_games.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "persons/assault.h"
#include "persons/catalogue_services.h"
#include "persons/daily_rand.h"
#include "persons/interaction_talk.h"
#include "persons/recruitment.h"
#include "persons/town_contest.h"
#include "persons/visit_greeting.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_progress.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kTavernTalkZ = 1792;

COfficer& TavernHero() { return GetProtagonist(); }
CProtagonist& TavernState() { return GetProtagonistTable(); }
CPerson& TavernPerson(int id) { return GetAnyPersonById(id); }
// Gives -1 for an invalid place, so a person without a valid home does not match the tavern's
// country.
int Country(int place) { return bIsValidPlaceId(place) ? GetPlaceById(place).GetCountryId() : -1; }

}  // namespace

// ------------------------------------------------------------------ tables

int IsTavernExcludedPerson(int person) {
    // These ids are never picked as a guest by PickDrinkers nor as an admirer by PickAdmirer.
    static const int kExcluded[] = {54,  79,  82,  180, 189, 210, 222, 249, 399, 400, 401,
                                    433, 445, 631, 633, 645, 646, 647, 648, 658, 743};
    for (int p : kExcluded)
        if (p == person) return 1;
    return 0;
}

// Looks only at how `a` stands towards `b`, so swapping the arguments can change the answer.
// Callers here pass the guest's faction first. Invalid or equal factions are never hostile, nor is
// an inactive `a`.
int IsFactionHostile(int a, int b) {
    if (!bIsValidFactionId(a) || !bIsValidFactionId(b) || a == b) return 0;
    CFaction& f = GetFactionById(a);
    if (!f.IsActive() || f.GetRelationStatus(b) != 0) return 0;
    return f.GetFriendshipLevel(b) <= 2 ? 1 : 0;
}

int GetBodyguardPrice(int grade) {
    static const int kPrice[8] = {1, 5, 10, 50, 100, 500, 1000, 5000};
    // Grades outside 0 to 7 are pulled to the nearest end rather than rejected.
    return kPrice[std::clamp(grade, 0, 7)];
}

int GetTavernLiquor(int row) {
    static const int kLiquor[5] = {285, 284, 283, 286, 282};
    return row >= 0 && row < 5 ? kLiquor[row] : ITEM_NONE;
}

// Rows match GetTavernLiquor. The first three are sold in one town each, the last two everywhere,
// so the drink menu always has something to show.
int IsTavernLiquorShown(int row, int place) {
    switch (row) {
    case 0: return place == 212 ? 1 : 0;
    case 1: return place == 211 ? 1 : 0;
    case 2: return place == 197 ? 1 : 0;
    case 3:
    case 4: return 1;
    default: return 0;
    }
}

// Class 3 costs 3 * 2 + 2 = 8, or 4 with the discount.
int nTavernDrinkFee(int scaleClass, int discount) {
    const int f = scaleClass * 2 + 2;
    return discount ? f / 2 : f;
}

// The smaller of what the gold buys and what fits under a stock of 99, never below 0. With 500
// gold, a value of 120 and 97 held it is min(4, 2) = 2. A value of 0 is treated as 1 to avoid
// dividing by zero.
int nLiquorMaximum(int gold, int value, int held) {
    return std::max(std::min(gold / std::max(value, 1), 99 - held), 0);
}

// ------------------------------------------------------------------- scene

CTavernScene::CTavernScene(CPlace& place) : m_place(place.GetPlaceId()) {}

// Only requests the exit and then returns, so a caller that must not go on has to return by
// itself.
void CTavernScene::Leave(int withModalClose) {
    if (withModalClose) g_ModalClose = 1;
    SetLeaveFlag();
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}

// The constant 0 lets a caller speak and report failure in one return statement, as Drink does.
int CTavernScene::KeeperSays(int message) {
    Says(kKeeper, static_cast<MessageId>(message));
    return 0;
}

// Chooses among living-here persons without a class. If nobody qualifies, m_rumoured keeps its
// value, so its users check the range first.
void CTavernScene::PickRumouredPerson() {
    if (!bIsValidPlaceId(m_place)) return;
    std::vector<int> list;
    for (int id = 0; id < 1000; ++id) {
        if (id == Me()) continue;
        CPerson& p = TavernPerson(id);
        if (p.bExists() && p.HasNoClass() && p.GetHomePlaceId() == m_place) list.push_back(id);
    }
    if (!list.empty()) m_rumoured = list[static_cast<size_t>(DailyRand(static_cast<int>(list.size())))];
}

// Fills up to `n` guest slots with drinkers whose home is in the tavern's country. The first place
// is meant for a heavy drinker (level 2), the next for a drinker of either level. Without any
// heavy drinker one guest at most appears, even when `n` is 2.
void CTavernScene::PickDrinkers(int n) {
    std::vector<int> heavy, drinkers;
    const int country = Country(m_place);
    for (int id = 0; id < 1000; ++id) {
        CPerson& p = TavernPerson(id);
        const int status = p.GetJobStatus();
        if (status == 1 || status == 2 || IsTavernExcludedPerson(id)) continue;
        if (GetFactionKind(p.GetFactionId()) == FACTION_KIND_MOUNTAIN_BAND) continue;
        if (!p.bExists() || id == Me() || Country(p.GetHomePlaceId()) != country) continue;
        if (p.bIsIll() || p.IsAbsent() || p.bIsConfined() || !p.IsClassInLowerFive()) continue;
        const int d = p.GetDrinking();
        if (d == 2) heavy.push_back(id);
        if (d == 2 || d == 1) drinkers.push_back(id);
    }
    int slot = 0;
    if (!heavy.empty() && n > 0) {
        const int g = heavy[Rand(static_cast<uint16_t>(heavy.size()))];
        GetWorld().AddPresentPerson(g);
        m_guests[slot++] = g;
        // Heavy drinkers are in both lists, so the one just seated has to be removed or the second
        // draw could seat the same person twice.
        drinkers.erase(std::remove(drinkers.begin(), drinkers.end(), g), drinkers.end());
        --n;
    }
    if (!drinkers.empty() && n > 0) {
        const int g = drinkers[Rand(static_cast<uint16_t>(drinkers.size()))];
        GetWorld().AddPresentPerson(g);
        m_guests[slot] = g;
    }
}

void CTavernScene::Enter() {
    // Has to come before the informant is decided on, since that test reads m_rumoured.
    PickRumouredPerson();
    GetWorld().ClearPresentPersons();
    GetWorld().AddPresentPerson(kKeeper);
    int n = 2;
    // An informant turns up half the time when there is a usable rumour, and in every case while
    // job 36 or 117 is held, the two jobs TellJobInformation has news for. The informant takes the
    // place of one guest.
    if ((Rand(2) == 0 && m_rumoured >= 0 && m_rumoured < 840) || TavernHero().HasJob(36) || TavernHero().HasJob(117)) {
        GetWorld().AddPresentPerson(Rand(2) == 0 ? kInformantA : kInformantB);
        n = 1;
    }
    // PickDrinkers writes only the slots it fills, so both must be emptied first.
    m_guests[0] = m_guests[1] = PERSON_NONE_ID;
    PickDrinkers(n);
    Open(5, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

// The keeper takes a report only for commission kinds 6 to 11 that were accepted in this same
// tavern.
int CTavernScene::bHasTavernCommissionHere() const {
    const CProtagonist& s = TavernState();
    const int k = s.GetWorkKind();
    return s.GetWorkStatus() != 0 && k >= 6 && k <= 11 && s.State().workPlace == m_place ? 1 : 0;
}

// Does nothing outside the range of town ids. A commission due here takes the place of the
// greeting, and the keeper's menu opens before the player gets free control of the scene.
void CTavernScene::Run(int, uint32_t runMode) {
    if (m_place < FIRST_TOWN || m_place >= FIRST_MOUNTAIN_FORT) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(kTavernTalkZ);
        if (bHasTavernCommissionHere()) {
            ReportCommission();
        } else if (m_greeting) {
            GreetOnEntry();
            KeeperSays(8010);
            if (TavernHero().GetFame() >= 40) {
                // Fame of 40 or more halves the drink fee in nTavernDrinkFee. It is set only on
                // the greeting path, not when a commission is reported.
                m_discount = 1;
                KeeperSays(8181);
            }
        }
        // Checked again because the report or the greeting may already have ended the scene.
        if (bIsActive()) RunKeeperMenu();
        InteractionTalk().Close();
    }
    if (bIsActive()) {
        SetControlsShown(1);
        RunModal();
    }
    EndScene(this);
}

// Two chance meetings are possible and the first excludes the second: a line from the rival, or an
// admirer who introduces himself and stays to chat.
void CTavernScene::GreetOnEntry() {
    if (TavernHero().GetJobStatus() == 3 && Chance(15)) {
        const int rival = GetProtagonistRival();
        if (rival >= 0 && rival < 840) {
            Says(rival, 8065);
            return;
        }
    }
    const int fame = TavernHero().GetFame();
    // An admirer needs a protagonist with a valid faction, job status 0, no commission, notoriety
    // below 50 and fame of at least 50. Counter 17 must have run down to 0.
    if (GetProtagonistCounter(17) != 0 || !bIsValidFactionId(TavernHero().GetFactionId()) ||
        TavernHero().GetJobStatus() != 0 || TavernState().GetWorkStatus() != 0 || TavernHero().GetNotoriety() >= 50 ||
        fame < 50)
        return;
    // The range shrinks as fame grows, from 10 at fame 50 to 5 at fame 100, so a more famous
    // protagonist meets admirers more often.
    if (RandAlt(15 - fame / 10) != 0) return;
    const int admirer = PickAdmirer();
    if (admirer < 0 || admirer >= 1000) return;
    Says(admirer, 8179);
    Says(admirer, 8180);
    TavernPerson(admirer).MeetProtagonist();
    // Keeps further admirers away, since the test above demands that this counter be 0.
    AddProtagonistCounter(17, 10);
    Says(admirer, 8052);
    TavernPerson(admirer).AddIntimacy(3);
    // PickAdmirer accepts only members of another faction, hence the 1 for different forces.
    ChatOverDrinks(admirer, 1);
}

// Collects strangers from the tavern's country who serve another, not unfriendly faction, drink
// heavily and have level 2 or more in skill 12, 13 or 14. The rival, companions and guests already
// in the room are left out.
int CTavernScene::PickAdmirer() {
    const int mine = TavernHero().GetFactionId();
    const int country = Country(m_place);
    std::vector<int> list;
    for (int id = 0; id < 1000; ++id) {
        CPerson& p = TavernPerson(id);
        if (!p.bExists() || p.bIsIll() || p.IsAbsent() || p.bIsConfined() || p.bIsAcquainted() || p.bIsInArmy())
            continue;
        const int f = p.GetFactionId();
        if (!bIsValidFactionId(f) || GetFactionKind(f) == FACTION_KIND_MOUNTAIN_BAND || f == mine) continue;
        if (Country(p.GetHomePlaceId()) != country) continue;
        if (bIsValidFactionId(mine) && GetFactionById(f).IsUnfriendlyTowards(mine)) continue;
        if (p.bHasAttackExperience() || p.GetFormerRelationFlag() != 0) continue;
        if (p.GetSkillLevel(12) < 2 && p.GetSkillLevel(13) < 2 && p.GetSkillLevel(14) < 2) continue;
        if (id == GetProtagonistRival() || TavernState().IsCompanion(id) || IsGuest(id)) continue;
        if (p.GetDrinking() != 2 || p.IsClassInTopSet() || IsTavernExcludedPerson(id)) continue;
        list.push_back(id);
    }
    if (list.empty()) return PERSON_NONE_ID;
    // The remainder keeps the index inside the list whatever the draw returns.
    return list[RandAlt(static_cast<int32_t>(list.size())) % list.size()];
}

// ------------------------------------------------------------ keeper menu

void CTavernScene::FillKeeperMenuShown(uint32_t* shown) {
    CProtagonist& s = TavernState();
    const int guard = s.GetEncounterCounter(3);
    const bool own = s.HasOwnFaction() != 0;
    const bool townJobs = IsTownJobPlace(m_place) != 0;
    shown[0] = guard == kNoBodyguard;
    shown[1] = guard < kNoBodyguard;
    shown[2] = (!TavernHero().IsClassInUpperSet() && !own) || bHasTavernCommissionHere();
    shown[3] = 1;
    shown[4] = 1;
    shown[5] = townJobs && TavernHero().GetJobType() == 141;
    shown[6] = townJobs && TavernHero().GetJobType() == 127;
}

// Loops until the player backs out, a town job is done or the scene stops being active.
void CTavernScene::RunKeeperMenu() {
    static const char* const kLabels[7] = {Big5C("雇用保鏢"), Big5C("解雇保鏢"),   Big5C("工作"),      Big5C("喝酒"),
                                           Big5C("賭博"),     Big5C("樂市的宣傳"), Big5C("招募作業員")};
    uint32_t shown[7] = {};
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 7, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    FillKeeperMenuShown(shown);
    if (shown[6]) ISay(5096, kKeeper);
    else if (IsBanquetMaterialWanted()) ISay(5107, kKeeper);
    while (bIsActive()) {
        // Refreshed on every pass because the previous choice may have changed it: hiring a
        // bodyguard hides row 0 and shows row 1.
        FillKeeperMenuShown(shown);
        const int choice = shown[6] ? InteractionTalk().AskMenu(&menu, Me(), 5096, kKeeper)
                                    : InteractionTalk().AskMenu(&menu, kKeeper, 8011, Me());
        if (choice < 0 || choice > 6) return;
        switch (choice) {
        case 0: HireBodyguard(); break;
        case 1: DismissBodyguard(); break;
        case 2: CommissionCommand(); break;
        case 3:
            // Drink answers 1 when the player paid for the drink but left without buying liquor;
            // only then does the keeper add this line.
            if (Drink()) KeeperSays(8015);
            break;
        case 4:
            Gamble();
            if (!CheckNoShellRequest()) return;
            break;
        // Only rows 5 and 6 are left. Either town job ends the visit.
        default:
            DoTownJob(choice == 6);
            Leave(1);
            return;
        }
    }
}

// Settles grade and price first, then asks, and takes the gold only once every refusal is past.
void CTavernScene::HireBodyguard() {
    CProtagonist& s = TavernState();
    if (s.GetWorkStatus() != 0) {
        static const int kRefusal[6] = {8070, 8066, 8069, 0, 8067, 8068};
        const int k = s.GetWorkKind();
        // Commission kinds 6 to 11 rule out a bodyguard, except kind 9, whose table entry is an
        // unused 0. Kind 10 reads index 4, message 8067.
        if (k >= 6 && k <= 11 && k != 9) {
            KeeperSays(kRefusal[k - 6]);
            return;
        }
    }
    static const char* const kLabels[3] = {Big5C("能賤價雇用的人"), Big5C("普通價位的人"),
                                           Big5C("盡管高價卻是高手的人")};
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 3, 91, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    // The town's scale sets the ordinary grade, and the cheap and dear rows move it two steps.
    // Scale 20 gives grade 5 at 500 gold, the cheap row grade 3 at 50 and the dear row grade 7 at
    // 5000.
    int g = GetPlaceById(m_place).GetScale() / 4;
    int row;
    for (;;) {
        row = InteractionTalk().AskMenu(&menu, kKeeper, 8072, Me());
        if (row < 0 || row > 2) return;
        // At the lowest grade there is nobody cheaper and at the highest nobody better, so the
        // keeper says so and the menu is shown again.
        if (g == 0 && row == 0) {
            KeeperSays(8074);
            continue;
        }
        if (g == 7 && row == 2) {
            KeeperSays(8075);
            continue;
        }
        break;
    }
    if (row == 0) g = std::max(g - 2, 0);
    if (row == 2) g = std::min(g + 2, 7);
    const int p = GetBodyguardPrice(g);
    KeeperSays(8073);
    const int band = g / 2;  // 0..1, 2..3, 4..5, 6..7
    if (GetProtagonistGold() < p) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(p), 0);
        static const int kShort[4] = {8076, 8077, 8078, 8079};
        Says(kBodyguard, kShort[band]);
        return;
    }
    g_MessageText.SetNumberArg(kBodyguardDays, 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(p), 1);
    static const int kAsk[4] = {8080, 8081, 8082, 8083};
    if (!Asks(kBodyguard, kAsk[band])) {
        KeeperSays(8084);
        return;
    }
    static const int kPair[8][2] = {{8085, 8087}, {8085, 8087}, {8089, 8090}, {8089, 8090},
                                    {8091, 8093}, {8091, 8093}, {8094, 8095}, {8096, 8097}};
    Says(kBodyguard, kPair[g][0]);
    InteractionTalk().Say(Me(), kPair[g][1], Me());
    PayGold(p);
    s.SetEncounterCounter(3, kBodyguardDays);
    // The grade sits in the status word from bit 2 upwards; the old one is masked out and the
    // other bits are kept. Grade 5 is stored as 20. DismissBodyguard reads it back with
    // GetBits2To4.
    s.State().statusWord = static_cast<uint16_t>((s.State().statusWord & ~PROTAGONIST_ESCORT_KIND_MASK) | (g << 2));
    RefreshStatusPanelOrders();
}

void CTavernScene::DismissBodyguard() {
    CProtagonist& s = TavernState();
    g_MessageText.SetNumberArg(static_cast<uint32_t>(s.GetEncounterCounter(3)), 0);
    if (!Asks(kKeeper, 8098)) {
        KeeperSays(8099);
        return;
    }
    static const int kBye[4] = {8100, 8101, 8103, 8104};
    // Halving the grade gives the same band as at hiring, so grade 5 takes entry 2. The clamp
    // keeps the index within the four lines.
    Says(kBodyguard, kBye[std::clamp(s.GetBits2To4(), 0, 7) / 2]);
    InteractionTalk().Close();
    InteractionTalk().Narrate(8105);
    // This counter value is what marks the post as free; no gold is returned for the remaining
    // days.
    s.SetEncounterCounter(3, kNoBodyguard);
    RefreshStatusPanelOrders();
}

// Charges for the drink first and then offers liquor to take away. Returns 1 when the player ends
// the offer without buying, and 0 after a purchase or when no drink was taken.
int CTavernScene::Drink() {
    const int f = nTavernDrinkFee(GetPlaceById(m_place).GetScaleClass(), static_cast<int>(m_discount));
    g_MessageText.SetNumberArg(static_cast<uint32_t>(f), 0);
    if (GetProtagonistGold() < f) return KeeperSays(8012);
    if (!Asks(kKeeper, 8013)) return 0;
    PayGold(f);
    // The labels point into these strings, so they must live as long as the menu is in use.
    std::string names[5];
    const char* labels[5];
    uint32_t shown[5];
    for (int r = 0; r < 5; ++r) {
        names[r] = GetItemById(GetTavernLiquor(r)).GetName();
        labels[r] = names[r].c_str();
        shown[r] = static_cast<uint32_t>(IsTavernLiquorShown(r, m_place));
    }
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 5, 89, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    if (!Asks(kKeeper, 8014)) return 1;
    for (;;) {
        const int row = InteractionTalk().AskMenu(&menu, kKeeper, 8014, Me());
        if (row < 0 || row > 4) return 1;
        const int item = GetTavernLiquor(row);
        CItem& it = GetItemById(item);
        InteractionTalk().Close();
        ShowItemWindow(item, 0, 0x500);
        const int v = it.GetValue();
        const int gold = GetProtagonistGold();
        int n = 0;
        if (gold < v) {
            KeeperSays(8017);
        } else {
            // A result of 0 can only mean a full stock here, since too little gold was handled
            // just above.
            const int most = nLiquorMaximum(gold, v, it.GetCount());
            g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
            if (most == 0) {
                KeeperSays(8018);
            } else {
                g_MessageText.SetNumberArg(static_cast<uint32_t>(v), 0);
                KeeperSays(8019);
                InteractionTalk().Close();
                char prompt[64];
                std::snprintf(prompt, sizeof prompt, Big5C("要買幾個？\n(1～%d)"), most);
                n = InteractionTalk().AskAmount(1, most, Big5C("個"), prompt);
                if (n > 0) {
                    g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
                    g_MessageText.SetNumberArg(static_cast<uint32_t>(n * v), 1);
                    // Declining the total sets the amount to 0, which leads back to the question
                    // whether to look at another liquor.
                    if (!Asks(kKeeper, 8020)) n = 0;
                }
            }
        }
        if (n > 0) {
            KeeperSays(8021);
            PayGold(n * v);
            it.AddCount(n);
            // Purchases also count towards the banquet material of the item's category.
            AddBanquetMaterial(it.GetCategory(), n);
            return 0;
        }
        if (!Asks(kKeeper, 8014)) return 1;
    }
}

void CTavernScene::Gamble() {
    ShowOwnedCatalogueCard(855);
    KeeperSays(8022);
    InteractionTalk().Close();
    static const char* const kLabels[3] = {Big5C("擲骰子"), Big5C("卡牌"), Big5C("賭雙壹")};
    // The third game is open only to a holder of title 55.
    uint32_t shown[3] = {1, 1, TavernHero().HoldsTitle(55) ? 1u : 0u};
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, 3, 91, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    switch (InteractionTalk().RunMenu(&menu)) {
    case 0: PlayDiceGame(m_place, 0); break;
    case 1: PlayCardGame(m_place, 0); break;
    case 2: PlayTwoDiceGame(m_place, 0); break;
    default: break;
    }
    if (!CheckNoShellRequest()) return;
    // Puts the tavern's destination code, status panel and message window back after a game. With
    // a shell request pending this is skipped. Backing out of the list passes through here too.
    g_Shell.SetDestinationCode(5);
    ShowStatusPanel(0x707, 2);
    g_MessageWindow.Begin(kTavernTalkZ);
}

void CTavernScene::DoTownJob(int recruit) {
    static const TownJobScript kPublicity = {5088,
                                             kInformantA,
                                             1107,
                                             {{kInformantA, 5089, -1}, {-1, 5090, kInformantA}, {0, 0, 0}},
                                             5091,
                                             {{1065, 5092, -1}, {-1, 5093, 1065}, {0, 0, 0}},
                                             5066,
                                             0,
                                             {{kInformantB, 5094, -1}, {-1, 5090, kInformantA}},
                                             5091,
                                             5095,
                                             kInformantA};
    static const TownJobScript kRecruiting = {5097,
                                              kInformantA,
                                              1108,
                                              {{1067, 5098, -1}, {-1, 5099, kInformantA}, {0, 0, 0}},
                                              5105,
                                              {{kInformantA, 5100, -1}, {1075, 5101, -1}, {-1, 5102, 1065}},
                                              5103,
                                              1,
                                              {{kInformantA, 5104, -1}, {0, 0, 0}},
                                              5105,
                                              5106,
                                              kInformantA};
    RunTownJob(m_place, recruit ? kRecruiting : kPublicity);
}

namespace {

// A negative speaker means the protagonist talks to the listener; otherwise the named speaker
// talks. Message 0 marks an unused entry and is skipped.
void SpeakLines(const TownJobScript::Line* lines, int n) {
    for (int i = 0; i < n; ++i) {
        const TownJobScript::Line& l = lines[i];
        if (l.message == 0) continue;
        if (l.speaker < 0) ISay(static_cast<MessageId>(l.message), l.listener);
        else Says(l.speaker, static_cast<MessageId>(l.message));
    }
}

}  // namespace

// Plays one stop of a town job from its script. Another project at the same place wins over the
// draw, and otherwise the draw decides between success and failure. Whatever the result, the place
// is used up afterwards.
void RunTownJob(int place, const TownJobScript& job) {
    CProtagonist& s = TavernState();
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(s.GetProjectFaction(0)), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(s.GetProjectPlace(0)), 0);
    ISay(static_cast<MessageId>(job.opening), job.openingListener);
    const int bonus = ShowOwnedCatalogueCard(job.card) ? 5 : 0;
    int other = -1;
    // Projects 1 and 2 are the competitors of project 0; one of them set in this place means the
    // work here gains little.
    for (int i = 1; i < 3 && other < 0; ++i)
        if (s.GetProjectPlace(i) == place) other = i;
    const int scale = GetPlaceById(place).GetScale();
    const int r = Rand(static_cast<uint16_t>((TavernHero().GetSkillLevel(13) + 1) * 5));
    // At scale 24 the sum must reach 12. Skill level 2 draws 0 to 14, so a draw of 7 is needed, or
    // of 2 with the card's bonus of 5. With four days or fewer left it fails regardless.
    const bool success = r + bonus + 5 >= scale / 2 && s.GetHouseDaysLeft() > 4;
    if (other >= 0) {
        InteractionTalk().Sound(122);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(s.GetProjectFaction(other)), 0);
        SpeakLines(job.project, 3);
        if (job.projectText) InteractionTalk().Narrate(static_cast<MessageId>(job.projectText));
        s.nAddAgentValue(0, 10);
    } else if (success) {
        InteractionTalk().Sound(121);
        // Scale 24 gives 148, announced as 14 when the script asks for the number. The other two
        // outcomes add just 10.
        const int value = scale * 2 + 100;
        SpeakLines(job.success, 3);
        if (job.valueArgument) g_MessageText.SetNumberArg(static_cast<uint32_t>(value / 10), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 1);
        InteractionTalk().Narrate(static_cast<MessageId>(job.successText));
        s.nAddAgentValue(0, value);
        AddProtagonistSkillExperience(13, 1, 1);
    } else {
        InteractionTalk().Sound(122);
        SpeakLines(job.failure, 2);
        if (job.failureText) InteractionTalk().Narrate(static_cast<MessageId>(job.failureText));
        s.nAddAgentValue(0, 10);
    }
    // Recorded for failures as well, so IsTownJobPlace will not offer this town again. The fifth
    // place brings the closing line.
    s.AddHouseMemberKey(place);
    s.SetHouseFlags12(1);
    if (s.nCountHouseMemberKeys() >= 5) ISay(static_cast<MessageId>(job.closing), job.closingListener);
}

int IsTownJobPlace(int place) {
    CProtagonist& s = TavernState();
    const int project = s.GetProjectPlace(0);
    // The project's place must be tested for validity before its province is read. A town
    // qualifies if it lies in the same province, has not been used and fewer than five places have
    // been.
    return s.HasOwnFaction() && ((s.GetHouseFlags() >> 1) & 3) <= 1 && !s.HasHouseMemberKey(place) &&
                   s.nCountHouseMemberKeys() < 5 && bIsValidPlaceId(project) &&
                   GetPlaceById(project).GetProvince() == GetPlaceById(place).GetProvince()
               ? 1
               : 0;
}

// ----------------------------------------------------------------- persons

void CTavernScene::TalkTo(CPerson& person) {
    const int id = person.GetId();
    g_MessageWindow.Begin(kTavernTalkZ);
    if (id == kKeeper) {
        RunKeeperMenu();
    } else if (id >= 0 && id < 1000 && IsGuest(id)) {
        // Asked before the drinking, which can change the guest's acquaintance, intimacy and
        // service.
        const int t = IsTalentSearchCandidate(id);
        if (CheckDrinkingPartner(id)) DrinkWithPerson(id);
        ShowJobResultMessage(id, t);
        // A guest leaves the room after a single conversation, however it went, and the slot is
        // emptied so that the same person is no longer taken for a guest.
        GetWorld().RemovePresentPerson(id);
        for (int& g : m_guests)
            if (g == id) g = PERSON_NONE_ID;
        DismissVisitor(id);
        RefreshPersons();
    } else if (id == kInformantA || id == kInformantB) {
        TellInformation(id);
    }
    InteractionTalk().Close();
}

// Introduces a stranger and then decides between a brawl and a drink. Returns 0 after a brawl and
// for the rival, who will not drink with the protagonist.
int CTavernScene::CheckDrinkingPartner(int guest) {
    CPerson& g = TavernPerson(guest);
    // Kept before MeetProtagonist, since the choice of lines below still needs to know that this
    // was the first meeting.
    const bool first = !g.bIsAcquainted();
    if (first) {
        Says(guest, 8023);
        ISay(8024, guest);
        g.MeetProtagonist();
    }
    if (IsFactionHostile(g.GetFactionId(), TavernHero().GetFactionId())) {
        // An enemy starts a fight only with temperament 0 or spirit 2 and at least 70 in ability
        // 1. Other enemies go on to DrinkWithPerson, which handles them itself.
        if ((g.GetTemperament() == 0 || g.GetSpirit() == 2) && g.nGetAbility(1) >= 70) {
            Says(guest, first ? 8026 : 8030);
            StartTavernBrawl(guest);
            return 0;
        }
    } else if (g.bHasAttackExperience() && g.GetIntimacy() <= 50) {
        Says(guest, 8030);
        StartTavernBrawl(guest);
        return 0;
    } else {
        Says(guest, first ? 8028 : 8031);
        RaiseIntimacyByTalk(guest);
    }
    return guest != GetProtagonistRival() ? 1 : 0;
}

void CTavernScene::StartTavernBrawl(int guest) {
    CFightParty party;
    InteractionTalk().Close();
    bRunSceneFight(34, guest, &party);
    // The fight or its outcome may raise a shell request; then neither the keeper's line nor the
    // exit may follow.
    if (!CheckNoShellRequest()) return;
    HandleFightOutcome(party);
    if (!CheckNoShellRequest()) return;
    KeeperSays(8064);
    Leave(1);
}

// Two members of forces drink and chat according to rank. In all other pairings a paid treat may
// open the way to recruiting, and an unpaid one ends in a plain chat.
void CTavernScene::DrinkWithPerson(int guest) {
    CPerson& g = TavernPerson(guest);
    const int c = GetPlaceById(m_place).GetScaleClass() + 1;
    const int gf = g.GetForceIndex(), mf = TavernHero().GetForceIndex();
    if (gf >= 0 && gf < 70 && mf >= 0 && mf < 70) {
        const int differ = gf != mf ? 1 : 0;
        // Reached by enemies who did not start a brawl: they refuse and nothing is paid.
        if (IsFactionHostile(g.GetFactionId(), TavernHero().GetFactionId())) {
            Says(guest, 8033);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(guest), 2);
            KeeperSays(8035);
            return;
        }
        // A guest whose base class is not above the protagonist's is treated for twice the scale
        // class plus one; a higher one is shown respect instead. The chat follows in both cases.
        if (g.GetBaseClass() <= TavernHero().GetBaseClass()) TreatGuest(guest, 2 * c);
        else ShowRespectToSuperior(guest);
        ChatOverDrinks(guest, differ);
        return;
    }
    if (!TreatGuest(guest, 2 * c)) {
        ChatOverDrinks(guest, 0);
    } else if (bCanRecruitGuest(guest)) {
        TryRecruitGuest(guest);
    } else {
        ISay(8049, guest);
        Says(guest, 8050);
        Says(guest, 8051);
    }
}

// Returns 1 only when the drink was really paid for. That earns 5 intimacy, while not offering or
// lacking the gold still earns 1.
int CTavernScene::TreatGuest(int guest, int price) {
    CPerson& g = TavernPerson(guest);
    if (!InteractionTalk().AskYesNo(Me(), g.HasNoClass() ? 8036 : 8053, guest)) {
        g.AddIntimacy(1);
        return 0;
    }
    if (GetProtagonistGold() >= price) {
        ISay(8038, guest);
        Says(guest, 8039);
        g.AddIntimacy(5);
        PayGold(price);
        return 1;
    }
    ISay(8037, guest);
    g.AddIntimacy(1);
    return 0;
}

void CTavernScene::ShowRespectToSuperior(int guest) {
    CPerson& g = TavernPerson(guest);
    // Both draws must succeed. Intimacy 40 passes the first in 40 of 80 cases and 80 or more
    // always; a compatibility value of 20 passes the second in 29 of 50, so a lower value is
    // better here.
    if (Rand(80) < g.GetIntimacy() && Rand(50) > GetCompatibility(Me(), guest)) {
        Says(guest, 8052);
        g.AddIntimacy(3);
    } else {
        g.AddIntimacy(1);
    }
}

// The fixed conditions come first, then two draws, so asking twice can give different answers for
// the same guest.
int CTavernScene::bCanRecruitGuest(int guest) {
    CPerson& g = TavernPerson(guest);
    if (TavernHero().GetVassalStatus() == 2) return 0;
    if (!g.HasNoClass() || g.bHasAttackExperience() || g.GetFormerRelationFlag() != 0) return 0;
    if (TavernHero().HasNoClass()) return 0;
    const int s = g.GetServiceInclination();
    // Inclination 3 never joins. Service under a force is open to 0 and 1, service elsewhere to 1
    // and 2.
    if (GetFactionKind(TavernHero().GetFactionId()) != FACTION_KIND_FORCE) {
        if (s == 0 || s == 3) return 0;
    } else if (s == 2 || s == 3) {
        return 0;
    }
    // Intimacy 60 passes in 60 of 80 cases and 80 or more always. An innate compatibility of 10
    // then passes in 39 of 50.
    if (Rand(80) >= g.GetIntimacy()) return 0;
    return Rand(50) > GetInnateCompatibility(Me(), guest) ? 1 : 0;
}

void CTavernScene::TryRecruitGuest(int guest) {
    Says(guest, 8040);
    // A protagonist whose class is not past the first step cannot take anyone on, so the talk ends
    // before a stipend is discussed.
    if (!TavernHero().IsClassPastFirstStep()) {
        ISay(8042, guest);
        Says(guest, 8043);
        return;
    }
    if (!ConfirmRecruitStipend(guest)) return;
    if (InteractionTalk().AskYesNo(Me(), 8044, guest)) {
        ISay(8045, guest);
        Says(guest, 8046);
        HireWithOfferedClass(guest, TavernHero().IsClassInTopSet() ? 1 : 2, Me());
    } else {
        ISay(8047, guest);
        Says(guest, 8048);
    }
}

// Intimacy is the percentage chance that the person has something to tell; the day of the month
// then picks the topic.
void CTavernScene::ChatOverDrinks(int person, int differentForces) {
    CPerson& p = TavernPerson(person);
    bool told = false;
    if (static_cast<int>(Rand(100)) < p.GetIntimacy()) {
        // The castle topic exists only between different forces. On day 7 the remainder is 3 with
        // four topics and leads to the castle, but 1 with three.
        switch (GetDay() % (differentForces ? 4 : 3)) {
        case 0: {
            const int fort = FindMountainFortInCountry(Country(m_place));
            if (fort >= FIRST_MOUNTAIN_FORT && fort < FIRST_SEA_FORT) {
                g_MessageText.SetPlaceArg(static_cast<uint32_t>(fort), 0);
                g_MessageText.SetFaceArg(
                    static_cast<uint32_t>(GetSkillArtCatalogueId(fort - FIRST_MOUNTAIN_FORT, DailyRand(3))), 0);
                Says(person, 8054);
                told = true;
            }
            break;
        }
        case 1:
            // Names one of the 32 entries from 863 to 894.
            g_MessageText.SetFaceArg(static_cast<uint32_t>(863 + DailyRand(32)), 0);
            Says(person, 8055);
            told = true;
            break;
        case 2:
            Says(person, 8057);
            told = true;
            break;
        default: {
            const int home = p.GetHomePlaceId();
            // Only a castle other than the protagonist's own home is worth telling about. Its
            // intelligence is filled in before the place window opens, so the window can show it.
            if (bIsCastleId(home) && home != TavernHero().GetHomePlaceId()) {
                ISay(8058, person);
                Says(person, 8059);
                ISay(8060, person);
                CPlace& castle = GetPlaceById(home);
                castle.SetIntelFull();
                for (int d = 0; d < 3; ++d) castle.SetIntelDetail(d, 1);
                InteractionTalk().Close();
                ShowPlaceWindow(home, 2048, 1, 1);
                told = true;
            }
            break;
        }
        }
    }
    // Also reached when a topic was drawn but had nothing to offer, such as a country without a
    // mountain fort.
    if (!told) Says(person, 8061);
    Says(person, 8063);
}

// Answers 1 if it spoke about job 36 or 117. A job already done is passed over, which lets the
// informant turn to the rumour instead.
int TellJobInformation(int speaker) {
    if (TavernHero().HasJob(36) && !TavernHero().bIsJobDone()) {
        const int site = CatalogueIdToSiteIndex(TavernHero().GetJobTarget());
        const ScenicSiteRecord& r = GetScenicSiteRecord(site);
        g_MessageText.SetJobArg(static_cast<uint32_t>(TavernHero().GetJobType()), 0);
        g_MessageText.SetItemArg(static_cast<uint32_t>(TavernHero().GetJobSecondTarget()), 0);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(site), 0);
        g_MessageText.SetPlaceArg(r.place, 0);
        g_MessageText.SetCountryArg(r.country, 0);
        g_MessageText.SetProvinceArg(static_cast<uint32_t>(GetCountryProvinceById(r.country)), 0);
        Says(speaker, 9141);
        return 1;
    }
    if (TavernHero().HasJob(117) && !TavernHero().bIsJobDone()) {
        const int item = TavernHero().GetJobTarget();
        // An invalid item has no owner to look up. The home is filled in below only when the owner
        // is a valid person.
        const int owner = bIsValidItemId(item) ? GetItemById(item).GetOwner() : PERSON_NONE;
        g_MessageText.SetPersonArg(static_cast<uint32_t>(owner), 2);
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        if (bIsAnyPersonId(owner))
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(TavernPerson(owner).GetHomePlaceId()), 0);
        Says(speaker, 9144);
        return 1;
    }
    return 0;
}

void CTavernScene::TellInformation(int informant) {
    if (TellJobInformation(informant)) return;
    // Ids from 840 up are not told as rumours, the same limit Enter applies; the informant then
    // stays silent.
    if (m_rumoured >= 0 && m_rumoured < 840) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(m_rumoured), 2);
        Says(informant, 9140);
    }
}
