/*
 * Stages the yearly review from the ranking to the reward. Run prepares the scene, loads and sorts
 * five entries, places the attendees' buttons, and opens a modal window that reveals the entries
 * in turn. The window keeps only pointers to Run's local arrays, so it has to end before they do.
 * The first entry then goes to GrantAward, which chooses between words alone, a post and an item.
 * The speeches use m_lord, which Run sets before the first of them.
 */
#include "council/year_results.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/sort.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "facilities/facility_scene.h"
#include "facilities/scene_controls.h"
#include "info/window_parts.h"
#include "persons/interaction_talk.h"
#include "shell/scene_navigator.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/person_button.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_portrait.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <cstdio>

namespace {

constexpr uint16_t kYearResultsKey = 0x8000;
constexpr uint16_t kYearResultsTextColour = 0x1084;
constexpr uint32_t kBackdrop = 0x1001501d;
constexpr uint32_t kButtonZ = 256;
constexpr int kStoryFlagResults = 3;
constexpr int kMusic = 12;
constexpr int kFade = 1000;
constexpr uint32_t kTreasureKinds = 0x800000;

CInteractionTalk& Talk() { return InteractionTalk(); }

uint32_t U(int v) { return static_cast<uint32_t>(v); }

// Three to a column, the second column 36 pixels lower than the first: j = 4 gives column 1, row
// 1, at (160, 281).
CRect AttendeeRect(int j) {
    const int c = j / 3, r = j % 3;
    return CRect(32 + 128 * c, 110 + 36 * c + 135 * r, 96, 94);
}

}  // namespace

uint32_t IsGradeFourItem(CItem& item) { return item.GetGrade() == 4 ? 1u : 0u; }

// --------------------------------------------------------------- window

CYearResultsWindow::CYearResultsWindow(const uint32_t* ids, const uint32_t* values) : m_ids(ids), m_values(values) {}

CYearResultsWindow::~CYearResultsWindow() { CYearResultsWindow::Hide(); }

// Entries 0 to 2 fill the left column, 3 and 4 the right: entry 4 stands at (304, 122).
CPoint CYearResultsWindow::EntryPoint(int i) { return CPoint{i < 3 ? 16 : 304, 18 + (i % 3) * 104}; }

void CYearResultsWindow::Show() {
    // A second Show must not create another surface and button over the ones still held.
    if (m_open) return;
    CUpdateScope batch;
    CContainer::Create(0, kZ, CRect{98, 128, 604, 346}, nullptr, 1);
    m_surface = new CSurface;
    m_surface->bCreate(kFormat555, CSize{604, 346}, nullptr, nullptr, 0, nullptr, 0);
    m_surface->SetColourKey16(kYearResultsKey);
    m_surface->Clear(nullptr);
    DrawDecoration(m_surface, 2, nullptr, 0);
    SetSurface(m_surface, nullptr);
    // Created here but left unattached; CountUp attaches it after the last entry.
    m_confirm = CTextButton::CTextButtonCreate(kConfirmCommand, kZ, CRect{516, 290, 72, 40}, 1, Big5C("確認"), this);
    AddChild(m_confirm);
    Attach();
    m_open = true;
    CContainer::Show();
}

// Paints backdrop, frame and face in that order, each over the one before, and then the text. A
// picture that could not be loaded is left out and the rest is still drawn. Needs the surface made
// by Show.
void CYearResultsWindow::DrawEntry(int i) {
    const CPoint at = EntryPoint(i);
    const int person = static_cast<int>(m_ids[i]);
    CSurface back, frame, face;
    LoadArchiveImage(&back, kBackPicture, 0);
    if (back.bIsCreated()) {
        if (back.Format() == kFormat8) back.SetColourKey8(0);
        const CRect dest{at.x, at.y, back.GetBounds().w, back.GetBounds().h};
        m_surface->BlitWithAlpha(&back, &dest, nullptr, 255);
    }
    LoadArchiveImage(&frame, kFramePicture, 0);
    if (frame.bIsCreated()) {
        const CRect dest{at.x + 6, at.y + 6, frame.GetBounds().w, frame.GetBounds().h};
        m_surface->Draw(&frame, &dest, nullptr, 1);
    }
    if (DrawPersonPortrait(&face, person, 0)) {
        // The face sits 5 pixels inside the frame, which itself starts 6 pixels into the entry.
        const CRect dest{at.x + 11, at.y + 11, face.GetBounds().w, face.GetBounds().h};
        m_surface->Draw(&face, &dest, nullptr, 1);
    }
    CTextPrinter printer(m_surface);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kYearResultsTextColour);
    char text[64];
    const CRect name{at.x + 98, at.y + 4, 144, 24};
    DrawDecoration(m_surface, 15, &name, 0);
    std::snprintf(text, sizeof text, "%-14s", GetAnyPersonById(person).GetFullName().c_str());
    printer.PrintAtXY(name.x + 8, name.y + 2, text);
    const CRect value{at.x + 98, at.y + 28, 184, 24};
    DrawDecoration(m_surface, 15, &value, 0);
    // The fixed width of five lines the figures up from entry to entry. The text is 21 Big5 bytes,
    // 168 pixels at 8 each, which fits the 184-pixel box after the margin of 8.
    std::snprintf(text, sizeof text, Big5C("前年度的成果%5d千斛"), static_cast<int>(m_values[i]));
    printer.PrintAtXY(value.x + 8, value.y + 2, text);
    m_surface->SetDirty(1);
    InvalidateArea();
}

void CYearResultsWindow::CountUp() {
    for (int i = 0; i < kEntries; ++i) {
        {
            // The batch closes before the pump and the wait below, so each entry is finished
            // before its pause begins.
            CUpdateScope batch;
            DrawEntry(i);
            m_drawn = i + 1;
            g_GameSound.PlaySE(14, 0, 0, 0);
        }
        g_App.bPumpMessage();
        WaitFrames(20);
    }
    CUpdateScope batch;
    // The button joins the screen only now: it cannot be pressed before.
    if (m_confirm) {
        m_confirm->Attach();
        m_confirm->SetVisible(1);
    }
}

void CYearResultsWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code == kEventLeftClick && ev.result == static_cast<int32_t>(kConfirmCommand)) {
        // Setting g_ModalClose asks the RunModal loop in Run to end; the window itself is taken
        // down later by its destructor.
        PlayTalkEffect(118, 1);
        g_ModalClose = 1;
    }
}

int CYearResultsWindow::OnRightClick(UiEventRecord&) {
    // A right click ends the modal loop as the confirm button does, but without the sound.
    g_ModalClose = 1;
    return 1;
}

void CYearResultsWindow::Hide() {
    // Makes a repeated call harmless, which matters because the destructor calls Hide as well.
    if (!m_open) return;
    CUpdateScope batch;
    if (m_confirm) {
        RemoveChild(m_confirm);
        m_confirm->Detach();
        delete m_confirm;
        m_confirm = nullptr;
    }
    CContainer::Hide();
    ReleaseContainerSurface(*this, m_surface);
    m_open = false;
}

// ------------------------------------------------------------- ceremony

void CYearResultsCeremony::Reset() {
    m_count = 0;
    m_lord = PERSON_NONE;
}

void CYearResultsCeremony::LoadRanking(uint32_t* ids, uint32_t* values) {
    CRankingBoard& board = GetRankingBoard();
    for (int i = 0; i < kEntries; ++i) {
        ids[i] = U(board.GetEntry(i).GetPersonId());
        values[i] = U(board.GetEntry(i).GetValue());
    }
    CMergeSorter sorter;
    // The values are the sort key and the ids move along with them, so pairs stay together: values
    // 50, 200, 50 for A, B, C become 200, 50, 50 for B, A, C.
    sorter.Sort(0, kEntries, CompareUnsignedForSort, values, ids, nullptr);
}

void CYearResultsCeremony::DeleteButtons() {
    // Buttons are only made when Run has a parent, so without one there is nothing to delete.
    if (!m_parent) return;
    for (int i = 0; i < m_buttonCount; ++i) DeletePersonButton(*m_parent, m_buttons[i]);
    m_buttonCount = 0;
}

void CYearResultsCeremony::Run(CScene* parent) {
    m_parent = parent;
    Talk().Close();
    int previous = 0;
    {
        CUpdateScope batch;
        if (parent) {
            parent->ShowMarkers(0);
            parent->ShowControls(0);
        }
        g_Navigator.DrawPictureBackdrop(31, kBackdrop);
        ShowStatusPanel(1, 2);
    }
    TransSlantSweep(0, 0);
    // The track playing before is kept so that it can be restored after the award.
    previous = g_GameSound.SwitchBGM(kMusic, 1, kFade);
    m_lord = GetForceByIndex(GetProtagonistLordForce()).GetHeadId();
    uint32_t ids[kEntries], values[kEntries];
    LoadRanking(ids, values);
    if (parent) {
        CUpdateScope batch;
        for (int i = 0; i < kEntries; ++i) {
            const int person = static_cast<int>(ids[i]);
            // The protagonist and invalid ids get no button. The position comes from m_buttonCount
            // and not from i, so a skipped entry leaves no gap: if ids[1] is skipped, ids[2] takes
            // place 1.
            if (person == Me() || !bIsAnyPersonId(person)) continue;
            auto* b = new CPersonButton;
            b->Create(person, 1, kButtonZ, AttendeeRect(m_buttonCount), parent, 1, 0, 0);
            parent->AddChild(b);
            b->Attach();
            SetButtonEnabled(b, 0);
            m_buttons[m_buttonCount++] = b;
        }
    }
    Talk().Say(m_lord, 6522, Me());
    Talk().Close();
    {
        // The block destroys the window, and so hides it, before the award speeches start.
        CYearResultsWindow window(ids, values);
        window.Show();
        window.CountUp();
        RunModal();
    }
    // After the sort, index 0 holds the largest value.
    GrantAward(static_cast<int>(ids[0]), static_cast<int>(values[0]));
    Talk().Say(m_lord, 6537, Me());
    // The board is cleared only now; the ceremony has been working from its own copies in ids and
    // values.
    GetRankingBoard().ClearValues();
    // Clearing the flag marks this review as held, so it is not due again until the flag is set
    // anew.
    GetProtagonistTable().SetStoryFlag(kStoryFlagResults, 0);
    g_GameSound.SwitchBGM(previous, 1, kFade);
    DeleteButtons();
    CUpdateScope batch;
    ShowStatusPanel(0x717, 2);
}

void CYearResultsCeremony::GrantAward(int person, int value) {
    if (value == 0) {
        Talk().Say(m_lord, 6524, person);
        return;
    }
    g_MessageText.SetPersonArg(U(person), 2);
    if (GetAnyPersonById(person).bIsInArmy()) {
        Talk().Say(m_lord, 6535, Me());
        return;
    }
    Talk().Say(m_lord, 6525, person);
    if (value < 100) return;
    const int post = FindHigherPost(person);
    if (bIsValidPostId(post)) GrantPost(person, post);
    else GrantItem(person);
}

int CYearResultsCeremony::FindHigherPost(int person) {
    uint32_t posts[POST_COUNT];
    const int n = QueryPostsOfPerson(m_lord, posts, 0x80000000u, nullptr);
    const int current = GetAnyPersonById(person).GetPost();
    // Without a valid post the rank counts as -1, so even a post of court rank 0 is a step up.
    const int rank = bIsValidPostId(current) ? GetPostById(current).GetCourtRank() : -1;
    // Takes the first match in the query's order, not the highest: with a current rank of 2 and
    // posts ranked 1, 3, 5, the post of rank 3 is returned. An equal rank does not count.
    for (int i = 0; i < n; ++i)
        if (GetPostById(static_cast<int>(posts[i])).GetCourtRank() > rank) return static_cast<int>(posts[i]);
    return POST_NONE;
}

void CYearResultsCeremony::GrantPost(int person, int post) {
    const bool mine = person == Me();
    // The name has to be set before the line that announces the post is spoken.
    g_MessageText.SetStringArg(GetPostById(post).GetName().c_str(), 0);
    Talk().Say(m_lord, 6528, person);
    if (mine) {
        g_GameSound.StopBGM(0);
        g_GameSound.PlaySE(25, 0, 0, 0);
    }
    Talk().Say(person, 6530, m_lord);
    // Ends the effect started above and puts music back, since the track was stopped for the
    // protagonist's own promotion. Run switches to the earlier track afterwards.
    if (mine) {
        g_GameSound.StopSE(0, 0);
        g_GameSound.SwitchBGM(GetFacilityBgmTrack(0), 1, 0);
    }
    // The post changes only after both speeches, so the person still holds the old one while they
    // are spoken.
    GetAnyPersonById(person).SetPost(post);
}

void CYearResultsCeremony::GrantItem(int person) {
    uint32_t items[ITEM_COUNT];
    const int n = QueryItems(items, kTreasureKinds, 0, IsGradeFourItem, PERSON_NONE);
    // Without a treasure to name there is nothing to give.
    if (n <= 0) return;
    // The check above keeps Rand from being called with 0. With n = 3 the index must come out as
    // 0, 1 or 2.
    const int item = static_cast<int>(items[Rand(static_cast<uint16_t>(n))]);
    g_MessageText.SetItemArg(U(item), 0);
    Talk().Say(m_lord, 6532, person);
    Talk().Say(person, 6534, m_lord);
    if (person == Me()) ShowItemGained(item);
}
