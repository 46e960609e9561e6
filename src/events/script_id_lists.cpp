/*
 * Runs the script commands 22 to 29 on the script player's main list, which is a vector of ids
 * with a cursor that indexes it. RunIdListCommand takes the operation from the low byte of the
 * first word, works out where the command ends and passes that end on to the operations that read
 * operands. Filling, filtering and cutting rebuild the ids and put the cursor back on the first
 * one, so a find has to come after them and directly before the cut or pick that uses its cursor.
 * Arranging moves the ids but leaves the cursor's number alone, so it may then stand on another
 * id.
 */
#include "events/script_id_lists.h"

#include "engine/base.h"
#include "engine/sort.h"
#include "events/event_files.h"
#include "events/event_manager.h"
#include "events/operands.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "info/item_list.h"
#include "info/place_map.h"
#include "info/place_table.h"
#include "info/person_list.h"
#include "world/ids.h"
#include "world/person_table.h"
#include "world/person.h"
#include "world/place.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Kind, value, price and count beside an item's name.
constexpr uint32_t kScriptItemColumns = 0x1e;

uint32_t ScriptIdListsWord(const uint8_t* p) { return EventWordAt(p); }

// The cursor is -1 exactly when there is no element to stand on, and 0 otherwise.
void Restart(CScriptIdList& list) { list.cursor = list.ids.empty() ? -1 : 0; }

// The ids of a kind, ascending; empty for a kind without a table here.
std::pair<int, int> KindRange(int kind) {
    // Both ends are inclusive. Kinds 5, 6, 12 and 11 split the range of kind 4 without gaps:
    // 0..179, 180..245, 246..257 and 258..273.
    switch (kind) {
    case 0:
    case 2: return {0, SCRIPT_ID_LIST_CAPACITY - 1};
    case 1: return {0, SCRIPT_VARIABLE_COUNT - 1};
    case 3: return {0, 1099};
    case 4: return {0, 273};
    case 5: return {0, 179};
    case 6: return {180, 245};
    case 11: return {258, 273};
    case 12: return {246, 257};
    case 13: return {0, 65};
    case 14: return {0, 599};
    case 15:
    case 16: return {0, 99};
    case 17: return {0, 69};
    case 18: return {0, 19};
    case 19: return {0, 119};
    case 20:
    case 21: return {0, 14};
    case 23: return {0, 9};
    case 24: return {0, 149};
    case 30: return {0, 1117};
    case 32: return {0, 142};
    case 33: return {0, 46};
    case 34: return {0, 17};
    case 35: return {0, 14};
    case 36: return {0, 1};
    case 37: return {0, 45};
    // With the last id below the first, the filling loop does not run and the list stays empty.
    default: return {0, -1};
    }
}

bool Compare(int32_t a, int32_t v, int c) {
    // The comparison is signed, so negative attribute values order below 0. An unlisted code is
    // false for every id: a plain filter then empties the list, and an inverted one keeps all of
    // it.
    switch (c) {
    case 0: return a == v;
    case 1: return a != v;
    case 2: return a < v;
    case 3: return a <= v;
    case 4: return a >= v;
    case 5: return a > v;
    default: return false;
    }
}

// The value operand at byte 8 and the attribute operand behind it; false
// when they do not fit or the attribute is none.
bool ValueAndAttribute(const uint8_t* c, const uint8_t* end, int32_t& value, const uint8_t*& attribute) {
    if (end - c < 12) return false;
    OperandContext v;
    const uint32_t n = GetOperandValue(v, c + 8, OperandSpan{c, end});
    // The attribute's first word is read below, so it must lie inside the command as well. A value
    // of one word (n = 4) puts the attribute at byte 12, and the command must then have at least
    // 16 bytes.
    if (v.bOverrun || c + 8 + n + 4 > end) return false;
    value = v.value;
    attribute = c + 8 + n;
    return IsAttributeOperandKind(OperandKindOf(ScriptIdListsWord(attribute))) != 0;
}

// Evaluates the attribute operand for one id. The callers run it once per element, while the value
// they compare with is read once beforehand.
int32_t AttributeOf(const uint8_t* attribute, const uint8_t* end, uint32_t id) {
    OperandContext a;
    GetOperandValueFor(a, attribute, static_cast<int>(id), OperandSpan{attribute, end});
    return a.value;
}

}  // namespace

// The kind is in bits 8..14 and the comparison in bits 15..18, where 7 means no condition. A first
// word of 0x38516 has kind 5 and comparison 7, which gives ids 0..179 with the cursor on 0.
void FillIdListByKind(CScriptIdList& list, const uint8_t* c, const uint8_t* end) {
    list.Clear();
    const int kind = static_cast<int>((ScriptIdListsWord(c) >> 8) & 0x7F);
    const auto [first, last] = KindRange(kind);
    for (int id = first; id <= last; ++id) list.ids.push_back(static_cast<uint32_t>(id));
    Restart(list);
    // When the operands do not fit, the filter returns early and the list keeps the whole range of
    // the kind.
    if (((ScriptIdListsWord(c) >> 15) & 0xF) != 7) FilterIdList(list, c, end, false);
}

// Keeps the ids that meet the condition, or with invert those that fail it, in their old order.
// Comparison 7 or unusable operands leave both ids and cursor untouched.
void FilterIdList(CScriptIdList& list, const uint8_t* c, const uint8_t* end, bool invert) {
    const int comparison = static_cast<int>((ScriptIdListsWord(c) >> 15) & 0xF);
    if (comparison == 7) return;
    int32_t v = 0;
    const uint8_t* attribute = nullptr;
    if (!ValueAndAttribute(c, end, v, attribute)) return;
    const std::vector<uint32_t> before = std::move(list.ids);
    list.ids.clear();
    for (uint32_t e : before)
        if (Compare(AttributeOf(attribute, end, e), v, comparison) != invert) list.ids.push_back(e);
    Restart(list);
}

// Looks for the first id whose attribute equals the value. The comparison field matters only when
// it is 7, which stops the search; other codes still test for equality.
void FindFirstInIdList(CScriptIdList& list, const uint8_t* c, const uint8_t* end) {
    // Cleared first, so that each way out without a match leaves -1. A cut at the cursor then
    // empties the list, and a pick at it returns 65535.
    list.cursor = -1;
    if (((ScriptIdListsWord(c) >> 15) & 0xF) == 7) return;
    int32_t v = 0;
    const uint8_t* attribute = nullptr;
    if (!ValueAndAttribute(c, end, v, attribute)) return;
    for (size_t i = 0; i < list.ids.size(); ++i)
        if (AttributeOf(attribute, end, list.ids[i]) == v) {
            list.cursor = static_cast<int32_t>(i);
            return;
        }
}

// Both positions are inclusive and are clamped to the list. With five ids, 3..9 keeps the last
// two; a range whose first lies past its last, such as 0..-1, empties the list.
void KeepIdListRange(CScriptIdList& list, int first, int last) {
    const int count = static_cast<int>(list.ids.size());
    if (first < 0) first = 0;
    if (last > count - 1) last = count - 1;
    std::vector<uint32_t> kept;
    for (int i = first; i <= last; ++i) kept.push_back(list.ids[static_cast<size_t>(i)]);
    list.ids = std::move(kept);
    Restart(list);
}

void SelectInIdList(CScriptIdList& list, int mode, int p) {
    const int count = static_cast<int>(list.ids.size());
    switch (mode) {
    // Cuts at the cursor. For ids 10, 20, 30, 40 and cursor 1, p = 0 keeps 10, p = 1 keeps 10 and
    // 20, p = 2 keeps 20 to 40 and p = 3 keeps 30 and 40.
    case 0: {
        const int at = list.cursor;
        if (at < 0) {
            list.Clear();
            return;
        }
        switch (p) {
        case 0: KeepIdListRange(list, 0, at - 1); break;
        case 1: KeepIdListRange(list, 0, at); break;
        case 2: KeepIdListRange(list, at, count - 1); break;
        case 3: KeepIdListRange(list, at + 1, count - 1); break;
        default: break;
        }
        return;
    }
    // Mode 1 keeps the first p ids and mode 2 drops them, so p = 0 empties the list in mode 1 and
    // keeps it whole in mode 2.
    case 1: KeepIdListRange(list, 0, p - 1); return;
    case 2: KeepIdListRange(list, p, count - 1); return;
    // Keeps every second id, starting from position p: of five ids, 0 keeps positions 0, 2 and 4,
    // and 1 keeps positions 1 and 3.
    case 3: {
        if (p != 0 && p != 1) return;
        std::vector<uint32_t> kept;
        for (int i = p; i < count; i += 2) kept.push_back(list.ids[static_cast<size_t>(i)]);
        list.ids = std::move(kept);
        Restart(list);
        return;
    }
    default: return;
    }
}

void ArrangeIdList(CScriptIdList& list, const uint8_t* c, const uint8_t* end) {
    const uint32_t w = ScriptIdListsWord(c);
    const size_t count = list.ids.size();
    if (count < 2) return;
    switch ((w >> 8) & 3) {
    case 0: {
        // The sort key is an attribute operand right behind the first word, not at byte 8 or later
        // as in the filters. Without a usable one the order stays as it is.
        if (end - c < 8 || !IsAttributeOperandKind(OperandKindOf(ScriptIdListsWord(c + 4)))) return;
        // The world's stable merge sort on the signed keys: equal keys keep
        // the order they had in the list, in either direction.
        std::vector<uint32_t> keys;
        // Each key has the same index as its id, because the sorter gets the two arrays side by
        // side.
        for (uint32_t e : list.ids) keys.push_back(static_cast<uint32_t>(AttributeOf(c + 4, end, e)));
        CMergeSorter sorter;
        sorter.Sort((w >> 10) & 1, static_cast<uint32_t>(count), CompareSignedForSort, keys.data(), list.ids.data(),
                    nullptr);
        return;
    }
    case 1:
        for (size_t i = 0; i < count; ++i) std::swap(list.ids[i], list.ids[Rand(static_cast<uint16_t>(count))]);
        return;
    case 2: std::reverse(list.ids.begin(), list.ids.end()); return;
    default: return;
    }
}

int32_t PickFromIdList(CScriptIdList& list, int mode) {
    // The first and last elements are read below without another check, so an empty list has to
    // leave here.
    if (list.ids.empty()) return 65535;
    switch (mode) {
    case 1: return static_cast<int32_t>(list.ids.back());
    case 2:
        return list.cursor >= 0 && list.cursor < static_cast<int32_t>(list.ids.size())
                   ? static_cast<int32_t>(list.ids[static_cast<size_t>(list.cursor)])
                   : 65535;
    case 3:
    case 6: {
        // The player chooses a person or an item in its list dialog.
        CEventTalk& talk = GetEventTalk();
        if (talk.bIsOpen()) talk.End();
        // The dialog works on a copy, so the script's list and its order do not depend on what the
        // dialog does with the array.
        std::vector<uint32_t> ids(list.ids.begin(), list.ids.end());
        const int n = static_cast<int>(ids.size());
        if (mode == 3) {
            const int person =
                nChoosePerson(ids.data(), n, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, kPersonListZ, 0, 0);
            // An answer that is not a person's id counts as a cancelled choice; the item and place
            // dialogs below are treated the same way.
            return bIsAnyPersonId(person) ? person : -1;
        }
        const int item = nChooseItem(nullptr, ids.data(), n, nullptr, 0, kScriptItemColumns, nullptr, kPersonListZ, 0);
        return bIsValidItemId(item) ? item : -1;
    }
    case 4:
    case 5: {
        // The place map dialog, or the place table for the short list.
        CEventTalk& talk = GetEventTalk();
        if (talk.bIsOpen()) talk.End();
        std::vector<uint32_t> ids(list.ids.begin(), list.ids.end());
        const int n = static_cast<int>(ids.size());
        int place = PLACE_NONE;
        if (mode == 4) {
            std::vector<int32_t> places(ids.begin(), ids.end());
            place = nChoosePlace(0, static_cast<uint32_t>(n), places.data(), nullptr, 0, nullptr, 0);
        } else {
            place = nChoosePlaceFromList(ids.data(), n, kPersonListZ, 0, 0);
        }
        return bIsValidPlaceId(place) ? place : -1;
    }
    default: return static_cast<int32_t>(list.ids.front());
    }
}

// Returns the command's length in bytes, or 0 when its word count is too small or runs past the
// end; in that case the list is not touched.
uint32_t RunIdListCommand(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end) {
    EventScriptPlayer& player = *GetEventScriptPlayer();
    CScriptIdList& list = player.GetMainList();
    const uint32_t w = ScriptIdListsWord(c);
    const int op = static_cast<int>(w & 0xFF);
    if (op >= 22 && op <= 25) {
        if (end - c < 8) return 0;
        const uint32_t words = ScriptIdListsWord(c + 4) & 0xFFFF;
        // The count includes the first two words, and it is itself in the second, so fewer than 2
        // cannot be right.
        if (words < 2 || uint64_t{words} * 4 > static_cast<uint64_t>(end - c)) return 0;
        // Operands are bounded by this command's own end rather than the script's, so that they do
        // not run into the next command. A count of 4 ends them at byte 16.
        const uint8_t* last = c + size_t{words} * 4;
        if (op == 22) FillIdListByKind(list, c, last);
        else if (op == 23) FilterIdList(list, c, last, false);
        else if (op == 24) FilterIdList(list, c, last, true);
        else FindFirstInIdList(list, c, last);
        return words * 4;
    }
    switch (op) {
    // The mode is in bits 8..9 and the parameter in the bits above. A word of 0x0D1A is command 26
    // with mode 1 and parameter 3, which keeps the first three ids.
    case 26: SelectInIdList(list, static_cast<int>((w >> 8) & 3), static_cast<int>(w >> 10)); return 4;
    case 27:
        if (((w >> 8) & 3) == 0) player.GetSecondList() = list;
        else list = player.GetSecondList();
        return 4;
    case 28: {
        // The count lies above the mode (bits 8..9) and the sort direction (bit 10). One word is
        // enough here, since shuffling and reversing take no operand.
        const uint32_t words = w >> 11;
        if (words < 1 || uint64_t{words} * 4 > static_cast<uint64_t>(end - c)) return 0;
        ArrangeIdList(list, c, c + size_t{words} * 4);
        return words * 4;
    }
    case 29: {
        const int32_t id = PickFromIdList(list, static_cast<int>((w >> 15) & 0xF));
        // An empty list and a cancelled choice both count as no pick: the variable keeps its old
        // value and the condition becomes false. Id 0 is a valid pick.
        const bool picked = id != 65535 && id != -1;
        if (picked) player.SetVariable(static_cast<int>((w >> 8) & 0x7F), id);
        context.selector = picked;
        SetLastConditionResult(picked);
        return 4;
    }
    default: return 4;
    }
}
