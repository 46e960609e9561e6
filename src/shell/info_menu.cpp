/*
 * Runs the information menu, a popup of seven groups whose choice is turned into one entry number
 * that selects a screen. Most list screens work alike: they gather ids from the world into a
 * vector, stop if there are none, and hand the ids with a count to a list window. After each
 * screen the menu opens again, until the player cancels, a shell request is pending or the
 * navigator holds a marked cell. The position of the menu is kept in a file-level variable, so it
 * outlasts both a pass and a call. The screens with external linkage can also be opened without
 * the menu.
 */
#include "engine/big5.h"
#include "engine/geometry.h"
#include "engine/waits.h"
#include "info/catalogue_gallery.h"
#include "info/commerce_map.h"
#include "info/goods_list.h"
#include "info/hall_window.h"
#include "info/info_screens.h"
#include "info/item_list.h"
#include "info/person_list.h"
#include "info/person_window.h"
#include "info/place_map.h"
#include "info/post_list.h"
#include "info/place_table.h"
#include "info/price_tables.h"
#include "info/sect_lists.h"
#include "info/town_market.h"
#include "info/trade_route_list.h"
#include "shell/scene_navigator.h"
#include "shell/shell_menus.h"
#include "ui/collection_list.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/catalogue.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_data.h"
#include "world/calendar.h"

#include <array>
#include <string>
#include <vector>

namespace {

// The pages open above the scene and its panels.
constexpr uint32_t kPageZ = 1280;
constexpr uint32_t kListZ = 1360;
constexpr uint32_t kTopMenuFlags = 91;
constexpr uint32_t kSubMenuFlags = 24;
// Kind, value and count beside the name.
constexpr uint32_t kValuableColumns = 0x16;

// These messages stand in for an empty list. The place, town, trade route and sect screens have
// none and simply return, which brings the menu back.
constexpr MessageId kNoPersonsMessage = 4036;
constexpr MessageId kNoCardsMessage = 21060;
constexpr MessageId kNoValuablesMessage = 21061;
constexpr MessageId kNoGoodsMessage = 21062;

// The value tables in RunInfoMenu repeat most of these numbers as plain literals, and RunEntry
// switches on them, so a renumbered entry has to change in both places.
enum InfoEntry : int32_t {
    kEntryProtagonist = 0,
    kEntryHall = 1,
    kEntryValuables = 2,
    kEntryGoods = 3,
    kEntryCollection = 4,
    kEntryCards = 5,
    kEntryPersons = 6,
    kEntryPlaceList = 7,
    kEntryPlaceMap = 8,
    kEntryFactions = 9,
    kEntryLords = 10,
    kEntryOtherForces = 11,
    kEntryRicePrices = 12,
    kEntryHorsePrices = 13,
    kEntryGoodsPrices = 14,
    kEntryTradeRoutes = 15,
    kEntryPosts = 16,
    kEntrySects = 17,
};

// Where the menu opens: where the player last left it.
CPoint g_infoMenuPoint{553, 43};

void Say(MessageId id) { TalkText(g_MessageText.GetText(id), nullptr); }

// Copies the first count ids out of a query's buffer; a negative count gives an empty vector. The
// count must not exceed the buffer's size. Callers pass the query as the first argument and its
// buffer as the second: the buffer comes by reference, so it is filled before this body reads it,
// whatever order the arguments are evaluated in.
std::vector<uint32_t> Collected(int count, const std::vector<uint32_t>& buffer) {
    return std::vector<uint32_t>(buffer.begin(), buffer.begin() + std::max(0, count));
}

// Places 0..273 that someone holds; the far provinces only once visited.
std::vector<uint32_t> HeldPlaces() {
    std::vector<uint32_t> ids;
    for (int p = 0; p < PLACE_COUNT; ++p) {
        CPlace& place = GetPlaceById(p);
        if (!place.IsHeld()) continue;
        // A held place in province 8 is listed at once, one in province 9 only after a visit.
        if (place.GetProvince() >= 9 && !place.bIsVisited()) continue;
        ids.push_back(static_cast<uint32_t>(p));
    }
    return ids;
}


}  // namespace

void ShowItemListScreen(uint32_t z, uint32_t closeLabelKind) {
    std::vector<uint32_t> buffer(ITEM_COUNT);
    const std::vector<uint32_t> items = Collected(QueryItems(buffer, 0, 0x84000000u, nullptr, PERSON_NONE), buffer);
    // Reusing the buffer is fine here because the first result was already copied out of it.
    const std::vector<uint32_t> carried = Collected(QueryCarriedItems(buffer, 0, 0, nullptr), buffer);
    // One non-empty list is enough to open the window, so either pointer may come with a count of
    // 0.
    if (items.empty() && carried.empty()) {
        Say(kNoValuablesMessage);
        return;
    }
    ShowOwnItemList(items.data(), static_cast<int>(items.size()), carried.data(), static_cast<int>(carried.size()),
                    kValuableColumns, kItemPanelEquip | kItemPanelUse, z, closeLabelKind);
}

void ShowGoodsListScreen() {
    std::vector<uint32_t> buffer(GOODS_COUNT);
    const std::vector<uint32_t> goods = Collected(QueryGoods(buffer, 0x80000000u, nullptr), buffer);
    if (goods.empty()) {
        Say(kNoGoodsMessage);
        return;
    }
    ShowOwnGoodsList(goods.data(), static_cast<int>(goods.size()), Big5C("持有交易品"), kListZ, 1);
}

// Serves the cards entry: the ids are the protagonist's catalogue entries and open in the gallery,
// not in an item list.
void ShowOwnItemListScreen(uint32_t z, uint32_t closeLabelKind) {
    std::vector<uint32_t> buffer(CATALOGUE_COUNT);
    const std::vector<uint32_t> cards =
        Collected(QueryCatalogueEntries(GetProtagonistId(), buffer, 0x7a000000u, nullptr), buffer);
    if (cards.empty()) {
        Say(kNoCardsMessage);
        return;
    }
    ShowCatalogueGallery(cards.data(), static_cast<int>(cards.size()), 1, z, closeLabelKind);
}

void ShowRolePersonListScreen() {
    std::vector<uint32_t> buffer(PERSON_BOUND);
    std::vector<uint32_t> ids = Collected(QueryPersons(buffer, 0x82800000u, nullptr, FACTION_NONE, PLACE_NONE), buffer);
    // Townspeople are added behind the query's result, with 1056 as the last id included. Each
    // must have debuted, be alive and exist. The emptiness test comes after this loop, so
    // townspeople alone still open the list.
    for (int t = FIRST_TOWNSPERSON; t <= 1056; ++t) {
        CPerson& p = GetAnyPersonById(t);
        if (p.bHasDebuted() && !p.bIsDead() && p.bExists()) ids.push_back(static_cast<uint32_t>(t));
    }
    if (ids.empty()) {
        Say(kNoPersonsMessage);
        return;
    }
    ShowPersonList(ids.data(), static_cast<int>(ids.size()), 1);
}

void ShowPlaceListScreen() {
    const std::vector<uint32_t> ids = HeldPlaces();
    if (ids.empty()) return;
    ShowPlaceInfoList(ids.data(), static_cast<int>(ids.size()), kListZ, 1, 1, 1);
}

void ShowPlaceMapScreen() {
    const std::vector<uint32_t> ids = HeldPlaces();
    if (ids.empty()) return;
    ShowPlaceList(ids.data(), static_cast<int>(ids.size()), 1);
}

void ShowTownPriceListScreen() {
    std::vector<uint32_t> ids;
    for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t) {
        CPlace& town = GetPlaceById(t);
        if (!town.IsHeld()) continue;
        // Here the visit rule goes by id, not by province as in HeldPlaces: town 241 needs only to
        // be held, town 242 must also have been visited.
        if (t >= 242 && !town.bIsVisited()) continue;
        ids.push_back(static_cast<uint32_t>(t));
    }
    if (ids.empty()) return;
    ShowTownMarketList(ids.data(), static_cast<int>(ids.size()), kListZ, 1);
}

void ShowTradeRouteListScreen() {
    std::vector<uint32_t> buffer(TRADE_ROUTE_COUNT);
    const std::vector<uint32_t> ids = Collected(
        QueryTradeRoutes(buffer, 0, nullptr, FACTION_NONE, PERSON_NONE, FACTION_NONE, REGION_NONE, PLACE_NONE), buffer);
    if (ids.empty()) return;
    ShowTradeRouteList(ids.data(), static_cast<int>(ids.size()), kListZ, 1);
}

// Takes every post without a filter, which is why RunEntry opens the post list with no test for
// emptiness.
std::vector<uint32_t> AllPosts() {
    std::vector<uint32_t> ids;
    ids.reserve(POST_COUNT);
    for (int p = 0; p < POST_COUNT; ++p) ids.push_back(static_cast<uint32_t>(p));
    return ids;
}

void ShowSectListScreen() {
    std::vector<uint32_t> ids;
    CMartialSectTable& sects = GetMartialSectTable();
    // A master id of PERSON_BOUND or above counts as no master, and the sect is left out.
    for (int s = 0; s < SECT_COUNT; ++s)
        if (sects.GetMasterId(s) < PERSON_BOUND) ids.push_back(static_cast<uint32_t>(s));
    if (ids.empty()) return;
    ShowSectList(ids.data(), static_cast<int>(ids.size()), kListZ, 1);
}

namespace {

// Opens the screen for one entry number and reports nothing back; RunInfoMenu looks at the shell
// and the navigator afterwards to learn what happened.
void RunEntry(int32_t entry) {
    switch (entry) {
    case kEntryProtagonist: ShowPersonWindow(GetProtagonistId(), kPageZ); break;
    case kEntryHall: ShowSectWindow(kPageZ); break;
    case kEntryValuables: ShowItemListScreen(kListZ, 1); break;
    case kEntryGoods: ShowGoodsListScreen(); break;
    case kEntryCards: ShowOwnItemListScreen(kListZ, 1); break;
    case kEntryCollection: ShowCollectionListScreen(); break;
    case kEntryPersons: ShowRolePersonListScreen(); break;
    case kEntryPlaceList: ShowPlaceListScreen(); break;
    case kEntryPlaceMap: ShowPlaceMapScreen(); break;
    case kEntryFactions: ShowFactionListScreen(); break;
    case kEntryLords: ShowCastleList(); break;
    case kEntryOtherForces: ShowCommerceMap(); break;
    case kEntryRicePrices: ShowRicePriceTable(kPageZ, 1, 0); break;
    case kEntryHorsePrices: ShowHorsePriceTable(kPageZ, 1, 0); break;
    case kEntryGoodsPrices: ShowTownPriceListScreen(); break;
    case kEntryTradeRoutes: ShowTradeRouteListScreen(); break;
    // The braces are required: without them the later case labels would jump past the vector's
    // initialisation, which C++ rejects.
    case kEntryPosts: {
        std::vector<uint32_t> ids = AllPosts();
        ShowPostList(ids.data(), static_cast<int>(ids.size()), kListZ, 1);
        break;
    }
    case kEntrySects: ShowSectListScreen(); break;
    default: TalkText(GetNotAvailableText(), nullptr); break;
    }
}

}  // namespace

// Returns -1 on a cancel or a pending shell request, otherwise the entry whose screen left a
// marked cell. Entry 0 is a valid result, so callers must test the sign and not for zero.
int32_t RunInfoMenu() {
    // Labels and descriptors built once; only the hall's entry changes.
    static const std::array<const char*, 7> groups = {ShellText("主角"), ShellText("人物"),   ShellText("據點"),
                                                      ShellText("勢力"), ShellText("勢力圖"), ShellText("市價"),
                                                      ShellText("其他")};
    static const char* const own[6] = {ShellText("人物情報"), ShellText("武館"),   ShellText("貴重品"),
                                       ShellText("交易品"),   ShellText("採集品"), ShellText("卡")};
    static const char* const places[2] = {ShellText("一覽"), ShellText("地圖")};
    static const char* const powers[2] = {ShellText("群雄"), ShellText("其他")};
    static const char* const prices[3] = {ShellText("米市價"), ShellText("馬市價"), ShellText("交易品市價")};
    static const char* const others[3] = {ShellText("銷售通路"), ShellText("官位"), ShellText("門派")};
    // Each submenu row carries a number from the common entry numbering, not its own row index:
    // the second row of the places submenu yields 8, the place map.
    static const int32_t ownValues[6] = {0, 1, 2, 3, 4, 5};
    static const int32_t placeValues[2] = {7, 8};
    static const int32_t powerValues[2] = {10, 11};
    static const int32_t priceValues[3] = {12, 13, 14};
    static const int32_t otherValues[3] = {15, 16, 17};
    // Groups 1 and 3 have no submenu and yield 6 and 9 directly; the others hold -1 here and a
    // descriptor in submenus. Both tables and the labels are matched by position, so a new group
    // needs a slot in each.
    static const int32_t topValues[7] = {-1, kEntryPersons, -1, kEntryFactions, -1, -1, -1};

    uint32_t ownShown[6] = {1, 1, 1, 1, 1, 1};
    // Read once per call, so the hall's row follows a change of calling only when the menu is next
    // entered.
    ownShown[1] = GetProtagonistCalling() == 1 ? 1 : 0;
    std::array<MenuDesc, 7> subs{};
    InitMenuDesc(&subs[0], own, 6, kSubMenuFlags, nullptr, ownShown, nullptr, ownValues, nullptr, nullptr, nullptr, 13);
    InitMenuDesc(&subs[2], places, 2, kSubMenuFlags, nullptr, nullptr, nullptr, placeValues, nullptr, nullptr, nullptr,
                 13);
    InitMenuDesc(&subs[4], powers, 2, kSubMenuFlags, nullptr, nullptr, nullptr, powerValues, nullptr, nullptr, nullptr,
                 13);
    InitMenuDesc(&subs[5], prices, 3, kSubMenuFlags, nullptr, nullptr, nullptr, priceValues, nullptr, nullptr, nullptr,
                 13);
    InitMenuDesc(&subs[6], others, 3, kSubMenuFlags, nullptr, nullptr, nullptr, otherValues, nullptr, nullptr, nullptr,
                 13);
    // These point into the local subs array, which therefore lives outside the loop and serves
    // every pass.
    MenuDesc* const submenus[7] = {&subs[0], nullptr, &subs[2], nullptr, &subs[4], &subs[5], &subs[6]};
    WaitButtonsReleased();
    for (;;) {
        // Built anew on each pass from g_infoMenuPoint, which RunPopupMenu also receives.
        MenuDesc top;
        InitMenuDesc(&top, groups.data(), 7, kTopMenuFlags, &g_infoMenuPoint, nullptr, nullptr, topValues, nullptr,
                     submenus, nullptr, 13);
        const int32_t entry = RunPopupMenu(&top, 0, &g_infoMenuPoint);
        if (entry < 0) return -1;
        RunEntry(entry);
        // Tested before the marked cell, so a pending request wins: the result is -1 and
        // g_ModalClose stays untouched even if a cell was marked.
        if (!CheckNoShellRequest()) return -1;
        // With a marked cell the menu does not reopen. Choosing the place map and marking a cell
        // there returns 8, and this is the only way out that sets g_ModalClose.
        if (g_Navigator.bHasMarkedCell()) {
            g_ModalClose = 1;
            return entry;
        }
    }
}
