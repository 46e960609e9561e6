// The command room's rebellion ("謀反") of a governor or commander and the
// independence ("獨立") of a band's second: the warnings, the court that
// learns of it, the new band's name and the founding of the new faction.
#include "council/command/breakaway.h"
#include "council/command/command_room.h"

#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "persons/interaction_talk.h"
#include "persons/rebellion.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/name_entry.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/organisation_records.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_data.h"

#include <cstring>
#include <string>

namespace {

// Carries out the hero's break from a faction, from the warnings to the new faction's first state.
// RebelOrSecede leads: it stops if a held place has its battle flag set, plays the dialogue, asks
// for confirmation, then calls NameBreakawayFaction and FoundBreakawayFaction in that order. The
// name goes into the protagonist's state before the faction exists, and the founding then cuts the
// old ties and moves over what the hero managed. Whatever is needed from the old faction must be
// read before InstallHead makes the hero head of the new one.
constexpr int kNotifier = 1073;
constexpr int kRebelMusic = 24;
constexpr int kCouncilHall = 31;
constexpr int kCommandRoom = 32;
constexpr int kRankingFlag = 3;
constexpr int kNameBuffer = 41;

// While this is null, AskName uses the built-in entry dialogs; a set function replaces them for
// every kind.
BreakawayNameEntry g_nameEntry = nullptr;

int Hero() { return GetProtagonistId(); }

// Copies at most size - 1 bytes, never splitting a double-byte character,
// and ends with NUL.
void CopyName(char* out, size_t size, const char* in) {
    // Zeroing the whole buffer supplies the final NUL, as the loop writes at most size - 1 bytes.
    std::memset(out, 0, size);
    size_t i = 0;
    while (in[i] && i + 1 < size) {
        const bool lead = static_cast<unsigned char>(in[i]) >= 0x81;
        // Stops when the second byte would take the NUL's place or is missing. With size 4 and two
        // double-byte characters, the first fills bytes 0 and 1; at i = 2 the test 4 >= 4 holds,
        // so the second is dropped whole.
        if (lead && (i + 2 >= size || !in[i + 1])) break;
        out[i] = in[i];
        if (lead) {
            out[i + 1] = in[i + 1];
            ++i;
        }
        ++i;
    }
}

void AskName(int kind, char* name, char* reading) {
    if (g_nameEntry) {
        g_nameEntry(kind, name, reading);
        return;
    }
    switch (kind) {
    case FACTION_KIND_MOUNTAIN_BAND: AskMountainBandName(name, reading, 9); break;
    case FACTION_KIND_WATER_BAND: AskWaterBandName(name, reading, 7); break;
    // Also the case for any kind that is not a band; a force does not get here, since
    // NameBreakawayFaction returns before asking.
    default: AskMerchantHouseName(name, reading, 7); break;
    }
}

const char* KindSuffix(int kind) {
    switch (kind) {
    case FACTION_KIND_MOUNTAIN_BAND: return "眾";
    case FACTION_KIND_WATER_BAND: return "水軍";
    default: return "號";
    }
}

// The court, or the command room again, drawn as the scene's backdrop.
void ShowBackdrop(int facility, int place) {
    CUpdateScope batch;
    InteractionTalk().Close();
    g_Navigator.cachedPlace = PLACE_NONE;
    g_Navigator.DrawFacilityBackdrop(static_cast<uint32_t>(facility), place, PERSON_NONE);
    TransIris(1, 0);
}

}  // namespace

// Passing null brings the built-in dialogs back.
void SetBreakawayNameEntry(BreakawayNameEntry entry) { g_nameEntry = entry; }

// The name entry gives a bare name: the suffix ("寨", "水軍", "號") is only
// shown beside it. A house's or band's name is therefore its name record, not
// its display text. A force has no record: its name is its lord's family name
// with "軍" (or the temple house's name alone), which is what a player could
// type to meet it.
int IsOrganisationNameTaken(const char* name) {
    // The match is exact, byte for byte, over every slot in the tables, whether or not the house
    // or band is in use.
    const std::string typed = name;
    for (int f = 0; f < FORCE_COUNT; ++f)
        if (GetFactionById(f).GetNameText() == typed) return 1;
    for (int h = 0; h < MERCHANT_HOUSE_COUNT; ++h) {
        const HouseNameRecord& r = GetMerchantHouseTable().GetHouse(h).GetNameRecord();
        if (FixedText(r.name, sizeof r.name) == typed) return 1;
    }
    // Both band tables have BAND_COUNT entries, so one loop covers them. The names are read with
    // their field size as the limit.
    for (int b = 0; b < BAND_COUNT; ++b) {
        const MountainBandNameRecord& m = GetMountainBandTable().GetBand(b).GetNameRecord();
        if (FixedText(m.name, sizeof m.name) == typed) return 1;
        const WaterBandNameRecord& w = GetWaterBandTable().GetBand(b).GetNameRecord();
        if (FixedText(w.name, sizeof w.name) == typed) return 1;
    }
    return 0;
}

void CCommandRoomScene::RebelOrSecede() {
    const int hero = Hero();
    const int kind = GetFactionKind(GetProtagonist().GetFactionId());
    uint32_t held[PLACE_COUNT];
    const int n = QueryPlacesOfLord(hero, held, 0x80000000u, nullptr, 67, 11);
    // One embattled place is enough to refuse, before the music changes or any dialogue starts.
    for (int i = 0; i < n; ++i) {
        if (GetPlaceById(static_cast<int>(held[i])).GetBattleFlag()) {
            Says(m_advisor, 7395);
            return;
        }
    }
    // Keeps the earlier track, so that each way out from here on can switch back to it.
    const int music = g_GameSound.SwitchBGM(kRebelMusic, 1, 1000);
    CInteractionTalk& talk = InteractionTalk();
    if (kind == FACTION_KIND_FORCE) {
        Says(m_advisor, 15025);
        ISay(15026, m_advisor);
        Says(m_advisor, 15027);
        ISay(15028, m_advisor);
    } else if (kind == FACTION_KIND_MOUNTAIN_BAND) {
        Says(m_advisor, 15029);
        ISay(15030, m_advisor);
    } else {
        Says(m_advisor, 15031);
        ISay(15032, m_advisor);
    }
    talk.Sound(18);
    // The last point at which the player can decline. Up to here only music, sound and talk have
    // happened, so restoring the track is all the undoing needed.
    if (!Asks(m_advisor, 15033)) {
        g_GameSound.SwitchBGM(music, 1, 1000);
        ISay(15034, m_advisor);
        Says(m_advisor, 15035);
        return;
    }
    ISay(15036, m_advisor);
    Says(m_advisor, 15037);
    ISay(15038, m_advisor);
    Says(m_advisor, 15039);
    ISay(15040, m_advisor);
    Says(m_advisor, 15041);
    talk.Close();

    // Read now because the founding changes the hero's faction; the closing message still has to
    // name the old one.
    const int oldFaction = GetProtagonist().GetFactionId();
    const int lord = GetFactionById(oldFaction).GetHeadId();
    ShowBackdrop(kCouncilHall, m_placeId);
    talk.Say(kNotifier, 7552, lord);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_placeId), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(hero), 2);
    talk.Say(kNotifier, 7554, lord);
    talk.Say(lord, 7555, kNotifier);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(hero), 2);
    talk.Say(kNotifier, 7557, lord);
    talk.Say(lord, 7558, kNotifier);
    talk.Close();
    ShowBackdrop(kCommandRoom, m_placeId);

    // A shell request during the name entry ends the breakaway unfounded.
    if (!NameBreakawayFaction()) {
        g_GameSound.SwitchBGM(music, 1, 1000);
        return;
    }
    FoundBreakawayFaction();
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(oldFaction), 0);
    ISay(15042, m_advisor);
    g_GameSound.SwitchBGM(music, 1, 1000);
    // The room is finished after a breakaway: the modal loop is told to close, the leave flag is
    // set and the navigator goes to the place view.
    g_ModalClose = 1;
    SetLeaveFlag();
    g_Navigator.GoTo(DEST_PLACE_VIEW);
}

int CCommandRoomScene::NameBreakawayFaction() {
    const int kind = GetFactionKind(GetProtagonist().GetFactionId());
    // A force takes no typed name, so this counts as success without asking.
    if (kind == FACTION_KIND_FORCE) return 1;
    const int hero = Hero();
    CInteractionTalk& talk = InteractionTalk();
    talk.Say(hero, 7396, hero);
    char name[kNameBuffer], reading[kNameBuffer];
    // Repeats until a name is both unused and confirmed. Only a shell request leaves with 0, and
    // then nothing has been stored. The buffers are cleared each round so that no rest of a
    // rejected name remains.
    for (;;) {
        if (!CheckNoShellRequest()) return 0;
        std::memset(name, 0, sizeof name);
        std::memset(reading, 0, sizeof reading);
        AskName(kind, name, reading);
        if (IsOrganisationNameTaken(name)) {
            talk.Narrate(14613);
            continue;
        }
        g_MessageText.SetStringArg(name, 0);
        // The suffix serves the question only; the stored name stays bare, which is the form
        // IsOrganisationNameTaken compares.
        g_MessageText.SetStringArg(Big5C(KindSuffix(kind)), 1);
        if (!talk.AskYesNo(hero, 7397, m_advisor)) continue;
        ISay(7398, m_advisor);
        break;
    }
    // The new faction's slot is not chosen yet, so the name is kept in the protagonist's state,
    // whose fields are written through the matching record type. CopyName shortens a name that is
    // too long for its field. Bands hold the reading in second, houses in reading.
    ProtagonistRecord& state = GetProtagonistTable().State();
    if (kind == FACTION_KIND_MOUNTAIN_BAND) {
        auto& record = *reinterpret_cast<MountainBandNameRecord*>(state.mountainBandName);
        CopyName(record.name, sizeof record.name, name);
        CopyName(record.second, sizeof record.second, reading);
    } else if (kind == FACTION_KIND_WATER_BAND) {
        auto& record = *reinterpret_cast<WaterBandNameRecord*>(state.waterBandName);
        CopyName(record.name, sizeof record.name, name);
        CopyName(record.second, sizeof record.second, reading);
    } else {
        auto& record = *reinterpret_cast<HouseNameRecord*>(state.houseName);
        CopyName(record.name, sizeof record.name, name);
        CopyName(record.reading, sizeof record.reading, reading);
    }
    return 1;
}

void CCommandRoomScene::FoundBreakawayFaction() {
    const int hero = Hero();
    COfficer& me = GetProtagonist();
    // Only active armies with index 1 to 4 are disbanded; index 0 is left out.
    for (int i = 1; i <= 4; ++i) {
        CArmy& army = GetArmyByIndex(i);
        if (army.IsActive()) army.Disband();
    }
    me.nAddNotoriety(25);

    const int f = me.GetFactionId();
    const int kind = GetFactionKind(f);
    CFaction& old = GetFactionById(f);
    const int lord = old.GetHeadId();
    old.SetStateMode(3);
    // The old faction may have no head, so the lord's ties are changed only for a valid id. The
    // sword master link is cut in both directions, and the lord's side is looked up only if the
    // lord is an officer.
    if (bIsAnyPersonId(lord)) {
        CPerson& l = GetAnyPersonById(lord);
        l.SetIntimacy(1);
        l.SetFormerVassalFlag(2);
        l.SetFormerRelationFlag(1);
        if (bIsOfficerId(lord) && GetOfficerById(lord).GetSwordMaster() == hero)
            GetOfficerById(lord).SetSwordMaster(PERSON_NONE);
        if (me.GetSwordMaster() == lord) me.SetSwordMaster(PERSON_NONE);
    }

    int n = FACTION_NONE;
    int oldBranch = kBranchNone;
    // The managed branch has to be found while the hero still belongs to the old house. It stays
    // kBranchNone if the hero manages none.
    if (kind == FACTION_KIND_MERCHANT_HOUSE) {
        const int oldHouse = me.GetMerchantHouseIndex();
        if (bIsValidMerchantHouseIndex(oldHouse))
            oldBranch = GetMerchantHouseTable().GetHouse(oldHouse).nFindBranchOfManager(hero);
        const int free = GetMerchantHouseTable().nFindFreeHouse(0);
        // House indices start at 0 within their own range of faction ids, so free house 2 becomes
        // FIRST_MERCHANT_HOUSE_FACTION + 2. The subtraction further down reverses this.
        if (bIsValidMerchantHouseIndex(free)) n = FIRST_MERCHANT_HOUSE_FACTION + free;
    } else {
        n = FindFreeFactionOfKind(kind, 0);
    }
    if (!bIsValidFactionId(n)) return;
    if (kind == FACTION_KIND_FORCE)
        for (int i = 0; i < FORCE_COUNT; ++i) GetForceByIndex(i).SetFlag6(0);
    // House and home place are taken before InstallHead, because the clean-up afterwards concerns
    // the old ones.
    const int oldHouse = me.GetMerchantHouseIndex();
    const int home = me.GetHomePlaceId();
    CFaction& created = GetFactionById(n);
    created.InstallHead(hero, 1, 1, 0);
    // The new force's relations are set up afresh as its head comes in: the
    // old force's 48 months of hostility are counted after that, or they
    // would be lost.
    if (kind == FACTION_KIND_FORCE) old.SetHostilityMonths(n, 48);

    if (kind == FACTION_KIND_MERCHANT_HOUSE && bIsValidMerchantHouseIndex(oldHouse)) {
        CMerchantHouse& from = GetMerchantHouseTable().GetHouse(oldHouse);
        CMerchantHouse& to = GetMerchantHouseTable().GetHouse(n - FIRST_MERCHANT_HOUSE_FACTION);
        // The branch's funds and second amount move to branch 0 of the new house, then the old
        // slot is emptied and loses its manager. If the hero ran branch 3 with 500, the new branch
        // 0 gets 500 and the old branch 3 is left with 0. Copying must come before clearing.
        if (oldBranch >= 0 && oldBranch < kBranchNone) {
            to.SetBranchFunds(0, from.GetBranchFunds(oldBranch));
            to.SetBranchAmount2(0, from.GetBranchAmount2(oldBranch));
            from.SetBranchFunds(oldBranch, 0);
            from.SetBranchAmount2(oldBranch, 0);
            from.SetBranchManager(oldBranch, PERSON_NONE);
            from.SetBranchByte(oldBranch, 0);
        }
        CTradeRouteTable& routes = GetTradeRouteTable();
        // Two sets of routes end: those the hero trades on, and those of the old house at the
        // hero's former home.
        routes.ClearRoutesOfTrader(hero);
        routes.ClearHouseRoutesAt(home, oldHouse);
    } else if (kind == FACTION_KIND_MOUNTAIN_BAND) {
        // f is the old faction, so this resets the counter of the band that was left, not of the
        // new one.
        GetMountainBandTable().GetBand(f - FIRST_MOUNTAIN_BAND_FACTION).SetAssassinCounter(0);
    }
    // Each faction holds its own friendship value, so both directions are set.
    old.SetFriendshipLevel(n, 0);
    created.SetFriendshipLevel(f, 0);
    old.SetStateTimer(6);

    uint32_t members[PERSON_COUNT];
    // Without a valid lord there is no one to query, and the loop is skipped.
    const int count = bIsAnyPersonId(lord) ? QuerySubordinates(lord, members, 0, nullptr, PLACE_NONE, 7) : 0;
    for (int i = 0; i < count; ++i) {
        CPerson& p = GetAnyPersonById(static_cast<int>(members[i]));
        p.SetIntimacy(1);
        p.SetFormerRelationFlag(1);
        // Only a flag of 0 becomes 3; a former-vassal mark already present is kept.
        if (p.GetFormerVassalFlag() == 0) p.SetFormerVassalFlag(3);
    }
    CProtagonist& state = GetProtagonistTable();
    // The ranking values are wiped only while the story flag is set, and clearing the flag keeps
    // this from running again until it is set anew.
    if (state.IsStoryFlagSet(kRankingFlag)) {
        for (int i = 0; i < RANKING_ENTRY_COUNT; ++i) GetRankingEntryByIndex(i).SetValue(0);
        state.SetStoryFlag(kRankingFlag, 0);
    }
}
