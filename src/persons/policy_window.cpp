/*
 * Draws a three-row window about a person's politics: his main order or his faction's goal, the
 * strategy, and a policy passed in by the caller. The rows are first gathered as label and value
 * strings from the person, his job and his faction, then printed in one loop over decorated
 * plates. The window object belongs to the caller; its surface is made anew on each showing and
 * dropped again by ResetWindowInBracket.
 */
#include "persons/policy_window.h"

#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "ui/decorations.h"
#include "ui/picture_window.h"
#include "world/commandery.h"
#include "world/faction.h"
#include "world/ids.h"
#include "world/job_types.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/world_constants.h"
#include "world/world_data.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// In hexadecimal these are 0x0D40 and 0x1084, the label and value colours of the person card.
constexpr uint16_t kPolicyWindowLabelColour = 3392;
constexpr uint16_t kPolicyWindowValueColour = 4228;
constexpr uint16_t kPolicyWindowKey = 0x8000;
constexpr CSize kPolicyWindowGlyph{8, 16};
constexpr uint32_t kZ = 1280;

std::string WithTarget(const std::string& label, const std::string& target) { return label + "(" + target + ")"; }

// The name of a faction strategy's target: a place, a faction, a commandery
// or a province; empty for a strategy without one.
std::string StrategyTargetName(int strategy, int target) {
    // Place and faction ids are checked here and give an empty name when invalid. The ids of
    // strategies 4 and 6 go straight to the lookup, so they must be valid.
    switch (strategy) {
    case 2: return bIsValidPlaceId(target) ? GetPlaceById(target).GetName() : std::string();
    case 3: return bIsValidFactionId(target) ? GetFactionById(target).GetNameText() : std::string();
    case 4: return GetCountryNameText(GetCountryRecord(target));
    case 6: return GetProvinceName(target);
    default: return std::string();
    }
}

// A person of the top set shows his faction's strategy. Anyone else shows his own job, and only
// for types 28 to 30; other jobs give the word for none.
std::string StrategyRow(CPerson& p) {
    if (!p.IsClassInTopSet()) {
        // Only the jobs that aim at a place, a commandery or a faction are
        // a strategy of his.
        const int job = p.GetJobType();
        if (job < 28 || job > 30) return Big5("無");
        const JobTypeRecord& row = GetJobTypeRecord(job);
        // The name is a fixed-width field that may fill its whole width without a terminator, so
        // strnlen bounds the copy.
        const std::string name(row.name, strnlen(row.name, sizeof row.name));
        return WithTarget(name, GetJobTargetName(job, p.GetJobTarget(), p.GetJobSecondTarget()));
    }
    CFaction& f = GetFactionById(p.GetFactionId());
    const std::string label = GetFactionStrategyName(f.GetStrategy(), f.GetKind());
    const std::string target = StrategyTargetName(f.GetStrategy(), f.GetStrategyTarget());
    return target.empty() ? label : WithTarget(label, target);
}

}  // namespace

void ShowPolicyWindow(CPictureWindow* window, int person, int policy, int place) {
    if (!window) return;
    CUpdateScope update;
    if (!window->CreateSurface(CPoint{260, 88}, kZ, kFormat555, CSize{280, 104}, nullptr, nullptr, nullptr, nullptr, 0,
                               0))
        return;
    CSurface* s = window->OwnedSurface();
    s->SetColourKey16(kPolicyWindowKey);
    s->Clear(nullptr);
    DrawDecoration(s, 2, nullptr, 0);
    CPerson& p = GetAnyPersonById(person);
    // The faction supplies the goal and the wording of the policy, so the person must belong to
    // one.
    CFaction& f = GetFactionById(p.GetFactionId());
    std::string label[3], value[3];
    // Job status 1 or 2 puts the person's own job in the first row; any other status falls back to
    // the faction's grand policy.
    if (p.GetJobStatus() == 1 || p.GetJobStatus() == 2) {
        label[0] = Big5("大主命");
        const JobTypeRecord& row = GetJobTypeRecord(p.GetJobType());
        value[0].assign(row.name, strnlen(row.name, sizeof row.name));
    } else {
        label[0] = Big5("大方針");
        value[0] = GetFactionGoalName(f.GetGrandPolicy(), f.GetKind());
    }
    label[1] = Big5("戰略");
    value[1] = StrategyRow(p);
    label[2] = Big5("方針");
    value[2] = GetFactionPolicyName(policy, f.GetKind());
    // Only these two policies carry a target place. An invalid place leaves the bare policy name.
    if ((policy == 0 || policy == 2) && bIsValidPlaceId(place))
        value[2] = WithTarget(value[2], GetPlaceById(place).GetName());
    CTextPrinter printer(s);
    printer.SetGlyphSize(kPolicyWindowGlyph);
    for (int k = 0; k < 3; ++k) {
        // The rows start at 18, 42 and 66, so the last one ends at 90, inside the height of 104.
        const int y = 18 + 24 * k;
        const CRect row{16, y, 248, 24};
        DrawDecoration(s, 15, &row, 0);
        printer.SetColour(kPolicyWindowLabelColour);
        printer.PrintAtXY(24, y + 4, label[k].c_str());
        printer.SetColour(kPolicyWindowValueColour);
        printer.PrintAtXY(80, y + 4, value[k].c_str());
    }
    s->SetDirty(1);
    window->SetVisible(1);
    window->Attach();
}

void ResetWindowInBracket(CPictureWindow* window) {
    if (!window) return;
    CUpdateScope update;
    window->Reset();
}
