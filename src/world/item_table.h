// The item table, table 8 of the world: the 600 item handles, the 300 saved
// state rows of the fixed items (filled from scenario chunk 18) and the 300
// saved rows of the items made during play. The fixed items' descriptions
// are constant data ("TW\WorldCon.qzr").
#pragma once

#include "world/game_table.h"
#include "world/ids.h"
#include "world/item_records.h"

#include <cstdint>

class CSurface;

class CItem : public CGameRecord {
public:
    CItem() = default;
    int GetObjectKind() const override { return OBJECT_ITEM; }
    int nGetIndex() const override { return GetId(); }

    void Attach(int id, const ItemStaticRecord* staticRow, ItemStateRecord* stateRow, CustomItemRecord* customRow);

    int GetId() const { return m_id; }
    int IsCustom() const { return m_custom != nullptr; }
    // The row whose first bytes are the name: the constant or the custom row.
    const char* GetRecord() const;
    const char* GetName() const { return GetRecord(); }
    // The second text in full-width characters (in the format ring); "" when empty.
    const char* GetSecondText() const;

    int GetValue() const;
    void SetValue(int v);
    int IsUsed() const { return GetValue() != ITEM_VALUE_FREE; }
    int GetGrade() const;
    void SetGrade(int g);
    int GetKind() const;
    void SetKind(int k);
    int GetCategory() const { return ItemKindCategory(GetKind()); }
    int GetWeaponKind() const;
    int GetAbilityBonus() const;
    void SetAbilityBonus(int n);
    int GetBonusAbility() const;
    void SetBonusAbility(int a);
    int GetPicture() const;
    void SetPicture(int n);
    // Copies the text up to its end, cut on a character boundary to fit the
    // field; custom items only.
    void SetName(const char* text);
    void SetSecondText(const char* text);
    int IsUnique() const { return GetGrade() >= ITEM_FIRST_UNIQUE_GRADE; }

    int GetCount() const;
    // Refused above 1 for a unique item; a stock item keeps at most 99.
    void SetCount(int n);
    void AddCount(int n);
    void ReduceCount(int n);
    int IsInPlay() const;
    void SetInPlay(int b);
    int GetOwner() const;
    void SetOwner(int person);
    void ClearOwner();
    void PutInPlayForProtagonist();
    int DrawPicture(CSurface* surface) const;
    void ClearCustom();

private:
    uint16_t GetTypeWord() const;
    uint16_t GetBonusWord() const;
    uint16_t* StateWord() const;
    uint16_t* OwnerWord() const;

    int m_id = ITEM_NONE;
    const ItemStaticRecord* m_static = nullptr;
    ItemStateRecord* m_state = nullptr;
    CustomItemRecord* m_custom = nullptr;
};

class CItemTable : public CGameTable {
public:
    CItemTable();

    void Reset() override;
    int InitFromScenario(CScenarioFile* file) override;
    int nGetTableId() const override { return 8; }
    void DailyUpdate() override {}
    void AppendSavedBlocks(SavedBlockList& out) override {
        out.push_back({m_stateRows, sizeof m_stateRows});
        out.push_back({m_customRows, sizeof m_customRows});
    }

    // Item 0 for an id outside 0..599.
    CItem& GetItem(int id);
    // The first free custom id 300..599; 600 when none.
    int FindFreeCustomItem() const;

    ItemStateRecord* StateRows() { return m_stateRows; }
    CustomItemRecord* CustomRows() { return m_customRows; }

private:
    CItem m_items[ITEM_COUNT];
    ItemStateRecord m_stateRows[CONSTANT_ITEM_COUNT] = {};
    CustomItemRecord m_customRows[ITEM_COUNT - CONSTANT_ITEM_COUNT] = {};
};

CItem& GetItemById(int id);
constexpr int bIsItemIdWithExtra(int id) { return id >= CONSTANT_ITEM_COUNT && id < ITEM_COUNT; }

// The constant row of fixed item 0..299 (row 0 for other ids).
const ItemStaticRecord& GetItemStaticRecord(int id);
// The highest value among the existing custom items of category 0; 0 when none.
int nGetHighestCustomWeaponValue();
// 1 for a null handle; 0 for travel passes (kind 25) and medicines; else 1.
int IsItemGiftable(const CItem* item);
// The lowest-grade item in play (or a stock item with pieces left) of the
// item's equipment kind (0..6; any kind for the others); 600 when none or for
// an id outside 0..599.
int FindItemOfSameKind(int id);
// Who holds one of the three travel passes of a set (see the rules in the
// table's source); 1101 when nobody does that counts.
int FindHolderOfItemSetA(int person);
int FindHolderOfItemSetB(int person);
int FindHolderOfItemSetC(int person);

// The item passes to the person: a unique item becomes his (a townsperson of
// classes 25 and 45, and the persons from 1060 on, keep none: it is left
// without owner); count pieces of a stock item go to the protagonist's stock,
// nothing for anybody else.
void GiveItemToPerson(int item, int person, int count);
// The person loses the item: a unique item its owner, a stock item count
// pieces of the protagonist's stock. When the protagonist loses the last of
// what he wore and re-equip is set, the best of that kind that he owns (else
// a piece of the stock) is worn instead; answers that item, or 600.
int TakeItemFromPerson(int item, int person, int count, int reEquip);
