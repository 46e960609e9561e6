// The settings window "環境設定" (music and effect volumes, five options and
// the mini-game settings) and the mini-game window "迷你遊戲設定" that chooses,
// for each of sixteen mini-games, whether the player plays it or it is
// settled on its own. The volumes change live while the window is open; the
// options only on "決定"; cancelling puts the volumes back.
#pragma once

#include "shell/settings_backgrounds.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CSpriteButton;
class CTextButton;

enum SettingsCommand : uint32_t {
    kSettingsMusicDown = 256,
    kSettingsMusicUp = 257,
    kSettingsEffectDown = 258,
    kSettingsEffectUp = 259,
    kSettingsFirstOption = 260,  // two per option row: value 0, value 1
    kSettingsMiniGames = 270,
    kSettingsDecide = 271,
    kSettingsCancel = 272,
};

// Option rows in the order they are shown.
enum SettingsOption : int {
    kOptionNinjaReports = 0,
    kOptionYesNoPosition = 1,
    kOptionDisplay = 2,  // 1 = windowed
    kOptionScreenEffects = 3,
    kOptionMiniGameHelp = 4,  // 1 = no explanations
    kOptionCount = 5,
};

constexpr uint32_t kVolumeDownPicture = 536580;
constexpr uint32_t kVolumeUpPicture = 536581;
constexpr uint32_t kMiniGamePreviewPicture = 536585;

class CSettingsDialog : public CContainer {
public:
    // The working values from the shell: the display from the settings
    // store, the rest from the shell's settings words.
    CSettingsDialog();
    ~CSettingsDialog() override;

    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create(int newGame);
    void BuildControls(int newGame);
    void Refresh();

    int openingMusic = 0;
    int music = 0;
    int openingEffects = 0;
    int effects = 0;
    std::array<int, kOptionCount> options{};
    uint32_t playedMask = 0;

    CSurface* backdrop = nullptr;
    std::array<CSpriteButton*, 4> arrows{};
    std::array<CTextButton*, size_t{2} * kOptionCount> optionButtons{};
    std::array<CTextButton*, 3> commandButtons{};

private:
    void Cancel();
    void Confirm();
    void SetMusic(int volume);
    void DrawVolumes();
    bool m_built = false;
};

// The settings window, modal; 1 when confirmed, 0 when cancelled. At the
// start of a new game its cancel button reads "返回", else "停止".
int RunSettingsDialog(int newGame);

class CMiniGameDialog : public CMiniGameSettingsDialog {
public:
    explicit CMiniGameDialog(uint32_t* mask);
    ~CMiniGameDialog() override;

    int OnRightClick(UiEventRecord& ev) override;
    void Hide() override;
    void OnEvent(UiEventRecord& ev) override;

    void Create();
    void BuildButtons();
    void Refresh();
    // Shows the preview of mini-game k (0..15), or hides it for -1.
    void ShowPreview(int k);

    uint32_t* mask = nullptr;
    std::array<CTextButton*, 2 * kToggles + 2> buttons{};
    CPictureWindow* preview = nullptr;
    int previewShown = -1;

private:
    bool m_built = false;
};

// The mini-game window over the played mask; 1 when confirmed (the mask then
// holds the sixteen rows as bits 0..15), 0 when cancelled.
int RunMiniGameDialog(uint32_t* mask);
