// The fading caption: a one-line text in a bar at the bottom of the screen
// whose background and text fade in and out in eight steps. The world-map
// travel, siege and melee screens set texts or message numbers on it and step
// the fade from their own loops, or let a call wait until the fade is done.
#pragma once

#include "ui/picture_window.h"

#include <cstdint>

// One picture serves the fading caption's bar and the shell's caption line
// at the foot of the page: a full line of the page, 25 rows high.
constexpr uint32_t kCaptionBarImage = 0x10023;
constexpr int32_t kCaptionBarWidth = 800, kCaptionBarHeight = 25;
constexpr int32_t kCaptionTextWidth = 708;
constexpr uint32_t kCaptionTextBytes = 100;
constexpr int32_t kCaptionDefaultY = 0x7FFFFFFF;

enum CaptionState : uint32_t {
    kCaptionHidden = 0,
    kCaptionFirstIn = 1,
    kCaptionTextIn = 2,
    kCaptionChanging = 3,
    kCaptionFadingOut = 4,
    kCaptionShown = 5,
};

// Opacity of a layer at a fade step: step x 32, at most 255.
uint8_t CaptionOpacity(int32_t step);

class CFadingCaption {
public:
    CFadingCaption() = default;
    ~CFadingCaption();

    void Create(uint32_t z, int32_t y = kCaptionDefaultY);
    void Show();
    void Hide();
    void Destroy();
    void SetText(const char* text, int wait, int animate);
    void SetMessage(uint32_t messageId, int wait, int animate);
    void FadeOut(int run, int animate);
    void Step();

    CPictureWindow background;
    CCanvasWindow textWindow;
    uint32_t state = kCaptionHidden;
    int32_t backgroundStep = 0;
    int32_t textStep = 0;
    char pendingText[kCaptionTextBytes] = {};
    char shownText[kCaptionTextBytes] = {};
    uint32_t busy = 0;
    uint32_t presents = 0;  // the presents made by waiting calls

private:
    void DrawText(const char* text);
    // Steps until `until`, each step presented with a pause, or all at once.
    void RunSteps(uint32_t until, int animate);
};

// Copies at most `size` - 1 bytes of the text, cut on a character boundary.
void CopyCaptionText(char* dest, uint32_t size, const char* text);
