// Commands that change who holds the castles and forts and who rules the
// houses: take-overs, holders, governors and castle lords, demotions, seats,
// place names, martial sects and merchant clients. A reference that names
// nothing, or an id outside what a command needs, makes the command do
// nothing.
#include "events/event_files.h"
#include "events/references.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "engine/base.h"
#include "shell/ending_checks.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_window.h"
#include "world/careers.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/place_records.h"
#include "world/place_table.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/succession.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <vector>

namespace {

// Decodes commands that move castles, forts, sects and merchant houses between persons and forces,
// and calls one function for each. A castle change has to keep the castle's holder, the person's
// home and his class in step. The order matters: a sitting castle lord steps down before the new
// holder is written, because his demotion finds his castles by their holder. Class comes before
// merit, since the merit needed depends on the class, and the home comes before the subordinates,
// who copy it.
uint32_t ScriptPlacesWord(const uint8_t* p) { return EventWordAt(p); }
int ScriptPlacesPerson(uint32_t bits) { return ResolvePersonRef(static_cast<int>(bits & 0x7FF)); }
int Place(uint32_t bits) { return ResolvePlaceRef(static_cast<int>(bits & 0x1FF)); }
bool IsHoldable(int place) { return bIsCastleId(place) || bIsMountainFortId(place) || bIsSeaFortId(place); }

// These three lookups answer an invalid id with the matching none value, so they can be chained
// without checks between: HomeOf(LordOf(force)) gives PLACE_NONE for a force out of range.
int ForceOf(int person) { return bIsPersonId(person) ? GetPerson(person).GetForceIndex() : FORCE_NONE; }
int LordOf(int force) { return bIsForceIdInRange(force) ? GetForceByIndex(force).GetHeadId() : PERSON_NONE; }
int HomeOf(int person) { return bIsPersonId(person) ? GetPerson(person).GetHomePlaceId() : PLACE_NONE; }

// Returns a copy of the list, so callers can change homes, standings and classes while they walk
// it. A negative count from the query is taken as nobody.
std::vector<int> Subordinates(int person) {
    std::vector<uint32_t> ids(STATUS_PERSON_COUNT);
    const int n = QuerySubordinates(person, ids, 0, nullptr, PLACE_NONE, 15);
    return std::vector<int>(ids.begin(), ids.begin() + (n > 0 ? n : 0));
}

// Those under him go where he goes and drop what they were doing.
void SubordinatesFollow(int person) {
    // His home is read here once, so a caller must have set the new one already.
    const int home = HomeOf(person);
    for (int s : Subordinates(person)) {
        if (!bIsPersonId(s)) continue;
        GetPerson(s).SetHomePlace(home);
        GetPerson(s).ClearJob();
    }
}

// Merit is only ever raised: with a threshold of 500 and own merit of 320 he gains 180, and a man
// above the threshold keeps what he has. Call it after the class has been set.
void RaiseMeritToClass(int person) {
    CEventPerson& p = GetPerson(person);
    const int threshold = GetClassMeritThreshold(p.GetClass());
    if (p.GetOwnMerit() < threshold) p.nAddOwnMerit(threshold - p.GetOwnMerit());
}

// Forts are not counted, so a man who holds nothing but a fort comes out as 0.
int nCountHeldCastles(int person) {
    int n = 0;
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetCastleById(c).GetHolderId() == person) ++n;
    return n;
}

// The castle a lord's force is ruled from: its lord's seat, else the first
// castle it holds.
int GetForceMainCastle(int force) {
    if (!bIsForceIdInRange(force)) return PLACE_NONE;
    const int seat = HomeOf(LordOf(force));
    // The lord's home counts only while it is a castle of his own force. Failing that, the lowest
    // castle id the force owns is taken, and a force without castles has no main castle.
    if (bIsCastleId(seat) && GetCastleById(seat).GetOwnerForceIndex() == force) return seat;
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetCastleById(c).GetOwnerForceIndex() == force) return c;
    return PLACE_NONE;
}

}  // namespace

// Turns a castle lord or governor, class 6 or 7, back into a class 5 officer at his lord's home.
// His castles go to the lord and the men under him move there too. Any other class, or a home that
// is no castle, leaves everything as it was.
void DemoteCastleLord(int officer) {
    if (!bIsOfficerId(officer)) return;
    CEventPerson& p = GetPerson(officer);
    const int cls = p.GetClass();
    const int force = p.GetForceIndex();
    if ((cls != 6 && cls != 7) || !bIsForceIdInRange(force) || !bIsCastleId(p.GetHomePlaceId())) return;
    const int lord = LordOf(force);
    const int lordCastle = HomeOf(lord);
    // The men are gathered while he still has his old class and standing. Those of vassal status 3
    // go back to standing 1 with no superior.
    for (int s : Subordinates(officer)) {
        if (!bIsPersonId(s)) continue;
        CEventPerson& q = GetPerson(s);
        if (q.GetVassalStatus() == 3) q.SetStanding(1, PERSON_NONE);
        q.SetHomePlace(lordCastle);
        q.ClearJob();
    }
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& castle = GetCastleById(c);
        // A governor may hold several castles, so the whole table is searched and each one he
        // holds for this force passes to the lord.
        if (castle.GetOwnerForceIndex() == force && castle.GetHolderId() == officer) castle.SetHolderId(lord);
    }
    p.SetClass(5, 1, 1);
    p.SetStanding(1, PERSON_NONE);
    p.SetHomePlace(lordCastle);
    p.ClearJob();
}

// Moves the lord's home to another castle of the same force. Nothing happens if the castle belongs
// to another force, is already the seat, or the old seat is no castle.
void MoveForceSeat(int force, int castle) {
    if (!bIsForceIdInRange(force) || !bIsCastleId(castle)) return;
    CCastle& to = GetCastleById(castle);
    const int lord = LordOf(force);
    const int old = HomeOf(lord);
    if (to.GetOwnerForceIndex() != force || castle == old || !bIsCastleId(old)) return;
    const int me = GetProtagonistId();
    // A castle that the protagonist both lives in and holds is not taken from him for the seat.
    if (castle == HomeOf(me) && to.GetHolderId() == me) return;
    CCastle& from = GetCastleById(old);
    // The two castles share their stores evenly.
    const int soldiers = (from.GetSoldiers() + to.GetSoldiers()) / 2;
    // Each share is half the sum with an odd unit dropped: 1000 and 401 give 700 in both castles.
    // The sums are all taken before the loop below writes to either castle.
    const int rice = (from.GetProvisions() + to.GetProvisions()) / 2;
    const int gold = (from.GetWarFunds() + to.GetWarFunds()) / 2;
    const int bows = (from.GetCrossbows() + to.GetCrossbows()) / 2;
    const int horses = (from.GetWarHorses() + to.GetWarHorses()) / 2;
    for (CCastle* c : {&from, &to}) {
        c->SetSoldiers(soldiers);
        c->SetProvisions(rice);
        c->SetWarFunds(gold);
        // Crossbows and horses are changed by their difference, and the branch picks the direction
        // so that the amount handed over is never negative.
        if (c->GetCrossbows() > bows) c->SubCrossbows(c->GetCrossbows() - bows);
        else c->AddCrossbows(bows - c->GetCrossbows());
        if (c->GetWarHorses() > horses) c->SubWarHorses(c->GetWarHorses() - horses);
        else c->AddWarHorses(horses - c->GetWarHorses());
    }
    // The former holder is noted before he is overwritten, because his class and the standing of
    // his vassals are settled from this id further down.
    const int former = to.GetHolderId();
    to.SetHolderId(lord);
    if (former != lord && bIsOfficerId(former)) GetPerson(former).SetClass(5, 1, 1);
    // Officers of the force who live at the old seat move to the new one, the lord among them; his
    // home is not set anywhere else in this function.
    for (int id = 0; id < OFFICER_COUNT; ++id) {
        CEventPerson& q = GetPerson(id);
        if (q.GetForceIndex() != force || q.GetHomePlaceId() != old) continue;
        if (q.GetVassalStatus() == 3 && q.GetStoredSuperior() == former) q.SetStanding(1, PERSON_NONE);
        q.SetHomePlace(castle);
    }
}

// Force a ends and force b takes its castles and its lord's followers. Both forces must differ and
// have a lord.
void TakeOverForce(int a, int b) {
    if (!bIsForceIdInRange(a) || !bIsForceIdInRange(b) || a == b) return;
    const int lordA = LordOf(a), lordB = LordOf(b);
    if (!bIsPersonId(lordA) || !bIsPersonId(lordB)) return;
    // The castles pass first, while they still answer to force a and can be found by it.
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetCastleById(c).GetOwnerForceIndex() == a) GetCastleById(c).SetHolderId(lordB);
    // The followers are listed before the collapse, after which they could no longer be found
    // under their old lord. Each is then hired by the new lord with standing 1.
    const std::vector<int> followers = Subordinates(lordA);
    CollapseFaction(lordA, 0, PERSON_NONE, PERSON_NONE);
    for (int s : followers) HireScriptPerson(s, 1, lordB);
    // The ending is checked last, when force b has received everything.
    CheckUnificationEnding(b);
}

// The force's appointment of a new holder: an officer of a lord's force
// below the castle lords who now holds a castle takes the castle lord's
// class, or the governor's when he holds more than one. Forts, the ruling
// classes and the houses and bands keep their classes; the appointment
// value picks no other post yet.
void ApplyForceAppointment(int officer, int value, int, int) {
    (void)value;
    if (!bIsOfficerId(officer) || !bIsForceIdInRange(ForceOf(officer))) return;
    CEventPerson& p = GetPerson(officer);
    const int cls = p.GetClass();
    // The new castle is already in this count, since MakePlaceHolder writes the holder first: a
    // first castle gives 1 and class 6, a second gives 2 and class 7. With a fort alone the count
    // is 0 and the class stays.
    const int held = nCountHeldCastles(officer);
    if (cls < 1 || cls > 5 || held < 1) return;
    p.SetClass(held == 1 ? 6 : 7, 1, 1);
}

void MakePlaceHolder(int officer, int place, int appointment) {
    if (!bIsOfficerId(officer)) return;
    const int force = ForceOf(officer);
    // For an officer of a lord's force a place that is no castle is replaced by the force's main
    // castle. Forts are therefore given only to men outside such forces.
    if (!bIsCastleId(place) && bIsForceIdInRange(force)) place = GetForceMainCastle(force);
    if (!IsHoldable(place)) return;
    CPlace& p = GetPlaceById(place);
    const int holder = p.GetHolderId();
    // Only a holder who lives in the castle has to make way. One who holds it from elsewhere is
    // simply replaced.
    if (bIsCastleId(place) && holder != officer && bIsPersonId(holder) && HomeOf(holder) == place) {
        const int cls = GetPerson(holder).GetClass();
        if (cls == 6 || cls == 7) DemoteCastleLord(holder);
        else if (cls == 8) MoveForceSeat(ForceOf(holder), PickLordCastleExcept(ForceOf(holder), place));
    }
    // The holder is written after the old one has stepped down, since the demotion itself hands
    // the castle to the lord.
    p.SetHolderId(officer);
    GetPerson(officer).SetHomePlace(place);
    SubordinatesFollow(officer);
    ApplyForceAppointment(officer, appointment, 0, 1);
    RaiseMeritToClass(officer);
}

namespace {

// The castle's lords of the ruling classes below the lord step down first.
void DemoteCastleLords(int castle, int except) {
    const int holder = GetCastleById(castle).GetHolderId();
    // The officer about to be appointed may hold the castle already, and he must not be demoted on
    // the way to his new class.
    if (holder == except || !bIsOfficerId(holder)) return;
    const int cls = GetPerson(holder).GetClass();
    if (cls == 6 || cls == 7) DemoteCastleLord(holder);
}

// The last step shared by governors and castle lords. The castle's holder has to be settled before
// this, as only the person and his men are changed here.
void SettleRuler(int officer, int cls, int castle) {
    CEventPerson& p = GetPerson(officer);
    p.SetClass(cls, 1, 1);
    p.SetStanding(1, PERSON_NONE);
    p.SetHomePlace(castle);
    RaiseMeritToClass(officer);
    SubordinatesFollow(officer);
}

void MakeGovernor(int officer, int country, int castle) {
    // A country of none makes him governor of the castle alone.
    if (!bIsOfficerId(officer) || !bIsCastleId(castle)) return;
    const int force = GetCastleById(castle).GetOwnerForceIndex();
    // The officer must already serve the force that owns the castle; this command does not hire
    // him.
    if (!bIsForceIdInRange(force) || ForceOf(officer) != force) return;
    DemoteCastleLords(castle, officer);
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        CCastle& held = GetCastleById(c);
        if (held.GetOwnerForceIndex() != force || held.GetCountryId() != country) continue;
        const int holder = held.GetHolderId();
        // A castle whose holder lives in it stays with him. Those of the country held from
        // elsewhere, or by nobody, go to the governor.
        if (!bIsPersonId(holder) || HomeOf(holder) != c) held.SetHolderId(officer);
    }
    SettleRuler(officer, 7, castle);
}

void MakeCastleLord(int officer, int castle) {
    if (bIsOfficerId(officer) && bIsCastleId(castle)) {
        const int force = GetCastleById(castle).GetOwnerForceIndex();
        if (bIsForceIdInRange(force) && ForceOf(officer) == force) {
            DemoteCastleLords(castle, officer);
            GetCastleById(castle).SetHolderId(officer);
            // The count comes after the castle is his, so 1 means this castle alone and class 6,
            // while more makes him class 7.
            SettleRuler(officer, nCountHeldCastles(officer) == 1 ? 6 : 7, castle);
        }
    }
    // The face and the panel are refreshed even when the checks above turned the appointment down.
    g_MessageWindow.RefreshSpeakerFace();
    if (officer == GetProtagonistId()) RedrawStatusPanel();
}

void RemoveHolder(int place) {
    if (!IsHoldable(place)) return;
    CPlace& p = GetPlaceById(place);
    const int holder = p.GetHolderId();
    if (!bIsPersonId(holder)) return;
    CEventPerson& h = GetPerson(holder);
    // A holder with a single castle is demoted, and the demotion hands the castle to his lord. A
    // lord of class 8 keeps his last castle.
    if (nCountHeldCastles(holder) == 1) {
        if (h.GetClass() != 8) DemoteCastleLord(holder);
        return;
    }
    const int faction = h.GetFactionId();
    // The place falls to the head of the holder's faction, or to nobody if he has no valid
    // faction.
    p.SetHolderId(bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE);
    if (h.GetHomePlaceId() != place) return;
    int best = PLACE_NONE;
    for (int c = 0; c < CASTLE_COUNT; ++c) {
        // The place itself is skipped by its id because a holder who is the faction's head still
        // holds it after the line above.
        if (c == place || GetCastleById(c).GetHolderId() != holder) continue;
        const int scale = GetCastleById(c).GetScale();
        const int bestScale = best == PLACE_NONE ? -1 : GetCastleById(best).GetScale();
        // He moves to the castle of largest scale that he still holds, and a tie is settled by a
        // coin toss. With scales 3, 5 and 5 the first 5 replaces the 3, and the second replaces
        // the first half of the time.
        if (scale > bestScale || (scale == bestScale && Chance(50))) best = c;
    }
    if (best == PLACE_NONE) return;
    h.SetHomePlace(best);
    SubordinatesFollow(holder);
}

// 61: the place's name entry, and for four castles a new picture.
void SetPlaceEventValue(int place, int n) {
    // The name is set for any valid place, before the switch sends all but the four castles away.
    if (!bIsValidPlaceId(place)) return;
    GetPlaceById(place).SetNameId(n);
    int style = -1;
    switch (place) {
    case 46: style = 13; break;
    case 97: style = 14; break;
    case 105: style = 15; break;
    case 113: style = 12; break;
    default: return;
    }
    CastleRecord& row = GetPlaceTable().CastleRows()[place];
    // A castle that already has this picture needs neither the write nor the redraw.
    if (static_cast<int>(GetBits16(row.flags, CASTLE_PICTURE_MASK)) == style) return;
    SetBits16(row.flags, static_cast<uint32_t>(style), CASTLE_PICTURE_MASK);
    // The navigator's cached place is forgotten when the player stands there, so that the refresh
    // does not reuse the old picture.
    if (g_Shell.GetCurrentPlace() == place) g_Navigator.cachedPlace = PLACE_NONE;
    g_Navigator.SceneRefresh();
}

void FoundSect(int field, int person) {
    // Fields 30 to 60 stand for names 0 to 30, so 42 gives name 12. Lower and higher fields do
    // nothing.
    const int name = field - 30;
    if (name < 0 || name > 30) return;
    CMartialSectTable& sects = GetMartialSectTable();
    for (int i = 0; i < SECT_COUNT; ++i) {
        CMartialSect& s = sects.GetSect(i);
        // A name borne by a sect in use is not founded again, and with no free slot nothing is
        // founded either.
        if (s.GetNameIndex() == name && !s.IsFree()) return;
    }
    const int slot = sects.nFindFreeSect();
    if (!bIsValidSectIndex(slot)) return;
    CMartialSect& sect = sects.GetSect(slot);
    sect.SetStaticIndex(name);
    sect.SetMasterId(person);
    sect.SetTrainingValue(0);
    sect.SetChallengeClosedMonths(0);
    if (bIsOfficerId(person)) GetOfficerById(person).SetSchool(slot);
    // The scroll is set for the protagonist and cleared for any other master; a sect founded
    // without a master leaves it as it was.
    if (person == GetProtagonistId()) sect.SetMasteryScroll(1);
    else if (person != PERSON_NONE) sect.SetMasteryScroll(0);
}

void AddClientHouse(int house, int force) {
    if (!bIsValidMerchantHouseIndex(house) || !bIsForceIdInRange(force)) return;
    int served = 0;
    for (int f = 0; f < FORCE_COUNT; ++f)
        if (GetForceByIndex(f).bTradesWithHouse(house)) ++served;
    CForce& f = GetForceByIndex(force);
    if (served >= 15 || f.bTradesWithHouse(house)) return;
    const int first = f.GetMerchantSlotHouse(0);
    // The house in slot 0 gives way whenever there is one, whether or not another slot is free.
    if (bIsValidMerchantHouseIndex(first)) f.RemoveMerchantHouse(first);
    GetFactionById(MerchantHouseIndexToFactionId(house)).ChangeRelation(ForceIndexToFactionId(force), RELATION_SERVES);
    f.AddMerchantHouse(house);
}

}  // namespace

bool bRunHoldingCommand(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end, uint32_t& length) {
    (void)context;
    const uint32_t w = ScriptPlacesWord(c);
    const int op = static_cast<int>(w & 0xFF);
    switch (op) {
    case 49:
    case 53:
    case 56:
    case 57:
    case 58:
    case 59:
    case 61:
    case 63:
    case 86:
    case 88: break;
    default: return false;
    }
    // Only command 56 has a second word, for its castle. When that lies past the end, length 0
    // with true reports the cut command and nothing is run.
    if (op == 56 && end - c < 8) {
        length = 0;
        return true;
    }
    length = op == 56 ? 8 : 4;
    switch (op) {
    case 49:
        TakeOverForce(ResolveForceRef(static_cast<int>((w >> 8) & 0x7FF)),
                      ResolveForceRef(static_cast<int>((w >> 19) & 0x7FF)));
        break;
    // The top four bits hold the appointment less one, so 0 to 15 become 1 to 16.
    case 53: MakePlaceHolder(ScriptPlacesPerson(w >> 8), Place(w >> 19), static_cast<int>(w >> 28) + 1); break;
    case 56:
        MakeGovernor(ScriptPlacesPerson(w >> 8), ResolveCountryRef(static_cast<int>((w >> 19) & 0x7F)),
                     Place(ScriptPlacesWord(c + 4)));
        break;
    case 57: DemoteCastleLord(ScriptPlacesPerson(w >> 8)); break;
    // The word 0x0170053A is command 58 with person reference 5 in bits 8 to 18 and place
    // reference 46 in bits 19 to 27.
    case 58: MakeCastleLord(ScriptPlacesPerson(w >> 8), Place(w >> 19)); break;
    case 59: RemoveHolder(Place(w >> 8)); break;
    case 61: SetPlaceEventValue(Place(w >> 8), static_cast<int>((w >> 17) & 0xFF)); break;
    case 63: MoveForceSeat(ResolveForceRef(static_cast<int>((w >> 8) & 0x7FF)), Place(w >> 19)); break;
    // The field takes only seven bits here, so the person reference begins at bit 15.
    case 86: FoundSect(static_cast<int>((w >> 8) & 0x7F), ScriptPlacesPerson(w >> 15)); break;
    case 88:
        AddClientHouse(ResolveMerchantHouseRef(static_cast<int>((w >> 8) & 0x7FF)),
                       ResolveForceRef(static_cast<int>((w >> 19) & 0x7FF)));
        break;
    default: break;
    }
    return true;
}
