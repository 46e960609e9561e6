// The screens of the ceasefire talks: the proposal window in which the
// player composes terms page by page, the war-situation view that holds it
// before a proposal, the talks screen's panels, the two gauges and the terms
// list.
#pragma once

#include "siege/ceasefire_terms.h"

#include <cstdint>

class CCeasefireTalks;
class CPanelFrame;
class CPictureWindow;
class CWarRecord;
struct CPoint;

// The proposal window run modally over its owner: 0 when the player decides,
// −1 when he stops. Mode 0 the protagonist proposes as commander, 1 he
// prepares a proposal for his commander, 2 a counter-proposal.
int RunProposalWindow(CCeasefireTalks& owner, CWarRecord& record, CeasefireTerms& terms, int mode, uint32_t z);

// The war-situation view of the talks order: the terms are initialised for
// the side's camp with the negotiator and composed in the proposal window;
// 0 when the player decided to propose them, −1 when he stopped.
int RunSituationView(CWarRecord& record, int side, int negotiator, CeasefireTerms& terms);

// The terms list's rows: (15, 33 + 24 × row).
CPoint GetTermsRowPosition(int row);
// The rows the terms list shows: the political term, each good set, the
// valuable, the months; their count.
int nGetTermsListRows(const CeasefireTerms& terms);
// The filled width of the 116-pixel gauge bar for a value.
int GetCeasefireGaugeFill(int value);
// The backdrop picture of the two screens for the besieged place.
uint32_t GetCeasefireBackdropPicture(int place, int usePlace);
