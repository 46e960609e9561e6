// Commands that move the material side of the world and hand the screen to
// fights and games: scripted fights and mini-games, armies and their orders,
// jobs and the event job, gold, catalogue entries, weapons and a town's goods.
// A reference that names nothing, or an id outside what a command needs,
// makes the command do nothing and take its length.
#include "events/event_files.h"
#include "events/event_manager.h"
#include "events/references.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "events/script_player.h"
#include "melee/fight.h"
#include "melee/fight_party.h"
#include "minigames/skill_games.h"
#include "engine/base.h"
#include "shell/scene_navigator.h"
#include "shell/system_file.h"
#include "ui/animation_timers.h"
#include "world/army_table.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "worldmap/army_raising.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

uint32_t ScriptMaterialWord(const uint8_t* p) { return EventWordAt(p); }
int Person(uint32_t bits) { return ResolvePersonRef(static_cast<int>(bits & 0x7FF)); }
EventScriptPlayer& Player() { return GetReferencePlayer(); }

void CloseTalk() {
    if (GetEventTalk().bIsOpen()) GetEventTalk().End();
}

void SetSelector(ScriptBlockContext& context, int result) {
    SetLastConditionResult(static_cast<uint32_t>(result));
    context.selector = result;
}

// 69: a fight of up to five named fighters.
void ScriptedFight(ScriptBlockContext& context, const uint8_t* c) {
    const uint32_t w0 = ScriptMaterialWord(c), w1 = ScriptMaterialWord(c + 4), w2 = ScriptMaterialWord(c + 8);
    CloseTalk();
    const int leader = Person(w0 >> 10);
    const int fighters[5] = {Person(w0 >> 21), Person(w1), Person(w1 >> 11), Person(w2), Person(w2 >> 11)};
    if (std::none_of(fighters, fighters + 5, [](int p) { return p >= 0 && p < PERSON_COUNT; })) return;
    CFightParty party;
    if (w0 & 1u << 8) party.nFlags |= 0x20;
    if (w0 & 1u << 9) {
        party.nFlags |= 0x10;
        // The named person fights at the protagonist's side.
        if (leader >= 0 && leader < PERSON_COUNT) party.nAlly = static_cast<uint16_t>(leader);
    }
    if (w2 & 1u << 26) party.nFlags |= 0x2;
    if (w2 & 1u << 27) party.nFlags |= 0x40;
    party.SetMembers(fighters[0], fighters[1], fighters[2], fighters[3], fighters[4]);
    party.nGround = static_cast<uint16_t>((w2 >> 22) & 0xF);
    // The fight's sprites run on the animation timer.
    const int timer = IsUiTimerOn();
    SetUiTimer(1);
    RunFight(&party);
    if (!timer) SetUiTimer(0);
    const int r = party.GetResultCode();
    const int result = r == 0 || r == 3 ? 1 : 0;
    Player().SetVariable(5, r == 0 ? 1 : r == 3 ? 3 : r == 2 ? 2 : 0);
    SetSelector(context, result);
}

// 70: one of the fourteen mini-games, played with the animation timer on
// (a game's own animations run on it) and the timer left as it was found.
void MiniGame(uint32_t w) {
    CloseTalk();
    g_Navigator.ShowSceneControls(0);
    const int game = static_cast<int>((w >> 8) & 0xFF);
    int person = ResolvePersonRef(static_cast<int>((w >> 16) & 0x7FF));
    // 2037 is the trigger's first person.
    if (person < 0 || person >= PERSON_COUNT) person = ResolvePersonRef(2037);
    const int code = static_cast<int>((w >> 27) & 7);
    // Code 6 is the ordinary call (mode 10); any other code c plays in mode
    // c + 4: 0..5 force a level, 7 plays as the ordinary call does but is
    // never resolved by itself.
    const int mode = code == 6 ? 10 : code + 4;
    const int timer = IsUiTimerOn();
    SetUiTimer(1);
    const int score = PlaySkillGame(game, person, mode);
    if (!timer) SetUiTimer(0);
    Player().SetVariable(5, score);
}

// The target of an order: a place for kinds that go to a place, an army for
// the kinds that go after one.
int OrderTarget(int kind, int reference) {
    if (kind == 2 || kind == 3) return ResolveArmyRef(reference);
    if (kind <= 7) return ResolvePlaceRef(reference);
    return 65535;
}

// 73: an order for an army on the map.
void OrderArmy(uint32_t w, uint32_t w1) {
    const int army = ResolveArmyRef(static_cast<int>((w >> 8) & 0x7F));
    int kind = static_cast<int>((w >> 15) & 0xF);
    if (kind == 15) kind = 11;
    const int link = static_cast<int>(w1 & 0x7F) == ARMY_NONE ? ARMY_NONE : ResolveArmyRef(static_cast<int>(w1 & 0x7F));
    if (army < 0 || army >= ARMY_COUNT || kind > 9) return;
    if (link != ARMY_NONE && (link < 0 || link >= ARMY_COUNT)) return;
    CArmy& a = GetArmyByIndex(army);
    int target = OrderTarget(kind, static_cast<int>((w >> 19) & 0x1FF));
    if (kind == 6 && !bIsValidPlaceId(target)) {
        // Home: where it stands when that place is its leader's, else the
        // leader's home place.
        const int here = a.GetCurrentPlaceId();
        const int leader = a.GetCommander();
        const int faction = leader < PERSON_COUNT ? GetAnyPersonById(leader).GetFactionId() : FACTION_NONE;
        target = bIsValidPlaceId(here) && GetPlaceById(here).GetOwnerFactionId() == faction
                     ? here
                     : (leader < PERSON_COUNT ? GetAnyPersonById(leader).GetHomePlaceId() : PLACE_NONE);
    }
    ArmyOrder order{};
    order.kind = static_cast<uint8_t>(kind);
    order.link = static_cast<uint8_t>(link);
    order.target = static_cast<uint16_t>(target);
    a.bApplyOrder(order);
}

// 50, 51, 52: an army formed at a castle, a sea fort or a mountain fort
// (the forts by the numbers the commands have always used: 246..257 for 51,
// 258..273 for 52).
constexpr int kEmptySlot = 1084;
constexpr int kGenericFighter = 1073;

bool bPlaceFitsCommand(int op, int place) {
    if (op == 50) return place >= 0 && place < CASTLE_COUNT;
    if (op == 51) return place >= FIRST_MOUNTAIN_FORT && place < FIRST_MOUNTAIN_FORT + MOUNTAIN_FORT_COUNT;
    return place >= FIRST_SEA_FORT && place < FIRST_SEA_FORT + SEA_FORT_COUNT;
}

// The place's stock of the store that a word of the command fills.
int PlaceStock(CPlace& place, int word) {
    switch (word) {
    case 5: return place.GetWarFunds();
    case 6: return place.GetProvisions();
    case 7: return place.GetCrossbows();
    case 8: return place.GetWarHorses();
    case 9: return place.GetSiegeEngines();
    default: return place.GetSoldiers();
    }
}

void FormArmy(int op, const uint8_t* c) {
    uint32_t w[12];
    for (int i = 0; i < 12; ++i) w[i] = ScriptMaterialWord(c + static_cast<ptrdiff_t>(4) * i);
    const int army = ResolveArmyRef(static_cast<int>((w[0] >> 9) & 0x7F));
    const int place = ResolvePlaceRef(static_cast<int>((w[0] >> 16) & 0x1FF));
    int kind = static_cast<int>((w[0] >> 25) & 0xF);
    if (kind == 15) kind = 11;
    const int linkRef = static_cast<int>((w[1] >> 9) & 0x7F);
    const int link = linkRef == ARMY_NONE ? ARMY_NONE : ResolveArmyRef(linkRef);
    const int destination = ResolvePlaceRef(static_cast<int>((w[1] >> 16) & 0x1FF));
    if (army < 0 || army >= ARMY_COUNT || !bPlaceFitsCommand(op, place) || kind > 9) return;
    if (link != ARMY_NONE && (link < 0 || link >= ARMY_COUNT)) return;
    if (!bIsValidPlaceId(destination)) return;
    CPlace& at = GetPlaceById(place);

    int officers[5];
    const uint32_t refs[5] = {w[2], w[2] >> 11, w[3], w[3] >> 11, w[4]};
    for (int i = 0; i < 5; ++i) {
        const int p = Person(refs[i]);
        officers[i] = bIsOfficerId(p) ? p : kEmptySlot;
    }
    if (w[0] & 1u << 8) {
        // The commander's own men fill the empty slots.
        static uint32_t found[PERSON_COUNT];
        const int n = QueryPersons(found, 0x40002000, nullptr, at.GetOwnerFactionId(), place);
        for (int k = 0; k < n; ++k) {
            const int p = static_cast<int>(found[k]);
            if (GetAnyPersonById(p).GetSuperiorId() != officers[0]) continue;
            if (std::find(officers, officers + 5, p) != officers + 5) continue;
            int* slot = std::find(officers, officers + 5, kEmptySlot);
            if (slot == officers + 5) break;
            *slot = p;
        }
    }
    if (op != 50)
        for (int& o : officers)
            if (o == kEmptySlot) o = kGenericFighter;
    ArmyTroopRecord troops{};
    for (int i = 0; i < 5; ++i) troops.officers[i] = static_cast<uint16_t>(officers[i]);
    // Filled by the commander's men, the unit generals stand as a raised
    // army's do: by class, the highest first.
    if (w[0] & 1u << 8) SortUnitGeneralsByClass(troops);

    // The store amounts: as written, or with their flag half the place's
    // stock (128) or a variable's value.
    static const int kFlagWords[6] = {5, 6, 10, 8, 7, 9};
    int amounts[12] = {};
    for (int word = 5; word <= 10; ++word) amounts[word] = static_cast<int>(w[word] & 0xFFFFF);
    for (int bit = 0; bit < 6; ++bit) {
        if (!(w[4] & 1u << (11 + bit))) continue;
        const int word = kFlagWords[bit];
        amounts[word] = amounts[word] == 128 ? PlaceStock(at, word) / 2 : Player().GetVariable(amounts[word]);
    }
    troops.warFunds = static_cast<uint32_t>(std::max(amounts[5], 0));
    troops.provisions = static_cast<uint32_t>(std::max(amounts[6], 0));
    troops.guns = static_cast<uint16_t>(std::clamp(amounts[7], 0, 65535));
    troops.horses = static_cast<uint16_t>(std::clamp(amounts[8], 0, 65535));
    troops.cannons = static_cast<uint16_t>(std::clamp(amounts[9], 0, 65535));
    troops.soldiers = static_cast<uint32_t>(std::max(amounts[10], 0));
    troops.morale = static_cast<uint8_t>(std::clamp(at.GetMorale(), 0, 255));
    troops.training = static_cast<uint8_t>(std::clamp(at.GetTraining(), 0, 255));

    ArmyOrder order{};
    order.kind = static_cast<uint8_t>(kind);
    order.link = static_cast<uint8_t>(link);
    int target = OrderTarget(kind, static_cast<int>(w[1] & 0x1FF));
    if (kind == 6 && !bIsValidPlaceId(target)) target = place;
    order.target = static_cast<uint16_t>(target);
    CArmy& a = GetArmyByIndex(army);
    if (a.IsActive()) a.Disband();
    a.Create(1, place, troops, order, destination);
}

// 71: gold given or taken.
void Gold(uint32_t w) {
    const int n = static_cast<int32_t>(w) >> 8;
    if (n < 1) PayGold(-n);
    else ReceiveGold(n);
    Player().RedrawStatusPanel();
}

// 72: a number asked of the player.
uint32_t AskForNumber(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end) {
    if (end - c < 16) return 0;
    const uint32_t w = ScriptMaterialWord(c);
    const char* texts[2] = {};
    const uint32_t n = ReadScriptTexts(c + 16, end, 2, texts);
    if (n == 0) return 0;
    int32_t values[3];
    for (int i = 0; i < 3; ++i) {
        const int32_t field = static_cast<int32_t>(ScriptMaterialWord(c + 4 + static_cast<ptrdiff_t>(4) * i));
        values[i] = w & 1u << (15 + i) ? Player().GetVariable(field) : field;
    }
    // Variables may hold the bounds the wrong way round or below 0; the
    // number entry takes unsigned bounds and counts from 0, so they are put
    // in order and raised to 0 rather than handed over as they stand.
    const int32_t low = std::max(0, std::min(values[0], values[2]));
    const int32_t high = std::max(low, std::max(values[0], values[2]));
    const std::string prompt = Player().PrepareText(texts[0], PERSON_NONE, PERSON_NONE);
    const std::string caption = Player().PrepareText(texts[1], PERSON_NONE, PERSON_NONE);
    const int32_t answer =
        GetEventTalk().AskNumber(low, high, std::clamp(values[1], low, high), caption.c_str(), prompt.c_str());
    if (answer < 0) {
        SetSelector(context, 0);
    } else {
        SetSelector(context, 1);
        Player().SetVariable(static_cast<int>((w >> 8) & 0x7F), answer);
    }
    return 16 + n;
}

// 87: a weapon of a kind for the protagonist.
void GiveWeapon(int kind) {
    CProtagonist& me = GetProtagonistTable();
    const int equipped = me.GetEquippedWeapon();
    if (bIsValidItemId(equipped) && GetItemById(equipped).GetKind() == kind) return;
    static uint32_t found[ITEM_COUNT + 1];
    const int n = QueryItems(found, 0, (0x8000u >> kind) | 0x80000000u, nullptr, PERSON_NONE);
    std::vector<int> items(found, found + std::max(n, 0));
    std::stable_sort(items.begin(), items.end(),
                     [](int a, int b) { return GetItemById(a).GetGrade() > GetItemById(b).GetGrade(); });
    if (!items.empty()) {
        me.SetEquippedWeapon(items.front());
        return;
    }
    std::vector<int> plain;
    for (int id = 0; id < ITEM_COUNT; ++id)
        if (GetItemById(id).GetKind() == kind && GetItemById(id).GetGrade() == 1) plain.push_back(id);
    if (plain.empty()) return;
    for (size_t i = 0; i < plain.size(); ++i)
        std::swap(plain[static_cast<size_t>(Rand(static_cast<int>(plain.size())))],
                  plain[static_cast<size_t>(Rand(static_cast<int>(plain.size())))]);
    me.SetEquippedWeapon(plain.front());
    GetItemById(plain.front()).SetCount(1);
}

// 65: an open job from a client.
void OpenJob(const uint8_t* c) {
    const uint32_t w = ScriptMaterialWord(c), w1 = ScriptMaterialWord(c + 4), w2 = ScriptMaterialWord(c + 8);
    const int client = Person(w >> 8);
    const int person = Person(w >> 19);
    const int type = ResolveJobTypeRef(static_cast<int>(w1 & 0xFF));
    if (!bIsPersonId(person) || !bIsPersonId(client) || type < 0 || type >= 142) return;
    const int reference = static_cast<int>((w1 >> 8) & 0xFFFF);
    int target = 65535;
    switch (GetJobTypeTargetKind(GetJobTypeRecord(type))) {
    case 1: target = ResolveCountryRef(reference); break;
    case 2: target = ResolvePlaceRef(reference); break;
    case 3: target = ResolveFactionRef(reference); break;
    case 4: target = ResolvePersonRef(reference); break;
    case 5: target = ResolveProvinceRef(reference); break;
    default: break;
    }
    GetPerson(person).StartOpenJob(type, client, static_cast<int>(w1 >> 24), static_cast<int>(w2 & 0xFFFF), target);
}

// 66: the event job defined and given.
uint32_t DefineAndGiveEventJob(const uint8_t* c, const uint8_t* end) {
    if (end - c < 12) return 0;
    const uint32_t w = ScriptMaterialWord(c), w1 = ScriptMaterialWord(c + 4), w2 = ScriptMaterialWord(c + 8);
    const char* name = nullptr;
    const uint32_t n = ReadScriptTexts(c + 12, end, 1, &name);
    if (n == 0) return 0;
    const std::string text = Player().PrepareText(name, PERSON_NONE, PERSON_NONE);
    GetEventDatabase()->DefineEventJob(w1 & 0xFFFF, text.c_str());
    const int client = Person(w >> 8);
    const int officer = Person(w >> 19);
    if (bIsOfficerId(officer) && bIsPersonId(client))
        GetPerson(officer).StartSpecialJob142(client, static_cast<int>((w1 >> 16) & 0xFF),
                                              static_cast<int>(w2 & 0xFFFF));
    return 12 + n;
}

// 74: one of the event job's texts.
uint32_t EventJobText(const uint8_t* c, const uint8_t* end) {
    const char* text = nullptr;
    const uint32_t n = ReadScriptTexts(c + 4, end, 1, &text);
    if (n == 0) return 0;
    const int i = static_cast<int>((ScriptMaterialWord(c) >> 8) & 3);
    if (i <= 2) GetEventDatabase()->SetEventJobText(i, Player().PrepareText(text, PERSON_NONE, PERSON_NONE));
    return 4 + n;
}

// 68: a catalogue entry granted with its announcement.
void GrantEntry(uint32_t w) {
    CloseTalk();
    int entry;
    if (w & 1u << 8) {
        const int officer = ResolvePersonRef(static_cast<int>((w >> 9) & 0x1FFF));
        if (!bIsOfficerId(officer)) return;
        entry = PersonIdToCatalogueId(officer);
    } else {
        entry = ResolveCardRef(static_cast<int>((w >> 9) & 0x1FFF));
    }
    if (entry < 0 || entry >= CATALOGUE_COUNT) return;
    GetEventTalk().GrantEntry(entry);
}

}  // namespace

void SetCatalogueEntryOwned(int entry, int flag) {
    if (entry < 0 || entry >= CATALOGUE_COUNT) return;
    CProtagonist& me = GetProtagonistTable();
    CPerson& self = GetPerson(GetProtagonistId());
    const int on = flag ? 1 : 0;
    switch (GetCatalogueCategory(entry)) {
    case 0: g_SystemFile.SetPersonSeen(entry, on); break;
    case 1: self.SetHoldsTitle(entry - 800, on); break;
    case 2: me.SetFlag70(entry - 863, on); break;
    case 3: self.SetKnowsTechnique(entry - 933, on); break;
    case 4: self.SetTactic(entry - 1003, on); break;
    case 5: me.SetFlag54(entry - 1064, on); break;
    default: break;
    }
}

bool bRunMaterialCommand(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end, uint32_t& length) {
    const uint32_t w = ScriptMaterialWord(c);
    const int op = static_cast<int>(w & 0xFF);
    uint32_t fixed;
    switch (op) {
    case 67:
    case 68:
    case 70:
    case 71:
    case 75:
    case 76:
    case 85:
    case 87: fixed = 4; break;
    case 73: fixed = 8; break;
    case 50:
    case 51:
    case 52: fixed = 48; break;
    case 65:
    case 69: fixed = 12; break;
    case 66:
    case 72:
    case 74: fixed = 0; break;  // with texts
    default: return false;
    }
    if (fixed != 0 && end - c < static_cast<ptrdiff_t>(fixed)) {
        length = 0;
        return true;
    }
    length = fixed;
    switch (op) {
    case 50:
    case 51:
    case 52: FormArmy(op, c); break;
    case 65: OpenJob(c); break;
    case 66: length = DefineAndGiveEventJob(c, end); break;
    case 67: {
        const int person = Person(w >> 8);
        if (!bIsPersonId(person)) break;
        GetPerson(person).ClearJob();
        if (person == GetProtagonistId()) RestartCouncilCountdown();
        break;
    }
    case 68: GrantEntry(w); break;
    case 69: ScriptedFight(context, c); break;
    case 70: MiniGame(w); break;
    case 71: Gold(w); break;
    case 72: length = AskForNumber(context, c, end); break;
    case 73: OrderArmy(w, ScriptMaterialWord(c + 4)); break;
    case 74: length = EventJobText(c, end); break;
    case 75: GetEventDatabase()->SetEventJobParams((w >> 8) & 0xF, (w >> 12) & 0xFFFF); break;
    case 76: {
        const int town = ResolvePlaceRef(static_cast<int>((w >> 8) & 0x1FF));
        const int goods = ResolveGoodsRef(static_cast<int>((w >> 17) & 0x7F));
        // The town's own operation takes the goods alone (first free slot, price
        // 100); the count in bits 24..31 has nothing left to set.
        if (bIsTownId(town) && goods >= 0 && goods < GOODS_COUNT) GetTownById(town).AddSoldGoods(goods);
        break;
    }
    case 85: {
        const int army = ResolveArmyRef(static_cast<int>((w >> 8) & 0x7F));
        if (army >= 0 && army < ARMY_COUNT && GetArmyByIndex(army).IsActive()) GetArmyByIndex(army).Disband();
        break;
    }
    case 87: GiveWeapon(static_cast<int>((w >> 8) & 0xF)); break;
    default: break;
    }
    return true;
}
