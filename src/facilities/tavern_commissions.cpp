// The tavern's commissions: the three offers of the town, the dialog, the
// acceptance, the report and the bodyguard run.
#include "facilities/tavern.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/sort.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/screen_buffer.h"
#include "melee/fight.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/decorations.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "world/calendar.h"
#include "world/commandery.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/place_records.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps a tavern's work offers for a town, lets the player take one and settles it. Offers live in
// the town's own record, while the accepted work is copied into the protagonist's state, so an
// offer's slot can be emptied as soon as it is taken. CommissionCommand chooses the path: refuse,
// offer or report. Offering refills the slots through the Make...Offer methods, shows the dialog,
// asks for consent and then stores the work; reporting turns the stored result into a percentage,
// then into pay, and clears the work last. Kind 7 skips the report, because RunBodyguardCommission
// plays its days immediately and settles the pay itself.
constexpr int kEmpty = 19;
// A pass stops at its first written offer, so ten draws are spent in full only when every one
// fails or repeats a listed offer. With kIdlePasses at 3, the refill gives up after 30 fruitless
// draws in a row.
constexpr int kDrawsPerPass = 10;
// A refill that wrote nothing in this many passes in a row gives up.
constexpr int kIdlePasses = 3;
constexpr uint16_t kWhite = 32767, kText = 0x1084;
constexpr int kRowX = 16, kRowTop = 42, kRowW = 424, kRowH = 24;

// The accepted work (kind, target, goal, result, reward) is reached through CProtagonist, while
// fame, notoriety, faction and job status are read through COfficer.
CProtagonist& TavernCommissionsState() { return GetProtagonistTable(); }
COfficer& TavernCommissionsHero() { return GetProtagonist(); }
CPerson& TavernCommissionsPerson(int id) { return GetAnyPersonById(id); }

// The length is bounded by the size of the name field, so a name that fills it without a
// terminating zero is still read correctly. An unknown kind gives an empty string.
std::string KindName(int kind) {
    const CommissionKindRecord* row = GetCommissionKindRecord(kind);
    return row ? std::string(row->name, strnlen(row->name, sizeof row->name)) : std::string();
}

// The far towns of a tavern: towns 180..241 outside the provinces its
// province excludes; none for province 9.
std::vector<int> FarTowns(int place) {
    std::vector<int> out;
    const int own = GetPlaceById(place).GetProvince();
    // The tavern's own province is in its own exclusion row, so the town itself and its neighbours
    // in that province cannot be drawn as a target.
    for (int t = FIRST_TOWN; t <= 241; ++t)
        if (!IsExcludedCommissionProvince(own, GetPlaceById(t).GetProvince())) out.push_back(t);
    return out;
}

// The list must not be empty, since the result indexes it directly; callers test for that first.
int PickFrom(const std::vector<int>& list) { return list[Rand(static_cast<uint16_t>(list.size()))]; }

}  // namespace

// The table is not symmetric, so the argument order matters: a tavern in province 1 rejects towns
// of province 2, but a tavern in province 2 accepts towns of province 1.
int IsExcludedCommissionProvince(int tavern, int candidate) {
    static const int kExcluded[9][3] = {{0, 1, 3}, {0, 1, 2}, {2, 3, 4}, {0, 2, 3}, {1, 4, 5},
                                        {4, 5, 6}, {5, 6, 7}, {5, 7, 8}, {6, 7, 8}};
    // Anything outside 0..8 counts as excluded on either side. A tavern in province 9 therefore
    // gets no far towns, and towns in province 9 are not chosen as targets.
    if (tavern < 0 || tavern > 8 || candidate < 0 || candidate > 8) return 1;
    for (int p : kExcluded[tavern])
        if (p == candidate) return 1;
    return 0;
}

// g is the stored progress. Kinds 6, 7, 10 and 11 are all or nothing, while 8 and 9 pay by degree.
int nCommissionPercent(int kind, int g, int count) {
    switch (kind) {
    case 6:
    case 7:
    case 10:
    case 11: return g > 0 ? 100 : 0;
    // Five successes already reach 100 (20 * 5), and from six on the value is held there; three
    // give 60.
    case 8: return g >= 6 ? 100 : 20 * g;
    // count is the goal fixed when the offer was made. With 7 places and 3 done the result is 300
    // / 7 = 42. A goal of 0 has nothing to measure and yields -1, which also avoids the division
    // by zero.
    case 9: return count == 0 ? -1 : std::min(g * 100 / count, 100);
    default: return -1;
    }
}

int nCommissionPay(int reward, int percent, int daysLeft) {
    // A percentage of -1 is treated as 0 and pays nothing. A reward of 1500 at 80 percent makes
    // 1200, or 600 when no days are left.
    int pay = reward * std::max(percent, 0) / 100;
    if (daysLeft == 0) pay /= 2;
    // Whole tens match the dialog, which shows a tenth of the stored reward.
    return pay / 10 * 10;
}

// ------------------------------------------------------------------ dialog

std::string TavernOfferContent(const JobOfferRecord& o) {
    std::string target;
    // The meaning of target depends on the kind: a country for 9, a person for 11 and a place for
    // the rest. An invalid person or place id leaves the name blank.
    switch (o.kind) {
    case 9: target = GetCountryNameText(GetCountryRecord(o.target)); break;
    case 11: target = bIsAnyPersonId(o.target) ? TavernCommissionsPerson(o.target).GetFullName() : std::string(); break;
    default: target = bIsValidPlaceId(o.target) ? GetPlaceById(o.target).GetName() : std::string(); break;
    }
    char text[96];
    // The days are derived from the kind, not read from the offer, so they must be kept equal to
    // the 20 and 60 written where offers are made.
    SPrintf(text, sizeof text, Big5C("%14s  期限：%u日"), target.c_str(), static_cast<unsigned>(o.kind == 7 ? 20 : 60));
    return text;
}

void CCommissionOfferDialog::DrawRows(CSurface* background, CPictureWindow* const rows[3]) {
    CTextPrinter printer(background);
    printer.SetGlyphSize(CSize{8, 16});
    const CRect header{kRowX, 18, kRowW, kRowH};
    DrawDecoration(background, 13, &header, 0);
    printer.SetColour(kWhite);
    printer.PrintAtXY(48, 22, Big5C("工作"));
    printer.PrintAtXY(116, 22, Big5C("報酬"));
    printer.PrintAtXY(280, 22, Big5C("內容"));
    // Header and plates are drawn on the shared background, but each row's text goes to that row's
    // own window surface, so its coordinates start from the window's corner. The plates sit at y
    // 42, 66 and 90.
    for (int i = 0; i < m_count && i < 3; ++i) {
        const CRect plate{kRowX, kRowTop + kRowH * i, kRowW, kRowH};
        DrawDecoration(background, 15, &plate, 0);
        const JobOfferRecord& o = m_offers[i];
        // An empty slot or a missing row window keeps its plate and gets no text.
        if (o.kind == kEmpty || !rows[i]) continue;
        CTextPrinter row(rows[i]->OwnedSurface());
        row.SetGlyphSize(CSize{8, 16});
        row.SetColour(kText);
        row.PrintAtXY(8, 4, KindName(o.kind).c_str());
        row.PrintfAt(96, 4, Big5C("%3d貫"), o.reward / 10);
        row.PrintAtXY(144, 4, TavernOfferContent(o).c_str());
    }
}

int nChooseCommissionOffer(const JobOfferRecord* offers, int count) {
    // Without offers, a UI manager or a screen there is nothing to choose, so the count is
    // returned, which callers read as cancelled. A negative count becomes 0.
    if (!offers || count <= 0 || !GetUiManager() || !GetScreenBuffer()) return count < 0 ? 0 : count;
    CCommissionOfferDialog dialog(offers, std::min(count, 3));
    dialog.Create();
    int32_t result = -1;
    do {
        result = RunModal();
    } while (result < 0 && CheckNoShellRequest());
    dialog.Hide();
    return result >= 0 && result < dialog.GetRowCount() ? result : dialog.GetRowCount();
}

// ------------------------------------------------------------------ offers

JobOfferRecord* CTavernScene::Offers() const {
    // The range check comes before the cast below, which is valid only for towns. Callers must
    // expect a null pointer for other places and for towns without a trade row.
    if (m_place < FIRST_TOWN || m_place >= FIRST_MOUNTAIN_FORT) return nullptr;
    auto& town = static_cast<CTown&>(GetPlaceById(m_place));
    if (!town.TradeRow()) return nullptr;
    // The tavern's three offers follow the market's in the town's record.
    auto* row = const_cast<TownTradeRecord*>(town.TradeRow());
    // The returned pointer looks straight into the town's record, so writing a slot changes the
    // town's data. The stored entries and JobOfferRecord must keep the same layout, and only slots
    // 0..2 belong to the tavern.
    return reinterpret_cast<JobOfferRecord*>(&row->guildJobs[3][0]);
}

// Fails only when the tavern has no far towns, as in province 9; the refill then falls through to
// another kind.
int CTavernScene::MakeHiredHandOffer(JobOfferRecord& o) {
    const std::vector<int> towns = FarTowns(m_place);
    if (towns.empty()) return 0;
    o = JobOfferRecord{6, 0, static_cast<uint16_t>(PickFrom(towns)), 0, 60, 1000};
    return 1;
}

int CTavernScene::MakeMerchantGuardOffer(JobOfferRecord& o) {
    const std::vector<int> towns = FarTowns(m_place);
    if (towns.empty()) return 0;
    o = JobOfferRecord{10, 0, static_cast<uint16_t>(PickFrom(towns)), 0, 60, 2500};
    return 1;
}

int CTavernScene::MakeBattleSupportOffer(JobOfferRecord& o) {
    std::vector<int> towns;
    for (int t : FarTowns(m_place)) {
        auto& town = static_cast<CTown&>(GetPlaceById(t));
        // Far towns qualify only with facility 19 and a dojo owned by person 1071. The 19 here is
        // a facility number and has nothing to do with kEmpty.
        if (town.HasFacility(19) && town.GetDojoOwner() == 1071) towns.push_back(t);
    }
    if (towns.empty()) return 0;
    o = JobOfferRecord{8, 0, static_cast<uint16_t>(PickFrom(towns)), 0, 60, 1500};
    return 1;
}

int CTavernScene::MakeBanditSweepOffer(JobOfferRecord& o) {
    const int country = GetPlaceById(m_place).GetCountryId();
    int count = 0;
    // The number of occupied places in the tavern's country is counted once and stored as the
    // goal. Later changes on the map do not alter it, so the report measures progress against the
    // situation when the offer was made.
    for (int p = 0; p <= 241; ++p)
        if (GetPlaceById(p).GetCountryId() == country && GetPlaceById(p).bIsOccupied()) ++count;
    // The target is a country id, unlike the place ids of most other kinds. One tavern can produce
    // just one such target, so a second copy is dropped by the refill's duplicate test.
    o = JobOfferRecord{9, 0, static_cast<uint16_t>(country), static_cast<uint16_t>(count), 60, 2000};
    return 1;
}

int CTavernScene::MakeRevengeOffer(JobOfferRecord& o) {
    // No target is offered while a job is under way whose target kind is 6, 11 or 12. Types from
    // 142 up are not looked up in the job type table.
    if (TavernCommissionsHero().GetJobStatus() != 0) {
        const int type = TavernCommissionsHero().GetJobType();
        if (type < 142) {
            const int k = GetJobTypeTargetKind(GetJobTypeRecord(type));
            if (k == 6 || k == 11 || k == 12) return 0;
        }
    }
    const int mine = TavernCommissionsHero().GetFactionId();
    std::vector<int> list;
    // Candidates must exist, have a force index outside 0..69, be unknown to the protagonist, not
    // share his valid faction, not be in the upper class set, have no home place with the battle
    // flag, and not be sitting at this tavern's tables. An invalid own faction skips the faction
    // test, so two persons without a faction are not taken for comrades.
    for (int id = 840; id < 1000; ++id) {
        CPerson& p = TavernCommissionsPerson(id);
        if (!p.bExists()) continue;
        const int force = p.GetForceIndex();
        if (force >= 0 && force < 70) continue;
        if (p.bIsAcquainted() || (bIsValidFactionId(mine) && p.GetFactionId() == mine) || p.IsClassInUpperSet())
            continue;
        const int home = p.GetHomePlaceId();
        if (bIsValidPlaceId(home) && GetPlaceById(home).GetBattleFlag()) continue;
        if (GetGuest(0) == id || GetGuest(1) == id) continue;
        list.push_back(id);
    }
    if (list.empty()) return 0;
    o = JobOfferRecord{11, 0, static_cast<uint16_t>(PickFrom(list)), 0, 60, 1000};
    return 1;
}

// Returns how many offers stand in slots 0..c-1, or 0 where the place has no offers. Offers left
// from earlier visits are kept as they are, without testing their targets again.
int CTavernScene::RefillCommissionOffers() {
    JobOfferRecord* slots = Offers();
    if (!slots) return 0;
    JobOfferRecord kept[3];
    int c = 0;
    for (int i = 0; i < 3; ++i)
        if (slots[i].kind <= 17) kept[c++] = slots[i];
    // Kept offers are moved to the front because the dialog shows the first c rows and its row
    // number is used as the slot index. If slot 1 was taken, the offer in slot 2 moves to 1 and
    // slot 2 becomes empty.
    for (int i = 0; i < 3; ++i) slots[i] = i < c ? kept[i] : JobOfferRecord{kEmpty, 0, 0, 0, 0, 0};
    if (!CheckNoShellRequest()) return c;
    int idle = 0;
    while (c < 3 && idle < kIdlePasses && CheckNoShellRequest()) {
        bool wrote = false;
        for (int d = 0; d < kDrawsPerPass && !wrote && CheckNoShellRequest(); ++d) {
            JobOfferRecord o{kEmpty, 0, 0, 0, 0, 0};
            // One roll serves the whole chain, and a kind that cannot be made passes the roll on.
            // A roll of 5 tries revenge, then battle support, then the bandit sweep, which always
            // succeeds. When nothing fails, the shares are 10, 10, 20, 10, 25 and 25 percent.
            const int r = Rand(100);
            int made = 0;
            if (r < 10) made = MakeRevengeOffer(o);
            if (!made && r < 20) made = MakeBattleSupportOffer(o);
            if (!made && r < 40) made = MakeBanditSweepOffer(o);
            if (!made && r < 50) made = MakeHiredHandOffer(o);
            if (!made && r < 75) {
                o = JobOfferRecord{7, 0, static_cast<uint16_t>(m_place), 0, 20, 500};
                made = 1;
            }
            if (!made) made = MakeMerchantGuardOffer(o);
            // Reached when the merchant guard fails too, which happens for rolls of 75 and more in
            // a tavern without far towns.
            if (!made) continue;
            bool twice = false;
            // Kind and target together identify an offer, so two hired hand offers may stand side
            // by side if they lead to different towns.
            for (int i = 0; i < c; ++i)
                if (slots[i].kind == o.kind && slots[i].target == o.target) twice = true;
            if (twice) continue;
            slots[c++] = o;
            wrote = true;
        }
        idle = wrote ? 0 : idle + 1;
    }
    return c;
}

void CTavernScene::CommissionCommand() {
    // Work taken elsewhere blocks both offering and reporting here; only one commission can run at
    // a time.
    if (TavernCommissionsState().GetWorkStatus() != 0 && !bHasTavernCommissionHere()) {
        Says(kKeeper, 8106);
    } else if (!bHasTavernCommissionHere()) {
        OfferCommissions();
    } else {
        ReportCommission();
    }
}

void CTavernScene::OfferCommissions() {
    const int n = RefillCommissionOffers();
    if (n == 0) return;
    Says(kKeeper, 8126);
    InteractionTalk().Close();
    JobOfferRecord* slots = Offers();
    const int i = nChooseCommissionOffer(slots, n);
    if (i >= n) return;
    // A copy is taken because the slot is emptied further down while the target is still needed.
    JobOfferRecord offer = slots[i];
    const int k = offer.kind;
    const std::string name = KindName(k);
    g_MessageText.SetStringArg(name.c_str(), 0);
    // While encounter counter 3 is below 255, kinds 6, 7, 10 and 11 are refused and the offer
    // stays in the list. Kinds 8 and 9 can still be taken.
    if (TavernCommissionsState().GetEncounterCounter(3) < kNoBodyguard && (k == 6 || k == 7 || k == 10 || k == 11)) {
        Says(kKeeper, 8129);
        return;
    }
    // Text argument 0 is shared by the kind's name and the target place, so the name is set again
    // right before the question, and the branches set the place again after it.
    auto ask = [&name]() {
        g_MessageText.SetStringArg(name.c_str(), 0);
        return InteractionTalk().AskYesNoText(8131);
    };
    int speaker = 0;
    switch (k) {
    case 6:
        Says(kKeeper, 8130);
        g_MessageText.SetPlaceArg(offer.target, 0);
        Says(1081, 8138);
        Says(1081, 8139);
        // A refusal returns before anything is stored, so the offer stays in its slot for the next
        // visit. The other kinds do the same.
        if (!ask()) return;
        g_MessageText.SetPlaceArg(offer.target, 0);
        Says(1081, 8140);
        break;
    case 7:
        Says(kKeeper, 8141);
        if (!ask()) return;
        g_MessageText.SetNumberArg(20, 0);
        Says(kKeeper, 8142);
        break;
    case 8:
        Says(kKeeper, 8130);
        g_MessageText.SetPlaceArg(offer.target, 0);
        Says(1090, 8134);
        if (!ask()) return;
        g_MessageText.SetPlaceArg(offer.target, 0);
        Says(1090, 8135);
        break;
    case 9:
        speaker = Chance(50) ? 1065 : 1066;
        Says(kKeeper, 8130);
        Says(speaker, 8136);
        if (!ask()) return;
        Says(speaker, 8137);
        break;
    case 10:
        Says(kKeeper, 8130);
        g_MessageText.SetPlaceArg(offer.target, 0);
        Says(1069, 8143);
        if (!ask()) return;
        InteractionTalk().Close();
        InteractionTalk().Narrate(8144);
        Says(1069, 8145);
        break;
    case 11:
        Says(kKeeper, 8130);
        g_MessageText.SetPersonArg(offer.target, 2);
        Says(1068, 8132);
        if (!ask()) return;
        Says(1068, 8133);
        // The target is held until ReportCommission releases him, using the target stored with the
        // work.
        TavernCommissionsPerson(offer.target).SetConfined(1);
        break;
    default: return;
    }
    // The work is stored before the follow-up steps because RunBodyguardCommission reads its
    // reward and result from this state.
    TavernCommissionsState().SetWorkFromOrder(offer, m_place);
    slots[i] = JobOfferRecord{kEmpty, 0, 0, 0, 0, 0};
    RefreshStatusPanelOrders();
    if (k == 9) {
        for (int p = 0; p < PLACE_COUNT; ++p) GetPlaceById(p).SetStateBits(32, 0);
    } else if (k == 10) {
        g_Navigator.RequestWorldMapTo(offer.target, 1);
        g_ModalClose = 1;
        SetLeaveFlag();
    } else if (k == 7) {
        RunBodyguardCommission();
    }
}

void CTavernScene::ReportCommission() {
    CProtagonist& s = TavernCommissionsState();
    // This is a reference to the live record, so everything needed from it must be read before
    // ClearWork.
    ProtagonistRecord& w = s.State();
    const int days = s.GetWorkDaysLeft();
    // With no days left the report goes ahead without asking. Otherwise the player may decline,
    // and the work stays as it was.
    if (days == 0) {
        Says(kKeeper, 8107);
    } else if (!Asks(kKeeper, 8108)) {
        Says(kKeeper, 8109);
        return;
    }
    Says(kKeeper, 8110);
    const int kind = s.GetWorkKind();
    if (kind == 11 && bIsAnyPersonId(w.workTarget)) TavernCommissionsPerson(w.workTarget).SetConfined(0);
    const int p = nCommissionPercent(kind, w.workResult, w.workGoal);
    const int pay = nCommissionPay(w.workReward, p, days);
    // An unmeasurable result ends the work without pay and without loss of fame, whereas a result
    // of 0 costs one point of fame.
    if (p < 0) {
        ISay(8113, kKeeper);
        Says(kKeeper, 8114);
    } else if (p == 0) {
        ISay(8111, kKeeper);
        Says(kKeeper, 8112);
        TavernCommissionsHero().nSubFame(1);
    } else {
        ISay(p < 100 ? 8115 : 8117, kKeeper);
        InteractionTalk().Sound(136);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(pay), 0);
        // A partial result gets the same line whether late or not; only a full result
        // distinguishes an expired term.
        Says(kKeeper, p < 100 ? 8116 : days == 0 ? 8118 : 8119);
        ReceiveGold(pay);
    }
    // The bonus depends on full success in kind 8 and is not withheld when the days have run out.
    const bool bonus = p == 100 && kind == 8;
    if (bonus) GiveCommissionBonus();
    s.ClearWork();
    RefreshStatusPanelOrders();
}

namespace {

// The carried liquor of the highest grade (the first of equals), or none.
int PickBestCarriedLiquor() {
    int best = ITEM_NONE, grade = -1;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& it = GetItemById(id);
        if (it.GetCategory() != 6 || it.GetCount() <= 0) continue;
        // A unique item can have a count while belonging to someone else, so its owner is compared
        // as well.
        if (it.IsUnique() && it.GetOwner() != Me()) continue;
        if (it.GetGrade() > grade) {
            grade = it.GetGrade();
            best = id;
        }
    }
    return best;
}

int PickCarriedPill() {
    // The order sets the preference: 292 is taken before 293.
    for (int id : {292, 293})
        if (GetItemById(id).GetCount() > 0) return id;
    return ITEM_NONE;
}

}  // namespace

void CTavernScene::RunBodyguardCommission() {
    InteractionTalk().Close();
    constexpr int kRobber = kInformantA;
    int fights = 0;
    bool lost = false, killed = false;
    // Each round passes one day. A pending shell request leaves the method at once, without pay
    // and with the work still stored.
    for (int d = 0; d < 20 && !lost && CheckNoShellRequest(); ++d) {
        PassDaysWithRequestCheck(1, 1);
        if (!CheckNoShellRequest()) return;
        // Trouble can come only on the fifth, tenth and fifteenth day, each time with a 50 percent
        // chance, so there are at most three encounters.
        if ((d != 4 && d != 9 && d != 14) || !Chance(50)) continue;
        ISay(8146, PERSON_NONE_ID);
        InteractionTalk().Say(kInformantB, 8148, kInformantA);
        InteractionTalk().Say(kInformantA, 8149, kInformantB);
        Says(kKeeper, 8150);
        const bool feared = TavernCommissionsHero().GetNotoriety() >= 80 && Chance(80);
        // Notoriety and fame of 80 or more each give a separate 80 percent chance to scare the
        // robbers off. With both, 96 percent of encounters end without a fight, and these do not
        // count towards the bonus.
        if (feared || (TavernCommissionsHero().GetFame() >= 80 && Chance(80))) {
            Says(kRobber, feared ? 8151 : 8152);
            InteractionTalk().Narrate(8154);
            InteractionTalk().Close();
            continue;
        }
        Says(kRobber, 8153);
        InteractionTalk().Narrate(8155);
        InteractionTalk().Close();
        const int h = GetProtagonistTable().GetHealth();
        const int won = bRunSceneFight(25, PERSON_NONE_ID, nullptr);
        if (!CheckNoShellRequest()) return;
        ++fights;
        const int after = GetProtagonistTable().GetHealth();
        if (won) {
            // Part of the health lost in the fight is returned: three quarters after a win, half
            // after a defeat. Falling from 80 to 40 gives back 30 or 20.
            if (after < h) ChangeProtagonistHealth((h - after) * 3 / 4);
            Says(kRobber, 8157);
            InteractionTalk().Narrate(8156);
            Says(kKeeper, 8158);
            GetProtagonistTable().nAddJobResult(1);
            continue;
        }
        lost = true;
        if (after < h) ChangeProtagonistHealth((h - after) / 2);
        Says(kRobber, 8159);
        // After a defeat the robber takes the first thing available, in the order liquor, pill,
        // all gold. With none of these the protagonist is killed.
        const int liquor = PickBestCarriedLiquor();
        const int pill = PickCarriedPill();
        if (liquor != ITEM_NONE) {
            Says(kRobber, 8160);
            TakeItemFromPerson(liquor, Me(), 1, 0);
            // Owner PERSON_NONE_ID marks a unique item as free, which is what GiveCommissionBonus
            // looks for when it hands out unique liquor.
            if (GetItemById(liquor).IsUnique()) GetItemById(liquor).SetOwner(PERSON_NONE_ID);
            InteractionTalk().Close();
            g_MessageText.SetItemArg(static_cast<uint32_t>(liquor), 0);
            InteractionTalk().Narrate(8161);
        } else if (pill != ITEM_NONE) {
            g_MessageText.SetItemArg(static_cast<uint32_t>(pill), 0);
            Says(kRobber, 8162);
            TakeItemFromPerson(pill, Me(), 1, 0);
            InteractionTalk().Close();
            InteractionTalk().Narrate(8163);
            Says(kRobber, 8164);
            while (GetProtagonistTable().GetHealth() > 1) {
                InteractionTalk().Sound(9);
                // Health falls in steps of at most 10 and stops at 1, so the pill does not kill:
                // 25 goes to 15, 5 and then 1.
                ReduceProtagonistHealth(std::min(GetProtagonistTable().GetHealth() - 1, 10));
                if (GetProtagonistTable().GetHealth() <= 1) break;
                Says(kRobber, 8165);
                ISay(8166, kRobber);
            }
        } else if (GetProtagonistGold() > 0) {
            Says(kRobber, 8168);
            InteractionTalk().Close();
            SetProtagonistGold(0);
            InteractionTalk().Narrate(8169);
        } else {
            Says(kRobber, 8170);
            ISay(8171, kRobber);
            killed = true;
        }
    }
    if (!CheckNoShellRequest()) return;
    CProtagonist& s = TavernCommissionsState();
    if (killed) {
        g_Shell.RequestGameOver(0, kRobber, 3);
        return;
    }
    if (lost) {
        Says(kKeeper, 8172);
        // A lost commission pays a quarter of the reward per point of workResult, rounded down to
        // tens. With a reward of 500, one point gives 125 and so 120, and two give 250.
        const int pay = s.State().workReward * s.State().workResult / 4 / 10 * 10;
        if (s.State().workResult == 0) {
            Says(kKeeper, 8173);
        } else {
            InteractionTalk().Sound(136);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(pay), 0);
            Says(kKeeper, 8174);
            ReceiveGold(pay);
        }
        TavernCommissionsHero().nSubFame(1);
        s.ClearWork();
        RefreshStatusPanelOrders();
        Leave(1);
        return;
    }
    InteractionTalk().Sound(136);
    g_MessageText.SetNumberArg(20, 0);
    g_MessageText.SetNumberArg(s.State().workReward, 1);
    Says(kKeeper, fights == 0 ? 8175 : 8176);
    // Success pays the full reward without nCommissionPay, and it has to be read before ClearWork.
    ReceiveGold(s.State().workReward);
    s.ClearWork();
    RefreshStatusPanelOrders();
    // The bonus requires all three possible encounters to have come to a fight, and all to have
    // been won, since a defeat returns earlier.
    if (fights >= 3) GiveCommissionBonus();
}

void CTavernScene::GiveCommissionBonus() {
    Says(kKeeper, 8120);
    std::vector<uint32_t> items, grades;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& it = GetItemById(id);
        // Ordinary bonus liquor has a grade of at most 4 and a count that is not already 99. The
        // two lists are filled in step, so equal positions describe the same item.
        if (it.GetCategory() == 6 && it.IsInPlay() && it.GetGrade() <= 4 && it.GetCount() != 99) {
            items.push_back(static_cast<uint32_t>(id));
            grades.push_back(static_cast<uint32_t>(it.GetGrade()));
        }
    }
    auto give = [](int item, MessageId text) {
        GiveItemToPerson(item, Me(), 1);
        InteractionTalk().Close();
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        InteractionTalk().Narrate(text);
    };
    if (!items.empty()) {
        CMergeSorter sorter;
        // The grades are the sort keys and the item ids move along with them, so items[0] belongs
        // to the first grade after sorting.
        sorter.Sort(1, static_cast<uint32_t>(items.size()), CompareUnsignedForSort, grades.data(), items.data(),
                    nullptr);
        give(static_cast<int>(items[0]), 8121);
        return;
    }
    // Reached only when no ordinary liquor can be given. A protagonist with at least 1000000 gold
    // gets a random unowned unique liquor, or just the keeper's words if none is free; anyone
    // poorer receives 1000 gold.
    if (GetProtagonistGold() >= 1000000) {
        std::vector<int> unique;
        for (int id = 0; id < ITEM_COUNT; ++id) {
            CItem& it = GetItemById(id);
            if (it.GetCategory() == 6 && it.IsInPlay() && it.IsUnique() && it.GetOwner() == PERSON_NONE_ID)
                unique.push_back(id);
        }
        if (unique.empty()) {
            Says(kKeeper, 8125);
            return;
        }
        give(PickFrom(unique), 8123);
        Says(kKeeper, 8124);
        return;
    }
    ReceiveGold(1000);
    InteractionTalk().Close();
    InteractionTalk().Sound(136);
    g_MessageText.SetNumberArg(1000, 0);
    InteractionTalk().Narrate(8122);
}
