/*
 * Puts a person at the head of a faction and settles the ties this changes.
 * InstallHeadWithFollowers notes what the old faction looked like, has the new one founded under
 * him, then goes through the persons who have him as superior and either brings each across or
 * leaves him behind. The other two functions set up the head's own standing and the faction's
 * relations to the rest. They work on the same saved person and faction data but do not call one
 * another, and each does nothing when given an invalid person or a read-only faction.
 */
#include "world/organisation_heads.h"

#include "info/person_list.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/person.h"
#include "world/person_links.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <vector>

void TakeHeadIntoFaction(int head, int faction, int cls) {
    if (!bIsPersonId(head)) return;
    SetPersonFaction(head, faction);
    SetPersonClass(head, cls);
    SetPersonStanding(head, 0, PERSON_NONE);
    GetPerson(head).ClearJob();
}

void ResetRelationsOfNewHead(CFaction& faction, int former) {
    if (faction.bIsReadOnly()) return;
    int self = faction.GetId();
    faction.SetStateTimer(0);
    faction.SetStateMode(0);
    faction.SetFunds(0);
    // Merchant houses are left out even when the former faction is a house too, so a new house
    // starts at friendship level 3 with everyone.
    bool fromKind =
        bIsValidFactionId(former) && GetFactionKind(former) == GetFactionKind(self) && !faction.IsMerchantHouse();
    for (int z = 0; z < FACTION_COUNT; ++z) {
        if (z == self) continue;
        faction.ChangeRelation(z, RELATION_NONE);
        // If the former faction had friendship 5 with z, 20 - 5 = 15 is held to 12; if it had 14,
        // the new one starts at 6. Old friends of the former faction thus start cooler.
        if (fromKind)
            faction.SetFriendship(
                z, z == former ? 0 : std::min(FRIENDSHIP_MAX - GetFactionById(former).GetFriendship(z), 12));
        else faction.SetFriendshipLevel(z, 3);
        // Merchant houses skip this, so their alliance terms are not touched here.
        if (!faction.IsMerchantHouse()) faction.SetAllianceTermBoth(z, 0);
    }
}

void InstallHeadWithFollowers(CFaction& faction, int person, int askFollowers, int notify,
                              const HeadInstallRules& rules) {
    if (!bIsPersonId(person) || faction.bIsReadOnly()) return;
    int self = faction.GetId();
    int protagonist = GetProtagonistId();
    CEventPerson& head = GetPerson(person);
    int old = head.GetFactionId();
    bool hadFaction = bIsValidFactionId(old);
    // The seat and the leadership of the old faction are read before the founding below, because
    // that changes which faction he belongs to and may change who leads the old one.
    int oldSeat = hadFaction ? GetFactionById(old).GetHomePlaceId() : PLACE_NONE;
    bool protagonistLedOld = hadFaction && GetFactionById(old).GetHeadId() == protagonist;
    if (protagonistLedOld) {
        head.SetFormerVassalFlag(1);
        head.SetFormerRelationFlag(rules.formerRelation);
    }
    if (rules.headNotoriety) head.nAddNotoriety(rules.headNotoriety);
    faction.FoundUnderHead(person);
    if (rules.clientCheck) MoveProtagonistClientHouse(person);
    // A man who had no faction leaves nobody behind, so no followers are looked for.
    if (!hadFaction) return;
    std::vector<int> stayed;
    for (int q = 0; q < STATUS_PERSON_COUNT; ++q) {
        if (q == person) continue;
        CEventPerson& follower = GetPerson(q);
        // Every living man under him, also one not yet on the stage or gone missing.
        if (follower.bIsDead() || !bIsValidFactionId(follower.GetFactionId()) || follower.GetStoredSuperior() != person)
            continue;
        follower.ClearJob();
        if (follower.GetVassalStatus() == 3) {
            // When followers are not asked, a retainer of status 3 counts as unwilling and stays.
            // Followers of another status are never asked and come along.
            bool follows = askFollowers && WillFollowNewHead(person, q);
            if (askFollowers && person == protagonist) {
                if (!follows) stayed.push_back(q);
            } else if (askFollowers && notify && bIsPersonId(protagonist) &&
                       GetPerson(protagonist).GetStoredSuperior() == person) {
                // The faction named is the one he ends up in.
                g_MessageText.SetPersonArg(static_cast<uint32_t>(q), 0);
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(follows ? self : old), 0);
                WorldText(follows ? 6520 : 6521);
            }
            if (!follows) {
                // He stays with the faction he served, as a vassal at its seat.
                follower.SetStandingBits(1, PERSON_NONE);
                // A stayer's faction is not written; only his standing, his superior and his home
                // change.
                follower.SetHomePlace(oldSeat);
                if (person == protagonist) {
                    follower.SetFormerVassalFlag(1);
                    follower.SetFormerRelationFlag(0);
                }
                continue;
            }
        }
        if (protagonistLedOld) {
            follower.SetFormerVassalFlag(1);
            follower.SetFormerRelationFlag(rules.formerRelation);
        }
        if (rules.followerNotoriety) follower.nAddNotoriety(rules.followerNotoriety);
        follower.SetStandingBits(1, PERSON_NONE);
        // The link to the old superior is cut before the faction changes, so he arrives as a
        // direct vassal of the new faction.
        SetPersonFaction(q, self);
        if (rules.clientCheck) MoveProtagonistClientHouse(q);
    }
    if (person == protagonist && notify) {
        if (stayed.empty()) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(protagonist), 0);
            WorldText(15043);
        } else {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(stayed.front()), 0);
            WorldText(15044);
            // The message is closed before the list of those who stayed opens.
            g_MessageWindow.End();
            std::vector<uint32_t> ids(stayed.begin(), stayed.end());
            ShowPersonList(ids.data(), static_cast<int>(ids.size()), 1);
        }
    }
}
