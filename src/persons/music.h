// "賞樂": the protagonist plays one of his instruments for the person he
// visits. The performance raises the person's intimacy by the instrument's
// grade, the person's taste and his own musical skill, trains the
// protagonist's music, counts towards three music titles, and may lead a
// head to offer direct service, an officer to register, or a music lover to
// covet another instrument for gold or a castle.
#pragma once

#include <cstdint>

class CItem;

// 0 when the performance did not take place, 1 when it did.
int PlayMusicAction(int person);
// 1 when the person can be entertained now; says why not otherwise.
int bCanHearMusic(int count, int person);
// The instrument queries' score: 0 unless an instrument in play, else
// grade x 65536 + value.
uint32_t InstrumentPlayScore(CItem& item);
int nMusicAppeal(int person);
// The intimacy gained (added to the person's); with show the card of entry
// 1068 is shown when owned; with halve the effect is halved, at least 1.
int nMusicEffect(int person, int item, int show, int halve);
void GrantMusicTitles(int person, int item);
// An item id, or 600 when the person covets nothing.
int FindCovetedInstrument(int person, int played);
// A castle 0..179, or 275 when the person offers none.
int PickCastleForInstrument(int person, int item);
// 1 when the instrument changed hands, 0 when refused.
int OfferGoldForInstrument(int item, int person);
int OfferCastleForInstrument(int item, int person, int castle);
