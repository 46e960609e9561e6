// A talk channel for the interaction tests: keeps the transcript (speaker,
// message id, listener and the argument slots the line may use) and answers
// questions and menus from a queue (yes when it runs dry).
#pragma once

#include "info/item_list.h"
#include "info/person_list.h"
#include "persons/interaction_talk.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

struct TalkLine {
    char what;  // 'S' say, 'H' a line said without waiting, 'Q' yes/no, 'N' narration, 'P' narration over a
                // picture, 'T' yes/no text, 'M' menu, 'L' list, 'A' amount (id the maximum, number1 the minimum), 'C'
                // person chooser, 'Y' yes/no popup, 'I' item list, 'R' trade route list, 'U' an item list in
                // information mode, 'W' an item's window, 'O' the post list (speaker: the person), 'G' the place map
    int speaker;
    uint32_t id;
    int listener;
    uint32_t person0, person2, affiliation0, place0, number0, number1, item0;
    std::vector<uint32_t> list;
    std::string text;     // an amount's prompt, as the window shows it (Big5)
    int initial;          // the value an amount's dialog starts from
    std::string string0;  // string argument 0 as the line had it (Big5)
};

class CTalkRecorder : public CInteractionTalk {
public:
    CTalkRecorder() { SetInteractionTalk(this); }
    ~CTalkRecorder() override { SetInteractionTalk(nullptr); }

    void Say(int speaker, MessageId id, int listener) override { Add('S', speaker, id, listener); }
    void SayWithoutWaiting(int speaker, MessageId id, int listener) override { Add('H', speaker, id, listener); }
    int AskYesNo(int speaker, MessageId id, int listener) override {
        Add('Q', speaker, id, listener);
        return Next();
    }
    void Narrate(MessageId id) override { Add('N', -1, id, -1); }
    void NarrateOverPicture(MessageId id) override { Add('P', -1, id, -1); }
    int AskYesNoText(MessageId id) override {
        Add('T', -1, id, -1);
        return Next();
    }
    int AskMenu(MenuDesc* menu, int speaker, MessageId id, int listener) override {
        menuEnabled.clear();
        menuShown.clear();
        for (uint32_t i = 0; menu && i < menu->count; ++i) {
            menuEnabled.push_back(menu->enabled ? menu->enabled[i] : 1u);
            menuShown.push_back(menu->shown ? menu->shown[i] : 1u);
        }
        Add('M', speaker, id, listener);
        return Next();
    }
    // A bare popup menu: 'M' with neither speaker nor listener.
    int RunMenu(MenuDesc* menu) override { return AskMenu(menu, -1, 0, -1); }
    int AskMenuText(MenuDesc* menu, int speaker, const char*, int listener) override {
        return AskMenu(menu, speaker, 0, listener);
    }
    int ChooseItem(const uint32_t* ids, int count) override {
        Add('I', -1, 0, -1);
        lines.back().list.assign(ids, ids + count);
        return Next();
    }
    int ChooseItemShowing(const uint32_t* ids, int count, uint32_t columns) override {
        lastColumns = columns;
        return ChooseItem(ids, count);
    }
    int ChooseItemKeeping(CListSelection& selection, const uint32_t* ids, int count, uint32_t columns) override {
        selections.push_back(&selection);
        sortColumns.push_back(selection.sortColumn);
        return ChooseItemShowing(ids, count, columns);
    }
    int ShowItemList(const uint32_t* ids, int count) override {
        Add('U', -1, 0, -1);
        lines.back().list.assign(ids, ids + count);
        return Next();
    }
    int ChooseItemPriced(const uint32_t* ids, const uint32_t* prices, int count) override {
        Add('I', -1, 0, -1);
        lines.back().list.assign(ids, ids + count);
        lastPrices.assign(prices, prices + count);
        return Next();
    }
    int ChooseTradeRoute(const uint32_t* ids, int count, uint32_t) override {
        Add('R', -1, 0, -1);
        lines.back().list.assign(ids, ids + count);
        return Next();
    }
    void Close() override { ++closes; }
    void ShowPersons(uint32_t* ids, int count) override {
        Add('L', -1, 0, -1);
        lines.back().list.assign(ids, ids + count);
    }

    int AskAmount(int minimum, int maximum, const char* unit, const char* prompt) override {
        return AskAmountFrom(minimum, maximum, 0, unit, prompt);
    }
    int AskAmountFrom(int minimum, int maximum, int initial, const char*, const char* prompt) override {
        Add('A', -1, static_cast<uint32_t>(maximum), -1);
        lines.back().number1 = static_cast<uint32_t>(minimum);
        lines.back().initial = initial;
        if (prompt) lines.back().text = prompt;
        if (amounts.empty()) return maximum;
        const int a = amounts.front();
        amounts.pop_front();
        return a;
    }
    void Sound(int effect) override { sounds.push_back(effect); }
    int AskYesNoPopup() override {
        Add('Y', -1, 0, -1);
        return Next();
    }
    int ChoosePerson(uint32_t* ids, int count, CPersonListParams* params) override {
        personParams.push_back(params ? *params : CPersonListParams());
        Add('C', -1, 0, -1);
        lines.back().list.assign(ids, ids + count);
        if (chosen.empty()) return 1101;
        const int p = chosen.front();
        chosen.pop_front();
        return p;
    }

    int ChoosePersonOf(uint32_t* ids, int count, CPersonListParams* params, uint32_t* enabled) override {
        lastEnabled.assign(enabled ? enabled : ids, enabled ? enabled + count : ids);
        return ChoosePerson(ids, count, params);
    }
    // Answers from chosenSets (a cancel when it runs dry).
    int ChoosePersonsWithColumns(uint32_t* ids, int count, uint32_t* marks, uint32_t capacity,
                                 CPersonListParams* params) override {
        personParams.push_back(params ? *params : CPersonListParams());
        Add('C', -1, 0, -1);
        lines.back().list.assign(ids, ids + count);
        if (chosenSets.empty()) return -1;
        const std::vector<int> set = chosenSets.front();
        chosenSets.pop_front();
        uint32_t k = 0;
        for (int p : set)
            if (k < capacity) marks[k++] = static_cast<uint32_t>(p);
        return static_cast<int>(k);
    }
    int ChoosePlaceOnMap(const uint32_t* ids, int count) override {
        Add('G', -1, 0, -1);
        lines.back().list.assign(ids, ids + count);
        return Next();
    }
    // The name entry: 'E', answered from the queue of names (an empty entry
    // is a cancel; "TESSA" when it runs dry).
    int AskHouseName(char* name, char* reading, uint32_t size) override {
        Add('E', -1, 0, -1);
        std::string next = "TESSA";
        if (!names.empty()) {
            next = names.front();
            names.pop_front();
        }
        if (next.empty() || size == 0) return 0;
        std::snprintf(name, size, "%s", next.c_str());
        std::snprintf(reading, size, "%s", next.c_str());
        return 1;
    }
    // The place list dialog: 'G' with speaker 8.
    int ChooseTargetPlace(const uint32_t* ids, int count) override {
        Add('G', 8, 0, -1);
        lines.back().list.assign(ids, ids + count);
        return Next();
    }
    // 'K' a place of a kind (number0 the kind), 'F' a faction, 'D' goods;
    // each answered from the queue.
    int ChoosePlaceOfKind(int kind, const uint32_t* ids, int count) override {
        Add('K', -1, 0, -1);
        lines.back().number0 = static_cast<uint32_t>(kind);
        lines.back().list.assign(ids, ids + count);
        return Next();
    }
    int ChooseFaction(const uint32_t* ids, int count) override {
        Add('F', -1, 0, -1);
        lines.back().list.assign(ids, ids + count);
        return Next();
    }
    int ChooseGoods(const uint32_t* ids, int count) override {
        Add('D', -1, 0, -1);
        lines.back().list.assign(ids, ids + count);
        return Next();
    }
    int ChoosePost(int person, uint32_t* posts, int count) override {
        Add('O', person, 0, -1);
        lines.back().list.assign(posts, posts + count);
        if (postsChosen.empty()) return 151;
        const int p = postsChosen.front();
        postsChosen.pop_front();
        return p;
    }

    void ShowItem(int item) override {
        Add('W', -1, 0, -1);
        lines.back().item0 = static_cast<uint32_t>(item);
    }
    void ShowItemPanel(int item) override {
        Add('P', -1, 0, -1);
        lines.back().item0 = static_cast<uint32_t>(item);
    }

    // The message ids in order, each as "S1234" etc.
    std::vector<std::string> Ids() const {
        std::vector<std::string> out;
        for (const TalkLine& l : lines) out.push_back(std::string(1, l.what) + std::to_string(l.id));
        return out;
    }
    const TalkLine* Find(uint32_t id) const {
        for (const TalkLine& l : lines)
            if (l.id == id) return &l;
        return nullptr;
    }
    int IndexOf(uint32_t id) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].id == id) return static_cast<int>(i);
        return -1;
    }

    // The parameter blocks the person lists were opened with (a default
    // block when none was given).
    std::vector<CPersonListParams> personParams;
    std::deque<int> answers;
    std::deque<std::string> names;
    // Amounts answered in turn (the maximum when it runs dry; -1 cancels).
    std::deque<int> amounts;
    std::vector<int> sounds;
    // Persons chosen from lists in turn (1101, a cancel, when it runs dry).
    std::deque<int> chosen;
    // Persons chosen at once from a list with columns, one set a showing.
    std::deque<std::vector<int>> chosenSets;
    std::vector<TalkLine> lines;
    // Posts chosen from the post list in turn (151, a cancel, when it runs
    // dry).
    std::deque<int> postsChosen;
    // The enable flags of the last person list that had them.
    std::vector<uint32_t> lastEnabled;
    // Which items of the last menu could be chosen.
    std::vector<uint32_t> menuEnabled;
    // Which items of the last menu were shown at all.
    std::vector<uint32_t> menuShown;
    // The prices of the last priced item list.
    std::vector<uint32_t> lastPrices;
    uint32_t lastColumns = 0;  // the columns of the last item list that named them
    // The list states the item lists were opened with, and the sort column
    // each held then.
    std::vector<const CListSelection*> selections;
    std::vector<int32_t> sortColumns;
    int closes = 0;

private:
    void Add(char what, int speaker, uint32_t id, int listener) {
        const CMessageText& t = g_MessageText;
        lines.push_back({what,
                         speaker,
                         id,
                         listener,
                         t.GetPersonArg(0),
                         t.GetPersonArg(2),
                         t.GetAffiliationArg(0),
                         t.GetPlaceArg(0),
                         t.GetNumberArg(0),
                         t.GetNumberArg(1),
                         t.GetItemArg(0),
                         {},
                         {},
                         0,
                         {}});
        const char* s0 = t.GetStringArg(0);
        if (s0) lines.back().string0 = s0;
    }
    int Next() {
        if (answers.empty()) return 1;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};
