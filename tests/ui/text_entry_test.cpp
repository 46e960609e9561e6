#include "app/frame.h"
#include "engine/big5.h"
#include "engine/descrambler.h"
#include "shell/game_shell.h"
#include "tests/engine/ui_fixture.h"
#include "tests/ui/sample_screen_fixture.h"
#include "ui/animation_timers.h"
#include "ui/caret_edit.h"
#include "ui/image_library.h"
#include "ui/message_text.h"
#include "ui/message_window.h"
#include "ui/modal_loop.h"
#include "ui/name_entry.h"
#include "world/world_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string B(const char* utf8) { return Big5(utf8); }

// ------------------------------------------------------------- caret field

class CaretTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        std::memset(buf, 0x55, sizeof buf);
    }
    void TearDown() override {
        HideEditCaret();
        DestroyEditCaret();
        UiTest::TearDown();
    }
    void Open(int32_t maximum, const char* initial = nullptr, uint32_t perLine = 0) {
        edit.Open(CPoint{100, 100}, buf, maximum, initial, perLine);
    }
    void Type(const std::string& big5) {
        for (size_t i = 0; i < big5.size(); ++i) {
            const auto b = static_cast<uint8_t>(big5[i]);
            if (IsBig5Lead(b) && i + 1 < big5.size()) {
                edit.InsertWideChar(kFrameWindow, b, static_cast<uint8_t>(big5[i + 1]));
                ++i;
            } else {
                edit.InsertChar(kFrameWindow, b);
            }
        }
    }
    std::string Text() const { return std::string(buf); }

    CCaretEdit edit;
    char buf[300];
};

TEST_F(CaretTest, ASevenByteBufferTakesThreeTwoByteCharacters) {
    Open(6);
    Type(B("中文字"));
    EXPECT_EQ(Text(), B("中文字"));
    EXPECT_EQ(edit.caret, 6);
    Type(B("天"));
    Type("a");
    EXPECT_EQ(Text(), B("中文字"));
    EXPECT_EQ(buf[6], 0);
    // Before a full text, a new character drops the last one.
    edit.OnKeyDown(kFrameWindow, 36);
    Type(B("天"));
    EXPECT_EQ(Text(), B("天中文"));
    EXPECT_EQ(edit.caret, 2);
    // Backspace takes both bytes; Left steps over a whole character.
    edit.OnKeyDown(kFrameWindow, 35);
    edit.OnKeyDown(kFrameWindow, 8);
    EXPECT_EQ(Text(), B("天中"));
    EXPECT_EQ(buf[4], 0);
    edit.OnKeyDown(kFrameWindow, 37);
    EXPECT_EQ(edit.caret, 2);
    edit.OnKeyDown(kFrameWindow, 46);
    EXPECT_EQ(Text(), B("天"));
}

TEST_F(CaretTest, TrailBytesThatLookLikeLeadBytesAreNotTakenForThem) {
    // 文 is A4 E5: its trail byte lies in the lead bytes' range.
    Open(6);
    Type(B("中a文"));
    ASSERT_EQ(Text(), B("中a文"));
    edit.OnKeyDown(kFrameWindow, 36);
    Type("b");
    EXPECT_EQ(Text(), B("b中a文"));
    // The caret and the deletion keys walk whole characters too.
    edit.OnKeyDown(kFrameWindow, 35);
    EXPECT_EQ(edit.caret, 6);
    edit.OnKeyDown(kFrameWindow, 37);
    EXPECT_EQ(edit.caret, 4);
    edit.OnKeyDown(kFrameWindow, 37);
    EXPECT_EQ(edit.caret, 3);
    edit.OnKeyDown(kFrameWindow, 39);
    EXPECT_EQ(edit.caret, 4);
    edit.OnKeyDown(kFrameWindow, 46);
    EXPECT_EQ(Text(), B("b中a"));
    // A one-byte character after a two-byte one whose trail is E5, typed
    // at the end of a full field, is refused without cutting it.
    Open(5, B("b中文").c_str());
    Type("c");
    EXPECT_EQ(Text(), B("b中文"));
}

TEST_F(CaretTest, AnInitialTextLongerThanTheMaximumIsCutOnACharacter) {
    Open(5, B("中文字").c_str());
    EXPECT_EQ(Text(), B("中文"));
    EXPECT_EQ(edit.caret, 4);
    // The buffer itself as the initial text keeps the name.
    std::strcpy(buf, B("張").c_str());
    Open(6, buf);
    EXPECT_EQ(Text(), B("張"));
    EXPECT_EQ(edit.caret, 2);
}

TEST_F(CaretTest, ALeadByteWhoseTrailNeverComesIsDropped) {
    Open(6);
    edit.OnChar(kFrameWindow, 0xA4);
    EXPECT_EQ(Text(), "");
    // With its trail waiting in the queue, the pair goes in together, and
    // other waiting events keep their order.
    Script(At(0) + "key 65\n" + At(0) + "char 0xE5\n");
    plat::headless::Advance(1);
    edit.OnChar(kFrameWindow, 0xA4);
    EXPECT_EQ(Text(), B("文"));
    plat::Event ev;
    ASSERT_TRUE(plat::PollEvent(ev));
    EXPECT_EQ(ev.kind, plat::EventKind::KeyDown);
    // Tab, Enter and Esc are the caller's.
    for (uint32_t c : {8u, 9u, 13u, 27u}) edit.OnChar(kFrameWindow, c);
    EXPECT_EQ(Text(), B("文"));
}

TEST_F(CaretTest, WrappingAtFortyFourCells) {
    Open(253, nullptr, 44);
    Type(std::string(44, 'a'));
    EXPECT_EQ(edit.CellOf(buf, edit.caret).y, 1);
    EXPECT_EQ(edit.caretRect.y, 120);
    Open(253, nullptr, 44);
    Type(std::string(43, 'a'));
    EXPECT_EQ(edit.CellOf(buf, edit.caret), (CPoint{43, 0}));
    Type(B("中"));
    // The two-byte character would start in the last cell: it opens row 2.
    EXPECT_EQ(edit.CellOf(buf, 43), (CPoint{0, 1}));
    EXPECT_EQ(edit.CellOf(buf, edit.caret), (CPoint{2, 1}));
}

// A two-byte character that leaves one cell of the row ends the row: the
// next character, of any width, opens the next one.
TEST_F(CaretTest, ATwoByteCharacterLeavingOneCellEndsTheRow) {
    struct Case {
        std::string text;
        int32_t byte;
        CPoint cell;
    } const cases[] = {
        {std::string(41, 'a') + B("中") + "b", 43, {0, 1}},   {std::string(41, 'a') + B("中文"), 43, {0, 1}},
        {std::string(41, 'a') + B("中"), 43, {0, 1}},         {std::string(40, 'a') + B("中") + "bc", 42, {42, 0}},
        {std::string(40, 'a') + B("中") + "bc", 43, {43, 0}}, {std::string(40, 'a') + B("中") + "bc", 44, {0, 1}},
    };
    for (const Case& c : cases) {
        Open(253, nullptr, 44);
        Type(c.text);
        ASSERT_EQ(Text(), c.text);
        EXPECT_EQ(edit.CellOf(buf, c.byte), c.cell) << c.text.size() << " " << c.byte;
    }
}

TEST_F(CaretTest, TheCaretIsABlockOfOneOrTwoCellsAndTheInputRectFollowsIt) {
    Open(6, B("中").c_str());
    EXPECT_EQ(edit.caretRect, CRect(116, 100, 8, 20));
    edit.OnKeyDown(kFrameWindow, 36);
    EXPECT_EQ(edit.caretRect, CRect(100, 100, 16, 20));
    const plat::Rect r = plat::headless::TextInputRect();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 116);
    EXPECT_EQ(r.bottom, 120);
    ASSERT_NE(edit.caretWindow, nullptr);
    EXPECT_TRUE(edit.caretWindow->bIsVisible());
    edit.Blink();
    EXPECT_FALSE(edit.caretWindow->bIsVisible());
    edit.Blink();
    EXPECT_TRUE(edit.caretWindow->bIsVisible());
}

TEST_F(CaretTest, ACompositionShowsAtTheCaretOutsideTheBuffer) {
    auto target = MakeSurface(kFormat555, 200, 20);
    target->SetColourKey16(0x8000);
    edit.SetOwner(target.get(), CRect(0, 0, 200, 20));
    Open(10, B("張").c_str());
    edit.OnComposition(B("三豐").c_str(), 2);
    EXPECT_EQ(Text(), B("張"));
    // The caret stands in the composition, the underline under it.
    EXPECT_EQ(edit.caretRect.x, 100 + 32);
    int underlined = 0;
    for (int x = 16; x < 48; ++x) underlined += target->GetPixel16(CPoint{x, 17}) == kTypedTextColour;
    EXPECT_GE(underlined, 28);
    // Keys do not reach the field while it composes.
    edit.OnKeyDown(kFrameWindow, 8);
    EXPECT_EQ(Text(), B("張"));
    edit.OnComposition("", 0);
    EXPECT_EQ(edit.caretRect.x, 116);
    EXPECT_NE(target->GetPixel16(CPoint{20, 17}), kTypedTextColour);
}

// ------------------------------------------------------------ name dialogs

class NameDialogTest : public SampleScreenTest {
protected:
    // Field i of a dialog at (160, 220) whose labels are one character.
    static CPoint Field(int i) { return CPoint{160 + 76 + 10, 220 + 32 * i + 16 + 4 + 8}; }
    static std::string Decide(uint64_t ms) { return Click(ms, 160 + 392 + 36, 220 + 104 + 20); }
    static std::string Text(uint64_t ms, const char* utf8) { return At(ms) + "text \"" + std::string(utf8) + "\"\n"; }
    static std::string Key(uint64_t ms, int vk) { return At(ms) + "key " + std::to_string(vk) + "\n"; }
    // A click that answers the talk window.
    static std::string Answer(uint64_t ms) { return Click(ms, 400, 300); }
    std::vector<std::string> LogLines(const char* prefix) {
        std::vector<std::string> out;
        for (const std::string& l : plat::headless::RunLog())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(NameDialogTest, APersonNameTypedInBig5) {
    char family[9] = {}, given[9] = {};
    Script(Click(200, Field(0).x, Field(0).y) + Text(400, "張") + Key(600, 9) + Text(1000, "三豐") + Decide(1400));
    EXPECT_EQ(plat::IsTextInputActive(), false);
    AskPersonName(family, given, nullptr, nullptr, 9, 9, 0, 0, 0);
    EXPECT_EQ(std::string(family), B("張"));
    EXPECT_EQ(std::string(given), B("三豐"));
    EXPECT_FALSE(plat::IsTextInputActive());
    // Text input went on for the field and off when it was left.
    const auto on = LogLines("text input on"), off = LogLines("text input off");
    EXPECT_GE(on.size(), 2u);
    EXPECT_EQ(on.size(), off.size());
    // The rectangle went to field 0, then along with the caret, then to field 1.
    const auto rects = LogLines("text input rect ");
    ASSERT_GE(rects.size(), 3u);
    EXPECT_EQ(rects[0], "text input rect 236 240 244 260");
    EXPECT_EQ(rects[1], "text input rect 252 240 260 260");
    EXPECT_NE(std::find(rects.begin(), rects.end(), "text input rect 236 272 244 292"), rects.end());
}

TEST_F(NameDialogTest, HalfWidthLettersAndEmptyNamesAreRefused) {
    char family[9] = {}, given[9] = {};
    std::string s = Click(200, Field(0).x, Field(0).y) + Text(300, "ab") + Key(400, 9) + Text(500, "五") + Decide(800) +
                    Answer(1200);
    // The dialog comes back with the letters: they are taken out, the name typed.
    s += Click(1800, Field(0).x, Field(0).y) + Key(1900, 8) + Key(2000, 8) + Text(2100, "王") + Decide(2800);
    Script(s);
    AskPersonName(family, given, nullptr, nullptr, 9, 9, 0, 0, 0);
    EXPECT_EQ(std::string(family), B("王"));
    EXPECT_EQ(std::string(given), B("五"));
    g_MessageText.SetStringArg(B("姓").c_str(), 0);
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(21016));
    // An empty given name: the dialog's own decide asks for it by its label
    // and stays open.
    std::strcpy(family, B("李").c_str());
    given[0] = 0;
    Script(Decide(200) + Answer(800) + Click(1400, Field(1).x, Field(1).y) + Text(1500, "四") + Decide(1800));
    AskPersonName(family, given, nullptr, nullptr, 9, 9, 0, 0, 0);
    EXPECT_EQ(std::string(given), B("四"));
    EXPECT_EQ(g_MessageWindow.GetLastText(), B("請輸入名"));
    // Message 21015 names the field in string slot 0.
    g_MessageText.SetStringArg(B("名").c_str(), 0);
    EXPECT_NE(std::string(g_MessageText.GetText(21015)).find(B("名")), std::string::npos);
}

TEST_F(NameDialogTest, AnsweringNoToTheConfirmationReopensTheDialog) {
    char family[9] = {}, given[9] = {};
    std::strcpy(family, B("趙").c_str());
    std::strcpy(given, B("雲").c_str());
    Script(Decide(200) + Key(800, 27) + Decide(1400) + Key(2000, 13));
    AskPersonName(family, given, nullptr, nullptr, 9, 9, 0, 0, 1);
    EXPECT_TRUE(plat::headless::ScriptDone());
    EXPECT_EQ(g_MessageWindow.GetLastText(), g_MessageText.GetText(21001));
}

TEST_F(NameDialogTest, AnEmptyMerchantHouseNameIsAskedFor) {
    char name[7] = {}, unused[7] = {};
    Script(Decide(200) + Answer(800) + Click(1400, 160 + 140, Field(0).y) + Text(1500, "萬通") + Decide(1800));
    AskMerchantHouseName(name, unused, 7);
    EXPECT_EQ(std::string(name), B("萬通"));
    // The talk window asked: 請輸入 and the field's label.
    const std::string asked = g_MessageWindow.GetLastText();
    EXPECT_EQ(asked, B("請輸入商號名"));
}

TEST_F(NameDialogTest, TabAlternatesBetweenTheTwoFieldsAndRightClicksDoNothing) {
    char family[9] = {}, given[9] = {};
    std::strcpy(family, B("孫").c_str());
    std::strcpy(given, B("權").c_str());
    char* buffers[4] = {family, given, nullptr, nullptr};
    const uint32_t sizes[4] = {9, 9, 0, 0};
    const std::string f = B("姓"), g = B("名");
    const char* labels[4] = {f.c_str(), g.c_str(), nullptr, nullptr};
    const char* suffixes[4] = {};
    CNameEntryDialog dialog;
    dialog.Build(1792, buffers, sizes, labels, suffixes, B("請取各為４個字以內的姓和名。").c_str());
    EXPECT_EQ(dialog.currentField, kNoField);
    std::vector<uint32_t> fields;
    for (int i = 0; i < 3; ++i) {
        Script(Key(100, 9) + Click(500, 200, 230, "r") + Key(700, 27) + Decide(900));
        RunModal();
        fields.push_back(dialog.currentField);
    }
    EXPECT_EQ(fields, (std::vector<uint32_t>{0, 1, 0}));
    dialog.Close();
}

TEST_F(NameDialogTest, TheBiographyPanelTakesEmptyTextsAndUpTo253Bytes) {
    auto BioDecide = [](uint64_t ms) { return Click(ms, 160 + 392 + 36, 160 + 132 + 20); };
    char bio[254];
    // Nothing typed: "決定" is taken at once; a right click before it does nothing.
    bio[0] = 0;
    {
        CNameEditPanel panel;
        panel.Create(bio, sizeof bio, 1792);
        EXPECT_TRUE(plat::IsTextInputActive());
        Script(Click(200, 300, 250, "r") + Key(400, 27) + BioDecide(600));
        EXPECT_EQ(RunModal(), 0);
        EXPECT_TRUE(plat::headless::ScriptDone());
        panel.Close();
    }
    EXPECT_FALSE(plat::IsTextInputActive());
    EXPECT_EQ(std::string(bio), "");
    // 126 characters fill 252 bytes: a 127th does not fit, a half-width letter does.
    std::string chars;
    for (int i = 0; i < 127; ++i) chars += "傳";
    {
        CNameEditPanel panel;
        panel.Create(bio, sizeof bio, 1792);
        Script(Text(200, chars.c_str()) + Text(800, "z") + Text(900, "y") + BioDecide(1200));
        EXPECT_EQ(RunModal(), 0);
        panel.Close();
    }
    std::string want;
    for (int i = 0; i < 126; ++i) want += B("傳");
    EXPECT_EQ(std::string(bio), want + "z");
    // Opened again on its text, the panel keeps it.
    {
        CNameEditPanel panel;
        panel.Create(bio, sizeof bio, 1792);
        Script(BioDecide(200));
        RunModal();
        panel.Close();
    }
    EXPECT_EQ(std::string(bio), want + "z");
}

TEST_F(NameDialogTest, CaptureOfANameDialogComposing) {
    char family[9] = {}, given[9] = {};
    Script(Click(200, Field(0).x, Field(0).y) + Text(400, "諸葛") + Key(600, 9) + At(800) + "compose \"ㄌㄧㄤˊ\"\n" +
           At(900) + "key 8\n" + At(1000) + "capture name_dialog_composing\n" + At(1100) + "compose \"\"\n" +
           Text(1100, "亮") + Decide(1400));
    AskPersonName(family, given, nullptr, nullptr, 9, 9, 0, 0, 0);
    EXPECT_EQ(std::string(family), B("諸葛"));
    // The Backspace went to the input method, not the field.
    EXPECT_EQ(std::string(given), B("亮"));
    EXPECT_NE(std::find(plat::headless::RunLog().begin(), plat::headless::RunLog().end(),
                        "captured " + CaptureDir() + "/name_dialog_composing.png"),
              plat::headless::RunLog().end());
}

}  // namespace
