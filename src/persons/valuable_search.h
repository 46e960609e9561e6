// Orders 37 and 66, obtaining a valuable: on meeting the order's target the
// protagonist sneaks through his house and guesses where the valuable lies.
#pragma once

// The search with the person met; 1 when it took place (the visit ends), 0
// when it does not apply or failed before it began.
int SearchValuableOnVisit(int person);
