// The talk window (g_MessageWindow): every line that a person says is shown
// in one framed text box in the lower part of the screen, with the speaker's
// large portrait and a name plate above its right end; narration and prompts
// get a box sized to their text in the lower half of the screen. A scene opens
// a conversation with Begin, shows messages, texts and questions, and closes
// it with End; the Talk... functions do the three steps for one message.
//
// The container itself has no picture: it is a modal input blocker; the
// pictures are separate windows of the same screen layer, so that they stay
// on the screen between messages while the rest of the screen takes input.
#pragma once

#include "engine/controls.h"
#include "engine/surface.h"
#include "ui/message_formatter.h"
#include "ui/modal_loop.h"
#include "ui/picture_window.h"
#include "ui/sprite_window.h"

#include <cstdint>
#include <string>

class CPerson;
struct MenuDesc;

constexpr uint32_t kTalkZOrder = 1792;
constexpr uint16_t kTalkTextColour = 0x1084;
constexpr uint32_t kTalkMarkerImage = 69707;
constexpr uint32_t kPortraitBackdropImage = 0x18000;
constexpr uint32_t kNamePlateImage = 69817;
constexpr uint32_t kSpeakerFrameImage = 69820;
constexpr uint32_t kTextBoxAtlasImage = 69823;
constexpr int32_t kNoticeSpeaker = 1073;

class CMessageWindow : public CContainer {
public:
    CMessageWindow();
    ~CMessageWindow() override;

    int Attach() override;
    int Detach() override;
    void Hide() override { End(); }

    void Build();
    void Destroy();
    void Begin(uint32_t z);
    void End();
    bool bIsOpen() const { return m_open != 0; }
    // Takes the last message's pictures off the screen. A scene that keeps
    // its layer after a conversation (an event run that returns to the view
    // it started from) would otherwise show the old words over its buttons.
    void HidePictures();

    // ---- the members
    void ShowMessage(int32_t speaker, MessageId id, int32_t listener, int wait);
    void ShowSpeakerText(int32_t speaker, const char* text, int wait);
    void ShowText(const char* text, const CPoint* point, int wait);
    void ShowTextInRect(const char* text, const CRect& rect);
    int32_t AskMenu(MenuDesc* menu, int32_t speaker, MessageId id, int32_t listener);
    int32_t AskMenuSpeakerText(MenuDesc* menu, int32_t speaker, const char* text);
    int32_t AskMenuText(MenuDesc* menu, const char* text, const CPoint* point);
    int AskYesNo(int32_t speaker, MessageId id, int32_t listener);
    int AskYesNoSpeakerText(int32_t speaker, const char* text);
    int AskYesNoText(const char* text, const CPoint* point);

    // ---- the shortcuts: person handles, the protagonist as listener or speaker, notices
    void ShowMessageToPlayer(int32_t speaker, MessageId id, int wait);
    void ShowMessageByHandle(CPerson* speaker, MessageId id, CPerson* listener, int wait);
    void ShowMessageByHandleToPlayer(CPerson* speaker, MessageId id, int wait);
    void ShowSpeakerTextByHandle(CPerson* speaker, const char* text, int wait);
    void ShowNoticeToPlayer(MessageId id);
    void ShowNoticeTextToPlayer(const char* text);
    int AskYesNoToPlayer(int32_t speaker, MessageId id);
    int AskYesNoByHandle(CPerson* speaker, MessageId id, CPerson* listener);
    int AskYesNoByHandleToPlayer(CPerson* speaker, MessageId id);
    int AskYesNoSpeakerTextByHandle(CPerson* speaker, const char* text);
    int32_t AskMenuToPlayer(MenuDesc* menu, int32_t speaker, MessageId id);
    int32_t AskMenuByHandle(MenuDesc* menu, CPerson* speaker, MessageId id, CPerson* listener);
    int32_t AskMenuByHandleToPlayer(MenuDesc* menu, CPerson* speaker, MessageId id);
    int32_t AskMenuSpeakerTextByHandle(MenuDesc* menu, CPerson* speaker, const char* text);
    int32_t AskMenuTextById(MenuDesc* menu, MessageId id, const CPoint* point);
    void ProtagonistSays(MessageId id, int32_t listener, int wait);
    void ShowTextById(MessageId id, const CPoint* point, int wait);
    int AskYesNoAsProtagonist(MessageId id, int32_t listener);
    int AskYesNoById(MessageId id, const CPoint* point);
    int32_t AskMenuAsProtagonist(MenuDesc* menu, MessageId id, int32_t listener);

    // ---- speaker and parts
    void WaitForClick(CSpriteWindow* marker);
    void RefreshSpeakerName();
    void RefreshSpeakerFace();
    void ShowPortraitPart(int flag);
    void ResetSpeaker();
    void SetZOrderAll(uint32_t z);

    // Stop-timer flag (bit 0): a scene's animation timer stands still while
    // the talk window waits.
    uint8_t stopTimerFlags = 0;

    // What the tests read.
    int32_t GetSpeaker() const { return m_speaker; }
    const CRect& GetTextRect() const { return m_textRect; }
    CRect GetBoxRect() const { return CRect(x, y, w, h); }
    uint32_t GetPageCount() const { return m_pages; }
    uint32_t GetPortraitDraws() const { return m_portraitDraws; }
    // The text shown last (Big5), as it was laid out.
    const std::string& GetLastText() const { return m_lastText; }
    CPictureWindow& Portrait() { return m_portrait; }
    CPictureWindow& NamePlate() { return m_plate; }
    CCanvasWindow& TextCanvas() { return m_text; }
    CSpriteWindow& Marker() { return m_marker; }

private:
    bool bCanShow() const;
    void PlaceWindow(const CRect& rect, int32_t speaker);
    void SetSpeaker(int32_t speaker);
    void ShowSpeakerParts(int32_t speaker);
    void ApplySpeakerFrame();
    void KeepTextOverFrame();
    void PlaceForText(const char* text, const CPoint* point);
    void PlaceTextBox(const CRect& rect);
    void DrawFrameForSize(const CSize& size);
    void DrawSpeakerName();
    void LayoutText(const char* text);
    void BuildStrips();
    void CloseSteps();
    void SetListener(int32_t listener);
    // The show or ask of a prepared box: wait, menu or question, then the closing steps.
    void FinishShow(int wait);
    int32_t FinishMenu(MenuDesc* menu);
    int FinishYesNo();

    int32_t m_speaker = 1101;
    int32_t m_speakerSide = -1;
    uint32_t m_open = 0;
    bool m_built = false;
    bool m_containerOnly = false;
    CRect m_textRect{40, 20, 320, 64};
    uint16_t m_textColour = kTalkTextColour;
    uint32_t m_pages = 0;
    uint32_t m_portraitDraws = 0;
    std::string m_lastText;

    CPictureWindow m_frame;
    CCanvasWindow m_text;
    CPictureWindow m_portrait;
    CPictureWindow m_backdrop;
    CPictureWindow m_plate;
    CCanvasWindow m_nameCanvas;
    CSpriteWindow m_marker;
    CSurface m_speakerStrip;
    CSurface m_atlas;
    CSurface m_plateStrip;
    CSurface m_markerSheet;
};

extern CMessageWindow g_MessageWindow;

// A click marker of its own at the point, shown until a click or key.
void ShowClickMarkerAndWait(const CPoint& point, uint32_t z);
inline void CreateClickMarkerSprite(const CPoint& point, uint32_t z) { ShowClickMarkerAndWait(point, z); }

// ---- one-shot talks: Begin(1792), the member, End()
void TalkMessage(int32_t speaker, MessageId id, int32_t listener);
void TalkMessageByHandle(CPerson* speaker, MessageId id, CPerson* listener);
void TalkSpeakerText(int32_t speaker, const char* text);
void TalkSpeakerTextByHandle(CPerson* speaker, const char* text);
void TalkText(const char* text, const CPoint* point);
void TalkTextInRect(const char* text, const CRect& rect);
void TalkNoticeToPlayer(MessageId id);
void TalkNoticeTextToPlayer(const char* text);
int TalkAskYesNo(int32_t speaker, MessageId id, int32_t listener);
int TalkAskYesNoByHandle(CPerson* speaker, MessageId id, CPerson* listener);
int TalkAskYesNoSpeakerText(int32_t speaker, const char* text);
int TalkAskYesNoSpeakerTextByHandle(CPerson* speaker, const char* text);
int TalkAskYesNoText(const char* text, const CPoint* point);
int32_t TalkAskMenu(MenuDesc* menu, int32_t speaker, MessageId id, int32_t listener);
int32_t TalkAskMenuByHandle(MenuDesc* menu, CPerson* speaker, MessageId id, CPerson* listener);
int32_t TalkAskMenuSpeakerText(MenuDesc* menu, int32_t speaker, const char* text);
int32_t TalkAskMenuSpeakerTextByHandle(MenuDesc* menu, CPerson* speaker, const char* text);
int32_t TalkAskMenuText(MenuDesc* menu, const char* text, const CPoint* point);
