/*
 * Draws talk boxes and narration boxes and collects the player's answer to them. Build makes the
 * windows and work surfaces once; after that each show or ask call places the box, lays out its
 * text, then waits for a click or runs a menu or question, and ends in CloseSteps. CloseSteps
 * takes away the container but leaves the pictures standing, and End removes those. The parts
 * share one speaker, one text rectangle and one open flag, so calls run one after another on the
 * global window. The free functions at the end wrap a single call in Begin and End.
 */
#include "ui/message_window.h"

#include "engine/screen_buffer.h"
#include "engine/text_printer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "ui/animation_timers.h"
#include "ui/talk_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "ui/yes_no_popup.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_portrait.h"
#include "world/person_table.h"
#include "world/protagonist.h"

#include <algorithm>

// Constructing the object makes no windows: until Build has run, bCanShow is false and the show
// and ask calls return without drawing.
CMessageWindow g_MessageWindow;

namespace {

constexpr CSize kCell{8, 16};
constexpr CSize kGap{0, 8};
constexpr CRect kSpeakerBox{392, 490, 400, 104};
// With cells of 8 by 16 and a line gap of 8, this area holds 40 cells across (320 / 8) and three
// lines down (16 + 8 + 16 + 8 + 16 = 64). It is the 400 by 104 box less margins of 40 at the sides
// and 20 at top and bottom.
constexpr CRect kDefaultTextRect{40, 20, 320, 64};
constexpr CPoint kPortraitPos{478, 90};
constexpr CSize kMessageWindowPortraitSize{304, 400};
constexpr CPoint kBackdropPos{478, 226};
constexpr CPoint kPlatePos{152, 380};
constexpr CSize kPlateSize{152, 32};
constexpr CSize kMarkerSize{24, 24};
constexpr CSize kMaxBox{400, 104};
constexpr uint32_t kWrapCells = 40;

// Guards the person table: ids from 0 to PERSON_COUNT - 1 pass, and those outside get no portrait,
// name or text slot through the checks made with it.
bool IsTalkPerson(int32_t id) { return id >= 0 && id < PERSON_COUNT; }

// Loads an archive image into a work surface as RGB555 (a missing image gives
// an empty surface).
bool LoadPiece(CSurface& piece, uint32_t id) {
    // The surface is emptied first, so a failed load cannot leave an earlier picture in it.
    piece.Free();
    if (!LoadArchiveImage(&piece, id, 0)) return false;
    if (piece.Format() == kFormat8) piece.SetColourKey8(0);
    // A true result promises a width above zero, which BuildStrip needs for its tiling loop to
    // advance.
    return piece.width > 0 && piece.height > 0;
}

void Put(CSurface& onto, const CSurface& piece, int32_t x, int32_t y) {
    CRect d(x, y, piece.width, piece.height);
    onto.Blit(&piece, &d, nullptr, 255);
}

// Left cap, middles repeated until the right cap, right cap: a strip of the
// width (the middles fill whatever the caps leave).
void BuildStrip(CSurface& strip, const CSize& size, uint32_t left, uint32_t middle, uint32_t right) {
    strip.Free();
    strip.bCreate(kFormat555, size, nullptr, nullptr, 0, nullptr, 0);
    // The key 0x8000 lies above the 15 colour bits of RGB555, so a colour made of those bits alone
    // never matches it.
    strip.SetColourKey16(0x8000);
    strip.Clear(nullptr);
    CSurface l, m, r;
    bool hasLeft = LoadPiece(l, left), hasMiddle = LoadPiece(m, middle), hasRight = LoadPiece(r, right);
    // A missing cap counts as zero width, so the middles then run right to that edge of the strip.
    int32_t x = hasLeft ? l.width : 0;
    int32_t end = size.w - (hasRight ? r.width : 0);
    // The last middle may run past the start of the right cap; the cap is put on afterwards and
    // lands over that overrun. Drawing the caps first would let the middles spoil the right one.
    if (hasMiddle)
        for (; x < end; x += m.width) Put(strip, m, x, 0);
    if (hasLeft) Put(strip, l, 0, 0);
    if (hasRight) Put(strip, r, end, 0);
}

}  // namespace

CMessageWindow::CMessageWindow() = default;

CMessageWindow::~CMessageWindow() = default;

// ------------------------------------------------------------ set-up

void CMessageWindow::BuildStrips() {
    // The strip is 208 high, but ApplySpeakerFrame copies just its top 104 rows, the height of the
    // box.
    BuildStrip(m_speakerStrip, CSize{400, 208}, kSpeakerFrameImage, kSpeakerFrameImage + 1, kSpeakerFrameImage + 2);
    BuildStrip(m_plateStrip, kPlateSize, kNamePlateImage, kNamePlateImage + 1, kNamePlateImage + 2);
    // The atlas: columns at x 0, 40, 56 and rows at y 0, 16, 40.
    m_atlas.Free();
    m_atlas.bCreate(kFormat555, CSize{96, 56}, nullptr, nullptr, 0, nullptr, 0);
    m_atlas.SetColourKey16(0x8000);
    m_atlas.Clear(nullptr);
    const int32_t xs[3] = {0, 40, 56}, ys[3] = {0, 16, 40};
    // Piece i goes to column i % 3 and row i / 3: piece 5 lands at x 56, y 16, the right edge of
    // the middle row. Columns are 40, 16 and 40 wide and rows 16, 24 and 16 high, which gives the
    // 96 by 56 atlas. DrawFrameForSize cuts pieces out by these same numbers, so both must change
    // together. A piece that fails to load leaves its cell blank.
    for (int i = 0; i < 9; ++i) {
        CSurface piece;
        if (LoadPiece(piece, kTextBoxAtlasImage + static_cast<uint32_t>(i))) Put(m_atlas, piece, xs[i % 3], ys[i / 3]);
    }
}

void CMessageWindow::Build() {
    Create(0, kTalkZOrder, CRect(0, 0, kMaxBox.w, kMaxBox.h), nullptr, 1);
    const uint32_t z = kTalkZOrder;
    m_frame.CreateSurface(CPoint{0, 0}, z, kFormat555, kMaxBox, nullptr, nullptr, nullptr, nullptr, 0, 0);
    m_text.CreateCanvas(CPoint{0, 0}, z, kMaxBox, nullptr);
    m_portrait.CreateSurface(kPortraitPos, z, kFormat555, kMessageWindowPortraitSize, nullptr, nullptr, nullptr,
                             nullptr, 0, 0);
    // The backdrop lies one z-order below the other parts, so it stays behind the portrait;
    // SetZOrderAll keeps the same distance.
    m_backdrop.LoadImage(kBackdropPos, z - 1, kPortraitBackdropImage, nullptr, 0);
    m_plate.CreateSurface(kPlatePos, z, kFormat555, kPlateSize, &m_portrait, nullptr, nullptr, nullptr, 0, 0);
    m_nameCanvas.CreateCanvas(CPoint{0, 0}, z, kPlateSize, &m_plate);
    m_markerSheet.Free();
    LoadArchiveImage(&m_markerSheet, kTalkMarkerImage, 0);
    if (m_markerSheet.Format() == kFormat8) m_markerSheet.SetColourKey8(0);
    m_marker.Create(CRect(0, 0, kMarkerSize.w, kMarkerSize.h), z, nullptr, this);
    // Without a marker picture the marker window still exists but has no track, and waiting for a
    // click works just the same.
    if (m_markerSheet.bIsCreated()) {
        m_marker.SetTrack(&m_markerSheet, kMarkerSize, 0, nullptr);
        // Stepped by hand while the window waits, round and round.
        m_marker.PrimaryTrack()->flags = SpriteTrackRecord::kHeld | SpriteTrackRecord::kLoop;
    }
    BuildStrips();
    m_textRect = kDefaultTextRect;
    // Set last, since bCanShow reads it as the sign that the windows are there to be used.
    m_built = true;
}

void CMessageWindow::Destroy() {
    // A second call, or one before Build, does nothing.
    if (!m_built) return;
    // The parts leave their layer before their contents are dropped by Reset.
    Detach();
    for (CWindow* w : std::initializer_list<CWindow*>{&m_frame, &m_text, &m_portrait, &m_backdrop, &m_plate,
                                                      &m_nameCanvas, &m_marker})
        w->Reset();
    m_speakerStrip.Free();
    m_atlas.Free();
    m_plateStrip.Free();
    m_markerSheet.Free();
    // The portrait went with its surface: the next speaker is drawn afresh.
    m_speaker = PERSON_NONE;
    m_built = false;
}

// Safe to repeat: parts already in the current layer are left where they are, and PlaceWindow
// calls this for each box. The result is 1 when the container was attached already, otherwise what
// the base class returned.
int CMessageWindow::Attach() {
    int r = 1;
    if (!bIsAttached()) r = CContainer::Attach();
    // Parts left in a layer under the current one (a talk before a scene
    // opened its own) would be drawn under that scene: they move up too.
    if (!m_backdrop.bIsInCurrentLayer()) m_backdrop.Attach();
    // Each placing of a box passes here, so the backdrop is hidden again every time;
    // ShowPortraitPart has to be called after the message it is meant for.
    m_backdrop.SetVisible(0);
    // The list runs from back to front. The parts share one z-order, so the order of attaching
    // puts the frame under the plate, the name and the text, with the marker added last.
    for (CWindow* w : std::initializer_list<CWindow*>{&m_portrait, &m_frame, &m_plate, &m_nameCanvas, &m_text})
        if (!w->bIsInCurrentLayer()) w->Attach();
    if (!m_marker.bIsInCurrentLayer()) m_marker.AttachAnimated(0);
    m_marker.SetVisible(0);
    return r;
}

int CMessageWindow::Detach() {
    // End sets m_containerOnly around its call to the base Hide, so that a Detach made from there
    // drops the container and leaves the parts to End.
    if (m_containerOnly) return CContainer::Detach();
    for (CWindow* w : std::initializer_list<CWindow*>{&m_marker, &m_text, &m_nameCanvas, &m_plate, &m_frame,
                                                      &m_portrait, &m_backdrop})
        if (w->bIsAttached()) w->Detach();
    return CContainer::Detach();
}

void CMessageWindow::SetZOrderAll(uint32_t z) {
    for (CWindow* w :
         std::initializer_list<CWindow*>{this, &m_portrait, &m_frame, &m_plate, &m_nameCanvas, &m_text, &m_marker})
        w->SetZOrder(z);
    // The z-order is unsigned: 1792 gives 1791, but 0 stays 0, as subtracting one would wrap to
    // the largest value.
    m_backdrop.SetZOrder(z ? z - 1 : 0);
}

// ------------------------------------------------------- conversations

bool CMessageWindow::bCanShow() const {
    // Without a screen (a run that only passes game time) there is nobody to
    // read the text or to click it away.
    return m_built && GetUiManager() != nullptr;
}

void CMessageWindow::Begin(uint32_t z) {
    // A Begin inside an open conversation is ignored, its z-order included.
    if (m_open || !bCanShow()) return;
    m_open = 1;
    // Hides what the last conversation left standing before the container comes back. The name
    // canvas is not in the list; its surface is cleared below instead.
    for (CWindow* w : std::initializer_list<CWindow*>{&m_text, &m_frame, &m_portrait, &m_plate, &m_backdrop})
        w->SetVisible(0);
    if (CSurface* s = m_text.OwnedSurface()) s->Clear(nullptr);
    if (CSurface* s = m_nameCanvas.OwnedSurface()) s->Clear(nullptr);
    BeginScreenUpdate();
    if (!bIsAttached()) Attach();
    CContainer::Show();
    if (zOrder != z) SetZOrderAll(z);
    // The container takes no input between Begin and the first box; PlaceWindow sets the flag
    // again.
    flags &= ~kWinEnabled;
    EndScreenUpdate();
}

void CMessageWindow::End() {
    if (!bCanShow()) {
        // The flag is cleared without a screen too, or a later Begin would take the conversation
        // for open and do nothing.
        m_open = 0;
        return;
    }
    BeginScreenUpdate();
    // CloseSteps has detached the container after the last message, so it is put back here for the
    // base Hide to work on. The base Attach is named so that the parts are not attached as well.
    if (!bIsAttached()) CContainer::Attach();
    SetVisible(1);
    flags |= kWinEnabled;
    // Hiding takes the container out of its layer. Unlike a plain close,
    // which leaves the last message's box, portrait, name plate and marker
    // standing until the next conversation begins, these are taken off the
    // screen here as well: a closed talk would otherwise stay over the scene
    // after it is over, and a screen that copies the page for its backdrop
    // (a dimmed copy under a banner, an event's background) would take the
    // stale box into its picture.
    m_containerOnly = true;
    // The base method is named on purpose: this class's own Hide calls End, and an unqualified
    // call would recurse without end.
    CContainer::Hide();
    m_containerOnly = false;
    for (CWindow* w : std::initializer_list<CWindow*>{&m_marker, &m_text, &m_nameCanvas, &m_plate, &m_frame,
                                                      &m_portrait, &m_backdrop})
        if (w->bIsAttached()) w->Detach();
    m_open = 0;
    EndScreenUpdate();
}

// The parts stay attached and the conversation stays open. The next box makes its parts visible
// again, and because the portrait is now hidden, SetSpeaker repaints the speaker frame.
void CMessageWindow::HidePictures() {
    if (!bCanShow()) return;
    BeginScreenUpdate();
    for (CWindow* w : std::initializer_list<CWindow*>{&m_text, &m_frame, &m_portrait, &m_plate, &m_nameCanvas,
                                                      &m_backdrop, &m_marker})
        w->SetVisible(0);
    EndScreenUpdate();
}

// Common first step for speaker boxes and narration boxes: it makes sure a conversation is open in
// the current layer, then moves the container, the text canvas and the frame to the rectangle. The
// frame's picture is left to the caller.
void CMessageWindow::PlaceWindow(const CRect& rect, int32_t speaker) {
    // If the canvas sits in another layer or in none, End takes all parts out and clears the open
    // flag, so the Begin below attaches them here. A message shown without a Begin of its own
    // therefore opens the conversation itself, at kTalkZOrder.
    if (!m_text.bIsInCurrentLayer()) End();
    if (!m_open) Begin(kTalkZOrder);
    if (!bIsAttached()) CContainer::Attach();
    flags |= kWinEnabled;
    // Paired with the restart in CloseSteps. Both test the flag, so it must not change while a box
    // is up, or the timer would stay stopped.
    if (stopTimerFlags & 1) SetUiTimer(0);
    if (IsTalkPerson(speaker)) {
        // The side is 1 for the protagonist and 0 for anyone else. It starts at -1, so the first
        // speaker counts as a change. A change forgets the speaker, which makes ShowSpeakerParts
        // draw the portrait anew, and puts the text colour back to its default.
        int32_t side = speaker == GetProtagonistId() ? 1 : 0;
        if (side != m_speakerSide) {
            m_speaker = PERSON_NONE;
            m_textColour = kTalkTextColour;
            BuildStrips();
            m_speakerSide = side;
        }
    }
    SetPosXY(rect.x, rect.y);
    SetSizeWH(rect.w, rect.h);
    // Another layer's windows: the parts join this one.
    Attach();
    m_text.SetPos(CPoint{rect.x, rect.y});
    // The canvas is replaced when the size differs, so a surface pointer taken from it before this
    // call must not be kept; LayoutText fetches its own afterwards.
    if (m_text.w != rect.w || m_text.h != rect.h) {
        m_text.CreateCanvas(CPoint{rect.x, rect.y}, zOrder, CSize{rect.w, rect.h}, nullptr);
        if (!m_text.bIsAttached()) m_text.Attach();
    }
    m_text.SetVisible(1);
    m_frame.SetPos(CPoint{rect.x, rect.y});
    m_frame.SetVisible(1);
    m_marker.SetVisible(0);
}

void CMessageWindow::KeepTextOverFrame() {
    // The name plate, the text and the marker stay over the frame (equal
    // z-orders keep the order of attaching).
    for (CWindow* w : std::initializer_list<CWindow*>{&m_plate, &m_nameCanvas})
        if (w->bIsAttached()) {
            w->Detach();
            w->Attach();
        }
    // The text and then the marker are attached again last, which puts them on top of the freshly
    // attached plate and name.
    m_text.Detach();
    m_text.Attach();
    if (m_marker.bIsAttached()) {
        m_marker.Detach();
        m_marker.AttachAnimated(0);
    }
}

// Paints the speaker box into the frame. A narration box of the full 400 by 104 leaves a surface
// of the right size, which is just painted over; any other size is replaced first.
void CMessageWindow::ApplySpeakerFrame() {
    CSurface* s = m_frame.OwnedSurface();
    if (!s) return;
    if (s->width != kMaxBox.w || s->height != kMaxBox.h) {
        // Back from a narration box: the new frame must not cover the text.
        m_frame.CreateSurface(CPoint{m_frame.x, m_frame.y}, m_frame.zOrder, kFormat555, kMaxBox, nullptr, nullptr,
                              nullptr, nullptr, 0, 0);
        KeepTextOverFrame();
    }
    // Fetched again because CreateSurface above may have replaced the surface that s pointed to.
    s = m_frame.OwnedSurface();
    s->SetColourKey16(0x8000);
    s->Clear(nullptr);
    CRect top(0, 0, kMaxBox.w, kMaxBox.h);
    s->Blit(&m_speakerStrip, &top, &top, 255);
    m_frame.SetSurface(s, nullptr);
    m_frame.InvalidateIfShown();
}

// Prepares the box for a speaker, and must come before the message text is fetched: slot 0 of the
// formatter is filled here, and the callers ask GetText afterwards so that the text is formatted
// for this speaker.
void CMessageWindow::SetSpeaker(int32_t speaker) {
    PlaceWindow(kSpeakerBox, speaker);
    m_marker.SetPos(CPoint{368, 68});
    m_textRect = kDefaultTextRect;
    // A visible portrait means the last box was a speaker's too, so its frame still stands. After
    // Begin, HidePictures or a narration box the portrait is hidden and the frame has to be
    // painted.
    if (!m_portrait.bIsVisible()) ApplySpeakerFrame();
    g_MessageText.SetPersonArg(static_cast<uint32_t>(speaker), 0);
    if (IsTalkPerson(speaker)) ShowSpeakerParts(speaker);
}

void CMessageWindow::ShowSpeakerParts(int32_t speaker) {
    // The portrait is drawn when the speaker changes, not for every line; the name is printed each
    // time. A face that changes while the same person speaks needs RefreshSpeakerFace.
    if (speaker != m_speaker) {
        m_speaker = speaker;
        RefreshSpeakerFace();
    }
    DrawSpeakerName();
    m_portrait.SetVisible(1);
    m_plate.SetVisible(1);
    m_nameCanvas.SetVisible(1);
}

void CMessageWindow::RefreshSpeakerFace() {
    if (!IsTalkPerson(m_speaker)) return;
    if (CSurface* s = m_portrait.OwnedSurface()) {
        DrawPersonPortraitSurface(s, m_speaker, nullptr);
        m_portrait.SetSurface(s, nullptr);
        m_portrait.InvalidateIfShown();
        ++m_portraitDraws;
    }
}

void CMessageWindow::RefreshSpeakerName() {
    if (IsTalkPerson(m_speaker)) DrawSpeakerName();
}

void CMessageWindow::DrawSpeakerName() {
    CSurface* canvas = m_nameCanvas.OwnedSurface();
    CSurface* plate = m_plate.OwnedSurface();
    if (!canvas || !plate) return;
    // Canvas and plate are wiped before the speaker is tested, so an id outside the table leaves
    // an empty plate, not the last name.
    canvas->Clear(nullptr);
    plate->Blit(&m_plateStrip, nullptr, nullptr, 255);
    m_plate.SetSurface(plate, nullptr);
    m_plate.InvalidateIfShown();
    if (!IsTalkPerson(m_speaker)) return;
    std::string name = GetAnyPersonById(m_speaker).GetFullName();
    CTextPrinter printer(canvas);
    printer.SetColour(m_textColour);
    printer.SetRect(0, 8, kPlateSize.w, kPlateSize.h - 8);
    printer.PrintCentred(name.c_str());
    m_nameCanvas.InvalidateIfShown();
}

void CMessageWindow::ShowPortraitPart(int flag) { m_backdrop.SetVisible(flag); }

// Forgets the speaker and the side, so the next speaker is drawn from scratch. Before Build just
// the fields are reset, as there is nothing to paint yet.
void CMessageWindow::ResetSpeaker() {
    m_speaker = PERSON_NONE;
    m_speakerSide = -1;
    m_textColour = kTalkTextColour;
    if (!m_built) return;
    BuildStrips();
    ApplySpeakerFrame();
    DrawSpeakerName();
}

void CMessageWindow::PlaceForText(const char* text, const CPoint* point) {
    CSize size = MeasureTextBox(text ? text : "", kCell, kGap, 1, kWrapCells);
    // Adds the margins that PlaceTextBox takes off again, 40 on each side and 20 above and below.
    // The caps leave at most 320 by 64 for text, and what does not fit goes to further pages in
    // LayoutText.
    size.w = std::min(size.w + 80, kMaxBox.w);
    size.h = std::min(size.h + 40, kMaxBox.h);
    CSize screen = GetScreenSize();
    int32_t bx = (screen.w - size.w) / 2;
    // Centres the box in the lower half of the screen. On a screen of 800 by 600 a box of 400 by
    // 104 gets x = (800 - 400) / 2 = 200 and y = (300 - 104) / 2 + 300 = 398.
    int32_t by = (screen.h / 2 - size.h) / 2 + screen.h / 2;
    // A coordinate of -1 keeps the default for that axis, so a caller can fix one and leave the
    // other centred.
    if (point && point->x != -1) bx = point->x;
    if (point && point->y != -1) by = point->y;
    PlaceTextBox(CRect(bx, by, size.w, size.h));
}

void CMessageWindow::PlaceTextBox(const CRect& rect) {
    PlaceWindow(rect, PERSON_NONE);
    DrawFrameForSize(CSize{rect.w, rect.h});
    // Centres the 24-wide marker on the bottom edge, half of it hanging below: a box of 400 by 104
    // puts it at 188, 92.
    m_marker.SetPos(CPoint{(rect.w - 24) / 2, rect.h - 12});
    // The rectangle has to be larger than 80 by 40, or no room is left for text. ShowTextInRect
    // passes its caller's rectangle on unchecked.
    m_textRect = CRect(40, 20, rect.w - 80, rect.h - 40);
    for (CWindow* w : std::initializer_list<CWindow*>{&m_portrait, &m_backdrop, &m_plate, &m_nameCanvas})
        w->SetVisible(0);
}

// Builds a frame of any size from the nine atlas pieces. The surface is made anew, and the parts
// that belong above it are attached again.
void CMessageWindow::DrawFrameForSize(const CSize& size) {
    m_frame.CreateSurface(CPoint{m_frame.x, m_frame.y}, m_frame.zOrder, kFormat555, size, nullptr, nullptr, nullptr,
                          nullptr, 0, 0);
    if (!m_frame.bIsAttached()) m_frame.Attach();
    KeepTextOverFrame();
    CSurface* s = m_frame.OwnedSurface();
    if (!s) return;
    s->SetColourKey16(0x8000);
    s->Clear(nullptr);
    auto piece = [&](int32_t sx, int32_t sy, int32_t pw, int32_t ph, int32_t dx, int32_t dy) {
        CRect src(sx, sy, pw, ph), dst(dx, dy, pw, ph);
        s->Blit(&m_atlas, &dst, &src, 255);
    };
    const int32_t W = size.w, H = size.h;
    // Tiles are stepped whole and may overrun, so the order of drawing matters: filling, top and
    // bottom edges, sides, corners. With H = 64 the filling starts at y 16 and 40, and the second
    // tile reaches 64, into the bottom edge that starts at 48; that edge is then drawn over it.
    // The corners come last and cover the overrun of the edges.
    for (int32_t yy = 16; yy < H - 16; yy += 24)
        for (int32_t xx = 40; xx < W - 40; xx += 16) piece(40, 16, 16, 24, xx, yy);
    for (int32_t xx = 40; xx < W - 40; xx += 16) {
        piece(40, 0, 16, 16, xx, 0);
        piece(40, 40, 16, 16, xx, H - 16);
    }
    for (int32_t yy = 16; yy < H - 16; yy += 24) {
        piece(0, 16, 40, 24, 0, yy);
        piece(56, 16, 40, 24, W - 40, yy);
    }
    piece(0, 0, 40, 16, 0, 0);
    piece(56, 0, 40, 16, W - 40, 0);
    piece(0, 40, 40, 16, 0, H - 16);
    piece(56, 40, 40, 16, W - 40, H - 16);
    m_frame.SetSurface(s, nullptr);
    m_frame.SetVisible(1);
}

// Prints the text into m_textRect page by page, so the box must have been placed first. Every page
// but the last waits for a click, even if the caller asked for no wait. Null text leaves a page
// count of 0 and an empty last text.
void CMessageWindow::LayoutText(const char* text) {
    CSurface* canvas = m_text.OwnedSurface();
    m_pages = 0;
    m_lastText = text ? text : "";
    if (!canvas || !text) return;
    canvas->Clear(nullptr);
    CTextPrinter printer(canvas);
    printer.SetColour(m_textColour);
    printer.spacingX = kGap.w;
    printer.spacingY = kGap.h;
    printer.SetRect(m_textRect.x, m_textRect.y, m_textRect.w, m_textRect.h);
    const char* rest = text;
    for (;;) {
        const char* stopped = printer.Print(rest);
        ++m_pages;
        m_text.InvalidateIfShown();
        // Ends when the printer has reached the end of the text. The last test catches a printer
        // that made no progress, for example when the area is too small for one character, which
        // would otherwise loop for ever.
        if (!stopped || !*stopped || stopped == rest) break;
        // The page is full: show it, wait for a click, and go on from the top.
        m_marker.SetVisible(1);
        EndScreenUpdate();
        WaitForClick(&m_marker);
        // Just the text area is wiped, and the cursor goes back to its corner, since the printer
        // would go on from where it stopped.
        canvas->Clear(&m_textRect);
        m_text.InvalidateIfShown();
        printer.cursor = CPoint{m_textRect.x, m_textRect.y};
        rest = stopped;
    }
}

void CMessageWindow::WaitForClick(CSpriteWindow* marker) {
    CUiManager* ui = GetUiManager();
    if (!ui) return;
    // Input left over from before must not count as the answer to this wait.
    WaitInputCleared();
    for (;;) {
        // A key or either mouse button will do. Each pass without input moves the marker on by a
        // step, so this loop is also what animates it.
        if (ui->bPopKey() || ui->bTakeLeftPress() || ui->bTakeRightPress()) break;
        if (marker) marker->StepFrames();
        // A key that cuts the wait short has been taken from the queue by the
        // wait itself: it is the player's answer all the same, or a key press
        // would never move the talk on.
        if (!bWaitTenthsUnlessInput(20)) break;
    }
    ui->FlushInput();
    ui->ResetButtons();
    // Lets the button that answered be released and drains further keys before clearing once more,
    // so that the same click does not also answer the next box or menu. New input cuts this short.
    while (ui->bIsLeftButtonDown() || ui->bIsRightButtonDown() || ui->bPopKey()) {
        if (marker) marker->StepFrames();
        if (!bWaitTenthsUnlessInput(20)) break;
    }
    ui->FlushInput();
    ui->ResetButtons();
}

void CMessageWindow::CloseSteps() {
    if (stopTimerFlags & 1) SetUiTimer(1);
    // Calls the base Detach, not the override: the container goes, so the rest of the screen gets
    // input again, while the box and portrait stay visible until the next message or End.
    CContainer::Detach();
    // With the container gone, another window may now lie under the mouse.
    if (CUiManager* ui = GetUiManager()) ui->UpdateHover();
}

void CMessageWindow::SetListener(int32_t listener) {
    // Fills slot 1 of the formatter. An id outside the table is ignored, so the slot keeps the
    // listener it had.
    if (IsTalkPerson(listener)) g_MessageText.SetPersonArg(static_cast<uint32_t>(listener), 1);
}

// Callers hold a screen update open; it is ended before the wait so that the finished box can be
// seen. Without a wait the text simply stays on the screen and the call returns at once.
void CMessageWindow::FinishShow(int wait) {
    if (wait) {
        m_marker.SetVisible(1);
        EndScreenUpdate();
        WaitForClick(&m_marker);
        // The marker asks for the click; once given, it goes.
        m_marker.SetVisible(0);
    } else {
        EndScreenUpdate();
    }
    CloseSteps();
}

int32_t CMessageWindow::FinishMenu(MenuDesc* menu) {
    EndScreenUpdate();
    // The question's text stays visible and the container attached while the menu runs; both the
    // timer and the container are dealt with after the answer.
    int32_t r = RunPopupMenu(menu, 0, nullptr);
    CloseSteps();
    return r;
}

int CMessageWindow::FinishYesNo() {
    EndScreenUpdate();
    // Answers opened at the mouse stand beside the question, never over its text.
    const CRect box = GetBoxRect();
    int r = AskYesNoPopup(nullptr, &box);
    CloseSteps();
    return r;
}

// ------------------------------------------------------------ the members

void CMessageWindow::ShowMessage(int32_t speaker, MessageId id, int32_t listener, int wait) {
    SetListener(listener);
    if (!bCanShow()) {
        // Without a screen the slots are filled and the text is still formatted, then dropped, so
        // the formatter ends up with the same speaker and listener as after a shown message.
        g_MessageText.SetPersonArg(static_cast<uint32_t>(speaker), 0);
        g_MessageText.GetText(id);
        return;
    }
    BeginScreenUpdate();
    SetSpeaker(speaker);
    LayoutText(g_MessageText.GetText(id));
    FinishShow(wait);
}

void CMessageWindow::ShowSpeakerText(int32_t speaker, const char* text, int wait) {
    if (!bCanShow()) return;
    BeginScreenUpdate();
    SetSpeaker(speaker);
    LayoutText(text);
    FinishShow(wait);
}

void CMessageWindow::ShowText(const char* text, const CPoint* point, int wait) {
    if (!bCanShow()) return;
    BeginScreenUpdate();
    PlaceForText(text, point);
    LayoutText(text);
    FinishShow(wait);
}

void CMessageWindow::ShowTextInRect(const char* text, const CRect& rect) {
    if (!bCanShow()) return;
    BeginScreenUpdate();
    PlaceTextBox(rect);
    LayoutText(text);
    FinishShow(1);
}

int32_t CMessageWindow::AskMenu(MenuDesc* menu, int32_t speaker, MessageId id, int32_t listener) {
    SetListener(listener);
    // Without a screen the menu calls answer -1 and the yes/no calls 0, and the menu or question
    // is not opened. The listener slot has been set by then.
    if (!bCanShow()) return -1;
    BeginScreenUpdate();
    SetSpeaker(speaker);
    LayoutText(g_MessageText.GetText(id));
    return FinishMenu(menu);
}

int32_t CMessageWindow::AskMenuSpeakerText(MenuDesc* menu, int32_t speaker, const char* text) {
    if (!bCanShow()) return -1;
    BeginScreenUpdate();
    SetSpeaker(speaker);
    LayoutText(text);
    return FinishMenu(menu);
}

int32_t CMessageWindow::AskMenuText(MenuDesc* menu, const char* text, const CPoint* point) {
    if (!bCanShow()) return -1;
    BeginScreenUpdate();
    PlaceForText(text, point);
    LayoutText(text);
    return FinishMenu(menu);
}

int CMessageWindow::AskYesNo(int32_t speaker, MessageId id, int32_t listener) {
    SetListener(listener);
    if (!bCanShow()) return 0;
    BeginScreenUpdate();
    SetSpeaker(speaker);
    LayoutText(g_MessageText.GetText(id));
    return FinishYesNo();
}

int CMessageWindow::AskYesNoSpeakerText(int32_t speaker, const char* text) {
    if (!bCanShow()) return 0;
    BeginScreenUpdate();
    SetSpeaker(speaker);
    LayoutText(text);
    return FinishYesNo();
}

int CMessageWindow::AskYesNoText(const char* text, const CPoint* point) {
    if (!bCanShow()) return 0;
    BeginScreenUpdate();
    PlaceForText(text, point);
    LayoutText(text);
    return FinishYesNo();
}

// ------------------------------------------------------------ the shortcuts

namespace {
// A null handle becomes PERSON_NONE, so a missing listener goes through SetListener like any other
// id.
int32_t IdOf(CPerson* p) { return p ? p->GetId() : PERSON_NONE; }
CPerson* ProtagonistHandle() {
    int32_t id = GetProtagonistId();
    return IsTalkPerson(id) ? &GetAnyPersonById(id) : nullptr;
}
void PlayNoticeSound() { PlayTalkEffect(126, 6); }
}  // namespace

void CMessageWindow::ShowMessageToPlayer(int32_t speaker, MessageId id, int wait) {
    ShowMessage(speaker, id, GetProtagonistId(), wait);
}

void CMessageWindow::ShowMessageByHandle(CPerson* speaker, MessageId id, CPerson* listener, int wait) {
    if (!speaker) {
        // Without a speaker the text is formatted with the slots as they stand.
        ShowText(g_MessageText.GetText(id), nullptr, wait);
        return;
    }
    ShowMessage(IdOf(speaker), id, IdOf(listener), wait);
}

void CMessageWindow::ShowMessageByHandleToPlayer(CPerson* speaker, MessageId id, int wait) {
    ShowMessageByHandle(speaker, id, ProtagonistHandle(), wait);
}

void CMessageWindow::ShowSpeakerTextByHandle(CPerson* speaker, const char* text, int wait) {
    if (!speaker) ShowText(text, nullptr, wait);
    else ShowSpeakerText(IdOf(speaker), text, wait);
}

void CMessageWindow::ShowNoticeToPlayer(MessageId id) {
    // The sound is requested before ShowMessage checks for a screen, so it does not depend on the
    // box being shown.
    PlayNoticeSound();
    ShowMessage(kNoticeSpeaker, id, GetProtagonistId(), 1);
}

void CMessageWindow::ShowNoticeTextToPlayer(const char* text) {
    PlayNoticeSound();
    SetListener(GetProtagonistId());
    ShowSpeakerText(kNoticeSpeaker, text, 1);
}

int CMessageWindow::AskYesNoToPlayer(int32_t speaker, MessageId id) {
    return AskYesNo(speaker, id, GetProtagonistId());
}

int CMessageWindow::AskYesNoByHandle(CPerson* speaker, MessageId id, CPerson* listener) {
    // Without a speaker the question becomes a narration box, and the listener is not used.
    if (!speaker) return AskYesNoText(g_MessageText.GetText(id), nullptr);
    return AskYesNo(IdOf(speaker), id, IdOf(listener));
}

int CMessageWindow::AskYesNoByHandleToPlayer(CPerson* speaker, MessageId id) {
    return AskYesNoByHandle(speaker, id, ProtagonistHandle());
}

int CMessageWindow::AskYesNoSpeakerTextByHandle(CPerson* speaker, const char* text) {
    return speaker ? AskYesNoSpeakerText(IdOf(speaker), text) : AskYesNoText(text, nullptr);
}

int32_t CMessageWindow::AskMenuToPlayer(MenuDesc* menu, int32_t speaker, MessageId id) {
    return AskMenu(menu, speaker, id, GetProtagonistId());
}

int32_t CMessageWindow::AskMenuByHandle(MenuDesc* menu, CPerson* speaker, MessageId id, CPerson* listener) {
    if (!speaker) return AskMenuText(menu, g_MessageText.GetText(id), nullptr);
    return AskMenu(menu, IdOf(speaker), id, IdOf(listener));
}

int32_t CMessageWindow::AskMenuByHandleToPlayer(MenuDesc* menu, CPerson* speaker, MessageId id) {
    return AskMenuByHandle(menu, speaker, id, ProtagonistHandle());
}

int32_t CMessageWindow::AskMenuSpeakerTextByHandle(MenuDesc* menu, CPerson* speaker, const char* text) {
    return speaker ? AskMenuSpeakerText(menu, IdOf(speaker), text) : AskMenuText(menu, text, nullptr);
}

int32_t CMessageWindow::AskMenuTextById(MenuDesc* menu, MessageId id, const CPoint* point) {
    return AskMenuText(menu, g_MessageText.GetText(id), point);
}

void CMessageWindow::ProtagonistSays(MessageId id, int32_t listener, int wait) {
    ShowMessage(GetProtagonistId(), id, listener, wait);
}

void CMessageWindow::ShowTextById(MessageId id, const CPoint* point, int wait) {
    ShowText(g_MessageText.GetText(id), point, wait);
}

int CMessageWindow::AskYesNoAsProtagonist(MessageId id, int32_t listener) {
    return AskYesNo(GetProtagonistId(), id, listener);
}

int CMessageWindow::AskYesNoById(MessageId id, const CPoint* point) {
    return AskYesNoText(g_MessageText.GetText(id), point);
}

int32_t CMessageWindow::AskMenuAsProtagonist(MenuDesc* menu, MessageId id, int32_t listener) {
    return AskMenu(menu, GetProtagonistId(), id, listener);
}

// ----------------------------------------------------------- one-shot talks

namespace {
// Runs one call inside its own conversation. If one is open already, Begin does nothing but End
// still closes it, so a one-shot talk ends the surrounding conversation too. The result has to be
// a value, which is why the lambdas around void members return 0.
template <typename F>
auto OneShot(F member) {
    g_MessageWindow.Begin(kTalkZOrder);
    auto result = member();
    g_MessageWindow.End();
    return result;
}
}  // namespace

void TalkMessage(int32_t s, MessageId id, int32_t l) {
    OneShot([&] {
        // The wait is fixed at 1: End follows at once and takes the pictures off, so without it
        // the text would vanish before it could be read.
        g_MessageWindow.ShowMessage(s, id, l, 1);
        return 0;
    });
}
void TalkMessageByHandle(CPerson* s, MessageId id, CPerson* l) {
    OneShot([&] {
        g_MessageWindow.ShowMessageByHandle(s, id, l, 1);
        return 0;
    });
}
void TalkSpeakerText(int32_t s, const char* text) {
    OneShot([&] {
        g_MessageWindow.ShowSpeakerText(s, text, 1);
        return 0;
    });
}
void TalkSpeakerTextByHandle(CPerson* s, const char* text) {
    OneShot([&] {
        g_MessageWindow.ShowSpeakerTextByHandle(s, text, 1);
        return 0;
    });
}
void TalkText(const char* text, const CPoint* point) {
    OneShot([&] {
        g_MessageWindow.ShowText(text, point, 1);
        return 0;
    });
}
void TalkTextInRect(const char* text, const CRect& rect) {
    OneShot([&] {
        g_MessageWindow.ShowTextInRect(text, rect);
        return 0;
    });
}
void TalkNoticeToPlayer(MessageId id) {
    OneShot([&] {
        g_MessageWindow.ShowNoticeToPlayer(id);
        return 0;
    });
}
void TalkNoticeTextToPlayer(const char* text) {
    OneShot([&] {
        g_MessageWindow.ShowNoticeTextToPlayer(text);
        return 0;
    });
}
int TalkAskYesNo(int32_t s, MessageId id, int32_t l) {
    return OneShot([&] { return g_MessageWindow.AskYesNo(s, id, l); });
}
int TalkAskYesNoByHandle(CPerson* s, MessageId id, CPerson* l) {
    return OneShot([&] { return g_MessageWindow.AskYesNoByHandle(s, id, l); });
}
int TalkAskYesNoSpeakerText(int32_t s, const char* text) {
    return OneShot([&] { return g_MessageWindow.AskYesNoSpeakerText(s, text); });
}
int TalkAskYesNoSpeakerTextByHandle(CPerson* s, const char* text) {
    return OneShot([&] { return g_MessageWindow.AskYesNoSpeakerTextByHandle(s, text); });
}
int TalkAskYesNoText(const char* text, const CPoint* point) {
    return OneShot([&] { return g_MessageWindow.AskYesNoText(text, point); });
}
int32_t TalkAskMenu(MenuDesc* m, int32_t s, MessageId id, int32_t l) {
    return OneShot([&] { return g_MessageWindow.AskMenu(m, s, id, l); });
}
int32_t TalkAskMenuByHandle(MenuDesc* m, CPerson* s, MessageId id, CPerson* l) {
    return OneShot([&] { return g_MessageWindow.AskMenuByHandle(m, s, id, l); });
}
int32_t TalkAskMenuSpeakerText(MenuDesc* m, int32_t s, const char* text) {
    return OneShot([&] { return g_MessageWindow.AskMenuSpeakerText(m, s, text); });
}
int32_t TalkAskMenuSpeakerTextByHandle(MenuDesc* m, CPerson* s, const char* text) {
    return OneShot([&] { return g_MessageWindow.AskMenuSpeakerTextByHandle(m, s, text); });
}
int32_t TalkAskMenuText(MenuDesc* m, const char* text, const CPoint* point) {
    return OneShot([&] { return g_MessageWindow.AskMenuText(m, text, point); });
}

// Works apart from the talk box: the marker is a window of its own, and of g_MessageWindow just
// the waiting loop is used, so neither Begin nor Build is needed.
void ShowClickMarkerAndWait(const CPoint& point, uint32_t z) {
    CSurface sheet;
    LoadArchiveImage(&sheet, kTalkMarkerImage, 0);
    if (sheet.Format() == kFormat8) sheet.SetColourKey8(0);
    auto* marker = new CSpriteWindow;
    marker->Create(CRect(point.x, point.y, kMarkerSize.w, kMarkerSize.h), z, nullptr, nullptr);
    if (sheet.bIsCreated()) {
        // The marker receives the address of the local sheet, which stays alive until after the
        // marker is deleted below.
        marker->SetTrack(&sheet, kMarkerSize, 0, nullptr);
        marker->PrimaryTrack()->flags = SpriteTrackRecord::kHeld | SpriteTrackRecord::kLoop;
    }
    BeginScreenUpdate();
    marker->AttachAnimated(0);
    marker->SetVisible(1);
    EndScreenUpdate();
    g_MessageWindow.WaitForClick(marker);
    BeginScreenUpdate();
    marker->Reset();
    EndScreenUpdate();
    delete marker;
}
