// The officer editor on the sample world and pictures: officers exported
// through the in-game file list and imported into a free slot, the editor's
// screens, its stop and its checks, and the face editor's screen.
#include "app/frame.h"
#include "app/settings.h"
#include "engine/file.h"
#include "engine/big5.h"
#include "shell/background_layer.h"
#include "shell/edit_file_dialog.h"
#include "shell/face_editor.h"
#include "shell/game_shell.h"
#include "shell/officer_editor.h"
#include "shell/officer_file.h"
#include "shell/system_file.h"
#include "tests/engine/ui_fixture.h"
#include "tests/platform/temp_dir.h"
#include "tests/world/sample_world.h"
#include "tools/face_pack_writer.h"
#include "ui/animation_timers.h"
#include "ui/game_sound.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace officer_fields;

struct Shot {
    uint64_t at;
    std::string name;
    bool done = false;
};
std::vector<Shot> g_shots;

// The window holding the keyboard focus once the clock passes `at`.
struct FocusNote {
    uint64_t at = UINT64_MAX;
    uint32_t command = 0, z = 0;
} g_focus;

intptr_t CapturingWindowProc(const WinMsg& msg) {
    const intptr_t answer = FrameWindowProc(msg);
    if (msg.message == WM_TIMER) {
        for (Shot& s : g_shots)
            if (!s.done && plat::headless::Now() >= s.at) {
                s.done = true;
                plat::headless::WritePng(CapturePath(s.name), plat::headless::Frame().data(), 800, 600, 800);
            }
        CUiManager* ui = GetUiManager();
        if (plat::headless::Now() >= g_focus.at && ui && ui->focusWindow) {
            g_focus.command = ui->focusWindow->commandId;
            g_focus.z = ui->focusWindow->zOrder;
            g_focus.at = UINT64_MAX;
        }
    }
    return answer;
}

class OfficerEditor : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        root_ = testdir::Fresh("officereditor");
        setenv("HOME", (root_ / "home").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
        fs::create_directories(root_ / "home/Documents");
        ASSERT_TRUE(bCreateUserFolders());
        world_.Up();
        ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
        g_MessageText.Init();
        g_MessageWindow.Build();
        g_App.frameWindowProc = CapturingWindowProc;
        CreateAnimationTimers();
        SetUiTimer(1);
        g_SystemFile.MakeDefaults();
        g_shots.clear();
        g_focus = FocusNote{};
    }
    void TearDown() override {
        SetUiTimer(0);
        DestroyAnimationTimers();
        g_App.frameWindowProc = DefaultFrameWindowProc;
        g_MessageWindow.Destroy();
        g_MessageText.FreeMessageFiles();
        g_ImageLibrary.CloseAll();
        g_SystemFile.MakeDefaults();
        world_.Down();
        fs::remove_all(root_);
        UiTest::TearDown();
    }
    void ShotAt(uint64_t ms, const std::string& name) { g_shots.push_back({plat::headless::Now() + ms, name}); }
    RegisteredOfficerSlot& Slot(int i) { return *GetRegisteredSlot(i); }
    void MakeOfficer(int slot, const char* family, const char* given) {
        SetNewOfficerDefaults(Slot(slot));
        std::memset(reinterpret_cast<char*>(&Slot(slot)) + FAMILY, 0, 18);
        std::memcpy(reinterpret_cast<char*>(&Slot(slot)) + FAMILY, Big5C(family), std::strlen(Big5C(family)));
        std::memcpy(reinterpret_cast<char*>(&Slot(slot)) + GIVEN, Big5C(given), std::strlen(Big5C(given)));
        Slot(slot).weaponBits |= 0x80;
    }
    static constexpr int kRowX = kEditFileX + kEditFileRowX + 40, kRowY = kEditFileY + kEditFileRowY + 10;
    static std::string Row(uint64_t ms, int row) { return Click(ms, kRowX, kRowY + kEditFileRowPitch * row); }
    static std::string Decide(uint64_t ms) { return Click(ms, kEditFileX + 296 + 40, kEditFileY + 372 + 18); }
    static std::string Cancel(uint64_t ms) { return Click(ms, kEditFileX + 384 + 40, kEditFileY + 372 + 18); }
    static std::string Key(uint64_t ms, int vk) { return At(ms) + "key " + std::to_string(vk) + "\n"; }
    // A click that closes the talk window's notice.
    static std::string Answer(uint64_t ms) { return Click(ms, 400, 300); }

    struct World : worldtest::SampleWorldTest {
        void TestBody() override {}
        void Up() { SetUp(); }
        void Down() { TearDown(); }
    } world_;
    fs::path root_;
};

TEST_F(OfficerEditor, AnExportedOfficerImportedIntoAFreeSlotEqualsIt) {
    MakeOfficer(0, "張", "三");
    SetSlotByte(Slot(0), AMBITION, 77);
    // Two other files so that the list has rows in their sorted order.
    const std::vector<uint8_t> other = kit::MakeOfficerFile(kit::MakeSampleOfficerRecord("李", "四").data());
    std::ofstream(fs::path(GetEditFolderPath()) / "Zeta.qzn", std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), 516);
    std::ofstream(fs::path(GetEditFolderPath()) / "alpha.QZN", std::ios::binary)
        .write(reinterpret_cast<const char*>(other.data()), 516);
    ShotAt(200, "officer-file-save");
    Script(Decide(400) + Answer(1200));
    SaveOfficerFile(0);
    const fs::path written = fs::path(GetEditFolderPath()) / "張三.qzn";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_EQ(ListOfficerFiles(GetEditFolderPath()), (std::vector<std::string>{"alpha.QZN", "Zeta.qzn", "張三.qzn"}));
    // Row 2 is the exported file.
    ShotAt(500, "officer-file-open");
    Script(Row(300, 2) + Decide(800) + Answer(1600));
    ASSERT_EQ(bLoadOfficerFile(1), 1);
    EXPECT_EQ(std::memcmp(&Slot(0), &Slot(1), sizeof(RegisteredOfficerSlot)), 0);
}

TEST_F(OfficerEditor, SavingOverAFileAsksAndCancellingAnswersNothing) {
    MakeOfficer(0, "張", "三");
    const fs::path target = fs::path(GetEditFolderPath()) / "張三.qzn";
    std::ofstream(target) << "old";
    // Asked and answered no: the dialog stays; then cancelled.
    Script(Decide(300) + Key(900, 27) + Cancel(1500));
    SaveOfficerFile(0);
    std::ifstream in(target);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
    // Answered yes: replaced.
    Script(Decide(300) + Key(900, 13) + Answer(1600));
    SaveOfficerFile(0);
    EXPECT_EQ(fs::file_size(target), 516u);
    // Cancel and a right click answer 0.
    std::string path;
    Script(Cancel(300));
    EXPECT_EQ(RunEditFileDialog(0, "", "", path), 0);
    Script(Click(300, 400, 200, "r"));
    EXPECT_EQ(RunEditFileDialog(1, "", "x.qzn", path), 0);
    // Opening without choosing an existing file does nothing.
    Script(Decide(300) + Cancel(900));
    EXPECT_EQ(RunEditFileDialog(0, "", "", path), 0);
}

TEST_F(OfficerEditor, ATypedNameIsSavedWithTheExtension) {
    MakeOfficer(0, "張", "三");
    const int fieldX = kEditFileX + 96 + 8, fieldY = kEditFileY + 344;
    std::string s = Click(300, fieldX, fieldY);
    for (int i = 0; i < 8; ++i) s += Key(400 + 50 * i, 8);
    s += At(900) + "text \"abc\"\n" + Decide(1300) + Answer(2000);
    Script(s);
    SaveOfficerFile(0);
    EXPECT_TRUE(fs::exists(fs::path(GetEditFolderPath()) / "abc.qzn"));
}

TEST_F(OfficerEditor, ABrokenFileLeavesTheSlotAlone) {
    std::vector<uint8_t> record = kit::MakeSampleOfficerRecord("李", "四");
    record[ABILITIES] = 101;
    const std::vector<uint8_t> bytes = kit::MakeOfficerFile(record.data());
    std::ofstream(fs::path(GetEditFolderPath()) / "bad.qzn", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), 516);
    std::memset(&Slot(3), 0, sizeof(RegisteredOfficerSlot));
    Script(Row(300, 0) + Decide(700) + Answer(1500));
    EXPECT_EQ(bLoadOfficerFile(3), 0);
    EXPECT_EQ(bIsRegisteredSlotInUse(Slot(3)), 0);
    EXPECT_EQ(Slot(3).faceParts[0], 0);
}

TEST_F(OfficerEditor, ANewOfficerStoppedAtOnceLeavesTheSlotUnused) {
    ShotAt(600, "officer-editor-edit");
    Script(Click(1200, 752, 572));
    EXPECT_EQ(EditRegisteredOfficer(2), 0);
    EXPECT_EQ(bIsRegisteredSlotInUse(Slot(2)), 0);
    EXPECT_EQ(ListRegisteredOfficers(nullptr, 0), 0);
}

TEST_F(OfficerEditor, DecidingStoresTheOfficerWithHisBirthYearInTheProfile) {
    Script(Click(1200, 752, 528));
    EXPECT_EQ(EditRegisteredOfficer(4), 1);
    EXPECT_EQ(bIsRegisteredSlotInUse(Slot(4)), 1);
    EXPECT_EQ(std::string(Slot(4).profile, 6), std::string(" 170") + Big5("～").substr(0, 2));
}

// "列傳" opens the biography panel over the editor; it takes 253 bytes, and
// the profile keeps them after its head.
TEST_F(OfficerEditor, TheBiographyIsTypedInAPanelOverTheEditor) {
    std::string chars;
    for (int i = 0; i < 127; ++i) chars += "傳";
    const auto text = [](uint64_t ms, const std::string& utf8) { return At(ms) + "text \"" + utf8 + "\"\n"; };
    g_focus.at = plat::headless::Now() + 1900;
    ShotAt(1900, "officer-editor-biography");
    Script(Click(1200, 31 + 20, 483 + 11) + text(1500, chars) + text(1700, "z") + text(1800, "y") +
           Click(2200, 160 + 392 + 36, 160 + 132 + 20) + Click(3000, 752, 528));
    EXPECT_EQ(EditRegisteredOfficer(4), 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(g_focus.command, 16u);  // the panel
    EXPECT_EQ(g_focus.z, 1280u);
    std::string want;
    for (int i = 0; i < 126; ++i) want += Big5("傳");
    const std::string biography(Slot(4).profile + 11);
    EXPECT_EQ(biography.size(), 253u);
    EXPECT_EQ(biography, want + "z");
}

// A new officer written over the slot of a deleted one: what the defaults
// set is set, every bit they do not name keeps what the slot held.
TEST_F(OfficerEditor, NewOfficerDefaultsKeepTheBitsTheyDoNotSet) {
    RegisteredOfficerSlot r;
    std::memset(&r, 0xFF, sizeof r);
    r.weaponBits &= 0x7F;  // deleted
    SetNewOfficerDefaults(r);
    const struct {
        const char* what;
        uint32_t got, want;
    } cases[] = {
        // Bits 1 and 25 cleared, the home place 205, the rest as they were.
        {"flag word", GetSlotDword(r, FLAGS), (0xFFFFFFFFu & ~0x02000002u & ~(0x3FFu << 8)) | (205u << 8)},
        // Bits 2..3 cleared, the two-bit fields from bit 4 to bit 18 at 1,
        // bits 0..1 and 20..31 (the type value among them) as they were.
        {"trait word", GetSlotDword(r, TRAITS), 0xFFF00003u | 0x55550u},
        // Male (bit 6) with the wife's character 0 (bits 7..8); the class kept.
        {"class and sex", GetSlotWord(r, CLASS_SEX), 0xFE3Fu},
        {"cause of death and weapon", GetSlotByte(r, WEAPON), 0x40u},
        {"origin and type", GetSlotByte(r, ORIGIN_TYPE), 0x31u},
        {"birth", GetSlotByte(r, BIRTH), 85u},
        {"byte 473", GetSlotByte(r, BIRTH_LOW), 59u},
        {"death", GetSlotByte(r, DEATH), 84u},
        {"father", GetSlotWord(r, FATHER), 1101u},
        {"mother", GetSlotWord(r, MOTHER), 1101u},
        {"ambition", GetSlotByte(r, AMBITION), 50u},
        {"first reading", GetSlotByte(r, READING1), 0u},
        {"second reading", GetSlotByte(r, READING2), 0u},
        // The type's skills only, the bytes above the levels kept.
        {"skills 0..7", GetSlotDword(r, SKILLS1), 0xFF000000u | (3u << 18) | (1u << 3) | 1u},
        {"skills 8..15", GetSlotDword(r, SKILLS2), 0xFF000000u},
        {"a face number", GetSlotWord(r, 432), 0xFFFFu},
        {"the bytes not copied", GetSlotWord(r, 494), 0xFFFFu},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_LT(GetSlotByte(r, TEMPER), 100);
    const auto field = [&r](size_t at) {
        const char* b = reinterpret_cast<const char*>(&r) + at;
        return std::string(b, strnlen(b, 9));
    };
    EXPECT_EQ(field(FAMILY), Big5("新"));
    EXPECT_EQ(field(GIVEN), Big5("武將"));
    EXPECT_EQ(std::string(r.profile), Big5("  ？～？  \n"));
    for (int a = 0; a < 5; ++a) EXPECT_EQ(r.abilities[a], GetOfficerTypeAbilities(1)[a]) << a;
}

TEST_F(OfficerEditor, LifespansAndBirthYearsOutsideTheRangesAreRefused) {
    RegisteredOfficerSlot r{};
    SetNewOfficerDefaults(r);
    const struct {
        int lifespan, stored, death;
    } cases[] = {{14, 0, 84}, {100, 0, 84}, {15, 1, 85 - 25}, {99, 1, 85 + 59}};
    for (const auto& c : cases) {
        SetNewOfficerDefaults(r);
        EXPECT_EQ(SetOfficerLifespan(r, c.lifespan), c.stored) << c.lifespan;
        EXPECT_EQ(GetSlotByte(r, DEATH), c.death) << c.lifespan;
    }
}

TEST_F(OfficerEditor, TheListScreenShowsTheOfficersAndAnswersItsButtons) {
    MakeOfficer(0, "張", "三");
    MakeOfficer(1, "李", "四");
    int ids[40];
    const int n = ListRegisteredOfficers(ids, 0);
    int selected = 0;
    // The list stands at (10, 67), its rows from y 82 in it, "新增登錄" at
    // (320, 410).
    ShotAt(700, "officer-editor-list");
    Script(Click(1000, 200, 67 + 82 + 20 + 10) + Click(1400, 10 + 320 + 60, 67 + 410 + 20));
    EXPECT_EQ(RunOfficerListScreen(ids, &selected, n, 1), kOfficerNew);
    EXPECT_EQ(selected, 1);
}

// Coming from the title, the list's first showing wipes in from the right
// over the editor's backdrop whatever the screen-effects setting: halfway
// through the wipe the list's left part still shows the bare backdrop. A
// later showing (back from an edit) stands at once.
TEST_F(OfficerEditor, TheListsFirstShowingWipesInAlsoWithTheEffectsOff) {
    MakeOfficer(0, "張", "三");
    MakeOfficer(1, "李", "四");
    int ids[40];
    const int n = ListRegisteredOfficers(ids, 0);
    const struct {
        int first, effects;
        bool wiping;
    } cases[] = {{1, 0, true}, {1, 1, true}, {0, 0, false}, {0, 1, false}};
    // The rows' left part, which a wipe from the right reaches last.
    const auto strip = [] {
        std::vector<uint16_t> pixels;
        for (int y = 150; y < 250; y += 2)
            for (int x = 20; x < 100; x += 2)
                pixels.push_back(plat::headless::Frame()[static_cast<size_t>(y) * 800 + x]);
        return pixels;
    };
    const auto same = [](const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] == b[i];
        return n;
    };
    // The run's very first screen reaches the headless picture late; one
    // showing beforehand keeps that out of the timing below.
    {
        int selected = 0;
        Script(Click(1000, 10 + 320 + 60, 67 + 410 + 20));
        ASSERT_EQ(RunOfficerListScreen(ids, &selected, n, 0), kOfficerNew);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " effects " << c.effects);
        g_Shell.SetScreenEffects(c.effects);
        ASSERT_EQ(g_Shell.IsScreenEffectsOn() != 0, c.effects != 0);
        // The editor's backdrop stands alone, as the editor shows it before
        // the list.
        PushBackground(529672, Big5C("登錄新武將"), nullptr, 0, 1, 768);
        const std::vector<uint16_t> bare = strip();
        int selected = 0;
        Script(Click(1000, 10 + 320 + 60, 67 + 410 + 20));
        // The strip 150 ms in, and at 900 ms, when the list is up.
        std::vector<uint16_t> midway, up;
        const uint64_t start = plat::headless::Now();
        plat::headless::SetBudget(start + 150, [&] {
            midway = strip();
            plat::headless::SetBudget(start + 900, [&] { up = strip(); });
        });
        EXPECT_EQ(RunOfficerListScreen(ids, &selected, n, c.first), kOfficerNew);
        PopBackground();
        ASSERT_FALSE(midway.empty()) << "the screen ran past 150 ms";
        ASSERT_FALSE(up.empty()) << "the screen ran past 900 ms";
        ASSERT_LT(same(up, bare), bare.size() / 2) << "the list's rows cover the strip once it is up";
        EXPECT_EQ(same(midway, bare) == bare.size(), c.wiping) << same(midway, bare) << " of " << bare.size();
    }
    plat::headless::SetBudget(UINT64_MAX);
    g_Shell.SetScreenEffects(1);
}

TEST_F(OfficerEditor, DeletingShowsTheOfficersDetailWindowAndItsCloseGoesBackToTheList) {
    MakeOfficer(0, "張", "三");
    MakeOfficer(1, "李", "四");
    int ids[40];
    const int n = ListRegisteredOfficers(ids, 0);
    int selected = 1;
    // "刪除武將" at (568, 410) in the list: the detail window of the second
    // officer; a right click closes it unconfirmed and the list is back, where
    // "新增登錄" ends it.
    ShotAt(1800, "officer-editor-delete");
    Script(Click(1000, 10 + 568 + 60, 67 + 410 + 20) + Click(2000, 400, 300, "r") +
           Click(3000, 10 + 320 + 60, 67 + 410 + 20));
    EXPECT_EQ(RunOfficerListScreen(ids, &selected, n, 1), kOfficerNew);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(selected, 1);
}

TEST_F(OfficerEditor, TheWholeEditorAddsNothingWhenStoppedAndSavesTheSystemFile) {
    ShotAt(750, "officer-editor-title-entry");
    Script(Click(800, 10 + 320 + 60, 67 + 410 + 20) + Click(2000, 752, 572) + Click(3200, 400, 300, "r"));
    EXPECT_EQ(RunOfficerEditor(), 1);
    EXPECT_EQ(ListRegisteredOfficers(nullptr, 0), 0);
    EXPECT_TRUE(fs::exists(ResolveFolderPath("savedata.qzr", FOLDER_SAVE)));
}

TEST_F(OfficerEditor, TheEditorBringsInTheHistoricalPersonsForTheFatherList) {
    // Scenario 1 as the editor loads it: find an absent person and one
    // already present, and put the present one somewhere with a class.
    g_Shell.SetScenario(1);
    int absent = -1, present = -1;
    for (int id = 0; id < 800 && (absent < 0 || present < 0); ++id) {
        COfficer& p = GetPersonTable().GetOfficer(id);
        if (!p.bHasDebuted() && !p.bIsDead() && absent < 0) absent = id;
        if (p.bHasDebuted() && !p.bIsDead() && p.GetClass() != 0 && present < 0) present = id;
    }
    ASSERT_GE(absent, 0);
    ASSERT_GE(present, 0);
    const int presentClass = GetPersonTable().GetOfficer(present).GetClass();
    const int presentHome = GetPersonTable().GetOfficer(present).GetHomePlaceId();
    const int presentFaction = GetPersonTable().GetOfficer(present).GetFactionId();
    Script(Click(800, 400, 300, "r"));
    EXPECT_EQ(RunOfficerEditor(), 1);
    COfficer& a = GetPersonTable().GetOfficer(absent);
    EXPECT_EQ(a.bHasDebuted(), 1);
    EXPECT_EQ(a.GetClass(), 0);
    EXPECT_EQ(a.GetHomePlaceId(), PLACE_NONE);
    EXPECT_EQ(a.GetFactionId(), FACTION_NONE);
    COfficer& p = GetPersonTable().GetOfficer(present);
    EXPECT_EQ(p.bHasDebuted(), 1);
    EXPECT_EQ(p.GetClass(), presentClass);
    EXPECT_EQ(p.GetHomePlaceId(), presentHome);
    EXPECT_EQ(p.GetFactionId(), presentFaction);
    // Every historical person is now present.
    for (int id = 0; id < 800; ++id) EXPECT_EQ(GetPersonTable().GetOfficer(id).bHasDebuted(), 1) << id;
}

TEST_F(OfficerEditor, GoingBackFromTheFaceEditorRestoresTheFace) {
    std::vector<uint8_t> before(144);
    SetDefaultFaceParts(before.data(), 0);
    SetScratchFace(before.data());
    GetScratchFace(before.data());
    // The face, the group tab, group 5 (asked, yes), back; then stop (asked
    // because the stored entries are in slot order, yes).
    Script(Click(800, 67, 84) + Click(1800, 396, 103) + Click(2400, 452, 371) + Key(3000, 13) + Click(3800, 752, 572) +
           Click(5000, 752, 572) + Key(5600, 13));
    EXPECT_EQ(EditRegisteredOfficer(5), 0);
    std::vector<uint8_t> after(144);
    GetScratchFace(after.data());
    EXPECT_EQ(after, before);
    EXPECT_EQ(bIsRegisteredSlotInUse(Slot(5)), 0);
}

TEST_F(OfficerEditor, TheFaceEditorStepsAPartAndGoesBackOrDecides) {
    uint8_t parts[144];
    SetDefaultFaceParts(parts, 1);
    SetScratchFace(parts);
    FacePartLists lists;
    ASSERT_TRUE(lists.Load());
    ShotAt(900, "face-editor-parts");
    Script(Click(600, 672, 192) + Click(1500, 752, 572));
    EXPECT_EQ(RunFaceEditor(lists), 0);
    ShotAt(900, "face-editor-groups");
    Script(Click(500, 396, 103) + Click(1300, 752, 528));
    EXPECT_EQ(RunFaceEditor(lists), 1);
}

}  // namespace
