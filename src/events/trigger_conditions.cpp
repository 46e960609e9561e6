/*
 * Decides whether the conditions packed into an event header fit the moment described by the
 * player's context. TestTriggerConditions picks the layout by trigger, cuts the condition words
 * into bit fields and hands them to CConditionTest, which resolves each reference and compares it
 * with a context word. Many fields have a value that accepts anything. Testing is not free of side
 * effects: Sides may exchange the two armies in the context, and whatever reads it afterwards sees
 * the new order.
 */
#include "events/trigger_conditions.h"

#include "events/event_files.h"
#include "events/references.h"
#include "events/script_player.h"
#include "world/army_table.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/person.h"

namespace {

constexpr int kAnyFaction = 1011;
// All 11 bits of a person field set.
constexpr int kAnyPerson = 0x7FF;

// Holds a reference to the player's own context, not a copy, so what Sides writes outlasts the
// test.
class CConditionTest {
public:
    explicit CConditionTest(EventScriptPlayer& player) : m_context(player.GetContext()) {}

    int Word(int w) const { return m_context.Get(w); }

    // Reference 475 accepts any place. Reference 477 is refused before it is resolved when the
    // protagonist has no valid faction, since a result of PLACE_NONE would otherwise pass as a
    // wildcard.
    bool Place(int r, int p) const {
        if (r == 475) return true;
        if (r == 477 && !bIsValidFactionId(GetProtagonistFactionId())) return false;
        const int place = ResolvePlaceRef(r);
        return place == PLACE_NONE || place == p;
    }

    bool Facility(int r) const {
        const int f = Word(CTX_FACILITY);
        if (r == 62 || r == 63) return true;
        const int s = ResolveSceneRef(r);
        if (s == f) return true;
        // The lord's own hall and his residence stand for each other at home.
        const int cls = GetProtagonist().GetClass();
        // For classes 6 to 8 at the home place, codes 33 and 0 are interchangeable: a header
        // asking for 0 passes while the context holds 33.
        if ((f == 33 || f == 0) && cls >= 6 && cls <= 8 && Word(CTX_PLACE) == GetProtagonist().GetHomePlaceId())
            return s == 33 || s == 0;
        return false;
    }

    // A reference that resolves to nobody accepts whoever is in the context.
    bool Person(int r, int q) const {
        const int person = ResolvePersonRef(r);
        return person == PERSON_NONE || person == q;
    }

    // Here q is a person, not a faction: the test compares the referenced faction's head with it.
    // An unresolved faction or one without a head passes.
    bool Faction(int r, int q) const {
        const int faction = ResolveFactionRef(r);
        if (!bIsValidFactionId(faction)) return true;
        const int head = GetFactionById(faction).GetHeadId();
        return head == PERSON_NONE || head == q;
    }

    bool Army(int r, int target) const {
        const int army = ResolveArmyRef(r);
        return army == ARMY_NONE || army == target;
    }

    // Kind 15 accepts any order. Otherwise the kinds must be equal, and the low 11 bits of c2 are
    // read as a place or an army according to the kind. A kind above 8 fails even when equal, so
    // the context's default 11 is matched only by 15.
    bool Order(int k, uint32_t c2) const {
        if (k == 15) return true;
        if (k != Word(CTX_ORDER_KIND)) return false;
        switch (k) {
        case 0:
        case 1:
        case 4:
        case 5:
        case 6:
        case 7: return Place(static_cast<int>(c2 & 0x7FF), Word(CTX_TARGET_PLACE));
        case 2:
        case 3: return Army(static_cast<int>(c2 & 0x7FF), Word(CTX_TARGET_ARMY));
        case 8: return true;
        default: return false;
        }
    }

    // Here t uses the numbering stored in the context, 0 for a place and 1 for an army, not that
    // of SetTarget's parameter.
    bool Target(int t, int r) const {
        if (t == 2) return true;
        if (t != Word(CTX_TARGET_KIND)) return false;
        if (t == 0) return Place(r, Word(CTX_TARGET_PLACE));
        if (t == 1) return Army(r, Word(CTX_TARGET_ARMY));
        return false;
    }

    static int HeadOfArmy(int army) {
        if (!bIsValidArmyIndex(army) || !GetArmyByIndex(army).IsActive()) return PERSON_NONE;
        const int owner = GetArmyByIndex(army).GetOwnerFactionId(0);
        return bIsValidFactionId(owner) ? GetFactionById(owner).GetHeadId() : PERSON_NONE;
    }

    static int HeadOfFactionRef(int r) {
        const int faction = ResolveFactionRef(r);
        return bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE;
    }

    // Sides are compared by the heads of their factions. If a's head does not own the first army
    // but owns the opposing one, the two are exchanged: armies 4 and 7 become 7 and 4, so that
    // side a is in CTX_ARMY for the checks below.
    bool Sides(int a, int b) {
        const int headA = HeadOfFactionRef(a), headB = HeadOfFactionRef(b);
        if (a != kAnyFaction && headA != HeadOfArmy(Word(CTX_ARMY)) && headA == HeadOfArmy(Word(CTX_OPPOSING_ARMY))) {
            // Side a fights as the opposing army: the armies change places.
            const int army = Word(CTX_ARMY), opposing = Word(CTX_OPPOSING_ARMY);
            m_context.Set(CTX_ARMY, opposing);
            m_context.Set(CTX_OPPOSING_ARMY, army);
            const int attacking = Word(CTX_ATTACKING_ARMY);
            if (attacking != ARMY_NONE) m_context.Set(CTX_ATTACKING_ARMY, attacking == army ? opposing : army);
        }
        if (a != kAnyFaction && headA != HeadOfArmy(Word(CTX_ARMY))) return false;
        if (b == kAnyFaction) return true;
        const int opposing = Word(CTX_OPPOSING_ARMY);
        // The army must exist and be active, because HeadOfArmy gives PERSON_NONE for an absent
        // one and that would equal the head of an unresolved b.
        return bIsValidArmyIndex(opposing) && GetArmyByIndex(opposing).IsActive() && headB == HeadOfArmy(opposing);
    }

private:
    CTriggerContext& m_context;
};

// Takes count bits from position shift upward: for w = 0x1803, shift 11 and count 11 give 3. The
// count must stay below 32 for the mask's shift to be defined.
int Bits(uint32_t w, int shift, int count) { return static_cast<int>((w >> shift) & ((1u << count) - 1)); }

}  // namespace

// Both the size check and the pointer returned by TestTriggerConditions rest on this count, so it
// must agree with the fields read there.
int GetTriggerConditionWordCount(int trigger) {
    switch (trigger) {
    case 0:
    case 17:
    case 18:
    case 22:
    case 23: return 0;
    case 9:
    case 10: return 2;
    default: return trigger >= 0 && trigger < EVENT_TRIGGER_COUNT ? 1 : 0;
    }
}

const uint8_t* TestTriggerConditions(EventScriptPlayer& player, const uint8_t* header, uint32_t size) {
    if (!header) return nullptr;
    const int trigger = player.GetContext().Get(CTX_TRIGGER);
    const int words = GetTriggerConditionWordCount(trigger);
    // Checked before any condition word is read; triggers 9 and 10 need 8 bytes beyond the fixed
    // part.
    if (size < EVENT_HEADER_FIXED_SIZE + 4u * words) return nullptr;
    const uint32_t c = words > 0 ? EventWordAt(header + 16) : 0;
    const uint32_t c2 = words > 1 ? EventWordAt(header + 20) : 0;
    CConditionTest test(player);
    bool pass = false;
    switch (trigger) {
    case 0:
    case 17:
    case 18:
    case 23: pass = true; break;
    case 1: pass = Bits(c, 0, 4) == 5 || Bits(c, 0, 4) == test.Word(CTX_GAME_OVER_KIND); break;
    case 2: pass = Bits(c, 0, 4) == 8 || Bits(c, 0, 4) == test.Word(CTX_ENDING_KIND); break;
    case 3:
    case 6: pass = test.Place(Bits(c, 0, 9), test.Word(CTX_PLACE)) && test.Facility(Bits(c, 9, 6)); break;
    case 4:
    case 19: {
        const int r = Bits(c, 0, 11);
        const int person = ResolvePersonRef(r);
        // Stricter than Person(): a reference that resolves to nobody fails here, and only the raw
        // value 0x7FF accepts anyone.
        pass = r == kAnyPerson || (person != PERSON_NONE && person == test.Word(CTX_PERSON));
        break;
    }
    case 5:
    case 7:
    case 8: pass = test.Place(Bits(c, 0, 9), test.Word(CTX_PLACE)); break;
    case 9:
    case 10:
        pass = test.Faction(Bits(c, 0, 11), test.Word(CTX_SECOND_PERSON)) &&
               test.Person(Bits(c, 11, 11), test.Word(CTX_PERSON)) && test.Order(Bits(c, 22, 4), c2);
        break;
    case 11:
    case 13:
    case 15:
    case 16: pass = test.Sides(Bits(c, 0, 11), Bits(c, 11, 11)); break;
    case 12:
    case 14:
        // The result is compared first, so a header that fails on it never reaches Sides and
        // leaves the armies in place.
        pass = (Bits(c, 22, 4) == 3 || Bits(c, 22, 4) == test.Word(CTX_BATTLE_RESULT)) &&
               test.Sides(Bits(c, 0, 11), Bits(c, 11, 11));
        break;
    case 20:
        pass = test.Faction(Bits(c, 0, 11), test.Word(CTX_THIRD_PERSON)) && test.Target(Bits(c, 11, 4), Bits(c, 15, 9));
        break;
    case 21:
        pass = test.Faction(Bits(c, 0, 11), test.Word(CTX_PERSON)) &&
               (Bits(c, 11, 4) == 2 || Bits(c, 11, 4) == test.Word(CTX_CLAN_FALL));
        break;
    // Trigger 22 has no condition words but ends up here, so the answer for it is null.
    default: pass = false; break;
    }
    // On success the pointer stands just past the condition words.
    return pass ? header + EVENT_HEADER_FIXED_SIZE + static_cast<ptrdiff_t>(4) * words : nullptr;
}
