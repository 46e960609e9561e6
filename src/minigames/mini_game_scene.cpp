/*
 * Carries out what the skill game scenes share: attaching and detaching in stacking order,
 * speaking through the talk panel, and ending. Hide and a scene's destructor both lead to
 * TearDown, which does its work once.
 */
#include "minigames/mini_game_scene.h"

#include "engine/screen_buffer.h"
#include "world/protagonist.h"

int CMiniGameScene::Attach() {
    return AttachMiniGameScene(
        *this, talk, [this](PartVisit visit) { return ForEachPart(visit); }, hoverFrame, gauge);
}

int CMiniGameScene::Detach() {
    return DetachMiniGameScene(
        *this, talk, [this](PartVisit visit) { return ForEachPart(visit); }, hoverFrame, gauge);
}

void CMiniGameScene::Hide() { TearDown(); }

void CMiniGameScene::TearDown() {
    // With both pointers null the scene was not set up or has already ended, so a destructor
    // running after Hide does nothing.
    if (!talk && !background) return;
    BeginScreenUpdate();
    // Named with its class, since a plain Hide would come straight back into TearDown.
    CContainer::Hide();
    DestroyMiniGamePart(gauge);
    DestroyMiniGamePart(hoverFrame);
    FreeParts();
    EndMiniGameScene(*this, talk, background, savedMusic);
}

void CMiniGameScene::Say(int who, uint32_t message, int wait, int side, CWindow* tick) {
    if (talk) talk->SayMessage(who, message, wait, side, tick);
}

void CMiniGameScene::Say(int who, uint32_t message, int wait) { Say(who, message, wait, 0, wait ? this : nullptr); }

void CMiniGameScene::ProtagonistSays(uint32_t message, int wait) { MiniGameProtagonistSays(talk, message, wait, this); }

bool CMiniGameScene::bOfferRules() {
    talk->SetSideVisible(0, 1);
    // Just the start answer, 0, declines the rules: 1 and a closed menu (-1) both return true.
    if (AskMiniGameStart() != 0) return true;
    talk->SetPerson(GetProtagonistId(), 0);
    return false;
}
