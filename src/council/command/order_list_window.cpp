#include "council/command/order_screens.h"

int RunOrderList(OrderBoard&, int) { return -1; }
int RunSkillChoice(int) { return 17; }
