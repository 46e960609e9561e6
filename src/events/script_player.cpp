#include "events/script_player.h"

#include "engine/base.h"
#include "engine/tick_count.h"
#include "ui/message_text.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"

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
    m_variables[n] = value;
}

const char* EventScriptPlayer::GetStringRegister(int i) const {
    return i >= 0 && i < SCRIPT_STRING_REGISTER_COUNT ? m_registers[i] : "";
}

void EventScriptPlayer::SetStringRegister(int i, const char* text) {
    if (i < 0 || i >= SCRIPT_STRING_REGISTER_COUNT) return;
    m_registers[i][0] = 0;
    if (text) StrCopyN(m_registers[i], text, SCRIPT_STRING_REGISTER_SIZE - 1);
}

uint32_t EventScriptPlayer::RestartTimer() {
    m_timerStart = GetTickCount();
    return m_timerStart;
}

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

void EventScriptPlayer::BuildCandidates() {
    const int protagonist = GetProtagonistId();
    CEventPerson& p = GetPerson(protagonist);
    const int faction = p.GetFactionId();
    const int kind = GetFactionKind(faction);
    for (auto& group : m_candidates)
        for (uint32_t& c : group) c = static_cast<uint32_t>(GenericPersonOfKind(kind));
    m_candidatesBuilt = 1;
    if (kind >= FACTION_KIND_NONE) return;
    const int home = p.GetHomePlaceId();
    auto chosen = [this](int id) {
        for (auto& group : m_candidates)
            for (uint32_t c : group)
                if (static_cast<int>(c) == id) return true;
        return false;
    };
    for (int group = 0; group < 2; ++group) {
        if (group == 0 && p.GetClassGrade() == 4) continue;
        // The members at his home place: his own subordinates, or anyone of
        // his faction; never a head of a faction nor one already taken.
        std::vector<int> found;
        for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
            if (id == protagonist) continue;
            CEventPerson& q = GetPerson(id);
            if (!q.bExists() || q.GetFactionId() != faction || q.GetHomePlaceId() != home) continue;
            if (group == 0 && q.GetStoredSuperior() != protagonist) continue;
            if (q.IsClassInTopSet() || chosen(id)) continue;
            found.push_back(id);
        }
        if (found.empty()) continue;
        // The largest first; equals keep the order they were found in.
        auto best = [&found](auto key) {
            std::stable_sort(found.begin(), found.end(), [&](int a, int b) { return key(a) > key(b); });
            const int id = found.front();
            found.erase(found.begin());
            return id;
        };
        m_candidates[group][0] = static_cast<uint32_t>(
            best([](int id) { return GetPerson(id).bExists() ? GetPerson(id).GetOwnMerit() : 0; }));
        if (!found.empty()) m_candidates[group][1] = static_cast<uint32_t>(best([](int id) { return GetPerson(id).GetBaseAbility(2); }));
        if (!found.empty()) m_candidates[group][2] = static_cast<uint32_t>(best([](int id) { return GetPerson(id).GetBaseAbility(1); }));
    }
}
