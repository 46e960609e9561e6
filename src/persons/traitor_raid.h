// Striking at a traitor in his home place: the protagonist's ways of raiding
// him (blasting, infiltration, assault) and the settling of the hunt.
#pragma once

// The raid approach on the traitor's home place; settles the hunting job
// itself. The raid scenes are not written yet, so for now nothing happens
// and the job stays under way.
void RunTraitorRaidApproach(int traitor);
