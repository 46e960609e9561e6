// Game time: a quarter-day step, four to a day, 30 days a month, 12 months a
// year. Time passes only when an action spends it.
#pragma once

#include <string>

int GetYearIndex();
int GetYear();  // as shown: year index + 135
int GetMonth();
int GetDay();
int GetQuarter();
int GetWeather();
const std::string& GetWeatherLabel();
int GetSeason();
const std::string& GetSeasonLabel();
int HasServiceCountdownRunning();
int IsCouncilDueForProtagonist();

void AdvanceTimeSteps(int n);
// For each of n days: four steps, then one pass of the message pump.
void PassDays(int n);
// Finishes the current day and passes n - 1 more, stopping after a day that
// left a shell request; with fastForward the days pass on the player's behalf.
void PassDaysWithRequestCheck(int n, int fastForward);
// 1 when the game shell has no pending request; otherwise closes the running
// modal loops and answers 0.
int CheckNoShellRequest();
// The next day's weather.
void RollWeather();

// Hides (0) or shows again (1) the current scene's person list and controls.
void ShowScenePersonListAndControls(int show);
void ShowMessagePausingMap(int speaker, int messageId, int listener);
void ShowCouncilNotice();
void ShowCouncilDueNotice();
