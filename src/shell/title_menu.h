// The title menu: a painted screen with ten item pictures, each with its
// vertical name plate; the item under the mouse lights up with a pulsing
// ornament at its corner while petals drift over the whole screen. Items the
// player has not unlocked are greyed, have no plate and cannot be chosen.
#pragma once

#include "engine/controls.h"

#include <array>
#include <cstdint>

class CPictureWindow;
class CSurface;
class CTitleFallingSprite;

constexpr int kTitleMenuItems = 10;
enum TitleMenuItem : int32_t {
    TITLE_NEW_GAME = 0,
    TITLE_LOAD = 1,
    TITLE_CARDS = 2,
    TITLE_EVENT_PICTURES = 3,
    TITLE_BONUS_PICTURES = 4,
    TITLE_MUSIC_ROOM = 5,
    TITLE_MINI_GAMES = 6,
    TITLE_OFFICER_EDITOR = 7,
    TITLE_GUIDED_START = 8,
    TITLE_QUIT = 9,
};

// The ten enable flags by the system file and the save files.
void GetTitleMenuEnables(int flags[kTitleMenuItems]);
// The same rules over given facts (for the checks that need no files).
void TitleMenuEnablesFor(int saveFiles, int seenIds, int anyExtraFlag, int flags[kTitleMenuItems]);

class CTitleMenuWindow : public CContainer {
public:
    CTitleMenuWindow() = default;
    ~CTitleMenuWindow() override;

    void OnTimer() override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(uint32_t z, const int flags[kTitleMenuItems]);
    // The enabled item whose picture (on an opaque pixel) or name plate holds
    // the point, the first in index order; -1 when none.
    int HitTestItem(const CPoint& p) const;
    // Lights the item under the mouse (-1: none) and puts the old one back.
    void SetHoveredItem(int item);
    // The ornaments' opacity at a moment: a pulse of two seconds, 1 to 255.
    static uint8_t OrnamentOpacityAt(uint32_t ticks);

    int HoveredItem() const { return m_hovered; }
    CPictureWindow* ItemPicture(int i) const { return m_items[i]; }
    CPictureWindow* ItemPlate(int i) const { return m_plates[i]; }
    CPictureWindow* ItemOrnament(int i) const { return m_ornaments[i]; }

private:
    void MakePlate(int i);
    void ShowItemState(int i, bool lit);

    CSurface* m_backdrop = nullptr;
    std::array<CPictureWindow*, kTitleMenuItems> m_items{};
    std::array<CPictureWindow*, kTitleMenuItems> m_plates{};
    std::array<CPictureWindow*, kTitleMenuItems> m_ornaments{};
    std::array<CPictureWindow*, 9> m_decorations{};
    std::array<CTitleFallingSprite*, 10> m_petals{};
    uint32_t m_timerId = 0;
    uint32_t m_z = 0;
    std::array<int, kTitleMenuItems> m_enabled{};
    int m_hovered = -1;
    bool m_built = false;
};

// Runs the title menu for one choice and answers the chosen item 0..9 (-1
// only when a shell request closed every modal loop).
int32_t RunTitleMenuWindow();
