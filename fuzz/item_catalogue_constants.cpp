// Feeds arbitrary bytes to the reader of the constants file "TW\WorldCon.qzr"
// and reads what its item and catalogue sections gave: every fixed item
// through its handle, every catalogue descriptor, record and entry name.
#include "world/catalogue.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Nothing here depends on how the load went: the loops below run for every input, an empty one
// included, so the getters must cope with whatever state the tables are left in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);
    LoadWorldConstantsImage(image);
    size_t n = 0;
    // Runs from -1 through ITEM_COUNT, so the lookup is also asked for an id on each side of
    // 0..ITEM_COUNT-1 and must still return an item that can be read.
    for (int id = -1; id <= ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        // strlen reads up to the NUL, so a text that lacks one inside its field is read past its
        // end.
        n += std::strlen(item.GetName()) + std::strlen(item.GetSecondText()) + item.GetValue() + item.GetCategory();
        n += item.GetWeaponKind() + item.GetAbilityBonus() + item.GetBonusAbility() + item.GetOwner() + item.GetCount();
        n += std::strlen(GetItemKindLabel(item.GetKind())) + std::strlen(GetItemCategoryLabel(item.GetCategory()));
    }
    for (int id = -1; id <= CATALOGUE_COUNT; ++id) {
        n += std::strlen(GetCatalogueEntryName(id, 1)) + GetCatalogueFrameImageId(id) + GetCataloguePictureImageId(id);
        n += GetCatalogueEntrySubKind(id) + GetCatalogueEntryGrade(id) + bIsCatalogueEntryListed(id);
        n += std::strlen(GetCatalogueCategoryLabel(GetCatalogueEntryCategory(id)));
    }
    for (int i = -1; i <= SCENIC_SITE_COUNT; ++i) {
        n += std::strlen(GetSiteNameText(i)) + IsScenicSiteUnlisted(GetScenicSiteRecord(i));
        n += std::strlen(GetSiteKindLabel(GetScenicSiteRecord(i).flags & SCENIC_SITE_KIND));
    }
    for (int i = -1; i <= TECHNIQUE_COUNT; ++i) n += std::strlen(GetTechniqueRecord(i).name);
    // The mask keeps the troop type within 0..15 for every i: -1 gives 15, and 16 would give 0
    // again.
    for (int i = -1; i <= TACTIC_COUNT; ++i) n += GetTacticRecord(i).bAllowsTroopType(i & 15);
    // The result is 0 whatever n holds; the sum only gathers the values read.
    return n == 0 ? 0 : 0;
}
