// The protagonist's own establishments at his home (facilities 35..38: the
// martial-arts hall, the smithy, the clinic and the tea room). They share one
// frame: the protagonist keeps each of them himself, a click on him asks the
// establishment's menu, and leaving always leads back to the home. Work that
// spends days runs under a picture and may be stopped by the player.
#pragma once

#include "facilities/facility_scene.h"

#include <cstdint>

class CPlace;

// How a stretch of work runs.
struct OwnWorkLoop {
    uint32_t picture = 0;         // archive image shown at (240, 164)
    int illMessage = 0;           // what he says when he falls ill
    int illToKeeper = 1;          // said to the keeper (else to himself)
    int councilStops = 1;         // the council summons ends the work
    int sound = -1;               // effect looped on channel 5 while working
    int patients = 0;             // a patient may come (the count + 1000)
    int item = 600;               // item argument of the question
    const char* label = nullptr;  // string argument 0 of the question (Big5)
};

class COwnScene : public CScene {
public:
    static constexpr uint32_t kTalkZ = 1792;

    COwnScene(CPlace* place, uint32_t facility);

    void Enter() override;
    void Run(int one, uint32_t runMode) override;
    void TalkTo(CPerson& person) override;

    int GetHomePlace() const { return m_place; }
    int GetKeeper() const { return m_keeper; }
    // The spouse when he has one, else the protagonist.
    int GetAssistant() const { return m_assistant; }

    // Days of work: the rest of today counts as the first; each further day
    // may be stopped by the player, by illness or by the council's summons.
    // Answers the days spent.
    int nWorkDays(int days, int question, const OwnWorkLoop& how);
    // Closes the loops and goes home.
    void LeaveHome();
    // The establishment's menu, asked by the protagonist with message 14569:
    // the labels are converted into `cache` on first use; the flags hide
    // entries (or, with `disableOnly`, only disable them). The entry chosen.
    int AskOwnMenu(const char* const* text, const char** cache, int count, uint32_t* flags, int disableOnly);

protected:
    // The visit's first words (the hall's challenger); may end the scene.
    virtual void OnArrival() {}
    // The establishment's menu loop.
    virtual void RunOwnMenu() = 0;

    int m_place;
    uint32_t m_facilityToOpen;
    int m_keeper = 1101;
    int m_assistant = 1101;
};

// The custom-item slot forging and utensil making may fill (600: none).
int FindFreeCustomItem();
// A name for a made item: not the name of any item in use or of the goods.
int IsMadeItemNameFree(const char* name);

// The name entry of made items, answered by tests without the dialog; null
// restores the dialog. Answers 1 with a name, 0 when cancelled.
using MadeItemNameEntry = int (*)(char* name, char* reading);
void SetMadeItemNameEntry(MadeItemNameEntry entry);
int AskMadeItemName(char* name, char* reading);
// Asks the name of the new item until it is free and confirmed; 1 when
// named (sound, text `done`, given to him), 0 when a shell request ended it
// (the slot is then freed).
int NameMadeItem(int item, int done);
