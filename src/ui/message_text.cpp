/*
 * Supplies the message byte code with facts from the game world. Callers or the set-argument
 * command fill typed slots with ids, numbers and strings; when a text runs, ReadOperand decodes an
 * argument token and WriteSlotKind hands the slot's value to the writer of its kind. A number
 * comes back as the return value, while a text goes into the caller's buffer, with m_tokenIsText
 * set and 0 returned. Relation queries read their operands from the same byte stream and are
 * answered by EvalRelation through the file-local kinship helpers. Since parser and formatter
 * share one read position, a byte below 0x20 found in place of a sub-code is put back with Unread.
 */
#include "ui/message_text.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/waits.h"
#include "platform/platform.h"
#include "shell/game_shell.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/faction_tables.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/region_table.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstring>
#include <functional>
#include <utility>
#include <string>

CMessageText g_MessageText;

namespace {

// Indexed by slot kind, so the entries must stay in the order of the kinds. GetArg falls back to
// them when the slot number is out of range.
constexpr uint32_t kNoneValues[kMessageSlotKinds] = {
    PERSON_NONE, FACTION_NONE, 275, 67, 21, 600, 1118, 101, 144, 11, 20, 0,
};

constexpr uint8_t kSubValue = 'd';  // the slot's own value, nothing written

// Copies a fact's text into the token's 64-byte buffer (cut on a character
// boundary); without a buffer nothing is written. A text fact's value is 0.
uint32_t PutText(char* text, const std::string& value) {
    // Callers that only want a value pass nullptr, as EvalExpression(nullptr) does here, so a
    // missing buffer is a normal case.
    if (text) StrCopy(text, CMessageFormatter::kTokenTextSize, value.c_str());
    return 0;
}

uint32_t Flag(bool b) { return b ? 1 : 0; }

// The sub-codes whose fact is a text, by kind: such a token prints its text
// (nothing for a none value), never a number.
bool IsTextFact(int kind, int sub) {
    auto in = [sub](std::initializer_list<int> subs) {
        for (int s : subs)
            if (s == sub) return true;
        return false;
    };
    // These lists have to agree with the cases in the writers that end in PutText. PutText returns
    // 0 for any text, so a text code missing here would leave the formatter with nothing but the
    // value 0; a numeric code added here would have its number suppressed.
    switch (kind) {
    case ARG_PERSON: return in({101, 102, 103, 105, 115, 120, 121, 122, 129, 199, 232, 233, 236});
    case ARG_AFFILIATION: return in({101, 111, 131, 151, 171});
    case ARG_PLACE: return in({101, 102, 110});
    case ARG_COUNTRY: return in({101, 103});
    case ARG_WATERWAY:
    case ARG_FACE:
    case ARG_JOB:
    case ARG_PROVINCE:
    case ARG_REGION: return sub == 101;
    case ARG_ITEM: return in({103, 104});
    case ARG_GOODS: return in({101, 102});
    // Matches the five formats of WriteNumber, codes 200 to 204.
    case ARG_NUMBER: return sub >= 200 && sub <= 204;
    case ARG_STRING: return sub == 'd';
    case ARG_PROTAGONIST: return in({163, 181, 191});
    default: return false;
    }
}

// ASCII as the full-width characters of the font (the readings of names).
std::string FullWidth(const char* ascii, size_t max) {
    std::string utf8;
    // Stops at max as well as at a zero byte, because a reading may fill its whole record field
    // without a terminator.
    for (size_t i = 0; i < max && ascii[i]; ++i) {
        auto c = static_cast<uint8_t>(ascii[i]);
        // The space lies outside the contiguous full-width block and needs its own character,
        // U+3000, written here as its UTF-8 bytes.
        if (c == ' ') {
            utf8 += "\xE3\x80\x80";
        } else if (c > 0x20 && c < 0x7F) {
            // The printable characters 0x21 to 0x7E map in order onto U+FF01 to U+FF5E, each three
            // UTF-8 bytes. 'A' (0x41) becomes U+FF21, written EF BC A1. Other bytes are dropped.
            uint32_t u = 0xFF01 + (c - 0x21);
            utf8 += static_cast<char>(0xE0 | (u >> 12));
            utf8 += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return plat::Utf8ToBig5(utf8);
}

// Null for an id that has no core record; the id is the row index, so the range check must come
// before the lookup.
const PersonCoreRecord* CoreOf(int p) {
    return bIsPersonOrTownspersonId(p) ? &GetPersonTable().CoreRows()[p] : nullptr;
}
// PERSON_NONE stands both for a person without a core record and for whatever the record itself
// stores as no parent, so callers test the result with IsRealPerson or Same.
int ParentOf(int p) { return CoreOf(p) ? CoreOf(p)->firstParent : PERSON_NONE; }
int SecondParentOf(int p) { return CoreOf(p) ? CoreOf(p)->secondParent : PERSON_NONE; }
bool IsRealPerson(int p) { return bIsAnyPersonId(p); }

// Turns any stored id that is not a person into PERSON_NONE, which lets callers compare with that
// one value.
int SuperiorOf(int p) {
    if (!bIsPersonId(p)) return PERSON_NONE;
    int s = GetPerson(p).GetSuperiorId();
    return bIsAnyPersonId(s) ? s : PERSON_NONE;
}

// The head of the person's faction, whatever its kind.
int FactionHeadOf(int p) {
    // Only persons with a status record have a faction, and only faction ids below 120 are looked
    // up. An unusable head id also becomes PERSON_NONE.
    if (!bIsPersonId(p)) return PERSON_NONE;
    int f = GetPerson(p).GetFactionId();
    if (!bIsValidFactionId(f) || f >= 120) return PERSON_NONE;
    int head = GetFactionById(f).GetHeadId();
    return bIsAnyPersonId(head) ? head : PERSON_NONE;
}

// Spouse and sword master are kept for officers only; anyone else reads PERSON_NONE. The stored id
// is returned as it is, so the teacher facts check it again with bIsAnyPersonId.
int SpouseOf(int p) { return bIsOfficerId(p) ? GetOfficerById(p).GetSpouseId() : PERSON_NONE; }
int TeacherOf(int p) { return bIsOfficerId(p) ? GetOfficerById(p).GetSwordMaster() : PERSON_NONE; }

// Equal ids are not enough: two persons whose relatives are both unknown would otherwise match on
// the none value and appear to be related.
bool Same(int a, int b) { return a == b && IsRealPerson(a); }

}  // namespace

// Codes 1 to 130 pack thirteen kinds of ten slots each: code 37 gives kind 3, slot 6, and code 130
// gives kind 12, slot 9. The three single codes have no slot of their own and use slot 0. Any
// other code yields a default token.
MessageArgToken DecodeArgToken(uint8_t code) {
    if (code >= 1 && code <= 130) return {(code - 1) / 10, (code - 1) % 10};
    if (code == 131) return {ARG_PROTAGONIST, 0};
    if (code == 132) return {ARG_GAME, 0};
    if (code == 200) return {ARG_RELATION, 0};
    return {};
}

uint32_t GetMessageArgNoneValue(int kind) { return kind >= 0 && kind < kMessageSlotKinds ? kNoneValues[kind] : 0; }

CMessageText::CMessageText() = default;

// ---------------------------------------------------------------- slots

void CMessageText::SetArg(int kind, uint32_t value, int slot) {
    // An argument outside the table is ignored without a report. The value itself is stored
    // unchecked; the writers test it when a text asks for a fact.
    if (kind < 0 || kind >= kMessageSlotKinds || slot < 0 || slot >= kMessageSlots) return;
    m_slots[kind][slot] = value;
}

uint32_t CMessageText::GetArg(int kind, int slot) const {
    if (kind < 0 || kind >= kMessageSlotKinds) return 0;
    // A bad slot of a known kind reads as that kind's none value, so a writer treats it as an
    // absent person, place and so on, not as id 0.
    if (slot < 0 || slot >= kMessageSlots) return kNoneValues[kind];
    return m_slots[kind][slot];
}

void CMessageText::SetStringArg(const char* text, int slot) {
    if (slot < 0 || slot >= kMessageSlots) return;
    // The slot is cleared before the copy, so a null text empties it, and the source must not lie
    // inside the slot being written.
    std::memset(m_strings[slot], 0, kMessageStringSize);
    if (text && text != m_strings[slot]) StrCopy(m_strings[slot], kMessageStringSize, text);
}

const char* CMessageText::GetStringArg(int slot) const {
    return slot >= 0 && slot < kMessageSlots ? m_strings[slot] : nullptr;
}

// ----------------------------------------------------------- commands

void CMessageText::OnWaitCommand() {
    // The sub-code byte is consumed even when it is not 'd'; in that case no expression is read
    // and there is no wait.
    if (ReadByte() != 'd') return;
    uint32_t seconds = EvalExpression(nullptr);
    bWaitFramesUnlessInput(seconds > 0xFFFFFFFFu / 60 ? 0xFFFFFFFFu : seconds * 10);
}

void CMessageText::OnSetArgCommand() {
    // The expected sequence is the 0x02 marker, a token code, then an expression with the new
    // value.
    if (ReadByte() != 0x02) return;
    MessageArgToken token = DecodeArgToken(ReadByte());
    // Evaluated before the kind is examined, so the read position moves past the expression even
    // when the token names something that cannot be set.
    uint32_t value = EvalExpression(nullptr);
    if (token.kind == ARG_STRING) {
        // Only a reference to a string slot copies anything.
        if ((value & 0xFFFF0000u) == kStringSlotTag && (value & 0xFFFF) < kMessageSlots) {
            // Works on a local copy because SetStringArg clears its target first; copying a slot
            // onto itself would otherwise lose the text. The last byte is forced to zero so the
            // copy is terminated whatever the slot held.
            char copy[kMessageStringSize];
            std::memcpy(copy, m_strings[value & 0xFFFF], sizeof copy);
            copy[kMessageStringSize - 1] = 0;
            SetStringArg(copy, token.slot);
        }
        return;
    }
    // A token of a kind without value slots, such as a relation, has its value read and then
    // dropped.
    if (token.kind >= 0 && token.kind < kMessageSlotKinds) SetArg(token.kind, value, token.slot);
}

uint32_t CMessageText::ReadOperand(char* textBuffer) {
    // At the end of the file an operand counts as 0, and nothing is read.
    if (bAtEnd()) return 0;
    uint8_t b = ReadByte();
    if (b == 0x02) {
        MessageArgToken token = DecodeArgToken(ReadByte());
        // Returns before a sub-code is read, so the byte after an unknown token code stays in the
        // stream.
        if (token.kind == ARG_NONE) return 0;
        return WriteSlotKind(token.kind, token.slot, textBuffer);
    }
    // The first byte is already consumed, and a number literal needs it, so it is passed on. A
    // byte that starts neither a token nor a number is swallowed and counts as 0.
    if (b == '%' || (b >= '0' && b <= '9')) return ReadNumberOperand(b);
    return 0;
}

uint32_t CMessageText::WriteSlotKind(int kind, int slot, char* text) {
    // A relation token has no slot: its sub-code is followed by one or two operands, which
    // EvalRelationQuery reads itself.
    if (kind == ARG_RELATION) return EvalRelationQuery(ReadByte());
    if (kind == ARG_PROTAGONIST || kind == ARG_GAME) {
        uint8_t sub = ReadByte();
        // These kinds mean nothing without a sub-code. A byte below 0x20 belongs to the next
        // command, so it goes back into the stream and the token is worth 0.
        if (sub < 0x20) {
            Unread(1);
            return 0;
        }
        if (IsTextFact(kind, sub)) m_tokenIsText = 1;
        return kind == ARG_PROTAGONIST ? WriteProtagonistValue(sub, text) : WriteGameValue(sub);
    }
    uint8_t sub = ReadByte();
    // Set before the value is looked at, so that a text fact of an absent person or place prints
    // nothing instead of the 0 its writer returns.
    if (sub >= 0x20 && IsTextFact(kind, sub)) m_tokenIsText = 1;
    if (kind == ARG_STRING) {
        const char* s = GetStringArg(slot);
        if (sub < 0x20) {
            Unread(1);
            // A string token without a sub-code yields a reference, the tag combined with the slot
            // number, which is the form OnSetArgCommand accepts for copying one string slot to
            // another.
            return s ? kStringSlotTag | static_cast<uint32_t>(slot) : 0;
        }
        if (!s) return 0;
        if (sub == 'd') return PutText(text, s);
        if (sub == 'e') return static_cast<uint32_t>(std::strlen(s));
        return 0;
    }
    uint32_t value = GetArg(kind, slot);
    // Without a sub-code the token stands for the raw slot value, as in a comparison or an
    // assignment; the byte just read is part of what follows.
    if (sub < 0x20) {
        Unread(1);
        return value;
    }
    // Answered before any writer runs, so the raw value comes back even when it is a none value or
    // out of range.
    if (sub == kSubValue) return value;
    switch (kind) {
    case ARG_PERSON: return WritePerson(value, sub, text);
    case ARG_AFFILIATION: return WriteAffiliation(value, sub, text);
    case ARG_PLACE: return WritePlace(value, sub, text);
    case ARG_COUNTRY: return WriteCountry(value, sub, text);
    case ARG_WATERWAY: return WriteWaterway(value, sub, text);
    case ARG_ITEM: return WriteItem(value, sub, text);
    case ARG_FACE: return WriteFace(value, sub, text);
    case ARG_GOODS: return WriteGoods(value, sub, text);
    case ARG_JOB: return WriteJob(value, sub, text);
    case ARG_PROVINCE: return WriteProvince(value, sub, text);
    case ARG_REGION: return WriteRegion(value, sub, text);
    case ARG_NUMBER: return WriteNumber(value, sub, text);
    default: return 0;
    }
}

// ------------------------------------------------------------ writers

uint32_t CMessageText::WriteNumber(uint32_t v, int sub, char* text) {
    // The format is picked by code, and the result always leaves as text. Standard printf has no
    // %y or %k, so the project's own SPrintf has to do this work.
    const char* format = nullptr;
    switch (sub) {
    case 200: format = "%m"; break;
    case 201: format = "%d"; break;
    case 202: format = "%u"; break;
    case 203: format = "%y"; break;
    case 204: format = "%k"; break;
    default: return 0;
    }
    char out[kTokenTextSize];
    SPrintf(out, format, v);
    return PutText(text, out);
}

uint32_t CMessageText::WritePerson(uint32_t value, int sub, char* text) {
    // An absent person counts as having no faction, so code 190 answers 1; every other fact reads
    // 0.
    if (!bIsAnyPersonId(static_cast<int>(value))) return sub == 190 ? 1 : 0;
    int p = static_cast<int>(value);
    CPerson& person = GetAnyPersonById(p);
    // The codes fall into bands by the data they need: up to 115 any person, up to 171 a person
    // with a core record, and above that only ids below STATUS_PERSON_COUNT. A new code has to go
    // into the band whose data it uses, or its lookup may run for someone without the record.
    if (sub <= 115) {
        switch (sub) {
        case 101: {
            // A person without a family name is called by the given name, so this fact is not left
            // blank.
            std::string family = person.GetFamilyName();
            return PutText(text, family.empty() ? person.GetGivenName() : family);
        }
        case 102: return PutText(text, person.GetGivenName());
        case 103: return PutText(text, person.GetFullName());
        case 104: return static_cast<uint32_t>(person.GetClass());
        case 105: return PutText(text, GetClassTitle(person.GetClass()));
        case 106: return static_cast<uint32_t>(person.GetBaseBit6());
        case 107: return Flag(p == GetProtagonistId());
        case 108: return Flag(p < FIRST_GENERIC_OPPONENT);
        case 109:
        case 110: return Flag(p < STATUS_PERSON_COUNT);
        case 111: return Flag(p < OFFICER_COUNT);
        case 112: return Flag(p >= FIRST_GENERIC_OPPONENT);
        case 113: return static_cast<uint32_t>(person.GetClassGrade());
        case 114: return static_cast<uint32_t>(person.GetBaseBits7To8());
        case 115: {
            static const char* const kWords[] = {"武將", "商人", "忍者", "水軍", "在野"};
            if (p < STATUS_PERSON_COUNT) {
                // The words are indexed by faction kind 0 to 4; a kind outside that range takes
                // the last word.
                int kind = GetPerson(p).GetFactionKind();
                return PutText(text, Big5(kWords[kind >= 0 && kind <= 4 ? kind : 4]));
            }
            return PutText(text, person.GetClassLabel());
        }
        default: return 0;
        }
    }
    const PersonCoreRecord* core = CoreOf(p);
    if (sub <= 171) {
        // Everything from here to code 171 needs the core record, and the cases below use the
        // pointer without testing it again.
        if (!core) return 0;
        // Two runs of sixteen codes address the skills by offset: 143 is the level of skill 3, and
        // 159 is the raw level of the same skill.
        if (sub >= 140 && sub <= 155) return static_cast<uint32_t>(person.GetSkillLevel(sub - 140));
        if (sub >= 156) return static_cast<uint32_t>(person.GetRawSkillLevel(sub - 156));
        switch (sub) {
        // Falls back to the given reading when the family reading is empty, as code 101 does for
        // the written names.
        case 120: {
            std::string first = FullWidth(core->familyReading, sizeof core->familyReading);
            return PutText(text, first.empty() ? FullWidth(core->givenReading, sizeof core->givenReading) : first);
        }
        case 121: return PutText(text, FullWidth(core->givenReading, sizeof core->givenReading));
        case 122:
            return PutText(text, FullWidth(core->familyReading, sizeof core->familyReading) +
                                     FullWidth(core->givenReading, sizeof core->givenReading));
        // The year is stored as an offset from 85, so a stored code of 70 reads as 155.
        case 123: return static_cast<uint32_t>(person.GetBirthYearCode() + 85);
        case 124: return static_cast<uint32_t>(person.GetAge());
        case 125: return core->firstParent;
        case 126: return core->secondParent;
        case 127: return static_cast<uint32_t>(person.GetIntimacy());
        case 128: return static_cast<uint32_t>(person.GetHomePlaceId());
        case 129: {
            int home = person.GetHomePlaceId();
            // Without a valid home place nothing is written, and the token prints as empty text.
            return bIsValidPlaceId(home) ? PutText(text, GetPlaceById(home).GetName()) : 0;
        }
        case 130: return static_cast<uint32_t>(person.bIsIll());
        case 131: return static_cast<uint32_t>(person.bIsDead());
        case 132: return static_cast<uint32_t>(person.IsAbsent());
        case 133: return static_cast<uint32_t>(person.bIsInvincible());
        case 134: return static_cast<uint32_t>(person.bIsPreferenceKnown());
        case 135: return static_cast<uint32_t>(person.TestFlagBit5());
        case 136: return static_cast<uint32_t>(person.IsAcquainted());
        case 137: return static_cast<uint32_t>(person.bHasDebuted());
        case 138: return static_cast<uint32_t>(person.bHasTeaParty());
        case 139: return static_cast<uint32_t>(person.bHasAttackExperience());
        default: return 0;
        }
    }
    // Someone without a status record belongs to no faction, hence 1 for code 190; the other facts
    // below would have nothing to read.
    if (p >= STATUS_PERSON_COUNT) return sub == 190 ? 1 : 0;
    CEventPerson& s = GetPerson(p);
    int faction = s.GetFactionId();
    int kind = s.GetFactionKind();
    // Codes 220 to 224 are abilities 0 to 4.
    if (sub >= 220 && sub <= 224) return static_cast<uint32_t>(s.nGetAbility(sub - 220));
    switch (sub) {
    case 180: return static_cast<uint32_t>(faction);
    case 181: return static_cast<uint32_t>(kind);
    case 182: return Flag(kind == FACTION_KIND_FORCE);
    // When the faction is of another kind the answer is a value of its own, 71 here, 21 for code
    // 185 and 16 for codes 187 and 189, not 0. WriteAffiliation answers its similar codes with 0,
    // so the two sets are not interchangeable in a comparison.
    case 183: return bIsForceFactionId(faction) ? static_cast<uint32_t>(faction) : 71;
    case 184: return Flag(kind == FACTION_KIND_MERCHANT_HOUSE);
    case 185: return bIsMerchantHouseFactionId(faction) ? FactionIdToMerchantHouseIndex(faction) : 21;
    case 186: return Flag(kind == FACTION_KIND_WATER_BAND);
    case 187: return bIsWaterBandFactionId(faction) ? FactionIdToWaterBandIndex(faction) : 16;
    case 188: return Flag(kind == FACTION_KIND_MOUNTAIN_BAND);
    case 189: return bIsMountainBandFactionId(faction) ? FactionIdToMountainBandIndex(faction) : 16;
    case 190: return Flag(kind == FACTION_KIND_NONE);
    case 191: return Flag(SuperiorOf(p) != PERSON_NONE);
    case 192: return static_cast<uint32_t>(SuperiorOf(p));
    case 193: return Flag(SpouseOf(p) != PERSON_NONE);
    case 194: return static_cast<uint32_t>(p < OFFICER_COUNT ? SpouseOf(p) : PERSON_NONE);
    case 195: return Flag(bIsAnyPersonId(TeacherOf(p)));
    case 196: return static_cast<uint32_t>(bIsAnyPersonId(TeacherOf(p)) ? TeacherOf(p) : PERSON_NONE);
    case 197: return Flag(bIsValidSectIndex(s.GetSchool()));
    case 198: return static_cast<uint32_t>(bIsValidSectIndex(s.GetSchool()) ? s.GetSchool() : SECT_NONE);
    case 199:
        // Without a sect the text is written as an empty string.
        return PutText(text, bIsValidSectIndex(s.GetSchool())
                                 ? GetMartialSectTable().GetSect(s.GetSchool()).GetNameText()
                                 : std::string());
    case 200: return static_cast<uint32_t>(s.GetTrait0());
    case 201: return static_cast<uint32_t>(s.GetPreference());
    case 202: return static_cast<uint32_t>(s.GetGreed());
    case 203: return static_cast<uint32_t>(s.GetDrinking());
    case 204: return static_cast<uint32_t>(s.GetTemperament());
    case 205: return static_cast<uint32_t>(s.GetDuty());
    case 206: return static_cast<uint32_t>(s.GetSpirit());
    case 207: return static_cast<uint32_t>(s.GetPrinciple());
    case 208: return static_cast<uint32_t>(s.GetTrait16());
    case 209: return static_cast<uint32_t>(s.GetServiceInclination());
    case 210: return static_cast<uint32_t>(s.GetFame());
    case 211: return static_cast<uint32_t>(s.GetNotoriety());
    case 212: return static_cast<uint32_t>(s.GetWarriorMerit());
    case 213: return static_cast<uint32_t>(s.GetMerchantMerit());
    case 214: return static_cast<uint32_t>(s.GetBandMerit());
    case 215: return static_cast<uint32_t>(s.GetNavyMerit());
    case 216: return static_cast<uint32_t>(s.nGetStipend());
    case 217: return static_cast<uint32_t>(s.GetJobStatus());
    case 225: return static_cast<uint32_t>(s.GetAmbition());
    case 226: return static_cast<uint32_t>(s.GetLoyalty());
    case 227: return static_cast<uint32_t>(s.GetOrigin());
    case 230: return Flag(bIsValidPostId(s.GetPost()));
    case 231: return static_cast<uint32_t>(bIsValidPostId(s.GetPost()) ? s.GetPost() : POST_NONE);
    case 232: return bIsValidPostId(s.GetPost()) ? PutText(text, GetPostById(s.GetPost()).GetCourtRankName()) : 0;
    case 233: return bIsValidPostId(s.GetPost()) ? PutText(text, GetPostById(s.GetPost()).GetName()) : 0;
    case 234: return static_cast<uint32_t>(s.TestFlagBit28());
    case 235: {
        int superior = SuperiorOf(p);
        // Asks for the superior's first parent. The superior may be a person without a core
        // record, so the id is checked again and PERSON_NONE returned when there is none.
        return bIsPersonOrTownspersonId(superior) ? static_cast<uint32_t>(ParentOf(superior)) : PERSON_NONE;
    }
    case 236:
        // A person outside the factions with ids below 120 is described by the class title, so the
        // token still names something.
        return PutText(text, bIsValidFactionId(faction) && faction < 120 ? GetFactionById(faction).GetNameText()
                                                                         : std::string(GetClassTitle(s.GetClass())));
    case 237: {
        // Only the protagonist's equipped item is consulted. Anybody else, and a protagonist with
        // no valid item equipped, falls back to the weapon in the status record.
        const int item = p == GetProtagonistId() ? GetProtagonistTable().GetEquippedWeapon() : ITEM_NONE;
        return static_cast<uint32_t>(bIsValidItemId(item) ? GetItemById(item).GetKind() : s.GetWeapon());
    }
    case 238: return static_cast<uint32_t>(s.GetFormerVassalFlag());
    case 239: return static_cast<uint32_t>(s.GetFormerRelationFlag());
    default: return 0;
    }
}

uint32_t CMessageText::WriteAffiliation(uint32_t f, int sub, char* text) {
    int id = static_cast<int>(f);
    // Ids from 120 up are refused, as elsewhere in this code, before the faction is looked up.
    if (!bIsValidFactionId(id) || id >= 120) return 0;
    int kind = GetFactionKind(id);
    CFaction& faction = GetFactionById(id);
    // Each kind has its own block of twenty codes, with the name first: 111 for a force, 131 for a
    // merchant house, 151 for a water band and 171 for a mountain band.
    const int nameSub = 111 + 20 * (kind == FACTION_KIND_MERCHANT_HOUSE  ? 1
                                    : kind == FACTION_KIND_WATER_BAND    ? 2
                                    : kind == FACTION_KIND_MOUNTAIN_BAND ? 3
                                                                         : 0);
    if (sub == 101 || sub == nameSub) return PutText(text, faction.GetNameText());
    // The head follows the name in each block. For a merchant house 132 gives the head, while 112
    // belongs to the force block and reads 0.
    if (sub == nameSub + 1) return static_cast<uint32_t>(faction.GetHeadId());
    if (sub == 102) {
        int head = faction.GetHeadId();
        return bIsPersonId(head) ? static_cast<uint32_t>(GetPerson(head).GetHomePlaceId()) : PLACE_NONE;
    }
    // The faction id serves directly as the force index, which is why the kind is tested first.
    if (sub == 113 && kind == FACTION_KIND_FORCE)
        return static_cast<uint32_t>(GetForceByIndex(id).GetCourtContribution());
    switch (sub) {
    case 103: return Flag(kind == FACTION_KIND_FORCE);
    case 104: return Flag(kind == FACTION_KIND_MERCHANT_HOUSE);
    case 105: return Flag(kind == FACTION_KIND_MOUNTAIN_BAND);
    case 106: return Flag(kind == FACTION_KIND_WATER_BAND);
    case 107: return static_cast<uint32_t>(kind);
    case 110: return kind == FACTION_KIND_FORCE ? static_cast<uint32_t>(id) : 0;
    case 130: return kind == FACTION_KIND_MERCHANT_HOUSE ? FactionIdToMerchantHouseIndex(id) : 0;
    case 150: return kind == FACTION_KIND_WATER_BAND ? FactionIdToWaterBandIndex(id) : 0;
    case 170: return kind == FACTION_KIND_MOUNTAIN_BAND ? FactionIdToMountainBandIndex(id) : 0;
    default: return 0;
    }
}

uint32_t CMessageText::WritePlace(uint32_t value, int sub, char* text) {
    int p = static_cast<int>(value);
    if (!bIsValidPlaceId(p)) return 0;
    CPlace& place = GetPlaceById(p);
    auto u = [](int v) { return static_cast<uint32_t>(v); };
    // The facts of one kind of place; another kind gives 0.
    const int kind = bIsCastleId(p) ? 0 : bIsMountainFortId(p) ? 2 : bIsSeaFortId(p) ? 3 : 1;
    // The code under which each kind of place answers the fact, with -1 where that kind has none.
    // Sub-codes come from a byte, so -1 can never match.
    struct KindFact {
        int castle, mountain, sea;
    };
    // The readers are wrapped in functions so that only the matching one runs; GetCastleById and
    // GetSeaFortById are then called only for places of their own kind. Ship counts use integer
    // division, so a stored 250 large ships reads as 2.
    const std::pair<KindFact, std::function<uint32_t()>> kindFacts[] = {
        {{120, 161, 181}, [&] { return u(place.GetHolderId()); }},
        {{121, 164, -1}, [&] { return u(place.GetSoldiers()); }},
        {{122, 165, 187}, [&] { return u(place.GetTraining()); }},
        {{123, 166, 188}, [&] { return u(place.GetMorale()); }},
        {{124, 163, 183}, [&] { return u(place.GetProvisions()); }},
        {{125, 162, 182}, [&] { return u(place.GetWarFunds()); }},
        {{126, -1, -1}, [&] { return u(place.GetCrossbows()); }},
        {{129, -1, -1}, [&] { return u(GetCastleById(p).GetFarming()); }},
        {{130, -1, -1}, [&] { return u(GetCastleById(p).GetMining()); }},
        {{132, -1, -1}, [&] { return u(GetCastleById(p).GetControl()); }},
        {{-1, -1, 186}, [&] { return u(GetSeaFortById(p).GetIroncladsRaw() / 100); }},
        {{127, -1, -1}, [&] { return u(place.GetWarHorses()); }},
        {{128, -1, -1}, [&] { return u(place.GetSiegeEngines()); }},
        {{131, 167, 189}, [&] { return u(place.GetDefence()); }},
        {{133, 168, 190}, [&] { return u(place.GetIntelDetail(0)); }},
        {{134, 169, 191}, [&] { return u(place.GetIntelDetail(1)); }},
        {{135, 170, 192}, [&] { return u(place.GetIntelDetail(2)); }},
        {{-1, 160, 180},
         [&] { return u(kind == 2 ? place.GetHolderMountainBandIndex() : place.GetHolderWaterBandIndex()); }},
        {{-1, -1, 184}, [&] { return u(place.GetShips() / 10); }},
        {{-1, -1, 185}, [&] { return u(place.GetLargeShips() / 100); }},
    };
    // The code must belong to the kind of the place at hand: 165 gives the training of a mountain
    // fort, but on a castle no row matches and the switch below returns 0.
    for (const auto& [fact, read] : kindFacts) {
        if ((kind == 0 && sub == fact.castle) || (kind == 2 && sub == fact.mountain) || (kind == 3 && sub == fact.sea))
            return read();
    }
    // The price codes are tried only for places that are neither castle nor fort, and a missing
    // town row reads 0.
    if (kind == 1 && (sub == 140 || sub == 141)) {
        const TownRecord* row = GetTownById(p).Row();
        return row ? u(sub == 140 ? row->ricePrice : row->horsePrice) : 0;
    }
    switch (sub) {
    case 101: return PutText(text, place.GetName());
    case 102: return PutText(text, place.GetBaseName());
    case 103: return u(place.GetCountryId());
    case 104: return u(place.GetOwnerFactionId());
    case 109: return u(place.GetScale());
    case 105: return Flag(bIsCastleId(p));
    case 106: return Flag(bIsTownId(p));
    case 107: return Flag(bIsMountainFortId(p));
    case 108: return Flag(bIsSeaFortId(p));
    case 110: {
        const char* word = bIsCastleId(p)         ? "城"
                           : bIsTownId(p)         ? "市"
                           : bIsMountainFortId(p) ? "寨"
                           : bIsSeaFortId(p)      ? "砦"
                                                  : "據點";
        return PutText(text, Big5(word));
    }
    default: return 0;
    }
}

uint32_t CMessageText::WriteCountry(uint32_t value, int sub, char* text) {
    int c = static_cast<int>(value);
    if (!bIsValidCountryId(c)) return 0;
    const CountryRecord* row = GetCountryRecord(c);
    switch (sub) {
    case 101: return PutText(text, GetCountryNameText(row));
    case 102: return static_cast<uint32_t>(GetCountryProvinceById(c));
    case 103: return PutText(text, GetProvinceName(GetCountryProvinceById(c)));
    // A country without a record reports 255 as its seat.
    case 104: return row ? row->seatCastle : 255u;
    case 105: return static_cast<uint32_t>(CountryToTownId(c));
    case 106: return static_cast<uint32_t>(FindMountainFortInCountry(c));
    default: return 0;
    }
}

uint32_t CMessageText::WriteWaterway(uint32_t value, int sub, char* text) {
    const int zone = static_cast<int>(value);
    // The name is the only fact of a waterway, so any other code is refused together with a bad
    // index.
    if (!bIsValidWaterwayIndex(zone) || sub != 101) return 0;
    return PutText(text, GetWaterwayTable().GetZone(zone).GetName());
}

uint32_t CMessageText::WriteItem(uint32_t value, int sub, char* text) {
    const int id = static_cast<int>(value);
    if (!bIsValidItemId(id)) return 0;
    CItem& item = GetItemById(id);
    switch (sub) {
    case 101: return Flag(id >= 300);
    case 102: return static_cast<uint32_t>(item.IsUsed());
    // A null name is replaced by an empty string, since building a std::string from a null pointer
    // is undefined.
    case 103: return PutText(text, item.GetName() ? item.GetName() : "");
    case 104: return PutText(text, item.GetSecondText() ? item.GetSecondText() : "");
    case 105: return static_cast<uint32_t>(item.GetValue());
    case 106: return static_cast<uint32_t>(item.GetGrade());
    case 107: return static_cast<uint32_t>(item.GetCategory());
    case 108: return static_cast<uint32_t>(item.GetKind());
    case 109: return static_cast<uint32_t>(item.IsInPlay());
    default: return 0;
    }
}

uint32_t CMessageText::WriteFace(uint32_t value, int sub, char* text) {
    const int id = static_cast<int>(value);
    // The value is an index into the catalogue, so it is held to CATALOGUE_COUNT before any of the
    // lookups below.
    if (id < 0 || id >= CATALOGUE_COUNT) return 0;
    switch (sub) {
    case 101: return PutText(text, GetCatalogueEntryName(id, 0));
    case 102: return static_cast<uint32_t>(GetCatalogueCategory(id));
    case 103: return static_cast<uint32_t>(GetCatalogueEntryGrade(id));
    case 104: return static_cast<uint32_t>(GetCatalogueEntrySubKind(id));
    case 105: return static_cast<uint32_t>(bIsCatalogueEntryListed(id));
    default: return 0;
    }
}

uint32_t CMessageText::WriteGoods(uint32_t value, int sub, char* text) {
    const GoodsRecord* row = GetGoodsRecord(static_cast<int>(value));
    // The record lookup doubles as the range check: no record means no facts.
    if (!row) return 0;
    switch (sub) {
    // The name field may be full to its last byte, so its length is bounded by the array and not
    // left to a terminator.
    case 101: return PutText(text, std::string(row->name, strnlen(row->name, sizeof row->name)));
    case 102: return PutText(text, GetGoodsSecondText(*row));
    case 103: return row->groups;
    // The record keeps the weight in tens: a stored 12 reads as 120.
    case 104: return row->weight * 10u;
    default: return 0;
    }
}

uint32_t CMessageText::WriteJob(uint32_t value, int sub, char* text) {
    const int type = static_cast<int>(value);
    if (type < 0 || type > 141) return 0;
    const JobTypeRecord& row = GetJobTypeRecord(type);
    // The flag tested by codes 104 to 109, in that order; code 106 tests 0x20000. Reordering the
    // table would change what existing texts ask.
    static constexpr uint32_t kFlags[] = {0x2000, 0x10000, 0x20000, 0x40000, 0x80000, 0x800000};
    if (sub >= 104 && sub <= 109) return Flag(row.flags & kFlags[sub - 104]);
    switch (sub) {
    case 101: return PutText(text, std::string(row.name, strnlen(row.name, sizeof row.name)));
    // Two numbers are packed into the low bits of the flags, six bits here and the next four for
    // code 103. Flags of 0x1C5 give 5 and 7.
    case 102: return row.flags & 0x3F;
    case 103: return (row.flags >> 6) & 0xF;
    case 110: return row.funds;
    case 111: return row.standard;
    case 113: return static_cast<uint32_t>(GetJobTypeTeamSize(row));
    // 112, the percentage of the job's class, has no table in the world
    // yet and reads 0.
    default: return 0;
    }
}

uint32_t CMessageText::WriteProvince(uint32_t value, int sub, char* text) {
    const int province = static_cast<int>(value);
    // Provinces are numbered 0 to 9, and the name is their only fact.
    if (province < 0 || province > 9 || sub != 101) return 0;
    return PutText(text, GetProvinceName(province));
}

uint32_t CMessageText::WriteRegion(uint32_t value, int sub, char* text) {
    const int region = static_cast<int>(value);
    // Checked once here; the cases below use the index without a further test.
    if (!bIsValidRegionIndex(region)) return 0;
    switch (sub) {
    case 101: return PutText(text, GetRegionTable().GetRegion(region).GetName());
    case 102: return static_cast<uint32_t>(GetRegionTable().GetGuildFactionId(region));
    case 103: return static_cast<uint32_t>(GetRegionTable().GetRulerFactionId(region));
    default: return 0;
    }
}

uint32_t CMessageText::WriteProtagonistValue(int sub, char* text) {
    int id = GetProtagonistId();
    // Without a valid protagonist every fact reads 0, and the text facts print nothing.
    if (!bIsPersonId(id)) return 0;
    CEventPerson& p = GetPerson(id);
    CProtagonist& state = GetProtagonistTable();
    int faction = p.GetFactionId();
    // Eleven codes map onto counters 0 to 10, so 112 reads counter 5.
    if (sub >= 107 && sub <= 117) return state.GetCounter(sub - 107);
    // May hold an id that names no faction, so codes 180 and 181 both apply the same test before
    // using it.
    const int instructed = state.State().instructedFaction;
    switch (sub) {
    case 100: return state.State().gold;
    case 101: return state.State().deposit;
    case 102: return static_cast<uint32_t>(SpouseOf(id));
    case 103: return static_cast<uint32_t>(GetProtagonistRival());
    case 118: return static_cast<uint32_t>(p.GetBaseBit6());
    case 120: return Flag(bIsMountainBandFactionId(faction));
    case 121: return bIsMountainBandFactionId(faction) ? FactionIdToMountainBandIndex(faction) : 16;
    case 160: return Flag(bIsMerchantHouseFactionId(faction));
    case 163: return bIsMerchantHouseFactionId(faction) ? PutText(text, GetFactionById(faction).GetNameText()) : 0;
    case 180: return Flag(bIsValidFactionId(instructed) && instructed < 120);
    case 181:
        return PutText(text, bIsValidFactionId(instructed) && instructed < 120
                                 ? GetFactionById(instructed).GetNameText()
                                 : std::string());
    case 190: return static_cast<uint32_t>(GetProtagonistDisplayClass());
    case 191: return PutText(text, GetClassTitle(GetProtagonistDisplayClass()));
    default: return 0;
    }
}

uint32_t CMessageText::WriteGameValue(int sub) {
    switch (sub) {
    case 100: return static_cast<uint32_t>(GetProtagonistId());
    case 101: return static_cast<uint32_t>(GetYear());
    // Month and day are counted from 0 in the calendar and shown from 1.
    case 102: return static_cast<uint32_t>(GetMonth() + 1);
    case 103: return static_cast<uint32_t>(GetDay() + 1);
    case 104: return static_cast<uint32_t>(g_Shell.GetCurrentPlace());
    case 105: {
        int countdown = GetWorld().CWorldHeader::Record().councilCountdown;
        return countdown == 255 ? 255u : static_cast<uint32_t>(countdown);
    }
    default: return 0;
    }
}

// ------------------------------------------------------ relation queries

uint32_t CMessageText::EvalRelationQuery(int sub) {
    // A command byte in place of the query code means there is no query. It is put back and no
    // operands are read.
    if (sub < 0x20) {
        Unread(1);
        return 0;
    }
    // The operands are read in separate statements because each call advances the read position,
    // and a must come before b in the stream.
    uint32_t a = EvalExpression(nullptr);
    // These four queries take a single operand. Reading a second would swallow bytes that belong
    // to the text after the query, so a new one-operand query must be added to this list.
    uint32_t b = (sub == 100 || sub == 101 || sub == 139 || sub == 150) ? 0 : EvalExpression(nullptr);
    return EvalRelation(sub, a, b);
}

namespace {

// Both helpers ask whether a is the parent of b; the order of the arguments matters throughout
// this group.
bool IsParent(int a, int b) { return bIsPersonOrTownspersonId(b) && Same(a, ParentOf(b)); }
bool IsSecondParent(int a, int b) { return bIsPersonOrTownspersonId(b) && Same(a, SecondParentOf(b)); }
// Siblings share a known first parent. The second parent is not compared.
bool AreSiblings(int a, int b) {
    return bIsPersonOrTownspersonId(a) && bIsPersonOrTownspersonId(b) && IsRealPerson(ParentOf(a)) &&
           ParentOf(a) == ParentOf(b);
}
bool IsElderSibling(int a, int b) {
    if (!AreSiblings(a, b)) return false;
    int ageA = GetAnyPersonById(a).GetAge(), ageB = GetAnyPersonById(b).GetAge();
    // At equal age the lower id counts as the elder, so of two different siblings exactly one is
    // the elder: ids 12 and 15, both aged 30, make 12 the elder. IsYoungerSibling must keep the
    // mirrored rule.
    return ageA > ageB || (ageA == ageB && a < b);
}
bool IsYoungerSibling(int a, int b) {
    if (!AreSiblings(a, b)) return false;
    int ageA = GetAnyPersonById(a).GetAge(), ageB = GetAnyPersonById(b).GetAge();
    return ageA < ageB || (ageA == ageB && a > b);
}
bool IsSpouseOf(int a, int b) { return bIsOfficerId(a) && Same(b, SpouseOf(a)); }  // b is a's spouse
// Follows b's own record, so only the direct superior counts, not the superior's superior.
bool IsSuperiorOf(int a, int b) { return Same(a, SuperiorOf(b)); }

// a is x, x's parent, second parent, child or sibling, for x the superior or head of b.
bool StandsAbove(int a, int b) {
    // Checks the direct superior and the faction head in turn. When b heads the faction, x is b,
    // and b's own parents, children and siblings then count as standing above b.
    for (int x : {SuperiorOf(b), FactionHeadOf(b)}) {
        if (!IsRealPerson(x)) continue;
        if (a == x || IsParent(a, x) || IsSecondParent(a, x) || IsParent(x, a) || IsSecondParent(x, a) ||
            AreSiblings(a, x))
            return true;
    }
    return false;
}

bool IsElderRelative(int a, int b) {  // a is b's elder relative
    // A spouse counts here as well, and so does a child of b's second parent, which is the
    // ParentOf and SecondParentOf comparison.
    return IsSpouseOf(a, b) || IsParent(a, b) || IsSecondParent(a, b) ||
           (bIsPersonOrTownspersonId(a) && Same(ParentOf(a), SecondParentOf(b))) || IsElderSibling(a, b);
}

// Fills out with the person, up to two parents and up to four grandparents, which is exactly the
// seven places of the array; another generation needs a larger one in the callers too. Unknown
// relatives are left out, and the count is returned.
int KinSet(int x, int out[7]) {
    int n = 0;
    out[n++] = x;
    for (int parent : {ParentOf(x), SecondParentOf(x)}) {
        if (!IsRealPerson(parent)) continue;
        out[n++] = parent;
        if (bIsPersonOrTownspersonId(parent)) {
            for (int grand : {ParentOf(parent), SecondParentOf(parent)})
                if (IsRealPerson(grand)) out[n++] = grand;
        }
    }
    return n;
}

}  // namespace

// Places a person on a scale from 0 to 22, mostly by class; relation queries 132 to 134 compare
// the results. The tests run from the top and the first match wins, so their order is part of the
// rule: person 1085 reaches 19 only when the class has not matched above.
int GetPersonWordCategory(int person) {
    if (!bIsAnyPersonId(person)) return 0;
    int c = GetAnyPersonById(person).GetClass();
    if (c == 40 || person == 1063) return 22;
    if (c == 8 || c == 25) return 21;
    if (c == 6 || c == 7) return 20;
    if (person == 1085) return 19;
    // Classes 1 to 5 become 14 to 18; further down, classes 9 to 13 become 2 to 6 in the same way.
    if (c >= 1 && c <= 5) return 13 + c;
    if (c == 18 || c == 23) return 13;
    if (c == 17 || c == 22) return 12;
    if (c == 16 || c == 21) return 11;
    if (c == 15 || c == 20) return 10;
    if (c == 14 || c == 19) return 9;
    if (c == 0 || c == 34) return 8;
    if (c == 31 || c == 33 || c == 39) return 7;
    if (c >= 9 && c <= 13) return c - 7;
    // These ids count only when no class rule has matched; anyone else left over gets 0.
    if (person == 1061 || person == 1062 || person == 1064) return 1;
    return 0;
}

// Answers whether a speaks respectfully to b. Kinship is asked first, then superiors and faction
// heads, then sword master and pupil, and only then class and faction; the first rule that applies
// decides.
int CMessageText::bAddressesRespectfully(int a, int b) {
    if (!bIsAnyPersonId(a) || !bIsAnyPersonId(b)) return 0;
    // The case in b's favour is tested first, so when each is the elder relative of the other, as
    // with spouses recorded on both sides, each addresses the other respectfully.
    if (IsElderRelative(b, a)) return 1;
    if (IsElderRelative(a, b)) return 0;
    if (StandsAbove(b, a)) return 1;
    if (StandsAbove(a, b)) return 0;
    if (Same(b, TeacherOf(a))) return 1;
    if (Same(a, TeacherOf(b))) return 0;
    int classA = GetAnyPersonById(a).GetClass(), classB = GetAnyPersonById(b).GetClass();
    // Together with the next line this takes out class 40 and person 1063 on either side, the only
    // holders of category 22, so that category never decides the comparison below.
    if (classB == 40 || a == 1063 || (b >= 1085 && b <= 1089)) return 0;
    if (classA == 40 || b == 1063) return 0;
    int ca = GetPersonWordCategory(a), cb = GetPersonWordCategory(b);
    // Without a status record on both sides there is no faction to compare, so equal categories
    // already count as respectful.
    if (a >= STATUS_PERSON_COUNT || b >= STATUS_PERSON_COUNT) return cb >= ca ? 1 : 0;
    if (cb > ca) return 1;
    int fa = GetPerson(a).GetFactionId(), fb = GetPerson(b).GetFactionId();
    // Reached when b's category is equal or lower, and decided by a's faction. A member of a force
    // respects members of other forces, a member of a merchant house anyone outside it, and a
    // person without a faction only someone of equal category.
    switch (GetFactionKind(fa)) {
    case FACTION_KIND_FORCE: return bIsForceFactionId(fb) && fb != fa ? 1 : 0;
    case FACTION_KIND_MERCHANT_HOUSE: return fb != fa ? 1 : 0;
    case FACTION_KIND_NONE: return ca == cb ? 1 : 0;
    default: return 0;
    }
}

uint32_t CMessageText::EvalRelation(int sub, uint32_t ua, uint32_t ub) {
    int a = static_cast<int>(ua), b = static_cast<int>(ub);
    // These four take a number or a faction id, not two persons, and must be answered before the
    // person check below would turn them into 0.
    switch (sub) {
    case 100: return Flag(Chance(ua));
    // The bound is cut to sixteen bits, so an operand of 70000 acts as 4464.
    case 101: return Rand(static_cast<uint16_t>(ua));
    case 139: return Flag(a >= 1085 && a <= 1089);
    case 150: return Flag(bIsMountainBandFactionId(a) && GetFactionById(a).GetStateMode() == 1);
    default: break;
    }
    // From here on both operands are persons, which the cases rely on when they call
    // GetAnyPersonById without a check.
    if (!bIsAnyPersonId(a) || !bIsAnyPersonId(b)) return 0;
    switch (sub) {
    case 110: return Flag(IsParent(a, b) || IsParent(b, a));
    case 111: return Flag(IsParent(a, b));
    case 112: return Flag(IsParent(b, a));
    case 113: return Flag(AreSiblings(a, b));
    case 114: return Flag(IsElderSibling(a, b));
    case 115: return Flag(IsYoungerSibling(a, b));
    case 116: {
        int ka[7], kb[7];
        // A person without a core record contributes no kin, and the answer is then 0.
        int na = bIsPersonOrTownspersonId(a) ? KinSet(a, ka) : 0;
        int nb = bIsPersonOrTownspersonId(b) ? KinSet(b, kb) : 0;
        // One shared member is enough, so the query covers parent and child, siblings, and cousins
        // with a common grandparent; a person compared with themselves also gives 1.
        for (int i = 0; i < na; ++i)
            for (int j = 0; j < nb; ++j)
                if (ka[i] == kb[j]) return 1;
        return 0;
    }
    // Spouses are recorded for officers only, so the question goes to a's record when a is an
    // officer and to b's otherwise.
    case 117: return Flag(a < OFFICER_COUNT ? IsSpouseOf(a, b) : b < OFFICER_COUNT && IsSpouseOf(b, a));
    case 118: return Flag(IsSpouseOf(a, b));
    case 119: return Flag(IsSpouseOf(b, a));
    case 120: {
        if (!bIsPersonId(a) || !bIsPersonId(b)) return 0;
        int fa = GetPerson(a).GetFactionId();
        // The limit keeps two persons who belong to no faction from counting as members of the
        // same one.
        return Flag(fa < 120 && fa == GetPerson(b).GetFactionId());
    }
    case 121: return Flag(GetAnyPersonById(a).GetFamilyName() == GetAnyPersonById(b).GetFamilyName());
    case 122: return Flag(IsSecondParent(a, b));
    case 123: return Flag(bIsPersonOrTownspersonId(a) && Same(ParentOf(a), SecondParentOf(b)));
    case 124: return Flag(IsSecondParent(b, a));
    case 125: return Flag(bIsPersonOrTownspersonId(a) && Same(SecondParentOf(a), ParentOf(b)));
    // Splits query 111 by the parent's base bit 6: this one wants it clear, the next wants it set,
    // so for a parent exactly one of the two is 1.
    case 126: return Flag(IsParent(a, b) && !GetAnyPersonById(a).GetBaseBit6());
    case 127: return Flag(IsParent(a, b) && GetAnyPersonById(a).GetBaseBit6());
    case 128: return Flag(IsRealPerson(SuperiorOf(b)) && IsParent(a, SuperiorOf(b)));
    case 129:
        // The reverse of 128: here a is the child of b's superior.
        return Flag(IsRealPerson(SuperiorOf(b)) && bIsPersonOrTownspersonId(a) && Same(SuperiorOf(b), ParentOf(a)));
    case 130: return Flag(IsRealPerson(SuperiorOf(b)) && AreSiblings(a, SuperiorOf(b)));
    case 131:
        // Close to 135 but not the same: the spouse is left out, while b's superior and the
        // superior's parent are added.
        return Flag(IsParent(a, b) || IsSecondParent(a, b) || IsElderSibling(a, b) ||
                    (bIsPersonOrTownspersonId(a) && Same(ParentOf(a), SecondParentOf(b))) || IsSuperiorOf(a, b) ||
                    (IsRealPerson(SuperiorOf(b)) && IsParent(a, SuperiorOf(b))));
    case 132: return Flag(GetPersonWordCategory(b) < GetPersonWordCategory(a));
    case 133: return Flag(GetPersonWordCategory(a) == GetPersonWordCategory(b));
    case 134: return Flag(GetPersonWordCategory(a) < GetPersonWordCategory(b));
    case 135: return Flag(IsElderRelative(a, b));
    case 136: return Flag(IsElderRelative(b, a));
    case 137: return Flag(StandsAbove(a, b));
    case 138: return Flag(Same(a, TeacherOf(b)));
    case 140: return Flag(IsRealPerson(FactionHeadOf(b)) && IsParent(a, FactionHeadOf(b)));
    case 141:
        return Flag(IsRealPerson(FactionHeadOf(b)) && bIsPersonOrTownspersonId(a) &&
                    Same(FactionHeadOf(b), ParentOf(a)));
    case 142: return Flag(IsRealPerson(FactionHeadOf(b)) && AreSiblings(a, FactionHeadOf(b)));
    case 143: return static_cast<uint32_t>(bAddressesRespectfully(a, b));
    // The opposite of 143 only for two valid persons; with an absent one the check above makes
    // both read 0.
    case 144: return 1u - static_cast<uint32_t>(bAddressesRespectfully(a, b));
    case 145: {
        if (!bIsPersonId(a) || !bIsPersonId(b)) return 0;
        int ka = GetPerson(a).GetFactionKind();
        // Kinds from 4 up never count as shared, so two persons of such a kind give 0.
        return Flag(ka < 4 && ka == GetPerson(b).GetFactionKind());
    }
    default: return 0;
    }
}
