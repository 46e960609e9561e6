/*
 * Gives the game's items one interface over two kinds of storage: ids below 300 pair a shared
 * constant row with a saved state row, while ids from 300 on have a single writable custom row.
 * The table wires each CItem to its rows; the description getters then try the custom row first
 * and fall back on constant row 0 when an item has neither. Unique items move by owner, with the
 * count following, and stock items by count alone. The free functions build on this to pass items
 * between persons, replace worn equipment and find who holds one of a set.
 */
#include "world/item_table.h"

#include "engine/base.h"
#include "ui/format_ring.h"
#include "ui/image_library.h"
#include "world/faction.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <cstring>

// The constant rows; "TW\WorldCon.qzr" fills them (world_constants.cpp).
ItemStaticRecord g_itemStatics[CONSTANT_ITEM_COUNT];

const ItemStaticRecord& GetItemStaticRecord(int id) {
    return g_itemStatics[id >= 0 && id < CONSTANT_ITEM_COUNT ? id : 0];
}

// ------------------------------------------------------------------- CItem

void CItem::Attach(int id, const ItemStaticRecord* staticRow, ItemStateRecord* stateRow, CustomItemRecord* customRow) {
    // The pointers are borrowed, so the rows must outlive the item. A non-null customRow decides
    // how the accessors read, so constant items must get null there.
    m_id = id;
    m_static = staticRow;
    m_state = stateRow;
    m_custom = customRow;
}

const char* CItem::GetRecord() const {
    if (m_custom) return m_custom->name;
    return m_static ? m_static->name : g_itemStatics[0].name;
}

const char* CItem::GetSecondText() const {
    const char* text =
        m_custom ? m_custom->secondText : (m_static ? m_static->secondText : g_itemStatics[0].secondText);
    return text[0] ? ToFullWidthText(text) : "";
}

int CItem::GetValue() const {
    if (m_custom) return m_custom->value;
    return m_static ? m_static->value : g_itemStatics[0].value;
}

// Constant rows are shared descriptions and stay untouched, so this does nothing for ids below
// 300. A value of 65535 would mark the custom row free, and FindFreeCustomItem could hand it out
// again.
void CItem::SetValue(int v) {
    if (m_custom) m_custom->value = static_cast<uint16_t>(v);
}

uint16_t CItem::GetTypeWord() const {
    if (m_custom) return m_custom->typeWord;
    return m_static ? m_static->typeWord : g_itemStatics[0].typeWord;
}

uint16_t CItem::GetBonusWord() const {
    if (m_custom) return m_custom->bonusWord;
    return m_static ? m_static->bonusWord : g_itemStatics[0].bonusWord;
}

int CItem::GetGrade() const { return GetTypeWord() & ITEM_TYPE_GRADE; }
void CItem::SetGrade(int g) {
    if (m_custom) SetBits16(m_custom->typeWord, static_cast<uint32_t>(g) & 7, ITEM_TYPE_GRADE);
}

// For a type word of 0x0645 the mask leaves 0x0640, which shifts down to kind 25, while the low
// three bits give grade 5.
int CItem::GetKind() const { return (GetTypeWord() & ITEM_TYPE_KIND) >> 6; }
void CItem::SetKind(int k) {
    if (m_custom) SetBits16(m_custom->typeWord, static_cast<uint32_t>(k) & 63, ITEM_TYPE_KIND);
}

// Kinds 0..5 follow the order of the protagonist's weapon counters.
int CItem::GetWeaponKind() const {
    int kind = GetKind();
    return kind <= 5 ? kind : 7;
}

int CItem::GetAbilityBonus() const { return GetBonusWord() & ITEM_BONUS_AMOUNT; }
void CItem::SetAbilityBonus(int n) {
    if (m_custom) SetBits16(m_custom->bonusWord, static_cast<uint32_t>(n) & 31, ITEM_BONUS_AMOUNT);
}

// A bonus word of 0x006A reads as ability 3 here and as a bonus of 10 in GetAbilityBonus.
int CItem::GetBonusAbility() const { return (GetBonusWord() & ITEM_BONUS_ABILITY) >> 5; }
void CItem::SetBonusAbility(int a) {
    if (m_custom) SetBits16(m_custom->bonusWord, static_cast<uint32_t>(a) & 7, ITEM_BONUS_ABILITY);
}

int CItem::GetPicture() const {
    if (m_custom) return m_custom->picture;
    return m_static ? m_static->picture : g_itemStatics[0].picture;
}

void CItem::SetPicture(int n) {
    if (m_custom) m_custom->picture = static_cast<uint8_t>(n);
}

// A source longer than the field (a typed name, a script's text) is cut on a
// character boundary rather than copied past its end or split mid-character.
void CItem::SetName(const char* text) {
    if (m_custom) StrCopy(m_custom->name, text ? text : "");
}

void CItem::SetSecondText(const char* text) {
    if (m_custom) StrCopy(m_custom->secondText, text ? text : "");
}

uint16_t* CItem::StateWord() const {
    if (m_custom) return &m_custom->stateWord;
    return m_state ? &m_state->stateWord : nullptr;
}

uint16_t* CItem::OwnerWord() const {
    if (m_custom) return &m_custom->owner;
    return m_state ? &m_state->owner : nullptr;
}

int CItem::GetCount() const {
    const uint16_t* w = StateWord();
    return w ? (*w & ITEM_STATE_COUNT) : 0;
}

// The field holds 127, but a stock item is never held more than 99 times.
void CItem::SetCount(int n) {
    uint16_t* w = StateWord();
    if (!w) return;
    if (n < 0) n = 0;
    if (IsUnique()) {
        // A unique item asked to hold more than one keeps its old count, while a stock item asked
        // for 120 gets 99.
        if (n > 1) return;
    } else if (n > ITEM_STOCK_CAP) {
        n = ITEM_STOCK_CAP;
    }
    SetBits16(*w, static_cast<uint32_t>(n), ITEM_STATE_COUNT);
}

void CItem::AddCount(int n) {
    uint16_t* w = StateWord();
    if (!w || IsUnique() || n < 0) return;
    SetBits16(*w, AddCapped(*w & ITEM_STATE_COUNT, static_cast<uint32_t>(n), ITEM_STOCK_CAP), ITEM_STATE_COUNT);
}

void CItem::ReduceCount(int n) {
    uint16_t* w = StateWord();
    if (!w || n < 0) return;
    SetBits16(*w, SubSaturate(*w & ITEM_STATE_COUNT, static_cast<uint32_t>(n)), ITEM_STATE_COUNT);
}

int CItem::IsInPlay() const {
    const uint16_t* w = StateWord();
    return w && !(*w & ITEM_STATE_OUT_OF_PLAY) ? 1 : 0;
}

void CItem::SetInPlay(int b) {
    uint16_t* w = StateWord();
    if (!w) return;
    // The bit is stored inverted: set means out of play, so a zeroed state word reads as in play
    // with a count of 0.
    if (b) *w &= static_cast<uint16_t>(~ITEM_STATE_OUT_OF_PLAY);
    else *w |= ITEM_STATE_OUT_OF_PLAY;
}

int CItem::GetOwner() const {
    const uint16_t* o = OwnerWord();
    return o && IsUnique() ? *o : PERSON_NONE;
}

void CItem::SetOwner(int person) {
    uint16_t* o = OwnerWord();
    if (!o || !IsUnique()) return;
    *o = static_cast<uint16_t>(person);
    // For a unique item the count tells whether the protagonist has it: 1 for him, 0 for another
    // owner. PickReplacementEquipment relies on that.
    SetCount(person == GetProtagonistId() ? 1 : 0);
    SetInPlay(1);
}

void CItem::ClearOwner() {
    uint16_t* o = OwnerWord();
    if (!o || !IsUnique()) return;
    *o = PERSON_NONE;
    SetCount(0);
}

// An item out of play waits in the protagonist's carried slots until it
// comes into play as his.
void CItem::PutInPlayForProtagonist() {
    // Stock items need this, as AddCount leaves the in-play bit alone; for a unique item SetOwner
    // sets it as well.
    SetInPlay(1);
    if (IsUnique()) SetOwner(GetProtagonistId());
    else AddCount(1);
    GetProtagonistTable().RemoveItem(m_id);
}

int CItem::DrawPicture(CSurface* surface) const {
    int picture = GetPicture();
    if (!surface || picture >= ITEM_NO_PICTURE) return 0;
    return LoadArchiveImage(surface, ITEM_PICTURE_IMAGE_BASE + static_cast<uint32_t>(picture), 0);
}

void CItem::ClearCustom() {
    if (!m_custom) return;
    std::memset(m_custom, 0, sizeof *m_custom);
    // Must follow the memset: a value of 0 would leave the row looking like an existing item worth
    // nothing.
    m_custom->value = ITEM_VALUE_FREE;
}

// -------------------------------------------------------------- CItemTable

CItemTable::CItemTable() { CItemTable::Reset(); }

// Wires the items without touching the contents of the rows. Id 305, for example, gets
// m_customRows[5].
void CItemTable::Reset() {
    for (int id = 0; id < ITEM_COUNT; ++id) {
        if (id < CONSTANT_ITEM_COUNT) m_items[id].Attach(id, &g_itemStatics[id], &m_stateRows[id], nullptr);
        else m_items[id].Attach(id, nullptr, nullptr, &m_customRows[id - CONSTANT_ITEM_COUNT]);
    }
}

int CItemTable::InitFromScenario(CScenarioFile* file) {
    // The chunk fills the state rows of the constant items, and the custom rows are freed
    // afterwards. When the read fails, the function leaves before that and the custom items stay.
    if (!bReadScenarioChunk(file, m_stateRows, sizeof m_stateRows, 18)) return 0;
    for (int id = CONSTANT_ITEM_COUNT; id < ITEM_COUNT; ++id) m_items[id].ClearCustom();
    return 1;
}

// A bad id, ITEM_NONE included, yields item 0 rather than an error. Check the id before writing
// through the reference, or item 0 changes.
CItem& CItemTable::GetItem(int id) { return m_items[bIsValidItemId(id) ? id : 0]; }

int CItemTable::FindFreeCustomItem() const {
    for (int i = 0; i < ITEM_COUNT - CONSTANT_ITEM_COUNT; ++i)
        if (m_customRows[i].value == ITEM_VALUE_FREE) return CONSTANT_ITEM_COUNT + i;
    return ITEM_NONE;
}

CItem& GetItemById(int id) { return GetItemTable().GetItem(id); }

int nGetHighestCustomWeaponValue() {
    int best = 0;
    for (int id = CONSTANT_ITEM_COUNT; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        // The IsUsed test matters here: a cleared row has kind 0, a weapon kind, and the value
        // 65535, which would beat real weapons.
        if (item.IsUsed() && item.GetCategory() == 0 && item.GetValue() > best) best = item.GetValue();
    }
    return best;
}

int IsItemGiftable(const CItem* item) {
    if (!item) return 1;
    return item->GetKind() == 25 || item->GetCategory() == 7 ? 0 : 1;
}

namespace {

bool OwnsOneOf(int person, const int (&items)[3]) {
    if (!bIsAnyPersonId(person)) return false;  // nobody: the empty owner of free items
    for (int id : items)
        if (GetItemById(id).GetOwner() == person) return true;
    return false;
}

// The faction of the first of the protagonist and the person who has the class.
int FactionOfClass(int protagonist, int person, int cls) {
    // The first match decides, even if that person's faction is none.
    for (int p : {protagonist, person})
        if (bIsAnyPersonId(p) && GetAnyPersonById(p).GetClass() == cls) return GetAnyPersonById(p).GetFactionId();
    return FACTION_NONE;
}

// Asks the protagonist first, then the person, then the lords of active forces in id order. The
// lords are reached only when the first two between them supply both a class 13 and a class 23
// faction; after that, a status of 3 with either faction is enough.
int FindHolderOfItemSet(int person, const int (&items)[3]) {
    int me = GetProtagonistId();
    if (OwnsOneOf(me, items)) return me;
    if (OwnsOneOf(person, items)) return person;
    int houseFaction = FactionOfClass(me, person, 13);
    int bandFaction = FactionOfClass(me, person, 23);
    if (houseFaction == FACTION_NONE || bandFaction == FACTION_NONE) return PERSON_NONE;
    for (int f = 0; f < FORCE_COUNT; ++f) {
        CFaction& force = GetFactionById(f);
        if (!force.IsActive()) continue;
        if (force.GetRelationStatus(houseFaction) != 3 && force.GetRelationStatus(bandFaction) != 3) continue;
        int lord = force.GetHeadId();
        if (OwnsOneOf(lord, items)) return lord;
    }
    return PERSON_NONE;
}

}  // namespace

int FindHolderOfItemSetA(int person) {
    static const int kSet[3] = {123, 124, 125};
    return FindHolderOfItemSet(person, kSet);
}

int FindHolderOfItemSetB(int person) {
    static const int kSet[3] = {126, 127, 128};
    return FindHolderOfItemSet(person, kSet);
}

int FindHolderOfItemSetC(int person) {
    static const int kSet[3] = {129, 130, 131};
    return FindHolderOfItemSet(person, kSet);
}

// ------------------------------------------------------- passing items on

namespace {

// The item of the same equipment kind that the protagonist is to wear next:
// the highest grade he owns, else the lowest grade of the stock.
int PickReplacementEquipment(int kind, int protagonist) {
    // One pass keeps two candidates. The strict comparisons leave ties to the lower id, so owned
    // grades 5, 7 and 7 pick the first 7. Stock is no longer tracked once an owned item is found,
    // because that one wins anyway.
    int owned = ITEM_NONE, stock = ITEM_NONE;
    for (int id = 0; id < ITEM_COUNT; ++id) {
        CItem& it = GetItemById(id);
        if (!it.IsUsed() || it.GetKind() != kind) continue;
        if (it.IsUnique()) {
            if (it.GetOwner() == protagonist && it.GetCount() > 0 &&
                (owned == ITEM_NONE || it.GetGrade() > GetItemById(owned).GetGrade()))
                owned = id;
        } else if (it.GetCount() > 0) {
            if (owned == ITEM_NONE && (stock == ITEM_NONE || it.GetGrade() < GetItemById(stock).GetGrade())) stock = id;
        }
    }
    return owned != ITEM_NONE ? owned : stock;
}

}  // namespace

// A unique item stays with persons 0..999 and with townspeople of classes other than 25 and 45;
// given to a generic opponent, it ends ownerless. Stock has no owner, so giving it to someone
// other than the protagonist changes nothing.
void GiveItemToPerson(int item, int person, int count) {
    if (!bIsValidItemId(item) || !bIsAnyPersonId(person)) return;
    CItem& it = GetItemById(item);
    if (it.IsUnique()) {
        bool keeps = person < FIRST_TOWNSPERSON;
        if (person >= FIRST_TOWNSPERSON && person < CORE_PERSON_COUNT) {
            int cls = GetAnyPersonById(person).GetClass();
            keeps = cls != 25 && cls != 45;
        }
        if (keeps) it.SetOwner(person);
        else it.ClearOwner();
        return;
    }
    if (person == GetProtagonistId()) it.AddCount(count);
}

int FindItemOfSameKind(int id) {
    if (!bIsValidItemId(id)) return ITEM_NONE;
    int kind = GetItemById(id).GetKind();
    // Kinds 0..6 each select one bit from 0x8000 down: kind 2 gives 0x2000 and kind 6 gives
    // 0x0200. Other kinds leave just bit 26 in the mask.
    uint32_t kindHigh = (kind >= 0 && kind <= 6 ? 0x8000u >> kind : 0u) | (1u << 26);
    uint32_t items[ITEM_COUNT];
    int n = QueryItems(items, 0, kindHigh, nullptr, PERSON_NONE);
    if (n == 0) return ITEM_NONE;
    SortItemIds(1, items, n, 2);
    return static_cast<int>(items[0]);
}

// The result is the item put on in place of the taken one, not a sign of success: ITEM_NONE also
// comes back after a plain removal. Re-equipping happens only for the protagonist, when the count
// of a worn item of kinds 0..6 reaches 0.
int TakeItemFromPerson(int item, int person, int count, int reEquip) {
    if (!bIsValidItemId(item) || count == 0) return ITEM_NONE;
    CItem& it = GetItemById(item);
    int protagonist = GetProtagonistId();
    if (it.IsUnique()) {
        if (it.GetOwner() != person) return ITEM_NONE;
        it.ClearOwner();
    } else {
        if (person != protagonist) return ITEM_NONE;
        it.ReduceCount(count);
    }
    if (person != protagonist || !reEquip || it.GetCount() != 0) return ITEM_NONE;
    CProtagonist& me = GetProtagonistTable();
    bool weapon = me.GetEquippedWeapon() == item, armour = me.GetEquippedArmour() == item;
    int kind = it.GetKind();
    if ((!weapon && !armour) || kind > 6) return ITEM_NONE;
    // The search runs after the removal, so the item just taken has a count of 0 and cannot be
    // chosen again.
    int next = PickReplacementEquipment(kind, protagonist);
    if (next == ITEM_NONE) return ITEM_NONE;
    CItem& replacement = GetItemById(next);
    if (!replacement.IsUnique() || replacement.GetOwner() != protagonist) GiveItemToPerson(next, protagonist, 1);
    if (weapon) me.SetEquippedWeapon(next);
    else me.SetEquippedArmour(next);
    return next;
}
