// What the person interactions answer to the protagonist's daily update: the
// days of his own merchant house. The house's business comes with the
// merchant-house scenes; until then its days pass without business.
#pragma once

// The daily work of his house while its 30-day period has days left.
inline void RunProtagonistHouseDay() {}
// The two steps of the settlement when the period has run out.
inline void SettleProtagonistHousePeriod() {}
inline void EndProtagonistHousePeriod() {}

// Keeps valid the contact officers of the lords' forces his house deals
// with, after a force's officers may have changed (a lord's death and
// succession among them). The contacts come with the merchant-house
// dealings; until then there is no contact to keep.
inline void ProcessAssignedOfficers() {}
