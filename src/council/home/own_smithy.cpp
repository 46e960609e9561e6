// The own smithy: smelting iron from iron sand and charcoal, mixing
// gunpowder, forging weapons and crossbows, disposing of made weapons and
// closing the smithy; smith titles for the weapons forged.
#include "council/home/own_establishments.h"

#include "council/home/own_rules.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "persons/interaction_talk.h"
#include "sim/band_commissions.h"
#include "sim/random_alt.h"
#include "ui/message_text.h"
#include "ui/popup_menu.h"
#include "world/calendar.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/job_types.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/sorted_lists.h"
#include "world/succession.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kIron = 64, kCharcoal = 73, kSulphur = 66, kSaltpetre = 69, kGunpowder = 95;
// The order matters. The first five cards each add to the weapon score; 1095 stands last because
// it adds nothing and counts only towards the full set that opens the all-out choice.
constexpr int kWeaponCards[6] = {1096, 1097, 1098, 1099, 1100, 1095};
// Only 1103 adds to the crossbow score, but all four are needed for the all-out choice.
constexpr int kCrossbowCards[4] = {1102, 1094, 1095, 1103};

COfficer& Hero() { return GetProtagonist(); }
CProtagonist& State() { return GetProtagonistTable(); }
int Goods(int g) { return State().GetGoodsCount(g); }
// A good without a record weighs nothing.
int GoodsWeight(int g) {
    const GoodsRecord* row = GetGoodsRecord(g);
    return row ? row->weight : 0;
}
// Negative when he is overloaded; MostSmeltDays turns that into 0 days.
int FreeWeight() { return State().nGetMaxCarriedWeight() - State().nGetCarriedWeight(); }
int Countdown() { return GetWorld().CWorldHeader::Record().councilCountdown; }
// Low health alone is enough to refuse work, even when he is not ill.
bool IsUnwell() { return Hero().bIsIll() || State().GetHealth() < 30; }

// Gives the ownership query the plain signature that SmithTitleToGrant takes as its callback.
int Owns(int entry) { return ProtagonistOwnsCatalogueEntry(entry); }

void Text(int message) { InteractionTalk().Narrate(static_cast<MessageId>(message)); }

// A single owned card is shown alone; with more, the whole list goes to the group display, and
// with none nothing is shown.
void ShowCards(const int* cards, int n) {
    int owned = 0, last = 0;
    for (int i = 0; i < n; ++i)
        if (Owns(cards[i])) {
            ++owned;
            last = cards[i];
        }
    if (owned == 1) ShowOwnedCatalogueCard(last);
    else if (owned > 1) ShowOwnedCatalogueCards(cards, n, 14579);
}

// One day's change of goods must stay within the carrying limit.
bool FitsOneDay(const int* goods, const int* change, int n) {
    CProtagonist& s = State();
    // The real counts are changed for a moment so that the game's own weight sum gives the answer,
    // then put back. Each good may stand in the list once only, since a second entry would
    // overwrite the first one's change.
    std::vector<int> kept;
    kept.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) kept.push_back(s.GetGoodsCount(goods[i]));
    for (int i = 0; i < n; ++i) s.SetGoodsCount(goods[i], std::max(0, kept[i] + change[i]));
    const bool fits = s.nGetCarriedWeight() <= s.nGetMaxCarriedWeight();
    // Must run whether or not the day fits, or the trial would stay in his stock.
    for (int i = 0; i < n; ++i) s.SetGoodsCount(goods[i], kept[i]);
    return fits;
}

// The disposal of a forged piece; each returns 1 when done.
int DiscardForgedItem(int item, const char* label) {
    if (!InteractionTalk().AskYesNoText(14616)) return 0;
    g_MessageText.SetStringArg(label, 0);
    Text(14617);
    GetItemById(item).ClearCustom();
    return 1;
}

int StoreForgedCrossbowInCastle(int item) {
    if (!InteractionTalk().AskYesNoText(14618)) return 0;
    Text(14619);
    COfficer& me = Hero();
    // The job counts the crossbow whatever his class, up to 60000. The castle's stock grows only
    // when his class is in the upper set and his home is a valid place, so one crossbow can count
    // for both.
    if (me.HasJob(8)) me.SetJobResult(std::min(60000, me.GetJobResult() + 1));
    if (me.IsClassInUpperSet() && bIsValidPlaceId(me.GetHomePlaceId()))
        GetPlaceById(me.GetHomePlaceId()).AddCrossbows(1);
    // From here the crossbow exists only as a count, so its custom slot is given free for the next
    // piece.
    GetItemById(item).ClearCustom();
    return 1;
}

int StoreForgedCrossbowInShop(int item) {
    if (!InteractionTalk().AskYesNoText(14620)) return 0;
    Text(14621);
    COfficer& me = Hero();
    if (me.HasJob(98)) me.SetJobResult(std::min(60000, me.GetJobResult() + 1));
    const int f = me.GetFactionId();
    if (me.IsClassInUpperSet() && bIsMerchantHouseFactionId(f)) {
        CMerchantHouse& house = GetMerchantHouseTable().GetHouse(FactionIdToMerchantHouseIndex(f));
        // The house's stock grows only if he manages one of its branches; otherwise just the job
        // result, if he has that job, goes up.
        const int branch = house.nFindBranchOfManager(Me());
        if (branch < BRANCH_NONE) house.AddBranchAmount2(branch, 1);
    }
    GetItemById(item).ClearCustom();
    return 1;
}

// Naming and discarding are open for any piece. The two stores take crossbows only, and need
// either the matching job or an upper class in the matching kind of faction.
void UpdateForgeDisposalShown(uint32_t shown[4], int kind) {
    COfficer& me = Hero();
    const bool crossbow = kind == 5;
    shown[0] = shown[1] = 1;
    shown[2] = crossbow && (me.HasJob(8) || (me.GetFactionKind() == FACTION_KIND_FORCE && me.IsClassInUpperSet()));
    shown[3] =
        crossbow && (me.HasJob(98) || (me.GetFactionKind() == FACTION_KIND_MERCHANT_HOUSE && me.IsClassInUpperSet()));
}

}  // namespace

// ------------------------------------------------------------------ lists

int nListOwnWeapons(std::vector<uint32_t>& out) {
    out.clear();
    // Only the custom slots are searched, since the constant items below them are never his own
    // work.
    for (int id = CONSTANT_ITEM_COUNT; id < ITEM_COUNT; ++id) {
        CItem& item = GetItemById(id);
        if (item.IsUsed() && item.GetCategory() == 0 && item.GetCount() != 0) out.push_back(static_cast<uint32_t>(id));
    }
    if (!out.empty()) SortItemIds(0, out.data(), static_cast<int>(out.size()), 3);
    return static_cast<int>(out.size());
}

// At most one title comes with each forging, so a master's first weapons climb the titles one by
// one.
void GrantSmithTitle(int grade) {
    const int entry = SmithTitleToGrant(grade, Owns);
    if (entry) GrantCatalogueEntry(entry, 1);
}

// ------------------------------------------------------------------- menu

void COwnSmithyScene::UpdateMenuShown(uint32_t shown[6]) {
    // The slot is picked again each time the menu is built. ForgeWeapon relies on this value, so
    // it must not be called before the menu has been updated.
    m_reserved = FindFreeCustomItem();
    std::vector<uint32_t> weapons;
    // Cards open the work: 1095 smelting, 1094 gunpowder, any of 1096 to 1100 weapons and 1102
    // crossbows. Disposal needs a weapon to dispose of, and closing is open to him at any time.
    shown[0] = Owns(1095);
    shown[1] = Owns(1094);
    shown[2] = 0;
    for (int c = 1096; c <= 1100; ++c) shown[2] = shown[2] || Owns(c);
    shown[3] = Owns(1102);
    shown[4] = nListOwnWeapons(weapons) > 0 ? 1 : 0;
    shown[5] = 1;
}

void COwnSmithyScene::RunOwnMenu() {
    static const char* const text[6] = {"製鐵", "調製火藥", "製作武具", "製作強弩", "處分武具", "關閉鐵匠鋪"};
    static const char* labels[6] = {};
    while (bIsActive()) {
        uint32_t shown[6];
        // Worked out on every pass, because the last entry may have used the free slot or changed
        // the weapons he holds.
        UpdateMenuShown(shown);
        const int entry = AskOwnMenu(text, labels, 6, shown, 0);
        switch (entry) {
        case 0: SmeltIron(); break;
        case 1: MixGunpowder(); break;
        case 2: ForgeWeapon(0); break;
        // Kind 5 goes straight to the crossbow, while 0 makes ForgeWeapon ask which weapon.
        case 3: ForgeWeapon(5); break;
        case 4: DisposeWeapon(); break;
        case 5: CloseSmithy(); break;
        default: return;
        }
    }
}

// Answers 1 after he has said why he will not work: the council is 20 or less away, or he is
// unwell. Forging makes its own test with a wider margin.
int COwnSmithyScene::bRefuseWork() {
    // NOLINTNEXTLINE(misc-redundant-expression) 255 marks no council; the test names it
    if (Countdown() != COUNTDOWN_OFF && Countdown() <= 20) {
        ISay(14628, m_keeper);
        return 1;
    }
    if (IsUnwell()) {
        ISay(14630, m_keeper);
        return 1;
    }
    return 0;
}

// The other settings keep their defaults: the council's summons stops the work, and no patient can
// come, so the answer does not exceed the days asked for.
int COwnSmithyScene::nWork(int days, int question) {
    OwnWorkLoop how;
    how.picture = 102407;
    how.illMessage = 14581;
    return nWorkDays(days, question, how);
}

// --------------------------------------------------------------- smelting

void COwnSmithyScene::SmeltIron() {
    // The refusals run from his own state through the materials to the room for the result, and
    // the first that applies is the only one told. Nothing is spent before the work is over.
    if (bRefuseWork()) return;
    CProtagonist& s = State();
    // Iron sand is counted apart from the goods, so it has its own message and does not enter the
    // weight trial below.
    if (s.GetIronSand() < 10) {
        Text(14570);
        return;
    }
    if (Goods(kCharcoal) < 10) {
        g_MessageText.SetGoodsArg(kCharcoal, 0);
        Text(14571);
        return;
    }
    if (Goods(kIron) >= 600) {
        Text(14574);
        return;
    }
    const int goods[2] = {kCharcoal, kIron}, change[2] = {-10, 10};
    if (!FitsOneDay(goods, change, 2)) {
        Text(14575);
        return;
    }
    g_MessageText.SetNumberArg(10, 0);
    g_MessageText.SetGoodsArg(kIron, 0);
    Text(14576);
    const int most = MostSmeltDays(Goods(kIron), s.GetIronSand(), Goods(kCharcoal), FreeWeight(), GoodsWeight(kIron),
                                   GoodsWeight(kCharcoal));
    // Can still be 0 after the checks above: 595 iron passes the test against 600, but (600 - 595)
    // / 10 leaves no whole day.
    if (most < 1) return;
    const int days = InteractionTalk().AskAmount(1, most, Big5C("日"), Big5C("要製造多少天呢？\n（1～%d）"));
    if (days < 1) return;
    ShowOwnedCatalogueCard(1095);
    // Everything is settled by the days really worked. If 12 were asked and he stops after 5, 50
    // sand and 50 charcoal go, 50 iron comes, and the closing text is the one for work broken off.
    const int d = std::min(nWork(days, 14580), days);
    if (d <= 0) return;
    s.SubIronSand(10 * d);
    s.SubGoodsCount(kCharcoal, 10 * d);
    s.AddGoodsCount(kIron, 10 * d);
    s.AddGatherCount(d);
    // Work 15 counts down what is still to be made and stops at 0: with 45 left, 5 days bring it
    // to 0, not -5.
    if (s.IsDoingWork(15)) s.SetJobCounter(0, std::max(0, s.GetJobCounter(0) - 10 * d));
    g_MessageText.SetNumberArg(static_cast<uint32_t>(10 * d), 0);
    g_MessageText.SetGoodsArg(kIron, 0);
    Text(d < days ? 14583 : 14582);
}

void COwnSmithyScene::MixGunpowder() {
    if (bRefuseWork()) return;
    CProtagonist& s = State();
    // Serves both as the count of missing materials and as the argument number for the next name.
    // With two missing, arguments 0 and 1 are filled and the text for two is shown.
    int missing = 0;
    for (const int g : {kCharcoal, kSaltpetre, kSulphur})
        if (Goods(g) < 10) g_MessageText.SetGoodsArg(static_cast<uint32_t>(g), missing++);
    if (missing) {
        Text(missing == 1 ? 14571 : missing == 2 ? 14572 : 14573);
        return;
    }
    if (Goods(kGunpowder) >= 600) {
        Text(14574);
        return;
    }
    // A day uses 30 units of three goods and makes 30 of one, so the load changes only by the
    // difference in their weights.
    const int goods[4] = {kCharcoal, kSaltpetre, kSulphur, kGunpowder}, change[4] = {-10, -10, -10, 30};
    if (!FitsOneDay(goods, change, 4)) {
        Text(14575);
        return;
    }
    g_MessageText.SetNumberArg(30, 0);
    g_MessageText.SetGoodsArg(kGunpowder, 0);
    Text(14584);
    const int most = MostGunpowderDays(Goods(kGunpowder), Goods(kCharcoal), Goods(kSaltpetre), Goods(kSulphur));
    // Covers a stock just under the limit: at 590 gunpowder the room of 10 is less than a day's
    // 30.
    if (most < 1) return;
    const int days = InteractionTalk().AskAmount(1, most, Big5C("日"), Big5C("要調製多少天呢？\n（1～%d）"));
    if (days < 1) return;
    ShowOwnedCatalogueCard(1094);
    const int d = std::min(nWork(days, 14586), days);
    if (d <= 0) return;
    // All three materials go in step, 10 a day each; 4 days take 40 of each and give 120
    // gunpowder.
    for (const int g : {kCharcoal, kSaltpetre, kSulphur}) s.SubGoodsCount(g, 10 * d);
    s.AddGoodsCount(kGunpowder, 30 * d);
    s.AddGunpowderExperience(d);
    // A higher level learns more slowly, and the division drops the rest: 20 days at level 1 bring
    // 10, but 2 days at level 2 bring nothing.
    AddProtagonistSkillExperience(2, d / (Hero().GetRawSkillLevel(2) + 1), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(30 * d), 0);
    g_MessageText.SetGoodsArg(kGunpowder, 0);
    Text(d < days ? 14588 : 14587);
}

// ---------------------------------------------------------------- forging

void COwnSmithyScene::ForgeWeapon(int kind) {
    // The piece is made in a custom slot, so a free one is demanded before anything else. Then
    // come the refusals, 30 days of work, the rolls, the filling of the slot, and at the end a
    // disposal that must either name the piece or free the slot.
    if (m_reserved < CONSTANT_ITEM_COUNT || m_reserved >= ITEM_COUNT) {
        g_MessageText.SetNumberArg(300, 0);
        Text(14631);
        return;
    }
    // NOLINTNEXTLINE(misc-redundant-expression) 255 marks no council; the test names it
    if (Countdown() != COUNTDOWN_OFF && Countdown() <= 35) {
        ISay(14629, m_keeper);
        return;
    }
    // Comes after the council test, whose limit of 35 leaves room for the full 30 days of forging.
    if (IsUnwell()) {
        ISay(14630, m_keeper);
        return;
    }
    if (Goods(kIron) < 10) {
        g_MessageText.SetGoodsArg(kIron, 0);
        Text(14571);
        return;
    }
    // Here 0 means that the kind is still to be asked; the answer then replaces it, and a 0 now
    // stands for the first weapon. A crossbow skips both the menu and the confirmation.
    if (kind == 0) {
        static const char* labels[5] = {};
        for (int i = 0; i < 5; ++i) labels[i] = GetForgeKind(i).label;
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 5, 0x5B, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        kind = InteractionTalk().AskMenu(&menu, Me(), 14589, m_keeper);
        if (kind < 0 || kind > 4) return;
        g_MessageText.SetStringArg(GetForgeKind(kind).counter, 0);
        g_MessageText.SetStringArg(GetForgeKind(kind).label, 1);
        g_MessageText.SetNumberArg(10, 0);
        g_MessageText.SetNumberArg(30, 1);
        if (!InteractionTalk().AskYesNoText(14590)) return;
    }
    const bool crossbow = kind == 5;
    const ForgeKind& row = GetForgeKind(kind);
    const int* cards = crossbow ? kCrossbowCards : kWeaponCards;
    const int cardCount = crossbow ? 4 : 6;
    ShowCards(cards, cardCount);
    g_MessageText.SetNumberArg(10, 0);
    g_MessageText.SetGoodsArg(kIron, 0);
    CProtagonist& s = State();
    const int d = nWork(30, 14592);
    // The iron is gone and the days count as experience even when the work was broken off; only
    // the full 30 days yield a piece.
    s.SubGoodsCount(kIron, 10);
    if (crossbow) s.AddCrossbowCraftExperience(d);
    else s.AddBladeCraftExperience(d);
    if (d < 30) {
        Text(14591);
        return;
    }
    // The slot may have been taken while he worked.
    if (!bIsValidItemId(m_reserved) || GetItemById(m_reserved).IsUsed()) {
        g_MessageText.SetNumberArg(300, 0);
        Text(14631);
        return;
    }
    // Read after the work has added its days, so this forging already helps its own roll.
    const int G = s.GetCraftExperience(0), I = s.GetCraftExperience(1), B = s.GetCraftExperience(2),
              C = s.GetCraftExperience(3);
    int r = 0, feel = 0;
    if (crossbow) {
        // The sum is capped at 65535 because Rand takes 16 bits and a larger one would wrap to a
        // small range. More experience widens the roll and so raises the possible score.
        r = Rand(static_cast<uint16_t>(std::min(65535, I + G + B)));
        // The roll as a percentage of 3000 for a crossbow and of 2000 for other weapons: 1500
        // gives 50 here. It steers what he says and whether he may go all out, but not the score.
        feel = r * 100 / 3000;
    } else {
        r = Rand(static_cast<uint16_t>(std::min(65535, B + I)));
        feel = r * 100 / 2000;
    }
    bool allCards = true;
    for (int i = 0; i < cardCount; ++i) allCards = allCards && Owns(cards[i]);
    int counted = 0;
    // A crossbow can gain one card's worth of score, a weapon up to five.
    if (crossbow) counted = Owns(1103);
    else
        for (int i = 0; i < 5; ++i) counted += Owns(cards[i]);
    COfficer& me = Hero();
    bool allOut = false;
    // A middling feel only draws a remark. The choice to go all out comes at the extremes, 15 and
    // below or 86 and above, and only with the full set of cards and in good health; a weapon roll
    // of 300 gives 15 and qualifies.
    if (feel >= 16 && feel <= 85) {
        ISay(feel <= 40 ? 14595 : feel <= 60 ? 14596 : 14597, m_keeper);
    } else if (allCards && !IsUnwell()) {
        static const char* labels[2] = {};
        labels[0] = Big5C("按常規來完成");
        labels[1] = Big5C("傾全力來完成");
        MenuDesc menu;
        InitMenuDesc(&menu, labels, 2, 0x58, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 13);
        if (InteractionTalk().AskMenu(&menu, Me(), 14593, m_keeper) == 1) {
            allOut = true;
            ISay(14594, m_keeper);
        }
    } else {
        ISay(14593, m_keeper);
    }
    // Five of the six weapon cards are shown, leaving out 1095, which adds no score.
    ShowOwnedCatalogueCards(cards, crossbow ? 4 : 5, 14579);
    // Five cards and a roll of 1600 make 4100, index 41, which reaches the top row of grade 7.
    const int score = crossbow ? ForgeCrossbowScore(I, C, r, counted) : ForgeWeaponScore(counted, r);
    const int index = score / 100;
    const ForgeOutcome o = GetForgeOutcome(index);
    const int g = o.grade;
    // Rows without a bonus have a roll range of 0, which is not passed to Rand.
    int b = o.bonusRoll ? Rand(static_cast<uint16_t>(o.bonusRoll)) : 0;
    int e = Rand(static_cast<uint16_t>(o.valueRoll));
    const int c = o.bonusTop, f = o.valueTop;
    const int L = me.GetLuck(), S = GetLuckDayState(m_keeper);
    const int health = s.GetHealth();
    bool healthSpent = false;
    // Ordinary work may have its value rolled again; an all-out piece keeps its first roll, and so
    // does grade 0.
    if (!allOut && g > 0 && f > 0) {
        // A poor roll, up to 20 percent of the top, gets a second try if he is healthy, the day
        // state is 2 or luck helps. With a top of 249 a 40 is 16 percent and qualifies; luck 2
        // makes the chance 24.
        if (e * 100 / f <= 20 && (health >= 65 || S == 2 || Chance(static_cast<uint32_t>(L * 8 + 8))))
            e = Rand(static_cast<uint16_t>(f + 1));
        // Looks at the value as it now stands, so a good second roll can be lost again. From 80
        // percent up he keeps it only if he is fit and the chance, smaller with more luck, passes
        // him by.
        if (e * 100 / f >= 80) {
            const bool fit = health > 30 && !me.bIsIll() && S != 0;
            if (!fit || Chance(static_cast<uint32_t>((4 - L) * 8))) e = Rand(static_cast<uint16_t>(f + 1));
        }
    }
    if (g >= 5) {
        if (b == 0 && !allOut) {
            const int weapon = s.GetEquippedWeapon(), armour = s.GetEquippedArmour();
            const bool armed = bIsValidItemId(weapon) && GetItemById(weapon).GetGrade() > 0 && bIsValidItemId(armour) &&
                               GetItemById(armour).GetGrade() > 0;
            if (S == 2 || Chance(static_cast<uint32_t>(L * 8 + 8)))
                // NOLINTNEXTLINE(bugprone-branch-clone) the cases follow the original's order
                b = Rand(static_cast<uint16_t>(c + 1));
            else if (!(me.IsBeforeDeathYear() && armed)) b = Rand(static_cast<uint16_t>(c + 1));
        }
        // The top bonus is 2 for grade 5 and 4 above it. An all-out piece keeps it at the price of
        // his health; an ordinary one keeps it only if he is fit and luck does not fail him, and
        // otherwise it is rolled again.
        if (b == c) {
            if (allOut) {
                SetProtagonistHealth(1);
                healthSpent = true;
            } else if (!(health > 30 && !me.bIsIll() && S != 0 && !Chance(static_cast<uint32_t>((4 - L) * 8)))) {
                b = Rand(static_cast<uint16_t>(c + 1));
            }
        }
    }
    // Going all out costs the same health when the top bonus was missed or the grade has none; the
    // flag only keeps it from being set twice.
    if (allOut && !healthSpent) SetProtagonistHealth(1);
    // Taken before the slot is filled, since the new piece would otherwise be compared with itself
    // in the smith's comment.
    const int best = nGetHighestCustomWeaponValue();
    const int item = m_reserved;
    CItem& made = GetItemById(item);
    // Clears the slot first so that nothing from an earlier piece remains in fields not set below.
    made.ClearCustom();
    made.SetPicture(ForgedItemPicture(kind, g));
    // The row's base is added to the roll before the factor: grade 6 with a roll of 120 gives (120
    // + 250) * 10 = 3700.
    made.SetValue((e + o.valueBase) * 10);
    made.SetGrade(g);
    made.SetKind(row.itemKind);
    // The roll comes on top of the row's base: grade 6 starts at 6, so a roll of 3 makes 9.
    made.SetAbilityBonus(o.bonusBase + b);
    made.SetBonusAbility(1);
    made.SetInPlay(1);
    InteractionTalk().ShowItem(item);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(g), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(made.GetAbilityBonus()), 1);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(made.GetValue()), 2);
    g_MessageText.SetStringArg(row.label, 0);
    Text(14598);
    GrantSmithTitle(g);
    // Only a crossbow trains this skill: the 30 days bring 10 at level 2.
    if (crossbow) AddProtagonistSkillExperience(2, 30 / (me.GetRawSkillLevel(2) + 1), 0);
    // The smith's comment.
    const int B2 = s.GetCraftExperience(2), I2 = s.GetCraftExperience(1), C2 = s.GetCraftExperience(3),
              G2 = s.GetCraftExperience(0);
    int comment = 14610;
    // The first remark that fits wins, so the rarest come first. At index 41 a roll of 650 is
    // worth 16500, and the best remark needs that to be above every custom weapon he had before.
    if (index > 40 && (b == 4 || e >= 600)) comment = made.GetValue() > best ? 14602 : 14603;
    else if ((index > 35 && b == 4) || e >= 300) comment = 14604;
    else if (feel <= 40 && g < 5 && (b == c || e >= f * 4 / 5)) comment = 14605;
    else if (feel >= 60 && ((g >= 4 && b == 0) || (g > 0 && e <= f / 5))) comment = 14606;
    else if (g < 5 && (b == c || e >= f * 4 / 5)) comment = 14607;
    else if (g == 0) {
        const bool low = crossbow ? (C2 < 500 && G2 < 500 && I2 < 500) : (B2 < 500 && I2 < 500);
        const bool none = crossbow ? (C2 < 300 && G2 < 300 && I2 < 300) : (B2 < 300 && I2 < 300);
        if (!low) comment = 14608;
        else if (none) comment = 14609;
    }
    ISay(static_cast<MessageId>(comment), m_keeper);
    // Named, thrown away or stored: the offer stays until one is done.
    static const char* disposal[4] = {};
    disposal[0] = Big5C("為其命名");
    disposal[1] = Big5C("丟棄");
    disposal[2] = Big5C("作為城裡的物資");
    disposal[3] = Big5C("作為店裡的強弩庫存");
    uint32_t shown[4];
    UpdateForgeDisposalShown(shown, kind);
    // Closing the menu or refusing a confirmation asks again, because the filled slot may not be
    // left without an owner.
    for (;;) {
        // A pending shell request cannot wait for an answer, so the piece is given up and its slot
        // freed.
        if (!CheckNoShellRequest()) {
            made.ClearCustom();
            break;
        }
        MenuDesc menu;
        InitMenuDesc(&menu, disposal, 4, 0x58, nullptr, shown, shown, nullptr, nullptr, nullptr, nullptr, 13);
        const int choice = InteractionTalk().AskMenu(&menu, Me(), 14611, m_keeper);
        int done = 0;
        // NameMadeItem answers 0 when a request ended it, with the slot already freed; testing for
        // the request ends the loop in that case too.
        if (choice == 0) done = NameMadeItem(item, 14615) || !CheckNoShellRequest();
        else if (choice == 1) done = DiscardForgedItem(item, row.label);
        else if (choice == 2 && shown[2]) done = StoreForgedCrossbowInCastle(item);
        else if (choice == 3 && shown[3]) done = StoreForgedCrossbowInShop(item);
        if (done) break;
    }
    // The price of going all out falls due only after the piece is settled. His health was set to
    // 1 above, so he falls ill unless something has raised it since or he is ill already.
    if (allOut) {
        ISay(14622, m_keeper);
        if (!me.bIsIll() && s.GetHealth() < 2) {
            me.SetIll(1);
            g_MessageText.SetPersonArg(static_cast<uint32_t>(Me()), 0);
            Text(10021);
            RedrawStatusPanel();
        }
    }
}

// ---------------------------------------------------------------- disposal

void COwnSmithyScene::DisposeWeapon() {
    ISay(14633, m_keeper);
    std::vector<uint32_t> weapons;
    for (;;) {
        // The list is built anew on each pass, and without a weapon the visit to the menu entry
        // ends.
        if (nListOwnWeapons(weapons) == 0) return;
        InteractionTalk().Close();
        const int item = InteractionTalk().ChooseItem(weapons.data(), static_cast<int>(weapons.size()));
        if (!bIsValidItemId(item) || !CheckNoShellRequest()) {
            ISay(14636, m_keeper);
            return;
        }
        // A weapon that his present job asks for may not go; he says so and chooses again.
        if (IsProtagonistJobTarget(6, item)) {
            ISay(14634, m_keeper);
            continue;
        }
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        // A no leads back to the choice, so the way out is to choose nothing.
        if (!InteractionTalk().AskYesNo(Me(), 14635, m_keeper)) {
            ISay(14636, m_keeper);
            continue;
        }
        ISay(14637, m_keeper);
        g_MessageText.SetItemArg(static_cast<uint32_t>(item), 0);
        Text(14638);
        ISay(14639, m_keeper);
        // Taken from him while the slot still describes the weapon, and only then cleared. One
        // weapon goes each time the entry is chosen.
        TakeItemFromPerson(item, Me(), 1, 1);
        GetItemById(item).ClearCustom();
        return;
    }
}

// Only a yes closes the smithy; a no returns to the menu with nothing changed.
void COwnSmithyScene::CloseSmithy() {
    if (!InteractionTalk().AskYesNo(Me(), 14623, m_keeper)) {
        ISay(14624, m_keeper);
        return;
    }
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(m_place), 0);
    Text(14625);
    ISay(14626, m_keeper);
    const int rival = GetProtagonistRival();
    // A rival with an id from 0 to 999 has a last word, spoken before the calling is given up.
    if (rival >= 0 && rival < 1000) InteractionTalk().Say(rival, 14627, Me());
    // The calling is cleared before the panel is redrawn, so the panel shows the new state by the
    // time he goes home.
    SetProtagonistCalling(0);
    RedrawStatusPanel();
    LeaveHome();
}
