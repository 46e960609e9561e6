// The end of a visit that an event script asks for: when a script run by a
// visitor's talk trigger sets it, the visit ends after the event.
#pragma once

int IsVisitEndRequested();
void SetVisitEndRequested(int on);
