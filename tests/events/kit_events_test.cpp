/*
 * Checks the kit's event language by sending source text through compile, build, read and dump,
 * and comparing records, file bytes and dump text at the far end. Tables of single commands and
 * operands pin the exact 32-bit words, using one-record sources in which the compile adds a
 * closing zero word to the spelled command. Word sequences that no command form spells have to
 * survive as raw lines, and faulty sources have to fail with the line they are blamed on. The last
 * test opens the built sample pair with the game's own file classes, then takes the same pair
 * through the kit's round trip.
 */
#include "events/event_files.h"
#include "events/operands.h"
#include "tests/events/event_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace evtest;

namespace {

// Every form of the language: a source compiled, stored, read back and dumped
// gives the same dump again, and the same words.
const char* const kEverything = R"(# a source that uses every form
file: EPF12A03
maxima: 40 8 9 10 11
claims: 7 40

event
  trigger: 3
  record: 1
  flags: quiet
  done: 7
  chapter: 2
  place: context place
  facility: any
  when
    test person.23(protagonist) >= 50
    any
      test flag(3)
      test done(40) == 0
    end
  end
end

event
  trigger: 9
  record: 0
  flags: 12
  done: 40
  chapter: 0
  faction: protagonist faction
  person: context person
  order: 2
  target: context army
end

event
  trigger: 20
  record: 0
  done: none
  chapter: 0
  faction: any
  target kind: 0
  target: variable 62
end

event
  trigger: 11
  record: 1
  done: none
  chapter: 0
  words: 0xFFFFFFFF
end

record 0
  block
    nop
    break any
  end
  loop
    set 10 = var(10) + 1
    if var(10) > 3
      break 1
    end
  end
  all
    test castle.8(context place; place(variable 62)) != 0
  end
  case 0
    nop
  end
  else any
    nop
  end
  select protagonist
    who protagonist
      nop
    end
    who any
      nop
    end
  end
  select-off days(2)
    otherwise
      nop
    end
  end
  while var(7) < -524288
    set 7 = var(7) op13 word(0xF8000000)
  end
  let force.11(head keeper) = var 12
  let faction.5(context faction; town.13(variable 63; goods(variable 102))) = 524287
  let recno(3) = country.1(12; 5)
  let chapter(2) = kind99.3~5(17)
  set 3 = 0
  say ask (spouse) (candidate 1 2) "要一起走嗎？"
  think nowait "「好」"
  narrate wait "夜深了。\n\"月\"很亮。"
  death (protagonist)
  takeover (lord 3) (protagonist lord)
  holder (12) (context place) (2)
  hire (20) (1) (faction head)
  release (21) (190) (1)
  governor (22) (variable 82) (head home)
  demote (23)
  castlelord (24) (5)
  unhold (6)
  placevalue (46) (200)
  seat (variable 42) (7)
  appoint (25) (3) (10)
  headship (10) (11)
  sect (name 4) (protagonist)
  client (name 2) (protagonist lord)
  widow (26)
  listselect (3) (1)
  fill town
  fill castle where castle.10(0) < 100
  filter person.23(0) >= var(5)
  filterout castle.10(0) != 0
  find person.10(0) == 12
  filter person.23(0) cmp9 1
  sort largest person.23(0)
  sort smallest castle.10(0)
  shuffle
  reverse
  listcopy (1)
  pick (40) (2)
  goto (14)
  leave
  destination (39)
  stepout
  restarttimer
  stop
  rename (27) "林" "子龍" "LIN" "ZILONG"
  disguise ask (28) (protagonist) "謎" "客" "你是誰？"
  raw 0x7F 0x10203
end

record 1
  test truth(1) == situation(4)
  noend
end
)";

// The chain is source, file pair, read, dump, then compile, file pair and dump once more. Records
// are compared word for word at both compiles, but events directly only by count; their remaining
// fields are covered by the byte comparison of the two file pairs.
TEST(KitEvents, SourceStoredReadAndDumpedComesBackTheSame) {
    kit::EventSourceFile compiled;
    std::string error;
    ASSERT_TRUE(kit::CompileEventSource(kEverything, compiled, error)) << error;
    std::vector<uint8_t> qze, qzs;
    ASSERT_TRUE(kit::BuildEventFiles(compiled, qze, qzs, error)) << error;
    kit::EventSourceFile read;
    ASSERT_TRUE(kit::ReadEventFiles(qze, qzs, read, error)) << error;
    EXPECT_EQ(read.records, compiled.records);
    ASSERT_EQ(read.events.size(), compiled.events.size());
    // The dump is taken from the file read back, not from the compiled source, so it can show only
    // what the pair stores. It need not match kEverything as text: comments and alternative
    // spellings may differ, and only a second dump has to equal the first.
    const std::string dump = kit::DumpEventSource(read);
    kit::EventSourceFile again;
    ASSERT_TRUE(kit::CompileEventSource(dump, again, error)) << error << "\n" << dump;
    EXPECT_EQ(again.records, compiled.records);
    std::vector<uint8_t> qze2, qzs2;
    ASSERT_TRUE(kit::BuildEventFiles(again, qze2, qzs2, error));
    EXPECT_EQ(qze2, qze);
    EXPECT_EQ(qzs2, qzs);
    EXPECT_EQ(kit::DumpEventSource(again), dump);
    // Words that no command spells stay words.
    EXPECT_NE(dump.find("raw 0x7F 0x10203"), std::string::npos);
    // An event condition given as bare words has to stay in that form too, since a dump that
    // guessed at a spelling could compile to other words.
    EXPECT_NE(dump.find("words: 0xFFFFFFFF"), std::string::npos);
}

TEST(KitEvents, OperandsAreAssembledByKindAttributeAndReference) {
    struct Case {
        const char* text;
        std::vector<uint32_t> words;
    };
    // A constant is a 20-bit two's complement number above seven low bits: -1 is 0xFFFFF, and
    // shifted left by 7 that gives 0x7FFFF80. The named references turn into reserved numbers that
    // depend on the kind, so "variable 33" of person is 2033 while "variable 98" of card is 4082.
    // "head protagonist" keeps the person number 2046 and sets the third field to 1 to tell it
    // from a force's own number. A second argument after the semicolon becomes an operand of its
    // own behind the first.
    const Case cases[] = {
        {"-1", {0x7FFFF80u}},
        {"524287", {MakeConstantOperand(524287)}},
        {"done(40)", {MakeIndexOperand(25, 40)}},
        {"var(117)", {MakeOperand(1, 0, 0, 117)}},
        {"person(protagonist)", {MakeOperand(3, 0, 0, 2046)}},
        {"person.10(variable 33)", {MakeOperand(3, 10, 0, 2033)}},
        {"place(context place)", {MakeOperand(4, 0, 0, 475)}},
        {"force(head protagonist)", {MakeOperand(17, 0, 1, 2046)}},
        {"force(protagonist lord)", {MakeOperand(17, 0, 0, 875)}},
        {"faction.4(house 3; 5)", {MakeOperand(19, 4, 0, 923), MakeConstantOperand(5)}},
        {"card(variable 98)", {MakeOperand(30, 0, 0, 4082)}},
        {"army(context attacking army)", {MakeOperand(16, 0, 0, 126)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint32_t> words;
        std::string error;
        ASSERT_TRUE(kit::AssembleOperand(c.text, words, error)) << error;
        EXPECT_EQ(words, c.words);
    }
    // 524288 is one past the largest constant accepted above. The others fail on the reference or
    // the kind: castle.8 takes a second argument in kEverything and has none here, and "variable
    // 62" is accepted there for a place but not for a person.
    const char* const bad[] = {"524288",   "person(nobody)", "castle.8(1)", "person(variable 62)",
                               "done(-1)", "pers(1)",        "place(9000)"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        std::vector<uint32_t> words;
        std::string error;
        EXPECT_FALSE(kit::AssembleOperand(text, words, error));
        // A refusal has to come with a message, because the caller has only that text to show the
        // writer of the source.
        EXPECT_FALSE(error.empty());
    }
}

// The id-list commands: each form gives the words the script player reads,
// and words that no form spells exactly stay words when dumped.
TEST(KitEvents, IdListCommandsHaveFormsThatReadBack) {
    struct Case {
        const char* line;
        std::vector<uint32_t> words;
    };
    const uint32_t soldiers = MakeOperand(5, 10, 0, 0), ambition = MakeOperand(3, 23, 0, 0);
    // For fill, filter and find the second word is the length, counting the command word and
    // itself: 2 without a test, 4 with one. The comparison sits from bit 15 up, with == as 0, !=
    // as 1, < as 2, >= as 4, and 7 for no test. The right side is stored before the left, so
    // "castle.10(0) < 100" gives the constant 100 first. Sorting commands have no length word;
    // their count sits from bit 11 up, 2 with an operand and 1 without, and bit 10 marks smallest
    // first.
    const Case cases[] = {
        {"fill town", {22 | 6u << 8 | 7u << 15, 2}},
        {"fill castle where castle.10(0) < 100", {22 | 5u << 8 | 2u << 15, 4, MakeConstantOperand(100), soldiers}},
        {"filter person.23(0) >= 50", {23 | 4u << 15, 4, MakeConstantOperand(50), ambition}},
        {"filterout castle.10(0) != 0", {24 | 1u << 15, 4, MakeConstantOperand(0), soldiers}},
        {"find person.23(0) == 12", {25, 4, MakeConstantOperand(12), ambition}},
        {"sort largest person.23(0)", {28 | 2u << 11, ambition}},
        {"sort smallest castle.10(0)", {28 | 1u << 10 | 2u << 11, soldiers}},
        {"shuffle", {28 | 1u << 8 | 1u << 11}},
        {"reverse", {28 | 2u << 8 | 1u << 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        kit::EventSourceFile file;
        std::string error;
        ASSERT_TRUE(
            kit::CompileEventSource(std::string("file: ECF00000\nrecord 0\n  ") + c.line + "\nend\n", file, error))
            << error;
        // The closing zero ends the record and is not part of the command, so the lengths in the
        // table leave it out.
        std::vector<uint32_t> expected = c.words;
        expected.push_back(0);
        EXPECT_EQ(file.records.at(0), expected);
        // The search text includes the line break, the indent and the line end, so the dump has to
        // contain exactly this command line and not a longer one that starts the same way.
        EXPECT_NE(kit::DumpEventSource(file).find(std::string("\n  ") + c.line + "\n"), std::string::npos);
    }
    // These differ from a spelled form by a field or a word that the form has no place for. In the
    // fourth row the length is 5 where a comparison needs 4, so the trailing 0x7F belongs to the
    // command. Dumping any of them as the nearest form would lose that difference on the next
    // compile.
    const std::vector<std::vector<uint32_t>> unspelled = {
        {23 | 3u << 8 | 4u << 15, 4, MakeConstantOperand(50), ambition},  // a kind on a filter
        {23 | 7u << 15, 2},                                               // a filter that tests nothing
        {22 | 6u << 8 | 7u << 15, 4, MakeConstantOperand(50), ambition},  // operands nobody reads
        {22 | 6u << 8 | 2u << 15, 5, MakeConstantOperand(50), ambition, 0x7F},
        {25, 0x10004, MakeConstantOperand(12), ambition},  // high bits in the length word
        {28 | 3u << 8 | 1u << 11},                         // the arrangement that does nothing
        {28 | 1u << 8 | 1u << 10 | 1u << 11},              // a shuffle with a direction
        {28 | 3u << 11, ambition},                         // a sort with a word to spare
    };
    // The records are put together by hand because the command forms cannot produce these words.
    // The closing zero is added by hand as well, since the compile of the dump adds one and the
    // records are compared whole.
    for (const std::vector<uint32_t>& words : unspelled) {
        kit::EventSourceFile file;
        file.id = ParseEventFileId("ECF00000");
        file.records.push_back(words);
        file.records.back().push_back(0);
        const std::string dump = kit::DumpEventSource(file);
        SCOPED_TRACE(dump);
        EXPECT_NE(dump.find("raw"), std::string::npos);
        kit::EventSourceFile again;
        std::string error;
        ASSERT_TRUE(kit::CompileEventSource(dump, again, error)) << error;
        EXPECT_EQ(again.records, file.records);
    }
}

TEST(KitEvents, StagingCommandsAreAssembledAndReadBack) {
    const struct {
        const char* line;
        std::vector<uint32_t> words;
    } cases[] = {
        {"movie (2)", {38 | 2u << 8}},
        {"picture (0) (3) (32767) (32767) (1)", {39 | 3u << 12 | 1u << 28, 32767 | 32767u << 16}},
        {"picture (2) (12) (40) (60) (3)", {39 | 2u << 8 | 12u << 12 | 3u << 28, 40 | 60u << 16}},
        {"closepicture (1)", {40 | 1u << 8}},
        {"background (2) (39) (0)", {41 | 2u << 8 | 39u << 12}},
        {"closebackground (4)", {42 | 4u << 8}},
        {"blackout", {43}},
        {"blackin", {44}},
        {"transition (10)", {45 | 10u << 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        kit::EventSourceFile file;
        std::string error;
        ASSERT_TRUE(
            kit::CompileEventSource(std::string("file: ECF00000\nrecord 0\n  ") + c.line + "\nend\n", file, error))
            << error;
        std::vector<uint32_t> expected = c.words;
        expected.push_back(0);
        EXPECT_EQ(file.records.at(0), expected);
        EXPECT_NE(kit::DumpEventSource(file).find(std::string("\n  ") + c.line + "\n"), std::string::npos);
    }
}

TEST(KitEvents, SourceFaultsAreReportedWithTheirLine) {
    struct Case {
        const char* source;
        const char* line;
    };
    const Case cases[] = {
        {"record 0\n  nop\nend\n", "line 1"},
        {"file: EXF00000\n", "line 1"},
        {"file: ECF00000\nevent\n  record: 0\nend\n", "line 2"},
        {"file: ECF00000\nrecord 0\n  jump 3\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  case 3000\n  end\nend\n", "line 3"},
        {"file: ECF00000\nevent\n  trigger: 4\n  place: 3\nend\n", "line 2"},
        {"file: ECF00000\nrecord 0\n  block\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  say wait (x) (y) \"a\"\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  death (1) (2)\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  placevalue (46) (256)\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  rename (27) \"a\"\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  fill nothing\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  fill town castle.10(0) < 1\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  filter person.23(0)\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  find person.23(0) = 3\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  filterout person.23(nobody) > 3\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  sort upward person.23(0)\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  sort largest\nend\n", "line 3"},
        {"file: ECF00000\nrecord 0\n  shuffle 3\nend\n", "line 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        kit::EventSourceFile file;
        std::string error;
        EXPECT_FALSE(kit::CompileEventSource(c.source, file, error));
        EXPECT_EQ(error.rfind(c.line, 0), 0u) << error;
    }
    // An event that names a record the file lacks.
    kit::EventSourceFile file;
    std::string error;
    // The compile accepts the event although record 2 does not exist; the build is the step that
    // has to refuse it.
    ASSERT_TRUE(kit::CompileEventSource("file: ECF00000\nevent\n  trigger: 0\n  record: 2\nend\n", file, error));
    std::vector<uint8_t> qze, qzs;
    EXPECT_FALSE(kit::BuildEventFiles(file, qze, qzs, error));
}

// The fixture gives the test an empty documents folder and configures the descrambler before the
// body runs. It writes no event pair there itself, which leaves the pair in the program folder as
// the one under test.
class KitSample : public EventFolderTest {};

TEST_F(KitSample, TheGameReadsTheSampleBaseFileThroughItsDescrambler) {
    // The build wrote the sample pair into the program folder.
    const EventFileId id = ParseEventFileId("ECF00000");
    CEventDefFile file;
    ASSERT_EQ(file.bOpen(id), 1);
    // Every trigger has its event.
    for (int t = 0; t < EVENT_TRIGGER_COUNT; ++t) EXPECT_GE(file.nGetTriggerEventCount(t), 1u) << t;
    EXPECT_EQ(file.GetClaims().size(), 27u);
    CEventScriptFile scripts;
    ASSERT_EQ(scripts.bOpen(id, 0), 1);
    EXPECT_EQ(EventWordAt(scripts.GetRecord()) & 0xFF, 19u);  // the opening narration
    // The narration text follows its command word directly, so it starts four bytes into the
    // record. It is read up to its terminating zero and is stored in Big5, hence the converted
    // text in the comparison.
    const std::string text(reinterpret_cast<const char*>(scripts.GetRecord() + 4));
    EXPECT_EQ(text.rfind(Big5("天下紛亂"), 0), 0u);

    // And the source it came from is what the dump gives back.
    std::vector<uint8_t> qze, qzs, source;
    ASSERT_TRUE(kit::ReadWholeFile(GetProgramFolderPath("event_tw\\ECF00000.QZE"), qze));
    ASSERT_TRUE(kit::ReadWholeFile(GetProgramFolderPath("event_tw\\ECF00000.QZS"), qzs));
    ASSERT_TRUE(kit::ReadWholeFile(std::string(TESSALY_SOURCE_DIR) + "/data/sample/events/ECF00000.txt", source));
    kit::EventSourceFile read, compiled;
    std::string error;
    ASSERT_TRUE(kit::ReadEventFiles(qze, qzs, read, error)) << error;
    ASSERT_TRUE(kit::CompileEventSource(std::string(source.begin(), source.end()), compiled, error)) << error;
    EXPECT_EQ(read.records, compiled.records);
    // A new game knows no technique: the opening grants the first three.
    ASSERT_FALSE(read.records.empty());
    // The entry number sits above the low nine bits of a one-word command: 933 gives 68 + 933 *
    // 512 = 477764. Only the presence of the words in record 0 is checked, not their order or
    // place.
    for (uint32_t entry : {933u, 985u, 982u}) {
        const uint32_t grant = 68u | entry << 9;
        EXPECT_NE(std::find(read.records[0].begin(), read.records[0].end(), grant), read.records[0].end()) << entry;
    }
    // And sets the third mountain band against him, so its messenger 1058
    // goes out with a band.
    kit::EventSourceFile grudge;
    // Compiling the same assignment separately gives the words to look for, so the test need not
    // know how the attribute name is encoded.
    ASSERT_TRUE(kit::CompileEventSource("file: ECF00000\nrecord 0\n  let mountainband.與主角的關係(2) = 2\nend\n",
                                        grudge, error))
        << error;
    ASSERT_FALSE(grudge.records.empty());
    const std::vector<uint32_t>& let = grudge.records[0];
    ASSERT_GE(let.size(), 2u);
    // The words must appear side by side in the opening record. The last one is left out because
    // it is the closing zero of the small record, which would match only if the assignment were
    // the opening's final command.
    EXPECT_NE(std::search(read.records[0].begin(), read.records[0].end(), let.begin(), let.end() - 1),
              read.records[0].end());
    kit::EventSourceFile dumped;
    ASSERT_TRUE(kit::CompileEventSource(kit::DumpEventSource(read), dumped, error)) << error;
    std::vector<uint8_t> qze2, qzs2;
    ASSERT_TRUE(kit::BuildEventFiles(dumped, qze2, qzs2, error));
    EXPECT_EQ(qze2, qze);
    EXPECT_EQ(qzs2, qzs);
}

}  // namespace
