// What the persons' talks ask of the event scripts: the end of a visit that
// a script asks for (when a script run by a visitor's talk trigger sets it,
// the visit ends after the event), and the range of face ids.
#pragma once

int IsVisitEndRequested();
void SetVisitEndRequested(int on);
// 1 for ids 0..1117: a catalogue id with a face picture.
constexpr int IsFaceId(int id) { return id >= 0 && id < 1118 ? 1 : 0; }
