// Winning a person's registration in the protagonist's catalogue of persons:
// the person registers freely, refuses, or sets a test (a duel, a title that
// impresses him, a fine gift or the quiz).
#pragma once

// Situations of the callers: 0 after an accepted gift, 1 after sparring, 2
// after music, 3..5 particular scenes, 6 other scenes and the council.
// 1 only when a duel ended without his win (or with a shell request).
int TryRegisterPerson(int person, int situation);
// The duel's result when the test is a duel, else 0.
int RunRegistrationTest(int person);
int RunRegistrationDuel(int person);
void RunRegistrationGift(int person);
// A title the protagonist owns that impresses the person at his level; 63
// for none.
int FindImpressiveTitle(int person, int level);
// 1 when the gift of the item passes the person's taste.
int bJudgeGift(int person, int item);
// 1 when the protagonist won a fight with the person on the spot.
int RunPlaceFight(int person);
void RegisterFreely(int person);
// 1064 + n for secret art n (0..53), else 1118.
int SecretArtIndexToCatalogueId(int n);
// The encounter type of a fight on the spot at the facility (the shell's
// destination code); the world map's code 40 asks whether he is on water.
int GetPlaceFightEncounter(int facility, int onWater);
