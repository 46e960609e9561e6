/*
 * Runs a contest in which up to three houses each carry out a project in a town for a lord's
 * favour. All of its state sits in the protagonist's table: project 0 is his own house, 1 and 2
 * are rivals, and agent 0 is himself. SetUpTownContest fills the record, EnterContestTown starts
 * the contest on the first visit and runs the town menu, and ContestDailyProgress adds points
 * while days remain. CheckContestEnd settles at zero days and then calls EndContest, which resets
 * the record and so has to come last.
 */
#include "persons/town_contest.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "info/goods_list.h"
#include "persons/contest_windows.h"
#include "persons/interaction_services.h"
#include "persons/interaction_talk.h"
#include "persons/obstruction.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "ui/card_window.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/force.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/region_table.h"
#include "world/sorted_lists.h"
#include "world/world_data.h"
#include "world/world_header.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Four jobs for each of six kinds, at kind * 4 + row. Job 133 occurs twice, under kinds 3 and 5
// with different abilities, so a job number alone does not give its row; the kind is needed too.
constexpr int kJobs[24] = {119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130,
                           131, 132, 133, 134, 135, 136, 137, 138, 139, 133, 140, 141};
// Abilities: 0 統率, 1 武力, 2 政治, 3 智謀, 4 魅力; 5 none.
constexpr int kAbilities[24][2] = {{1, 5}, {3, 4}, {0, 2}, {4, 5}, {2, 3}, {3, 4}, {4, 5}, {2, 4},
                                   {2, 3}, {0, 2}, {3, 4}, {0, 1}, {4, 5}, {4, 5}, {3, 5}, {0, 5},
                                   {3, 5}, {4, 5}, {4, 5}, {2, 5}, {0, 5}, {4, 5}, {1, 5}, {4, 5}};
// Skills: 5 武藝, 8 建築, 9 開墾, 10 礦山, 11 算術, 12 禮法, 13 辯才, 14 音律; 17 none.
constexpr int kSkills[24][2] = {{12, 13}, {12, 13}, {8, 11},  {12, 17}, {12, 17}, {12, 13}, {11, 13}, {12, 17},
                                {10, 17}, {8, 17},  {11, 17}, {10, 17}, {14, 17}, {9, 17},  {11, 13}, {11, 17},
                                {12, 14}, {14, 17}, {12, 13}, {11, 14}, {11, 17}, {11, 13}, {5, 17},  {13, 17}};
// Percentages at kind * 3 + foothold, three footholds for each kind.
constexpr int kTownFactor[18] = {102, 100, 105, 100, 105, 102, 102, 105, 100,
                                 100, 102, 105, 105, 100, 102, 105, 102, 100};

constexpr int kTeaGoods = 89;
// The status panel during the town menu (status box and command bar) and
// after it (with the orders box), at the place view's layer.
constexpr uint32_t kContestPanelParts = 0x701;
constexpr uint32_t kPlacePanelParts = 0x707;
constexpr uint32_t kContestPanelZ = 2;
constexpr int kTimberGoods = 72;

// A hook that is set replaces its window, so the contest can run without the player's input; null
// means the real window.
ContestAskNumberHook g_askHook = nullptr;
ContestAssignHook g_assignHook = nullptr;
ContestChooseGoodsHook g_chooseGoodsHook = nullptr;

CProtagonist& TownContestHero() { return GetProtagonistTable(); }
CPerson& TownContestP(int id) { return GetAnyPersonById(id); }

int HouseFlags() {
    // Bits of the contest flag byte through the accessors the record keeps.
    return TownContestHero().GetHouseFlags();
}

// Returns the sum of skills and hands the sum of abilities out through the pointer. Where a row
// names only one, that one counts twice, so every row adds up two values: a single ability of 80
// gives 160, comparable with rows that use two.
int PersonWorkSum(int person, int kind, int row, int* abilitySum) {
    int a[2], s[2];
    GetProjectJobAbilities(kind, row, a);
    GetProjectJobSkills(kind, row, s);
    CPerson& p = TownContestP(person);
    *abilitySum = p.nGetAbility(a[0]) + p.nGetAbility(a[1] == 5 ? a[0] : a[1]);
    return p.GetSkillLevel(s[0]) + p.GetSkillLevel(s[1] == 17 ? s[0] : s[1]);
}

int SuitPercent(int place, int kind) { return IsTownSuitedToProjectKind(place, kind) ? 105 : 100; }

// The hook gets only the limits. The prompt is a format string with one number in it, the maximum.
int AskContestNumber(int minimum, int maximum, const char* unit, const char* prompt) {
    if (g_askHook) return g_askHook(minimum, maximum);
    char text[96];
    std::snprintf(text, sizeof text, prompt, maximum);
    return AskNumber(static_cast<uint32_t>(minimum), static_cast<uint32_t>(maximum), static_cast<uint32_t>(minimum),
                     Big5C(unit), text, nullptr, 1);
}

// Fills number argument 0 as well as the job argument, so a number put there earlier is lost.
void SetJobArgs(int job) {
    g_MessageText.SetJobArg(static_cast<uint32_t>(job), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(job), 0);
}

int HouseHead() { return GetFactionById(TownContestHero().GetProjectFaction(0)).GetHeadId(); }

// The agent among slots 1..3 with the most merit; ties keep the earlier.
int Adviser() {
    // Starting below zero lets an agent without any merit be chosen. With all three slots empty
    // the answer is PERSON_NONE, which callers test against PERSON_BOUND.
    int best = PERSON_NONE, merit = -1;
    for (int i = 1; i < 4; ++i) {
        const int id = TownContestHero().GetAgentPerson(i);
        if (id >= PERSON_BOUND) continue;
        const int m = TownContestP(id).GetOwnMerit();
        if (m > merit) {
            merit = m;
            best = id;
        }
    }
    return best;
}

// The answer is the kind itself; a cancel gives a value outside the range, which the caller must
// catch.
int AskKindMenu(int speaker, MessageId id) {
    const char* labels[kProjectKinds];
    for (int k = 0; k < kProjectKinds; ++k) labels[k] = GetProjectKindLabel(k);
    MenuDesc menu;
    InitMenuDesc(&menu, labels, kProjectKinds, 0x5B, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    return InteractionTalk().AskMenu(&menu, speaker, id, Me());
}

int AskJobMenu(int kind, int speaker, MessageId id) {
    // Static, because the menu holds pointers into these strings. The length is bounded since a
    // name that fills its field has no terminator.
    static std::string names[4];
    const char* labels[4];
    for (int r = 0; r < 4; ++r) {
        const JobTypeRecord& row = GetJobTypeRecord(GetProjectJob(kind, r));
        names[r].assign(row.name, strnlen(row.name, sizeof row.name));
        labels[r] = names[r].c_str();
    }
    MenuDesc menu;
    InitMenuDesc(&menu, labels, 4, 0x5B, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
    return InteractionTalk().AskMenu(&menu, speaker, id, Me());
}

void RunAssignment(const int jobs[4], int persons[4], int choice) {
    if (g_assignHook) {
        g_assignHook(jobs, persons, choice);
        return;
    }
    RunProjectAssignWindow(jobs, persons, choice);
}

// The assignment shown to a member while the head speaks over it.
void ShowAssignmentWhileSaying(const int jobs[4], int persons[4], int head, MessageId id) {
    // With the hook set, choice 0 tells it that the assignment is only being shown, and the head's
    // line is still spoken.
    if (g_assignHook) {
        g_assignHook(jobs, persons, 0);
        Says(head, id);
        return;
    }
    int abilities[4][2], skills[4][2];
    ProjectAssignRows(jobs, abilities, skills);
    CProjectAssignWindow dialog;
    dialog.Create(kAssignZ, jobs, abilities, skills, persons, 0);
    Says(head, id);
    dialog.Hide();
}

// The agents' jobs aim at the place where the contest started.
void StartAgentJobs(int client, int place) {
    // Reads agents and jobs from the table, so both must be stored before the call. The client is
    // the protagonist when he leads the house, otherwise its head.
    CProtagonist& h = TownContestHero();
    for (int i = 0; i < 4; ++i) {
        const int id = h.GetAgentPerson(i);
        if (id >= PERSON_BOUND) continue;
        TownContestP(id).StartJob(h.GetAgentJob(i), client, place, 65535, FACTION_NONE, PERSON_NONE);
    }
}

// Rival first + r goes into argument slot r, so the first rival is named by slot 0.
void SetRivalArgs(int first, int count) {
    CProtagonist& h = TownContestHero();
    for (int r = 0; r < count; ++r) {
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(h.GetProjectFaction(first + r)), r);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(h.GetProjectPlace(first + r)), r);
        g_MessageText.SetStringArg(GetProjectKindLabel(h.GetProjectKind(first + r)), r);
    }
}

// The head of the house chooses the kind and gives out the jobs.
void StartAsHead(int place) {
    // The agent slots are rewritten from the assignment window, and the jobs are started only
    // after that. Without an adviser the protagonist speaks the adviser's lines himself.
    CProtagonist& h = TownContestHero();
    const int adviser = Adviser();
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    if (adviser < PERSON_BOUND) Says(adviser, 5011);
    int suggested = h.GetProjectKind(0);
    // The adviser names the kind already chosen for the town only if a roll against his ability 3
    // succeeds: with 70 he does so in 70 percent of cases. Failing that, or without an adviser,
    // the suggestion is random.
    if (adviser >= PERSON_BOUND || !Chance(static_cast<uint32_t>(TownContestP(adviser).nGetAbility(3))))
        suggested = Rand(kProjectKinds);
    g_MessageText.SetStringArg(GetProjectKindLabel(suggested), 0);
    const int speaker = adviser < PERSON_BOUND ? adviser : Me();
    int kind = AskKindMenu(speaker, 5012);
    // A cancelled menu takes the suggestion, which the question below can still reject.
    if (kind < 0 || kind >= kProjectKinds) kind = suggested;
    for (;;) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
        g_MessageText.SetStringArg(GetProjectKindLabel(kind), 0);
        if (InteractionTalk().AskYesNo(speaker, 5013, Me())) break;
        const int again = AskKindMenu(speaker, 5014);
        // Cancelling here keeps the last kind and asks about it again, so the loop ends only on a
        // yes.
        if (again >= 0 && again < kProjectKinds) kind = again;
    }
    Says(speaker, 5015);
    h.SetProjectKind(0, kind);
    Says(speaker, 5016);
    int jobs[4], persons[4];
    for (int r = 0; r < 4; ++r) {
        jobs[r] = GetProjectJob(kind, r);
        persons[r] = h.GetAgentPerson(r);
    }
    RunAssignment(jobs, persons, 1);
    // The protagonist's row becomes slot 0, the others follow in row order.
    int slot = 1;
    // The rest of the contest takes slot 0 for the protagonist. With the rows B, himself, C, D he
    // moves to slot 0 with the job of row 1, and B, C, D fill slots 1 to 3 with theirs. The bound
    // on slot protects the table should he be in none of the rows.
    for (int r = 0; r < 4; ++r) {
        if (persons[r] == Me()) {
            h.SetAgentPerson(0, Me());
            h.SetAgentJob(0, jobs[r]);
        } else if (slot < 4) {
            h.SetAgentPerson(slot, persons[r]);
            h.SetAgentJob(slot, jobs[r]);
            ++slot;
        }
    }
    StartAgentJobs(Me(), place);
    if (adviser < PERSON_BOUND) ISay(5005, adviser);
    const int n = h.nCountProjects();
    if (n == 2) {
        SetRivalArgs(1, 1);
        Says(speaker, 5008);
    } else if (n == 3) {
        SetRivalArgs(1, 2);
        Says(speaker, 5009);
    }
}

// A member is told the kind and chooses his own job.
void StartAsMember(int place) {
    // The head has settled the kind; the player picks one of its four jobs and chance deals the
    // rest.
    CProtagonist& h = TownContestHero();
    const int head = HouseHead();
    const int kind = h.GetProjectKind(0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place), 0);
    Says(head, 5000);
    g_MessageText.SetStringArg(GetProjectKindLabel(kind), 0);
    Says(head, 5001);
    int row = AskJobMenu(kind, head, 5002);
    for (;;) {
        // A cancelled menu counts as the first job, which still has to be confirmed.
        if (row < 0 || row > 3) row = 0;
        SetJobArgs(GetProjectJob(kind, row));
        Says(head, 5003);
        if (InteractionTalk().AskYesNo(head, 5004, Me())) break;
        row = AskJobMenu(kind, head, 5002);
    }
    int rest[3], k = 0;
    for (int r = 0; r < 4; ++r)
        if (r != row) rest[k++] = GetProjectJob(kind, r);
    // Shuffles the three remaining jobs with two swaps: any of the three goes last, then either of
    // the other two goes second. Each order is equally likely.
    for (int n = 3; n >= 2; --n) std::swap(rest[Rand(static_cast<uint16_t>(n))], rest[n - 1]);
    h.SetAgentJob(0, GetProjectJob(kind, row));
    for (int i = 0; i < 3; ++i) h.SetAgentJob(i + 1, rest[i]);
    StartAgentJobs(head, place);
    int jobs[4], persons[4];
    for (int r = 0; r < 4; ++r) {
        jobs[r] = GetProjectJob(kind, r);
        persons[r] = PERSON_NONE;
        // Turns the table round from agent to job into row to person, as the window lists rows.
        // This works because the four jobs within one kind all differ.
        for (int i = 0; i < 4; ++i)
            if (h.GetAgentJob(i) == jobs[r]) persons[r] = h.GetAgentPerson(i);
    }
    ShowAssignmentWhileSaying(jobs, persons, head, 5005);
    const int n = h.nCountProjects();
    if (n >= 2) {
        SetRivalArgs(1, n - 1);
        Says(head, n == 2 ? 5006 : 5007);
    }
    Says(head, 5010);
}

void SetContestMaterials() {
    CProtagonist& h = TownContestHero();
    CWorldHeader& header = GetWorld();
    // Puts the next council off: a countdown of 20 becomes 80, while one of 50 or more is left
    // alone.
    if (header.CWorldHeader::Record().councilCountdown < 50)
        header.SetCouncilCountdown(header.CWorldHeader::Record().councilCountdown + 60);
    CPerson& me = TownContestP(Me());
    // For jobs that use up goods or items, the job result holds how many he carries.
    // RunContestArrivalEvent reads it to decide whether to ask for them. Jobs not listed keep the
    // result they have.
    const int job = h.GetAgentJob(0);
    int result = 0;
    switch (job) {
    case 121:
    case 129: result = h.GetGoodsCount(kTimberGoods); break;
    case 123: result = QueryItems(nullptr, 0x7E000000u, 0x84200000u, nullptr, Me()); break;
    case 134: result = QueryItems(nullptr, 0x00380000u, 0x84000000u, nullptr, Me()); break;
    case 136: result = QueryItems(nullptr, 0x80000000u, 0x8420003Fu, nullptr, Me()); break;
    case 138: result = h.GetGoodsCount(kTeaGoods); break;
    case 133:
        // The stall job keeps no count; it empties the five member keys instead, and the goods are
        // looked up on arrival.
        for (int i = 0; i < 5; ++i) h.SetHouseMemberKey(i, 65535);
        return;
    default: return;
    }
    me.SetJobResult(std::min(result, 60000));
}

// His points for a day before AddOwnWorkProgress weighs them. Each step rounds down, so the order
// of the steps matters. Skills 6 and abilities 160 give 96; owning the job's picture makes it 105,
// a town factor of 105 makes 110, a suited town 115, an investment 138, and the final 80 percent
// leaves 110.
int OwnWorkValue() {
    CProtagonist& h = TownContestHero();
    const int kind = h.GetProjectKind(0);
    const int place = h.GetProjectPlace(0);
    const int job = h.GetAgentJob(0);
    int row = nFindProjectJobRow(kind, job);
    if (row < 0) row = 0;
    int abilities = 0;
    const int skills = PersonWorkSum(Me(), kind, row, &abilities);
    int x = (skills * 20 + 200 + abilities) / 30 + 80;
    const int picture = GetProjectJobPicture(job);
    x = x * (picture != 1118 && ProtagonistOwnsCatalogueEntry(picture) ? 110 : 100) / 100;
    x = x * GetProjectTownFactor(place, kind) / 100;
    x = x * SuitPercent(place, kind) / 100;
    // The bonus needs a full 1000 still invested; a smaller remainder adds nothing.
    const int y = ((h.GetInvestedAmount() >= 1000 ? 120 : 100) * x) / 100;
    return y * 80 / 100;
}

void SumProjectZero() {
    CProtagonist& h = TownContestHero();
    int sum = 0;
    // The own project is summed anew from the agents, unlike the rivals' running totals. Points
    // must therefore go to an agent; anything added to the amount itself would be overwritten the
    // next day.
    for (int i = 0; i < 4; ++i) sum += h.GetAgentValue(i);
    h.SetProjectAmount(0, std::min(sum, kProjectAmountMax));
}

// The lord's first retainer: the first of the officers under him at his
// place by merit (key 11, the most first), or the lord himself.
int FirstRetainer(int lord) {
    // The query already limits the officers to those at the lord's home, so the buffer's first
    // entry after sorting is the answer.
    uint32_t ids[PERSON_BOUND];
    const int n = QueryOfficerSubordinates(lord, ids, 0, nullptr, TownContestP(lord).GetHomePlaceId(), 15);
    SortPersonIds(0, ids, n, 11, 0, nullptr, PERSON_NONE);
    return n > 0 ? static_cast<int>(ids[0]) : lord;
}

// A pause in the lord's scene: the screen dissolves to black and back, in
// one update so that the scene is not presented again over the black.
void DissolveToColourAndBack() {
    CUpdateScope update;
    TransDissolveToColour(0, 0);
    TransDissolveFromColour(0, 0);
}

// A value of 3000 brings 200 merit after a win and 120 after a defeat, both under the same cap.
int MeritReward(int value, int won) { return std::min(value / (won ? 15 : 25), kMeritRewardMax); }

// The guild seat and the lord's standings after the winner is known.
void ApplyContestOutcome(int winner) {
    // The argument is a project index, not a faction. It does nothing when the own project is not
    // in a town, since the guild seat belongs to that town's region.
    CProtagonist& h = TownContestHero();
    const int place = h.GetProjectPlace(0);
    const int house = h.GetProjectFaction(0);
    const int winnerHouse = h.GetProjectFaction(winner);
    if (!bIsTownId(place)) return;
    const int region = GetTownById(place).GetRegion();
    // Has to be read before the seat is given away, or the displaced house could not be found.
    const int former = GetRegionTable().GetGuildFactionId(region);
    // A lost contest costs friendship with the winner; a won one costs friendship with the house
    // that held the seat, unless the seat was empty or already his.
    if (winner != 0) {
        GetFactionById(house).ReduceFriendship(winnerHouse, 2);
    } else if (former != FACTION_NONE && former != house) {
        GetFactionById(house).ReduceFriendship(former, 2);
    }
    GetRegionTable().GetRegion(region).SetGuildFactionId(winnerHouse);
    if (winner == 0) return;
    // The own faction id in the record is the lord's force, while the protagonist's house is
    // project 0.
    CForce& lord = GetForceByIndex(h.GetOwnFactionId());
    const int slots = lord.nCountMerchantSlots();
    for (int s = 0; s < 3; ++s) {
        const int f = lord.GetMerchantSlotFaction(s);
        if (f == FACTION_NONE) continue;
        // The winner stands at 9, the others at 3 when all three slots are filled and at 6
        // otherwise, so a full set with the winner in it reads 9, 3, 3 and a pair 9, 6.
        lord.SetHouseStanding(s, f == winnerHouse ? 9 : (slots == 3 ? 3 : 6));
    }
}

void RewardRivalMembers(int winner) {
    CProtagonist& h = TownContestHero();
    for (int i = 1; i < 3; ++i) {
        const int f = h.GetProjectFaction(i);
        // House numbers from 120 up mark an empty project slot here and throughout the contest.
        if (f >= 120) continue;
        uint32_t ids[PERSON_BOUND];
        const int n = QueryPersons(ids, 0, nullptr, f, GetFactionById(f).GetHomePlaceId());
        // An amount of 6000 gives each member 100 merit in the winning house and 60 in a losing
        // one.
        const int gain = h.GetProjectAmount(i) / (winner == i ? 60 : 100);
        for (int k = 0; k < n; ++k) TownContestP(static_cast<int>(ids[k])).nAddOwnMerit(gain);
    }
}

int RewardAgents(int won, int gains[4]) {
    // Pays the merit while filling gains for the result window, so it may run only once per
    // settlement. The answer is the slot with the highest value, the earlier one on a tie; empty
    // slots show a gain of 0.
    CProtagonist& h = TownContestHero();
    int best = 0;
    for (int i = 0; i < 4; ++i) {
        gains[i] = 0;
        const int id = h.GetAgentPerson(i);
        if (id >= PERSON_BOUND) continue;
        gains[i] = MeritReward(h.GetAgentValue(i), won);
        TownContestP(id).nAddOwnMerit(gains[i]);
        if (h.GetAgentValue(i) > h.GetAgentValue(best)) best = i;
    }
    return best;
}

}  // namespace

const char* GetProjectKindLabel(int kind) {
    static const char* const kLabels[kProjectKinds] = {Big5C("建立寺社"), Big5C("建設學校"), Big5C("建設町屋"),
                                                       Big5C("祭典"),     Big5C("大茶會"),   Big5C("樂市")};
    return kind >= 0 && kind < kProjectKinds ? kLabels[kind] : "";
}

int GetProjectJob(int kind, int row) {
    // Out of range gives JOB_NONE, whereas the ability and skill lookups below clamp to the
    // nearest row.
    return kind >= 0 && kind < kProjectKinds && row >= 0 && row < 4 ? kJobs[kind * 4 + row] : JOB_NONE;
}
void GetProjectJobAbilities(int kind, int row, int out[2]) {
    const int i = std::clamp(kind, 0, kProjectKinds - 1) * 4 + std::clamp(row, 0, 3);
    out[0] = kAbilities[i][0];
    out[1] = kAbilities[i][1];
}
void GetProjectJobSkills(int kind, int row, int out[2]) {
    const int i = std::clamp(kind, 0, kProjectKinds - 1) * 4 + std::clamp(row, 0, 3);
    out[0] = kSkills[i][0];
    out[1] = kSkills[i][1];
}
int nFindProjectJobRow(int kind, int job) {
    for (int r = 0; r < 4; ++r)
        if (GetProjectJob(kind, r) == job) return r;
    return -1;
}

// The catalogue entry tied to a job; 1118 stands for none. Jobs 125, 138 and 140 depend on what he
// owns, so their answer can change during the contest.
int GetProjectJobPicture(int job) {
    switch (job) {
    case 119: return 1115;
    case 120:
    case 124: return 1110;
    case 121:
    case 129: return 1089;
    case 122:
    case 126: return 860;
    case 123: return 1109;
    case 125: return ProtagonistOwnsCatalogueEntry(1104) ? 1104 : 1105;
    case 127: return 1108;
    case 128: return 1112;
    case 130: return 1060;
    case 131: return 1113;
    case 132: return 1114;
    case 133:
    case 141: return 1107;
    case 135: return 1090;
    case 136: return 1116;
    case 137: return 1070;
    case 138:
        // Takes the first of 828 to 830 that he owns; 831 is returned whether he owns it or not,
        // so callers check ownership again.
        for (int e = 828; e <= 830; ++e)
            if (ProtagonistOwnsCatalogueEntry(e)) return e;
        return 831;
    case 139: return 1106;
    case 140: {
        int entry = 823;
        for (int k = 0; k < 24; ++k) {
            // Walks six groups of four, first the leading entry of each and then the next: 800,
            // 804 and on to 820, then 801, 805 and so forth. The last step is 823, which is also
            // the answer when he owns none.
            entry = 800 + (k % 6) * 4 + k / 6;
            if (ProtagonistOwnsCatalogueEntry(entry)) return entry;
        }
        return entry;
    }
    default: return 1118;
    }
}

int ProjectTownFactor(int kind, int foothold) {
    const int k = std::clamp(kind, 0, kProjectKinds - 1);
    const int f = std::clamp(foothold, 0, 2);  // foothold 3 counts as 2
    return kTownFactor[k * 3 + f];
}

int GetProjectTownFactor(int place, int kind) {
    // A place outside the table is rated as foothold 0.
    return ProjectTownFactor(kind, place >= 0 && place < PLACE_COUNT ? GetPlaceById(place).GetFoothold() : 0);
}

// A suited town is worth 105 percent to daily work, through SuitPercent. Only towns can be suited;
// any other place gives 0.
int IsTownSuitedToProjectKind(int place, int kind) {
    if (!bIsTownId(place)) return 0;
    CTown& town = GetTownById(place);
    switch (kind) {
    case 0: return town.HasFacility(11) ? 1 : 0;
    case 1: return town.HasFacility(11) || town.HasFacility(14) ? 1 : 0;
    case 2: return town.GetScale() >= 20 ? 1 : 0;
    case 3: return QueryCastles(nullptr, 0, nullptr, 71, town.GetCountryId(), 11) <= 2 ? 1 : 0;
    case 4: return town.HasFacility(10) || town.SellsGoods(kTeaGoods) ? 1 : 0;
    case 5: return town.nCountSoldGoods() >= 8 ? 1 : 0;
    default: return 0;
    }
}

// The tests run in order and the first success decides, so earlier kinds have precedence. A town
// with facility 11 ends at the first line in 60 percent of cases, split evenly between kinds 0 and
// 1, and otherwise goes on down the list.
int ChooseProjectKind(int place) {
    const bool town = bIsTownId(place);
    CPlace& p = GetPlaceById(place);
    auto has = [&](int code) { return town && GetTownById(place).HasFacility(code); };
    if (has(11) && Chance(60)) return Chance(50) ? 0 : 1;
    if ((has(14) || has(15)) && Chance(60)) return 1;
    if ((has(10) || (town && GetTownById(place).SellsGoods(kTeaGoods))) && Chance(60)) return 4;
    if (town && IsTownSuitedToProjectKind(place, 3) && Chance(60)) return 3;
    if (town && p.GetScale() >= 20 && Chance(60)) return 2;
    if (town && GetTownById(place).nCountSoldGoods() >= 8 && Chance(60)) return 5;
    // When no test has succeeded, the foothold offers two kinds and a coin picks one, so a valid
    // kind is returned in any case.
    int foothold = p.GetFoothold();
    if (foothold > 2) foothold = 2;
    const bool first = Chance(50);
    if (foothold == 1) return first ? 1 : 2;
    if (foothold == 2) return first ? 0 : 3;
    return first ? 4 : 5;
}

int IsContestHeld() { return TownContestHero().HasOwnFaction(); }
// A contest is held from its set-up on, but started only once the protagonist has entered a town
// and bit 0x08 is set. Daily progress and the end check both wait for the start.
int IsContestStarted() { return IsContestHeld() && (HouseFlags() & 0x08) ? 1 : 0; }
int IsContestPlace(int place) {
    if (!IsContestHeld()) return 0;
    for (int i = 0; i < TownContestHero().nCountProjects(); ++i)
        if (TownContestHero().GetProjectPlace(i) == place) return 1;
    return 0;
}

// The kinds stay empty until StartContest chooses them. agents[0] should be the protagonist,
// because a member's own job is stored in slot 0 and his work is counted there.
void SetUpTownContest(int lord, const int houses[3], const int towns[3], const int agents[4]) {
    CProtagonist& h = TownContestHero();
    h.ResetHouse();
    h.SetOwnFactionId(lord);
    for (int i = 0; i < 3; ++i) {
        h.SetProjectFaction(i, houses[i]);
        // A slot without a house gets no place either, whatever towns holds, so no lookup by place
        // can match it.
        h.SetProjectPlace(i, houses[i] < 120 ? towns[i] : PLACE_NONE);
        h.SetProjectKind(i, kProjectKindNone);
    }
    for (int i = 0; i < 4; ++i) h.SetAgentPerson(i, agents[i]);
}

void SetContestAskNumberHook(ContestAskNumberHook hook) { g_askHook = hook; }
void SetContestAssignHook(ContestAssignHook hook) { g_assignHook = hook; }
void SetContestChooseGoodsHook(ContestChooseGoodsHook hook) { g_chooseGoodsHook = hook; }

void ChooseContestProjectKinds() {
    CProtagonist& h = TownContestHero();
    for (int i = 0; i < 3; ++i)
        if (h.GetProjectFaction(i) < 120) h.SetProjectKind(i, ChooseProjectKind(h.GetProjectPlace(i)));
}

void StartContest(int place) {
    // The kinds come first because both talks read them, and the materials last because they
    // depend on the job he is given in the talk.
    ChooseContestProjectKinds();
    if (TownContestP(Me()).IsClassInTopSet()) StartAsHead(place);
    else StartAsMember(place);
    InteractionTalk().Close();
    TownContestHero().SetHouseDaysLeft(kContestDays);
    SetContestMaterials();
}

// With full set he works the day himself, for all the points and one health; otherwise 60 percent
// is credited without strain, so 110 becomes 66.
int AddOwnWorkProgress(int full) {
    CProtagonist& h = TownContestHero();
    int value = OwnWorkValue();
    if (full) ReduceProtagonistHealth(1);
    else value = static_cast<int>(Percent(static_cast<uint32_t>(value), 60));
    h.nAddAgentValue(0, value);
    // Taken after the value is worked out, so the bonus applies to the day that uses up the money:
    // 3000 invested lasts for three calls.
    h.nSubInvestedAmount(1000);
    return value;
}

void ContestDailyProgress() {
    CProtagonist& h = TownContestHero();
    // At zero days the totals are frozen, so the amounts compared at the settlement no longer
    // move.
    if (!IsContestStarted() || h.GetHouseDaysLeft() == 0) return;
    AddOwnWorkProgress(0);
    const int kind = h.GetProjectKind(0);
    const int place = h.GetProjectPlace(0);
    const int scaled = SuitPercent(place, kind) * GetProjectTownFactor(place, kind) / 100;
    static constexpr int kBonusDay[4] = {0, 9, 12, 15};
    for (int i = 1; i < 4; ++i) {
        const int id = h.GetAgentPerson(i);
        if (id >= PERSON_BOUND) continue;
        int row = nFindProjectJobRow(kind, h.GetAgentJob(i));
        // An agent whose job is not among the kind's rows is rated by the row of his slot.
        if (row < 0) row = i;
        int abilities = 0;
        const int skills = PersonWorkSum(id, kind, row, &abilities);
        // With skills 6 and abilities 160 the base is 65 to 68; a factor of 110 turns that into 71
        // to 74 points a day.
        const int gain = ((Rand(4) + (skills * 20 + abilities) / 18 + 50) * scaled) / 100;
        h.nAddAgentValue(i, gain);
        // A single windfall of 50 to 149 points for a capable agent. Slot 2, for example, gets it
        // with 12 days left in a year that leaves 2 when divided by 4; in years divisible by 4 no
        // slot does.
        if (h.GetHouseDaysLeft() == kBonusDay[i] && GetYear() % 4 == i && abilities >= 100)
            h.nAddAgentValue(i, static_cast<int>(static_cast<uint32_t>(NextRandomAlt()) % 100u) + 50);
    }
    // Must follow the agents' gains, or the day would be missing from the own total.
    SumProjectZero();
    for (int i = 1; i < 3; ++i) {
        const int f = h.GetProjectFaction(i);
        if (f >= 120) continue;
        const int head = GetFactionById(f).GetHeadId();
        const int k = h.GetProjectKind(i);
        const int town = h.GetProjectPlace(i);
        const int s = SuitPercent(town, k) * GetProjectTownFactor(town, k) / 100;
        // The head's abilities once for the four rows (each reads his items).
        int ability[5] = {};
        if (head < PERSON_BOUND)
            for (int a = 0; a < 5; ++a) ability[a] = TownContestP(head).nGetAbility(a);
        int sum = 0;
        // A rival house is rated as if its head did all four jobs, with a base of 60 instead of
        // 50. Without a valid head each row still brings 60 to 63 before the town's factor.
        for (int r = 0; r < 4; ++r) {
            int abilities = 0, skills = 0;
            if (head < PERSON_BOUND) {
                int a[2], sk[2];
                GetProjectJobAbilities(k, r, a);
                GetProjectJobSkills(k, r, sk);
                abilities = ability[a[0]] + ability[a[1] == 5 ? a[0] : a[1]];
                skills = TownContestP(head).GetSkillLevel(sk[0]) +
                         TownContestP(head).GetSkillLevel(sk[1] == 17 ? sk[0] : sk[1]);
            }
            sum += ((Rand(4) + (skills * 20 + abilities) / 18 + 60) * s) / 100;
        }
        h.nAddProjectAmount(i, sum);
    }
}

// Bit 1 allows work, bit 2 investing and bit 4 obstruction. EnterContestTown unpacks them in that
// order into its three menu entries, so the two must be changed together.
uint32_t GetContestMenuFlags(int place) {
    CProtagonist& h = TownContestHero();
    uint32_t flags = 0;
    const int gold = GetProtagonistGold();
    if (h.GetProjectPlace(0) == place) {
        flags |= 1;
        if (h.GetInvestedAmount() < 9001 && gold >= 10000) flags |= 2;
    }
    const int rival = nFindRivalProjectAt(place);
    // Obstruction is open only against a rival whose project value is still 0 and with enough gold
    // in hand.
    if (rival > 0 && h.GetProjectValue(rival) == 0 && gold >= kObstructionCost) flags |= 4;
    return flags;
}

int nGetContestInvestMaximum() {
    const int invested = TownContestHero().GetInvestedAmount();
    if (invested > 9000 || GetProtagonistGold() < 10000) return 0;
    // Ten gold buy one unit, so 25000 gold allow 2500 units, less if the investment comes near its
    // limit.
    return std::min(GetProtagonistGold() / 10, kInvestMax - invested);
}

// Returns the units really booked, which may be fewer than asked for, and 0 when either the
// request or the room for it is under 1000. 2500 units cost 25000 gold.
int ContestInvestAmount(int amount) {
    const int most = nGetContestInvestMaximum();
    if (most < 1000 || amount < 1000) return 0;
    amount = std::min(amount, most);
    TownContestHero().nAddInvestedAmount(amount);
    PayGold(amount * 10);
    return amount;
}

// Returns the number of days worked. The stop test comes before a day begins, so a day once begun
// is finished and counted.
int ContestWorkDaysFor(int n, int (*stop)()) {
    int worked = 0;
    for (; worked < n; ++worked) {
        if (stop && stop()) break;
        AddOwnWorkProgress(1);
        PassDays(1);
        RedrawProjectStatusWindow();
        ShowContestRumour(TownContestHero().GetProjectPlace(0));
        if (TownContestHero().GetHouseDaysLeft() == 0) {
            // Counted by hand, because the break skips the loop's own increment.
            ++worked;
            break;
        }
    }
    return worked;
}

void ShowContestRumour(int place) {
    CProtagonist& h = TownContestHero();
    const int days = h.GetHouseDaysLeft();
    // Rumours come with 28, 23, 18, 13, 8 and 3 days left, and s numbers them from 5 down to 0.
    // Each number draws its speakers from another group.
    if (days < 1 || days > 29 || days % 5 != 3) return;
    const int s = days / 5;
    const int kind = h.GetProjectKind(0);
    const int province = GetPlaceById(place).GetProvince();
    uint32_t ids[PERSON_BOUND];
    int n = 0;
    if (s == 0) {
        uint32_t all[PERSON_BOUND];
        const int m = QueryOfficers(all, 40960, nullptr, h.GetOwnFactionId(), PLACE_NONE);
        for (int k = 0; k < m; ++k) {
            CPerson& p = TownContestP(static_cast<int>(all[k]));
            const int home = p.GetHomePlaceId();
            if (p.IsClassInLowerFour() && home < PLACE_COUNT && GetPlaceById(home).GetProvince() == province)
                ids[n++] = all[k];
        }
    } else if (s == 1 || s == 4) {
        for (int i = 1; i < 3; ++i) {
            if (h.GetProjectFaction(i) >= 120) continue;
            uint32_t all[PERSON_BOUND];
            const int m = QueryPersons(all, 0, nullptr, h.GetProjectFaction(i), PLACE_NONE);
            // Starts at 1, so the first person the query returns for a rival house is left out.
            for (int k = 1; k < m; ++k) ids[n++] = all[k];
        }
    } else if (s == 2) {
        for (int id = 1047; id <= 1056; ++id) {
            const int home = TownContestP(id).GetHomePlaceId();
            if (home < PLACE_COUNT && GetPlaceById(home).GetProvince() == province)
                ids[n++] = static_cast<uint32_t>(id);
        }
    } else if (s == 3) {
        if ((place == 211 || place == 212 || place == 215 || place == 216) && kind != 4) {
            ids[n++] = 1072;
            ids[n++] = 1012;
        }
    }
    // Catches both the first rumour, for which no group is defined, and groups that turn out
    // empty, so the draw below has at least one speaker.
    if (n == 0) {
        static constexpr uint32_t kGeneric[16] = {1061, 1062, 1063, 1064, 1065, 1066, 1067, 1068,
                                                  1070, 1075, 1076, 1077, 1078, 1059, 1085, 1080};
        std::copy(kGeneric, kGeneric + 16, ids);
        n = 16;
    }
    const int speaker = static_cast<int>(ids[Rand(static_cast<uint16_t>(n))]);
    const int worked = 30 - days;
    // Fast means an average of at least 281 points a day: with 18 days left, 12 days have been
    // worked and the total must reach 3372.
    const bool fast = worked > 0 && h.GetProjectAmount(0) / worked > 280;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(h.GetProjectFaction(0)), 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(h.GetProjectPlace(0)), 0);
    SetJobArgs(h.GetAgentJob(0));
    g_MessageText.SetStringArg(GetProjectKindLabel(kind), 0);
    // Each kind owns a pair of lines, fast and then slow; for kind 3 these are 5029 and 5030.
    Says(speaker, static_cast<MessageId>((fast ? 5023 : 5024) + 2 * kind));
}

int nFindContestWinner() {
    CProtagonist& h = TownContestHero();
    int winner = 0;
    // Only a higher amount displaces the leader, so a tie goes to the earlier project and the
    // protagonist's house wins its draws.
    for (int i = 1; i < h.nCountProjects(); ++i)
        if (h.GetProjectAmount(i) > h.GetProjectAmount(winner)) winner = i;
    return winner;
}

void ApplyContestStallSale(int place, int goods, int amount, int price) {
    CProtagonist& h = TownContestHero();
    // He cannot sell more than he carries, and a negative amount becomes 0 and ends the sale.
    amount = std::clamp(amount, 0, h.GetGoodsCount(goods));
    if (amount == 0 || !bIsTownId(place)) return;
    ReceiveGold(price * amount);
    h.SubGoodsCount(goods, amount);
    h.nAddAgentValue(0, amount);
    CTown& town = GetTownById(place);
    // Selling pushes the town's price down after he has been paid: 200 pieces at 120 percent lower
    // it to 100. The result is kept between 60 and 160.
    town.SetGoodsPricePercent(goods, std::clamp(town.GetGoodsPricePercent(goods) * 1000 / (amount + 1000), 60, 160));
}

int nFindRivalProjectAt(int place) {
    CProtagonist& h = TownContestHero();
    int found = -1;
    // If both rivals are in the same town the later one is found. Callers test for more than 0,
    // since -1 means none.
    for (int i = 1; i < 3; ++i)
        if (h.GetProjectFaction(i) < 120 && h.GetProjectPlace(i) == place) found = i;
    return found;
}

int SettleContestInTown(int place) {
    (void)place;
    // Plays the settlement before the lord and pays out merit, but leaves the record for
    // EndContest. The answer 0 does not prove a success: alone and under 9000 points, the own
    // project is the winner by index and still fails.
    CProtagonist& h = TownContestHero();
    const int lord = GetForceByIndex(h.GetOwnFactionId()).GetHeadId();
    const int retainer = FirstRetainer(lord);
    const int head = HouseHead();
    const int winner = nFindContestWinner();
    const int rivals = h.nCountProjects() > 1;
    {
        CProjectStatusWindow status;
        status.Create(h.GetProjectKind(0), 16, 100, 1024);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(h.GetOwnFactionId()), 0);
        Says(head, 5207);
    }
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(h.GetProjectFaction(0)), 0);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(h.GetProjectFaction(winner)), 1);
    bool won = false;
    if (winner != 0) {
        // A defeat by 100 points or more is told at once; a closer one gets a pause with a
        // dissolve before the verdict.
        if (h.GetProjectAmount(winner) - h.GetProjectAmount(0) >= 100) {
            Says(retainer, 5222);
        } else {
            InteractionTalk().Close();
            DissolveToColourAndBack();
            Says(retainer, 5221);
        }
        ApplyContestOutcome(winner);
    } else if (!rivals && h.GetProjectAmount(0) < 9000) {
        DissolveToColourAndBack();
        Says(retainer, 5214);
    } else {
        // Reached by beating the rivals, or without rivals by having at least 9000 points.
        won = true;
        Says(lord, rivals ? 5220 : 5208);
        Says(head, 5209);
        if (bIsTownId(h.GetProjectPlace(0)))
            g_MessageText.SetStringArg(
                GetRegionTable().GetRegion(GetTownById(h.GetProjectPlace(0)).GetRegion()).GetName().c_str(), 0);
        Says(lord, 5210);
        Says(head, 5211);
        Says(lord, 5212);
        Says(head, 5213);
        ApplyContestOutcome(0);
    }
    // A defeat and a failure without rivals end in the same closing talk.
    if (!won) {
        Says(head, 5215);
        Says(retainer, 5216);
        Says(head, 5217);
        Says(retainer, 5218);
        Says(head, 5219);
    }
    int gains[4];
    const int best = RewardAgents(won, gains);
    {
        CProjectResultWindow result;
        result.Create(gains, 1024);
        // Spoken while the result window is up, to the agent whose value was highest.
        InteractionTalk().Say(head, 5237, h.GetAgentPerson(best));
    }
    RewardRivalMembers(winner);
    return winner;
}

int SettleContestAwayResult() {
    // The settlement told by a messenger when he is elsewhere. The winner and the test for success
    // are the same as in town; the lines depend on whether he leads his house.
    CProtagonist& h = TownContestHero();
    const int reporter = 1073;
    const int head = TownContestP(Me()).IsClassInTopSet();
    const int winner = nFindContestWinner();
    const int rivals = h.nCountProjects() > 1;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(h.GetOwnFactionId()), 0);
    Says(reporter, head ? 5232 : 5223);
    ISay(head ? 5233 : 5224, reporter);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(h.GetProjectFaction(0)), 0);
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(h.GetProjectFaction(winner)), 1);
    const bool won = winner == 0 && (rivals || h.GetProjectAmount(0) >= 9000);
    if (won) {
        Says(reporter, 5225);
        ISay(head ? 5234 : 5226, reporter);
        ApplyContestOutcome(0);
    } else {
        Says(reporter, rivals && winner != 0 ? 5231 : 5228);
        ISay(5229, reporter);
        if (winner != 0) ApplyContestOutcome(winner);
    }
    // Being away costs him 500 points, taken before the merit is worked out: 3000 points bring 166
    // instead of 200 after a win. The winner has been found already, so the contest itself is not
    // affected.
    h.nSubAgentValue(0, 500);
    int gains[4];
    RewardAgents(won, gains);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 0);
    // Slot 0 is his own, so the closing text names his gain alone.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(gains[0]), 0);
    InteractionTalk().Narrate(head ? (won ? 5235 : 5236) : (won ? 5227 : 5230));
    RewardRivalMembers(winner);
    InteractionTalk().Close();
    return winner;
}

void SettleContestAway() { SettleContestAwayResult(); }

void EndContest() {
    // Gives every town with a project a step of scale, frees the persons taken up by the contest
    // and resets the record. Everything that reads the record has to stand before the reset.
    CProtagonist& h = TownContestHero();
    if (!IsContestHeld()) return;
    for (int i = 0; i < 3; ++i) {
        const int place = h.GetProjectPlace(i);
        if (h.GetProjectFaction(i) < 120 && bIsTownId(place)) GetTownById(place).RaiseScale(1);
    }
    const int town = h.GetProjectPlace(0);
    if (bIsTownId(town)) {
        // Reads the seat that the settlement may just have given away, so the fame goes to the
        // head of the house holding it now.
        const int guild = GetRegionTable().GetGuildFactionId(GetTownById(town).GetRegion());
        if (guild < 120) {
            const int head = GetFactionById(guild).GetHeadId();
            if (head < PERSON_BOUND) TownContestP(head).nAddFame(5);
        }
    }
    const int lord = GetForceByIndex(h.GetOwnFactionId()).GetHeadId();
    if (lord < PERSON_BOUND) TownContestP(lord).SetAbsent(0);
    for (int i = 0; i < 4; ++i) {
        const int id = h.GetAgentPerson(i);
        if (id >= PERSON_BOUND) continue;
        TownContestP(id).SetAbsent(0);
        // His own job is spared here and cleared after the reset.
        if (id != Me()) TownContestP(id).ClearJob();
    }
    for (int i = 1; i < 3; ++i) {
        const int f = h.GetProjectFaction(i);
        if (f >= 120) continue;
        uint32_t ids[PERSON_BOUND];
        const int n = QueryPersons(ids, QP_KEEP_MISSING, nullptr, f, GetFactionById(f).GetHomePlaceId());
        for (int k = 0; k < n; ++k) TownContestP(static_cast<int>(ids[k])).SetAbsent(0);
    }
    for (int i = 0; i < 5; ++i) {
        const int m = h.GetHouseMember(i);
        if (m < 1060) TownContestP(m).SetAbsent(0);
    }
    h.ResetHouse();
    TownContestP(Me()).ClearJob();
    GetWorld().nRestartCouncilCountdown();
}

int IsBanquetMaterialWanted() {
    // Wanted only for job 134 and while the two-bit arrival state is 0. AddBanquetMaterial sets
    // that state to 1, so further material is not accepted after the first.
    return IsContestHeld() && ((HouseFlags() >> 1) & 3) == 0 && TownContestP(Me()).GetJobType() == 134 ? 1 : 0;
}

void ShowContestJobPictureOnce() {
    CProtagonist& h = TownContestHero();
    if (HouseFlags() & 0x01) return;
    // Set before the picture is looked for, so the question is settled once: an entry he acquires
    // later in the contest is not shown.
    h.SetHouseFlagBits(0x01, 1);
    const int job = h.GetAgentJob(0);
    const int picture = GetProjectJobPicture(job);
    if (picture == 1118 || !ProtagonistOwnsCatalogueEntry(picture)) return;
    InteractionTalk().Close();
    CPortraitWindow card;
    card.ShowPortraitCentred(picture);
    g_GameSound.PlaySE(121, 0, 0, 0);
    g_MessageText.SetFaceArg(static_cast<uint32_t>(picture), 0);
    SetJobArgs(job);
    InteractionTalk().NarrateOverPicture(5020);
    CUpdateScope update;
    card.Reset();
}

int AddBanquetMaterial(int category, int n) {
    if (category != 6 || n <= 0 || !IsBanquetMaterialWanted()) return 0;
    TownContestP(Me()).nAddJobResult(n);  // at most 60000
    // State 1 makes the next arrival in his project town play its event.
    TownContestHero().SetHouseFlags12(1);
    return 1;
}

namespace {

// The goods he carries, in list order, up to the first the town sells: the
// stall offers those.
int StallOfferedGoods(int place, uint32_t* out) {
    uint32_t goods[GOODS_COUNT];
    const int n = QueryGoods(goods, 0xA0000000u, nullptr);
    int k = 0;
    // The list is cut at the first match, not filtered: carrying A, B and C in a town that sells
    // B, he can offer only A. The output needs room for GOODS_COUNT entries.
    while (k < n && !GetTownById(place).SellsGoods(static_cast<int>(goods[k]))) {
        out[k] = goods[k];
        ++k;
    }
    return k;
}

// The goods offered at the stall with this town's price; the player picks
// one in the goods list (GOODS_NONE on a cancel).
int ChooseStallGoods(int place, const uint32_t* offered, int n) {
    if (g_chooseGoodsHook) return g_chooseGoodsHook(offered, n);
    const int count = std::min(n, static_cast<int>(GOODS_COUNT));
    uint32_t prices[GOODS_COUNT];
    for (int i = 0; i < count; ++i)
        prices[i] = static_cast<uint32_t>(GetGoodsSellPrice(place, static_cast<int>(offered[i])));
    const int goods = nChooseGoods(offered, count, kGoodsColumnPrice, 1280, prices, nullptr, Big5C("提供交易品"), 0);
    // A cancel or an answer outside the goods table comes back as GOODS_NONE, which the caller
    // recognises by its size.
    return goods >= 0 && goods < GOODS_COUNT ? goods : GOODS_NONE;
}

// The amount of carried goods asked for the job (0: none).
int AskCarriedAmount(int carried) {
    if (carried < 1) return 0;
    const int n = AskContestNumber(1, carried, "個", "要提供多少呢？\n(0～%d)");
    return n > 0 ? n : 0;
}

// Items of the kinds his job uses are used up; answers the mark of the best
// grade (2 for grade 3 and more, 1 for 1..2).
int UseUpJobItems(uint32_t low, uint32_t high) {
    uint32_t items[ITEM_COUNT];
    const int n = QueryItems(items, low, high, nullptr, Me());
    int mark = 0;
    for (int i = 0; i < n; ++i) {
        CItem& item = GetItemById(static_cast<int>(items[i]));
        const int grade = item.GetGrade();
        if (grade >= 3) mark = 2;
        else if (grade >= 1) mark = 1;
        // Every item the query returned is used up, not just the one that gave the mark.
        item.SetCount(0);
    }
    return mark;
}

// What the town's persons say when the player comes back to his project
// town with something for his job.
void RunContestArrivalEvent(int place) {
    // Plays when the arrival state is 1, and for jobs with materials also whenever he has some
    // with him. Most jobs only have a line spoken; the others may turn goods, items or sales into
    // points.
    CProtagonist& h = TownContestHero();
    if (h.GetProjectPlace(0) != place || !bIsTownId(place)) return;
    CPerson& me = TownContestP(Me());
    const int job = h.GetAgentJob(0);
    const int state = (HouseFlags() >> 1) & 3;
    const int result = me.GetJobResult();
    uint32_t offered[GOODS_COUNT];
    // The list is filled only for the stall job, and only that branch reads it.
    const int offeredCount = job == 133 ? StallOfferedGoods(place, offered) : 0;
    bool plays = state == 1;
    switch (job) {
    case 121:
    case 123:
    case 129:
    case 134:
    case 136:
    case 138: plays = plays || result != 0; break;
    case 132: plays = plays || state == 2; break;
    case 133: plays = plays || offeredCount > 0; break;
    default: break;
    }
    if (!plays) return;
    const int member = h.GetLastHouseMember();
    // Without a house member to speak, he says the lines himself.
    const int speaker = member < PERSON_BOUND ? member : Me();
    auto sayMember = [&](MessageId id) { Says(speaker, id); };
    auto ask = [&](MessageId id) { return InteractionTalk().AskYesNo(speaker, id, Me()); };
    auto text = [&](MessageId id) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 0);
        InteractionTalk().Narrate(id);
    };
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(h.GetProjectFaction(0)), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(member), 2);
    switch (job) {
    case 119: sayMember(5035); break;
    case 120: Says(1070, 5036); break;
    case 122: Says(1070, 5039); break;
    case 124: Says(1070, 5042); break;
    case 125: Says(1070, 5043); break;
    case 126: Says(1070, 5044); break;
    case 127: Says(1067, 5045); break;
    case 128: Says(1065, 5046); break;
    case 130: Says(1074, 5049); break;
    case 131:
        Says(1046, 5050);
        Says(1067, 5051);
        Says(1068, 5052);
        break;
    case 132: Says(1065, 5053); break;
    case 135: sayMember(5059); break;
    case 137: sayMember(5062); break;
    case 139: Says(1059, 5065); break;
    case 121:
    case 129:
        if (result != 0 && ask(job == 121 ? 5037 : 5047)) {
            const int amount = AskCarriedAmount(h.GetGoodsCount(kTimberGoods));
            if (amount == 0) break;
            text(job == 121 ? 5038 : 5048);
            h.SubGoodsCount(kTimberGoods, amount);
            h.nAddAgentValue(0, amount);
            // Set to what is left, so the question returns on his next visit as long as he has
            // some. A no or an amount of 0 keeps the goods and the old result.
            me.SetJobResult(h.GetGoodsCount(kTimberGoods));
        }
        break;
    case 123:
    case 134:
    case 136: {
        static constexpr uint32_t kLow[3] = {0x7E000000u, 0x00380000u, 0x80000000u};
        static constexpr uint32_t kHigh[3] = {0x84200000u, 0x84200000u, 0x8420003Fu};
        const int k = job == 123 ? 0 : job == 134 ? 1 : 2;
        if (result != 0 && ask(job == 123 ? 5040 : job == 134 ? 5057 : 5060)) {
            text(job == 123 ? 5041 : job == 134 ? 5058 : 5061);
            h.nAddAgentValue(0, UseUpJobItems(kLow[k], kHigh[k]) / 2);
            // The items are gone, so the result goes to 0 and the question is not asked again for
            // them.
            me.SetJobResult(0);
        }
        break;
    }
    case 133:
        if (offeredCount > 0 && ask(5054)) {
            InteractionTalk().Close();
            const int goods = ChooseStallGoods(place, offered, offeredCount);
            if (goods >= GOODS_COUNT) break;
            const int price = GetGoodsSellPrice(place, goods);
            g_MessageText.SetGoodsArg(static_cast<uint32_t>(goods), 0);
            g_MessageText.SetNumberArg(static_cast<uint32_t>(price), 0);
            Says(1085, 5056);
            const int amount = AskCarriedAmount(h.GetGoodsCount(goods));
            if (amount == 0) break;
            InteractionTalk().Narrate(5055);
            ApplyContestStallSale(place, goods, amount, price);
        }
        break;
    case 138:
        if (result != 0 && ask(5063)) {
            const int amount = AskCarriedAmount(h.GetGoodsCount(kTeaGoods));
            if (amount == 0) break;
            InteractionTalk().Narrate(5064);
            h.SubGoodsCount(kTeaGoods, amount);
            // Two points for three pieces, rounded down: 10 pieces bring 6.
            h.nAddAgentValue(0, amount * 2 / 3);
            me.SetJobResult(h.GetGoodsCount(kTeaGoods));
        }
        break;
    default: break;
    }
    // Reached from each branch, even after a refusal. State 2 keeps plain lines from being
    // repeated on later visits; only job 132 speaks again in that state.
    h.SetHouseFlags12(2);
}

void ContestWorkDays() {
    CProtagonist& h = TownContestHero();
    const int days = AskContestNumber(1, h.GetHouseDaysLeft(), "日", "請問要作業幾天呢？\n（1～%d）");
    if (days < 1) return;
    SetJobArgs(h.GetAgentJob(0));
    ISay(5019, Me());
    ShowContestJobPictureOnce();
    static constexpr int kSound[6] = {7, 21, 21, 22, 8, 8};
    // The kind is clamped because it indexes the sound table. The 5 given here is the one handed
    // to StopSE below, which ends the sound after the work.
    g_GameSound.PlaySE(kSound[std::clamp(h.GetProjectKind(0), 0, 5)], 0, 5, 1);
    // On only while the days run, and it must be put back on the way out, or later days would be
    // hurried as well.
    GetWorld().CWorldHeader::Record().fastForward = 1;
    // Messages are pumped before the input is looked at, so a key or click made during the work
    // can stop it before the next day.
    ContestWorkDaysFor(days, [] {
        g_App.bPumpMessage();
        return IsAnyInputNow() ? 1 : 0;
    });
    GetWorld().CWorldHeader::Record().fastForward = 0;
    g_GameSound.StopSE(5, 0);
}

void ContestInvest() {
    SetJobArgs(TownContestHero().GetAgentJob(0));
    ISay(5021, Me());
    const int most = nGetContestInvestMaximum();
    // With less than 1000 to invest there is no amount to ask for.
    if (most < 1000) return;
    const int amount = AskContestNumber(1000, most, "貫", "要投資多少錢呢？\n(1000～%d)");
    if (amount < 1000) return;
    ContestInvestAmount(amount);
    ISay(5022, Me());
}

}  // namespace

// Starts the contest on his first visit, plays the arrival event, then keeps the menu up until he
// leaves, obstructs a rival or runs out of days.
void EnterContestTown(int place) {
    CProtagonist& h = TownContestHero();
    if (!IsContestHeld()) return;
    if (!IsContestStarted()) {
        StartContest(place);
        h.SetHouseFlagBits(0x08, 1);
    }
    if (h.GetHouseDaysLeft() == 0 || !IsContestPlace(place)) return;
    RunContestArrivalEvent(place);
    CProjectStatusWindow status;
    status.Create(h.GetProjectKind(0), 16, 100, 1024);
    // The status box beside the window, its buttons off while the menu runs.
    uint32_t shown = 0, parts = 0, panelZ = 0;
    GetStatusPanelRequest(shown, parts, panelZ);
    // A panel already on screen keeps its layer, and the same value is used when the usual parts
    // are put back at the end.
    if (!shown) panelZ = kContestPanelZ;
    ShowStatusPanel(kContestPanelParts, panelZ);
    EnableStatusPanelButtons(0);
    static const char* const kItems[3] = {Big5C("努力作業"), Big5C("投資"), Big5C("妨礙")};
    for (;;) {
        // Worked out anew each round, since working and investing change the gold and the
        // investment the flags depend on.
        const uint32_t flags = GetContestMenuFlags(place);
        const int rival = nFindRivalProjectAt(place);
        if (rival > 0) {
            const int kind = h.GetProjectKind(rival);
            g_MessageText.SetStringArg(GetProjectKindLabel(kind), 0);
            g_MessageText.SetAffiliationArg(static_cast<uint32_t>(h.GetProjectFaction(rival)), 0);
            ISay(kind <= 2 ? 5238 : 5239, Me());
            if (h.GetProjectValue(rival) == 0 && GetProtagonistGold() < kObstructionCost) ISay(5240, Me());
        }
        // With nothing to do in this town the menu is not opened, though a rival's project has
        // been remarked on above.
        if (flags == 0) break;
        uint32_t enabled[3] = {flags & 1, (flags >> 1) & 1, (flags >> 2) & 1};
        MenuDesc menu;
        InitMenuDesc(&menu, kItems, 3, 0x5B, nullptr, nullptr, enabled, nullptr, nullptr, nullptr, nullptr, 13);
        int chosen = InteractionTalk().AskMenu(&menu, Me(), 5018, Me());
        // A disabled entry counts as a cancel and leaves the menu.
        if (chosen >= 0 && (chosen > 2 || !enabled[chosen])) chosen = -1;
        if (chosen == 0) ContestWorkDays();
        else if (chosen == 1) ContestInvest();
        else {
            if (chosen == 2 && rival > 0) {
                // The window goes before the obstruction is played. The closing lines destroy it
                // again, so Destroy has to accept a second call.
                status.Destroy();
                if (ContestObstruct(place) == 1) g_Navigator.GoToWorldMap();
            }
            break;
        }
        // When the last day has been worked the menu must not open again; the settlement is left
        // to CheckContestEnd.
        if (h.GetHouseDaysLeft() == 0) break;
        status.Redraw();
    }
    InteractionTalk().Close();
    status.Destroy();
    EnableStatusPanelButtons(1);
    ShowStatusPanel(kPlacePanelParts, panelZ);
}

void CheckContestEnd(int place) {
    CProtagonist& h = TownContestHero();
    if (!IsContestHeld() || !IsContestStarted() || h.GetHouseDaysLeft() != 0) return;
    // Where he stands at the end picks the form of the settlement. Both forms leave the record in
    // place, and EndContest then resets it once.
    if (h.GetProjectPlace(0) == place) SettleContestInTown(place);
    else SettleContestAway();
    EndContest();
}
