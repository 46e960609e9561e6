/*
 * Defines several home actions with empty bodies: a call returns at once and leaves the scene
 * unchanged.
 */
#include "council/home/home_scene.h"

void CHomeScene::AppraiseBelongings() {}
void CHomeScene::HoldMusicGathering() {}
void CHomeScene::MoveHouse() {}
void CHomeScene::ChatWithWife() {}
void CHomeScene::TrainAbility() {}
void CHomeScene::FoundSchool() {}
void CHomeScene::OpenOwnHall() {}
void CHomeScene::GreetBeforeHall() {}
