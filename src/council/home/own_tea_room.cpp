// The own tea room: the invited guests received on entry and their
// gathering (the best utensil shown, friendships, a lord taking a merchant
// house or a commoner into service), utensil making, discarding a made
// utensil and closing the tea room.
#include "council/home/own_establishments.h"

#include "council/home/own_rules.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "facilities/scene_controls.h"
#include "persons/interaction_talk.h"
#include "persons/music.h"
#include "shell/game_shell.h"
#include "sim/band_commissions.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/person_button.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Used for the check on his gold, the charge, the refund and the sum named in the texts, so a
// change here keeps all four in step.
constexpr int kUtensilPrice = 1000;
constexpr int kMusicSkill = 14;

COfficer& OwnTeaRoomHero() { return GetProtagonist(); }
CProtagonist& OwnTeaRoomState() { return GetProtagonistTable(); }
CPerson& P(int id) { return GetAnyPersonById(id); }
void OwnTeaRoomText(int message) { InteractionTalk().Narrate(static_cast<MessageId>(message)); }
void Self(int message) { ISay(static_cast<MessageId>(message), Me()); }
// Guards the picture work in HoldGathering: without a UI manager or a screen buffer the gathering
// still runs its rules and talk, only without guest buttons and transitions.
bool HasScreen() { return GetUiManager() && GetScreenBuffer(); }

bool IsUtensilKind(int kind) { return kind >= 10 && kind <= 16; }

// He holds the item: his own piece, or pieces in his stock.
bool Holds(CItem& item) {
    // An unused record is turned away first, before its owner or count is read. A unique piece is
    // then his through its owner field, others through a count above zero.
    if (!item.IsUsed()) return false;
    return item.IsUnique() ? item.GetOwner() == Me() : item.GetCount() > 0;
}

// The tea utensils he holds, best first (grade, then value).
std::vector<int> HeldUtensils() {
    // Scans the fixed items as well as the made ones, unlike ListOwnUtensils. Grade outranks
    // value: a grade 5 piece worth 100 comes before a grade 4 piece worth 900. The stable sort
    // leaves full ties in id order, so front() gives the same piece for the same holdings.
    std::vector<int> out;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (IsUtensilKind(item.GetKind()) && Holds(item)) out.push_back(id);
    }
    std::stable_sort(out.begin(), out.end(), [](int a, int b) {
        CItem& x = GetItemById(a);
        CItem& y = GetItemById(b);
        if (x.GetGrade() != y.GetGrade()) return x.GetGrade() > y.GetGrade();
        return x.GetValue() > y.GetValue();
    });
    return out;
}

// The person is what his job under way (aimed at a person, target kind 4)
// or his commission aims at.
int IsJobTargetPerson(int person) {
    if (IsProtagonistJobTarget(4, person)) return 1;
    CProtagonist& s = OwnTeaRoomState();
    // The work target counts only while he has a job; without one, a number left in that field
    // must not make a guest unwelcome.
    return s.bHasJob() && s.GetWorkTarget() == person ? 1 : 0;
}

int FriendshipPoints(int baseClass) { return baseClass == 8 ? 2 : baseClass >= 5 && baseClass <= 7 ? 1 : 0; }

// The cards of 1070 and 1081 he owns and the v of the lord's answer.
int ShowIntroductionCards(int lord) {
    static const int kCards[2] = {1070, 1081};
    ShowOwnedCatalogueCards(kCards, 2, 14579);
    // The result is the allowance that LordAndHouseStep and Recommend subtract from the
    // compatibility figure, so a higher value makes consent easier. The division drops the
    // remainder: intimacy 47 with both cards gives (47 + 20 + 5) / 10 = 7, without cards 4.
    return (P(lord).GetIntimacy() + (ProtagonistOwnsCatalogueEntry(1070) ? 20 : 0) +
            (ProtagonistOwnsCatalogueEntry(1081) ? 5 : 0)) /
           10;
}

void RefusedByLord(int lord) {
    ISay(14816, lord);
    ISay(14817, lord);
}

}  // namespace

// Lists what may be discarded: made pieces only, since the scan starts at CONSTANT_ITEM_COUNT,
// chosen by category 2 and ordered by value alone, dearest first. A fixed utensil can therefore be
// shown to guests through HeldUtensils and yet not appear here. The output vector is cleared first
// and its size returned, so callers can reuse it.
int ListOwnUtensils(std::vector<uint32_t>& out) {
    out.clear();
    for (int id = CONSTANT_ITEM_COUNT; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.IsUsed() && item.GetCategory() == 2 && Holds(item)) out.push_back(static_cast<uint32_t>(id));
    }
    std::stable_sort(out.begin(), out.end(), [](uint32_t a, uint32_t b) {
        return GetItemById(static_cast<int>(a)).GetValue() > GetItemById(static_cast<int>(b)).GetValue();
    });
    return static_cast<int>(out.size());
}

// ------------------------------------------------------------------- menu

void COwnTeaRoomScene::FillMenuEnabled(uint32_t enabled[3]) {
    // Making needs a free record for a made item, discarding needs at least one piece to list;
    // closing is open at all times. The vector serves only for the count.
    std::vector<uint32_t> own;
    enabled[0] = FindFreeCustomItem() != ITEM_NONE ? 1 : 0;
    enabled[1] = ListOwnUtensils(own) > 0 ? 1 : 0;
    enabled[2] = 1;
}

void COwnTeaRoomScene::RunOwnMenu() {
    static const char* const text[3] = {"製作樂器", "毀棄樂器", "關閉茶室"};
    static const char* labels[3] = {};
    while (bIsActive()) {
        uint32_t enabled[3];
        // Worked out again on each pass, because making a piece can use up the last free record
        // and discarding one can empty the list.
        FillMenuEnabled(enabled);
        const int entry = AskOwnMenu(text, labels, 3, enabled, 1);
        // An entry that is chosen while disabled matches no branch and just brings the menu back.
        // Closing does not return either, so a declined closing shows the menu again and an
        // accepted one ends the loop through bIsActive(). Any number outside 0 to 2 leaves the
        // menu.
        if (entry == 0 && enabled[0]) MakeUtensil();
        else if (entry == 1 && enabled[1]) DiscardUtensil();
        else if (entry == 2) CloseTeaRoom();
        else if (entry < 0 || entry > 2) return;
    }
}

void COwnTeaRoomScene::DiscardUtensil() {
    Self(14780);
    std::vector<uint32_t> own;
    for (;;) {
        // Rebuilt on each pass, since a piece his job aims at or a declined question leads back to
        // the choice. An empty list skips the chooser and takes the same way out as a cancelled
        // choice.
        ListOwnUtensils(own);
        InteractionTalk().Close();
        const int pick =
            own.empty() ? ITEM_NONE : InteractionTalk().ChooseItem(own.data(), static_cast<int>(own.size()));
        if (!bIsValidItemId(pick) || !CheckNoShellRequest()) {
            Self(14783);
            return;
        }
        g_MessageText.SetItemArg(static_cast<uint32_t>(pick), 0);
        if (IsProtagonistJobTarget(6, pick)) {  // his job under way aims at the item
            Self(14781);
            continue;
        }
        if (!InteractionTalk().AskYesNo(Me(), 14782, Me())) {
            Self(14783);
            continue;
        }
        Self(14784);
        OwnTeaRoomText(14785);
        g_MessageText.SetItemArg(static_cast<uint32_t>(pick), 0);
        OwnTeaRoomText(14786);
        // Decides the closing words: whether he still holds some other utensil. It leaves out the
        // picked piece by id because that piece is still his at this point, and it counts fixed
        // items too.
        bool other = false;
        for (const int id : HeldUtensils()) other = other || id != pick;
        Self(other ? 14787 : 14788);
        // The piece is taken from him while its record still describes it; ClearCustom wipes the
        // record and so has to come last.
        TakeItemFromPerson(pick, Me(), 1, 1);
        GetItemById(pick).ClearCustom();
        return;
    }
}

void COwnTeaRoomScene::CloseTeaRoom() {
    if (!InteractionTalk().AskYesNo(Me(), 14772, Me())) {
        Self(14773);
        return;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    OwnTeaRoomText(14774);
    Self(14775);
    // The rival is optional: the range check keeps an id outside the person table from being asked
    // to speak.
    const int rival = GetProtagonistRival();
    if (rival >= 0 && rival < PERSON_BOUND) InteractionTalk().Say(rival, 14776, Me());
    // The calling is dropped before the panel is redrawn, so that the panel shows the new state,
    // and leaving the home comes last because the scene is given up there.
    SetProtagonistCalling(0);
    RedrawStatusPanel();
    LeaveHome();
}

// ------------------------------------------------------------- the guests

void COwnTeaRoomScene::ReceiveGuests() {
    CProtagonist& s = OwnTeaRoomState();
    const int c0 = s.GetCompanion(0), c1 = s.GetCompanion(1);
    auto isGuest = [](int c) { return c >= 0 && c < 1000; };
    if (!isGuest(c0) && !isGuest(c1)) {
        s.ClearCompanions();
        return;
    }
    // At zero the invitation has lapsed and both companions are dropped. Asking a guest to wait,
    // further down, is what adds to this counter.
    if (s.GetEncounterCounter(7) == 0) {
        Self(14789);
        s.ClearCompanions();
        return;
    }
    const int spouse = OwnTeaRoomHero().GetSpouseId(), rival = s.GetRivalPerson();
    std::vector<int> busy, free;
    // One unwelcome guest ends the invitation for both. The loop still runs to its end, and the
    // flag is tested before the two lists are, so a dead or hostile person put into a list does no
    // harm.
    bool unwelcome = false;
    for (const int c : {c0, c1}) {
        if (!isGuest(c)) continue;
        CPerson& p = P(c);
        const int former = p.GetFormerRelationFlag();
        if (p.bIsDead() || c == spouse || p.bHasAttackExperience() || IsJobTargetPerson(c) ||
            (p.GetFormerVassalFlag() && (former == 1 || former == 2)) || c == rival)
            unwelcome = true;
        (p.bIsInArmy() ? busy : free).push_back(c);
    }
    if (unwelcome) {
        Self(14802);
        s.ClearCompanions();
        return;
    }
    if (busy.size() == 2) {
        Self(14801);
        return;
    }
    // Reached only with a single guest who is with an army: two such guests have returned above,
    // and no guest at all returned at the start. busy therefore has exactly one entry and front()
    // is valid.
    if (free.empty()) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(busy.front()), 2);
        Self(14790);
        return;
    }
    // One guest can sit down while the other is absent or with an army. Only entry 0 calls the
    // gathering off; any other answer, a cancelled menu included, leaves the guest waiting.
    if (free.size() == 1) {
        const int g = free.front();
        static const char* labels[2] = {};
        labels[0] = Big5C("中止樂會");
        labels[1] = Big5C("再讓對方等");
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 2, 0x5B, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        if (InteractionTalk().AskMenu(&menu, g, 14791, Me()) == 0) {
            ISay(14792, g);
            Says(g, 14793);
            s.ClearCompanions();
        } else {
            ISay(14794, g);
            Says(g, 14795);
            // The limit is tested before adding, so the counter can pass 30 but not 39: 29 becomes
            // 39, while 30 stays as it is.
            if (s.GetEncounterCounter(7) < 30) s.nAddEncounterCounter(7, 10);
        }
        return;
    }
    // Both companions are valid here, because two entries in free mean that c0 and c1 each passed
    // isGuest.
    HoldGathering(c0, c1);
    s.ClearCompanions();
}

// Runs one gathering: the seats, the best utensil against the rank of the guests, then what the
// two may agree on. The pictures are set by arrange and undone by end, so a new early return
// placed after arrange() must call end() first, as the present ones do.
void COwnTeaRoomScene::HoldGathering(int g1, int g2) {
    CPersonButton* buttons[3] = {};
    auto arrange = [&] {
        if (!HasScreen()) return;
        {
            // The update scope closes with this inner block, before the mosaic transitions run, so
            // they work on the finished new picture. The same holds in end.
            CUpdateScope update;
            RemovePersonButtons();
            const int ids[3] = {Me(), g1, g2};
            const CRect rects[3] = {CRect(672, 16, 96, 94), CRect(32, 110, 96, 94), CRect(32, 245, 96, 94)};
            for (int i = 0; i < 3; ++i) {
                buttons[i] = new CPersonButton;
                buttons[i]->Create(ids[i], 0, 256, rects[i], this, 0, 0, 0);
                AddChild(buttons[i]);
                buttons[i]->Attach();
                buttons[i]->SetShown(1);
                SetButtonEnabled(buttons[i], 0);
            }
            // Only the date stays on the panel while the guests sit.
            ShowStatusPanel(1, 2);
        }
        TransMosaicOut(0);
        TransMosaicIn(0);
    };
    auto end = [&] {
        if (!HasScreen()) return;
        {
            CUpdateScope update;
            for (CPersonButton*& b : buttons) DeletePersonButton(*this, b);
            RefreshPersons();
            ShowStatusPanel(StatusPanelParts(kFacility), 2);
        }
        TransMosaicOut(0);
        TransMosaicIn(0);
    };
    arrange();
    Says(g1, 14803);
    Says(g2, 14804);
    const std::vector<int> utensils = HeldUtensils();
    // With nothing to show, the guests go away cooler and neither skill experience nor the tea
    // party mark is given.
    if (utensils.empty()) {
        Self(14805);
        Self(14806);
        Says(g1, 14807);
        Says(g2, 14808);
        OwnTeaRoomText(14809);
        for (const int g : {g1, g2}) {
            CPerson& p = P(g);
            // The worse the compatibility figure, the larger the loss, with 1 as the lowest
            // intimacy left: a figure of 30 costs 30 / 2 + 1 = 16, so intimacy 40 falls to 24 and
            // intimacy 10 to 1.
            const int fall = GetCompatibility(g, Me()) / 2 + 1;
            p.SetIntimacy(std::max(1, p.GetIntimacy() - fall));
        }
        end();
        return;
    }
    const int u = utensils.front();
    const int grade = GetItemById(u).GetGrade();
    // The guest of higher base class sets the standard; on a tie it is g1.
    const int chief = P(g2).GetBaseClass() > P(g1).GetBaseClass() ? g2 : g1;
    int required = RequiredUtensilGrade(P(chief).GetBaseClass());
    g_MessageText.SetNumberArg(static_cast<uint32_t>(required), 0);
    Self(14067);
    g_MessageText.SetItemArg(static_cast<uint32_t>(u), 0);
    Self(14068);
    // A made piece is judged one grade more mildly. With 5 required, a made piece of grade 4
    // passes and a fixed one of grade 4 does not. The lowered number is what the chief guest then
    // names.
    if (u >= CONSTANT_ITEM_COUNT) {
        --required;
        if (grade >= required) Says(g1, 14810);
    }
    g_MessageText.SetNumberArg(static_cast<uint32_t>(required), 0);
    Says(chief, 14070);
    // Experience and the tea party marks are given before the grade is judged, so a poor utensil
    // still earns them. It costs the larger effect and the talks between the guests.
    AddProtagonistSkillExperience(kMusicSkill, 1, 1);
    P(g1).SetTeaParty(1);
    P(g2).SetTeaParty(1);
    if (grade < required) {
        P(g1).AddIntimacy(1);
        P(g2).AddIntimacy(1);
        g_MessageText.SetNumberArg(1, 1);
        Self(14072);
        end();
        return;
    }
    nMusicEffect(g1, u, 1, 1);
    nMusicEffect(g2, u, 0, 1);
    g_MessageText.SetNumberArg(1, 1);
    Self(14072);
    const int cls1 = P(g1).GetClass(), cls2 = P(g2).GetClass();
    // Class 0 with class 8, in either seat, leads to Recommend alone. The arguments are put in
    // order here, the class 0 guest first, so the callee need not test who is who.
    if ((cls1 == 0 && cls2 == 8) || (cls1 == 8 && cls2 == 0)) {
        Recommend(cls1 == 0 ? g1 : g2, cls1 == 8 ? g1 : g2);
    } else {
        // Friendship comes before LordAndHouseStep, which needs 12: where the lord sits as g1 and
        // his faction stands at 10, a gain of 2 here opens that step in the same gathering.
        FriendshipStep(g1, g2);
        if (cls1 == 8 && cls2 == 13) LordAndHouseStep(g1, g2);
        else if (cls1 == 13 && cls2 == 8) LordAndHouseStep(g2, g1);
    }
    end();
}

// Raises the friendship between the factions of the two guests. Guests of one faction, or without
// a valid one, are passed over; f1 must also lie below 120.
void COwnTeaRoomScene::FriendshipStep(int g1, int g2) {
    const int f1 = P(g1).GetFactionId(), f2 = P(g2).GetFactionId();
    if (f1 == f2 || f1 < 0 || f1 >= 120 || !bIsValidFactionId(f2)) return;
    const int bonus = FriendshipPoints(P(g1).GetBaseClass()) + FriendshipPoints(P(g2).GetBaseClass()) +
                      (GetInnateCompatibility(g1, g2) < 25 ? 1 : 0);
    if (bonus <= 0) return;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(g1), 2);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(g2), 3);
    Self(14824);
    CFaction& f = GetFactionById(f1);
    // The gain stops at 20 and an amount already above it is not lowered: at 19 a bonus of 3 adds
    // 1, at 22 the inner max gives 0.
    f.AddFriendship(f2, std::min(bonus, std::max(0, 20 - f.GetFriendship(f2))));
}

void COwnTeaRoomScene::LordAndHouseStep(int lord, int master) {
    const int fid = P(lord).GetFactionId(), hid = P(master).GetFactionId();
    if (!bIsForceFactionId(fid) || !bIsMerchantHouseFactionId(hid)) return;
    CForce& force = GetForceByIndex(FactionIdToForceIndex(fid));
    CFaction& lordFaction = GetFactionById(fid);
    const int house = FactionIdToMerchantHouseIndex(hid);
    // Room is needed on both sides: the force may have at most 2 houses before this one, and the
    // house at most 14 client forces. The factions must also have relation status 0 and a
    // friendship of 12 or more. Failing any of these ends the step without a word.
    if (force.nCountMerchantSlots() > 2) return;
    if (GetMerchantHouseTable().GetHouse(house).nListClientForces(nullptr) > 14) return;
    if (lordFaction.GetRelationStatus(hid) != 0 || lordFaction.GetFriendship(hid) < 12) return;
    g_MessageText.SetPersonArg(static_cast<uint32_t>(master), 2);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(lord), 3);
    if (!InteractionTalk().AskYesNo(Me(), 14825, Me())) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(master), 2);
        Self(14826);
        return;
    }
    const int v = ShowIntroductionCards(lord);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(master), 2);
    ISay(14827, lord);
    // A low compatibility figure is the good one. With 31, an allowance of 7 leaves 24 and the
    // lord agrees; an allowance of 4 leaves 27 and he refuses.
    if (GetInnateCompatibility(lord, master) - v > 24) {
        Says(lord, 14828);
        RefusedByLord(lord);
        return;
    }
    g_MessageText.SetPersonArg(static_cast<uint32_t>(master), 2);
    Says(lord, 14829);
    InteractionTalk().Say(master, 14830, lord);
    Self(14821);
    Self(14822);
    // The tie is kept in two places, the relation between the factions and the merchant slot of
    // the force, so both are written together, and only after the last point where the lord can
    // refuse.
    lordFaction.ChangeRelation(hid, 3);
    force.AddMerchantHouse(house);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(master), 2);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(lord), 3);
    OwnTeaRoomText(14831);
}

void COwnTeaRoomScene::Recommend(int c, int lord) {
    g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 2);
    Self(14811);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(lord), 2);
    if (!InteractionTalk().AskYesNo(Me(), 14812, Me())) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 2);
        Self(14813);
        return;
    }
    const int v = ShowIntroductionCards(lord);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 2);
    ISay(14814, lord);
    CPerson& commoner = P(c);
    CPerson& l = P(lord);
    // Counts the points in the commoner's favour: one for each of 16 skills at level 2 or more,
    // one for each of 5 abilities of 70 or more, and one each if the protagonist is the lord's
    // sword master or instructs the faction that this lord leads.
    int s = 0;
    for (int k = 0; k < 16; ++k) s += commoner.GetSkillLevel(k) >= 2 ? 1 : 0;
    for (int k = 0; k < 5; ++k) s += commoner.nGetAbility(k) > 69 ? 1 : 0;
    if (l.GetSwordMaster() == Me()) ++s;
    const int instructed = OwnTeaRoomState().GetInstructedFaction();
    if (bIsValidFactionId(instructed) && OwnTeaRoomState().GetInstructedFactionLeader() == lord) ++s;
    const int compatibility = GetInnateCompatibility(lord, c);
    // Allowance and merits both offset a poor match: with compatibility 40, v 6 and s 10 the rest
    // is 24 and the lord accepts; with s 9 it is 25 and he refuses.
    if (compatibility - v - s >= 25) {
        Says(lord, 14815);
        RefusedByLord(lord);
        return;
    }
    g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 2);
    Says(lord, 14818);
    // The commoner has his own say after the lord has agreed: inclination 3 turns the offer down,
    // and nothing about him has been changed yet.
    if (commoner.GetServiceInclination() == 3) {
        Says(c, 14819);
        RefusedByLord(lord);
        return;
    }
    Says(c, 14820);
    Self(14821);
    Self(14822);
    // The offered class is worked out from the commoner as he is now, before his faction, standing
    // and class are overwritten below.
    const int cls = GetServiceOfferClass(c, lord);
    commoner.SetFaction(l.GetFactionId());
    commoner.SetStanding(1, PERSON_NONE);
    commoner.SetHomePlace(l.GetHomePlaceId());
    commoner.ClearJob();
    commoner.SetClass(cls, 0, 0);
    // He starts with the merit threshold of his new class, so merit and class agree from the first
    // day.
    commoner.SetOwnMerit(GetClassMeritThreshold(cls));
    commoner.SetQualified(0);
    // Loyalty mirrors the match: a compatibility figure of 20 gives 80.
    commoner.SetLoyalty(std::min(100, 100 - compatibility));
    g_MessageText.SetPersonArg(static_cast<uint32_t>(c), 2);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(lord), 3);
    OwnTeaRoomText(14823);
}

// --------------------------------------------------------- utensil making

void COwnTeaRoomScene::MakeUtensil() {
    // Gold, council date and health are tested before any menu opens. The money itself is taken
    // only after the last question, so backing out of a menu costs nothing.
    if (GetProtagonistGold() < kUtensilPrice) {
        g_MessageText.SetNumberArg(kUtensilPrice, 0);
        Self(14777);
        return;
    }
    const int countdown = GetWorld().CWorldHeader::Record().councilCountdown;
    // NOLINTNEXTLINE(misc-redundant-expression) 255 marks no council; the test names it
    if (countdown != COUNTDOWN_OFF && countdown <= 35) {
        Self(14629);
        return;
    }
    if (OwnTeaRoomHero().bIsIll() || OwnTeaRoomState().GetHealth() < 30) {
        Self(14779);
        return;
    }
    CInteractionTalk& talk = InteractionTalk();
    static const char* kinds[4] = {};
    for (int k = 0; k < 4; ++k) kinds[k] = GetUtensilKind(k).label;
    MenuDesc menu;
    InitMenuDesc(&menu, kinds, 4, 0x5B, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int kind = talk.AskMenu(&menu, Me(), 14758, Me());
    if (kind < 0 || kind > 3) return;
    const UtensilKind& k = GetUtensilKind(kind);
    const char* styles[4] = {};
    // The label array has four places, so k.styles must not exceed 4. The menu answer counts from
    // 0 within the kind and is turned into the overall style number by adding k.firstStyle: first
    // style 4 and answer 2 give style 6.
    for (int i = 0; i < k.styles; ++i) styles[i] = GetUtensilStyleLabel(k.firstStyle + i);
    InitMenuDesc(&menu, styles, static_cast<uint32_t>(k.styles), 0x5B, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, 13);
    const int styleChoice = talk.AskMenu(&menu, Me(), static_cast<MessageId>(k.prompt), Me());
    if (styleChoice < 0 || styleChoice >= k.styles) return;
    const int style = k.firstStyle + styleChoice;
    // The day's makers are fetched once and kept, so the chosen index still points to the maker
    // whose name was shown.
    int makers[4];
    GetMakersOfDay(GetDay(), makers);
    // The strings own the text behind makerLabels and must outlive the menu; changing names after
    // this loop would leave the labels pointing at stale text.
    std::string names[4];
    const char* makerLabels[4] = {};
    for (int i = 0; i < 4; ++i) {
        names[i] = GetUtensilMakerName(makers[i]);
        makerLabels[i] = names[i].c_str();
    }
    InitMenuDesc(&menu, makerLabels, 4, 0x5B, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int makerChoice = talk.AskMenu(&menu, Me(), 14763, Me());
    if (makerChoice < 0 || makerChoice > 3) return;
    const int maker = makers[makerChoice];
    g_MessageText.SetStringArg(GetUtensilStyleLabel(style), 0);
    g_MessageText.SetStringArg(k.label, 1);
    g_MessageText.SetStringArg(names[makerChoice].c_str(), 2);
    g_MessageText.SetNumberArg(kUtensilPrice, 0);
    g_MessageText.SetNumberArg(30, 1);
    if (!talk.AskYesNo(Me(), 14765, Me())) return;
    // The piece takes a free slot of made items: none, nothing is ordered.
    if (FindFreeCustomItem() == ITEM_NONE) {
        g_MessageText.SetNumberArg(300, 0);
        OwnTeaRoomText(14631);
        return;
    }
    PayGold(kUtensilPrice);
    OwnWorkLoop how;
    how.picture = 102406;
    how.illMessage = 14778;
    how.illToKeeper = 0;
    how.councilStops = 0;
    how.label = k.label;  // the question names the utensil, not its style
    // Gives the days really worked. Anything short of 30 ends the order without a piece, and the
    // price paid above is not returned.
    const int spent = nWorkDays(30, 14767, how);
    g_MessageText.SetStringArg(k.label, 0);
    if (spent < 30) {
        OwnTeaRoomText(14766);
        return;
    }
    // The earlier test reserved nothing, so a free record is looked up again after the 30 days and
    // its id is taken only now.
    const int item = FindFreeCustomItem();
    if (item == ITEM_NONE) {
        // Taken while he waited: the maker gives the money back.
        ReceiveGold(kUtensilPrice);
        g_MessageText.SetNumberArg(300, 0);
        OwnTeaRoomText(14631);
        return;
    }
    const int grade = UtensilGrade(style, maker, OwnTeaRoomState().GetCounter(18), Chance(25));
    // Value and bonus follow from the grade, with a random part from grade 2 up. With a draw of 4,
    // grade 3 is worth (20 + 4) * 10 = 240 and grade 5 (20 + 4) * 100 = 2400. Only grades 5 and
    // above carry an ability bonus.
    int value = 10, bonus = 0;
    switch (grade) {
    case 0: value = 10; break;
    case 1: value = 50; break;
    case 2: value = (10 + static_cast<int>(RandAlt(10))) * 10; break;
    case 3: value = (20 + static_cast<int>(RandAlt(10))) * 10; break;
    case 4: value = (50 + static_cast<int>(RandAlt(10))) * 10; break;
    case 5:
        value = (20 + static_cast<int>(RandAlt(10))) * 100;
        bonus = 1 + static_cast<int>(RandAlt(2));
        break;
    case 6:
        value = (50 + static_cast<int>(RandAlt(10))) * 100;
        bonus = 5 + static_cast<int>(RandAlt(4));
        break;
    default:
        value = (20 + static_cast<int>(RandAlt(5))) * 1000;
        bonus = 10 + static_cast<int>(RandAlt(11));
        break;
    }
    CItem& made = GetItemById(item);
    // The record is wiped before it is filled, so that nothing of an earlier piece in the same
    // slot shows through in fields not set below.
    made.ClearCustom();
    made.SetPicture(GetUtensilPicture(style));
    made.SetValue(value);
    made.SetGrade(grade);
    made.SetKind(k.itemKind);
    made.SetAbilityBonus(bonus);
    made.SetBonusAbility(4);
    made.SetInPlay(1);
    talk.ShowItem(item);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(grade), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(bonus), 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(value), 2);
    g_MessageText.SetStringArg(k.label, 0);
    OwnTeaRoomText(14768);
    // Half the grade, rounded down, is the experience: grade 5 gives 2, while grades 0 and 1 give
    // nothing and skip the call.
    if (grade / 2 > 0) AddProtagonistSkillExperience(kMusicSkill, grade / 2, 1);
    static const char* offer[2] = {};
    offer[0] = Big5C("為其命名");
    offer[1] = Big5C("丟棄");
    // Cancelling the menu or declining to throw the piece away asks again, so he must either name
    // it or discard it.
    for (;;) {
        // A pending shell request ends the loop as well; the unnamed piece is wiped so that its
        // record does not stay taken.
        if (!CheckNoShellRequest()) {
            made.ClearCustom();
            return;
        }
        InitMenuDesc(&menu, offer, 2, 0x5B, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        const int choice = talk.AskMenu(&menu, Me(), 14611, Me());
        if (choice == 0) {
            // Only a completed naming raises counter 18, by grade + 5, so 11 for grade 6. The same
            // counter goes into UtensilGrade for later orders.
            if (NameMadeItem(item, 14771)) OwnTeaRoomState().nAddCounter(18, static_cast<uint32_t>(grade + 5));
            return;
        }
        if (choice == 1 && talk.AskYesNoText(14616)) {
            g_MessageText.SetStringArg(k.label, 0);
            OwnTeaRoomText(14617);
            made.ClearCustom();
            return;
        }
    }
}
