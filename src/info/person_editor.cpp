/*
 * Runs a full-screen form on which the player changes one officer at a time. RunPersonEditor
 * alternates ChoosePersonToEdit with a fresh CPersonEditor until the list is cancelled. Create
 * copies the person's rows into saved before a button can change them, then builds the windows and
 * draws the values. A click reaches OnEvent as a command number, writes straight into the live
 * rows and redraws the group of fields concerned. Setting done lets WaitClosed return, and Hide
 * then takes the screen down. List and editor hand an open screen update to each other, so the
 * Begin and End calls pair up across functions.
 */
#include "info/person_editor.h"

#include "engine/app.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/screen_buffer.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/panel_frame.h"
#include "info/person_list.h"
#include "info/person_window.h"
#include "info/window_parts.h"
#include "platform/platform.h"
#include "shell/background_layer.h"
#include "shell/scene_navigator.h"
#include "ui/cursor_set.h"
#include "ui/decorations.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/name_entry.h"
#include "ui/number_entry.h"
#include "ui/picture_window.h"
#include "ui/popup_menu.h"
#include "ui/talk_sound.h"
#include "ui/text_button.h"
#include "world/catalogue.h"
#include "world/ids.h"
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/protagonist.h"
#include "world/world_data.h"
#include "worldmap/status_panel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Button commands are this base plus the position in Buttons(), so that table and
// PersonEditorCommand must keep the same order: position 39 gives 295, kEditDecide.
constexpr uint32_t kEditorCommand = 256;
constexpr uint32_t kEditorPicture = 529672, kEditorUpperPicture = 529703, kEditorLowerPicture = 529701;
// Screen position of the info picture. What is drawn into that picture has this corner subtracted
// from its screen coordinates.
constexpr CPoint kInfoCorner{336, 308};
constexpr uint32_t kStatusDeathCause = 1u << 25;

// The 40 value plates: fields 0..23, then the sixteen skills.
constexpr CRect kPlates[24] = {{71, 406, 200, 24},  {71, 430, 200, 24},  {396, 70, 64, 24},   {396, 94, 64, 24},
                               {396, 118, 64, 24},  {396, 142, 64, 24},  {512, 220, 80, 24},  {512, 196, 80, 24},
                               {512, 244, 80, 24},  {396, 220, 64, 24},  {512, 268, 80, 24},  {396, 244, 64, 24},
                               {660, 196, 112, 24}, {396, 268, 64, 24},  {396, 196, 64, 24},  {660, 220, 112, 24},
                               {660, 244, 112, 24}, {392, 322, 152, 24}, {584, 322, 152, 24}, {392, 346, 152, 24},
                               {584, 346, 152, 24}, {392, 370, 152, 24}, {584, 370, 152, 24}, {392, 394, 152, 24}};

// The label stays in the source encoding here and goes through Big5C only when the button is made.
struct ButtonSpec {
    const char* label;
    CRect rect;
};

// Skills stand in three columns of six, five and five. Skill 8, for instance, is the third of the
// middle column: y = 442 + 24 * 1 = 466. Create places the value plates from this same rectangle,
// so moving a button moves its plate.
CRect SkillButtonRect(int s) {
    if (s < 6) return CRect(352, 418 + 24 * s, 40, 22);
    if (s < 11) return CRect(472, s == 6 ? 419 : 442 + 24 * (s - 7), 40, 22);
    return CRect(592, 418 + 24 * (s - 11), 40, 22);
}

// Built on first use and then shared. The 23 named entries, 16 skills and 2 closing buttons make
// 41, the size of the buttons array. ChooseLabel also looks up a button's rectangle here by its
// command.
const std::vector<ButtonSpec>& Buttons() {
    static const std::vector<ButtonSpec> kButtons = [] {
        std::vector<ButtonSpec> b = {
            {"姓名", {31, 405, 40, 22}},    {"壽命", {356, 69, 40, 22}},  {"死因", {356, 93, 40, 22}},
            {"出生", {356, 117, 40, 22}},   {"武具", {356, 141, 40, 22}}, {"野心", {472, 219, 40, 22}},
            {"情義", {472, 195, 40, 22}},   {"喜好", {472, 243, 40, 22}}, {"精神", {356, 219, 40, 22}},
            {"物欲", {472, 267, 40, 22}},   {"主義", {356, 243, 40, 22}}, {"飲酒", {604, 195, 40, 22}},
            {"行動", {356, 267, 40, 22}},   {"性情", {356, 195, 40, 22}}, {"仕官", {604, 219, 40, 22}},
            {"妻性格", {604, 243, 56, 22}}, {"名聲", {352, 322, 40, 22}}, {"惡名", {544, 322, 40, 22}},
            {"統率", {352, 346, 40, 22}},   {"武力", {544, 346, 40, 22}}, {"政治", {352, 370, 40, 22}},
            {"智謀", {544, 370, 40, 22}},   {"魅力", {352, 394, 40, 22}},
        };
        static const char* const kSkills[16] = {"步兵", "騎兵", "弩兵", "水軍", "弓術", "武藝", "軍學", "詭謀",
                                                "建築", "開墾", "礦山", "算術", "禮法", "辯才", "音律", "醫術"};
        // Skill s lands at position 23 + s, which matches kEditFirstSkill = 279 = 256 + 23.
        for (int s = 0; s < 16; ++s) b.push_back({kSkills[s], SkillButtonRect(s)});
        b.push_back({"決定", {716, 508, 72, 40}});
        b.push_back({"停止", {716, 552, 72, 40}});
        return b;
    }();
    return kButtons;
}

// The trait fields 7..16 (commands 262..271) and, for the menus of fields
// 3..5, their labels.
constexpr PersonTraitField kTraits[10] = {
    {10, 3, {"不重情義", "普通", "重視情義"}},
    {2, 4, {"武具", "藝術品", "書物", "西域物"}},
    {12, 3, {"膽小", "普通", "剛膽"}},
    {4, 3, {"貪心", "普通", "無欲"}},
    {14, 3, {"現實", "普通", "理想"}},
    {6, 3, {"滴酒不沾", "普通", "嗜酒如命"}},
    {16, 3, {"輕率", "普通", "慎重"}},
    {8, 3, {"性急", "普通", "溫和"}},
    {18, 4, {"只限武將", "全職種", "武將以外優先", "沒那個意思"}},
    {-1, 4, {"普通", "盛氣凌人", "小家碧玉", "活潑好動"}},
};
// In these three tables the position of a label is the value stored in the status word, so
// reordering them would change the meaning of existing records. Here 0 is a clear bit 25 and 1 a
// set one.
const char* const kDeathCauses[2] = {"戰死", "病死"};
const char* const kOrigins[4] = {"皇室", "庶族", "士族", "異族"};
const char* const kWeapons[6] = {"刀劍", "槍", "苦無", "大刀", "弩", "弓"};

PersonBaseRecord* BaseRow(int person) { return GetAnyPersonById(person).GetAttachedRows().base; }
PersonStatusRecord* StatusRow(int person) { return GetAnyPersonById(person).GetAttachedRows().status; }
OfficerRecord* OfficerRow(int person) { return GetAnyPersonById(person).GetAttachedRows().officer; }
PersonCoreRecord* CoreRow(int person) { return GetAnyPersonById(person).GetAttachedRows().core; }

// The wife's character is the two-bit value in bits 7 and 8 of classWord. A person without a base
// row counts as 0.
int WifeCharacter(int person) {
    const PersonBaseRecord* b = BaseRow(person);
    return b ? (b->classWord >> 7) & 3 : 0;
}

// Joins both parts of the reading. strnlen stops at the field size, so a field filled to its last
// byte without a terminator is still read correctly.
std::string Reading(const PersonCoreRecord& core) {
    return std::string(core.familyReading, strnlen(core.familyReading, sizeof core.familyReading)) +
           std::string(core.givenReading, strnlen(core.givenReading, sizeof core.givenReading));
}

}  // namespace

// Compares against everyone but the person being edited, so keeping the present name is accepted.
// Either a matching full name or a matching reading is enough to refuse.
bool bIsPersonNameTaken(int person, const std::string& fullName, const std::string& reading) {
    for (int id = 0; id < PERSON_COUNT; ++id) {
        if (id == person) continue;
        if (GetAnyPersonById(id).GetFullName() == fullName) return true;
        // Readings are compared only for ids that can have a core row; higher ids are checked by
        // full name alone.
        if (id < CORE_PERSON_COUNT)
            if (const PersonCoreRecord* core = CoreRow(id); core && Reading(*core) == reading) return true;
    }
    return false;
}

// An index outside 0..9 is pulled to the nearest entry, so a caller gets a valid reference for any
// number.
const PersonTraitField& GetEditorTrait(int index) { return kTraits[std::clamp(index, 0, 9)]; }

// A negative shift stands for the wife's character, which lives in the base row and not in the
// trait word. Without the row the answer is 0, the first label.
int GetPersonTraitBits(int person, int shift) {
    if (shift < 0) return WifeCharacter(person);
    const PersonStatusRecord* s = StatusRow(person);
    return s ? static_cast<int>((s->traits >> shift) & 3) : 0;
}

// Counterpart of GetPersonTraitBits with the same meaning of a negative shift. The two bits are
// cleared before the new value is put in, leaving the neighbouring traits alone: shift 10 with
// value 2 clears 0xC00 and sets 0x800. Only the low two bits of value count, and a missing row
// makes the call do nothing.
void SetPersonTraitBits(int person, int shift, int value) {
    if (shift < 0) {
        if (PersonBaseRecord* b = BaseRow(person))
            b->classWord = static_cast<uint16_t>((b->classWord & ~(3u << 7)) | (static_cast<unsigned>(value & 3) << 7));
        return;
    }
    if (PersonStatusRecord* s = StatusRow(person))
        s->traits = (s->traits & ~(3u << shift)) | (static_cast<uint32_t>(value & 3) << shift);
}

// Copies by value the rows this person has. A row that is absent leaves its part of the buffer as
// it was, and RestorePersonRecords skips the same rows.
void SavePersonRecords(int person, PersonEditRows& rows) {
    const PersonRecordDescriptor r = GetAnyPersonById(person).GetAttachedRows();
    if (r.base) rows.base = *r.base;
    if (r.core) rows.core = *r.core;
    if (r.status) rows.status = *r.status;
    if (r.officer) rows.officer = *r.officer;
}

// Writes whole rows back, so anything else changed in them since SavePersonRecords is undone as
// well. Use it with the same person the buffer was filled from.
void RestorePersonRecords(int person, const PersonEditRows& rows) {
    const PersonRecordDescriptor r = GetAnyPersonById(person).GetAttachedRows();
    if (r.base) *r.base = rows.base;
    if (r.core) *r.core = rows.core;
    if (r.status) *r.status = rows.status;
    if (r.officer) *r.officer = rows.officer;
}

// Draws into a strip 136 pixels wide: 104 for the bar, a gap of 4, then three digits of 8 pixels
// each. The strip is cleared first so that an older number does not show through the new one.
void DrawEditorAbilityBar(const CPoint& point, CSurface* surface, int ability) {
    if (!surface) return;
    const CRect area(point.x, point.y, 136, 16);
    surface->Clear(&area);
    CSurface bar;
    if (LoadArchiveImage(&bar, kAbilityBarPicture, 0)) {
        if (bar.Format() == kFormat8) bar.SetColourKey8(0);
        DrawPicturePart(surface, bar, CRect(0, 0, 104, 16), point);
        // Scales 0..100 to the 104 pixels of the bar, rounding down: 75 gives 7800 / 100 = 78. The
        // filled part comes from the lower half of the picture and covers the empty bar from the
        // left. At 0 nothing is laid over it.
        const int w = std::clamp(ability, 0, 100) * 104 / 100;
        if (w > 0) DrawPicturePart(surface, bar, CRect(0, 16, w, 16), point);
    }
    CTextPrinter printer(surface);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kInfoValueColour);
    printer.PrintfAt(point.x + 108, point.y, "%3d", ability);
}

// If the strip cannot be loaded the old pips stay, because the cells are cleared only inside the
// loop.
void DrawEditorSkillPips(const CPoint& point, CSurface* surface, int skill, int level) {
    if (!surface) return;
    CSurface strip;
    if (!LoadArchiveImage(&strip, GetSkillPipPicture(skill), 0)) return;
    if (strip.Format() == kFormat8) strip.SetColourKey8(0);
    for (int i = 0; i < 4; ++i) {
        // Picks the 16-pixel column of the strip for each pip. At level 2 the columns are 0, 16,
        // 80, 80: two lit pips, each with its own picture, and two unlit. At level 5 the four of
        // them use column 64.
        const int column = level == 5 ? 64 : i < level ? 16 * i : 80;
        const CPoint at{point.x + 16 * i, point.y};
        const CRect cell(at.x, at.y, 16, 16);
        surface->Clear(&cell);
        DrawPicturePart(surface, strip, CRect(column, 0, 16, 16), at);
    }
}

// ------------------------------------------------------------------ editor

CPersonEditor::~CPersonEditor() { CPersonEditor::Hide(); }

// Lifespans run 15..99, narrowed so that the death-year byte the lifespan
// gives (birth + lifespan - 40) stays within 0..255: a person born early with
// a short lifespan would otherwise wrap it to a year centuries ahead (and be
// shown with a lifespan past 200), one born late with a long one to a year
// long gone.
int CPersonEditor::nGetMinLifespan() const { return std::max(15, 40 - GetAnyPersonById(person).GetBirthYearCode()); }

int CPersonEditor::nGetMaxLifespan() const {
    // The largest lifespan for which birth + lifespan - 40 is still at most 255. Birth code 250
    // allows 45, since 250 + 45 - 40 = 255. For birth codes 0..255 the minimum is never above 40
    // and the maximum never below it, so the range is not empty.
    return std::min(99, 255 + 40 - GetAnyPersonById(person).GetBirthYearCode());
}

// Builds the screen from back to front: background, backdrop with plates, value pictures, then
// buttons. Call it once on a new editor; WaitClosed and Hide follow.
void CPersonEditor::Create(uint32_t z, int id) {
    person = id;
    // Must come before any edit, since RestorePerson has nothing but this copy to go back to.
    SavePersonRecords(person, saved);
    // The wait cursor while the screen is being built.
    g_CursorSet.PushCursor(3);
    CUiManager* ui = GetUiManager();
    // Paired with the PopLayer in Hide.
    if (ui) ui->PushLayer(nullptr);
    PushBackground(kEditorPicture, Big5C("編輯武將"), nullptr, 0, 1, z);
    ShowCaption(z + 5);
    SetCaptionText(Big5C("請變更人物的能力"));

    backdrop = new CCanvasWindow;
    backdrop->CreateCanvas(CPoint{0, 0}, z + 10, CSize{800, 600}, nullptr);
    if (CSurface* s = backdrop->OwnedSurface()) {
        CSurface picture;
        if (LoadArchiveImage(&picture, kEditorUpperPicture, 0)) {
            const CRect to(11, 56, 320, 84);
            s->Draw(&picture, &to, nullptr, picture.HasAlpha() ? 1 : 0);
        }
        if (LoadArchiveImage(&picture, kEditorLowerPicture, 0)) {
            const CRect to(11, 140, 320, 248);
            s->Draw(&picture, &to, nullptr, picture.HasAlpha() ? 1 : 0);
        }
        for (const CRect& r :
             {CRect(11, 392, 320, 72), CRect(336, 56, 336, 120), CRect(336, 182, 452, 120), CRect(336, 308, 452, 264)})
            DrawDecoration(s, 7, &r, 1);
        for (const CRect& r : kPlates) DrawDecoration(s, 15, &r, 1);
        for (int sk = 0; sk < 16; ++sk) {
            const CRect b = SkillButtonRect(sk);
            const CRect plate(b.x + 40, b.y, 80, 24);
            DrawDecoration(s, 15, &plate, 1);
        }
    }
    backdrop->Attach();
    // The value texts and the bars are keyed pictures without an alpha
    // plane: what is printed into them shows, the rest lets the plates through.
    auto keyedPicture = [z](CPictureWindow* w, const CPoint& at, const CSize& size) {
        w->CreateSurface(at, z + 11, kFormat555, size, nullptr, nullptr, nullptr, nullptr, 0, 0);
        if (CSurface* s = w->OwnedSurface()) {
            s->SetColourKey16(0x8000);
            s->Clear(nullptr);
        }
        w->Attach();
    };
    for (int i = 0; i < 24; ++i) {
        values[i] = new CPictureWindow;
        keyedPicture(values[i], CPoint{kPlates[i].x + 8, kPlates[i].y + 2}, CSize{160, 18});
    }
    face = new CPictureWindow;
    face->CreateSurface(CPoint{19, 63}, z + 11, kFormat555, CSize{304, 316}, nullptr, nullptr, nullptr, nullptr, 0, 0);
    if (CSurface* s = face->OwnedSurface()) {
        s->SetColourKey16(0x8000);
        s->Clear(nullptr);
        CSurface figure;
        if (figure.bCreate(kFormat555, CSize{304, 400}, nullptr, nullptr, 0, nullptr, 0) == 1 &&
            DrawOfficerCompositeFace(&figure, person, nullptr)) {
            // A composed figure's transparent ground lets the backdrop through.
            KeyFigureGround(&figure);
            // The figure is 400 pixels high but the frame only 316, so the top 84 rows are cut
            // off: 84 + 316 = 400.
            const CRect to(0, 0, 304, 316), from(0, 84, 304, 316);
            s->Blit(&figure, &to, &from, 255);
        }
    }
    face->Attach();
    info = new CPictureWindow;
    // One picture covers the whole lower right panel. Renown bars, ability bars and skill pips
    // share it, unlike the text fields with a picture each.
    keyedPicture(info, kInfoCorner, CSize{452, 264});

    CContainer::Create(kEditorCommand, z, CRect(0, 0, 800, 600), nullptr, 1);
    const auto& specs = Buttons();
    for (size_t i = 0; i < specs.size(); ++i) {
        // Positions 39 and 40 are the deciding and the stopping button, which get styles of their
        // own.
        const uint32_t style = i == 39 ? 1 : i == 40 ? 0 : 20;
        buttons[i] = AddTextButton(*this, kEditorCommand + static_cast<uint32_t>(i), style, Big5C(specs[i].label),
                                   specs[i].rect, z + 11);
    }
    // From here on Hide has something to take down; before this it returns at once.
    m_built = true;
    const int birth = GetAnyPersonById(person).GetBirthYearCode();
    const OfficerRecord* officer = OfficerRow(person);
    // The inverse of the formula in OnEvent: birth code 20 and death year 60 give a lifespan of
    // 80.
    lifespan = 40 - birth + (officer ? officer->deathYear : 0);
    g_CursorSet.PopCursor();
    Attach();
    CContainer::Show();
    {
        CUpdateScope batch;
        DrawFieldText(0, GetAnyPersonById(person).GetFullName().c_str());
        DrawLifeFields();
        DrawTraitFields();
        DrawRenownAndAbilities();
        DrawSkills();
    }
    AnimateBackground(1);
}

// Each drawing shows at once: a change made by a button is on the screen as
// soon as the button has been let go.
void CPersonEditor::DrawFieldText(int index, const char* text) {
    // Checks the index and the window, so a call before Create has made the pictures or after Hide
    // has removed them draws nothing.
    if (index < 0 || index >= 24 || !values[index]) return;
    CUpdateScope batch;
    CSurface* s = values[index]->OwnedSurface();
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kInfoValueColour);
    printer.PrintAtXY(0, 0, text);
    values[index]->InvalidateIfShown();
}

// Redraws fields 2 to 5 together. Lifespan comes from the member that Create and OnEvent keep up
// to date, the other three from the status word.
void CPersonEditor::DrawLifeFields() {
    CUpdateScope batch;
    char text[32];
    SPrintf(text, "%d%s", lifespan, Big5C("歲"));
    DrawFieldText(2, text);
    const PersonStatusRecord* s = StatusRow(person);
    const uint32_t status = s ? s->status : 0;
    DrawFieldText(3, Big5C(kDeathCauses[(status & kStatusDeathCause) ? 1 : 0]));
    DrawFieldText(4, Big5C(kOrigins[(status >> 6) & 3]));
    // The weapon has three bits and can hold 0..7, but there are six labels, so 6 and 7 are shown
    // as the last one.
    DrawFieldText(5, Big5C(kWeapons[std::min(static_cast<int>((status >> 27) & 7), 5)]));
}

// Redraws fields 6 to 16: ambition as a number, then the ten entries of kTraits, entry i going to
// field 7 + i.
void CPersonEditor::DrawTraitFields() {
    CUpdateScope batch;
    char text[16];
    SPrintf(text, "%d", GetAnyPersonById(person).GetAmbition());
    DrawFieldText(6, text);
    const bool woman = GetAnyPersonById(person).bIsWoman();
    for (int i = 0; i < 10; ++i) {
        const PersonTraitField& t = kTraits[i];
        // The wife's character is left blank for a man, and its button is switched off below.
        if (t.shift < 0 && !woman) {
            DrawFieldText(7 + i, "");
            continue;
        }
        // Two bits can hold 3 while most of these fields have three labels. The limit keeps the
        // index inside the filled part of the label array: with a count of 3, a stored 3 shows
        // label 2.
        const int v = std::min(GetPersonTraitBits(person, t.shift), t.count - 1);
        DrawFieldText(7 + i, Big5C(t.labels[v]));
    }
    if (CTextButton* wife = buttons[kEditWife - kEditorCommand]) wife->SetEnabled(woman ? 1 : 0);
}

// Redraws both renown bars and the five ability bars, whichever of them changed. Plates 17 and 18
// belong to fame and notoriety, 19 to 23 to the abilities.
void CPersonEditor::DrawRenownAndAbilities() {
    CSurface* s = info ? info->OwnedSurface() : nullptr;
    if (!s) return;
    CUpdateScope batch;
    // Turns a plate's screen position into one inside the info picture: plate 17 at 392, 322 with
    // dx 16 gives 392 - 336 + 16 = 72 and 322 - 308 + 2 = 16.
    auto at = [](int plate, int dx) {
        return CPoint{kPlates[plate].x - kInfoCorner.x + dx, kPlates[plate].y - kInfoCorner.y + 2};
    };
    DrawRenownBar(person, at(17, 16), s, 1);
    DrawRenownBar(person, at(18, 16), s, 0);
    for (int a = 0; a < 5; ++a) DrawEditorAbilityBar(at(19 + a, 12), s, GetAnyPersonById(person).GetBaseAbility(a));
    info->InvalidateIfShown();
}

void CPersonEditor::DrawSkills() {
    CSurface* s = info ? info->OwnedSurface() : nullptr;
    if (!s) return;
    CUpdateScope batch;
    for (int sk = 0; sk < 16; ++sk) {
        // The same split as in SkillButtonRect, and the two must agree or the pips leave their
        // plates. Skill 7 is column 1, row 1, drawn at 184, 136 in the info picture, which is 520,
        // 444 on the screen.
        const int c = sk < 6 ? 0 : sk < 11 ? 1 : 2;
        const int r = sk < 6 ? sk : sk < 11 ? sk - 6 : sk - 11;
        const CPoint at{400 + 120 * c - kInfoCorner.x, 420 + 24 * r - kInfoCorner.y};
        DrawEditorSkillPips(at, s, sk, GetAnyPersonById(person).GetRawSkillLevel(sk));
    }
    info->InvalidateIfShown();
}

void CPersonEditor::RestorePerson() { RestorePersonRecords(person, saved); }

// Opens a menu at the lower left corner of the command's button and returns the position chosen,
// or -1 when nothing valid was chosen. Callers store that position as the value.
int CPersonEditor::ChooseLabel(int command, const char* const* labels, int count) {
    // Holds only the pointers from Big5C, so these must stay valid next to each other until the
    // menu has closed.
    std::vector<const char*> texts;
    texts.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) texts.push_back(Big5C(labels[i]));
    const CRect b = Buttons()[command - kEditorCommand].rect;
    const CPoint point{b.x, b.y + b.h};
    MenuDesc desc;
    InitMenuDesc(&desc, texts.data(), static_cast<uint32_t>(count), 0x6B, &point, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, 13);
    const int32_t chosen = RunPopupMenu(&desc, 0, nullptr);
    return chosen >= 0 && chosen < count ? chosen : -1;
}

// Asks for both name parts and both readings, starting from the present ones, and writes nothing
// to the person until the combination is free.
void CPersonEditor::EditName() {
    CPerson& p = GetAnyPersonById(person);
    // Zero-filled, so copying at most 8 bytes of a name leaves a terminator. That is room for four
    // Big5 characters of two bytes.
    char family[9] = {}, given[9] = {}, familyReading[10] = {}, givenReading[10] = {};
    std::strncpy(family, p.GetFamilyName().c_str(), sizeof family - 1);
    std::strncpy(given, p.GetGivenName().c_str(), sizeof given - 1);
    if (const PersonCoreRecord* core = CoreRow(person)) {
        // The reading fields in the row must be as long as these 10-byte buffers: this copy takes
        // its size from the buffer, the copy back takes it from the row.
        std::memcpy(familyReading, core->familyReading, sizeof familyReading);
        std::memcpy(givenReading, core->givenReading, sizeof givenReading);
    }
    // After a refusal the dialog opens again on the text just entered, because the buffers are not
    // reset.
    for (;;) {
        // The dialog ends only with a name it accepts.
        AskPersonName(family, given, familyReading, givenReading, 9, 9, 10, 10, 0);
        const std::string reading = std::string(familyReading, strnlen(familyReading, 10)) +
                                    std::string(givenReading, strnlen(givenReading, 10));
        if (!bIsPersonNameTaken(person, std::string(family) + given, reading)) break;
        TalkText(g_MessageText.GetText(14463), nullptr);
    }
    PlayInterfaceEffect(123);
    ProtagonistRecord& state = GetProtagonistTable().State();
    CPerson& me = GetAnyPersonById(GetProtagonistId());
    std::strncpy(state.familyName, me.GetFamilyName().c_str(), sizeof state.familyName - 1);
    std::strncpy(state.givenName, me.GetGivenName().c_str(), sizeof state.givenName - 1);
    p.SetNames(family, given);
    if (PersonCoreRecord* core = CoreRow(person)) {
        std::memcpy(core->familyReading, familyReading, sizeof core->familyReading);
        std::memcpy(core->givenReading, givenReading, sizeof core->givenReading);
    }
    DrawFieldText(0, p.GetFullName().c_str());
}

// field is 0..9, the position in kTraits, and the menu opens under the button with that offset
// from kEditFirstTrait. Cancelling the menu leaves the value alone.
void CPersonEditor::EditTrait(int field) {
    const PersonTraitField& t = kTraits[field];
    const int chosen = ChooseLabel(static_cast<int>(kEditFirstTrait) + field, t.labels, t.count);
    if (chosen < 0) return;
    SetPersonTraitBits(person, t.shift, chosen);
    DrawTraitFields();
}

// Same outcome as the stop button. The release is awaited first, so the click that closes the
// editor is over before the next screen takes input.
int CPersonEditor::OnRightClick(UiEventRecord&) {
    WaitButtonsReleased();
    PlayInterfaceEffect(119);
    RestorePerson();
    done = 1;
    return 1;
}

// Handles left clicks on the editor's own buttons; other codes and commands outside 256..296 are
// ignored. Most branches ask for a value, check it, write it and redraw their group.
void CPersonEditor::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick || ev.result < static_cast<int32_t>(kEditName) ||
        ev.result > static_cast<int32_t>(kEditStop))
        return;
    const int command = ev.result;
    CPerson& p = GetAnyPersonById(person);
    if (command == kEditDecide) {
        PlayInterfaceEffect(118);
        // A one-shot question: the editor runs outside any conversation, and
        // the talk window must close again for the editor to take clicks.
        if (TalkAskYesNoText(g_MessageText.GetText(11100), nullptr) == 1) done = 1;
        return;
    }
    if (command == kEditStop) {
        PlayInterfaceEffect(119);
        RestorePerson();
        done = 1;
        return;
    }
    PlayInterfaceEffect(120);
    if (command == kEditName) {
        EditName();
    } else if (command == kEditLifespan) {
        // The starting number is forced into the permitted range, as the stored dates may give a
        // lifespan outside it.
        const int32_t n = AskNumber(static_cast<uint32_t>(nGetMinLifespan()), static_cast<uint32_t>(nGetMaxLifespan()),
                                    static_cast<uint32_t>(std::clamp(lifespan, nGetMinLifespan(), nGetMaxLifespan())),
                                    Big5C("歲"), Big5C("請輸入壽命"), nullptr, 1);
        // An answer outside the range, such as one that stands for a cancelled entry, changes
        // nothing. The other number entries below work the same way.
        if (n < nGetMinLifespan() || n > nGetMaxLifespan()) return;
        lifespan = n;
        // Stores the year and not the span: birth code 20 with lifespan 65 gives 45. The range
        // check above keeps the result within the byte.
        if (OfficerRecord* o = OfficerRow(person))
            o->deathYear = static_cast<uint8_t>(p.GetBirthYearCode() + lifespan - 40);
        DrawLifeFields();
    } else if (command == kEditDeathCause) {
        const int v = ChooseLabel(command, kDeathCauses, 2);
        if (v < 0) return;
        if (PersonStatusRecord* s = StatusRow(person))
            s->status = v ? (s->status | kStatusDeathCause) : (s->status & ~kStatusDeathCause);
        DrawLifeFields();
    } else if (command == kEditOrigin || command == kEditWeapon) {
        const bool origin = command == kEditOrigin;
        const int v = ChooseLabel(command, origin ? kOrigins : kWeapons, origin ? 4 : 6);
        if (v < 0) return;
        if (origin) p.SetOrigin(v);
        else p.SetWeapon(v);
        DrawLifeFields();
    } else if (command == kEditAmbition) {
        // The lowest ambition that can be entered is 1, so a stored 0 is offered as 1.
        const int32_t n = AskNumber(1, 100, static_cast<uint32_t>(std::clamp(p.GetAmbition(), 1, 100)), "",
                                    Big5C("請輸入野心"), nullptr, 1);
        if (n < 1 || n > 100) return;
        p.SetAmbition(n);
        DrawTraitFields();
    } else if (command >= static_cast<int>(kEditFirstTrait) && command <= static_cast<int>(kEditWife)) {
        EditTrait(command - static_cast<int>(kEditFirstTrait));
    } else if (command == kEditFame || command == kEditNotoriety) {
        const bool fame = command == kEditFame;
        const int32_t n =
            AskNumber(1, 100, static_cast<uint32_t>(std::clamp(fame ? p.GetFame() : p.GetNotoriety(), 1, 100)), "",
                      Big5C(fame ? "名聲" : "惡名"), nullptr, 1);
        if (n < 1 || n > 100) return;
        if (fame) p.SetFame(n);
        else p.SetNotoriety(n);
        DrawRenownAndAbilities();
    } else if (command >= static_cast<int>(kEditFirstAbility) && command < static_cast<int>(kEditFirstSkill)) {
        // Commands 274 to 278 become abilities 0 to 4. Unlike ambition and renown, an ability may
        // be 0.
        const int a = command - static_cast<int>(kEditFirstAbility);
        const int32_t n = AskNumber(0, 100, static_cast<uint32_t>(std::clamp(p.GetBaseAbility(a), 0, 100)), "",
                                    GetAbilityName(a), nullptr, 1);
        if (n < 0 || n > 100) return;
        p.SetBaseAbility(a, n);
        DrawRenownAndAbilities();
    } else {
        // Only 279 to 294 get this far, since the two closing commands have returned above, so sk
        // is 0..15.
        const int sk = command - static_cast<int>(kEditFirstSkill);
        const int top = person == GetProtagonistId() ? 5 : 4;
        const int level = p.GetRawSkillLevel(sk) + 1;
        // Each click raises the skill by one and wraps to 0 past the top. An ordinary person goes
        // from 4 to 0; the protagonist goes from 4 to 5 and then to 0.
        p.SetSkillLevel(sk, level > top ? 0 : level);
        DrawSkills();
    }
}

void CPersonEditor::WaitClosed() { PumpUntilSet(done); }

// Also runs from the destructor, so it must bear being called twice: the first call clears m_built
// and the second returns. It takes the windows down without touching the person's rows.
void CPersonEditor::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CloseCaptionedScreen(*this);
    DeleteOwnedWindow(face);
    // Taken by reference, like the value pictures below, so that the helpers get the member itself
    // and not a copy of the pointer.
    for (CTextButton*& b : buttons) RemoveTextButton(*this, b);
    DeleteOwnedWindow(info);
    for (CPictureWindow*& v : values) DeleteOwnedWindow(v);
    DeleteOwnedWindow(backdrop);
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

// ------------------------------------------------------------ system menu

int ChoosePersonToEdit(const int* ids, int count, int first) {
    PushBackground(kEditorPicture, Big5C("編輯武將"), nullptr, 0, 1, 768);
    // Only the first list of a session wipes in; later ones replace the editor within the open
    // update.
    if (first) TransSlantWipe(0, 0);
    // The update pending from before ends once the backdrop stands: the
    // system menu's on the first call, the closed editor's afterwards.
    EndScreenUpdate();
    AnimateBackground(1);
    // A copy, because nChoosePerson sorts its ids in place and the caller's array is const.
    std::vector<uint32_t> list(ids, ids + std::max(count, 0));
    // Page 0, sorted by the first column kind. The special page 0 is below 6, so the list's own
    // checks turn it into none. PERSON_NONE makes the protagonist the reference person.
    CPersonListParams params(0, 0, 1, 9, PERSON_NONE);
    const int chosen = nChoosePerson(list.data(), static_cast<int>(list.size()), &params, nullptr, 0, nullptr, nullptr,
                                     0, 0, kPersonListZ, 0, 2);
    // Left open: the editor ends it once it has drawn itself, or after a
    // cancel the system menu wipes the scene back in over the backdrop.
    BeginScreenUpdate();
    PopBackground();
    // A cancelled list and an id that is no officer both come back as PERSON_NONE, which ends the
    // loop in RunPersonEditor.
    return bIsOfficerId(chosen) ? chosen : PERSON_NONE;
}

void RunPersonEditor() {
    // Gathered once, so each round offers the same persons in the same starting order.
    std::vector<int> ids;
    for (int id = 0; id < OFFICER_COUNT; ++id)
        if (GetAnyPersonById(id).bExists()) ids.push_back(id);
    // The controls stay hidden for the whole session. The list is therefore called with
    // hideControls 0 and the matching 0 follows after the loop.
    g_Navigator.PushControlsHidden(1);
    for (int first = 1;; first = 0) {
        const int id = ChoosePersonToEdit(ids.data(), static_cast<int>(ids.size()), first);
        if (id < 0 || id >= OFFICER_COUNT) break;
        // A new object for each person, so done, saved and the window pointers start fresh.
        CPersonEditor editor;
        editor.Create(768, id);
        // The list's update: list and editor change places in one picture.
        EndScreenUpdate();
        editor.WaitClosed();
        // Ended by the next list once its backdrop stands.
        BeginScreenUpdate();
        editor.Hide();
    }
    g_Navigator.PushControlsHidden(0);
    // Names may have changed, so the parts of the normal screen that could show them are refreshed
    // in one batch.
    CUpdateScope batch;
    g_MessageWindow.RefreshSpeakerName();
    RedrawStatusPanel();
    g_Navigator.SceneRefresh();
    g_Navigator.ShowSceneControls(1);
}
