// Death of persons and the succession of the protagonist's lord: a death is
// announced for what it means to the protagonist; the head of his own faction
// is marked as dying and the protagonist is brought to him, and the
// succession then chooses the heir, installs him and may see a disappointed
// relative break away.
#pragma once

#include <cstdint>

// The death follow-up of one person, as the world's monthly person update
// hands it over.
void HandlePersonDeath(int person);
// The world's name for the same entry.
inline void RunPersonDeath(int person) { HandlePersonDeath(person); }

void AnnounceLordDying(int lord);
// 1 when something was said.
int AnnouncePersonDeath(int person);
void ProtagonistLosesSuperior(int deceased);
// Whether the person is one the protagonist holds dear: his spouse, a
// companion or a relative.
int IsCloseToProtagonist(int person);

// The person founds a lord's house of his own in a free force; 1 when he
// did, with the officer who came over with him (1101 when none).
int FoundNewForce(int person, int mode, int* follower, int keep);
// A castle of the force for a new holder, other than the one given.
int FindCastleForNewHolder(int force, int except);

// The heir's key, compared unsigned, largest first.
uint32_t ComputeHeirKey(int candidate, int deceased);

class LordSuccession {
public:
    LordSuccession();
    void Run(int allowSplit, int show);
    void ChooseHeirs();
    void ShowFuneral();
    int bRunnerUpBreaksAway();
    void RunnerUpBreaksAway();
    void ProtagonistChoosesSide();
    void ProtagonistFollowsRunnerUp(int promote);
    void Finish();

    uint32_t heir;
    uint32_t runnerUp;
    uint32_t deceased;
    int faction;
    uint32_t show = 0;
};
