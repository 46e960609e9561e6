// Talk, texts and menus of the scripts: a person says a line, the protagonist
// thinks aloud, a narrator speaks, the player answers yes or no or picks from
// a menu; the answer becomes the block's selector for the cases behind it.
#include "engine/big5.h"
#include "engine/geometry.h"
#include "engine/waits.h"
#include "events/event_files.h"
#include "events/event_manager.h"
#include "events/references.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "events/script_id_lists.h"
#include "events/trigger.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_window.h"
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"

#include <string>
#include <vector>

// ------------------------------------------------------------ the talk window

void CEventTalk::Begin() { g_MessageWindow.Begin(kTalkZOrder); }
void CEventTalk::End() { g_MessageWindow.End(); }
bool CEventTalk::bIsOpen() { return g_MessageWindow.bIsOpen(); }
void CEventTalk::HidePictures() { g_MessageWindow.HidePictures(); }
void CEventTalk::ShowPortraitPart(int flag) { g_MessageWindow.ShowPortraitPart(flag); }
bool CEventTalk::bSpeakerHasPortrait() { return bIsAnyPersonId(g_MessageWindow.GetSpeaker()) != 0; }
void CEventTalk::Say(int speaker, const char* text, int wait) { g_MessageWindow.ShowSpeakerText(speaker, text, wait); }
int CEventTalk::AskYesNo(int speaker, const char* text) { return g_MessageWindow.AskYesNoSpeakerText(speaker, text); }
void CEventTalk::Narrate(const char* text, int wait) { g_MessageWindow.ShowText(text, nullptr, wait); }
int CEventTalk::AskYesNoNarrated(const char* text) { return g_MessageWindow.AskYesNoText(text, nullptr); }
int CEventTalk::Menu(const char* const* texts, int count) {
    MenuDesc desc;
    InitMenuDesc(&desc, texts, static_cast<uint32_t>(count), 88, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, 13);
    return RunPopupMenu(&desc, 0, nullptr);
}
void CEventTalk::ShowMessage(int speaker, uint32_t id, int listener) {
    g_MessageWindow.ShowMessage(speaker, static_cast<MessageId>(id), listener, 1);
}

void CEventTalk::ShowTextMessage(uint32_t id) { g_MessageWindow.ShowTextById(static_cast<MessageId>(id), nullptr, 1); }
// Same menu layout as Menu, but the message window runs it together with a message spoken by the
// given person.
int CEventTalk::AskMenuMessage(const char* const* texts, int count, int speaker, uint32_t id) {
    MenuDesc desc;
    InitMenuDesc(&desc, texts, static_cast<uint32_t>(count), 88, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, 13);
    return g_MessageWindow.AskMenu(&desc, speaker, static_cast<MessageId>(id), PERSON_NONE);
}
void CEventTalk::GrantEntry(int entry) { GrantCatalogueEntry(entry, 1); }
// Zero waits for a click, a negative count can be cut short by input, and a positive one goes to
// the plain wait. Multiplying before dividing keeps the fraction as long as possible: -5 passes 5
// * 96 / 10 = 48, while 5 passes 50.
void CEventTalk::Wait(int n) {
    if (n == 0) WaitForClick();
    else if (n < 0)
        bWaitTenthsUnlessInput(static_cast<uint32_t>(-static_cast<int64_t>(n) * 96 / 10));  // 6 frames of 16 ms
    else WaitTenths(static_cast<uint32_t>(n) * 10);
}
int32_t CEventTalk::AskNumber(int32_t minimum, int32_t maximum, int32_t initial, const char* caption,
                              const char* prompt) {
    // The leading :: reaches the free function; without it the name would mean this member.
    return ::AskNumber(static_cast<uint32_t>(minimum), static_cast<uint32_t>(maximum), static_cast<uint32_t>(initial),
                       caption, prompt, nullptr, 1);
}

namespace {

CEventTalk g_defaultTalk;
CEventTalk* g_talk = nullptr;

EventScriptPlayer& ScriptTalkPlayer() { return *GetEventScriptPlayer(); }
uint32_t ScriptTalkWord(const uint8_t* p) { return EventWordAt(p); }

// The answer goes to two places that must agree: the selector of this block and the last condition
// result.
void SetAnswer(ScriptBlockContext& context, int32_t answer) {
    context.selector = answer;
    SetLastConditionResult(static_cast<uint32_t>(answer));
}

// Counts only when the protagonist is one of the two, and it is the other one who is marked as
// having met him. A line between two other persons changes nothing.
void Meet(int speaker, int listener) {
    const int me = GetProtagonistId();
    if (speaker == me && bIsAnyPersonId(listener)) GetAnyPersonById(listener).MeetProtagonist();
    else if (listener == me && bIsAnyPersonId(speaker)) GetAnyPersonById(speaker).MeetProtagonist();
}

// A person's line (17, and 90 under another name): mode 0 waits for a click,
// 1 does not, 2 asks yes or no.
void SpeakLine(ScriptBlockContext& context, int mode, int speaker, int listener, const char* text, bool meet) {
    CEventTalk& talk = GetEventTalk();
    g_Navigator.ShowSceneControls(0);
    talk.Begin();
    // Copied into a string of its own, so the line does not depend on how long the returned
    // pointer stays good.
    const std::string line = ScriptTalkPlayer().PrepareText(text, speaker, listener);
    // The portrait's backing plate stands behind the speaker while a framed
    // picture of the event is up, and is gone once the picture has closed.
    talk.ShowPortraitPart(ScriptTalkPlayer().bIsPictureShown());
    // The answer is brought to exactly 1 or 0. The mode field has two bits, and a 3 falls through
    // to Say and waits like 0.
    if (mode == 2) SetAnswer(context, talk.AskYesNo(speaker, line.c_str()) ? 1 : 0);
    else talk.Say(speaker, line.c_str(), mode != 1);
    // Comes after the line, so the text was prepared and shown in the state before the meeting.
    if (meet) Meet(speaker, listener);
}

// Gives the length of the whole command, the 4 bytes of its first word included: 12 bytes of texts
// make 16. A failed read stays 0 instead of turning into 4, which would look like a command
// without texts.
uint32_t Texts(const uint8_t* c, const uint8_t* end, int count, const char** out) {
    const uint32_t n = ReadScriptTexts(c + 4, end, count, out);
    return n ? 4 + n : 0;
}

// The first word holds the op in bits 0..7, the mode in 8..9, the speaker in 10..20 and the
// listener in 21..31. So 0x00E01611 is op 17, mode 2, speaker reference 5 and listener reference
// 7. If the text cannot be read, 0 is returned before anything is shown.
uint32_t Say(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end) {
    const uint32_t w = ScriptTalkWord(c);
    const char* text = nullptr;
    const uint32_t length = Texts(c, end, 1, &text);
    if (!length) return 0;
    const int mode = static_cast<int>((w >> 8) & 3);
    const int op = static_cast<int>(w & 0xFF);
    if (op == 17) {
        SpeakLine(context, mode, ResolvePersonRef(static_cast<int>((w >> 10) & 0x7FF)),
                  ResolvePersonRef(static_cast<int>(w >> 21)), text, true);
    } else if (op == 18) {
        const int me = GetProtagonistId();
        // He is speaker and listener at once, so no meeting is recorded; Meet would otherwise mark
        // the protagonist as having met himself.
        SpeakLine(context, mode, me, me, text, false);
    } else {
        // Op 19 has no speaker, so it bypasses SpeakLine and its portrait and meeting steps.
        CEventTalk& talk = GetEventTalk();
        const std::string line = ScriptTalkPlayer().PrepareText(text, PERSON_NONE, PERSON_NONE);
        if (mode == 2) SetAnswer(context, talk.AskYesNoNarrated(line.c_str()) ? 1 : 0);
        else talk.Narrate(line.c_str(), mode != 1);
    }
    return length;
}

// 90: a person speaks under another name, which he gives back afterwards.
uint32_t SayUnderName(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end) {
    const uint32_t w = ScriptTalkWord(c);
    const char* texts[3] = {};
    const uint32_t length = Texts(c, end, 3, texts);
    if (!length) return 0;
    const int speaker = ResolvePersonRef(static_cast<int>((w >> 10) & 0x7FF));
    const int listener = ResolvePersonRef(static_cast<int>(w >> 21));
    // With no valid person there are no names to replace; the two name texts go unused and the
    // line is spoken as it is.
    if (!bIsAnyPersonId(speaker)) {
        SpeakLine(context, static_cast<int>((w >> 8) & 3), speaker, listener, texts[2], false);
        return length;
    }
    CPerson& p = GetAnyPersonById(speaker);
    // Both names are prepared while the speaker still bears his own, and copied so that the second
    // call cannot disturb the first result.
    const std::string family = ScriptTalkPlayer().PrepareText(texts[0], speaker, listener);
    const std::string given = ScriptTalkPlayer().PrepareText(texts[1], speaker, listener);
    // The order matters: save, rename, speak, restore. SpeakLine prepares its text after the
    // renaming, and a return added between these calls would leave the person with the borrowed
    // name. No meeting is recorded here.
    p.SaveNamesToScratch();
    p.SetNames(family.c_str(), given.c_str());
    SpeakLine(context, static_cast<int>((w >> 8) & 3), speaker, listener, texts[2], false);
    p.RestoreNamesFromScratch();
    return length;
}

uint32_t Menu(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end) {
    const int n = static_cast<int>((ScriptTalkWord(c) >> 8) & 0xFF);
    std::vector<const char*> raw(static_cast<size_t>(n));
    // An empty menu is a valid command of 4 bytes: nothing is shown and the selector keeps its
    // earlier value.
    const uint32_t length = n ? Texts(c, end, n, raw.data()) : 4;
    if (!length || n == 0) return length;
    std::vector<std::string> prepared;
    prepared.reserve(raw.size());
    for (const char* t : raw) prepared.push_back(ScriptTalkPlayer().PrepareText(t, PERSON_NONE, PERSON_NONE));
    // The pointers are taken in a second pass, once all strings are in place, because a vector
    // that grew in between could move them and leave the pointers dangling.
    std::vector<const char*> texts;
    texts.reserve(prepared.size());
    for (const std::string& s : prepared) texts.push_back(s.c_str());
    SetAnswer(context, GetEventTalk().Menu(texts.data(), n));
    return length;
}

uint32_t EndOfGame(const uint8_t* c) {
    // Bit 8 of the word chooses: 0x01F asks to leave with 2, while 0x11F goes on to the two cases
    // below.
    if (!(ScriptTalkWord(c) & 0x100)) {
        g_Shell.RequestLeave(2);
    } else if (g_Shell.bIsRunningEnding() && (g_Shell.nGetRequestKind() == 4 || g_Shell.nGetRequestKind() == 7)) {
        // Inside an ending that lets play go on: that ending ends the game.
        // Only while the ending runs: once it is handled its kind stays stored
        // as play goes on, and a later end command that only changed the kind
        // would post nothing and leave the game running.
        g_Shell.SetRequestKind(8);
    } else {
        g_Shell.RequestLeave(3);
    }
    return 4;
}

}  // namespace

// The built-in talk window serves until another is set, and setting null brings it back. The
// pointer is merely borrowed, so the caller keeps the object alive while it is set.
CEventTalk& GetEventTalk() { return g_talk ? *g_talk : g_defaultTalk; }
void SetEventTalk(CEventTalk* talk) { g_talk = talk; }

// True means the op belongs to this group, even when length comes back as 0 because its data could
// not be read. For a foreign op the result is false and length is left untouched.
bool bRunTalkCommand(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end, uint32_t& length) {
    const uint32_t w = ScriptTalkWord(c);
    switch (w & 0xFF) {
    case 17:
    case 18:
    case 19: length = Say(context, c, end); return true;
    case 20: {
        CEventTalk& talk = GetEventTalk();
        // Closing twice does no harm to the flow: with no window open the command is simply passed
        // over.
        if (talk.bIsOpen()) {
            talk.ShowPortraitPart(0);
            talk.End();
        }
        length = 4;
        return true;
    }
    case 21: length = Menu(context, c, end); return true;
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29: length = RunIdListCommand(context, c, end); return true;
    case 30: {
        const char* text = nullptr;
        length = Texts(c, end, 1, &text);
        const int reg = static_cast<int>((w >> 8) & 0xFF);
        // A register number above 5 stores nothing, yet the length still covers the text, so the
        // command can be stepped over.
        if (length && reg <= 5)
            ScriptTalkPlayer().SetStringRegister(reg, ScriptTalkPlayer().PrepareText(text, PERSON_NONE, PERSON_NONE));
        return true;
    }
    case 31: length = EndOfGame(c); return true;
    case 77: {
        // The message id sits in a second word, so 8 bytes must be there before c + 4 is read.
        if (end - c < 8) {
            length = 0;
            return true;
        }
        // This message is shown by its id and does not pass through PrepareText here, so the
        // variables have to be handed over first.
        ScriptTalkPlayer().PublishVariablesToMessage();
        GetEventTalk().Begin();
        GetEventTalk().ShowMessage(ResolvePersonRef(2032), ScriptTalkWord(c + 4), ResolvePersonRef(2033));
        length = 8;
        return true;
    }
    case 90: length = SayUnderName(context, c, end); return true;
    case 91:
        // As with 77, the second word is read only once all 8 bytes are known to be present.
        if (end - c < 8) {
            length = 0;
            return true;
        }
        SetCurrentEventNumber(static_cast<int32_t>(ScriptTalkWord(c + 4)));
        length = 8;
        return true;
    default: return false;
    }
}
