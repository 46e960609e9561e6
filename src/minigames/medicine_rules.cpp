/*
 * Deals a measuring puzzle and plays its moves. The level from GetMedicineLevel shapes MakePuzzle
 * and, with the ability sum, sets MedicineTimeLimit. A caller sets selected, UpdateChoosable turns
 * it and the vessels' content into control bits, and Act moves herbs and sets spoiled or done bits
 * in the same states word. Act does not refresh the choosable bits, so UpdateChoosable must follow
 * it. nScore only compares given with need and changes nothing.
 */
#include "minigames/medicine_game.h"

#include "engine/base.h"
#include "world/person.h"
#include "world/person_table.h"

#include <algorithm>

namespace {
constexpr int kMedicineSkill = 15;
constexpr int kCharm = 4;
constexpr int kIntellect = 3;

struct LevelShape {
    int herbs;
    int medicines;
};
LevelShape ShapeOf(int level) {
    if (level == 0) return {2, 2};
    if (level == 1) return {2, 3};
    return {3, 3};
}
}  // namespace

MedicineLevel GetMedicineLevel(int mode, int person) {
    if (mode == 1) return {5, 120};
    const CPerson& p = GetAnyPersonById(person);
    const int a = p.nGetAbility(kCharm) + p.nGetAbility(kIntellect);
    int level = 0;
    if (mode == 2) level = p.GetSkillLevel(7);
    else if (mode >= 4 && mode <= 9) level = mode - 4;
    else level = p.GetSkillLevel(kMedicineSkill);
    return {std::clamp(level, 0, 5), a};
}

// The sum in brackets is in seconds and the 20 turns it into ticks: level 2 with a sum of 120
// gives 24 + 45 = 69 seconds, or 1380 ticks. Levels 4 and 5 get the same time.
uint32_t MedicineTimeLimit(int mode, int level, int a) {
    if (mode == 1) return 1980;
    return static_cast<uint32_t>((a / 5 + std::min(level + 1, 5) * 15) * 20);
}

// The herb, 1 to 3, sits in the top two bits and the amount in the low six, so herb 2 with 5 units
// is 133. An amount of 0 clears the whole byte, which lets content == 0 mean empty.
void CMedicineBoard::SetContent(int vessel, int herb, int amount) {
    content[vessel] = amount > 0 ? static_cast<uint8_t>((herb << 6) | (amount & 0x3F)) : 0;
}

void CMedicineBoard::MakePuzzle(int level) {
    const LevelShape shape = ShapeOf(level);
    herbs = static_cast<uint8_t>(shape.herbs);
    medicines = static_cast<uint8_t>(shape.medicines);
    capacity[2] = static_cast<uint8_t>(Rand(3) + 2);
    capacity[0] = static_cast<uint8_t>(Rand(3) + 7);
    // The middle size is chosen so that the three share no divisor. Beside 3 and 9, a 6 would
    // leave only multiples of three measurable, hence the 5.
    const bool evenOuter = capacity[2] % 2 == 0, evenInner = capacity[0] % 2 == 0;
    if (evenOuter && evenInner) capacity[1] = 5;
    else if (!evenOuter && !evenInner) capacity[1] = capacity[2] == 3 && capacity[0] == 9 ? 5 : 6;
    else capacity[1] = static_cast<uint8_t>(Rand(2) + 5);
    for (auto& row : need) std::fill(std::begin(row), std::end(row), 0);
    for (auto& row : given) std::fill(std::begin(row), std::end(row), 0);
    for (uint8_t& c : content) c = 0;
    for (int m = 0; m < medicines; ++m)
        for (int slot = 0; slot < herbs; ++slot) {
            int v = 0;
            do {
                v = Rand(9) + 1;
            } while (std::find(need[m], need[m] + slot, v) != need[m] + slot);
            need[m][slot] = static_cast<uint8_t>(v);
        }
    // A need of 0 is met from the start, but pouring in any of that herb spoils the medicine.
    if (level == 2) need[1][2] = need[2][2] = 0;
    if (level == 3) need[2][2] = 0;
    states = 0;
    selected = kNoVessel;
}

void CMedicineBoard::UpdateChoosable() {
    states = static_cast<uint16_t>(states & ~kChoosable);
    if (selected >= kNoVessel) return;
    const int k = Herb(selected);
    if (content[selected] != 0) {
        for (int v = 0; v < 3; ++v) {
            const bool fits = content[v] == 0 || Herb(v) == k;
            if (v == selected || (fits && Amount(v) < capacity[v])) states |= static_cast<uint16_t>(1u << v);
        }
        states |= static_cast<uint16_t>(1u << (3 + k - 1));
        for (int m = 0; m < medicines; ++m)
            if (!bIsDone(m) && !bIsSpoiled(m)) states |= static_cast<uint16_t>(1u << (6 + m));
    } else {
        for (int h = 0; h < herbs; ++h) states |= static_cast<uint16_t>(1u << (3 + h));
        states |= static_cast<uint16_t>(1u << selected);
    }
}

// Checks ranges, not the choosable bits. A pour labels the target's whole content with the
// source's herb, so callers must pass only targets that UpdateChoosable allowed.
CMedicineBoard::Outcome CMedicineBoard::Act(int target) {
    Outcome out;
    if (selected >= kNoVessel || target < 0 || target > 8) return out;
    const int s = selected;
    const int k = Herb(s), n = Amount(s);
    if (target < 3) {
        if (target == s || content[s] == 0) return out;
        const int free = capacity[target] - Amount(target);
        // With 5 units and room for 3, the target fills and 2 stay behind. Equal room takes the
        // second branch, where SetContent empties the source.
        if (free > n) {
            SetContent(target, k, Amount(target) + n);
            content[s] = 0;
        } else {
            SetContent(target, k, capacity[target]);
            SetContent(s, k, n - free);
        }
    } else if (target < 6) {
        if (content[s] == 0) SetContent(s, target - 3 + 1, capacity[s]);
        else content[s] = 0;
    } else {
        const int m = target - 6;
        if (content[s] == 0 || m >= medicines) return out;
        out.medicine = m;
        given[m][k - 1] = static_cast<uint8_t>(given[m][k - 1] + n);
        content[s] = 0;
        if (given[m][k - 1] > need[m][k - 1]) {
            states |= static_cast<uint16_t>(1u << (9 + m));
            out.spoiled = true;
            return out;
        }
        bool all = true;
        for (int h = 0; h < herbs; ++h) all = all && given[m][h] == need[m][h];
        if (all) {
            states |= static_cast<uint16_t>(1u << (12 + m));
            out.done = true;
        }
    }
    return out;
}

void CMedicineBoard::ClearSpoiled(int m) {
    if (m < 0 || m > 2) return;
    states = static_cast<uint16_t>(states & ~(1u << (9 + m)));
    for (int h = 0; h < herbs; ++h) given[m][h] = 0;
}

// A spoiled medicine counts as finished until ClearSpoiled removes its bit.
bool CMedicineBoard::bAllFinished() const {
    for (int m = 0; m < medicines; ++m)
        if (!bIsDone(m) && !bIsSpoiled(m)) return false;
    return true;
}

// Exact medicines earn up to 60 points and measured amounts up to 40; a medicine with too much of
// a herb adds nothing. Two medicines needing 20 units in all, one exact with 8 and one holding 4,
// give 30 + 24 = 54.
int CMedicineBoard::nScore() const {
    int exact = 0, needed = 0, measured = 0;
    for (int m = 0; m < medicines; ++m) {
        bool equal = true, over = false;
        int sum = 0;
        for (int h = 0; h < herbs; ++h) {
            needed += need[m][h];
            equal = equal && given[m][h] == need[m][h];
            over = over || given[m][h] > need[m][h];
            sum += given[m][h];
        }
        exact += equal ? 1 : 0;
        if (!over) measured += sum;
    }
    if (medicines == 0 || needed == 0) return 0;
    return exact * 60 / medicines + measured * 40 / needed;
}
