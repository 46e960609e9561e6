// The event scripts' plain stores into the protagonist state.
#include "world/protagonist.h"

#include <algorithm>

namespace {
constexpr int kDepositCap = 9999999;
constexpr int kWorkCap = 60000;
constexpr int kCraftCap = 1000;
// The scripts hand over unsigned values: a negative one is above every cap.
uint32_t ProtagonistFieldsCapped(int n, int cap) {
    // The cast makes a negative value huge: SetGold(-1) compares 4,294,967,295 with the cap and
    // stores 1,000,000, not 0.
    return std::min(static_cast<uint32_t>(n), static_cast<uint32_t>(cap));
}
}  // namespace

void CProtagonist::SetGold(int n) { m_state.gold = ProtagonistFieldsCapped(n, static_cast<int>(PROTAGONIST_GOLD_CAP)); }
void CProtagonist::SetDeposit(int n) { m_state.deposit = ProtagonistFieldsCapped(n, kDepositCap); }
void CProtagonist::SetJobBudget(int n) {
    m_state.workBudget = static_cast<uint16_t>(ProtagonistFieldsCapped(n, kWorkCap));
}
void CProtagonist::SetJobResult(int n) {
    m_state.workResult = static_cast<uint16_t>(ProtagonistFieldsCapped(n, kWorkCap));
}

namespace {
// Adds in int before narrowing, so neither a negative step nor a large one wraps the 16-bit field:
// 590 + 20 stores 600, and 5 - 8 stores 0. The stored value is the answer, and subtraction is done
// by passing a negative n.
uint16_t AddCapped(uint16_t& field, int n, int cap) {
    field = static_cast<uint16_t>(std::clamp(static_cast<int>(field) + n, 0, cap));
    return field;
}
}  // namespace

int CProtagonist::AddHerbs(int n) { return AddCapped(m_state.values[1], n, 600); }
int CProtagonist::AddIronSand(int n) { return AddCapped(m_state.values[0], n, 600); }
int CProtagonist::SubIronSand(int n) { return AddCapped(m_state.values[0], -n, 600); }
int CProtagonist::AddGatherCount(int n) { return AddCapped(m_state.craftExperience[1], n, 1000); }
int CProtagonist::AddGunpowderExperience(int n) { return AddCapped(m_state.craftExperience[0], n, kCraftCap); }
int CProtagonist::AddBladeCraftExperience(int n) { return AddCapped(m_state.craftExperience[2], n, kCraftCap); }
int CProtagonist::AddCrossbowCraftExperience(int n) { return AddCapped(m_state.craftExperience[3], n, kCraftCap); }
int CProtagonist::AddMeditationExperience(int n) { return AddCapped(m_state.meditationExperience, n, 60000); }

int CProtagonist::nAddJobResult(int n) {
    // The floor at 0 has to come first, because SetJobResult would turn a negative sum into the
    // cap: a result of 5 with n = -8 becomes 0 instead of 60,000.
    SetJobResult(std::max(0, static_cast<int>(m_state.workResult) + n));
    return m_state.workResult;
}

void CProtagonist::SetCraftExperience(int i, int n) {
    // An index outside 0..3 is ignored without a message.
    if (i >= 0 && i < 4) m_state.craftExperience[i] = static_cast<uint16_t>(ProtagonistFieldsCapped(n, kCraftCap));
}
