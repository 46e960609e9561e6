/*
 * Runs one shared set of rules for mountain forts and sea forts, with the differences between them
 * held in two FortKind constants. Control enters through the per-kind hooks at the end, which
 * forward to the Fort functions, and these call the helpers in the unnamed namespace. The holder's
 * job links the steps: following the band's strategy opens it, the even-month work acts on it, and
 * looking up its target may close it. Rebellion is the last monthly step and moves the holder to
 * the head of a free band slot.
 */
#include "sim/fort_thinking.h"

#include "engine/base.h"
#include "sim/attack_target.h"
#include "sim/band_thinking.h"
#include "sim/diplomacy.h"
#include "sim/job_system.h"
#include "sim/library.h"
#include "sim/simulate.h"
#include "sim/spending.h"
#include "ui/message_text.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "world/world_notices.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <string>

namespace {

constexpr int NOTICE_JOB_FAILED = 10196;
constexpr int NOTICE_NEW_ORDER = 10197;

// What tells a mountain fort from a sea fort in the holder's thinking.
struct FortKind {
    // Both id ranges are half-open: first belongs to the kind and end does not, so the mountain
    // range can end exactly where the sea range starts.
    int first, end;          // the forts' ids
    int firstBand, endBand;  // the bands' faction ids
    int siteJob, bandJob;    // attack jobs against a fort and a band
    int reportNotice, doneNotice, independenceNotice;
    uint32_t queryMask;  // the place query for a band's forts
};

constexpr FortKind kMountain{FIRST_MOUNTAIN_FORT,
                             FIRST_SEA_FORT,
                             FIRST_MOUNTAIN_BAND_FACTION,
                             FIRST_WATER_BAND_FACTION,
                             61,
                             62,
                             10250,
                             10251,
                             10252,
                             (1u << 24) | (1u << 22)};
constexpr FortKind kSea{FIRST_SEA_FORT, PLACE_COUNT, FIRST_WATER_BAND_FACTION, FACTION_COUNT, 92, 93, 10272,
                        10273,          10271,       (1u << 23) | (1u << 22)};

// Returns a reference to one of the two constants, never a copy, because DeclareIndependence tells
// the kinds apart by address. Every place id that is not a sea fort yields kMountain, so callers
// must pass a fort.
const FortKind& KindOfPlace(int place) { return bIsSeaFortId(place) ? kSea : kMountain; }

CPerson& P(int id) { return GetAnyPersonById(id); }
int Home(int person) { return P(person).GetHomePlaceId(); }
int FactionOf(int person) { return P(person).GetFactionId(); }
bool bHasJob(int person) { return P(person).GetJobStatus() != 0; }
// An invalid place counts as having no money, which makes a holder without a valid home fail the
// funds check in BuyArms.
int Funds(int place) { return bIsValidPlaceId(place) ? GetPlaceById(place).GetWarFunds() : 0; }
bool bIsKindFort(const FortKind& k, int place) { return place >= k.first && place < k.end; }
bool bIsKindBand(const FortKind& k, int faction) { return faction >= k.firstBand && faction < k.endBand; }

bool bIsProtagonistSuperior(int person) {
    const int me = GetProtagonistId();
    return bIsPersonId(me) && GetPerson(me).GetSuperiorId() == person;
}

// The notices appear only while the protagonist has a job, since the text needs the job's name;
// the status panel is refreshed either way.
void AnnounceOrder(const FortKind& k) {
    const int me = GetProtagonistId();
    if (bIsPersonId(me) && bHasJob(me)) {
        WorldNotice(k.reportNotice);
        const std::string name = GetProtagonistJobName();
        g_MessageText.SetStringArg(name.c_str(), 0);
        WorldNotice(NOTICE_NEW_ORDER);
    }
    RefreshStatusPanelOrders();
}

// Opens at most one job. The job is aimed at the band, not at a fort: the loop only needs to find
// one fort of the band that passes the army check. If none does, no job is opened. Any relation
// with the band other than RELATION_NONE also rules it out.
void HolderAttackBand(const FortKind& k, int holder, int band) {
    if (!bIsPersonId(holder) || !bIsKindBand(k, band)) return;
    if (GetFactionById(FactionOf(holder)).GetRelationStatus(band) != RELATION_NONE) return;
    uint32_t forts[PLACE_COUNT];
    const int n = QueryPlaces(forts, k.queryMask, nullptr, band, COUNTRY_NONE, PROVINCE_ANY);
    for (int i = 0; i < n; ++i) {
        if (IsPlaceTargetedByArmy(static_cast<int>(forts[i]), FACTION_NONE)) continue;
        P(holder).StartOpenJobForPerson(k.bandJob, GetFactionById(FactionOf(holder)).GetHeadId(), band);
        if (holder == GetProtagonistId()) AnnounceOrder(k);
        return;
    }
}

// More than a lookup: if the target is no longer a fort of this kind, the holder is paid the merit
// and loses the job. The unusable target is still returned, so callers must test it with
// bIsKindFort before using it as a place.
int HolderAttackTarget(const FortKind& k, int holder) {
    if (!bHasJob(holder)) return PLACE_NONE;
    const int t = GetAttackJobTarget(holder);
    if (!bIsKindFort(k, t)) {
        // Nothing of the target is left to take: the job counts as done.
        P(holder).nAddOwnMerit(GetAttackJobMerit(holder));
        P(holder).ClearJob();
    }
    return t;
}

void Develop(int holder) {
    const int h = Home(holder);
    if (bIsValidPlaceId(h)) ManageFortStores(h, PERSON_NONE);
}

void BuyArms(int holder) {
    const int h = Home(holder);
    if (Funds(h) < 10000) return;
    uint32_t buyers[STATUS_PERSON_COUNT];
    int n = nListArmyOfficers(FactionOf(holder), h, buyers);
    // With no officers listed, the holder does the buying in person, and then earns no merit for
    // it below.
    if (n == 0) {
        buyers[0] = static_cast<uint32_t>(holder);
        n = 1;
    }
    for (int i = 0; i < std::min(n, 2); ++i) {
        // Funds are checked again for each buyer because the purchase before may have lowered
        // them: if the first takes the fort from 15000 to 9000, the second buys nothing.
        if (Funds(h) < 10000) return;
        const int buyer = static_cast<int>(buyers[i]);
        InvestInFort(buyer, h, h);
        // The holder gains 50 merit for each purchase made by someone else, so at most 100 per
        // call.
        if (buyer != holder) P(holder).nAddOwnMerit(50);
    }
}

void DevelopOrArms(int holder, uint32_t developChance) {
    if (Chance(developChance)) Develop(holder);
    else BuyArms(holder);
}

// Falls back to developing or buying arms whenever no army can be sent, including when
// HolderAttackTarget has just closed the job. The range test on t must stay first, because it
// keeps GetPlaceById from being called with PLACE_NONE. During fast forward, places of the
// protagonist's faction are not attacked.
void HolderTryAttack(const FortKind& k, int holder) {
    const int h = Home(holder);
    const int t = HolderAttackTarget(k, holder);
    if (bIsKindFort(k, t) && bIsValidPlaceId(h) && bCanRaiseArmyAt(h) &&
        !(GetPlaceById(t).GetOwnerFactionId() == GetProtagonistFactionId() && bIsFastForward())) {
        SendArmyAgainst(h, t);
        return;
    }
    DevelopOrArms(holder, 40);
}

// A holder with a duty, or with zero spirit, never rebels. Otherwise ambition 80 and loyalty 30
// give a range of 150, and the roll must exceed 110, or 140 in the protagonist's faction. A range
// at or below the threshold cannot succeed, so ambition has to exceed loyalty by more than 10, or
// by more than 40.
int bHolderRebels(int holder) {
    CPerson& p = P(holder);
    if (p.GetDuty() != 0 || p.GetSpirit() == 0) return 0;
    const int threshold = FactionOf(holder) == GetProtagonistFactionId() ? 140 : 110;
    // The floor of 0 matters because of the cast to uint16_t below: a sum of -20 would wrap to
    // 65516 and turn a loyal holder into a likely rebel.
    const int range = std::max(p.GetAmbition() - p.GetLoyalty() + 100, 0);
    return Rand(static_cast<uint16_t>(range)) > threshold ? 1 : 0;
}

// The notice must come before InstallHead, as it names the band the holder is leaving. It is shown
// if others' affairs are shown, if the protagonist's faction is a band of this kind, or if that
// faction is master of the band being left.
void DeclareIndependence(const FortKind& k, int holder, int bandIndex) {
    const int band = FactionOf(holder);
    const int mine = GetProtagonistFactionId();
    const bool concerned =
        bIsValidFactionId(mine) && (bIsKindBand(k, mine) || GetFactionById(band).GetMasterForce() == mine);
    if (bShowsOthersAffairs() || concerned) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(holder), 2);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(Home(holder)), 2);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(band), 2);
        WorldNotice(k.independenceNotice);
    }
    // The bands live in two tables of different types, so the choice is made by the address of k
    // and both results are cast to their common base.
    CFaction& fresh = &k == &kSea ? static_cast<CFaction&>(GetWaterBandTable().GetBand(bandIndex))
                                  : static_cast<CFaction&>(GetMountainBandTable().GetBand(bandIndex));
    fresh.InstallHead(holder, 1, 1, 0);
}

}  // namespace

// ======================================================== monthly steps

void FortSpendMonthlyFunds(CFortPlace& fort) {
    const int holder = fort.GetHolderId();
    // Leaves out forts that are not held, are in battle, or are held by the protagonist. For the
    // rest, troops need 24000 in funds, but the purchase of morale, training and defence at the
    // end runs regardless.
    if (!fort.IsHeld() || fort.GetBattleFlag() || holder == GetProtagonistId()) return;
    const int id = fort.GetPlaceId();
    if (fort.GetWarFunds() >= 24000) {
        // The band head's seat doubles the target as the lord's seat does a
        // castle's.
        const int target = nGetSoldierTarget(fort);
        const int strength = fort.GetSoldiers();
        if (strength < target) {
            // n is money, at three per soldier. A shortfall of 2000 costs 6000; a shortfall of
            // 5000 would cost 15000, is capped at 10000, and buys 3333 soldiers in a mountain
            // fort.
            int n = 3 * (target - strength);
            n = std::min(n, fort.GetWarFunds() - 9000);
            n = std::min(n, 10000);
            if (!bIsSeaFortId(id)) {
                fort.SubWarFunds(n);
                fort.AddSoldiers(n / 3);
            } else if (n >= 30) {
                // A sea fort grows only by the ships it builds.
                CSeaFort& sea = static_cast<CSeaFort&>(fort);
                const int owner = fort.GetOwnerFactionId();
                // Stays null when the owner is not a water band; such a fort can then build only
                // ordinary ships.
                CWaterBand* band = bIsWaterBandFactionId(owner)
                                       ? &GetWaterBandTable().GetBand(FactionIdToWaterBandIndex(owner))
                                       : nullptr;
                fort.SubWarFunds(n);
                // Tries ironclads, then large ships, then ordinary ones, so a failed roll for
                // ironclads still allows large ships. With n at 1000 the outcome is 3 ironclads, 3
                // large ships or 33 ships, for the same charge.
                if (n >= 300 && band && band->CanBuildIronclads() && Chance(60)) sea.nAddIronclads(n / 300);
                else if (n >= 300 && band && band->CanBuildLargeShips()) sea.AddLargeShips(n / 300);
                else sea.AddShips(n / 30);
            }
        }
    }
    BuyMoraleTrainingAndDefence(fort);
}

// The holder must be present and not in an army, and the fort neither targeted by one nor home to
// the protagonist. Factions with a nonzero calc type are passed over unless they are the
// protagonist's own.
void FortDecideMonthly(CFortPlace& fort) {
    const int id = fort.GetPlaceId();
    const int holder = fort.GetHolderId();
    if (!bIsPersonId(holder)) return;
    const int owner = fort.GetOwnerFactionId();
    const int mine = GetProtagonistFactionId();
    if (bIsValidFactionId(owner) && GetFactionById(owner).GetCalcType() != 0 && owner != mine) return;
    CPerson& h = GetPerson(holder);
    if (h.IsAbsent() || h.bIsInArmy()) return;
    if (IsPlaceTargetedByArmy(id, FACTION_NONE)) return;
    const int me = GetProtagonistId();
    if (bIsPersonId(me) && GetPerson(me).GetHomePlaceId() == id) return;
    // Work is done in months 2, 4, 6 and so on, while the rebellion check below is reached every
    // month. The protagonist's direct superior is exempt from it, as is a fort with an army
    // present.
    if (GetMonth() % 2 == 0) FortHolderWork(fort);
    if (!bIsProtagonistSuperior(holder) && !bIsArmyAtPlace(id)) FortCheckRebellion(fort);
}

void FortFollowBandStrategy(CFortPlace& fort) {
    const int holder = fort.GetHolderId();
    const int owner = fort.GetOwnerFactionId();
    const FortKind& k = KindOfPlace(fort.GetPlaceId());
    if (!bIsPersonId(holder) || !bIsKindBand(k, owner)) return;
    // The update has to come first, so that the strategy and target read below are this call's and
    // not left over. HolderAttackBand then rejects a target that is not a band of the same kind.
    UpdateBandStrategy(owner);
    CFaction& band = GetFactionById(owner);
    if (band.GetStrategy() == 2) HolderAttackBand(k, holder, band.GetStrategyTarget());
}

void FortReportProtagonistAttackJob(CFortPlace& fort) {
    if (bIsFastForward()) return;
    const int me = GetProtagonistId();
    if (!bIsPersonId(me) || !bHasJob(me)) return;
    const FortKind& k = KindOfPlace(fort.GetPlaceId());
    CPerson& p = GetPerson(me);
    const int type = p.GetJobType();
    if (!IsAttackJobType(type)) return;
    // Status 3 always leads to a report. In any other status only a job against a band can end
    // here, and only once that band is invalid or no longer active.
    if (p.GetJobStatus() != 3) {
        const int target = p.GetJobTarget();
        if (type != k.bandJob || (bIsValidFactionId(target) && GetFactionById(target).IsActive())) return;
    }
    WorldNotice(k.reportNotice);
    // The name and the merit both depend on the current job, so they are read before ClearJob at
    // the end.
    const std::string name = GetProtagonistJobName();
    g_MessageText.SetStringArg(name.c_str(), 0);
    if (p.GetJobResult() >= 1) {
        WorldNotice(k.doneNotice);
        ChangeProtagonistMerit(GetAttackJobMerit(me), 0);
    } else {
        WorldNotice(NOTICE_JOB_FAILED);
    }
    p.ClearJob();
}

void FortHolderWork(CFortPlace& fort) {
    const int holder = fort.GetHolderId();
    if (!bIsPersonId(holder)) return;
    const FortKind& k = KindOfPlace(fort.GetPlaceId());
    if (bHasJob(holder)) {
        const int type = P(holder).GetJobType();
        // Only the two attack jobs of the fort's own kind can lead to an attack. Any other job, or
        // a decision against attacking, leaves the choice between developing and buying arms.
        if ((type == k.siteJob || type == k.bandJob) && bDecidesToAttack(holder, 1)) HolderTryAttack(k, holder);
        else DevelopOrArms(holder, 50);
        return;
    }
    // A holder never attacks without an order.
    if (GetFactionById(FactionOf(holder)).GetStrategy() == 0) Develop(holder);
    else DevelopOrArms(holder, 40);
}

void FortCheckRebellion(CFortPlace& fort) {
    const int holder = fort.GetHolderId();
    if (!bIsPersonId(holder) || !bHolderRebels(holder)) return;
    const bool sea = bIsSeaFortId(fort.GetPlaceId());
    const int k = sea ? GetWaterBandTable().nFindFreeBand(1) : GetMountainBandTable().FindFreeBand(1);
    // The roll comes before the search for a free slot, so with every slot taken a willing rebel
    // simply stays, and may roll again another month.
    if (!bIsValidBandIndex(k)) return;
    DeclareIndependence(sea ? kSea : kMountain, holder, k);
}

// ================================================== the holder's actions

void MountainFortHolderAttackBand(int holder, int band) { HolderAttackBand(kMountain, holder, band); }
void SeaFortHolderAttackBand(int holder, int band) { HolderAttackBand(kSea, holder, band); }
void MountainFortHolderTryAttack(int holder) { HolderTryAttack(kMountain, holder); }
void SeaFortHolderTryAttack(int holder) { HolderTryAttack(kSea, holder); }
// Despite its name this may change the holder: see HolderAttackTarget, which can pay merit and
// clear the job.
int GetMountainFortHolderAttackTarget(int holder) { return HolderAttackTarget(kMountain, holder); }
int GetSeaFortHolderAttackTarget(int holder) { return HolderAttackTarget(kSea, holder); }
void MountainFortBuyArms(int holder) { BuyArms(holder); }
void SeaFortBuyArms(int holder) { BuyArms(holder); }
void MountainFortDevelop(int holder) { Develop(holder); }
void SeaFortDevelop(int holder) { Develop(holder); }
int bMountainFortHolderRebels(int holder) { return bHolderRebels(holder); }
int bSeaFortHolderRebels(int holder) { return bHolderRebels(holder); }
void MountainFortHolderDeclareIndependence(int holder, int bandIndex) {
    // The index is checked here because DeclareIndependence uses it for the band table without a
    // check of its own.
    if (bIsValidBandIndex(bandIndex)) DeclareIndependence(kMountain, holder, bandIndex);
}
void SeaFortHolderDeclareIndependence(int holder, int bandIndex) {
    if (bIsValidBandIndex(bandIndex)) DeclareIndependence(kSea, holder, bandIndex);
}
void AnnounceMountainFortOrder() { AnnounceOrder(kMountain); }
void AnnounceSeaFortOrder() { AnnounceOrder(kSea); }

// ============================================ the forts' daily hooks

void MountainFortThink(CMountainFort& fort) {
    // The world-thinking gate covers the monthly decision and the spending; the job report and the
    // strategy action below run without it.
    if (bIsWorldThinking()) FortDecideMonthly(fort);
}
void MountainFortMonthlyThink(CMountainFort& fort) {
    if (bIsWorldThinking()) FortSpendMonthlyFunds(fort);
}
void MountainFortJobReport(CMountainFort& fort) { FortReportProtagonistAttackJob(fort); }
void MountainFortStrategyAction(CMountainFort& fort) { FortFollowBandStrategy(fort); }
void SeaFortThink(CSeaFort& fort) {
    if (bIsWorldThinking()) FortDecideMonthly(fort);
}
void SeaFortMonthlyThink(CSeaFort& fort) {
    if (bIsWorldThinking()) FortSpendMonthlyFunds(fort);
}
void SeaFortJobReport(CSeaFort& fort) { FortReportProtagonistAttackJob(fort); }
void SeaFortStrategyAction(CSeaFort& fort) { FortFollowBandStrategy(fort); }
