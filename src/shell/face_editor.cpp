/*
 * Composes an officer portrait from numbered parts and keeps it in the record of person
 * FACE_SCRATCH_PERSON, the working copy that the editor state and the drawing share.
 * FacePartLists::Load reads the pack entries and sorts their indexes by group and category.
 * CFaceEditState holds one position per row into those lists: ComposeOfficerFace turns positions
 * into stored parts, and SyncSelections turns stored parts back into positions. The lists must be
 * built before a state uses them. DrawScratchFigure reads the stored record alone, so a changed
 * position shows after composing.
 */
#include "shell/face_editor.h"

#include "engine/big5.h"
#include "engine/surface.h"
#include "ui/image_library.h"
#include "shell/file_reports.h"
#include "shell/system_file.h"
#include "world/person_table.h"
#include "world/world_data.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Compared with Positions(), so rows 5 to 7 include the no-part position: the 24 of group 0's row
// 5 stands for 23 parts and one empty choice.
const uint8_t kShipped[FACE_GROUP_COUNT][FACE_ROWS] = {
    {10, 8, 5, 46, 47, 24, 5, 17}, {10, 8, 5, 46, 47, 24, 5, 17}, {8, 8, 5, 46, 47, 24, 5, 17},
    {8, 8, 5, 46, 47, 24, 5, 18},  {8, 8, 5, 49, 44, 24, 5, 8},   {8, 8, 5, 49, 44, 24, 5, 8},
    {8, 8, 5, 49, 44, 24, 5, 8},   {8, 8, 5, 50, 44, 24, 5, 8},
};

// Marks an empty entry. DrawScratchFigure skips this number, and ClearEntries writes it to both
// part fields.
constexpr uint16_t kNone = 65535;

// Slots 0, 1, 2, 3, 4, 13, 5 of the default faces: part, second part.
struct DefaultPart {
    uint16_t part, second;
};
// Slot 13 is the second piece of category 4, because ComposeOfficerFace stores second pieces nine
// slots up (4 + 9).
const int kDefaultSlots[7] = {0, 1, 2, 3, 4, 13, 5};
// Runs parallel to kDefaultSlots and the columns of kDefaults. For group 0, column 2 puts part
// 403, second part 401 and key 7 into slot 2.
const uint8_t kDefaultKeys[7] = {5, 8, 7, 6, 3, 13, 10};
const DefaultPart kDefaults[FACE_GROUP_COUNT][7] = {
    {{0, 0}, {8, 8}, {403, 401}, {467, 465}, {kNone, kNone}, {149, 149}, {539, 538}},
    {{1, 1}, {41, 41}, {420, 418}, {492, 490}, {275, 275}, {276, 276}, {513, 512}},
    {{2, 2}, {10, 10}, {437, 435}, {485, 483}, {191, 191}, {192, 192}, {654, 653}},
    {{3, 3}, {11, 11}, {414, 412}, {470, 468}, {kNone, kNone}, {114, 114}, {604, 603}},
    {{4, 4}, {12, 12}, {407, 405}, {471, 469}, {84, 84}, {85, 85}, {557, 556}},
    {{5, 5}, {45, 45}, {440, 438}, {480, 478}, {89, 89}, {90, 90}, {652, 651}},
    {{6, 6}, {54, 54}, {457, 455}, {473, 471}, {141, 141}, {142, 142}, {600, 599}},
    {{7, 7}, {15, 15}, {442, 440}, {490, 488}, {105, 105}, {106, 106}, {543, 542}},
};

// Writes one 8-byte entry, low byte first: part, second part, key, then two zero bytes. Part 403
// is 0x0193 and is stored as 0x93, 0x01. The slot is not checked, so callers must stay below
// FACE_ENTRY_COUNT.
void PutEntry(uint8_t* parts, int slot, uint16_t part, uint16_t second, uint16_t key) {
    uint8_t* e = parts + static_cast<ptrdiff_t>(FACE_ENTRY_BYTES) * slot;
    e[0] = static_cast<uint8_t>(part);
    e[1] = static_cast<uint8_t>(part >> 8);
    e[2] = static_cast<uint8_t>(second);
    e[3] = static_cast<uint8_t>(second >> 8);
    e[4] = static_cast<uint8_t>(key);
    e[5] = static_cast<uint8_t>(key >> 8);
    // Callers pass uninitialised stack buffers that are then stored as a whole, so the two spare
    // bytes need a value as well.
    e[6] = e[7] = 0;
}

void ClearEntries(uint8_t* parts) {
    for (int i = 0; i < FACE_ENTRY_COUNT; ++i) PutEntry(parts, i, kNone, kNone, 0);
}

// Keeps the low 16 bits of the image number. DrawScratchFigure adds FACE_PART_IMAGE_BASE to that
// part number to find the picture.
void PutPackEntry(uint8_t* parts, int slot, const FacePartEntry& e) {
    PutEntry(parts, slot, static_cast<uint16_t>(e.image & 0xFFFF), e.secondPart, e.key);
}

// Compares the first part number of the entries and ignores both the slot it stands in and the
// second part, so a match in an unexpected slot counts too.
bool HasPart(const uint8_t* parts, uint16_t part) {
    for (int i = 0; i < FACE_ENTRY_COUNT; ++i)
        if ((parts[static_cast<ptrdiff_t>(FACE_ENTRY_BYTES) * i] |
             (parts[static_cast<ptrdiff_t>(FACE_ENTRY_BYTES) * i + 1] << 8)) == part)
            return true;
    return false;
}

// Cuts the image number exactly as PutPackEntry does, which is what lets a pack entry be compared
// with stored bytes.
uint16_t PartOf(const FacePartEntry& e) { return static_cast<uint16_t>(e.image & 0xFFFF); }

}  // namespace

// Without the sex two labels repeat: groups 1 and 4 share one, groups 2 and 5 the other. Groups 0
// to 3 are male, 4 to 7 female. A group out of range gives an empty text.
const char* GetFaceGroupLabel(int group, int withSex) {
    static const char* const kLabels[FACE_GROUP_COUNT] = {"斯文型", "普通型", "黝黑型", "老人型",
                                                          "普通型", "黝黑型", "苗條型", "童顏型"};
    static const char* const kSexed[FACE_GROUP_COUNT] = {"男‧斯文型", "男‧普通型", "男‧黝黑型", "男‧老人型",
                                                         "女‧普通型", "女‧黝黑型", "女‧苗條型", "女‧童顏型"};
    if (group < 0 || group >= FACE_GROUP_COUNT) return "";
    return Big5C(withSex ? kSexed[group] : kLabels[group]);
}

int GetShippedPartCount(int group, int row) {
    if (group < 0 || group >= FACE_GROUP_COUNT || row < 0 || row >= FACE_ROWS) return 0;
    return kShipped[group][row];
}

// A null buffer or a group out of range leaves the buffer untouched, so a caller with an
// uninitialised buffer must check the group first, as SelectGroup does.
void SetDefaultFaceParts(uint8_t* parts, int group) {
    if (!parts || group < 0 || group >= FACE_GROUP_COUNT) return;
    // Seven slots are filled below; the other eleven would otherwise keep whatever the buffer
    // held.
    ClearEntries(parts);
    for (int i = 0; i < 7; ++i)
        PutEntry(parts, kDefaultSlots[i], kDefaults[group][i].part, kDefaults[group][i].second, kDefaultKeys[i]);
}

int FacePartLists::Load() {
    entries.clear();
    const int n = CountFacePartEntries();
    // A damaged pack is told to the player, as every damaged data file is;
    // it is still skipped, the parts of the others are offered, and with no
    // parts at all the editor does not open.
    const std::string damaged = FindDamagedFacePartPack();
    // At most one report appears. A damaged pack is named even when other parts were found; the
    // missing file is named when no pack was damaged and no entry was counted.
    if (!damaged.empty())
        ReportUnreadableFile("臉部零件檔案", damaged, "檔案不完整或已損壞",
                             n <= 0 ? "無法編輯臉孔" : "其中的零件無法選用");
    else if (n <= 0) ReportUnreadableFile("臉部零件檔案", "M_FC00.qzr", "檔案遺失", "無法編輯臉孔");
    if (n <= 0) return 0;
    // LoadFacePartPacks writes through a plain pointer, so the room for n entries must exist
    // first.
    entries.resize(static_cast<size_t>(n));
    LoadFacePartPacks(entries.data(), n, nullptr);
    Build();
    return 1;
}

// Clears the lists first, so it can run again over changed entries. It stores indexes in array
// order, and ComposeOfficerFace depends on them to look at the entry that follows a part.
void FacePartLists::Build() {
    for (auto& group : lists)
        for (auto& list : group) list.clear();
    for (size_t i = 0; i < entries.size(); ++i) {
        const FacePartEntry& e = entries[i];
        if (!bIsFacePartEntryUsable(e)) continue;
        // The groups field is a bit mask, so one entry can be offered to several groups: 0x05
        // lists it under groups 0 and 2.
        for (int g = 0; g < FACE_GROUP_COUNT; ++g)
            if (e.groups & (1u << g)) lists[g][e.category].push_back(static_cast<int>(i));
    }
}

// Tries the groups in ascending order and skips those without a base face. An answer of 0 means
// either a match with group 0 or no match, and the caller cannot tell which.
int FindFaceGroup(const FacePartLists& lists, const uint8_t* parts) {
    for (int g = 0; g < FACE_GROUP_COUNT; ++g) {
        const std::vector<int>& bases = lists.List(g, 0);
        if (!bases.empty() && HasPart(parts, PartOf(lists.entries[static_cast<size_t>(bases.front())]))) return g;
    }
    return 0;
}

void GetScratchFace(uint8_t* parts) { GetPersonTable().GetRegisteredFaceParts(FACE_SCRATCH_PERSON, parts); }
void SetScratchFace(const uint8_t* parts) { GetPersonTable().SetRegisteredFaceParts(FACE_SCRATCH_PERSON, parts); }

// The numbers 4 to 7 are the base parts that kDefaults gives to groups 4 to 7.
int bIsFemaleFace(const uint8_t* parts) {
    for (uint16_t p = 4; p <= 7; ++p)
        if (HasPart(parts, p)) return 1;
    return 0;
}

// After EnterGroupTab on group 2, pressing 2 keeps the face, while pressing 5 asks and then loads
// group 5's default. Pressing 2 after that resets the face without asking, because m_warnGroup is
// back at -1.
int CFaceEditState::SelectGroup(int group, AskChange ask) {
    if (group < 0 || group >= FACE_GROUP_COUNT) return 0;
    if (m_warnGroup >= 0 && m_warnGroup != group && ask && !ask()) return 0;
    if (group != m_warnGroup) {
        uint8_t parts[FACE_ENTRY_COUNT * FACE_ENTRY_BYTES];
        SetDefaultFaceParts(parts, group);
        SetScratchFace(parts);
    }
    m_group = group;
    m_warnGroup = -1;
    std::fill(std::begin(m_new), std::end(m_new), false);
    std::fill(std::begin(m_stepNew), std::end(m_stepNew), false);
    // Reads m_group and the stored face, so it must come after both are set.
    SyncSelections();
    return 1;
}

// A row without a matching part gets the list's size as its position. In rows 5 to 7 that is the
// no-part position: with 23 parts, position 23.
void CFaceEditState::SyncSelections() {
    uint8_t parts[FACE_ENTRY_COUNT * FACE_ENTRY_BYTES];
    GetScratchFace(parts);
    for (int r = 0; r < FACE_ROWS; ++r) {
        const std::vector<int>& list = m_lists.List(m_group, r + 1);
        m_position[r] = static_cast<int>(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            if (HasPart(parts, PartOf(m_lists.entries[static_cast<size_t>(list[i])]))) {
                m_position[r] = static_cast<int>(i);
                break;
            }
    }
}

int CFaceEditState::StepPart(int row, int step) {
    if (row < 0 || row >= FACE_ROWS) return 0;
    const int k = Positions(row);
    if (k <= 0 || (row < 5 && Count(row) == 0)) return 0;
    // The second modulo brings a negative remainder back into range: position 0, step -1 and k =
    // 10 give -1, then 9.
    m_position[row] = ((m_position[row] + step) % k + k) % k;
    bool isNew = false;
    // Called for its side effects; the text is dropped here.
    ShowPartCounter(row, &isNew);
    // Replaced at the row's next step, whereas m_new stays set until SelectGroup clears it.
    m_stepNew[row] = isNew;
    ComposeOfficerFace();
    return isNew ? 166 : 134;
}

std::string CFaceEditState::ShowPartCounter(int row, bool* isNew) {
    if (isNew) *isNew = false;
    if (row < 0 || row >= FACE_ROWS) return std::string();
    const int k = Positions(row);
    const std::vector<int>& list = m_lists.List(m_group, row + 1);
    if (m_position[row] < static_cast<int>(list.size())) {
        const FacePartEntry& e = m_lists.entries[static_cast<size_t>(list[static_cast<size_t>(m_position[row])])];
        const int lock = FindFaceLockGroup(e.image);
        // The state moves from 1 to 2 at the first showing, so a second call for the same part no
        // longer reports it as new. The no-part position has no entry and skips this check.
        if (lock < FACE_LOCK_GROUP_NONE && g_SystemFile.GetFaceState(lock) == 1) {
            g_SystemFile.SetFaceState(lock, 2);
            m_new[row] = true;
            if (isNew) *isNew = true;
        }
    }
    // Group 0's row 0 ships with 10 positions: with 12 available, position 2 reads "3/12(+2)",
    // with 10 it reads "3/10".
    const int shipped = GetShippedPartCount(m_group, row);
    char text[40];
    // Only a row that grew shows the difference; a shorter one shows none
    // rather than a wrapped negative count.
    if (k > shipped) std::snprintf(text, sizeof text, "%u/%u(+%u)", m_position[row] + 1, k, k - shipped);
    else std::snprintf(text, sizeof text, "%u/%u", m_position[row] + 1, k);
    return text;
}

bool CFaceEditState::AnyNew() const { return std::find(std::begin(m_new), std::end(m_new), true) != std::end(m_new); }

// Rebuilds the whole face instead of patching one slot, so a part stepped away from leaves no
// second piece behind. Category c goes to slot c and takes its position from row c - 1.
void CFaceEditState::ComposeOfficerFace() {
    uint8_t parts[FACE_ENTRY_COUNT * FACE_ENTRY_BYTES];
    ClearEntries(parts);
    const std::vector<int>& bases = m_lists.List(m_group, 0);
    // The group's base face is its first usable base entry (the pack entry
    // of the group's number whenever that one is usable).
    if (!bases.empty()) PutPackEntry(parts, 0, m_lists.entries[static_cast<size_t>(bases.front())]);
    for (int c = 1; c < FACE_CATEGORY_COUNT; ++c) {
        const std::vector<int>& list = m_lists.List(m_group, c);
        const int pos = m_position[c - 1];
        if (list.empty() || pos >= static_cast<int>(list.size())) continue;
        const size_t at = static_cast<size_t>(list[static_cast<size_t>(pos)]);
        PutPackEntry(parts, c, m_lists.entries[at]);
        // A part in two pieces takes two neighbouring entries, piece 2 followed by piece 1. The
        // latter goes nine slots up and is thus drawn later.
        if (m_lists.entries[at].piece == 2 && at + 1 < m_lists.entries.size() && m_lists.entries[at + 1].piece == 1)
            PutPackEntry(parts, c + 9, m_lists.entries[at + 1]);
    }
    SetScratchFace(parts);
}

void DrawScratchFigure(CSurface* surface, const CPoint& at) {
    if (!surface) return;
    const CRect area(at.x, at.y, 304, 400);
    // Keeps the ground opaque even when the silk picture cannot be loaded.
    surface->FillRect(&area, 0x56B2);
    CSurface ground;
    if (LoadArchiveImage(&ground, 0x1002F, 0))  // the silk behind portraits
        for (int y = 0; y < 400; y += ground.height) {
            // Crops the last tile at the lower edge: a picture 150 high is drawn at 0, 150 and
            // 300, the last time 100 high.
            const CRect to(at.x, at.y + y, std::min(304, ground.width), std::min(400 - y, ground.height));
            const CRect from(0, 0, to.w, to.h);
            surface->Blit(&ground, &to, &from, 255);
        }
    uint8_t parts[FACE_ENTRY_COUNT * FACE_ENTRY_BYTES];
    GetScratchFace(parts);
    // Slot order is stacking order, with later slots painted over earlier ones.
    for (int i = 0; i < FACE_ENTRY_COUNT; ++i) {
        const uint16_t part = static_cast<uint16_t>(parts[static_cast<ptrdiff_t>(FACE_ENTRY_BYTES) * i] |
                                                    (parts[static_cast<ptrdiff_t>(FACE_ENTRY_BYTES) * i + 1] << 8));
        if (part == 65535) continue;
        CSurface layer;
        if (!LoadArchiveImage(&layer, FACE_PART_IMAGE_BASE + part, 0)) continue;
        const CRect to(at.x, at.y, layer.width, layer.height);
        surface->BlitWithAlpha(&layer, &to, nullptr, 255);
    }
}
