#include "world/protagonist_job_steps.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "melee/fight.h"
#include "minigames/mini_games.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/number_entry.h"
#include "ui/popup_menu.h"
#include "world/band_tables.h"
#include "world/calendar.h"
#include "world/job_types.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/world_notices.h"

#include <algorithm>

namespace {

constexpr int kGamePartner = 1073;
constexpr int kSkillStratagem = 7, kSkillBuilding = 8, kSkillFields = 9, kSkillMines = 10;
constexpr int kSkillEloquence = 13;
constexpr int kFirstSecretArt = 1064;

int MeId() { return GetProtagonistId(); }

// Sabotage, rumours and arson, for whichever line gave the job.
bool bIsCovertJob(int type) {
    for (int t : {16, 50, 83, 17, 51, 18, 52, 84})
        if (type == t) return true;
    return false;
}
CPerson& Me() { return GetPerson(MeId()); }

// The card of the secret art is shown first when he has it.
bool bHasArt(int n) { return ShowOwnedCatalogueCard(kFirstSecretArt + n) != 0; }

void Experience(int skill, int score) { AddProtagonistSkillExperience(skill, score / 10, 0); }

// Where there is no room for the work: 15413 with the value's label.
int NoRoom(const char* label) {
    g_MessageText.SetStringArg(Big5C(label), 0);
    WorldTalk(MeId(), 15413, PERSON_NONE);
    return -1;
}

void ShowGain(int gain, int room, const char* label) {
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::clamp(gain, 0, std::max(room, 0))), 0);
    g_MessageText.SetStringArg(Big5C(label), 0);
    WorldTalk(MeId(), 15517, PERSON_NONE);
}

// The amount spent on the work, asked in 貫 between the least and his gold;
// -1 when he gives the work up.
int AskAmount(int least, const char* prompt, const char* jobName) {
    int most = std::min(GetProtagonistGold() / 10, 10000);
    int32_t m = AskNumber(static_cast<uint32_t>(least), static_cast<uint32_t>(std::max(most, least)),
                          static_cast<uint32_t>(least), nullptr, Big5C(prompt), nullptr, 1);
    if (m >= least) return m;
    g_MessageText.SetStringArg(jobName, 0);
    if (g_MessageWindow.AskYesNo(MeId(), 15416, PERSON_NONE)) return -1;
    return least;
}

int Sabotage(CPlace& place) {
    int score = PlayRumourGame(kGamePartner, 0, 0);
    Experience(kSkillStratagem, score);
    int value = score * score / 500 + (bHasArt(18) ? 5 : 0);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(place.GetPlaceId()), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::min(value, place.GetDefence() - place.nGetMinDefence())), 0);
    g_MessageText.SetStringArg(Big5C("防禦度"), 0);
    WorldText(521);
    place.SubDefenceFloored(value);
    Me().nAddNotoriety(3);
    return value;
}

int Rumours(CPlace& place) {
    int score = PlayRumourGame(kGamePartner, 2, 0);
    Experience(kSkillStratagem, score);
    int value = score * score / 500 + (bHasArt(16) ? 5 : 0);
    if (place.GetPlaceKind() != PLACE_KIND_CASTLE) return value;
    CCastle& castle = static_cast<CCastle&>(place);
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
            if (!p.bExists() || p.GetFactionId() != owner || p.IsClassInTopSet()) continue;
            p.nSubLoyalty((score / 10 + 1) / (p.GetDuty() + 2));
            any = true;
        }
        if (any) {
            g_MessageText.SetPlaceArg(static_cast<uint32_t>(castle.GetPlaceId()), 0);
            WorldText(527);
        }
    }
    return value;
}

int Arson(CPlace& place) {
    int score = PlayRumourGame(kGamePartner, 1, 0);
    Experience(kSkillStratagem, score);
    int v = score * score / 700;
    bool art = bHasArt(19);
    auto boost = [art](int n) { return art ? n * 6 / 5 : n; };
    int answer = boost(v);
    int k = (14 - v) / 2 + 1;
    int defenceLoss = std::min(boost(place.GetDefence() * answer / 100), place.GetDefence() - place.nGetMinDefence());
    int soldiers = place.GetSoldiers();
    int soldierLoss = boost((Rand(100) + 800) / k);
    soldierLoss = soldiers > 1000 ? std::min(soldierLoss, soldiers - 1000) : std::min(soldierLoss, soldiers);
    place.SubDefenceFloored(std::max(defenceLoss, 0));
    place.SubSoldiers(soldierLoss);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(std::max(defenceLoss, 0)), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(soldierLoss), 1);
    if (place.GetPlaceKind() == PLACE_KIND_CASTLE) {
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

// A water band that owns the place learns to build large ships once its
// scale passes 19.
void CheckLargeShips(CPlace& place) {
    int band = Me().GetWaterBandIndex();
    if (!bIsValidBandIndex(band) || place.GetOwnerFactionId() != WaterBandIndexToFactionId(band)) return;
    CWaterBand& wb = GetWaterBandTable().GetBand(band);
    if (place.GetScale() <= 19 || wb.CanBuildLargeShips()) return;
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(WaterBandIndexToFactionId(band)), 0);
    WorldText(10036);
    wb.SetCanBuildLargeShips(1);
}

}  // namespace

int FieldDevelopmentGain(int score, int art47, int art37) {
    int gain = score * score / 400;
    if (art47 && art37) return gain * 121 / 100;
    if (art47 || art37) return gain * 11 / 10;
    return gain;
}

int AdvertisingGain(int drawn, int m, int value, int scale) {
    return std::min((drawn + value * m) / ((scale + 30) * 100), 12);
}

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
        int charm = Me().GetBaseAbility(3);
        g_MessageText.SetNumberArg(static_cast<uint32_t>(charm), 4);
        WorldTalk(speaker, 15514, MeId());
        value = (Rand(static_cast<uint16_t>(std::min(m, 65535))) + (charm / 30 + 1) * m) /
                    (castle.GetPopulation() * 5 + 500) + (bHasArt(20) ? 3 : 0);
        *score = std::min(ISqrt(static_cast<uint32_t>(value * 550)), 100u);
    } else if (way == 1) {
        *score = PlayDebateGame(1074, 0, 0, 0);
        Experience(kSkillEloquence, *score);
        WorldTalk(MeId(), 15515, 1074);
        WorldTalk(1074, 15516, MeId());
        value = *score * *score / 550 + (bHasArt(20) ? 3 : 0);
    } else {
        static const int kLimits[3] = {100, 70, 50};
        static const int kToPlayer[3] = {15518, 15520, 15522};
        static const int kOwn[3] = {15519, 15521, 15523};
        static const int kSpeakers[3] = {1065, 1076, 1067};
        static const int kEncounters[3] = {60, 24, 0};
        for (int i = 0; i < 3; ++i) {
            if (castle.GetControl() > kLimits[i]) continue;
            WorldTalk(kSpeakers[Rand(3)], kToPlayer[i], MeId());
            WorldTalk(MeId(), kOwn[i], PERSON_NONE);
            int won = bRunFight(kEncounters[Rand(3)], 0, nullptr);
            if (!CheckNoShellRequest()) return -1;
            if (!won) {
                WorldTalk(1093, 15526, MeId());
                *score = 1;
                SetProtagonistGold(0);
                return 0;
            }
        }
        WorldTalk(MeId(), 15524, PERSON_NONE);
        WorldTalk(kSpeakers[Rand(3)], 15525, MeId());
        value = 9 + (bHasArt(20) ? 3 : 0);
        *score = std::min(ISqrt(static_cast<uint32_t>(value * 550)), 100u);
    }
    return value;
}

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
            bool art47 = bHasArt(47), art37 = bHasArt(37);
            gain = FieldDevelopmentGain(score, art47, art37);
            ShowGain(gain, c.GetBaseYield() - c.GetFarming(), "農業");
            c.nAddFarming(gain);
            if (Me().GetClass() > 5) AddProtagonistCounter(0, 4);
            break;
        }
        case 5: {
            if (place.GetPlaceKind() != PLACE_KIND_CASTLE) return -1;
            CCastle& c = static_cast<CCastle&>(place);
            int most = c.Row()->mineMaximum;
            if (c.GetMining() >= most) return NoRoom("礦山");
            score = PlayMineDevelopmentGame(kGamePartner, 0, 0);
            Experience(kSkillMines, score);
            gain = score * score / 400;
            if (bHasArt(24)) gain = gain * 6 / 5;
            ShowGain(gain, most - c.GetMining(), "礦山");
            c.nAddMining(gain);
            if (Me().GetClass() > 5) AddProtagonistCounter(0, 5);
            break;
        }
        case 12: case 46: case 79: case 103: {
            if (place.GetDefence() >= place.nGetMaxDefence()) return NoRoom("防禦度");
            int amount = 0;
            if (jobType == 103) {
                amount = AskAmount(GetJobTypeRecord(jobType).funds, "要給多少？\n(%d～%d)", jobName);
                if (amount < 0) return -1;
                funds = amount;
            }
            score = PlayBoardGame(kGamePartner, 0, 0, jobType);
            Experience(kSkillBuilding, score);
            gain = (jobType == 103 ? (score * score - 3000 + amount) : score * score) / 250 + (bHasArt(21) ? 5 : 0);
            ShowGain(gain, place.nGetMaxDefence() - place.GetDefence(), "防禦度");
            place.AddDefence(gain);
            if (jobType != 103) AddUpperClassCounter(4);
            break;
        }
        case 13: case 47: case 80: case 104: {
            if (place.GetScale() >= place.nGetMaxScale()) return NoRoom("規模");
            int amount = 0;
            if (jobType == 104) {
                amount = AskAmount(GetJobTypeRecord(jobType).funds, "要用多少錢？\n(%d-%d)", jobName);
                if (amount < 0) return -1;
                funds = amount;
            }
            score = PlayBoardGame(kGamePartner, 0, 0, jobType);
            Experience(kSkillBuilding, score);
            gain = (jobType == 104 ? (score * score - 3000 + amount) : score * score) / 2400 + (bHasArt(25) ? 1 : 0);
            ShowGain(gain, place.nGetMaxScale() - place.GetScale(), "規模");
            place.RaiseScale(gain);
            if (jobType != 104) AddUpperClassCounter(5);
            CheckLargeShips(place);
            break;
        }
        case 16: case 50: case 83: gain = Sabotage(place); break;
        case 17: case 51: gain = Rumours(place); break;
        case 18: case 52: case 84: gain = Arson(place); break;
        default: return -1;
    }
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

int DoCovertJob(int which, int placeId, int show) {
    if (!bIsValidPlaceId(placeId)) return 0;
    g_MessageWindow.End();
    CPlace& place = GetPlaceById(placeId);
    int value = which == 0 ? Sabotage(place) : which == 1 ? Rumours(place) : Arson(place);
    if (show) {
        g_MessageText.SetNumberArg(static_cast<uint32_t>(value), 0);
        WorldTalk(MeId(), 15422, PERSON_NONE);
    }
    return value;
}

int OfferJobInPerson(int placeId) {
    CPerson& me = Me();
    int type = me.GetJobType();
    static const int kTypes[] = {3, 4, 5, 12, 13, 16, 17, 18, 46, 47, 50, 51, 52, 79, 80, 83, 84, 103, 104};
    if (me.GetJobStatus() != 1 || me.GetJobTarget() != placeId ||
        std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes))
        return 0;
    int funds = GetJobTypeRecord(type).funds;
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
    if (achieved == -1) return 0;
    me.nSubJobFunds(used);
    me.SetJobResult(achieved);
    me.SetJobStatus(3);
    PayGold(used * 10);
    PassDaysWithRequestCheck(20, 1);
    return bIsCovertJob(type) ? 1 : 0;
}
