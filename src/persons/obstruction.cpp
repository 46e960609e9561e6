/*
 * Plays the scene in which the protagonist sabotages a rival house's project and settles its
 * result. ContestObstruct finds the project, takes the gold and picks the scene by project kind.
 * Each scene plays its opening, adds notoriety, decides the contest through Contest, and then
 * plays the success or failure dialogue. Strength comes from two skills of the protagonist,
 * defence from the abilities of the rival members at their seat. The defence is kept in g_defence
 * between the contest and the loss, so SuccessText must follow a Contest for the same project.
 */
#include "persons/obstruction.h"

#include "engine/base.h"
#include "engine/screen_buffer.h"
#include "engine/transitions.h"
#include "engine/waits.h"
#include "persons/interaction_talk.h"
#include "persons/town_contest.h"
#include "ui/game_sound.h"
#include "ui/message_text.h"
#include "ui/picture_window.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/player.h"
#include "world/protagonist.h"
#include "world/queries.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>

namespace {

// One row per project kind. In the strength skillA counts double and skillB once; both abilities
// count half in the defence. The measure only decides who speaks for the rival and does not change
// the defence.
struct SceneRow {
    int skillA, skillB;
    int abilityX, abilityY;
    int measure;  // 0 (X + Y) / 2, 1 武力 alone, 2 none
};

// Skills: 5 武藝, 7 詭謀, 8 建築, 11 算術, 12 禮法, 13 辯才, 14 音律;
// abilities: 0 統率, 1 武力, 2 政治, 3 智謀, 4 魅力.
constexpr SceneRow kScenes[6] = {
    {7, 12, 3, 0, 0}, {7, 13, 3, 2, 0}, {8, 13, 3, 1, 1}, {5, 13, 3, 0, 1}, {14, 7, 4, 3, 2}, {7, 11, 2, 1, 0},
};

CPerson& P(int id) { return GetAnyPersonById(id); }
CProtagonist& Hero() { return GetProtagonistTable(); }

void To(int speaker, MessageId id, int listener) { InteractionTalk().Say(speaker, id, listener); }
void RivalArg(int project) {
    g_MessageText.SetAffiliationArg(static_cast<uint32_t>(Hero().GetProjectFaction(project)), 0);
}
// The 7 must match the one in StopLoop, or the looping sound would not be stopped.
void Loop(int sound) { g_GameSound.PlaySE(sound, 0, 7, 1); }
void StopLoop() { g_GameSound.StopSE(7, 0); }
void Sound(int sound) { g_GameSound.PlaySE(sound, 0, 0, 0); }

// Clamping keeps the index into kScenes in range; a kind above 5 is treated as 5 and one below 0
// as 0.
int KindOf(int project) { return std::clamp(Hero().GetProjectKind(project), 0, 5); }

CPictureWindow* g_obstructionPicture = nullptr;

// After the opening: the talk window ends and his notoriety grows.
void Cover() {
    InteractionTalk().Close();
    // Added before the contest is decided, so success and failure cost the same notoriety.
    P(Me()).nAddNotoriety(3);
}

// All kinds but the temple's: the screen dissolves to black, `meanwhile`
// runs (the contest is decided) and the screen dissolves back. One update
// is held from the dissolve out to the dissolve in: closing it between would
// present the scene again over the black.
template <typename Meanwhile>
void InTheDark(Meanwhile meanwhile) {
    CUpdateScope update;
    TransDissolveToColour(0, 0);
    meanwhile();
    TransDissolveFromColour(0, 0);
}

// The rival's defence of the scene under way: the loss after a success
// is drawn with it once the success dialogue has been played.
int g_defence = 0;

// The strength against the rival's defence: 0 success, 1 failure.
int Contest(int project, int* speaker) {
    const int p = ObstructionStrength(KindOf(project));
    // Kept for SuccessText, so that the loss is worked out from the same defence that was just
    // beaten.
    g_defence = ObstructionDefence(project, speaker);
    // Turns the answer round: ObstructionSucceeds gives 1 for success, while the scenes return 0
    // for it.
    return ObstructionSucceeds(project, p, g_defence) ? 0 : 1;
}

// After the success dialogue: the development taken and the text of it.
void SuccessText(int project) {
    // The project loses its development only here, after the dialogue. The number shown is in
    // hundreds.
    const int shown = ApplyObstructionLoss(project, g_defence);
    RivalArg(project);
    g_MessageText.SetPlaceArg(static_cast<uint32_t>(Hero().GetProjectPlace(project)), 0);
    g_MessageText.SetNumberArg(static_cast<uint32_t>(shown), 0);
    InteractionTalk().Narrate(5248);
}

void FailureText(int project) {
    RivalArg(project);
    InteractionTalk().Narrate(5252);
}

}  // namespace

// Levels 4 and 3, for example, give 2 x 4 + 3 = 11.
int ObstructionStrength(int kind) {
    const SceneRow& row = kScenes[std::clamp(kind, 0, 5)];
    CPerson& me = P(Me());
    return 2 * me.GetSkillLevel(row.skillA) + me.GetSkillLevel(row.skillB);
}

// Averages over all members found at the rival's home and picks a spokesman in the same pass.
// Members with abilities 61/40 and 81/71 count 30 + 20 = 50 and 40 + 35 = 75, so the defence is
// 125 / 2 = 62.
int ObstructionDefence(int project, int* speaker) {
    const int faction = Hero().GetProjectFaction(project);
    const SceneRow& row = kScenes[KindOf(project)];
    CFaction& f = GetFactionById(faction);
    uint32_t ids[PERSON_BOUND];
    // Faction ids from 120 up are not searched for members, so their defence is 0.
    const int n = faction < 120 ? QueryPersons(ids, 0, nullptr, faction, f.GetHomePlaceId()) : 0;
    int sum = 0, best = -1, chosen = PERSON_NONE;
    for (int i = 0; i < n; ++i) {
        CPerson& m = P(static_cast<int>(ids[i]));
        const int x = m.nGetAbility(row.abilityX), y = m.nGetAbility(row.abilityY);
        // Each ability is halved on its own, so two odd values lose 1 against halving their sum.
        sum += x / 2 + y / 2;
        // Comes after the sum on purpose: members of the top class set strengthen the defence but
        // do not become the spokesman here.
        if (row.measure == 2 || m.IsClassInTopSet()) continue;
        const int measure = row.measure == 0 ? (x + y) / 2 : m.nGetAbility(1);
        // On a tie the member met first stays the spokesman.
        if (measure > best) {
            best = measure;
            chosen = static_cast<int>(ids[i]);
        }
    }
    // With no member chosen, as with measure 2 or an empty seat, the head of the faction speaks.
    if (speaker) *speaker = chosen < PERSON_BOUND ? chosen : f.GetHeadId();
    // A house with nobody at its seat defends with 0.
    return n > 0 ? sum / n : 0;
}

// Strength 11 against defence 62 gives c = 49. Only a failure is marked here; after a success the
// caller must still run ApplyObstructionLoss, which sets the project value itself.
int ObstructionSucceeds(int project, int strength, int defence) {
    const int c = strength - defence + 100;
    if (c >= 1 && Chance(static_cast<uint32_t>(c))) return 1;
    Hero().SetProjectValue(project, 1);
    return 0;
}

int ApplyObstructionLoss(int project, int defence) {
    CProtagonist& h = Hero();
    // With defence 62 and a draw of 100 this is 100 - 186 + 500 = 414. A high defence could push
    // it below 0, which would add development instead of taking it, hence the max.
    const int r = std::max(0, static_cast<int>(Rand(250)) - 3 * defence + 500);
    const int before = h.GetProjectAmount(project);
    h.SetProjectValue(project, r);
    h.nSubProjectAmount(project, r);
    // Both amounts are cut to hundreds before subtracting, so the text matches what a display in
    // hundreds would show. Taking 414 from 5030 gives 50 - 46 = 4, but from 5000 it gives 50 - 45
    // = 5.
    return before / 100 - h.GetProjectAmount(project) / 100;
}

// Settles an obstruction without any dialogue, from a strength and defence given by the caller. A
// failure leaves *shownLoss at 0; the pointer may be null.
int ObstructionOutcome(int project, int strength, int defence, int* shownLoss) {
    if (shownLoss) *shownLoss = 0;
    if (!ObstructionSucceeds(project, strength, defence)) return 1;
    const int shown = ApplyObstructionLoss(project, defence);
    if (shownLoss) *shownLoss = shown;
    return 0;
}

// The contest is decided before the screen changes, so the darkness and the picture belong to
// success only.
int ObstructTempleProject(int project) {
    ISay(5241, Me());
    To(1083, 5242, Me());
    ISay(5243, Me());
    To(1083, 5244, Me());
    Cover();
    int speaker = PERSON_NONE;
    if (Contest(project, &speaker) == 0) {
        // May be null when no surface could be made. The scene then goes on without the picture,
        // since hiding and freeing do nothing without a window.
        CPictureWindow* picture = CreateObstructionPicture();
        {
            // One update from the dissolve out to the iris: the picture
            // opens on the black, the town not presented again between.
            CUpdateScope update;
            TransDissolveToColour(0, 0);
            if (picture) picture->SetVisible(1);
            RedrawStatusPanelStatusBox();
            TransIris(1, 0);
        }
        Loop(7);
        InteractionTalk().Narrate(5245);
        InteractionTalk().Close();
        StopLoop();
        Sound(18);
        HideObstructionPicture();
        {
            CUpdateScope update;
            // Undoes the dissolve to black made before the picture opened; the window is freed
            // only after it.
            TransDissolveFromColour(0, 0);
        }
        FreeObstructionPicture();
        To(1083, 5246, Me());
        RivalArg(project);
        ISay(5247, 1083);
        SuccessText(project);
        return 0;
    }
    Sound(122);
    To(speaker, 5249, Me());
    To(1083, 5250, Me());
    ISay(5251, 1083);
    FailureText(project);
    return 1;
}

// The looping sound starts with the opening and is stopped in the dark, once the contest is
// decided.
int ObstructSchoolProject(int project) {
    Loop(21);
    RivalArg(project);
    ISay(5253, Me());
    ISay(5254, 1065);
    To(1065, 5255, Me());
    ISay(5256, 1065);
    Cover();
    int speaker = PERSON_NONE, result = 1;
    // The block runs before InTheDark returns, so result and speaker are set when they are read
    // below.
    InTheDark([&] {
        result = Contest(project, &speaker);
        StopLoop();
    });
    if (result == 0) {
        Sound(18);
        To(1068, 5257, Me());
        RivalArg(project);
        To(1070, 5258, Me());
        ISay(5259, 1070);
        SuccessText(project);
        return 0;
    }
    Sound(122);
    To(1076, 5260, Me());
    To(speaker, 5261, Me());
    To(1068, 5262, Me());
    ISay(5263, 1068);
    FailureText(project);
    return 1;
}

int ObstructTownhouseProject(int project) {
    RivalArg(project);
    ISay(5264, Me());
    To(1076, 5265, Me());
    ISay(5266, 1076);
    To(1076, 5267, Me());
    Cover();
    int speaker = PERSON_NONE, result = 1;
    InTheDark([&] { result = Contest(project, &speaker); });
    if (result == 0) {
        Sound(18);
        To(1076, 5268, Me());
        RivalArg(project);
        To(1067, 5269, Me());
        To(1074, 5270, Me());
        // On success the rival's head speaks whoever the spokesman is; the member chosen by
        // Contest is used on failure.
        To(GetFactionById(Hero().GetProjectFaction(project)).GetHeadId(), 5271, Me());
        ISay(5272, 1070);
        SuccessText(project);
        return 0;
    }
    Sound(122);
    To(1076, 5273, Me());
    To(speaker, 5274, Me());
    To(1076, 5275, Me());
    ISay(5276, 1076);
    FailureText(project);
    return 1;
}

int ObstructFestivalProject(int project) {
    ISay(5277, Me());
    To(1083, 5278, Me());
    ISay(5279, 1083);
    To(1083, 5280, Me());
    Cover();
    int speaker = PERSON_NONE, result = 1;
    InTheDark([&] {
        // The loop starts in the dark and goes on into the dialogue, so both outcomes below have
        // to stop it themselves.
        Loop(8);
        result = Contest(project, &speaker);
    });
    if (result == 0) {
        To(1083, 5281, Me());
        StopLoop();
        Sound(18);
        RivalArg(project);
        To(1068, 5282, Me());
        To(1067, 5283, Me());
        ISay(5284, 1067);
        SuccessText(project);
        return 0;
    }
    To(1083, 5281, Me());
    To(1068, 5282, Me());
    StopLoop();
    Sound(122);
    To(speaker, 5285, Me());
    To(1083, 5286, Me());
    To(speaker, 5287, Me());
    ISay(5251, 1076);
    FailureText(project);
    return 1;
}

// Kind 4 has measure 2, so Contest picks no member as spokesman, and neither outcome uses the
// speaker.
int ObstructTeaPartyProject(int project) {
    ISay(5288, Me());
    InteractionTalk().Narrate(5289);
    ISay(5290, Me());
    Cover();
    int speaker = PERSON_NONE, result = 1;
    InTheDark([&] { result = Contest(project, &speaker); });
    if (result == 0) {
        To(1067, 5291, Me());
        ISay(5292, 1067);
        Sound(18);
        To(1067, 5293, Me());
        To(GetFactionById(Hero().GetProjectFaction(project)).GetHeadId(), 5294, Me());
        To(1068, 5295, Me());
        RivalArg(project);
        ISay(5296, 1070);
        SuccessText(project);
        return 0;
    }
    To(1067, 5291, Me());
    ISay(5292, 1076);
    To(1067, 5297, Me());
    Sound(122);
    ISay(5298, 1076);
    To(1068, 5299, Me());
    ISay(5300, 1068);
    FailureText(project);
    return 1;
}

int ObstructMarketProject(int project) {
    Loop(8);
    ISay(5301, Me());
    To(1083, 5242, Me());
    ISay(5302, Me());
    To(1083, 5303, Me());
    Cover();
    int speaker = PERSON_NONE, result = 1;
    InTheDark([&] {
        result = Contest(project, &speaker);
        // Stopped before the result is looked at, so neither outcome has to do it.
        StopLoop();
    });
    if (result == 0) {
        Sound(18);
        To(1059, 5304, Me());
        To(1075, 5305, Me());
        RivalArg(project);
        To(1059, 5306, Me());
        ISay(5259, 1083);
        SuccessText(project);
        return 0;
    }
    To(1059, 5304, Me());
    To(speaker, 5307, Me());
    Sound(122);
    To(1083, 5250, Me());
    ISay(5251, 1083);
    FailureText(project);
    return 1;
}

// Returns the window already made, if there is one, so the scenes share one. The caller must be
// ready for null.
CPictureWindow* CreateObstructionPicture() {
    if (g_obstructionPicture) return g_obstructionPicture;
    CUpdateScope update;
    auto* window = new CPictureWindow;
    if (!window->CreateSurface(CPoint{0, 0}, kObstructionPictureZ, kFormat555, GetScreenSize(), nullptr, nullptr,
                               nullptr, nullptr, 0, 0)) {
        // The window has not been attached yet, so it is deleted directly, without the Detach that
        // FreeObstructionPicture needs.
        delete static_cast<CListElement*>(window);
        return nullptr;
    }
    window->OwnedSurface()->SetColourKey16(0x8000);
    window->OwnedSurface()->Clear(nullptr);
    // Hidden before it is attached, so it stays out of sight until a scene shows it.
    window->SetVisible(0);
    window->Attach();
    g_obstructionPicture = window;
    return window;
}

CPictureWindow* GetObstructionPicture() { return g_obstructionPicture; }

void HideObstructionPicture() {
    if (!g_obstructionPicture) return;
    // Holds the update so that the hiding and the iris are presented together.
    CUpdateScope update;
    g_obstructionPicture->SetVisible(0);
    TransIris(0, 0);
}

void FreeObstructionPicture() {
    if (!g_obstructionPicture) return;
    CUpdateScope update;
    // Taken off the window list before it is deleted.
    g_obstructionPicture->Detach();
    DeleteWindow(g_obstructionPicture);
}

// Without a rival project here the answer is 0, the same as for success, but no gold is paid and
// no scene is played.
int ContestObstruct(int place) {
    const int project = nFindRivalProjectAt(place);
    if (project < 1) return 0;
    // Paid before the scene, so a failure costs the gold as well.
    PayGold(kObstructionCost);
    switch (KindOf(project)) {
    case 0: return ObstructTempleProject(project);
    case 1: return ObstructSchoolProject(project);
    case 2: return ObstructTownhouseProject(project);
    case 3: return ObstructFestivalProject(project);
    case 4: return ObstructTeaPartyProject(project);
    default: return ObstructMarketProject(project);
    }
}
