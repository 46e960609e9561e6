/*
 * Plays the palace's single event for the month and ends the visit. In the contest month
 * RunContest takes the eight opponents from ChooseContestants and fights them in slot order until
 * a loss or CrownChampion; otherwise GrantCourtPost may hand a lord his next post. The contest
 * stage in the protagonist table carries the outcome between visits: a loss stores 2, a victory 3,
 * and both bar a new entry while they stand.
 */
#include "facilities/palace.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "melee/fight.h"
#include "persons/interaction_talk.h"
#include "shell/ending_checks.h"
#include "shell/scene_navigator.h"
#include "sim/posts.h"
#include "sim/random_alt.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/calendar.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t kPalaceTalkZ = 1792;
constexpr uint32_t kContestantMask = 0x4000F020;
constexpr int kSortByAbility1 = 49, kSortByMartialLevel = 37;
constexpr uint32_t kArenaPicture = 0x10015032, kCourtPicture = 0x10015011;

COfficer& PalaceHero() { return GetProtagonist(); }

void Remove(std::vector<int>& list, int person) {
    list.erase(std::remove(list.begin(), list.end(), person), list.end());
}

// The list must not be empty. The drawn person is removed, so a second draw from the same list
// cannot return him.
int TakeRandom(std::vector<int>& list) {
    const int p = list[RandAlt(static_cast<int32_t>(list.size()))];
    Remove(list, p);
    return p;
}

// Persons from FIRST_EVENT_PERSON up get a fixed 31 without a look at their record.
int SectOf(int person) { return person >= FIRST_EVENT_PERSON ? 31 : GetAnyPersonById(person).GetSchool(); }

}  // namespace

std::array<int, 8> ChooseContestants() {
    std::array<int, 8> slots;
    slots.fill(CPalaceScene::kAnnouncer);
    std::vector<uint32_t> ids(PERSON_COUNT);
    ids.resize(static_cast<size_t>(QueryPersons(ids, kContestantMask, nullptr, FACTION_NONE, PLACE_NONE)));
    std::vector<uint32_t> kept;
    std::vector<int> strong, middle;
    const CProtagonist& state = GetProtagonistTable();
    for (uint32_t id : ids) {
        const int p = static_cast<int>(id);
        CPerson& c = GetAnyPersonById(p);
        const int cls = c.GetClass();
        // Classes 0, 33 and 34 qualify by themselves; others need to serve a force and stand
        // outside the top set of classes. The next test then drops those whose weapon value is
        // above 1 and the protagonist's companions.
        const bool fighter =
            cls == 0 || cls == 33 || cls == 34 || (c.GetFactionKind() == FACTION_KIND_FORCE && !c.IsClassInTopSet());
        if (!fighter || c.GetWeapon() > 1 || state.IsCompanion(p)) continue;
        kept.push_back(id);
        const int level = c.GetSkillLevel(5);
        // Level 3 goes into both lists. That is why anyone placed from the ranking or drawn from
        // strong must also be taken out of middle, or he could fight twice.
        if (level == 3 || level == 4) strong.push_back(p);
        if (level == 2 || level == 3) middle.push_back(p);
    }
    const int n = static_cast<int>(kept.size());
    // The martial level sort runs last and so decides the order. The ability order survives among
    // equal levels only as far as SortPersonIds leaves equal entries in place.
    SortPersonIds(0, kept.data(), n, kSortByAbility1, 0, nullptr, PERSON_NONE);
    SortPersonIds(0, kept.data(), n, kSortByMartialLevel, 0, nullptr, PERSON_NONE);
    // The best fighter goes to slot 7, the last bout, and the fourth best to slot 4. With only two
    // fighters kept, slots 5 and 4 stay with the announcer.
    for (int i = 0; i < 4 && i < n; ++i) {
        const int p = static_cast<int>(kept[i]);
        slots[7 - i] = p;
        Remove(strong, p);
        Remove(middle, p);
    }
    if (!strong.empty()) {
        slots[3] = TakeRandom(strong);
        Remove(middle, slots[3]);
    }
    if (!strong.empty()) {
        slots[2] = TakeRandom(strong);
        Remove(middle, slots[2]);
    }
    // The list is tested again before the second draw, since the first may have emptied it.
    if (!middle.empty()) slots[1] = TakeRandom(middle);
    if (!middle.empty()) slots[0] = TakeRandom(middle);
    return slots;
}

CPalaceScene::CPalaceScene(CPlace& place) : CKeeperScene(place) {}

void CPalaceScene::Enter() {
    GetWorld().AddPresentPerson(kOfficial);
    m_keeper = kOfficial;
    Open(17, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CPalaceScene::Run(int, uint32_t runMode) {
    if (!bIsValidPlaceId(m_place)) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(kPalaceTalkZ);
        // Clearing m_greeting keeps the court post out of a contest month, even when the player
        // was turned away or declined to enter.
        if (GetMonth() == kContestMonth) {
            RunContest();
            m_greeting = 0;
        }
        if (m_greeting) GrantCourtPost();
        InteractionTalk().Close();
    }
    EndScene(this);
}

void CPalaceScene::ShowContestPicture(uint32_t facility, uint32_t picture) {
    // The scope lasts to the end of the function, so the hidden markers and controls, the new
    // backdrop and the sweep fall under one update.
    CUpdateScope batch;
    g_Navigator.SceneShowMarkers(0);
    g_Navigator.ShowSceneControls(0);
    g_Navigator.DrawPictureBackdrop(facility, picture);
    TransSlantSweep(1, 0);
}

void CPalaceScene::RunContest() {
    CProtagonist& state = GetProtagonistTable();
    const int weapon = state.GetEquippedWeapon();
    // Without a valid weapon the kind is -1 and is refused like a weapon of the wrong kind. The
    // kind, 0 or 1, is kept to the end because it selects the prizes.
    const int kind = bIsValidItemId(weapon) ? GetItemById(weapon).GetKind() : -1;
    if (kind != 0 && kind != 1) return Says(kOfficial, 9652);
    switch (state.GetPalaceContestStage()) {
    case 4: return Says(kOfficial, 9657);
    case 3: return Says(kOfficial, 9656);
    case 2: return Says(kOfficial, 9655);
    default: break;
    }
    if (!Asks(kOfficial, 9651)) return Says(kOfficial, 9654);
    Says(kOfficial, 9653);
    InteractionTalk().Close();
    ShowContestPicture(1, kArenaPicture);
    g_GameSound.PlayBGM(23, 1);
    // All eight are drawn once, before the first bout, so nothing that happens in a fight can
    // change who comes next.
    const std::array<int, 8> opponents = ChooseContestants();
    for (int r = 0; r < 8; ++r) {
        g_GameSound.PlaySE(118, 0, 0, 0);
        // The first bout opens with three strokes of the sound, each waited out before the next;
        // later bouts have one.
        if (r == 0)
            for (int again = 0; again < 2; ++again) {
                g_GameSound.WaitSE(0, 1);
                g_GameSound.PlaySE(118, 0, 0, 0);
            }
        const int o = opponents[static_cast<size_t>(r)];
        CPerson& op = GetAnyPersonById(o);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(r + 1), 0);
        Says(kAnnouncer, 9658);
        // A faction takes precedence over a sect in the introduction, and an opponent from
        // FIRST_TOWNSPERSON up gets the plain 9661. The protagonist's own line below follows the
        // same order.
        int intro = 9661;
        if (o < FIRST_TOWNSPERSON && bIsValidFactionId(op.GetFactionId())) intro = 9659;
        else if (o < FIRST_TOWNSPERSON && bIsValidSectIndex(SectOf(o))) intro = 9660;
        InteractionTalk().Say(kAnnouncer, intro, o);
        int mine = 9664;
        if (bIsValidFactionId(PalaceHero().GetFactionId())) mine = 9662;
        else if (bIsValidSectIndex(PalaceHero().GetSchool())) mine = 9663;
        InteractionTalk().Say(kAnnouncer, mine, o);
        Says(o, 9665);
        ISay(9666, o);
        Says(kAnnouncer, 9667);
        InteractionTalk().Close();
        if (o < FIRST_TOWNSPERSON && !op.bIsAcquainted()) op.MeetProtagonist();
        const int won = bRunSceneFight(96, o, nullptr);
        // This must come before the result is used: when the shell has a request pending, the
        // contest stops with neither a loss nor a victory recorded.
        if (!CheckNoShellRequest()) return;
        InteractionTalk().Say(kAnnouncer, 9668, won ? Me() : o);
        if (!won) {
            InteractionTalk().Close();
            ShowContestPicture(17, kCourtPicture);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(r + 1), 0);
            Says(kOfficial, 9670);
            state.SetPalaceContestStage(2);
            return;
        }
        g_MessageText.SetNumberArg(static_cast<uint32_t>(PalaceHero().nGetHealth()), 0);
        Says(o, 9669);
        // After the seventh win the court picture returns, so the eighth bout and the crowning
        // take place there.
        if (r == 6) ShowContestPicture(17, kCourtPicture);
    }
    CrownChampion(kind);
}

void CPalaceScene::CrownChampion(int kind) {
    Says(kPrizeGiver, kind == 1 ? 9672 : 9671);
    // Kind 1 earns entries 804..807, kind 0 entries 800..803. The loop counts down so that the
    // first entry is granted last, the only one passed a 1; entries already owned are skipped.
    const int first = kind == 1 ? 804 : 800;
    for (int entry = first + 3; entry >= first; --entry)
        if (!ProtagonistOwnsCatalogueEntry(entry)) GrantCatalogueEntry(entry, entry == first ? 1 : 0);
    ISay(9673, kPrizeGiver);
    Says(kOfficial, 9674);
    std::vector<int> prizes;
    // An item is a prize only while kPrizeGiver owns it. When he holds none of the four, the
    // champion receives 50000 gold instead.
    for (int item : {12, 13, 14, 41})
        if (GetItemById(item).GetOwner() == kPrizeGiver) prizes.push_back(item);
    if (!prizes.empty()) {
        const int item = prizes[RandAlt(static_cast<int32_t>(prizes.size()))];
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        InteractionTalk().Narrate(9675);
        GiveItemToPerson(item, Me(), 1);
    } else {
        InteractionTalk().Narrate(9676);
        ReceiveGold(50000);
    }
    CProtagonist& state = GetProtagonistTable();
    state.SetPalaceContestStage(3);
    state.nAddDisciples(2000 + static_cast<int>(RandAlt(500)));
    PalaceHero().nAddFame(50);
}

void CPalaceScene::GrantCourtPost() {
    // Only class 8 is considered, and a lord with no further post to receive hears the same line
    // as everyone else.
    if (PalaceHero().GetClass() != 8) return Says(kOfficial, 9362);
    const int post = PickNextPostFor(Me());
    if (!bIsValidPostId(post)) return Says(kOfficial, 9362);
    Says(kOfficial, 9356);
    ISay(9357, kOfficial);
    // The local copy keeps the pointer valid through both lines that name the post; the argument
    // is set anew for each.
    const std::string name = GetPostTable().GetPost(post).GetName();
    g_MessageText.SetStringArg(name.c_str(), 0);
    Says(kOfficial, 9358);
    g_MessageText.SetStringArg(name.c_str(), 0);
    ISay(9359, kOfficial);
    Says(kOfficial, 9360);
    ISay(9361, kOfficial);
    const int forceIndex = PalaceHero().GetFactionId();
    CForce& force = GetForceByIndex(forceIndex);
    force.GrantPost(post);
    // Fame rises by twice the rank and the contribution falls by its square, not below 0. A rank
    // of 5 gives 10 fame and takes 25, so a contribution of 20 ends at 0.
    const int grade = GetPostRecord(post).rank;
    PalaceHero().nAddFame(2 * grade);
    force.SetCourtContribution(std::max(force.GetCourtContribution() - grade * grade, 0));
    // Comes last, so the ending is judged with the new post, fame and contribution in place.
    CheckCourtEnding(forceIndex);
}
