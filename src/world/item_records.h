// The rows of the items: the constant description of the game's fixed items,
// the saved state of each of them, and the whole saved row of an item made
// during play.
#pragma once

#include <cstdint>

// Type word: bits 0..2 grade, bits 3..5 carried but read by nothing, bits 6..11 kind.
constexpr uint16_t ITEM_TYPE_GRADE = 0x0007;
constexpr uint16_t ITEM_TYPE_KIND = 0x0FC0;
// Bonus word: bits 0..4 the ability bonus, bits 5..7 the ability it raises.
constexpr uint16_t ITEM_BONUS_AMOUNT = 0x001F;
constexpr uint16_t ITEM_BONUS_ABILITY = 0x00E0;
// State word: bits 0..6 the count, bit 7 out of play.
constexpr uint16_t ITEM_STATE_COUNT = 0x007F;
constexpr uint16_t ITEM_STATE_OUT_OF_PLAY = 0x0080;
// A custom row of this value is free: that item does not exist.
constexpr uint16_t ITEM_VALUE_FREE = 65535;
constexpr int ITEM_NAME_SIZE = 15;
constexpr int ITEM_SECOND_TEXT_SIZE = 18;
constexpr int ITEM_KIND_COUNT = 33;
constexpr int ITEM_FIRST_UNIQUE_GRADE = 5;
constexpr int ITEM_STOCK_CAP = 99;
constexpr int ITEM_NO_PICTURE = 100;  // picture numbers from here on have no picture
constexpr uint32_t ITEM_PICTURE_IMAGE_BASE = 0x10017000;

#pragma pack(push, 1)
struct ItemStaticRecord {
    char name[ITEM_NAME_SIZE];               // Big5, NUL-terminated
    char secondText[ITEM_SECOND_TEXT_SIZE];  // Big5, NUL-terminated; empty in the constant rows
    uint8_t picture;
    uint16_t value;
    uint16_t typeWord;
    uint16_t bonusWord;
};

struct ItemStateRecord {
    uint16_t owner;  // PersonId, for unique items
    uint16_t stateWord;
};

struct CustomItemRecord {
    char name[ITEM_NAME_SIZE];
    char secondText[ITEM_SECOND_TEXT_SIZE];
    uint8_t picture;
    uint16_t value;
    uint16_t typeWord;
    uint16_t owner;
    uint16_t stateWord;
    uint16_t bonusWord;
};
#pragma pack(pop)
static_assert(sizeof(ItemStaticRecord) == 40);
static_assert(sizeof(ItemStateRecord) == 4);
static_assert(sizeof(CustomItemRecord) == 44);

// The category of a kind: 0 weapons .. 7 medicines, 9 for no kind.
constexpr int ItemKindCategory(int kind) {
    if (kind < 0) return 9;
    if (kind <= 7) return 0;
    if (kind <= 9) return 1;
    if (kind <= 16) return 2;
    if (kind <= 22) return 3;
    if (kind == 23) return 4;
    if (kind <= 25) return 5;
    if (kind <= 28) return 6;
    if (kind <= 32) return 7;
    return 9;
}
