// Script operands: the typed references by which every command reads and
// writes the game state. An operand is one 32-bit word (kind, attribute,
// reference mode, reference) followed by the operands of its attribute's
// arguments; evaluating it reports how many bytes it took.
#pragma once

#include <cstddef>
#include <cstdint>

enum OperandKind : int {
    OPERAND_CONSTANT = 0,
    OPERAND_VARIABLE = 1,
    OPERAND_LOCAL = 2,
    OPERAND_PERSON = 3,
    OPERAND_PLACE = 4,
    OPERAND_CASTLE = 5,
    OPERAND_TOWN = 6,
    OPERAND_SEA_FORT = 11,
    OPERAND_MOUNTAIN_FORT = 12,
    OPERAND_COUNTRY = 13,
    OPERAND_ITEM = 14,
    OPERAND_GOODS = 15,
    OPERAND_ARMY = 16,
    OPERAND_FORCE = 17,
    OPERAND_MERCHANT_HOUSE = 18,
    OPERAND_FACTION = 19,
    OPERAND_MOUNTAIN_BAND = 20,
    OPERAND_WATER_BAND = 21,
    OPERAND_SECT = 22,
    OPERAND_PROVINCE = 23,
    OPERAND_POST = 24,
    OPERAND_DONE_BIT = 25,
    OPERAND_EVENT_FLAG = 26,
    OPERAND_DAY_COUNTER = 27,
    OPERAND_RECORD_NUMBER = 28,
    OPERAND_SITUATION = 29,
    OPERAND_CARD = 30,
    OPERAND_JOB_TYPE = 32,
    OPERAND_CLASS = 33,
    OPERAND_COMMISSION = 34,
    OPERAND_COURT_RANK = 35,
    OPERAND_TRUTH = 36,
    OPERAND_SCENE = 37,
    OPERAND_ARMY_POLICY = 45,
    OPERAND_CHAPTER = 46,
};

// Fields of an operand's first word.
constexpr int OperandKindOf(uint32_t w) { return static_cast<int>(w & 0x7F); }
constexpr int OperandAttributeOf(uint32_t w) { return static_cast<int>((w >> 7) & 0xFF); }
constexpr int OperandModeOf(uint32_t w) { return static_cast<int>((w >> 15) & 0xF); }
constexpr int OperandReferenceOf(uint32_t w) { return static_cast<int>(w >> 19); }
// Kind 0: bits 7..26 as a signed 20-bit number.
constexpr int32_t OperandConstantOf(uint32_t w) { return static_cast<int32_t>(w << 5) >> 12; }
// Kinds 25..28 and 46: bits 7..30 as an index.
constexpr uint32_t OperandIndexOf(uint32_t w) { return (w >> 7) & 0xFFFFFF; }
constexpr uint32_t MakeOperand(int kind, int attribute, int mode, int reference) {
    return (static_cast<uint32_t>(kind) & 0x7F) | (static_cast<uint32_t>(attribute) & 0xFF) << 7 |
           (static_cast<uint32_t>(mode) & 0xF) << 15 | (static_cast<uint32_t>(reference) & 0x1FFF) << 19;
}
constexpr uint32_t MakeConstantOperand(int32_t value) { return (static_cast<uint32_t>(value) & 0xFFFFF) << 7; }
constexpr uint32_t MakeIndexOperand(int kind, uint32_t index) {
    return (static_cast<uint32_t>(kind) & 0x7F) | (index & 0xFFFFFF) << 7;
}

// Arguments deeper than this are not followed: such an operand reads 0.
constexpr int OPERAND_NESTING_LIMIT = 8;

// 0 for the kinds whose word is the whole value (0, 25..28, 46), else 1.
int IsAttributeOperandKind(int kind);
// How many argument operands an attribute of a kind takes (0 or 1).
int nGetAttributeArgumentCount(int kind, int attribute);

// Where an evaluation may read: the loaded record (or header) it lies in.
// Operands and their arguments are read only inside it; one that would pass
// its end reads 0 and ends there.
struct OperandSpan {
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
};

struct OperandContext {
    uint32_t mode = 1;  // 1 get, 0 set
    int32_t value = 0;
    int32_t input = 0;
    // Set when an operand passed the end of its span or nested too deep: the
    // command that holds it ends there.
    bool bOverrun = false;
};

// The length in bytes of the operand at `operand` within `span` (0 when it
// does not fit in the span), without evaluating it.
uint32_t nMeasureOperand(const uint8_t* operand, const OperandSpan& span);

uint32_t EvaluateOperand(OperandContext& context, const uint8_t* operand, const OperandSpan& span);
uint32_t GetOperandValue(OperandContext& context, const uint8_t* operand, const OperandSpan& span);
uint32_t GetOperandValueFor(OperandContext& context, const uint8_t* operand, int reference, const OperandSpan& span);
uint32_t SetOperandValue(OperandContext& context, const uint8_t* operand, int32_t value, const OperandSpan& span);
// Evaluates `count` operands one after another in get mode; writes their
// values to `out` when given. The total length; 0 for count below 1.
uint32_t EvaluateOperandList(const uint8_t* operands, int count, int32_t* out, const OperandSpan& span,
                             bool* overrun = nullptr);
uint32_t EvaluateObjectOperand(OperandContext& context, const uint8_t* operand, int reference, const OperandSpan& span);
