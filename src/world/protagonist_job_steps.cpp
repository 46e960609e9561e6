/*
 * Lets the protagonist carry out his jobs himself and turns how well he did into changes of the
 * place, skill experience and a job result. OfferJobInPerson checks and confirms a job at its
 * target, DoJobInPerson plays it, and the offer then settles funds, status and days.
 * CheckProtagonistJobOnArrival instead moves travelling jobs on at each arrival, from status 1 to
 * 2 and at last to 3. In the work functions -1 means that nothing was done or he gave up. Message
 * arguments sit in shared numbered slots, so they are set before the talk that shows them.
 */
#include "world/protagonist_job_steps.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/transitions.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "persons/orders_on_spot.h"
#include "shell/scene_navigator.h"
#include "sim/job_system.h"
#include "ui/format_ring.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/job_types.h"
#include "world/map_mover.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/route_search.h"
#include "world/world_constants.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kGamePartner = 1073;
// The games' player: the protagonist.
constexpr int kPlayer = 1101;
constexpr int kSkillStratagem = 7, kSkillBuilding = 8, kSkillFields = 9, kSkillMines = 10;
constexpr int kSkillEloquence = 13;
constexpr int kFirstSecretArt = 1064;

int MeId() { return GetProtagonistId(); }

// Sabotage, rumours and arson, for whichever line gave the job.
bool bIsCovertJob(int type) {
    // The types are those which DoJobInPerson sends to CovertWork, so a new covert type has to be
    // added in both places. The answer picks an extra closing line there and decides what
    // OfferJobInPerson returns.
    for (int t : {16, 50, 83, 17, 51, 18, 52, 84})
        if (type == t) return true;
    return false;
}
CPerson& Me() { return GetPerson(MeId()); }

// The card of the secret art is shown first when he has it.
bool bHasArt(int n) { return ShowOwnedCatalogueCard(kFirstSecretArt + n) != 0; }

// A tenth of the score is learned, rounded down: 87 gives 8, and anything from 0 to 9 gives
// nothing.
void Experience(int skill, int score) { AddProtagonistSkillExperience(skill, score / 10, 0); }

// Where there is no room for the work: 15413 with the value's label.
int NoRoom(const char* label) {
    g_MessageText.SetStringArg(Big5C(label), 0);
    WorldTalk(MeId(), 15413, PERSON_NONE);
    // DoJobInPerson hands this straight on as its own answer, so OfferJobInPerson charges no gold,
    // passes no days and leaves the job open.
    return -1;
}

// Only the number shown is cut to the room left: a gain of 20 with room for 5 is announced as 5.
// Callers still pass the full gain on to the place and return it as the result. The inner max
// keeps the clamp's bounds in order if the room is negative.
void ShowGain(int gain, int room, const char* label) {
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::clamp(gain, 0, std::max(room, 0))), 0);
    g_MessageText.SetStringArg(Big5C(label), 0);
    WorldTalk(MeId(), 15517, PERSON_NONE);
}

// While set, it answers in place of the number entry; null means the player is asked.
JobStepAskNumberHook g_askHook = nullptr;

// The number entry for an amount in 貫 from least to most; the prompt names
// the range.
int32_t AskWorkAmount(int least, int most, const char* prompt) {
    const char* text = g_FormatRing.Format(Big5C(prompt), least, most);
    if (g_askHook) return g_askHook(least, most, text);
    return AskNumber(static_cast<uint32_t>(least), static_cast<uint32_t>(most), static_cast<uint32_t>(least), nullptr,
                     text, nullptr, 1);
}

// The amount asked in 貫 from least to most; a cancel asks whether he gives
// the work up: yes answers -1, no asks the amount again. A pending shell
// request also answers -1.
int AskAmountOrGiveUp(int least, int most, const char* prompt, const char* jobName) {
    for (;;) {
        // If most is below least, the range shrinks to the single amount least, so the entry is
        // not given an inverted range.
        int32_t m = AskWorkAmount(least, std::max(most, least), prompt);
        // An answer below least is taken as a cancel.
        if (m >= least) return m;
        // The request is checked before and after the question; without these exits a closing game
        // could keep going round the loop.
        if (!CheckNoShellRequest()) return -1;
        g_MessageText.SetStringArg(jobName, 0);
        if (g_MessageWindow.AskYesNo(MeId(), 15416, PERSON_NONE)) return -1;
        if (!CheckNoShellRequest()) return -1;
    }
}

// The amount spent on the work, asked in 貫 between the least and his gold
// (at most 10000); -1 when he gives the work up.
int AskAmount(int least, const char* prompt, const char* jobName) {
    // One 貫 is ten gold, hence the division: 50,000 gold allows up to 5,000 and 250,000 gold is
    // held to 10,000. Whoever pays multiplies by ten again.
    return AskAmountOrGiveUp(least, std::min(GetProtagonistGold() / 10, 10000), prompt, jobName);
}

// The covert works answer their value and give the game's score back.
int Sabotage(CPlace& place, int& score) {
    score = PlayRumourGame(kGamePartner, 0, 0);
    Experience(kSkillStratagem, score);
    // A score of 100 gives 20, or 25 with the art.
    int value = score * score / 500 + (bHasArt(18) ? 5 : 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place.GetPlaceId()), 0);
    // The text names only what the defence can lose above its minimum, so it is worked out before
    // the loss is applied. The returned value stays uncut.
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::min(value, place.GetDefence() - place.nGetMinDefence())), 0);
    g_MessageText.SetStringArg(Big5C("防禦度"), 0);
    WorldText(521);
    place.SubDefenceFloored(value);
    Me().nAddNotoriety(3);
    return value;
}

int Rumours(CPlace& place, int& score) {
    // Only sabotage teaches stratagem: rumours and arson give no experience.
    score = PlayRumourGame(kGamePartner, 0, 2);
    int value = score * score / 500 + (bHasArt(16) ? 5 : 0);
    // Away from a castle the value is still answered, but there is no report, no loss and no
    // notoriety.
    if (place.GetPlaceKind() != PLACE_KIND_CASTLE) return value;
    CCastle& castle = static_cast<CCastle&>(place);
    // Control keeps at least 1: with control 10 and value 20 the fall is 9.
    int fall = std::min(value, castle.GetControl() - 1);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(castle.GetPlaceId()), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(fall, 0)), 0);
    g_MessageText.SetStringArg(Big5C("居民安定度"), 0);
    WorldText(521);
    if (fall > 0) castle.nSubControl(fall);
    Me().nAddNotoriety(3);
    if (castle.IsHolderResident()) {
        int owner = castle.GetOwnerFactionId();
        bool any = false;
        for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
            CPerson& p = GetPerson(id);
            // Rumours work on existing members of the owner's faction, leaving out those whose
            // class is in the top set.
            if (!p.bExists() || p.GetFactionId() != owner || p.IsClassInTopSet()) continue;
            const int before = p.GetLoyalty();
            // Duty shields loyalty. At score 80 the dividend is 9, so duty 1 costs 3 points while
            // duty 8 costs 9 / 10, which is 0. Comparing with the old loyalty keeps message 527
            // for the case that somebody really wavered.
            if (p.nSubLoyalty((score / 10 + 1) / (p.GetDuty() + 2)) < before) any = true;
        }
        if (any) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(castle.GetPlaceId()), 0);
            WorldText(527);
        }
    }
    return value;
}

int Arson(CPlace& place, int& score) {
    score = PlayRumourGame(kGamePartner, 0, 1);
    int v = score * score / 700;
    bool art = bHasArt(19);
    // Adds a fifth, rounded down, so 14 becomes 16. The art is looked up once beforehand, which
    // shows its card once although boost runs several times.
    auto boost = [art](int n) { return art ? n * 6 / 5 : n; };
    int answer = boost(v);
    // The divisor shrinks as the score rises: score 100 gives v = 14 and k = 1, score 50 gives v =
    // 3 and k = 6. Scores up to 100 keep v at 14 or less and so k at 1 or more.
    int k = (14 - v) / 2 + 1;
    // The art counts twice here, in the percentage and in the loss. With defence 200 and score
    // 100, answer is 16, 16 percent is 32, and the second boost makes it 38 before the cut to what
    // lies above the minimum.
    int defenceLoss = std::min(boost(place.GetDefence() * answer / 100), place.GetDefence() - place.nGetMinDefence());
    int soldiers = place.GetSoldiers();
    int soldierLoss = boost((Rand(100) + 800) / k);
    // A garrison above 1,000 is not burnt below 1,000, so 1,200 men lose at most 200. One of 1,000
    // or fewer can lose everybody.
    soldierLoss = soldiers > 1000 ? std::min(soldierLoss, soldiers - 1000) : std::min(soldierLoss, soldiers);
    // A defence already under its minimum makes the loss negative; the max stops it from becoming
    // a repair.
    place.SubDefenceFloored(std::max(defenceLoss, 0));
    place.SubSoldiers(soldierLoss);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(defenceLoss, 0)), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(soldierLoss), 1);
    if (place.GetPlaceKind() == PLACE_KIND_CASTLE) {
        // Only castles lose horses and crossbows. At k = 1 that is 80..99 horses and 20..24
        // crossbows before the art, cut to the stock there.
        int horses = std::min(boost((Rand(20) + 80) / k), place.GetWarHorses());
        int crossbows = std::min(boost((Rand(5) + 20) / k), place.GetCrossbows());
        place.SubWarHorses(horses);
        place.SubCrossbows(crossbows);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(horses), 2);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(crossbows), 3);
    }
    Me().nAddNotoriety(3);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place.GetPlaceId()), 0);
    WorldText(522);
    return answer;
}

void AddUpperClassCounter(int n) {
    if (Me().IsClassInUpperSet()) AddProtagonistCounter(0, static_cast<uint32_t>(n));
}

// Sabotage (0), rumours (1) or arson (2) at the place.
int CovertWork(int which, CPlace& place, int& score) {
    // Any value of which other than 0 and 1 runs arson.
    return which == 0 ? Sabotage(place, score) : which == 1 ? Rumours(place, score) : Arson(place, score);
}

// A water band that owns the place learns to build large ships once its
// scale passes 19.
void CheckLargeShips(CPlace& place) {
    int band = Me().GetWaterBandIndex();
    if (!bIsValidBandIndex(band) || place.GetOwnerFactionId() != WaterBandIndexToFactionId(band)) return;
    CWaterBand& wb = GetWaterBandTable().GetBand(band);
    // Reads the scale as it stands now, so the call has to follow RaiseScale: growth from 19 to 20
    // unlocks the ships. The flag set below keeps the notice from coming again.
    if (place.GetScale() <= 19 || wb.CanBuildLargeShips()) return;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(WaterBandIndexToFactionId(band)), 0);
    WorldText(10036);
    wb.SetCanBuildLargeShips(1);
}

// A place that grew is drawn anew: its bigger picture sweeps in over the
// old one, without controls or persons.
void ShowGrownPlace() {
    g_Navigator.SceneRefresh();
    g_Navigator.ShowSceneControls(0);
    g_Navigator.SceneSetPersonList(0);
    TransSlantSweep(0, 0);
}

}  // namespace

// Passing null brings the normal number entry back.
void SetJobStepAskNumberHook(JobStepAskNumberHook hook) { g_askHook = hook; }

void PassWorkDays(int days) {
    // The scene's controls stay off while the days run, so the player cannot start something else
    // in between; they must be switched on again afterwards.
    g_Navigator.EnableSceneControls(0);
    PassDaysWithRequestCheck(days, 1);
    g_Navigator.EnableSceneControls(1);
}

int FieldDevelopmentGain(int score, int art47, int art37) {
    int gain = score * score / 400;
    // Both arts multiply, 1.1 × 1.1. At score 100 the gain is 25 with none, 27 with one and 30
    // with both.
    if (art47 && art37) return gain * 121 / 100;
    if (art47 || art37) return gain * 11 / 10;
    return gain;
}

int AdvertisingGain(int drawn, int m, int value, int scale) {
    // Money counts through value as well as through the draw. With m = 3,000, drawn = 1,500, value
    // = 5 and scale = 20 this is 16,500 / 5,000 = 3. Larger places need more, and 12 is the
    // ceiling.
    return std::min((drawn + value * m) / ((scale + 30) * 100), 12);
}

// Answers the rise in control, 0 after a lost fight, or -1 when he cancels or the shell wants to
// leave. Only alms write fundsUsed; the other two ways leave the caller's figure in place.
int RaiseControlInPerson(int castleId, int* score, int* fundsUsed) {
    CCastle& castle = GetCastleById(castleId);
    static const char* const kWays[3] = {"施捨於民", "教諭", "擊退盜匪"};
    const char* texts[3];
    int32_t values[3] = {0, 1, 2};
    for (int i = 0; i < 3; ++i) texts[i] = Big5C(kWays[i]);
    MenuDesc desc;
    InitMenuDesc(&desc, texts, 3, MENU_CANCELLABLE, nullptr, nullptr, nullptr, values, nullptr, nullptr, nullptr, 13);
    int32_t way = RunPopupMenu(&desc, 0, nullptr);
    if (way < 0) return -1;
    int value = 0;
    if (way == 0) {
        int m = AskAmount(3000, "要給多少？\n(%d～%d)", Big5C("提昇治安"));
        if (m < 0) return -1;
        *fundsUsed = m;
        WorldTalk(MeId(), 15512, PERSON_NONE);
        static const int kSpeakers[3] = {1065, 1076, 1067};
        int speaker = kSpeakers[Rand(3)];
        g_MessageText.SetNumberArg(static_cast<uint32_t>(m), 0);
        WorldTalk(speaker, 15513, MeId());
        constexpr int kCharm = 4;
        // Charm multiplies the alms by charm / 30 + 1, so 60 counts them three times. With 3,000
        // given and a population of 1,000, 9,000 plus a draw of 0..2,999 is divided by 5,500,
        // which gives 1 or 2. The 500 in the divisor keeps an empty castle from dividing by zero.
        int charm = Me().nGetAbility(kCharm);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(charm), 4);
        WorldTalk(speaker, 15514, MeId());
        // The alms are at most 10000 and fit the generator's 16-bit bound.
        value = (Rand(static_cast<uint16_t>(std::min(m, 65535))) + (charm / 30 + 1) * m) /
                    (castle.GetPopulation() * 5 + 500) +
                (bHasArt(20) ? 3 : 0);
        *score = static_cast<int>(std::min(ISqrt(static_cast<uint32_t>(value * 550)), 100u));
    } else if (way == 1) {
        *score = PlayDebateGame(1074, 0, kPlayer, 3);
        Experience(kSkillEloquence, *score);
        WorldTalk(MeId(), 15515, 1074);
        WorldTalk(1074, 15516, MeId());
        // Score 100 gives 18, or 21 with the art. The other two ways have no game score and run
        // this formula backwards to get one, held to 100.
        value = *score * *score / 550 + (bHasArt(20) ? 3 : 0);
    } else {
        static const int kLimits[3] = {100, 70, 50};
        static const int kToPlayer[3] = {15518, 15520, 15522};
        static const int kOwn[3] = {15519, 15521, 15523};
        static const int kSpeakers[3] = {1065, 1076, 1067};
        static const int kEncounters[3] = {60, 24, 0};
        for (int i = 0; i < 3; ++i) {
            // Lower control means more fights: above 70 there is one, from 51 to 70 two, and at 50
            // or less all three.
            if (castle.GetControl() > kLimits[i]) continue;
            WorldTalk(kSpeakers[Rand(3)], kToPlayer[i], MeId());
            WorldTalk(MeId(), kOwn[i], PERSON_NONE);
            int won = bRunSceneFight(kEncounters[Rand(3)], PERSON_NONE, nullptr);
            // A pending shell request is tested before the outcome is read, so leaving during the
            // fight is not taken as a defeat.
            if (!CheckNoShellRequest()) return -1;
            if (!won) {
                WorldTalk(1093, 15526, MeId());
                *score = 1;
                // Defeat costs him all his gold. The answer is 0 and not -1, so the job still
                // counts as carried out, with nothing achieved.
                SetProtagonistGold(0);
                return 0;
            }
        }
        WorldTalk(MeId(), 15524, PERSON_NONE);
        WorldTalk(kSpeakers[Rand(3)], 15525, MeId());
        // Victory is worth 9, or 12 with the art, which makes a score of 70 or 81.
        value = 9 + (bHasArt(20) ? 3 : 0);
        *score = static_cast<int>(std::min(ISqrt(static_cast<uint32_t>(value * 550)), 100u));
    }
    return value;
}

// Answers the gain before it is cut to the room left, or -1 when nothing was done. The place is
// changed here, but paying, passing days and closing the job are left to the caller. fundsUsed may
// be null; otherwise it brings the usual funds in and takes the sum really spent out.
int DoJobInPerson(int jobType, int placeId, int* fundsUsed, int show) {
    if (!bIsValidPlaceId(placeId)) return -1;
    CPlace& place = GetPlaceById(placeId);
    int funds = fundsUsed ? *fundsUsed : 0;
    int score = 0, gain = 0;
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(placeId), 0);
    const char* jobName = GetJobTypeRecord(jobType).name;
    switch (jobType) {
    case 3: {
        if (place.GetPlaceKind() != PLACE_KIND_CASTLE) return -1;
        CCastle& c = static_cast<CCastle&>(place);
        if (c.GetControl() >= 100) return NoRoom("居民安定度");
        int room = 100 - c.GetControl();
        gain = RaiseControlInPerson(placeId, &score, &funds);
        if (gain < 0) return -1;
        ShowGain(gain, room, "居民安定度");
        c.nAddControl(gain);
        if (Me().GetClass() > 5) AddProtagonistCounter(0, 3);
        break;
    }
    case 4: {
        if (place.GetPlaceKind() != PLACE_KIND_CASTLE) return -1;
        CCastle& c = static_cast<CCastle&>(place);
        if (c.GetFarming() >= c.GetBaseYield()) return NoRoom("農業");
        score = PlayFieldDevelopmentGame(kGamePartner, 0);
        Experience(kSkillFields, score);
        // Both arts are looked up before the sum, so each owned card is shown; joining the calls
        // with && could skip the second.
        bool art47 = bHasArt(47), art37 = bHasArt(37);
        gain = FieldDevelopmentGain(score, art47, art37);
        // The room is measured from the old farming value, so this has to come before nAddFarming.
        ShowGain(gain, c.GetBaseYield() - c.GetFarming(), "農業");
        c.nAddFarming(gain);
        if (Me().GetClass() > 5) AddProtagonistCounter(0, 4);
        break;
    }
    case 5: {
        if (place.GetPlaceKind() != PLACE_KIND_CASTLE) return -1;
        CCastle& c = static_cast<CCastle&>(place);
        // The ceiling for mining belongs to the castle's own row, unlike control with its fixed
        // 100.
        int most = c.Row()->mineMaximum;
        if (c.GetMining() >= most) return NoRoom("礦山");
        score = PlayMineDevelopmentGame(kGamePartner, 0, kPlayer);
        Experience(kSkillMines, score);
        // Score 100 gives 25, or 30 with the art.
        gain = score * score / 400;
        if (bHasArt(24)) gain = gain * 6 / 5;
        ShowGain(gain, most - c.GetMining(), "礦山");
        c.nAddMining(gain);
        if (Me().GetClass() > 5) AddProtagonistCounter(0, 5);
        break;
    }
    case 12:
    case 46:
    case 79:
    case 103: {
        if (place.GetDefence() >= place.nGetMaxDefence()) return NoRoom("防禦度");
        int amount = 0;
        // Only type 103 asks for a sum, with the job's usual funds as the least. The other three
        // types keep the funds the caller passed in.
        if (jobType == 103) {
            amount = AskAmount(GetJobTypeRecord(jobType).funds, "要給多少？\n(%d～%d)", jobName);
            if (amount < 0) return -1;
            funds = amount;
        }
        score = PlayBoardGame(kGamePartner, 0, kPlayer, jobType);
        Experience(kSkillBuilding, score);
        // For type 103 money above 3,000 adds to the squared score. Score 80 with 5,000 gives
        // 8,400 / 250 = 33, while 3,000 gives 6,400 / 250 = 25, the same as the other types.
        gain = (jobType == 103 ? (score * score - 3000 + amount) : score * score) / 250 + (bHasArt(21) ? 5 : 0);
        ShowGain(gain, place.nGetMaxDefence() - place.GetDefence(), "防禦度");
        place.AddDefence(gain);
        if (jobType != 103) AddUpperClassCounter(4);
        break;
    }
    case 13:
    case 47:
    case 80:
    case 104: {
        if (place.GetScale() >= place.nGetMaxScale()) return NoRoom("規模");
        int amount = 0;
        if (jobType == 104) {
            amount = AskAmount(GetJobTypeRecord(jobType).funds, "要用多少錢？\n(%d-%d)", jobName);
            if (amount < 0) return -1;
            funds = amount;
        }
        score = PlayBoardGame(kGamePartner, 0, kPlayer, jobType);
        Experience(kSkillBuilding, score);
        // Scale grows far more slowly than defence: score 100 gives 10,000 / 2,400 = 4, and type
        // 104 with 10,000 spent gives 17,000 / 2,400 = 7. The art adds 1.
        gain = (jobType == 104 ? (score * score - 3000 + amount) : score * score) / 2400 + (bHasArt(25) ? 1 : 0);
        ShowGain(gain, place.nGetMaxScale() - place.GetScale(), "規模");
        place.RaiseScale(gain);
        if (jobType != 104) AddUpperClassCounter(5);
        CheckLargeShips(place);
        // With no gain the picture is unchanged, so the sweep is left out.
        if (gain != 0) ShowGrownPlace();
        break;
    }
    case 16:
    case 50:
    case 83: gain = CovertWork(0, place, score); break;
    case 17:
    case 51: gain = CovertWork(1, place, score); break;
    case 18:
    case 52:
    case 84: gain = CovertWork(2, place, score); break;
    default: return -1;
    }
    // Reached only when the work was done; the early returns leave the caller's figure as it was.
    if (fundsUsed) *fundsUsed = funds;
    if (show) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(Me().GetJobClient()), 2);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(score, 0)), 0);
        bool covert = bIsCovertJob(jobType);
        if (jobType == 13) {
            WorldTalk(MeId(), 15424, MeId());
        } else {
            WorldTalk(MeId(), 15422, PERSON_NONE);
            if (covert) WorldTalk(MeId(), 15432, PERSON_NONE);
        }
    }
    return gain;
}

// Runs covert work without a job behind it: no funds, job status or days are touched. A bad place
// answers 0 here, not -1.
int DoCovertJob(int which, int placeId, int show) {
    if (!bIsValidPlaceId(placeId)) return 0;
    g_MessageWindow.End();
    CPlace& place = GetPlaceById(placeId);
    int score = 0;
    int value = CovertWork(which, place, score);
    if (show) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(score), 0);
        WorldTalk(MeId(), 15422, PERSON_NONE);
    }
    return value;
}

// Answers 1 only after a covert job was carried out. A refusal, a lack of gold and any other
// finished job all answer 0, so 0 does not tell whether something happened.
int OfferJobInPerson(int placeId) {
    CPerson& me = Me();
    int type = me.GetJobType();
    // These are the types DoJobInPerson has a case for; the two lists must stay in step, or an
    // accepted job would end in -1.
    static const int kTypes[] = {3, 4, 5, 12, 13, 16, 17, 18, 46, 47, 50, 51, 52, 79, 80, 83, 84, 103, 104};
    if (me.GetJobStatus() != 1 || me.GetJobTarget() != placeId ||
        std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes))
        return 0;
    int funds = GetJobTypeRecord(type).funds;
    // Gold is compared in 貫: funds of 3,000 need 30,000 gold.
    if (GetProtagonistGold() / 10 < funds) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(funds * 10), 0);
        WorldTalk(MeId(), 15415, PERSON_NONE);
        return 0;
    }
    g_MessageText.SetJobArg(static_cast<uint32_t>(type), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(MeId()), 0);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(MeId()), 1);
    if (!g_MessageWindow.AskYesNo(MeId(), 15419, PERSON_NONE)) return 0;
    if (!g_MessageWindow.AskYesNo(MeId(), 15420, PERSON_NONE)) return 0;
    int used = funds;
    int achieved = DoJobInPerson(type, placeId, &used, 1);
    // Status 1 stays, so he can be offered the job again here. A gain of 0 passes this test and
    // closes the job.
    if (achieved == -1) return 0;
    // Result, status and payment are stored before the 20 days pass, so the day processing already
    // meets a finished job.
    me.nSubJobFunds(used);
    me.SetJobResult(achieved);
    me.SetJobStatus(3);
    PayGold(used * 10);
    PassWorkDays(20);
    return bIsCovertJob(type) ? 1 : 0;
}

// ---------------------------------------------------------------- arrival

namespace {

constexpr int kSkillArithmetic = 11;
constexpr int kNotifier = 1069;

bool bYes(int speaker, int message, int listener) { return g_MessageWindow.AskYesNo(speaker, message, listener) != 0; }

// The person he escorts has arrived, or the route's far end is reached: in
// time it counts as done, too late as nothing.
void EndEscort(int speaker) {
    CPerson& me = Me();
    // Both endings close the job with status 3; only the result of 1 tells success from a late
    // arrival.
    if (me.GetJobDaysLeft() == 0) {
        WorldTalk(speaker, 4187, MeId());
    } else {
        WorldTalk(speaker, 4186, MeId());
        me.SetJobResult(1);
    }
    me.SetJobStatus(3);
}

void RecruitInTown(int town) {
    CPerson& me = Me();
    int fort = me.GetJobTarget();
    if (!bIsValidPlaceId(fort)) return;
    int funds = GetJobTypeRecord(45).funds;
    if (GetProtagonistGold() / 10 < funds) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(funds * 10), 0);
        WorldTalk(MeId(), 15415, PERSON_NONE);
        return;
    }
    CPlace& place = GetPlaceById(town);
    int country = place.GetCountryId();
    const CountryRecord* row = GetCountryRecord(country);
    // The low four bits give a quality of 0..15; a country without a row counts as 0.
    int quality = row ? row->word & 15 : 0;
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(town), 0);
    g_MessageText.SetCountryArg(static_cast<uint32_t>(country), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(quality), 0);
    // Both questions come before the payment, so a no at either costs nothing and the job stays
    // open.
    if (!bYes(kGamePartner, 7072, MeId()) || !bYes(kGamePartner, 7075, MeId())) return;
    WorldTalk(MeId(), 7076, kGamePartner);
    WorldTalk(kGamePartner, 7077, MeId());
    PayGold(funds * 10);
    PassWorkDays(20);
    int a = Me().GetSkillLevel(kSkillStratagem);
    // At scale 20 and skill 2 this is (20 + 5 + 8) × 50 = 1,650, plus 0..99.
    int recruits = Rand(100) + (place.GetScale() + 5 + 4 * a) * 50;
    g_MessageText.SetNumberArg(static_cast<uint32_t>(recruits), 0);
    WorldTalk(kGamePartner, 7078, MeId());
    // Skill also decides how many of them stay: 12 × 1,650 / 20 = 990. No more than 2,000 can be
    // won at once.
    int gain = std::min((a + 10) * recruits / 20, 2000);
    CPlace& target = GetPlaceById(fort);
    // The fort holds at most 50,000, so fewer may move in than were won. The job result further
    // down still records the full gain.
    int taken = std::max(0, std::min(gain, 50000 - target.GetSoldiers()));
    g_MessageText.SetNumberArg(static_cast<uint32_t>(taken), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(gain), 1);
    WorldTalk(kGamePartner, 7079, MeId());
    WorldTalk(kGamePartner, 7081, MeId());
    target.AddSoldiers(taken);
    // The newcomers bring the fort's drill and spirit towards their own.
    int soldiers = std::max(target.GetSoldiers(), 1);
    // The count above is at least 1, which protects the divisions below. With quality 5 and 500
    // taken, fresh is 50 × 500 / 2 = 12,500; if the fort now has 1,000 men, training 50 becomes
    // 62.
    int fresh = (5 * quality + 25) * taken / 2;
    target.SetTraining((target.GetTraining() * soldiers + fresh) / soldiers);
    target.SetMorale((target.GetMorale() * soldiers + fresh) / soldiers);
    me.nSubJobFunds(funds);
    me.nAddJobResult(gain);
    me.SetJobStatus(3);
}

void Advertise(int placeId) {
    CPerson& me = Me();
    constexpr int kShopkeeper = 1094;
    if (!g_MessageWindow.AskYesNoToPlayer(kShopkeeper, 9471)) return;
    if (GetProtagonistGold() / 10 < 3000) {
        g_MessageText.SetNumberArg(30000, 0);
        WorldTalk(MeId(), 15415, PERSON_NONE);
        return;
    }
    int client = me.GetJobSecondTarget();
    // The two highest values of the field mean that there is no client; he is then asked once more
    // whether to go on.
    bool hasClient = client < PERSON_NONE - 1;
    if (hasClient) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(client), 2);
        WorldTalk(kShopkeeper, 9472, MeId());
    } else if (!g_MessageWindow.AskYesNoToPlayer(kShopkeeper, 9473)) {
        return;
    }
    // Up to all his gold may be spent here, not just the 10,000 that AskAmount allows.
    int32_t m = AskAmountOrGiveUp(3000, GetProtagonistGold() / 10, "要用多少錢？\n(%d-%d)", GetJobTypeRecord(114).name);
    if (m < 0) {
        if (CheckNoShellRequest()) WorldTalk(MeId(), 6687, kShopkeeper);
        return;
    }
    int value = 0;
    // Fame is looked up only for clients with an id below 1060; for others value stays 0. Fame 300
    // with notoriety 100 gives (300 - 50) / 10 = 25, and a bad name is floored at 0.
    if (hasClient && client < 1060) {
        CPerson& c = GetPerson(client);
        value = std::max((c.GetFame() - c.GetNotoriety() / 2) / 10, 0);
    }
    int skills = Me().GetSkillLevel(kSkillEloquence) + Me().GetSkillLevel(kSkillArithmetic);
    CPlace& place = GetPlaceById(placeId);
    // The generator draws below a 16-bit bound: amounts above it draw below 65535.
    int gain = AdvertisingGain(Rand(static_cast<uint16_t>(std::min(m, 65535))), m, value + skills, place.GetScale());
    PayGold(m * 10);
    PassDaysWithRequestCheck(5, 1);
    static const int kFirst[3] = {1076, 1070, 1096}, kSecond[3] = {1067, 1090, 1075};
    g_MessageText.SetNumberArg(static_cast<uint32_t>(gain), 0);
    WorldTalk(kFirst[Rand(3)], hasClient ? 9474 : 9476, PERSON_NONE);
    WorldTalk(kSecond[Rand(3)], hasClient ? 9475 : 9477, PERSON_NONE);
    WorldTalk(kShopkeeper, 9478, MeId());
    // Both skills learn the same amount, 3 for a gain below 6 and 5 from 6 upwards.
    int experience = gain < 6 ? 3 : 5;
    AddProtagonistSkillExperience(kSkillArithmetic, experience, 0);
    AddProtagonistSkillExperience(kSkillEloquence, experience, 0);
    me.nSubJobFunds(m);
    me.SetJobResult(gain);
    int house = GetProtagonistMerchantHouse();
    if (bIsValidMerchantHouseIndex(house)) {
        CMerchantHouse& h = GetMerchantHouseTable().GetHouse(house);
        // If he belongs to a merchant house with a branch in this region, the gain is also noted
        // on that branch.
        int branch = h.nFindBranchInRegionOf(placeId);
        if (branch >= 0) h.SetBranchByte(branch, gain);
    }
    me.SetJobStatus(3);
}

void SpyOnFaction(int placeId) {
    if (!bYes(MeId(), 9479, MeId())) {
        WorldTalk(MeId(), 9481, PERSON_NONE);
        return;
    }
    constexpr int kInformer = 1060;
    int a = Me().GetSkillLevel(kSkillStratagem);
    int r = Rand(static_cast<uint16_t>(a + 2 + (bHasArt(13) ? 2 : 0)));
    // Skill 2 without the art draws 0..3, for a sum of 2..5. Against scale 24 it must exceed 4,
    // one chance in four; the art widens the draw to 0..5 and makes it one in two.
    if (r + a > GetPlaceById(placeId).GetScale() / 6) {
        WorldTalk(kInformer, 9482, MeId());
        WorldTalk(MeId(), 9483, kInformer);
        // Success only opens the way in; the job's status is not changed here.
        g_Navigator.GoToFacility(0);
    } else {
        WorldTalk(kInformer, 9484, MeId());
        WorldTalk(MeId(), 9485, kInformer);
    }
}

void SeizeShips(int placeId) {
    CPerson& me = Me();
    int crew[3] = {PERSON_NONE, PERSON_NONE, PERSON_NONE};
    // The full crew of three is gathered at each step, on setting out and again at the target;
    // with fewer nothing happens and the status stays.
    if (GatherJobPartners(MeId(), crew, 3, 69) != 3) return;
    int leader = crew[0];
    if (!bIsPersonId(leader)) return;
    if (me.GetJobStatus() == 1) {
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(me.GetJobTarget()), 0);
        WorldTalk(leader, 4214, PERSON_NONE);
        // The answer must come from somebody other than the leader: one of the two others when he
        // leads himself, else he speaks.
        int second = leader == MeId() ? crew[1 + Rand(2)] : MeId();
        WorldTalk(second, 4215, leader);
        me.SetJobStatus(2);
        g_Navigator.RequestWorldMapTo(me.GetJobTarget(), 0);
    } else if (placeId == me.GetJobTarget()) {
        WorldTalk(leader, 4241, PERSON_NONE);
        g_Navigator.GoToFacility(29);
    }
}

void EscortRoute(int placeId) {
    CPerson& me = Me();
    int a = 0, b = 0;
    GetTradeRouteEnds(me.GetJobTarget(), a, b);
    if (me.GetJobStatus() == 1) {
        if (placeId != a && placeId != b) {
            // Away from both ends he is only told where to go, with the cheaper end to reach named
            // first. The status stays 1 until he stands at one of them.
            if (nGetRouteCost(placeId, b) < nGetRouteCost(placeId, a)) std::swap(a, b);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(a), 0);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(b), 1);
            WorldTalk(MeId(), 4196, MeId());
            return;
        }
        int other = placeId == a ? b : a;
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(placeId), 0);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(other), 1);
        WorldTalk(kNotifier, 4197, MeId());
        // He may start at either end, so the opposite one is stored as the second target; the next
        // arrival is compared with it.
        me.SetJobSecondTarget(other);
        g_Navigator.RequestWorldMapTo(other, 1);
        me.SetJobStatus(2);
    } else if (placeId == me.GetJobSecondTarget()) {
        EndEscort(kNotifier);
    }
}

}  // namespace

int CountFashionPlaces(int country) {
    int n = 0;
    // Mountain forts are left out, matching the test in case 35 that keeps the fashion from being
    // spread there.
    for (int id = 0; id < PLACE_COUNT; ++id)
        if (GetPlaceKind(id) != PLACE_KIND_MOUNTAIN_FORT && GetPlaceById(id).GetCountryId() == country) ++n;
    return n;
}

void CheckProtagonistJobOnArrival(int placeId) {
    if (!bIsValidPlaceId(placeId)) return;
    CPerson& me = Me();
    int status = me.GetJobStatus();
    // Jobs not started or already closed are ignored, so calling this at every arrival does no
    // harm.
    if (status != 1 && status != 2) return;
    const int target = me.GetJobTarget();
    switch (me.GetJobType()) {
    case 34:
    case 65: {
        int escorted = me.GetJobSecondTarget();
        if (status == 1) {
            // Without a valid person to escort the job does not set out and stays at status 1.
            if (escorted < 0 || escorted >= PERSON_NONE) return;
            GetPerson(escorted).MeetProtagonist();
            WorldTalk(escorted, 4185, MeId());
            me.SetJobStatus(2);
            g_Navigator.RequestWorldMapTo(target, 1);
            g_Navigator.GoToWorldMap();
        } else if (placeId == target) {
            EndEscort(escorted);
            // Cleared after a late arrival too, since the escort is over either way.
            GetProtagonistTable().SetJobPerson(PERSON_NONE);
        }
        break;
    }
    case 35: {
        if (!bIsValidPlaceId(target)) return;
        int country = GetPlaceById(target).GetCountryId();
        if (status == 1) {
            // The two skill-tracker bytes serve this job as its counters: trainingCount holds how
            // many places there are, lastTrainedSkill how many are won. The first arrival only
            // sets the goal; spreading begins with a later one.
            GetProtagonistTable().State().trainingCount = static_cast<uint8_t>(CountFashionPlaces(country));
            me.SetJobStatus(2);
        } else if (GetPlaceKind(placeId) != PLACE_KIND_MOUNTAIN_FORT &&
                   GetPlaceById(placeId).GetCountryId() == country) {
            SpreadFashionAt(placeId);
        }
        break;
    }
    case 36:
    case 117:
        if (status == 1 && placeId == me.GetHomePlaceId()) {
            // Type 36 keeps its item in the second target, type 117 in the target itself.
            g_MessageText.SetItemArg(static_cast<uint32_t>(me.GetJobType() == 36 ? me.GetJobSecondTarget() : target),
                                     0);
            WorldTalk(MeId(), me.GetJobType() == 36 ? 4282 : 4289, PERSON_NONE);
            me.SetJobStatus(2);
        }
        break;
    case 40:
    case 67: EscortRoute(placeId); break;
    case 41:
    case 68:
        // Only setting out is handled; arrivals at status 2 change nothing here.
        if (status == 1) {
            int a = 0, b = 0;
            GetTradeRouteEnds(target, a, b);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(a), 0);
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(b), 1);
            WorldTalk(MeId(), 4205, PERSON_NONE);
            g_Navigator.GoToWorldMap();
            me.SetJobStatus(2);
        }
        break;
    case 43:
        if (bIsPersonId(target) && placeId == GetPerson(target).GetHomePlaceId()) HuntTraitorAtHome();
        break;
    case 45:
        // Any town will do for recruiting, because the target is the fort that gets the men.
        if (GetPlaceKind(placeId) == PLACE_KIND_TOWN) RecruitInTown(placeId);
        break;
    case 60:
        // The target is a faction here, not a place, so its home has to be looked up.
        if (placeId == GetFactionById(target).GetHomePlaceId()) SpyOnFaction(placeId);
        break;
    case 69: SeizeShips(placeId); break;
    case 114:
        if (placeId == target) Advertise(placeId);
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- fashion

void GetFashionTrio(int placeKind, int out[3]) {
    static const int kCastle[3] = {1097, 1084, 1081}, kTown[3] = {1067, 1068, 1080}, kSea[3] = {1098, 1098, 1098};
    // Any kind other than castle and town takes the last trio, where one person fills all three
    // parts.
    const int* trio = placeKind == PLACE_KIND_CASTLE ? kCastle : placeKind == PLACE_KIND_TOWN ? kTown : kSea;
    std::copy(trio, trio + 3, out);
}

void PickFashionSpeakers(const int trio[3], int choice, int holder, int r, int second, int out[3]) {
    // With choice 1 or 2 a roll of 91..99 brings in the holder, and the two after position second
    // follow: second = 2 gives trio[0] and trio[1].
    if (choice != 0 && r > 90) {
        out[0] = holder;
        out[1] = trio[(second + 1) % 3];
        out[2] = trio[(second + 2) % 3];
        return;
    }
    // The roll picks who starts, in near-equal parts: 0..33, 34..66 and the rest for choice 0,
    // steps of 30 otherwise. r = 40 gives c = 1, so the order is trio[1], trio[2], trio[0].
    int c = choice == 0 ? (r <= 33 ? 0 : r <= 66 ? 1 : 2) : (r <= 30 ? 0 : r <= 60 ? 1 : 2);
    for (int k = 0; k < 3; ++k) out[k] = trio[(c + k) % 3];
}

bool bFashionTakes(int choice, int a, int b, int h) {
    static const int kStratagemBar[3] = {1, 2, 3}, kEloquenceBar[3] = {2, 1, 0}, kHistoricalBar[3] = {0, 1, 10};
    if (choice < 0 || choice > 2) return false;
    // When h is 1, choice 2 is far harder: the bar rises from 3 to 13, and since the draw stays
    // below a + 3, a must be at least 6 to have a chance. Choice 0 ignores h.
    bool wits = Rand(static_cast<uint16_t>(a + 3)) + a > kStratagemBar[choice] + kHistoricalBar[choice] * h;
    // Drawn even if the first test failed; both have to succeed. Eloquence matters least for
    // choice 2, where a sum of 1 is enough.
    bool words = Rand(static_cast<uint16_t>(b + 3)) + b > kEloquenceBar[choice];
    return wits && words;
}

void SpreadFashionAt(int placeId) {
    if (!bIsValidPlaceId(placeId)) return;
    CPlace& place = GetPlaceById(placeId);
    ProtagonistRecord& state = GetProtagonistTable().State();
    const int goods = Me().GetJobSecondTarget();
    constexpr int kFashionBit = 4;
    // The bit marks a place already won, so it is counted once; coming back only shows the
    // progress.
    if (place.GetStateBits(kFashionBit)) {
        g_MessageText.SetNumberArg(state.lastTrainedSkill, 0);
        g_MessageText.SetNumberArg(state.trainingCount, 1);
        WorldTalk(MeId(), 9470, PERSON_NONE);
        return;
    }
    if (GetProtagonistTable().GetGoodsCount(goods) <= 0) {
        WorldTalk(MeId(), 9442, PERSON_NONE);
        return;
    }
    g_MessageText.SetGoodsArg(static_cast<uint32_t>(goods), 0);
    if (!bYes(MeId(), 9443, MeId())) return;
    int holder = place.GetHolderId();
    if (place.GetPlaceKind() == PLACE_KIND_TOWN) {
        // A town's leading figure is the holder of its country's seat castle; the town's own
        // holder serves if no such castle is found.
        const CountryRecord* row = GetCountryRecord(place.GetCountryId());
        if (row && bIsValidPlaceId(row->seatCastle)) holder = GetPlaceById(row->seatCastle).GetHolderId();
    }
    // Kept in a variable so the card appears once, although the art both unlocks the third menu
    // entry and adds 1 to the stratagem level.
    const bool art16 = bHasArt(16);
    // The menu texts point into these strings, so they must live until the choice has been shown.
    std::string names[2] = {GetPerson(1075).GetFullName(), GetPerson(kNotifier).GetFullName()};
    const char* texts[3] = {names[0].c_str(), names[1].c_str(), Big5C("據點主")};
    int32_t values[3] = {0, 1, 2};
    uint32_t enabled[3] = {1, 1, art16 ? 1u : 0u};
    MenuDesc desc;
    InitMenuDesc(&desc, texts, 3, MENU_CANCELLABLE, nullptr, nullptr, enabled, values, nullptr, nullptr, nullptr, 13);
    WorldTalk(MeId(), 9444, MeId());
    int32_t choice = RunPopupMenu(&desc, 0, nullptr);
    if (choice < 0 || choice > 2) return;
    const char* chosen = choice == 2 ? texts[2] : texts[choice];
    g_MessageText.SetStringArg(chosen, 0);
    WorldTalk(MeId(), 9448, PERSON_NONE);
    TransMosaicOut(0);
    TransMosaicIn(0);

    int trio[3];
    GetFashionTrio(place.GetPlaceKind(), trio);
    // Shuffles the trio in two swaps: the last place with any of the three, then the middle with
    // one of the first two.
    for (int i = 3; i >= 2; --i) std::swap(trio[i - 1], trio[Rand(static_cast<uint16_t>(i))]);
    int r = Rand(100);
    int second = choice != 0 && r > 90 ? Rand(3) : 0;
    int speakers[3];
    PickFashionSpeakers(trio, choice, holder, r, second, speakers);
    g_MessageText.SetStringArg(chosen, 0);
    WorldTalk(speakers[0], 9449, MeId());
    WorldTalk(speakers[0], 9450, MeId());

    static const int kAsk[3][2] = {{9451, 9452}, {9463, 9464}, {9466, 9467}};
    WorldTalk(speakers[0], kAsk[choice][0], MeId());
    WorldTalk(MeId(), kAsk[choice][1], speakers[0]);
    int a = Me().GetSkillLevel(kSkillStratagem) + (art16 ? 1 : 0);
    int b = Me().GetSkillLevel(kSkillEloquence);
    // If the first speaker's id is that of a person in bIsPersonId's sense, the stratagem bar of
    // choices 1 and 2 goes up.
    int h = bIsPersonId(speakers[0]) ? 1 : 0;
    if (bFashionTakes(choice, a, b, h)) {
        WorldTalk(speakers[0], 9453, MeId());
        WorldTalk(speakers[1], 9454, MeId());
        WorldTalk(speakers[2], 9455, MeId());
        TransMosaicOut(0);
        TransMosaicIn(0);
        // Stops at 255, where the byte would otherwise wrap to 0 and lose the count.
        if (state.lastTrainedSkill < 255) ++state.lastTrainedSkill;
        g_MessageText.SetNumberArg(state.lastTrainedSkill, 0);
        g_MessageText.SetNumberArg(state.trainingCount, 1);
        WorldTalk(MeId(), 9456, PERSON_NONE);
        // The bolder choice teaches more: 2, 3 or 4 points.
        AddProtagonistSkillExperience(kSkillStratagem, 2 + choice, 0);
        place.SetStateBits(kFashionBit, 1);
        // One unit of the goods is used up only on success. A failure leaves goods and bit
        // untouched, so he can try the same place again.
        GetProtagonistTable().SubGoodsCount(goods, 1);
    } else {
        WorldTalk(speakers[0], choice == 2 ? 9468 : 9457, MeId());
        WorldTalk(speakers[1], 9458, MeId());
        WorldTalk(speakers[2], 9459, MeId());
        TransMosaicOut(0);
        TransMosaicIn(0);
        WorldTalk(speakers[0], choice == 2 ? 9461 : 9460, MeId());
    }
}
