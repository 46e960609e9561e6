// The face editor's rows, counters, lock groups and the composed face.
#include "shell/face_editor.h"
#include "shell/system_file.h"
#include "tests/world/sample_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Each slot is four little-endian 16-bit words, so slot s, word w starts at byte 8 * s + 2 * w.
// The cases read word 0 as the part, word 1 as the second part and word 2 as the key.
uint16_t Word(const uint8_t* parts, int slot, int word) {
    return static_cast<uint16_t>(parts[8 * slot + 2 * word] | (parts[8 * slot + 2 * word + 1] << 8));
}

// Searches word 0 of the 18 slots, which fill the 144 bytes (18 * 8). A number standing only as a
// second part does not count.
bool Holds(const std::vector<uint8_t>& parts, uint16_t part) {
    for (int i = 0; i < 18; ++i)
        if (Word(parts.data(), i, 0) == part) return true;
    return false;
}

// The second part is the part plus 1000, so a case can tell which entry filled a slot: part 31
// must bring 1031 with it. Bit g of `groups` offers the entry to group g.
FacePartEntry Entry(uint16_t part, uint16_t category, uint8_t groups, uint8_t piece = 0, uint8_t key = 4) {
    FacePartEntry e{};
    e.image = 0x1100000u + part;
    e.secondPart = static_cast<uint16_t>(part + 1000);
    e.category = category;
    e.groups = groups;
    e.key = key;
    e.piece = piece;
    return e;
}

class FaceEditor : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        worldtest::SampleWorldTest::SetUp();
        // The lock states sit in a global that some cases change, so it is reset here and again in
        // TearDown.
        g_SystemFile.MakeDefaults();
        // One base face per group in category 0: part g carries only bit g, so the base part found
        // in a face also gives its group.
        for (uint16_t g = 0; g < 8; ++g) lists_.entries.push_back(Entry(g, 0, static_cast<uint8_t>(1u << g), 0, 5));
    }
    void TearDown() override {
        g_SystemFile.MakeDefaults();
        worldtest::SampleWorldTest::TearDown();
    }
    // n parts in the category for every group, numbered from `first`.
    void AddRow(uint16_t category, int n, uint16_t first) {
        for (int i = 0; i < n; ++i) lists_.entries.push_back(Entry(static_cast<uint16_t>(first + i), category, 0xFF));
    }
    std::vector<uint8_t> Face() {
        std::vector<uint8_t> parts(144);
        GetScratchFace(parts.data());
        return parts;
    }
    // Cases add their entries first, then call Build(), then make the edit state.
    FacePartLists lists_;
};

TEST_F(FaceEditor, StepsWrapRoundARowAndTheOptionalRowsHaveANoPartPosition) {
    // Row r shows category r + 1, hence category 2 for row 1 and category 6 for row 5.
    AddRow(2, 8, 100);   // row 1: 8 parts
    AddRow(6, 24, 500);  // row 5: 24 parts and no part
    lists_.Build();
    CFaceEditState s(lists_);
    ASSERT_EQ(s.SelectGroup(2, nullptr), 1);
    s.SetPosition(1, 0);
    // Positions count from 0 and the counter from 1: stepping back from 0 wraps to 7, shown as
    // 8/8.
    s.StepPart(1, -1);
    EXPECT_EQ(s.ShowPartCounter(1, nullptr), "8/8");
    s.SetPosition(1, 6);
    // 6 + 5 = 11, which wraps round 8 parts to position 3, shown as 4/8.
    s.StepPart(1, 5);
    EXPECT_EQ(s.ShowPartCounter(1, nullptr), "4/8");
    // The shipped row 5 has 23 parts and the no-part position: one more shows.
    s.SetPosition(5, 23);
    EXPECT_EQ(s.ShowPartCounter(5, nullptr), "24/25(+1)");
    // Position 24 follows the 24 parts and is the no-part one. The next step wraps to 0 and puts
    // part 500 into the scratch face.
    s.StepPart(5, 1);
    EXPECT_EQ(s.ShowPartCounter(5, nullptr), "25/25(+1)");
    for (uint16_t p = 500; p < 524; ++p) EXPECT_FALSE(Holds(Face(), p)) << "no part in that category";
    s.StepPart(5, 1);
    EXPECT_EQ(s.ShowPartCounter(5, nullptr), "1/25(+1)");
    EXPECT_TRUE(Holds(Face(), 500));
}

TEST_F(FaceEditor, TheCounterShowsOnlyAPositiveDifferenceFromTheShippedCount) {
    AddRow(1, 12, 100);  // row 0: group 0 ships 10, group 2 ships 8
    AddRow(2, 6, 150);   // row 1: every group ships 8
    lists_.Build();
    CFaceEditState s(lists_);
    s.SelectGroup(0, nullptr);
    s.SetPosition(0, 2);
    EXPECT_EQ(s.ShowPartCounter(0, nullptr), "3/12(+2)");
    s.SetPosition(1, 0);
    // 6 parts against 8 shipped is a difference of -2, which leaves the suffix out.
    EXPECT_EQ(s.ShowPartCounter(1, nullptr), "1/6");
    s.SelectGroup(2, nullptr);
    s.SetPosition(0, 11);
    EXPECT_EQ(s.ShowPartCounter(0, nullptr), "12/12(+4)");
}

TEST_F(FaceEditor, AFreshlyUnlockedPartIsNewOnceAndALockedOneIsNotOffered) {
    lists_.entries.push_back(Entry(202, 8, 0xFF));
    lists_.entries.push_back(Entry(330, 8, 0xFF));
    // State 1 is unlocked but not yet stepped onto; the first step onto the part turns it into 2.
    // State 0 keeps the part out of the built list.
    g_SystemFile.SetFaceState(3, 1);
    lists_.Build();
    ASSERT_EQ(lists_.List(0, 8).size(), 2u);
    CFaceEditState s(lists_);
    s.SelectGroup(0, nullptr);
    s.SetPosition(7, 2);  // no part
    // Two parts and the no-part position make three, so one step from position 2 wraps to 0.
    // Landing on a new part returns 166, other steps here 134.
    EXPECT_EQ(s.StepPart(7, 1), 166);
    EXPECT_EQ(g_SystemFile.GetFaceState(3), 2);
    EXPECT_TRUE(s.AnyNew());
    EXPECT_EQ(s.StepPart(7, 1), 134);
    // 1 + 2 wraps to position 0, the same part as before, but its state is now 2 and the step
    // counts as ordinary.
    EXPECT_EQ(s.StepPart(7, 2), 134);
    g_SystemFile.SetFaceState(3, 0);
    lists_.Build();
    EXPECT_EQ(lists_.List(0, 8).size(), 1u);
}

int g_groupAsks = 0;
int g_groupAnswer = 1;
int CountedGroupAsk() {
    ++g_groupAsks;
    return g_groupAnswer;
}

TEST_F(FaceEditor, TheGroupTabAsksOnlyTheFirstChangeOfAVisitAndEveryChangeResetsTheFace) {
    lists_.Build();
    CFaceEditState s(lists_);
    s.SelectGroup(0, nullptr);
    // A group's default face as person 800 keeps it.
    const auto defaultFace = [&](int g) {
        // The default goes through the scratch face because storing sorts the slots by key, so the
        // raw array could differ from an equal face. The face being edited is put back afterwards.
        const std::vector<uint8_t> kept = Face();
        std::vector<uint8_t> parts(144);
        SetDefaultFaceParts(parts.data(), g);
        SetScratchFace(parts.data());
        std::vector<uint8_t> face = Face();
        SetScratchFace(kept.data());
        return face;
    };
    g_groupAsks = 0;
    g_groupAnswer = 0;
    // Entering the tab arms the question. A refusal leaves it armed; an accepted change disarms it
    // until the tab is entered again.
    s.EnterGroupTab();
    // Declined: nothing changes, and the next press asks again.
    EXPECT_EQ(s.PressGroupButton(5, CountedGroupAsk), 0);
    EXPECT_EQ(s.Group(), 0);
    EXPECT_EQ(g_groupAsks, 1);
    g_groupAnswer = 1;
    EXPECT_EQ(s.PressGroupButton(5, CountedGroupAsk), 1);
    EXPECT_EQ(g_groupAsks, 2);
    EXPECT_EQ(Face(), defaultFace(5));
    // A second change on the same visit of the tab is not asked.
    EXPECT_EQ(s.PressGroupButton(3, CountedGroupAsk), 1);
    EXPECT_EQ(g_groupAsks, 2);
    EXPECT_EQ(s.Group(), 3);
    EXPECT_EQ(Face(), defaultFace(3));
    // Back on the tab, the first change is asked again.
    s.EnterGroupTab();
    EXPECT_EQ(s.PressGroupButton(1, CountedGroupAsk), 1);
    EXPECT_EQ(g_groupAsks, 3);
}

TEST_F(FaceEditor, ARowThatSteppedOntoANewPartKeepsShowingItNewUntilItsNextStep) {
    lists_.entries.push_back(Entry(202, 8, 0xFF));
    lists_.entries.push_back(Entry(330, 8, 0xFF));
    g_SystemFile.SetFaceState(3, 1);
    lists_.Build();
    CFaceEditState s(lists_);
    s.SelectGroup(0, nullptr);
    s.SetPosition(7, 2);
    ASSERT_EQ(s.StepPart(7, 1), 166);
    // The counter's redraw after the step no longer finds the part new by
    // its lock state, but the row shows it new.
    bool again = true;
    // The flag starts true, so reading false proves that the call wrote it.
    s.ShowPartCounter(7, &again);
    EXPECT_FALSE(again);
    EXPECT_TRUE(s.ShowsNewPart(7));
    EXPECT_FALSE(s.ShowsNewPart(6));
    ASSERT_EQ(s.StepPart(7, 1), 134);
    EXPECT_FALSE(s.ShowsNewPart(7));
}

TEST_F(FaceEditor, ATwoPiecePartFillsBothSlotsButNeverReadsPastTheArray) {
    // Piece 2 takes the entry after it as its other half. Entry 31, with piece 1, is that half and
    // is not offered by itself, so three entries give a list of two.
    lists_.entries.push_back(Entry(30, 4, 0xFF, 2, 3));
    lists_.entries.push_back(Entry(31, 4, 0xFF, 1, 13));
    lists_.entries.push_back(Entry(40, 4, 0xFF, 2, 3));  // the last entry promises a second piece
    lists_.Build();
    ASSERT_EQ(lists_.List(4, 4).size(), 2u);
    CFaceEditState s(lists_);
    s.SelectGroup(4, nullptr);
    s.SetPosition(3, 0);
    s.ComposeOfficerFace();
    std::vector<uint8_t> face = Face();
    bool front = false, back = false;
    for (int i = 0; i < 18; ++i) {
        front |= Word(face.data(), i, 0) == 30;
        back |= Word(face.data(), i, 0) == 31 && Word(face.data(), i, 1) == 1031 && Word(face.data(), i, 2) == 13;
    }
    EXPECT_TRUE(front && back);
    // Position 1 is part 40, the last entry, with nothing after it to use as a second piece.
    s.SetPosition(3, 1);
    s.ComposeOfficerFace();
    face = Face();
    int used = 0;
    // 65535 in word 0 marks an empty slot.
    for (int i = 0; i < 18; ++i) used += Word(face.data(), i, 0) != 65535;
    EXPECT_EQ(used, 2) << "the base face and part 40 only";
}

TEST_F(FaceEditor, TheBaseFaceComesFromTheGroupsOwnList) {
    // Only three base faces, in an order of their own: group 5's is entry 1.
    lists_.entries = {Entry(0, 0, 0x01, 0, 5), Entry(5, 0, 0x20, 0, 5), Entry(7, 0, 0x80, 0, 5)};
    lists_.Build();
    CFaceEditState s(lists_);
    // Group 5 must be found by its bit 0x20: used as an index, 5 would lie beyond the three
    // entries.
    s.SelectGroup(5, nullptr);
    s.ComposeOfficerFace();
    std::vector<uint8_t> face = Face();
    EXPECT_TRUE(Holds(face, 5));
    EXPECT_FALSE(Holds(face, 0));
    // The reverse lookup: the group is recovered from the composed face alone.
    EXPECT_EQ(FindFaceGroup(lists_, face.data()), 5);
    s.SelectGroup(7, nullptr);
    s.ComposeOfficerFace();
    EXPECT_EQ(FindFaceGroup(lists_, Face().data()), 7);
}

int g_asked = 0;
int g_answer = 1;
int Ask() {
    ++g_asked;
    return g_answer;
}

TEST_F(FaceEditor, ChangingTheGroupOnItsTabAsksOnceAndResetsTheFace) {
    lists_.Build();
    CFaceEditState s(lists_);
    s.SelectGroup(0, nullptr);
    s.EnterGroupTab();
    g_asked = 0;
    g_answer = 0;
    const std::vector<uint8_t> before = Face();
    EXPECT_EQ(s.SelectGroup(5, Ask), 0);
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(s.Group(), 0);
    EXPECT_EQ(Face(), before);
    g_answer = 1;
    EXPECT_EQ(s.SelectGroup(5, Ask), 1);
    // Copied before the defaults overwrite the scratch face; otherwise the comparison below would
    // set the defaults against themselves.
    const std::vector<uint8_t> got = Face();
    std::vector<uint8_t> defaults(144);
    SetDefaultFaceParts(defaults.data(), 5);
    SetScratchFace(defaults.data());  // stored sorted by key, as the editor stores it
    EXPECT_EQ(got, Face());
    EXPECT_EQ(s.SelectGroup(6, Ask), 1);
    // One question was refused and one accepted.
    EXPECT_EQ(g_asked, 2) << "the second change does not ask";
    EXPECT_EQ(s.Group(), 6);
}

TEST_F(FaceEditor, DefaultFacesHoldTheirSevenEntries) {
    std::vector<uint8_t> parts(144);
    SetDefaultFaceParts(parts.data(), 0);
    const struct {
        int slot;
        uint16_t part, second, key;
    } g0[] = {{0, 0, 0, 5},         {1, 8, 8, 8},       {2, 403, 401, 7}, {3, 467, 465, 6},
              {4, 65535, 65535, 3}, {13, 149, 149, 13}, {5, 539, 538, 10}};
    for (const auto& e : g0) {
        EXPECT_EQ(Word(parts.data(), e.slot, 0), e.part) << e.slot;
        EXPECT_EQ(Word(parts.data(), e.slot, 1), e.second) << e.slot;
        EXPECT_EQ(Word(parts.data(), e.slot, 2), e.key) << e.slot;
    }
    // An unused slot has key 0, whereas slot 4 above has no part either but keeps its key 3.
    EXPECT_EQ(Word(parts.data(), 6, 0), 65535);
    EXPECT_EQ(Word(parts.data(), 6, 2), 0);
    SetDefaultFaceParts(parts.data(), 6);
    EXPECT_EQ(Word(parts.data(), 4, 0), 141);
    EXPECT_EQ(bIsFemaleFace(parts.data()), 1);
    // The same two numbers in either order give 18 and 50, so exchanged arguments would be
    // noticed.
    EXPECT_EQ(GetShippedPartCount(3, 7), 18);
    EXPECT_EQ(GetShippedPartCount(7, 3), 50);
}

}  // namespace
