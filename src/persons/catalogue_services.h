// What the person interactions answer to the world's catalogue: persons
// registered (with their scenes) and the arts that the skills teach.
#pragma once

#include "persons/registry_scenes.h"

// The catalogue entry of the art learned at step 0..2 of skill 0..15; 1118 none.
int GetSkillArtCatalogueId(int skill, int step);
// The catalogue entry of special art 0..3; 1118 for another index.
int GetSpecialArtCatalogueId(int i);
