// A relief plan talk for the tests: answers the planning window's questions
// from queues (a map closed, yes, a cancelled menu or number when they run
// dry) and keeps what was asked.
#pragma once

#include "info/place_map.h"
#include "worldmap/relief_planning.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Stands in as the planning window's talk for as long as it lives: the constructor registers it
// and the destructor takes it out again, so a test keeps one in scope around the calls it watches.
// A logged call first appends a letter with its id or numbers and then takes its answer, so the
// log is the order of the window's steps.
class CPlanRecorder : public CReliefPlanTalk {
public:
    CPlanRecorder() { SetReliefPlanTalk(this); }
    ~CPlanRecorder() override { SetReliefPlanTalk(nullptr); }
    int32_t RunMap(CPlaceListDialog& dialog) override {
        log.push_back("map" + std::to_string(dialog.count));
        return Pop(maps, 9999);
    }
    // onQuestion runs after the entry is logged and before the answer is taken, so a callback can
    // still look at the open window or change the queue.
    int AskYesNo(MessageId id) override {
        log.push_back("Q" + std::to_string(id));
        if (onQuestion) onQuestion(id);
        return Pop(yes, 1);
    }
    void Say(MessageId id) override { log.push_back("S" + std::to_string(id)); }
    void Prompt(MessageId id) override {
        log.push_back("P" + std::to_string(id));
        if (onQuestion) onQuestion(id);
    }
    int Menu(const char* const*, int count) override {
        log.push_back("M" + std::to_string(count));
        return Pop(menus, -1);
    }
    int32_t AskNumber(uint32_t minimum, uint32_t maximum, const char*, const char*) override {
        log.push_back("N" + std::to_string(minimum) + "-" + std::to_string(maximum));
        return Pop(numbers, -1);
    }
    // Counted but not logged, so exact comparisons of the log need no entry for it.
    void Close() override { ++closes; }
    bool Has(const std::string& entry) const {
        for (const std::string& s : log)
            if (s == entry) return true;
        return false;
    }

    std::deque<int> maps, yes, menus, numbers;
    std::vector<std::string> log;
    std::function<void(MessageId)> onQuestion;
    int closes = 0;

private:
    static int Pop(std::deque<int>& q, int fallback) {
        if (q.empty()) return fallback;
        const int v = q.front();
        q.pop_front();
        return v;
    }
};
