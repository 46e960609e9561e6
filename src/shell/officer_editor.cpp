/*
 * Lets the player register officers of his own: a list screen, an edit window over one officer,
 * and the loop that joins them. RunOfficerEditor asks RunOfficerListScreen for a command, carries
 * it out on the chosen slot and, except for an export, writes the system file when the slots may
 * have changed. EditRegisteredOfficer hands COfficerEditWindow a working copy, which replaces the
 * stored slot when the player accepts. The face travels apart from that copy in the shared scratch
 * face, which must be set before the window is created because the window draws from it. Several
 * slot fields share a byte or word, so each setter masks out its own bits and keeps its
 * neighbours.
 */
#include "shell/officer_editor.h"

#include "engine/app.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/format.h"
#include "engine/surface.h"
#include "engine/text_printer.h"
#include "engine/transitions.h"
#include "engine/ui_manager.h"
#include "engine/waits.h"
#include "info/panel_frame.h"
#include "info/person_editor.h"
#include "info/person_list.h"
#include "info/place_table.h"
#include "info/person_window.h"
#include "info/window_parts.h"
#include "platform/platform.h"
#include "shell/background_layer.h"
#include "shell/face_editor.h"
#include "shell/game_shell.h"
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
#include "world/labels.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/queries.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace officer_fields;

namespace {

constexpr uint32_t kEditorBackdrop = 529672;
// A button's command is this base plus its index in kButtons, so 258 is index 2, the sex. The
// trait menus, the value pictures and OnEvent's cases all count on the same numbering.
constexpr uint32_t kEditCommand = 256;
constexpr uint16_t kValueColour = 0x1084;
// Stored in both parent fields for an officer without parents. It lies above the historical ids
// 0..799, so DrawAll's test for a father below 800 shows it as "無".
constexpr int kFatherNone = 1101;
constexpr int kNamelessPerson = 1000;

// One officer type: five base abilities in the order of kAbilityNames and up to three skills. A
// skill is an index into kSkillNames, and -1 marks an unused entry that SetTypeSkills skips.
struct TypeRow {
    const char* label;
    uint8_t abilities[5];
    struct {
        int8_t skill, level;
    } skills[3];
};
// Type 0 sets one skill chosen at random.
const TypeRow kTypes[OFFICER_TYPE_COUNT] = {
    {"傻瓜", {20, 20, 20, 20, 20}, {{-1, 1}, {-1, 0}, {-1, 0}}},
    {"軍師", {80, 25, 50, 80, 60}, {{6, 3}, {1, 1}, {0, 1}}},
    {"猛將", {85, 80, 25, 40, 50}, {{1, 3}, {4, 2}, {-1, 0}}},
    {"能吏", {30, 30, 85, 80, 70}, {{9, 3}, {8, 1}, {10, 1}}},
    {"劍客", {50, 90, 30, 55, 70}, {{5, 3}, {6, 1}, {0, 1}}},
    {"忍者", {65, 80, 30, 75, 40}, {{7, 3}, {6, 1}, {5, 1}}},
    {"海賊", {70, 70, 60, 30, 50}, {{3, 3}, {4, 2}, {-1, 0}}},
    {"商人", {35, 35, 70, 75, 75}, {{11, 3}, {13, 1}, {12, 1}}},
    {"樂師", {30, 30, 75, 70, 85}, {{14, 3}, {13, 1}, {12, 1}}},
    {"鍛冶匠", {55, 55, 55, 55, 65}, {{2, 3}, {10, 3}, {-1, 0}}},
    {"醫師", {30, 30, 65, 75, 85}, {{15, 3}, {13, 2}, {-1, 0}}},
};

// Indexed by bit 6 of the class/sex word, so 0 is male and 1 female.
const char* const kSexes[2] = {"男", "女"};
// Indexed by bit 6 of the weapon byte, which also holds the weapon in its low six bits.
const char* const kDeathCauses[2] = {"戰死", "病死"};
// Indexed by bits 4..5 of the origin/type byte, whose low four bits are the type.
const char* const kOrigins[4] = {"皇室", "庶族", "士族", "異族"};
const char* const kWeapons[6] = {"刀劍", "槍", "苦無", "大刀", "弩", "弓"};
const char* const kAbilityNames[5] = {"統率", "武力", "政治", "智謀", "魅力"};
const char* const kSkillNames[16] = {"步兵", "騎兵", "弩兵", "水軍", "弓術", "武藝", "軍學", "詭謀",
                                     "建築", "開墾", "礦山", "算術", "禮法", "辯才", "音律", "醫術"};

// The character menus: command, the trait word's shift (-1: the wife's
// character in the class/sex word), labels.
struct TraitMenu {
    uint32_t command;
    // Lowest bit of the two-bit value: shift 10 means bits 10..11 of the trait word.
    int shift;
    // Number of labels in use. Two bits can hold 3, one more than a three-label menu offers, so
    // DrawAll caps the value at count - 1.
    int count;
    const char* labels[4];
};
// The commands run 267..276 and must match indices 11..20 of kButtons, since DrawAll finds the
// value picture and ChooseLabel the button from the command alone. The order of labels is the
// stored value, so it cannot be changed without changing the meaning of existing officers.
const TraitMenu kTraitMenus[10] = {
    {267, 10, 3, {"不重情義", "普通", "重視情義"}},
    {268, 2, 4, {"武具", "藝術品", "書物", "西域物"}},
    {269, 12, 3, {"膽小", "普通", "剛膽"}},
    {270, 4, 3, {"貪心", "普通", "無欲"}},
    {271, 14, 3, {"現實", "普通", "理想"}},
    {272, 6, 3, {"滴酒不沾", "普通", "嗜酒如命"}},
    {273, 16, 3, {"輕率", "普通", "慎重"}},
    {274, 8, 3, {"性急", "普通", "溫和"}},
    {275, 18, 4, {"只限武將", "全職種", "武將以外優先", "沒那個意思"}},
    {276, -1, 4, {"普通", "盛氣凌人", "小家碧玉", "活潑好動"}},
};

struct ButtonSpec {
    const char* label;
    CRect rect;
};
// The position in this table is the command minus 256. Moving an entry would shift the commands in
// OnEvent, the special widths in PlateOf and the picture indices in DrawAll.
const ButtonSpec kButtons[26] = {
    {"容貌", {31, 73, 72, 22}},   {"姓名", {31, 405, 40, 22}},  {"性別", {356, 69, 40, 22}},
    {"據點", {472, 117, 40, 22}}, {"生年", {356, 93, 40, 22}},  {"壽命", {356, 117, 40, 22}},
    {"死因", {356, 141, 40, 22}}, {"出生", {472, 93, 40, 22}},  {"父親", {472, 69, 40, 22}},
    {"武具", {472, 141, 40, 22}}, {"野心", {472, 219, 40, 22}}, {"情義", {472, 195, 40, 22}},
    {"喜好", {472, 243, 40, 22}}, {"精神", {356, 219, 40, 22}}, {"物欲", {472, 267, 40, 22}},
    {"主義", {356, 243, 40, 22}}, {"飲酒", {604, 195, 40, 22}}, {"行動", {356, 267, 40, 22}},
    {"性情", {356, 195, 40, 22}}, {"仕官", {604, 219, 40, 22}}, {"妻性格", {604, 243, 56, 22}},
    {"類型", {356, 321, 40, 22}}, {"列傳", {31, 483, 40, 22}},  {"變更數值", {568, 321, 72, 22}},
    {"決定", {716, 508, 72, 40}}, {"停止", {716, 552, 72, 40}},
};

// The value plates: the text beside each button (index = command - 256; the
// face and the re-roll have none).
CRect PlateOf(int index) {
    // The plate starts two pixels right of the button. For the name, index 1, the button at x 31
    // with width 40 gives a plate at x 73, 200 wide; four other fields get 112 and the rest 76.
    const CRect b = kButtons[index].rect;
    const int width = index == 1 ? 200 : (index == 8 || index == 3 || index == 19 || index == 16) ? 112 : 76;
    return CRect(b.x + b.w + 2, b.y, width, 22);
}

// Reads a fixed-size text field by its byte offset. strnlen stops at the field's size, so a field
// filled to its last byte without a terminator does not run into the next one.
std::string Text(const RegisteredOfficerSlot& r, size_t at, size_t size) {
    const char* b = reinterpret_cast<const char*>(&r) + at;
    return std::string(b, strnlen(b, size));
}

// The wife's character, shift -1, sits in bits 7..8 of the class/sex word, directly above the sex
// bit; the other traits are in the trait dword.
int TraitBits(const RegisteredOfficerSlot& r, int shift) {
    if (shift < 0) return (GetSlotWord(r, CLASS_SEX) >> 7) & 3;
    return static_cast<int>((GetSlotDword(r, TRAITS) >> shift) & 3);
}

// The counterpart of TraitBits. The old two bits are cleared before the new ones are set, and the
// value is cut to two bits so that it cannot spill into the next field.
void SetTraitBits(RegisteredOfficerSlot& r, int shift, int v) {
    if (shift < 0) {
        SetSlotWord(r, CLASS_SEX, static_cast<uint16_t>((GetSlotWord(r, CLASS_SEX) & ~(3u << 7)) | ((v & 3u) << 7)));
        return;
    }
    SetSlotDword(r, TRAITS, (GetSlotDword(r, TRAITS) & ~(3u << shift)) | ((static_cast<uint32_t>(v) & 3u) << shift));
}

// The type's four bits can hold 0..15, more than the table has rows; a larger number is read as
// the last type, so that kTypes is not indexed past its end.
int TypeOf(const RegisteredOfficerSlot& r) {
    return std::min(GetSlotByte(r, ORIGIN_TYPE) & 15, OFFICER_TYPE_COUNT - 1);
}

}  // namespace

// An unknown type gives an empty text here, whereas the abilities and skills below fall back to
// the nearest valid type.
const char* GetOfficerTypeLabel(int type) {
    return type >= 0 && type < OFFICER_TYPE_COUNT ? Big5C(kTypes[type].label) : "";
}

// Returns a pointer into the static table, so the caller need not free it and can read five bytes
// whatever type it passes.
const uint8_t* GetOfficerTypeAbilities(int type) {
    return kTypes[std::clamp(type, 0, OFFICER_TYPE_COUNT - 1)].abilities;
}

// Replaces the skills instead of adding to them: the low 24 bits of both skill words are emptied
// first, or skills of the earlier type would remain. The top byte of each word is left as it was.
void SetTypeSkills(RegisteredOfficerSlot& r, int type) {
    type = std::clamp(type, 0, OFFICER_TYPE_COUNT - 1);
    SetSlotDword(r, SKILLS1, GetSlotDword(r, SKILLS1) & 0xFF000000u);
    SetSlotDword(r, SKILLS2, GetSlotDword(r, SKILLS2) & 0xFF000000u);
    if (type == 0) {
        SetSlotSkill(r, Rand(16), 1);
        return;
    }
    for (const auto& s : kTypes[type].skills)
        if (s.skill >= 0) SetSlotSkill(r, s.skill, s.level);
}

// Each ability varies around the type's base. With Rand(11) yielding 0 to 10, the change is -5 to
// +5, so a base of 80 becomes 75 to 85. The clamp keeps the result within 0..100 should a base
// near either end be added to the table.
void RollTypeAbilities(RegisteredOfficerSlot& r, int type) {
    const uint8_t* base = GetOfficerTypeAbilities(type);
    for (int a = 0; a < 5; ++a)
        SetSlotByte(r, ABILITIES + a, static_cast<uint8_t>(std::clamp(base[a] + Rand(11) - 5, 0, 100)));
}

void SetNewOfficerDefaults(RegisteredOfficerSlot& r) {
    // Written over a slot not in use, which may still hold a deleted
    // officer: only the fields below are set, every other bit stays as it
    // was. The name, reading and profile fields are cleared whole, so that no
    // text of the old officer lingers behind their terminators.
    char* bytes = reinterpret_cast<char*>(&r);
    // The clearing runs from one field's offset to the next, so it relies on the given name
    // following the family name and the class/sex word following both. The zeros also terminate
    // the names copied in below.
    std::memset(bytes + FAMILY, 0, GIVEN - FAMILY);
    std::memset(bytes + GIVEN, 0, CLASS_SEX - GIVEN);
    // A Chinese character takes two bytes in Big5, hence two bytes for one character here and four
    // for the two of the given name.
    std::memcpy(bytes + FAMILY, Big5C("新"), 2);
    std::memcpy(bytes + GIVEN, Big5C("武將"), 4);
    // As with the names, this relies on the second reading following the first and the flags
    // following the second.
    std::memset(bytes + READING1, 0, READING2 - READING1);
    std::memset(bytes + READING2, 0, FLAGS - READING2);
    // Male, the wife's character 0.
    SetSlotWord(r, CLASS_SEX, static_cast<uint16_t>(GetSlotWord(r, CLASS_SEX) & ~(7u << 6)));
    SetSlotDword(r, FLAGS, GetSlotDword(r, FLAGS) & ~((1u << 1) | (1u << 25)));
    SetSlotHomePlace(r, 205);
    // Low nibble 1 is the second type, "軍師", whose abilities and skills are set further down; the
    // 3 in bits 4..5 is the origin "異族".
    SetSlotByte(r, ORIGIN_TYPE, 0x31);
    // Weapon 0, "刀劍", with bit 6 set for death by illness. Bit 7 stays clear, since accepting the
    // edit is what sets it.
    SetSlotByte(r, WEAPON, 0x40);
    SetSlotByte(r, BIRTH, 85);
    SetSlotByte(r, BIRTH_LOW, 59);
    // By the formula in SetOfficerLifespan this means a lifespan of 39: 85 + 39 - 40 = 84.
    SetSlotByte(r, DEATH, 84);
    SetSlotWord(r, FATHER, kFatherNone);
    SetSlotWord(r, MOTHER, kFatherNone);
    // An officer without a father gets a random temper from 0 to 99, as he does again when "無" is
    // picked in the father list.
    SetSlotByte(r, TEMPER, static_cast<uint8_t>(Rand(100)));
    SetSlotByte(r, AMBITION, 50);
    // Bits 2..3 cleared and the two-bit fields from bit 4 to bit 18 at 1;
    // bits 0..1 and 20 up (the type's value among them) stay.
    uint32_t traits = GetSlotDword(r, TRAITS) & ~0xFFFFCu;
    // Value 1 is the second label: "普通" in the seven three-label menus and "全職種" at shift 18. The
    // liking at shift 2 is not in the loop and stays 0, "武具".
    for (int shift = 4; shift <= 18; shift += 2) traits |= 1u << shift;
    SetSlotDword(r, TRAITS, traits);
    // The plain base values, without the random spread of RollTypeAbilities, so each new officer
    // starts with the same abilities.
    for (int a = 0; a < 5; ++a) SetSlotByte(r, ABILITIES + a, kTypes[1].abilities[a]);
    SetTypeSkills(r, 1);
    std::memset(r.profile, 0, sizeof r.profile);
    // The dates at the head of the profile: two spaces, three two-byte characters, two spaces and
    // a newline, 11 bytes in all. The edit window skips these 11 bytes when it shows the text, and
    // accepting puts the birth year over the first four.
    const std::string& profile = Big5("  ？～？  \n");
    std::memcpy(r.profile, profile.data(), std::min(profile.size(), sizeof r.profile - 1));
    SetDefaultFaceParts(r.faceParts, 0);
}

// Returns 0 and changes nothing when the year is out of range. Otherwise the lifespan is kept by
// moving the death byte along with the birth. The parents are dropped, because a father picked for
// the old year might no longer be 15 years older.
int SetOfficerBirthYear(RegisteredOfficerSlot& r, int year, int lifespan) {
    if (year < OFFICER_BIRTH_YEAR_MIN || year > OFFICER_BIRTH_YEAR_MAX) return 0;
    const int birth = year - OFFICER_BIRTH_YEAR_OFFSET;
    SetSlotByte(r, BIRTH, static_cast<uint8_t>(birth));
    // The second birth byte is derived from the first, so the two have to be written together.
    SetSlotByte(r, BIRTH_LOW, BirthLowByteFor(birth));
    SetSlotWord(r, FATHER, kFatherNone);
    SetSlotWord(r, MOTHER, kFatherNone);
    SetSlotByte(r, DEATH, static_cast<uint8_t>(birth + lifespan - 40));
    return 1;
}

// The death byte counts from a point 40 years after that of the birth byte: birth 85 with a
// lifespan of 60 gives 85 + 60 - 40 = 105. Outside 15..99 it returns 0 and leaves the slot alone.
int SetOfficerLifespan(RegisteredOfficerSlot& r, int lifespan) {
    if (lifespan < 15 || lifespan > 99) return 0;
    SetSlotByte(r, DEATH, static_cast<uint8_t>(GetSlotByte(r, BIRTH) + lifespan - 40));
    return 1;
}

// A father is one of the persons 0..799, not a woman, and at least 15 years older. For a birth
// byte of 85 his own code may be 70 at most.
int IsFatherCandidate(int person, int birthByte) {
    if (person < 0 || person >= 800) return 0;
    CPerson& p = GetPersonTable().GetAnyPerson(person);
    if (p.bIsWoman()) return 0;
    return p.GetBirthYearCode() + 15 <= birthByte ? 1 : 0;
}

// The result is the list's own answer, which may be no place at all; the caller has to check it
// before storing it.
int ChooseHomePlace() {
    std::vector<uint32_t> towns(PLACE_NONE + 1);
    const int n = QueryTowns(towns, 0, nullptr, -1, -1, -1, -1);
    return nChoosePlaceFromList(towns.data(), n, kPersonListZ, 0, 0);
}

// Returns the father's id, 1101 for the row "無", or -1 when nobody was chosen, so that the caller
// can tell "no father" from "leave it as it is".
int ChooseFather(int birthByte) {
    std::vector<uint32_t> ids;
    for (int id = 0; id < 800; ++id)
        if (IsFatherCandidate(id, birthByte)) ids.push_back(static_cast<uint32_t>(id));
    // One more row, "無": a townsperson under that name while the list shows.
    ids.push_back(kNamelessPerson);
    // The row is a real person whose names are borrowed. They are saved before and restored
    // straight after the list closes, ahead of the returns, so no path leaves him named "無".
    CPerson& nameless = GetPersonTable().GetAnyPerson(kNamelessPerson);
    nameless.SaveNamesToScratch();
    nameless.SetNames(Big5C("無"), "");
    const int chosen = nChoosePerson(ids.data(), static_cast<int>(ids.size()), nullptr, Big5C("父親武將一覽"), 0,
                                     nullptr, nullptr, 0, 0, kPersonListZ, 0, 0);
    nameless.RestoreNamesFromScratch();
    if (!bIsAnyPersonId(chosen)) return -1;
    return chosen == kNamelessPerson ? kFatherNone : chosen;
}

// ------------------------------------------------------------ edit window

COfficerEditWindow::~COfficerEditWindow() { COfficerEditWindow::Hide(); }

// Keeps a pointer to the caller's record, which must therefore outlive the window. The layers are
// stacked by z: caption at +5, painted backdrop at +10, value pictures at +11, buttons at +12.
// Hide takes down what is built here.
void COfficerEditWindow::Create(uint32_t z, RegisteredOfficerSlot* working) {
    record = working;
    lifespan = GetRegisteredLifespan(*record);
    if (CUiManager* ui = GetUiManager()) ui->PushLayer(nullptr);
    PushBackground(kEditorBackdrop, Big5C("製作新武將"), nullptr, 0, 1, z);
    ShowCaption(z + 5);
    SetCaptionText(Big5C("請設定新武將"));
    backdrop = new CCanvasWindow;
    backdrop->CreateCanvas(CPoint{0, 0}, z + 10, CSize{800, 600}, nullptr);
    if (CSurface* s = backdrop->OwnedSurface()) {
        for (const CRect& r : {CRect(11, 56, 320, 340), CRect(11, 398, 320, 196), CRect(336, 56, 452, 120),
                               CRect(336, 182, 452, 120), CRect(336, 308, 372, 286)})
            DrawDecoration(s, 7, &r, 1);
        for (int i = 1; i < 24; ++i) {
            // The profile has a larger picture of its own and the re-roll button shows no value,
            // so neither gets a plate.
            if (i == 22 || i == 23) continue;
            const CRect plate = PlateOf(i);
            DrawDecoration(s, 15, &plate, 1);
        }
        CTextPrinter printer(s);
        printer.SetGlyphSize(CSize{8, 16});
        printer.SetColour(0x0D40);
        // Labels are painted once on the backdrop, while the changing values go on the info
        // picture at (392, 350). A label at y 352 + 24a thus lines up with a bar at 2 + 24a inside
        // that picture.
        for (int a = 0; a < 5; ++a) printer.PrintAtXY(352, 352 + 24 * a, Big5C(kAbilityNames[a]));
        printer.PrintAtXY(352, 352 + 24 * 5, Big5C("合計"));
        // Two columns of eight: skill 10 falls in the second column, third row, at (640, 392). Its
        // pips start at x 392 + 176 + 104 = 672, 32 pixels further right.
        for (int k = 0; k < 16; ++k) printer.PrintAtXY(536 + 104 * (k / 8), 352 + 20 * (k % 8), Big5C(kSkillNames[k]));
    }
    backdrop->Attach();
    // Makes one see-through picture over the backdrop, so that a value can be cleared and redrawn
    // without painting its plate again.
    auto keyed = [z](CPictureWindow*& w, const CPoint& at, const CSize& size) {
        w = new CPictureWindow;
        w->CreateSurface(at, z + 11, kFormat555, size, nullptr, nullptr, nullptr, nullptr, 0, 0);
        if (CSurface* s = w->OwnedSurface()) {
            // A 5-5-5 colour does not use bit 15, so this key cannot equal a colour that text is
            // drawn in.
            s->SetColourKey16(0x8000);
            s->Clear(nullptr);
        }
        w->Attach();
    };
    // Indices 0 and 23 to 25 get no picture; DrawField returns at once for such an index.
    for (int i = 1; i < 24; ++i) {
        if (i == 23) continue;
        const CRect plate = PlateOf(i);
        // The text sits inside its plate: the sex plate at (398, 69), 76 wide, gives a picture at
        // (404, 72) of 68 by 18.
        if (i == 22) keyed(values[i], CPoint{80, 484}, CSize{244, 104});
        else keyed(values[i], CPoint{plate.x + 6, plate.y + 3}, CSize{plate.w - 8, 18});
    }
    keyed(face, CPoint{19, 63}, CSize{304, 326});
    keyed(info, CPoint{392, 350}, CSize{340, 160});
    CContainer::Create(kEditCommand, z, CRect(0, 0, 800, 600), nullptr, 1);
    for (int i = 0; i < 26; ++i) {
        const uint32_t style = i == 24 ? 1 : i == 25 ? 0 : 20;
        buttons[static_cast<size_t>(i)] = AddTextButton(*this, kEditCommand + static_cast<uint32_t>(i), style,
                                                        Big5C(kButtons[i].label), kButtons[i].rect, z + 12);
    }
    // From here on Hide has something to take down; until this is set it returns without doing
    // anything.
    m_built = true;
    Attach();
    CContainer::Show();
    {
        // The inner block ends the update scope before the background animation is started.
        CUpdateScope batch;
        DrawAll();
    }
    AnimateBackground(1);
}

// Replaces the text of one value picture. The surface is cleared first, or a shorter text would
// leave the end of the longer one behind it. The profile, index 22, is the one field that wraps
// over several lines.
void COfficerEditWindow::DrawField(int index, const char* text) {
    CPictureWindow* w = index >= 0 && index < 26 ? values[static_cast<size_t>(index)] : nullptr;
    CSurface* s = w ? w->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    CTextPrinter printer(s);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kValueColour);
    if (index == 22) {
        printer.wrap = 1;
        printer.PrintAtXY(0, 0, text);
    } else {
        printer.wrap = 0;
        printer.PrintAtXY(0, 0, text);
    }
    w->InvalidateIfShown();
}

// Draws the shared scratch face and not the record's faceParts, so a change to the record's parts
// shows here after SetScratchFace has been called.
void COfficerEditWindow::DrawFace() {
    CSurface* s = face ? face->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    // The figure's upper part: the face and the shoulders.
    const CPoint at{0, -64};
    DrawScratchFigure(s, at);
    face->InvalidateIfShown();
}

// The info picture holds both blocks, so bars, sum and skill pips are redrawn together. The sum is
// worked out here and is not stored in the slot.
void COfficerEditWindow::DrawAbilitiesAndSkills() {
    CSurface* s = info ? info->OwnedSurface() : nullptr;
    if (!s) return;
    s->Clear(nullptr);
    int total = 0;
    for (int a = 0; a < 5; ++a) {
        const int v = GetSlotByte(*record, ABILITIES + a);
        total += v;
        DrawEditorAbilityBar(CPoint{0, 2 + 24 * a}, s, v);
    }
    CTextPrinter printer(s);
    printer.SetGlyphSize(CSize{8, 16});
    printer.SetColour(kValueColour);
    printer.PrintfAt(108, 2 + 24 * 5, "%3d", total);
    for (int k = 0; k < 16; ++k)
        DrawEditorSkillPips(CPoint{176 + 104 * (k / 8), 2 + 20 * (k % 8)}, s, k, GetSlotSkill(*record, k));
    info->InvalidateIfShown();
}

// Redraws each value from the record, so OnEvent need not know which other fields an edit touched:
// a new birth year also drops the father, and a new type changes abilities and skills.
void COfficerEditWindow::DrawAll() {
    const RegisteredOfficerSlot& r = *record;
    const std::string name = Text(r, FAMILY, 9) + " " + Text(r, GIVEN, 9);
    DrawField(1, name.c_str());
    DrawField(2, Big5C(kSexes[(GetSlotWord(r, CLASS_SEX) >> 6) & 1]));
    DrawField(3, GetPlaceNameById(GetSlotHomePlace(r)));
    char text[64];
    SPrintf(text, "%d%s", GetSlotByte(r, BIRTH) + OFFICER_BIRTH_YEAR_OFFSET, Big5C("年"));
    DrawField(4, text);
    // The member is refreshed with each redraw because the birth year case passes it on as the
    // lifespan to keep.
    lifespan = GetRegisteredLifespan(r);
    SPrintf(text, "%d%s", lifespan, Big5C("歲"));
    DrawField(5, text);
    DrawField(6, Big5C(kDeathCauses[(GetSlotByte(r, WEAPON) >> 6) & 1]));
    DrawField(7, Big5C(kOrigins[(GetSlotByte(r, ORIGIN_TYPE) >> 4) & 3]));
    const int father = GetSlotWord(r, FATHER);
    DrawField(8, father < 800 ? GetPersonTable().GetAnyPerson(father).GetFullName().c_str() : Big5C("無"));
    // The weapon has six bits but the table six names, so a number above 5 is shown as the last
    // one, "弓".
    DrawField(9, Big5C(kWeapons[std::min(GetSlotByte(r, WEAPON) & 0x3F, 5)]));
    SPrintf(text, "%d", GetSlotByte(r, AMBITION));
    DrawField(10, text);
    for (const TraitMenu& t : kTraitMenus)
        DrawField(static_cast<int>(t.command - kEditCommand),
                  Big5C(t.labels[std::min(TraitBits(r, t.shift), t.count - 1)]));
    DrawField(21, GetOfficerTypeLabel(TypeOf(r)));
    // Steps over the 11-byte date head. With a shorter profile the skip ends at its terminator and
    // the field shows empty, instead of reading what lies behind it.
    const size_t skip = std::min<size_t>(11, strnlen(r.profile, sizeof r.profile));
    DrawField(22, std::string(r.profile + skip, strnlen(r.profile + skip, sizeof r.profile - skip)).c_str());
    DrawAbilitiesAndSkills();
    DrawFace();
}

// Opens a menu under the button of the command: for 258 the button at (356, 69), 22 high, puts it
// at (356, 91). Returns the label's index or -1 when none was chosen. The labels are converted to
// Big5 here, so callers pass them unconverted.
int COfficerEditWindow::ChooseLabel(int command, const char* const* labels, int count, int rows) {
    std::vector<const char*> texts;
    texts.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) texts.push_back(Big5C(labels[i]));
    const CRect b = kButtons[command - static_cast<int>(kEditCommand)].rect;
    const CPoint point{b.x, b.y + b.h};
    MenuDesc desc;
    InitMenuDesc(&desc, texts.data(), static_cast<uint32_t>(count), 0x6B, &point, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, static_cast<uint32_t>(rows));
    const int32_t chosen = RunPopupMenu(&desc, 0, nullptr);
    return chosen >= 0 && chosen < count ? chosen : -1;
}

// Leaves with the same result as the stop button, so EditRegisteredOfficer still asks before it
// drops any changes.
int COfficerEditWindow::OnRightClick(UiEventRecord&) {
    WaitButtonsReleased();
    PlayInterfaceEffect(119);
    result = 1;
    closed = 1;
    return 1;
}

// In the cases below, a return leaves the display as it is because nothing was changed, while a
// break leads to the full redraw at the end. Edits go straight into the working copy; closed ends
// WaitClosed and result tells EditRegisteredOfficer why.
void COfficerEditWindow::OnEvent(UiEventRecord& ev) {
    if (ev.code != kEventLeftClick || ev.result < static_cast<int32_t>(kEditCommand) ||
        ev.result > static_cast<int32_t>(kOfficerEditStop))
        return;
    const int command = ev.result;
    RegisteredOfficerSlot& r = *record;
    if (command == kOfficerEditDecide) {
        PlayInterfaceEffect(118);
        uint8_t parts[FACE_ENTRY_COUNT * FACE_ENTRY_BYTES];
        GetScratchFace(parts);
        const int female = (GetSlotWord(r, CLASS_SEX) >> 6) & 1;
        // When the face does not match the officer's sex the player is asked first; if he says no,
        // closed stays unset and the editing goes on.
        if (female != bIsFemaleFace(parts) && !g_MessageWindow.AskYesNoById(21110, nullptr)) return;
        char year[8];
        // Four characters wide, so a year such as 175 becomes a space and "175". It covers the two
        // spaces and the first "？" of the date head, and the head keeps its 11 bytes.
        SPrintf(year, "%4d", GetSlotByte(r, BIRTH) + OFFICER_BIRTH_YEAR_OFFSET);
        std::memcpy(r.profile, year, 4);
        result = 0;
        closed = 1;
        return;
    }
    if (command == kOfficerEditStop) {
        PlayInterfaceEffect(119);
        result = 1;
        closed = 1;
        return;
    }
    PlayInterfaceEffect(120);
    switch (command) {
    case kOfficerEditFace:
        // The window closes with result 2. The face editor is run by EditRegisteredOfficer, which
        // then opens a new window on the same working copy, so the edits made so far are kept.
        result = 2;
        closed = 1;
        return;
    case 257: {
        // The buffers start as zeros and take one byte less than their size, so each text is
        // terminated even if the stored field is full. Afterwards they are written back whole,
        // terminator included.
        char family[9] = {}, given[9] = {}, familyReading[10] = {}, givenReading[10] = {};
        std::memcpy(family, reinterpret_cast<char*>(&r) + FAMILY, 8);
        std::memcpy(given, reinterpret_cast<char*>(&r) + GIVEN, 8);
        std::memcpy(familyReading, reinterpret_cast<char*>(&r) + READING1, 9);
        std::memcpy(givenReading, reinterpret_cast<char*>(&r) + READING2, 9);
        SetCaptionText(Big5C("請輸入姓名"));
        AskPersonName(family, given, familyReading, givenReading, 9, 9, 10, 10, 0);
        SetCaptionText(Big5C("請設定新武將"));
        std::memcpy(reinterpret_cast<char*>(&r) + FAMILY, family, 9);
        std::memcpy(reinterpret_cast<char*>(&r) + GIVEN, given, 9);
        std::memcpy(reinterpret_cast<char*>(&r) + READING1, familyReading, 10);
        std::memcpy(reinterpret_cast<char*>(&r) + READING2, givenReading, 10);
        break;
    }
    case 258: {
        const int v = ChooseLabel(command, kSexes, 2);
        if (v < 0) return;
        // Changes bit 6 alone; the wife's character in bits 7..8 stays. The face is not changed
        // either, which is why accepting compares the two.
        SetSlotWord(r, CLASS_SEX, static_cast<uint16_t>((GetSlotWord(r, CLASS_SEX) & ~0x40u) | (v ? 0x40u : 0u)));
        break;
    }
    case 259: {
        const int place = ChooseHomePlace();
        // Whatever lies outside the place ids 0..273, such as a list left without a choice, leaves
        // the home place unchanged.
        if (place < 0 || place > 273) return;
        SetSlotHomePlace(r, place);
        break;
    }
    case 260: {
        const int32_t year = AskNumber(OFFICER_BIRTH_YEAR_MIN, OFFICER_BIRTH_YEAR_MAX,
                                       static_cast<uint32_t>(GetSlotByte(r, BIRTH) + OFFICER_BIRTH_YEAR_OFFSET),
                                       Big5C("年"), Big5C("請輸入出生年"), nullptr, 1);
        if (!SetOfficerBirthYear(r, year, lifespan)) return;
        break;
    }
    case 261: {
        // The number entry is given a start value within its own limits even if the stored bytes
        // yield a lifespan outside 15..99.
        const int32_t n = AskNumber(15, 99, static_cast<uint32_t>(std::clamp(lifespan, 15, 99)), Big5C("歲"),
                                    Big5C("請輸入壽命"), nullptr, 1);
        if (!SetOfficerLifespan(r, n)) return;
        break;
    }
    case 262: {
        const int v = ChooseLabel(command, kDeathCauses, 2);
        if (v < 0) return;
        // Keeps the weapon in the low six bits and the in-use mark in bit 7.
        SetSlotByte(r, WEAPON, static_cast<uint8_t>((GetSlotByte(r, WEAPON) & ~0x40) | (v ? 0x40 : 0)));
        break;
    }
    case 263: {
        const int v = ChooseLabel(command, kOrigins, 4);
        if (v < 0) return;
        SetSlotByte(r, ORIGIN_TYPE, static_cast<uint8_t>((GetSlotByte(r, ORIGIN_TYPE) & 15) | (v << 4)));
        break;
    }
    case 264: {
        const int f = ChooseFather(GetSlotByte(r, BIRTH));
        if (f < 0) return;
        if (f == kFatherNone) {
            SetSlotWord(r, FATHER, kFatherNone);
            SetSlotWord(r, MOTHER, kFatherNone);
            SetSlotByte(r, TEMPER, static_cast<uint8_t>(Rand(100)));
        } else {
            // A real father passes on his temper and origin as well. The temper is held to 0..99,
            // the range Rand(100) covers for an officer without a father, and the type in the low
            // nibble of the origin byte is kept.
            CPerson& father = GetPersonTable().GetAnyPerson(f);
            const PersonCoreRecord* core = father.GetAttachedRows().core;
            SetSlotWord(r, FATHER, static_cast<uint16_t>(f));
            SetSlotWord(r, MOTHER, core ? core->firstParent : kFatherNone);
            SetSlotByte(r, TEMPER, static_cast<uint8_t>(std::clamp(father.GetTemperValue(), 0, 99)));
            SetSlotByte(r, ORIGIN_TYPE,
                        static_cast<uint8_t>((GetSlotByte(r, ORIGIN_TYPE) & 15) | ((father.GetOrigin() & 3) << 4)));
        }
        break;
    }
    case 265: {
        const int v = ChooseLabel(command, kWeapons, 6);
        if (v < 0) return;
        // Mask 0xC0 keeps the in-use mark and the cause of death above the weapon number.
        SetSlotByte(r, WEAPON, static_cast<uint8_t>((GetSlotByte(r, WEAPON) & 0xC0) | v));
        break;
    }
    case 266: {
        const int32_t n = AskNumber(1, 100, static_cast<uint32_t>(std::clamp<int>(GetSlotByte(r, AMBITION), 1, 100)),
                                    "", Big5C("請輸入野心"), nullptr, 1);
        if (n < 1 || n > 100) return;
        SetSlotByte(r, AMBITION, static_cast<uint8_t>(n));
        break;
    }
    case 277: {
        // The table's own labels are used, not GetOfficerTypeLabel, because ChooseLabel does the
        // Big5 conversion and would otherwise apply it to converted text.
        std::vector<const char*> labels;
        for (const TypeRow& t : kTypes) labels.push_back(t.label);
        const int v = ChooseLabel(command, labels.data(), OFFICER_TYPE_COUNT, 11);
        if (v < 0) return;
        SetSlotByte(r, ORIGIN_TYPE, static_cast<uint8_t>((GetSlotByte(r, ORIGIN_TYPE) & 0xF0) | v));
        // A three-bit value that goes with the type: types 0 to 4 give 0, 2, 3, 1 and 4, and the
        // later types 4 or, by chance, 5. It is stored in bits 20..22 of the trait word, above the
        // two-bit traits.
        const uint32_t bits = v == 0   ? 0u
                              : v <= 4 ? static_cast<uint32_t>(v == 1   ? 2
                                                               : v == 2 ? 3
                                                               : v == 3 ? 1
                                                                        : 4)
                                       : 4u + Rand(2);
        SetSlotDword(r, TRAITS, (GetSlotDword(r, TRAITS) & ~(7u << 20)) | (bits << 20));
        // A new type replaces abilities and skills at once, including values from an earlier
        // re-roll.
        RollTypeAbilities(r, v);
        SetTypeSkills(r, v);
        break;
    }
    case 278: {
        // At most 254 bytes are copied into 256 zeroed ones, so the text the panel edits is always
        // terminated.
        char text[256] = {};
        const size_t skip = std::min<size_t>(11, strnlen(r.profile, sizeof r.profile));
        std::strncpy(text, r.profile + skip, 254);
        CNameEditPanel panel;
        panel.Create(text, 254, 1280);
        RunModal();
        panel.Close();
        // The head is written anew with question marks, since the player edits only the text
        // behind it. The birth year goes in when the edit is accepted, so a later change of the
        // year cannot leave an old one here.
        const std::string& head = Big5("  ？～？  \n");
        std::memset(r.profile, 0, sizeof r.profile);
        std::memcpy(r.profile, head.data(), head.size());
        // One byte is held back, and after the clearing above it is zero, so even a text that
        // fills the field ends in a terminator.
        std::strncpy(r.profile + head.size(), text, sizeof r.profile - head.size() - 1);
        break;
    }
    // Rolls around the base of the current type, not around the abilities shown, so repeated rolls
    // do not drift away from it. The skills stay.
    case 279: RollTypeAbilities(r, TypeOf(r)); break;
    default:
        // Commands 267..276 differ in their table row alone, so one loop serves them all.
        for (const TraitMenu& t : kTraitMenus) {
            if (static_cast<int>(t.command) != command) continue;
            const int v = ChooseLabel(command, t.labels, t.count);
            if (v < 0) return;
            SetTraitBits(r, t.shift, v);
        }
        break;
    }
    CUpdateScope batch;
    DrawAll();
}

// Handles events until a handler sets closed. Nothing here clears it again, so a window object
// serves for one showing.
void COfficerEditWindow::WaitClosed() { PumpUntilSet(closed); }

// May be called twice: EditRegisteredOfficer hides the window itself and the destructor does so
// again, where the cleared m_built makes it return. The PopLayer at the end answers the PushLayer
// in Create.
void COfficerEditWindow::Hide() {
    if (!m_built) return;
    m_built = false;
    CUpdateScope batch;
    CloseCaptionedScreen(*this);
    for (CTextButton*& b : buttons) RemoveTextButton(*this, b);
    DeleteOwnedWindow(face);
    DeleteOwnedWindow(info);
    for (CPictureWindow*& v : values) DeleteOwnedWindow(v);
    DeleteOwnedWindow(backdrop);
    if (CUiManager* ui = GetUiManager()) ui->PopLayer();
}

// ------------------------------------------------------------ editor

int EditRegisteredOfficer(int slot) {
    // Returns 1 when the slot was rewritten and 0 when the slot does not exist or the edit was
    // given up. Writing the system file is left to the caller.
    RegisteredOfficerSlot* stored = GetRegisteredSlot(slot);
    if (!stored) return 0;
    // The defaults go into the stored slot before the copy is made. A new officer left untouched
    // therefore equals the stored slot and is dropped without a question, and the slot still does
    // not count as in use.
    if (!bIsRegisteredSlotInUse(*stored)) SetNewOfficerDefaults(*stored);
    RegisteredOfficerSlot working = *stored;
    SetScratchFace(working.faceParts);
    // Each pass opens a fresh window on the same working copy. It comes round again after the face
    // editor, or when the player decides not to give up his changes.
    for (;;) {
        COfficerEditWindow window;
        window.Create(1024, &working);
        window.WaitClosed();
        const int result = window.result;
        if (result == 2) {
            // The face parts are read while the editor still shows, so the box
            // of a damaged parts file stands over it.
            FacePartLists lists;
            const bool loaded = lists.Load() != 0;
            window.Hide();
            GetScratchFace(working.faceParts);
            // The parts as they were before the face editor. They are put back in both the working
            // copy and the scratch face if the parts file did not load or the face editor returned
            // 0, so the next window shows the old face.
            uint8_t kept[sizeof working.faceParts];
            std::memcpy(kept, working.faceParts, sizeof kept);
            if (!loaded || !RunFaceEditor(lists)) {
                std::memcpy(working.faceParts, kept, sizeof kept);
                SetScratchFace(kept);
            }
            continue;
        }
        window.Hide();
        if (result == 1) {
            if (std::memcmp(&working, stored, sizeof working) == 0) return 0;
            // Answering yes drops the working copy, and the stored slot keeps its earlier
            // contents.
            if (g_MessageWindow.AskYesNoText(Big5C("編輯內容未被反映。\n要中止嗎？"), nullptr)) return 0;
            continue;
        }
        // During the edit the current face is in the scratch parts, so it has to be fetched before
        // the copy is stored. Bit 7 then marks the slot as in use.
        GetScratchFace(working.faceParts);
        working.weaponBits |= 0x80;
        *stored = working;
        return 1;
    }
}

namespace {

void SaveSystemFile() {
    // The current settings are taken over first, because the system file holds them together with
    // the registered officers.
    g_SystemFile.CopySettingsFromShell();
    g_SystemFile.bSave();
}

// Returns the lowest slot not in use, or -1 when all are taken.
int FirstFreeSlot() {
    for (int i = 0; i < REGISTERED_SLOT_COUNT; ++i)
        if (!bIsRegisteredSlotInUse(*GetRegisteredSlot(i))) return i;
    return -1;
}

// The list screen's own window: the person list of the registered officers
// with five buttons. A click on a row selects it; a button ends the list
// with its command.
class COfficerListWindow : public CPersonListDialog {
public:
    COfficerListWindow(CPersonListData& data, CPersonColumnModel& columns)
        : CPersonListDialog(data, columns, 0, 0, 0) {}
    ~COfficerListWindow() override { Close(); }
    int OnLeftClick(UiEventRecord& ev) override {
        // NOLINTNEXTLINE(bugprone-parent-virtual-call) the list view's own press, without the dialog's choosing
        const int took = CListView::OnLeftClick(ev);
        // A press on a row has moved the selection, so the rows are drawn again to move the mark
        // with it; unlike in the plain dialog, this does not end the list.
        if (took && m_rowsClicked && selection >= 0 && static_cast<uint32_t>(selection) < rowCount) {
            CUpdateScope batch;
            RedrawRows();
        }
        return took;
    }
    // A negative selection marks no row; without that test the cast would turn it into a huge row
    // number.
    int IsRowMarked(uint32_t row) override { return selection >= 0 && row == static_cast<uint32_t>(selection); }
    void OnEvent(UiEventRecord& ev) override {
        // Relies on the five commands being consecutive from kOfficerNew to kOfficerExport. The
        // value set here is what RunModal returns to RunOfficerListScreen; other events go on to
        // the dialog.
        if (ev.code == kEventLeftClick && ev.result >= kOfficerNew && ev.result <= kOfficerExport) {
            PlayInterfaceEffect(120);
            g_ModalResult = ev.result;
            return;
        }
        CPersonListDialog::OnEvent(ev);
    }
    void Build(int count, uint32_t z) {
        Create(0, Big5C("新武將一覽"), nullptr, z, 0);
        const struct {
            int32_t id;
            const char* label;
            CRect rect;
        } specs[5] = {{kOfficerNew, "新增登錄", {320, 410, 120, 40}},
                      {kOfficerChange, "變更內容", {444, 410, 120, 40}},
                      {kOfficerDelete, "刪除武將", {568, 410, 120, 40}},
                      {kOfficerLoad, "載入", {656, 16, 52, 32}},
                      {kOfficerExport, "輸出", {712, 16, 52, 32}}};
        // New and load need a free slot, the other three need an officer to act on, so the buttons
        // that cannot work are disabled.
        const bool full = count >= REGISTERED_SLOT_COUNT, empty = count == 0;
        for (int i = 0; i < 5; ++i) {
            const int32_t id = specs[i].id;
            buttons[i] =
                AddTextButton(*this, static_cast<uint32_t>(id), 1, Big5C(specs[i].label), specs[i].rect, z + 1);
            const bool off = ((id == kOfficerNew || id == kOfficerLoad) && full) ||
                             ((id == kOfficerChange || id == kOfficerDelete || id == kOfficerExport) && empty);
            if (buttons[i]) buttons[i]->SetEnabled(off ? 0 : 1);
        }
        built = true;
    }
    // Called explicitly and again by the destructor; the built flag makes the second call do
    // nothing.
    void Close() {
        if (!built) return;
        built = false;
        CUpdateScope batch;
        for (CTextButton*& b : buttons) RemoveTextButton(*this, b);
        Destroy();
    }

    CTextButton* buttons[5] = {};
    bool built = false;
};

// The confirming action of the detail window of an officer to delete.
int ConfirmOfficerDelete(int) { return g_MessageWindow.AskYesNoById(21108, nullptr); }

}  // namespace

// Shows the list until a command is chosen and returns it, with the row in *selected. A deletion
// is confirmed here but carried out by RunOfficerEditor. The ids are 800 plus the slot number.
int32_t RunOfficerListScreen(int* ids, int* selected, int count, int firstTime) {
    PushBackground(kEditorBackdrop, Big5C("登錄新武將"), nullptr, 0, 1, 768);
    ShowCaption(780);
    SetCaptionText(g_MessageText.GetText(21111));
    CCanvasWindow* counter = new CCanvasWindow;
    counter->CreateCanvas(CPoint{240, 18}, 790, CSize{128, 24}, nullptr);
    if (CSurface* s = counter->OwnedSurface()) {
        CTextPrinter printer(s);
        printer.SetGlyphSize(CSize{8, 16});
        printer.SetColour(kValueColour);
        printer.PrintfAt(0, 4, "%s %2u/%2u", Big5C("登錄武將"), count, REGISTERED_SLOT_COUNT);
    }
    counter->Attach();
    // Coming from the title the list wipes in as every screen of the title
    // menu does, whatever the screen-effects setting.
    if (firstTime) TransSlantWipe(0, 1);
    AnimateBackground(1);
    int32_t command = -1;
    std::vector<uint32_t> listed(ids, ids + std::max(count, 0));
    for (;;) {
        // Done on each pass so that the persons in the list carry the present contents of the
        // slots, including an officer just edited.
        ImportRegisteredOfficers();
        // With an empty list the upper bound is raised from -1 to 0, since std::clamp needs a
        // lower bound no greater than the upper one.
        const int row = std::clamp(*selected, 0, std::max(count - 1, 0));
        CPersonListParams params(kNoSpecialPage, 0, kNoSortCode, 0, PERSON_NONE);
        // Up to 15 officers the list starts at its first row; with more it starts at the selected
        // one, so the selection is in view when the list returns.
        params.topRow = count > 15 ? static_cast<uint32_t>(row) : 0;
        CPersonListData data;
        data.Build(listed.data(), nullptr, static_cast<uint32_t>(listed.size()), &params);
        CPersonColumnModel columns(data, 0, 0, 0);
        COfficerListWindow list(data, columns);
        list.Build(count, 800);
        list.selection = row;
        {
            CUpdateScope batch;
            list.RedrawRows();
        }
        command = RunModal();
        *selected = list.selection >= 0 ? list.selection : 0;
        list.Close();
        // Each command but delete leaves at once. A delete without a valid row leaves too, and
        // RunOfficerEditor ignores it by its own check.
        if (command != kOfficerDelete || *selected >= REGISTERED_SLOT_COUNT || *selected >= count) break;
        AnimateBackground(0);
        SetCaptionText(g_MessageText.GetText(21112));
        // Passed by address, because the person window may move to another officer. What it holds
        // at the confirmation decides who is deleted, so it is copied back to *selected.
        uint32_t index = static_cast<uint32_t>(*selected);
        const int yes = RunPersonWindow(listed.data(), &index, static_cast<uint32_t>(listed.size()), 1280, 1,
                                        ConfirmOfficerDelete, kPersonView, 0, 2);
        SetCaptionText(g_MessageText.GetText(21111));
        AnimateBackground(1);
        if (yes) {
            *selected = static_cast<int>(index);
            break;
        }
    }
    // Takes back the debut of the registered officers' person rows, so that they do not count as
    // present once the list is gone.
    for (int id = 800; id < 840; ++id) GetPersonTable().GetOfficer(id).SetDebuted(0);
    DeleteOwnedWindow(counter);
    ReleaseCaption();
    PopBackground();
    return command;
}

namespace {

// The father list draws on the historical persons: everybody not already
// present and alive is brought in as a debuted person of class 0 without a
// place or a faction.
void BringInHistoricalPersons() {
    // Persons who have debuted and are alive keep their class, place and faction; the rest are
    // reset.
    for (int id = 0; id < 800; ++id) {
        COfficer& p = GetPersonTable().GetOfficer(id);
        if (p.bHasDebuted() && !p.bIsDead()) continue;
        p.SetDebuted(1);
        p.SetClass(0, 1, 1);
        p.SetHomePlace(PLACE_NONE);
        p.SetFaction(FACTION_NONE);
    }
}

}  // namespace

int RunOfficerEditor() {
    // The scenario is set before the persons are brought in, as they are judged by the state it
    // leaves them in.
    g_Shell.SetScenario(1);
    BringInHistoricalPersons();
    PushBackground(kEditorBackdrop, Big5C("登錄新武將"), nullptr, 0, 1, 768);
    int ids[REGISTERED_SLOT_COUNT] = {};
    int count = 0, selected = 0;
    // Set when the set of used slots may have changed; the ids are then listed again and the
    // selection returns to the top.
    bool stale = true;
    // A continue still passes through first = 0, so the opening wipe is shown once even if a
    // command comes to nothing.
    for (int first = 1;; first = 0) {
        if (stale) {
            count = ListRegisteredOfficers(ids, 0);
            selected = 0;
            stale = false;
        }
        const int32_t command = RunOfficerListScreen(ids, &selected, count, first);
        const bool haveRow = selected >= 0 && selected < count;
        if (command == kOfficerNew) {
            const int slot = FirstFreeSlot();
            if (slot < 0) continue;
            if (EditRegisteredOfficer(slot)) stale = true;
            SaveSystemFile();
        } else if (command == kOfficerChange) {
            if (!haveRow) continue;
            // The officer keeps his slot and id, so the list is not read again and the selection
            // stays on his row; his new data reaches the list through the import on the next pass.
            EditRegisteredOfficer(ids[selected] - 800);
            SaveSystemFile();
        } else if (command == kOfficerDelete) {
            if (!haveRow) continue;
            // Deleting clears just the in-use bit. The rest of the record remains until the slot
            // is used again, which is why SetNewOfficerDefaults clears the old texts.
            GetRegisteredSlot(ids[selected] - 800)->weaponBits &= 0x7F;
            stale = true;
            SaveSystemFile();
        } else if (command == kOfficerLoad) {
            const int slot = FirstFreeSlot();
            if (slot < 0) continue;
            // When the load fails, neither the list nor the system file is touched.
            if (bLoadOfficerFile(slot)) {
                stale = true;
                SaveSystemFile();
            }
        } else if (command == kOfficerExport) {
            if (haveRow) SaveOfficerFile(ids[selected] - 800);
        } else {
            // A command that is none of the five, as when the list is closed, ends the editor.
            break;
        }
    }
    PopBackground();
    return 1;
}
