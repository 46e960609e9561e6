/*
 * Plays an instrument for a listener and works out what follows. PlayMusicAction leads: it finds
 * the best instrument, checks that the listener will hear it, turns grade and taste into intimacy,
 * and then tries titles, service under the lord and an offer for another instrument. The order
 * matters, because the best instrument is read from the query's shared slot and later steps use
 * the intimacy and counter that earlier ones have raised. Giving up a coveted instrument can bring
 * gold, or a castle that moves the protagonist into the lord's faction.
 */
#include "persons/music.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "persons/gifts.h"
#include "persons/interaction_talk.h"
#include "persons/registration.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/calendar.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int kMusic = 14;
// Owning this card counts the instrument one grade higher in nMusicEffect.
constexpr int kGradeStepCard = 1068;

CPerson& MusicPerson(int id) { return GetAnyPersonById(id); }
CPerson& MusicPr() { return MusicPerson(Me()); }

// The protagonist's instruments in play; the best (highest grade, then
// value) left in the query's best-of slot.
std::vector<uint32_t> InstrumentsInPlay() {
    // The buffer has room for every item, so the query cannot overrun it; it is then cut to the
    // number found.
    std::vector<uint32_t> ids(ITEM_COUNT);
    const int n = QueryItems(ids, 0, 0, InstrumentPlayScore, Me());
    ids.resize(static_cast<size_t>(n));
    return ids;
}

// "讓出樂器" (0) or "拒絕" (1); any other answer gives the instrument up.
// The menu stands under the offer just spoken and carries no line of its own.
int AskGiveUpOrRefuse() {
    static const char* const labels[2] = {Big5C("讓出樂器"), Big5C("拒絕")};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 2, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    return InteractionTalk().RunMenu(&menu) == 1 ? 1 : 0;
}

void ItemArg(int item) { g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0); }
void PlaceArg(int place) { g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0); }

}  // namespace

uint32_t InstrumentPlayScore(CItem& item) {
    if (item.GetCategory() != 2 || !item.IsInPlay()) return 0;
    // The grade outweighs the value as long as the value stays below 65536: grade 5 with value 100
    // scores 327780, grade 4 with value 60000 only 322144.
    return static_cast<uint32_t>(item.GetGrade()) * 65536u + static_cast<uint32_t>(item.GetValue());
}

// The count is taken before the listener's minimum grade is applied, so passing here does not yet
// mean that an instrument is good enough.
int bCanHearMusic(int count, int person) {
    CPerson& p = MusicPerson(person);
    if (count == 0) {
        Says(person, 10596);
        return 0;
    }
    // PlayMusicAction sets this flag after a performance, so the same person refuses another until
    // it is cleared.
    if (p.bHasTeaParty()) {
        Says(person, 10597);
        return 0;
    }
    if (p.TestFlagBit5()) {
        Says(person, 10598);
        return 0;
    }
    return 1;
}

int nMusicAppeal(int person) {
    if (bIsPersonId(person)) {
        CPerson& p = MusicPerson(person);
        // Preference fixes the appeal at 10 or 5; for other preferences the temperament decides,
        // so a temperament of 0 gives no appeal at all.
        switch (p.GetPreference()) {
        case 1:
        case 2: return 10;
        case 3: return 5;
        default: return p.GetTemperament() * 5;
        }
    }
    // Ids that are not persons respond to the player's skill instead: skill 2 gives 12, or 6 for
    // id 1012. The 1 added lets an unskilled player have some effect.
    const int skill = MusicPr().GetSkillLevel(kMusic) + 1;
    return person == 1012 ? skill * 2 : skill * 4;
}

int nMusicEffect(int person, int item, int show, int halve) {
    const int a = nMusicAppeal(person);
    // An item outside the table counts as grade 0 instead of being looked up.
    const int grade = item >= 0 && item < ITEM_COUNT ? GetItemById(item).GetGrade() : 0;
    int v = grade * a;
    int s = 0;
    if (person >= 0 && person < 1060) {
        s = bIsPersonId(person) ? MusicPerson(person).GetRawSkillLevel(kMusic) : 0;
        int g = grade;
        if (ProtagonistOwnsCatalogueEntry(kGradeStepCard)) {
            ++g;
            if (show) ShowOwnedCatalogueCard(kGradeStepCard);
        }
        // Higher class numbers subtract more from the grade. Grade 5 with the card is 6; base
        // class 5 cuts 2, leaving 4, and an appeal of 10 makes 40. A listener with music skill 1
        // halves that to 20.
        const int b = MusicPerson(person).GetBaseClass();
        const int cut = b <= 2 ? 0 : b <= 4 ? 1 : b == 5 ? 2 : b <= 7 ? 3 : 4;
        // A grade below the cut counts as nothing, never as a huge effect.
        v = std::max(g - cut, 0) * a;
    }
    int e = std::max(v, 0) / (s + 1);
    // Halving never leaves less than 1, even when the full effect was 0; an effect of 3 also
    // becomes 1.
    if (halve) {
        e /= 2;
        if (e < 2) e = 1;
    }
    // Besides returning the effect, this adds it to the intimacy, so calling it twice for one
    // performance would count it twice.
    MusicPerson(person).AddIntimacy(e);
    return e;
}

void GrantMusicTitles(int person, int item) {
    const int k = MusicPr().GetSkillLevel(kMusic);
    const uint32_t n = GetProtagonistCounter(16);
    const int grade = item >= 0 && item < ITEM_COUNT ? GetItemById(item).GetGrade() : 0;
    int entry = CATALOGUE_NONE;
    // At most one title is granted per call, the easiest first. A player with skill 4, 250
    // performances and a grade 6 instrument but no titles gets entry 831 now; the higher ones wait
    // until the earlier title is held.
    if (k >= 2 && n >= 50 && !MusicPr().HoldsTitle(31)) entry = 831;
    else if (k >= 3 && n >= 100 && grade >= 5 && !MusicPr().HoldsTitle(30)) entry = 830;
    else if (k >= 4 && n >= 250 && grade >= 6 && !MusicPr().HoldsTitle(29)) entry = 829;
    if (entry == CATALOGUE_NONE) return;
    Says(person, 10611);
    InteractionTalk().Close();
    GrantCatalogueEntry(entry, 1);
}

int FindCovetedInstrument(int person, int played) {
    if (!bIsPersonId(person)) return ITEM_NONE;
    CPerson& p = MusicPerson(person);
    // All three must hold: calling 4, raw music skill of at least 2, and a listener with greed 0.
    if (GetProtagonistCalling() != 4 || MusicPr().GetRawSkillLevel(kMusic) < 2 || p.GetGreed() != 0) return ITEM_NONE;
    if (GetFactionKind(p.GetFactionId()) == FACTION_KIND_MERCHANT_HOUSE && bIsValidFactionId(p.GetFactionId()))
        return ITEM_NONE;
    std::vector<int> unique;
    for (uint32_t id : InstrumentsInPlay())
        if (GetItemById(static_cast<int>(id)).IsUnique()) unique.push_back(static_cast<int>(id));
    // Two unique instruments are required, so that one is left to ask for even if the one just
    // played is unique.
    if (unique.size() < 2) return ITEM_NONE;
    int best = ITEM_NONE;
    for (int id : unique) {
        // The instrument just played is never the one asked for. Among the rest the higher grade
        // wins, then the higher value, and a full tie keeps the earlier entry.
        if (id == played) continue;
        CItem& it = GetItemById(id);
        if (best == ITEM_NONE || it.GetGrade() > GetItemById(best).GetGrade() ||
            (it.GetGrade() == GetItemById(best).GetGrade() && it.GetValue() > GetItemById(best).GetValue()))
            best = id;
    }
    return best;
}

int PickCastleForInstrument(int person, int item) {
    if (!bIsPersonId(person) || item < 0 || item >= ITEM_COUNT) return PLACE_NONE;
    CPerson& p = MusicPerson(person);
    CPerson& me = MusicPr();
    const int mine = me.GetClass();
    // Only a listener of class 8 gives a castle, and only to a protagonist of class 0 or 9 to 11.
    if (p.GetClass() != 8 || !(mine == 0 || (mine >= 9 && mine <= 11))) return PLACE_NONE;
    // An id below FACTION_COUNT means that the protagonist is under a faction's instruction, which
    // rules the offer out.
    if (GetProtagonistTable().GetInstructedFaction() < FACTION_COUNT) return PLACE_NONE;
    if (GetItemById(item).GetGrade() != 7 || me.bHasJobStatus() || GetProtagonistTable().bHasJob()) return PLACE_NONE;
    if (p.GetFormerRelationFlag() != 0 || p.bHasAttackExperience()) return PLACE_NONE;
    CFaction& f = GetFactionById(p.GetFactionId());
    if (f.GetStateTimer() != 0 || f.GetStateMode() > 1) return PLACE_NONE;
    uint32_t castles[PLACE_COUNT];
    const int n = QueryCastlesOfLord(person, castles, (1u << 26) | (1u << 22), nullptr, COUNTRY_NONE, PROVINCE_ANY);
    std::vector<int> candidates;
    for (int i = 0; i < n; ++i) {
        const int c = static_cast<int>(castles[i]);
        CPlace& pl = GetPlaceById(c);
        // A castle is given only with more than 5000 soldiers and 1000 provisions, and while no
        // army is heading for it.
        if (pl.GetSoldiers() > 5000 && pl.GetProvisions() > 1000 && !bIsPlaceTargetedByArmy(c, 1))
            candidates.push_back(c);
    }
    if (candidates.empty()) return PLACE_NONE;
    // Drawn in advance as the fallback for when every candidate lies in the lord's home country.
    const int first = candidates[Rand(static_cast<uint16_t>(candidates.size()))];
    const int home = p.GetHomePlaceId();
    const int homeCountry = bIsValidPlaceId(home) ? GetPlaceById(home).GetCountryId() : COUNTRY_NONE;
    std::vector<int> second;
    for (int c : candidates) {
        const int country = GetPlaceById(c).GetCountryId();
        if (country == homeCountry) continue;
        // A castle abroad wins at once if the query finds none of the faction's castles in its
        // country; the null list asks for the count alone. Otherwise one of the castles abroad is
        // drawn.
        if (QueryCastles(nullptr, 1u << 27, nullptr, p.GetFactionId(), country, PROVINCE_ANY) == 0) return c;
        second.push_back(c);
    }
    return second.empty() ? first : second[Rand(static_cast<uint16_t>(second.size()))];
}

int OfferGoldForInstrument(int item, int person) {
    const int value = GetItemById(item).GetValue();
    // The first offer is two and a half times the value, rounded down: 1001 gives 2502. Refusing
    // once raises it to three times, 3003, and a second refusal ends the talk with the item kept.
    int price = static_cast<int>(static_cast<unsigned>(value) * 5u / 2u);
    Says(person, 7674);
    ItemArg(item);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
    Says(person, 7675);
    if (AskGiveUpOrRefuse()) {
        price = value * 3;
        g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
        Says(person, 7676);
        if (AskGiveUpOrRefuse()) {
            Says(person, 7677);
            return 0;
        }
    }
    Says(person, 7678);
    GiveItemToPerson(item, person, 1);
    ReceiveGold(price);
    return 1;
}

// Returns 0 only after two refusals. Once accepted, the old house must be settled before the
// protagonist's class and faction change, because the subordinates, superior and house are all
// read from his present position.
int OfferCastleForInstrument(int item, int person, int castle) {
    CPerson& me = MusicPr();
    CPerson& p = MusicPerson(person);
    Says(person, 7674);
    ItemArg(item);
    Says(person, 7679);
    PlaceArg(castle);
    Says(person, 7680);
    if (AskGiveUpOrRefuse()) {
        PlaceArg(castle);
        ItemArg(item);
        Says(person, 7681);
        if (AskGiveUpOrRefuse()) {
            ItemArg(item);
            Says(person, 7682);
            return 0;
        }
    }
    PlaceArg(castle);
    Says(person, 7683);
    Says(person, 7684);
    GiveItemToPerson(item, person, 1);
    const int lordFaction = p.GetFactionId();
    // Without a class there is no house to leave, so the break, its penalties and the loss of
    // subordinates are skipped.
    if (!me.HasNoClass()) {
        const int house = me.GetFactionId();
        CFaction& h = GetFactionById(house);
        h.SetStateMode(2);
        h.SetStateTimer(6);
        h.ReduceFriendship(lordFaction, 5);
        // A trading tie exists only between a force and a merchant house, so both ids are checked
        // before either is turned into an index.
        if (bIsForceFactionId(lordFaction) && bIsMerchantHouseFactionId(house)) {
            CForce& force = GetForceByIndex(lordFaction);
            const int index = FactionIdToMerchantHouseIndex(house);
            if (force.bTradesWithHouse(index)) {
                force.RemoveMerchantHouse(index);
                force.ChangeRelation(house, RELATION_NONE);
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(house), 0);
                InteractionTalk().Narrate(16520);
            }
        }
        uint32_t subs[STATUS_PERSON_COUNT];
        const int n = QuerySubordinates(Me(), subs, 0, nullptr, PLACE_NONE, 7);
        const int head = h.GetHeadId();
        const int headHome = bIsAnyPersonId(head) ? MusicPerson(head).GetHomePlaceId() : PLACE_NONE;
        for (int i = 0; i < n; ++i) {
            // The subordinates stay behind with the old house: their standing is reset and they
            // move to its head's home place, or keep their own if that is not valid.
            CPerson& s = MusicPerson(static_cast<int>(subs[i]));
            s.SetFormerVassalFlag(1);
            s.SetFormerRelationFlag(1);
            s.SetStanding(1, PERSON_NONE);
            if (bIsValidPlaceId(headHome)) s.SetHomePlace(headHome);
        }
        if (n > 0) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 0);
            InteractionTalk().Narrate(15044);
            InteractionTalk().ShowPersons(subs, n);
        }
        auto remember = [](int id) {
            CPerson& x = MusicPerson(id);
            x.SetFormerVassalFlag(2);
            x.SetFormerRelationFlag(1);
            if (bIsOfficerId(id)) {
                COfficer& o = static_cast<COfficer&>(x);
                // The sword master tie is cut in both directions, since either one may have been
                // the other's master.
                if (o.GetSwordMaster() == Me()) o.SetSwordMaster(PERSON_NONE);
                if (MusicPr().GetSwordMaster() == id) static_cast<COfficer&>(MusicPr()).SetSwordMaster(PERSON_NONE);
            }
        };
        const int superior = me.GetSuperiorId();
        // When the superior is also the head, he is handled once, by the next line.
        if (bIsPersonId(superior) && superior != head) remember(superior);
        if (bIsPersonId(head)) remember(head);
        for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
            CPerson& x = MusicPerson(q);
            // Only those still at 0 are marked 3, so the 1 of former subordinates and the 2 of
            // superior and head survive. This loop must therefore come after both.
            if (q != Me() && x.GetFactionId() == house && x.GetFormerVassalFlag() == 0) x.SetFormerVassalFlag(3);
        }
        me.nAddNotoriety(5);
        me.nSubFame(5);
    }
    me.SetClass(6, 1, 1);
    me.SetStanding(1, PERSON_NONE);
    // Merit is lifted to what class 6 requires but never lowered if it is already higher.
    if (me.GetWarriorMerit() < GetClassMeritThreshold(6)) me.SetWarriorMerit(GetClassMeritThreshold(6));
    me.SetHomePlace(castle);
    me.SetFaction(lordFaction);
    GetProtagonistTable().SetRivalPerson(PERSON_NONE);
    if (DropGoodsToWeightLimit()) InteractionTalk().Narrate(16469);
    GetPlaceById(castle).SetHolderId(Me());
    GetFactionById(lordFaction).SetStateMode(0);
    // Everyone in the new faction has the marks of an earlier break cleared, since the protagonist
    // now serves beside them.
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
        CPerson& x = MusicPerson(q);
        if (q == Me() || x.GetFactionId() != lordFaction) continue;
        x.SetFormerVassalFlag(0);
        x.SetFormerRelationFlag(0);
    }
    return 1;
}

int PlayMusicAction(int person) {
    CPerson& p = MusicPerson(person);
    std::vector<uint32_t> list = InstrumentsInPlay();
    // Read directly after the search, because a later item query could replace the shared best
    // slot.
    const int best = GetItemQueryBest();
    if (!bCanHearMusic(static_cast<int>(list.size()), person)) return 0;
    Says(person, 10599);
    const int m = GetGiftMinimumGrade(person);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(m), 0);
    ISay(10600, person);
    // The filter works on grade and the best has the highest grade, so if any instrument is kept,
    // the best is among them and can be played without searching again.
    const int kept = FilterItemsByMinGrade(list.data(), static_cast<int>(list.size()), m);
    if (kept == 0) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(m), 0);
        ISay(10601, person);
        Says(person, 10602);
        ISay(10603, person);
        Says(person, 10604);
        return 0;
    }
    ItemArg(best);
    ISay(10605, person);
    const int e = nMusicEffect(person, best, 1, 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(e), 0);
    Says(person, 10606);
    InteractionTalk().Sound(e >= 21 ? 148 : e >= 11 ? 147 : e >= 6 ? 140 : 172);
    ISay(10608, person);
    p.SetTeaParty(1);
    p.MeetProtagonist();
    AddProtagonistSkillExperience(kMusic, 1, 1);
    if (e >= 15) ImproveFactionFriendshipByGift(person);
    // Counted before the titles are checked, so the fiftieth performance can already earn one.
    AddProtagonistCounter(16, 1);
    GrantMusicTitles(person, best);
    // The intimacy tested here includes the effect of this performance. If service or registration
    // succeeds, the visit ends at once, without an instrument offer or a day passing.
    if (bIsOfficerId(person) && p.GetIntimacy() >= 60) {
        if (p.IsClassInTopSet() && OfferDirectService(person)) {
            Says(person, 16374);
            return 1;
        }
        if (TryRegisterPerson(person, 2)) return 1;
    }
    const int coveted = FindCovetedInstrument(person, best);
    if (coveted >= 0 && coveted < ITEM_COUNT) {
        const int castle = PickCastleForInstrument(person, coveted);
        // The castle offer takes the place of the gold offer: refusing the castle does not lead on
        // to gold.
        if (bIsValidPlaceId(castle)) OfferCastleForInstrument(coveted, person, castle);
        else if (p.IsClassInUpperSet()) OfferGoldForInstrument(coveted, person);
    }
    Says(person, 16374);
    PassDays(1);
    return 1;
}
