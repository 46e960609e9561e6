// The table of the gaming house's games: four seats (the player in seat 0,
// three house players), the player's chips bought with gold at a rate, and
// the settling at the end: the cash-out with its prize for big winners and
// the town's casino funds, or a debt collected from gold, items and the
// deposit, or with a beating. Each game derives its table from this one; what
// the persons at and around the table say goes through the talk operations,
// which a game's scene shows in its balloons.
#pragma once

#include <functional>

#include "engine/controls.h"

#include <cstdint>
#include <string>
#include <vector>

class CCanvasWindow;
class CPictureWindow;
class CSpriteWindow;
class CSurface;

constexpr int GAMBLING_SEAT_COUNT = 4;
// The colour of what the seats say in their balloons.
constexpr uint16_t GAMBLING_TALK_COLOUR = 0x1084;
// The most chips bought at once, and the count that ends the play.
constexpr int GAMBLING_PURCHASE_MAX = 10000;
constexpr int GAMBLING_CHIPS_LIMIT = 50000;
constexpr int CASINO_FUNDS_MAX = 60000;
// The title of the man who broke the houses' bank.
constexpr int GAMBLING_BANK_BREAKER_TITLE = 55;
// The house persons: the cashier at prizes and cash-out, the collector of
// debts and the bouncer.
constexpr int GAMBLING_CASHIER = 1063;
constexpr int GAMBLING_COLLECTOR = 1082;
constexpr int GAMBLING_BOUNCER = 1083;
// The eight persons who take the house seats.
constexpr int GAMBLING_SEAT_PERSONS[8] = {1064, 1067, 1069, 1070, 1071, 1076, 1077, 1078};
// Gold per chip of the three rates.
constexpr int GAMBLING_RATES[3] = {10, 50, 100};

// The rates a gaming house offers by its town's scale class: class 0 one,
// class 1 two, the others all three (three too where no place is given).
int nCountOfferedRates(int place);
// The most chips the gold buys at once.
int nMaxChipsToBuy(int gold, int rate);
// The house pays back 80 % of the chips' value.
int nChipsPayout(int chips, int rate);
// The prize tier of the won chips: 800, 500, 300 or 0 below 300.
int nPrizeTier(int wonChips);
// An item the house may offer at the tier (not in play, and by tier its
// grade, owner and count; half of the fitting items are passed over).
int bIsPrizeItem(int item, int tier);
// An item of the protagonist's the collector takes for a debt.
int bIsSeizableItem(int item);
// The town's casino funds, added up to 60,000 or taken down to 0.
int GetCasinoFunds(int place);
void AddCasinoFunds(int place, int amount);
void TakeCasinoFunds(int place, int amount);

// The bouncer talks to the player and fights him; afterwards the house
// persons speak of the outcome (nothing when the shell holds a request).
void FightBouncer();

// A table balloon of width x height with an 8-pixel margin on both sides;
// the tail points left, or right for a right-hand seat.
void DrawTableBalloon(CSurface* dest, int width, int height, int tailRight);

// The table is the scene's full-screen container: once its windows are made
// (MakeTableWindows) the seats, balloons, banker label and turn marker are
// drawn on it; until then what is said goes through the talk window.
class CGamblingTable : public CContainer {
public:
    CGamblingTable();
    ~CGamblingTable() override;
    CGamblingTable(const CGamblingTable&) = delete;
    CGamblingTable& operator=(const CGamblingTable&) = delete;

    // The seats' windows, the banker label (when asked), the turn marker and
    // the balloons; the game shows its backdrop in the container before.
    void MakeTableWindows(int bankerLabel);
    int bHasTableWindows() const { return m_balloon[0] != nullptr; }
    // Loads the backdrop picture and makes the container over the screen.
    void CreateScene(uint32_t backdropImage);
    int Attach() override;
    int Detach() override;
    // Every table window reset and deleted, and the backdrop freed.
    void Destroy();
    // Portrait, frame, name plate and the game's seat information per seat.
    void DrawSeats();
    // The game's status of a seat on the table.
    virtual void DrawSeatInfo(int) {}
    void ShowTurnMarker(int seat, int x, int y);
    void HideTurnMarker();
    // The balloon of a seat with the text (no wait).
    void ShowSeatBalloon(int seat, const char* text, uint16_t colour, int hideOthers);
    // The scene closed: hidden with the status panel, every window freed
    // (the game's own through FreeSceneWindows), the layer popped and the
    // closing sweep run.
    void CloseScene();
    virtual void FreeSceneWindows() {}
    // The end of a visit by the chips held: cashed out, nothing, or the debt
    // settled; 1 asks for the bouncer's fight.
    int SettleVisit();
    // The next-cursor at the point and the table's click wait.
    void ShowCursorAndWait(const CPoint& point, uint32_t z);
    // Waits for a press (a key already waiting ends it), stepping the
    // cursor every 200 ms and the table's timer every 50 ms.
    void WaitForClick(CSpriteWindow* cursor);

    // Place and game parameter kept, chips 0, a random banker, the seat
    // persons chosen, counter 1, rate 10, seat words and the paid gold 0.
    void InitTable(int place, uint32_t gameParam);
    // Seats 1..3 take the shuffled house persons, never a second woman.
    void ChooseSeatPersons();
    // The seat's display position (turned by the banker in layouts 0 and 1).
    int nGetDisplayPosition(int seat) const;
    int bIsRightHandSeat(int seat) const;
    // The seat of the house player who speaks (and a second one).
    void PickHouseSpeaker(int* seat, int* second) const;

    // 1 and the rate set, or 0 when no offered rate was chosen.
    int AskRate();
    // 1 and the chips bought, or 0 when the player chose to leave.
    int BuyChips();
    // The rate asked until the player can afford it (`noGold` said after
    // each he cannot), then the first chips offered (1266) and bought: 1, or
    // 0 when no rate was chosen or he chose to leave.
    int ChooseRateAndBuyFirstChips(int noGold);
    // A table's opening, said by `seat`: too little gold for the rate
    // (`noGold`), the start menu (leaving says `farewell`; hearing the rules
    // first runs `explain`, then asks `explained` and a no leaves), then the
    // rate and the first chips. 1 to play, 0 when the player leaves.
    int OpenTable(int seat, int noGold, int farewell, int explained, const std::function<void()>& explain);
    // 1 to play on, 0 to end.
    int CheckChips();
    // Settles a chip count of 0 or more.
    void CashOut();
    // Settles a debt; 1 when the player was beaten up.
    int SettleDebt();
    // The prize offered for the won chips: its tier in chips when taken.
    int OfferPrizeItem(int wonChips);
    // Items taken for the debt, half their value a unit, at most five units.
    void SeizeItems(int count, uint32_t* items);
    // 1 when the deposit did not cover the debt.
    int PayDebtFromDeposit();
    void BeatUpPlayer();

    int GetPlace() const { return m_place; }
    int GetSeatPerson(int seat) const { return seat >= 0 && seat < GAMBLING_SEAT_COUNT ? m_seatPerson[seat] : 1101; }
    // The full name of the seat's person; empty for an empty seat.
    std::string GetSeatName(int seat) const;
    int GetLayout() const { return m_layout; }
    void SetLayout(int layout) { m_layout = layout; }
    uint32_t GetBankerSeat() const { return m_bankerSeat; }
    void SetBankerSeat(uint32_t seat) { m_bankerSeat = seat & 3; }
    int GetChips() const { return m_chips; }
    void SetChips(int chips) { m_chips = chips; }
    uint32_t GetCounter() const { return m_counter; }
    void SetCounter(uint32_t n) { m_counter = n; }
    uint32_t GetRate() const { return m_rate; }
    void SetRate(uint32_t rate) { m_rate = rate; }
    uint32_t GetSeatWord(int seat) const { return seat >= 0 && seat < GAMBLING_SEAT_COUNT ? m_seatWord[seat] : 0; }
    void SetSeatWord(int seat, uint32_t v) {
        if (seat >= 0 && seat < GAMBLING_SEAT_COUNT) m_seatWord[seat] = v;
    }
    int GetPaid() const { return m_paid; }
    void SetPaid(int paid) { m_paid = paid; }
    uint32_t GetGameParam() const { return m_gameParam; }

protected:
    // What is said at the table: a seat's balloon in the colour (with a wait
    // for a click when asked) and question, the house speaker's, a house
    // person's talk and question, a plain text.
    virtual void SeatSays(int seat, int message, int wait, uint16_t colour);
    virtual int SeatAsksYesNo(int seat, int message);
    virtual void HouseSays(int message, int wait);
    virtual int HouseAsksYesNo(int message);
    virtual void PersonSays(int person, int message);
    virtual int PersonAsksYesNo(int person, int message);
    virtual void ShowText(int message);
    // A seat's balloon left up without a wait.
    virtual void SeatShows(int seat, int message, uint16_t colour);
    // The rate chosen from the first count rates (index), or −1.
    virtual int AskRateChoice(int count);
    // The chip count asked for (1..max), or −1 when cancelled.
    virtual int AskChipCount(int max);
    // The prize chosen from the list, or a value outside 0..599 when cancelled.
    virtual int ChoosePrize(const uint32_t* items, int count);
    // Seat 0 and the status panel drawn anew.
    virtual void RedrawChips();
    virtual void PlaySound(int se);
    // The sound just played waited out (no input cuts it short).
    virtual void WaitSoundEnd();
    // The protagonist's luck of the day (0 bad, 1 ordinary, 2 good).
    virtual int nPlayerLuck();
    // The roll popup: 1 to throw, 0 cancelled.
    virtual int AskRollPopup(int withCancel);
    // The start menu: 0 cancel, 1 start, 2 the explanation, −1 closed.
    virtual int AskStartMenu();
    // A quarter day of the world passes.
    virtual void PassQuarterDay();
    virtual int bHasShellRequest();
    // Every balloon hidden.
    virtual void HideBalloons();

    // The balloon's text canvas z-order (the next-cursor stands above it).
    static constexpr uint32_t kBalloonZ = 1280;
    CSurface* m_backdrop = nullptr;
    CPictureWindow* m_balloon[GAMBLING_SEAT_COUNT] = {};
    CCanvasWindow* m_balloonText[GAMBLING_SEAT_COUNT] = {};
    CCanvasWindow* m_bankerLabel = nullptr;
    CPictureWindow* m_portrait[GAMBLING_SEAT_COUNT] = {};
    CPictureWindow* m_frame[GAMBLING_SEAT_COUNT] = {};
    CPictureWindow* m_namePlate[GAMBLING_SEAT_COUNT] = {};
    CPictureWindow* m_turnMarker = nullptr;
    CCanvasWindow* m_turnLabel = nullptr;
    // The last balloon shown: its corner and its width by its text's height.
    CPoint m_balloonAt{0, 0};
    CSize m_balloonSize{0, 0};

private:
    int m_place;
    int m_seatPerson[GAMBLING_SEAT_COUNT];
    int m_layout;
    uint32_t m_bankerSeat;
    int m_chips;
    uint32_t m_counter;
    uint32_t m_rate;
    uint32_t m_seatWord[GAMBLING_SEAT_COUNT];
    int m_paid;
    uint32_t m_gameParam;
};
