// The staging commands that change what the screen shows: movies, pictures
// over the scene (event pictures, portraits, items, cards, images and the
// person card), full-screen backgrounds and the screen transitions.
#include "events/script_pictures.h"

#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "events/event_files.h"
#include "events/event_manager.h"
#include "events/references.h"
#include "events/script_commands.h"
#include "events/script_player.h"
#include "persons/person_card_window.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "ui/animation_timers.h"
#include "ui/card_window.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "ui/place_pictures.h"
#include "world/careers.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/item_records.h"
#include "world/item_table.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <algorithm>

namespace {

// Each command here resolves its reference, builds an attached window for it and hands that window
// to the script player, which then holds the picture with its frame, or the background. Later
// commands therefore close things through the player, not through pointers kept here. Window
// changes are made inside an update scope, mostly together with their transition, so that old and
// new screen meet in one step; the fade of an event picture is the exception and opens a scope for
// each step. The background, transition and movie commands close the talk window before anything
// else.
constexpr uint32_t kPictureZ = 1776;
constexpr uint32_t kFrameZ = 1775;
constexpr uint32_t kBackgroundZ = 1775;
constexpr uint32_t kEventPictureBase = 0x18001;
constexpr uint32_t kItemFrameImage = 0x110C9;
constexpr int kCentre = 32767;
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
constexpr int kFadeFrameTenths = 4;  // 40 ms
constexpr int kWhite = 0xFFFF;

// How opaque each event picture 0..69 is drawn over the scene.
constexpr uint8_t kEventPictureOpacity[70] = {200, 200, 200, 180, 200, 180, 153, 153, 200, 200, 200, 180, 180, 180,
                                              180, 153, 153, 153, 180, 200, 200, 180, 153, 200, 180, 180, 153, 180,
                                              180, 180, 255, 180, 180, 153, 200, 140, 180, 180, 200, 200, 200, 180,
                                              180, 180, 200, 230, 180, 200, 230, 200, 180, 230, 255, 230, 230, 180,
                                              200, 230, 230, 230, 200, 200, 200, 230, 255, 230, 255, 180, 180, 230};

// The pointer is dereferenced as it comes, so a script player must exist before anything here that
// reaches for it is called.
EventScriptPlayer& Player() { return *GetEventScriptPlayer(); }

// The talk window closes, and its last words leave the screen with it.
void CloseTalk() {
    CEventTalk& talk = GetEventTalk();
    if (!talk.bIsOpen()) return;
    talk.End();
    talk.HidePictures();
}

// Gives an attached window with a 16-bit 555 surface of the given size, or null. The callers draw
// into the surface and call SetVisible afterwards.
CPictureWindow* NewSurfaceWindow(const CPoint& at, uint32_t z, const CSize& size) {
    auto* window = new CPictureWindow;
    if (!window->CreateSurface(at, z, kFormat555, size, nullptr, nullptr, nullptr, nullptr, 0, 0)) {
        // The window is not attached yet at this point, so deleting it is all the clearing up a
        // failure needs.
        delete static_cast<CListElement*>(window);
        return nullptr;
    }
    window->Attach();
    return window;
}

CPictureWindow* NewImageWindow(uint32_t z, uint32_t image) {
    auto* window = new CPictureWindow;
    // A failed load, a missing surface and a surface without width all count as failure, so a
    // caller that gets a window can read its surface size directly.
    if (!window->LoadImage(CPoint{0, 0}, z, image, nullptr, 0) || !window->OwnedSurface() ||
        window->OwnedSurface()->width <= 0) {
        delete static_cast<CListElement*>(window);
        return nullptr;
    }
    window->Attach();
    return window;
}

// The picture of a kind; null when the reference names nothing.
CPictureWindow* MakePicture(int kind, int id, uint8_t* opacity) {
    // Only kind 0 writes the opacity; for the other kinds the caller's starting value of 255
    // stands.
    switch (kind) {
    case 0: {
        // Event picture 5 loads image 0x18006 and is drawn at opacity 180. An id past the table
        // still loads, at full opacity.
        if (id < 0) return nullptr;
        *opacity = static_cast<uint8_t>(GetEventPictureOpacity(id));
        return NewImageWindow(kPictureZ, kEventPictureBase + static_cast<uint32_t>(id));
    }
    case 1: {
        const int person = ResolvePersonRef(id);
        if (!bIsAnyPersonId(person)) return nullptr;
        CPictureWindow* w = NewSurfaceWindow(CPoint{0, 0}, kPictureZ, CSize{304, 400});
        if (!w) return nullptr;
        // The surface is filled with colour 0 first, so that whatever the face leaves uncovered is
        // black.
        w->OwnedSurface()->FillRect(nullptr, 0);
        DrawOfficerCompositeFace(w->OwnedSurface(), person, nullptr);
        return w;
    }
    case 2: {
        const int item = ResolveItemRef(id);
        if (item < 0 || item >= 600) return nullptr;
        const int picture = GetItemById(item).GetPicture();
        // Picture values from ITEM_NO_PICTURE upwards mean the item has none. They are turned away
        // before the value is added to the image base.
        if (picture >= ITEM_NO_PICTURE) return nullptr;
        return NewImageWindow(kPictureZ, ITEM_PICTURE_IMAGE_BASE + static_cast<uint32_t>(picture));
    }
    case 3: {
        const int entry = ResolveCardRef(id);
        // The entry is checked before the card window is allocated, so a bad reference leaves
        // nothing to delete.
        if (entry < 0 || entry > 1117) return nullptr;
        auto* card = new CPortraitWindow;
        card->Create(entry, kPictureZ, CPoint{0, 0}, nullptr, 255, 0);
        card->Attach();
        return card;
    }
    case 4: {
        // Script variable 31 gives the upper 16 bits of the image number and the id the lower 16:
        // 0x1001 and 0x501C make 0x1001501C. A script has to set the variable before it asks for
        // the image.
        const uint32_t base = static_cast<uint32_t>(Player().GetVariable(31)) << 16;
        return NewImageWindow(kPictureZ, base + static_cast<uint32_t>(id));
    }
    case 5: {
        const int person = ResolvePersonRef(id);
        // The card takes persons 0 to 839 only, a check of its own beside the one the portrait
        // kind uses. The class shown on it is worked out for service under the protagonist.
        if (person < 0 || person > 839) return nullptr;
        return MakePersonCardWindow(person, GetServiceOfferClass(person, GetProtagonistId()), kPictureZ);
    }
    default: return nullptr;
    }
}

// Kind 0 gets a black surface exactly as large as the picture, kind 2 a ready image set 5 pixels
// up and left, so an item at (100, 50) has its frame at (95, 45). Other kinds have no frame, and a
// failed frame is null as well, so users of the result test it. Its z of 1775 keeps it beneath the
// picture at 1776.
CPictureWindow* MakeFrame(int kind, const CRect& at) {
    if (kind == 0) {
        CPictureWindow* frame = NewSurfaceWindow(CPoint{at.x, at.y}, kFrameZ, CSize{at.w, at.h});
        if (frame) frame->OwnedSurface()->FillRect(nullptr, 0);
        return frame;
    }
    if (kind == 2) {
        CPictureWindow* frame = NewImageWindow(kFrameZ, kItemFrameImage);
        if (frame) frame->SetPos(CPoint{at.x - 5, at.y - 5});
        return frame;
    }
    return nullptr;
}

// The fade-in of an event picture: the black frame darkens the scene
// first, then the picture rises to its own opacity. Input ends the waiting,
// not the steps.
void FadeInEventPicture(CPictureWindow* picture, CPictureWindow* frame, uint8_t opacity) {
    bool waiting = true;
    auto Step = [&](int frameOpacity, int pictureOpacity) {
        {
            // The scope closes before the wait below, so each step's pair of opacities reaches the
            // screen and is then held for its time.
            CUpdateScope update;
            if (frame) frame->SetOpacity(static_cast<uint8_t>(frameOpacity));
            picture->SetOpacity(static_cast<uint8_t>(pictureOpacity));
        }
        // After the first input the flag stays false, and the steps left run through without a
        // pause to the same end state.
        if (waiting && !bWaitTenthsUnlessInput(kFadeFrameTenths)) waiting = false;
    };
    // The frame goes 25, 51, 76, 102, 127 while the picture stays unseen; then it goes 153, 178,
    // 204, 229, 255 while a picture of opacity 200 rises 40, 80, 120, 160, 200. Uncut, the ten
    // steps take about 400 ms.
    for (int k = 1; k <= 5; ++k) Step(255 * k / 10, 0);
    for (int k = 1; k <= 5; ++k) Step(255 * (5 + k) / 10, opacity * k / 5);
    {
        CUpdateScope update;
        if (frame) frame->SetOpacity(255);
        picture->SetOpacity(opacity);
        CEventTalk& talk = GetEventTalk();
        talk.ShowPortraitPart(0);
        if (talk.bIsOpen() && talk.bSpeakerHasPortrait()) talk.ShowPortraitPart(1);
    }
    // A key or click that cut the waits short must be let go here, or the next command that waits
    // for input could take it as its own.
    WaitInputReleased();
}

// The player's marked scene comes back when nothing covers it any more.
void ShowMarkersWhenUncovered() {
    if (Player().bMarkersOn() && !Player().bHasBackground()) {
        g_Navigator.SceneShowMarkers(1);
        SetUiTimer(1);
    }
}

// The background shares z 1775 with the picture frames and lies below the pictures at 1776, so a
// script picture can be shown over it.
CPictureWindow* NewBackground() {
    CPictureWindow* w = NewSurfaceWindow(CPoint{0, 0}, kBackgroundZ, CSize{kScreenW, kScreenH});
    return w;
}

// Copies the picture whole, or with `keepClear` an 8-bit picture's colour
// index 0 left clear, so that what the surface holds shows through there.
void DrawCentredPicture(CSurface* surface, uint32_t image, bool keepClear = false) {
    CSurface copy;
    // An image that does not load leaves the surface as the caller prepared it.
    if (!LoadArchiveImage(&copy, image, 0)) return;
    if (keepClear && copy.Format() == kFormat8) copy.SetColourKey8(0);
    else copy.ClearColourKey();
    // On the 800 by 600 background a 640 by 480 image lands at (80, 60).
    const CRect dest{(surface->width - copy.width) / 2, (surface->height - copy.height) / 2, copy.width, copy.height};
    surface->Blit(&copy, &dest, nullptr, 255);
    copy.Free();
}

// The caller has already put a dimmed copy of the screen on the surface. An id that names nothing
// draws nothing, and that copy is what remains to be seen.
void DrawBackground(CSurface* s, int kind, int id) {
    switch (kind) {
    case 0:
        DrawCentredPicture(s, (static_cast<uint32_t>(Player().GetVariable(31)) << 16) + static_cast<uint32_t>(id));
        break;
    case 1: {
        const int place = ResolvePlaceRef(id);
        if (bIsValidPlaceId(place)) DrawPlaceImageAlt(s, place);
        break;
    }
    case 2: {
        const int scene = ResolveSceneRef(id);
        const int place = g_Shell.GetCurrentPlace();
        // Scenes 0 to 38 are drawn for the place the player is in, with that facility's keeper. Of
        // the higher numbers only those in the small table have an image; 40 and 41, for example,
        // draw nothing.
        if (scene >= 0 && scene < 39) {
            DrawPlaceImageWithFacility(s, static_cast<uint32_t>(scene), place, GetFacilityKeeper(place, scene));
        } else {
            static const struct {
                int scene;
                uint32_t image;
            } kScenes[] = {{39, 0x10012003}, {42, 0x1001501C}, {43, 0x1001500A}, {44, 0x21000016}, {45, 0x21000000}};
            for (const auto& e : kScenes)
                if (e.scene == scene) DrawCentredPicture(s, e.image);
        }
        break;
    }
    case 3:
        // A banner lies over the dimmed screen as the banner overlay does: the
        // screen stays seen around its band.
        if (id >= 0 && id <= 2) DrawCentredPicture(s, FACILITY_BANNER_BASE + static_cast<uint32_t>(id), true);
        else if (id == 3) DrawCentredPicture(s, 0x81507);
        else if (id == 4) DrawCentredPicture(s, 1);
        else if (id == 5) DrawCentredPicture(s, 0x81508);
        break;
    default: break;
    }
}

}  // namespace

int GetEventPictureOpacity(int id) { return id >= 0 && id < 70 ? kEventPictureOpacity[id] : 255; }

// Each axis is tested by itself, so a script can centre across and still give its own y. A 304 by
// 400 portrait centred on both goes to x 248 and y 90, where the true middle would be y 100.
CPoint PlaceScriptPicture(int x, int y, const CSize& size) {
    if (x == kCentre) x = (kScreenW - size.w) / 2;
    if (y == kCentre) y = (kScreenH - size.h) * 9 / 20;
    return CPoint{x, y};
}

// The callers change their windows first and call this inside the same update scope, so the effect
// runs between the old screen and the new. The dissolve has no direction; the other three use the
// opening flag.
void PlayPictureTransition(int code, int opening) {
    const uint32_t open = static_cast<uint32_t>(opening != 0);
    switch (code) {
    case 1: TransDissolve(0); break;
    case 2: TransSlantSweep(open, 0); break;
    case 3: TransIris(open, 0); break;
    case 4: TransInterlace(open, 0); break;
    default: break;
    }
}

void ShowScriptPicture(int kind, int id, int x, int y, int transition) {
    EventScriptPlayer& player = Player();
    // The earlier picture is given up before the new one is made, so when MakePicture fails the
    // player is left with no picture.
    player.HoldPicture(nullptr, nullptr);
    uint8_t opacity = 255;
    CPictureWindow* picture = nullptr;
    CPictureWindow* frame = nullptr;
    // Only an event picture with transition 1 takes the stepped fade. Other kinds with code 1 get
    // the plain dissolve.
    const bool fade = kind == 0 && transition == 1;
    {
        CUpdateScope update;
        picture = MakePicture(kind, id, &opacity);
        if (!picture) return;
        if (kind == 0) player.SetPictureShown(1);
        // The flag is set only once the picture has really been made, and only for ids the table
        // of 70 covers.
        if (kind == 0 && id >= 0 && id < 70) g_SystemFile.SetExtraFlag(id, 1);
        // A person card centred on both axes goes to a fixed point. With only one axis centred it
        // is placed by size like the rest.
        if (kind == 5 && x == kCentre && y == kCentre) {
            x = 256;
            y = 128;
        }
        const CSize size{picture->OwnedSurface()->width, picture->OwnedSurface()->height};
        const CPoint at = PlaceScriptPicture(x, y, size);
        picture->SetPos(at);
        frame = MakeFrame(kind, CRect(at.x, at.y, size.w, size.h));
        // The player holds both windows from here on, before they are made visible, so
        // CloseScriptPicture can find them.
        player.HoldPicture(picture, frame);
        if (fade) {
            // Both start at opacity 0 before they become visible, otherwise the picture would
            // flash up whole ahead of its fade.
            picture->SetOpacity(0);
            if (frame) frame->SetOpacity(0);
        } else {
            picture->SetOpacity(opacity);
        }
        picture->SetVisible(1);
        if (frame) frame->SetVisible(1);
        if (!fade) PlayPictureTransition(transition, 1);
    }
    // This has to wait until the scope above has closed, since the fade shows each of its steps
    // through a scope of its own.
    if (fade) FadeInEventPicture(picture, frame, opacity);
}

void CloseScriptPicture(int transition) {
    EventScriptPlayer& player = Player();
    // With no picture held not even the transition plays, so a needless close command passes
    // unseen.
    if (!player.bHasPicture()) return;
    CUpdateScope update;
    player.SetPictureShown(0);
    GetEventTalk().ShowPortraitPart(0);
    player.ReleasePictures();
    PlayPictureTransition(transition, 0);
}

void ShowScriptBackground(int kind, int id, int transition) {
    CloseTalk();
    // The timer is off while the background is set up and goes back on only if it was running
    // before. A window that cannot be made returns before the timer is touched.
    const int timer = IsUiTimerOn();
    {
        CUpdateScope update;
        CPictureWindow* w = NewBackground();
        if (!w) return;
        CSurface* s = w->OwnedSurface();
        // The screen is copied while the new window is still hidden, so the window does not appear
        // in its own copy.
        CopyScreenPage(s, -1, 128);
        Player().HoldBackground(w);
        g_Navigator.SceneShowMarkers(0);
        g_Navigator.ShowSceneControls(0);
        SetUiTimer(0);
        DrawBackground(s, kind, id);
        s->SetDirty(1);
        w->SetVisible(1);
        PlayPictureTransition(transition, 1);
    }
    if (timer) SetUiTimer(1);
}

void CloseScriptBackground(int transition) {
    CloseTalk();
    {
        CUpdateScope update;
        Player().ReleaseBackground();
        PlayPictureTransition(transition, 0);
    }
    // This must follow the release, since it asks the player whether a background is still held.
    ShowMarkersWhenUncovered();
}

// Codes 0, 2, 4, 8 and 10 cover the screen and leave a background of the end colour in place; 1,
// 3, 5, 9 and 11 uncover it again. Code 6 freezes the present screen as a background.
void RunScreenTransition(int t) {
    if (t < 0 || t > 11) return;
    CloseTalk();
    const int timer = IsUiTimerOn();
    SetUiTimer(0);
    EventScriptPlayer& player = Player();
    {
        CUpdateScope update;
        g_Navigator.SceneShowMarkers(0);
        g_Navigator.ShowSceneControls(0);
        // The cover left by an earlier code goes before the effect starts, so an uncovering code
        // opens onto the scene and not onto that cover.
        player.ReleaseBackground();
    }
    int colour = 0;
    bool cover = false;
    {
        CUpdateScope update;
        // A script's transition plays whatever the effects setting says.
        switch (t) {
        case 0:
            TransDissolveToColour(0, 1);
            cover = true;
            break;
        case 1: TransDissolveFromColour(0, 1); break;
        case 2:
            TransDissolveToColour(kWhite, 1);
            colour = kWhite;
            cover = true;
            break;
        case 3: TransDissolveFromColour(kWhite, 1); break;
        case 4:
            // The mosaic reports the colour it ended on, and the cover below is filled with it so
            // that no change of colour shows.
            colour = TransMosaicOut(1);
            cover = true;
            break;
        case 5: TransMosaicIn(1); break;
        case 8:
            TransBandsCloseVert(0, 1);
            cover = true;
            break;
        case 9: TransBandsOpenVert(0, 1); break;
        case 10:
            TransIrisCloseToColour(0, 1);
            cover = true;
            break;
        case 11: TransIrisOpenFromColour(0, 1); break;
        default: break;  // 6 captures below, 7 does nothing
        }
    }
    // A covering effect lasts only while it plays, so a window must take over from it: after code
    // 2 this is a full-screen surface of 0xFFFF.
    if (cover || t == 6) {
        CUpdateScope update;
        CPictureWindow* w = NewBackground();
        if (w) {
            if (t == 6) CopyScreenPage(w->OwnedSurface(), -1, 128);
            else w->OwnedSurface()->FillRect(nullptr, static_cast<uint16_t>(colour));
            w->OwnedSurface()->SetDirty(1);
            w->SetVisible(1);
            player.HoldBackground(w);
        }
        // Pictures go only after the cover is up, and for code 6 after the screen has been copied.
        // The uncovering codes leave them with the player.
        player.ReleasePictures();
    } else {
        ShowMarkersWhenUncovered();
    }
    if (timer) SetUiTimer(1);
}

void PlayScriptMovie(int movie) {
    CloseTalk();
    // A request already waiting before the movie means the music is stopped outright, otherwise it
    // is only paused so that it can resume.
    const bool request = g_Shell.nGetRequestCode() != 0;
    // One update from the dissolve out to the dissolve in: the movie plays
    // on the black, the scene not presented again before it comes back.
    CUpdateScope update;
    TransDissolveToColour(0, 0);
    if (request) g_GameSound.StopBGM(0);
    else g_GameSound.PauseBGM();
    // A script's movie plays to its end: neither a key nor a click cuts it.
    g_GameSound.PlayMovie(static_cast<uint32_t>(movie), 0, 0, 0, 0);
    // A request that is pending after the movie ends the command here: the music stays silent and
    // the screen black, with no dissolve back to the scene.
    if (g_Shell.nGetRequestCode() != 0) return;
    g_GameSound.ResumeBGM();
    TransDissolveFromColour(0, 0);
}

// True means the command belongs here, and length then tells how many bytes it took. Length 0 with
// true marks a command whose second word lies beyond the end.
bool bRunPictureCommand(uint32_t w, const uint8_t* c, const uint8_t* end, uint32_t& length) {
    const int op = static_cast<int>(w & 0xFF);
    length = 4;
    switch (op) {
    case 38: PlayScriptMovie(static_cast<int>(w >> 8)); break;
    case 39: {
        if (end - c < 8) {
            length = 0;
            return true;
        }
        const uint32_t at = EventWordAt(c + 4);
        // The word 0x10005027 is command 39 with kind 0, id 5 and transition 1. A second word of
        // 0x7FFF7FFF holds x in its lower half and y in its upper, here both centred.
        ShowScriptPicture(static_cast<int>((w >> 8) & 0xF), static_cast<int>((w >> 12) & 0xFFFF),
                          static_cast<int>(at & 0xFFFF), static_cast<int>(at >> 16), static_cast<int>(w >> 28));
        length = 8;
        break;
    }
    case 40: CloseScriptPicture(static_cast<int>((w >> 8) & 0xF)); break;
    case 41:
        ShowScriptBackground(static_cast<int>((w >> 8) & 0xF), static_cast<int>((w >> 12) & 0xFFFF),
                             static_cast<int>(w >> 28));
        break;
    case 42: CloseScriptBackground(static_cast<int>((w >> 8) & 0xF)); break;
    // Commands 43 and 44 are fixed short forms of 45, to black and back from black.
    case 43: RunScreenTransition(0); break;
    case 44: RunScreenTransition(1); break;
    case 45: RunScreenTransition(static_cast<int>((w >> 8) & 0xFF)); break;
    default: return false;
    }
    return true;
}
