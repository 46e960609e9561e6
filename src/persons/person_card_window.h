// The windows of the person interactions that the scripts and the order
// window open: the person card (a person with the class he would be
// offered), the lesson scene of the ten teachers and the status window of
// the protagonist's agents. Each is a plain framed window; the lesson scene
// and the agent window stay until the player clicks.
#pragma once

#include "engine/controls.h"

#include <cstdint>

class CPictureWindow;
class CSurface;

constexpr int PERSON_CARD_WIDTH = 304;
constexpr int PERSON_CARD_HEIGHT = 112;

// A new attached, hidden window at (0, 0) with the person's portrait, name
// and the class; the caller places, shows and deletes it.
CPictureWindow* MakePersonCardWindow(int person, int offeredClass, uint32_t z);

// The ten teachers of the lesson scene.
extern const int kLessonTeachers[10];
// Shows the teachers with their names until a click.
void RunLessonScene();

// The protagonist's four agents with their jobs and what each has achieved.
class CAgentStatusWindow {
public:
    CAgentStatusWindow() = default;
    ~CAgentStatusWindow();
    CAgentStatusWindow(const CAgentStatusWindow&) = delete;
    CAgentStatusWindow& operator=(const CAgentStatusWindow&) = delete;

    void Create(uint32_t command, int x, int y, uint32_t z);
    void Destroy();
    CPictureWindow* Window() const { return m_window; }

private:
    CPictureWindow* m_window = nullptr;
};

// Waits until either mouse button is down, then until both are up.
void WaitForMouseClick();
