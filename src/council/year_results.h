// The lord's review of the previous year's results, held in the castle
// audience while the protagonist's story flag 3 is set: the five best
// retainers of the ranking board counted up one by one in the results
// window, and the best rewarded with a higher court post or a treasure.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CItem;
class CPersonButton;
class CScene;
class CSurface;
class CTextButton;

class CYearResultsWindow : public CContainer {
public:
    static constexpr uint32_t kZ = 1280;
    static constexpr int kEntries = 5;
    static constexpr uint32_t kBackPicture = 65586;
    static constexpr uint32_t kFramePicture = 69833;
    static constexpr uint32_t kConfirmCommand = 1;

    CYearResultsWindow(const uint32_t* ids, const uint32_t* values);
    ~CYearResultsWindow() override;
    CYearResultsWindow(const CYearResultsWindow&) = delete;
    CYearResultsWindow& operator=(const CYearResultsWindow&) = delete;

    void Show() override;
    void Hide() override;
    int OnRightClick(UiEventRecord& ev) override;
    void OnEvent(UiEventRecord& ev) override;
    // Draws the entries one after another, 20 frames apart; then the
    // confirm button shows.
    void CountUp();

    // Where entry i (0..4) stands inside the window.
    static CPoint EntryPoint(int i);
    CTextButton* GetConfirmButton() const { return m_confirm; }
    int GetEntriesDrawn() const { return m_drawn; }

private:
    void DrawEntry(int i);

    const uint32_t* m_ids;
    const uint32_t* m_values;
    CTextButton* m_confirm = nullptr;
    CSurface* m_surface = nullptr;
    int m_drawn = 0;
    bool m_open = false;
};

class CYearResultsCeremony {
public:
    static constexpr int kEntries = 5;

    void Reset();
    void Run(CScene* parent);

    // The five entries, largest value first (stable).
    void LoadRanking(uint32_t* ids, uint32_t* values);
    void GrantAward(int person, int value);
    // The first of the lord's other posts of a higher court rank than the
    // person's current post; 151 when none.
    int FindHigherPost(int person);
    void GrantPost(int person, int post);
    void GrantItem(int person);

    int GetLord() const { return m_lord; }
    // The presiding lord; Run takes the head of the protagonist's lord's force.
    void SetLord(int lord) { m_lord = lord; }
    int GetButtonCount() const { return m_buttonCount; }
    CPersonButton* GetButton(int i) const { return i >= 0 && i < m_buttonCount ? m_buttons[i] : nullptr; }

private:
    void DeleteButtons();

    uint32_t m_persons[840] = {};
    int m_count = 0;
    int m_lord = 1101;
    CScene* m_parent = nullptr;
    CPersonButton* m_buttons[kEntries] = {};
    int m_buttonCount = 0;
};

// Items of grade 4 (the query's filter).
uint32_t IsGradeFourItem(CItem& item);
