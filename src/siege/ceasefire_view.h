// The screens of the ceasefire talks: the proposal window in which the
// player composes terms page by page, the war-situation view that holds it
// before a proposal, the talks screen's panels, the two gauges and the terms
// list.
#pragma once

#include "siege/ceasefire_terms.h"

#include <cstdint>

class CCeasefireProposalWindow;
class CSituationView;
class CSpriteButton;
class CWarRecord;
struct CPoint;

// What the proposal window redraws after every change: the value gauge and
// the terms list of the screen that holds it.
class CCeasefireOwner {
public:
    virtual ~CCeasefireOwner() = default;
    virtual void Redraw() = 0;
};

// Stand-ins for the player's dialogs in tests: the number entry (−1
// cancelled), the valuables list (an item id, anything else none), the list
// of allied forces (a force index) and the whole war-situation view (0
// decided, −1 stopped). A null member keeps the
// screen's own.
struct CeasefireProposalHooks {
    int (*askNumber)(int maximum) = nullptr;
    int (*chooseItem)(const uint32_t* items, int count) = nullptr;
    int (*chooseForce)(const uint32_t* forces, int count) = nullptr;
    int (*compose)(const CWarRecord& record, CeasefireTerms& terms, int mode) = nullptr;
};
void SetCeasefireProposalHooks(const CeasefireProposalHooks& hooks);
int32_t AskCeasefireNumber(uint32_t maximum, const char* unit, const char* prompt);
int ChooseCeasefireValuable(const uint32_t* items, int count, uint32_t z);

// The proposal window run modally over its owner: 0 when the player decides,
// −1 when he stops. Mode 0 the protagonist proposes as commander, 1 he
// prepares a proposal for his commander, 2 a counter-proposal.
int RunProposalWindow(CCeasefireOwner& owner, CWarRecord& record, CeasefireTerms& terms, int mode, uint32_t z);

// The command ids a page of the proposal window shows (at most 8), the
// column first, then 決定 and 停止 or 返回; their count (0 for another page).
// Page 0 offers 提案要求 to the attackers and 提案供與 to the defenders.
int GetProposalPageCommands(int page, int camp, int* out);

// The proposal window's commands on terms, without showing it.
class CProposalCommands {
public:
    CProposalCommands(CCeasefireOwner& owner, CWarRecord& record, CeasefireTerms& terms, int mode);
    CProposalCommands(const CProposalCommands&) = delete;
    CProposalCommands& operator=(const CProposalCommands&) = delete;
    ~CProposalCommands();
    void Run(int command);
    void RightClick();
    // Shows the window on the current screen layer without its modal loop.
    void Show(uint32_t z);
    int GetPage() const;
    void SetPage(int page);

private:
    CCeasefireProposalWindow* m_window;
};

// The war-situation view of the talks order: the terms are initialised for
// the side's camp with the negotiator and composed in the proposal window;
// 0 when the player decided to propose them, −1 when he stopped.
int RunSituationView(CWarRecord& record, int side, int negotiator, CeasefireTerms& terms);
// The same view shown without running it (the siege lesson works it from
// outside): built at z in its own screen layer, its proposal window's button
// of a command id (null when none) and page, closed and deleted.
CSituationView* OpenSituationView(CWarRecord& record, int side, int negotiator, CeasefireTerms& terms, uint32_t z);
void CloseSituationView(CSituationView*& view);
CSpriteButton* GetSituationProposalButton(const CSituationView* view, int command);
void SetSituationProposalPage(CSituationView* view, int page);
int GetSituationProposalPage(const CSituationView* view);

// The terms list's rows: (15, 33 + 24 × row).
CPoint GetTermsRowPosition(int row);
// The rows the terms list shows below its header: the political term, each
// good set, the valuable, the months.
int nGetTermsListRows(const CeasefireTerms& terms);
// The filled width of the 116-pixel gauge bar for a value.
int GetCeasefireGaugeFill(int value);
// The backdrop picture of the two screens for the besieged place.
uint32_t GetCeasefireBackdropPicture(int place, int usePlace);
