/*
 * Handles a lord's dealings with the court and the standing of his officers. Tribute leaves the
 * war funds of the lord's home and becomes court contribution, which is then spent again when a
 * post is granted. Members rise on merit, with governors held to one viceroy per country, while
 * castellans of castles in shortage lose their holdings to the lord and go to live at his home.
 * The steps share no state beyond the force, person and place records they change.
 */
#include "sim/court.h"

#include "engine/base.h"
#include "shell/ending_checks.h"
#include "sim/diplomacy.h"
#include "sim/library.h"
#include "sim/posts.h"
#include "ui/message_text.h"
#include "world/careers.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_notices.h"

#include <algorithm>

namespace {

constexpr int NOTICE_HIGH_POST = 10163;
constexpr int VICEROY_MERIT = 6400;

// A person without a valid post counts as having the rank of post 0, so the next rank can be
// worked out for him too.
int RankOf(int post) { return bIsValidPostId(post) ? GetPostById(post).GetCourtRank() : GetPostById(0).GetCourtRank(); }

int HomeCountry(int person) {
    const int home = GetAnyPersonById(person).GetHomePlaceId();
    return bIsValidPlaceId(home) ? GetPlaceById(home).GetCountryId() : COUNTRY_NONE;
}

}  // namespace

// Only classes 4 and 5 can score. Etiquette weighs four times as much as music or eloquence: with
// music 2, eloquence 3, etiquette 2, charm 70 and intellect 60 the score is (2 + 4) * 130 = 780.
// The floor of 1 keeps an unskilled but eligible officer above the ineligible ones.
uint32_t nScoreCourtEnvoy(CPerson& p) {
    const int cls = p.GetClass();
    if (cls != 4 && cls != 5) return 0;
    const int v =
        ((p.GetSkillLevel(TS_MUSIC) + p.GetSkillLevel(TS_ELOQUENCE)) / 2 + p.GetSkillLevel(TS_ETIQUETTE) * 2) *
        (p.nGetAbility(TA_CHARM) + p.nGetAbility(TA_INTELLECT));
    return static_cast<uint32_t>(std::max(v, 1));
}

// Returns 0 with nothing spent when dominance is too low for the rank above the lord's present
// one, or when his home lacks 10000 funds. Returns 1 once tribute is paid, even if no post
// follows.
int bPayCourtTribute(CForce& force) {
    const int i = force.GetId();
    const int lordId = force.GetHeadId();
    CPerson& lord = GetAnyPersonById(lordId);
    if (bIsRankPowerTooLow(force.nGetDominance(), RankOf(lord.GetPost()) + 1)) return 0;
    const int home = force.GetLordPlaceId();
    if (!bIsValidPlaceId(home) || GetPlaceById(home).GetWarFunds() < 10000) return 0;
    // Pays 2000, 4000 or 6000, which adds 5, 10 or 15 contribution up to the limit of 255.
    const int tribute = (Rand(3) + 1) * 2000;
    GetPlaceById(home).SubWarFunds(tribute);
    force.SetCourtContribution(std::min(force.GetCourtContribution() + tribute / 400, 255));
    const int q = PickNextPostFor(lordId);
    if (bIsValidPostId(q)) {
        const int r = GetPostById(q).GetCourtRank();
        force.GrantPost(q);
        // A post of rank r uses up (r + 1) squared contribution, never going below 0: rank 3 costs
        // 16 and brings 6 fame.
        force.SetCourtContribution(std::max(force.GetCourtContribution() - (r + 1) * (r + 1), 0));
        lord.nAddFame(2 * r);
        if (bShowsOthersAffairs() && r > 2) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(lordId), 2);
            WorldNotice(NOTICE_HIGH_POST);
        }
        CheckCourtEnding(i);
    }
    // The envoy is chosen after the outcome is settled, so his skills decide only who earns the
    // merit.
    QueryPersons(nullptr, 0x40003001, nScoreCourtEnvoy, i, home);
    const int envoy = GetPersonQueryBest();
    if (bIsOfficerId(envoy)) GetPerson(envoy).nAddWarriorMerit(200 + Rand(100));
    return 1;
}

void PromoteMembers(CForce& force) {
    uint32_t members[STATUS_PERSON_COUNT];
    const int n = nListFactionMembers(force.GetId(), members);
    uint32_t viceroys[STATUS_PERSON_COUNT];
    int v = 0;
    // All present viceroys are gathered before any governor is judged, so the order of the member
    // list cannot hide one. New viceroys join the list below, which makes a second governor of the
    // same country wait within the same call.
    for (int k = 0; k < n; ++k)
        if (GetAnyPersonById(static_cast<int>(members[k])).GetClass() == 7) viceroys[v++] = members[k];
    for (int k = 0; k < n; ++k) {
        const int id = static_cast<int>(members[k]);
        CPerson& p = GetAnyPersonById(id);
        const int cls = p.GetClass();
        if (cls == 6 && p.GetWarriorMerit() >= VICEROY_MERIT) {
            // One viceroy to a country: a governor whose country already has
            // one waits.
            if (bHasHomeCastleInCountry(HomeCountry(id), viceroys, v)) continue;
            p.SetClass(7, 1, 1);
            viceroys[v++] = members[k];
        } else if (cls >= 1 && cls <= 4 && bIsPromotionDue(id)) {
            PromotePerson(id);
        }
    }
}

int bIsWeakOutlyingCastle(CPlace& place) {
    const int id = place.GetPlaceId();
    if (!bIsCastleId(id)) return 0;
    CCastle& castle = GetCastleById(id);
    const int me = GetProtagonistId();
    if (bIsPersonId(me) && GetPerson(me).GetHomePlaceId() == id) return 0;
    return castle.IsInShortage() && !castle.bIsLordsSeat() ? 1 : 0;
}

// The castle list is taken once at the start, but holders are read afresh for each castle, since
// an earlier demotion may already have passed a later castle to the lord.
void DemoteWeakCastellans(CForce& force) {
    const int lord = force.GetHeadId();
    const int lordHome = force.GetLordPlaceId();
    uint32_t castles[CASTLE_COUNT];
    const int n = QueryCastles(castles, 0x8000000, nullptr, force.GetId(), COUNTRY_NONE, PROVINCE_ANY);
    for (int k = 0; k < n; ++k) {
        CPlace& place = GetPlaceById(static_cast<int>(castles[k]));
        if (!bIsWeakOutlyingCastle(place)) continue;
        const int h = place.GetHolderId();
        if (h < 0 || h >= PERSON_BOUND) continue;
        CPerson& holder = GetAnyPersonById(h);
        if (!holder.IsClassInUpperSet() || holder.IsClassInTopSet()) continue;
        // He loses every castle he holds, not just the weak one, as he is about to live at the
        // lord's home.
        for (int c = 0; c < CASTLE_COUNT; ++c)
            if (GetPlaceById(c).GetHolderId() == h) GetPlaceById(c).SetHolderId(lord);
        holder.SetClass(5, 1, 1);
        holder.SetHomePlace(lordHome);
        holder.ClearJob();
        uint32_t followers[STATUS_PERSON_COUNT];
        const int m = QuerySubordinates(h, followers, 0x40000000, nullptr, PLACE_NONE, 7);
        for (int j = 0; j < m; ++j) {
            CPerson& s = GetAnyPersonById(static_cast<int>(followers[j]));
            const int standing = s.GetVassalStatus();
            // Followers of status 2 and 3 move to the lord's home with him, and status 3 also
            // falls to 1 with no person attached. Others are left as they are.
            if (standing != 2 && standing != 3) continue;
            s.SetHomePlace(lordHome);
            if (standing == 3) s.SetStanding(1, PERSON_NONE);
        }
    }
}
