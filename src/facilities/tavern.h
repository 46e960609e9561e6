// The tavern (facility 5 of towns): drinkers of the commandery at the
// tables, the keeper who hires out bodyguards, pours drinks, sells liquor
// and points to the gaming tables, the informants, the town jobs of an own
// organisation, and the tavern's commissions: three offers kept in the
// town's record, taken one at a time and reported where they were taken
// (the bodyguard commission is played out at once).
#pragma once

#include "facilities/facility_scene.h"
#include "info/commission_menu.h"
#include "world/protagonist.h"

#include <cstdint>

class CPlace;

// The persons who never sit in a tavern nor admire the protagonist there.
int IsTavernExcludedPerson(int person);
// 1 when faction a is hostile to b: both 0..119 and different, a exists and
// has no relation with b, and a's friendship towards b is at most 2.
int IsFactionHostile(int a, int b);
// The price of a bodyguard of grade 0..7 (gold).
int GetBodyguardPrice(int grade);
// Liquor menu row 0..4: its item, and whether the row is shown in the town.
int GetTavernLiquor(int row);
int IsTavernLiquorShown(int row, int place);
// The drinking fee of a scale class, halved with the discount.
int nTavernDrinkFee(int scaleClass, int discount);
// How many of a liquor worth v the gold pays for, at most 99 less the count
// held; a value of 0 counts as 1.
int nLiquorMaximum(int gold, int value, int held);
// What the report pays: the reward by the percentage, halved when the days
// ran out, rounded down to a multiple of 10.
int nCommissionPay(int reward, int percent, int daysLeft);
// The percentage of a commission's result (-1: none measurable).
int nCommissionPercent(int kind, int progress, int count);
// The provinces a tavern of province p does not send the player to (p 0..8);
// -1 entries are unused.
int IsExcludedCommissionProvince(int taverns, int candidate);

// The talk of one of the own organisation's town jobs: the lines of the
// opening, of another project standing here, of success and of failure
// (speaker -1 is the protagonist, message 0 no line), the texts after them
// and the closing line once five place keys are used.
struct TownJobScript {
    struct Line {
        int speaker, message, listener;
    };
    int opening, openingListener, card;
    Line project[3];
    int projectText;
    Line success[3];
    int successText, valueArgument;
    Line failure[2];
    int failureText;
    int closing, closingListener;
};
// The job's try at the place: success by the eloquence roll, the agent's
// value, the place key and the house flags.
void RunTownJob(int place, const TownJobScript& job);
// The own organisation may still do a town job here.
int IsTownJobPlace(int place);

// What an informant knows of the protagonist's treasure search (job 36) or
// treasure purchase (job 117) while it is under way; 1 when he spoke.
int TellJobInformation(int speaker);

// The offers in the three-row dialog: kind, reward and content.
class CCommissionOfferDialog : public CRowMenu {
public:
    CCommissionOfferDialog(const JobOfferRecord* offers, int count) : m_offers(offers), m_count(count) {}
    ~CCommissionOfferDialog() override { Hide(); }
    int GetRowCount() const override { return m_count; }
    void DrawRows(CSurface* background, CPictureWindow* const rows[3]) override;

private:
    const JobOfferRecord* m_offers;
    int m_count;
};

// The content cell of an offer: the target's name and the days allowed.
std::string TavernOfferContent(const JobOfferRecord& offer);
// The row chosen, or the count when cancelled.
int nChooseCommissionOffer(const JobOfferRecord* offers, int count);

class CTavernScene : public CScene {
public:
    static constexpr int kKeeper = 1063;
    static constexpr int kBodyguard = 1082;
    static constexpr int kInformantA = 1076, kInformantB = 1077;
    static constexpr int kNoBodyguard = 255;
    static constexpr int kBodyguardDays = 60;

    explicit CTavernScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    void PickRumouredPerson();
    void PickDrinkers(int n);
    void GreetOnEntry();
    int PickAdmirer();
    void RunKeeperMenu();
    void FillKeeperMenuShown(uint32_t* shown);
    void HireBodyguard();
    void DismissBodyguard();
    // 1 when the keeper closes with 8015.
    int Drink();
    void Gamble();
    // The own organisation's town jobs (rows 5 and 6).
    void DoTownJob(int recruit);

    int CheckDrinkingPartner(int guest);
    void StartTavernBrawl(int guest);
    void DrinkWithPerson(int guest);
    int TreatGuest(int guest, int price);
    void ShowRespectToSuperior(int guest);
    int bCanRecruitGuest(int guest);
    void TryRecruitGuest(int guest);
    void ChatOverDrinks(int person, int differentForces);
    void TellInformation(int informant);

    // The commissions.
    int bHasTavernCommissionHere() const;
    void CommissionCommand();
    void OfferCommissions();
    void ReportCommission();
    int RefillCommissionOffers();
    int MakeRevengeOffer(JobOfferRecord& offer);
    int MakeBattleSupportOffer(JobOfferRecord& offer);
    int MakeBanditSweepOffer(JobOfferRecord& offer);
    int MakeHiredHandOffer(JobOfferRecord& offer);
    int MakeMerchantGuardOffer(JobOfferRecord& offer);
    void RunBodyguardCommission();
    void GiveCommissionBonus();
    JobOfferRecord* Offers() const;

    int GetPlaceId() const { return m_place; }
    int GetRumouredPerson() const { return m_rumoured; }
    int GetGuest(int i) const { return i >= 0 && i < 2 ? m_guests[i] : PERSON_NONE_ID; }
    int GetDiscount() const { return static_cast<int>(m_discount); }
    void SetDiscount(int on) { m_discount = on ? 1u : 0u; }

private:
    static constexpr int PERSON_NONE_ID = 1101;
    void Leave(int withModalClose);
    bool IsGuest(int person) const { return m_guests[0] == person || m_guests[1] == person; }
    int KeeperSays(int message);

    int m_place;
    int m_rumoured = PERSON_NONE_ID;
    int m_guests[2] = {PERSON_NONE_ID, PERSON_NONE_ID};
    uint32_t m_discount = 0;
};
