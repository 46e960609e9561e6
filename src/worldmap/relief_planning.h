// The relief planning window: the protagonist picks, on the place map, which
// candidate place to ask for relief, the kind of help, the provisions asked,
// the stronghold to strike and the gift offered. It changes nothing in the
// world; the request itself does that.
#pragma once

#include "engine/controls.h"
#include "ui/message_formatter.h"

#include <cstdint>

class CArmy;
class CInfoPanel;
class CPlaceListDialog;

// The window's situation: 0 the army heads for no place (only the join kind,
// no menu), 1 it marches on its place, 2 it stands at it in a siege.
int GetReliefPlanMode(const CArmy& army);

// The chosen place, or 275 when the player gives up or the army has no
// destination. On a choice: kind 0..2, gift and asked in multiples of 1000
// (asked for kind 1 only), target the stronghold to strike (kind 2 only).
int nChooseReliefPlace(const CArmy& army, const int32_t* places, int count, int* kind, int* gift, int* asked,
                       int* target);

// The picked place's information panel over the map.
class CReliefPlacePanel : public CContainer {
public:
    ~CReliefPlacePanel() override;
    void Open(int place, int centred);
    void Hide() override;
    CInfoPanel* panel = nullptr;
};

// The window's questions and lines. The default asks on the screen; a test
// may answer them.
class CReliefPlanTalk {
public:
    virtual ~CReliefPlanTalk() = default;
    // The modal result of a place map: an index into its list, or beyond it
    // when the map was closed.
    virtual int32_t RunMap(CPlaceListDialog& dialog);
    virtual int AskYesNo(MessageId id);
    // A line the player reads and clicks away.
    virtual void Say(MessageId id);
    // A line left standing while a menu, a number or a map is asked.
    virtual void Prompt(MessageId id);
    // The chosen item, -1 on a cancel.
    virtual int Menu(const char* const* labels, int count);
    // The number, -1 on a cancel.
    virtual int32_t AskNumber(uint32_t minimum, uint32_t maximum, const char* unit, const char* prompt);
    // The talk window put away.
    virtual void Close();
};
CReliefPlanTalk& ReliefPlanTalk();
// Null goes back to the screen.
void SetReliefPlanTalk(CReliefPlanTalk* talk);
