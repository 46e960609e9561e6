// Obstructing a rival house's project during the town development contest:
// one short scene per project kind; success takes development from the
// rival project, failure marks it as tried.
#pragma once

#include <cstdint>

class CPictureWindow;

// The rival project in this place; pays the cost and plays the scene of
// its kind. 0 success, 1 failure (the player is sent to the world map).
int ContestObstruct(int place);

// The parts of a scene, callable alone.
// Twice the first skill plus the second, of the protagonist.
int ObstructionStrength(int kind);
// The average of the rival members' (X + Y) / 2 at the rival's seat; 0 when
// nobody is there. *speaker gets the failure speaker.
int ObstructionDefence(int project, int* speaker);
// The chance c = strength - defence + 100 (no draw below 1): 1 success; a
// failure marks the project as tried (1) and answers 0.
int ObstructionSucceeds(int project, int strength, int defence);
// After a success: r = Rand(250) - 3 x defence + 500 is taken from the
// project (not below 0) and marks it; answers the drop in hundreds.
int ApplyObstructionLoss(int project, int defence);
// Both in one: answers 0 success, 1 failure. *shownLoss gets the drop in
// hundreds.
int ObstructionOutcome(int project, int strength, int defence, int* shownLoss);

int ObstructTempleProject(int project);
int ObstructSchoolProject(int project);
int ObstructTownhouseProject(int project);
int ObstructFestivalProject(int project);
int ObstructTeaPartyProject(int project);
int ObstructMarketProject(int project);

// The full-screen picture window the scenes share: made on demand at
// z-order 1282 with a blank keyed surface, hidden; hidden again with an iris
// and freed.
constexpr uint32_t kObstructionPictureZ = 1282;
CPictureWindow* CreateObstructionPicture();
CPictureWindow* GetObstructionPicture();
void HideObstructionPicture();
void FreeObstructionPicture();
