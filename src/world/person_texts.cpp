// The person's texts and counted abilities that the screens show.
#include "engine/big5.h"
#include "ui/message_text.h"
#include "world/catalogue.h"
#include "world/catalogue_records.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_profile.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>

// Each block of 200 officers starts a new thousand: 199 gives 17199, 200 gives 18000, 799 gives
// 20199. Event persons share 20201, townspeople run from 20202 to 20261, and all other ids get
// 20200.
int nGetProfileMessageId(int id) {
    if (id >= 0 && id < 200) return 17000 + id;
    if (id >= 200 && id < 400) return 17800 + id;
    if (id >= 400 && id < 600) return 18600 + id;
    if (id >= 600 && id < 800) return 19400 + id;
    if (id >= 840 && id < 1000) return 20201;
    if (id >= 1000 && id < 1060) return 19202 + id;
    return 20200;
}

std::string CPerson::GetProfileText() const {
    const int id = GetId();
    if (bIsRegisteredOfficerId(id)) return GetPersonTable().GetRegisteredProfileText(id);
    // The person must be set before GetText, so that a text naming its person can be filled in.
    g_MessageText.SetPersonArg(static_cast<uint32_t>(id), 0);
    const char* text = g_MessageText.GetText(static_cast<MessageId>(nGetProfileMessageId(id)));
    return text ? std::string(text) : std::string();
}

const char* CPerson::GetClassLabel() const {
    return GetClassTitle(IsProtagonist() ? GetProtagonistDisplayClass() : GetClass());
}

int CPerson::nGetAbility(int i) const {
    if (i < 0 || i >= 5) return 0;
    int v = GetBaseAbility(i);
    // Illness halves the base alone, before the bonus, and only the larger bonus counts: base 81,
    // title 5 and item 8 give 40 + 8 = 48.
    if (bIsIll()) v /= 2;
    const int id = GetId();
    if (id >= 0 && id < CORE_PERSON_COUNT) v += std::max(GetTitleAbilityBonus(id, i), GetItemAbilityBonus(id, i));
    return v;
}

int GetTitleAbilityBonus(int person, int ability) {
    if (person < 0 || person >= CORE_PERSON_COUNT) return 0;
    const CPerson& p = GetPersonOrTownspersonById(person);
    int best = 0;
    for (int t = 0; t < TITLE_COUNT; ++t) {
        if (!p.HoldsTitle(t)) continue;
        // The top three bits name the ability and the low five the bonus: 0x45 is ability 2, bonus
        // 5.
        const uint8_t effect = GetTitleRecord(t).effect;
        if (effect >> 5 == ability) best = std::max(best, effect & 0x1F);
    }
    return best;
}

int GetItemAbilityBonus(int person, int ability) {
    uint32_t items[ITEM_COUNT];
    const int n = QueryItems(items, 0, 0, nullptr, person);
    int best = 0;
    // Items do not add up; the best single one counts.
    for (int k = 0; k < n; ++k) {
        const CItem& item = GetItemById(static_cast<int>(items[k]));
        if (item.GetBonusAbility() == ability) best = std::max(best, item.GetAbilityBonus());
    }
    return best;
}
