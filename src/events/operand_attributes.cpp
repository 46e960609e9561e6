/*
 * Answers script operands by number: an object kind, an id and an attribute number pick one row,
 * which reads a world value into the context or writes the context's input back to the world.
 * EvaluateObjectAttribute dispatches on the kind to a handler for that family, and
 * EvaluateSituation serves the numbers that belong to no object. The rows end in ReadOnly or
 * ReadWrite, which test c.mode. A row that does not apply usually returns with c.value untouched,
 * so whatever the caller put there beforehand stands; persons have a table of fallback values
 * instead.
 */
#include "events/operand_attributes.h"

#include "events/event_manager.h"
#include "events/references.h"
#include "events/script_commands.h"
#include "events/script_player.h"
#include "events/trigger.h"
#include "shell/game_shell.h"
#include "shell/system_file.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/place_records.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_constants.h"
#include "world/route_search.h"
#include "world/script_accessors.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

// 0 or below stores 0, `high` or above stores `high`.
int Clamp(int value, int high) { return ClampToRange(0, value, high); }
// Folds a script number to a flag, so that 5 and -1 both store 1.
int Flag(int value) { return value != 0 ? 1 : 0; }

// A get stores `value`; a set does nothing.
void ReadOnly(OperandContext& c, int value) {
    if (c.mode == 1) c.value = value;
}

// A get stores `value`; a set hands the input to `store`.
template <class Store>
void ReadWrite(OperandContext& c, int value, Store store) {
    // The caller has already evaluated `value` by now, so a row's getter runs on a set as well and
    // should have no side effects. Only the lambda is held back until the mode is known.
    if (c.mode == 1) c.value = value;
    else store(c.input);
}

// Has to follow the store it belongs to, since a redraw made first would still show the old value.
void RedrawPanel() { GetReferencePlayer().RedrawStatusPanel(); }

// ------------------------------------------------------------------ persons

// Which ids a person row serves.
enum PersonRange { ANY, RESIDENT, MEMBER, OFFICER, PROTAGONIST };

// The first four ranges start at 0 and differ only in their upper bound, so a low id belongs to
// several of them at once. PersonAttribute relies on this test before it touches a record.
bool bServes(PersonRange range, int id) {
    switch (range) {
    case ANY: return id >= 0 && id < PERSON_COUNT;
    case RESIDENT: return id >= 0 && id < CORE_PERSON_COUNT;
    case MEMBER: return id >= 0 && id < STATUS_PERSON_COUNT;
    case OFFICER: return id >= 0 && id < OFFICER_COUNT;
    // PROTAGONIST ends up here. The id is compared with the current protagonist on each call, so
    // the same id can be served at one time and refused at another.
    default: return id == GetProtagonistId();
    }
}

// Tells which ids have the data behind an attribute number. A new row in PersonAttribute needs an
// entry here unless MEMBER suits it, because an unlisted number is treated as MEMBER. For example
// 19 gives OFFICER, so a person with id OFFICER_COUNT is turned away before the warrior merit is
// read.
PersonRange RangeOfPersonAttribute(int a) {
    switch (a) {
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 11:
    case 95:
    case 116:
    case 142:
    case 143:
    case 144:
    case 145:
    case 183: return RESIDENT;
    case 9:
    case 10:
    case 51:
    case 52:
    case 137:
    case 152:
    case 166: return ANY;
    case 19:
    case 26:
    case 27:
    case 28:
    case 38:
    case 50:
    case 53:
    case 54:
    case 96:
    case 117:
    case 124:
    case 135:
    case 136:
    case 147:
    case 151: return OFFICER;
    case 37:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
    case 94:
    case 97:
    case 114:
    case 115:
    case 118:
    case 119:
    case 123:
    case 148:
    case 149:
    case 150:
    case 153:
    case 161:
    case 173:
    case 174:
    case 177:
    case 178:
    case 179:
    case 180:
    case 181:
    case 182: return PROTAGONIST;
    default:
        if ((a >= 78 && a <= 93) || (a >= 98 && a <= 113) || (a >= 138 && a <= 141) || (a >= 155 && a <= 165) ||
            (a >= 167 && a <= 170))
            return PROTAGONIST;
        // The unlisted blocks end here too, among them abilities and skills (57 to 77) and their
        // base values (184 to 204).
        return MEMBER;
    }
}

// What a person row reads for an id it does not serve.
int PersonFallback(int a) {
    // Rows that name another object answer with that object's own none value, so a script can make
    // the same comparison whether or not the person is served. Numbers without a case read 0.
    switch (a) {
    case 1:
    case 18:
    case 27:
    case 31:
    case 38:
    case 116: return PERSON_NONE;
    case 2: return 48;
    case 11:
    case 41: return PLACE_NONE;
    case 12: return 4;
    case 13:
    case 14:
    case 49:
    case 175:
    case 176: return FORCE_NONE;
    case 15: return MERCHANT_HOUSE_NONE;
    case 16:
    case 17:
    // Row 28 itself also gives 16 for an officer without a valid post.
    case 28: return 16;
    case 26: return SECT_NONE;
    case 35: return 144;
    case 36:
    case 46: return 65535;
    case 45: return 19;
    case 172: return 3;
    default: return 0;
    }
}

// The catalogue's category of an entry, as the card-ownership row uses it.
void CardOwnership(OperandContext& c, int id, int card) {
    // The entry's category decides which record knows about ownership. An entry outside the
    // catalogue leaves c.value as it was.
    if (card < 0 || card >= CATALOGUE_COUNT) return;
    // The person id is not checked again here; EvaluateObjectAttribute has already held it to
    // 0..PERSON_COUNT - 1.
    CPerson& p = GetAnyPersonById(id);
    switch (GetCatalogueCategory(card)) {
    // For this category the answer is the id of the person the entry stands for, not a yes or no,
    // and the person asked about plays no part in it.
    case 0: ReadOnly(c, CatalogueIdToPersonId(card)); break;
    case 1:
        // Subtracting the category's first entry gives the title index, so entry 805 is title 5.
        // Ids beyond RESIDENT leave c.value alone.
        if (bServes(RESIDENT, id))
            ReadWrite(c, p.HoldsTitle(card - 800), [&](int v) { p.SetHoldsTitle(card - 800, Flag(v)); });
        break;
    case 3:
        // Same scheme with its own first entry: 940 is technique 7.
        if (bServes(RESIDENT, id))
            ReadWrite(c, p.KnowsTechnique(card - 933), [&](int v) { p.SetKnowsTechnique(card - 933, Flag(v)); });
        break;
    case 4:
        // Tactics are narrower than titles and techniques, for officers only. Entry 1010 is tactic
        // 7.
        if (bServes(OFFICER, id))
            ReadWrite(c, p.HasTactic(card - 1003), [&](int v) { p.SetTactic(card - 1003, Flag(v)); });
        break;
    default: break;
    }
}

// The person that heads a faction: the first faction 0..119 with that head.
int FirstFactionHeadedBy(int head) {
    // Scans in id order, so a person who heads two factions resolves to the lower id. The caller
    // takes FACTION_NONE to mean that nothing should change.
    for (int f = 0; f < FACTION_COUNT; ++f)
        if (GetFactionById(f).GetHeadId() == head) return f;
    return FACTION_NONE;
}

// Sorts an id into 0 to 3 by the first count it falls below. The tests must go from the smallest
// count upwards, because each range contains the ones before it and an officer's id would pass
// them all. An id outside the table gives 4, which item row 6 depends on when an item's owner is
// no person.
int PersonCategoryOf(int id) {
    if (id < 0 || id >= PERSON_COUNT) return 4;
    if (id < OFFICER_COUNT) return 0;
    if (id < STATUS_PERSON_COUNT) return 1;
    if (id < CORE_PERSON_COUNT) return 2;
    return 3;
}

// Handles the card row first, because it takes an argument and does its own range tests, then
// bounds the number, then checks that the person is served. Only after that does the switch read
// or write, so the rows can use the id without testing it again.
void PersonAttribute(OperandContext& c, int id, int a, const int32_t* args) {
    if (a == 146) {
        CardOwnership(c, id, args[0]);
        return;
    }
    // An unknown number leaves c.value untouched, unlike an unserved person, who reads a fallback.
    if (a < 1 || a > 204) return;
    // The rows below go straight to the record their range stands for, so this test has to come
    // before the switch.
    if (!bServes(RangeOfPersonAttribute(a), id)) {
        if (a == 10 && bServes(ANY, id) && c.mode == 1) {
            c.value = GetAnyPersonById(id).GetIntimacy();
            return;
        }
        // ReadOnly makes a set on an unserved person do nothing.
        ReadOnly(c, PersonFallback(a));
        return;
    }
    CPerson& p = GetAnyPersonById(id);
    // `o` has meaning only in rows that RangeOfPersonAttribute marks OFFICER, and the uses below
    // keep to that. A new row that needs `o` must be listed there as well.
    COfficer& o = GetOfficerById(id);
    CProtagonist& me = GetProtagonistTable();
    // Needed by rows that serve more people than the protagonist but treat the protagonist
    // differently: 2, 120 and 176.
    const bool protagonist = id == GetProtagonistId();
    switch (a) {
    case 1: {
        const int faction = p.GetFactionId();
        // The faction is named by its head, in both directions. A set takes a person id and moves
        // this person into the faction headed by that one; if no faction has such a head, the set
        // is dropped.
        ReadWrite(c, bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE, [&](int v) {
            const int f = FirstFactionHeadedBy(v);
            if (f != FACTION_NONE) p.SetFaction(f);
        });
        break;
    }
    case 2:
        ReadWrite(c, p.GetClass(), [&](int v) {
            p.SetClass(v, 1, 1);
            // The status panel is redrawn only if it was the protagonist's class that changed.
            if (protagonist) RedrawPanel();
        });
        break;
    case 3: ReadWrite(c, p.bHasDebuted(), [&](int v) { p.SetDebuted(Flag(v)); }); break;
    case 4: ReadWrite(c, p.bIsDead(), [&](int v) { p.SetDead(Flag(v)); }); break;
    case 5: ReadWrite(c, p.bIsInvincible(), [&](int v) { p.SetInvincible(Flag(v)); }); break;
    case 6: ReadWrite(c, p.bIsInArmy(), [&](int v) { p.SetInArmy(Flag(v)); }); break;
    case 7:
        ReadWrite(c, p.bIsIll(), [&](int v) {
            p.SetIll(Flag(v));
            RedrawPanel();
        });
        break;
    case 8: ReadWrite(c, p.IsAbsent(), [&](int v) { p.SetAbsent(Flag(v)); }); break;
    case 9:
        ReadWrite(c, p.bIsAcquainted(), [&](int v) {
            p.SetAcquainted(Flag(v));
            p.AddIntimacy(1);
        });
        break;
    // The lower bound is 1 and not 0, so a script cannot wipe out intimacy: -5 stores 1, and 150
    // stores 100.
    case 10: ReadWrite(c, p.GetIntimacy(), [&](int v) { p.SetIntimacy(ClampToRange(1, v, 100)); }); break;
    case 11:
        // The none value is passed on before the clamp, because clamping a number above the range
        // would store a real place instead. The rows for forces, houses, bands, sects, posts and
        // equipped items use the same test with their own none value.
        ReadWrite(c, p.GetHomePlaceId(), [&](int v) { p.SetHomePlace(v == PLACE_NONE ? PLACE_NONE : Clamp(v, 273)); });
        break;
    case 12: ReadWrite(c, p.GetVassalStatus(), [&](int v) { p.SetStanding(Clamp(v, 4), PERSON_NONE); }); break;
    case 13: {
        const int faction = p.GetFactionId();
        // GetFactionKind is asked only about a valid id; a person without one reads 4.
        ReadOnly(c, bIsValidFactionId(faction) ? GetFactionKind(faction) : 4);
        break;
    }
    case 14:
        ReadWrite(c, p.GetForceIndex(), [&](int v) {
            // Scripts count forces by index while the person stores a faction id. The clamp works
            // on the index, before the conversion, so 9999 ends up as the last force and not as a
            // faction of some other kind.
            p.SetFaction(v == FORCE_NONE ? FACTION_NONE : ForceIndexToFactionId(Clamp(v, FORCE_COUNT - 1)));
        });
        break;
    case 15:
        ReadWrite(c, p.GetMerchantHouseIndex(), [&](int v) {
            p.SetMerchantHouseByIndex(v == MERCHANT_HOUSE_NONE ? MERCHANT_HOUSE_NONE
                                                               : Clamp(v, MERCHANT_HOUSE_COUNT - 1));
        });
        break;
    case 16:
        ReadWrite(c, p.GetMountainBandIndex(),
                  [&](int v) { p.SetMountainBandByIndex(v == BAND_NONE ? BAND_NONE : Clamp(v, BAND_COUNT - 1)); });
        break;
    case 17:
        ReadWrite(c, p.GetWaterBandIndex(),
                  [&](int v) { p.SetWaterBandByIndex(v == BAND_NONE ? BAND_NONE : Clamp(v, BAND_COUNT - 1)); });
        break;
    case 18: ReadOnly(c, p.GetSuperiorId()); break;
    // Out-of-range input is bent to the nearest bound and never refused: 75000 stores 60000 and -1
    // stores 0. Most numeric rows below work this way with their own upper bound.
    case 19: ReadWrite(c, p.GetWarriorMerit(), [&](int v) { p.SetWarriorMerit(Clamp(v, 60000)); }); break;
    case 20: ReadWrite(c, p.GetMerchantMerit(), [&](int v) { p.SetMerchantMerit(Clamp(v, 60000)); }); break;
    case 21: ReadWrite(c, p.GetBandMerit(), [&](int v) { p.SetBandMerit(Clamp(v, 60000)); }); break;
    case 22: ReadWrite(c, p.GetNavyMerit(), [&](int v) { p.SetNavyMerit(Clamp(v, 60000)); }); break;
    case 23: ReadWrite(c, p.GetFame(), [&](int v) { p.SetFame(Clamp(v, 100)); }); break;
    case 24: ReadWrite(c, p.GetNotoriety(), [&](int v) { p.SetNotoriety(Clamp(v, 100)); }); break;
    case 25: ReadWrite(c, p.GetWeapon(), [&](int v) { p.SetWeapon(Clamp(v, 6)); }); break;
    case 26:
        ReadWrite(c, o.GetSchool(), [&](int v) { o.SetSchool(v == SECT_NONE ? SECT_NONE : Clamp(v, SECT_COUNT - 1)); });
        break;
    case 27:
        ReadWrite(c, o.GetSwordMaster(),
                  [&](int v) { o.SetSwordMaster(v == PERSON_NONE ? PERSON_NONE : Clamp(v, PERSON_COUNT - 1)); });
        break;
    case 28: {
        // The court rank is not stored with the person but looked up through the post, so this row
        // is read-only and changes when row 50 sets another post. The post is checked before
        // GetPostById is called.
        const int post = o.GetPost();
        ReadOnly(c, bIsValidPostId(post) ? GetPostById(post).GetCourtRank() : 16);
        break;
    }
    case 29: ReadWrite(c, p.nGetStipend(), [&](int v) { p.SetStipendValue(Clamp(v, 60000)); }); break;
    case 30: ReadWrite(c, p.GetJobStatus(), [&](int v) { p.SetJobStatus(Clamp(v, 3)); }); break;
    case 31: ReadOnly(c, p.GetJobClient()); break;
    case 32: ReadOnly(c, p.GetJobFundsAtStart()); break;
    case 33: ReadWrite(c, p.GetJobResult(), [&](int v) { p.SetJobResult(Clamp(v, 60000)); }); break;
    case 34: ReadWrite(c, p.GetJobDaysLeft(), [&](int v) { p.SetJobDaysLeft(Clamp(v, 255), 1); }); break;
    case 35: ReadOnly(c, p.GetJobType()); break;
    case 36: ReadWrite(c, p.GetJobTarget(), [&](int v) { p.SetJobTarget(Clamp(v, 65535)); }); break;
    case 37:
        // The purse is kept in tenths.
        ReadWrite(c, GetProtagonistGold() / 10, [&](int v) {
            // The product is formed in 64 bits so that a large input cannot overflow before the
            // cap applies. An input of 250 stores 2500, and 100000 or more stores 1000000. The get
            // divides by 10 and drops the remainder, so a purse of 2509 reads 250, and writing
            // that back loses the odd 9.
            me.SetGold(v <= 0 ? 0 : static_cast<int>(std::min<int64_t>(int64_t{v} * 10, 1000000)));
            RedrawPanel();
        });
        break;
    case 38: ReadWrite(c, o.GetSpouseId(), [&](int v) { o.SetSpouse(v); }); break;
    case 39: ReadWrite(c, me.IsStoryFlagSet(1), [&](int v) { me.SetStoryFlag(1, Flag(v)); }); break;
    // Rows 40 to 49 come from the protagonist's own state. They are separate from rows 30 to 36,
    // which hold the job of whichever person is asked about; even the highest status differs, 2
    // here and 3 there.
    case 40: ReadWrite(c, me.GetJobStatus(), [&](int v) { me.SetJobStatus(Clamp(v, 2)); }); break;
    case 41: ReadOnly(c, me.State().workPlace); break;
    case 42: ReadWrite(c, me.State().workBudget, [&](int v) { me.SetJobBudget(Clamp(v, 60000)); }); break;
    case 43: ReadWrite(c, me.State().workResult, [&](int v) { me.SetJobResult(Clamp(v, 60000)); }); break;
    case 44: ReadOnly(c, me.GetWorkDaysLeft()); break;
    case 45: ReadOnly(c, me.State().workKind); break;
    case 46: ReadOnly(c, me.State().workTarget); break;
    case 47: ReadOnly(c, me.State().workGoal); break;
    case 48: ReadOnly(c, me.State().workReward); break;
    case 49: ReadOnly(c, me.State().workClient); break;
    case 50:
        ReadWrite(c, o.GetPost(), [&](int v) { o.SetPost(v == POST_NONE ? POST_NONE : Clamp(v, POST_COUNT - 1)); });
        break;
    case 51: {
        // Starts at 1 and is taken away by either test. The id bounds come first in each
        // condition, so the army flag is asked of officers only, and death and debut of core
        // persons only. An id from CORE_PERSON_COUNT upwards meets neither test and reads 1.
        int able = 1;
        if (id < OFFICER_COUNT && p.bIsInArmy()) able = 0;
        if (id < CORE_PERSON_COUNT && (p.bIsDead() || !p.bHasDebuted())) able = 0;
        ReadOnly(c, able);
        break;
    }
    case 52: ReadOnly(c, PersonCategoryOf(id)); break;
    case 53: ReadWrite(c, p.bHasDeathSentence(), [&](int v) { p.SetDeathSentence(Flag(v)); }); break;
    case 54: ReadWrite(c, p.bIsReleased(), [&](int v) { p.SetReleased(Flag(v)); }); break;
    case 55: ReadWrite(c, p.GetAmbition(), [&](int v) { p.SetAmbition(Clamp(v, 100)); }); break;
    case 56: ReadWrite(c, p.GetLoyalty(), [&](int v) { p.SetLoyalty(Clamp(v, 100)); }); break;
    case 95: ReadWrite(c, p.GetAge(), [&](int v) { p.SetBirthCodeFromValue(Clamp(v, 255)); }); break;
    case 96: ReadWrite(c, p.GetOrigin(), [&](int v) { p.SetOrigin(Clamp(v, 3)); }); break;
    case 97: ReadWrite(c, GetProtagonistDeposit(), [&](int v) { SetProtagonistDeposit(Clamp(v, 9999999)); }); break;
    // A sum of two counters has no single place to store to, so it is read-only. The counters
    // themselves can be set through the block at 98: counter 6 is row 104 and counter 7 is row
    // 105.
    case 114: ReadOnly(c, static_cast<int>(me.GetCounter(6) + me.GetCounter(7))); break;
    case 115: ReadOnly(c, static_cast<int>(me.GetCounter(8) + me.GetCounter(9))); break;
    // Indexes the core rows directly, which is why this number has to stay RESIDENT in
    // RangeOfPersonAttribute.
    case 116: ReadOnly(c, GetPersonTable().CoreRows()[id].firstParent); break;
    case 117: ReadOnly(c, o.GetDeathYear()); break;
    case 118: ReadOnly(c, me.IsStoryFlagSet(2)); break;
    case 119:
        ReadWrite(c, me.GetRivalPerson(),
                  [&](int v) { me.SetRivalPerson(v == PERSON_NONE ? PERSON_NONE : Clamp(v, PERSON_COUNT - 1)); });
        break;
    case 120:
        // Health can be read for the whole MEMBER range but set for the protagonist alone. The
        // test sits inside the store because the range table makes no difference between a get and
        // a set.
        ReadWrite(c, p.nGetHealth(), [&](int v) {
            if (!protagonist) return;
            me.SetHealth(v);
            RedrawPanel();
        });
        break;
    case 121: ReadOnly(c, GetServiceOfferClass(id, GetProtagonistId())); break;
    // Feeds the answer of row 121 through the stipend lookup, so the class offered and the stipend
    // offered agree.
    case 122: ReadOnly(c, GetClassStipend(GetServiceOfferClass(id, GetProtagonistId()))); break;
    case 123: ReadWrite(c, me.nGetDisciples(), [&](int v) { me.SetDisciples(Clamp(v, 60000)); }); break;
    case 124: ReadOnly(c, GetNetStipend(id)); break;
    case 125: ReadWrite(c, p.GetDuty(), [&](int v) { p.SetDuty(Clamp(v, 2)); }); break;
    case 126: ReadWrite(c, p.GetServiceInclination(), [&](int v) { p.SetServiceInclination(Clamp(v, 3)); }); break;
    case 127: ReadWrite(c, p.bIsConfined(), [&](int v) { p.SetConfined(Flag(v)); }); break;
    case 128: ReadWrite(c, p.GetPreference(), [&](int v) { p.SetPreference(Clamp(v, 3)); }); break;
    case 129: ReadWrite(c, p.GetGreed(), [&](int v) { p.SetGreed(Clamp(v, 2)); }); break;
    case 130: ReadWrite(c, p.GetDrinking(), [&](int v) { p.SetDrinking(Clamp(v, 2)); }); break;
    case 131: ReadWrite(c, p.GetTemperament(), [&](int v) { p.SetTemperament(Clamp(v, 2)); }); break;
    case 132: ReadWrite(c, p.GetSpirit(), [&](int v) { p.SetSpirit(Clamp(v, 2)); }); break;
    case 133: ReadWrite(c, p.GetPrinciple(), [&](int v) { p.SetPrinciple(Clamp(v, 2)); }); break;
    case 134: ReadWrite(c, p.GetKind(), [&](int v) { p.SetKind(Clamp(v, 6)); }); break;
    case 135: ReadWrite(c, GetPersonLuck(id), [&](int v) { SetPersonLuck(id, Clamp(v, 3)); }); break;
    case 136: ReadWrite(c, p.bIsQualified(), [&](int v) { p.SetQualified(Flag(v)); }); break;
    case 137: ReadOnly(c, p.GetFaceNumber()); break;
    case 142: ReadWrite(c, p.bIsMissing(), [&](int v) { p.SetMissing(Flag(v)); }); break;
    case 143: ReadWrite(c, p.bHasAttackExperience(), [&](int v) { p.SetAttackExperience(Flag(v)); }); break;
    case 144: ReadWrite(c, p.bIsPreferenceKnown(), [&](int v) { p.SetPreferenceKnown(Flag(v)); }); break;
    case 145: ReadWrite(c, p.bHasTeaParty(), [&](int v) { p.SetTeaParty(Flag(v)); }); break;
    // Converts the person to a catalogue entry first, the opposite way from category 0 in
    // CardOwnership, and then asks for the same ownership that CardAttribute reads.
    case 147: ReadOnly(c, ProtagonistOwnsCatalogueEntry(PersonIdToCatalogueId(id))); break;
    case 148: ReadOnly(c, me.nGetCarriedWeight()); break;
    case 149: ReadOnly(c, me.nGetMaxCarriedWeight()); break;
    case 150:
        // Written straight into the protagonist's record at the field's offset. The cast keeps
        // only the low 8 bits, so an input of 300 stores 44.
        ReadWrite(c, me.State().byte23,
                  [&](int v) { me.Record()[offsetof(ProtagonistRecord, byte23)] = static_cast<uint8_t>(v); });
        break;
    case 151: ReadWrite(c, p.IsCertified(), [&](int v) { p.SetCertified(Flag(v)); }); break;
    case 152: ReadOnly(c, p.GetBaseBit6()); break;
    // The conversion to an index is made only for a faction that is a force, so an instructed
    // faction of another kind reads as none too.
    case 153:
        // The stored faction id (121 none) reads as a lord's-house index, 71 none.
        ReadWrite(c,
                  bIsForceFactionId(me.GetInstructedFaction()) ? FactionIdToForceIndex(me.GetInstructedFaction())
                                                               : FORCE_NONE,
                  [&](int v) { me.SetInstructedFaction(ForceIndexToFactionId(v)); });
        break;
    case 154: ReadOnly(c, p.GetDeathCauseBit()); break;
    case 161:
        // The counter is unsigned, so negative input is raised to 0 first; a bare cast would turn
        // -1 into 4294967295.
        ReadWrite(c, static_cast<int>(me.GetCounter(17)),
                  [&](int v) { me.SetCounter(17, static_cast<uint32_t>(std::max(v, 0))); });
        break;
    case 162:
    case 163:
    case 164:
    case 165: {
        // The flag numbers do not follow the row numbers, hence the table: 162 uses flag 12, 163
        // flag 10, 164 flag 11 and 165 flag 13. The index is bounded by the four case labels
        // alone, so another label needs another entry.
        static const int kFlags[4] = {12, 10, 11, 13};
        const int flag = kFlags[a - 162];
        ReadWrite(c, me.IsStoryFlagSet(flag), [&](int v) { me.SetStoryFlag(flag, Flag(v)); });
        break;
    }
    case 166: ReadOnly(c, GetPersonWordCategory(id)); break;
    case 171: ReadWrite(c, p.GetFormerVassalFlag(), [&](int v) { p.SetFormerVassalFlag(Clamp(v, 3)); }); break;
    case 172:
        ReadWrite(c, p.GetFormerRelationFlag(), [&](int v) {
            // Input outside 0..3 is ignored here, not clamped as in row 171: a 5 leaves the old
            // value in place, while row 171 would store 3.
            if (v >= 0 && v < 4) p.SetFormerRelationFlag(v);
        });
        break;
    case 173:
        ReadWrite(c, static_cast<int>(me.GetCounter(16)), [&](int v) { me.SetCounter(16, static_cast<uint32_t>(v)); });
        break;
    case 174:
        ReadWrite(c, static_cast<int>(me.GetCounter(18)), [&](int v) { me.SetCounter(18, static_cast<uint32_t>(v)); });
        break;
    case 175: ReadOnly(c, p.GetFactionId()); break;
    // The protagonist reads 0 without bAreRelatives being asked, so nobody counts as their own
    // relative.
    case 176: ReadOnly(c, protagonist ? 0 : Flag(bAreRelatives(id, GetProtagonistId()))); break;
    case 177: ReadWrite(c, me.GetEncounterCounter(9), [&](int v) { me.SetEncounterCounter(9, v); }); break;
    case 178: ReadWrite(c, me.bIsBattleForbidden(), [&](int v) { me.SetBattleForbidden(Flag(v)); }); break;
    case 179: ReadOnly(c, me.State().byte885); break;
    case 180:
        ReadWrite(c, me.GetEquippedWeapon(),
                  [&](int v) { me.SetEquippedWeapon(v == ITEM_NONE ? ITEM_NONE : Clamp(v, CONSTANT_ITEM_COUNT - 1)); });
        break;
    case 181:
        ReadWrite(c, me.GetEquippedArmour(),
                  [&](int v) { me.SetEquippedArmour(v == ITEM_NONE ? ITEM_NONE : Clamp(v, CONSTANT_ITEM_COUNT - 1)); });
        break;
    case 182: ReadOnly(c, me.State().hallSize); break;
    case 183: ReadOnly(c, p.GetBaseBits7To8()); break;
    case 94:
        ReadWrite(c, me.State().meditationExperience, [&](int v) { me.SetMeditationExperience(Clamp(v, 60000)); });
        break;
    default:
        // From here on the rows come in blocks, and subtracting a block's first number gives the
        // index: row 59 is ability 2. The get uses nGetAbility while the set writes the base
        // ability; rows 184 to 188 read the base alone.
        if (a >= 57 && a <= 61) {
            ReadWrite(c, p.nGetAbility(a - 57), [&](int v) { p.SetBaseAbility(a - 57, Clamp(v, 100)); });
        } else if (a >= 62 && a <= 77) {
            // Rows 62 to 77 are skills 0 to 15. As with abilities there is a second way to read
            // them: rows 189 to 204 give the raw level of the same sixteen.
            ReadWrite(c, p.GetSkillLevel(a - 62), [&](int v) { p.SetSkillLevel(a - 62, Clamp(v, 5)); });
        } else if (a >= 78 && a <= 93) {
            ReadOnly(c, me.GetSkillExperience(a - 78));
        } else if (a >= 98 && a <= 113) {
            // Rows 98 to 113 reach counters 0 to 15. Counters 16 to 18 lie past the block and have
            // rows of their own: 173, 161 and 174.
            ReadWrite(c, static_cast<int>(me.GetCounter(a - 98)),
                      [&](int v) { me.SetCounter(a - 98, static_cast<uint32_t>(v)); });
        } else if (a >= 138 && a <= 141) {
            ReadWrite(c, me.GetFaceSlot(a - 138), [&](int v) {
                // Keeps the low 16 bits, so 65539 stores 3. The refresh has to come after the
                // store, so that the message window picks up the new face.
                me.SetFaceSlot(a - 138, v & 0xFFFF);
                g_MessageWindow.RefreshSpeakerFace();
            });
        } else if (a >= 155 && a <= 160) {
            ReadWrite(c, me.GetWeaponWins(a - 155), [&](int v) { me.SetWeaponWins(a - 155, Clamp(v, 5)); });
        } else if (a >= 167 && a <= 170) {
            // Rows 167 to 170 are crafts 0 to 3, each held to 0..1000.
            ReadWrite(c, me.GetCraftExperience(a - 167),
                      [&](int v) { me.SetCraftExperience(a - 167, Clamp(v, 1000)); });
        } else if (a >= 184 && a <= 188) {
            ReadOnly(c, p.GetBaseAbility(a - 184));
        } else if (a >= 189 && a <= 204) {
            ReadOnly(c, p.GetRawSkillLevel(a - 189));
        }
        break;
    }
}

// ------------------------------------------------------------------- places

bool bPlaceOfKind(int kind, int id) {
    // Castles, towns and forts share one run of place ids, and each kind is a slice of it. The id
    // therefore stays the place id throughout and is never made relative to the slice.
    switch (kind) {
    case OPERAND_PLACE: return id >= 0 && id < PLACE_COUNT;
    case OPERAND_CASTLE: return id >= 0 && id < CASTLE_COUNT;
    case OPERAND_TOWN: return id >= FIRST_TOWN && id < FIRST_TOWN + TOWN_COUNT;
    case OPERAND_MOUNTAIN_FORT: return id >= FIRST_MOUNTAIN_FORT && id < FIRST_MOUNTAIN_FORT + MOUNTAIN_FORT_COUNT;
    // Takes whatever kind is not named above as a sea fort, so callers must pass only the five
    // place kinds.
    default: return id >= FIRST_SEA_FORT && id < FIRST_SEA_FORT + SEA_FORT_COUNT;
    }
}

// Numbers start at 5 because PlaceAttribute has answered 1 to 4 already. It has also checked that
// the id is a castle's.
void CastleAttribute(OperandContext& c, int id, int a, const int32_t* args) {
    CCastle& castle = GetCastleById(id);
    switch (a) {
    case 5: ReadOnly(c, castle.GetOwnerForceIndex()); break;
    case 6:
        ReadWrite(c, castle.GetHolderId(), [&](int v) {
            // Only an officer who is in the world may hold a castle.
            if (v < 0 || v >= OFFICER_COUNT || !GetOfficerById(v).bExists()) return;
            // Read before the store so the two states can be compared. The scene is refreshed only
            // when the castle goes from empty to held or back, not when one holder follows
            // another. The holder is read again afterwards, so the test goes by what was really
            // stored.
            const int before = castle.GetHolderId();
            castle.SetHolderId(v);
            if ((before == PERSON_NONE) != (castle.GetHolderId() == PERSON_NONE)) GetReferencePlayer().RefreshScene();
        });
        break;
    case 7: ReadWrite(c, castle.GetBattleFlag(), [&](int v) { castle.SetBattleFlag(Flag(v)); }); break;
    case 8:
    case 9: {
        // Rows 8 and 9 give the same answer. The argument is a script reference that must be
        // resolved before use, and a target that is no castle reads 0 instead of leaving c.value
        // alone.
        const int target = ResolvePlaceRef(args[0]);
        ReadOnly(c, bIsCastleId(target) ? bCanReachPlace(id, target) : 0);
        break;
    }
    case 10: ReadWrite(c, castle.GetSoldiers(), [&](int v) { castle.SetSoldiers(Clamp(v, 50000)); }); break;
    case 11: ReadWrite(c, castle.GetMorale(), [&](int v) { castle.SetMorale(Clamp(v, 100)); }); break;
    case 12: ReadWrite(c, castle.GetTraining(), [&](int v) { castle.SetTraining(Clamp(v, 100)); }); break;
    case 13: ReadWrite(c, castle.GetProvisions(), [&](int v) { castle.SetProvisions(Clamp(v, 9999999)); }); break;
    case 14: ReadWrite(c, castle.GetWarFunds(), [&](int v) { castle.SetWarFunds(Clamp(v, 9999999)); }); break;
    case 15: ReadWrite(c, castle.GetCrossbows(), [&](int v) { castle.SetCrossbows(Clamp(v, 60000)); }); break;
    case 16: ReadWrite(c, castle.GetWarHorses(), [&](int v) { castle.SetWarHorses(Clamp(v, 60000)); }); break;
    case 17: ReadWrite(c, castle.GetSiegeEngines(), [&](int v) { castle.SetSiegeEngines(Clamp(v, 6000)); }); break;
    case 18: ReadWrite(c, castle.GetPopulation(), [&](int v) { castle.SetPopulation(Clamp(v, 250)); }); break;
    case 19: ReadWrite(c, castle.GetFarming(), [&](int v) { castle.SetFarming(Clamp(v, 600)); }); break;
    case 20: ReadWrite(c, castle.GetMining(), [&](int v) { castle.SetMining(Clamp(v, 250)); }); break;
    case 21: ReadWrite(c, castle.GetDefence(), [&](int v) { castle.SetDefence(Clamp(v, 250)); }); break;
    case 22: ReadWrite(c, castle.GetControl(), [&](int v) { castle.SetControl(Clamp(v, 100)); }); break;
    case 23: ReadWrite(c, castle.bIsRioting(), [&](int v) { castle.SetRiot(Flag(v)); }); break;
    case 24: ReadOnly(c, castle.GetOwnerFactionId()); break;
    case 25: ReadOnly(c, castle.GetBaseYield()); break;
    // A castle without a row reads 0.
    case 26: ReadOnly(c, castle.Row() ? castle.Row()->mineMaximum : 0); break;
    default: break;
    }
}

void TownAttribute(OperandContext& c, int id, int a, const int32_t* args) {
    CTown& town = GetTownById(id);
    // The cast drops const because rows 5 and 7 write the prices directly into the record. The
    // pointer can be null, so each use of it below tests it first.
    TownRecord* row = const_cast<TownRecord*>(town.Row());
    // Resolved for each row, though only 12, 13 and 15 use it. `args` must therefore point to at
    // least one number even when the row takes no argument.
    const int goods = ResolveGoodsRef(args[0]);
    const bool goodsValid = goods >= 0 && goods < GOODS_COUNT;
    switch (a) {
    case 5:
        ReadWrite(c, town.GetRicePrice(), [&](int v) {
            // The clamp has to come before the cast to 8 bits: 260 stores 250, where the cast
            // alone would leave 4.
            if (row) row->ricePrice = static_cast<uint8_t>(Clamp(v, 250));
        });
        break;
    case 6: ReadWrite(c, town.GetRiceStock(), [&](int v) { town.SetRiceStock(Clamp(v, 250)); }); break;
    case 7:
        ReadWrite(c, town.GetHorsePrice(), [&](int v) {
            if (row) row->horsePrice = static_cast<uint8_t>(Clamp(v, 250));
        });
        break;
    case 8: ReadWrite(c, row ? row->horseStock : 0, [&](int v) { town.SetHorseStock(Clamp(v, 250)); }); break;
    // A set resets the counter whatever number the script gives; the input is not looked at. Row
    // 10 does the same.
    case 9: ReadWrite(c, town.GetRicePriceCounter(), [&](int) { town.ResetRicePriceCounter(); }); break;
    case 10: ReadWrite(c, town.GetHorsePriceCounter(), [&](int) { town.ResetHorsePriceCounter(); }); break;
    case 11: ReadWrite(c, town.GetInvestment(), [&](int v) { town.SetInvestment(Clamp(v, 9999999)); }); break;
    case 12:
        // Divided by 10 with the remainder dropped, as for the purse, so a base price of 1259
        // reads 125. Goods that do not resolve leave c.value alone.
        if (goodsValid) ReadOnly(c, town.nGetGoodsBasePrice(goods) / 10);
        break;
    case 13:
        if (goodsValid) ReadOnly(c, town.nGetGoodsPrice(goods) / 10);
        break;
    case 14:
        // Here the argument is a plain slot number from 0 to 9 and not a goods reference, so it is
        // used without being resolved. Row 16 does the same with its three job slots.
        if (args[0] >= 0 && args[0] < 10) ReadOnly(c, town.GetSoldGoods(args[0]));
        break;
    case 15:
        if (goodsValid)
            ReadWrite(c, town.GetGoodsSupply(goods), [&](int v) { town.SetGoodsSupply(goods, Clamp(v, 250)); });
        break;
    case 16:
        if (args[0] >= 0 && args[0] < 3 && town.TradeRow()) ReadOnly(c, town.TradeRow()->guildJobs[args[0]][0]);
        break;
    case 17: ReadWrite(c, row ? row->casinoFunds : 0, [&](int v) { town.SetCasinoFunds(Clamp(v, 60000)); }); break;
    case 18: {
        // The facility is given as a scene reference. Both ends of 0..30 are accepted after it has
        // been resolved.
        const int facility = ResolveSceneRef(args[0]);
        if (facility >= 0 && facility <= 30) ReadOnly(c, town.GetFacilityOwner(facility));
        break;
    }
    case 19:
        ReadWrite(c, town.GetDojoOwner(),
                  [&](int v) { town.SetDojoOwner(v == PERSON_NONE ? PERSON_NONE : Clamp(v, PERSON_COUNT - 1)); });
        break;
    case 20:
        ReadWrite(c, town.GetDojo2Owner(),
                  [&](int v) { town.SetDojo2Owner(v == PERSON_NONE ? PERSON_NONE : Clamp(v, PERSON_COUNT - 1)); });
        break;
    case 21: ReadOnly(c, town.GetOwnerFactionId()); break;
    default: break;
    }
}

// Serves both kinds of fort. The attribute number is first translated into a Row, since the same
// number can mean different things: 8 is soldiers at a mountain fort and training at a sea fort.
// The switch then works on the translated row.
void FortAttribute(OperandContext& c, int kind, int id, int a, const int32_t* args) {
    CPlace& place = GetPlaceById(id);
    const bool sea = kind == OPERAND_SEA_FORT;
    // The mountain fort's rows, renumbered to the sea fort's where the two share one.
    enum Row {
        BAND,
        HOLDER,
        INVESTMENT,
        SOLDIERS,
        TRAINING,
        FUNDS,
        MORALE,
        PROVISIONS,
        DEFENCE,
        SHIPS,
        LARGE,
        IRONCLADS,
        SPECIALTY,
        NINJA_JOB,
        OWNER,
        BATTLE,
        NOTHING
    };
    // Indexed by the script's attribute number. The first five entries are empty because no fort
    // row is numbered below 5. The three ship rows appear only in this table, and the specialty
    // and ninja job rows only in the mountain one, so the calls for one kind of fort below are not
    // reached with the other kind's id.
    static const Row kSea[19] = {NOTHING,    NOTHING,   NOTHING, NOTHING, NOTHING,    BAND,    HOLDER,
                                 INVESTMENT, TRAINING,  FUNDS,   MORALE,  PROVISIONS, DEFENCE, SHIPS,
                                 LARGE,      IRONCLADS, NOTHING, OWNER,   BATTLE};
    static const Row kMountain[18] = {NOTHING, NOTHING,    NOTHING,   NOTHING,   NOTHING,  BAND,
                                      HOLDER,  INVESTMENT, SOLDIERS,  MORALE,    TRAINING, PROVISIONS,
                                      FUNDS,   DEFENCE,    SPECIALTY, NINJA_JOB, OWNER,    BATTLE};
    // The tables differ in length, so each has its own upper bound: 18 is the battle flag at a sea
    // fort and nothing at a mountain fort.
    const Row row = sea ? (a < 19 ? kSea[a] : NOTHING) : (a < 18 ? kMountain[a] : NOTHING);
    switch (row) {
    case BAND: ReadOnly(c, sea ? place.GetHolderWaterBandIndex() : place.GetHolderMountainBandIndex()); break;
    case HOLDER: ReadOnly(c, place.GetHolderId()); break;
    case INVESTMENT:
        ReadWrite(c, place.GetInvestment(), [&](int v) {
            const int to = Clamp(v, 9999999);
            const int now = place.GetInvestment();
            // The set goes through the fort's own class, while the get can use the common CPlace.
            if (sea) GetSeaFortById(id).SetInvestment(to);
            else GetMountainFortById(id).SetInvestment(to);
            (void)now;
        });
        break;
    case SOLDIERS: ReadWrite(c, place.GetSoldiers(), [&](int v) { place.SetSoldiers(Clamp(v, 50000)); }); break;
    case TRAINING: ReadWrite(c, place.GetTraining(), [&](int v) { place.SetTraining(Clamp(v, 100)); }); break;
    case FUNDS: ReadWrite(c, place.GetWarFunds(), [&](int v) { place.SetWarFunds(Clamp(v, 9999999)); }); break;
    case MORALE: ReadWrite(c, place.GetMorale(), [&](int v) { place.SetMorale(Clamp(v, 100)); }); break;
    case PROVISIONS: ReadWrite(c, place.GetProvisions(), [&](int v) { place.SetProvisions(Clamp(v, 9999999)); }); break;
    case DEFENCE:
        // The upper bound is asked of the place itself and not fixed: where the maximum is 120, an
        // input of 200 stores 120.
        ReadWrite(c, place.GetDefence(), [&](int v) { place.SetDefence(Clamp(v, place.nGetMaxDefence())); });
        break;
    case SHIPS: ReadWrite(c, place.GetShips(), [&](int v) { GetSeaFortById(id).SetShips(Clamp(v, 50000)); }); break;
    case LARGE:
        ReadWrite(c, place.GetLargeShips(), [&](int v) { GetSeaFortById(id).SetLargeShips(Clamp(v, 50000)); });
        break;
    case IRONCLADS:
        ReadWrite(c, GetSeaFortById(id).GetIronclads(),
                  [&](int v) { GetSeaFortById(id).SetIronclads(Clamp(v, 50000)); });
        break;
    case SPECIALTY: {
        const int job = ResolveJobTypeRef(args[0]);
        // The whole value is compared with the job number for equality; no single bit is tested.
        ReadOnly(c, Flag(GetMountainFortById(id).GetSpecialtyJobBits() == job));
        break;
    }
    case NINJA_JOB: {
        const FortJobRecord* jobs = GetMountainFortById(id).JobRow();
        // Only the low byte of the slot is given out, so a slot holding 0x0312 reads 18. Without a
        // job row, or with a slot outside 0..2, c.value stays as it was.
        if (jobs && args[0] >= 0 && args[0] < 3) ReadOnly(c, static_cast<int>(jobs->slots[args[0]] & 0xFF));
        break;
    }
    case OWNER: ReadOnly(c, place.GetOwnerFactionId()); break;
    case BATTLE: ReadWrite(c, place.GetBattleFlag(), [&](int v) { place.SetBattleFlag(Flag(v)); }); break;
    default: break;
    }
}

void PlaceAttribute(OperandContext& c, int kind, int id, int a, const int32_t* args) {
    // The id must fit the kind that was asked for: a town's id under OPERAND_CASTLE is turned away
    // although the place exists.
    if (!bPlaceOfKind(kind, id)) return;
    CPlace& place = GetPlaceById(id);
    // These four rows mean the same for all five kinds and return at once. What each kind numbers
    // for itself starts at 5.
    switch (a) {
    case 1: ReadOnly(c, place.GetCountryId()); return;
    case 2: ReadWrite(c, place.GetScale(), [&](int v) { place.SetScale(Clamp(v, 30)); }); return;
    case 3: ReadWrite(c, place.bIsVisited(), [&](int v) { place.SetVisited(Flag(v)); }); return;
    case 4: ReadOnly(c, place.GetProvince()); return;
    default: break;
    }
    switch (kind) {
    case OPERAND_PLACE:
        if (a == 5) ReadOnly(c, place.GetNameSuffixKind());
        else if (a == 6) ReadOnly(c, place.GetPlaceKind());
        else if (a == 7) ReadOnly(c, place.GetFoothold());
        break;
    case OPERAND_CASTLE: CastleAttribute(c, id, a, args); break;
    case OPERAND_TOWN: TownAttribute(c, id, a, args); break;
    default: FortAttribute(c, kind, id, a, args); break;
    }
}

// Countries and provinces: whether a force holds one castle of it, or all.
void CastleSearch(OperandContext& c, int kind, int id, int a, int force) {
    // Only a country has this row. Asked of a province, 3 falls through to the test below and does
    // nothing.
    if (a == 3 && kind == OPERAND_COUNTRY) {
        const CountryRecord* row = GetCountryRecord(id);
        ReadOnly(c, row ? row->seatCastle : 0);
        return;
    }
    if (a != 1 && a != 2) return;
    // Rows 1 and 2 share one loop and differ in what ends it early: for "one", the first castle
    // the force owns; for "all", the first castle it does not.
    const bool all = a == 2;
    for (int castle = 0; castle < CASTLE_COUNT; ++castle) {
        CCastle& place = GetCastleById(castle);
        // A castle nobody holds is not in use: no owner's, not even "none"'s.
        if (!place.IsHeld()) continue;
        const int country = place.GetCountryId();
        // A castle knows its country but not its province, so the province is looked up through
        // the country.
        const bool inside = kind == OPERAND_COUNTRY ? country == id : GetCountryProvinceById(country) == id;
        if (!inside) continue;
        const bool same = place.GetOwnerForceIndex() == force;
        if (same && !all) {
            ReadOnly(c, 1);
            return;
        }
        if (!same && all) {
            ReadOnly(c, 0);
            return;
        }
    }
    // Reached when no castle settled the question. An area without a single held castle therefore
    // reads 0 for "one" and 1 for "all".
    ReadOnly(c, all ? 1 : 0);
}

// ----------------------------------------------------------------- factions

// The four diplomacy rows towards another faction.
void Diplomacy(OperandContext& c, CFaction& f, int row, int other) {
    // Shared by forces, merchant houses, bands and the general faction rows; each caller subtracts
    // the number of its own first diplomacy row to get 0 to 3. `other` is a faction id, whatever
    // numbering the caller uses for itself, and an invalid one leaves c.value alone.
    if (!bIsValidFactionId(other)) return;
    switch (row) {
    case 0: ReadWrite(c, f.GetRelationStatus(other), [&](int v) { f.ScriptChangeRelation(other, Clamp(v, 3)); }); break;
    case 1:
        // Each side keeps its own friendship level, so the set writes both with the same clamped
        // value. Writing one side only would let the two disagree.
        ReadWrite(c, f.GetFriendshipLevel(other), [&](int v) {
            f.SetFriendshipLevel(other, Clamp(v, 6));
            GetFactionById(other).SetFriendshipLevel(f.GetId(), Clamp(v, 6));
        });
        break;
    case 2: ReadWrite(c, f.GetAllianceTerm(other), [&](int v) { f.SetAllianceTermBoth(other, v); }); break;
    default: ReadWrite(c, f.GetHostilityMonths(other), [&](int v) { f.SetHostilityMonths(other, v); }); break;
    }
}

// Takes the place from the head's own person record, so it moves when the head does. A head
// outside the person table gives PLACE_NONE.
int HomeOfHead(const CFaction& f) {
    const int head = f.GetHeadId();
    return head >= 0 && head < PERSON_COUNT ? GetAnyPersonById(head).GetHomePlaceId() : PLACE_NONE;
}

// `index` counts forces and is not a faction id. Outside 0..FORCE_COUNT - 1 no row answers.
void ForceAttribute(OperandContext& c, int index, int a, const int32_t* args) {
    if (index < 0 || index >= FORCE_COUNT) return;
    CForce& f = GetForceByIndex(index);
    switch (a) {
    case 1: ReadOnly(c, f.GetHeadId()); break;
    case 2: ReadWrite(c, f.GetCalcType(), [&](int v) { f.SetLordType(Clamp(v, 1)); }); break;
    case 3: ReadWrite(c, f.GetStateMode(), [&](int v) { f.SetStateMode(Clamp(v, 3)); }); break;
    case 5:
    case 6:
    case 7:
    case 8: Diplomacy(c, f, a - 5, args[0]); break;
    case 9: ReadWrite(c, f.GetPolicy(), [&](int v) { f.SetPolicy(Clamp(v, 3)); }); break;
    case 10:
        ReadWrite(c, f.GetPolicyTarget(),
                  [&](int v) { f.SetPolicyTarget(v == PLACE_NONE ? PLACE_NONE : Clamp(v, 179)); });
        break;
    case 11: ReadWrite(c, f.GetStrategy(), [&](int v) { f.SetStrategy(Clamp(v, 8)); }); break;
    case 12: ReadWrite(c, f.GetStrategyTarget(), [&](int v) { f.SetStrategyTarget(Clamp(v, 65535)); }); break;
    case 13: ReadWrite(c, f.GetGrandPolicy(), [&](int v) { f.SetGrandPolicy(Clamp(v, 3)); }); break;
    case 14: ReadWrite(c, f.GetGrandPolicyTarget(), [&](int v) { f.SetGrandPolicyTarget(Clamp(v, 180)); }); break;
    case 15: ReadOnly(c, f.nGetDominance()); break;
    case 17: ReadOnly(c, HomeOfHead(f)); break;
    case 18: ReadWrite(c, f.GetCourtContribution(), [&](int v) { f.SetCourtContribution(Clamp(v, 255)); }); break;
    case 19: ReadWrite(c, f.GetStateTimer(), [&](int v) { f.SetStateTimer(Clamp(v, 7)); }); break;
    case 20: ReadOnly(c, f.IsStateIdle()); break;
    case 21: {
        // Only the count is used; the list is scratch space with room for each person. Being
        // static, it stays off the stack and is overwritten by the next call. The query also runs
        // on a set, although its result is then dropped.
        static uint32_t found[PERSON_COUNT];
        ReadOnly(c, QueryOfficersByForce(found, 0, nullptr, index, PLACE_NONE));
        break;
    }
    case 22: {
        static uint32_t found[PLACE_COUNT];
        ReadOnly(c, QueryCastles(found, 0, nullptr, index, COUNTRY_NONE, PROVINCE_ANY));
        break;
    }
    case 23: {
        // The argument is a force index, but the list holds faction ids, so it is converted for
        // the comparison. An index out of range reads 0.
        const int other = args[0];
        int answer = 0;
        if (other >= 0 && other < FORCE_COUNT) {
            static uint32_t reachable[FACTION_COUNT + 1];
            const int n = nListReachableFactionsOfForce(reachable, index, 0);
            for (int i = 0; i < n; ++i)
                if (static_cast<int>(reachable[i]) == ForceIndexToFactionId(other)) answer = 1;
        }
        ReadOnly(c, answer);
        break;
    }
    case 24: ReadOnly(c, f.GetPurveyor()); break;
    case 25: ReadWrite(c, f.GetNeglectCounter(), [&](int v) { f.SetNeglectCounter(Clamp(v, 12)); }); break;
    default: break;
    }
}

void HouseAttribute(OperandContext& c, int index, int a, const int32_t* args) {
    if (index < 0 || index >= MERCHANT_HOUSE_COUNT) {
        // Asking whether a house is active must work for any number, so a bad index reads 0 here
        // while the other rows leave c.value alone. Factions (row 8), bands (row 15) and sects
        // (row 3) follow the same rule.
        if (a == 9) ReadOnly(c, 0);
        return;
    }
    CMerchantHouse& h = GetMerchantHouseTable().GetHouse(index);
    // Read before the row is known, so `args` must hold a number for each row. For the diplomacy
    // rows that same number is a faction id, which is why the branch test is left to the rows that
    // need it.
    const int branch = args[0];
    const bool branchValid = branch >= 0 && branch < 15;
    switch (a) {
    case 2: ReadOnly(c, h.GetHeadId()); break;
    case 3: ReadWrite(c, h.GetCalcType(), [&](int v) { h.SetCalcType(Clamp(v, 1)); }); break;
    case 4: ReadWrite(c, h.GetStateMode(), [&](int v) { h.SetStateMode(Clamp(v, 3)); }); break;
    case 5:
    case 6:
    case 7:
    case 8: Diplomacy(c, h, a - 5, args[0]); break;
    case 9: ReadOnly(c, h.IsActive()); break;
    case 10: ReadOnly(c, h.GetMainBranchPlace()); break;
    case 11: ReadWrite(c, h.GetMainBranch(), [&](int v) { h.SetMainBranch(v); }); break;
    case 12:
        if (branchValid) ReadOnly(c, h.GetBranchFunds(branch));
        break;
    case 13:
        if (branchValid)
            ReadWrite(c, h.GetBranchAmount2(branch), [&](int v) { h.SetBranchAmount2(branch, Clamp(v, 1000000)); });
        break;
    case 14:
        if (branchValid) ReadWrite(c, h.GetBranchManager(branch), [&](int v) { h.SetBranchManager(branch, v); });
        break;
    case 15:
    case 16:
    case 17:
    // The rows run against the bits: 15 reads bit 3 and 18 reads bit 0. With permissions of 8, row
    // 15 reads 1 and the other three read 0.
    case 18: ReadOnly(c, (h.GetOverseasPermissions() >> (18 - a)) & 1); break;
    case 19: ReadOnly(c, h.GetSalesTendency()); break;
    case 20: ReadOnly(c, h.nCountCommerceZones()); break;
    default: break;
    }
}

void AnyFactionAttribute(OperandContext& c, int id, int a, const int32_t* args) {
    if (!bIsValidFactionId(id)) {
        if (a == 8) ReadOnly(c, 0);
        return;
    }
    CFaction& f = GetFactionById(id);
    switch (a) {
    case 1: ReadOnly(c, f.GetHeadId()); break;
    case 2: ReadOnly(c, HomeOfHead(f)); break;
    case 4:
    case 5:
    case 6:
    // The diplomacy rows start at 4 here, but at 5 for forces, houses and bands.
    case 7: Diplomacy(c, f, a - 4, args[0]); break;
    case 8: ReadOnly(c, f.IsActive()); break;
    case 9: ReadOnly(c, GetFactionKind(id)); break;
    default: break;
    }
}

// The calculation type of a band: bits 3..4 of a mountain band's second
// word, the water band's own setter.
void SetBandCalcType(CMountainBand& b, int type) {
    // The record is found through the band's position in the table; a band that is not in the
    // table is left alone.
    const int index = GetMountainBandTable().GetBandIndex(&b);
    if (index < 0 || index >= BAND_COUNT) return;
    uint16_t& word = GetMountainBandTable().Records()[index].word2;
    // Clears bits 3 and 4 and puts the type there, leaving the rest of the word as it was: type 1
    // on a word of 0x0011 gives 0x0009.
    word = static_cast<uint16_t>((word & ~0x18u) | (static_cast<unsigned>(type) & 3u) << 3);
}
// Overload resolution picks between this and the function above, so the template below can call
// one name for both band classes.
void SetBandCalcType(CWaterBand& b, int type) { b.SetCalcType(type); }

// Holds the rows that both sorts of band share. The callers take the numbers from 16 up themselves
// and send the rest here. `water` matters only in rows 13 and 14.
template <class Band>
void BandAttribute(OperandContext& c, Band& b, bool water, int a, const int32_t* args) {
    switch (a) {
    case 1: ReadOnly(c, b.GetHeadId()); break;
    case 2: ReadOnly(c, HomeOfHead(b)); break;
    case 3: ReadWrite(c, b.GetCalcType(), [&](int v) { SetBandCalcType(b, Clamp(v, 1)); }); break;
    case 4: ReadWrite(c, b.GetStateMode(), [&](int v) { b.SetStateMode(Clamp(v, 3)); }); break;
    case 5:
    case 6:
    case 7:
    case 8: Diplomacy(c, b, a - 5, args[0]); break;
    case 11: ReadWrite(c, b.GetStrategy(), [&](int v) { b.SetStrategy(Clamp(v, 8)); }); break;
    case 12: ReadWrite(c, b.GetStrategyTarget(), [&](int v) { b.SetStrategyTarget(Clamp(v, 65535)); }); break;
    case 13:
        // Read-only for water bands. This is a run-time test, so the other branch is compiled for
        // both classes and each needs a SetGrandPolicy.
        if (water) ReadOnly(c, b.GetGrandPolicy());
        else ReadWrite(c, b.GetGrandPolicy(), [&](int v) { b.SetGrandPolicy(Clamp(v, 3)); });
        break;
    case 14:
        // The target is a fort (up to the last mountain fort, 258, or the
        // last sea fort, 274), which needs the band's 16-bit target word.
        ReadWrite(c, b.GetPolicyTarget(), [&](int v) { b.SetPolicyTarget(Clamp(v, water ? 274 : 258)); });
        break;
    case 15: ReadOnly(c, b.IsActive()); break;
    default: break;
    }
}

void MountainBandAttribute(OperandContext& c, int index, int a, const int32_t* args) {
    if (index < 0 || index >= BAND_COUNT) {
        if (a == 15) ReadOnly(c, 0);
        return;
    }
    CMountainBand& b = GetMountainBandTable().GetBand(index);
    switch (a) {
    case 16: ReadOnly(c, b.GetAssassinCounter()); break;
    case 17: ReadOnly(c, b.nGetDominance()); break;
    case 18: {
        // Whatever lies outside the force range is turned into FORCE_NONE, so a script has one
        // value to test for. Water band row 19 does the same.
        const int supported = b.GetSupportedForce();
        ReadOnly(c, supported >= 0 && supported < FORCE_COUNT ? supported : FORCE_NONE);
        break;
    }
    default: BandAttribute(c, b, false, a, args); break;
    }
}

void WaterBandAttribute(OperandContext& c, int index, int a, const int32_t* args) {
    if (index < 0 || index >= BAND_COUNT) {
        if (a == 15) ReadOnly(c, 0);
        return;
    }
    CWaterBand& b = GetWaterBandTable().GetBand(index);
    switch (a) {
    // Takes 0 to 2, so this and row 17 are not plain yes or no flags despite the getter's name.
    case 16: ReadWrite(c, b.CanBuildLargeShips(), [&](int v) { b.SetCanBuildLargeShips(Clamp(v, 2)); }); break;
    case 17: ReadWrite(c, b.CanBuildIronclads(), [&](int v) { b.SetCanBuildIronclads(Clamp(v, 2)); }); break;
    case 18: ReadOnly(c, b.nGetDominance()); break;
    case 19: {
        const int supported = b.GetSupportedForce();
        ReadOnly(c, supported >= 0 && supported < FORCE_COUNT ? supported : FORCE_NONE);
        break;
    }
    default: BandAttribute(c, b, true, a, args); break;
    }
}

void SectAttribute(OperandContext& c, int index, int a) {
    if (!bIsValidSectIndex(index)) {
        if (a == 3) ReadOnly(c, 0);
        return;
    }
    CMartialSect& s = GetMartialSectTable().GetSect(index);
    switch (a) {
    case 1: ReadOnly(c, s.GetMasterId()); break;
    case 2: ReadOnly(c, s.GetTrainingValue()); break;
    // A sect counts as existing while its master is an id in the person table.
    case 3: ReadOnly(c, s.GetMasterId() < PERSON_COUNT ? 1 : 0); break;
    case 4: ReadOnly(c, s.IsOpenToChallenge()); break;
    case 5: ReadWrite(c, s.bHasMasteryScroll(), [&](int v) { s.SetMasteryScroll(Flag(v)); }); break;
    default: break;
    }
}

// ------------------------------------------- armies, items, goods and others

void ArmyAttribute(OperandContext& c, int index, int a) {
    if (index < 0 || index >= ARMY_COUNT) return;
    CArmy& army = GetArmyByIndex(index);
    // A reference to the live record, not a copy: row 28 writes through it.
    ArmyRecord& r = army.Record();
    switch (a) {
    case 1: ReadOnly(c, army.GetOwnerFactionId(0)); break;
    case 3:
    case 4:
    case 5:
    case 6:
    // Rows 3 to 7 are officer slots 0 to 4.
    case 7: ReadOnly(c, army.GetOfficer(a - 3)); break;
    case 8: ReadOnly(c, army.GetOrderKind()); break;
    case 9:
        // The kind of order decides what the target is, so the number means a place for class 1
        // and an army index otherwise. A script has to know the order, from row 8, to read it
        // correctly.
        ReadOnly(c, GetOrderKindClass(army.GetOrderKind()) == 1 ? army.GetTargetPlaceId() : army.GetTargetArmyIndex());
        break;
    case 10: ReadOnly(c, army.GetMoveTarget()); break;
    case 11: ReadWrite(c, army.GetProvisions(), [&](int v) { army.SetProvisions(Clamp(v, 9999999)); }); break;
    case 12: ReadWrite(c, army.GetWarFunds(), [&](int v) { army.SetWarFunds(Clamp(v, 9999999)); }); break;
    // The low six bits of the word hold something else and are shifted out: 325 reads 5.
    case 13: ReadOnly(c, r.state.word >> 6); break;
    // Tells only whether there is a link; row 26 gives the link itself, with ARMY_NONE when there
    // is none.
    case 14: ReadOnly(c, r.order.link != ARMY_NONE ? 1 : 0); break;
    case 15: ReadWrite(c, army.GetResult(), [&](int v) { army.SetResult(Clamp(v, 3)); }); break;
    case 16: ReadOnly(c, army.IsActive()); break;
    case 17: ReadWrite(c, army.GetSoldiers(), [&](int v) { army.SetSoldiers(Clamp(v, 150000)); }); break;
    case 18: ReadWrite(c, r.troops.smallShips, [&](int v) { army.SetSmallShips(Clamp(v, 500)); }); break;
    case 19: ReadWrite(c, r.troops.largeShips, [&](int v) { army.SetLargeShips(Clamp(v, 500)); }); break;
    case 20: ReadWrite(c, r.troops.ironclads, [&](int v) { army.SetIronclads(Clamp(v, 500)); }); break;
    case 21: ReadWrite(c, r.troops.horses, [&](int v) { army.SetHorses(Clamp(v, 60000)); }); break;
    case 22: ReadWrite(c, r.troops.guns, [&](int v) { army.SetGuns(Clamp(v, 60000)); }); break;
    case 23: ReadWrite(c, r.troops.cannons, [&](int v) { army.SetCannons(Clamp(v, 6000)); }); break;
    // An army's morale may go up to 200, while castles and forts stop at 100.
    case 24: ReadWrite(c, army.GetMorale(), [&](int v) { army.SetMorale(Clamp(v, 200)); }); break;
    case 25: ReadOnly(c, r.troops.training); break;
    case 26: ReadOnly(c, r.order.link); break;
    case 27: ReadOnly(c, army.GetStayCoordinates()); break;
    case 28:
        // Stored directly in the record. The clamp to 60000 comes first and keeps the number
        // within 16 bits.
        ReadWrite(c, r.troops.transported,
                  [&](int v) { r.troops.transported = static_cast<uint16_t>(Clamp(v, 60000)); });
        break;
    default: break;
    }
}

void ItemAttribute(OperandContext& c, int id, int a) {
    if (!bIsValidItemId(id)) return;
    CItem& item = GetItemById(id);
    // Items from CONSTANT_ITEM_COUNT up are the only ones whose value and grade a script may
    // change; for the others the set is dropped without notice. The remaining rows make no such
    // difference.
    const bool custom = id >= CONSTANT_ITEM_COUNT;
    switch (a) {
    case 1:
        ReadWrite(c, item.GetValue(), [&](int v) {
            if (custom) item.SetValue(v);
        });
        break;
    case 2:
        ReadWrite(c, item.GetGrade(), [&](int v) {
            if (custom) item.SetGrade(v);
        });
        break;
    case 3:
        ReadWrite(c, item.GetOwner(), [&](int v) {
            // Clearing has its own call, because the clamp in the other branch would turn a none
            // value above the range into the last person.
            if (v == PERSON_NONE) item.ClearOwner();
            else item.SetOwner(Clamp(v, PERSON_COUNT - 1));
        });
        break;
    case 4: ReadWrite(c, item.GetCount(), [&](int v) { item.SetCount(Clamp(v, 99)); }); break;
    case 5: ReadWrite(c, item.IsInPlay(), [&](int v) { item.SetInPlay(Flag(v)); }); break;
    // Gives the category of the owner, not of the item. An owner outside the person table reads 4.
    case 6: ReadOnly(c, PersonCategoryOf(item.GetOwner())); break;
    case 7: ReadOnly(c, item.GetKind()); break;
    case 8: ReadOnly(c, item.GetCategory()); break;
    case 9: ReadWrite(c, item.GetAbilityBonus(), [&](int v) { item.SetAbilityBonus(Clamp(v, 20)); }); break;
    case 10: ReadWrite(c, item.GetBonusAbility(), [&](int v) { item.SetBonusAbility(Clamp(v, 4)); }); break;
    default: break;
    }
}

void GoodsAttribute(OperandContext& c, int id, int a) {
    if (id < 0 || id >= GOODS_COUNT) return;
    CProtagonist& me = GetProtagonistTable();
    switch (a) {
    case 1: ReadWrite(c, me.GetGoodsCount(id), [&](int v) { me.SetGoodsCount(id, Clamp(v, 65535)); }); break;
    // Derived from the count of row 1, so the two cannot disagree.
    case 2: ReadOnly(c, me.GetGoodsCount(id) != 0 ? 1 : 0); break;
    case 3: ReadOnly(c, me.IsGoodsSeen(id)); break;
    default: break;
    }
}

void CardAttribute(OperandContext& c, int id, int a) {
    if (id < 0 || id >= CATALOGUE_COUNT || a != 1) return;
    ReadWrite(c, ProtagonistOwnsCatalogueEntry(id), [&](int v) {
        SetCatalogueEntryOwned(id, Flag(v));
        // Gaining an entry also records it as seen in the system file. A set to 0 takes the
        // ownership away but leaves that mark.
        if (v) g_SystemFile.SetPersonSeen(id, 1);
    });
}

}  // namespace

int GetPersonLuck(int person) {
    if (person < 0 || person >= OFFICER_COUNT) return 0;
    // Luck is part of the packed status word: the mask isolates it and the shift by 12 brings it
    // down to a small number. Only officers have it; others read 0 above.
    return static_cast<int>((GetPersonTable().StatusRows()[person].status & STATUS_LUCK_MASK) >> 12);
}

void SetPersonLuck(int person, int luck) {
    if (person < 0 || person >= OFFICER_COUNT) return;
    // Keeps the low two bits instead of clamping, so a 5 would store 1. Person row 135 clamps to 3
    // before calling, so this matters only to other callers.
    GetOfficerById(person).SetLuck(luck & 3);
}

// Picks the handler for the kind of object. Persons, countries, provinces, posts, job types and
// classes have their id checked here, the others in their handlers. Since a refused id or row
// usually leaves c.value alone, the caller should set it to a sensible default beforehand, and
// `args` must hold at least one number.
void EvaluateObjectAttribute(OperandContext& c, int kind, int id, int a, const int32_t* args) {
    switch (kind) {
    case OPERAND_PERSON:
        // PersonAttribute and CardOwnership look the person up on the strength of this test.
        if (id >= 0 && id < PERSON_COUNT) PersonAttribute(c, id, a, args);
        break;
    case OPERAND_PLACE:
    case OPERAND_CASTLE:
    case OPERAND_TOWN:
    case OPERAND_SEA_FORT:
    case OPERAND_MOUNTAIN_FORT: PlaceAttribute(c, kind, id, a, args); break;
    case OPERAND_COUNTRY:
        // For countries and provinces the argument goes on as it is, as the force index to look
        // for.
        if (bIsValidCountryId(id)) CastleSearch(c, kind, id, a, args[0]);
        break;
    case OPERAND_PROVINCE:
        if (bIsValidProvinceId(id)) CastleSearch(c, kind, id, a, args[0]);
        break;
    case OPERAND_FORCE: ForceAttribute(c, id, a, args); break;
    case OPERAND_MERCHANT_HOUSE: HouseAttribute(c, id, a, args); break;
    case OPERAND_FACTION: AnyFactionAttribute(c, id, a, args); break;
    case OPERAND_MOUNTAIN_BAND: MountainBandAttribute(c, id, a, args); break;
    case OPERAND_WATER_BAND: WaterBandAttribute(c, id, a, args); break;
    case OPERAND_SECT: SectAttribute(c, id, a); break;
    case OPERAND_ARMY: ArmyAttribute(c, id, a); break;
    case OPERAND_ITEM: ItemAttribute(c, id, a); break;
    case OPERAND_GOODS: GoodsAttribute(c, id, a); break;
    case OPERAND_POST:
        if (bIsValidPostId(id) && a == 1) ReadOnly(c, GetPostById(id).GetHolderId());
        break;
    case OPERAND_CARD: CardAttribute(c, id, a); break;
    case OPERAND_JOB_TYPE:
        if (id >= 0 && id < 143 && a == 1) ReadOnly(c, static_cast<int>(g_EventManager.State().job.id));
        break;
    case OPERAND_CLASS:
        if (id >= 0 && id < 47 && a == 1) ReadOnly(c, GetClassStipend(id));
        break;
    default: break;
    }
}

void EvaluateSituation(OperandContext& c, int item) {
    const WorldHeaderRecord& h = static_cast<CWorldHeader&>(g_World).Record();
    const int elapsed = static_cast<int>(h.daysElapsed);
    switch (item) {
    case 0: ReadOnly(c, g_Shell.nGetScenario()); break;
    // The calendar counts from 0, so year index 0 reads 129; month and day are raised by 1 in the
    // same way.
    case 1: ReadOnly(c, GetYearIndex() + 129); break;
    case 2: ReadOnly(c, GetMonth() + 1); break;
    case 3: ReadOnly(c, GetDay() + 1); break;
    case 4: ReadOnly(c, g_Shell.GetCurrentPlace()); break;
    case 5: ReadOnly(c, GetReferencePlayer().GetSceneCode()); break;
    case 6: ReadOnly(c, GetForceTable().nCountFreeForces()); break;
    case 7:
        ReadWrite(c, static_cast<int>(GetReferencePlayer().GetContext().Get(CTX_BATTLE_SCREEN_VALUE)),
                  [&](int v) { g_World.SetWeather(v); });
        break;
    case 8: ReadOnly(c, static_cast<int>(g_EventManager.State().job.id)); break;
    case 9: ReadOnly(c, h.councilCountdown); break;
    // Covers the last five days of the countdown but not the day itself, which is row 11. The two
    // rows are never both 1.
    case 10: ReadOnly(c, h.councilCountdown >= 1 && h.councilCountdown <= 5 ? 1 : 0); break;
    case 11: ReadOnly(c, h.councilCountdown == 0 ? 1 : 0); break;
    case 12:
    // Rows 12 and 17 give the same number.
    case 17: ReadOnly(c, elapsed); break;
    case 18:
        // A get gives the days left: an end on day 500 with 480 elapsed reads 20. Both numbers are
        // made int first, so a ban that is over reads negative.
        ReadWrite(c, static_cast<int>(h.warBanEndDay) - elapsed, [&](int v) { g_World.SetWarBanEndDay(v); });
        break;
    // The end day itself no longer counts: with the end on day 500, day 499 reads 1 and day 500
    // reads 0.
    case 19: ReadOnly(c, elapsed < static_cast<int>(h.warBanEndDay) ? 1 : 0); break;
    case 24: ReadOnly(c, static_cast<int>(GetReferencePlayer().GetContext().Get(CTX_BATTLE_RESULT))); break;
    case 25: ReadOnly(c, static_cast<int>(GetReferencePlayer().GetContext().Get(CTX_CLAN_FALL))); break;
    case 36: ReadOnly(c, GetProtagonistTable().HasOwnFaction()); break;
    default:
        // Items 26 to 35 read recent places 0 to 9. A set adds the place to the list and does not
        // overwrite the numbered slot, so it makes no difference which of the ten numbers a script
        // uses for it.
        if (item >= 26 && item <= 35)
            ReadWrite(c, static_cast<int>(g_Shell.GetRecentPlace(item - 26)),
                      [&](int v) { g_Shell.AddRecentPlace(static_cast<uint32_t>(v)); });
        break;
    }
}
