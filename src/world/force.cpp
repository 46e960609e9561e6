/*
 * Keeps the lords' forces, each a handle over a packed record that the force table owns, reads
 * from the scenario and wires up. On the first day of a month the table caches dominance and may
 * promote one force, and only then gives the active forces their daily step. Setters write through
 * Writable() and do nothing when it yields no record; getters fall back on neutral values. The
 * merchant slot methods move a shared pool of standing points between three slots, so a slot and
 * its standing have to change together. Founding, succession and absorption change persons, posts,
 * relations and castles in one go and depend on the order of their steps.
 */
#include "world/force.h"

#include "engine/base.h"
#include "engine/format.h"
#include "engine/big5.h"
#include "events/event_requests.h"
#include "shell/ending_checks.h"
#include "shell/scenario_file.h"
#include "sim/faction_think.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/careers.h"
#include "world/organisation_heads.h"
#include "world/succession.h"
#include "world/sorted_lists.h"
#include "world/world_notices.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/queries.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Read in place of a missing record, so the packed getters answer 0 instead of following a null
// pointer.
const ForceRecord kNoRecord = {};

bool IsValidHouse(int house) { return bIsValidMerchantHouseIndex(house); }

}  // namespace

// ------------------------------------------------------------------- CForce

int CForce::nGetIndex() const { return GetForceTable().GetForceIndex(this); }

// Derived from the lord on each call, so a force changes its name with its lord; without a valid
// person at its head the name is empty.
std::string CForce::GetNameText() const {
    int lord = GetHeadId();
    if (!bIsAnyPersonId(lord)) return std::string();
    std::string family = GetAnyPersonById(lord).GetFamilyName();
    // The temple house's force goes by the house's name alone.
    const std::string temple = GetTempleHouseName();
    if (!temple.empty() && family == temple) return family;
    return family + Big5("軍");
}

CPerson* CForce::GetHeadPerson() const {
    int lord = GetHeadId();
    return bIsOfficerId(lord) ? &GetOfficerById(lord) : nullptr;
}

std::string CForce::GetNameReading() const {
    int lord = GetHeadId();
    if (!bIsPersonOrTownspersonId(lord)) return std::string();
    const PersonCoreRecord& core = GetPersonTable().CoreRows()[lord];
    // The reading may fill its field without a closing zero, so its length is bounded by the field
    // size.
    return std::string(core.familyReading, strnlen(core.familyReading, sizeof core.familyReading));
}

int CForce::GetLordPlaceId() const {
    int lord = GetHeadId();
    return bIsOfficerId(lord) ? GetOfficerById(lord).GetHomePlaceId() : PLACE_NONE;
}

int CForce::nGetDominance() const {
    int self = GetId();
    int lord = GetHeadId();
    // A lord who is an officer weighs with the court rank of his post (the
    // first post's rank when he holds none); any other lord has no rank.
    int rank = bIsOfficerId(lord) ? GetPostRecord(GetOfficerById(lord).GetPost()).rank : 0;
    int vassalCastles = 0, worth = 0;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& castle = GetCastleById(c);
        int owner = castle.GetOwnerFactionId();
        // An own castle adds its worth. A castle of another force only counts as one vassal
        // castle, and only while that force is active and this one is its master.
        if (owner == self) worth += castle.nGetWorth();
        else if (bIsForceFactionId(owner) && GetForceByIndex(owner).IsActive() &&
                 GetRelationStatus(owner) == RELATION_MASTER_OF)
            ++vassalCastles;
    }
    // A vassal castle weighs 100 points whatever its worth. With rank 3, two vassal castles and
    // own castles worth 500 the result is 500 + 20 * (9 + 10) = 880.
    return worth + 20 * (rank * rank + 5 * vassalCastles);
}

// The mask is two bits wide, so a grand policy lies in 0..3; it shares word0 with the other
// policies and flags, which the setter has to leave alone.
int CForce::GetGrandPolicy() const {
    return GetBits16((m_record ? *m_record : kNoRecord).word0, FORCE_GRAND_POLICY_MASK);
}
void CForce::SetGrandPolicy(int policy) {
    if (ForceRecord* r = Writable()) SetBits16(r->word0, static_cast<uint32_t>(policy), FORCE_GRAND_POLICY_MASK);
}
// Four bits of word0, so a strategy lies in 0..15.
int CForce::GetStrategy() const { return GetBits16((m_record ? *m_record : kNoRecord).word0, FORCE_STRATEGY_MASK); }
void CForce::SetStrategy(int strategy) {
    if (ForceRecord* r = Writable()) SetBits16(r->word0, static_cast<uint32_t>(strategy), FORCE_STRATEGY_MASK);
}
int CForce::GetPolicy() const { return GetBits16((m_record ? *m_record : kNoRecord).word0, FORCE_POLICY_MASK); }
void CForce::SetPolicy(int policy) {
    if (ForceRecord* r = Writable()) SetBits16(r->word0, static_cast<uint32_t>(policy), FORCE_POLICY_MASK);
}
// Reads the same two bits that SetLordType writes.
int CForce::GetCalcType() const { return GetBits16((m_record ? *m_record : kNoRecord).word0, FORCE_LORD_TYPE_MASK); }
void CForce::SetLordType(int type) {
    if (ForceRecord* r = Writable()) SetBits16(r->word0, static_cast<uint32_t>(type), FORCE_LORD_TYPE_MASK);
}
// Clamped to what a byte holds, so 300 is stored as 255 and -1 as 0 instead of wrapping round.
void CForce::SetCourtContribution(int n) {
    if (ForceRecord* r = Writable()) r->courtContribution = static_cast<uint8_t>(std::clamp(n, 0, 255));
}
void CForce::SetNeglectCounter(int n) {
    if (ForceRecord* r = Writable()) r->neglectCounter = static_cast<uint8_t>(std::clamp(n, 0, 255));
}
void CForce::SetFlag6(int flag) {
    if (ForceRecord* r = Writable()) SetBits16(r->word0, flag ? 1 : 0, FORCE_FLAG6);
}

void CForce::SetFlag7(int flag) {
    if (ForceRecord* r = Writable()) SetBits16(r->word0, flag ? 1 : 0, FORCE_FLAG7);
}

void CForce::Think() { ThinkForce(*this); }

void CForce::FoundUnderHead(int head) {
    ForceRecord* r = Writable();
    if (!r) return;
    int self = GetId();
    // Read before the head is moved, because the friendships at the end start from the force he
    // leaves.
    int former = bIsPersonId(head) ? GetPerson(head).GetForceIndex() : FORCE_NONE;
    // Written first: the emblem choice and GetLordPlaceId below find the lord through this field.
    r->lord = static_cast<uint16_t>(head);
    if (bIsPersonId(head)) {
        CEventPerson& lord = GetPerson(head);
        lord.SetForceByIndex(self);
        lord.SetClass(8, 0, 0);
        lord.SetStandingBits(0, PERSON_NONE);
        lord.ClearJob();
    }
    ChooseEmblem();
    SetLordType(0);
    SetPolicy(1);
    SetStrategy(0);
    SetGrandPolicy(0);
    // The home country becomes the target only for an officer who lives in a castle; otherwise the
    // earlier target stays.
    if (bIsOfficerId(head) && bIsCastleId(GetLordPlaceId()))
        SetGrandPolicyTarget(GetCastleById(GetLordPlaceId()).GetCountryId());
    SetCourtContribution(0);
    SetFlag6(0);
    SetStateTimer(0);
    SetStateMode(0);
    SetFunds(0);
    // Cleared directly in the record, together with the standings, so no purveyor check runs for
    // slots that are merely being emptied.
    for (int s = 0; s < MERCHANT_SLOT_COUNT; ++s) {
        r->merchantSlots[s] = FACTION_NONE;
        r->slotStanding[s] = 0;
    }
    r->neglectCounter = 0;
    for (int z = 0; z < FACTION_COUNT; ++z) {
        if (z == self) continue;
        ChangeRelation(z, RELATION_NONE);
        if (bIsForceIdInRange(former)) {
            // Friendship starts as the reverse of the former force's: a faction that stood 5 below
            // FRIENDSHIP_MAX with it starts at 5, one that stood 20 below starts at 12, the cap.
            // The former force itself starts at 0.
            int friendship = z == former ? 0 : std::min(FRIENDSHIP_MAX - GetForceByIndex(former).GetFriendship(z), 12);
            SetFriendship(z, friendship);
        } else {
            // A head who comes from no force has no friendships to turn round, so everyone starts
            // at the same level.
            SetFriendshipLevel(z, 3);
        }
        // Pacts and pretexts are kept only where their kind rules allow.
        SetAllianceTermBoth(z, 0);
        SetHostilityBoth(z, 0);
    }
}

void CForce::SetLord(int person) {
    ForceRecord* r = Writable();
    if (!r) return;
    // Kept because the posts of the old lord are handed on after the field has been overwritten.
    int old = r->lord;
    if (bIsOfficerId(person)) {
        // The rival entry is cleared when the protagonist or the rival himself becomes lord.
        if (person == GetProtagonistId() || person == GetProtagonistTable().GetRivalPerson())
            GetProtagonistTable().SetRivalPerson(PERSON_NONE);
        if (person != old) {
            r->lord = static_cast<uint16_t>(person);
            // A change of lord in the force the protagonist's lord belongs to also asks for the
            // running event to end.
            if (GetProtagonistLordForce() == GetId()) RequestEventEnd();
        }
        GetOfficerById(person).SetForceByIndex(GetId());
        // Grand policy 3 does not outlive the call when the new lord is an officer: it falls back
        // to 2 with strategy 1 and the strategy target reset.
        if (GetGrandPolicy() == 3) {
            SetGrandPolicy(2);
            SetStrategy(1);
            SetStrategyTarget(65535);
        }
    } else {
        r->lord = static_cast<uint16_t>(person);
    }
    // The old lord's further posts pass to the new one. GrantPost looks the lord up through the
    // record, so this has to follow the write above; when the new lord is no officer GrantPost
    // does nothing. The old lord's own post is given up last, since the loop has to tell it from
    // the others.
    if (bIsOfficerId(old)) {
        COfficer& former = GetOfficerById(old);
        int current = former.GetPost();
        for (int post = 0; post < POST_COUNT; ++post)
            if (post != current && GetPostTable().GetHolder(post) == old) GrantPost(post);
        former.SetPost(POST_NONE);
    }
}

void CForce::GrantPost(int post) {
    int lord = GetHeadId();
    if (!bIsOfficerId(lord) || m_readOnly) return;
    COfficer& officer = GetOfficerById(lord);
    int current = officer.GetPost();
    // Posts are compared by id: a lord whose post is 10 becomes mere holder of post 4 and keeps
    // 10, while post 12 would become his post.
    if (bIsValidPostId(current) && current >= post) GetPostById(post).SetHolder(lord);
    else officer.SetPost(post);
}

// Three tests, tried in order: a new head who is the protagonist, a new head who is the
// protagonist's stored superior, and anyone else, where a loyalty of 80 is enough. An invalid q
// never follows.
int WillFollowNewHead(int a, int q) {
    if (!bIsPersonId(q)) return 0;
    CEventPerson& person = GetPerson(q);
    int protagonist = GetProtagonistId();
    if (a == protagonist) {
        int head =
            bIsValidFactionId(person.GetFactionId()) ? GetFactionById(person.GetFactionId()).GetHeadId() : PERSON_NONE;
        // The lower compatibility number wins, and intimacy adds a tenth of itself to the present
        // head's side. With 20 for the protagonist, 15 for the present head and intimacy 60, 20 <
        // 15 + 6 holds and the person follows.
        return GetInnateCompatibility(protagonist, q) < GetInnateCompatibility(q, head) + person.GetIntimacy() / 10;
    }
    if (bIsPersonId(protagonist) && GetPerson(protagonist).GetStoredSuperior() == a)
        return GetInnateCompatibility(a, q) < 15;
    return person.GetLoyalty() >= 80;
}

void MoveProtagonistClientHouse(int person) {
    if (GetProtagonistFactionKind() != FACTION_KIND_MERCHANT_HOUSE || !bIsPersonId(person)) return;
    CProtagonist& state = GetProtagonistTable();
    for (int i = 0; i < 15; ++i) {
        if (state.GetPersonListA(i) != person) continue;
        int recorded = state.GetFactionSlotRaw(i);
        int present = GetPerson(person).GetFactionId();
        // The slot still names the force the person is in, so there is nothing to move and no
        // notice is shown.
        if (recorded == present) return;
        // The notice text draws on these arguments, so they are set before it is raised.
        g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 2);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(GetProtagonistFactionId()), 0);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(recorded), 1);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(present), 2);
        WorldNotice(10200);
        // The old force lets the house go first, which also ends their relation and costs one step
        // of friendship.
        int house = GetProtagonistMerchantHouse();
        // A faction that is no force is stood in for by force 0.
        GetForceByIndex(bIsForceFactionId(recorded) ? recorded : 0).DropMerchantHouse(house);
        CForce& taker = GetForceByIndex(bIsForceFactionId(present) ? present : 0);
        taker.AddMerchantHouse(house);
        taker.ChangeRelation(MerchantHouseIndexToFactionId(house), RELATION_MASTER_OF);
        taker.SetFriendshipLevel(MerchantHouseIndexToFactionId(house), 3);
        // With the present force recorded, a later call for the same person finds no difference
        // until he moves again.
        state.SetFactionSlot(i, taker.GetId());
        return;
    }
}

void CForce::InstallHead(int person, int askFollowers, int notify, int keep) {
    if (m_readOnly) return;
    // Taking a force by force (without keep) makes the new lord and his men notorious.
    HeadInstallRules rules{keep ? 0 : 25, keep ? 0 : 10, keep ? 2 : 0, true};
    InstallHeadWithFollowers(*this, person, askFollowers, notify, rules);
}

// ----------------------------------------------------------- merchant slots

int CForce::GetMerchantSlotFaction(int slot) const {
    if (slot < 0 || slot >= MERCHANT_SLOT_COUNT || !m_record) return FACTION_NONE;
    return m_record->merchantSlots[slot];
}

// Whatever in a slot is not a merchant house faction reads as MERCHANT_HOUSE_NONE, so callers test
// for an empty slot with IsValidHouse.
int CForce::GetMerchantSlotHouse(int slot) const {
    int f = GetMerchantSlotFaction(slot);
    return bIsMerchantHouseFactionId(f) ? FactionIdToMerchantHouseIndex(f) : MERCHANT_HOUSE_NONE;
}

// An invalid house empties the slot. The standing is not touched, so a caller that fills or
// empties a slot has to set it as well.
void CForce::SetMerchantSlot(int slot, int house) {
    if (slot < 0 || slot >= MERCHANT_SLOT_COUNT) return;
    ForceRecord* r = Writable();
    if (!r) return;
    r->merchantSlots[slot] =
        static_cast<uint8_t>(IsValidHouse(house) ? MerchantHouseIndexToFactionId(house) : FACTION_NONE);
    // Runs after the write, so the check sees the house in its slot.
    if (IsValidHouse(house)) CheckPurveyorEnding(MerchantHouseIndexToFactionId(house));
}

int CForce::GetSlotStanding(int slot) const {
    if (slot < 0 || slot >= MERCHANT_SLOT_COUNT || !m_record) return 0;
    return m_record->slotStanding[slot];
}

// Limits the value to a byte only; keeping the three standings at HOUSE_STANDING_TOTAL together is
// left to the methods that move points.
void CForce::SetHouseStanding(int slot, int standing) {
    if (slot < 0 || slot >= MERCHANT_SLOT_COUNT) return;
    ForceRecord* r = Writable();
    if (!r) return;
    r->slotStanding[slot] = static_cast<uint8_t>(std::clamp(standing, 0, 255));
    int house = GetMerchantSlotHouse(slot);
    if (IsValidHouse(house)) CheckPurveyorEnding(MerchantHouseIndexToFactionId(house));
}

// MERCHANT_SLOT_COUNT means not found here and in the methods below, so a result must be compared
// with it before it is used as a slot.
int CForce::nFindHouseSlot(int house) const {
    if (!IsValidHouse(house)) return MERCHANT_SLOT_COUNT;
    for (int s = 0; s < MERCHANT_SLOT_COUNT; ++s)
        if (GetMerchantSlotHouse(s) == house) return s;
    return MERCHANT_SLOT_COUNT;
}

int CForce::bTradesWithHouse(int house) const { return nFindHouseSlot(house) < MERCHANT_SLOT_COUNT ? 1 : 0; }

int CForce::nCountMerchantSlots() const {
    int n = 0;
    for (int s = 0; s < MERCHANT_SLOT_COUNT; ++s)
        if (IsValidHouse(GetMerchantSlotHouse(s))) ++n;
    return n;
}

int CForce::GetHouseStanding(int house) const {
    int slot = nFindHouseSlot(house);
    return slot < MERCHANT_SLOT_COUNT ? GetSlotStanding(slot) : 0;
}

// The search starts from the protagonist's house, or else from the first filled slot, and only a
// strictly higher standing displaces it. At 5, 5, 5 with his house in slot 2 the answer is
// therefore slot 2.
int CForce::nFindBestSlot() const {
    int best = nFindHouseSlot(GetProtagonistMerchantHouse());
    if (best == MERCHANT_SLOT_COUNT)
        for (int s = 0; s < MERCHANT_SLOT_COUNT && best == MERCHANT_SLOT_COUNT; ++s)
            if (IsValidHouse(GetMerchantSlotHouse(s))) best = s;
    if (best == MERCHANT_SLOT_COUNT) return best;
    for (int s = 0; s < MERCHANT_SLOT_COUNT; ++s)
        if (GetSlotStanding(s) > GetSlotStanding(best)) best = s;
    return best;
}

int CForce::GetPurveyor() const {
    int slot = nFindBestSlot();
    return slot < MERCHANT_SLOT_COUNT ? GetMerchantSlotHouse(slot) : MERCHANT_HOUSE_NONE;
}

// Gives slot 0 when no house is held, so callers look at the standing before they take a point
// from it.
int CForce::GetBestSlot() const {
    int slot = nFindBestSlot();
    return slot < MERCHANT_SLOT_COUNT ? slot : 0;
}

int CForce::GetWeakestHouse() const {
    int mine = GetProtagonistMerchantHouse();
    int weakest = MERCHANT_SLOT_COUNT;
    // Starts from the last filled slot that is not the protagonist's house. As only a strictly
    // lower standing displaces it, his house is spared in a tie and chosen when it is alone or
    // lowest.
    for (int s = MERCHANT_SLOT_COUNT - 1; s >= 0 && weakest == MERCHANT_SLOT_COUNT; --s) {
        int h = GetMerchantSlotHouse(s);
        if (IsValidHouse(h) && h != mine) weakest = s;
    }
    if (weakest == MERCHANT_SLOT_COUNT) weakest = nFindHouseSlot(mine);
    if (weakest == MERCHANT_SLOT_COUNT) return MERCHANT_HOUSE_NONE;
    for (int s = 0; s < MERCHANT_SLOT_COUNT; ++s)
        if (GetSlotStanding(s) < GetSlotStanding(weakest)) weakest = s;
    return GetMerchantSlotHouse(weakest);
}

int CForce::AddMerchantHouse(int house) {
    // A force whose three slots are filled takes no further house: the
    // standing byte after the slots is the neglect counter, not a fourth slot.
    if (!IsValidHouse(house) || m_readOnly) return MERCHANT_SLOT_COUNT;
    int slot = 0;
    while (slot < MERCHANT_SLOT_COUNT && IsValidHouse(GetMerchantSlotHouse(slot))) ++slot;
    if (slot == MERCHANT_SLOT_COUNT) return MERCHANT_SLOT_COUNT;
    SetMerchantSlot(slot, house);
    // The only house of a force holds the whole total.
    if (nCountMerchantSlots() == 1) {
        SetHouseStanding(slot, HOUSE_STANDING_TOTAL);
        return slot;
    }
    // Zeroed before the search for the best slot, so a value left in this slot cannot make the
    // newcomer pay for itself.
    SetHouseStanding(slot, 0);
    // The strongest house pays the newcomer's single point, which keeps the total: 9 and 6 become
    // 8, 6 and 1.
    int best = GetBestSlot();
    if (GetSlotStanding(best) > 0) SetHouseStanding(best, GetSlotStanding(best) - 1);
    SetHouseStanding(slot, 1);
    return slot;
}

// Takes an empty slot if there is one, otherwise the slot of the weakest house. Returns the slot
// used, or MERCHANT_SLOT_COUNT when nothing was done.
int CForce::ReplaceMerchantHouse(int house) {
    if (!IsValidHouse(house) || m_readOnly) return MERCHANT_SLOT_COUNT;
    int empty = MERCHANT_SLOT_COUNT;
    int total = 0;
    for (int s = 0; s < MERCHANT_SLOT_COUNT; ++s) {
        // With several empty slots the last one is kept, unlike AddMerchantHouse, which takes the
        // first.
        if (!IsValidHouse(GetMerchantSlotHouse(s))) empty = s;
        else total += GetSlotStanding(s);
    }
    if (empty < MERCHANT_SLOT_COUNT) {
        // No standing is held by any house, so there is no point to pass on and the newcomer gets
        // the whole total.
        if (total == 0) {
            SetMerchantSlot(empty, house);
            SetHouseStanding(empty, HOUSE_STANDING_TOTAL);
            return empty;
        }
        // The point is taken before the slot is filled, so the newcomer cannot be found as the
        // best house.
        int best = GetBestSlot();
        if (GetSlotStanding(best) > 0) SetHouseStanding(best, GetSlotStanding(best) - 1);
        SetMerchantSlot(empty, house);
        SetHouseStanding(empty, 1);
        return empty;
    }
    int weakest = GetWeakestHouse();
    // Looked up before the drop, because the house can no longer be found by slot afterwards.
    int slot = nFindHouseSlot(weakest);
    if (slot == MERCHANT_SLOT_COUNT) return MERCHANT_SLOT_COUNT;
    // Dropping spreads the points of the weakest over the other two before the best pays one. From
    // 7, 5 and 3 the drop leaves 9 and 6, and the newcomer makes it 8, 6 and 1.
    DropMerchantHouse(weakest);
    int best = GetBestSlot();
    if (GetSlotStanding(best) > 0) SetHouseStanding(best, GetSlotStanding(best) - 1);
    SetMerchantSlot(slot, house);
    SetHouseStanding(slot, 1);
    return slot;
}

void CForce::RemoveMerchantHouse(int house) {
    int slot = nFindHouseSlot(house);
    if (slot == MERCHANT_SLOT_COUNT || m_readOnly) return;
    // Saved before the slot is cleared, since these are the points to share out.
    int points = GetSlotStanding(slot);
    // Emptied before the points are shared, so the loop below passes over this slot.
    SetMerchantSlot(slot, MERCHANT_HOUSE_NONE);
    SetHouseStanding(slot, 0);
    // Deals out one point at a time in slot order: removing the last of 6, 4 and 5 leaves 9 and 6.
    // The limit on rounds ends the loop when no house remains to take the points.
    for (int round = 0; round < HOUSE_STANDING_TOTAL && points > 0; ++round)
        for (int s = 0; s < MERCHANT_SLOT_COUNT && points > 0; ++s)
            if (IsValidHouse(GetMerchantSlotHouse(s))) {
                SetHouseStanding(s, GetSlotStanding(s) + 1);
                --points;
            }
}

// Goes beyond RemoveMerchantHouse by ending the relation and lowering friendship by one, and does
// so even when the house holds no slot.
void CForce::DropMerchantHouse(int house) {
    if (!IsValidHouse(house) || m_readOnly) return;
    RemoveMerchantHouse(house);
    int f = MerchantHouseIndexToFactionId(house);
    ChangeRelation(f, RELATION_NONE);
    ReduceFriendship(f, 1);
}

// Moves up to n points to the house from the others, leaving the sum unchanged. It needs a second
// house to take from, and an n of zero or less moves nothing.
void CForce::ShiftHouseStanding(int house, int n) {
    int slot = nFindHouseSlot(house);
    int count = nCountMerchantSlots();
    if (slot == MERCHANT_SLOT_COUNT || count < 2 || m_readOnly) return;
    // Cuts the amount to the room the house has left below the total, so both sides change by the
    // same number.
    auto give = [&](int from, int amount) {
        int room = HOUSE_STANDING_TOTAL - GetSlotStanding(slot);
        amount = std::min(amount, std::max(room, 0));
        if (amount <= 0) return;
        SetHouseStanding(from, GetSlotStanding(from) - amount);
        SetHouseStanding(slot, GetSlotStanding(slot) + amount);
    };
    // The other house keeps at least one point: with 11 and 4, asking for 5 moves only 3 and gives
    // 14 and 1.
    if (count == 2) {
        for (int s = 0; s < MERCHANT_SLOT_COUNT; ++s)
            if (s != slot && IsValidHouse(GetMerchantSlotHouse(s)))
                give(s, std::min(std::max(GetSlotStanding(s) - 1, 0), std::max(n, 0)));
        return;
    }
    // An odd point comes from the lower of the other two, the later slot in a tie. It is counted
    // as spent even when that house has only one point and gives nothing.
    if (n % 2 == 1) {
        int lowest = MERCHANT_SLOT_COUNT;
        for (int s = 0; s < MERCHANT_SLOT_COUNT; ++s)
            if (s != slot && (lowest == MERCHANT_SLOT_COUNT || GetSlotStanding(s) <= GetSlotStanding(lowest)))
                lowest = s;
        if (GetSlotStanding(lowest) > 1) give(lowest, 1);
        --n;
    }
    // The rest is taken in turn from houses with at least 2 points. For a house at 5 beside 6 and
    // 4, n = 3 first takes one from the 4, then one from each, ending at 8, 5 and 2.
    for (int round = 0; round < HOUSE_STANDING_TOTAL && n > 0; ++round)
        for (int s = 0; s < MERCHANT_SLOT_COUNT && n > 0; ++s)
            if (s != slot && GetSlotStanding(s) >= 2) {
                give(s, 1);
                --n;
            }
}

void CForce::ShiftStandingFromHouse(int house, int n) {
    int slot = nFindHouseSlot(house);
    int count = nCountMerchantSlots();
    if (slot == MERCHANT_SLOT_COUNT || count < 2 || m_readOnly) return;
    n = std::max(n, 0);
    // A house with fewer than 2 points gives nothing, and n is zeroed so that the others gain
    // nothing either.
    if (GetSlotStanding(slot) >= 2) SetHouseStanding(slot, std::max(GetSlotStanding(slot) - n, 0));
    else n = 0;
    // The receiver is the strongest of the other houses, the later slot in a tie.
    int receiver = MERCHANT_SLOT_COUNT;
    for (int s = 0; s < MERCHANT_SLOT_COUNT; ++s)
        if (s != slot && IsValidHouse(GetMerchantSlotHouse(s)) &&
            (receiver == MERCHANT_SLOT_COUNT || GetSlotStanding(s) >= GetSlotStanding(receiver)))
            receiver = s;
    auto gain = [&](int s, int amount) {
        SetHouseStanding(s, std::min(GetSlotStanding(s) + amount, HOUSE_STANDING_TOTAL));
    };
    if (count == 2) {
        gain(receiver, n);
        return;
    }
    // The odd point goes to the receiver and the rest is halved between both. A house at 8 that
    // loses 5 beside 4 and 3 ends at 3, with the others at 7 and 5.
    if (n % 2 == 1) {
        gain(receiver, 1);
        --n;
    }
    for (int s = 0; s < MERCHANT_SLOT_COUNT; ++s)
        if (s != slot && IsValidHouse(GetMerchantSlotHouse(s))) gain(s, n / 2);
}

// ------------------------------------------------------------------ emblems

int IsForceEmblemUsed(int emblem, int exceptForce) {
    for (int f = 0; f < FORCE_COUNT; ++f)
        if (f != exceptForce && GetForceByIndex(f).IsActive() && GetForceByIndex(f).GetEmblemIndex() == emblem)
            return 1;
    return 0;
}

int PickFreeForceEmblem() {
    int free[FORCE_EMBLEM_COUNT];
    int n = 0;
    // FORCE_NONE exempts nobody, so the emblem a force carries at the moment counts as taken too.
    // With 200 emblems for 70 forces some are left in any case.
    for (int e = 0; e < FORCE_EMBLEM_COUNT; ++e)
        if (!IsForceEmblemUsed(e, FORCE_NONE)) free[n++] = e;
    return n ? free[Rand(static_cast<uint16_t>(n))] : 0;
}

// An index out of range is ignored and the present emblem stays.
void CForce::SetEmblemIndex(int n) {
    if (n >= 0 && n < FORCE_EMBLEM_COUNT) CFaction::SetEmblemIndex(n);
}

void CForce::ChooseEmblem() {
    int lord = GetHeadId();
    // Despite its name the field is read here, as the lord's preferred emblem. FORCE_EMBLEM_COUNT
    // stands for no preference and fails the range test below.
    int preferred = bIsPersonId(lord) ? GetPersonTable().StatusRows()[lord].unused30 : FORCE_EMBLEM_COUNT;
    // The force itself is exempt, so a lord can keep a preferred emblem it already carries.
    if (preferred < FORCE_EMBLEM_COUNT && !IsForceEmblemUsed(preferred, GetId())) SetEmblemIndex(preferred);
    else SetEmblemIndex(PickFreeForceEmblem());
}

// -------------------------------------------------------------- daily step

void CForce::DailyStep() {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    // The index also fixes the thinking day: force 45 thinks on day 15 of odd months, and forces 5
    // and 65 share day 5 of even ones.
    int index = GetId();
    int lord = GetHeadId();
    int protagonist = GetProtagonistId();
    if (index == GetProtagonistFactionId()) {
        if (lord == protagonist) ThinkProtagonistForce(*this);
        if (h.day == 4) ThinkForceDay4(*this);
    }
    // Falls by one a month and stops at 0, because the test fails there.
    if (h.day == 0 && h.quarter == 0 && bHasNeglectCounter()) SetNeglectCounter(GetNeglectCounter() - 1);
    // Every force thinks once in a 60-day cycle, on the day its index names.
    if ((h.month % 2) * 30 + h.day != index % 60) return;
    // The protagonist's own force is not steered here, nor is one whose head is not a person of
    // the table.
    if (lord == protagonist || !bIsPersonId(lord)) return;
    CPerson& head = GetPerson(lord);
    // A lord who is away or with an army misses his turn; the force then waits for its next day in
    // the cycle.
    if (head.IsAbsent() || head.bIsInArmy()) return;
    ReportDailyStep("think force", index);
    Think();
}

// -------------------------------------------------------------- the table

CForceTable::CForceTable() {
    // Invalid indexes lead to this handle, so it must not accept writes, which would land in force
    // 0.
    m_fallbackForce.MarkReadOnly();
    CForceTable::Reset();
}

// Only ties handles to records and leaves their contents alone. The spare handle shares the record
// of force 0, so reads through it show that force's data.
void CForceTable::Reset() {
    for (int i = 0; i < FORCE_COUNT; ++i) m_forces[i].SetRecordPointer(&m_records[i]);
    m_fallbackForce.SetRecordPointer(&m_records[0]);
}

// The chunk is read straight over the records, so the layout of ForceRecord has to match the file
// byte for byte.
int CForceTable::InitFromScenario(CScenarioFile* file) {
    return bReadScenarioChunk(file, m_records, sizeof m_records, 1);
}

CForce& CForceTable::GetForce(int index) { return bIsForceIdInRange(index) ? m_forces[index] : m_fallbackForce; }

int CForceTable::GetForceIndex(const CForce* force) const {
    if (!force) return FORCE_NONE;
    // The spare handle lies outside the array and needs its own test; it answers as force 0, whose
    // record it shares.
    if (force == &m_fallbackForce) return 0;
    if (force >= m_forces && force < m_forces + FORCE_COUNT) return static_cast<int>(force - m_forces);
    return FORCE_NONE;
}

// Searches from the highest index down. With 69 and 60 free the result is 69, or 60 when skipOne
// is set; if only one is free, skipOne yields FORCE_NONE.
int CForceTable::FindFreeForce(int skipOne) const {
    int protagonist = GetProtagonistId();
    // The reserve does not apply once the protagonist's class is in the top set.
    if (bIsPersonId(protagonist) && GetPerson(protagonist).IsClassInTopSet()) skipOne = 0;
    for (int i = FORCE_COUNT - 1; i >= 0; --i) {
        if (m_forces[i].IsActive()) continue;
        if (skipOne) {
            skipOne = 0;
            continue;
        }
        return i;
    }
    return FORCE_NONE;
}

int CForceTable::nCountActiveForces() const {
    int n = 0;
    for (const CForce& f : m_forces) n += f.IsActive();
    return n;
}

int CForceTable::nCountFreeForces() const { return FORCE_COUNT - nCountActiveForces(); }

void CForceTable::CacheDominance() {
    for (CForce& f : m_forces)
        if (f.IsActive()) f.CacheDominance();
}

void CForceTable::PromoteStrongestForce() {
    int protagonist = GetProtagonistId();
    int best = FORCE_NONE;
    for (int i = 0; i < FORCE_COUNT; ++i) {
        CForce& f = m_forces[i];
        if (!f.IsActive()) continue;
        // One active force with a grand policy other than 1 ends the search, so a promotion
        // happens only while all active forces are at 1. The protagonist's force counts for this
        // test, though it cannot be promoted itself.
        if (f.GetGrandPolicy() != 1) return;
        if (f.GetHeadId() == protagonist || f.GetCachedDominance() <= 0) continue;
        // The strict comparison leaves a tie with the lower index.
        if (best == FORCE_NONE || f.GetCachedDominance() > m_forces[best].GetCachedDominance()) best = i;
    }
    if (best != FORCE_NONE) m_forces[best].SetGrandPolicy(2);
}

void CForceTable::DailyUpdate() {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    if (h.day == 0 && h.quarter == 0) {
        // Has to come before the promotion, which compares the cached values and not fresh ones.
        CacheDominance();
        PromoteStrongestForce();
        int protagonist = GetProtagonistId();
        int faction = GetProtagonistFactionId();
        if (bIsForceFactionId(faction) && bIsPersonId(protagonist)) {
            CPerson& p = GetPerson(protagonist);
            // Only a protagonist of vassal status 1 in the lower five classes can be approached,
            // and only where company is small.
            if (p.GetVassalStatus() == 1 && p.IsClassInLowerFive()) {
                // The members of his faction below its head who live where he lives.
                int company = QueryPersons(nullptr, QP_DROP_TOP_CLASS, nullptr, faction, p.GetHomePlaceId());
                if (company <= 6) PickPersonToApproachProtagonist(faction);
            }
        }
    }
    for (CForce& f : m_forces)
        if (f.IsActive()) f.DailyStep();
}

CForce& GetForceByIndex(int index) { return GetForceTable().GetForce(index); }

// ------------------------------------------------------------ absorbing

void CForce::AbsorbForce(int o) {
    const int self = nGetIndex();
    // Rejects a faction that is no force, the force itself and an inactive absorber before
    // anything is changed.
    if (!bIsForceFactionId(o) || o == self || !IsActive()) return;
    const int lord = GetForceByIndex(o).GetHeadId();
    // Castles and their holders are noted while they still belong to o, so the holders can be put
    // back after the collapse.
    std::vector<std::pair<int, int>> castles;
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetPlaceById(c).GetOwnerFactionId() == o) castles.push_back({c, GetPlaceById(c).GetHolderId()});
    // Listed in full before anyone moves, because the loop below changes the force by which they
    // are found.
    uint32_t officers[OFFICER_COUNT];
    int count = 0;
    for (int p = 0; p < OFFICER_COUNT; ++p)
        if (GetPerson(p).bExists() && GetPerson(p).GetForceIndex() == o) officers[count++] = static_cast<uint32_t>(p);
    SortPersonIds(1, officers, count, 1, 0, nullptr, PERSON_NONE);
    const int lordHome = bIsOfficerId(lord) ? GetPerson(lord).GetHomePlaceId() : PLACE_NONE;
    for (int i = 0; i < count; ++i) {
        const int id = static_cast<int>(officers[i]);
        CPerson& m = GetPerson(id);
        if (bIsValidPostId(m.GetPost())) m.SetPost(POST_NONE);
        m.SetQualified(0);
        if (id == lord) {
            // The fallen lord serves as the first of the new lord's vassals.
            const int cls = castles.size() > 1 ? 7 : 6;
            m.SetStanding(1, PERSON_NONE);
            m.SetClass(cls, 0, 0);
            m.SetOwnMerit(GetClassMeritThreshold(cls));
            m.ClearJob();
            // The lord skips the move to the new force here; it follows once his old faction has
            // collapsed.
            continue;
        }
        if (m.GetClass() <= 5) {
            const int standing = m.GetVassalStatus();
            const int superior = m.GetStoredSuperior();
            // Direct vassals, and those whose superior is himself of class 5 or below, come under
            // the fallen lord. Men whose superior stands higher keep him.
            if (standing == 1 || (standing == 2 && bIsPersonId(superior) && GetPerson(superior).GetClass() <= 5)) {
                m.SetStanding(2, lord);
            } else if (standing == 3) {
                m.SetStanding(2, lord);
                // Those of status 3 also move to the home the lord had.
                m.SetHomePlace(lordHome);
            }
            // Class 5 is lowered by one step, so nobody keeps it in the new force.
            if (m.GetClass() == 5) m.SetClass(4, 0, 0);
        }
        m.SetForceByIndex(self);
    }
    // Relations are carried over while o still has them, before the collapse. Merchant houses are
    // left out.
    for (int f = 0; f < FACTION_COUNT; ++f) {
        if (f == o || bIsMerchantHouseFactionId(f)) continue;
        if (GetFactionById(f).GetRelationStatus(o) == 2) GetFactionById(f).ChangeRelation(self, 2);
    }
    CollapseFaction(lord, 1, PERSON_NONE, PERSON_NONE);
    if (bIsPersonId(lord)) GetPerson(lord).SetForceByIndex(self);
    // Puts the noted castellans back, now that the lord and his men are in the new force.
    for (const auto& [castle, holder] : castles) GetPlaceById(castle).SetHolderId(holder);
    // Comes last, when castles and persons are in their final place.
    CheckUnificationEnding(self);
}
