/*
 * Decodes and runs the variable-length operands of event scripts, reading or writing world state
 * according to the context's mode. An operand is a 4-byte word holding its kind, followed for some
 * attributes by a nested operand as argument. Evaluation returns the bytes consumed, which is how
 * callers find the next operand, so measuring and evaluating must agree on argument counts. Plain
 * kinds are handled at once; object kinds first evaluate their arguments, then resolve a reference
 * to an id and go to the attribute tables. Nesting depth is shared file-wide state, raised and
 * lowered in pairs.
 */
#include "events/operands.h"

#include "events/operand_attributes.h"

#include "events/event_files.h"
#include "events/event_manager.h"
#include "events/references.h"
#include "events/script_player.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person_table.h"
#include "world/person.h"

// Kinds answering 0 are a single word with no arguments. An unlisted kind counts as an attribute
// kind.
int IsAttributeOperandKind(int kind) {
    switch (kind) {
    case OPERAND_CONSTANT:
    case OPERAND_DONE_BIT:
    case OPERAND_EVENT_FLAG:
    case OPERAND_DAY_COUNTER:
    case OPERAND_RECORD_NUMBER:
    case OPERAND_CHAPTER: return 0;
    default: return 1;
    }
}

// Each case yields 0 or 1, and EvaluateObjectOperand relies on that: its argument buffer has one
// slot. The count also fixes the operand's length, so a changed entry shifts where every following
// operand in a script is read.
int nGetAttributeArgumentCount(int kind, int attribute) {
    switch (kind) {
    case OPERAND_PERSON: return attribute == 146;                  // card ownership
    case OPERAND_CASTLE: return attribute == 8 || attribute == 9;  // reachable, attackable
    case OPERAND_TOWN:
        return (attribute >= 12 && attribute <= 16) || attribute == 18;     // goods, slots, guild jobs, facility
    case OPERAND_MOUNTAIN_FORT: return attribute == 14 || attribute == 15;  // specialty job, ninja job
    case OPERAND_COUNTRY:
    case OPERAND_PROVINCE: return attribute == 1 || attribute == 2;                    // castle of a force, all castles
    case OPERAND_FORCE: return (attribute >= 5 && attribute <= 8) || attribute == 23;  // diplomacy, neighbour
    case OPERAND_MERCHANT_HOUSE: return (attribute >= 5 && attribute <= 8) || (attribute >= 12 && attribute <= 14);
    case OPERAND_FACTION: return attribute >= 4 && attribute <= 7;
    case OPERAND_MOUNTAIN_BAND:
    case OPERAND_WATER_BAND: return attribute >= 5 && attribute <= 8;
    default: return 0;
    }
}

// ---------------------------------------------------------------- evaluation

namespace {

// How deep the arguments of the operand under evaluation nest.
int g_operandDepth = 0;

bool ReadOperandWord(const uint8_t* p, const OperandSpan& span, uint32_t& w) {
    // The pointer is checked against both ends before the subtraction, so the difference is never
    // negative. A word that ends exactly at the span's end is accepted.
    if (!p || !span.begin || p < span.begin || p > span.end || span.end - p < 4) return false;
    w = EventWordAt(p);
    return true;
}

// An operand that would pass its span: it reads 0 and takes the rest of the
// span, so that the command holding it ends there.
uint32_t Overrun(OperandContext& context, const uint8_t* p, const OperandSpan& span) {
    context.bOverrun = true;
    if (context.mode == 1) context.value = 0;
    return p && span.end > p ? static_cast<uint32_t>(span.end - p) : 0;
}

// Months count as 30 days, so the number serves for differences between days. Year index 2, month
// 3, day 4 gives (24 + 3) * 30 + 4 = 814.
int32_t Today() { return (GetYearIndex() * 12 + GetMonth()) * 30 + GetDay(); }

// The faction that a person heads, as an index of the operand's kind.
int FactionOfHead(int kind, int person) {
    // Each kind has its own value for no faction, and the result must be in the index space of the
    // kind asked for. Any kind not named here is treated as a water band.
    const int none = kind == OPERAND_FORCE            ? FORCE_NONE
                     : kind == OPERAND_MERCHANT_HOUSE ? MERCHANT_HOUSE_NONE
                     : kind == OPERAND_FACTION        ? FACTION_NONE
                                                      : BAND_NONE;
    if (!bIsPersonId(person)) return none;
    const int faction = GetPerson(person).GetFactionId();
    // Membership is not enough: the faction's head must be this very person. The id is validated
    // first because it is used for the lookup.
    if (!bIsValidFactionId(faction) || GetFactionById(faction).GetHeadId() != person) return none;
    switch (kind) {
    case OPERAND_FORCE: return bIsForceFactionId(faction) ? faction : none;
    case OPERAND_MERCHANT_HOUSE:
        return bIsMerchantHouseFactionId(faction) ? FactionIdToMerchantHouseIndex(faction) : none;
    case OPERAND_FACTION: return faction;
    case OPERAND_MOUNTAIN_BAND: return bIsMountainBandFactionId(faction) ? FactionIdToMountainBandIndex(faction) : none;
    default: return bIsWaterBandFactionId(faction) ? FactionIdToWaterBandIndex(faction) : none;
    }
}

// The id an object operand names, by its kind's resolver; -1 for the kinds
// that are no objects.
bool ResolveObject(int kind, int mode, int reference, int& id) {
    // This mode comes from the operand word, not from the context: the reference then names a
    // person, and the operand means the faction that person heads. The test is on a numeric range,
    // so the order of the kind constants matters.
    if (mode == 1 && kind >= OPERAND_FORCE && kind <= OPERAND_WATER_BAND) {
        id = FactionOfHead(kind, ResolvePersonRef(reference));
        return true;
    }
    switch (kind) {
    case OPERAND_PERSON: id = ResolvePersonRef(reference); return true;
    case OPERAND_PLACE:
    case OPERAND_CASTLE:
    case OPERAND_TOWN:
    case OPERAND_SEA_FORT:
    case OPERAND_MOUNTAIN_FORT: id = ResolvePlaceRef(reference); return true;
    case OPERAND_COUNTRY: id = ResolveCountryRef(reference); return true;
    case OPERAND_ITEM: id = ResolveItemRef(reference); return true;
    case OPERAND_GOODS: id = ResolveGoodsRef(reference); return true;
    case OPERAND_ARMY: id = ResolveArmyRef(reference); return true;
    case OPERAND_FORCE: id = ResolveForceRef(reference); return true;
    case OPERAND_MERCHANT_HOUSE: id = ResolveMerchantHouseRef(reference); return true;
    case OPERAND_FACTION: id = ResolveFactionRef(reference); return true;
    case OPERAND_MOUNTAIN_BAND: id = ResolveMountainBandRef(reference); return true;
    case OPERAND_WATER_BAND: id = ResolveWaterBandRef(reference); return true;
    case 22: id = ResolveSectRef(reference); return true;
    case OPERAND_PROVINCE: id = ResolveProvinceRef(reference); return true;
    case OPERAND_POST: id = ResolvePostRef(reference); return true;
    case OPERAND_CARD: id = ResolveCardRef(reference); return true;
    case OPERAND_JOB_TYPE: id = ResolveJobTypeRef(reference); return true;
    case OPERAND_CLASS: id = ResolveClassRef(reference); return true;
    case OPERAND_COMMISSION: id = ResolveCommissionKindRef(reference); return true;
    case OPERAND_COURT_RANK: id = ResolveCourtRankRef(reference); return true;
    default: return false;
    }
}

}  // namespace

// Returns the full length in bytes without evaluating anything, or 0 if the operand does not fit
// its span or nests too deep. A person operand with attribute 146 and a constant as argument
// measures 4 + 4 = 8.
uint32_t nMeasureOperand(const uint8_t* operand, const OperandSpan& span) {
    uint32_t w;
    if (!ReadOperandWord(operand, span, w)) return 0;
    const int kind = OperandKindOf(w);
    if (!IsAttributeOperandKind(kind)) return 4;
    uint32_t length = 4;
    const int arguments = nGetAttributeArgumentCount(kind, OperandAttributeOf(w));
    if (arguments == 0) return 4;
    // Leaving before the increment keeps the depth counter balanced.
    if (g_operandDepth >= OPERAND_NESTING_LIMIT) return 0;
    ++g_operandDepth;
    for (int i = 0; i < arguments && length != 0; ++i) {
        const uint32_t arg = nMeasureOperand(operand + length, span);
        // A 0 from any argument becomes the result of the whole operand and ends the loop.
        length = arg == 0 ? 0 : length + arg;
    }
    --g_operandDepth;
    return length;
}

uint32_t EvaluateOperand(OperandContext& context, const uint8_t* operand, const OperandSpan& span) {
    uint32_t w;
    if (!ReadOperandWord(operand, span, w)) return Overrun(context, operand, span);
    const int kind = OperandKindOf(w);
    const bool get = context.mode == 1;
    EventDatabase& db = *GetEventDatabase();
    switch (kind) {
    case OPERAND_CONSTANT:
        if (get) context.value = OperandConstantOf(w);
        return 4;
    case OPERAND_DONE_BIT:
    case OPERAND_EVENT_FLAG: {
        const uint32_t index = OperandIndexOf(w);
        // In set mode any nonzero input sets the bit.
        if (get) context.value = kind == OPERAND_DONE_BIT ? db.GetDoneBit(index) : db.GetEventFlag(index);
        else if (kind == OPERAND_DONE_BIT) db.SetDoneBit(index, context.input != 0);
        else db.SetEventFlag(index, context.input != 0);
        return 4;
    }
    case OPERAND_DAY_COUNTER: {
        const uint32_t index = OperandIndexOf(w);
        const int32_t today = Today();
        if (get) {
            uint32_t stamp = 0;
            db.bGetDayCounter(index, stamp);
            // Unsigned subtraction avoids signed overflow. A counter set to 5 on day 814 stores
            // 819; it reads -3 on day 816 and 2 on day 821, so it climbs by one a day through
            // zero.
            context.value = static_cast<int32_t>(static_cast<uint32_t>(today) - stamp);
        } else {
            db.SetDayCounter(index, static_cast<uint32_t>(context.input) + static_cast<uint32_t>(today));
        }
        return 4;
    }
    case OPERAND_RECORD_NUMBER: {
        const uint32_t index = OperandIndexOf(w);
        if (get) context.value = static_cast<int32_t>(db.GetRecordNumber(index));
        else db.SetRecordNumber(index, static_cast<uint32_t>(context.input));
        return 4;
    }
    case OPERAND_CHAPTER:
        // The chapter number is taken from the word itself, and a set is ignored.
        if (get) context.value = static_cast<int32_t>(OperandIndexOf(w));
        return 4;
    default: return EvaluateObjectOperand(context, operand, OperandReferenceOf(w), span);
    }
}

// The reference is a parameter so that GetOperandValueFor can apply the same operand bytes to
// another object; the word's own reference is then unused.
uint32_t EvaluateObjectOperand(OperandContext& context, const uint8_t* operand, int reference,
                               const OperandSpan& span) {
    uint32_t w;
    // Checked again because GetOperandValueFor enters here directly.
    if (!ReadOperandWord(operand, span, w)) return Overrun(context, operand, span);
    const int kind = OperandKindOf(w);
    const int attribute = OperandAttributeOf(w);
    const bool get = context.mode == 1;
    uint32_t length = 4;
    // The arguments are evaluated first, whatever becomes of the attribute.
    const int arguments = IsAttributeOperandKind(kind) ? nGetAttributeArgumentCount(kind, attribute) : 0;
    int32_t values[1] = {};
    if (arguments > 0) {
        if (g_operandDepth >= OPERAND_NESTING_LIMIT) return Overrun(context, operand, span);
        ++g_operandDepth;
        bool overrun = false;
        // Arguments are read in contexts of their own, always in get mode, so a set on the outer
        // operand writes nothing through them. Their overrun has to come back through the flag.
        length += EvaluateOperandList(operand + 4, arguments, values, span, &overrun);
        --g_operandDepth;
        // Returns before any object is touched, so a cut-off argument never leads to a write.
        if (overrun) return Overrun(context, operand, span);
    }
    if (kind == OPERAND_VARIABLE) {
        EventScriptPlayer& player = GetReferencePlayer();
        if (get) context.value = player.GetVariable(reference);
        else player.SetVariable(reference, context.input);
        return length;
    }
    int id = 0;
    if (ResolveObject(kind, OperandModeOf(w), reference, id)) {
        // Attribute 0 is the object itself; the others go to the kind's table.
        if (attribute == 0) {
            // The id is passed on as resolved, including a value for none. The object itself
            // cannot be assigned.
            if (get) context.value = id;
        } else {
            EvaluateObjectAttribute(context, kind, id, attribute, values);
        }
        return length;
    }
    // Must precede the get-only part below, since situation items are passed on in both modes.
    if (kind == OPERAND_SITUATION) {
        EvaluateSituation(context, reference);
        return length;
    }
    // Typed literals: the (resolved) reference; a set does nothing.
    if (!get) return length;
    switch (kind) {
    case OPERAND_SCENE: context.value = ResolveSceneRef(reference); break;
    case OPERAND_ARMY_POLICY: context.value = ResolveArmyPolicyRef(reference); break;
    default: context.value = reference; break;
    }
    return length;
}

// Clearing the value first makes an operand that yields nothing read as 0. The overrun flag is not
// cleared, so it persists in a reused context.
uint32_t GetOperandValue(OperandContext& context, const uint8_t* operand, const OperandSpan& span) {
    context.mode = 1;
    context.value = 0;
    return EvaluateOperand(context, operand, span);
}

uint32_t GetOperandValueFor(OperandContext& context, const uint8_t* operand, int reference, const OperandSpan& span) {
    context.mode = 1;
    context.value = 0;
    return EvaluateObjectOperand(context, operand, reference, span);
}

// The length is returned even when the operand is read-only and nothing was stored, so the caller
// can still step past it.
uint32_t SetOperandValue(OperandContext& context, const uint8_t* operand, int32_t value, const OperandSpan& span) {
    context.mode = 0;
    context.input = value;
    return EvaluateOperand(context, operand, span);
}

// Evaluates consecutive operands, each starting where the previous one ended; both out and overrun
// may be null. With three operands asked of an 8-byte span holding two constants, the third reads
// 0, the flag is set and the total is 8.
uint32_t EvaluateOperandList(const uint8_t* operands, int count, int32_t* out, const OperandSpan& span, bool* overrun) {
    uint32_t total = 0;
    for (int i = 0; i < count; ++i) {
        OperandContext context;
        total += GetOperandValue(context, operands + total, span);
        if (out) out[i] = context.value;
        if (context.bOverrun) {
            if (overrun) *overrun = true;
            // The operands not reached read 0, so the caller finds every slot filled.
            if (out)
                for (int k = i + 1; k < count; ++k) out[k] = 0;
            break;
        }
    }
    return total;
}
