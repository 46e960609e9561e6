/*
 * Draws the status displays of a fight: the gauges of slot 0, the card of the fighter pointed at,
 * the small bars and action markers of the slots, and the dialog of the winning conditions. All of
 * them read the shared fight record and write nothing back. A change of health or points runs in
 * two parts: Animate notes the start and end values, and repeated calls of Step draw the frames
 * between them. Animate takes the record's present value as the start, so it belongs before the
 * change is stored there. Each panel has to be created before it is attached, and its Create
 * begins by destroying what an earlier one left.
 */
#include "melee/fight_status.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/tick_count.h"
#include "engine/waits.h"
#include "engine/controls.h"
#include "melee/fight_party.h"
#include "melee/fight_queries.h"
#include "melee/fight_status_layout.h"
#include "melee/fighter_sprites.h"
#include "ui/decorations.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/text_button.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint16_t kNameColour = 0x1084;
constexpr uint16_t kLabelColour = 0x0D40;
// Has only the top bit set, which 5-5-5 colours leave unused, so a pixel filled with it is
// transparent without costing a drawable colour.
constexpr uint16_t kKey16 = 0x8000;

// Persons with records (the illness flag is theirs).
bool HasPerson(int person) { return person >= 0 && person < 1060; }
// Every person 0..1099 has a name and a face number in his base record.
bool IsPerson(int person) { return person >= 0 && person < PERSON_COUNT; }

// The caller owns the surface and has to delete it. Null means the picture did not load, and most
// users here then leave out just that picture.
CSurface* LoadPicture(uint32_t id) {
    auto* s = new CSurface;
    if (!LoadArchiveImage(s, id, 0)) {
        delete s;
        return nullptr;
    }
    if (s->Format() == kFormat8) s->SetColourKey8(0);
    return s;
}

// The picture drawn once at each of the points.
void DrawPicture(CSurface* target, uint32_t id, int x, int y, int times = 1, int step = 0) {
    // Loaded once for all copies and freed at the end. With times = 3 and step = 16 the copies
    // stand at x, x + 16 and x + 32; a picture that fails to load leaves the target as it was.
    CSurface* p = LoadPicture(id);
    if (!p) return;
    for (int i = 0; i < times; ++i) {
        const CRect dest{x + i * step, y, p->width, p->height};
        target->Blit(p, &dest, nullptr, 255);
    }
    DeleteSurface(p);
}

// A window showing the archive picture (8-bit pictures keyed on index 0).
CPictureWindow* PictureWindow(CPoint pos, uint32_t z, uint32_t id, CNode* parent) {
    auto* w = new CPictureWindow;
    w->LoadImage(pos, z, id, parent, 0);
    if (CSurface* s = w->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
    return w;
}

// An 8-bit strip of `times` copies of the picture, its palette taken along.
CPictureWindow* StripWindow(CPoint pos, uint32_t z, uint32_t id, int times, CNode* parent) {
    CSurface* p = LoadPicture(id);
    auto* w = new CPictureWindow;
    // Without the picture the cells count as 16 by 16, so the window still gets a size and merely
    // stays transparent.
    const CSize cell = p ? CSize{p->width, p->height} : CSize{16, 16};
    w->CreateSurface(pos, z, kFormat8, CSize{cell.w * times, cell.h}, parent, nullptr, p ? p->palette : nullptr,
                     nullptr, 0, 0);
    if (CSurface* s = w->OwnedSurface(); s && s->pixels) {
        s->SetColourKey8(0);
        s->Clear(nullptr);
        if (p)
            for (int i = 0; i < times; ++i) {
                const CRect dest{i * cell.w, 0, cell.w, cell.h};
                s->Blit(p, &dest, nullptr, 255);
            }
    }
    DeleteSurface(p);
    return w;
}

// Shows the first `width` pixels of the window's picture; hidden for 0.
void ShowPart(CWindow* w, int width) {
    if (!w || !w->surface) return;
    if (width <= 0) {
        w->SetVisible(0);
        return;
    }
    // A request wider than the picture is cut to the picture, as the source rectangle must not
    // reach past it. The rectangle and the window size are then set alike, so pixels are shown one
    // to one.
    width = std::min(width, w->surface->width);
    w->SetSourceRect(CRect(0, 0, width, w->surface->height));
    w->SetSizeWH(width, w->surface->height);
    w->SetVisible(1);
}

void AttachAll(std::initializer_list<CWindow*> windows) {
    for (CWindow* w : windows)
        if (w) w->Attach();
}

void DetachAll(std::initializer_list<CWindow*> windows) {
    // Goes backwards because the lists name a parent before its children; the children are
    // detached first.
    for (auto it = std::rbegin(windows); it != std::rend(windows); ++it)
        if (*it) (*it)->Detach();
}


// The range test has to come first: a person from 1060 up has no record to ask and counts as
// healthy.
bool IsIllPerson(int person) { return HasPerson(person) && GetPersonOrTownspersonById(person).bIsIll(); }

void PrintName(CSurface* target, int person, int x, int y) {
    // An empty slot's person number fails this test, so its name area stays blank.
    if (!target || !IsPerson(person)) return;
    CTextPrinter printer(target);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kNameColour);
    printer.PrintfAt(x, y, "%s", GetAnyPersonById(person).GetFullName().c_str());
}

void PrintLabels(CSurface* target, int x, int y, std::initializer_list<const char*> labels) {
    CTextPrinter printer(target);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kLabelColour);
    int line = 0;
    // Each label stands 24 pixels below the one before: from y = 34 the three gauge labels are at
    // 34, 58 and 82.
    for (const char* label : labels) printer.PrintfAt(x, y + 24 * line++, "%s", Big5C(label));
}

}  // namespace

// ------------------------------------------------------------------ gauges

void CFightGauges::Create() {
    // Starts afresh, so a repeated call leaks no windows. Without a record nothing is built, and
    // the other methods rely on their null tests.
    Destroy();
    const CFightRecord* r = GetFightRecord();
    if (!r) return;
    panel = new CPictureWindow;
    panel->CreateSurface(CPoint{8, 8}, 1792, kFormat555, CSize{312, 112}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    CSurface* s = panel->OwnedSurface();
    s->SetColourKey16(kKey16);
    // Laid down before the pictures so that whatever they leave uncovered is transparent.
    s->FillRect(nullptr, kKey16);
    DrawPicture(s, 0x04000016, 0, 0);
    const int person = r->GetPerson(0);
    const CPoint face{17, 13};
    if (IsPerson(person)) DrawPersonPortrait(s, person, &face);
    DrawPicture(s, 0x0400001B, 162, 34);
    // Draws one empty mark per possible point into the panel itself. The strip of filled marks
    // made below lies at the same place and covers as many as are left.
    DrawPicture(s, 0x04000019, 162, 58, r->nGetMaxPoints(0), 16);
    PrintName(s, person, 122, 10);
    PrintLabels(s, 122, 34, {"體力", "氣力", "裝備"});
    // A slot without a weapon carries a number outside this range; its line then stays empty.
    if (const int weapon = r->GetWeaponItem(0); weapon >= 0 && weapon < FIGHT_NO_ITEM) {
        CTextPrinter printer(s);
        printer.SetGlyphSize(CSize{8, 16});
        printer.SetColour(kNameColour);
        printer.PrintfAt(162, 82, "%s", GetItemById(weapon).GetRecord());
    }
    // Eight marks of 16 pixels make 128, the same length as the health bar, and ShowPoints reveals
    // the strip from the left.
    points = StripWindow(CPoint{162, 58}, 1793, 0x0400001A, 8, panel);
    // Illness is read here once, so the picture of this bar does not change until the gauges are
    // created again. Its z is one above that of the change strip.
    bar = PictureWindow(CPoint{162, 34}, 1794, IsIllPerson(person) ? 0x0400001D : 0x0400001C, panel);
    change = PictureWindow(CPoint{162, 34}, 1793, 0x0400001E, panel);
    change->SetVisible(0);
    Redraw();
}

void CFightGauges::ShowHealth(int health, int changeAmount) {
    const int width = HealthBarWidth(128, health);
    ShowPart(bar, width);
    if (!change) return;
    const int c = HealthChangeWidth(128, changeAmount);
    // The change strip begins where the bar ends: a bar 64 pixels wide puts it at x = 226. It has
    // to be moved for each frame, as the bar's width differs.
    change->SetPosXY(162 + width, 34);
    ShowPart(change, c);
}

void CFightGauges::ShowPoints(int pixels) { ShowPart(points, pixels); }

void CFightGauges::Redraw() {
    const CFightRecord* r = GetFightRecord();
    if (!r || !panel) return;
    CUpdateScope update;
    // A change of 0 belongs to a display at rest, with no change strip beside the bar.
    ShowHealth(r->GetHealth(0), 0);
    // 16 pixels per point, so 3 points show 48 pixels of the strip.
    ShowPoints(16 * r->GetPoints(0));
}

// Health and points run independently, and a delta of 0 leaves an animation already under way as
// it is.
void CFightGauges::Animate(int dp, int dh) {
    const CFightRecord* r = GetFightRecord();
    if (!r) return;
    if (dh) {
        healthFrom = r->GetHealth(0);
        // The end is kept within the valid health: 9500 with a gain of 1000 ends at 10000, and a
        // loss larger than what is left ends at 0.
        healthTo = std::clamp(healthFrom + dh, 0, 10000);
        healthCounter = 8;
    }
    if (dp) {
        pointsFrom = r->GetPoints(0);
        pointsTo = std::clamp(pointsFrom + dp, 0, r->nGetMaxPoints(0));
        pointsCounter = 8;
    }
}

void CFightGauges::Step() {
    // The flag turns away a second call that arrives while one is still drawing, so a counter is
    // not taken down twice for one frame.
    if (busy || !panel) return;
    busy = 1;
    CUpdateScope update;
    if (healthCounter > 0) {
        // Lowered before the frame is computed, so the frame function sees 7 down to 0 and the
        // call with 0 gives the last frame.
        --healthCounter;
        const HealthFrame f = HealthAnimationFrame(healthFrom, healthTo, healthCounter);
        ShowHealth(f.bar, f.change);
    }
    if (pointsCounter > 0) {
        // Uses the counter before it is lowered, so the factor runs from 1 to 8. From 2 to 4
        // points the width goes 36, 40 and so on up to 64. Multiplying before the division by 8
        // keeps steps smaller than a point.
        ShowPoints(pointsFrom * 16 + (pointsTo - pointsFrom) * (9 - pointsCounter) * 16 / 8);
        --pointsCounter;
    }
    busy = 0;
}

void CFightGauges::Show(int on) {
    CUpdateScope update;
    if (panel) panel->SetVisible(on);
    if (!on) {
        if (points) points->SetVisible(0);
        if (bar) bar->SetVisible(0);
        if (change) change->SetVisible(0);
        return;
    }
    // The parts are not simply made visible: ShowPart decides for each from its width, so an empty
    // bar stays hidden.
    Redraw();
}

void CFightGauges::BlinkPoints() {
    if (!points) return;
    for (int times = 0; times < 3; ++times)
        for (int i = 1; i <= 16; ++i) {
            {
                CUpdateScope update;
                // Each blink goes from 224 down to 0 at i = 8 and up again. The last step computes
                // 256, which would wrap to 0 in a byte, hence the limit of 255.
                points->SetOpacity(static_cast<uint8_t>(std::min(std::abs(8 - i) * 32, 255)));
            }
            g_App.bPumpMessage();
            for (int k = 0; k < 2; ++k) WaitInputOrTime(GetTickCount(), 16);
        }
}

void CFightGauges::Attach() { AttachAll({panel, points, bar, change}); }
void CFightGauges::Detach() { DetachAll({panel, points, bar, change}); }

void CFightGauges::Destroy() {
    // The three parts are children of the panel, so they are deleted before it.
    DeleteWindow(change);
    DeleteWindow(bar);
    DeleteWindow(points);
    DeleteWindow(panel);
    // Keeps a half-finished animation from running on in newly created gauges.
    healthCounter = pointsCounter = 0;
}

// ------------------------------------------------------------ fighter card

void CFighterCard::Create() {
    Destroy();
    // Prepares the two backgrounds once, index 0 for the own side and 1 for the enemy, so that
    // ShowSlot only has to copy one and not load pictures on each hover.
    for (int side = 0; side < 2; ++side) {
        plates[side] = new CSurface;
        plates[side]->bCreate(kFormat555, CSize{300, 96}, nullptr, nullptr, 0, nullptr, 0);
        plates[side]->SetColourKey16(kKey16);
        plates[side]->FillRect(nullptr, kKey16);
        DrawPicture(plates[side], side ? 0x04000018 : 0x04000017, 0, 0);
        DrawPicture(plates[side], 0x0400001B, 148, 38);
        PrintLabels(plates[side], 108, 38, {"體力", "氣力"});
    }
    // Index 0 is the healthy bar and 1 the ill one, so the illness flag can serve as the index.
    bars[0] = LoadPicture(0x0400001C);
    bars[1] = LoadPicture(0x0400001D);
    card = new CPictureWindow;
    card->CreateSurface(CPoint{0, 0}, 1797, kFormat555, CSize{300, 96}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    card->OwnedSurface()->SetColourKey16(kKey16);
    portrait = new CPictureWindow;
    portrait->CreateSurface(CPoint{6, 6}, 1798, kFormat555, CSize{80, 80}, card, nullptr, nullptr, nullptr, 0, 0);
    name = new CCanvasWindow;
    name->CreateCanvas(CPoint{108, 14}, 1798, CSize{136, 24}, card);
    maxPoints = StripWindow(CPoint{148, 62}, 1798, 0x04000019, 8, card);
    points = StripWindow(CPoint{148, 62}, 1799, 0x0400001A, 8, card);
    bar = PictureWindow(CPoint{148, 38}, 1798, 0x0400001C, card);
    // Must agree with the picture the bar was just created with, as ShowSlot swaps pictures only
    // when this value differs from the fighter's.
    ill = 0;
    shown = FIGHT_NO_SLOT;
    for (CWindow* w : std::initializer_list<CWindow*>{card, portrait, name, maxPoints, points, bar}) w->SetVisible(0);
}

void CFighterCard::ShowSlot(int s) {
    // The hover timer asks for the same slot again and again, and this makes that cheap. It also
    // means that new health or points are not picked up while the card stays on one fighter;
    // Show(1) forces a redraw.
    if (busy || !card || s == shown) return;
    busy = 1;
    const CFightRecord* r = GetFightRecord();
    CUpdateScope update;
    const int previous = shown;
    // A slot number from FIGHT_SLOT_COUNT up, or a missing record, takes the other branch and
    // hides the card.
    if (s < FIGHT_SLOT_COUNT && r) {
        const int person = r->GetPerson(s);
        CSurface* face = card->OwnedSurface();
        face->Blit(plates[IsEnemyFighter(s) ? 1 : 0], nullptr, nullptr, 255);
        face->SetDirty(1);
        CSurface* p = portrait->OwnedSurface();
        p->FillRect(nullptr, 0);
        if (IsPerson(person)) DrawPersonPortrait(p, person, nullptr);
        p->SetDirty(1);
        CSurface* n = name->OwnedSurface();
        n->Clear(nullptr);
        PrintName(n, person, 0, 4);
        n->SetDirty(1);
        const int nowIll = IsIllPerson(person) ? 1 : 0;
        // The picture is exchanged only when illness differs from that of the fighter last shown,
        // and only if the picture for it was loaded.
        if (nowIll != ill && bars[nowIll] && bar->OwnedSurface()) {
            bar->OwnedSurface()->CopyFrom(*bars[nowIll]);
            bar->SetSurface(bar->OwnedSurface(), nullptr);
            ill = nowIll;
        }
        ShowPart(bar, HealthBarWidth(128, r->GetHealth(s)));
        // Shows as many empty marks as the fighter can have points; the filled ones lie one z
        // level above at the same place.
        ShowPart(maxPoints, 16 * r->nGetMaxPoints(s));
        ShowPart(points, 16 * r->GetPoints(s));
        const CPoint at = r->GetPos(s);
        const CPoint pos = FighterCardPosition(at.x, at.y);
        card->SetPosXY(pos.x, pos.y);
        for (CWindow* w : std::initializer_list<CWindow*>{card, portrait, name}) w->SetVisible(1);
        // The ring is lit only if no ring highlight is running, and startedRing records that the
        // card did it. Highlights set for choosing a target are thus left alone.
        if (g_FighterSprites.AllRingsStopped(s)) {
            SetSpriteHighlight(g_FighterSprites.Ring(s), 1);
            startedRing[s] = 1;
        }
    } else {
        for (CWindow* w : std::initializer_list<CWindow*>{card, portrait, name, maxPoints, points, bar})
            w->SetVisible(0);
    }
    // Puts out only a ring the card itself lit. The guard at the top ensures that previous is not
    // the slot just shown.
    if (previous < FIGHT_SLOT_COUNT && startedRing[previous]) {
        SetSpriteHighlight(g_FighterSprites.Ring(previous), 0);
        startedRing[previous] = 0;
    }
    // Any value past the slots is stored as FIGHT_NO_SLOT, so the field does not hold an
    // out-of-range slot number.
    shown = static_cast<uint8_t>(s < FIGHT_SLOT_COUNT ? s : FIGHT_NO_SLOT);
    busy = 0;
}

void CFighterCard::Show(int on) {
    CUpdateScope update;
    // Hiding keeps the slot in shown, which is how switching on again knows whose card to bring
    // back.
    if (!on) {
        for (CWindow* w : std::initializer_list<CWindow*>{card, portrait, name, maxPoints, points, bar})
            if (w) w->SetVisible(0);
        return;
    }
    const int s = shown;
    // Forgetting the slot gets past ShowSlot's test for an unchanged one. If no card was up, the
    // two are equal and it stays hidden.
    shown = FIGHT_NO_SLOT;
    ShowSlot(s);
}

void CFighterCard::Attach() { AttachAll({card, portrait, name, maxPoints, points, bar}); }
void CFighterCard::Detach() { DetachAll({card, portrait, name, maxPoints, points, bar}); }

void CFighterCard::Destroy() {
    DeleteWindow(bar);
    DeleteWindow(points);
    DeleteWindow(maxPoints);
    DeleteWindow(name);
    DeleteWindow(portrait);
    DeleteWindow(card);
    for (CSurface*& s : plates) DeleteSurface(s);
    for (CSurface*& s : bars) DeleteSurface(s);
    shown = FIGHT_NO_SLOT;
}

// ------------------------------------------------------------- health bars

void CHealthBars::Create() {
    Destroy();
    // The order matters to TakeColour: 0 and 1 are the frames of the own side and the enemy, 2 and
    // 3 the bars in the same order.
    for (int i = 0; i < 4; ++i) pictures[i] = LoadPicture(0x0400001F + static_cast<uint32_t>(i));
    for (int i = 0; i < FIGHT_SLOT_COUNT; ++i) {
        // Within a slot the bar lies over the change strip and that over the frame: slot 0 has
        // 1295, 1294 and 1293. The numbers fall by one per slot.
        frames[i] = PictureWindow(CPoint{0, 0}, static_cast<uint32_t>(1293 - i), 0x0400001F, nullptr);
        bars[i] = PictureWindow(CPoint{3, 0}, static_cast<uint32_t>(1295 - i), 0x04000021, frames[i]);
        changes[i] = PictureWindow(CPoint{3, 0}, static_cast<uint32_t>(1294 - i), 0x04000023, frames[i]);
        changes[i]->SetVisible(0);
        // Matches the own side's pictures the windows start with, so only enemies need an
        // exchange.
        colour[i] = 0;
    }
    Redraw();
    // A value that names no single slot places all the frames at their sprites.
    Place(FIGHT_NO_SLOT);
}

void CHealthBars::TakeColour(int s) {
    // 2 stands for a slot that is not active, 1 for an enemy and 0 for the own side.
    const int want = !IsFighterActive(s) ? 2 : IsEnemyFighter(s) ? 1 : 0;
    // Pictures are copied only on a change of side. An inactive slot needs none, as Draw hides it;
    // when it becomes active again, 2 differs from either side and the copy is made.
    if (want == colour[s] || want == 2) {
        colour[s] = want;
        return;
    }
    colour[s] = want;
    for (auto [window, picture] : {std::pair{frames[s], pictures[want]}, std::pair{bars[s], pictures[2 + want]}}) {
        if (!window || !picture || !window->OwnedSurface()) continue;
        window->OwnedSurface()->CopyFrom(*picture);
        window->OwnedSurface()->SetColourKey8(0);
        window->SetSurface(window->OwnedSurface(), nullptr);
    }
}

void CHealthBars::Draw(int s, int health, int changeAmount) {
    TakeColour(s);
    // Relies on the TakeColour call just before it. A fighter who dropped out loses frame, bar and
    // change strip here, even in the middle of an animation.
    if (colour[s] == 2) {
        frames[s]->SetVisible(0);
        bars[s]->SetVisible(0);
        changes[s]->SetVisible(0);
        return;
    }
    const int width = HealthBarWidth(42, health);
    ShowPart(bars[s], width);
    // Counted from the frame, its parent: the bar starts 3 pixels in, so a full bar of 42 would
    // put the change strip at 45.
    changes[s]->SetPosXY(3 + width, 0);
    ShowPart(changes[s], HealthChangeWidth(42, changeAmount));
}

void CHealthBars::Redraw() {
    const CFightRecord* r = GetFightRecord();
    if (!r) return;
    CUpdateScope update;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s)
        if (frames[s]) Draw(s, r->GetHealth(s), 0);
}

void CHealthBars::Place(int slot) {
    CUpdateScope update;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        if ((slot < FIGHT_SLOT_COUNT && s != slot) || !frames[s]) continue;
        const CPoint p = GetSpritePos(s);
        // Only the frame is moved, since bar and change strip are its children. A sprite at (400,
        // 300) gets its frame at (376, 308).
        frames[s]->SetPosXY(p.x - 24, p.y + 8);
    }
}

void CHealthBars::Animate(int s, int delta) {
    const CFightRecord* r = GetFightRecord();
    // A delta of 0 starts nothing, so IsIdle stays true for a blow that did no damage.
    if (!r || s < 0 || s >= FIGHT_SLOT_COUNT || !delta) return;
    from[s] = r->GetHealth(s);
    to[s] = std::clamp(from[s] + delta, 0, 10000);
    counter[s] = 8;
}

void CHealthBars::Step() {
    if (busy) return;
    busy = 1;
    CUpdateScope update;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        if (counter[s] <= 0 || !frames[s]) continue;
        // Counts 7 down to 0 as in the gauges. Slots run side by side, each with its own counter,
        // so several fighters hit at once finish together.
        --counter[s];
        const HealthFrame f = HealthAnimationFrame(from[s], to[s], counter[s]);
        Draw(s, f.bar, f.change);
    }
    busy = 0;
}

int CHealthBars::IsIdle() const {
    for (int c : counter)
        if (c) return 0;
    return 1;
}

void CHealthBars::Show(int on, int slot) {
    CUpdateScope update;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        if ((slot < FIGHT_SLOT_COUNT && s != slot) || !frames[s]) continue;
        // Switching on does not bring back fighters who are no longer active.
        const bool shown = on && IsFighterActive(s);
        frames[s]->SetVisible(shown ? 1 : 0);
        if (!shown) {
            bars[s]->SetVisible(0);
            changes[s]->SetVisible(0);
        } else if (const CFightRecord* r = GetFightRecord()) {
            // Goes through Draw, so the side's colour is brought up to date and a bar of no width
            // stays hidden.
            Draw(s, r->GetHealth(s), 0);
        }
    }
}

void CHealthBars::Attach() {
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) AttachAll({frames[s], bars[s], changes[s]});
}

void CHealthBars::Detach() {
    // Runs the slots backwards, mirroring Attach, and DetachAll does the same within each slot.
    for (int s = FIGHT_SLOT_COUNT - 1; s >= 0; --s) DetachAll({frames[s], bars[s], changes[s]});
}

void CHealthBars::Destroy() {
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        DeleteWindow(changes[s]);
        DeleteWindow(bars[s]);
        DeleteWindow(frames[s]);
        // Clears what is left of an animation, or IsIdle would keep reporting a bar in motion
        // after the windows are gone.
        counter[s] = 0;
    }
    for (CSurface*& p : pictures) DeleteSurface(p);
}

// ---------------------------------------------------------- action markers

void CActionMarkers::Create() {
    Destroy();
    plates = LoadPicture(0x0400002C);
    pointers = LoadPicture(0x0400002D);
    for (int i = 0; i < FIGHT_SLOT_COUNT; ++i) {
        markers[i] = new CPictureWindow;
        // Marker and text interleave by slot: slot 0 has 1549 and 1550, slot 1 has 1547 and 1548.
        // Each text is thus above its own marker but below the markers of lower slots.
        markers[i]->CreateSurface(CPoint{0, 0}, static_cast<uint32_t>(1549 - 2 * i), kFormat555, CSize{48, 24}, nullptr,
                                  nullptr, nullptr, nullptr, 0, 0);
        markers[i]->OwnedSurface()->SetColourKey16(kKey16);
        texts[i] = new CCanvasWindow;
        texts[i]->CreateCanvas(CPoint{8, 2}, static_cast<uint32_t>((775 - i) * 2), CSize{40, 24}, markers[i]);
        markers[i]->SetVisible(0);
        texts[i]->SetVisible(0);
    }
    // Drawn while still hidden, because drawing also sets the positions that the overlap test of
    // other markers looks at.
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s)
        if (IsFighterActive(s)) DrawMarker(s);
}

void CActionMarkers::DrawMarker(int s) {
    const CFightRecord* r = GetFightRecord();
    if (!r || !markers[s]) return;
    int action = r->GetAction(s);
    // An action without a name takes the fifth plate, index 4, and gets no text.
    if (action < 0 || action > 3) action = 4;
    const CPoint at = r->GetPos(s);
    int side = ActionMarkerSide(r->GetFacing(s));
    // Tries the side that follows from the facing and, if another marker is in the way, the
    // opposite one. The second side is kept even if it overlaps too, so a marker in a crowd still
    // gets a place.
    for (int pass = 0; pass < 2; ++pass) {
        const CPoint p = ActionMarkerPosition(at.x, at.y, side);
        bool overlaps = false;
        for (int o = 0; o < FIGHT_SLOT_COUNT && !overlaps; ++o) {
            // Also a marker not shown yet (the first round) keeps its window's place.
            if (o == s || !IsFighterActive(o) || !markers[o]) continue;
            // Markers are 48 by 24, so they collide only if closer than that both ways: 40 across
            // and 10 down overlaps, 48 across does not. The result depends on where the others
            // stand now, hence on the drawing order.
            overlaps = std::abs(markers[o]->x - p.x) < 48 && std::abs(markers[o]->y - p.y) < 24;
        }
        if (!overlaps || pass == 1) break;
        side = 1 - side;
    }
    CSurface* m = markers[s]->OwnedSurface();
    m->FillRect(nullptr, kKey16);
    if (plates) {
        const CRect src{48 * action, 0, 48, 24};
        const CRect dest{0, 0, 48, 24};
        m->Blit(plates, &dest, &src, 255);
    }
    if (pointers) {
        // The strip holds two 8-pixel pointers per action, one for each side: action 2 on side 1
        // is cell 5, at x = 40.
        const CRect src{(side + 2 * action) * 8, 0, 8, 8};
        const CRect dest{side == 1 ? 32 : 8, 16, 8, 8};
        m->Blit(pointers, &dest, &src, 255);
    }
    m->SetDirty(1);
    CSurface* t = texts[s]->OwnedSurface();
    t->Clear(nullptr);
    // Indexed by the action code, so the order has to follow the codes 0 to 3.
    static const char* const kNames[4] = {"防禦", "武功", "逃亡", "移動"};
    if (action < 4) {
        CTextPrinter printer(t);
        printer.SetGlyphSize(CSize{8, 16});
        printer.SetColour(kNameColour);
        printer.PrintfAt(0, 2, "%s", Big5C(kNames[action]));
    }
    t->SetDirty(1);
    // Worked out again because the side may have been switched after the loop's last own
    // calculation.
    const CPoint p = ActionMarkerPosition(at.x, at.y, side);
    markers[s]->SetPosXY(p.x, p.y);
}

void CActionMarkers::Redraw(int slot) {
    CUpdateScope update;
    // Redraws and moves the markers but leaves visibility and opacity alone; Show is what brings
    // them up.
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s)
        if ((slot >= FIGHT_SLOT_COUNT || s == slot) && IsFighterActive(s)) DrawMarker(s);
}

void CActionMarkers::Show(int slot) {
    CUpdateScope update;
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        if ((slot < FIGHT_SLOT_COUNT && s != slot) || !IsFighterActive(s) || !markers[s]) continue;
        DrawMarker(s);
        // FadeOut leaves the windows visible at opacity 0, so the opacity has to be restored for
        // the next round.
        markers[s]->SetOpacity(255);
        texts[s]->SetOpacity(255);
        markers[s]->SetVisible(1);
        texts[s]->SetVisible(1);
    }
}

void CActionMarkers::FadeOut() {
    for (int i = 0; i < 8; ++i) {
        const uint32_t start = GetTickCount();
        {
            CUpdateScope update;
            // Goes 223, 191 and on down to 31, then 0. The saturating subtraction matters in the
            // last step, where 0 - 1 would otherwise wrap to a high value.
            const uint8_t o = static_cast<uint8_t>(SubSaturate(static_cast<uint32_t>((7 - i) * 32), 1));
            for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
                if (!IsFighterActive(s) || !markers[s]) continue;
                markers[s]->SetOpacity(o);
                texts[s]->SetOpacity(o);
            }
        }
        WaitInputOrTime(start, 30);
    }
}

void CActionMarkers::Attach() {
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) AttachAll({markers[s], texts[s]});
}

void CActionMarkers::Detach() {
    for (int s = FIGHT_SLOT_COUNT - 1; s >= 0; --s) DetachAll({markers[s], texts[s]});
}

void CActionMarkers::Destroy() {
    // The text is a child of its marker and goes first.
    for (int s = 0; s < FIGHT_SLOT_COUNT; ++s) {
        DeleteWindow(texts[s]);
        DeleteWindow(markers[s]);
    }
    DeleteSurface(plates);
    DeleteSurface(pointers);
}

// ------------------------------------------------------------------- fades

void FadeWindows(CWindow* const* windows, int count, int steps, uint32_t stepMs, int fadeIn) {
    if (steps <= 0) return;
    // The opacity change per step, rounded down. Only a step count that divides 256 fades in
    // fully: 16 steps end at 255, but 10 steps have d = 25 and end at 249.
    const int d = 256 / steps;
    for (int i = 0; i < steps; ++i) {
        const uint32_t start = GetTickCount();
        // With 16 steps a fade in runs 15, 31 up to 255, and a fade out 239, 223 down to 15 and 0.
        // The windows are not hidden or shown here; that is left to the caller.
        const uint8_t o = static_cast<uint8_t>(fadeIn ? ((i + 1) * d - 1) % 256
                                                      : SubSaturate(static_cast<uint32_t>((steps - i - 1) * d), 1));
        {
            CUpdateScope update;
            for (int w = 0; w < count; ++w)
                if (windows[w]) windows[w]->SetOpacity(o);
        }
        // start was taken before the drawing, so the step's length includes it.
        WaitInputOrTime(start, stepMs);
    }
}

void FadeWindow(CWindow* window, int steps, uint32_t stepMs, int fadeIn) {
    FadeWindows(&window, 1, steps, stepMs, fadeIn);
}

// ---------------------------------------------------------------- conditions

namespace {

constexpr uint32_t kConditionsCommand = 1024;
constexpr uint32_t kCloseCommand = 512;

// The dialog that names the conditions of victory and defeat. Build puts it on the screen, a click
// on the button or a right click asks the modal loop to end, and Hide releases it.
class CFightConditions : public CContainer {
public:
    ~CFightConditions() override { TearDown(); }

    void Build() {
        const CFightRecord* r = GetFightRecord();
        m_picture = new CSurface;
        m_picture->bCreate(kFormat555, CSize{336, 152}, nullptr, nullptr, 0, nullptr, 0);
        const CRect whole(0, 0, 336, 152);
        DrawDecoration(m_picture, 2, &whole, 0);
        for (const CRect& frame : {CRect(16, 18, 80, 24), CRect(16, 66, 80, 24), CRect(16, 42, 224, 24),
                                   CRect(16, 90, 224, 24), CRect(16, 114, 224, 24)})
            DrawDecoration(m_picture, 15, &frame, 0);
        CTextPrinter printer(m_picture);
        printer.SetGlyphSize(CSize{8, 16});
        printer.SetColour(0x5C80);
        printer.PrintfAt(24, 20, "%s", Big5C("勝利條件"));
        printer.SetColour(0x0474);
        printer.PrintfAt(24, 68, "%s", Big5C("敗北條件"));
        printer.SetColour(kNameColour);
        auto line = [&](int message, int person, int y) {
            // The name is handed over before the text is fetched, since GetText composes the
            // message with the argument set at that moment.
            g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 0);
            const char* text = g_MessageText.GetText(static_cast<MessageId>(message));
            if (text) printer.PrintfAt(24, y, "%s", text);
        };
        line(FightVictoryMessage(), r ? r->GetPerson(2) : FIGHT_NO_PERSON, 44);
        line(3407, r ? r->GetPerson(0) : FIGHT_NO_PERSON, 92);
        // A second defeat line, for the person in slot 1, appears only if the party's flag 0x02 is
        // set.
        if (r && r->pParty && (r->pParty->nFlags & 0x02)) line(3407, r->GetPerson(1), 116);
        Create(kConditionsCommand, 2048, CRect(224, 224, 336, 152), nullptr, 1);
        SetSurface(m_picture, nullptr);
        m_close = CTextButton::CTextButtonCreate(kCloseCommand, 2049, CRect(248, 96, 72, 40), 8, Big5C("關閉"), this);
        AddChild(m_close);
        // Waits out the click that opened the dialog, so that it is not taken as the first click
        // inside it.
        WaitButtonsReleased();
        // Holds to the end of Build, so dialog and button appear in one update.
        CUpdateScope update;
        Attach();
        m_close->Attach();
        m_close->SetVisible(1);
        Show();
    }

    void Hide() override {
        CUpdateScope update;
        CContainer::Hide();
        TearDown();
    }

    int OnRightClick(UiEventRecord& ev) override {
        // Ignored while another layer lies on top or the dialog is disabled; 0 leaves the event to
        // others.
        if (!bIsInCurrentLayer() || !bIsEnabled()) return 0;
        Close();
        ev.result = kNoResult;
        return 1;
    }

    void OnEvent(UiEventRecord& ev) override {
        if (ev.code != kEventLeftClick) return;
        // The dialog's own number means that its surface was clicked and not the button, and then
        // it can be dragged.
        if (ev.result == static_cast<int32_t>(kCloseCommand)) Close();
        else if (ev.result == static_cast<int32_t>(kConditionsCommand)) DragWindowWithMouse(this);
    }

private:
    static void Close() {
        g_GameSound.PlaySE(119, 0, 1, 0);
        // Only asks the modal loop to end. The windows are released afterwards by Hide, not from
        // within their own event handler.
        g_ModalClose = 1;
    }

    // Runs twice in a normal course, from Hide and from the destructor, so each part first tests
    // whether there is still something to release.
    void TearDown() {
        if (m_close) {
            m_close->Detach();
            delete m_close;
            m_close = nullptr;
        }
        if (bIsAttached()) CContainer::Detach();
        // The window's pointer is dropped before the picture is deleted, so the base class is not
        // left with a freed surface.
        if (surface == m_picture) surface = nullptr;
        DeleteSurface(m_picture);
    }

    CSurface* m_picture = nullptr;
    CTextButton* m_close = nullptr;
};

}  // namespace

int FightVictoryMessage() {
    const CFightRecord* r = GetFightRecord();
    // Without a record or party the flags count as 0, and the message then depends on the number
    // of party members alone.
    const int flags = r && r->pParty ? r->pParty->nFlags : 0;
    return VictoryConditionMessage(CountPartyMembers(), flags);
}

void ShowFightConditions() {
    // Lives on the stack for the length of the modal loop. RunModal returns once g_ModalClose is
    // set, and Hide then takes the dialog off the screen before the destructor runs.
    CFightConditions dialog;
    dialog.Build();
    RunModal();
    dialog.Hide();
}
