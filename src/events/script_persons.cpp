// Commands that change persons, houses and places: deaths, hiring and
// release, new names, headship and spouses. A reference that names nothing,
// or an id outside what a command needs, makes the command do nothing.
#include "events/event_files.h"
#include "events/person_death.h"
#include "events/references.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_window.h"
#include "world/careers.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "worldmap/status_panel.h"

#include <cstring>
#include <string>

namespace {

uint32_t Word(const uint8_t* p) { return EventWordAt(p); }
int Person(uint32_t bits) { return ResolvePersonRef(static_cast<int>(bits & 0x7FF)); }
bool IsStatusPerson(int id) { return id >= 0 && id < STATUS_PERSON_COUNT; }

// 48: the death of a person.
void Death(int person) {
    if (!IsStatusPerson(person)) return;
    if (person == GetProtagonistId()) {
        g_Shell.RequestGameOver(4, PERSON_NONE, 3);
        return;
    }
    CEventPerson& p = GetPerson(person);
    if (p.GetClassGrade() == 4) {
        if (p.GetFactionId() == GetProtagonistFactionId()) {
            // The scripted death: no funeral, no split, one message.
            LordSuccession succession;
            succession.Run(0, 0);
            return;
        }
        // A head with nobody under him has nobody to hand his house to.
        if (QuerySubordinates(person, nullptr, 0, nullptr, PLACE_NONE, 15) == 0) return;
    }
    p.SetDead(1);
    OnPersonLost(person);
}

}  // namespace

void RestartCouncilCountdown() {
    if (GetPerson(GetProtagonistId()).IsClassInLowerFive()) g_World.nRestartCouncilCountdown();
}

int HireScriptPerson(int person, int standing, int recruiter) {
    if (!IsStatusPerson(person) || !IsStatusPerson(recruiter) || standing < 0 || standing > 4) return 0;
    if (!bIsValidFactionId(GetPerson(recruiter).GetFactionId())) return 0;
    const bool protagonist = person == GetProtagonistId();
    if (protagonist) {
        CProtagonist& story = GetProtagonistTable();
        story.SetRivalPerson(PERSON_NONE);
        story.SetStoryFlag(3, 0);
        story.SetStoryFlag(0, 0);
        story.SetStoryFlag(1, 0);
        g_World.SetCouncilCountdown(255);
    }
    // A man taken from another lord's force leaves the protagonist's house
    // without its dealings with that force and without his slots.
    const int formerForce = GetPerson(person).GetForceIndex();
    const int house = GetProtagonistMerchantHouse();
    if (bIsForceIdInRange(formerForce) && formerForce != GetPerson(recruiter).GetForceIndex() &&
        bIsValidMerchantHouseIndex(house)) {
        CProtagonist& me = GetProtagonistTable();
        for (int i = 0; i < 15; ++i) {
            if (me.GetPersonListA(i) != person) continue;
            me.SetFactionSlot(i, FORCE_NONE);
            me.SetPersonListA(i, PERSON_NONE);
        }
        GetForceByIndex(formerForce).DropMerchantHouse(house);
    }
    const int cls = GetPerson(person).GetClass();
    switch (cls) {
    case 0: HireWithOfferedClass(person, standing, recruiter); break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 9:
    case 10:
    case 11:
    case 14:
    case 15:
    case 16:
    case 19:
    case 20:
    case 21: HireWithDefaultClass(person, standing, recruiter, 0); break;
    case 6:
    case 7:
    case 12:
    case 17:
    case 22: HireAsVassal(person, recruiter, 0, 0); break;
    default: return 0;
    }
    if (protagonist) {
        RestartCouncilCountdown();
        ChooseProtagonistRival();
        // A band or a merchant house takes him in with its state mode 1.
        const int band = GetProtagonistMountainBand();
        if (band >= 0 && band < BAND_COUNT) GetFactionById(MountainBandIndexToFactionId(band)).SetStateMode(1);
        else if (IsProtagonistInMerchantHouse()) SetProtagonistHouseModeOne();
    }
    return 1;
}

namespace {

// 55: released and sent to a town.
void Release(uint32_t w) {
    const int person = Person(w >> 8);
    if (!IsStatusPerson(person)) return;
    CEventPerson& p = GetPerson(person);
    // His home as it was before the release: the release itself sends a man
    // of a faction to some town, and one who had no home must still go to a
    // random town.
    const int home = p.GetHomePlaceId();
    ReleasePersonFromService(person, 1);
    p.SetDebuted(static_cast<int>((w >> 28) & 1));
    int town = ResolvePlaceRef(static_cast<int>((w >> 19) & 0x1FF));
    if (!bIsTownId(town))
        town = bIsValidPlaceId(home) ? CountryToTownId(GetPlaceById(home).GetCountryId())
                                     : FIRST_TOWN + static_cast<int>(Rand(66));
    p.SetHomePlace(town);
}

// 60: new names and their readings for an officer, cut to what the
// records hold.
uint32_t Rename(const uint8_t* c, const uint8_t* end) {
    const char* texts[4] = {};
    const uint32_t n = ReadScriptTexts(c + 4, end, 4, texts);
    if (!n) return 0;
    const int officer = Person(Word(c) >> 8);
    if (!bIsOfficerId(officer)) return 4 + n;
    CEventPerson& p = GetPerson(officer);
    p.SetNames(texts[0], texts[1]);
    p.SetNameReadings(texts[2], texts[3]);
    g_MessageWindow.RefreshSpeakerName();
    if (officer == GetProtagonistId()) RedrawStatusPanel();
    g_Navigator.SceneRefresh();
    return 4 + n;
}

// 78: a hands his headship to b.
void HandOverHeadship(int a, int b) {
    if (!IsStatusPerson(a) || !IsStatusPerson(b)) return;
    CEventPerson& pa = GetPerson(a);
    CEventPerson& pb = GetPerson(b);
    const int faction = pa.GetFactionId();
    if (pb.GetFactionId() != faction && !HireScriptPerson(b, 1, a)) pb.SetFaction(faction);
    const int cls = pa.GetClass();
    pb.SetClass(cls, 1, 1);
    InstallFactionHead(b, 0, 0);
    if (pb.GetOwnMerit() < GetClassMeritThreshold(cls)) pb.nAddOwnMerit(GetClassMeritThreshold(cls) - pb.GetOwnMerit());
    static const int kRetired[4] = {5, 11, 16, 21};
    const int kind = GetFactionKind(faction);
    if (kind >= 0 && kind < 4) pa.SetClass(kRetired[kind], 1, 1);
    pa.SetStanding(1, PERSON_NONE);
    RedrawStatusPanel();
    if (b == GetProtagonistId()) {
        RefreshStatusPanelOrders();
        GetProtagonistTable().UpdateJobText();
    }
}

// 89: the officer's spouse disappears. Of the flags the spouse loses only
// the missing mark and the debut flag are known by name; the two other
// state flags the command clears are left as they are.
void SpouseDisappears(int officer) {
    if (!bIsOfficerId(officer)) return;
    const int spouse = GetOfficerById(officer).GetSpouseId();
    if (spouse >= 0 && spouse < PERSON_BOUND) {
        CPerson& s = GetAnyPersonById(spouse);
        s.SetMissing(1);
        s.SetDebuted(0);
    }
    GetOfficerById(officer).SetSpouse(PERSON_NONE);
}

}  // namespace

bool bRunPersonPlaceCommand(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end, uint32_t& length) {
    (void)context;
    const uint32_t w = Word(c);
    const int op = static_cast<int>(w & 0xFF);
    const bool twoWords = op == 54 || op == 64;
    switch (op) {
    case 48:
    case 54:
    case 55:
    case 60:
    case 64:
    case 78:
    case 89: break;
    default: return false;
    }
    if (twoWords && end - c < 8) {
        length = 0;
        return true;
    }
    length = twoWords ? 8 : 4;
    switch (op) {
    case 48: Death(Person(w >> 8)); break;
    case 54: HireScriptPerson(Person(w >> 8), static_cast<int>((w >> 19) & 0xF), Person(Word(c + 4))); break;
    case 55: Release(w); break;
    case 60: length = Rename(c, end); break;
    case 64: {
        const int a = Person(w >> 8), b = Person(Word(c + 4));
        const int s = static_cast<int>((w >> 19) & 0xF);
        if (!bIsOfficerId(a) || !bIsOfficerId(b)) break;
        CEventPerson& pa = GetPerson(a);
        if (pa.GetForceIndex() == GetPerson(b).GetForceIndex() && bIsForceIdInRange(pa.GetForceIndex())) {
            pa.SetStanding(s, s == 2 || s == 3 ? b : PERSON_NONE);
            pa.SetHomePlace(GetPerson(b).GetHomePlaceId());
            pa.ClearJob();
        } else {
            HireScriptPerson(a, s, b);
        }
        break;
    }
    case 78: HandOverHeadship(Person(w >> 8), Person(w >> 19)); break;
    case 89: SpouseDisappears(Person(w >> 8)); break;
    default: break;  // the world operations these need come with later chapters
    }
    return true;
}
