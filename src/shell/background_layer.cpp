/*
 * Keeps one decorated background that successive screens share, and one caption bar.
 * PushBackground builds the layer on first use and afterwards only changes its picture, title and
 * parent; PopBackground parks it while other users remain and destroys it with the last. The layer
 * stacks a backdrop, two animated bands, a title plate and a text canvas, and one timer drives the
 * bands. The caption is a separate global without a user count, and CloseCaptionedScreen gives up
 * both.
 */
#include "shell/background_layer.h"
#include "ui/fading_caption.h"

#include "engine/controls.h"
#include "engine/screen_buffer.h"
#include "engine/text_printer.h"
#include "shell/drop_window.h"
#include "ui/animation_timers.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"

#include <cstring>
#include <string>

// Set from the first push until the pop that finds no other user.
CBackgroundLayer* g_BackgroundLayer = nullptr;
// Pushes not yet popped; it decides whether PopBackground parks the layer or deletes it.
uint32_t g_BackgroundUsers = 0;
CCaptionLabel* g_CaptionLabel = nullptr;

namespace {

constexpr uint32_t kTopBand = 529666, kBottomBand = 529665;
constexpr uint32_t kTitlePlate = 529696;

}  // namespace

// ------------------------------------------------------------------ bands

CBackgroundBand::~CBackgroundBand() { CBackgroundBand::Reset(); }

// The band owns m_strip but has also handed it to the base class through SetTrack, so the base is
// reset before the strip is freed. Clearing the pointer keeps the destructor's call from freeing
// it twice.
void CBackgroundBand::Reset() {
    CSpriteWindow::Reset();
    if (m_strip) {
        m_strip->Free();
        delete m_strip;
        m_strip = nullptr;
    }
}

// The strip holds nine frames one above the other, each as tall as the band. Call this on a new or
// reset band, because m_strip is overwritten.
void CBackgroundBand::CreateBand(uint32_t z, int index, CAnimationTimer* timer, CNode* parent) {
    m_index = index;
    m_frame = 0;
    m_strip = new CSurface;
    LoadArchiveImage(m_strip, index == 0 ? kTopBand : kBottomBand, 0);
    if (m_strip->Format() == kFormat8) m_strip->SetColourKey8(0);
    // The bottom band ends at 540 + 60 = 600.
    const CRect rect = index == 0 ? CRect{0, 0, 800, 56} : CRect{0, 540, 800, 60};
    Create(rect, z, timer, parent);
    SetTrack(m_strip, CSize{800, Height()}, 9, nullptr);
}

// Shows the current frame, then steps on, so m_frame runs from 0 to 8 and wraps. In a band 60
// high, frame 3 is cut from y = 180.
int CBackgroundBand::NextFrame() {
    SetSourceRect(CRect{0, m_frame * Height(), 800, Height()});
    m_frame = m_frame + 1 > 8 ? 0 : m_frame + 1;
    return 1;
}

// ------------------------------------------------------------------ layer

CBackgroundLayer::~CBackgroundLayer() { Destroy(); }

// Looked up by id on each call instead of keeping a pointer. The result is null without an id or a
// matching timer, so callers that use it must check.
CAnimationTimer* CBackgroundLayer::Timer() const { return m_timerId ? FindAnimationTimer(m_timerId) : nullptr; }

// Builds the parts without attaching them; Attach has to follow. The offsets from z put the
// backdrop at +1, bands and plate at +2 and the title at +3, and SetZOrder must use the same ones.
void CBackgroundLayer::Create(uint32_t pictureId, const char* title, int animate, int visible, uint32_t z,
                              CNode* parent) {
    // With no animation timers the id stays 0 and Animate does nothing.
    m_timerId = AnimationTimersExist() ? AddAnimationTimer() : 0;
    for (int i = 0; i < 2; ++i) {
        m_bands[i] = new CBackgroundBand;
        m_bands[i]->CreateBand(z + 2, i, Timer(), parent);
        m_bands[i]->SetVisible(visible);
    }
    m_plate = new CPictureWindow;
    m_plate->LoadImage(CPoint{0, 0}, z + 2, kTitlePlate, parent, 0);
    m_plate->SetVisible(visible);
    m_title = new CCanvasWindow;
    m_title->CreateCanvas(CPoint{0, 0}, z + 3, CSize{312, 47}, parent);
    m_title->SetVisible(visible);
    m_pictureId = pictureId;
    m_backdrop = new CPictureWindow;
    m_backdrop->LoadImage(CPoint{0, 0}, z + 1, pictureId, parent, 0);
    ++m_pictureLoads;
    m_backdrop->SetVisible(visible);
    SetTitle(title);
    Animate(animate);
}

void CBackgroundLayer::Attach() {
    for (CBackgroundBand* b : m_bands)
        if (b) b->AttachAnimated(1);
    for (CWindow* w :
         {static_cast<CWindow*>(m_backdrop), static_cast<CWindow*>(m_plate), static_cast<CWindow*>(m_title)})
        if (w) w->Attach();
}

void CBackgroundLayer::Detach() {
    for (CBackgroundBand* b : m_bands)
        if (b) b->Detach();
    for (CWindow* w :
         {static_cast<CWindow*>(m_title), static_cast<CWindow*>(m_plate), static_cast<CWindow*>(m_backdrop)})
        if (w) w->Detach();
}

void CBackgroundLayer::SetParent(CNode* parent) {
    for (CWindow* w :
         {static_cast<CWindow*>(m_bands[0]), static_cast<CWindow*>(m_bands[1]), static_cast<CWindow*>(m_backdrop),
          static_cast<CWindow*>(m_plate), static_cast<CWindow*>(m_title)})
        if (w) w->SetParent(parent);
}

void CBackgroundLayer::SetVisible(int flag) {
    for (CWindow* w :
         {static_cast<CWindow*>(m_bands[0]), static_cast<CWindow*>(m_bands[1]), static_cast<CWindow*>(m_backdrop),
          static_cast<CWindow*>(m_plate), static_cast<CWindow*>(m_title)})
        if (w) w->SetVisible(flag);
}

void CBackgroundLayer::SetZOrder(uint32_t z) {
    if (m_backdrop) m_backdrop->SetZOrder(z + 1);
    for (CBackgroundBand* b : m_bands)
        if (b) b->SetZOrder(z + 2);
    if (m_plate) m_plate->SetZOrder(z + 2);
    if (m_title) m_title->SetZOrder(z + 3);
}

void CBackgroundLayer::Animate(int on) {
    CAnimationTimer* timer = Timer();
    if (!timer) return;
    if (on) timer->Start(300);
    else timer->Stop();
}

void CBackgroundLayer::SetPicture(uint32_t id) {
    // The same picture is not loaded again, so screens that share one switch without a reload.
    if (id == m_pictureId || !m_backdrop) return;
    m_pictureId = id;
    // LoadImage wants the position, depth and parent again, so the last two are read back from the
    // window to stay as they were.
    m_backdrop->LoadImage(CPoint{0, 0}, m_backdrop->zOrder, id, static_cast<CNode*>(m_backdrop->parent), 0);
    ++m_pictureLoads;
}

// Fits the plate to the title by cutting off its left part. Five characters give a cut of (16 - 5)
// * 12 = 132, so the plate shows its source from x = 132 and is 180 wide. From 15 characters on
// the full 312 are used, and a null title counts as empty.
void CBackgroundLayer::SetTitle(const char* text) {
    if (!m_plate) return;
    const int n = text ? static_cast<int>(std::strlen(text)) : 0;
    const int cut = n < 15 ? (16 - n) * 12 : 0;
    m_plate->SetSize(CSize{312 - cut, 48});
    m_plate->SetSourceRect(CRect{cut, 0, 312 - cut, 48});
    if (!m_title || !m_title->OwnedSurface()) return;
    CSurface* s = m_title->OwnedSurface();
    // The canvas is reused for each title, so the old text has to be wiped first. A null title
    // leaves it blank.
    s->Clear(nullptr);
    if (s->HasAlpha()) s->FillAlpha(nullptr, 0);
    CTextPrinter printer(s);
    printer.SetGlyphSize(CSize{12, 24});
    printer.SetColour(0x1084);
    if (text) printer.PrintAtXY(24, 13, text);
    s->SetDirty(1);
}

// Runs twice when PopBackground deletes the layer, once by name and once from the destructor, so
// it must cope with parts already gone. The timer is stopped and removed before the bands that
// were created with it.
void CBackgroundLayer::Destroy() {
    if (m_timerId) {
        if (CAnimationTimer* t = Timer()) t->Stop();
        RemoveAnimationTimer(m_timerId);
        m_timerId = 0;
    }
    Detach();
    DropWindow(m_title);
    DropWindow(m_plate);
    DropWindow(m_backdrop);
    DropWindow(m_bands[0]);
    DropWindow(m_bands[1]);
}

// Each call needs one PopBackground, whether it built the layer or reused it.
void PushBackground(uint32_t pictureId, const char* title, CNode* parent, int animate, int visible, uint32_t z) {
    // A hidden push changes nothing on screen and goes without the update bracket; otherwise
    // BeginUpdate and EndUpdate enclose both branches.
    CScreenBuffer* sb = visible ? GetScreenBuffer() : nullptr;
    if (sb) sb->BeginUpdate();
    if (!g_BackgroundLayer) {
        g_BackgroundLayer = new CBackgroundLayer;
        g_BackgroundLayer->Create(pictureId, title, animate, visible, z, parent);
        g_BackgroundLayer->Attach();
    } else {
        // The layer is off the screen while its picture and title change. It may already be
        // detached and without a parent, left that way by an earlier pop.
        g_BackgroundLayer->Detach();
        g_BackgroundLayer->SetVisible(visible);
        g_BackgroundLayer->SetPicture(pictureId);
        g_BackgroundLayer->SetTitle(title);
        g_BackgroundLayer->Attach();
        g_BackgroundLayer->SetParent(parent);
        g_BackgroundLayer->SetZOrder(z);
        g_BackgroundLayer->Animate(animate);
    }
    ++g_BackgroundUsers;
    if (sb) sb->EndUpdate();
}

// With two pushes, the first pop detaches the layer, clears its parent and stops its timer; the
// second destroys it. The earlier user's picture and title are not brought back, so a screen that
// wants them has to push again.
void PopBackground() {
    if (g_BackgroundLayer) {
        CUpdateScope update;
        if (g_BackgroundUsers > 1) {
            g_BackgroundLayer->Detach();
            g_BackgroundLayer->SetParent(nullptr);
            g_BackgroundLayer->Animate(0);
        } else {
            g_BackgroundLayer->Destroy();
            delete g_BackgroundLayer;
            g_BackgroundLayer = nullptr;
        }
    }
    // The count is unsigned, so a pop without a push must not take it below 0.
    if (g_BackgroundUsers > 0) --g_BackgroundUsers;
}

void AnimateBackground(int on) {
    if (!g_BackgroundLayer) return;
    CUpdateScope update;
    g_BackgroundLayer->Animate(on);
}

// ---------------------------------------------------------------- caption

void CCaptionLabel::Create(const CPoint& point, uint32_t z) {
    m_picture = new CPictureWindow;
    m_picture->LoadImage(point, z + 1, kCaptionBarImage, nullptr, 0);
    // The bar's rounded ends let the page show through.
    if (CSurface* s = m_picture->OwnedSurface(); s && s->Format() == kFormat8) s->SetColourKey8(0);
    m_picture->Attach();
    m_canvas = new CCanvasWindow;
    // The canvas takes the bar's size so that text positions count from the bar's corner. The
    // constants stand in when the picture reports no size.
    const CSize size{m_picture->w > 0 ? m_picture->w : kCaptionBarWidth,
                     m_picture->h > 0 ? m_picture->h : kCaptionBarHeight};
    m_canvas->CreateCanvas(point, z + 2, size, nullptr);
    m_canvas->Attach();
}

// Replaces the text and shows both windows. m_picture needs no test of its own, as Create makes it
// before the canvas.
void CCaptionLabel::SetText(const char* text) {
    if (!m_canvas || !m_canvas->OwnedSurface()) return;
    CUpdateScope update;
    CSurface* s = m_canvas->OwnedSurface();
    s->Clear(nullptr);
    if (s->HasAlpha()) s->FillAlpha(nullptr, 0);
    // At most 100 bytes are read and printed. TextX gets the shortened length, so the position
    // fits what is drawn.
    const int n = text ? static_cast<int>(strnlen(text, 100)) : 0;
    CTextPrinter printer(s);
    printer.SetColour(0x7FFF);
    printer.outline = 1;
    printer.outlineColour = 0x2108;
    if (n) {
        // The copy supplies the terminating zero that a shortened text lacks.
        const std::string cut(text, static_cast<size_t>(n));
        printer.PrintAtXY(TextX(n), 2, cut.c_str());
    }
    s->SetDirty(1);
    m_canvas->SetVisible(1);
    m_picture->SetVisible(1);
}

void CCaptionLabel::SetVisible(int flag) {
    if (m_canvas) m_canvas->SetVisible(flag);
    if (m_picture) m_picture->SetVisible(flag);
}

void CCaptionLabel::Destroy() {
    DropWindow(m_canvas);
    DropWindow(m_picture);
}

// While a caption exists a further call is ignored, its z included.
void ShowCaption(uint32_t z) {
    if (g_CaptionLabel) return;
    g_CaptionLabel = new CCaptionLabel;
    g_CaptionLabel->Create(CPoint{0, 575}, z);
}

void SetCaptionText(const char* text) {
    if (!g_CaptionLabel) return;
    g_CaptionLabel->SetText(text);
    // Shows the bar even if SetText returned early for want of a canvas surface.
    g_CaptionLabel->SetVisible(1);
}

// Keeps the label, so SetCaptionText can show it again; ReleaseCaption is what frees it.
void HideCaption() {
    if (!g_CaptionLabel) return;
    CUpdateScope update;
    g_CaptionLabel->SetVisible(0);
}

void ReleaseCaption() {
    if (!g_CaptionLabel) return;
    CUpdateScope update;
    g_CaptionLabel->Destroy();
    delete g_CaptionLabel;
    // Lets the next ShowCaption build a new label.
    g_CaptionLabel = nullptr;
}

// The qualified calls run CContainer's own Hide and Detach, passing over any override in the
// screen's class. One use of the background is given up, but the caption goes entirely.
void CloseCaptionedScreen(CContainer& screen) {
    screen.CContainer::Hide();
    if (screen.bIsAttached()) screen.CContainer::Detach();
    PopBackground();
    ReleaseCaption();
}
