// The council hall (facility 31): every second month the protagonist's lord
// meets the members of his faction who live at his place. The hall has no
// keeper, no exit and no menu of its own; its run plays the council's
// phases in a fixed order: the opening, the merit grades and the settlement
// of the last orders, promotions and grants of holdings, the debate, and
// either a campaign or the handing out of the next orders. A phase that
// sends the protagonist away ends the council.
#pragma once

#include "facilities/facility_scene.h"
#include "world/job_types.h"

#include <cstdint>

class CFaction;
class CPersonButton;
class CPlace;

class CCouncilHallScene : public CScene {
public:
    static constexpr int kMaxAttendees = 1000;
    static constexpr int kShownMax = 9;
    static constexpr int kOrderSlots = 9;
    static constexpr uint32_t kTalkZ = 1792;

    // A null place makes a scene whose run returns at once.
    explicit CCouncilHallScene(CPlace* place);
    ~CCouncilHallScene() override;

    void Enter() override;
    void Hide() override;
    void Run(int one, uint32_t runMode) override;
    void ShowControls(int flag) override;
    void RemovePerson(int person) override;
    void TalkTo(CPerson&) override {}

    // ------------------------------------------------------ attendees
    // The faction, its kind and the presiding lord, as entering sets them.
    void PrepareCouncil();
    void BuildAttendees();
    void RefreshAttendees();
    void CreatePersonButtons();
    void DeleteAttendeeButtons();
    void ShowAttendeeButtons(int flag);

    // ---------------------------------------------- grades, settlement
    void RunGradeReview();
    void CompareWithRival(const uint32_t* scores, int count, const uint32_t* ids);
    void SettleJobs();
    void AwardResidentMerit();

    // ------------------------------------------ promotions and grants
    void ShowOpening();
    void RunPromotions();
    int CollectPromotions(uint32_t* out);
    void OfferHolding();
    void RunHoldingAcceptance(int place);
    void DeclineHolding(int place);
    void GrantHolding(int person, int place);
    // The talk closed, the hall's controls hidden and the council's place
    // opened with an iris: the scene of a move to a new holding.
    void ShowPlaceBackdrop();

    // ------------------------------- forward base, independence, debate
    void MoveToForwardBase();
    void RunMerchantIndependence();
    void RunHeadDebate();
    void RunCastellanDebate();
    int nChooseCastellanPolicy();
    void AnnounceCouncilDecision();
    // The war checks of a chosen war policy against the place: a pact, the
    // lord's temper towards an unfriendly owner, the distance (and with the
    // provisions flag the provisions for the attack). The policy they leave.
    int nCheckWarPolicy(int target, int provisions);

    // ------------------------------------------------ strategy review
    void ReviewForceStrategy();
    void ReviewMerchantHouseStrategy();
    void ReviewMountainBandStrategy();
    void ReviewWaterBandStrategy();
    void AdvanceForceStrategy();
    void ChooseProvinceStrategy(int province);
    void AdvanceMountainBandStrategy();
    void AdvanceWaterBandStrategy();

    // ------------------------------------------ policy and its target
    void ChooseCouncilPolicy();
    int bChoosePolicyTarget();
    void ChooseForcePolicy();
    void ChooseMerchantHousePolicy();
    void ChooseMountainBandPolicy();
    void ChooseWaterBandPolicy();
    int bChooseForcePolicyTarget();
    int bChooseMerchantPolicyTarget();
    int bChooseMountainBandPolicyTarget();
    int bChooseWaterBandPolicyTarget();
    // The council place may go to war: trained, in heart, no ban.
    int bIsWarPossible() const;

    // ------------------------------------------------- the player's say
    void OfferPlayerSay();
    void ProposePolicyToCastellan();
    int bRunSayMenu();
    int bProposeGrandPolicy();
    void ArgueGrandPolicy(int toRealm);
    int bProposePolicy(int castellan);
    int ChooseProposalTarget(int policy);
    int ChooseWarTarget(int from, int current);
    void ArguePolicy(int policy, int target, int castellan);
    int bIsPolicyProposalAccepted(int policy, int target);

    // ---------------------------------------------------- reinforcement
    int bDebateReinforcements();
    int bAskReinforcementOpinion(int target);

    // ------------------------------------------------------------ orders
    void HandOutOrders();
    void InitOrderSlots();
    void FillOrderSlots();
    void SortOrderSlots();
    int OfferPatronRequest();
    int OfferFriendRequest();
    int OfferStrategyOrder();
    // A request of the faction given to the attendee who fits it best.
    int OfferRequestOf(int faction);
    int ChooseStrategyOrder(int person, int count, uint32_t* target, uint32_t* target2);
    int ChooseOrderExecutor(int type, int anyone);
    void AssignOrder(int type, int leader, int faction, int announce, int target, int target2);
    void HandOutRemainingOrders();
    void AnnounceOrders(int protagonistHadOrder, int rivalHadOrder, int friendHadOrder);

    // --------------------------------------------------------- campaigns
    void LaunchCampaign();
    void LaunchGuildContest();
    void LaunchFleet();

    // ----------------------------------------------------------- reading
    int GetPlaceId() const { return m_placeId; }
    int GetLord() const { return m_lord; }
    int GetFactionKind() const { return m_factionKind; }
    int GetAttendeeCount() const { return m_attendeeCount; }
    int GetAttendee(int i) const { return i >= 0 && i < m_attendeeCount ? static_cast<int>(m_attendees[i]) : 1101; }
    int GetShownCount() const { return m_shownCount; }
    int GetShown(int i) const { return i >= 0 && i < m_shownCount ? static_cast<int>(m_shown[i]) : 1101; }
    int GetFriend() const { return m_friend; }
    int bRivalAttends() const { return m_rivalAttends; }
    int bFriendAttends() const { return m_friendAttends; }
    int bHasEnded() const { return m_ended; }
    int GetReinforcementFlag() const { return m_reinforce; }
    int GetReinforcementTarget() const { return m_reinforceTarget; }
    int GetReinforcedArmy() const { return m_reinforceArmy; }
    int GetPolicy() const { return m_policy; }
    int GetPolicyTarget() const { return m_policyTarget; }
    void SetPolicy(int policy, int target) {
        m_policy = policy;
        m_policyTarget = target;
    }
    void SetReinforcement(int flag, int target, int army) {
        m_reinforce = flag;
        m_reinforceTarget = target;
        m_reinforceArmy = army;
    }
    const JobOrderSlot& GetOrderSlot(int i) const { return m_slots[i >= 0 && i < kOrderSlots ? i : 0]; }
    int GetOrdersHandedOut() const { return m_ordersHandedOut; }
    int GetButtonCountShown() const { return m_buttonCount; }
    CPersonButton* GetAttendeeButton(int i) const { return i >= 0 && i < kShownMax ? m_buttons[i] : nullptr; }
    CPersonButton* GetLordButton() const { return m_lordButton; }
    // Where attendee portrait i (0..8) stands.
    static CRect GetAttendeeButtonRect(int i);

    // Removes the person from the attendee list (the shown list is left).
    void RemoveAttendee(int person);
    // Appends a person to the attendee list (the tests' fixtures).
    void AddAttendee(int person);
    // The attendee list sorted by class and merit, highest first.
    void SortAttendees();

private:
    void RecountRivalAndFriend();
    void CopyShown(int from);
    void SaySettled();
    int TrainingOrder() const;
    CFaction& Faction() const;

    int m_entered = 0;
    int m_placeId = 275;
    int m_placeKind = 4;
    int m_houseIndex = -1;
    int m_branch = 15;
    int m_factionId = 121;
    int m_force = -1;
    int m_lord = 1101;
    int m_ended = 0;
    int m_friend = 1101;
    int m_factionKind = 0;
    int m_reinforce = 0;
    int m_reinforceTarget = 101;
    int m_reinforceArmy = 101;
    uint32_t m_attendees[kMaxAttendees] = {};
    int m_attendeeCount = 0;
    uint32_t m_shown[kShownMax] = {};
    int m_shownCount = 0;
    int m_rivalAttends = 0;
    int m_friendAttends = 0;
    int m_policy = 4;
    int m_policyTarget = 275;
    JobOrderSlot m_slots[kOrderSlots] = {};
    int m_ordersHandedOut = 0;
    CPersonButton* m_lordButton = nullptr;
    int m_buttonCount = 0;
    CPersonButton* m_buttons[kShownMax] = {};
};

// Whether a grand-policy proposal is taken up: the roll on the protagonist's
// eloquence and rank, then the home country (統一地方) or province (統一天下)
// in friendly hands.
int bIsGrandPolicyProposalAccepted(int faction, int toRealm);
// That roll's percent: 10 x eloquence / max(1, 7 - base class) of the
// protagonist, half the head's intimacy, 10 more with protagonist flag 5.
int nGrandPolicySayChance(int faction);
// Another reinforcement can be attached to the army.
int bIsArmyOpenForReinforcement(int army);
// The strategy review's tests: an unfriendly castle in the country, the
// first unfriendly neighbour (121 none), a place of the faction within reach,
// and a place free to attack.
int bHasHostileCastleInCountry(int faction, int country);
int FindHostileNeighbourFaction(int faction);
int bCanReachFactionPlace(int from, int faction);
uint32_t bIsOpenAttackTarget(CPlace& place);
// The cheapest of the places, not the protagonist's faction's own, that its
// route search reaches from the place; a tie goes to the smaller scale. 275
// when none is reached.
int FindCheapestTarget(int from, const uint32_t* places, int count);
// 2 x (F + 5 x (2D + 2 - S)) kept in 0..100: the chance of the temper roll
// of a lord of duty D and spirit S over a war on a faction of friendship F.
int nWarTemperChance(int friendship, int duty, int spirit);

// The order of attendees: class x 65536 + merit of his own kind.
uint32_t GetClassMeritKey(int person);
void SortAttendeesByClassMerit(uint32_t* ids, int count);

// The grade of an order's score: score / 4, at most 4.
int GetMeritGrade(int score);
// 10 x the order's result / its quota; 0 without a result or a quota.
int GetJobScore(int person);
const char* GetMeritGradeLabel(int grade);

// The grantees of a head's holdings: a person or 1101.
int FindCastleGrantee(int lord, int exclude);
int FindBranchGrantee(int lord, int exclude);
int FindMountainFortGrantee(int lord, int exclude);
int FindSeaFortGrantee(int lord, int exclude);
// The filters and scores of the grant's queries.
uint32_t IsCouncilClassCandidate(CPerson& p);
uint32_t IsAttachableRetainer(CPerson& p, int reference);
uint32_t GetRetainerScore(CPerson& p, int reference);

// The order in which the offer walks the 142 order types: for n from 142
// down to 2 entry n - 1 is swapped with entry Rand(n).
void DrawOrderTypePermutation(int* out);

// The special requests' choices: a faction or 121; an order type or 144.
int ChoosePatronForce();
int ChooseFriendFaction();
int ChooseRequestOrder(int faction, int person, int count, uint32_t* target, uint32_t* target2);
