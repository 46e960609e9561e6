#include "siege/ceasefire_view.h"

#include "engine/geometry.h"
#include "siege/ceasefire_talks.h"

CCeasefireTalks::~CCeasefireTalks() { Close(); }

void CCeasefireTalks::Build(uint32_t) {}
void CCeasefireTalks::Close() {}
void CCeasefireTalks::Redraw() {}
void CCeasefireTalks::ShowGaugeValue(int) {}
void CCeasefireTalks::SlideProposalPanel(int, int toX) { m_proposalX = toX; }
void CCeasefireTalks::ShowCounterList(int) {}

int RunProposalWindow(CCeasefireTalks&, CWarRecord&, CeasefireTerms&, int, uint32_t) { return -1; }
int RunSituationView(CWarRecord&, int, int, CeasefireTerms&) { return -1; }
