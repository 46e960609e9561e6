/*
 * Runs a visit to a sea fort's shipyard. Run opens the scene and lets CheckArrival decide whether
 * the visitor may order; RunMenu then settles the kind of ship, and BuildShips charges for it,
 * plays the game and credits the fort. TalkTo enters at RunMenu directly. Kinds 0, 1 and 2 stand
 * for job types 76, 77 and 78 in that order, and the labels, prices and menu rows all rely on this
 * numbering.
 */
#include "facilities/shipyard.h"

#include "engine/big5.h"
#include "minigames/mini_games.h"
#include "persons/fleet_orders.h"
#include "persons/interaction_talk.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/popup_menu.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/world_data.h"

#include <algorithm>

namespace {

constexpr uint32_t kShipyardTalkZ = 1792;
constexpr int kShipCap = 50000;
constexpr int kSkillBuilding = 8;

COfficer& ShipyardHero() { return GetProtagonist(); }

const char* const* ShipLabels() {
    static const char* const kLabels[3] = {Big5C("走舸"), Big5C("樓船"), Big5C("鬥艦")};
    return kLabels;
}

// Reads the stored count that BuildShips compares with kShipCap; a kind other than 0 or 1 reads
// the ironclads.
int RawShipValue(CSeaFort& fort, int kind) {
    return kind == 0 ? fort.GetShipsRaw() : kind == 1 ? fort.GetLargeShipsRaw() : fort.GetIroncladsRaw();
}

}  // namespace

int HasShipBuildingJob(int person) {
    if (!bIsPersonId(person)) return 0;
    CPerson& p = GetAnyPersonById(person);
    const int type = p.GetJobType();
    // Any status but 0 counts, so a job that BuildShips has already set to 3 still passes.
    return p.GetJobStatus() != 0 && type >= 76 && type <= 78 && p.bIsInService() ? 1 : 0;
}

// The division comes last to keep precision, and the bonus is added after the minimum of 1 that
// kinds 1 and 2 have. With score 50, ability 80 and skill 2 the base is 180: kind 0 gives 180 × 7
// / 12 = 105, kind 1 gives 540 / 350 = 1.
int ShipsBuilt(int kind, int score, int ability, int skill, int bonus) {
    const int base = ability + 2 * score;
    switch (kind) {
    case 0: return base * (2 * skill + 3) / 12 + bonus;
    case 1: return std::max(base * (skill + 1) / 350, 1) + bonus;
    default: return std::max(base * (skill + 1) / 500, 1) + bonus;
    }
}

// The record holds 貫 and ten gold make one, so funds of 300 cost 3000 gold. The kind is clamped to
// stay within records 76 to 78.
int CShipyardScene::GetShipCost(int kind) { return 10 * GetJobTypeRecord(76 + std::clamp(kind, 0, 2)).funds; }

CShipyardScene::CShipyardScene(CPlace& place) : m_place(place.GetPlaceId()) {}

void CShipyardScene::Enter() {
    // Replaces the member's initial value and must precede the calls below; TalkTo and the
    // dialogue also go by this id.
    m_keeper = 1098;
    GetWorld().AddPresentPerson(m_keeper);
    Open(29, 1);
    CContainer::Show();  // NOLINT(bugprone-parent-virtual-call) CScene::Show is this Enter; the container's own Show is
                         // meant
}

void CShipyardScene::Run(int, uint32_t runMode) {
    if (!bIsSeaFortId(m_place)) return;
    BeginScene(this, runMode, 2);
    if (bIsActive()) {
        g_MessageWindow.Begin(kShipyardTalkZ);
        // A result of 1 means the visit has been dealt with, so the menu is skipped; the talk is
        // closed either way.
        if (!CheckArrival()) RunMenu();
        InteractionTalk().Close();
    }
    EndScene(this);
}

void CShipyardScene::TalkTo(CPerson& person) {
    if (person.GetId() != m_keeper) return;
    g_MessageWindow.Begin(kShipyardTalkZ);
    RunMenu();
    InteractionTalk().Close();
}

int CShipyardScene::CheckArrival() {
    CInteractionTalk& talk = InteractionTalk();
    COfficer& me = ShipyardHero();
    // Tested before the owner, since the targeted fort may belong to another faction. Status 3
    // marks an order already carried out, which falls through to the ordinary checks.
    if (me.GetJobStatus() != 3 && me.HasJob(69) && me.GetJobTarget() == m_place) {
        SeizeShipsAtShipyard(m_place);
        return 1;
    }
    CPlace& fort = GetPlaceById(m_place);
    const int owner = fort.GetOwnerFactionId();
    if (bIsValidFactionId(owner) && owner == GetProtagonistFactionId()) {
        // Below the upper classes a ship-building job aimed at this very fort is needed; with
        // another target the keeper names the right place. The upper classes must hold the fort
        // themselves.
        if (!me.IsClassInUpperSet()) {
            if (HasShipBuildingJob(Me())) {
                if (me.GetJobTarget() == m_place) return 0;
                g_MessageText.SetPlaceArg(static_cast<uint32_t>(me.GetJobTarget()), 0);
                talk.Say(m_keeper, 9030, Me());
                talk.Say(Me(), 9031, m_keeper);
                return 1;
            }
            talk.Say(m_keeper, 9032, Me());
            return 1;
        }
        if (fort.GetHolderId() == Me()) return 0;
        talk.Say(m_keeper, 9033, Me());
        return 1;
    }
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(owner), 0);
    talk.Say(m_keeper, 9039, Me());
    return 1;
}

void CShipyardScene::SetMenuShown(uint32_t* shown) {
    const int band = GetProtagonistWaterBand();
    // Without a valid band the pointer stays null and just the boats in row 0 are offered.
    CWaterBand* b = band >= 0 && band < BAND_NONE ? &GetWaterBandTable().GetBand(band) : nullptr;
    shown[0] = 1;
    shown[1] = b && b->CanBuildLargeShips() != 0 ? 1u : 0u;
    shown[2] = b && b->CanBuildIronclads() != 0 ? 1u : 0u;
}

void CShipyardScene::RunMenu() {
    COfficer& me = ShipyardHero();
    if (me.IsClassInLowerFive()) {
        const int type = me.GetJobType();
        // The job decides the kind without a menu: 77 gives 1, 78 gives 2, and a type outside 76
        // to 78 falls back to 0.
        const int kind = type >= 76 && type <= 78 ? type - 76 : 0;
        g_MessageText.SetStringArg(GetJobTypeRecord(type).name, 0);
        InteractionTalk().Say(m_keeper, 9029, Me());
        BuildShips(kind);
        return;
    }
    const int owner = GetPlaceById(m_place).GetOwnerFactionId();
    // TalkTo gets here without CheckArrival, so owner and class are tested again.
    if (!bIsValidFactionId(owner) || owner != GetProtagonistFactionId() || !me.IsClassInUpperSet()) return;
    uint32_t shown[3] = {};
    MenuDesc menu;
    InitMenuDesc(&menu, ShipLabels(), 3, 89, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
    while (bIsActive()) {
        // The menu was given this array once; it is refilled before each question because a build
        // lets 20 days pass.
        SetMenuShown(shown);
        const int kind = InteractionTalk().AskMenu(&menu, m_keeper, 9028, Me());
        if (kind < 0 || kind > 2) return;
        BuildShips(kind);
    }
}

void CShipyardScene::BuildShips(int kind) {
    CInteractionTalk& talk = InteractionTalk();
    CSeaFort& fort = GetSeaFortById(m_place);
    kind = std::clamp(kind, 0, 2);
    g_MessageText.SetStringArg(ShipLabels()[kind], 0);
    const int cost = GetShipCost(kind);
    // Gold, cap and council are checked before the question, so a refusal costs neither money nor
    // days.
    if (GetProtagonistGold() < cost) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(cost), 0);
        return talk.Say(m_keeper, 9035, Me());
    }
    if (RawShipValue(fort, kind) >= kShipCap) return talk.Say(m_keeper, 9040, Me());
    const int council = GetWorld().CWorldHeader::Record().councilCountdown;
    // A countdown of 25 or less refuses the build, while 26 or the 255 of no council lets it go
    // on.
    if (council != 255 && council <= 25) {  // NOLINT(misc-redundant-expression) 255 marks no council; the test names it
        g_MessageText.SetNumberArg(20, 0);
        return talk.Say(m_keeper, 9036, Me());
    }
    g_MessageText.SetNumberArg(20, 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(cost), 1);
    if (!talk.AskYesNo(m_keeper, 9037, Me())) return;
    PayGold(cost);
    talk.Close();
    COfficer& me = ShipyardHero();
    const int s = PlayBoardGame(m_keeper, 0, PERSON_NONE, me.GetJobType());
    // The price is already paid here; a pending shell request ends the build before ships,
    // experience or days are counted.
    if (g_Shell.nGetRequestCode() != REQUEST_NONE) return;
    const int bonus = ShowOwnedCatalogueCard(1085) ? 1 : 0;
    const int n = ShipsBuilt(kind, s, me.nGetAbility(0), me.GetSkillLevel(kSkillBuilding), bonus);
    if (kind == 0) fort.AddShips(n);
    else if (kind == 1) fort.AddLargeShips(n);
    else fort.nAddIronclads(n);
    g_MessageText.SetStringArg(ShipLabels()[kind], 0);
    // Slot 0 still held the 20 days of the question and now takes the number of ships.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(n), 0);
    g_MessageWindow.Begin(kShipyardTalkZ);
    talk.Say(m_keeper, 9038, Me());
    // Dearer kinds teach more for the same money: a cost of 7200 gives 720, 800 or 900.
    AddProtagonistSkillExperience(kSkillBuilding, kind == 0 ? cost / 10 : kind == 1 ? cost / 9 : cost / 8, 1);
    if (HasShipBuildingJob(Me())) {
        // The job's funds are kept in 貫, the price in gold.
        me.nSubJobFunds(cost / 10);
        me.SetJobStatus(3);
        me.SetJobResult(n);
    }
    g_Navigator.EnableSceneControls(0);
    // The days run last, when ships and job result are already booked. The 20 must agree with the
    // number shown in the messages above. Scene controls stay off meanwhile and have to be
    // switched on again afterwards.
    PassDaysWithRequestCheck(20, 1);
    g_Navigator.EnableSceneControls(1);
}
