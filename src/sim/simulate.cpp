#include "sim/simulate.h"

#include "engine/base.h"
#include "engine/descrambler.h"
#include "events/event_manager.h"
#include "events/script_commands.h"
#include "fieldbattle/field_battle.h"
#include "shell/game_shell.h"
#include "shell/save_file.h"
#include "siege/war_table.h"
#include "ui/message_text.h"
#include "world/army_table.h"
#include "world/land_map.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "world/world_notices.h"
#include "worldmap/relief_planning.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The lord of force 2, a vassal of force 1 in the sample scenario.
constexpr int kSimulationLord = 20;

SimulationReport* g_report = nullptr;
int g_thinking = 1;

// The speaker who says a notice.
constexpr int kNoticeSpeaker = 1073;

// The text the talk window is about to show for a message, with the
// arguments as they are set now. A text may draw random numbers; the draws
// are put back, so that reading it here changes nothing in the world.
std::string FormatForTranscript(int kind, int speaker, int message) {
    const uint32_t seed = GetRandomSeed();
    if (kind == NOTICE_TALK || kind == NOTICE_NOTICE)
        g_MessageText.SetPersonArg(static_cast<uint32_t>(kind == NOTICE_NOTICE ? kNoticeSpeaker : speaker), 0);
    std::string text = g_MessageText.GetText(static_cast<MessageId>(message));
    SetRandomSeed(seed);
    for (char& ch : text)
        if (ch == '\n' || ch == '\r') ch = ' ';
    return text;
}

void TranscribeIds(int kind, int a, int b, int c, bool withText) {
    if (!g_report) return;
    static const char* const kKinds[] = {"sound", "talk", "text", "notice", "question"};
    char line[96];
    std::snprintf(line, sizeof line, "day %u %s %d %d %d", GetWorld().CWorldHeader::Record().daysElapsed,
                  kind >= 0 && kind < 5 ? kKinds[kind] : "?", a, b, c);
    std::string entry = line;
    // What the player would read follows the ids, after a tab.
    if (withText && (kind == NOTICE_TALK || kind == NOTICE_TEXT || kind == NOTICE_NOTICE))
        entry += "\t" + FormatForTranscript(kind, a, b);
    g_report->transcript.push_back(std::move(entry));
}

void Transcribe(int kind, int a, int b, int c) { TranscribeIds(kind, a, b, c, true); }

// Nobody sits at the screen: every question the world puts is declined.
int DeclineEveryQuestion(int) { return 0; }

void TranscribeLine(const char* kind, int speaker, const char* text) {
    if (!g_report) return;
    char head[64];
    std::snprintf(head, sizeof head, "day %u %s %d ", GetWorld().CWorldHeader::Record().daysElapsed, kind, speaker);
    g_report->transcript.emplace_back(std::string(head) + (text ? text : ""));
}

// The events' talk without a window: every line goes to the transcript as
// the game's own text, nothing waits, every question is declined and every
// menu or number cancelled.
class TranscriptTalk : public CEventTalk {
public:
    void Begin() override { m_open = true; }
    void End() override { m_open = false; }
    bool bIsOpen() override { return m_open; }
    void HidePictures() override {}
    void ShowPortraitPart(int) override {}
    void Say(int speaker, const char* text, int) override { TranscribeLine("say", speaker, text); }
    int AskYesNo(int speaker, const char* text) override {
        TranscribeLine("ask", speaker, text);
        return 0;
    }
    void Narrate(const char* text, int) override { TranscribeLine("narrate", -1, text); }
    int AskYesNoNarrated(const char* text) override {
        TranscribeLine("ask", -1, text);
        return 0;
    }
    int Menu(const char* const*, int) override { return -1; }
    void ShowMessage(int speaker, uint32_t id, int listener) override {
        Transcribe(1, speaker, static_cast<int>(id), listener);
    }
    void ShowTextMessage(uint32_t id) override { Transcribe(2, 0, static_cast<int>(id), 0); }
    int AskMenuMessage(const char* const*, int, int speaker, uint32_t id) override {
        Transcribe(4, speaker, static_cast<int>(id), -1);
        return -1;
    }
    void Wait(int) override {}
    void GrantEntry(int entry) override { TranscribeIds(NOTICE_NOTICE, entry, 0, 0, false); }
    int32_t AskNumber(int32_t, int32_t, int32_t, const char*, const char*) override { return -1; }

private:
    bool m_open = false;
};

// Nobody plans a relief at the screen: every map of the places that might
// send help is closed and, asked then whether to give the plan up, he does;
// every other question of the plan is declined.
class SimulateDeclinedReliefPlans : public CReliefPlanTalk {
public:
    int32_t RunMap(CPlaceListDialog&) override {
        m_mapClosed = true;
        return -1;
    }
    int AskYesNo(MessageId) override {
        const bool givingUp = m_mapClosed;
        m_mapClosed = false;
        return givingUp ? 1 : 0;
    }
    void Say(MessageId) override {}
    void Prompt(MessageId) override {}
    int Menu(const char* const*, int) override { return -1; }
    int32_t AskNumber(uint32_t, uint32_t, const char*, const char*) override { return -1; }
    void Close() override {}

private:
    bool m_mapClosed = false;
};

}  // namespace

void SetWorldThinking(int on) { g_thinking = on ? 1 : 0; }
int bIsWorldThinking() { return g_thinking; }

int LoadLandGrids() {
    const int main = g_LandMap.LoadMainMap();
    const int sub = g_SubLandMap.LoadSubMap();
    return main && sub ? 1 : 0;
}

uint64_t HashBytes(const std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

SimulationReport RunWorldSimulation(int years, uint32_t seed) {
    SimulationReport report;
    DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    if (!LoadWorldConstants()) return report;
    // The armies walk the land grids; without them every cell is a wall and
    // an army that has set out never reaches anything.
    if (!LoadLandGrids()) return report;
    // The seed comes before the scenario: loading it already draws (the
    // wandering townspeople pick their towns), so a run that seeded only
    // afterwards would start from whatever the previous run left behind.
    SetRandomSeed(seed);
    g_World.Reset();
    if (g_World.LoadScenario(1) != 1) return report;
    // The run is played as the lord of the sample's vassal force: he heads a
    // faction, so the world puts its questions to him (alliances, demands to
    // yield) and his master sends him orders; nobody answers at the screen,
    // so the fixed rule below declines every question. His force does no
    // thinking of its own, as a player's force would not.
    g_Shell.SetProtagonistId(kSimulationLord);
    g_Shell.ClearRequest();
    // The events of the program folder run as in a game of this lord; their
    // talk goes to the transcript.
    const uint8_t scenario = static_cast<uint8_t>(g_Shell.nGetScenario());
    g_Shell.SetScenario(1);
    GetEventManager()->StartGame(kSimulationLord, 1);
    TranscriptTalk talk;
    // Nobody plays: the run reports every force's affairs as the full report
    // option does, so that the transcript follows the whole world.
    const uint8_t options = g_Shell.nGetOptions();
    g_Shell.SetOptions(static_cast<uint8_t>(options | OPTION_FULL_REPORT));

    // The notices name their texts by id; without the message files the
    // transcript could not show what they say.
    if (g_MessageText.GetLoadedFileCount() == 0) g_MessageText.Init();

    g_report = &report;
    SetWorldNoticeObserver(Transcribe);
    SetWorldAnswerSource(DeclineEveryQuestion);
    SetEventTalk(&talk);
    SimulateDeclinedReliefPlans reliefPlans;
    SetReliefPlanTalk(&reliefPlans);
    bool wasActive[ARMY_COUNT], wasInSiege[ARMY_COUNT];
    int orderBefore[ARMY_COUNT];
    for (int i = 0; i < ARMY_COUNT; ++i) {
        wasActive[i] = GetArmyByIndex(i).IsActive() != 0;
        orderBefore[i] = GetArmyByIndex(i).GetOrderKind();
        wasInSiege[i] = GetWarTable().GetRecordByArmy(i) != nullptr;
    }
    bool siegeBefore[WAR_RECORD_COUNT];
    for (int i = 0; i < WAR_RECORD_COUNT; ++i) siegeBefore[i] = GetWarTable().GetRecordClamped(i).bIsInUse() != 0;
    int ownerBefore[CASTLE_COUNT];
    for (int c = 0; c < CASTLE_COUNT; ++c) ownerBefore[c] = GetPlaceById(c).GetOwnerFactionId();
    const uint32_t start = GetWorld().CWorldHeader::Record().daysElapsed;
    const auto begin = std::chrono::steady_clock::now();
    const int steps = years * 12 * 30 * 4;
    const int battlesBefore = CFieldBattle::nGetBattlesFought();
    for (int i = 0; i < steps; ++i) {
        g_World.StepTime();
        g_Shell.ClearRequest();
        for (int a = 0; a < ARMY_COUNT; ++a) {
            const CArmy& army = GetArmyByIndex(a);
            const bool active = army.IsActive() != 0;
            if (active && !wasActive[a]) {
                ++report.armiesRaised;
                if (army.GetOwnerFactionId(0) == GetProtagonistFactionId()) ++report.ownArmiesRaised;
            }
            const int order = army.GetOrderKind();
            if (active && wasActive[a] && !wasInSiege[a] && orderBefore[a] == ORDER_ATTACK_PLACE &&
                order == ORDER_GO_HOME)
                ++report.armiesTurnedBack;
            wasActive[a] = active;
            orderBefore[a] = order;
            wasInSiege[a] = GetWarTable().GetRecordByArmy(a) != nullptr;
        }
        for (int r = 0; r < WAR_RECORD_COUNT; ++r) {
            const bool inUse = GetWarTable().GetRecordClamped(r).bIsInUse() != 0;
            if (inUse && !siegeBefore[r]) ++report.siegesStarted;
            siegeBefore[r] = inUse;
        }
        for (int c = 0; c < CASTLE_COUNT; ++c) {
            const int owner = GetPlaceById(c).GetOwnerFactionId();
            if (owner != ownerBefore[c] && bIsValidFactionId(owner)) ++report.castlesTaken;
            ownerBefore[c] = owner;
        }
    }
    report.fieldBattles = CFieldBattle::nGetBattlesFought() - battlesBefore;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    SetWorldNoticeObserver(nullptr);
    SetWorldAnswerSource(nullptr);
    SetEventTalk(nullptr);
    SetReliefPlanTalk(nullptr);
    // Whatever runs next starts without this run's events.
    GetEventDatabase()->Clear();
    g_Shell.SetScenario(scenario);
    g_Shell.SetOptions(options);
    g_report = nullptr;
    report.days = GetWorld().CWorldHeader::Record().daysElapsed - start;

    CSaveMemoryStream stream;
    stream.OpenForWrite();
    if (g_World.bSave(&stream) != 1) return report;
    report.save = stream.Bytes();
    report.saveHash = HashBytes(report.save);
    report.ok = 1;
    return report;
}

int RunSimulateCommand(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: simulate YEARS [--seed S] [--transcript]\n");
        return 2;
    }
    char* end = nullptr;
    const long years = std::strtol(argv[1], &end, 10);
    if (*end || years < 1 || years > 120) {
        std::fprintf(stderr, "simulate: YEARS must be 1..120\n");
        return 2;
    }
    uint32_t seed = 1;
    bool transcript = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], &end, 10));
            if (*end) return 2;
        } else if (std::strcmp(argv[i], "--transcript") == 0) {
            transcript = true;
        } else {
            std::fprintf(stderr, "simulate: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    SimulationReport r = RunWorldSimulation(static_cast<int>(years), seed);
    if (!r.ok) {
        std::fprintf(stderr, "simulate: the sample scenario did not load\n");
        return 1;
    }
    if (transcript)
        for (const std::string& line : r.transcript) std::printf("%s\n", line.c_str());
    std::printf("simulated days: %u\n", r.days);
    std::printf("armies raised: %d\n", r.armiesRaised);
    std::printf("field battles: %d\n", r.fieldBattles);
    std::printf("sieges started: %d\n", r.siegesStarted);
    std::printf("castles taken: %d\n", r.castlesTaken);
    std::printf("armies turned back: %d\n", r.armiesTurnedBack);
    std::printf("simulated days per second: %.0f\n", r.seconds > 0 ? r.days / r.seconds : 0.0);
    std::printf("save hash: %016llx\n", static_cast<unsigned long long>(r.saveHash));
    return 0;
}
