// Scripts that run: command blocks, the trigger walk with its done bits and
// chapters, talks and menus (answered by a recorder in place of the talk
// window), text escapes and id lists; on the sample world with kit-built
// event files.
#include "app/settings.h"
#include "engine/base.h"
#include "engine/big5.h"
#include "engine/descrambler.h"
#include "platform/platform.h"
#include "events/event_manager.h"
#include "events/operands.h"
#include "events/person_death.h"
#include "events/references.h"
#include "events/script_blocks.h"
#include "events/script_commands.h"
#include "events/script_id_lists.h"
#include "events/script_text.h"
#include "events/trigger.h"
#include "shell/scene_navigator.h"
#include "tests/events/event_fixture.h"
#include "tests/world/sample_world.h"
#include "tools/event_writer.h"
#include "world/person.h"
#include "world/person_table.h"
#include "world/faction.h"
#include "world/person_records.h"
#include "world/world_data.h"
#include "world/army_table.h"
#include "world/band_tables.h"
#include "world/post_table.h"
#include "world/careers.h"
#include "world/calendar.h"
#include "world/catalogue.h"
#include "world/commandery.h"
#include "world/force.h"
#include "world/goods.h"
#include "world/house_tables.h"
#include "world/item_table.h"
#include "world/labels.h"
#include "world/place.h"
#include "world/player.h"
#include "world/queries.h"
#include "world/succession.h"
#include "world/person_services.h"
#include "ui/animation_timers.h"
#include "ui/modal_loop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes down every line and answers questions and menus from a queue.
class RecordingTalk : public CEventTalk {
public:
    // Begin and End only flip the flag that bIsOpen reports, so a script sees a talk window that
    // opens and closes although nothing is drawn and nothing waits for a key.
    void Begin() override { open = true; }
    void End() override { open = false; }
    bool bIsOpen() override { return open; }
    void ShowPortraitPart(int flag) override { portraitParts.push_back(flag); }
    // The line is written down before the hook runs, so a test can use onSay to act in the middle
    // of a running script block: ask for a chapter close, change the scene or kill a person while
    // the event is still under way.
    void Say(int speaker, const char* text, int) override {
        lines.push_back("say " + std::to_string(speaker) + " " + Utf8(text));
        if (onSay) onSay();
    }
    int AskYesNo(int speaker, const char* text) override {
        lines.push_back("ask " + std::to_string(speaker) + " " + Utf8(text));
        return Next();
    }
    void Narrate(const char* text, int) override {
        lines.push_back("narrate " + Utf8(text));
        if (onNarrate) onNarrate();
    }
    int AskYesNoNarrated(const char* text) override {
        lines.push_back("narrate-ask " + Utf8(text));
        return Next();
    }
    // The entries are joined with spaces after the word menu, so a menu of 甲 and 乙 is recorded as
    // "menu 甲 乙". The answer is the entry's number counted from 0, or -1 for a cancelled menu.
    int Menu(const char* const* texts, int count) override {
        std::string line = "menu";
        for (int i = 0; i < count; ++i) line += " " + Utf8(texts[i]);
        lines.push_back(line);
        return Next();
    }
    // Fixed messages are recorded by speaker and number, not by their words, so a test compares
    // strings such as "message 11 10067".
    void ShowMessage(int speaker, uint32_t id, int) override {
        lines.push_back("message " + std::to_string(speaker) + " " + std::to_string(id));
    }
    void ShowTextMessage(uint32_t id) override { lines.push_back("text " + std::to_string(id)); }
    int AskMenuMessage(const char* const* texts, int count, int speaker, uint32_t id) override {
        std::string line = "menu-message " + std::to_string(speaker) + " " + std::to_string(id);
        for (int i = 0; i < count; ++i) line += " " + Utf8(texts[i]);
        lines.push_back(line);
        return Next();
    }

    // A null text is recorded as an empty string. The scripts hold Big5, and the conversion lets
    // the tests compare against the UTF-8 literals of this source.
    static std::string Utf8(const char* big5) { return plat::Big5ToUtf8(big5 ? big5 : ""); }
    // Answers are used up from the front. An empty queue gives 0, which is "no" to a question and
    // the first entry of a menu, so a script with more questions than the test has queued still
    // runs to its end.
    int Next() {
        if (answers.empty()) return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }

    bool open = false;
    std::vector<std::string> lines;
    std::deque<int> answers;
    std::function<void()> onSay, onNarrate;
    // What each line asked of the portrait part: 1 shown, 0 hidden.
    std::vector<int> portraitParts;
};

// Fixture for scripts on the sample world. It points the documents folder at a fresh directory,
// makes person 11 the protagonist and puts the recorder in place of the talk window; a test then
// either loads an event file and fires a trigger, or compiles one record and runs it as a bare
// block.
class ScriptRun : public worldtest::SampleWorldTest {
protected:
    void SetUp() override {
        SampleWorldTest::SetUp();
        docs_ = testdir::Fresh("script_run") / "docs";
        fs::create_directories(docs_);
        // Set before the user folders are created, so that they are made under the test's
        // directory and not in the documents of whoever runs the tests.
        setenv("XDG_DOCUMENTS_DIR", docs_.c_str(), 1);
        ASSERT_TRUE(bCreateUserFolders());
        g_Shell.SetProtagonistId(11);  // an officer of force 1, whose lord is person 10
        // The event code keeps a pointer to this fixture's member from here on; TearDown has to
        // take it back before the fixture is destroyed.
        SetEventTalk(&talk_);
        g_EventManager.Init();
        // A quarter-day spent by an event does not begin a new day.
        g_World.CWorldHeader::Record().quarter = 0;
    }
    void TearDown() override {
        SetEventTalk(nullptr);
        g_EventManager.Clear();
        g_EventManager.SetContext(CTriggerContext());
        unsetenv("XDG_DOCUMENTS_DIR");
        // docs_ is the "docs" folder inside the fresh directory, so removing its parent takes the
        // whole test directory away.
        fs::remove_all(docs_.parent_path());
        SampleWorldTest::TearDown();
    }

    // Compiles a source into the user's event folder and builds the
    // database from it alone.
    void Load(const std::string& source) { evtest::LoadUserEventSource(source, 11); }

    // Fires a trigger whose context holds just its kind, with no place, person or army. The result
    // is 1 when the walk ran something and 0 when it ran nothing; it does not count the events, as
    // two or three of them still give 1.
    static int Fire(int trigger) {
        CTriggerContext c;
        c.InitKind(trigger);
        return FireTrigger(c);
    }

    // Runs the first record of a source as a plain block.
    static std::vector<uint32_t> Record(const std::string& body) {
        // The body is wrapped as record 0 of a minimal file, so it needs a newline after its last
        // command. A source that does not compile is reported with EXPECT, since ASSERT cannot be
        // used in a function that returns a value, and a single zero word is returned so that Run
        // still has something to read.
        kit::EventSourceFile file;
        std::string error;
        EXPECT_TRUE(kit::CompileEventSource("file: ECF00001\nrecord 0\n" + body + "end\n", file, error)) << error;
        return file.records.empty() ? std::vector<uint32_t>{0} : file.records[0];
    }
    static void Run(const std::vector<uint32_t>& words) {
        // The mark that an event was ended outlives the block that set it. Clearing it first makes
        // bIsScriptEventEnded after Run speak of this run alone.
        ClearScriptEventEnd();
        ScriptBlockContext block;
        const uint8_t* begin = reinterpret_cast<const uint8_t*>(words.data());
        // The block is given as a byte range, and a word has 4 bytes: a record of 3 words ends 12
        // bytes after its start.
        RunScriptBlock(block, begin, begin + 4 * words.size());
    }
    static int32_t Var(int n) { return g_EventManager.GetVariable(n); }

    fs::path docs_;
    RecordingTalk talk_;
};

// Three events on the day-start trigger that differ in how they may repeat: the first has done bit
// 5, the second has done bit 6 but is flagged repeatable, and the third has neither. The first
// asks a question where "yes" (1) leads to the narration and any other answer sets flag 2.
const char* const kYesNoFile = R"(file: ECF00001
maxima: 63 63 15 3 3
event
  trigger: 17
  record: 0
  done: 5
  when
    test flag(3) == 0
  end
end
event
  trigger: 17
  record: 1
  done: 6
  flags: repeatable
end
event
  trigger: 17
  record: 2
end
record 0
  say ask (protagonist) (faction head) "要去嗎？"
  case 1
    narrate wait "那就走吧。"
  end
  else any
    let flag(2) = 1
  end
end
record 1
  set 20 = var(20) + 1
end
record 2
  set 21 = var(21) + 1
end
)";

// The queued 0 fails "case 1" and lands in "else any", so flag 2 is set and no narration is
// recorded. On the second firing the question stays away, while the counters in variables 20 and
// 21 go from 1 to 2.
TEST_F(ScriptRun, AQuestionAnsweredNoRunsTheElseCaseOnceAndRepeatablesRunAgain) {
    Load(kYesNoFile);
    talk_.answers = {0};
    EXPECT_EQ(Fire(TRIGGER_DAY_START), 1);
    EXPECT_EQ(talk_.lines, (std::vector<std::string>{"ask 11 要去嗎？"}));
    EXPECT_EQ(g_EventManager.GetEventFlag(2), 1);
    EXPECT_EQ(g_EventManager.GetDoneBit(5), 1);
    EXPECT_EQ(Var(20), 1);
    EXPECT_EQ(Var(21), 1);

    talk_.lines.clear();
    EXPECT_EQ(Fire(TRIGGER_DAY_START), 1);
    EXPECT_TRUE(talk_.lines.empty());  // the question has its done bit
    // A repeatable event leaves its done bit unset even though it names one; that is why its
    // counter could rise a second time.
    EXPECT_EQ(g_EventManager.GetDoneBit(6), 0);
    EXPECT_EQ(Var(20), 2);
    EXPECT_EQ(Var(21), 2);
}

TEST_F(ScriptRun, NothingRunsWhileTheShellHasARequest) {
    Load(kYesNoFile);
    // A pending request of the shell holds back the whole walk: the result is 0 and, since the
    // question is never asked, its done bit is not spent either.
    g_Shell.RequestLeave(3);
    EXPECT_EQ(Fire(TRIGGER_DAY_START), 0);
    EXPECT_TRUE(talk_.lines.empty());
    // The shell is a global object, so the request is withdrawn before the test ends.
    g_Shell.ClearRequest();
}

// Trigger 22 belongs to the closing pass. The day-start event first moves chapter 2 from not begun
// to active; the pass then runs the chapter's closing event and freezes the chapter, which shuts
// out even events flagged repeatable.
TEST_F(ScriptRun, ChaptersBecomeActiveAndTheClosingPassFreezesThem) {
    Load(R"(file: ECF00001
maxima: 63 63 15 3 3
event
  trigger: 17
  record: 0
  chapter: 2
  flags: repeatable
end
event
  trigger: 22
  record: 1
  chapter: 2
  flags: repeatable
end
record 0
  set 30 = var(30) + 1
end
record 1
  let flag(4) = 1
end
)");
    EXPECT_EQ(g_EventManager.GetChapterState(2), CHAPTER_NOT_BEGUN);
    Fire(TRIGGER_DAY_START);
    EXPECT_EQ(g_EventManager.GetChapterState(2), CHAPTER_ACTIVE);
    // No event is running here, so the pass is carried out within this call: the flag set by
    // record 1 and the frozen state can be read straight after it. The next test covers a request
    // made while an event runs.
    g_EventManager.RequestChapterClose();
    EXPECT_EQ(g_EventManager.GetEventFlag(4), 1);
    EXPECT_EQ(g_EventManager.GetChapterState(2), CHAPTER_FROZEN);
    EXPECT_EQ(Fire(TRIGGER_DAY_START), 0);  // a frozen chapter's events never run
    // The counter stands at 1 from the first firing, which shows that the second one did not reach
    // record 0.
    EXPECT_EQ(Var(30), 1);
}

// The request comes from the hook, while record 0 is at its spoken line. The command after that
// line copies flag 5 into variable 31 and must still find 0; once the event is over, the closing
// event has set the flag to 1.
TEST_F(ScriptRun, AClosingPassAskedInsideABlockRunsAfterTheEvent) {
    Load(R"(file: ECF00001
maxima: 63 63 15 3 3
event
  trigger: 17
  record: 0
  chapter: 1
  flags: repeatable
end
event
  trigger: 22
  record: 1
  chapter: 1
  flags: repeatable
end
record 0
  say wait (protagonist) (faction head) "好。"
  set 31 = flag(5)
end
record 1
  let flag(5) = 1
end
)");
    g_EventManager.SetChapterState(1, CHAPTER_ACTIVE);
    // Chapter 3 has no event in this file. It is made active to show that the freeze goes by a
    // chapter's state and does not depend on a closing event having run for it.
    g_EventManager.SetChapterState(3, CHAPTER_ACTIVE);
    talk_.onSay = [] { RequestChapterClose(); };
    Fire(TRIGGER_DAY_START);
    EXPECT_EQ(Var(31), 0);  // the pass had not run inside the event
    EXPECT_EQ(g_EventManager.GetEventFlag(5), 1);
    EXPECT_EQ(g_EventManager.GetChapterState(3), CHAPTER_FROZEN);
}

// Two events share a trigger and the first one's line moves the player to another scene. For the
// day start the second event is then left out and variable 40 stays 0; for the game start the walk
// goes on and the variable becomes 1.
TEST_F(ScriptRun, AMoveToAnotherSceneEndsTheWalkExceptForTheGameStart) {
    const std::string events = R"(
event
  trigger: TRIGGER
  record: 0
  flags: repeatable
end
event
  trigger: TRIGGER
  record: 1
  flags: repeatable
end
record 0
  say wait (protagonist) (faction head) "走吧。"
end
record 1
  set 40 = var(40) + 1
end
)";
    for (int trigger : {TRIGGER_DAY_START, TRIGGER_GAME_START}) {
        SCOPED_TRACE(trigger);
        std::string source = "file: ECF00001\nmaxima: 63 63 15 3 3\n" + events;
        // The search is case-sensitive and finds the first place left, so the word is replaced
        // once for each of the two events; the lower-case "trigger:" keys are not touched.
        source.replace(source.find("TRIGGER"), 7, std::to_string(trigger));
        source.replace(source.find("TRIGGER"), 7, std::to_string(trigger));
        Load(source);
        g_Shell.SetDestinationCode(39);
        g_EventManager.SetVariable(40, 0);
        bool moved = false;
        // The hook holds a reference to this pass's local variable. The next pass puts a new hook
        // in its place before it fires anything, so the old reference is not used after its
        // variable is gone.
        talk_.onSay = [&moved] {
            if (!moved) GetEventScriptPlayer()->SetSceneCode(12);
            moved = true;
        };
        Fire(trigger);
        EXPECT_EQ(Var(40), trigger == TRIGGER_GAME_START ? 1 : 0);
    }
}

// One trigger for the room leads to one run of the talk event for each person who can speak there,
// with that person as the context person. The result stays 1 although two lines were spoken.
TEST_F(ScriptRun, ARoomGivesEachPresentPersonATalkTrigger) {
    Load(R"(file: ECF00001
maxima: 63 63 15 3 3
event
  trigger: 4
  record: 0
  flags: repeatable
  person: any
end
record 0
  say wait (context person) (protagonist) "你好。"
end
)");
    // Whoever the sample world has put in the room is removed first, because the recorded lines
    // are compared as a whole and an extra person would add one.
    g_World.ClearPresentPersons();
    g_World.AddPresentPerson(20);
    g_World.AddPresentPerson(1063);
    struct Case {
        int scene;
        std::vector<std::string> lines;
    };
    // With the same two persons present, scene 12 lets both speak in the order they were added,
    // while in scene 5 person 1063 speaks and person 20 does not.
    const Case cases[] = {{12, {"say 20 你好。", "say 1063 你好。"}}, {5, {"say 1063 你好。"}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.scene);
        talk_.lines.clear();
        g_Shell.SetDestinationCode(static_cast<uint32_t>(k.scene));
        CTriggerContext room;
        room.InitFacility(TRIGGER_ROOM_SHOWN, g_Shell.GetCurrentPlace(), k.scene, PERSON_NONE);
        EXPECT_EQ(FireTrigger(room), 1);
        EXPECT_EQ(talk_.lines, k.lines);
    }
}

// Each body runs as a record of its own and is judged by one variable. Variable 50 starts at 99, a
// value none of the bodies sets, so an expected 99 means that no branch writing to it was taken.
TEST_F(ScriptRun, BlocksAndTheirFlow) {
    struct Case {
        const char* what;
        std::string body;
        std::deque<int> answers;
        int variable;
        int32_t value;
    };
    // The loop case runs its body three times: the variable goes 1, 2, 3, the test holds at 3 and
    // "break 1" leaves. The while case would go on to 100, but "break any" needs no condition and
    // leaves after the first round with 1. In the select with two branches for 3, the second would
    // give 2, so the expected 1 shows that the search stops at the first match.
    const Case cases[] = {
        {"division by 0 gives 0", "set 50 = 7 / 0\n", {}, 50, 0},
        {"remainder by 0 gives 0", "set 50 = 7 % 0\n", {}, 50, 0},
        {"two conditions act as and", "test 1 == 2\ntest 1 == 1\ncase 1\nset 50 = 5\nend\n", {}, 50, 99},
        {"condition then case", "test 1 == 1\ncase 1\nset 50 = 5\nend\nelse any\nset 50 = 6\nend\n", {}, 50, 5},
        {"condition then else-case", "test 1 == 2\ncase 1\nset 50 = 5\nend\nelse any\nset 50 = 6\nend\n", {}, 50, 6},
        {"a select runs its first match", "select 3\nis 3\nset 50 = 1\nend\nis 3\nset 50 = 2\nend\nend\n", {}, 50, 1},
        {"a select's otherwise", "select 4\nis 3\nset 50 = 1\nend\notherwise\nset 50 = 2\nend\nend\n", {}, 50, 2},
        {"break ends a loop", "set 50 = 0\nloop\nset 50 = var(50) + 1\ntest var(50) >= 3\nbreak 1\nend\n", {}, 50, 3},
        {"break ends a while", "set 50 = 0\nwhile var(50) < 100\nset 50 = var(50) + 1\nbreak any\nend\n", {}, 50, 1},
        {"menu entry 2 runs the third case",
         "menu \"甲\" \"乙\" \"丙\"\ncase 0\nset 50 = 10\nend\ncase 1\nset 50 = 11\nend\ncase 2\nset 50 = 12\nend\n",
         {2},
         50,
         12},
        {"a cancelled menu runs only case any",
         "menu \"甲\" \"乙\"\ncase 0\nset 50 = 10\nend\ncase any\nset 51 = 1\nend\n",
         {-1},
         50,
         99},
        {"all of a group", "all\ntest 1 == 1\ntest 2 == 2\nend\ncase 1\nset 50 = 7\nend\n", {}, 50, 7},
        {"any of a group", "any\ntest 1 == 2\ntest 2 == 2\nend\ncase 1\nset 50 = 8\nend\n", {}, 50, 8},
        {"a failed group", "all\ntest 1 == 1\ntest 2 == 3\nend\ncase 1\nset 50 = 7\nend\n", {}, 50, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_EventManager.SetVariable(50, 99);
        g_EventManager.SetVariable(51, 0);
        // The queue is replaced, not added to, so an answer left over from one case cannot reach
        // the next.
        talk_.answers = c.answers;
        Run(Record(c.body));
        EXPECT_FALSE(bIsScriptEventEnded());
        EXPECT_EQ(Var(c.variable), c.value);
    }
    // The table checks one variable for each case, and for the cancelled menu that was 50, which
    // must keep its 99. The same script is run again to check the other half: "case any" does run
    // on -1 and sets variable 51.
    g_EventManager.SetVariable(51, 0);
    talk_.answers = {-1};
    Run(Record("menu \"甲\" \"乙\"\ncase 0\nset 50 = 10\nend\ncase any\nset 51 = 1\nend\n"));
    EXPECT_EQ(Var(51), 1);
}

// Every line of a person sets the portrait part by the event picture: shown
// while one is up, hidden once it has gone.
TEST_F(ScriptRun, ALineShowsThePortraitPartOnlyWhileAnEventPictureIsUp) {
    // Three commands that make a person speak, each with its own way of choosing the speaker's
    // name and face. Each must end in one recorded line.
    const char* const lines[] = {
        "say wait (protagonist) (faction head) \"好。\"\n",
        "think wait \"好。\"\n",
        "disguise wait (protagonist) (faction head) \"甲\" \"乙\" \"好。\"\n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        for (int picture : {1, 0}) {
            g_EventManager.SetPictureShown(picture);
            // Makes sure the picture state really took the value, since the expected portrait flag
            // below is this same number.
            ASSERT_EQ(g_EventManager.bIsPictureShown(), picture);
            talk_.portraitParts.clear();
            talk_.lines.clear();
            Run(Record(line));
            ASSERT_EQ(talk_.lines.size(), 1u);
            // The whole list is compared, so the portrait part must be set exactly once for the
            // line: a second call, even with the same flag, would fail.
            EXPECT_EQ(talk_.portraitParts, std::vector<int>{picture}) << picture;
        }
    }
    g_EventManager.SetPictureShown(0);
}

TEST_F(ScriptRun, DamagedRecordsEndTheEvent) {
    std::vector<uint32_t> deep;
    // Builds 300 nested groups. The length in a group's word, from bit 8 up, falls by 2 at each
    // level, from 600 for the outermost to 2 for the innermost, which leaves room for one opening
    // word and one closing zero a level. The 300 zeros close the groups and the last zero closes
    // the record, so the nesting depth is what the run should stumble over.
    for (int i = 0; i < 300; ++i) deep.push_back(1 | static_cast<uint32_t>(2 * (300 - i)) << 8);
    deep.insert(deep.end(), 300, 0);
    deep.push_back(0);
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
    };
    const Case cases[] = {
        {"a group longer than the record", {1 | 9u << 8, 0, 0}},
        {"a group of length 0", {1, 0}},
        {"a condition without operands", {10 | 1u << 19, 0}},
        {"no end marker", {32, 32}},
        {"nesting past the limit", deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run clears the end mark first, so the mark found below was set by this record and not by
        // the one before it.
        Run(c.words);
        EXPECT_TRUE(bIsScriptEventEnded());
        // The depth must be back at 0 even when a run stops deep inside nested groups; otherwise
        // the levels left behind would count against the limit in later runs.
        EXPECT_EQ(GetScriptBlockDepth(), 0);
    }
}

// Register 0 and person 0 give the escapes known texts. The angle brackets around each escape show
// that exactly its own characters are consumed and that an empty result leaves nothing behind.
TEST_F(ScriptRun, TextEscapes) {
    g_EventManager.SetStringRegister(0, Big5C("阿部"));
    CPerson& first = GetAnyPersonById(0);
    struct Case {
        const char* text;
        int var5;
        std::string out;
    };
    // The three person escapes name person 0 and differ in the part asked for: 0800 gives the
    // given name, 1000 the family name and 1800 nothing. A number of one digit comes out as a
    // full-width character, so 7 becomes ７, while 12 stays in plain digits. An unknown escape
    // loses its backslash and keeps its letter.
    const Case cases[] = {
        {"<\\$000>", 0, "<" + plat::Big5ToUtf8(Big5C("阿部")) + ">"},
        {"<\\$006>", 0, "<>"},
        {"<\\#0800>", 0, "<" + plat::Big5ToUtf8(first.GetGivenName()) + ">"},
        {"<\\#1000>", 0, "<" + plat::Big5ToUtf8(first.GetFamilyName()) + ">"},
        {"<\\#1800>", 0, "<>"},
        {"<\\1005>", 7, "<７>"},
        {"<\\1005>", 12, "<12>"},
        {"<\\x>", 0, "<x>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_EventManager.SetVariable(5, c.var5);
        EXPECT_EQ(plat::Big5ToUtf8(ExpandScriptText(g_EventManager, c.text)), c.out);
    }
    // A backslash that is the second byte of a Big5 character stays.
    const std::string big5 = Big5C("功");  // A5 5C
    // The second byte of this character has the value of a backslash, and the text after it reads
    // "$000". Taken byte by byte that would be the escape for register 0, which is filled, so a
    // wrong reading would put the register's text into the result.
    ASSERT_EQ(static_cast<uint8_t>(big5[1]), 0x5C);
    EXPECT_EQ(ExpandScriptText(g_EventManager, (big5 + "$000").c_str()), big5 + "$000");
}

TEST_F(ScriptRun, IdLists) {
    CScriptIdList list;
    // The command takes up the first two words; the end pointer stands before the trailing zero,
    // which is not part of it.
    const uint32_t fillTowns[] = {22 | 6u << 8 | 7u << 15, 2, 0};
    FillIdListByKind(list, reinterpret_cast<const uint8_t*>(fillTowns),
                     reinterpret_cast<const uint8_t*>(fillTowns + 2));
    // The fill must give 66 towns starting at id 180, with the cursor on the first of them.
    ASSERT_EQ(list.nGetCount(), 66u);
    EXPECT_EQ(list.ids.front(), 180u);
    EXPECT_EQ(list.cursor, 0);

    list.ids = {1, 2, 3, 4, 5};
    // Selection replaces the list by what it keeps: of five entries the second and fourth stay,
    // and the cursor is set to the first entry of the new list.
    SelectInIdList(list, 3, 1);
    EXPECT_EQ(list.ids, (std::vector<uint32_t>{2, 4}));
    EXPECT_EQ(list.cursor, 0);
    list.ids = {1, 2, 3, 4};
    // Asking for 10 out of 4 entries is allowed and keeps the four that are there.
    SelectInIdList(list, 1, 10);
    EXPECT_EQ(list.nGetCount(), 4u);
    // A cursor of -1 points at no entry, so this selection has nothing to keep and the list ends
    // up empty.
    list.cursor = -1;
    SelectInIdList(list, 0, 1);
    EXPECT_EQ(list.nGetCount(), 0u);

    // Sorted by an attribute: the id itself, or the variable the id names
    // (signed, with ties). Equal keys keep the order they had in the list,
    // whichever the direction.
    const std::pair<int, int32_t> values[] = {{20, 5}, {21, 9}, {22, 5}, {23, -3}, {24, 9}};
    for (const auto& [n, v] : values) g_EventManager.SetVariable(n, v);
    struct Sort {
        const char* what;
        uint32_t attribute, direction;
        std::vector<uint32_t> before, after;
    };
    // Tracing the value sort: ids 24, 20, 23, 22, 21 carry 9, 5, -3, 5, 9. Largest first gives 24,
    // 21, 20, 22, 23, and smallest first gives 23, 20, 22, 24, 21. Turning the second result round
    // would put 21 before 24, so a direction cannot be had by reversing the other one's list.
    const Sort sorts[] = {
        {"by id, largest first", MakeOperand(OPERAND_PERSON, 0, 0, 0), 0, {5, 9, 7}, {9, 7, 5}},
        {"by value, largest first",
         MakeOperand(OPERAND_VARIABLE, 0, 0, 0),
         0,
         {24, 20, 23, 22, 21},
         {24, 21, 20, 22, 23}},
        {"by value, smallest first",
         MakeOperand(OPERAND_VARIABLE, 0, 0, 0),
         1,
         {24, 20, 23, 22, 21},
         {23, 20, 22, 24, 21}},
    };
    for (const Sort& k : sorts) {
        SCOPED_TRACE(k.what);
        list.ids = k.before;
        // Put on the second entry to show that sorting leaves the cursor's index alone, unlike the
        // fill and the selection above, which set it to 0. The entry under the cursor may
        // therefore be another one afterwards.
        list.cursor = 1;
        // Bit 10 of the command word carries the direction, 0 for largest first and 1 for smallest
        // first; the word after it is the operand that says what to sort by.
        const uint32_t arrange[] = {28 | k.direction << 10 | 2u << 11, k.attribute};
        ArrangeIdList(list, reinterpret_cast<const uint8_t*>(arrange), reinterpret_cast<const uint8_t*>(arrange + 2));
        EXPECT_EQ(list.ids, k.after);
        EXPECT_EQ(list.cursor, 1);
    }

    list.ids = {1, 2, 3};
    // With three entries the last index is 2, so the cursor now stands one past the end. One way
    // of picking then gives 65535, the value for no entry, and the other gives the last entry, 3.
    // An empty list gives 65535 as well.
    list.cursor = 3;
    EXPECT_EQ(PickFromIdList(list, 2), 65535);
    EXPECT_EQ(PickFromIdList(list, 1), 3);
    list.ids.clear();
    EXPECT_EQ(PickFromIdList(list, 0), 65535);
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the tests about deaths and successions a suite name of
// their own.
class ScriptDeath : public ScriptRun {};

TEST_F(ScriptDeath, TheProtagonistsDeathEndsTheGame) {
    // The command is written as a raw word: its code, 48, in the low byte and the person from bit
    // 8 up. Here 2046 stands for the protagonist, while other tests put a plain id there, such as
    // 10.
    Run(Record("raw " + std::to_string(48 | 2046u << 8) + "\n"));
    EXPECT_EQ(g_Shell.nGetRequestCode(), static_cast<uint32_t>(REQUEST_GAME_OVER));
    EXPECT_EQ(g_Shell.nGetRequestKind(), 4u);
    EXPECT_EQ(g_Shell.nGetRequestId(), PERSON_NONE);
    EXPECT_EQ(g_Shell.nGetRequestStyle(), 3u);
    g_Shell.ClearRequest();
}

TEST_F(ScriptDeath, AHeadWithNobodyUnderHimLives) {
    // The head of another faction, alone in it.
    int head = PERSON_NONE;
    // Takes the first faction, other than the protagonist's, whose head exists as a person and has
    // class grade 4. The loop stops as soon as one is found.
    for (int f = 0; f < FACTION_NO && head == PERSON_NONE; ++f)
        if (f != GetPerson(11).GetFactionId() && bIsPersonId(GetFactionById(f).GetHeadId()) &&
            GetPerson(GetFactionById(f).GetHeadId()).GetClassGrade() == 4)
            head = GetFactionById(f).GetHeadId();
    ASSERT_NE(head, PERSON_NONE);
    const int faction = GetPerson(head).GetFactionId();
    // Everyone else is taken out of the faction, so that nobody is left who could follow the head.
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id)
        if (id != head && GetPerson(id).GetFactionId() == faction) GetPerson(id).SetFaction(FACTION_NONE);
    Run(Record("raw " + std::to_string(48 | static_cast<uint32_t>(head) << 8) + "\n"));
    // The death command is carried out on him, yet he must still be alive: a head without a single
    // follower is spared.
    EXPECT_FALSE(GetPerson(head).bIsDead());
}

TEST_F(ScriptDeath, HeirsByQualificationThenChildThenSibling) {
    const int deceased = 10;
    PersonCoreRecord* rows = GetPersonTable().CoreRows();
    // Person 700 serves as the common parent that makes persons 10 and 22 brothers; person 21
    // becomes a child of 10 by naming him as parent.
    rows[deceased].firstParent = 700;
    GetPerson(20).SetQualified(1);
    rows[21].firstParent = static_cast<uint16_t>(deceased);
    rows[22].firstParent = 700;  // a brother
    // The keys are compared with one another and not with fixed numbers, so the test holds the
    // order of claims. Person 20 is given no tie to the deceased here and must still come before
    // the child, on qualification alone.
    const uint32_t qualified = ComputeHeirKey(20, deceased), child = ComputeHeirKey(21, deceased),
                   sibling = ComputeHeirKey(22, deceased), other = ComputeHeirKey(23, deceased);
    EXPECT_GT(qualified, child);
    EXPECT_GT(child, sibling);
    EXPECT_GT(sibling, other);
}

TEST_F(ScriptDeath, AClanFallsEventSeesTheFallenHeadUnlessAnEventIsRunning) {
    // Force 2's lord, person 20, put to death: no heir, so the force falls.
    // The clan-fall event of force 2 counts in variable 50 when its flag
    // matches; the day-start event lets him die while it runs.
    const std::string source = R"(file: ECF00001
maxima: 63 63 15 3 3
event
  trigger: 21
  record: 0
  flags: repeatable
  words: FALL
end
event
  trigger: 17
  record: 1
  flags: repeatable
end
record 0
  set 50 = var(50) + 1
end
record 1
  say wait (protagonist) (faction head) "好。"
end
)";
    struct Case {
        const char* what;
        uint32_t flag;  // 0, 1 or 2 (any)
        bool inEvent;
        int runs;
    };
    const Case cases[] = {
        {"any flag", 2, false, 1},
        {"a sentenced head gives flag 0", 0, false, 1},
        {"flag 1 does not match", 1, false, 0},
        {"not while an event runs", 2, true, 0},
    };
    // A case ends with the force fallen, so the world is saved once and put back before each case.
    const std::vector<uint8_t> start = worldtest::SaveWorld();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(worldtest::LoadWorld(start), 1);
        std::string text = source;
        // The condition word holds the force in its low bits and the flag from bit 11 up. For
        // force 2 that gives 2 for flag 0, 2050 for flag 1 and 4098 for flag 2, which matches
        // either.
        text.replace(text.find("FALL"), 4, std::to_string(2u | c.flag << 11));
        Load(text);
        g_EventManager.SetVariable(50, 0);
        GetPerson(20).SetDeathSentence(1);
        // Without an heir the faction cannot go on, and that is what turns the death into the fall
        // of the force.
        ASSERT_EQ(ChooseHeir(20), PERSON_NONE);
        bool died = false;
        // Used in the last case, where the death has to happen while the day-start event is at its
        // spoken line. The other cases report the death directly, with no event running.
        talk_.onSay = [&died] {
            if (!died) OnPersonLost(20);
            died = true;
        };
        if (c.inEvent) Fire(TRIGGER_DAY_START);
        else OnPersonLost(20);
        // The hook refers to a variable of this pass and is dropped before that variable goes out
        // of scope.
        talk_.onSay = nullptr;
        // The force falls in all four cases, also in the one where the event is held back: a
        // running event suppresses the clan-fall event, not the fall itself.
        EXPECT_EQ(GetForceByIndex(2).IsActive(), 0);
        EXPECT_EQ(Var(50), c.runs);
    }
}

TEST_F(ScriptDeath, TheScriptedDeathOfHisLordShowsOnlyTheHeirsMessage) {
    const int faction = GetPerson(11).GetFactionId();
    ASSERT_EQ(GetFactionById(faction).GetHeadId(), 10);
    // The protagonist is made unqualified and person 20 a qualified member of the faction, so the
    // succession has a candidate and does not pass to the protagonist.
    GetPerson(11).SetQualified(0);
    GetPerson(20).SetFaction(faction);
    GetPerson(20).SetQualified(1);
    // Gives the map a destination, so that the check below can see it being taken away.
    g_Navigator.targetPlace = 12;
    Run(Record("raw " + std::to_string(48 | 10u << 8) + "\n"));
    // The whole record is compared: one message, and no question or narration before or after it.
    EXPECT_EQ(talk_.lines, (std::vector<std::string>{"message 11 10067"}));
    EXPECT_EQ(g_Navigator.targetPlace, 65535);  // the map has no destination left
    EXPECT_TRUE(GetPerson(10).bIsDead());
    // Who inherits is read from the faction and not fixed in the test, since the sample may hold
    // other qualified members; the successor must be someone else than the dead lord, and
    // qualified.
    const int heir = GetFactionById(faction).GetHeadId();
    EXPECT_NE(heir, 10);
    EXPECT_TRUE(GetPerson(heir).bIsQualified());
}

// The end of a succession: an event person lives on in another house of his
// kind, and the protagonist's job for the deceased ends with him.
TEST_F(ScriptDeath, AnEventPersonLivesOnElsewhereAndHisJobForTheProtagonistEnds) {
    // Looks for the first event person who exists in the sample world; the ids of these persons
    // begin at FIRST_EVENT_PERSON.
    int eventPerson = PERSON_NONE;
    for (int id = FIRST_EVENT_PERSON; id < STATUS_PERSON_COUNT && eventPerson == PERSON_NONE; ++id)
        if (GetPerson(id).bExists()) eventPerson = id;
    ASSERT_NE(eventPerson, PERSON_NONE);
    const int own = 2;
    GetPerson(eventPerson).SetFaction(own);
    ASSERT_EQ(GetPerson(eventPerson).GetFactionId(), own);
    const struct {
        int deceased;
        bool jobEnds;
    } cases[] = {{eventPerson, true}, {10, false}};
    // Both passes give the protagonist the same job for the event person. When he is the deceased,
    // the job must end; when person 10 is, it must stay.
    for (const auto& c : cases) {
        CPerson& me = GetPerson(11);
        me.ClearJob();
        me.AssignJob(2, eventPerson, 30, 100, 0, 65535, FACTION_NONE, PERSON_NONE);
        ASSERT_TRUE(me.bHasJobStatus());
        // The succession is filled in by hand and Finish is called directly, so the choice of
        // heirs and the messages before it play no part. The faction's present head stands in as
        // heir.
        LordSuccession succession;
        succession.deceased = static_cast<uint32_t>(c.deceased);
        succession.heir = static_cast<uint32_t>(GetFactionById(own).GetHeadId());
        succession.Finish();
        EXPECT_EQ(!me.bHasJobStatus(), c.jobEnds) << c.deceased;
        if (c.deceased == eventPerson) {
            // An event person is not removed with the succession but placed in another force's
            // faction, and his home must follow to that faction's. An ordinary deceased, as in the
            // other pass, ends with no faction.
            const int now = GetPerson(eventPerson).GetFactionId();
            EXPECT_NE(now, own);
            EXPECT_TRUE(bIsForceFactionId(now)) << now;
            EXPECT_EQ(GetPerson(eventPerson).GetHomePlaceId(), GetFactionById(now).GetHomePlaceId());
        } else {
            EXPECT_EQ(GetPerson(c.deceased).GetFactionId(), FACTION_NONE);
        }
    }
}

// A protagonist who turns ronin when his superior dies leaves his faction
// unsettled: its state mode 1 with the timer at 0.
TEST_F(ScriptDeath, ARoninLeavesHisFactionUnsettled) {
    const int faction = GetPerson(11).GetFactionId();
    ASSERT_TRUE(bIsValidFactionId(faction));
    // Both values are set to something other than the expected mode 1 and timer 0, so that the
    // checks below can only pass if the departure wrote them.
    GetFactionById(faction).SetStateMode(0);
    GetFactionById(faction).SetStateTimer(5);
    // The recorder would answer 0 by itself; the queued 1 is what makes him leave.
    talk_.answers = {1};
    ProtagonistLosesSuperior(10);
    EXPECT_NE(GetPerson(11).GetFactionId(), faction);
    EXPECT_EQ(GetFactionById(faction).GetStateMode(), 1);
    EXPECT_EQ(GetFactionById(faction).GetStateTimer(), 0);
}

// The dying lord is announced once, and not while the protagonist's own army
// stands in battle state 2.
TEST_F(ScriptDeath, TheDyingLordWaitsForTheBattle) {
    // Army 0 is changed in place, so its state word is kept and put back at the end.
    CArmy& army = GetArmyByIndex(0);
    const uint16_t state = army.Record().state.word;
    const struct {
        uint16_t bits;
        bool announced;
    } cases[] = {{0, true}, {2u << 6, false}, {(2u << 6) | 0x100, true}};
    // The battle state is a field of three bits, cleared with the mask 1C0 before the case's bits
    // go in. The value 2 shifted by 6 is 80 in hex and holds the news back; with 100 added the
    // field reads 6, and the news is given. The code must therefore compare the whole field and
    // not test one bit of it.
    for (const auto& c : cases) {
        // Story flag 1 records that the announcement was made. It is reset for each case because
        // the news is given once, and a flag left set would also look like a new announcement.
        GetProtagonistTable().SetStoryFlag(1, 0);
        army.Record().state.word = static_cast<uint16_t>((state & ~0x1C0u) | c.bits);
        AnnounceLordDying(10);
        EXPECT_EQ(GetProtagonistTable().IsStoryFlagSet(1) != 0, c.announced) << c.bits;
        // The announcement may leave a shell request and a closing mark for modal loops behind;
        // both are cleared so that the next case starts without them.
        g_Shell.ClearRequest();
        g_ModalClose = 0;
    }
    army.Record().state.word = state;
    GetProtagonistTable().SetStoryFlag(1, 0);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the end of a walk

TEST_F(ScriptRun, TheWalkEndsWhereTheEventsLeaveThePlayer) {
    struct Case {
        const char* name;
        int trigger;
        const char* conditions;
        const char* body;
        bool army;
        int destination;
        int quarters;
    };
    // Each case starts at scene 12 in quarter 0. An event that merely sets a variable leaves both
    // alone; a talk followed by a move to 14 costs one quarter, but none at the start of a battle.
    // With an army on the move the player ends at 40, and a talk closed by "stop" in a room sends
    // him to 39 and costs a quarter.
    const Case cases[] = {
        {"quiet", TRIGGER_DAY_START, "", "  set 40 = 1\n", false, 12, 0},
        {"talk to another facility", TRIGGER_DAY_START, "",
         "  say wait (protagonist) (faction head) \"走吧。\"\n  goto (14)\n", false, 14, 1},
        {"battle talk costs no time", TRIGGER_FIELD_BATTLE_START, "  side a: any\n  side b: any\n",
         "  say wait (protagonist) (faction head) \"走吧。\"\n  goto (14)\n", false, 14, 0},
        {"army on the move", TRIGGER_DAY_START, "", "  set 40 = 1\n", true, 40, 0},
        {"stop in a room", TRIGGER_ROOM_SHOWN, "  place: context place\n  facility: any\n",
         "  say wait (protagonist) (faction head) \"告辭。\"\n  stop\n", false, 39, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The case's conditions go inside the event and its body inside record 0, so those strings
        // carry their own indentation and end in a newline.
        Load(std::string("file: ECF00001\nmaxima: 63 63 15 3 3\nevent\n  trigger: ") + std::to_string(k.trigger) +
             "\n  record: 0\n  flags: repeatable\n" + k.conditions + "end\nrecord 0\n" + k.body + "end\n");
        // Time spent by the case before would otherwise be added to this one's count.
        g_World.CWorldHeader::Record().quarter = 0;
        CArmy& army = GetArmyByIndex(0);
        const uint16_t state = army.Record().state.word;
        if (k.army) army.Record().state.word |= ARMY_ACTIVE;
        g_Shell.SetDestinationCode(12);
        CTriggerContext c;
        if (k.trigger == TRIGGER_ROOM_SHOWN)
            c.InitFacility(TRIGGER_ROOM_SHOWN, g_Shell.GetCurrentPlace(), 12, PERSON_NONE);
        else c.InitKind(k.trigger);
        // The scene's animations run again once the events are over.
        SetUiTimer(0);
        EXPECT_EQ(FireTrigger(c), 1);
        EXPECT_EQ(IsUiTimerOn(), 1);
        // Put back before the checks, so that army 0 does not stay active for the cases that
        // follow.
        army.Record().state.word = state;
        EXPECT_EQ(static_cast<int>(g_Shell.nGetDestinationCode()), k.destination);
        EXPECT_EQ(static_cast<int>(g_World.CWorldHeader::Record().quarter), k.quarters);
    }
}

// The walk copies the trigger's context once: when the first event's sides
// put its faction's army first, the events after it see the armies so too.
TEST_F(ScriptRun, ASwapOfSidesLastsForTheRestOfTheWalk) {
    // Makes an army count as active and gives it an owner; the sides of a battle event are matched
    // by that owner.
    const auto army = [](int index, int owner) {
        CArmy& a = GetArmyByIndex(index);
        a.Record().state.word = ARMY_ACTIVE;
        a.Record().state.owner = static_cast<uint8_t>(owner);
    };
    army(3, 0);  // force 0's army, lord person 0
    army(5, 1);  // force 1's army, lord person 10
    Load(R"(file: ECF00001
maxima: 63 63 15 3 3
event
  trigger: 11
  record: 0
  side a: 1
  side b: any
end
event
  trigger: 11
  record: 1
  side a: any
  side b: any
end
record 0
  set 40 = army(context army)
end
record 1
  set 41 = army(context army)
end
)");
    // Army 3 of force 0 is put first. The first event wants force 1 on side a, so it matches only
    // with the armies exchanged, and from then on army 5 comes first.
    CTriggerContext c;
    c.InitBattle(TRIGGER_FIELD_BATTLE_START, 3, 5);
    ASSERT_EQ(c.Get(CTX_ARMY), 3);
    EXPECT_EQ(FireTrigger(c), 1);
    EXPECT_EQ(Var(40), 5);  // force 1 named on side a: its army came first
    // The second event accepts any force on either side and asks for no exchange itself. Had it
    // been given a fresh copy of the trigger's context, it would have stored 3.
    EXPECT_EQ(Var(41), 5);
}

// ---------------------------------------------------------------- text escapes of names

TEST_F(ScriptRun, TextEscapesOfItemsGoodsArmiesCardsAndClasses) {
    // Army 0 may have no commander in the sample. The expected text then uses person 1060 in his
    // place, so the case holds either way.
    const int commander = GetArmyByIndex(0).GetCommander();
    // The escape e7FC is expected to name region 3, the value stored here.
    g_EventManager.SetVariable(114, 3);
    struct Case {
        const char* text;
        std::string out;
    };
    const Case cases[] = {
        {"<\\>000>", std::string("<") + plat::Big5ToUtf8(GetItemById(0).GetName()) + ">"},
        {"<\\?000>", std::string("<") + plat::Big5ToUtf8(GetGoodsNameById(0)) + ">"},
        {"<\\@000>", "<" +
                         plat::Big5ToUtf8(bIsAnyPersonId(commander) ? GetAnyPersonById(commander).GetFullName()
                                                                    : GetAnyPersonById(1060).GetFullName()) +
                         "軍>"},
        {"<\\N000>", std::string("<") + plat::Big5ToUtf8(GetCatalogueEntryName(0, 0)) + ">"},
        {"<\\Q008>", "<" + plat::Big5ToUtf8(GetClassTitle(8)) + ">"},
        {"<\\e7FC>", "<" + plat::Big5ToUtf8(GetRegionName(3)) + ">"},
        {"<\\e7FF>", "<無>"},
        {"<\\e000>", "<>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plat::Big5ToUtf8(ExpandScriptText(g_EventManager, c.text)), c.out);
    }
    // The expected titles come from the same tables the escapes read. If class 8 had no title, its
    // case would compare "<>" with "<>" and prove nothing.
    EXPECT_FALSE(plat::Big5ToUtf8(GetClassTitle(8)).empty());
}

TEST_F(ScriptRun, ANameOfNothingIsTheNameTheWorldGivesForTheNoneId) {
    // Each reference below resolves to its kind's none id; the text takes
    // whatever name the world's tables answer for that id.
    const int commander = GetArmyByIndex(ARMY_NONE).GetCommander();
    struct Case {
        const char* text;
        int resolved, none;
        std::string name;
    };
    // The three digits of an escape are hexadecimal and are the same reference that is given to
    // the resolver beside it: 065 is 101, which is also the none id of the goods. The two need not
    // be equal: 050 is 80, but it resolves to sect 31.
    const Case cases[] = {
        {"<\\>258>", ResolveItemRef(0x258), ITEM_NONE, GetItemById(ITEM_NONE).GetName()},
        {"<\\?065>", ResolveGoodsRef(0x65), 101, GetGoodsNameById(101)},
        {"<\\@065>", ResolveArmyRef(0x65), ARMY_NONE,
         GetAnyPersonById(bIsAnyPersonId(commander) ? commander : 1060).GetFullName() + Big5("軍")},
        {"<\\A047>", ResolveForceRef(0x47), FORCE_NONE, GetForceByIndex(FORCE_NONE).GetNameText()},
        {"<\\B015>", ResolveMerchantHouseRef(0x15), 21, GetMerchantHouseTable().GetHouse(21).GetNameText()},
        {"<\\C079>", ResolveFactionRef(0x79), FACTION_NONE, GetFactionById(FACTION_NONE).GetNameText()},
        {"<\\D010>", ResolveMountainBandRef(0x10), 16, GetMountainBandTable().GetBand(16).GetNameText()},
        {"<\\E010>", ResolveWaterBandRef(0x10), 16, GetWaterBandTable().GetBand(16).GetNameText()},
        {"<\\F050>", ResolveSectRef(0x50), 31, GetMartialSectTable().GetSect(31).GetName()},
        {"<\\H097>", ResolvePostRef(0x97), POST_NONE, GetPostById(POST_NONE).GetName()},
        {"<\\S097>", ResolvePostRef(0x97), POST_NONE, GetPostById(POST_NONE).GetCourtRankName()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Checked before the text, so that a reference which turns out to be a real entry is told
        // apart from a wrong name. The name must also not be empty, or an escape that yields
        // nothing would pass.
        ASSERT_EQ(c.resolved, c.none);
        ASSERT_FALSE(c.name.empty());
        EXPECT_EQ(plat::Big5ToUtf8(ExpandScriptText(g_EventManager, c.text)), "<" + plat::Big5ToUtf8(c.name) + ">");
    }
}

// ---------------------------------------------------------------- holdings

class ScriptHoldings : public ScriptRun {
protected:
    // A castle of the protagonist's force other than his lord's seat, and
    // an officer of the force below the lord's class.
    void SetUp() override {
        // The base comes first, because the lookups below need the sample world and person 11 in
        // it.
        ScriptRun::SetUp();
        force_ = GetPerson(11).GetForceIndex();
        ASSERT_TRUE(bIsForceIdInRange(force_));
        lord_ = GetForceByIndex(force_).GetHeadId();
        seat_ = GetPerson(lord_).GetHomePlaceId();
        // Takes the first castle that fits and leaves castle_ at PLACE_NONE if there is none, so
        // the tests that need a castle assert it themselves.
        for (int c = 0; c < CASTLE_COUNT && castle_ == PLACE_NONE; ++c)
            if (c != seat_ && GetCastleById(c).GetOwnerForceIndex() == force_) castle_ = c;
    }
    int force_ = FORCE_NONE, lord_ = PERSON_NONE, seat_ = PLACE_NONE, castle_ = PLACE_NONE;
};

TEST_F(ScriptHoldings, ACastleLordIsMadeAndDemoted) {
    ASSERT_NE(castle_, PLACE_NONE);
    const int officer = 11;
    // Class 3 is below the castle lords' 6, so the command has to raise him, and his merit with
    // him to at least what class 6 demands.
    GetPerson(officer).SetClass(3, 0, 0);
    Run(Record("castlelord (" + std::to_string(officer) + ") (" + std::to_string(castle_) + ")\n"));
    EXPECT_EQ(GetCastleById(castle_).GetHolderId(), officer);
    EXPECT_EQ(GetPerson(officer).GetHomePlaceId(), castle_);
    EXPECT_EQ(GetPerson(officer).GetClass(), 6);
    EXPECT_GE(GetPerson(officer).GetOwnMerit(), GetClassMeritThreshold(6));

    // Demotion does not simply undo the appointment: the castle goes back to the lord and the
    // officer moves to the lord's seat, but his class becomes 5 and not the 3 he began with.
    Run(Record("demote (" + std::to_string(officer) + ")\n"));
    EXPECT_EQ(GetCastleById(castle_).GetHolderId(), lord_);
    EXPECT_EQ(GetPerson(officer).GetClass(), 5);
    EXPECT_EQ(GetPerson(officer).GetHomePlaceId(), seat_);
}

TEST_F(ScriptHoldings, ANewHolderIsAppointedByHisForce) {
    ASSERT_NE(castle_, PLACE_NONE);
    // An officer below the castle lords takes the castle lord's class; a
    // ruling class keeps its own.
    const struct { int officer, cls, want; } cases[] = {{11, 3, 6}, {11, 7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        // Set anew in each pass, since the appointment before may have changed it: from 3 he rises
        // to 6, while 7 must stay 7 and not be lowered to 6.
        GetPerson(c.officer).SetClass(c.cls, 0, 0);
        Run(Record("holder (" + std::to_string(c.officer) + ") (" + std::to_string(castle_) + ") (0)\n"));
        EXPECT_EQ(GetCastleById(castle_).GetHolderId(), c.officer);
        EXPECT_EQ(GetPerson(c.officer).GetHomePlaceId(), castle_);
        EXPECT_EQ(GetPerson(c.officer).GetClass(), c.want);
        EXPECT_GE(GetPerson(c.officer).GetOwnMerit(), GetClassMeritThreshold(c.want));
    }
}

TEST_F(ScriptHoldings, AnOfficerOfAnotherForceIsNoCastleLord) {
    ASSERT_NE(castle_, PLACE_NONE);
    int stranger = PERSON_NONE;
    // The stranger must exist, belong to another real force and be below class 6, so that his
    // force is what stands against the appointment.
    for (int id = 0; id < OFFICER_COUNT && stranger == PERSON_NONE; ++id)
        if (GetPerson(id).bExists() && bIsForceIdInRange(GetPerson(id).GetForceIndex()) &&
            GetPerson(id).GetForceIndex() != force_ && GetPerson(id).GetClass() < 6)
            stranger = id;
    ASSERT_NE(stranger, PERSON_NONE);
    // The holder is remembered before the command; a refusal must leave the castle with the same
    // man.
    const int holder = GetCastleById(castle_).GetHolderId();
    Run(Record("castlelord (" + std::to_string(stranger) + ") (" + std::to_string(castle_) + ")\n"));
    EXPECT_EQ(GetCastleById(castle_).GetHolderId(), holder);
}

TEST_F(ScriptHoldings, TheSeatMovesAndTheCastlesShareTheirStores) {
    ASSERT_NE(castle_, PLACE_NONE);
    ASSERT_TRUE(bIsCastleId(seat_));
    // The unequal numbers make the sharing visible: 3000 and 1000 come to 4000 together, and each
    // castle must end with 2000.
    GetCastleById(seat_).SetSoldiers(3000);
    GetCastleById(castle_).SetSoldiers(1000);
    Run(Record("seat (" + std::to_string(force_) + ") (" + std::to_string(castle_) + ")\n"));
    EXPECT_EQ(GetCastleById(castle_).GetHolderId(), lord_);
    EXPECT_EQ(GetPerson(lord_).GetHomePlaceId(), castle_);
    EXPECT_EQ(GetCastleById(seat_).GetSoldiers(), 2000);
    EXPECT_EQ(GetCastleById(castle_).GetSoldiers(), 2000);
}

TEST_F(ScriptHoldings, AForceTakenOverHandsItsCastlesToTheOtherLord) {
    int other = FORCE_NONE;
    for (int f = 0; f < FORCE_COUNT && other == FORCE_NONE; ++f)
        if (f != force_ && GetForceByIndex(f).IsActive()) other = f;
    ASSERT_NE(other, FORCE_NONE);
    // The castles are listed before the takeover, because afterwards the owner no longer tells
    // which ones belonged to the other force.
    std::vector<int> castles;
    for (int c = 0; c < CASTLE_COUNT; ++c)
        if (GetCastleById(c).GetOwnerForceIndex() == other) castles.push_back(c);
    ASSERT_FALSE(castles.empty());
    const int otherLord = GetForceByIndex(other).GetHeadId();
    Run(Record("takeover (" + std::to_string(other) + ") (" + std::to_string(force_) + ")\n"));
    for (int c : castles) EXPECT_EQ(GetCastleById(c).GetOwnerForceIndex(), force_) << c;
    // The defeated lord must have left his old force; where he goes is left open here.
    EXPECT_NE(GetPerson(otherLord).GetForceIndex(), other);
}

TEST_F(ScriptHoldings, ASectIsFoundedOnceByItsName) {
    CMartialSectTable& sects = GetMartialSectTable();
    int name = -1;
    // Looks for a name that no living sect bears: the search either finds no sect at all or one
    // whose slot is free.
    for (int n = 0; n < 30 && name < 0; ++n) {
        const int i = sects.nFindSectByNameIndex(n);
        if (!bIsValidSectIndex(i) || sects.GetSect(i).IsFree()) name = n;
    }
    ASSERT_GE(name, 0);
    // The slot is looked up beforehand because the founding is expected to take the first free
    // one, and the checks below read the new sect from there.
    const int free = sects.nFindFreeSect();
    ASSERT_TRUE(bIsValidSectIndex(free));
    const std::string line = "sect (name " + std::to_string(name) + ") (20)\n";
    Run(Record(line));
    EXPECT_EQ(sects.GetSect(free).GetMasterId(), 20);
    EXPECT_EQ(sects.GetSect(free).GetNameIndex(), name);
    // The second command uses the same name with another master. If it founded a sect, the first
    // free slot would be used up and this number would change.
    const int again = sects.nFindFreeSect();
    Run(Record("sect (name " + std::to_string(name) + ") (21)\n"));
    EXPECT_EQ(sects.nFindFreeSect(), again);
}

TEST_F(ScriptHoldings, AHouseBecomesAClientOfAForceOnce) {
    int house = -1;
    // A house that does not yet trade with the force is needed, or the first command would have
    // nothing to add.
    for (int h = 0; h < MERCHANT_HOUSE_COUNT && house < 0; ++h)
        if (!GetForceByIndex(force_).bTradesWithHouse(h)) house = h;
    ASSERT_GE(house, 0);
    Run(Record("client (" + std::to_string(house) + ") (" + std::to_string(force_) + ")\n"));
    EXPECT_TRUE(GetForceByIndex(force_).bTradesWithHouse(house));
    // Counting the slots shows what the yes-or-no check cannot: a second entry for the same house
    // would leave the answer true but raise the count.
    const int slots = GetForceByIndex(force_).nCountMerchantSlots();
    Run(Record("client (" + std::to_string(house) + ") (" + std::to_string(force_) + ")\n"));
    EXPECT_EQ(GetForceByIndex(force_).nCountMerchantSlots(), slots);
}

TEST_F(ScriptHoldings, APlaceTakesAnotherNameEntry) {
    const int place = 46;
    Run(Record("placevalue (46) (200)\n"));
    EXPECT_EQ(GetPlaceById(place).GetName(), FormatPlaceName(200));
    EXPECT_EQ(GetCastleById(place).GetPictureIndex(), 13);
}

// ---------------------------------------------------------------- persons

class ScriptPersons : public ScriptRun {
protected:
    // Person 20 as a debuted man of force 1 living at the given place.
    static CEventPerson& ManOfForce1(int home) {
        // The reference is to the person's record in the world's table, so a caller that keeps it
        // sees the changes made by later calls and by the commands it runs.
        CEventPerson& p = GetPerson(20);
        p.SetFaction(1);
        p.SetClass(2, 0, 0);
        p.SetStanding(1, PERSON_NONE);
        p.SetHomePlace(home);
        p.SetDebuted(1);
        return p;
    }
};

TEST_F(ScriptPersons, AReleasedManSentToNoTownGoesToTheSeatOfHisCountryOrAnywhereWithoutAHome) {
    // With a home he goes to the seat town of its country, and the command's
    // flag decides whether he stays debuted.
    const int castle = 0;
    // The expected town is worked out from the castle's country before the release, while the man
    // still lives there.
    const int country = GetPlaceById(castle).GetCountryId();
    ASSERT_TRUE(bIsValidCountryId(country));
    CEventPerson& p = ManOfForce1(castle);
    // The second operand, 275, stands for no town, and the third says whether he stays debuted: 0
    // here, so the debut is taken back, and 1 in the runs below.
    Run(Record("release (20) (275) (0)\n"));
    EXPECT_EQ(p.GetFactionId(), FACTION_NONE);
    EXPECT_EQ(p.GetHomePlaceId(), CountryToTownId(country));
    EXPECT_FALSE(p.bHasDebuted());

    // Without a home the town is drawn at random, whatever the release
    // itself made of his home.
    std::set<int> towns;
    // Fixed seeds make the draws the same on each run of the test. The man is set up again each
    // time, since the release before took his faction and gave him a home.
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        ManOfForce1(PLACE_NONE);
        ASSERT_FALSE(bIsValidPlaceId(p.GetHomePlaceId()));
        SetRandomSeed(seed);
        Run(Record("release (20) (275) (1)\n"));
        ASSERT_EQ(p.GetFactionId(), FACTION_NONE);
        EXPECT_TRUE(p.bHasDebuted());
        EXPECT_TRUE(bIsTownId(p.GetHomePlaceId())) << p.GetHomePlaceId();
        towns.insert(p.GetHomePlaceId());
    }
    // A fixed fallback town would also pass the checks in the loop; more than one town over the
    // eight seeds shows that a draw takes place.
    EXPECT_GT(towns.size(), 1u);
}

TEST_F(ScriptPersons, ARenamedOfficerTakesBothNamesAndTheirReadingsCutToTheirSizes) {
    // The reading is taken up to its end mark but not past the 10 bytes of the field, so a missing
    // mark would show as a text that is too long.
    auto reading = [](const char(&field)[10]) { return std::string(field, strnlen(field, sizeof field)); };
    const PersonCoreRecord& core = GetPersonTable().CoreRows()[27];
    struct Case {
        const char* line;
        std::string family, given, familyReading, givenReading;
    };
    // In the second case the family name has five characters of two bytes each. Of these 10 bytes
    // 8 are kept, which is four whole characters. The same ten letters are cut to 8 as a name and
    // to 9 as a reading.
    const Case cases[] = {
        {"rename (27) \"林\" \"子龍\" \"LIN\" \"ZILONG\"\n", Big5("林"), Big5("子龍"), "LIN", "ZILONG"},
        // Names keep 8 bytes and readings 9, each with its end mark.
        {"rename (27) \"司馬懿仲達\" \"ABCDEFGHIJ\" \"SIMAYIZHONGDA\" \"ABCDEFGHIJ\"\n", Big5("司馬懿仲"), "ABCDEFGH",
         "SIMAYIZHO", "ABCDEFGHI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(Record(c.line));
        EXPECT_EQ(GetPerson(27).GetFamilyName(), c.family);
        EXPECT_EQ(GetPerson(27).GetGivenName(), c.given);
        EXPECT_EQ(reading(core.familyReading), c.familyReading);
        EXPECT_EQ(reading(core.givenReading), c.givenReading);
    }
}

// ---------------------------------------------------------------- break-away

// Nobody of the dead lord's faction is qualified or his son any more, but for
// two officers besides the protagonist: the first, his qualified son, as heir
// and the second, a son too, next to him. The runner-up stays PERSON_NONE
// (and nothing is set) when the faction has no two such officers.
struct HeirAndRunnerUp {
    int heir = PERSON_NONE, runnerUp = PERSON_NONE;
};
// Works in two steps: the loop clears the claims of the faction's members and notes the first two
// officers, and only then are the new claims given, so that the clearing cannot undo them.
HeirAndRunnerUp PickHeirAndRunnerUp(int deceased, int faction) {
    PersonCoreRecord* rows = GetPersonTable().CoreRows();
    HeirAndRunnerUp pick;
    for (int id = 0; id < STATUS_PERSON_COUNT; ++id) {
        if (id == deceased || GetPerson(id).GetFactionId() != faction) continue;
        GetPerson(id).SetQualified(0);
        // Person 700 takes the deceased's place as parent, which ends the claim as a child.
        if (rows[id].firstParent == deceased) rows[id].firstParent = 700;
        // Stands after the clearing on purpose: the protagonist loses his claims like the others,
        // but is not picked as heir or runner-up.
        if (id == GetProtagonistId() || !GetPerson(id).bExists() || !bIsOfficerId(id)) continue;
        if (pick.heir == PERSON_NONE) pick.heir = id;
        else if (pick.runnerUp == PERSON_NONE) pick.runnerUp = id;
    }
    if (pick.runnerUp == PERSON_NONE) return pick;
    // Both become sons, but one of them is qualified too. As qualification outweighs descent in
    // the heir's key, this fixes which of the two comes first.
    GetPerson(pick.heir).SetQualified(1);
    rows[pick.heir].firstParent = static_cast<uint16_t>(deceased);
    rows[pick.runnerUp].firstParent = static_cast<uint16_t>(deceased);
    return pick;
}

TEST_F(ScriptDeath, ARelativeOfAmbition60BreaksAwayWithAForceOfHisOwn) {
    // A new succession already knows its deceased and his faction from the world; the heirs are
    // not chosen until ChooseHeirs is called, so the claims can still be arranged.
    LordSuccession succession;
    const int deceased = static_cast<int>(succession.deceased);
    // Two officers of the lord's faction besides the protagonist: a qualified
    // son as heir and a son of ambition 60 next to him. Nobody else of the
    // faction is qualified or a son of the lord.
    const auto [heir, r] = PickHeirAndRunnerUp(deceased, succession.faction);
    ASSERT_NE(r, PERSON_NONE);
    GetPerson(r).SetAmbition(60);
    // Called after the claims and the ambition are in place, because it picks from the persons as
    // they are at this moment.
    succession.ChooseHeirs();
    ASSERT_EQ(static_cast<int>(succession.heir), heir);
    ASSERT_EQ(static_cast<int>(succession.runnerUp), r);
    ASSERT_NE(r, GetProtagonistId());
    ASSERT_TRUE(bAreRelatives(r, deceased));
    const int oldForce = GetPerson(r).GetForceIndex();
    // Carries the break-away out directly. Whether it should happen is decided by
    // bRunnerUpBreaksAway, which the next test examines.
    succession.RunnerUpBreaksAway();
    EXPECT_TRUE(bIsForceIdInRange(GetPerson(r).GetForceIndex()));
    EXPECT_NE(GetPerson(r).GetForceIndex(), oldForce);
    EXPECT_EQ(GetForceByIndex(GetPerson(r).GetForceIndex()).GetHeadId(), r);
}

// A runner-up who meets every other demand breaks away from ambition 60 on,
// not at 59: two castles held by the lord away from his seat, six members,
// a free force, a relative of the lord who gets on with the heir.
TEST_F(ScriptDeath, ARunnerUpBreaksAwayFromAmbition60) {
    const struct { int ambition, breaks; } cases[] = {{60, 1}, {59, 0}};
    const std::vector<uint8_t> start = worldtest::SaveWorld();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ambition);
        ASSERT_EQ(worldtest::LoadWorld(start), 1);
        // Made after the world is restored, so that it is filled from this pass's world and not
        // from the changed one.
        LordSuccession succession;
        const int deceased = static_cast<int>(succession.deceased);
        const int faction = succession.faction;
        const auto [heir, r] = PickHeirAndRunnerUp(deceased, faction);
        ASSERT_NE(r, PERSON_NONE);
        // The two tempers are set so that heir and runner-up get on well enough; the check further
        // down demands a compatibility of at least 20.
        GetPerson(heir).SetTemperValue(0);
        GetPerson(r).SetTemperValue(30);
        // Two castles of the force away from the lord's seat, held by the lord.
        const int seat = GetPerson(deceased).GetHomePlaceId();
        int held = 0;
        // Castles of the faction are handed to the dead lord until he holds two besides his seat,
        // whoever held them before.
        for (int castle = 0; castle < CASTLE_COUNT && held < 2; ++castle) {
            if (castle == seat || GetPlaceById(castle).GetOwnerFactionId() != faction) continue;
            GetPlaceById(castle).SetHolderId(deceased);
            ++held;
        }
        ASSERT_EQ(held, 2);
        // Counts the castles away from the seat whose holder has class 8, which is how the demand
        // for two castles of the lord is confirmed before the decision is asked for.
        int lordsClass = 0;
        for (int castle = 0; castle < CASTLE_COUNT; ++castle) {
            const int holder = GetPlaceById(castle).GetHolderId();
            if (castle != seat && GetPlaceById(castle).GetOwnerFactionId() == faction && bIsPersonId(holder) &&
                GetPerson(holder).GetClass() == 8)
                ++lordsClass;
        }
        ASSERT_GE(lordsClass, 2);
        GetPerson(r).SetAmbition(c.ambition);
        succession.ChooseHeirs();
        ASSERT_EQ(static_cast<int>(succession.heir), heir);
        ASSERT_EQ(static_cast<int>(succession.runnerUp), r);
        // From here on the other demands are confirmed one by one, so that the difference between
        // the two passes can come from the ambition alone: 60 breaks away, 59 does not.
        ASSERT_EQ(GetFactionKind(faction), FACTION_KIND_FORCE);
        ASSERT_TRUE(bIsForceIdInRange(GetForceTable().FindFreeForce(0)));
        ASSERT_GE(QueryPersons(nullptr, 0, nullptr, faction, PLACE_NONE), 6);
        ASSERT_GE(GetCompatibility(heir, r), 20);
        ASSERT_TRUE(bAreRelatives(r, deceased));
        EXPECT_EQ(succession.bRunnerUpBreaksAway(), c.breaks);
    }
}

TEST_F(ScriptDeath, ACancelledSideMenuKeepsTheProtagonistWhereHeIs) {
    LordSuccession succession;
    succession.ChooseHeirs();
    int r = PERSON_NONE;
    const int faction = GetPerson(11).GetFactionId();
    // The rival must be an officer of the same faction with no tie to the protagonist: neither a
    // relative nor his superior, so that the protagonist is left to choose.
    for (int id = 0; id < OFFICER_COUNT && r == PERSON_NONE; ++id)
        if (id != 11 && id != static_cast<int>(succession.heir) && GetPerson(id).GetFactionId() == faction &&
            !bAreRelatives(id, 11) && GetPerson(11).GetSuperiorId() != id)
            r = id;
    ASSERT_NE(r, PERSON_NONE);
    // Replaces the runner-up found by ChooseHeirs, which keeps the test free of who that is in the
    // sample.
    succession.runnerUp = static_cast<uint32_t>(r);
    succession.show = 1;
    GetPerson(11).SetStanding(1, PERSON_NONE);
    // The cancelled menu. An empty queue would answer 0 and pick the first entry instead.
    talk_.answers = {-1};
    succession.ProtagonistChoosesSide();
    EXPECT_EQ(GetPerson(11).GetFactionId(), faction);
    // The first and last lines are checked and what stands between them is left open; both must be
    // messages of the runner-up.
    ASSERT_GE(talk_.lines.size(), 2u);
    EXPECT_EQ(talk_.lines[0], "message " + std::to_string(r) + " 10071");
    EXPECT_EQ(talk_.lines.back(), "message " + std::to_string(r) + " 10073");
}

// ---------------------------------------------------------------- the sample's base file

// A month after the capital's news the family at home sends 50貫 of travel
// money: a line tells the player so while the purse shows the sum grown, not a
// day before the month is out and only once.
TEST_F(ScriptRun, TheFamilysGiftAMonthAfterTheNewsIsToldAsItsMoneyArrives) {
    std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/data/sample/events/ECF00000.txt", std::ios::binary);
    ASSERT_TRUE(in.good());
    // Reads the whole file into one string; the source is compiled as a user's event file, like
    // the sources written out in the tests above.
    Load(std::string(std::istreambuf_iterator<char>(in), {}));
    // The game's day t (0 the first) of its first year; months have 30 days.
    const int year = GetYearIndex();
    // Month and day both count from 0: day 31 of the game becomes month 1, day 1.
    auto day = [year](int t) { g_World.CWorldHeader::SetDate(year, t / 30, t % 30); };
    // The second day: the news is told, and the days after it count from it.
    day(1);
    EXPECT_EQ(Fire(TRIGGER_DAY_START), 1);
    ASSERT_FALSE(talk_.lines.empty());
    // Searching backwards from position 0 can match only at the start, so this tests how the line
    // begins and leaves the rest of its wording free.
    EXPECT_EQ(talk_.lines[0].rfind("narrate 京城傳來消息", 0), 0u) << talk_.lines[0];
    EXPECT_EQ(g_EventManager.GetDoneBit(4), 1);

    SetProtagonistGold(1000);
    // The purse is read by the hook at the moment of the line, and -1 marks that no line came.
    // This tells money that arrives before the line from money that arrives after it.
    int atLine = -1;
    talk_.onNarrate = [&atLine] { atLine = GetProtagonistGold(); };
    const struct {
        int after;  // days after the news
        int gold;   // in the purse then, in tenths of a 貫
        bool told;
    } steps[] = {{29, 1000, false}, {30, 1500, true}, {31, 1500, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.after);
        talk_.lines.clear();
        atLine = -1;
        day(1 + step.after);
        Fire(TRIGGER_DAY_START);
        EXPECT_EQ(GetProtagonistGold(), step.gold);
        if (step.told) {
            EXPECT_EQ(talk_.lines,
                      (std::vector<std::string>{"narrate 家中捎來一封書信，\n附上盤纏五十貫、\n一張舊琴與一封薦書。"}));
            // The sum read during the narration must already be the new one, so the script has to
            // add the money before it speaks.
            EXPECT_EQ(atLine, step.gold);
        } else {
            EXPECT_TRUE(talk_.lines.empty()) << talk_.lines[0];
        }
    }
}

}  // namespace
