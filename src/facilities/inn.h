// The inn (facility 6 of towns): nights of rest paid by the night, a
// townswoman of the place who may be courted after a stay and at full
// intimacy asked in marriage, the informant and the townsmen with the news
// of the day, and two town jobs of an own organisation done on arrival.
// The wedding picture is shared with the townsfolk house.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>
#include <vector>

class CPlace;

// The nights that bring health h back to full at 4 a night.
int nNightsToRecover(int health);
// The nights "直到下個月" books on day d (0..29).
int nNightsToMonthEnd(int day);
// The wedding picture's top-left corner for a picture of w x h.
CPoint WeddingPictureOrigin(int w, int h);
// The wedding picture over the dimmed screen with text 9143 (person
// arguments 0 the protagonist, 1 the bride), extra flag 45 set.
void ShowWeddingPicture(int bride);
// The items the protagonist may give: his own, but what he wears, travel
// passes and medicines.
std::vector<uint32_t> ListGiftItems();
// A given item leaves him: one of a stock item, a unique item's owner.
void ConsumeGiftItem(int item);
// A woman protagonist (bit 6 of his base word 18).
int IsProtagonistWoman();

class CInnScene : public CScene {
public:
    static constexpr int kKeeper = 1064;
    static constexpr int kInformant = 1075;
    static constexpr int kNone = 65535;

    explicit CInnScene(CPlace& place);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    int nNightPrice() const { return m_discount ? 2 : 4; }
    void OfferStay();
    // The nights chosen (bit 0x8000: to recover), 0 when cancelled.
    int ChooseStayLength();
    void Stay(int nights, int recover);
    void InviteAfterStay();
    // 1 when the courting ended without a gift.
    int Court();
    void TalkToTownswoman();
    // 1 when something was given (or the wedding took place).
    int Propose();
    int CheckTownJobs();

    void PickInformantTopic();
    void PickRumouredPerson();
    void PickTownTopic(int flag);
    void TellInformantTopic();
    void TellTownTopic(int speaker);

    int GetTownswoman() const { return m_townswoman; }
    int GetInformantTopic() const { return m_informantTopic; }
    int GetInformantSubject() const { return m_informantSubject; }
    int GetTownTopic() const { return m_townTopic; }
    int GetTownTopicPerson() const { return m_townTopicPerson; }
    void SetDiscount(int on) { m_discount = on ? 1u : 0u; }
    // The nights the last stay paid for.
    int GetNightsPaid() const { return m_nightsPaid; }

private:
    void Leave(int withModalClose);
    void RestoreMusic(int previous);

    int m_place;
    int m_townswoman = 1101;
    uint32_t m_discount = 0;
    int m_informantTopic = 0;
    int m_informantSubject = kNone;
    int m_townTopic = kNone;
    int m_townTopicPerson = 1101;
    int m_nightsPaid = 0;
};
