// Writer and reader of event files (definition "QZE" and script "QZS"), and
// the readable source they are compiled from.
//
// Source, one item a line ('#' starts a comment):
//   file: ECF00000             the pair's id, as its file name
//   maxima: D F C K R          the highest done bit, flag, chapter, day
//                              counter and record number the file uses
//                              (optional; default: the highest done bit of
//                              its events and claims, 0 for the rest)
//   claims: 7 8 ...            done-bit numbers the file claims (optional;
//                              default: the done bits of its events)
//   event                      one event, up to its "end":
//     trigger: 5               trigger 0..23
//     record: 0                its script record
//     flags: repeatable quiet  (or a number; default none)
//     done: 7                  its done bit, or none (default)
//     chapter: 0               (default 0, no chapter)
//     FIELD: VALUE             trigger conditions by name (below)
//     when ... end             occurrence conditions (a command block)
//   end
//   record N ... end           script record N (a command block)
//
// Trigger-condition fields: kind (1, 2); place, facility (3, 6); person
// (4, 19); place (5, 7, 8); faction, person, order, target (9, 10); side a,
// side b (11, 13, 15, 16); side a, side b, result (12, 14); faction, target
// kind, target (20); faction, fall (21). References are numbers or names such
// as "context place", "protagonist", "variable 62", "any".
//
// Commands of a block:
//   block|loop|all|any ... end       (1, 2, 14, 15)
//   break N|any                      (3)
//   case N|any ... end / else N|any ... end   (4, 5)
//   select OPERAND / select-off OPERAND, then "is OPERAND ... end" and
//     "otherwise ... end" cases, closed by end       (6, 7)
//   select protagonist [N], then "who REF|any ... end" cases, end   (8, 9)
//   test A [OP B]                    (10)
//   set N = A [OP B]                 (11)
//   if A [OP B] ... end / while A [OP B] ... end      (12, 13)
//   let TARGET = N | var N | OPERAND (16)
//   say wait|nowait|ask (SPEAKER) (LISTENER) "text"   (17)
//   think wait|nowait|ask "text" / narrate wait|nowait|ask "text" (18, 19)
//   endtalk                          (20)
//   menu "a" "b" ...                 (21: the chosen entry becomes the selector)
//   register N "text"                (30)
//   gameend lost|over                (31)
//   message ID                       (77: a message by id, variables 32 and 33
//                                     speaking)
//   eventno N                        (91)
//   rename (OFFICER) "surname" "given" "reading" "reading"          (60)
//   disguise wait|nowait|ask (SPEAKER) (LISTENER) "surname" "given" "line" (90)
//   fill KIND [where ATTRIBUTE CMP VALUE]  (22: the main id list gets every
//     id of the kind, then keeps those whose attribute passes the test)
//   filter ATTRIBUTE CMP VALUE (23), filterout ATTRIBUTE CMP VALUE (24: keeps
//     those that fail), find ATTRIBUTE CMP VALUE (25: the cursor goes to the
//     first whose attribute equals VALUE); CMP is == != < <= >= > (or cmpN)
//   sort largest|smallest ATTRIBUTE, shuffle, reverse   (28)
//   fixed-field commands, each field a number or a reference in brackets:
//     listselect (MODE) (P) 26, listcopy (0|1) 27, pick (VAR) (MODE) 29,
//     goto (SCENE) 46, leave 47, death (PERSON) 48, takeover (FORCE) (FORCE) 49,
//     holder (OFFICER) (PLACE) (VALUE) 53, hire (PERSON) (STANDING) (RECRUITER) 54,
//     release (PERSON) (TOWN) (DEBUT) 55, governor (OFFICER) (COUNTRY) (CASTLE) 56,
//     demote (OFFICER) 57, castlelord (OFFICER) (CASTLE) 58, unhold (PLACE) 59,
//     placevalue (PLACE) (N) 61, seat (FORCE) (CASTLE) 63,
//     appoint (OFFICER) (STANDING) (OFFICER) 64, headship (A) (B) 78,
//     destination (SCENE) 79, stepout 80, restarttimer 82, stop 83,
//     sect (SECT) (PERSON) 86, client (HOUSE) (FORCE) 88, widow (OFFICER) 89
//   nop                              (32)
//   raw 0x... ...                    words as they stand (any other command)
// Texts take "\\" for the backslash of the game's escapes ("\\$000" the
// string register 0, "\\#0800" the given name of person 0).
// Operators: + - * / % == != > < >= <= op11..op14.
// Operands: a number (constant), done(N) flag(N) days(N) recno(N) chapter(N),
// var(N), KIND[.ATTR](REF[; ARG...]) with KIND person place castle town
// seafort mountainfort country item goods army force house faction
// mountainband waterband sect province post situation card job class
// commission rank truth scene category eventjob weather itemkind itemtype
// policy gameover gameclear targetkind battlekind battleend clanfall or kindN;
// "(head REF)" names a faction by the person who heads it.
#pragma once

#include "events/event_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct EventSourceEvent {
    int trigger = 0;
    uint32_t flags = 0;
    uint32_t record = 0;
    uint32_t doneBit = EVENT_DONE_BIT_NONE;
    uint32_t chapter = 0;
    std::vector<uint32_t> conditionWords;  // 0, 1 or 2 words by trigger
    std::vector<uint32_t> occurrence;      // a block, ended by command 0
};

struct EventSourceFile {
    EventFileId id = 0;
    bool maximaGiven = false;
    uint32_t maxima[5] = {};
    bool claimsGiven = false;
    std::vector<uint32_t> claims;
    std::vector<EventSourceEvent> events;
    std::vector<std::vector<uint32_t>> records;
};

// Number of trigger-condition words of a trigger.
int EventConditionWordCount(int trigger);

// The plain (unscrambled) images: the definition file with its window's
// 56 words at 16 + 42, and the script file.
std::vector<uint8_t> BuildEventDefinitionPlain(const EventSourceFile& file);
std::vector<uint8_t> BuildEventScriptPlain(const EventSourceFile& file);
// Scrambles plain images as the game stores them (the definition's window
// through the descrambler's inverse, claims, headers, table and records
// through the XOR codec). The script's offsets are read from the image.
bool ScrambleEventDefinition(std::vector<uint8_t>& image, EventFileId id);
bool ScrambleEventScript(std::vector<uint8_t>& image, EventFileId id);
// Both files of a source, stored.
bool BuildEventFiles(const EventSourceFile& file, std::vector<uint8_t>& qze, std::vector<uint8_t>& qzs,
                     std::string& error);
// Reads a stored pair back; false with a reason when it is not one.
bool ReadEventFiles(const std::vector<uint8_t>& qze, const std::vector<uint8_t>& qzs, EventSourceFile& out,
                    std::string& error);

bool CompileEventSource(const std::string& text, EventSourceFile& out, std::string& error);
std::string DumpEventSource(const EventSourceFile& file);

// An operand's words from its text (for tests and the source compiler).
bool AssembleOperand(const std::string& text, std::vector<uint32_t>& words, std::string& error);

}  // namespace kit
