// A stand-in for the map's number entries and popup menus: keeps what was
// asked and answers from a queue (the maximum for a number, the first item of
// a menu when it runs dry).
#pragma once

#include "ui/popup_menu.h"
#include "worldmap/map_encounters.h"

#include <deque>
#include <string>
#include <vector>

// Registers itself for its lifetime and leaves null behind, so two at once would disturb each
// other. One queue serves all kinds of question, so answers must be queued in the order the
// questions come. The asked list keeps that order, one letter per kind, with the message id after
// a T, as in T12.
class CMapQuestionsRecorder : public CMapQuestions {
public:
    CMapQuestionsRecorder() { SetMapQuestions(this); }
    ~CMapQuestionsRecorder() override { SetMapQuestions(nullptr); }
    int AskNumber(int minimum, int maximum, const char*, const char*, const CPoint*) override {
        asked.push_back("N");
        numberRanges.push_back({minimum, maximum});
        // A queued number is returned as it stands, even outside minimum..maximum.
        return Next(maximum);
    }
    int RunMenu(MenuDesc* menu) override {
        Keep(menu);
        asked.push_back("M");
        return Next(0);
    }
    int AskMenuText(MenuDesc* menu, MessageId id) override {
        Keep(menu);
        asked.push_back("T" + std::to_string(id));
        return Next(0);
    }
    int ChoosePlace(const int32_t* places, int count) override {
        asked.push_back("C");
        // Replaced by each choice of a place or an item, so it shows the latest offer.
        offered.assign(places, places + count);
        return Next(count ? places[0] : 275);
    }
    int ChooseItem(const uint32_t* items, int count) override {
        asked.push_back("I");
        offered.assign(items, items + count);
        return Next(count ? static_cast<int>(items[0]) : 600);
    }
    int ShowPlaceMap() override {
        asked.push_back("P");
        return Next(275);
    }

    std::deque<int> answers;
    std::vector<std::string> asked;
    std::vector<std::pair<int, int>> numberRanges;
    std::vector<uint32_t> menuEnabled;
    std::vector<int32_t> offered;

private:
    void Keep(MenuDesc* menu) {
        // A null menu leaves the list empty; a menu without an enabled array counts each item as
        // enabled.
        menuEnabled.clear();
        for (uint32_t i = 0; menu && i < menu->count; ++i) menuEnabled.push_back(menu->enabled ? menu->enabled[i] : 1u);
    }
    int Next(int fallback) {
        if (answers.empty()) return fallback;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};
