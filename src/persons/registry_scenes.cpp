/*
 * Shows a person's registration and then everything that it sets off. ShowPersonRegistration marks
 * him seen and works through a stack: FindRelatedPerson brings in the others of his set,
 * CheckRegistrationGroups brings in the reward of a completed group, and each newcomer is examined
 * in the same way. The seen flags in g_SystemFile are the shared state that prevents repeats and
 * brings the chain to an end. The group scenes are built from common portrait helpers, which skip
 * drawing and waiting when there is no UI, while the flags are still set. The scene of ten persons
 * uses the same helpers but touches no flags.
 */
#include "persons/registry_scenes.h"

#include "engine/base.h"
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "shell/system_file.h"
#include "ui/card_window.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "world/ids.h"
#include "world/world_notices.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kNone = PERSON_NONE;
constexpr int kBlankFace = CATALOGUE_NONE;
constexpr uint32_t kPortraitZ = 1791;
constexpr uint32_t kRelatedText = 16569, kRegisteredText = 10707, kSixthText = 10708, kRewardText = 1;
const CPoint kRewardPoint{340, 156};
const CPoint kCaptionPoint{-1, 460};

constexpr int kSetOfFour[4] = {16, 25, 293, 754};
constexpr int kTriples[7][3] = {{103, 524, 589}, {62, 599, 641}, {206, 688, 797}, {64, 99, 332},
                                {310, 507, 37},  {46, 349, 394}, {53, 219, 449}};
// The pairs are searched from the last to the first, so the later entry wins for a person listed
// twice: 296 is matched with 342 and not with 356.
constexpr int kPairs[52][2] = {
    {402, 434}, {178, 416}, {255, 354}, {353, 395}, {144, 168}, {177, 710}, {137, 550}, {296, 356}, {684, 785},
    {30, 435},  {76, 746},  {93, 205},  {283, 610}, {424, 560}, {268, 526}, {583, 643}, {6, 94},    {57, 457},
    {42, 744},  {565, 748}, {8, 98},    {165, 663}, {552, 612}, {190, 553}, {91, 716},  {28, 447},  {563, 709},
    {142, 726}, {483, 697}, {175, 497}, {34, 340},  {538, 595}, {156, 333}, {511, 675}, {528, 789}, {621, 702},
    {2, 588},   {654, 731}, {29, 346},  {225, 525}, {566, 207}, {236, 276}, {324, 685}, {286, 556}, {60, 486},
    {520, 677}, {361, 450}, {296, 342}, {89, 321},  {593, 674}, {705, 765}, {708, 790}};

// The portrait places of the four kinds of group.
constexpr CPoint kLayout0[7] = {{148, 112}, {340, 112}, {532, 112}, {80, 336}, {248, 336}, {416, 336}, {584, 336}};
constexpr CPoint kLayout1[5] = {{248, 112}, {432, 112}, {172, 336}, {340, 336}, {508, 336}};
constexpr CPoint kLayout2[4] = {{80, 224}, {248, 224}, {416, 224}, {584, 224}};
constexpr CPoint kLayout3[3] = {{164, 224}, {340, 224}, {516, 224}};

// The kind selects both the group size and the layout. Only the first kGroupSize[kind] members are
// real; the remaining places are filled with 0, which is itself in the range of person ids and
// must not be read as a member.
struct RegistryGroup {
    int kind;
    std::array<int, 7> members;
    int reward;
    uint32_t message;
};
// Each size must equal the length of the layout at the same index in kLayouts, because the scenes
// read one point per member.
constexpr int kGroupSize[4] = {7, 5, 4, 3};
constexpr const CPoint* kLayouts[4] = {kLayout0, kLayout1, kLayout2, kLayout3};
// The order decides which group is played first when a person completes several. A reward may
// belong to another set and carry the chain on: 507, the reward for 651, 302 and 48, also stands
// in a triple with 310 and 37.
constexpr RegistryGroup kGroups[20] = {
    {0, {223, 224, 230, 233, 612, 615, 793}, 379, 10350},
    {1, {125, 116, 506, 659, 721}, 518, 10348},
    {1, {25, 75, 545, 658, 670}, 516, 10347},
    {2, {332, 652, 335, 62}, 506, 10361},
    {2, {145, 146, 553, 606}, 785, 10351},
    {2, {298, 750, 523, 592}, 449, 10343},
    {3, {651, 302, 48}, 507, 10354},
    {3, {706, 703, 114}, 704, 10344},
    {3, {101, 58, 129}, 327, 10342},
    {3, {4, 49, 211}, 16, 10353},
    {3, {175, 185, 502}, 124, 10345},
    {3, {434, 501, 678}, 629, 10346},
    {3, {70, 539, 640}, 515, 10349},
    {3, {462, 200, 225}, 466, 10355},
    {3, {134, 773, 778}, 167, 10352},
    {3, {298, 360, 634}, 453, 10356},
    {3, {720, 265, 314}, 722, 10357},
    {3, {208, 750, 62}, 361, 10358},
    {3, {659, 620, 351}, 341, 10359},
    {3, {42, 86, 259}, 283, 10360},
};

constexpr int kTenPersons[10] = {706, 705, 15, 142, 726, 767, 218, 40, 276, 364};
constexpr CPoint kTenLayout[10] = {{36, 112}, {188, 112}, {340, 112}, {492, 112}, {644, 112},
                                   {36, 336}, {188, 336}, {340, 336}, {492, 336}, {644, 336}};

bool IsSeen(int person) { return g_SystemFile.bIsPersonSeen(person) != 0; }
void MarkSeen(int person) { g_SystemFile.SetPersonSeen(person, 1); }
bool HasUi() { return GetUiManager() && GetScreenBuffer(); }

// One step of an animation: the screen shows it and a little time passes.
void Step() {
    if (HasUi()) WaitTenths(2);
}

// The text of a message in a one-shot talk window.
void OneShotText(uint32_t message, const CPoint* point) {
    WorldText(static_cast<int>(message), point);
    g_MessageWindow.End();
}

using Portrait = std::unique_ptr<CPortraitWindow>;

// Gives null when there is no UI. Callers keep the null in its place so that portrait i still
// belongs to member i, and the helpers pass over it.
Portrait NewPortrait(int face, const CPoint& at, uint8_t opacity) {
    if (!HasUi()) return nullptr;
    auto p = std::make_unique<CPortraitWindow>();
    CUpdateScope batch;
    p->Create(face, kPortraitZ, at, nullptr, opacity, 0);
    p->Attach();
    p->SetOpacity(opacity);
    p->SetVisible(1);
    return p;
}

void SetOpacity(const Portrait& p, int value) {
    // The clamp is needed at the end of the fades: 255 - 64 * 4 is -1, which would become 255 in a
    // uint8_t and show the portrait fully instead of hiding it.
    if (p) p->SetOpacity(static_cast<uint8_t>(std::clamp(value, 0, 255)));
}

// The opacity climbs from 15 to 239 in fifteen steps. The pointers lead into the caller's vector,
// which must not grow while they are in use.
void FadeIn(const std::vector<Portrait*>& portraits) {
    for (int n = 1; n <= 15; ++n) {
        {
            CUpdateScope batch;
            for (Portrait* p : portraits) SetOpacity(*p, 255 * n / 16);
        }
        // The update scope has closed by now, so the wait doesn't run inside the batch.
        Step();
    }
}

// The blank over a member becomes his face in a four-step cross-fade.
void RevealFace(Portrait& blank, int person, const CPoint& at) {
    Portrait face = NewPortrait(person, at, 0);
    WorldSound(135);
    for (int k = 1; k <= 4; ++k) {
        {
            CUpdateScope batch;
            SetOpacity(blank, 255 - 64 * k);
            SetOpacity(face, 64 * k - 1);
        }
        Step();
    }
    // The move destroys the blank portrait and puts the face in its slot, so later steps that go
    // through the vector act on the face.
    blank = std::move(face);
}

// Ten steps of 8 lift the portraits by 80: the lower row goes from 336 to 256 and the upper from
// 112 to 32.
void RiseAll(std::vector<Portrait>& portraits) {
    WorldSound(139);
    for (int k = 0; k < 10; ++k) {
        {
            CUpdateScope batch;
            for (Portrait& p : portraits)
                if (p) p->SetPos(CPoint{p->x, p->y - 8});
        }
        Step();
    }
}

// The counterpart to the PauseBGM at the start of a group scene. Clearing the vector destroys the
// portraits within a single batch.
void EndScene(std::vector<Portrait>& portraits) {
    {
        CUpdateScope batch;
        portraits.clear();
    }
    g_GameSound.StopAllSE(0);
    g_GameSound.ResumeBGM();
}

}  // namespace

void ShowPersonRegistration(int person) {
    if (person < 0 || person >= HISTORICAL_PERSON_COUNT || IsSeen(person)) return;
    WorldSound(129);
    {
        CPortraitWindow portrait;
        if (HasUi()) portrait.ShowPortraitCentred(person);
        g_MessageText.SetFaceArg(static_cast<uint32_t>(person), 0);
        OneShotText(kRegisteredText, nullptr);
        // The first person the player meets himself, after the five a new
        // system file starts with, gets a word more.
        int seenBefore = 0;
        // The count is taken before the person himself is marked. Marking him earlier would raise
        // it by one and give the extra word to the wrong person.
        for (int id = 0; id < HISTORICAL_PERSON_COUNT; ++id) seenBefore += IsSeen(id) ? 1 : 0;
        if (seenBefore == 5) {
            g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 0);
            OneShotText(kSixthText, nullptr);
        }
    }
    // This must come before the search below: FindRelatedPerson would otherwise return the person
    // himself as the first unseen of his set, and no group that includes him would count as
    // complete.
    MarkSeen(person);
    std::vector<int> stack;
    int x = person;
    // Each push stands for a person newly marked as seen, so the loop must end. The stack hands
    // back the latest arrival first. If x is 507, then 310 and 37 are pushed in that order and 37
    // is examined first.
    for (;;) {
        for (int r = FindRelatedPerson(x); r != kNone; r = FindRelatedPerson(x)) stack.push_back(r);
        const int reward = CheckRegistrationGroups(x);
        if (reward != kNone) {
            stack.push_back(reward);
            // x stays the same, since he can complete more than one group: 62 stands in two of
            // them.
            continue;
        }
        if (stack.empty()) break;
        x = stack.back();
        stack.pop_back();
    }
}

// More than a lookup: the person found has his scene played and is marked seen before the return.
// Repeated calls thus go through the set one by one until PERSON_NONE comes back.
int FindRelatedPerson(int person) {
    auto firstUnseen = [](const int* set, int n) {
        for (int i = 0; i < n; ++i)
            if (!IsSeen(set[i])) return set[i];
        return kNone;
    };
    const int* set = nullptr;
    int n = 0;
    if (std::find(std::begin(kSetOfFour), std::end(kSetOfFour), person) != std::end(kSetOfFour)) {
        set = kSetOfFour;
        n = 4;
    }
    for (int t = 0; !set && t < 7; ++t)
        if (std::find(std::begin(kTriples[6 - t]), std::end(kTriples[6 - t]), person) != std::end(kTriples[6 - t])) {
            set = kTriples[6 - t];
            n = 3;
        }
    for (int p = 0; !set && p < 52; ++p)
        if (kPairs[51 - p][0] == person || kPairs[51 - p][1] == person) {
            set = kPairs[51 - p];
            n = 2;
        }
    // Only the first set containing the person is used, in the order four, triples, pairs. If all
    // its members are seen, the answer is none, even if he also stands in a later set.
    if (!set) return kNone;
    const int related = firstUnseen(set, n);
    if (related != kNone) PlayRelatedPersonScene(person, related);
    return related;
}

// *found is only ever set to 1 here, so the caller must clear it first. It tells whether the
// person is one of the members, apart from whether all are registered.
int AreGroupMembersRegistered(const int* members, int count, int person, int* found) {
    int all = 1;
    for (int i = 0; i < count; ++i) {
        if (members[i] == person) *found = 1;
        if (!IsSeen(members[i])) all = 0;
    }
    return all;
}

int CheckRegistrationGroups(int person) {
    for (const RegistryGroup& g : kGroups) {
        const int count = kGroupSize[g.kind];
        int found = 0;
        // A group counts only if its reward is unseen, all its members are seen and this person is
        // among them. Groups completed without him are left alone.
        if (IsSeen(g.reward) || !AreGroupMembersRegistered(g.members.data(), count, person, &found) || !found) continue;
        PlayGroupRegistrationScene(g.members.data(), kLayouts[g.kind], count, person, g.reward, g.message);
        // Marking the reward keeps the group from being played again. One group is handled per
        // call, and the caller asks again for more.
        MarkSeen(g.reward);
        return g.reward;
    }
    return kNone;
}

void PlayRelatedPersonScene(int person, int related) {
    WorldSound(131);
    {
        CPortraitWindow portrait;
        if (HasUi()) portrait.ShowPortraitCentred(related);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(person), 0);
        g_MessageText.SetPersonArg(static_cast<uint32_t>(related), 1);
        OneShotText(kRelatedText, nullptr);
    }
    MarkSeen(related);
}

// The person who completes the group is held back: his own face waits at opacity 0 while the
// others fade in as blanks and are revealed in turn, and he appears last. If he is not a member,
// self stays -1 and all places start blank.
void PlayGroupRegistrationScene(const int* members, const CPoint* layout, int count, int person, int reward,
                                uint32_t message) {
    g_GameSound.PauseBGM();
    std::vector<Portrait> portraits;
    int self = -1;
    for (int i = 0; i < count; ++i) {
        if (members[i] == person) self = i;
        portraits.push_back(NewPortrait(members[i] == person ? person : kBlankFace, layout[i], 0));
    }
    // The addresses are taken only once portraits is full, because a push_back could move its
    // elements and leave the pointers dangling.
    std::vector<Portrait*> blanks;
    for (int i = 0; i < count; ++i)
        if (i != self) blanks.push_back(&portraits[static_cast<size_t>(i)]);
    FadeIn(blanks);
    for (int i = 0; i < count; ++i)
        if (i != self) RevealFace(portraits[static_cast<size_t>(i)], members[i], layout[i]);
    WorldSound(144);
    if (self >= 0) FadeIn({&portraits[static_cast<size_t>(self)]});
    RiseAll(portraits);
    g_MessageText.SetPersonArg(static_cast<uint32_t>(reward), 2);
    OneShotText(message, &kCaptionPoint);
    Portrait rewardPortrait = NewPortrait(reward, kRewardPoint, 0);
    // A cross-fade in 16 steps: the members go from 239 down to 0 while the reward rises from 15
    // to 255. The reward is kept out of the vector until this is over, so that it isn't faded out
    // with them.
    for (int k = 1; k <= 16; ++k) {
        {
            CUpdateScope batch;
            for (Portrait& p : portraits) SetOpacity(p, 255 - 16 * k);
            SetOpacity(rewardPortrait, 16 * k - 1);
        }
        Step();
    }
    WorldSound(130);
    g_MessageText.SetFaceArg(static_cast<uint32_t>(reward), 0);
    OneShotText(kRewardText, nullptr);
    // From here EndScene removes the reward's portrait together with the members'.
    portraits.push_back(std::move(rewardPortrait));
    EndScene(portraits);
}

// Reveals all the persons from blanks, without a reward or a change to the seen flags. Both arrays
// must hold count entries.
void PlayPortraitGroupScene(const int* persons, const CPoint* layout, int count) {
    g_GameSound.PauseBGM();
    std::vector<Portrait> portraits;
    // A negative count would turn into a huge size in the cast; as 0 it leaves the loops below
    // with nothing to do.
    portraits.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) portraits.push_back(NewPortrait(kBlankFace, layout[i], 0));
    std::vector<Portrait*> all;
    all.reserve(portraits.size());
    for (Portrait& p : portraits) all.push_back(&p);
    FadeIn(all);
    for (int i = 0; i < count; ++i) RevealFace(portraits[static_cast<size_t>(i)], persons[i], layout[i]);
    RiseAll(portraits);
    // The text itself speaks of ten persons, so the caption fits only a count of 10.
    if (HasUi()) TalkText(Big5C("十位名人齊聚一堂。"), &kCaptionPoint);
    for (int k = 1; k <= 16; ++k) {
        {
            CUpdateScope batch;
            for (Portrait& p : portraits) SetOpacity(p, 255 - 16 * k);
        }
        Step();
    }
    EndScene(portraits);
}

void PlayTenPersonScene() { PlayPortraitGroupScene(kTenPersons, kTenLayout, 10); }
