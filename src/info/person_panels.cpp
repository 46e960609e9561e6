// What the person window draws into its three panels, and the small value
// widgets: ability bars, skill pips, renown bars, intimacy icons and the
// certificate mark.
#include "engine/big5.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "info/person_window.h"
#include "ui/decorations.h"
#include "ui/image_library.h"
#include "ui/picture_window.h"
#include "world/faction.h"
#include "world/house_tables.h"
#include "world/ids.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/place.h"
#include "world/player.h"
#include "world/post_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"

#include <algorithm>
#include <string>

namespace {

// The width counts per byte of text: a two-byte Big5 character takes two cells, which is why the
// layouts below multiply byte counts by 8.
constexpr CSize kSmallGlyph{8, 16}, kLargeGlyph{12, 24};

// A picture loaded with palette index 0 transparent.
bool LoadKeyed(CSurface& s, uint32_t id) {
    // On failure nothing usable is in the surface, so callers must test the result before drawing
    // from it. The transparent index is set for 8-bit pictures alone, since other formats have no
    // palette index to key on.
    if (!LoadArchiveImage(&s, id, 0)) return false;
    if (s.Format() == kFormat8) s.SetColourKey8(0);
    return true;
}

void DrawPart(CSurface* surface, const CSurface& picture, const CRect& from, const CPoint& at) {
    DrawPicturePart(surface, picture, from, at);
}

void ClearArea(CSurface* surface, const CRect& r) { surface->Clear(&r); }

// Prints on a panel: plates on the middle layer, texts on the top one.
class CPanelWriter {
public:
    explicit CPanelWriter(CPanelFrame& frame) : m_frame(frame), m_printer(frame.TopSurface()) {
        m_printer.SetGlyphSize(kSmallGlyph);
        m_printer.SetColour(kInfoValueColour);
    }
    void Plate(const CRect& r) { m_frame.DrawMiddleDecoration(15, &r); }
    void Label(const CRect& r, const char* text) {
        Plate(r);
        Text(r.x + 8, r.y + 1, text, kInfoLabelColour);
    }
    // Puts the value colour back after printing, so a label printed in its own colour does not
    // tint whatever the shared printer writes next.
    void Text(int x, int y, const char* text, uint16_t colour = kInfoValueColour) {
        m_printer.SetColour(colour);
        m_printer.PrintAtXY(x, y, text);
        m_printer.SetColour(kInfoValueColour);
    }
    void Text(int x, int y, const std::string& text, uint16_t colour = kInfoValueColour) {
        Text(x, y, text.c_str(), colour);
    }
    // Arguments go on to a printf-style format, so strings must be passed as c_str() and not as
    // std::string.
    template <typename... A>
    void Printf(int x, int y, const char* format, const A&... args) {
        m_printer.SetColour(kInfoValueColour);
        m_printer.PrintfAt(x, y, format, args...);
    }
    CTextPrinter& Printer() { return m_printer; }
    CSurface* Top() { return m_frame.TopSurface(); }

private:
    CPanelFrame& m_frame;
    CTextPrinter m_printer;
};

std::string FactionNameOf(const CPerson& p) {
    const int faction = p.GetFactionId();
    // The kind decides whether there is a faction at all; the id is used for a lookup only after
    // this test.
    if (p.GetFactionKind() == FACTION_KIND_NONE) return Big5("無");
    return GetFactionById(faction).GetNameText();
}

// The fallback is a plain source literal and is converted to Big5 here, so callers must not wrap
// it in Big5C themselves.
std::string PersonNameOr(int id, const char* none) {
    return bIsAnyPersonId(id) ? GetAnyPersonById(id).GetFullName() : Big5(none);
}

std::string PlaceNameOr(int place, const char* none) {
    return place >= 0 && place < 274 ? GetPlaceById(place).GetName() : Big5(none);
}

std::string ItemNameOr(int item) {
    return bIsValidItemId(item) ? std::string(GetItemById(item).GetName()) : Big5("無");
}

// Three separate reasons lead to dashes in place of an amount. A person in one of the listed
// classes counts as unpaid even when nGetStipend returns something above zero.
bool bHasNoStipend(const CPerson& p) {
    const int c = p.GetClass();
    static const int kUnpaid[] = {6, 7, 8, 12, 13, 17, 18, 22, 23};
    return p.nGetStipend() == 0 || p.HasNoClass() ||
           std::find(std::begin(kUnpaid), std::end(kUnpaid), c) != std::end(kUnpaid);
}

}  // namespace

// The picture ids do not follow the skill order, hence the table. A skill outside 0..15 gets the
// picture of skill 0 instead of reading past the end.
uint32_t GetSkillPipPicture(int skill) {
    static const uint32_t kPictures[16] = {69676, 69683, 69691, 69690, 69685, 69678, 69679, 69686,
                                           69682, 69681, 69684, 69689, 69687, 69677, 69688, 69680};
    return skill >= 0 && skill < 16 ? kPictures[skill] : kPictures[0];
}

// The value already includes the bonus, so the bar is split into a base part of value - bonus
// pixels and a bonus part right after it. With value 85 and bonus 15, 70 pixels of base start at x
// + 1 and 15 pixels of bonus at x + 71. The numbers are printed even if the bar picture fails to
// load.
void DrawAbilityBarValues(CSurface* surface, const CPoint& point, int value, int bonus, int ill) {
    if (!surface) return;
    // Wide enough for the bar, the value at 112 and a two-digit bonus: "(+15)" is five glyphs from
    // 136, ending at 176. Clearing first lets the bar be redrawn over an older one.
    ClearArea(surface, CRect(point.x, point.y, 176, 16));
    CSurface bar;
    const bool have = LoadKeyed(bar, kAbilityBarPicture);
    if (have) DrawPart(surface, bar, CRect(0, 0, 104, 16), point);
    CTextPrinter printer(surface);
    printer.SetGlyphSize(kSmallGlyph);
    printer.SetColour(kInfoValueColour);
    printer.PrintfAt(point.x + 112, point.y, "%3d", value);
    if (bonus) printer.PrintfAt(point.x + 136, point.y, "(+%d)", bonus);
    if (!have) return;
    // The picture holds pairs of base and bonus rows 16 pixels high: 16 and 32 normally, 48 and 64
    // above 100, 80 and 96 when ill. Illness is tested first, so it wins over a value above 100.
    const int baseRow = ill ? 80 : value > 100 ? 48 : 16;
    const int bonusRow = ill ? 96 : value > 100 ? 64 : 32;
    const int length = std::max(value - bonus, 0);
    if (length > 0) DrawPart(surface, bar, CRect(1, baseRow, std::min(length, 103), 16), CPoint{point.x + 1, point.y});
    if (bonus && length < 100) {
        // Base and bonus together stop at 100 pixels. With value 120 and bonus 30 the base takes
        // 90, so the bonus is cut to 10 although the text still says (+30).
        const int width = std::min(bonus, 100 - length);
        DrawPart(surface, bar, CRect(length + 1, bonusRow, width, 16), CPoint{point.x + 1 + length, point.y});
    }
}

void DrawAbilityBar(int person, const CPoint& point, CSurface* surface, int ability, int raw) {
    if (!bIsAnyPersonId(person)) return;
    const CPerson& p = GetAnyPersonById(person);
    const int ill = p.bIsIll();
    if (raw) {
        DrawAbilityBarValues(surface, point, p.GetBaseAbility(ability), 0, ill);
        return;
    }
    const int value = p.nGetAbility(ability);
    // An ill person is compared with half the base ability; against the full base the difference
    // would turn negative and a bonus would vanish. With base 70 and a current value of 45, the
    // base counts as 35 and the bonus shows as 10. A value below the base shows no bonus.
    const int base = ill ? p.GetBaseAbility(ability) / 2 : p.GetBaseAbility(ability);
    DrawAbilityBarValues(surface, point, value, std::max(value - base, 0), ill);
}

// Raw mode reads the raw level and ignores illness in the choice of pips. Each cell is cleared
// before drawing, so a lowered level leaves no old pips behind.
void DrawSkillLevelPips(int person, const CPoint& point, CSurface* surface, int skill, int raw) {
    if (!surface || !bIsAnyPersonId(person)) return;
    const CPerson& p = GetAnyPersonById(person);
    const int level = raw ? p.GetRawSkillLevel(skill) : p.GetSkillLevel(skill);
    const bool illPips = !raw && p.bIsIll();
    CSurface strip;
    const bool have = LoadKeyed(strip, GetSkillPipPicture(skill));
    for (int i = 0; i < 4; ++i) {
        const CPoint at{point.x + 16 * i, point.y};
        ClearArea(surface, CRect(at.x, at.y, 16, 16));
        int cell = 80;
        // Offsets into the strip: 0 to 48 are the filled pips by position, 64 the pip for level 5,
        // 80 the empty one and 96 the ill one. Level 2 draws 0, 16, 80, 80; level 5 fills all four
        // places with 64, unless illness turns them into 96.
        if (i < level) cell = illPips ? 96 : level == 5 ? 64 : 16 * i;
        if (have) DrawPart(surface, strip, CRect(cell, 0, 16, 16), at);
    }
}

void DrawRenownBar(int person, const CPoint& point, CSurface* surface, int fame) {
    if (!surface || !bIsAnyPersonId(person)) return;
    const CPerson& p = GetAnyPersonById(person);
    const int value = fame ? p.GetFame() : p.GetNotoriety();
    CSurface cells;
    if (!LoadKeyed(cells, fame ? kFamePicture : kNotorietyPicture)) return;
    // One cell stands for ten full points: a value of 37 fills three cells, and 100 fills all ten.
    // Nothing is cleared here, so the caller has to supply a clean area.
    for (int i = 0; i < 10; ++i)
        DrawPart(surface, cells, CRect(value >= 10 * (i + 1) ? 8 : 0, 0, 8, 16), CPoint{point.x + 8 * i, point.y});
}

void DrawIntimacyIcons(int person, int x, int y, CSurface* surface) {
    if (!surface || !bIsAnyPersonId(person)) return;
    const int c = GetAnyPersonById(person).GetIntimacy();
    for (int i = 0; i < 3; ++i) {
        // Each icon covers a band of 40 points ending at u, which is 20, 60 and 100. Up to u - 20
        // it shows the first picture, up to u the second, above that the third. The last limit is
        // pulled down to 90, so its third picture appears from 91. An intimacy of 50 gives third,
        // second, first.
        const int u = 20 + 40 * i;
        uint32_t icon = 69705;
        if (c <= u - 20) icon = 69703;
        else if (c <= std::min(u, 90)) icon = 69704;
        DrawPictureAt(surface, CPoint{x + 16 * i, y}, icon);
    }
    // The fourth icon tells whether the person has been met, and is drawn for ids below 800 only.
    if (person < 800) DrawPictureAt(surface, CPoint{x + 48, y}, IsPersonMet(person) ? 69702 : 69701);
}

void DrawCertificateMark(CSurface* surface, const CPoint& point) { DrawPictureAt(surface, point, kCertificatePicture); }

// ------------------------------------------------------------------ header

void CPersonWindow::DrawHeader() {
    if (!header.bIsCreated() || !bIsAnyPersonId(current)) return;
    header.ClearMiddle();
    header.ClearTop();
    CPanelWriter w(header);
    const CPerson& p = GetAnyPersonById(current);
    const bool officer = current < 1000;
    const CRect namePlate = officer ? CRect(44, 14, 240, 32) : CRect(16, 14, 208, 32);
    header.DrawMiddleDecoration(16, &namePlate);
    // The large glyphs are for the name alone; the size must go back to small before the plates
    // below are written.
    w.Printer().SetGlyphSize(kLargeGlyph);
    w.Text(namePlate.x + 8, namePlate.y + 1, p.GetFullName());
    w.Printer().SetGlyphSize(kSmallGlyph);
    if (officer) {
        // Ids from 840 up get no age plate, and neither does anyone in the editor view.
        if (current < 840 && mode != kPersonEditorView) {
            w.Plate(CRect(44, 46, 48, 24));
            w.Printf(52, 47, Big5C("%2d歲"), p.GetAge());
        }
        w.Plate(CRect(92, 46, 80, 24));
        w.Text(100, 47, p.GetClassLabel());
        const int post = p.GetPost();
        if (post >= 0 && post < 150) {
            w.Plate(CRect(172, 46, 168, 24));
            const CPost& row = GetPostById(post);
            // The strings behind c_str() live until the end of this statement, long enough for the
            // print.
            w.Printf(180, 47, "%s %s", row.GetCourtRankName().c_str(), row.GetName().c_str());
        }
        if (p.bIsIll()) DrawPictureAt(w.Top(), CPoint{252, 16}, kIllnessPicture);
    } else {
        w.Plate(CRect(16, 46, 64, 24));
        w.Text(24, 47, p.GetClassLabel());
        const int home = p.GetHomePlaceId();
        if (home >= 0 && home < 274) {
            w.Plate(CRect(80, 46, 152, 24));
            w.Text(88, 47, Big5C("據點"), kInfoLabelColour);
            w.Text(128, 47, GetPlaceById(home).GetName());
        }
        w.Plate(CRect(232, 46, 136, 24));
        w.Text(240, 47, Big5C("親密度"), kInfoLabelColour);
        // Ids here are 1000 or more, so the met icon is not drawn and three icons fill 296 to 344.
        DrawIntimacyIcons(current, 296, 47, w.Top());
    }
}

// ----------------------------------------------------------------- profile

void CPersonWindow::DrawProfile() {
    if (!profile.bIsCreated() || !bIsAnyPersonId(current)) return;
    profile.ClearMiddle();
    profile.ClearTop();
    CPanelWriter w(profile);
    const std::string text = GetAnyPersonById(current).GetProfileText();
    // The first line is the heading and the rest is the body. A byte search is sound because the
    // second byte of a Big5 character is never a line feed. Without a line feed the whole text
    // becomes the heading and the body stays empty.
    const size_t feed = text.find('\n');
    const std::string heading = text.substr(0, feed);
    const std::string body = feed == std::string::npos ? std::string() : text.substr(feed + 1);
    const int n = static_cast<int>(heading.size());
    if (n > 0) {
        // Right-aligned: whatever the length, the plate ends at 376, level with the right edge of
        // the box below. A heading of 12 bytes gives x 264 and width 112.
        w.Plate(CRect(360 - 8 * n, 14, 8 * n + 16, 24));
        w.Text(360 - 8 * n + 8, 15, heading);
    }
    const CRect box(8, 38, 368, 126);
    profile.DrawMiddleDecoration(5, &box);
    CTextPrinter& printer = w.Printer();
    // Set after the heading is out, because the heading uses panel coordinates while the body is
    // printed at 0, 0 with this rectangle in force.
    printer.SetRect(16, 40, 352, 140);
    printer.spacingX = 0;
    printer.spacingY = 4;
    printer.wrap = 1;
    printer.SetColour(kInfoValueColour);
    printer.PrintAtXY(0, 0, body.c_str());
}

// ----------------------------------------------------------------- details

void CPersonWindow::DrawDetails() {
    if (!details.bIsCreated() || !HasDetails()) return;
    details.ClearMiddle();
    details.ClearTop();
    CPanelWriter w(details);
    CPerson& p = GetAnyPersonById(current);
    const bool full = mode == kPersonView;
    // Outside the full view the two merit rows at 62 and 86 are left out, and the sect and master
    // rows move up by their 48 pixels to close the gap.
    const int up = full ? 0 : -48;

    w.Label(CRect(8, 14, 136, 24), Big5C("所屬"));
    w.Text(56, 16, FactionNameOf(p));
    w.Label(CRect(144, 14, 152, 24), Big5C("據點"));
    w.Text(192, 16, PlaceNameOr(p.GetHomePlaceId(), "不明"));
    w.Label(CRect(8, 38, 184, 24), Big5C("上司"));
    w.Text(56, 40, PersonNameOr(p.GetSuperiorId(), "無"));
    if (full) {
        w.Label(CRect(192, 38, 112, 24), Big5C("俸祿"));
        // Padded to seven cells to line up with the paid form, which is five digits and one
        // two-cell character.
        if (bHasNoStipend(p)) w.Printf(240, 40, "%7s", Big5C("－－－"));
        else w.Printf(240, 40, Big5C("%5d貫"), p.nGetStipend());
        static const char* const kMerits[4] = {"武將功績", "商人功勳", "山賊功績", "水軍功績"};
        static const CPoint kMeritAt[4] = {{8, 62}, {136, 62}, {8, 86}, {136, 86}};
        for (int k = 0; k < 4; ++k) {
            w.Label(CRect(kMeritAt[k].x, kMeritAt[k].y, 128, 24), Big5C(kMerits[k]));
            // Ids from 840 up show 0 for the first kind of merit, whatever is stored.
            const int merit = k == 0 && current >= 840 ? 0 : p.GetMeritOfKind(k);
            w.Printf(kMeritAt[k].x + 80, kMeritAt[k].y + 2, "%5d", merit);
        }
    }
    w.Label(CRect(8, 110 + up, 184, 24), Big5C("所屬門派"));
    const int sect = p.GetSchool();
    if (sect >= 0 && sect < 30) {
        const std::string name = GetMartialSectTable().GetSect(sect).GetName();
        w.Text(88, 112 + up, name);
        // Placed right behind the name, whose width is 8 pixels per byte: an 8-byte name puts the
        // mark at x 152.
        if (p.IsCertified()) DrawCertificateMark(w.Top(), CPoint{88 + 8 * static_cast<int>(name.size()), 112 + up});
    } else {
        w.Text(88, 112 + up, Big5C("無"));
    }
    w.Label(CRect(8, 134 + up, 216, 24), Big5C("武藝師傅"));
    w.Text(88, 136 + up, PersonNameOr(p.GetSwordMaster(), "無"));

    if (!protagonist) {
        w.Label(CRect(8, 158 + up, 136, 24), Big5C("名聲"));
        DrawRenownBar(current, CPoint{56, 160 + up}, w.Top(), 1);
        w.Label(CRect(144, 158 + up, 136, 24), Big5C("惡名"));
        DrawRenownBar(current, CPoint{192, 160 + up}, w.Top(), 0);
        if (full) {
            w.Label(CRect(8, 182, 136, 24), Big5C("親密度"));
            DrawIntimacyIcons(current, 72, 184, w.Top());
        }
    } else {
        // Two equipment rows take the place of the intimacy row and push the renown bars down to
        // 206.
        const CProtagonist& me = GetProtagonistTable();
        w.Label(CRect(8, 158, 200, 24), Big5C("裝備武器"));
        w.Text(88, 160, ItemNameOr(me.GetEquippedWeapon()));
        w.Label(CRect(8, 182, 200, 24), Big5C("裝備防具"));
        w.Text(88, 184, ItemNameOr(me.GetEquippedArmour()));
        w.Label(CRect(8, 206, 136, 24), Big5C("名聲"));
        DrawRenownBar(current, CPoint{56, 208}, w.Top(), 1);
        w.Label(CRect(144, 206, 136, 24), Big5C("惡名"));
        DrawRenownBar(current, CPoint{192, 208}, w.Top(), 0);
    }

    if (mode == kPersonRolled || mode == kPersonEdited) {
        // Only the caption is drawn here; RedrawAbilities prints the sum beside it, so the number
        // can change without redrawing the panel.
        DrawPictureAt(w.Top(), CPoint{32, 138}, kRolledValuesPicture);
        w.Plate(CRect(176, 144, 96, 24));
        w.Text(184, 146, Big5C("總計值"), kInfoLabelColour);
    }

    // Ability plates.
    CRect first(8, 230, 232, 24);
    // These origins are paired with the ones in RedrawAbilities and must move together. The bars
    // start 2 pixels below the plate and 48 to its right, past the label, or 12 to its right in
    // the edited mode, which has no labels.
    if (mode == kPersonChoice || mode == kPersonEditorView) first = CRect(8, 134, 232, 24);
    if (mode == kPersonRolled) first = CRect(40, 168, 232, 24);
    if (mode == kPersonEdited) first = CRect(84, 168, 192, 24);
    for (int k = 0; k < 5; ++k) {
        const CRect r(first.x, first.y + 24 * k, first.w, first.h);
        if (mode == kPersonEdited) w.Plate(r);
        else w.Label(r, GetAbilityName(k));
    }
    // Skill plates in two columns of eight.
    int skillY = 350;
    // The tops become 254 and 302 here; RedrawSkills repeats them 2 pixels lower as 256 and 304,
    // so a change to one needs the other. In the full view skill 10 lands in the second column,
    // third row, at 128, 398.
    if (mode == kPersonChoice || mode == kPersonEditorView) skillY -= 96;
    if (mode == kPersonRolled || mode == kPersonEdited) skillY -= 48;
    const bool edited = mode == kPersonEdited;
    for (int k = 0; k < 16; ++k) {
        const int x = (edited ? 56 : 8) + (k < 8 ? 0 : edited ? 128 : 120);
        const CRect r(x, skillY + 24 * (k % 8), edited ? 80 : 120, 24);
        if (edited) w.Plate(r);
        else w.Label(r, GetSkillLabel(k));
    }
    // Values come last, since the top layer was cleared above and holds none yet.
    RedrawAbilities();
    RedrawSkills();
}

void CPersonWindow::DrawAbilityBarAt(const CPoint& point, int ability) {
    // Outside the full view the bars show base abilities without any bonus.
    DrawAbilityBar(current, point, details.TopSurface(), ability, mode != kPersonView ? 1 : 0);
}

// Can run alone after a value changes: the plates lie on the middle layer and stay, while each bar
// clears its own strip of the top one.
void CPersonWindow::RedrawAbilities() {
    if (!details.bIsCreated() || !HasDetails()) return;
    CUpdateScope batch;
    CPoint at{56, 232};
    if (mode == kPersonChoice || mode == kPersonEditorView) at = CPoint{56, 136};
    if (mode == kPersonRolled) at = CPoint{88, 170};
    if (mode == kPersonEdited) at = CPoint{96, 170};
    for (int k = 0; k < 5; ++k) DrawAbilityBarAt(CPoint{at.x, at.y + 24 * k}, k);
    if (mode == kPersonRolled || mode == kPersonEdited) {
        CSurface* top = details.TopSurface();
        const CRect sum(240, 146, 24, 20);
        // The old sum is wiped first, or its digits would show through the new ones. Base
        // abilities are added because these two modes also draw raw bars.
        top->Clear(&sum);
        const CPerson& p = GetAnyPersonById(current);
        unsigned total = 0;
        for (int k = 0; k < 5; ++k) total += static_cast<unsigned>(p.GetBaseAbility(k));
        CTextPrinter printer(top);
        printer.SetGlyphSize(kSmallGlyph);
        printer.SetColour(kInfoValueColour);
        printer.PrintfAt(240, 146, "%3u", total);
    }
    details.Top()->InvalidateIfShown();
}

// The counterpart of RedrawAbilities for the pips, likewise leaving the plates alone. Skills 0 to
// 7 fill the left column and 8 to 15 the right; without labels the edited mode starts its pips 8
// pixels inside the plate.
void CPersonWindow::RedrawSkills() {
    if (!details.bIsCreated() || !HasDetails()) return;
    CUpdateScope batch;
    const bool edited = mode == kPersonEdited;
    int y = 352;
    if (mode == kPersonChoice || mode == kPersonEditorView) y = 256;
    if (mode == kPersonRolled || edited) y = 304;
    for (int k = 0; k < 16; ++k) {
        const int x = k < 8 ? (edited ? 64 : 56) : (edited ? 192 : 172);
        DrawSkillLevelPips(current, CPoint{x, y + 24 * (k % 8)}, details.TopSurface(), k, mode != kPersonView ? 1 : 0);
    }
    details.Top()->InvalidateIfShown();
}
