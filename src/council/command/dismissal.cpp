// Sending a subordinate away ("解雇" in a merchant house, "逐出" elsewhere):
// he may resist, fight the protagonist and, winning, leave with a treasure
// or money; the protagonist's notoriety rises in every case.
#include "council/command/command_room.h"

#include "engine/base.h"
#include "info/person_list.h"
#include "melee/fight.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "ui/message_text.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"

namespace {

// Runs a dismissal from the choice of the subordinate to his release from service. DismissRetainer
// picks and confirms him, then rolls GetResistanceChance to decide between FightDismissedRetainer
// and a quiet farewell; both ways lead on to the same code that cuts the ties and raises the
// protagonist's notoriety. FightDismissedRetainer settles just the fight and what a winner carries
// off, and leaves the release to its caller.
constexpr int kMinimumFunds = 1000;
constexpr int kSmallTheft = 500;
constexpr int kLargeFunds = 10000;

int AsksPerson(MessageId id, int person) { return InteractionTalk().AskYesNo(Me(), id, person); }

}  // namespace

// The sum is held at 0 before it becomes unsigned, and each step of duty halves the chance.
// Compatibility 40, loyalty 60 and duty 1 give 10 - 60 + 100 = 50 and then 50 / 8 = 6; with duty 0
// it is 50 / 4 = 12. A result of 0 is raised to 1, so some chance of resistance remains.
uint32_t GetResistanceChance(int compatibility, int loyalty, int duty) {
    const int sum = compatibility / 4 - loyalty + 100;
    const uint32_t base = sum > 0 ? static_cast<uint32_t>(sum) : 0;
    const uint32_t p = base / (4u << duty);
    return p < 1 ? 1 : p;
}

void CCommandRoomScene::DismissRetainer(int) {
    const int me = GetProtagonistId();
    uint32_t ids[STATUS_PERSON_COUNT];
    const int n = QuerySubordinates(me, ids, 0x8000, nullptr, m_placeId, 7);
    if (n == 0) {
        Says(m_advisor, 7496);
        return;
    }
    Says(m_advisor, 7472);
    ISay(7473, m_advisor);
    InteractionTalk().Close();
    CPersonListParams params(12, 0, 1, 0, PERSON_NONE);
    const int p = InteractionTalk().ChoosePerson(ids, n, &params);
    if (!bIsPersonId(p)) return;
    CPerson& person = GetAnyPersonById(p);
    CPerson& hero = GetProtagonist();
    if (!IsTopClass(hero.GetClass())) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(GetProtagonistFactionHead()), 2);
        // A protagonist below the top classes cannot dismiss someone of vassal status 3; the
        // command ends here.
        if (person.GetVassalStatus() == 3) {
            ISay(7474, p);
            return;
        }
        if (!AsksPerson(7475, p)) return;
    } else if (!AsksPerson(7477, p)) {
        return;
    }
    Says(p, 7478);
    ISay(7479, p);
    Says(p, 7480);
    ISay(7481, p);

    const uint32_t chance = GetResistanceChance(GetInnateCompatibility(me, p), person.GetLoyalty(), person.GetDuty());
    // Chance stands first, so the roll is made for a merchant house too, where it never leads to a
    // fight.
    if (Chance(chance) && GetFactionKind(person.GetFactionId()) != FACTION_KIND_MERCHANT_HOUSE) {
        FightDismissedRetainer(p);
    } else {
        Says(p, 7494);
        ISay(7495, p);
    }

    if (bIsOfficerId(p) && GetOfficerById(p).GetSwordMaster() == me) GetOfficerById(p).SetSwordMaster(PERSON_NONE);
    person.SetFormerRelationFlag(1);
    person.SetFormerVassalFlag(1);
    person.SetStatusFlag26(0);
    person.SetIntimacy(1);
    ReleasePersonFromService(p, 1);
    hero.nAddNotoriety(3);
    // The sword master tie can run either way; the other direction was cleared above.
    if (bIsOfficerId(me) && hero.GetSwordMaster() == p) GetOfficerById(me).SetSwordMaster(PERSON_NONE);
    ChooseAdvisor();
}

void CCommandRoomScene::FightDismissedRetainer(int p) {
    CPerson& person = GetAnyPersonById(p);
    const int duty = person.GetDuty();
    Says(p, duty == 0 ? 7482 : duty == 1 ? 7483 : 7484);
    int encounter = 61;
    switch (GetFactionKind(GetProtagonist().GetFactionId())) {
    case FACTION_KIND_MOUNTAIN_BAND: encounter = 62; break;
    case FACTION_KIND_WATER_BAND: encounter = 63; break;
    default: break;
    }
    const int won = bRunSceneFight(encounter, p, nullptr);
    // A pending shell request ends the scene here, before the experience, notoriety and theft
    // below.
    if (g_Shell.nGetRequestCode() != 0) return;
    person.SetAttackExperience(1);
    person.nAddNotoriety(5);
    const int cls = person.GetClass();
    // He is still in service at this point, so the advisor is chosen while his class reads 0; the
    // real class is put back right after.
    person.SetClass(0, 1, 1);
    ChooseAdvisor();
    person.SetClass(cls, 1, 1);
    if (won) {
        Says(p, 7493);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(p), 2);
        InteractionTalk().Narrate(7488);
        return;
    }
    Says(p, 7485);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(p), 2);
    Says(m_advisor, 7486);
    Says(p, 7487);
    InteractionTalk().Narrate(7488);
    if (Chance(50)) {
        uint32_t items[ITEM_COUNT];
        const int n = QueryItems(items, 0, 0x84500000u, nullptr, PERSON_NONE);
        // With no item found he takes nothing; the money branch is not tried instead.
        if (n == 0) return;
        // The query ranks equals by lot and may leave none ranked: then the
        // first found.
        const int best = GetItemQueryBest();
        const int item = best >= 0 && best < ITEM_COUNT ? best : static_cast<int>(items[0]);
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        Says(m_advisor, 7489);
        InteractionTalk().Narrate(7490);
        GiveItemToPerson(item, p, 1);
        person.nAddNotoriety(5);
        return;
    }
    const bool house =
        m_house != nullptr && GetFactionKind(GetProtagonist().GetFactionId()) == FACTION_KIND_MERCHANT_HOUSE;
    const int funds = house ? m_house->GetBranchFunds(m_branchSlot) : m_place->GetWarFunds();
    if (funds < kMinimumFunds) return;
    Says(m_advisor, 7491);
    // The two rules meet at 10000, where a twentieth is 500: funds of 4000 lose 500, funds of
    // 30000 lose 1500.
    const int amount = funds >= kLargeFunds ? funds / 20 : kSmallTheft;
    // The message shows ten times the stored amount, while the funds go down by the amount itself.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(amount * 10), 0);
    InteractionTalk().Narrate(7492);
    if (house) {
        m_house->SubBranchFunds(m_branchSlot, amount);
    } else {
        m_place->SubWarFunds(amount);
    }
    person.nAddNotoriety(5);
}
