/*
 * Keeps the values that running event scripts read and write, and picks the persons a script may
 * refer to as candidates. A variable number leads either to a plain slot or to something worked
 * out at the moment of reading, such as a random number, the state of the main list or the timer.
 * The message arguments are filled from the plain slots in one pass. The six candidates are chosen
 * together at the first valid request and then kept until ClearCandidates, so later changes of
 * merit or home do not alter them in between.
 */
#include "events/script_player.h"

#include "engine/base.h"
#include "engine/tick_count.h"
#include "ui/message_text.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"

#include <algorithm>
#include <cstring>

EventScriptPlayer::EventScriptPlayer() { m_timerStart = GetTickCount(); }

int32_t EventScriptPlayer::GetVariable(int n) {
    switch (n) {
    case VAR_ZERO: return 0;
    case VAR_RANDOM_16: return static_cast<int32_t>(NextRandom() & 0xFFFF);
    case VAR_RANDOM_100: return static_cast<int32_t>(Rand(100));
    case VAR_LIST_COUNT: return static_cast<int32_t>(m_mainList.nGetCount());
    case VAR_LIST_CURSOR: return m_mainList.cursor;
    // Whole tenths since the last restart, rounded down: a difference of 2,550 ticks reads as 25.
    case VAR_TIMER_TENTHS: return static_cast<int32_t>((GetTickCount() - m_timerStart) / 100);
    default: return n > 0 && n < SCRIPT_VARIABLE_COUNT ? m_variables[n] : 0;
    }
}

void EventScriptPlayer::SetVariable(int n, int32_t value) {
    if (n < 0 || n >= SCRIPT_VARIABLE_COUNT) return;
    if (n == VAR_LIST_CURSOR) {
        // Writing the cursor moves it; the slot itself is not written.
        if (value >= -1 && value < SCRIPT_ID_LIST_CAPACITY) m_mainList.cursor = value;
        return;
    }
    // A write to 0..3 or 117 does land in its slot, but GetVariable works those numbers out itself
    // and does not return what was written.
    m_variables[n] = value;
}

const char* EventScriptPlayer::GetStringRegister(int i) const {
    return i >= 0 && i < SCRIPT_STRING_REGISTER_COUNT ? m_registers[i] : "";
}

void EventScriptPlayer::SetStringRegister(int i, const char* text) {
    if (i < 0 || i >= SCRIPT_STRING_REGISTER_COUNT) return;
    // Emptied first, so a null text leaves an empty register; for the same reason the text must
    // not point into this register.
    m_registers[i][0] = 0;
    if (text) StrCopyN(m_registers[i], text, SCRIPT_STRING_REGISTER_SIZE - 1);
}

uint32_t EventScriptPlayer::RestartTimer() {
    m_timerStart = GetTickCount();
    return m_timerStart;
}

// The candidate table is not dropped here; that takes ClearCandidates.
void EventScriptPlayer::ResetScriptState() {
    m_mainList.Clear();
    for (auto& r : m_registers) r[0] = 0;
    RestartTimer();
}

void EventScriptPlayer::PublishVariablesToMessage() {
    for (int i = 0; i < 10; ++i) {
        g_MessageText.SetPersonArg(static_cast<uint32_t>(m_variables[32 + i]), i);
        g_MessageText.SetAffiliationArg(static_cast<uint32_t>(m_variables[42 + i]), i);
        g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_variables[62 + i]), i);
        g_MessageText.SetCountryArg(static_cast<uint32_t>(m_variables[82 + i]), i);
        g_MessageText.SetItemArg(static_cast<uint32_t>(m_variables[92 + i]), i);
        g_MessageText.SetFaceArg(static_cast<uint32_t>(m_variables[97 + i]), i);
        g_MessageText.SetGoodsArg(static_cast<uint32_t>(m_variables[102 + i]), i);
    }
    for (int i = 0; i < 5; ++i) g_MessageText.SetNumberArg(static_cast<uint32_t>(m_variables[6 + i]), i);
}

// ---------------------------------------------------------------- candidates

namespace {

int GenericPersonOfKind(int kind) {
    switch (kind) {
    case FACTION_KIND_MERCHANT_HOUSE: return 1069;
    case FACTION_KIND_MOUNTAIN_BAND: return 1073;
    case FACTION_KIND_WATER_BAND: return 1098;
    default: return 1084;
    }
}

}  // namespace

int EventScriptPlayer::GetCandidatePerson(int group, int entry) {
    if (group < 0 || group > 1 || entry < 0 || entry > 2) return PERSON_NONE;
    if (!m_candidatesBuilt) BuildCandidates();
    return static_cast<int>(m_candidates[group][entry]);
}

// The candidate table being built, for the query filters (plain callbacks).
namespace {
const uint32_t (*g_buildingCandidates)[3] = nullptr;

// Heads of factions never stand as candidates, nor anyone already taken.
uint32_t IsCandidateEligiblePerson(CPerson& person) {
    if (person.IsClassInTopSet()) return 0;
    // Null outside a build, and then the class check alone decides.
    if (g_buildingCandidates)
        for (int g = 0; g < 2; ++g)
            for (int e = 0; e < 3; ++e)
                if (g_buildingCandidates[g][e] == static_cast<uint32_t>(person.GetId())) return 0;
    return 1;
}
// The same test in the shape QuerySubordinates wants, whose filter takes a second argument.
uint32_t IsCandidateEligible(CPerson& person, int) { return IsCandidateEligiblePerson(person); }

// The first of the list after a stable sort by merit in the person's own
// faction, largest first (one who does not exist counts 0); ties keep the
// order the query found them in.
void SortPersonsByMerit(uint32_t* ids, int count) {
    // Merit is read once per person and the sort compares nothing else: merits 40, 70, 40 for ids
    // 5, 6, 7 give the order 6, 5, 7.
    std::vector<std::pair<int, uint32_t>> keyed;
    keyed.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        CEventPerson& q = GetPerson(static_cast<int>(ids[i]));
        keyed.push_back({q.bExists() ? q.GetOwnMerit() : 0, ids[i]});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < count; ++i) ids[i] = keyed[static_cast<size_t>(i)].second;
}
}  // namespace

void EventScriptPlayer::BuildCandidates() {
    const int protagonist = GetProtagonistId();
    CEventPerson& p = GetPerson(protagonist);
    const int faction = p.GetFactionId();
    const int kind = GetFactionKind(faction);
    // Every entry starts as the generic person of the faction's kind, so an entry that no query
    // fills still names somebody.
    for (auto& group : m_candidates)
        for (uint32_t& c : group) c = static_cast<uint32_t>(GenericPersonOfKind(kind));
    // Set before the early return below, so a protagonist without a fitting faction keeps the
    // generic persons and the table is not rebuilt on each request.
    m_candidatesBuilt = 1;
    if (kind >= FACTION_KIND_NONE) return;
    const int home = p.GetHomePlaceId();
    // From here the filters see the table as it fills, which keeps the persons picked for group 0
    // out of group 1.
    g_buildingCandidates = m_candidates;
    std::vector<uint32_t> found(STATUS_PERSON_COUNT);
    for (int group = 0; group < 2; ++group) {
        int n = 0;
        if (group == 0) {
            // His own people at his home place; a head of a faction has no
            // superior's table to fill.
            if (p.GetClassGrade() == 4) continue;
            n = QuerySubordinates(protagonist, found, 0xF000, IsCandidateEligible, home, 15);
        } else {
            n = QueryPersons(found, 0xF000, IsCandidateEligiblePerson, faction, home);
        }
        if (n < 1) continue;
        SortPersonsByMerit(found.data(), n);
        m_candidates[group][0] = found[0];
        // Each pick is taken out of the running by starting the next sort one place further on:
        // merit decides the first, order 29 the second among the rest, order 28 the third among
        // what then remains. With two found, the third entry stays generic.
        if (n >= 2) {
            SortPersonIds(0, found.data() + 1, n - 1, 29, 0, nullptr, 0);
            m_candidates[group][1] = found[1];
        }
        if (n >= 3) {
            SortPersonIds(0, found.data() + 2, n - 2, 28, 0, nullptr, 0);
            m_candidates[group][2] = found[2];
        }
    }
    g_buildingCandidates = nullptr;
}
