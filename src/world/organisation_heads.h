// What founding a band or a merchant house and installing its new head share:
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
// Installs the person as the new head of a band or house (its founding), and
// takes along the followers who were his own men in the faction he left.
void InstallOrganisationHead(CFaction& faction, int person, int askFollowers, int notify, int keep,
                             int headNotoriety, int followerNotoriety);
