// The engine's tests name their files by folder kind as the game does: the
// data files (the font) below the program's folder. Registered when the test
// program starts; a test that registers other folders puts these back.
#pragma once

void RegisterTestProgramFolder();
