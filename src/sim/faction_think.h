// The decision entries of the world simulation that the world's daily update
// starts: the periodic thinking of the forces and what the protagonist's own
// force does.
#pragma once

class CForce;

// The periodic decisions of a lord's force, once in its 60-day cycle.
void ThinkForce(CForce& force);
// The step of the protagonist's force on day 4 of every month: its master's
// order when it serves one.
void ThinkForceDay4(CForce& force);
// The daily step of the protagonist's force while he is its lord: the report
// of a finished attack job for its master.
void ThinkProtagonistForce(CForce& force);
// The month-start choice of a person of the protagonist's faction who
// approaches him.
inline void PickPersonToApproachProtagonist(int faction) {}
