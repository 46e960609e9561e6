// Appraisal of the protagonist's belongings and the music gathering in the
// home's room.
#include "council/home/home_scene.h"

#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "facilities/keeper_scene.h"
#include "facilities/scene_controls.h"
#include "info/item_list.h"
#include "persons/interaction_talk.h"
#include "persons/music.h"
#include "shell/game_shell.h"
#include "ui/card_window.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/person_button.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <vector>

namespace {

// Both values are used once a scene runs: this portrait stands in the window during appraisals,
// and the track below plays for the length of a gathering.
constexpr int kAppraiserFace = 1090;
constexpr int kGatheringMusic = 27;

CPerson& P(int id) { return GetAnyPersonById(id); }
bool HasScreen() { return GetUiManager() && GetScreenBuffer(); }

// Score for the item query: the grade for a category 2 item and 0 for anything else, so a category
// 2 item of grade 0 scores the same as an item of another category.
uint32_t GetCategory2Grade(CItem& item) {
    return item.GetCategory() == 2 ? static_cast<uint32_t>(item.GetGrade()) : 0u;
}

// The best category-2 item he owns (ties at random); ITEM_NONE for none.
int BestCategory2Item() {
    uint32_t ids[ITEM_COUNT];
    // GetItemQueryBest takes no arguments and reads the result of the query just run, so no other
    // item query may come between the two calls.
    const int n = QueryItems(ids, 0, 0, GetCategory2Grade, Me());
    return n > 0 ? GetItemQueryBest() : ITEM_NONE;
}

// The grade an item must reach to satisfy a listener of this base class: class 2 asks for 1, class
// 4 for 2, class 5 and above for 3.
int ThresholdOf(int baseClass) { return baseClass <= 2 ? 1 : baseClass <= 4 ? 2 : 3; }

}  // namespace

// --------------------------------------------------------------- appraisal

void CHomeScene::AppraiseBelongings() {
    uint32_t ids[100];
    int n = QueryCarriedItems(ids, 0, 0, nullptr);
    if (n == 0) {
        ISay(14056, Me());
        return;
    }
    // Stays null without a screen, so each later use tests it first. The window is created hidden
    // and appears with the first chosen item.
    CPortraitWindow* appraiser = nullptr;
    if (HasScreen()) {
        CUpdateScope update;
        appraiser = new CPortraitWindow;
        appraiser->Create(kAppraiserFace, 2304, CPoint{0, 0}, nullptr, 0, 0);
        appraiser->SetVisible(0);
    }
    // Working copy from which appraised items are struck, so one visit cannot appraise the same
    // item twice and the loop ends at the latest when the list is empty.
    std::vector<uint32_t> items(ids, ids + n);
    CListSelection selection{};
    while (!items.empty() && bIsActive()) {
        ISay(14057, Me());
        InteractionTalk().Close();
        // With neither an installed chooser nor a screen this stays -1, and the range test below
        // leaves the loop instead of asking for ever.
        int item = -1;
        if (HomeListChooser choose = GetHomeListChooser()) item = choose(items.data(), static_cast<int>(items.size()));
        else if (HasScreen())
            item = ShowItemList(&selection, items.data(), static_cast<int>(items.size()), 30, 1360, 2);
        if (item < 0 || item >= ITEM_COUNT) break;
        g_MessageWindow.Begin(kTalkZ);
        if (appraiser) appraiser->ShowPortraitCentred(kAppraiserFace);
        InteractionTalk().Sound(121);
        HandOverAppraisal(Me(), item, 14058, 0, 0);
        CompleteFetchCommission(item);
        GetProtagonistTable().nAddEncounterCounter(4, 1);
        items.erase(std::remove(items.begin(), items.end(), static_cast<uint32_t>(item)), items.end());
        g_MessageWindow.Begin(kTalkZ);
    }
    // The loop's breaks lead here as well, so the window created above is hidden and deleted
    // whichever way the visit ends.
    if (appraiser) {
        CUpdateScope update;
        appraiser->SetVisible(0);
        delete appraiser;
    }
}

// --------------------------------------------------------------- gathering

void CHomeScene::HoldMusicGathering() {
    if (BestCategory2Item() == ITEM_NONE) {
        ISay(14805, m_speaker);
        return;
    }
    std::vector<int> guests;
    for (const int id : ListGatheringCandidates()) {
        CPerson& p = P(id);
        if (!p.bIsDead() && p.bHasDebuted() && !p.IsAbsent()) guests.push_back(id);
    }
    if (guests.empty()) {
        Speak(14059);
        return;
    }
    guests.erase(std::remove_if(guests.begin(), guests.end(), [](int id) { return P(id).bHasTeaParty() != 0; }),
                 guests.end());
    if (guests.empty()) {
        Speak(14060);
        return;
    }
    guests.erase(std::remove_if(guests.begin(), guests.end(), [](int id) { return P(id).TestFlagBit5() != 0; }),
                 guests.end());
    if (guests.empty()) {
        Speak(14061);
        return;
    }
    // The list goes in by reference and comes back sorted. Guests beyond the nine seated are still
    // marked and met below: of twelve guests, nine are shown and affected by the music, but twelve
    // count as having attended.
    RunMusicGathering(guests);
    for (const int id : guests) {
        P(id).SetTeaParty(1);
        P(id).MeetProtagonist();
    }
    AddProtagonistCounter(16, 1);
}

// Needs at least one guest and an owned category 2 item, both checked by HoldMusicGathering,
// because guests[0] and the best item are used here without a test.
void CHomeScene::RunMusicGathering(std::vector<int>& guests) {
    const int n = static_cast<int>(guests.size());
    const int m = std::min(n, 9);
    // Number arguments of 1 or 0 tell the message whether there is more than one guest. The first
    // line counts the whole list, the later ones only those seated.
    g_MessageText.SetNumberArg(n > 1 ? 1u : 0u, 0);
    Says(m_person, 14062);
    InteractionTalk().Close();
    std::vector<uint32_t> sorted(guests.begin(), guests.end());
    // The sorted order matters twice: the first guest speaks for the group and sets the required
    // grade, and the first nine get the seats.
    SortPersonIds(0, sorted.data(), n, 11, 0, nullptr, PERSON_NONE);
    guests.assign(sorted.begin(), sorted.end());
    ShowGatheringRoom(guests, m);
    // The former track is kept so that it can be resumed at the end; a negative value means there
    // is none to resume, and the music is stopped instead.
    const int previous = g_GameSound.SwitchBGM(kGatheringMusic, 1, 1000);
    g_MessageWindow.Begin(kTalkZ);
    const int g = guests[0];
    g_MessageText.SetNumberArg(m > 1 ? 1u : 0u, 0);
    Says(g, 14063);
    const int t = ThresholdOf(P(g).GetBaseClass());
    g_MessageText.SetNumberArg(static_cast<uint32_t>(t), 0);
    g_MessageText.SetNumberArg(m > 1 ? 1u : 0u, 1);
    ISay(14065, g);
    // Ties are broken at random, so the item is picked once and kept for the messages and the
    // effect alike.
    const int b = BestCategory2Item();
    const int grade = GetItemById(b).GetGrade();
    g_MessageText.SetItemArg(static_cast<uint32_t>(b), 0);
    ISay(14068, g);
    for (int i = 0; i < m; ++i) {
        const int id = guests[static_cast<size_t>(i)];
        P(id).SetTeaParty(1);
        // One threshold, taken from the first guest, holds for everybody seated. If that guest has
        // base class 5, t is 3: a grade 2 item brings each one a single point of intimacy, a grade
        // 3 item goes through nMusicEffect.
        if (grade < t) P(id).AddIntimacy(1);
        else nMusicEffect(id, b, 0, 1);
    }
    if (ProtagonistOwnsCatalogueEntry(1068)) ShowOwnedCatalogueCard(1068);
    if (b >= CONSTANT_ITEM_COUNT && grade >= t) {
        g_MessageText.SetItemArg(static_cast<uint32_t>(b), 0);
        Says(g, 14810);
    }
    g_MessageText.SetItemArg(static_cast<uint32_t>(b), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(t), 0);
    Says(g, 14070);
    InteractionTalk().Sound(grade < t ? 122 : 147);
    AddProtagonistSkillExperience(14, 1, 1);
    g_MessageText.SetNumberArg(m > 1 ? 1u : 0u, 1);
    ISay(14072, g);
    InteractionTalk().Close();
    AdvanceTimeSteps(1);
    CloseGatheringRoom();
    if (previous >= 0) g_GameSound.SwitchBGM(previous, 1, 1000);
    else g_GameSound.StopBGM(1000);
}

// Without a screen this does nothing, and the gathering still runs with its talk and effects.
void CHomeScene::ShowGatheringRoom(const std::vector<int>& guests, int count) {
    if (!HasScreen()) return;
    {
        CUpdateScope update;
        RemovePersonButtons();
        // Builds one disabled portrait and records it in m_room, from where CloseGatheringRoom
        // removes it. Slots 0 to 8 are for guests, slot 9 for the protagonist.
        auto add = [this](int slot, int person, const CRect& rect) {
            auto* b = new CPersonButton;
            b->Create(person, 0, 256, rect, this, 0, 0, 0);
            AddChild(b);
            b->Attach();
            b->SetShown(1);
            SetButtonEnabled(b, 0);
            m_room[slot] = b;
        };
        add(9, Me(), CRect(672, 16, 96, 94));
        static const int kX[3] = {32, 160, 288};
        static const int kY[3] = {110, 146, 182};
        // Seats fill column by column, three to a column, each column set 36 lower than the last.
        // Guest 4 falls in column 1, row 1, at x 160 and y 146 + 135 = 281.
        for (int i = 0; i < count && i < 9; ++i)
            add(i, guests[static_cast<size_t>(i)], CRect(kX[i / 3], kY[i / 3] + 135 * (i % 3), 96, 94));
        HideStatusPanel();
    }
    // The transition runs after the update scope has closed, once the room's buttons are in place.
    TransMosaicOut(0);
    TransMosaicIn(0);
}

void CHomeScene::CloseGatheringRoom() {
    if (!HasScreen()) return;
    {
        CUpdateScope update;
        for (CPersonButton*& b : m_room) DeletePersonButton(*this, b);
        RefreshPersons();
        ShowStatusPanel(StatusPanelParts(kFacility), 2);
    }
    TransMosaicOut(0);
    TransMosaicIn(0);
}
