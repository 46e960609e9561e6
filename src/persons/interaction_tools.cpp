/*
 * Runs short scenes over whatever screen is up: an animated popup, announced arts, stipend tables,
 * a dose of medicine and two offer menus. The arts and the medicine open and end g_MessageWindow
 * themselves, while the menus go through InteractionTalk(), so a recorder can answer them. Texts
 * take their arguments from g_MessageText, which has to be filled before the text is fetched. The
 * two stipend tables share a frame, a heading and a line printer and differ in the rows below.
 */
#include "persons/interaction_tools.h"

#include "engine/app.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/waits.h"
#include "info/item_list.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "ui/card_window.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "world/careers.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "worldmap/status_panel.h"

#include <vector>

namespace {

constexpr CPoint kPopupAt{326, 235};
constexpr CSize kPortraitSize{120, 192};
constexpr uint32_t kPortraitZ = 2304;
constexpr int kReckoningSkill = 11;
constexpr int kIneffectiveMedicine = 288;
constexpr uint16_t kKey = 0x8000;
constexpr uint16_t kLabelColour = 0x0D40;
constexpr uint16_t kValueColour = 0x1084;
constexpr uint16_t kNegativeColour = 0x5C80;

}  // namespace

// ----------------------------------------------------------- picture popup

CPicturePopup::~CPicturePopup() {
    ReleasePicture();
    Reset();
}

// Cuts the sheet into ten frames side by side, so a sheet 1200 pixels wide gives frames of 120,
// and sizes the popup to one frame. Expects picture to be null, as the pointer is overwritten;
// call ReleasePicture before opening again.
void CPicturePopup::Open() {
    picture = new CSurface;
    LoadArchiveImage(picture, kPicturePopupImage, 0);
    if (picture->Format() == kFormat8) picture->SetColourKey8(0);
    const CSize frame{picture->width / kPicturePopupFrames, picture->height};
    Create(CRect(kPopupAt.x, kPopupAt.y, frame.w, frame.h), 2, nullptr, nullptr);
    // A sheet narrower than ten pixels divides to a frame width of 0; the window then gets no
    // track, hence the null check on PrimaryTrack too.
    if (frame.w > 0 && frame.h > 0) {
        SetTrack(picture, frame, 0, nullptr);
        static const uint8_t sequence[kPicturePopupFrames] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        SetFrameSequences(sequence, kPicturePopupFrames, nullptr, 0);
        if (PrimaryTrack()) PrimaryTrack()->flags |= SpriteTrackRecord::kLoop;
    }
    SetVisible(1);
    AttachAnimated(0);
}

// Waits, then ticks inside an update scope of its own, so the five frames are presented one by
// one. Messages are pumped during the wait to keep the program responsive, and the unsigned
// difference stays right when the tick counter wraps round.
void CPicturePopup::Animate() {
    for (int step = 0; step < 5; ++step) {
        if (g_Shell.IsScreenEffectsOn()) {
            const uint32_t start = GetTickCount();
            while (GetTickCount() - start <= 50) g_App.bPumpMessage();
        }
        CUpdateScope batch;
        OnAnimationTick();
    }
}

// Clearing the pointer makes a second call harmless, which the destructor relies on when the
// picture was released earlier.
void CPicturePopup::ReleasePicture() {
    if (picture) {
        picture->Free();
        delete picture;
        picture = nullptr;
    }
    Reset();
}

// ---------------------------------------------------------- secret arts

int SecretArtPortraitPoints(int count, CPoint points[2]) {
    // Two portraits stand 8 pixels either side of the middle, at x 272 and 408; a single one is
    // centred at x 340. The y is 204, from (600 - 192) / 2. A count above 2 is treated as 2; 0 or
    // less leaves points unwritten.
    const int w = 800, h = 600;
    const int y = (h - kPortraitSize.h) / 2;
    if (count >= 2) {
        points[0] = CPoint{w / 2 - kPortraitSize.w - 8, y};
        points[1] = CPoint{w / 2 + 8, y};
        return 2;
    }
    if (count == 1) {
        points[0] = CPoint{(w - kPortraitSize.w) / 2, y};
        return 1;
    }
    return 0;
}

// Ids out of range or not owned are dropped first, and with none left an open message window is
// not touched. The portraits are created and freed here and stay up until the line has been read.
// If just the second art counts, it moves to slot 0 and gets the single layout.
void AnnounceSecretArts(int first, int second) {
    auto counts = [](int id) { return id >= 0 && id <= 1117 && ProtagonistOwnsCatalogueEntry(id); };
    int entries[2];
    int n = 0;
    for (int id : {first, second})
        if (counts(id)) entries[n++] = id;
    if (n == 0) return;
    g_MessageWindow.End();
    CPoint points[2];
    SecretArtPortraitPoints(n, points);
    CPortraitWindow* portraits[2] = {};
    for (int i = 0; i < n; ++i) {
        portraits[i] = new CPortraitWindow;
        portraits[i]->Create(entries[i], kPortraitZ, points[i], nullptr, 0, 0);
        portraits[i]->Attach();
        portraits[i]->SetVisible(1);
    }
    for (int step = 0; step < 16; ++step) {
        {
            CUpdateScope batch;
            // Opacity climbs from 15 to 240 in steps of 15, which fits uint8_t. Both portraits
            // change within one update scope, so they fade in together.
            for (int i = 0; i < n; ++i) portraits[i]->SetOpacity(static_cast<uint8_t>((step + 1) * 15));
        }
        WaitTenths(2);
    }
    g_GameSound.PlaySE(121, 0, 0, 0);
    for (int i = 0; i < n; ++i) g_MessageText.SetFaceArg(static_cast<uint32_t>(entries[i]), i);
    g_MessageWindow.Begin(kPortraitZ);
    g_MessageWindow.ShowText(g_MessageText.GetText(n == 2 ? 1322 : 1321), nullptr, 1);
    g_MessageWindow.End();
    for (int i = 0; i < n; ++i) {
        portraits[i]->Reset();
        delete portraits[i];
    }
}

// -------------------------------------------------------- stipend tables

int nSumSubordinateStipends(int* count) {
    const int me = GetProtagonistId();
    int total = 0, n = 0;
    if (bIsPersonId(me)) {
        std::vector<uint32_t> ids(STATUS_PERSON_COUNT);
        n = QuerySubordinates(me, ids, 0, nullptr, PLACE_NONE, 0x0F);
        for (int i = 0; i < n; ++i)
            total += GetAnyPersonById(static_cast<int>(ids[static_cast<size_t>(i)])).nGetStipend();
    }
    if (count) *count = n;
    return total;
}

namespace {

// Builds what both stipend tables have in common: frame, heading strip and first row. Callers draw
// on the window's own surface and must not free it; on null they skip the drawing.
CSurface* StipendSurface(CPictureWindow& window, const CPoint& at, const CSize& size) {
    window.CreateSurface(at, 1280, kFormat555, size, nullptr, nullptr, nullptr, nullptr, 0, 0);
    CSurface* s = window.OwnedSurface();
    if (!s) return nullptr;
    s->SetColourKey16(kKey);
    s->Clear(nullptr);
    DrawDecoration(s, 2, nullptr, 0);
    const CRect header(16, 18, 264, 24), row(16, 42, 264, 24);
    DrawDecoration(s, 13, &header, 0);
    DrawDecoration(s, 15, &row, 0);
    return s;
}

void PrintStipendHeader(CTextPrinter& printer) {
    printer.SetColour(0x7FFF);
    printer.shadow = 1;
    printer.shadowColour = kValueColour;
    printer.PrintAtXY(64, 19, Big5C("武將名"));
    printer.PrintAtXY(176, 19, Big5C("身份"));
    printer.PrintAtXY(236, 19, Big5C("俸祿"));
    printer.shadow = 0;
}

void PrintStipendLine(CTextPrinter& printer, int y, const std::string& name, const char* title, int stipend) {
    printer.SetColour(kValueColour);
    printer.PrintAtXY(24, y, name.c_str());
    printer.PrintAtXY(160, y, title);
    printer.PrintfAt(232, y, Big5C("%3d貫"), stipend);
}

}  // namespace

// The total is worked out before the surface is made, so the caller gets it even when nothing can
// be drawn. Text sits 2 pixels below the top of its strip: strips at 42, 66, 90 and 122 carry
// lines at 44, 68, 92 and 124.
int DrawStipendTable(CPictureWindow& window, int person, int cls, const CPoint* point) {
    int count = 0;
    const int total = nSumSubordinateStipends(&count);
    CSurface* s = StipendSurface(window, point ? *point : CPoint{252, 132}, CSize{296, 160});
    if (!s) return total;
    for (int y : {66, 90}) {
        const CRect r(16, y, 264, 24);
        DrawDecoration(s, 15, &r, 0);
    }
    const CRect divider(16, 115, 264, 8), result(16, 122, 264, 24);
    DrawDecoration(s, 19, &divider, 0);
    DrawDecoration(s, 15, &result, 0);
    CTextPrinter printer(s);
    PrintStipendHeader(printer);
    const int me = GetProtagonistId();
    CPerson& protagonist = GetAnyPersonById(me);
    const int own = bIsAnyPersonId(me) ? protagonist.nGetStipend() : 0;
    PrintStipendLine(printer, 44, protagonist.GetFullName(), GetClassTitle(protagonist.GetClass()), own);
    printer.SetColour(kValueColour);
    printer.PrintAtXY(24, 68, Big5C("部下總計"));
    printer.PrintfAt(96, 68, Big5C("%y名"), count);
    printer.PrintfAt(232, 68, Big5C("%3d貫"), total);
    const int stipend = GetClassStipend(cls);
    PrintStipendLine(printer, 92, GetAnyPersonById(person).GetFullName(), GetClassTitle(cls), stipend);
    printer.SetColour(kLabelColour);
    printer.PrintAtXY(24, 124, Big5C("自己實際所得"));
    // With 100 of his own, 20 for the person and 30 for the subordinates, 50 is left. With 40 of
    // his own it is -10, printed with its sign in the negative colour.
    const int left = own - stipend - total;
    printer.SetColour(left < 0 ? kNegativeColour : kValueColour);
    printer.PrintfAt(232, 124, Big5C("%3d貫"), left);
    window.InvalidateIfShown();
    return total;
}

void DrawStipendRow(CPictureWindow& window, int person, int cls) {
    CSurface* s = StipendSurface(window, CPoint{252, 172}, CSize{296, 80});
    if (!s) return;
    CTextPrinter printer(s);
    PrintStipendHeader(printer);
    PrintStipendLine(printer, 44, GetAnyPersonById(person).GetFullName(), GetClassTitle(cls), GetClassStipend(cls));
    window.InvalidateIfShown();
}

// -------------------------------------------------------------- medicine

void TakeMedicine() {
    // Nothing is shown without a valid protagonist, with bit 28 of his flags set or with no
    // medicine on him. Past that, the message window is opened twice, because the item list runs
    // between the two talks; each way out must end the window it opened.
    const int me = GetProtagonistId();
    if (!bIsPersonId(me)) return;
    CPerson& person = GetPerson(me);
    if (person.TestFlagBit28()) return;
    std::vector<uint32_t> medicines(ITEM_COUNT);
    const int n = QueryItems(medicines, QUERY_MEDICINE_KINDS, 0, nullptr, me);
    if (n <= 0) return;
    auto say = [me](MessageId id) { g_MessageWindow.ShowMessage(me, id, me, 1); };
    g_MessageWindow.Begin(kTalkZOrder);
    if (!g_MessageWindow.AskYesNo(me, 14031, me)) {
        say(14032);
        g_MessageWindow.End();
        return;
    }
    say(14033);
    g_MessageWindow.End();
    const int item = nChooseItem(nullptr, medicines.data(), n, nullptr, 0, 22, nullptr, 1360, 0);
    g_MessageWindow.Begin(kTalkZOrder);
    if (!bIsValidItemId(item)) {
        say(14032);
        g_MessageWindow.End();
        return;
    }
    g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
    say(14034);
    const int grade = GetItemById(item).GetGrade();
    TakeItemFromPerson(item, me, 1, 1);
    // Grade 0 restores 20 and grade 3 restores 50; item 288 gives a single point whatever its
    // grade.
    AddProtagonistHealth(item == kIneffectiveMedicine ? 1 : (grade + 2) * 10);
    g_GameSound.PlaySE(98, 0, 0, 0);
    say(14035);
    // Read after the gain, so the medicine itself can lift him to the 55 needed. Health then
    // serves as the chance as well: if Rand(100) draws 0 to 99, a health of 70 passes in 70 of 100
    // draws.
    const int health = person.nGetHealth();
    if (health >= 55 && Rand(100) < health) {
        person.SetIll(0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 0);
        g_MessageWindow.ShowText(g_MessageText.GetText(10023), nullptr, 1);
        RedrawStatusPanel();
    }
    g_MessageWindow.End();
}

// ----------------------------------------------------------- offer menus

int AskNegotiateOrAccept(HaggleEntry entry) {
    static const char* const labels[2] = {Big5C("交涉"), Big5C("承諾")};
    const int me = GetProtagonistId();
    const int reckons = bIsAnyPersonId(me) && GetAnyPersonById(me).GetSkillLevel(kReckoningSkill) > 0;
    // One flag per label; the second is fixed at 1, so accepting stays open in either case. The
    // entry argument decides which of two InitMenuDesc parameters receives the array: the one that
    // leaves items out or the one that greys them.
    const uint32_t gate[2] = {reckons ? 1u : 0u, 1u};
    const bool greyed = entry == HaggleEntry::GreyedWithoutReckoning;
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 2, 0x59, nullptr, greyed ? nullptr : gate, greyed ? gate : nullptr, nullptr, nullptr,
                 nullptr, nullptr, 13);
    const int32_t chosen = InteractionTalk().RunMenu(&menu);
    return chosen < 0 ? 3 : chosen;
}

int AskAcceptOrCancel() {
    static const char* const labels[2] = {Big5C("承諾"), Big5C("取消")};
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 2, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int32_t chosen = InteractionTalk().RunMenu(&menu);
    return chosen == 0 ? 0 : 1;
}
