/*
 * Puts the talk, questions and choice lists of the person interactions on screen. Speaking opens
 * the shared message window when it is closed and leaves it open for the next line, while most
 * choosers end it before their list appears. Says, ISay and Asks are shorthands with the
 * protagonist as one side of the talk; they go through g_talk, which SetInteractionTalk can point
 * at another object.
 */
#include "persons/interaction_talk.h"

#include "council/command/court_posts.h"

#include "info/faction_tables.h"
#include "info/goods_list.h"
#include "info/item_list.h"
#include "info/item_window.h"
#include "info/person_list.h"
#include "info/place_map.h"
#include "info/trade_route_list.h"
#include "ui/card_window.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/name_entry.h"

#include <vector>
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "ui/talk_sound.h"
#include "ui/yes_no_popup.h"
#include "world/ids.h"
#include "world/protagonist.h"

namespace {
CInteractionTalk g_windowTalk;
// Never null: it starts at the window-backed object, and SetInteractionTalk puts that one back
// when given null.
CInteractionTalk* g_talk = &g_windowTalk;

// Begins the window only when none is open, so a run of lines shares one window.
void Open() {
    if (!g_MessageWindow.bIsOpen()) g_MessageWindow.Begin(kTalkZOrder);
}
}  // namespace

void CInteractionTalk::Say(int speaker, MessageId id, int listener) {
    Open();
    g_MessageWindow.ShowMessage(speaker, id, listener, 1);
}

// Differs from Say only in the last argument, 0 instead of 1, so the caller goes on while the line
// is still shown.
void CInteractionTalk::SayWithoutWaiting(int speaker, MessageId id, int listener) {
    Open();
    g_MessageWindow.ShowMessage(speaker, id, listener, 0);
}

int CInteractionTalk::AskYesNo(int speaker, MessageId id, int listener) {
    Open();
    return g_MessageWindow.AskYesNo(speaker, id, listener);
}

// The text is composed at this call, so its arguments must already be set in g_MessageText.
void CInteractionTalk::Narrate(MessageId id) {
    Open();
    g_MessageWindow.ShowText(g_MessageText.GetText(id), nullptr, 1);
}

// The window has to be ended and begun again to change its depth. Ending it afterwards lets the
// next line open one at the usual kTalkZOrder.
void CInteractionTalk::NarrateOverPicture(MessageId id) {
    g_MessageWindow.End();
    g_MessageWindow.Begin(kCentredCardZ);
    g_MessageWindow.ShowText(g_MessageText.GetText(id), nullptr, 1);
    g_MessageWindow.End();
}

int CInteractionTalk::AskYesNoText(MessageId id) {
    Open();
    return g_MessageWindow.AskYesNoText(g_MessageText.GetText(id), nullptr);
}

int CInteractionTalk::AskMenu(MenuDesc* menu, int speaker, MessageId id, int listener) {
    Open();
    return g_MessageWindow.AskMenu(menu, speaker, id, listener);
}

// Leaves the message window as it is, neither opening nor ending it.
int CInteractionTalk::RunMenu(MenuDesc* menu) { return RunPopupMenu(menu, 0, nullptr); }

// Takes finished text instead of a message id; the listener has no influence here.
int CInteractionTalk::AskMenuText(MenuDesc* menu, int speaker, const char* text, int listener) {
    (void)listener;
    Open();
    return g_MessageWindow.AskMenuSpeakerText(menu, speaker, text);
}

int CInteractionTalk::ChooseItem(const uint32_t* ids, int count) { return ChooseItemShowing(ids, count, 22); }

// Each call starts with a fresh selection. A caller that wants the list to keep its state between
// calls holds the selection itself and uses ChooseItemKeeping.
int CInteractionTalk::ChooseItemShowing(const uint32_t* ids, int count, uint32_t columns) {
    CListSelection selection;
    return ChooseItemKeeping(selection, ids, count, columns);
}

int CInteractionTalk::ChooseItemKeeping(CListSelection& selection, const uint32_t* ids, int count, uint32_t columns) {
    g_MessageWindow.End();
    const int item = nChooseItem(&selection, ids, count, nullptr, 0, columns, nullptr, 1360, 1);
    // Anything outside the item range comes back as -1, so callers of the item choosers test for
    // -1 and not for ITEM_NONE.
    return item >= 0 && item < ITEM_COUNT ? item : -1;
}

int CInteractionTalk::ShowItemList(const uint32_t* ids, int count) {
    g_MessageWindow.End();
    CListSelection selection;
    // The :: is needed to reach the free function, which the member of the same name hides.
    const int item = ::ShowItemList(&selection, ids, count, 30, 1360, 2);
    return item >= 0 && item < ITEM_COUNT ? item : -1;
}

int CInteractionTalk::ChooseItemPriced(const uint32_t* ids, const uint32_t* prices, int count) {
    g_MessageWindow.End();
    CListSelection selection;
    const int item = nChooseItem(&selection, ids, count, nullptr, 0, 30, prices, 1360, 0);
    return item >= 0 && item < ITEM_COUNT ? item : -1;
}

int CInteractionTalk::ChooseTradeRoute(const uint32_t* ids, int count, uint32_t z) {
    g_MessageWindow.End();
    const int route = nChooseTradeRoute(ids, count, z, 0);
    // Anything outside the route range becomes -1, as with the items.
    return route >= 0 && route < TRADE_ROUTE_COUNT ? route : -1;
}

void CInteractionTalk::Close() { g_MessageWindow.End(); }

void CInteractionTalk::ShowPersons(uint32_t* ids, int count) {
    g_MessageWindow.End();
    ShowPersonList(ids, count, 1);
}

// The dialog opens on 0: the digits typed on the keyboard append to the value
// shown, so any other start would be added in front of the amount typed.
int CInteractionTalk::AskAmount(int minimum, int maximum, const char* unit, const char* prompt) {
    return AskAmountFrom(minimum, maximum, 0, unit, prompt);
}

// The three numbers are cast to unsigned, so they must be 0 or more.
int CInteractionTalk::AskAmountFrom(int minimum, int maximum, int initial, const char* unit, const char* prompt) {
    return AskNumber(static_cast<uint32_t>(minimum), static_cast<uint32_t>(maximum), static_cast<uint32_t>(initial),
                     unit, prompt, nullptr, 1);
}

void CInteractionTalk::Sound(int effect) { PlayTalkEffect(effect, 0); }

// Any answer other than 1 counts as no.
int CInteractionTalk::AskYesNoPopup() { return ::AskYesNoPopup(nullptr) == 1 ? 1 : 0; }

// The list's answer is handed back unchanged, without the range check the item choosers make.
int CInteractionTalk::ChoosePerson(uint32_t* ids, int count, CPersonListParams* params) {
    g_MessageWindow.End();
    return nChoosePerson(ids, count, params, nullptr, 0, nullptr, nullptr, 0, 0, 1360, 0, 0);
}

int CInteractionTalk::ChoosePersonOf(uint32_t* ids, int count, CPersonListParams* params, uint32_t* enabled) {
    g_MessageWindow.End();
    return nChoosePerson(ids, count, params, nullptr, 0, nullptr, enabled, 0, 0, 1360, 0, 0);
}

int CInteractionTalk::ChoosePersonsWithColumns(uint32_t* ids, int count, uint32_t* marks, uint32_t capacity,
                                               CPersonListParams* params) {
    g_MessageWindow.End();
    return nChoosePersonWithColumns(ids, count, marks, capacity, params, nullptr, nullptr, nullptr, 0, 0, 0);
}

// The ids are copied because the map takes signed numbers; the copy lives until the choice is
// made. The answer is returned unchecked, unlike in ChooseTargetPlace.
int CInteractionTalk::ChoosePlaceOnMap(const uint32_t* ids, int count) {
    g_MessageWindow.End();
    std::vector<int32_t> places(ids, ids + count);
    return nChoosePlace(2, static_cast<uint32_t>(count), places.data(), nullptr, 0, nullptr, 2);
}

// An empty list returns before the window is ended, so the line on screen stays. Any answer that
// is no valid place becomes PLACE_NONE.
int CInteractionTalk::ChooseTargetPlace(const uint32_t* ids, int count) {
    if (count <= 0) return PLACE_NONE;
    g_MessageWindow.End();
    std::vector<int32_t> places(ids, ids + count);
    const int chosen = nChoosePlace(8, static_cast<uint32_t>(count), places.data(), nullptr, 0, nullptr, 0);
    return bIsValidPlaceId(chosen) ? chosen : PLACE_NONE;
}

int CInteractionTalk::AskHouseName(char* name, char* reading, uint32_t size) {
    return AskMerchantHouseName(name, reading, size);
}

// With kind 2 this makes the same choice as ChoosePlaceOnMap.
int CInteractionTalk::ChoosePlaceOfKind(int kind, const uint32_t* ids, int count) {
    g_MessageWindow.End();
    std::vector<int32_t> places(ids, ids + count);
    return nChoosePlace(kind, static_cast<uint32_t>(count), places.data(), nullptr, 0, nullptr, 2);
}

int CInteractionTalk::ChooseFaction(const uint32_t* ids, int count) {
    g_MessageWindow.End();
    return nChooseFactionFromList(ids, count, 1360, 0, 0);
}

int CInteractionTalk::ChooseGoods(const uint32_t* ids, int count) {
    g_MessageWindow.End();
    return nChooseGoods(ids, count, 12, 1360, nullptr, nullptr, nullptr, 0);
}

// The message window is not ended here, so an open line stays up beside the list.
int CInteractionTalk::ChoosePost(int person, uint32_t* posts, int count) {
    return ChoosePostFromList(person, posts, count, nullptr);
}

CInteractionTalk& InteractionTalk() { return *g_talk; }
// Only the pointer is kept, so the object must outlive its use here; passing null restores the
// window-backed one.
void SetInteractionTalk(CInteractionTalk* talk) { g_talk = talk ? talk : &g_windowTalk; }

int Me() { return GetProtagonistId(); }
// The protagonist's id is looked up at each call, so a change of protagonist takes effect with the
// next line.
void Says(int speaker, MessageId id) { g_talk->Say(speaker, id, Me()); }
void ISay(MessageId id, int listener) { g_talk->Say(Me(), id, listener); }
int Asks(int speaker, MessageId id) { return g_talk->AskYesNo(speaker, id, Me()); }

void CInteractionTalk::ShowItem(int item) {
    g_MessageWindow.End();
    ShowItemWindow(item, 0, 1280);
}

// Unlike ShowItem this leaves the message window open.
void CInteractionTalk::ShowItemPanel(int item) { ShowItemPanelUntilClick(item, 2048); }
