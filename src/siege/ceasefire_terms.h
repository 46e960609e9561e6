// Ceasefire terms: one proposal or counter-proposal of the talks between
// the two camps of a siege, what may be put into it, and its negotiation
// value, the one number the computer judges it by and the talks screens show
// as a gauge. Whatever camp proposes, the terms say what the defenders give
// up: a political term, goods from the besieged place and its commander, and
// months of ceasefire.
#pragma once

#include <cstdint>

class CWarRecord;

// Political terms: 1 the defenders' commander takes his own life, 2
// surrender, 3 withdrawal from the place, 4 subordination, 5 giving up an
// alliance.
constexpr int CEASE_TERM_NONE = 0, CEASE_TERM_SUICIDE = 1, CEASE_TERM_SURRENDER = 2, CEASE_TERM_WITHDRAW = 3;
constexpr int CEASE_TERM_SUBORDINATE = 4, CEASE_TERM_ALLIANCE = 5;
// Kinds of IsCeasefireTermAvailable beyond the political terms.
constexpr int CEASE_KIND_GOODS = 6, CEASE_KIND_MONTHS = 7;
// Goods 0..4 are amounts, 5 the valuable.
constexpr int CEASE_GOOD_COUNT = 6, CEASE_GOOD_VALUABLE = 5;

struct CeasefireTerms {
    int32_t situation = 0;  // the siege score for the record's camp
    int32_t camp = 0;       // 0 defenders, 1 attackers
    int32_t counter = 0;    // 1 for a counter-proposal
    int32_t negotiator = 1101;
    int32_t opposing = 1101;  // unit 0 of the other camp's main side
    int32_t defenderFaction = 121;
    int32_t attackerFaction = 121;
    int32_t political = 0;
    int32_t termFaction = 121;
    int32_t goods[5] = {};  // war funds, provisions, war horses, crossbows, siege engines
    int32_t valuable = 600;
    int32_t months = 0;
    int32_t monthsAnswered = 0;
    int32_t value = 0;
    int32_t persons = 0;  // the part of the value from the persons alone
    int32_t surrenderValue = 0;
    int32_t subordinationValue = 0;
    int32_t allianceValue = 0;

    // Fills the record for a proposal by the camp and evaluates it.
    void Init(const CWarRecord& record, int camp, int negotiator);
    void Evaluate();
    // The proposal made empty and evaluated; every other field stays.
    void ClearProposal();
    // Goods lines set: an amount above 0, a valuable 0..599.
    int nCountGoods() const;
    int bIsEmpty() const { return political == 0 && nCountGoods() == 0 && months == 0 ? 1 : 0; }
    // The political term, term faction, goods, valuable and months agree.
    int bSameProposal(const CeasefireTerms& other) const;
};
static_assert(sizeof(CeasefireTerms) == 22 * sizeof(int32_t));

// What the talks weigh of the two speakers. Persuasion of the one who asks
// (0 for a person outside 0..999); the resistance inputs of the one asked
// (defaults for a person outside 0..999), his intimacy counted when the
// protagonist asks; the weight K of the one asking against the strengths.
int nGetCeasefirePersuasion(int person);
struct CeasefireResistance {
    int loyalty = 50, duty = 1, spirit = 1, intimacy = 0, kin = 0, compatibility = 25;
};
CeasefireResistance GetCeasefireResistance(int person, int asker, int defenderFaction, int attackerFaction);
int64_t nGetCeasefireWeight(int person, int attackerStrength, int defenderStrength);
// A speaker's spirit (1 for a person outside 0..999).
int GetCeasefireSpirit(int person);

// The rank of a political term when two proposals are compared.
int GetCeasefireTermRank(int term);
// Kinds 1..5 the political terms, 6 goods (good 0..5 one, 6 or more any),
// 7 months; the flag matters for subordination asked by the attackers.
int IsCeasefireTermAvailable(const CWarRecord& record, int camp, int kind, int good, int flag);
int GetCeasefireFundsLimit(const CWarRecord& record);
int GetCeasefireProvisionsLimit(const CWarRecord& record);
int GetCeasefireHorsesLimit(const CWarRecord& record);
int GetCeasefireCrossbowsLimit(const CWarRecord& record);
int GetCeasefireEnginesLimit(const CWarRecord& record);
// The limit of good 0..4; 0 for any other.
int GetCeasefireGoodLimit(const CWarRecord& record, int good);
// The defenders' commander's valuables (items of grade 5 or more in play
// that he owns, his equipped weapon and armour left out when he is the
// protagonist), in id order; at most 600 written.
int nListCeasefireValuables(const CWarRecord& record, uint32_t* out);
int GetValuableWorth(int item);
// The other active lords' forces with a relation to the force.
int nListAlliedForces(int force, uint32_t* out);
int nCountFactionPlaces(int faction);
int RollCeasefireMonths(int attackingFaction, int defendingFaction);
int RollCeasefireMonthsByStrength(int attacking, int defending);
// Goods worth up to the budget put into the terms; the worth added.
int AddCeasefireGoods(int budget, const CWarRecord& record, CeasefireTerms& terms);
// The war situation in words (Big5); with the flag, read from the other camp.
const char* GetSituationLabel(int value, int flip);
// The two month rates: 5 × PD / PA and 5 × PA / PD within 1..10 (10 when
// the divisor is 0).
int GetCeasefireMonthRate(int dividend, int divisor);
