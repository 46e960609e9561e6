/*
 * Carries out what the player can do while standing on the world map: wait, meditate, gather herbs
 * or iron sand, choose a destination and visit scenic sites. The lengthy commands only store a
 * count of ticks or days in the scene and set g_ModalClose; the tick methods then use that count
 * up and do their main work on the first tick of a day. Herbs and iron sand have separate fields
 * for yield, days and total but share one start, one sound and one end. Destinations are drawn
 * from the lord's order, the protagonist's work and his own faction.
 */
#include "worldmap/map_commands.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "melee/fight.h"
#include "persons/interaction_services.h"
#include "persons/interaction_talk.h"
#include "persons/martial_arts.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/modal_loop.h"
#include "ui/popup_menu.h"
#include "world/army_table.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/trade_routes.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "worldmap/map_encounters.h"
#include "worldmap/map_hero.h"
#include "worldmap/status_panel.h"
#include "worldmap/world_map_scene.h"

#include <algorithm>
#include <vector>

namespace {

using namespace maphero;

constexpr int kScenicSites = 70;
constexpr int kNobody = 1101;
constexpr int kGatherSound = 24;
constexpr int kGatherChannel = 4;
// The number entry's picture touches (768, 568) with its bottom right corner.
constexpr int kEntryWidth = 280, kEntryHeight = 376;

// Gates the daily work of the tick methods, which are called more often than once a day.
bool FirstTickOfDay() {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    return h.moveTick == 0 && h.quarter == 0;
}

int SiteType(const ScenicSiteRecord& s) { return s.flags & SCENIC_SITE_KIND; }
bool IsHidden(const ScenicSiteRecord& s) { return (s.flags & SCENIC_SITE_HIDDEN) != 0; }

// Hidden sites count here, unlike in FindScenicSiteHere, so callers must test IsHidden themselves.
// When two sites share a cell the lower number wins; kScenicSites means none.
int FirstSiteAt(MapPoint cell) {
    for (int n = 0; n < kScenicSites; ++n) {
        const ScenicSiteRecord& s = GetScenicSiteRecord(n);
        if (s.x == cell.x && s.y == cell.y) return n;
    }
    return kScenicSites;
}

// Job 36 of visiting the hidden site n is under way (status 1 or 2). A
// reported job keeps its type with status 0; it no longer opens the site, so
// its event and reward do not come a second time.
bool IsVisitingSite(int n) {
    const CPerson& me = HeroPerson();
    return me.HasJob(36) && me.GetJobTarget() == CATALOGUE_FIRST_SITE + n;
}

// The protagonist alone in the talk window: he says the message to nobody.
void Muse(MessageId id) {
    InteractionTalk().Say(Me(), id, kNobody);
    InteractionTalk().Close();
}

// Offers 1 to 60 days with the entry's top left corner at (488, 192). Callers take an answer of 0
// or less as a refusal and start nothing.
int AskDays(const char* prompt) {
    const CPoint at{768 - kEntryWidth, 568 - kEntryHeight};
    return MapQuestions().AskNumber(1, 60, Big5C("日"), prompt, &at);
}

// The channel alone is not enough: another effect may be playing on it, so the sound number is
// compared too.
bool IsGatheringSoundOn() {
    return g_GameSound.IsSEPlaying(kGatherChannel) && g_GameSound.GetChannelSE(kGatherChannel) == kGatherSound;
}

// Terrain 1 or 7 on the protagonist's cell and no place within two cells.
bool IsGatheringGround(MapPoint p, int& terrain) {
    terrain = g_LandMap.GetTerrainAtPoint(p);
    if (terrain != 1 && terrain != 7) return false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (g_LandMap.GetTerrainAt(p.x + dx, p.y + dy) == 4) return false;
    return true;
}

// Techniques occupy the catalogue from entry 933 on, so technique 10 is entry 943; a number past
// the last technique takes the grade of entry 1118.
int TechniqueGrade(int t) { return GetCatalogueEntryGrade(t < TECHNIQUE_COUNT ? 933 + t : 1118); }

// The skill a technique's weapon class is learned by; -1 for none.
int TechniqueSkill(int t) {
    switch ((GetTechniqueRecord(t).word >> 16) & 15) {
    case 0:
    case 1:
    case 6: return 5;
    case 2:
    case 3: return 7;
    case 4: return 2;
    case 5: return 4;
    default: return -1;
    }
}

// A sect counts only with a record, a master id below 1100 and bit 0 of word4 set. Bits 1 to 5 of
// word4 give its family, which is looked up as a bit in the technique's extra word: word4 = 11
// means family 5, so bit 5 of extra must be set.
bool IsTaughtBySomeSect(int t) {
    const uint32_t families = GetTechniqueRecord(t).extra;
    CMartialSectTable& sects = GetMartialSectTable();
    for (int s = 0; s < SECT_COUNT; ++s) {
        const MartialSectRecord* r = sects.GetSect(s).Record();
        if (!r || sects.GetMasterId(s) >= 1100 || !(r->word4 & 1)) continue;
        if ((families >> ((r->word4 >> 1) & 31)) & 1) return true;
    }
    return false;
}

void AddOccupied(std::vector<int32_t>& out, int place) {
    if (bIsValidPlaceId(place) && GetPlaceById(place).bIsOccupied()) out.push_back(place);
}

// The places of the lord's order and of the protagonist's work; false when
// the item is not offered. `list` tells a target that stands for several
// places (a province, a region, a route's two ends, a commandery): those are
// always chosen on the place map, even when only one of them is left.
bool OrderPlaces(std::vector<int32_t>& out, bool& list) {
    const CPerson& me = HeroPerson();
    const int type = me.GetJobType();
    if (type == JOB_NONE || !me.bHasJobStatus()) return false;
    const int target = me.GetJobTarget();
    const int kind = GetJobTypeTargetKind(GetJobTypeRecord(type));
    list = kind == 5 || kind == 8 || kind == 13;
    switch (kind) {
    case 2:
    case 10:
    case 12:
        // Job 45 is still offered but adds no place, so choosing it in ChooseDestination only
        // brings the menu back.
        if (type != 45) out.push_back(target);
        return true;
    case 3:
    case 14:
        out.push_back(bIsValidFactionId(target) ? GetFactionById(target).GetHomePlaceId() : PLACE_NONE);
        return true;
    case 4:
    case 11: out.push_back(GetPersonOrTownspersonById(target).GetHomePlaceId()); return true;
    case 5:
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
            if (GetPlaceProvince(t) == target) AddOccupied(out, t);
        return true;
    case 8:
        if (bIsValidTradeRouteId(target)) {
            CTradeRoute& r = GetTradeRouteTable().GetRoute(target);
            out.push_back(r.GetTownA());
            out.push_back(r.GetTownB());
        }
        return true;
    case 13:
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
            if (GetTownById(t).GetRegion() == target) AddOccupied(out, t);
        return true;
    default: return false;
    }
}

// Works like OrderPlaces for the protagonist's own work. Kind 5 takes every town of the region,
// occupied or not, while kind 9 takes only occupied places of the country and leaves out mountain
// and sea forts.
bool WorkPlaces(std::vector<int32_t>& out, bool& list) {
    const CProtagonist& me = Hero();
    if (me.GetWorkStatus() == 0) return false;
    const int target = me.GetWorkTarget();
    list = me.GetWorkKind() == 5 || me.GetWorkKind() == 9;
    switch (me.GetWorkKind()) {
    case 2:
    case 6:
    case 8:
    case 10: out.push_back(target); return true;
    case 3:
    case 4:
    case 11: out.push_back(GetPersonOrTownspersonById(target).GetHomePlaceId()); return true;
    case 5:
        for (int t = FIRST_TOWN; t < FIRST_MOUNTAIN_FORT; ++t)
            if (GetTownById(t).GetRegion() == target) out.push_back(t);
        return true;
    case 9:
        for (int p = 0; p < PLACE_COUNT; ++p)
            if (!bIsMountainFortId(p) && !bIsSeaFortId(p) && GetPlaceById(p).GetCountryId() == target)
                AddOccupied(out, p);
        return true;
    default: return false;
    }
}

}  // namespace

// ------------------------------------------------------------ availability

int FindScenicSiteHere() {
    const MapPoint here = Here();
    for (int n = 0; n < kScenicSites; ++n) {
        const ScenicSiteRecord& s = GetScenicSiteRecord(n);
        if (!IsHidden(s) && s.x == here.x && s.y == here.y) return n;
    }
    return kScenicSites;
}

// Commands 0 to 2 are refused in army mode. Command 0 needs an unhidden site of type 0, 1 or 5 on
// this cell; 1 and 2 need their flag and a stock below 600, the same limit at which the gathering
// ticks stop. Commands 3 to 5 are offered in either mode.
int IsMapCommandAvailable(int command, int armyMode) {
    const CProtagonist& me = Hero();
    switch (command) {
    case 0: {
        if (armyMode) return 0;
        const int site = FindScenicSiteHere();
        if (site >= kScenicSites) return 0;
        const int type = SiteType(GetScenicSiteRecord(site));
        return type == 0 || type == 1 || type == 5 ? 1 : 0;
    }
    case 1: return !armyMode && me.IsFlag54Set(8) && me.GetHerbs() < 600 ? 1 : 0;
    case 2: return !armyMode && me.IsFlag54Set(29) && me.GetIronSand() < 600 ? 1 : 0;
    case 3:
    case 4:
    case 5: return 1;
    default: return 0;
    }
}

// Without flag 53 no site shows. With it, a hidden site shows only while the job that leads to it
// is under way.
int IsScenicSiteVisibleAt(MapPoint cell) {
    if (!Hero().IsFlag54Set(53)) return 0;
    const int n = FirstSiteAt(cell);
    if (n >= kScenicSites) return 0;
    return !IsHidden(GetScenicSiteRecord(n)) || IsVisitingSite(n) ? 1 : 0;
}

// The result is a base that HerbTick turns into a daily amount, not the amount itself. Terrain 7
// gives 15 whatever the country, and 0 tells BeginGathering that nothing can be gathered here.
int HerbYieldHere() {
    int terrain = 0;
    const MapPoint here = Here();
    if (!IsGatheringGround(here, terrain)) return 0;
    if (terrain == 7) return 15;
    switch (g_LandMap.GetCountryIdAtPoint(here)) {
    case 13: return 5;
    case 14:
    case 16:
    case 55: return 7;
    case 15:
    case 28: return 10;
    case 31:
    case 44: return 6;
    default: return 3;
    }
}

// Same scheme as HerbYieldHere, but by province; only in province 6 does the country matter, where
// country 40 gives 10 instead of 7.
int IronSandYieldHere() {
    int terrain = 0;
    const MapPoint here = Here();
    if (!IsGatheringGround(here, terrain)) return 0;
    if (terrain == 7) return 15;
    switch (g_LandMap.GetProvinceAtPoint(here)) {
    case 0: return 6;
    case 6: return g_LandMap.GetCountryIdAtPoint(here) == 40 ? 10 : 7;
    case 8: return 5;
    default: return 3;
    }
}

// --------------------------------------------------------------- commands

void CWorldMapScene::WaitHere() {
    const int days = AskDays(Big5C("要待命多少天呢？"));
    if (days <= 0) return;
    // A day is 48 ticks, so waiting 3 days stores 144.
    waitTicks = 48 * days;
    firstPass = 1;
    g_ModalClose = 1;
}

void CWorldMapScene::Meditate() {
    // Illness is tested before the days are asked, and again each day in MeditationTick, since he
    // may fall ill on the way.
    if (HeroPerson().bIsIll()) {
        Muse(4017);
        return;
    }
    const int days = AskDays(Big5C("要暝想幾天呢？"));
    if (days <= 0) return;
    meditationTicks = 48 * days;
    firstPass = 1;
    UpdateSprites(1);
    g_ModalClose = 1;
}

void CWorldMapScene::MeditationTick() {
    if (meditationTicks <= 0) return;
    // Counted down before the day test, so the tick that brings the count to 0 still does the
    // day's work if it opens a day.
    --meditationTicks;
    if (!FirstTickOfDay()) return;
    if (HeroPerson().bIsIll()) {
        Muse(4017);
        meditationTicks = 0;
        UpdateSprites(1);
        return;
    }
    // Experience grows once a day by a fifth of ability 1, rounded down, plus 1: an ability of 73
    // gives 15.
    Hero().AddMeditationExperience(HeroPerson().nGetAbility(1) / 5 + 1);
    // A milestone takes the place of that day's vision and lets the meditation go on; a vision
    // that was played out ends it.
    if (!MeditationMilestone() && MeditationVision()) meditationTicks = 0;
}

// Grants at most one entry a call and answers 1 when it did. Entry 1092 is tried first, so someone
// with 10000 points who lacks both flags gets it before 1091, provided his skill 5 reaches its
// grade.
int CWorldMapScene::MeditationMilestone() {
    if (GetProtagonistDisplayClass() != 34) return 0;
    const CProtagonist& me = Hero();
    const int experience = me.GetMeditationExperience();
    const int skill = HeroPerson().GetSkillLevel(5);
    if (!me.IsFlag54Set(28) && experience >= 3500 && skill >= GetCatalogueEntryGrade(1092)) {
        GrantCatalogueEntry(1092, 1);
        return 1;
    }
    if (!me.IsFlag54Set(27) && experience >= 10000 && skill >= GetCatalogueEntryGrade(1091)) {
        GrantCatalogueEntry(1091, 1);
        return 1;
    }
    return 0;
}

// Offers a fight for a technique the protagonist could learn, and answers 1 once the scene has
// been played to its end, won or lost. With no suitable technique, or when NoRequest() fails after
// the fight, it answers 0 and takes no experience.
int CWorldMapScene::MeditationVision() {
    const CPerson& me = HeroPerson();
    const int me_ = GetProtagonistId();
    // The highest grade on offer follows the best technique he knows, kept between 3 and 5:
    // knowing one of grade 4 allows 4, one of grade 7 allows 5, and none at all still allows 3.
    int limit = 3;
    for (int t = 0; t < TECHNIQUE_COUNT; ++t)
        if (me.KnowsTechnique(t)) limit = std::max(limit, std::min(TechniqueGrade(t), 5));
    uint32_t unknown[TECHNIQUE_COUNT];
    const int n = QueryTechniquesOfPerson(me_, unknown,
                                          0x80000000u | static_cast<uint32_t>(GetWeaponTechniqueMask(me_)), nullptr);
    const int experience = Hero().GetMeditationExperience();
    std::vector<int> candidates;
    for (int i = 0; i < n; ++i) {
        const int t = static_cast<int>(unknown[i]);
        const int g = TechniqueGrade(t);
        const int skill = TechniqueSkill(t);
        const int level = skill >= 0 ? me.GetSkillLevel(skill) : 0;
        // A grade 4 technique needs a limit and a skill level of at least 4 and 4000 experience. A
        // technique without a skill has level 0 here and so drops out, as the lowest grade taken
        // is 3.
        if (g < 3 || g > limit || g > level || experience < 1000 * g || !IsTaughtBySomeSect(t)) continue;
        candidates.push_back(t);
    }
    if (candidates.empty()) return 0;
    CInteractionTalk& talk = InteractionTalk();
    for (MessageId id : {4018u, 4019u, 4020u}) talk.Say(me_, id, me_);
    talk.Narrate(4021);
    for (MessageId k = 0; k < 4; ++k) {
        talk.Say(me_, 4022 + k, me_);
        talk.Narrate(4018);
    }
    talk.Say(me_, 4026, me_);
    talk.Close();
    const int won = bRunFight(17, kNobody, nullptr);
    // This test stands before the reward and the cost, so an interrupted scene changes neither.
    if (!NoRequest()) return 0;
    if (won) {
        // A single candidate is taken without a draw, which leaves the random sequence untouched.
        const int t = candidates[candidates.size() == 1 ? 0 : Rand(static_cast<uint16_t>(candidates.size()))];
        const int entry = 933 + t;
        g_MessageText.SetFaceArg(static_cast<uint32_t>(entry), 0);
        GrantCatalogueEntry(entry, 1);
        talk.Narrate(4027);
    }
    talk.Say(me_, 4028, me_);
    talk.Say(me_, 4029, me_);
    talk.Close();
    // The vision costs 1000 experience even when the fight was lost, but never takes the total
    // below 0.
    Hero().SetMeditationExperience(std::max(0, Hero().GetMeditationExperience() - 1000));
    return 1;
}

// Common start for both kinds of gathering. The yield is stored and spoken before the days are
// asked, so it may change even when the player then refuses; days is written only on success, and
// since the ticks go by days alone, a refusal starts nothing.
int CWorldMapScene::BeginGathering(int yieldHere, uint32_t yieldLine, int32_t& yield, int32_t& days) {
    if (HeroPerson().bIsIll()) {
        Muse(4030);
        return 0;
    }
    yield = yieldHere;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(yield), 0);
    Muse(yieldLine);
    if (yield == 0) return 0;
    const int asked = AskDays(Big5C("要採集幾天呢？"));
    if (asked <= 0) return 0;
    days = asked;
    UpdateSprites(1);
    g_GameSound.PlaySE(kGatherSound, 0, kGatherChannel, 1);
    firstPass = 1;
    g_ModalClose = 1;
    return 1;
}

void CWorldMapScene::GatherHerbs() { BeginGathering(HerbYieldHere(), 4035, herbYield, herbDays); }

void CWorldMapScene::GatherIronSand() { BeginGathering(IronSandYieldHere(), 4034, ironSandYield, ironSandDays); }

// Called on every gathering tick. While the sound plays it does nothing; once the sound has
// stopped, for instance through StopGatheringSound, it starts it again and brings the gathering
// pose back.
void CWorldMapScene::KeepGatheringSound() {
    if (IsGatheringSoundOn()) return;
    g_GameSound.PlaySE(kGatherSound, 0, kGatherChannel, 1);
    gatheringPoseOff = 0;
    UpdateSprites(1);
}

// Ends the gathering first, so the sound is stopped before the narrator speaks, and clears the
// total last, so the next gathering starts from 0 and this one is not reported twice.
void CWorldMapScene::ReportGathered(int32_t& gathered, uint32_t line, void (CWorldMapScene::*end)()) {
    (this->*end)();
    g_MessageText.SetNumberArg(static_cast<uint32_t>(gathered), 0);
    InteractionTalk().Narrate(line);
    InteractionTalk().Close();
    gathered = 0;
}

// The day is used up before illness is looked at, so a sick day counts but brings no herbs.
// Illness and a full stock both set herbDays to 0 through EndHerbGathering, which lets the report
// at the bottom follow in the same call.
void CWorldMapScene::HerbTick() {
    if (herbDays <= 0) return;
    KeepGatheringSound();
    if (FirstTickOfDay()) {
        --herbDays;
        if (HeroPerson().bIsIll()) {
            EndHerbGathering();
            Muse(4030);
        } else {
            AddProtagonistCounter(14, 1);
            // With a yield of 7 the draw makes 7, 8 or 9, halved to 3, 4 or 4. Even the lowest
            // yield, 3, brings at least 1 a day.
            const int amount = (Rand(3) + herbYield) / 2;
            herbsGathered += amount;
            if (Hero().AddHerbs(amount) >= 600) {
                EndHerbGathering();
                Muse(4031);
            }
        }
    }
    if (herbDays <= 0 && herbsGathered != 0) ReportGathered(herbsGathered, 4033, &CWorldMapScene::EndHerbGathering);
}

// Runs like HerbTick, with the addition that the day's sand also counts towards work 15 while he
// is doing it.
void CWorldMapScene::IronSandTick() {
    if (ironSandDays <= 0) return;
    KeepGatheringSound();
    if (FirstTickOfDay()) {
        --ironSandDays;
        if (HeroPerson().bIsIll()) {
            EndIronSandGathering();
            Muse(4030);
        } else {
            CProtagonist& me = Hero();
            me.AddGatherCount(1);
            // Flag 15 lowers the divisor from 3 to 2: a yield of 10 gives 3 or 4 a day without it,
            // and 5 or 6 with it.
            const int amount = (Rand(3) + ironSandYield) / (me.IsFlag54Set(15) ? 2 : 3);
            ironSandGathered += amount;
            const int sand = me.AddIronSand(amount);
            if (me.IsDoingWork(15)) {
                const int goal = me.State().workGoal;
                const int before = me.State().workResult;
                // The result is held at the goal: 18 of 20 plus 4 becomes 20. Comparing with the
                // value from before makes the message come only on the day the goal is reached.
                me.SetJobResult(std::min(before + amount, goal));
                if (before < goal && me.State().workResult >= goal) Muse(4290);
            }
            // Tested after the work result is stored, so sand that fills the stock still counts
            // for the work.
            if (sand >= 600) {
                EndIronSandGathering();
                Muse(4031);
            }
        }
    }
    if (ironSandDays <= 0 && ironSandGathered != 0)
        ReportGathered(ironSandGathered, 4032, &CWorldMapScene::EndIronSandGathering);
}

void CWorldMapScene::EndGathering(int32_t& days) {
    // With the days at 0 the tick methods return before KeepGatheringSound, which would otherwise
    // start the sound again.
    days = 0;
    g_GameSound.StopSE(kGatherChannel, 0);
    UpdateSprites(1);
}

void CWorldMapScene::EndHerbGathering() { EndGathering(herbDays); }

void CWorldMapScene::EndIronSandGathering() { EndGathering(ironSandDays); }

// Silences the gathering without ending it: the days stay, so the next gathering tick resumes
// sound and pose.
void CWorldMapScene::StopGatheringSound() {
    if (!IsGatheringSoundOn()) return;
    g_GameSound.StopSE(kGatherChannel, 0);
    gatheringPoseOff = 1;
    UpdateSprites(1);
}

// An army goes to its current place and the protagonist to his home. The question is asked only
// when the way is not already done: an army standing on the spot gets its move order at once, and
// the protagonist at his own door goes straight in.
void CWorldMapScene::ReturnHome() {
    CInteractionTalk& talk = InteractionTalk();
    // 1 when the player agrees to set out for the place; else the controls
    // come back.
    const auto setOutFor = [&](int p) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(p), 0);
        const int yes = talk.AskYesNoText(4003);
        talk.Close();
        if (!yes) ShowControls(1);
        return yes != 0;
    };
    if (bIsArmyMode()) {
        const int p = army->GetCurrentPlaceId();
        if (!bIsValidPlaceId(p)) return;
        if (!(army->GetPosition() == GetPlaceMapPoint(p)) && !setOutFor(p)) return;
        army->MoveTo(p);
        g_ModalClose = 1;
        return;
    }
    const int p = HeroPerson().GetHomePlaceId();
    if (!bIsValidPlaceId(p)) {
        talk.Narrate(4047);
        talk.Close();
        return;
    }
    if (walker->GetPosition() == GetPlaceMapPoint(p)) {
        EnterPlaceFromMap(*this, p);
        return;
    }
    if (!setOutFor(p)) return;
    walker->bPlanRouteToPlace(p);
    g_ModalClose = 1;
}

// An army may choose only among occupied castles. The protagonist gets a menu of up to five
// sources, or the place map at once when only the map would be left.
void CWorldMapScene::ChooseDestination() {
    if (bIsArmyMode()) {
        std::vector<int32_t> castles;
        for (int c = 0; c < CASTLE_COUNT; ++c) AddOccupied(castles, c);
        const int chosen = MapQuestions().ChoosePlace(castles.data(), static_cast<int>(castles.size()));
        if (bIsCastleId(chosen)) {
            army->MoveTo(chosen);
            g_ModalClose = 1;
        } else {
            ShowControls(1);
        }
        return;
    }
    std::vector<int32_t> lists[2];
    bool isList[2] = {false, false};
    uint32_t enabled[5] = {};
    // The indexes of enabled, the labels and the chosen item must agree: 0 order, 1 work, 2 where
    // the work was accepted, 3 his faction's place, 4 the map.
    enabled[0] = OrderPlaces(lists[0], isList[0]) ? 1u : 0u;
    enabled[1] = WorkPlaces(lists[1], isList[1]) ? 1u : 0u;
    const int accepted = Hero().State().workPlace;
    enabled[2] = Hero().GetWorkStatus() != 0 ? 1u : 0u;
    const int charge = Hero().HasOwnFaction() ? Hero().GetProjectPlace(0) : PLACE_NONE;
    enabled[3] = Hero().HasOwnFaction() ? 1u : 0u;
    enabled[4] = 1;
    const int offered = static_cast<int>(enabled[0] + enabled[1] + enabled[2] + enabled[3]);
    if (offered == 0) {
        const int place = MapQuestions().ShowPlaceMap();
        if (!bIsValidPlaceId(place) || !bTravelToPlace(place)) ShowControls(1);
        return;
    }
    static const char* const labels[5] = {Big5C("主命的據點"), Big5C("工作目標據點"), Big5C("工作受命據點"),
                                          Big5C("負責據點"), Big5C("地圖")};
    // The menu is moved up by 30 for each offered item, the map and one row more: with two offered
    // its top is at 448, with four at 388.
    const CPoint at{739, 568 - 30 * (2 + offered)};
    // The menu comes back whenever a choice yields no valid place, such as an empty list;
    // cancelling it is the way out that shows the controls again.
    while (NoRequest()) {
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 5, 89, &at, nullptr, enabled, nullptr, nullptr, nullptr, nullptr, 13);
        const int chosen = MapQuestions().RunMenu(&menu);
        if (chosen < 0 || chosen > 4) {
            ShowControls(1);
            return;
        }
        int place = PLACE_NONE;
        if (chosen <= 1) {
            const std::vector<int32_t>& list = lists[chosen];
            if (!isList[chosen]) place = list.empty() ? PLACE_NONE : list.front();
            else place = MapQuestions().ChoosePlace(list.data(), static_cast<int>(list.size()));
        } else if (chosen == 2) {
            place = accepted;
        } else if (chosen == 3) {
            place = charge;
        } else {
            place = MapQuestions().ShowPlaceMap();
        }
        if (bIsValidPlaceId(place)) {
            bTravelToPlace(place);
            return;
        }
    }
}

// ------------------------------------------------------------ scenic sites

void CWorldMapScene::VisitScenicSiteHere() {
    const MapPoint at = walker->GetPosition();
    const int n = FirstSiteAt(at);
    if (n >= kScenicSites) return;
    const ScenicSiteRecord& site = GetScenicSiteRecord(n);
    CProtagonist& me = Hero();
    const int entry = CATALOGUE_FIRST_SITE + n;
    if (IsHidden(site)) {
        // A hidden site gives nothing but its treasure, and that only while the job for it is
        // running; it is not entered as a visited site.
        if (IsVisitingSite(n)) FindTreasureAtSite();
        return;
    }
    if (!me.IsFlag70Set(n)) {
        g_MessageText.SetFaceArg(static_cast<uint32_t>(entry), 0);
        Muse(4051);
        GrantCatalogueEntry(entry, 1);
        // More than 2 means at least three entries must be found, and flag 53 keeps the entry from
        // being granted again.
        if (!me.IsFlag54Set(53) && QueryCatalogueEntries(GetProtagonistId(), nullptr, 0x40000000u, nullptr) > 2) {
            Muse(4054);
            GrantCatalogueEntry(1117, 1);
        }
        if (!HeroPerson().HoldsTitle(58)) {
            bool all = true;
            // Hidden sites are passed over, so the title does not depend on them. The loop reads
            // the flag of the present site too and therefore has to run after its grant.
            for (int k = 0; k < kScenicSites && all; ++k) all = IsHidden(GetScenicSiteRecord(k)) || me.IsFlag70Set(k);
            if (all) GrantCatalogueEntry(858, 1);
        }
        return;
    }
    // On later visits only a walk that was meant to end here counts; merely crossing the cell does
    // nothing.
    if (!(walker->GetDestination() == at)) return;
    g_MessageText.SetFaceArg(static_cast<uint32_t>(entry), 0);
    Muse(4052);
    const int cap = HeroPerson().bIsIll() ? 80 : 100;
    if (me.GetHealth() >= cap) return;
    // The draw gives -3 to 3 and only 1 to 3 heal, so about three visits in seven help. Nothing is
    // drawn when health has already reached 100, or 80 while ill.
    const int r = static_cast<int>(Rand(7)) - 3;
    if (r <= 0) return;
    g_GameSound.PlaySE(98, 0, 2, 0);
    me.nAddHealth(r);
    RedrawStatusPanel();
    InteractionTalk().Narrate(4053);
    InteractionTalk().Close();
}
