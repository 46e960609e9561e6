// Person buttons: persons as clickable portraits in a frame. CPortraitButton
// shows the portrait in a frame of four faces (or one); CPersonButton adds a
// small decorated plate under it with the person's name, or "？？？" for a
// person the protagonist has not met when the screen asks for that.
#pragma once

#include "ui/picture_window.h"
#include "ui/sprite_button.h"

#include <cstdint>
#include <string>

constexpr uint32_t kFourFaceFrame = 69816;  // normal, pressed, hover, disabled side by side
constexpr uint32_t kOneFaceFrame = 69833;
constexpr int32_t kFrameWidth = 96, kFrameHeight = 94, kPortraitSize = 80;
constexpr uint16_t kPersonNameColour = 0x1084;

// The person's full name, or "？？？" for a stranger when strangers are hidden.
std::string GetPersonNameOrUnknown(int person, int hideStrangers);
// The plate width for a name: (max(bytes - 4, 0), lowest bit cleared) x 8 + 56.
int32_t CalcLabelWidth(const char* text);

// Copies the 80 x 80 area of a portrait, with its alpha plane when it has
// one, into the faces of a frame surface: face k of a four-face frame at
// (96k + 6, 5), the pressed one 2 pixels right and down; a one-face frame's
// at (5, 5).
void CopyPortraitIntoFaces(CSurface* faces, const CSurface& portrait, bool fourFaces);
// The person's portrait copied into the faces as above. False for no
// portrait.
bool DrawPortraitIntoFaces(CSurface* faces, int person, bool fourFaces);

class CPortraitButton : public CSpriteButton {
public:
    void Create(int person, uint32_t id, uint32_t z, const CPoint& point, CNode* parent, uint32_t frameStyle);
    void DrawFace(int person);
    void DestroyParts();

    uint32_t person = 1101;
    uint32_t frameStyle = 0;
};

class CPersonButton : public CSpriteButton {
public:
    ~CPersonButton() override;

    int Attach() override;
    int Detach() override;
    int OnLeftClick(UiEventRecord& ev) override;

    void Create(int person, uint32_t id, uint32_t z, const CRect& rect, CNode* parent, int singleFace,
                int hideStrangers, int centreName);
    void DrawNamePart();
    void SetShown(int flag);
    void DestroyParts();
    int HitTestParts(const CPoint& point);

    uint32_t person = 1101;
    CPictureWindow* namePlate = nullptr;
    CCanvasWindow* nameText = nullptr;
    uint16_t nameColour = kPersonNameColour;
    uint32_t singleFace = 0;
    uint32_t hideStrangers = 0;
};
