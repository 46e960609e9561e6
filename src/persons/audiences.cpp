/*
 * Runs the protagonist's talks with a lord or a band's leader as chains of spoken lines, yes/no
 * questions and choices, and writes the agreed result straight into the person, place and
 * protagonist records. Each talk tests its conditions and answers a failed one with a message of
 * its own. Arguments go into the shared g_MessageText before the message that needs them, so the
 * order of those calls matters. The two voyage talks share the port menu, the contact lookup and
 * the fort counts, but one charges the protagonist's gold and the other the war funds of his home
 * place.
 */
#include "persons/audiences.h"

#include "engine/big5.h"
#include "engine/transitions.h"
#include "info/person_list.h"
#include "persons/interaction_talk.h"
#include "persons/leaving_service.h"
#include "shell/scene_navigator.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/commandery.h"
#include "world/band_tables.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"

#include <string>

namespace {

CPerson& AudiencesPerson(int id) { return GetAnyPersonById(id); }
CInteractionTalk& Talk() { return InteractionTalk(); }
CProtagonist& State() { return GetProtagonistTable(); }

// The query also fills an id list, but only its count is used here; the list is dropped.
// AskForAttachedRetainer calls this again after each grant instead of adding one itself.
int CountAttachedRetainers() {
    uint32_t ids[STATUS_PERSON_COUNT];
    return QuerySubordinates(Me(), ids, 0, nullptr, PLACE_NONE, 4);
}

bool IsForceFaction(int f) { return GetFactionKind(f) == FACTION_KIND_FORCE; }

}  // namespace

int AttachedRetainerLimit() { return GetProtagonist().GetClass() == 7 ? 8 : 4; }

// Runs as a filter inside another query, once per candidate, and makes a query of its own for the
// candidate's men. It therefore needs its own id buffer and must not touch the caller's. The
// second parameter is unused.
unsigned IsFreeRetainerCandidate(CPerson& person, int) {
    if (person.bIsQualified()) return 0;
    uint32_t ids[STATUS_PERSON_COUNT];
    return QuerySubordinates(person.GetId(), ids, 0, nullptr, PLACE_NONE, 7) == 0 ? 1u : 0u;
}

// Grants retainers one at a time from a single list made at the start. Each grant changes the
// man's record, recounts the protagonist's retainers and takes the man off the list; the loop ends
// when the limit is reached, the lord has too few left or the player gives up.
void AskForAttachedRetainer(int lord) {
    const int limit = AttachedRetainerLimit();
    int mine = CountAttachedRetainers();
    if (mine >= limit) return Says(lord, 6410);
    uint32_t ids[STATUS_PERSON_COUNT];
    const int home = AudiencesPerson(lord).GetHomePlaceId();
    int n = QuerySubordinates(lord, ids, 0x40000000u, IsFreeRetainerCandidate, home, 1);
    // The lord needs at least five free men, and the protagonist must hold fewer than that number
    // less one. With n = 5 he is heard while he has 3 or fewer; with n = 4 he is always turned
    // down.
    if (!(n > 4 && mine < n - 1)) return Says(lord, 6411);
    Says(lord, 6413);
    SortPersonIds(0, ids, n, 1, 0, nullptr, PERSON_NONE);
    const bool force = IsForceFaction(AudiencesPerson(lord).GetFactionId());
    for (;;) {
        Talk().Close();
        CPersonListParams params(12, 0, 42, 0, PERSON_NONE);
        const int chosen = Talk().ChoosePerson(ids, n, &params);
        // A cancelled choice or an id beyond the range ends the audience without a closing line.
        // The upper bound is lower, 840, when the lord belongs to a force.
        if (chosen < 0 || chosen >= (force ? 840 : 1000)) return;
        CPerson& q = AudiencesPerson(chosen);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(chosen), 2);
        // A man serving in an army stays on the list and the player chooses again.
        if (q.bIsInArmy()) {
            Says(lord, 6414);
            continue;
        }
        // Declining this man leads to a second question: yes to it ends the audience, no brings
        // the list back unchanged.
        if (!Talk().AskYesNo(lord, 6415, Me())) {
            if (Talk().AskYesNo(lord, 6422, Me())) return Says(lord, 6424);
            Says(lord, 6426);
            continue;
        }
        Says(lord, 6416);
        // The standing must be set before the recount below, or the new man would not be in it.
        // His home becomes the protagonist's and his old job is dropped.
        q.SetStanding(3, Me());
        q.SetHomePlace(GetProtagonist().GetHomePlaceId());
        q.ClearJob();
        // A man who joins the protagonist can't stay recorded as his rival.
        if (GetProtagonistRival() == chosen) GetProtagonistTable().SetRivalPerson(PERSON_NONE);
        mine = CountAttachedRetainers();
        if (mine >= limit) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
            return Says(lord, 6420);
        }
        RemoveIdFromList(static_cast<uint32_t>(chosen), ids, n);
        // The opposite of the entry test, applied after each grant. With a limit of 4, n = 6 and 1
        // retainer, the first grant gives n = 5 and 2 retainers and the loop goes on; the second
        // gives n = 4 and it ends.
        if (n < 5 || n - 1 <= mine) {
            g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
            return Says(lord, 6420);
        }
        Says(lord, 6418);
    }
}

// A protagonist with a job in hand is turned away before any question, and nothing changes. After
// a yes, LeaveService does the actual leaving, and its result is reduced to 1 or 0.
int nLeaveService(int lord) {
    CPerson& me = GetProtagonist();
    if (me.bHasJobStatus()) {
        Talk().Narrate(10487);
        Talk().Close();
        return 0;
    }
    const int f = AudiencesPerson(lord).GetFactionId();
    // True when the lord's faction is both the protagonist's own and the one recorded as
    // instructing him. It only picks the wording of the question; the steps after a yes are the
    // same.
    const bool instructs = f == me.GetFactionId() && f == GetProtagonistTable().GetInstructedFaction();
    if (!Talk().AskYesNoText(instructs ? 3240 : 6428)) return 0;
    return LeaveService(lord) ? 1 : 0;
}

// Offers the protagonist's men one after another until none is left or the choice is cancelled.
// The two opening lines are spoken even when he has nobody to recommend.
void RecommendSubordinate(int lord) {
    Says(lord, 6538);
    Says(lord, 6539);
    uint32_t ids[STATUS_PERSON_COUNT];
    int n = QuerySubordinates(Me(), ids, 0, nullptr, PLACE_NONE, 7);
    while (n > 0) {
        Talk().Close();
        const int chosen = Talk().ChoosePerson(ids, n, nullptr);
        if (chosen < 0 || chosen > 999) return;
        CPerson& q = AudiencesPerson(chosen);
        g_MessageText.SetNumberArg(q.GetVassalStatus() == 3 ? 1u : 0u, 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(chosen), 2);
        // A no leaves the man on the list and shows it again, so only an accepted recommendation
        // shortens the list.
        if (!Talk().AskYesNo(lord, 6541, Me())) continue;
        Says(lord, 6543);
        // Read before the standing changes, so the house head looked up below belongs to the
        // faction the man had at the moment of the recommendation.
        const int f = q.GetFactionId();
        q.SetStanding(1, PERSON_NONE);
        // He goes to live where the head of his house lives.
        const int head = bIsValidFactionId(f) ? GetFactionById(f).GetHeadId() : PERSON_NONE;
        // Without a valid faction or head he keeps his present home.
        if (bIsAnyPersonId(head)) q.SetHomePlace(AudiencesPerson(head).GetHomePlaceId());
        q.ClearJob();
        RemoveIdFromList(static_cast<uint32_t>(chosen), ids, n);
    }
}

namespace {

// The lord tells the order he carries out for his master; 0 when there is
// none to tell.
int TellOwnOrder(int lord) {
    CPerson& k = AudiencesPerson(lord);
    const int fid = k.GetFactionId();
    if (!k.bIsInService() || !bIsValidFactionId(fid)) return 0;
    // A job counts as the master's order only if its client is the master force of the lord's own
    // faction; work for another client is not told here.
    if (k.GetJobClientFaction() != GetFactionById(fid).GetMasterForce()) return 0;
    const int type = k.GetJobType();
    const int target = k.GetJobTarget();
    if (type == 30 && bIsValidFactionId(target)) {
        CFaction& t = GetFactionById(target);
        // An order of type 30 is out of date once its target is inactive, is the lord's own
        // faction or already has a relation with it. The job is cleared, and the 0 lets
        // AskLordsStrategy go on to the faction's strategy.
        if (!t.IsActive() || target == fid || GetFactionById(fid).GetRelationStatus(target) != 0) {
            k.ClearJob();
            return 0;
        }
    } else if (type != 28 && type != 29 && type != 31 && type != 30) {
        return 0;
    }
    // Affiliation slot 0 holds the client in all four messages, which is why type 30 puts its
    // target in slot 1.
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(k.GetJobClientFaction()), 0);
    switch (type) {
    case 28:
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(target), 0);
        Says(lord, 6447);
        break;
    case 29:
        g_MessageText.SetCountryArg(static_cast<uint32_t>(target), 0);
        Says(lord, 6449);
        break;
    case 30:
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(target), 1);
        Says(lord, 6451);
        break;
    // Only type 31 gets here, since other types were turned away above.
    default:
        g_MessageText.SetProvinceArg(static_cast<uint32_t>(target), 0);
        Says(lord, 6453);
        break;
    }
    return 1;
}

}  // namespace

// An order from the lord's own master comes before the faction's strategy. A strategy whose target
// no longer fits breaks out of the switch and gets the same answer, 6429, as a lord without a
// faction.
void AskLordsStrategy(int lord) {
    if (TellOwnOrder(lord)) return;
    const int f = AudiencesPerson(lord).GetFactionId();
    if (!bIsValidFactionId(f)) return Says(lord, 6429);
    CFaction& faction = GetFactionById(f);
    const int s = faction.GetStrategy();
    const int t = faction.GetStrategyTarget();
    const bool force = GetFactionKind(f) == FACTION_KIND_FORCE;
    const int mine = GetProtagonist().GetFactionId();
    const int lordForce = GetProtagonistLordForce();
    // The id is checked before the lookup, so a target that is no faction simply counts as
    // inactive.
    auto active = [](int id) { return bIsValidFactionId(id) && GetFactionById(id).IsActive(); };
    uint32_t castles[PLACE_COUNT];
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(f), 0);
    switch (s) {
    case 0:
    case 1:
    case 8:
        g_MessageText.SetStringArg(GetFactionStrategyName(s, GetFactionKind(f)), 0);
        return Says(lord, force ? 6430 : 6438);
    case 2:
        // For strategy 2 the target is a place when the faction is a force and a faction
        // otherwise. Neither is told if it concerns the protagonist's own faction.
        if (force && bIsValidPlaceId(t)) {
            const int owner = GetPlaceById(t).GetOwnerFactionId();
            if (owner != mine && active(owner)) {
                g_MessageText.SetPlaceArg(static_cast<uint32_t>(t), 0);
                return Says(lord, 6432);
            }
        } else if (!force && t != mine && active(t)) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(t), 1);
            return Says(lord, 6440);
        }
        break;
    case 3:
        if (active(t)) {
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(t), 1);
            return Says(lord, force ? 6434 : 6442);
        }
        break;
    case 4:
    case 5:
        // Strategy 4 is told only while the lord's force has castles in the country's list;
        // strategy 5 skips that test. Strategies 6 and 7 below follow the same pattern for a
        // province.
        if (s == 5 || ListCastlesOfCountry(castles, lordForce, t, 0) > 0) {
            g_MessageText.SetCountryArg(static_cast<uint32_t>(t), 0);
            g_MessageText.SetStringArg(Big5C(s == 4 ? "統一" : "守備"), 0);
            return Says(lord, 6436);
        }
        break;
    case 6:
    case 7:
        if (s == 7 || ListCastlesOfProvince(castles, lordForce, t, 0) > 0) {
            // The province name takes string slot 0, so the strategy word moves to slot 1. The
            // local string lives until Says has returned, which keeps its characters valid while
            // the message is shown.
            const std::string name = GetProvinceName(t);
            g_MessageText.SetStringArg(name.c_str(), 0);
            g_MessageText.SetStringArg(Big5C(s == 6 ? "統一" : "守備"), 1);
            return Says(lord, 6444);
        }
        break;
    default: break;
    }
    Says(lord, 6429);
}

// ------------------------------------------------------------ voyages

namespace {

constexpr int kFirstPort = 242;

// Port 244 has no item set and falls to the default, the protagonist himself. nSailOverseas relies
// on this to treat it as a port without a contact.
int PortContact(int port) {
    switch (port) {
    case 242: return FindHolderOfItemSetA(Me());
    case 243: return FindHolderOfItemSetB(Me());
    case 245: return FindHolderOfItemSetC(Me());
    default: return Me();
    }
}

// Each port has three items in a row: 242 gives 123 to 125, 243 gives 126 to 128, and any other
// port 129 to 131.
int PortItem(int port, int i) { return port == 242 ? 123 + i : port == 243 ? 126 + i : 129 + i; }

// The labels point into the strings, so both arrays are static and refilled on each call. A
// cancelled menu returns PLACE_NONE, which both callers take as giving up.
int AskPort(int leader, MessageId question, const uint32_t shown[4]) {
    static std::string names[4];
    static const char* labels[4];
    for (int i = 0; i < 4; ++i) {
        names[i] = GetPlaceById(kFirstPort + i).GetBaseName();
        labels[i] = names[i].c_str();
    }
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 4, 91, nullptr, shown, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    const int chosen = Talk().AskMenu(&menu, leader, question, Me());
    return chosen >= 0 && chosen < 4 ? kFirstPort + chosen : PLACE_NONE;
}

// Both voyage talks call this twice, with mask 0 and with 0x8000000, and go on only when the two
// counts are equal.
int CountSeaForts(int faction, uint32_t mask) {
    uint32_t ids[PLACE_COUNT];
    return QuerySeaForts(ids, mask, nullptr, faction, COUNTRY_NONE, PROVINCE_ANY);
}

// Null for a faction that is no water band; the callers test for it before asking about large
// ships.
CWaterBand* BandOf(int faction) {
    if (GetFactionKind(faction) != FACTION_KIND_WATER_BAND) return nullptr;
    return &GetWaterBandTable().GetBand(faction - FIRST_WATER_BAND_FACTION);
}

}  // namespace

int OverseasFee(int port) {
    static const int kFees[4] = {5000, 3000, 2000, 8000};
    return port >= kFirstPort && port < kFirstPort + 4 ? kFees[port - kFirstPort] : 0;
}

void FillPortMenuFlags(uint32_t shown[4], int) {
    for (int i = 0; i < 4; ++i) {
        const int port = kFirstPort + i;
        shown[i] = port == 244 || PortContact(port) < 1100 ? 1u : 0u;
    }
}

// Each refusal returns 0 before anything is paid or recorded. Unlike the commissioned voyage, this
// one needs friendship level 6 exactly and a protagonist who is not ill.
int nSailOverseas(int leader) {
    CPerson& k = AudiencesPerson(leader);
    const int band = k.GetFactionId();
    const int home = k.GetHomePlaceId();
    CWaterBand* b = BandOf(band);
    if (!bIsValidFactionId(band) || GetFactionById(band).GetFriendshipLevel(GetProtagonist().GetFactionId()) != 6)
        return Says(leader, 6611), 0;
    if (!b || !b->CanBuildLargeShips()) return Says(leader, 6615), 0;
    if (GetProtagonist().bIsIll()) return Says(leader, 6612), 0;
    if (!bIsValidPlaceId(home) || GetPlaceById(home).GetLargeShips() <= 4) return Says(leader, 6614), 0;
    if (CountSeaForts(band, 0) != CountSeaForts(band, 0x8000000u)) return Says(leader, 6616), 0;
    uint32_t shown[4];
    FillPortMenuFlags(shown, leader);
    const int port = AskPort(leader, 6621, shown);
    if (port == PLACE_NONE) return 0;
    const int contact = PortContact(port);
    // Port 244 takes this branch, because its contact is the protagonist. Otherwise the leader
    // speaks of the contact, with a line that depends on whether that person belongs to the band's
    // master force.
    if (contact == leader || contact == Me() || !bIsAnyPersonId(contact)) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(port), 0);
        Says(leader, 6620);
    } else {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(contact), 2);
        Says(leader, AudiencesPerson(contact).GetFactionId() == GetFactionById(band).GetMasterForce() ? 6619 : 6617);
        Talk().Close();
        FadeOutToColour(0);
        FadeInFromColour(0);
        Says(leader, 6618);
    }
    // Port 243 has a fee of 3000, so the protagonist pays 30000 gold while the leader's fort gains
    // 3000 war funds.
    const int price = 10 * OverseasFee(port);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(port), 0);
    if (GetProtagonistGold() < price) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
        return Says(leader, 6623), 0;
    }
    if (!Talk().AskYesNo(leader, 6622, Me())) return 0;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
    // Counting the question above, three yes answers are needed; a no to any of them leaves gold
    // and records untouched.
    if (!Talk().AskYesNo(leader, 6624, Me()) || !Talk().AskYesNo(leader, 6625, Me())) return 0;
    PayGold(price);
    CPlace& fort = GetPlaceById(home);
    fort.AddWarFunds(OverseasFee(port));
    static_cast<CSeaFort&>(fort).SetVoyageFlag(1);
    State().SetCarrierPerson(leader);
    State().SetStatusBit8(0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
    Says(leader, 6626);
    g_Navigator.StartTravelByMap(port);
    return 1;
}

// The leader sails in the protagonist's place. The cost is a flat 100000 from the war funds of the
// protagonist's home, whatever the port, and friendship level 5 is enough.
int nCommissionOverseasTrade(int leader) {
    CPerson& k = AudiencesPerson(leader);
    const int band = k.GetFactionId();
    const int home = k.GetHomePlaceId();
    CWaterBand* b = BandOf(band);
    const int castle = GetProtagonist().GetHomePlaceId();
    const int n = CountSeaForts(band, 0);
    const int m = CountSeaForts(band, 0x8000000u);
    if (n < 2) return Says(leader, 6646), 0;
    if (!b || !b->CanBuildLargeShips()) return Says(leader, 6648), 0;
    if (!bIsValidPlaceId(home) || GetPlaceById(home).GetLargeShips() < 5) return Says(leader, 6647), 0;
    if (!bIsValidPlaceId(castle) || GetPlaceById(castle).GetWarFunds() < 100000) return Says(leader, 6649), 0;
    if (GetFactionById(band).GetFriendshipLevel(GetProtagonist().GetFactionId()) < 5 || m != n)
        return Says(leader, 6650), 0;
    // Counter 8 is set to the length of the voyage at the end of this function, so while it is
    // running a second commission is refused.
    if (State().GetEncounterCounter(8) != 0) return Says(leader, 6651), 0;
    const uint32_t all[4] = {1, 1, 1, 1};
    int port = PLACE_NONE;
    for (;;) {
        port = AskPort(leader, 6652, all);
        if (port == PLACE_NONE) return 0;
        // All four ports are offered, but one whose contact id is 1100 or more only brings up its
        // three items and the menu again. Port 244 passes without a contact.
        if (port == 244 || PortContact(port) < 1100) break;
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(port), 0);
        for (int i = 0; i < 3; ++i) g_MessageText.SetItemArg(static_cast<uint32_t>(PortItem(port, i)), i);
        Says(leader, 6653);
    }
    static const int kDays[4] = {60, 90, 30, 120};
    // The base time follows the port's index: 243 is index 1 and gives 90 days plus the random
    // part.
    const int days = kDays[port - kFirstPort] + static_cast<int>(RandAlt(5));
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(port), 0);
    Says(leader, 6654);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(days), 0);
    if (!Talk().AskYesNo(leader, 6655, Me())) return 0;
    // Paid only after the last yes. The leader is then marked absent and confined, and the days,
    // port and band are stored with the protagonist.
    GetPlaceById(castle).SubWarFunds(100000);
    k.SetAbsent(1);
    k.SetConfined(1);
    State().SetEncounterCounter(8, days);
    State().SetVoyageDestination(port);
    State().SetHiredBand(band);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(port), 0);
    Says(leader, 6656);
    return 1;
}
