/*
 * Shows a list of faction names beside an information window and keeps the two in step.
 * ShowFactionListDialog runs one modal loop for both: a result that is a row index changes the
 * faction shown, and other results, apart from the two panel commands, end the loop.
 */
#include "engine/big5.h"
#include "info/faction_window.h"
#include "info/info_screens.h"
#include "info/name_list.h"
#include "ui/list_view.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "world/faction.h"
#include "world/ids.h"

#include <string>
#include <vector>

namespace {

constexpr CRect kListBeside{8, 48, 368, 480};
constexpr CPoint kWindowAt{368, 146};

}  // namespace

void ShowFactionListDialog(const std::vector<int>& ids, uint32_t z) {
    // The window opens on the first id, so an empty list has to leave here.
    if (ids.empty()) return;
    std::vector<std::string> names;
    names.reserve(ids.size());
    for (int id : ids) names.push_back(GetFactionById(id).GetNameText());
    const char* title = Big5C("勢力");
    CNameListModel model(title, names);
    CListWindow list(&model);
    CreateNameList(list, title, names.size(), kListBeside, z, 1);
    CFactionWindow window;
    // Only the close button ends the pair: the list's own closes both too.
    window.Create(2, kWindowAt, z + 16);
    window.ShowFaction(ids[0]);
    for (;;) {
        // Row indices and button commands arrive through the same number. Rows are tested first,
        // so the command values must not fall below the length of the list.
        const int32_t result = RunModal();
        if (result >= 0 && static_cast<size_t>(result) < ids.size()) {
            window.ShowFaction(ids[static_cast<size_t>(result)]);
            continue;
        }
        // The shops and the diplomacy pages come with the player's dealings.
        if (result == kFactionShop || result == kFactionDiplomacy) continue;
        break;
    }
    window.Hide();
    list.Destroy();
}

void ShowFactionListScreen() {
    std::vector<int> ids;
    for (int f = 0; f < FACTION_COUNT; ++f)
        if (GetFactionById(f).IsActive()) ids.push_back(f);
    ShowFactionListDialog(ids, 1360);
}
