// What the person interactions answer to the world's catalogue: persons seen
// and the arts that the skills teach.
#pragma once

// When the person (0..799) is not yet seen in the system file: his card with
// sound effect 129 and the text of message 10707 (also 10708 when five
// persons have now been seen), and he is marked seen. Nothing when he was.
void RegisterPersonSeen(int person);
// The catalogue entry of the art learned at step 0..2 of skill 0..15; 1118 none.
int GetSkillArtCatalogueId(int skill, int step);
// The catalogue entry of special art 0..3; 1118 for another index.
int GetSpecialArtCatalogueId(int i);
