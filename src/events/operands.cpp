#include "events/operands.h"

int IsAttributeOperandKind(int kind) {
    switch (kind) {
    case OPERAND_CONSTANT: case OPERAND_DONE_BIT: case OPERAND_EVENT_FLAG: case OPERAND_DAY_COUNTER:
    case OPERAND_RECORD_NUMBER: case OPERAND_CHAPTER:
        return 0;
    default:
        return 1;
    }
}

int nGetAttributeArgumentCount(int kind, int attribute) {
    switch (kind) {
    case OPERAND_PERSON: return attribute == 146;  // card ownership
    case OPERAND_CASTLE: return attribute == 8 || attribute == 9;  // reachable, attackable
    case OPERAND_TOWN:
        return (attribute >= 12 && attribute <= 16) || attribute == 18;  // goods, slots, guild jobs, facility
    case OPERAND_MOUNTAIN_FORT: return attribute == 14 || attribute == 15;  // specialty job, ninja job
    case OPERAND_COUNTRY:
    case OPERAND_PROVINCE: return attribute == 1 || attribute == 2;  // castle of a force, all castles
    case OPERAND_FORCE: return (attribute >= 5 && attribute <= 8) || attribute == 23;  // diplomacy, neighbour
    case OPERAND_MERCHANT_HOUSE: return (attribute >= 5 && attribute <= 8) || (attribute >= 12 && attribute <= 14);
    case OPERAND_FACTION: return attribute >= 4 && attribute <= 7;
    case OPERAND_MOUNTAIN_BAND:
    case OPERAND_WATER_BAND: return attribute >= 5 && attribute <= 8;
    default: return 0;
    }
}
