#include "engine/transitions.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/transition_kernels.h"
#include "engine/transition_tables.h"
#include "engine/waits.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

uint32_t g_DissolveSeed = 1;

namespace {

using namespace trans;

constexpr CRect kWhole{0, 0, kW, kH};
constexpr size_t kPageBytes = static_cast<size_t>(kW) * kH * 2;
constexpr int kIrisRadii[13] = {16, 32, 48, 64, 96, 128, 160, 192, 240, 288, 336, 400, 464};

bool (*g_screenEffectsOn)() = nullptr;
const CHeapBuffer* g_transitionWork = nullptr;

bool EffectsOn(uint32_t force) { return force != 0 || !g_screenEffectsOn || g_screenEffectsOn(); }

// The current page c (the one shown) and the work page n after it.
struct Pages {
    CScreenBuffer* sb = GetScreenBuffer();
    uint32_t c = sb ? sb->currentPage : 0;
    uint32_t n = (c + 1) % 3;

    bool Ok() const { return sb && c < 3 && sb->pages[c] && sb->pages[n]; }
    uint16_t* P(uint32_t i) const { return sb->pages[i]->Row16(0); }
    uint16_t* C() const { return P(c); }
    uint16_t* N() const { return P(n); }
    void Show(uint32_t i) const { sb->SelectPage(i); }
    void Blit(const CRect& r) const { sb->BlitRectToWindow(r); }
    void BlitAll() const { sb->BlitAllToWindow(); }
    void DirtyAll() const { sb->dirtyRect = kWhole; }
};

// Frame pacing: a frame lasts at least its minimum, but once a button or a
// key has hurried one, the remaining frames are drawn without waiting.
class Pacer {
public:
    void Start() { start_ = plat::GetTicks(); }
    void End(uint32_t ms) {
        if (hurried_) {
            g_App.bPumpMessage();
            return;
        }
        if (WaitFrameUnlessInput(start_, ms) < ms) hurried_ = true;
    }

private:
    uint32_t start_ = 0;
    bool hurried_ = false;
};

// Steps 1 of every transition to a new picture: compose the new picture into
// page n while page c stays on screen.
void ComposeNext(const Pages& p) {
    p.DirtyAll();
    p.Show(p.n);
    p.sb->Compose();
    p.Show(p.c);
}

// The end of every transition to a new picture: page c holds the whole new
// picture and is shown.
void FinishNext(const Pages& p, bool drain) {
    CopyRect(p.C(), p.N(), kWhole);
    p.Show(p.c);
    p.BlitAll();
    p.DirtyAll();
    if (drain) WaitInputReleased();
}

// The end of every transition to a colour.
void FinishColour(const Pages& p) {
    p.Show(p.c);
    p.BlitAll();
    p.DirtyAll();
}

// The old page, for the transitions that move it around: the image library's
// work buffer when it has room, else a buffer of our own.
class OldPageCopy {
public:
    explicit OldPageCopy(const uint16_t* page) {
        uint16_t* work = nullptr;
        if (g_transitionWork && g_transitionWork->GetSize() >= kPageBytes)
            work = reinterpret_cast<uint16_t*>(g_transitionWork->GetPtrAt(0));
        if (!work) {
            own_.resize(kPageBytes / 2);
            work = own_.data();
        }
        std::memcpy(work, page, kPageBytes);
        data_ = work;
    }
    const uint16_t* Data() const { return data_; }

private:
    std::vector<uint16_t> own_;
    const uint16_t* data_ = nullptr;
};

// Copies (or, with `from` null, fills with the colour) every dissolve block of
// page c in the shared block order. Nothing else changes the window between
// two pauses, so the blocks of each run of 75 are shown together at its pause,
// in one update of the window: just those blocks, not the rectangle around
// them, which spans nearly the whole page.
void DissolveBlocks(const Pages& p, const uint16_t* from, uint16_t colour) {
    constexpr uint32_t kRun = 75;
    Pacer pacer;
    plat::Rect changed[kRun];
    uint16_t* c = p.C();
    for (uint32_t i = 0; i < kDissolveBlocks; ++i) {
        const CRect r = DissolveBlockRect(NextDissolveBlock(g_DissolveSeed));
        if (from) CopyRect(c, from, r);
        else FillRect(c, r, colour);
        changed[i % kRun] = plat::Rect{r.x, r.y, r.x + r.w, r.y + r.h};
        if (i % kRun == kRun - 1) {
            plat::PresentRects(c, kW, changed, kRun);
            pacer.Start();
            pacer.End(1);
        }
    }
}

// Both outward columns of the curtain pattern from the centre in frame k.
void OutwardColumns(int k, int& left, int& right) {
    left = std::max(392 - 16 * k, 0);
    right = std::min(392 + 16 * k, kW - 16);
}

// One iris frame inside the bounding square of radius r: `inside` shows within
// the circle and `outside` (or the colour when null) around it. Either source
// may be page c itself, whose pixels are then left as they are.
void IrisFrame(const Pages& p, int index, const uint16_t* inside, const uint16_t* outside, uint16_t colour) {
    const int r = kIrisRadii[index];
    const CRect& sq = g_IrisRects[index];
    uint16_t* c = p.C();
    for (int y = sq.y; y < sq.y + sq.h; ++y) {
        const int hw = IrisHalfWidth(r, y - kCentreY);
        const int in0 = hw < 0 ? sq.x : kCentreX - hw, in1 = hw < 0 ? sq.x : kCentreX + hw;
        if (inside != c) CopyRowSpan(c, inside, y, in0, in1);
        if (outside == c) continue;
        if (outside) {
            CopyRowSpan(c, outside, y, sq.x, in0);
            CopyRowSpan(c, outside, y, in1, sq.x + sq.w);
        } else {
            FillRowSpan(c, y, sq.x, in0, colour);
            FillRowSpan(c, y, in1, sq.x + sq.w, colour);
        }
    }
    p.Blit(sq);
}

// Runs `frames` paced frames of at least `ms` each.
template <typename Frame>
void RunFrames(int frames, uint32_t ms, Frame frame) {
    Pacer pacer;
    for (int f = 0; f < frames; ++f) {
        pacer.Start();
        frame(f);
        pacer.End(ms);
    }
}

// The frame of every transition to a new picture: the new picture composed
// into page n (after `prepare`, which may show a colour first), then the
// frames, then page c holding the new picture and the input drain. With
// `keepOld` the old page is kept aside for the frames.
template <typename Prepare, typename Frame>
void RunToNewPicture(uint32_t force, bool keepOld, int frames, uint32_t ms, Prepare prepare, Frame frame) {
    Pages p;
    if (!EffectsOn(force) || !p.Ok()) return;
    std::optional<OldPageCopy> old;
    if (keepOld) old.emplace(p.C());
    ComposeNext(p);
    prepare(p);
    const uint16_t* oldPage = old ? old->Data() : nullptr;
    RunFrames(frames, ms, [&](int f) { frame(p, oldPage, f); });
    FinishNext(p, true);
}

template <typename Frame>
void RunToNewPicture(uint32_t force, bool keepOld, int frames, uint32_t ms, Frame frame) {
    RunToNewPicture(
        force, keepOld, frames, ms, [](const Pages&) {}, frame);
}


}  // namespace

void RegisterScreenEffectsQuery(bool (*effectsOn)()) { g_screenEffectsOn = effectsOn; }

void SetTransitionWorkBuffer(const CHeapBuffer* buffer) { g_transitionWork = buffer; }

// --------------------------------------------------------------------- fades

void FadeBetweenColour(uint16_t colour, uint32_t direction) {
    Pages p;
    if (!p.Ok()) return;
    p.Show(p.n);
    RunFrames(32, 20, [&](int k) {
        const uint32_t level = direction == 0 ? 8 * k + 7 : 256 - (8 * k + 7);
        // The whole page blends in about a millisecond here, so one pump per
        // frame (in its wait) keeps the window as responsive as a pump per row.
        BlendRectToColour(level, p.N(), p.C(), kWhole, colour);
        p.BlitAll();
    });
    if (direction == 0) CopyRect(p.C(), p.N(), kWhole);
    FinishColour(p);
}

void FadeOutToColour(uint16_t colour) { FadeBetweenColour(colour, 0); }

void FadeInFromColour(uint16_t colour) {
    Pages p;
    if (!p.Ok()) return;
    p.DirtyAll();
    p.sb->Compose();
    FadeBetweenColour(colour, 1);
}

// ----------------------------------------------------------------- dissolves

void TransDissolveToColour(uint16_t colour, uint32_t force) {
    Pages p;
    if (!EffectsOn(force) || !p.Ok()) return;
    DissolveBlocks(p, nullptr, colour);
    FinishColour(p);
}

void TransDissolveFromColour(uint16_t colour, uint32_t force) {
    RunToNewPicture(
        force, false, 1, 0,
        [&](const Pages& p) {
            FillRect(p.C(), kWhole, colour);
            p.BlitAll();
        },
        [](const Pages& p, const uint16_t*, int) { DissolveBlocks(p, p.N(), 0); });
}

void TransDissolve(uint32_t force) {
    RunToNewPicture(force, false, 1, 0, [](const Pages& p, const uint16_t*, int) { DissolveBlocks(p, p.N(), 0); });
}

// -------------------------------------------------------------------- mosaic

uint16_t TransMosaicOut(uint32_t force) {
    Pages p;
    if (!EffectsOn(force) || !p.Ok()) return 0;
    CopyRect(p.N(), p.C(), kWhole);
    p.Show(p.n);
    RunFrames(8, 50, [&](int f) {
        Pixelate(p.N(), p.N(), 4 + f);
        p.BlitAll();
    });
    p.Show(p.c);
    p.DirtyAll();
    return p.N()[0];
}

// Composes the new picture into page c and shows page n (after `prepare`),
// where the frames bring the new picture in; then shows page c.
template <typename Prepare, typename Frame>
void RunOnWorkPage(const Pages& p, int frames, uint32_t ms, Prepare prepare, Frame frame) {
    p.DirtyAll();
    p.sb->Compose();
    p.Show(p.n);
    prepare();
    RunFrames(frames, ms, frame);
    p.Show(p.c);
    p.BlitAll();
    p.DirtyAll();
    WaitInputReleased();
}

void TransMosaicIn(uint32_t force) {
    Pages p;
    if (!EffectsOn(force) || !p.Ok()) return;
    RunOnWorkPage(
        p, 8, 50, [] {},
        [&](int f) {
            Pixelate(p.N(), p.C(), 11 - f);
            p.BlitAll();
        });
}

// ------------------------------------------------------- bands and curtains

namespace {

void CopyColumns(const Pages& p, uint16_t* dst, const uint16_t* src, int left, int right) {
    const CRect l{left, 0, 16, kH}, r{right, 0, 16, kH};
    CopyRect(dst, src, l);
    CopyRect(dst, src, r);
    p.Blit(l);
    p.Blit(r);
}

}  // namespace

void TransBandsCloseVert(uint16_t colour, uint32_t force) {
    Pages p;
    if (!EffectsOn(force) || !p.Ok()) return;
    RunFrames(25, 9, [&](int k) {
        const CRect l{16 * k, 0, 16, kH}, r{784 - 16 * k, 0, 16, kH};
        FillRect(p.C(), l, colour);
        FillRect(p.C(), r, colour);
        p.Blit(l);
        p.Blit(r);
    });
    FinishColour(p);
}

void TransBandsOpenVert(uint16_t colour, uint32_t force) {
    Pages p;
    if (!EffectsOn(force) || !p.Ok()) return;
    // Page n shows the colour and then the columns of the new picture.
    const auto showColour = [&] {
        FillRect(p.N(), kWhole, colour);
        p.BlitAll();
    };
    RunOnWorkPage(p, 26, 9, showColour, [&](int k) {
        int left, right;
        OutwardColumns(k, left, right);
        CopyColumns(p, p.N(), p.C(), left, right);
    });
}

void TransCurtainVert(uint32_t open, uint32_t force) {
    RunToNewPicture(force, false, open ? 26 : 25, 9, [&](const Pages& p, const uint16_t*, int k) {
        int left, right;
        if (open) OutwardColumns(k, left, right);
        else left = 16 * k, right = 784 - 16 * k;
        CopyColumns(p, p.C(), p.N(), left, right);
    });
}

// -------------------------------------------------------------------- irises

void TransIrisCloseToColour(uint16_t colour, uint32_t force) {
    Pages p;
    if (!EffectsOn(force) || !p.Ok()) return;
    RunFrames(13, 50, [&](int f) { IrisFrame(p, 12 - f, p.C(), nullptr, colour); });
    FillRect(p.C(), kWhole, colour);
    FinishColour(p);
}

void TransIrisOpenFromColour(uint16_t colour, uint32_t force) {
    RunToNewPicture(
        force, false, 13, 50,
        [&](const Pages& p) {
            FillRect(p.C(), kWhole, colour);
            p.BlitAll();
        },
        [&](const Pages& p, const uint16_t*, int f) { IrisFrame(p, f, p.N(), nullptr, colour); });
}

void TransIris(uint32_t open, uint32_t force) {
    RunToNewPicture(force, false, 13, 50, [&](const Pages& p, const uint16_t*, int f) {
        if (open) IrisFrame(p, f, p.N(), p.C(), 0);
        else IrisFrame(p, 12 - f, p.C(), p.N(), 0);
    });
}

// ------------------------------------------------------------ sweeps, wipes

void TransSlantSweep(uint32_t direction, uint32_t force) {
    RunToNewPicture(force, false, 18, 40, [&](const Pages& p, const uint16_t*, int k) {
        for (int y = 0; y < kH; ++y) {
            const bool top = y < kCentreY;
            // The top half takes the right of the line and the bottom half its
            // left (the other way round for a non-zero direction); the last
            // frame's line is horizontal: whole rows.
            const int x = k == 17 ? (top ? 0 : kW) : SweepColumn(k, y);
            if (top == (direction == 0)) CopyRowSpan(p.C(), p.N(), y, x, kW);
            else CopyRowSpan(p.C(), p.N(), y, 0, k == 17 ? kW : x);
        }
        p.BlitAll();
    });
}

void TransSlantWipe(uint32_t direction, uint32_t force) {
    RunToNewPicture(force, false, 20, 15, [&](const Pages& p, const uint16_t*, int f) {
        const int k = direction == 0 ? f + 1 : 19 - f;
        int x0 = kW, x1 = 0;
        for (int y = 0; y < kH; ++y) {
            const int left = kW - 70 * k + y;
            CopyRowSpan(p.C(), p.N(), y, left, left + 70);
            x0 = std::min(x0, std::max(left, 0));
            x1 = std::max(x1, std::min(left + 70, kW));
        }
        if (x0 < x1) p.Blit(CRect{x0, 0, x1 - x0, kH});
    });
}

void TransBlinds(uint32_t order, uint32_t force) {
    RunToNewPicture(force, false, 16, 30, [&](const Pages& p, const uint16_t*, int f) {
        const int rem = order == 0 ? (f + 1) % 16 : 15 - f;
        for (int y = rem; y < kH; y += 16) CopyRowSpan(p.C(), p.N(), y, 0, kW);
        p.BlitAll();
    });
}

void TransDiagonalWipe(uint32_t /*direction: makes no difference*/, uint32_t force) {
    RunToNewPicture(force, false, 45, 15, [](const Pages& p, const uint16_t*, int f) {
        const int d = 20 * (f + 1);
        for (int y = 0; y < kH; ++y) {
            const int h = DiagonalHalfWidth(y, d), hp = DiagonalHalfWidth(y, d - 20);
            CopyRowSpan(p.C(), p.N(), y, kCentreX - h, kCentreX - hp);
            CopyRowSpan(p.C(), p.N(), y, kCentreX + hp, kCentreX + h);
        }
        p.BlitAll();
    });
}

// ------------------------------------------------------ splits and interlace

namespace {

// Frame of a split: the two halves of `moving` pushed apart by `shift` (top and
// bottom, or left and right), `still` showing in the gap.
void SplitFrame(const Pages& p, const uint16_t* moving, const uint16_t* still, bool vertical, int shift) {
    uint16_t* c = p.C();
    if (vertical) {
        for (int y = 0; y < kH; ++y) {
            const int src = y < kCentreY ? y + shift : y - shift;
            const bool fromMoving = y < kCentreY ? src < kCentreY : src >= kCentreY;
            if (fromMoving && src >= 0 && src < kH)
                std::memcpy(c + static_cast<ptrdiff_t>(y) * kW, moving + static_cast<ptrdiff_t>(src) * kW,
                            size_t{kW} * 2);
            else
                std::memcpy(c + static_cast<ptrdiff_t>(y) * kW, still + static_cast<ptrdiff_t>(y) * kW, size_t{kW} * 2);
        }
    } else {
        const int half = kW / 2;
        const int n = std::max(half - shift, 0);
        for (int y = 0; y < kH; ++y) {
            uint16_t* row = c + static_cast<ptrdiff_t>(y) * kW;
            const uint16_t* m = moving + static_cast<ptrdiff_t>(y) * kW;
            std::memcpy(row, still + static_cast<ptrdiff_t>(y) * kW, size_t{kW} * 2);
            std::memcpy(row, m + (half - n), static_cast<size_t>(n) * 2);     // the left half's right part
            std::memcpy(row + kW - n, m + half, static_cast<size_t>(n) * 2);  // the right half's left part
        }
    }
    p.BlitAll();
}

}  // namespace

void TransSplitVert(uint32_t open, uint32_t force) {
    RunToNewPicture(force, true, 15, 15, [&](const Pages& p, const uint16_t* old, int f) {
        // Open: the old halves move apart over the new picture; closed: the new
        // halves come together over the old one.
        if (open) SplitFrame(p, old, p.N(), true, 20 * (f + 1));
        else SplitFrame(p, p.N(), old, true, 20 * (14 - f));
    });
}

void TransSplitHoriz(uint32_t open, uint32_t force) {
    RunToNewPicture(force, true, 16, 15, [&](const Pages& p, const uint16_t* old, int f) {
        if (open) SplitFrame(p, old, p.N(), false, 25 * f);
        else SplitFrame(p, p.N(), old, false, 25 * (15 - f));
    });
}

void TransInterlace(uint32_t direction, uint32_t force) {
    RunToNewPicture(force, true, 40, 15, [&](const Pages& p, const uint16_t* old, int f) {
        // Direction 0: the new picture's rows slide in (even rows from the
        // right, odd rows from the left); otherwise the old picture's rows
        // slide out the same ways over the new one.
        const int k = direction == 0 ? f : 39 - f;
        const int offset = kW - 20 * k;
        const int n = kW - offset;
        const uint16_t* moving = direction == 0 ? p.N() : old;
        const uint16_t* still = direction == 0 ? old : p.N();
        for (int y = 0; y < kH; ++y) {
            uint16_t* row = p.C() + static_cast<ptrdiff_t>(y) * kW;
            std::memcpy(row, still + static_cast<ptrdiff_t>(y) * kW, size_t{kW} * 2);
            if (n <= 0) continue;
            if ((y & 1) == 0)
                std::memcpy(row + offset, moving + static_cast<ptrdiff_t>(y) * kW, static_cast<size_t>(n) * 2);
            else std::memcpy(row, moving + static_cast<ptrdiff_t>(y) * kW + offset, static_cast<size_t>(n) * 2);
        }
        p.BlitAll();
    });
}

// ---------------------------------------------------------------------- zoom

void TransZoom(uint32_t grow, uint32_t force) {
    RunToNewPicture(force, false, 13, 50, [&](const Pages& p, const uint16_t*, int f) {
        if (grow) {
            const CRect& r = g_ZoomRects[f + 1];
            CopyRect(p.C(), p.N(), r);
            p.Blit(r);
            return;
        }
        // The ring between the next larger and the next smaller rectangle.
        const int i = 12 - f;
        const CRect& outer = g_ZoomRects[i + 1];
        const CRect& inner = g_ZoomRects[i];
        for (int y = outer.y; y < outer.y + outer.h; ++y) {
            if (y < inner.y || y >= inner.y + inner.h || inner.w == 0) {
                CopyRowSpan(p.C(), p.N(), y, outer.x, outer.x + outer.w);
            } else {
                CopyRowSpan(p.C(), p.N(), y, outer.x, inner.x);
                CopyRowSpan(p.C(), p.N(), y, inner.x + inner.w, outer.x + outer.w);
            }
        }
        p.Blit(outer);
    });
}
