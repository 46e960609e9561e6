// The death of a person who dies naturally, as the world's monthly person
// update hands it to the event scripts: his heir and the announcements come
// with the scripts' death processing; until then he is marked dead.
#pragma once

void RunPersonDeath(int person);
