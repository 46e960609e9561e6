// The message text engine (g_MessageText): the message formatter made to speak
// about the game world.
//
// Before a message is shown the caller puts the persons, factions, places,
// items, numbers and strings it talks about into numbered argument slots; the
// message's byte code names a slot (a token: 0x02, a code byte, a sub-code)
// and asks for a name, a title, a number in some style or a fact about the
// world. Person slot 0 holds the speaker and person slot 1 the listener of
// the talk window.
#pragma once

#include "ui/message_formatter.h"

#include <cstdint>

enum MessageArgKind : int {
    ARG_NONE = -1,
    ARG_PERSON = 0,
    ARG_AFFILIATION = 1,
    ARG_PLACE = 2,
    ARG_COUNTRY = 3,
    ARG_WATERWAY = 4,
    ARG_ITEM = 5,
    ARG_FACE = 6,
    ARG_GOODS = 7,
    ARG_JOB = 8,
    ARG_PROVINCE = 9,
    ARG_REGION = 10,
    ARG_NUMBER = 11,
    ARG_STRING = 12,
    ARG_PROTAGONIST = 13,  // code 131, no slot
    ARG_GAME = 14,         // code 132, no slot
    ARG_RELATION = 15,     // code 200, no slot
};

constexpr int kMessageSlotKinds = 12;  // the kinds with number slots (string slots apart)
constexpr int kMessageSlots = 10;
constexpr size_t kMessageStringSize = 128;

// The value a bare string token gives: a reference to its slot, which only
// the set-argument command follows (tag in the upper half, slot below).
constexpr uint32_t kStringSlotTag = 0x57A70000u;

struct MessageArgToken {
    int kind = ARG_NONE;
    int slot = 0;
};
MessageArgToken DecodeArgToken(uint8_t code);

// The value a slot of the kind reads as when its index is 10 or more.
uint32_t GetMessageArgNoneValue(int kind);

// Word categories of the forms of address (0 for ids outside 0..1099).
int GetPersonWordCategory(int person);

class CMessageText : public CMessageFormatter {
public:
    CMessageText();

    void OnFormatted() override {}
    void OnWaitCommand() override;
    void OnSetArgCommand() override;
    uint32_t ReadOperand(char* textBuffer) override;
    const char* GetText(MessageId id) { return FormatText(id); }

    // ---- setters: a slot index of 10 or more is ignored
    void SetArg(int kind, uint32_t value, int slot);
    void SetPersonArg(uint32_t v, int slot) { SetArg(ARG_PERSON, v, slot); }
    void SetAffiliationArg(uint32_t v, int slot) { SetArg(ARG_AFFILIATION, v, slot); }
    void SetPlaceArg(uint32_t v, int slot) { SetArg(ARG_PLACE, v, slot); }
    void SetCountryArg(uint32_t v, int slot) { SetArg(ARG_COUNTRY, v, slot); }
    void SetWaterwayArg(uint32_t v, int slot) { SetArg(ARG_WATERWAY, v, slot); }
    void SetItemArg(uint32_t v, int slot) { SetArg(ARG_ITEM, v, slot); }
    void SetFaceArg(uint32_t v, int slot) { SetArg(ARG_FACE, v, slot); }
    void SetGoodsArg(uint32_t v, int slot) { SetArg(ARG_GOODS, v, slot); }
    void SetJobArg(uint32_t v, int slot) { SetArg(ARG_JOB, v, slot); }
    void SetProvinceArg(uint32_t v, int slot) { SetArg(ARG_PROVINCE, v, slot); }
    void SetRegionArg(uint32_t v, int slot) { SetArg(ARG_REGION, v, slot); }
    void SetNumberArg(uint32_t v, int slot) { SetArg(ARG_NUMBER, v, slot); }
    // Copies at most 127 bytes, cut on a character boundary; null empties it.
    void SetStringArg(const char* text, int slot);

    // ---- getters: the kind's none value for a slot index of 10 or more
    uint32_t GetArg(int kind, int slot) const;
    uint32_t GetPersonArg(int slot) const { return GetArg(ARG_PERSON, slot); }
    uint32_t GetAffiliationArg(int slot) const { return GetArg(ARG_AFFILIATION, slot); }
    uint32_t GetPlaceArg(int slot) const { return GetArg(ARG_PLACE, slot); }
    uint32_t GetCountryArg(int slot) const { return GetArg(ARG_COUNTRY, slot); }
    uint32_t GetWaterwayArg(int slot) const { return GetArg(ARG_WATERWAY, slot); }
    uint32_t GetItemArg(int slot) const { return GetArg(ARG_ITEM, slot); }
    uint32_t GetFaceArg(int slot) const { return GetArg(ARG_FACE, slot); }
    uint32_t GetGoodsArg(int slot) const { return GetArg(ARG_GOODS, slot); }
    uint32_t GetJobArg(int slot) const { return GetArg(ARG_JOB, slot); }
    uint32_t GetProvinceArg(int slot) const { return GetArg(ARG_PROVINCE, slot); }
    uint32_t GetRegionArg(int slot) const { return GetArg(ARG_REGION, slot); }
    uint32_t GetNumberArg(int slot) const { return GetArg(ARG_NUMBER, slot); }
    // Null for a bad index.
    const char* GetStringArg(int slot) const;

    // The relation tests of code 200 (sub-code, a, b).
    uint32_t EvalRelation(int sub, uint32_t a, uint32_t b);
    // Sub-code 143: whether a addresses b respectfully.
    int bAddressesRespectfully(int a, int b);

private:
    uint32_t WriteSlotKind(int kind, int slot, char* text);
    uint32_t WritePerson(uint32_t p, int sub, char* text);
    uint32_t WriteAffiliation(uint32_t f, int sub, char* text);
    uint32_t WritePlace(uint32_t p, int sub, char* text);
    uint32_t WriteCountry(uint32_t c, int sub, char* text);
    uint32_t WriteWaterway(uint32_t zone, int sub, char* text);
    uint32_t WriteItem(uint32_t item, int sub, char* text);
    uint32_t WriteFace(uint32_t entry, int sub, char* text);
    uint32_t WriteGoods(uint32_t goods, int sub, char* text);
    uint32_t WriteJob(uint32_t type, int sub, char* text);
    uint32_t WriteProvince(uint32_t province, int sub, char* text);
    uint32_t WriteRegion(uint32_t region, int sub, char* text);
    uint32_t WriteNumber(uint32_t v, int sub, char* text);
    uint32_t WriteProtagonistValue(int sub, char* text);
    uint32_t WriteGameValue(int sub);
    uint32_t EvalRelationQuery(int sub);

    uint32_t m_slots[kMessageSlotKinds][kMessageSlots] = {};
    char m_strings[kMessageSlots][kMessageStringSize] = {};
};

extern CMessageText g_MessageText;
