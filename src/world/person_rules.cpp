// The rules that change a person's standing in the world (class, standing,
// faction, loyalty, intimacy) and the person table's daily and monthly work:
// illness, job countdown, drift and decay, natural death, debut and skill growth.
#include "world/person.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "events/event_requests.h"
#include "events/person_death.h"
#include "shell/game_shell.h"
#include "shell/scene_navigator.h"
#include "sim/job_system.h"
#include "ui/error_box.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/calendar.h"
#include "world/faction.h"
#include "world/job_types.h"
#include "world/land_map.h"
#include "world/person_services.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "world/world_notices.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int NOTICE_CLASS_LOST = 10203;
constexpr int NOTICE_DEBUT = 10098;
constexpr int SKILL_MEDICINE = 15;

bool IsFastForward() { return GetWorld().CWorldHeader::Record().fastForward == 1; }
bool IsFirstOfMonth() {
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    return h.day == 0 && h.quarter == 0;
}

// Distance on a ring of 100, for values at most 100 apart: the shorter way round, 0..50, where
// small means alike. 5 and 95 differ by 90, so the result is 50 - |50 - 90| = 10.
int Distance(int a, int b) {
    int d = std::abs(a - b);
    return 50 - std::abs(50 - d);
}

int HeadOf(int faction) { return bIsValidFactionId(faction) ? GetFactionById(faction).GetHeadId() : PERSON_NONE; }

int Luck(const CPerson& p) {
    return static_cast<int>(GetBits32(GetPersonTable().StatusRows()[p.GetId()].status, STATUS_LUCK_MASK));
}

// The first class of the line of a faction kind: 1 force, 9 house, 14 and 19 bands.
int FirstClassOfKind(int kind) {
    switch (kind) {
    case FACTION_KIND_FORCE: return 1;
    case FACTION_KIND_MERCHANT_HOUSE: return 9;
    case FACTION_KIND_MOUNTAIN_BAND: return 14;
    default: return 19;
    }
}

// The highest class of the lower five on a faction kind's line.
int TopLowerClassOfKind(int kind) {
    switch (kind) {
    case FACTION_KIND_FORCE: return 5;
    case FACTION_KIND_MERCHANT_HOUSE: return 11;
    case FACTION_KIND_MOUNTAIN_BAND: return 16;
    default: return 21;
    }
}

// A vassal of the head: standing 1 with no stored superior, his loyalty set
// afresh when his superior changed.
void MakeVassalOfHead(CPerson& p) {
    // The superior is worked out from the standing bits, so it has to be read before they are
    // written and again afterwards to notice a change.
    int before = p.GetSuperiorId();
    if (p.GetVassalStatus() != 1) p.ClearJobUnlessSpecial();
    p.SetStandingBits(1, PERSON_NONE);
    int after = p.GetSuperiorId();
    if (!p.IsProtagonist() && after != before && after != PERSON_NONE) p.InitLoyalty(HeadOf(p.GetFactionId()));
}

bool IsProtagonistSpouse(int id) {
    int protagonist = GetProtagonistId();
    return bIsOfficerId(protagonist) && GetOfficerById(protagonist).GetSpouseId() == id;
}

}  // namespace

int GetCompatibility(int a, int b) {
    return Distance(GetPersonOrTownspersonById(a).GetTemperValue(), GetPersonOrTownspersonById(b).GetTemperValue());
}

// Same measure as GetCompatibility but on the temper base instead of the temper value; the loyalty
// rules use this one, the intimacy rules the other.
int GetInnateCompatibility(int a, int b) {
    return Distance(GetPersonOrTownspersonById(a).GetTemperBase(), GetPersonOrTownspersonById(b).GetTemperBase());
}

// ----------------------------------------------------------- class, standing

void CPerson::SetClass(int cls, int redraw, int notify) {
    // A class outside 0..23 is outside the career lines: only its low six bits are stored and the
    // stipend becomes 0. Job, merit and council countdown stay as they are.
    if (cls < 0 || cls > 23) {
        SetClassBits(cls & BASE_CLASS_MASK);
        SetStipendValue(0);
        if (redraw && IsProtagonist()) RedrawStatusPanel();
        return;
    }
    // The old class and its set memberships must be taken before SetClassBits, as the job, merit
    // and council rules below compare old with new.
    int old = GetClass();
    bool wasUpper = IsClassInUpperSet(), wasTop = IsClassInTopSet();
    SetClassBits(cls);
    // The stipend is kept in 16 bits; the cap of 60000 stays below their limit of 65535.
    SetStipendValue(std::min(GetClassStipend(cls), 60000));
    bool upper = IsClassInUpperSet();
    if (IsProtagonist()) {
        CWorldHeader& header = GetWorld();
        // The council countdown runs only for a protagonist with a class below the upper set.
        // Falling out of that set starts it again; the notice comes only in a force, on request,
        // and when he was upper but not top.
        if (cls == 0 || upper) {
            header.SetCouncilCountdown(COUNTDOWN_OFF);
        } else if (wasUpper) {
            header.nRestartCouncilCountdown();
            if (!wasTop && GetFactionKind() == FACTION_KIND_FORCE && notify) {
                g_MessageText.SetPersonArg(static_cast<uint32_t>(GetSuperiorId()), 2);
                WorldNotice(NOTICE_CLASS_LOST);
                g_MessageWindow.End();
            }
        }
    }
    // A drop in class ends the running job, and so does any change that leaves him in the top set;
    // a rise within the lower classes keeps it.
    if (cls < old || IsClassInTopSet()) ClearJobUnlessSpecial();
    if (wasTop && IsClassInLowerFive()) SetOwnMerit(3000);
    if (!wasUpper && upper) ClearJobUnlessSpecial();
    if (redraw && IsProtagonist()) RedrawStatusPanel();
}

void CPerson::SetStanding(int standing, int superior) {
    // Only standings 2 and 3 keep a stored superior. For 0, 1 and 4 the superior follows from the
    // faction, so the passed one is ignored.
    int stored = standing == 0 || standing == 1 || standing == 4 ? PERSON_NONE : superior;
    // These boxes only report; the standing is still stored below.
    if (standing == 3) {
        if (IsProtagonist()) ShowErrorBox(Big5C("玩家無法成為寄騎。"));
        else if (bIsPersonId(superior) && GetPerson(superior).IsClassInTopSet())
            ShowErrorBox(Big5C("想決定為大名<%s>的寄騎<%s>。"), GetPerson(superior).GetFullName().c_str(),
                         GetFullName().c_str());
    }
    // Nobody may be his own superior. The test comes before any write, so a refused call leaves
    // job, standing and loyalty untouched.
    if (stored == GetId()) return;
    int before = GetSuperiorId();
    if (standing != GetVassalStatus()) ClearJobUnlessSpecial();
    SetStandingBits(standing, stored);
    if (standing == 4 || IsProtagonist()) return;
    int after = GetSuperiorId();
    // Loyalty is rolled again only when the effective superior really changed, and it is measured
    // against the head of the faction, not against the direct superior.
    if (after != before && after != PERSON_NONE) InitLoyalty(HeadOf(GetFactionId()));
}

// Derives the standing from faction and stored superior alone: 4 without faction, 0 for the head,
// 1 without a stored superior, otherwise 2. It never yields 3, and unlike SetStanding it touches
// neither job nor loyalty.
void CPerson::UpdateStanding() {
    int faction = GetFactionId();
    int standing;
    if (!bIsValidFactionId(faction)) standing = 4;
    else if (HeadOf(faction) == GetId()) standing = 0;
    else standing = GetStoredSuperior() >= PERSON_BOUND ? 1 : 2;
    SetStandingBits(standing, GetStoredSuperior());
}

// Without a valid faction the stored superior counts whatever the standing says. Inside one,
// standings 0 and 4 have none, 1 answers to the head, and 2 and 3 to the stored person.
int CPerson::GetSuperiorId() const {
    int faction = GetFactionId();
    if (!bIsValidFactionId(faction)) return GetStoredSuperior();
    switch (GetVassalStatus()) {
    case 0:
    case 4: return PERSON_NONE;
    case 1: return HeadOf(faction);
    default: return GetStoredSuperior();
    }
}

// ------------------------------------------------------- loyalty, faction

void CPerson::InitLoyalty(int lord) {
    // Example: a roll of 10 and an innate distance of 12 give 84 + 10 - 12 = 82.
    SetLoyalty(std::min(84 + Rand(16) - GetInnateCompatibility(GetId(), lord), 100));
}

void CPerson::UpdateLoyaltyMonthly() {
    int protagonist = GetProtagonistId();
    int superior = GetSuperiorId();
    // Those directly under the protagonist follow their intimacy with him instead of the distance
    // to the head: 80 and more gains 5, 50 and more gains 1. His notoriety is then the percent
    // chance of losing a point.
    if (bIsPersonId(protagonist) && superior == protagonist) {
        int intimacy = GetIntimacy();
        if (intimacy >= 80) nAddLoyalty(5);
        else if (intimacy >= 50) nAddLoyalty(1);
        if (Rand(100) < GetPerson(protagonist).GetNotoriety()) nSubLoyalty(1);
        return;
    }
    int faction = GetFactionId();
    int head = HeadOf(faction);
    if (!bIsValidFactionId(faction) || head == GetId()) return;
    int duty = GetDuty();
    // Duty raises both limits. With duty 2, loyalty stops growing here at 96, and the lower limit
    // is 2 * (25 + 10) = 70. Below 70 he only gains; from 70 to 95 a roll is taken off. At innate
    // distance 20, c is 30: a loyalty of 60 gains 4, one of 80 gains 4 less the roll of Rand(2).
    if (GetLoyalty() < 86 + 5 * duty) {
        int c = 50 - GetInnateCompatibility(GetId(), head);
        if (GetLoyalty() >= 2 * (25 + 5 * duty)) {
            int change = c / 10 + 1 - Rand(static_cast<uint16_t>(4 - duty));
            if (change < 0) nSubLoyalty(-change);
            else nAddLoyalty(change);
        } else {
            nAddLoyalty(c / 10 + 1);
        }
    }
    // A notorious superior costs loyalty even when the steps above were skipped because the upper
    // limit was reached.
    if (bIsPersonId(superior) && Rand(100) < GetPerson(superior).GetNotoriety()) nSubLoyalty(1);
}

void CPerson::SetFaction(int faction) {
    // Leaving the army comes before the comparison, so he is taken out of it even when the faction
    // stays the same.
    if (bIsInArmy()) RemovePersonFromArmies(GetId());
    if (faction == GetFactionId()) return;
    // The job is ended while he still belongs to the old faction; the new one is written only
    // afterwards.
    ClearJobUnlessSpecial();
    if (PersonStatusRecord* s = Writable(m_status)) s->faction = static_cast<uint8_t>(faction);
    if (IsProtagonist()) RequestEventEnd();
    if (GetId() == GetProtagonistRival()) GetProtagonistTable().SetRivalPerson(PERSON_NONE);
}

void CPerson::SetForceByIndex(int force) { SetFaction(ForceIndexToFactionId(force)); }

namespace {
// The house and band setters: no army step for a house, no event request.
void JoinFactionQuietly(CPerson& p, int faction, PersonStatusRecord* row) {
    // With no writable row nothing happens at all, so job and rival are kept too.
    if (faction == p.GetFactionId() || !row) return;
    p.ClearJobUnlessSpecial();
    row->faction = static_cast<uint8_t>(faction);
    if (p.GetId() == GetProtagonistRival()) GetProtagonistTable().SetRivalPerson(PERSON_NONE);
}
}  // namespace

void CPerson::SetMerchantHouseByIndex(int house) {
    JoinFactionQuietly(*this, MerchantHouseIndexToFactionId(house), Writable(m_status));
}

void CPerson::SetWaterBandByIndex(int band) {
    // As in SetFaction, he leaves his army even when he already belongs to this band, since
    // JoinFactionQuietly makes the comparison only afterwards.
    if (bIsInArmy()) RemovePersonFromArmies(GetId());
    JoinFactionQuietly(*this, WaterBandIndexToFactionId(band), Writable(m_status));
}

void CPerson::SetMountainBandByIndex(int band) {
    if (bIsInArmy()) RemovePersonFromArmies(GetId());
    JoinFactionQuietly(*this, MountainBandIndexToFactionId(band), Writable(m_status));
}

// ---------------------------------------------------------------- intimacy

void CPerson::InitIntimacyWithProtagonist(int notify) {
    int me = GetId();
    int protagonist = GetProtagonistId();
    int value = 0;
    bool acquainted = false;
    if (bIsPersonId(protagonist) && me != protagonist) {
        CPerson& p = GetPerson(protagonist);
        int distance = GetCompatibility(me, protagonist);
        bool close = bAreRelatives(me, protagonist) || p.GetSuperiorId() == me || GetSuperiorId() == protagonist ||
                     p.GetSwordMaster() == me || GetSwordMaster() == protagonist;
        int faction = GetFactionId();
        if (close) {
            value = 50 - distance;
            acquainted = true;
        } else if (bIsValidFactionId(faction) && faction == p.GetFactionId()) {
            value = std::max(35 - distance, 0);
            acquainted = true;
        }
    }
    SetIntimacy(value);
    if (!notify) return;
    if (acquainted) MeetProtagonist();
    else SetAcquainted(0);
}

// Intimacy fades only for persons without a tie: the protagonist's spouse, members of his faction
// and of factions related to it are spared. From distance 15 on it falls by 1 + Rand(2) while
// above 1; closer persons lose Rand(2) and only while above 21.
void CPerson::DriftIntimacy() {
    int me = GetId();
    int protagonist = GetProtagonistId();
    if (!bIsPersonId(protagonist) || me == protagonist || IsProtagonistSpouse(me)) return;
    int mine = GetFactionId(), his = GetPerson(protagonist).GetFactionId();
    if (bIsValidFactionId(mine) && bIsValidFactionId(his) &&
        (mine == his || GetFactionById(mine).GetRelationStatus(his) != RELATION_NONE))
        return;
    int c = GetCompatibility(me, protagonist);
    int i = GetIntimacy();
    if (c >= 15 && i > 1) ReduceIntimacy(1 + Rand(2));
    else if (c < 15 && i > 21) ReduceIntimacy(Rand(2));
}

void CEventPerson::SetAcquainted(int flag) {
    bool before = IsAcquainted();
    SetAcquaintedFlag(flag);
    // Only the first meeting with a person without class can advance a job; setting the flag again
    // must not add to the result twice.
    if (before || !flag || !HasNoClass()) return;
    int protagonist = GetProtagonistId();
    if (!bIsPersonId(protagonist)) return;
    CPerson& p = GetPerson(protagonist);
    // The first of these job types the protagonist holds takes this person as its target, gains
    // one result point and goes to status 2; the others are not looked at.
    for (int type : {14, 48, 81, 112})
        if (p.HasJob(type)) {
            p.SetJobTarget(GetId());
            p.nAddJobResult(1);
            p.SetJobStatus(2);
            return;
        }
}

// ------------------------------------------------------- illness and decay

void CPerson::DailyJobStep() {
    if (!IsFastForward()) UpdateIllness();
    if (!bHasJobStatus()) return;
    // The job is completed while one day is still left, before the countdown uses that day up. The
    // protagonist's own job is not completed here.
    if (!IsProtagonist() && GetJobDaysLeft() == 1) CompleteJob(GetId());
    CountDownJobDays();
}

void CPerson::UpdateIllness() {
    if (IsProtagonist() || !bExists() || IsAbsent() || bIsInArmy()) return;
    int yearIndex = GetYearIndex();
    bool officer = bIsOfficerId(GetId());
    int skill = GetSkillLevel(SKILL_MEDICINE);
    int luck = Luck(*this);
    // Recovery. The range is 15, for an officer 60 before his death year and 5 wider with each
    // year past it: three years later it is (12 + 3) * 5 = 75. With skill 3 and luck 1 the
    // threshold is 3 + 1 = 4, so 4 in 15 at the plain range. The treatment flag ends together with
    // the illness.
    if (bIsIll()) {
        int range = 15;
        if (officer) range = IsBeforeDeathYear() ? 60 : (12 + yearIndex - GetDeathYear()) * 5;
        int threshold = (skill + 3) / 2 + luck;
        if (TestFlagBit28() || Rand(static_cast<uint16_t>(std::clamp(range, 0, 65535))) < threshold) {
            SetIll(0);
            SetCoreFlag(CORE_UNDER_TREATMENT, 0);
        }
        return;
    }
    // Signed: a skilled and lucky person's chance is below zero, never a wrap
    // into a certain illness.
    int p = 1;
    // Chances are out of 600 a day. Past the death year, skill 2 and luck 1 give 9 - 3 = 6, or one
    // percent; with the death year at most four years ahead they give 7 - 3 = 4. Everyone else
    // stays at 1.
    if (officer) {
        if (!IsBeforeDeathYear()) p = 9 - skill - luck;
        else if (GetDeathYear() < yearIndex + 5) p = 7 - skill - luck;
    }
    if (static_cast<int>(Rand(600)) < p) SetIll(1);
}

void CPerson::DecayFameAndNotoriety() {
    // Looks at ten titles, every fourth from the given one: first = 1 covers 1, 5, 9 up to 37.
    auto holdsAny = [this](int first) {
        for (int t = first; t <= first + 36; t += 4)
            if (HoldsTitle(t)) return true;
        return false;
    };
    int cls = GetClass();
    int floor, step;
    // The claims are tried from the highest floor down and the first that fits decides. Rand(3) /
    // 2 takes a point on one roll of three, Rand(2) on one of two, so the higher floors are also
    // approached faster.
    if (holdsAny(0)) {
        floor = 51;
        step = Rand(2);
    } else if (cls == 8) {
        floor = 41;
        step = Rand(2);
    } else if (holdsAny(1)) {
        floor = 36;
        step = Rand(2);
    } else if (cls == 6 || cls == 7 || cls == 13 || cls == 23) {
        floor = 31;
        step = Rand(3) / 2;
    } else if (holdsAny(2)) {
        floor = 21;
        step = Rand(3) / 2;
    } else {
        floor = 1;
        step = Rand(3) / 2;
    }
    // Fame only sinks towards the floor: at 52 with floor 51 it can lose one point and then rests.
    // Fame already at or below the floor is not lifted to it.
    if (GetFame() > floor) SetFame(std::max(GetFame() - step, floor));

    floor = 1;
    step = 0;
    bool titled = false;
    for (int t : {49, 50, 51})
        if (HoldsTitle(t)) {
            titled = true;
            step = Rand(2);
            floor = floor == 51 ? 71 : 51;
        }
    // Title 52 and the classes 17 and 18 count only when none of the titles 49..51 is held.
    if (!titled) {
        if (HoldsTitle(52) || cls == 18) {
            floor = 41;
            step = Rand(2);
        } else if (cls == 17) {
            floor = 31;
            step = Rand(2);
        } else {
            floor = 1;
            step = Rand(3) / 2;
        }
    }
    if (GetNotoriety() > floor) SetNotoriety(std::max(GetNotoriety() - step, floor));
}

// ------------------------------------------------------------------- debut

void CPerson::SettleOnDebut() {
    // Fits a newcomer into the world as it stands now, since the faction and superior in his rows
    // may have changed before his debut. He is released from service, settled by his home place
    // when his class is upper, or made to follow his stored superior.
    int me = GetId();
    int protagonist = GetProtagonistId();
    if (bIsPersonId(protagonist) && bAreRelatives(me, protagonist)) MeetProtagonist();
    int faction = GetFactionId();
    bool hasFaction = bIsValidFactionId(faction);
    int stored = GetStoredSuperior();
    // The qualified mark does not outlast the loss of the faction or a superior who now serves
    // another one.
    if (!hasFaction || (bIsPersonId(stored) && GetPerson(stored).GetFactionId() != faction))
        if (PersonStatusRecord* s = Writable(m_status)) s->status &= ~STATUS_QUALIFIED;
    if ((hasFaction && GetFactionById(faction).IsForce() && !GetFactionById(faction).IsActive()) ||
        (!hasFaction && GetVassalStatus() != 2)) {
        ReleasePersonFromService(me, 1);
        return;
    }
    // An upper class needs a place behind it. He keeps it only if his faction owns his home and he
    // already holds it or the protagonist heads the faction; otherwise he drops to the top of the
    // lower five, class 5 in a force, and moves to the faction's home.
    if (IsClassInUpperSet()) {
        int home = GetHomePlaceId();
        bool protagonistHeads = faction == GetProtagonistFactionId() && HeadOf(faction) == protagonist;
        if (bIsValidPlaceId(home)) {
            CPlace& place = GetPlaceById(home);
            if (place.GetOwnerFactionId() == faction && (protagonistHeads || place.GetHolderId() == me)) {
                place.SetHolderId(me);
                return;
            }
        }
        SetClass(TopLowerClassOfKind(GetFactionKind()), 1, 1);
        if (hasFaction) SetHomePlace(GetFactionById(faction).GetHomePlaceId());
        return;
    }
    if (!bIsOfficerId(stored)) return;
    CPerson& superior = GetPerson(stored);
    if (!superior.bExists() || superior.HasNoClass() || superior.GetVassalStatus() == 4) {
        ReleasePersonFromService(me, 1);
        return;
    }
    // Must be read before SetFaction, which may move him to another kind of faction where his old
    // class has no meaning.
    int kindBefore = GetFactionKind();
    SetFaction(superior.GetFactionId());
    SetHomePlace(superior.GetHomePlaceId());
    int superiorStanding = superior.GetVassalStatus();
    // He is placed beside his superior, under the same person, not beneath him.
    if (superiorStanding == 2 || superiorStanding == 3) SetStanding(superiorStanding, superior.GetStoredSuperior());
    if (superiorStanding == 0) {
        MakeVassalOfHead(*this);
        return;
    }
    int kind = superior.GetFactionKind();
    int b = FirstClassOfKind(kind);
    // His own class counts only within the same kind of faction; otherwise he starts from the
    // first class of the new line.
    int c = kind == kindBefore ? GetClass() : b;
    int s = superior.GetClass();
    // He has to stay below his superior. In a force, superior 5 and own class 3 keeps 3; superior
    // 3 and own class 4 gives min(3 - 1, cap) = 2. A superior on the first class leaves no room
    // below, so he becomes a vassal of the head instead.
    if (s > b) {
        int cap = TopLowerClassOfKind(kind);
        if (kind == FACTION_KIND_FORCE && GetVassalStatus() == 2) cap = 4;
        SetClass(s > c ? c : std::min(s - 1, cap), 1, 1);
    } else if (s == b) {
        MakeVassalOfHead(*this);
        SetClass(b, 1, 1);
    }
}

namespace {

// A person whose debut year has come enters the world: settled into his
// superior's faction, announced, and met by the protagonist when close.
void Debut(CPerson& p, bool officer) {
    if (p.GetDebutYear() > GetYearIndex() || p.bIsDead() || p.bHasDebuted() || p.bIsInvincible() || p.HasAppeared())
        return;
    p.SetDebuted(1);
    p.SettleOnDebut();
    // With 0 only the value is set; whether he meets the protagonist is decided at the end, from
    // the faction he has settled in.
    p.InitIntimacyWithProtagonist(0);
    int me = p.GetId();
    if (officer) {
        COfficer& o = GetOfficerById(me);
        // The spouse enters together with the officer, whatever the spouse's own debut year.
        int spouse = GetPersonTable().OfficerRows()[me].spouse;
        if (bIsPersonOrTownspersonId(spouse) && spouse != me) {
            GetPersonOrTownspersonById(spouse).SetDebuted(1);
            o.MoveSpouseToHome();
        }
    }
    int faction = p.GetFactionId();
    int protagonistFaction = GetProtagonistFactionId();
    if (!IsFastForward() && !p.HasNoClass()) {
        // An officer's faction counts when its head exists, an event person's when it is active.
        // Without such a faction a person with a class is released instead of announced.
        bool valid = bIsValidFactionId(faction) &&
                     (officer ? bIsAnyPersonId(HeadOf(faction)) && GetAnyPersonById(HeadOf(faction)).bExists()
                              : GetFactionById(faction).IsActive());
        if (valid) {
            if (g_Shell.IsFullReportOn() || faction == protagonistFaction) {
                g_MessageText.SetPersonArg(static_cast<uint32_t>(me), 2);
                g_MessageText.SetAffiliationArg(static_cast<uint32_t>(faction), 2);
                WorldNotice(NOTICE_DEBUT);
            }
        } else {
            ReleasePersonFromService(me, 1);
        }
    }
    int protagonist = GetProtagonistId();
    if (bIsPersonId(protagonist) &&
        (p.GetSuperiorId() == protagonist || (bIsValidFactionId(faction) && faction == protagonistFaction)))
        p.MeetProtagonist();
}

// Steps of the monthly update that officers and event persons share.
void MonthlyCommon(CPerson& p, bool officer) {
    bool exists = p.bExists();
    if (exists) {
        p.ClearMonthlyFlags();
        if (p.HasNoClass()) {
            if (!officer || p.bHasJobStatus()) p.ClearJob();
        } else if (bIsValidFactionId(p.GetFactionId()) && p.bHasJobStatus()) {
            p.CheckJobEnd();
        }
        // Loyalty goes before the drift, so it reads the intimacy as it was before this month's
        // loss.
        p.UpdateLoyaltyMonthly();
        p.DriftIntimacy();
        p.DecayFameAndNotoriety();
    }
    return;
}

// The caller passes exists as it was before the monthly steps, because an officer may die during
// them.
void MonthlyTail(CPerson& p, bool officer, bool exists) {
    if (exists && !IsFastForward()) GetPersonTable().StatusRows()[p.GetId()].status &= ~STATUS_MONTHLY_MARK;
    if (GetMonth() == 0) Debut(p, officer);
    int month = GetMonth();
    // Skill growth goes round in 30 groups over five years, six odd months in each. In month 3 of
    // year index 7 the group is 1 + 6 * 2 = 13, so ids 13, 43, 73 and so on have their turn. The
    // protagonist and those directly under him are left out.
    if (month % 2 == 1 && exists && !p.IsProtagonist() &&
        p.GetId() % 30 == (month - 1) / 2 + 6 * (GetYearIndex() % 5) && p.GetSuperiorId() != GetProtagonistId())
        RaiseSkillByAptitude(p.GetId());
}

}  // namespace

void CPerson::MonthlyUpdate() {
    bool exists = bExists();
    MonthlyCommon(*this, false);
    MonthlyTail(*this, false, exists);
}

void COfficer::MonthlyUpdate() {
    bool exists = bExists();
    MonthlyCommon(*this, true);
    if (exists) {
        // Without a class each merit fades by a hundredth. The division rounds down, so 250
        // becomes 248 and anything below 100 stays.
        if (HasNoClass()) {
            SetMerchantMerit(GetMerchantMerit() - GetMerchantMerit() / 100);
            SetBandMerit(GetBandMerit() - GetBandMerit() / 100);
            SetNavyMerit(GetNavyMerit() - GetNavyMerit() / 100);
            SetWarriorMerit(GetWarriorMerit() - GetWarriorMerit() / 100);
        }
        int me = GetId();
        // Natural death strikes only an officer who is already ill and past his death year; the
        // cheap tests come first, as CanDieNow may walk through all persons.
        if (!IsFastForward() && !IsBeforeDeathYear() && !bIsInArmy() && bIsIll() && !bIsInvincible() &&
            !IsProtagonistSpouse(me) && GetWorld().CWorldHeader::Record().chosenPerson != me && CanDieNow()) {
            int years = GetYearIndex() - GetDeathYear() + 1;
            int age = GetAge();
            bool cause = GetPersonTable().StatusRows()[me].status & STATUS_DEATH_CAUSE;
            // The chance grows with each year past the death year. At age 60 in the second year it
            // is 2 * 60 / 25 = 4 with the cause bit, and 2 * 30 / 25 = 2 without it.
            int x = cause ? years * age / 25 : years * std::abs(age - 30) / 25;
            if (GetClass() >= 25 && age >= 99) x = 100;
            if (Chance(static_cast<uint32_t>(std::max(x, 0)))) {
                // The protagonist does not die inside the update: story flag 2 is set instead.
                if (IsProtagonist()) GetProtagonistTable().SetStoryFlag(2, 1);
                else RunPersonDeath(me);
            }
        }
    }
    MonthlyTail(*this, true, exists);
}

int COfficer::CanDieNow() {
    int me = GetId();
    int carrier = GetProtagonistTable().GetCarrierPerson();
    if (me == carrier) return 0;
    // The protagonist can die only while the carrier's id is in the range from FIRST_TOWNSPERSON
    // on.
    if (IsProtagonist()) return carrier >= FIRST_TOWNSPERSON ? 1 : 0;
    int cls = GetClass();
    if (cls == 24) return 0;
    // Stands before the faction rules on purpose of order: at 99 with such a class he can die
    // whatever his faction looks like.
    if (cls >= 25 && GetAge() >= 99) return 1;
    int faction = GetFactionId();
    // A top-class person may not leave his faction empty. He counts as a member himself, so a
    // second one who exists and is not in an army is needed; the loop stops once two are found.
    if (IsClassInTopSet() && bIsValidFactionId(faction)) {
        int members = 0;
        for (int id = 0; id < STATUS_PERSON_COUNT && members < 2; ++id) {
            CPerson& q = GetPerson(id);
            if (q.GetFactionId() == faction && q.bExists() && !q.bIsInArmy()) ++members;
        }
        if (members < 2) return 0;
        if (faction == GetProtagonistFactionId()) {
            CProtagonist& state = GetProtagonistTable();
            if (GetProtagonistProvince() == 9) return 0;
            if (state.IsStoryFlagSet(1) || state.IsStoryFlagSet(14)) return 0;
        }
    }
    return 1;
}

// ------------------------------------------------------------- the day

void CPerson::DailyUpdate() {
    if (bExists()) DailyJobStep();
    // Runs for persons who do not exist as well, because the debut is checked in there; the other
    // steps test existence themselves.
    if (IsFirstOfMonth()) MonthlyUpdate();
    const WorldHeaderRecord& h = GetWorld().CWorldHeader::Record();
    // Once a month a dead event person is replaced under the same id. As long as a running job
    // still points at him he stays dead, since the job would otherwise get a stranger as its
    // target; the next try comes a month later.
    if (h.day != 15 || h.quarter != 0 || !bIsDead() || !bIsEventPersonId(GetId())) return;
    int me = GetId();
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        CPerson& q = GetPerson(id);
        if (!q.bExists() || !q.bHasJobStatus() || q.GetJobType() == JOB_SPECIAL) continue;
        int kind = GetJobTypeTargetKind(GetJobTypeRecord(q.GetJobType()));
        // Which field names the person depends on the job's target kind: 4 and 11 use the first
        // target, 12 the second.
        if (((kind == 4 || kind == 11) && q.GetJobTarget() == me) || (kind == 12 && q.GetJobSecondTarget() == me))
            return;
    }
    // When no free name of his category is left he is not renewed and stays
    // dead rather than coming back unchanged.
    SetDead(0);
    if (!GenerateEventPerson(me)) SetDead(1);
}

void COfficer::DailyUpdate() {
    if (bExists()) DailyStep();
    if (IsFirstOfMonth()) MonthlyUpdate();
}

// The protagonist's own faction does not count as related and gives 0, as does a missing faction
// on either side.
int CPerson::IsInRelatedFaction() const {
    const int me = GetProtagonistId();
    const int mine = bIsAnyPersonId(me) ? GetAnyPersonById(me).GetFactionId() : FACTION_NONE;
    const int theirs = GetFactionId();
    if (!bIsValidFactionId(mine) || !bIsValidFactionId(theirs) || mine == theirs) return 0;
    return GetFactionById(mine).GetRelationStatus(theirs) != RELATION_NONE ? 1 : 0;
}
