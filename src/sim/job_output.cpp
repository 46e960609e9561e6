// The expected output of a job, worked out once when it starts from the
// worker's skills and abilities, the job's funds and a random term. The
// completion rules later turn it into rice, gold, soldiers and the like; for
// jobs that either succeed or fail it is 1 or 0.
#include "sim/job_system.h"
#include "sim/training.h"

#include "engine/base.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Draws take a 16-bit bound: a larger one wraps, as the game's generator
// was always called.
int64_t R(int64_t n) { return Rand(static_cast<uint16_t>(static_cast<uint64_t>(n))); }
// A chance draws even when it cannot succeed, so that the draws that follow
// stay the same.
bool C(int64_t p) { return Chance(static_cast<uint32_t>(std::max<int64_t>(p, 0))); }

// The part of a worker the formulas read; skills already one level lower
// and abilities halved while he is ill.
struct Worker {
    CPerson& p;
    int64_t s(int k) const { return p.GetSkillLevel(k); }
    int64_t a(int k) const { return p.nGetAbility(k); }
};

int64_t Trade(const Worker& w, int64_t f) { return R(f) + (w.s(11) + w.s(13) + 1) * f; }
int64_t Drill(int64_t h) { return R(h) + h + 1; }
int64_t OneIn(int64_t n) { return R(n) != 0 ? 1 : 0; }

int ScaleOf(int place) { return bIsValidPlaceId(place) ? GetPlaceById(place).GetScale() : 0; }

int64_t Formula(CPerson& p, int type) {
    const Worker w{p};
    const int64_t f = p.GetJobFundsLeft();
    const int target = p.GetJobTarget();
    switch (type) {
    case 0:
    case 32:
    case 63:
    case 94: return PickTrainingSkill(p.GetId());
    case 1:
    case 95: {
        const int64_t draw = R(80 * f);
        return draw + (w.s(11) + w.s(13) + 1) * 80 * f;
    }
    case 2: {
        const int64_t base = (w.s(11) + w.s(13) + 1) * f * 5 / 12;
        return base + R(f);
    }
    case 3: return (R(f) + (w.s(5) + w.s(13) + 1) * f) / 1800;
    case 4: return (R(f) + (w.s(9) + 1) * f) / 900;
    case 5: return (R(f) + (w.s(10) + 1) * f + (w.a(0) + w.a(2)) * 10) / 900;
    case 6:
    case 33:
    case 64:
    case 96: return Trade(w, f) / 2000;
    case 7:
    case 97: return Trade(w, f) / 120;
    case 8:
    case 98: return Trade(w, f) / 250;
    case 9:
    case 100: return Trade(w, f) / 5000;
    case 10: return Drill((w.s(0) + w.s(1) + w.s(2) + w.s(4) + w.s(6)) / 2);
    case 44: return Drill((w.s(6) + 4 * w.s(7)) / 2);
    case 75: return Drill((w.s(2) + 4 * w.s(3)) / 2);
    case 11: return (3 * R(f) + (w.s(6) + w.s(13) + 1) * f) / 18;
    case 45: {
        const int home = p.GetHomePlaceId();
        const int seat = bIsValidPlaceId(home) ? CountryToTownId(GetPlaceById(home).GetCountryId()) : PLACE_NONE;
        const int64_t scale = ScaleOf(seat);
        const int64_t n = ((R(100) + (scale + 4 * w.s(7) + 5) * 50) * (w.s(7) + 10)) / 20;
        return std::min<int64_t>(n, 2000);
    }
    case 12:
    case 46:
    case 79:
    case 103: return (R(f) + (w.s(8) + 1) * f) / 500;
    case 13:
    case 47:
    case 80:
    case 104: return ((w.s(8) + 1) * f) / 4500;
    case 76: return (R(f) + (w.s(8) + 1) * f) / 100;
    case 77: return std::max<int64_t>((R(f) + (w.s(8) + 1) * f) / 17500, 1);
    case 78: return std::max<int64_t>((R(f) + (w.s(8) + 1) * f) / 23000, 1);
    case 14:
    case 48:
    case 81:
    case 112: return C(20 * (w.s(7) + 1)) ? 1 : 0;
    case 15:
    case 49:
    case 82: return R(w.s(7) + 1) + w.s(7) + 1;
    case 16:
    case 50:
    case 83: return (R(f) + (w.s(7) + 1) * f) / 1000;
    case 17:
    case 18:
    case 51:
    case 52:
    case 84: return (R(f) + (w.s(7) + 1) * f) / 1100;
    case 34:
    case 36:
    case 40:
    case 41: return OneIn(w.s(7) + 1);
    case 65:
    case 67:
    case 68:
    case 111: return OneIn(w.s(5) + 1);
    case 37:
    case 66: return C(5 * w.s(7)) ? 1 : 0;
    case 38: return R(4000) + (w.s(7) + 1) * 3000;
    case 39: {
        const int64_t luck = R(10);
        return C(luck + 10 * w.s(7)) ? 1 : 0;
    }
    case 42:
    case 73: return R(20) + (w.s(11) + 2 * w.s(13)) * 8;
    case 43: {
        const int64_t t7 = bIsAnyPersonId(target) ? GetPersonOrTownspersonById(target).GetSkillLevel(7) : 0;
        const int64_t theirs = R(t7 + 1);
        return theirs < R(w.s(7) + 2) ? 1 : 0;
    }
    case 60: {
        const int seat = bIsValidFactionId(target) ? GetFactionById(target).GetHomePlaceId() : PLACE_NONE;
        return R(w.s(7) + 2) + w.s(7) > ScaleOf(seat) / 6 ? 1 : 0;
    }
    case 102: return (f + R(f / 2) + 10 * w.a(4)) / 6000;
    case 105: return ((R(w.a(2)) + 50 + w.a(2)) * f * 2) / 100;
    case 106: {
        const int64_t greed = bIsAnyPersonId(target) ? GetPersonOrTownspersonById(target).GetGreed() : 0;
        return ((w.s(13) - greed + 5) * 1000 + f + R(f)) / 10000;
    }
    case 110: return (R(w.a(2)) + w.s(11) * w.a(2)) / 3;
    case 114: {
        const int64_t n = (R(f) + (w.s(11) + w.s(13)) * f) / (int64_t{ScaleOf(target) + 30} * 100);
        return std::min<int64_t>(n, 12);
    }
    case 115: {
        const int64_t value = bIsValidItemId(target) ? GetItemById(target).GetValue() : 0;
        return value * f * (R(2 * (w.s(11) + w.s(13)) + 1) + w.s(11) + w.s(13) + 8) / 10;
    }
    case 116: return std::min<int64_t>(Trade(w, f) / 160, 250);
    case 117: {
        if (!bIsValidItemId(target)) return 0;
        CItem& item = GetItemById(target);
        const int64_t c = (Trade(w, f) - int64_t{1000} * item.GetGrade()) / 200;
        if (c <= 0 || !C(c)) return 0;
        // An item without a value cannot be priced: nothing is bought.
        const int64_t value = item.GetValue();
        return value > 0 ? ((w.s(11) + w.s(13) + 10) * f) / value : 0;
    }
    case 118: {
        const int64_t own = w.s(11) + w.s(13);
        int64_t theirs = 0;
        if (bIsAnyPersonId(target)) {
            CPerson& t = GetPersonOrTownspersonById(target);
            theirs = t.GetSkillLevel(11) + t.GetSkillLevel(13);
        }
        if (own >= theirs) return (R(own) + 2 + 2 * (own - theirs)) * 5;
        return (R(theirs) + 2 + 2 * (theirs - own)) * 5;
    }
    default: return 0;
    }
}

}  // namespace

int ComputeJobOutput(int person) {
    if (!bIsPersonId(person)) return 0;
    CPerson& p = GetPerson(person);
    const int type = p.GetJobType();
    if (type < 0 || type > 118) return 0;
    const int64_t out = Formula(p, type);
    // Products of large funds and values can pass 32 bits; the starter caps
    // every output at 60000 anyway.
    return static_cast<int>(
        std::clamp<int64_t>(out, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
