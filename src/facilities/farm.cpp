/*
 * Runs the farm, facility 14: a menu with the keeper offers his details, a lesson, a donation and
 * an introduction to the missionary. Enter settles the keeper before opening the scene, and
 * RunMenu rebuilds the row flags before each question until the visit ends. A donation raises the
 * keeper's intimacy, then leads to a gift, a chance of luck or plain thanks.
 */
#include "facilities/farm.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "info/person_window.h"
#include "persons/interaction_talk.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"

namespace {

constexpr uint32_t kTalkZ = 1792;
COfficer& Hero() { return GetProtagonist(); }

}  // namespace

// The id must belong to a town, because the place is cast to CTown. An owner outside the person
// range is replaced by the generic farmer.
int GetFarmKeeper(int town) {
    const int owner = static_cast<CTown&>(GetPlaceById(town)).GetFacilityOwner(14);
    return owner >= 0 && owner < PERSON_BOUND ? owner : CFarmScene::kFarmer;
}

// The chance grows with the square root: amount 1000 gives ISqrt(10000) = 100, so draws 0 to 99 of
// 1000 win, or 10 %.
int bDonationBringsLuck(int amount, int draw) {
    return static_cast<uint32_t>(draw) < ISqrt(static_cast<uint32_t>(10 * amount)) ? 1 : 0;
}

CFarmScene::CFarmScene(CPlace& place) : CKeeperScene(place) {}

void CFarmScene::Enter() {
    m_keeper = GetFarmKeeper(m_place);
    GetWorld().AddPresentPerson(m_keeper);
    Open(14, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CFarmScene::Run(int, uint32_t runMode) { RunKeeperVisit(runMode); }

void CFarmScene::Arrive() {
    if (m_greeting) Says(m_keeper, 9292);
}

void CFarmScene::FillFarmMenuFlags(uint32_t* shown) {
    const bool person = m_keeper >= 0 && m_keeper < FIRST_GENERIC_OPPONENT;
    shown[0] = person;
    shown[1] = !GetProtagonistTable().HasOwnFaction();
    shown[2] = 1;
    // The first test keeps bCanInviteToHouse from being asked about a generic keeper.
    shown[3] = person && bCanInviteToHouse(m_keeper, 1, 4) && Hero().GetJobType() == 125;
}

void CFarmScene::RunMenu() {
    static const char* const kLabels[kRows] = {Big5C("人物情報"), Big5C("學習開墾"), Big5C("樂捐"),
                                               Big5C("傳教士的介紹")};
    uint32_t shown[kRows];
    MenuDesc menu;
    InitMenuDesc(&menu, kLabels, kRows, 91, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    while (bIsActive()) {
        FillFarmMenuFlags(shown);
        switch (InteractionTalk().AskMenu(&menu, m_keeper, 9293, Me())) {
        case 0:
            InteractionTalk().Close();
            ShowPersonWindow(m_keeper, 1280);
            break;
        case 1: LearnSkill(9, m_keeper); break;
        case 2: Donate(); break;
        case 3:
            AskMissionaryIntroduction(m_keeper);
            Leave(0);
            break;
        default: return;
        }
    }
}

void CFarmScene::Donate() {
    const int gold = GetProtagonistGold();
    if (gold < 10) return Says(m_keeper, 9294);
    Says(m_keeper, 9295);
    InteractionTalk().Close();
    // The amount counts units of ten gold: with 257 gold the limit is 25, which costs 250. The
    // check for 10 gold above keeps the limit at 1 or more.
    const int a = InteractionTalk().AskAmount(1, gold / 10, Big5C("貫"), Big5C("要樂捐多少？"));
    if (a < 1) return;
    PayGold(10 * a);
    CPerson& k = GetAnyPersonById(m_keeper);
    // An amount of 25 adds 5 + 1 = 6. This comes before the gift test, so the present donation
    // counts towards the 100.
    k.AddIntimacy(static_cast<int>(ISqrt(static_cast<uint32_t>(a))) + 1);
    const int art = m_keeper == kFarmer ? 41 : 40;
    const bool giver = m_keeper == kFarmer || m_keeper == 1009;
    if (giver && (k.GetIntimacy() >= 100 || a >= 100000) && !GetProtagonistTable().IsFlag54Set(art)) {
        Says(m_keeper, 9296);
        InteractionTalk().Close();
        GrantCatalogueEntry(1064 + art, 1);
        g_MessageWindow.Begin(kTalkZ);
        Says(m_keeper, 9297);
        return;
    }
    if (bDonationBringsLuck(a, static_cast<int>(Rand(1000)))) {
        InteractionTalk().Sound(123);
        Says(m_keeper, 9298);
        // Luck stops rising at 3, though the sound and the words still come.
        if (Hero().GetLuck() < 3) Hero().SetLuck(Hero().GetLuck() + 1);
        return;
    }
    Says(m_keeper, 9299);
}

void CFarmScene::AskMissionaryIntroduction(int keeper) {
    // The mean of both levels, rounded up: 2 and 3 give 3.
    const int level = (Hero().GetSkillLevel(13) + 1 + Hero().GetSkillLevel(12)) / 2;
    RunHouseInvitation(
        keeper, HouseInvitation{5170, 5171, 5172, 5173, 5174, InvitationDivisor(level), 25, -1, 250, {13, 12}, 1, 4});
}
