// The one channel through which the person interactions talk: lines of
// persons, narration, questions, menus and the lists shown between lines.
// By default it is the talk window; a recorder may take its place to keep
// the transcript of a conversation and answer its questions.
#pragma once

#include "ui/message_formatter.h"

#include <cstdint>

struct MenuDesc;
struct CPersonListParams;
struct CListSelection;

class CInteractionTalk {
public:
    virtual ~CInteractionTalk() = default;
    virtual void Say(int speaker, MessageId id, int listener);
    // The line is left standing in the window without a click awaited; what
    // follows (a popup, say) is asked over it.
    virtual void SayWithoutWaiting(int speaker, MessageId id, int listener);
    virtual int AskYesNo(int speaker, MessageId id, int listener);
    // The text of the message with no speaker.
    virtual void Narrate(MessageId id);
    virtual int AskYesNoText(MessageId id);
    // The text of the message in the talk window's picture mode, above a
    // card shown in the middle of the screen; the window closes after it.
    virtual void NarrateOverPicture(MessageId id);
    // The chosen item's value, -1 on a cancel.
    virtual int AskMenu(MenuDesc* menu, int speaker, MessageId id, int listener);
    // A popup menu on its own, without a line in the talk window.
    virtual int RunMenu(MenuDesc* menu);
    // A menu asked with a text of the code's own.
    virtual int AskMenuText(MenuDesc* menu, int speaker, const char* text, int listener);
    // The item chosen from a list of items (after the talk window closed);
    // -1 on a cancel.
    virtual int ChooseItem(const uint32_t* ids, int count);
    // The same with the list's columns chosen (the item list's column mask:
    // 2 kind, 4 grade, 8 price, 16 count; the name is always shown).
    virtual int ChooseItemShowing(const uint32_t* ids, int count, uint32_t columns);
    // The same keeping the list's sort and tab in `selection` from one
    // showing to the next.
    virtual int ChooseItemKeeping(CListSelection& selection, const uint32_t* ids, int count, uint32_t columns);
    // The item list in information mode (after the talk window closed):
    // items not yet appraised show as such; the item picked, -1 on a cancel.
    virtual int ShowItemList(const uint32_t* ids, int count);
    // The same with a price beside each item (the value column).
    virtual int ChooseItemPriced(const uint32_t* ids, const uint32_t* prices, int count);
    // A trade route chosen from a list shown at z-order z (after the talk
    // window closed); -1 on a cancel.
    virtual int ChooseTradeRoute(const uint32_t* ids, int count, uint32_t z);
    virtual void Close();
    // A person list shown for reading, after the talk window closed.
    virtual void ShowPersons(uint32_t* ids, int count);
    // An amount asked with the number dialog opening on 0: what it shows when
    // decided (the range minimum..maximum is offered, 0 stays possible), -1 on
    // a cancel.
    virtual int AskAmount(int minimum, int maximum, const char* unit, const char* prompt);
    // The same with the value the dialog starts from.
    virtual int AskAmountFrom(int minimum, int maximum, int initial, const char* unit, const char* prompt);
    // A sound effect that marks an outcome of the talk.
    virtual void Sound(int effect);
    // The yes/no popup without a line of its own.
    virtual int AskYesNoPopup();
    // A person chosen from a list (the person list dialog); 1101 on a cancel.
    virtual int ChoosePerson(uint32_t* ids, int count, CPersonListParams* params);
    // The same with one enable flag per person (null: all enabled).
    virtual int ChoosePersonOf(uint32_t* ids, int count, CPersonListParams* params, uint32_t* enabled);
    // Up to capacity persons chosen from the list with columns into marks;
    // the number chosen, -1 on a cancel.
    virtual int ChoosePersonsWithColumns(uint32_t* ids, int count, uint32_t* marks, uint32_t capacity,
                                         CPersonListParams* params);
    // A place chosen on the place map (mode 2); 275 on a cancel.
    virtual int ChoosePlaceOnMap(const uint32_t* ids, int count);
    // A target place chosen in the place list dialog (kind 8); 275 on a
    // cancel or with nothing to choose.
    virtual int ChooseTargetPlace(const uint32_t* ids, int count);
    // A merchant house's name and its reading from the name entry (buffers
    // of size bytes); 0 on a cancel.
    virtual int AskHouseName(char* name, char* reading, uint32_t size);
    // A place chosen in the place dialog of the given kind; 275 on a cancel.
    virtual int ChoosePlaceOfKind(int kind, const uint32_t* ids, int count);
    // A faction chosen from the faction list; -1 on a cancel.
    virtual int ChooseFaction(const uint32_t* ids, int count);
    // Goods chosen from the goods list; 101 on a cancel.
    virtual int ChooseGoods(const uint32_t* ids, int count);
    // A court post for the person from the post list; 151 on a cancel.
    virtual int ChoosePost(int person, uint32_t* posts, int count);
    // The information window of an item, after the talk window closed.
    virtual void ShowItem(int item);
    // The bare item panel at (208, 140) over the talk, with the item's value,
    // until a key or a button.
    virtual void ShowItemPanel(int item);
};

CInteractionTalk& InteractionTalk();
// Null goes back to the talk window.
void SetInteractionTalk(CInteractionTalk* talk);

// The protagonist's id as speaker or listener.
int Me();
// P says m (to the protagonist).
void Says(int speaker, MessageId id);
// The protagonist says m to P.
void ISay(MessageId id, int listener);
int Asks(int speaker, MessageId id);
