// Small services the person interactions and the facility scenes share: a
// framed popup that plays a short picture loop while time passes, the
// announcement of the secret arts that come into play in a negotiation, the
// stipend tables of hiring a person, taking a medicine, and the two menus of
// the answer to an offer. The daily draw is in daily_rand.h.
#pragma once

#include "engine/geometry.h"
#include "ui/sprite_window.h"

#include <cstdint>

class CPictureWindow;
class CSurface;

constexpr uint32_t kPicturePopupImage = 4121;
constexpr int kPicturePopupFrames = 10;

class CPicturePopup : public CSpriteWindow {
public:
    CPicturePopup() = default;
    ~CPicturePopup() override;

    // Loads the sheet and shows its first frame at (326, 235).
    void Open();
    // Five frames on, 50 ms apart while the screen effects are on, else at once.
    void Animate();
    void ReleasePicture();

    CSurface* picture = nullptr;
};

// The points of the portraits of one or two announced arts on an 800 x 600
// screen; answers how many stand.
int SecretArtPortraitPoints(int count, CPoint points[2]);
// Catalogue ids of two secret arts; those the protagonist owns are shown.
void AnnounceSecretArts(int first, int second);

// What hiring a person of a class costs the protagonist: his own stipend,
// that of his subordinates and the person's, and what is left to him.
// Answers the subordinates' total.
int DrawStipendTable(CPictureWindow& window, int person, int cls, const CPoint* point);
void DrawStipendRow(CPictureWindow& window, int person, int cls);
// The sum (and the number) of the stipends of the protagonist's subordinates.
int nSumSubordinateStipends(int* count);

void TakeMedicine();

// How "交涉" stands while the protagonist has no reckoning skill: left out of
// the menu, or in it but greyed (the rice and horse dealers).
enum class HaggleEntry { HiddenWithoutReckoning, GreyedWithoutReckoning };
// 0 negotiate, 1 accept, 3 cancelled; "交涉" only with the reckoning skill.
int AskNegotiateOrAccept(HaggleEntry entry = HaggleEntry::HiddenWithoutReckoning);
// 0 accept, 1 cancel (also for a cancelled menu).
int AskAcceptOrCancel();
