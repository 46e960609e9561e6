/*
 * Runs meetings with travellers on the world map, from the greeting to the end of their journey.
 * MeetTraveller takes a traveller's slot, hides the map's overlays, lets MeetPersonOnMap work
 * through trigger, greeting, peddler's ware, commission and menu, then ends the journey and drops
 * the person's button. CheckAdjacentEncounters is the other way in, for travellers who act first,
 * and it shares the peddler's offer with the menu path. The free functions decide what can be
 * sold, to whom and for how much; they read the protagonist's class, job and gold afresh on each
 * call and keep no state of their own.
 */
#include "worldmap/map_meetings.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "persons/interaction_services.h"
#include "events/trigger.h"
#include "info/item_window.h"
#include "info/person_window.h"
#include "persons/conversation.h"
#include "persons/gifts.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/person_button.h"
#include "ui/place_pictures.h"
#include "ui/popup_menu.h"
#include "world/commissions.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_progress.h"
#include "world/land_map.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/traveller_table.h"
#include "world/world_data.h"
#include "worldmap/map_encounters.h"
#include "worldmap/map_hero.h"
#include "worldmap/world_map_scene.h"

#include <vector>

namespace {

using namespace maphero;

constexpr int kBandit = 1058;
constexpr int kPeddler = 1059;
constexpr int kMapMeetingsPeddlerGuard = 1082;
// Lies outside the place ids 0..273 that can decide a fight's kind, so the fights started here are
// judged without a place.
constexpr int kMapMeetingsNoPlace = 275;
// Used both as the gold the protagonist must have before a ware is picked and as the sum he pays,
// so the two agree.
constexpr int kPeddlerPrice = 4000;


// Job 115 under way (status 1 or 2): once it is done or failed (3) its item
// is no longer sold for it.
bool HasJob115() { return HeroPerson().HasJob(115) != 0; }

// A random item in play of the kinds, unique or stock, that passes `keep`;
// 600 when none. Custom rows not in use are no items at all, and a unique
// item is never taken for a stock piece nor the other way round (a stock
// item answers no owner, a unique one a count of at most 1).
template <class Keep>
int RandomItem(int lastKind, bool withKind25, bool unique, Keep keep) {
    // Collects the ids that pass first and draws once among them, so the spread of the ids does
    // not favour one item over another.
    std::vector<int> found;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& it = GetItemById(id);
        if (it.IsCustom() && !it.IsUsed()) continue;
        const int kind = it.GetKind();
        // With lastKind 23 and withKind25 set, kinds 0..23 and 25 pass while 24 does not. The
        // caller's own test comes last and so sees only items in play of the wanted sort.
        if (!((kind >= 0 && kind <= lastKind) || (withKind25 && kind == 25)) || !it.IsInPlay() ||
            (it.IsUnique() != 0) != unique || !keep(it))
            continue;
        found.push_back(id);
    }
    if (found.empty()) return ITEM_NONE;
    return found[found.size() == 1 ? 0 : Rand(static_cast<uint16_t>(found.size()))];
}

}  // namespace

// ---------------------------------------------------------------- selling

int PriceLimitOf(int v, int grade) {
    // The two lower branches meet without a jump: a value of 1000 gives 2000 and 1001 gives 2001.
    // From grade 5 the margin is a fifth, so 1000 gives only 1200; the integer division drops the
    // fraction.
    if (grade >= 5) return 6 * v / 5;
    return v <= 1000 ? 2 * v : v + 1000;
}

int ItemPriceLimit(int item) {
    // A limit of 0 is below the smallest price that can be asked, so an invalid item cannot be
    // sold by it.
    if (!bIsValidItemId(item)) return 0;
    const CItem& it = GetItemById(item);
    return PriceLimitOf(it.GetValue(), it.GetGrade());
}

int ItemSuitsBuyer(int buyer, int item) {
    if (!bIsPersonId(buyer) || !bIsValidItemId(item)) return 0;
    const CPerson& p = GetPerson(buyer);
    // The item's category picks which trait of the buyer is compared: categories 0 to 4 look at
    // his preference, 5 at his greed and 6 at his drinking. A category outside these suits nobody.
    switch (GetItemById(item).GetCategory()) {
    case 0: return p.GetPreference() == 0 ? 1 : 0;
    case 1:
    case 2: return p.GetPreference() == 1 ? 1 : 0;
    case 3: return p.GetPreference() == 2 ? 1 : 0;
    case 4: return p.GetPreference() == 3 ? 1 : 0;
    case 5: return p.GetGreed() == 0 ? 1 : 0;
    case 6: return p.GetDrinking() == 2 ? 1 : 0;
    default: return 0;
    }
}

int CanSellTo(int person) {
    const int faction = GetPersonOrTownspersonById(person).GetFactionId();
    // The buyer's house is tested before the protagonist's own standing: members of a merchant
    // house do not buy, and only a member of one can sell.
    if (GetFactionKind(faction) == FACTION_KIND_MERCHANT_HOUSE) return 0;
    if (GetProtagonistFactionKind() != FACTION_KIND_MERCHANT_HOUSE) return 0;
    const int cls = HeroPerson().GetClass();
    if (cls == 12 || cls == 13) return 1;
    // Any other class can sell only through job 115, and only while its target item still has a
    // count above 0.
    if (!HasJob115()) return 0;
    const int item = HeroPerson().GetJobTarget();
    return bIsValidItemId(item) && GetItemById(item).GetCount() > 0 ? 1 : 0;
}

int IsSellableItem(int item) {
    // Follows the same split as CanSellTo, item by item: classes 12 and 13 may sell everything
    // they own, others just the job's target. The merchant-house test is not repeated, so it must
    // have been made before.
    const int cls = HeroPerson().GetClass();
    if (cls == 12 || cls == 13) return 1;
    return HasJob115() && HeroPerson().GetJobTarget() == item ? 1 : 0;
}

// ------------------------------------------------------------ the peddler

int RandomUnownedUniqueItem() {
    return RandomItem(23, true, true, [](CItem& it) { return it.GetOwner() == PERSON_NONE; });
}

int RandomStockItem() {
    return RandomItem(23, false, false, [](CItem& it) { return it.GetCount() < 99; });
}

int ChoosePeddlerItem() {
    CProtagonist& me = Hero();
    // PeddlerOffer takes the gold and adds the item without testing either again, so both the
    // price and the room for one more item, fewer than 100 held, are settled here.
    if (GetProtagonistGold() < kPeddlerPrice || me.nCountItems() >= 100) return ITEM_NONE;
    // Work of kind 1 with no result yet overrides luck: the peddler then brings the very item that
    // is sought.
    if (me.GetWorkStatus() != 0 && me.GetWorkKind() == 1 && me.State().workResult == 0) return me.GetWorkTarget();
    const int luck = HeroPerson().GetLuck();
    int item;
    // Luck 2 gives (2 + 2) * 15 = 60, so rolls 0..59 look for a unique item first and 60..99 for a
    // stock one. If the first sort has nothing to give, the other is tried, and ITEM_NONE comes
    // back only when both are empty.
    if (static_cast<int>(Rand(100)) >= (luck + 2) * 15) {
        item = RandomStockItem();
        if (!bIsValidItemId(item)) item = RandomUnownedUniqueItem();
    } else {
        item = RandomUnownedUniqueItem();
        if (!bIsValidItemId(item)) item = RandomStockItem();
    }
    return item;
}

int PeddlerOffer(int item) {
    CInteractionTalk& talk = InteractionTalk();
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    Says(kPeddler, 4110);
    talk.Close();
    ShowItemWindow(item, 1, 1280);
    Says(kPeddler, 4111);
    if (Hero().IsFlag54Set(26)) {
        const CPerson& me = HeroPerson();
        const int g = bIsValidItemId(item) ? GetItemById(item).GetGrade() : 0;
        // With a skill sum of 4, a ware of grade 4 or 5 is judged with a chance of 2 * 4 + 30 =
        // 38; success gives 4113 for grade 5 and 4112 for grade 4, failure 4114. From grade 6 the
        // chance is 5 * (4 + 10) = 70 for 4113, else 4112. Below grade 4 the line is 4112 without
        // a roll.
        const int a = me.GetSkillLevel(12) + me.GetSkillLevel(11);
        MessageId line = 4112;
        if (g >= 4 && g <= 5) line = !Chance(static_cast<uint32_t>(2 * a + 30)) ? 4114 : g == 5 ? 4113 : 4112;
        else if (g >= 6) line = Chance(static_cast<uint32_t>(5 * (a + 10))) ? 4113 : 4112;
        ISay(line, kPeddler);
    }
    g_MessageText.SetNumberArg(kPeddlerPrice, 0);
    if (Asks(kPeddler, 4115)) {
        Says(kPeddler, 4116);
        PayGold(kPeddlerPrice);
        // The ware goes into his bag and a unique piece becomes his; a stock
        // piece comes into his count only when it is appraised (which takes
        // it out of the bag), so it is not counted here as well.
        Hero().AddItem(item);
        if (bIsValidItemId(item)) GetItemById(item).SetOwner(Me());
    } else {
        Says(kPeddler, 4117);
    }
    talk.Close();
    return 1;
}

// ------------------------------------------------------------ the meeting

int CWorldMapScene::MeetTraveller(int slot) {
    if (slot < 0 || slot >= TRAVELLER_COUNT) return 0;
    CTraveller& t = GetTravellerTable().GetTraveller(slot);
    const int person = t.GetPersonIdOfSlot();
    const int water = g_LandMap.IsWaterAtPoint(Here());
    {
        // The overlays are hidden in a scope of their own, which closes before the conversation
        // begins; the second scope below brings the markers back and takes the banner away.
        CUpdateScope update;
        ShowMarkers(0);
        ShowWeather(0);
        ShowControls(0);
        ShowBannerOverlay(water ? 1 : 0);
    }
    MeetPersonOnMap(person);
    {
        CUpdateScope update;
        ShowMarkers(1);
        HideBannerOverlay();
        // The journey ends whatever came of the meeting, even if a trigger or a fight cut it
        // short, so the same traveller cannot be met again from this slot.
        t.EndJourney();
        UpdateSprites(1);
        // The button is held by reference, so clearing it empties the scene's own array entry. It
        // leaves the scene before it is deleted, and the count of shown buttons drops only if
        // there was one.
        if (CPersonButton*& b = personButtons[slot]) {
            RemoveChild(b);
            b->Detach();
            b->Reset();
            delete b;
            b = nullptr;
            --personButtonsShown;
        }
        LayoutPersonButtons();
    }
    firstPass = 1;
    return 1;
}

void CWorldMapScene::MeetPersonOnMap(int id) {
    // Read before anything is said or done, so the closing job message judges him as he was when
    // the meeting began.
    const int candidate = IsTalentSearchCandidate(id);
    CTriggerContext context;
    context.InitPerson(4, id);
    if (FireTrigger(context)) return;
    CInteractionTalk& talk = InteractionTalk();
    const int greeting = GreetPerson(id);
    if (greeting == 1) {
        talk.Close();
        return;
    }
    // Here the other side starts the fight, so the attack flag is 1; the fights the protagonist
    // picks through AttackPerson pass 0.
    if (greeting == 2) {
        FightOnMap(id, -1, 1, kMapMeetingsNoPlace);
        g_ModalClose = 1;
        return;
    }
    // When there is no ware to offer, because gold, room or items are lacking, the peddler falls
    // through to the commission check and the ordinary menu.
    if (id == kPeddler) {
        const int item = ChoosePeddlerItem();
        if (bIsValidItemId(item)) {
            PeddlerOffer(item);
            return;
        }
    }
    if (TryCommissionWithPerson(id)) {
        talk.Close();
        g_ModalClose = 1;
        return;
    }
    static const char* const labels[5] = {Big5C("人物情報"), Big5C("談話"), Big5C("送禮"), Big5C("賣出持有物"),
                                          Big5C("砍人")};
    uint32_t enabled[5] = {1, 1, 1, id < 1000 && CanSellTo(id) ? 1u : 0u, bCanAttackPerson(id) ? 1u : 0u};
    if (id >= 1000) enabled[2] = 0;
    // These two have no information row and can be attacked whatever bCanAttackPerson says. Their
    // ids are above 1000, so gifts and selling are closed to them as well.
    if (id == kBandit || id == kPeddler) {
        enabled[0] = 0;
        enabled[4] = 1;
    }
    while (NoRequest()) {
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 5, 0x59, nullptr, nullptr, enabled, nullptr, nullptr, nullptr, nullptr, 13);
        const int chosen = talk.AskMenu(&menu, id, 4068, Me());
        if (chosen == 0) {
            talk.Close();
            ShowPersonWindow(id, 1280);
        } else if (chosen == 1) {
            TalkAboutTopics(id);
        } else if (chosen == 2) {
            // A gift given (a follow-up, or his gift flag newly set by an
            // ordinary one) leaves the row enabled only while the flag is clear.
            CPerson& person = GetPersonOrTownspersonById(id);
            const bool before = person.TestFlagBit5() != 0;
            const int followUp = PresentGiftAction(id);
            const bool after = person.TestFlagBit5() != 0;
            if (followUp || (after && !before)) enabled[2] = after ? 0u : 1u;
        } else if (chosen == 3) {
            // SellToPerson and AttackPerson answer 1 to stay in the menu and 0 to end the meeting.
            if (!SellToPerson(id)) break;
        } else if (chosen == 4) {
            if (!AttackPerson(id)) break;
        } else {
            Says(id, 4100);
            break;
        }
    }
    // A pending request skips the job message, but the talk is still closed and the modal flag
    // set.
    if (NoRequest()) ShowJobResultMessage(id, candidate);
    talk.Close();
    g_ModalClose = 1;
}

int CWorldMapScene::SellToPerson(int person) {
    CInteractionTalk& talk = InteractionTalk();
    CProtagonist& state = Hero();
    const int me = Me();
    std::vector<uint32_t> items;
    uint32_t all[ITEM_COUNT];
    // His items, none out of play but a counted stock piece, and not what he
    // wears: the equipped weapon or armour stays out unless it is a stock
    // item he holds more than one of, whose spares can be sold.
    constexpr uint32_t kOwnItemsButWorn = (1u << 31) | (1u << 26) | (1u << 20);
    const int total = QueryItems(all, 0, kOwnItemsButWorn, nullptr, me);
    for (int i = 0; i < total; ++i)
        if (IsSellableItem(static_cast<int>(all[i]))) items.push_back(all[i]);
    if (items.empty()) {
        Says(person, 4088);
        return 1;
    }
    Says(person, 4089);
    talk.Close();
    const int item = MapQuestions().ChooseItem(items.data(), static_cast<int>(items.size()));
    // The item his unfinished work calls for is not for sale: he says so himself and the menu goes
    // on. This comes before the price question, so nothing has changed yet.
    if (state.IsDoingWork(1) && state.GetWorkTarget() == item) {
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        ISay(10453, person);
        return 1;
    }
    if (!bIsValidItemId(item)) {
        Says(person, 4091);
        return 1;
    }
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    Says(person, 4090);
    const int price = MapQuestions().AskNumber(1, 1000000, Big5C("00文"), Big5C("要決定為多少呢？"), nullptr);
    if (price <= 0) {
        Says(person, 4091);
        return 1;
    }
    // The price must be within the limit and the item to the buyer's taste; either failing gives
    // the same refusal. Both outcomes end the meeting, so there is no second try at a lower price.
    if (price <= ItemPriceLimit(item) && bIsPersonId(person) && ItemSuitsBuyer(person, item)) {
        Says(person, 4092);
        ISay(4093, person);
        // Read before the item is handed over, because the horse check below depends on what was
        // sold.
        const int kind = GetItemById(item).GetKind();
        TakeItemFromPerson(item, me, 1, 1);
        ReceiveGold(price);
        if (kind == 7) {
            uint32_t found[1];
            // The query is run again instead of clearing the flag, since he may own another item
            // that matches. One result is enough, so the buffer holds one.
            hasHorse = QueryItems(found, 0, 0x84000100u, ItemScore{}, me) > 0 ? 1 : 0;
        }
        CPerson& pr = HeroPerson();
        // Only the job's own target counts toward job 115: the price is added to its result, its
        // funds drop by one and its status becomes 2.
        if (HasJob115() && pr.GetJobTarget() == item) {
            pr.nAddJobResult(price);
            pr.nSubJobFunds(1);
            pr.SetJobStatus(2);
        }
        return 0;
    }
    Says(person, 4094);
    ISay(4095, person);
    return 0;
}

int CWorldMapScene::AttackPerson(int person) {
    if (!Asks(person, 4096)) {
        Says(person, 4099);
        return 1;
    }
    // The peddler does not fight himself: his guard speaks next and is the opponent.
    if (person == kPeddler) {
        Says(kPeddler, 4097);
        Says(kMapMeetingsPeddlerGuard, 4098);
        FightOnMap(kMapMeetingsPeddlerGuard, -1, 0, kMapMeetingsNoPlace);
    } else {
        Says(person, 4098);
        FightOnMap(person, -1, 0, kMapMeetingsNoPlace);
    }
    return 0;
}

int CWorldMapScene::CheckAdjacentEncounters() {
    const MapPoint here = Here();
    CTravellerTable& table = GetTravellerTable();
    // Slots are tried in order and the first traveller who acts ends the search, so one call
    // starts at most one encounter. A neighbour who does nothing lets the loop go on.
    for (int slot = 0; slot < TRAVELLER_COUNT; ++slot) {
        CTraveller& t = table.GetTraveller(slot);
        if (!t.IsActive() || !ArePointsAdjacent(t.GetPosition(), here)) continue;
        const int p = t.GetPersonIdOfSlot();
        const int water = g_LandMap.IsWaterAtPoint(here);
        if (p == kPeddler) {
            const CPerson& me = HeroPerson();
            // For jobs 41 and 68, at status 2 with days left, the peddler is raided as a caravan
            // before any offer is considered.
            if ((me.GetJobType() == 41 || me.GetJobType() == 68) && me.GetJobStatus() == 2 && me.GetJobDaysLeft() > 0) {
                StopGatheringSound();
                RaidCaravan(kPeddler, water);
                t.EndJourney();
                return 1;
            }
            const int item = ChoosePeddlerItem();
            if (bIsValidItemId(item)) {
                StopGatheringSound();
                PeddlerOffer(item);
                GetPersonOrTownspersonById(kPeddler).MeetProtagonist();
                t.EndJourney();
                return 1;
            }
        } else if (p == kBandit) {
            StopGatheringSound();
            // The traveller's argument is the index of his mountain band; it names the band in his
            // line and is passed on to the fight.
            const int band = t.Record().argument;
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(MountainBandIndexToFactionId(band)), 0);
            Says(kBandit, 4137);
            FightOnMap(kBandit, band, 0, kMapMeetingsNoPlace);
            t.EndJourney();
            return 1;
        }
        if (p == kBandit) continue;
        // Others attack by themselves only if they have attack experience and bCanAttackPerson
        // allows it. A peddler without a ware comes to this test too.
        if (bIsPersonOrTownspersonId(p) && GetPersonOrTownspersonById(p).bHasAttackExperience() &&
            bCanAttackPerson(p)) {
            StopGatheringSound();
            Says(p, 4058);
            FightOnMap(p, -1, 0, kMapMeetingsNoPlace);
            t.EndJourney();
            return 1;
        }
    }
    return 0;
}
