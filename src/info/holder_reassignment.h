// Reassigning holders on the place map: a ruler changes who holds each of
// his castles and forts, a merchant-house master who manages each of his
// branches. Changes apply to the world as they are made; the tables they
// touch are copied before the map opens, so that "返回" puts everything back.
#pragma once

#include "ui/message_formatter.h"

#include <cstdint>

class CInfoPanel;
class CPlaceListDialog;
struct CPersonListParams;

void ReassignPlaceHolders(int speaker);
void ReassignBranchManagers(int speaker);
// 1 when the new holder already lived at the place (the old one must leave).
int ChooseNewHolder(int place, int* holder, int home, int faction, int* changed);
int ChooseNewBranchManager(int place, int* manager, int home, int faction, int* changed, int* managers, int count);
// The candidates for the post at the place held by the holder; the count.
int CollectHolderCandidates(uint32_t* out, int place, int holder, int home, int faction);

// The flow's questions; a test may answer them.
class CReassignTalk {
public:
    virtual ~CReassignTalk() = default;
    // The map's modal result: a list index, 283 "決定" or 284 "返回".
    virtual int32_t RunMap(CPlaceListDialog& dialog);
    virtual void Say(int speaker, MessageId id);
    virtual int AskYesNo(int speaker, MessageId id);
    // A person 0..999, or anything else for none.
    virtual int ChoosePerson(uint32_t* ids, int count, CPersonListParams& params);
    // The information panel of the picked place over the map at the
    // z-order, and away.
    virtual void OpenPanel(int place, uint32_t z);
    virtual void ClosePanel();
    // The panel OpenPanel opened, while it is open.
    const CInfoPanel* OpenedPanel() const;
};
CReassignTalk& ReassignTalk();
void SetReassignTalk(CReassignTalk* talk);
