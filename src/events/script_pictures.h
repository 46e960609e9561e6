// What the scripts show over the scene: pictures, backgrounds, screen
// transitions and movies. The windows belong to the script player's walk.
#pragma once

#include "engine/geometry.h"

#include <cstdint>

// Where a picture of the size goes for a script's point; 32767 centres it
// across and sets it a little above the middle.
CPoint PlaceScriptPicture(int x, int y, const CSize& size);
// How opaque event picture id is drawn: its table value, 255 past the table.
int GetEventPictureOpacity(int id);
// Codes 1..4 dissolve, sweep, iris and interlace; any other does nothing.
void PlayPictureTransition(int code, int opening);

// Kinds: 0 event picture, 1 portrait, 2 item, 3 card, 4 image, 5 person card.
void ShowScriptPicture(int kind, int id, int x, int y, int transition);
void CloseScriptPicture(int transition);
// Kinds: 0 image, 1 a place's picture, 2 a scene's picture, 3 a banner.
void ShowScriptBackground(int kind, int id, int transition);
void CloseScriptBackground(int transition);
// 0..11: to and from black or white, mosaic, capture, bands and iris.
void RunScreenTransition(int t);
void PlayScriptMovie(int movie);

// Commands 38..45; false for any other.
bool bRunPictureCommand(uint32_t word, const uint8_t* command, const uint8_t* end, uint32_t& length);
