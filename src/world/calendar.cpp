/*
 * Reads the calendar fields of the world header and moves game time forward. Every advance here
 * goes through StepTime, one quarter of a day; when the header's own step returns true, StepTime
 * also runs the daily update. A pending shell request stops time: StepTime then returns before
 * changing anything, and the day loops either run on idly or break off. DailyCheck turns the
 * protagonist's job, council and work countdowns into messages, using the council helpers defined
 * above it.
 */
#include "world/calendar.h"

#include "engine/base.h"
#include "engine/app.h"
#include "engine/big5.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "worldmap/status_panel.h"
#include "world/faction.h"
#include "world/job_progress.h"
#include "world/job_types.h"
#include "world/place.h"
#include "world/world_data.h"

namespace {

const WorldHeaderRecord& Header() { return GetWorld().CWorldHeader::Record(); }

// Cumulative thresholds of the daily draw, by row and today's weather.
const uint8_t kWeatherThresholds[3][4][4] = {
    {{20, 90, 100, 100}, {30, 75, 100, 100}, {10, 40, 100, 100}, {10, 40, 100, 100}},
    {{30, 90, 100, 100}, {40, 70, 100, 100}, {30, 90, 100, 100}, {30, 90, 100, 100}},
    {{40, 90, 100, 100}, {30, 85, 100, 100}, {10, 80, 100, 100}, {10, 80, 100, 100}},
};

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

void PumpOneMessage() { g_App.bPumpMessage(); }

}  // namespace

int GetYearIndex() { return Header().yearIndex; }
int GetYear() { return Header().yearIndex + FIRST_SHOWN_YEAR; }
int GetMonth() { return Header().month; }
int GetDay() { return Header().day; }
int GetQuarter() { return Header().quarter; }
// The weather sits in the top two bits of its field, so the code is 0..3 and can index the
// threshold table directly.
int GetWeather() { return static_cast<int>(GetBits32(Header().weather, 0xC0000000u)); }

const std::string& GetWeatherLabel() {
    // The order follows the weather codes: clear, overcast, rain, snow. The pointers are kept for
    // the whole run, so Big5 must hand out references that stay valid after the call.
    static const std::string* labels[4] = {&Big5("晴"), &Big5("陰"), &Big5("雨"), &Big5("雪")};
    int w = GetWeather();
    return w >= 0 && w < 4 ? *labels[w] : EmptyText();
}

int GetSeason() { return GetWorld().CWorldHeader::GetSeason(); }

const std::string& GetSeasonLabel() {
    static const std::string* labels[4] = {&Big5("春"), &Big5("夏"), &Big5("秋"), &Big5("冬")};
    int s = GetSeason();
    return s >= 0 && s < 4 ? *labels[s] : EmptyText();
}

int HasServiceCountdownRunning() {
    int c = Header().councilCountdown;
    // Both ends matter: 0 means the council is already due, and 255, which careers.cpp stores when
    // the protagonist leaves service, must not count as running.
    return c >= 1 && c <= 5 ? 1 : 0;
}

int IsCouncilDueForProtagonist() {
    int c = Header().councilCountdown;
    // In a mountain band only the last day counts; the other kinds use the whole range 1..5.
    if (GetPerson(GetProtagonistId()).GetFactionKind() == FACTION_KIND_MOUNTAIN_BAND) return c == 1 ? 1 : 0;
    return c >= 1 && c <= 5 ? 1 : 0;
}

int CheckNoShellRequest() {
    if (g_Shell.nGetRequestCode() == REQUEST_NONE) return 1;
    g_ModalClose = 1;
    return 0;
}

void RollWeather() {
    int r = Rand(100);
    int current = GetWeather();
    int month = GetMonth();
    // April is tested before the season, so it keeps its own row whatever season it falls in.
    // Season 1 is summer in the label order above.
    int row = month == 4 ? 0 : (GetSeason() == 1 ? 1 : 2);
    int next = 0;
    // The first threshold above r wins. In row 0 with weather 0 the thresholds are 20, 90, 100,
    // 100: r = 19 gives 0, r = 20 gives 1 and r = 95 gives 2. Each row reaches 100, so a draw
    // below 100 finds an entry.
    for (int i = 0; i < 4; ++i)
        if (kWeatherThresholds[row][current][i] > r) {
            next = i;
            break;
        }
    GetWorld().CWorldHeader::SetWeather(next);
}

void AdvanceTimeSteps(int n) {
    // After a shell request the loop still runs to its end, but StepTime returns at once for the
    // steps that are left.
    for (int i = 0; i < n; ++i) GetWorld().StepTime();
}

void PassDays(int n) {
    for (int i = 0; i < n; ++i) {
        GetWorld().StepDay();
        PumpOneMessage();
    }
}

void PassDaysWithRequestCheck(int n, int fastForward) {
    CWorldData& world = GetWorld();
    if (fastForward) {
        world.EndAllJourneys();
        world.CWorldHeader::Record().fastForward = 1;
    }
    // The rest of today counts as the first of the n days, which is why the loop starts at 1. At
    // quarter 3 one step is left; with n = 3 two full days follow.
    AdvanceTimeSteps(4 - GetQuarter());
    for (int i = 1; i < n; ++i) {
        world.StepDay();
        PumpOneMessage();
        if (g_Shell.nGetRequestCode() != REQUEST_NONE) {
            g_ModalClose = 1;
            // Leaving by break and not by return lets the fastForward flag be cleared below.
            break;
        }
    }
    if (fastForward) world.CWorldHeader::Record().fastForward = 0;
}

void ShowScenePersonListAndControls(int show) {
    g_Navigator.SceneSetPersonList(show ? 1 : 0);
    g_Navigator.ShowSceneControls(show ? 1 : 0);
}

void ShowMessagePausingMap(int speaker, int messageId, int listener) {
    ShowScenePersonListAndControls(0);
    g_MessageWindow.ShowMessage(speaker, messageId, listener, 1);
    ShowScenePersonListAndControls(1);
}

namespace {
struct CouncilNotice {
    int notice, due, speaker;
};
// The notice number announces the coming council, the due number reports that it is due. Both
// kinds of band share speaker 1079; houses, forces and any other kind use 1073.
CouncilNotice CouncilNoticeOf(int factionKind) {
    switch (factionKind) {
    case FACTION_KIND_MERCHANT_HOUSE: return {10006, 10011, 1073};
    case FACTION_KIND_MOUNTAIN_BAND: return {10005, 10009, 1079};
    case FACTION_KIND_WATER_BAND: return {10004, 10010, 1079};
    default: return {10003, 10008, 1073};
    }
}
}  // namespace

void ShowCouncilNotice() {
    int protagonist = GetProtagonistId();
    CouncilNotice n = CouncilNoticeOf(GetPerson(protagonist).GetFactionKind());
    ShowMessagePausingMap(n.speaker, n.notice, protagonist);
}

void ShowCouncilDueNotice() {
    int protagonist = GetProtagonistId();
    CouncilNotice n = CouncilNoticeOf(GetPerson(protagonist).GetFactionKind());
    ShowMessagePausingMap(n.speaker, n.due, protagonist);
}

// ------------------------------------------------------------ the time step

void CWorldData::StepTime() {
    if (!CheckNoShellRequest()) return;
    CProtagonist::StepHealth();
    // The request is checked again because the health step or the clock step may have raised one.
    // In that case the clock has moved on but the daily update is left out.
    if (CWorldHeader::bAdvanceStep() && CheckNoShellRequest()) {
        DailyUpdate();
        RedrawStatusPanel();
        g_MessageWindow.End();
    }
    // The world-map scene moves the travellers and armies itself.
    if (g_Shell.nGetDestinationCode() != DEST_WORLD_MAP) {
        CTravellerTable::Advance(MOVER_TICKS_PER_STEP);
        CArmyTable::Advance(MOVER_TICKS_PER_STEP);
    }
    g_MessageWindow.End();
}

void CWorldData::StepDay() {
    for (int i = 0; i < 4; ++i) StepTime();
}

void CWorldData::StepMapMovers() {
    // This is the counterpart of the block in StepTime: on the world map, travellers and armies
    // move one tick at every second moveTick instead of a whole batch per quarter.
    if (g_Shell.nGetDestinationCode() == DEST_WORLD_MAP && CWorldHeader::Record().moveTick % 2 == 0) {
        CTravellerTable::Advance(1);
        CArmyTable::Advance(1);
    }
    g_MessageWindow.End();
}

// previous tells the day on which the council countdown reaches zero (previous above 0) from the
// later days on which it merely stays there.
void CWorldData::DailyCheck(int previous) {
    int id = GetProtagonistId();
    CPerson& p = GetPerson(id);
    if (p.bIsInArmy()) return;
    if (p.GetJobStatus() != 0) {
        int days = p.GetJobDaysLeft();
        // The count is lowered only while the panel and the message are up, then put back to 11,
        // so the notice itself uses up no day. On the last day, below, the lowered count stays.
        if (days == 11 && g_Shell.IsFullReportOn()) {
            p.CountDownJobDays();
            RedrawStatusPanel();
            ShowMessagePausingMap(1073, 10000, id);
            p.SetJobDaysLeft(11, 1);
        } else if (days == 1) {
            p.CountDownJobDays();
            RedrawStatusPanel();
            // A home place in battle closes the job at once, with its report.
            if (GetPlaceById(p.GetHomePlaceId()).GetBattleFlag()) {
                ShowMessagePausingMap(1073, 10002, id);
                CloseProtagonistJob(1);
            } else {
                ShowMessagePausingMap(1073, 10001, id);
            }
        }
    }
    if (p.IsClassInLowerFive()) {
        int countdown = CWorldHeader::Record().councilCountdown;
        if (countdown == 5) {
            int job = p.GetJobStatus();
            // A job of status 1 or 2 with more than one day left puts the council off: the
            // countdown starts again instead of the notice being shown.
            if ((job == 1 || job == 2) && p.GetJobDaysLeft() > 1) {
                ShowMessagePausingMap(1073, 10007, id);
                CWorldHeader::nRestartCouncilCountdown();
            } else if (g_Shell.nGetDestinationCode() != DEST_COUNCIL_HALL) {
                // The council is held by his superior, or by the head of his
                // faction when that superior serves in a lower class himself.
                int superior = p.GetSuperiorId();
                if (bIsPersonId(superior) && CPersonTable::GetPerson(superior).IsClassInLowerFive()) {
                    int faction = p.GetFactionId();
                    superior = bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
                }
                CPerson& s = CPersonTable::GetPerson(superior);
                // Without a valid superior the notice is shown all the same. A superior who is
                // with an army or absent cannot hold the council, so it is put off and the
                // countdown restarts.
                if (!bIsPersonId(superior) || (!s.bIsInArmy() && !s.IsAbsent())) {
                    ShowCouncilNotice();
                } else {
                    g_MessageText.SetPersonArg(static_cast<uint32_t>(superior), 2);
                    ShowMessagePausingMap(1073, 10012, id);
                    CWorldHeader::nRestartCouncilCountdown();
                    RedrawStatusPanel();
                }
            }
        } else if (countdown == 0) {
            if (previous > 0) {
                // The notice is left out when the first present person is his superior, but the
                // jobs of the others are cancelled either way.
                if (CWorldHeader::GetPresentPerson(0) != p.GetSuperiorId()) ShowCouncilDueNotice();
                // On later days the reminder comes only while he is at his own home, on days
                // divisible by five.
                CancelAllJobs();
            } else if (g_Shell.nGetDestinationCode() == DEST_OWN_HOME && GetDay() % 5 == 0) {
                ShowCouncilDueNotice();
            }
        }
    }
    // His own work counts down while under way (a commission under way too),
    // not once it is done.
    if (CProtagonist::bIsWorkUnderWay()) {
        int days = CProtagonist::GetWorkDaysLeft();
        if (days == 11) {
            CProtagonist::SetWorkDaysLeft(10);
            RedrawStatusPanel();
            ShowMessagePausingMap(id, 10015, id);
            CProtagonist::SetWorkDaysLeft(11);
        } else if (days == 1) {
            CProtagonist::SetWorkDaysLeft(0);
            RedrawStatusPanel();
            ShowMessagePausingMap(id, 10016, id);
        }
    }
}

void CWorldData::CancelAllJobs() {
    int protagonist = GetProtagonistId();
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        if (id == protagonist) continue;
        CPerson& p = CPersonTable::GetPerson(id);
        // The protagonist's own job is left alone, and so are jobs from JOB_SPECIAL upwards, which
        // outlast the council.
        if (p.GetJobStatus() == 0 || p.GetJobType() >= JOB_SPECIAL) continue;
        // What the job achieved so far counts as merit before it is cut off.
        p.nAddOwnMerit(static_cast<int>(GetJobAchievement(id)));
        p.ClearJob();
    }
}
