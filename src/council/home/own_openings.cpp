// Opening the own smithy, clinic and tea room from the home: the price, the
// introduction, the well-wisher of a first opening with his present, and the
// rival's comment.
#include "council/home/home_scene.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "persons/interaction_talk.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/picture_window.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Takes the protagonist's 2000 for a smithy, clinic or tea room and gives him the matching
// calling. One routine serves all three kinds, with a table row supplying the calling, story flag,
// craftsman class and message numbers. On a first opening a well-wisher is chosen through a
// falling order of ties and brings goods, items or, if none fit, money. The story flag tells a
// first opening from a later one, so it is read before the well-wisher and the rival speak and set
// only at the end.
constexpr int kOpeningPrice = 2000;
constexpr int kPresentMoney = 1000;

COfficer& OwnOpeningsHero() { return GetProtagonist(); }
CPerson& OwnOpeningsP(int id) { return GetAnyPersonById(id); }

// The persons who may wish him well, best first by sort key 5.
std::vector<uint32_t> Candidates(const std::function<bool(CPerson&)>& keep) {
    // The caller's test sees only living, debuted persons he has met who are not missing, so
    // `keep` need not check for these. The protagonist himself is left out.
    std::vector<uint32_t> ids;
    for (int id = 0; id < PERSON_BOUND; ++id) {
        if (id == Me() || !bIsAnyPersonId(id)) continue;
        CPerson& p = OwnOpeningsP(id);
        if (!p.bExists() || p.bIsDead() || !p.bHasDebuted() || p.bIsMissing() || !p.IsAcquainted()) continue;
        if (keep(p)) ids.push_back(static_cast<uint32_t>(id));
    }
    if (ids.size() > 1) SortPersonIds(0, ids.data(), static_cast<int>(ids.size()), 5, 0, nullptr, PERSON_NONE);
    return ids;
}

int First(const std::function<bool(CPerson&)>& keep) {
    const std::vector<uint32_t> ids = Candidates(keep);
    return ids.empty() ? PERSON_NONE : static_cast<int>(ids.front());
}

// Tries ties in a fixed order and returns at the first hit: the craftsman of the trade, the house
// or force he deals with, the instructed faction, his school, people by duty and intimacy, and at
// last his spouse or 1085.
int ChooseWellWisher(int craftsmanClass) {
    COfficer& me = OwnOpeningsHero();
    const int mine = me.GetFactionId();
    int w = First([&](CPerson& p) { return p.GetClass() == craftsmanClass && p.GetIntimacy() >= 40; });
    if (w != PERSON_NONE) return w;
    // For class 8 the lord's purveyor house sends its head. The house index is turned into a
    // faction id by adding the first merchant house id, and no intimacy is asked of him.
    if (me.GetClass() == 8 && bIsForceFactionId(GetProtagonistLordForce())) {
        const int house = GetForceByIndex(GetProtagonistLordForce()).GetPurveyor();
        if (house >= 0 && house < 20) {
            const int head = GetFactionById(FIRST_MERCHANT_HOUSE_FACTION + house).GetHeadId();
            if (head < PERSON_BOUND && head != Me()) return head;
        }
    }
    if (me.GetClass() == 13 && bIsMerchantHouseFactionId(mine)) {
        CProtagonist& state = GetProtagonistTable();
        const int house = FactionIdToMerchantHouseIndex(mine);
        // For class 13 the force where his house stands highest is sought. Starting at -1 lets a
        // standing of 0 count, and a tie keeps the earlier slot. The slot, not the force id, then
        // picks the person.
        int best = -1, slot = -1;
        for (int i = 0; i < 15; ++i) {
            const int force = state.GetFactionSlotId(i);
            if (!bIsForceFactionId(force)) continue;
            const int standing = GetForceByIndex(force).GetHouseStanding(house);
            if (standing > best) {
                best = standing;
                slot = i;
            }
        }
        if (slot >= 0) {
            const int person = state.GetPersonListA(slot);
            if (person < PERSON_BOUND && person != Me()) return person;
        }
    }
    const int instructed = GetProtagonistTable().GetInstructedFaction();
    if (instructed < 120) {
        w = First([&](CPerson& p) { return p.GetFactionId() == instructed && p.GetIntimacy() >= 40; });
        if (w != PERSON_NONE) return w;
    }
    const int school = me.GetSchool();
    // Here the id is held below OFFICER_COUNT, so a fellow of the school outside the officer range
    // is not chosen.
    if (bIsValidSectIndex(school)) {
        w = First(
            [&](CPerson& p) { return p.GetId() < OFFICER_COUNT && p.GetSchool() == school && p.GetIntimacy() >= 40; });
        if (w != PERSON_NONE) return w;
    }
    if (!me.HasNoClass()) {
        // Four searches: duty 2 with intimacy 40 in his faction, then in any faction, then other
        // duties with intimacy 80 in the same two steps. An outsider of duty 2 at 45 thus comes
        // before a man of his own faction with another duty at 95.
        const auto steps = {std::make_pair(true, 40), std::make_pair(false, 80)};
        for (const auto& [dutyTwo, intimacy] : steps) {
            for (const bool own : {true, false}) {
                // The two values are captured by copy under their own names because structured
                // bindings could not be captured directly before C++20.
                w = First([&, dutyTwo = dutyTwo, intimacy = intimacy](CPerson& p) {
                    if (own && p.GetFactionId() != mine) return false;
                    return (p.GetDuty() == 2) == dutyTwo && p.GetIntimacy() >= intimacy;
                });
                if (w != PERSON_NONE) return w;
            }
        }
    }
    const int spouse = me.GetSpouseId();
    return spouse < PERSON_BOUND ? spouse : 1085;
}

// The narration of a portrait window with a face in the middle.
void ShowFaceNarration(int face, int faceNumber, int message) {
    // Without a UI manager or screen buffer the window stays null, and the sound and narration
    // still run. The update scopes cover only putting up and removing the window, not the
    // narration between them.
    CPictureWindow* window = nullptr;
    if (GetUiManager() && GetScreenBuffer()) {
        CUpdateScope update;
        window = new CPictureWindow;
        window->LoadImage(CPoint{336, 180}, 1776, static_cast<uint32_t>(GetSmallFaceImageId(faceNumber)), nullptr, 0);
        window->Attach();
    }
    InteractionTalk().Sound(121);
    g_MessageText.SetFaceArg(static_cast<uint32_t>(face), 0);
    InteractionTalk().Narrate(static_cast<MessageId>(message));
    if (window) {
        CUpdateScope update;
        window->Detach();
        DeleteWindow(window);
    }
}

// The present of a first opening; false when none fitted.
bool GivePresent(int kind) {
    // Each kind has its own present. False means nothing was handed over or narrated, and the
    // caller turns to money instead.
    CProtagonist& state = GetProtagonistTable();
    COfficer& me = OwnOpeningsHero();
    if (kind == 0) {
        std::vector<int> fits;
        for (const int g : {64, 73, 66, 69, 95}) {
            const GoodsRecord* row = GetGoodsRecord(g);
            const int weight = row ? row->weight * 100 : 0;
            // Ten units must fit under both the 600 limit and the carried weight: 590 in stock
            // passes, 591 does not.
            if (state.GetGoodsCount(g) + 10 <= 600 &&
                state.nGetCarriedWeight() + weight <= state.nGetMaxCarriedWeight())
                fits.push_back(g);
        }
        if (fits.empty()) return false;
        const int g = fits[RandAlt(static_cast<int>(fits.size()))];
        state.AddGoodsCount(g, 10);
        // A present of the very goods he is out to gather counts towards the running work and
        // towards job 116; the item branch does the same with work 1 and job 37.
        if (state.IsDoingWork(0) && state.GetWorkTarget() == g) state.State().workResult += 10;
        if (me.HasJob(116) && me.GetJobTarget() == g) me.SetJobResult(me.GetJobResult() + 10);
        g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), 0);
        g_MessageText.SetNumberArg(10, 0);
        InteractionTalk().Narrate(14141);
        return true;
    }
    if (kind == 1) {
        // The stack may reach 99 but not pass it: 89 held is accepted, 90 is refused.
        if (GetItemById(294).GetCount() + 10 > 99) return false;
        GiveItemToPerson(294, Me(), 10);
        g_MessageText.SetItemArg(294, 0);
        g_MessageText.SetNumberArg(10, 0);
        InteractionTalk().Narrate(14142);
        if (state.IsDoingWork(1) && state.GetWorkTarget() == 294) state.State().workResult += 10;
        if (me.HasJob(37) && me.GetJobTarget() == 294) me.SetJobResult(me.GetJobResult() + 10);
        return true;
    }
    std::vector<int> missing, refillable;
    for (int id = 0; id < CONSTANT_ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        // A tea master's present is a modest instrument (kinds 10..16, the
        // kind-mask bits 31..37 the music lover's treasure is sought by too),
        // never a medicine or a poison.
        if (item.IsUnique() || item.GetGrade() >= 3 || item.GetKind() < 10 || item.GetKind() > 16) continue;
        // Pieces with a count of 0 are preferred. Those he has are drawn from only when none is
        // missing, and a count of 99 rules a piece out.
        if (item.GetCount() == 0) missing.push_back(id);
        else if (item.GetCount() < 99) refillable.push_back(id);
    }
    const std::vector<int>& from = missing.empty() ? refillable : missing;
    if (from.empty()) return false;
    const int item = from[RandAlt(static_cast<int>(from.size()))];
    GiveItemToPerson(item, Me(), 1);
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    g_MessageText.SetNumberArg(1, 0);
    InteractionTalk().Narrate(14142);
    return true;
}

// The rows of kKinds are filled by position, so a field added or moved here shifts every later
// value unless all three rows change with it.
struct OpeningKind {
    int calling, storyFlag, craftsman;
    int tooPoor, offer, ask, paid, wellWisher, fullPurse, rivalFirst, rivalLater, spouseToRival, rivalToSpouse;
};

// Indexed by kind: 0 smithy, 1 clinic, 2 tea room.
const OpeningKind kKinds[3] = {
    {2, 10, 40, 14326, 14105, 14112, 14127, 14134, 0, 14146, 14147, 14148, 14149},
    {3, 11, 39, 14333, 14150, 14157, 14165, 14172, 0, 14179, 14180, 14181, 14183},
    {4, 13, 31, 14319, 14224, 14231, 14238, 14245, 0, 14254, 14255, 14256, 14257},
};

}  // namespace

// The classes 40, 39 and 31 repeat the craftsman column of kKinds and must be kept in step with
// it.
int ChooseSmithyWellWisher() { return ChooseWellWisher(40); }
int ChooseClinicWellWisher() { return ChooseWellWisher(39); }
int ChooseTeaRoomWellWisher() { return ChooseWellWisher(31); }

// `kind` must be 0 to 2, as it indexes kKinds unchecked. Nothing is paid or changed until he says
// yes.
void CHomeScene::OpenOwnEstablishment(int kind) {
    const OpeningKind& k = kKinds[kind];
    CProtagonist& state = GetProtagonistTable();
    // Wealth is tested and not the gold in his purse, because the payment below draws on the
    // deposit first.
    if (GetProtagonistWealth() < kOpeningPrice) {
        g_MessageText.SetNumberArg(kOpeningPrice, 0);
        Speak(k.tooPoor);
        return;
    }
    Speak(k.offer);
    g_MessageText.SetNumberArg(kOpeningPrice, 0);
    if (!InteractionTalk().AskYesNo(m_speaker, static_cast<MessageId>(k.ask), Me())) {
        Speak(14119);
        return;
    }
    if (kind == 0) {
        static const int kCards[6] = {1096, 1097, 1098, 1099, 1100, 1102};
        ShowOwnedCatalogueCards(kCards, 6, 14126);
    } else if (kind == 1) {
        ShowFaceNarration(1071, OwnOpeningsP(1071).GetFaceNumber(), 14164);
    } else {
        // The face follows the title: 828 when he holds title 28, otherwise 829.
        const int face = 800 + (OwnOpeningsHero().HoldsTitle(28) ? 28 : 29);
        ShowFaceNarration(face, face, 14164);
    }
    PayFromDepositFirst(kOpeningPrice);
    SetProtagonistCalling(k.calling);
    RedrawStatusPanel();
    Speak(k.paid);
    const bool first = !state.IsStoryFlagSet(k.storyFlag);
    if (first) {
        const int w = ChooseWellWisher(k.craftsman);
        Says(w, static_cast<MessageId>(k.wellWisher));
        if (!GivePresent(kind)) {
            const int gold = GetProtagonistGold();
            // For the tea room the purse is full only at the cap itself; for the others, as soon
            // as 1000 more would pass it. At 500 below the cap the tea room still receives money,
            // while the smithy and clinic do not.
            const bool full = kind == 2 ? gold >= static_cast<int>(PROTAGONIST_GOLD_CAP)
                                        : gold + kPresentMoney > static_cast<int>(PROTAGONIST_GOLD_CAP);
            if (full) {
                InteractionTalk().Narrate(14144);
                // Only a well-wisher with an id below 1000 gets the tea party mark and 5 intimacy,
                // so the fallback 1085 gets neither.
                if (w < 1000) {
                    OwnOpeningsP(w).SetTeaParty(1);
                    OwnOpeningsP(w).AddIntimacy(5);
                }
            } else {
                ReceiveGold(kPresentMoney);
                g_MessageText.SetNumberArg(kPresentMoney, 0);
                InteractionTalk().Narrate(14143);
            }
        }
        ISay(14145, w);
    }
    const int rival = GetProtagonistRival();
    if (rival < PERSON_BOUND) {
        Says(rival, static_cast<MessageId>(first ? k.rivalFirst : k.rivalLater));
        // When the household speaker is his spouse, she answers the rival and he replies to her.
        if (m_mode == HOUSEHOLD_SPOUSE) {
            InteractionTalk().Say(m_person, static_cast<MessageId>(k.spouseToRival), rival);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(m_person), 2);
            Says(rival, static_cast<MessageId>(k.rivalToSpouse));
        }
    }
    state.SetStoryFlag(k.storyFlag, 1);
}
