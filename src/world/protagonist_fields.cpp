// The event scripts' plain stores into the protagonist state.
#include "world/protagonist.h"

#include <algorithm>

namespace {
constexpr int kDepositCap = 9999999;
constexpr int kWorkCap = 60000;
constexpr int kCraftCap = 1000;
// The scripts hand over unsigned values: a negative one is above every cap.
uint32_t Capped(int n, int cap) { return std::min(static_cast<uint32_t>(n), static_cast<uint32_t>(cap)); }
}  // namespace

void CProtagonist::SetGold(int n) { m_state.gold = Capped(n, static_cast<int>(PROTAGONIST_GOLD_CAP)); }
void CProtagonist::SetDeposit(int n) { m_state.deposit = Capped(n, kDepositCap); }
void CProtagonist::SetJobBudget(int n) { m_state.workBudget = static_cast<uint16_t>(Capped(n, kWorkCap)); }
void CProtagonist::SetJobResult(int n) { m_state.workResult = static_cast<uint16_t>(Capped(n, kWorkCap)); }

int CProtagonist::nAddJobResult(int n) {
    SetJobResult(std::max(0, static_cast<int>(m_state.workResult) + n));
    return m_state.workResult;
}

void CProtagonist::SetCraftExperience(int i, int n) {
    if (i >= 0 && i < 4) m_state.craftExperience[i] = static_cast<uint16_t>(Capped(n, kCraftCap));
}
