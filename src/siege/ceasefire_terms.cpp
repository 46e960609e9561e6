/*
 * Puts a number on a siege ceasefire proposal and decides which terms, goods and valuables can be
 * put into one. Init takes the speakers and factions from the war record, works out what
 * surrender, subordination and alliance are worth in this siege, and then calls Evaluate, which
 * rebuilds the value from the fields each time. Code that changes the terms or goods must
 * therefore call Evaluate again before reading the value. The availability checks and goods limits
 * read the record afresh at each call and store nothing. Throughout, side 0 is the defenders and
 * side 1 the attackers.
 */
#include "siege/ceasefire_terms.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "siege/siege.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/protagonist.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Funds and provisions up to this amount stay out of the bargaining: a place holding 7000 can
// offer 2000, one holding 5000 or less nothing.
constexpr int kSeparateStock = 5000;

// The inputs of a person for the value: persons outside 0..999 take the
// defaults of an unknown speaker.
struct Speaker {
    // The defaults let the weight and spirit formulas run for an unknown speaker, whose spirit
    // then counts as 1. Persuasion doesn't use them: it tests `known` and returns 0.
    int intellect = 30, charm = 30, etiquette = 0, eloquence = 0, fame = 0, notoriety = 0, spirit = 1;
    bool known = false;
};

Speaker SpeakerOf(int person) {
    Speaker s;
    if (!bIsPersonId(person)) return s;
    const CPerson& p = GetPerson(person);
    s.intellect = p.nGetAbility(3);
    s.charm = p.nGetAbility(4);
    s.etiquette = p.GetSkillLevel(12);
    s.eloquence = p.GetSkillLevel(13);
    s.fame = p.GetFame();
    s.notoriety = p.GetNotoriety();
    s.spirit = p.GetSpirit();
    s.known = true;
    return s;
}

int SideOwner(const CWarRecord& record, int side) {
    const CArmy* army = record.GetSideArmy(side);
    return army ? army->GetOwnerFactionId(0) : FACTION_NONE;
}

// An invalid faction has strength 0, so code that divides by a strength has to handle a zero
// divisor.
int StrengthOf(int faction) { return bIsValidFactionId(faction) ? nGetFactionStrength(faction) : 0; }

int AboveStock(int n) { return n > kSeparateStock ? n - kSeparateStock : 0; }

// The castle's own stocks count only for a lords' force besieging a castle.
const CCastle* StockCastle(const CWarRecord& record) {
    // A null result makes the horse, crossbow and engine limits 0, which also makes those goods
    // unavailable as terms.
    const int place = record.GetPlaceId();
    if (!bIsCastleId(place) || !bIsForceFactionId(record.Side(1).GetOwnerFactionId())) return nullptr;
    return &GetCastleById(place);
}

// The place rule: the two factions are of one kind, or the place is a castle
// and the attackers are a band that backs a lords' force.
int PlaceRuleHolds(const CWarRecord& record) {
    const int f0 = record.Side(0).GetOwnerFactionId();
    const int f1 = record.Side(1).GetOwnerFactionId();
    if (GetFactionKind(f0) == GetFactionKind(f1)) return 1;
    // 5 stands for "backs nobody" and fails the test against kind 0 below. Attackers that are
    // themselves a lords' force keep it, so they pass by the equal-kinds test above or not at all.
    int supported = 5;
    if (bIsForceFactionId(f1)) {
        supported = 5;
    } else if (bIsValidFactionId(f1)) {
        const int s = GetFactionById(f1).GetSupportedForce();
        supported = bIsValidFactionId(s) ? GetFactionKind(s) : 5;
    }
    return bIsCastleId(record.GetPlaceId()) && supported == 0 ? 1 : 0;
}

int IsLordCommander(int person) { return bIsPersonId(person) && GetPerson(person).GetClass() == 8 ? 1 : 0; }

}  // namespace

int nGetCeasefirePersuasion(int person) {
    const Speaker s = SpeakerOf(person);
    if (!s.known) return 0;
    // With intellect 80, charm 70, etiquette 2, eloquence 3, notoriety 40 and fame 100 this gives
    // (20 + 70) / 5 + 25 - 10 + 25 = 58. Notoriety lowers persuasion here but raises the weight in
    // nGetCeasefireWeight.
    return std::clamp((s.intellect / 4 + s.charm) / 5 + 5 * (s.etiquette + s.eloquence) - s.notoriety / 4 + s.fame / 4,
                      0, 100);
}

CeasefireResistance GetCeasefireResistance(int person, int asker, int defenderFaction, int attackerFaction) {
    CeasefireResistance r;
    if (!bIsPersonId(person)) return r;
    CPerson& p = GetPerson(person);
    r.loyalty = p.GetLoyalty();
    r.duty = p.GetDuty();
    r.spirit = p.GetSpirit();
    // Intimacy counts only when the protagonist is the one asking; for other askers it is 0.
    r.intimacy = bIsAnyPersonId(asker) && asker == GetProtagonistId() ? p.GetIntimacy() : 0;
    const int head = bIsValidFactionId(defenderFaction) ? GetFactionById(defenderFaction).GetHeadId() : PERSON_NONE;
    r.kin = bIsAnyPersonId(head) && bAreRelatives(person, head) ? 20 : 0;
    const int attackerHead =
        bIsValidFactionId(attackerFaction) ? GetFactionById(attackerFaction).GetHeadId() : PERSON_NONE;
    r.compatibility = GetInnateCompatibility(attackerHead, person);
    return r;
}

int64_t nGetCeasefireWeight(int person, int pa, int pd) {
    const Speaker s = SpeakerOf(person);
    // Each point of attacker strength adds 5 * 40 = 200, so strength outweighs the personal part;
    // the sum is 64-bit for that reason. Dividing by the defenders' strength turns it into a
    // ratio: a personal part of 33, strengths 100 against 1000, gives 20033 / 1000 = 20. With no
    // defender strength the sum stays undivided.
    int64_t k = (s.intellect / 4 + s.charm) / 5 + 5 * (s.eloquence + 40 * static_cast<int64_t>(pa)) + s.notoriety / 4 +
                s.fame / 4;
    if (pd > 0) k /= pd;
    return k < 0 ? 0 : k;
}

int GetCeasefireSpirit(int person) { return SpeakerOf(person).spirit; }

int GetCeasefireTermRank(int term) {
    // The lower the term number, the higher the rank: term 1 ranks 5 and term 5 ranks 1. No term,
    // or a number out of range, ranks 0.
    static constexpr int kRanks[] = {0, 5, 4, 3, 2, 1};
    return term >= 0 && term < 6 ? kRanks[term] : 0;
}

// Worth of one month by the ratio of strengths, from 1 to 10: equal strengths give 5, 200 against
// 300 gives 3, 300 against 200 gives 7. A divisor of 0 gives the top rate.
int GetCeasefireMonthRate(int dividend, int divisor) {
    if (divisor <= 0) return 10;
    const int64_t r = 5 * static_cast<int64_t>(dividend) / divisor;
    return static_cast<int>(std::clamp<int64_t>(r, 1, 10));
}

// Starts a fresh proposal: whatever the object held is overwritten. The factions and speakers must
// be set before the three worths, which are computed from them, and Evaluate comes last because it
// reads all of these.
void CeasefireTerms::Init(const CWarRecord& record, int forCamp, int by) {
    camp = forCamp == 1 ? 1 : 0;
    situation = nGetSiegeScore(record, camp);
    negotiator = by;
    counter = 0;
    opposing = record.GetUnitPerson(camp == 0 ? 1 : 0, 0);
    defenderFaction = SideOwner(record, 0);
    attackerFaction = SideOwner(record, 1);
    political = 0;
    termFaction = FACTION_NONE;
    std::fill(std::begin(goods), std::end(goods), 0);
    valuable = ITEM_NONE;
    months = monthsAnswered = value = persons = 0;
    surrenderValue = subordinationValue = allianceValue = 0;

    // `a` speaks for the attackers and `d` for the defenders, whichever camp proposes, so the
    // three worths below don't depend on who opened the talks.
    const int a = camp == 1 ? negotiator : opposing;
    const int d = camp == 1 ? opposing : negotiator;
    const int persuasion = nGetCeasefirePersuasion(a);
    const CeasefireResistance r = GetCeasefireResistance(d, a, defenderFaction, attackerFaction);
    // With spirit 1, loyalty 80, duty 5, compatibility 10, persuasion 58 and no intimacy or
    // kinship: 5 * 2 * (40 + 100 - 58 + 10) = 920. A spirit of 3 makes the product 0, and the
    // floor of 450 applies.
    surrenderValue =
        std::max(450, 5 * (3 - r.spirit) *
                          (r.loyalty / 2 + 20 * r.duty - r.intimacy / 4 - persuasion - r.kin + r.compatibility));

    const int pa = StrengthOf(attackerFaction), pd = StrengthOf(defenderFaction);
    // With defender strength 1000 and a weight of 20, m is 980; an attacking speaker of spirit 1
    // then makes subordination worth 1080 and alliance 980. When the weight exceeds the defenders'
    // strength m turns negative, and the floors keep the two worths at 300 and 200 or more.
    const int64_t m = pd - nGetCeasefireWeight(a, pa, pd);
    const int spiritA = GetCeasefireSpirit(a);
    subordinationValue = static_cast<int>(std::max<int64_t>(300, (m + 100) * (3 - spiritA) / 2));
    allianceValue = static_cast<int>(std::max<int64_t>(200, (3 - spiritA) * m / 2));
    Evaluate();
}

// Adds up the personal part, the political term, the goods and the months. The personal part is
// also kept in `persons`, so it can be read apart from the total.
void CeasefireTerms::Evaluate() {
    int64_t v = 0;
    // Past relations between the two speakers matter only when the protagonist negotiates. An
    // opposing speaker without a valid person id costs 200.
    if (bIsAnyPersonId(negotiator) && negotiator == GetProtagonistId()) {
        if (!bIsPersonId(opposing)) {
            v = -200;
        } else {
            const CPerson& o = GetPerson(opposing);
            const int former = o.GetFormerVassalFlag();
            if (former == 1) v = -200;
            else if (former == 2 || former == 3) v = -100;
            else if (former == 0 && o.GetFormerRelationFlag() == 1) v = 600;
        }
    }
    if (bIsPersonId(negotiator)) {
        const CPerson& n = GetPerson(negotiator);
        // The speakers' skills offset each other: eloquence 3 and intellect 80 take off 140, an
        // opponent with 2 and 60 puts back 100, leaving -40.
        v -= 20 * n.GetSkillLevel(13) + n.nGetAbility(3);
    }
    if (bIsPersonId(opposing)) {
        const CPerson& o = GetPerson(opposing);
        v += 20 * o.GetSkillLevel(13) + o.nGetAbility(3);
    }
    persons = static_cast<int32_t>(v);
    // The first proposer of the talks: the record's camp for a proposal, the
    // other camp for a counter-proposal.
    const int first = counter ? 1 - camp : camp;
    // Terms and goods raise the value when the attackers proposed first and lower it when the
    // defenders did. A counter-proposal keeps the sign of the proposal it answers, since `camp` is
    // then the countering side.
    const int s = first == 1 ? 1 : -1;
    switch (political) {
    case 1: v = persons + 1000 * s; break;
    case 2: v = persons + s * static_cast<int64_t>(surrenderValue); break;
    case 3: v = persons + 450 * s; break;
    case 4: v = persons + s * static_cast<int64_t>(subordinationValue); break;
    // An alliance counts only in talks the attackers opened; otherwise the value stays at the
    // personal part.
    case 5: v = s == 1 ? persons + static_cast<int64_t>(allianceValue) : persons; break;
    default: break;
    }
    // Each division drops its remainder, so 2050 funds count 20. These rates must agree with
    // kPerPoint in AddCeasefireGoods, or the worth it reports will differ from what is added here.
    v += s * static_cast<int64_t>(goods[0] / 100);
    v += s * static_cast<int64_t>(goods[1] / 250);
    v += s * static_cast<int64_t>(goods[2] / 4);
    v += s * static_cast<int64_t>(goods[3] / 2);
    v += s * static_cast<int64_t>(10) * goods[4];
    v += s * static_cast<int64_t>(GetValuableWorth(valuable));
    const int pa = StrengthOf(attackerFaction), pd = StrengthOf(defenderFaction);
    const int r1 = GetCeasefireMonthRate(pd, pa), r2 = GetCeasefireMonthRate(pa, pd);
    // Months in a first proposal are added whatever the sign `s`, at a rate set by the strength of
    // the camp across the table relative to the proposer's own.
    if (!counter) {
        v += static_cast<int64_t>(months) * (camp == 1 ? r1 : r2);
    } else {
        // Months up to the number answered earn the first proposer's rate, and those beyond it are
        // charged at the other camp's. With attackers 300, defenders 200 and the attackers first,
        // the rates are 3 and 7: 6 months against 4 answered gives 4 * 3 - 2 * 7 = -2.
        const int ra = s == 1 ? r1 : r2, rb = s == 1 ? r2 : r1;
        const int64_t mine = months, answered = monthsAnswered;
        if (mine <= answered) v += mine * ra;
        else v += answered * ra - (mine - answered) * rb;
    }
    value = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Empties the offer but keeps the speakers, factions, counter state, answered months and the three
// worths, so new terms can be filled in without another Init.
void CeasefireTerms::ClearProposal() {
    political = 0;
    termFaction = FACTION_NONE;
    std::fill(std::begin(goods), std::end(goods), 0);
    valuable = ITEM_NONE;
    months = 0;
    Evaluate();
}

// Counts kinds, not amounts: any positive quantity of a good is one, and a valuable adds one more.
int CeasefireTerms::nCountGoods() const {
    int n = 0;
    for (int g : goods) n += g > 0 ? 1 : 0;
    return n + (bIsValidItemId(valuable) ? 1 : 0);
}

// Compares only what is offered. Value, camp, speakers and answered months may differ between two
// proposals that count as the same.
int CeasefireTerms::bSameProposal(const CeasefireTerms& o) const {
    return political == o.political && termFaction == o.termFaction && std::equal(goods, goods + 5, o.goods) &&
                   valuable == o.valuable && months == o.months
               ? 1
               : 0;
}

// Kinds 1 to 5 are the political terms with the numbers Evaluate uses, and 6 is the goods. For
// kind 6, `good` picks one good; a number above CEASE_GOOD_VALUABLE asks whether any is available,
// and a negative one gives 0.
int IsCeasefireTermAvailable(const CWarRecord& record, int camp, int kind, int good, int flag) {
    const int commander = record.GetUnitPerson(0, 0);
    const int f0 = record.Side(0).GetOwnerFactionId();
    const int f1 = record.Side(1).GetOwnerFactionId();
    switch (kind) {
    case 1: return bIsPersonId(commander) && PlaceRuleHolds(record) ? 1 : 0;
    case 2: {
        const int place = record.GetPlaceId();
        // The seat of a faction's head can't be given up under this term while the faction holds
        // another place; it becomes possible once the seat is the last one.
        if (bIsValidPlaceId(place) && GetPlaceById(place).IsSeatOfFactionHead() && nCountFactionPlaces(f0) >= 2)
            return 0;
        return PlaceRuleHolds(record);
    }
    case 3: return PlaceRuleHolds(record);
    case 4:
        // `flag` reaches the vassalage check only for the attackers' camp; for the defenders it is
        // passed as 0.
        return IsLordCommander(commander) && GetFactionKind(f0) == GetFactionKind(f1) &&
                       bIsFreeForVassalage(f1, f0, camp == 1 ? flag : 0)
                   ? 1
                   : 0;
    case 5:
        // Open to the attackers' camp alone, and only if the commander's force has at least one
        // ally. The null list means the allies are just counted.
        return camp == 1 && IsLordCommander(commander) &&
                       nListAlliedForces(FactionIdToForceIndex(GetPerson(commander).GetFactionId()), nullptr) > 0
                   ? 1
                   : 0;
    case 6:
        if (good >= 0 && good < CEASE_GOOD_VALUABLE) return GetCeasefireGoodLimit(record, good) > 0 ? 1 : 0;
        if (good == CEASE_GOOD_VALUABLE) return nListCeasefireValuables(record, nullptr) > 0 ? 1 : 0;
        if (good < 0) return 0;
        for (int g = 0; g < CEASE_GOOD_COUNT; ++g)
            if (IsCeasefireTermAvailable(record, camp, kind, g, flag)) return 1;
        return 0;
    case 7: return 1;
    default: return 0;
    }
}

int GetCeasefireFundsLimit(const CWarRecord& record) {
    const int place = record.GetPlaceId();
    return bIsValidPlaceId(place) ? AboveStock(GetPlaceById(place).GetWarFunds()) : 0;
}

int GetCeasefireProvisionsLimit(const CWarRecord& record) {
    const int place = record.GetPlaceId();
    return bIsValidPlaceId(place) ? AboveStock(GetPlaceById(place).GetProvisions()) : 0;
}

int GetCeasefireHorsesLimit(const CWarRecord& record) {
    const CCastle* c = StockCastle(record);
    return c ? c->GetWarHorses() : 0;
}

int GetCeasefireCrossbowsLimit(const CWarRecord& record) {
    const CCastle* c = StockCastle(record);
    return c ? c->GetCrossbows() : 0;
}

int GetCeasefireEnginesLimit(const CWarRecord& record) {
    const CCastle* c = StockCastle(record);
    return c ? c->GetSiegeEngines() : 0;
}

// The numbering is that of `goods`. A valuable has no quantity, so its index gives 0 here and
// callers list valuables separately.
int GetCeasefireGoodLimit(const CWarRecord& record, int good) {
    switch (good) {
    case 0: return GetCeasefireFundsLimit(record);
    case 1: return GetCeasefireProvisionsLimit(record);
    case 2: return GetCeasefireHorsesLimit(record);
    case 3: return GetCeasefireCrossbowsLimit(record);
    case 4: return GetCeasefireEnginesLimit(record);
    default: return 0;
    }
}

// Returns the number of items the defending commander can give up, in id order. `out` may be null
// for a count; otherwise it needs room for ITEM_COUNT entries.
int nListCeasefireValuables(const CWarRecord& record, uint32_t* out) {
    const int commander = record.GetUnitPerson(0, 0);
    if (!bIsAnyPersonId(commander)) return 0;
    int weapon = ITEM_NONE, armour = ITEM_NONE;
    // Worn weapon and armour are known only for the protagonist, whose equipped pieces are left
    // out; for other commanders both stay ITEM_NONE and exclude nothing.
    if (commander == GetProtagonistId()) {
        weapon = GetProtagonistTable().GetEquippedWeapon();
        armour = GetProtagonistTable().GetEquippedArmour();
    }
    int n = 0;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        const CItem& item = GetItemById(id);
        if (item.GetGrade() < 5 || !item.IsInPlay() || item.GetOwner() != commander) continue;
        if (id == weapon || id == armour) continue;
        if (out) out[n] = static_cast<uint32_t>(id);
        ++n;
    }
    return n;
}

int GetValuableWorth(int item) {
    if (!bIsValidItemId(item)) return 0;
    const int grade = GetItemById(item).GetGrade();
    // Grades other than 6 and 7 are worth 100. The listing above admits nothing below grade 5, but
    // this function doesn't check that itself.
    return grade == 7 ? 400 : grade == 6 ? 200 : 100;
}

int nListAlliedForces(int force, uint32_t* out) {
    if (!bIsForceIdInRange(force)) return 0;
    int n = 0;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        if (f == force || !GetForceByIndex(f).IsActive()) continue;
        // The relation is read from the other force towards `force`, and any status but 0 counts
        // as allied.
        if (GetFactionById(ForceIndexToFactionId(f)).GetRelationStatus(ForceIndexToFactionId(force)) == 0) continue;
        if (out) out[n] = static_cast<uint32_t>(f);
        ++n;
    }
    return n;
}

int nCountFactionPlaces(int faction) {
    int n = 0;
    for (int p = 0; p < PLACE_COUNT; ++p) n += GetPlaceById(p).GetOwnerFactionId() == faction ? 1 : 0;
    return n;
}

int RollCeasefireMonths(int attackingFaction, int defendingFaction) {
    return RollCeasefireMonthsByStrength(StrengthOf(attackingFaction), StrengthOf(defendingFaction));
}

int RollCeasefireMonthsByStrength(int attacking, int defending) {
    // Ratios are compared by cross-multiplying in 64 bits, which avoids both rounding and
    // overflow. 300 against 200 meets 3000 >= 3000 and takes the base of 7. The tests run from the
    // strongest ratio down, so their order matters; two strengths of 0 pass the first.
    const uint64_t a = static_cast<uint32_t>(attacking), b = static_cast<uint32_t>(defending);
    if (a >= 2 * b) return 10 + Rand(4);
    if (a * 10 >= b * 15) return 7 + Rand(4);
    if (a >= b) return 4 + Rand(4);
    if (a * 15 >= b * 10) return 2 + Rand(4);
    return 1 + Rand(4);
}

// Spends the budget on goods in index order and returns the worth actually placed. It writes the
// terms without calling Evaluate. When the budget runs out early, the remaining goods keep the
// amounts they had.
int AddCeasefireGoods(int budget, const CWarRecord& record, CeasefireTerms& terms) {
    int worth = 0;
    // Per good: how much of it one point of budget buys (a negative figure:
    // points per piece).
    static constexpr int kPerPoint[] = {100, 250, 4, 2, -10};
    for (int g = 0; g < 5; ++g) {
        if (budget < 1) return worth;
        const int limit = GetCeasefireGoodLimit(record, g);
        // With a budget of 30 and 2050 funds available, 3000 are wanted, 2050 are given and 20
        // points are charged, leaving 10 for provisions. Engines go the other way: a budget of 25
        // buys 2 pieces for 20 points.
        const int64_t want = kPerPoint[g] > 0 ? static_cast<int64_t>(budget) * kPerPoint[g] : budget / -kPerPoint[g];
        const int amount = static_cast<int>(std::min<int64_t>(want, limit));
        const int cost = kPerPoint[g] > 0 ? amount / kPerPoint[g] : amount * -kPerPoint[g];
        terms.goods[g] = amount;
        budget -= cost;
        worth += cost;
    }
    if (budget < 1) return worth;
    uint32_t items[ITEM_COUNT];
    const int n = nListCeasefireValuables(record, items);
    if (n > 0) {
        // One valuable at most, the first after sorting, covers whatever budget is left. Its full
        // worth is counted, so the total can exceed the budget: 4 points left may bring an item
        // worth 100.
        SortItemIds(0, items, n, 2);
        terms.valuable = static_cast<int32_t>(items[0]);
        worth += GetValuableWorth(terms.valuable);
    }
    return worth;
}

const char* GetSituationLabel(int value, int flip) {
    // The labels are converted once, on the first call, and the same pointers are handed out
    // afterwards.
    static const std::array<const char*, 7> kLabels = [] {
        constexpr const char* kText[] = {"敗勢", "劣勢", "稍處劣勢", "平分秋色", "稍佔優勢", "優勢", "勝勢"};
        std::array<const char*, 7> t{};
        for (size_t i = 0; i < t.size(); ++i) t[i] = Big5C(kText[i]);
        return t;
    }();
    int step = 3;
    if (value <= -600) step = 0;
    else if (value <= -300) step = 1;
    else if (value <= -100) step = 2;
    else if (value < 100) step = 3;
    else if (value < 300) step = 4;
    else if (value < 600) step = 5;
    else step = 6;
    // Flipping mirrors the scale for the other camp: 350 is step 5, which becomes step 1, while
    // the middle step 3 stays as it is.
    return kLabels[static_cast<size_t>(flip ? 6 - step : step)];
}
