// The commands of the script interpreter beyond flow control, by group. Each
// runner answers whether the opcode is one of its group; `length` then holds
// the command's length in bytes (0 when the command cannot be run safely: the
// event ends).
#pragma once

#include <cstdint>

class ScriptBlockContext;

// Talk, texts, menus, id lists and the end of the game.
bool bRunTalkCommand(ScriptBlockContext& context, const uint8_t* command, const uint8_t* end, uint32_t& length);
// Persons, houses and places.
bool bRunPersonPlaceCommand(ScriptBlockContext& context, const uint8_t* command, const uint8_t* end, uint32_t& length);

// Holders of castles and forts, governors, seats, take-overs, place names,
// martial sects and merchant clients.
bool bRunHoldingCommand(ScriptBlockContext& context, const uint8_t* command, const uint8_t* end, uint32_t& length);
// Scene changes, the walk's destination and the stop flag.
bool bRunSceneCommand(ScriptBlockContext& context, const uint8_t* command, const uint8_t* end, uint32_t& length);

// Music, effects, waits, travel, the scene's controls and game screens.
bool bRunStagingCommand(ScriptBlockContext& context, const uint8_t* command, const uint8_t* end, uint32_t& length);
// What opens the game screens a script asks for (the fight, the scene's
// screens, the order window, the lesson): the screens themselves, or a
// stand-in given here that only takes the screen's number (a harness without
// a player). nullptr restores the screens.
void SetScriptScreenOpener(void (*open)(int screen));
// Fights, mini-games, armies, jobs, gold, catalogue entries and weapons.
bool bRunMaterialCommand(ScriptBlockContext& context, const uint8_t* command, const uint8_t* end, uint32_t& length);

// The protagonist's ownership of a catalogue entry, by the entry's category
// (a person card is marked seen in the system file).
void SetCatalogueEntryOwned(int entry, int flag);
// The council countdown starts again for a protagonist of the lower classes.
void RestartCouncilCountdown();

// Hiring by a script: 1 when the person entered the recruiter's faction.
int HireScriptPerson(int person, int standing, int recruiter);
// A castle lord or governor steps down to retainer of his lord's seat.
void DemoteCastleLord(int officer);
// The force's lord moves his seat to one of its castles, which shares the
// old seat's stores.
void MoveForceSeat(int force, int castle);
// Force a gives itself up to force b.
void TakeOverForce(int a, int b);
// The force's appointment routine for an officer made holder of a place.
void ApplyForceAppointment(int officer, int value, int a, int b);
// The officer becomes holder of a castle or fort and lives there.
void MakePlaceHolder(int officer, int place, int appointment);

// How the scripts speak to the player: the talk window and its menus. Tests
// put a recorder in its place.
class CEventTalk {
public:
    virtual ~CEventTalk() = default;
    virtual void Begin();
    virtual void End();
    virtual bool bIsOpen();
    // Takes the last words off the screen after the talk has ended.
    virtual void HidePictures();
    virtual void ShowPortraitPart(int flag);
    // Whether the talk's current speaker is a person, whose portrait it shows.
    virtual bool bSpeakerHasPortrait();
    virtual void Say(int speaker, const char* text, int wait);
    virtual int AskYesNo(int speaker, const char* text);
    virtual void Narrate(const char* text, int wait);
    virtual int AskYesNoNarrated(const char* text);
    // The chosen entry 0..n - 1, or -1 when cancelled.
    virtual int Menu(const char* const* texts, int count);
    virtual void ShowMessage(int speaker, uint32_t id, int listener);
    // A message by id without a speaker.
    virtual void ShowTextMessage(uint32_t id);
    // A question by message id answered from a menu of texts: the entry, or
    // -1 when cancelled.
    virtual int AskMenuMessage(const char* const* texts, int count, int speaker, uint32_t id);
    // A script's pause: 0 until a click or key, n below 0 at most -n x 96 ms
    // unless the player acts first, n above 0 n tenths of a second.
    virtual void Wait(int n);
    // A catalogue entry granted to the protagonist, with its announcement.
    virtual void GrantEntry(int entry);
    // A number between the bounds; -1 when cancelled.
    virtual int32_t AskNumber(int32_t minimum, int32_t maximum, int32_t initial, const char* caption,
                              const char* prompt);
};
CEventTalk& GetEventTalk();
// nullptr gives the talk window back.
void SetEventTalk(CEventTalk* talk);
