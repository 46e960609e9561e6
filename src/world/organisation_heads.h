// What founding a faction and installing its new head share across the kinds:
// the head taken into the faction, the relations it starts from, and the
// followers who come along from the faction he leaves.
#pragma once

class CFaction;

// The head joins the faction with the class of its head, standing 0 without
// superior, and his job ends.
void TakeHeadIntoFaction(int head, int faction, int cls);
// The relation row's departure counter, state towards the protagonist and
// funds become 0; every other faction's relation ends. Friendship: with a
// former faction of the same kind, 0 towards it and min(20 - its friendship
// towards z, 12) towards every other z; else level 3. Pacts end both ways.
void ResetRelationsOfNewHead(CFaction& faction, int former);
// How the kinds differ when a new head is installed: the notoriety he and
// each follower who joins gain, the former-relation flag they get when the
// protagonist led the faction they leave, and whether the protagonist's
// client check runs (forces only).
struct HeadInstallRules {
    int headNotoriety;
    int followerNotoriety;
    int formerRelation;
    bool clientCheck;
};
// Installs the person as the new head of the faction (its founding) and
// takes along his own men from the faction he leaves: an attached retainer
// only when asked and willing, else he stays there as a vassal at its seat.
void InstallHeadWithFollowers(CFaction& faction, int person, int askFollowers, int notify,
                              const HeadInstallRules& rules);
