// Conveying orders (主命) from the command room, without the screens: the
// rows of the assignment window, the resources and items they draw on, the
// orders a subordinate may receive with their targets, funds and team
// members, the policy that fills empty rows, and the booking on "決定".
// Nothing touches the world's stores until the booking; items reserved for
// peddling are lowered in their counts and restored before it.
#pragma once

#include <span>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#pragma pack(push, 1)
struct OrderAssignmentRecord {
    uint32_t person = 1101;
    uint32_t jobType = 144;
    uint32_t target = 65535;
    uint32_t secondTarget = 65535;
    uint32_t funds = 0;
};
#pragma pack(pop)
static_assert(sizeof(OrderAssignmentRecord) == 20);

constexpr uint32_t kNoOrder = 144;
constexpr uint32_t kNoTarget = 65535;
constexpr int kOrderTypeCount = 142;

enum OrderResource : int {
    RES_WAR_FUNDS = 0,
    RES_RICE = 1,
    RES_SOLDIERS = 2,
    RES_HORSES = 3,
    RES_CROSSBOWS = 4,
    RES_ENGINES = 5,
    RES_SMALL_SHIPS = 6,
    RES_LARGE_SHIPS = 7,
    RES_IRONCLADS = 8,
    RES_NONE = 9,
};

// The nine amounts of the protagonist's home place and the base kind they
// were read from (0 castle, 1 town branch, 2 mountain fort, 3 sea fort).
struct OrderResources {
    int32_t amounts[9] = {};
    int baseKind = 0;
    int32_t& operator[](int i) { return amounts[i]; }
    int32_t operator[](int i) const { return amounts[i]; }
};
OrderResources ReadOrderResources();

// (item, count) of the items the protagonist's faction may commit.
struct OrderItemSnapshot {
    std::vector<std::pair<int, int>> items;
    void Take();
    // Every recorded count back, the snapshot discarded.
    void Restore();
};

// The window's data: its rows, the resources still free and the items.
struct OrderBoard {
    std::vector<OrderAssignmentRecord> rows;
    OrderResources resources;
    OrderItemSnapshot items;
    int advisor = 1101;

    // Fresh rows for the persons; the resources and items read.
    void Open(const uint32_t* persons, int count);
    int FindRow(int person) const;
    bool AnyOrder() const;
};

// Order groups.
bool IsTrainingOrder(uint32_t type);
bool IsRiceSaleOrder(uint32_t type);
// The training order of a faction kind (0 force, 1 house, 2 mountain band,
// 3 water band).
uint32_t GetTrainingOrderOfKind(int factionKind);

// The state of one row's edit.
struct OrderChoiceContext {
    enum Mode { kListing = 0, kTarget = 1, kFunds = 2, kButtons = 3 };

    OrderChoiceContext(OrderBoard& board, int person, int mode);
    ~OrderChoiceContext();
    OrderChoiceContext(const OrderChoiceContext&) = delete;
    OrderChoiceContext& operator=(const OrderChoiceContext&) = delete;

    int mode;
    OrderAssignmentRecord row;
    OrderBoard& board;
    // The order list (listing mode): job types, selectable flags, the index
    // of the row's current order.
    std::vector<uint32_t> orders;
    std::vector<uint8_t> selectable;
    int current = 0;
    // The protagonist's subordinates at his home place.
    std::vector<uint32_t> subordinates;
    // A peddling row's item count given back while it is edited.
    int heldItem = -1;
    int heldCount = 0;
};

// 0 not listed, 1 grey, 2 selectable.
int GetOrderListingState(OrderChoiceContext& context, uint32_t type);
void BuildOrderList(OrderChoiceContext& context);
// The target candidates of the order after the conflict rule; second ids
// (routes, items) in `second` when given.
int ListOrderTargets(OrderChoiceContext& context, uint32_t type, std::vector<uint32_t>& targets,
                     std::vector<uint32_t>* second = nullptr);
int IsOrderTargetFree(OrderChoiceContext& context, uint32_t type, uint32_t target);
int IsOrderChoosable(OrderChoiceContext& context, uint32_t type);
// Without asking: whether the order has targets (two or more in the
// buttons mode). Asking: 1 when a target was chosen into the context's row.
int ChooseOrderTarget(OrderChoiceContext& context, uint32_t type, int ask);

// The range of an order's funds.
struct OrderFundsSpec {
    int minimum = 0;
    int maximum = 0;
    int available = 0;
    int resource = RES_NONE;
    const char* caption = nullptr;
    const char* unit = nullptr;
    bool CanChoose() const { return minimum != 0 && maximum > 1 && maximum != minimum; }
};
OrderFundsSpec GetOrderFundsSpec(OrderChoiceContext& context, uint32_t type);
// The minimum taken from the resources for a row that has no funds yet.
void TakeDefaultFunds(OrderBoard& board, OrderAssignmentRecord& row);
// The row's order replaced (funds kept or refunded, a team and a peddling
// reservation undone).
void ChangeRowOrder(OrderBoard& board, int index, uint32_t type);
// The funds entry of a row; 1 when its funds changed.
int EnterRowFunds(OrderBoard& board, int index);
// The order chosen from the order list applied to the row; 0 when its target
// choice was cancelled and the row is as before.
int ApplyChosenOrder(OrderBoard& board, int index, uint32_t type);
// The row's target button: the target choice (with the team members of a
// team order); 1 when a target was set.
int ChooseRowTarget(OrderBoard& board, int index);
// Whether the row's buttons can be used: order, target, funds.
void GetRowButtonStates(OrderBoard& board, int index, bool& order, bool& target, bool& funds);
// The texts of the row's three buttons.
std::string GetRowOrderText(const OrderAssignmentRecord& row);
std::string GetRowTargetText(const OrderAssignmentRecord& row);
std::string GetRowFundsText(const OrderAssignmentRecord& row);

// Fills the empty rows by policy 0 (training), 1 (money) or 2 (armament).
void ApplyOrderPolicy(OrderBoard& board, int policy);
// The policy chosen from the menu: with every row set the advisor asks
// first, and on yes everything starts afresh. 0 when nothing was done.
int RunOrderPolicy(OrderBoard& board, int policy);
// The policies the faction kind offers.
std::vector<int> GetOfferedPolicies(int factionKind);

// "決定": the advisor asks; on yes the items are restored and every order
// is started. 1 when booked.
int BookOrders(OrderBoard& board);
// The notes before the window: the protagonist's own attack order, the ill.
void ShowConveyOrdersNotes(int advisor, const uint32_t* persons, int count);
// The subordinates free for orders at the place.
int ListFreeSubordinates(int place, std::span<uint32_t> out);
