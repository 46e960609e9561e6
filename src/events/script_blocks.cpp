/*
 * Interprets nested blocks of script commands straight from their bytes. RunScriptBlock walks a
 * block and hands each command to the context's Dispatch, which runs it and answers how many bytes
 * to step. Commands that own a body run it through RunSubBlock with a fresh context, so selector,
 * break flag and branch state stay local to a block, while the last condition, the depth and the
 * event-ended flag are shared by all of them. A length of 0 travels back to RunScriptBlock, which
 * ends the event and makes the enclosing blocks stop too. ClearScriptEventEnd must be called
 * before another event can run.
 */
#include "events/script_blocks.h"

#include "engine/app.h"
#include "events/event_manager.h"
#include "events/operands.h"
#include "events/references.h"
#include "events/script_commands.h"
#include "shell/game_shell.h"
#include "world/player.h"
#include "world/protagonist.h"

namespace {

// Outlives the block that set it: any-of and all-of blocks test it after every command, and
// RunConditionBlock returns it.
uint32_t g_lastCondition = 0;
int g_depth = 0;
// The deepest nesting reached so far; leaving a block lowers g_depth but not this.
int g_depthHigh = 0;
bool g_eventEnded = false;

// A posted shell request stops a block after its current command and keeps loops from starting
// another pass.
bool RequestPending() { return g_Shell.nGetRequestCode() != 0; }

uint32_t Word(const uint8_t* p) { return EventWordAt(p); }

// The byte length of a command whose length field counts words; 0 when it
// would pass `end` or is shorter than the command's own words.
uint32_t Fits(const uint8_t* command, const uint8_t* end, uint32_t words, uint32_t minimumWords = 1) {
    // Callers pass 2 for commands that own a body: one word for the command and at least one
    // behind it. The answer 0 makes the caller refuse the command.
    if (words < minimumWords) return 0;
    const uint64_t bytes = uint64_t{words} * 4;
    if (bytes > static_cast<uint64_t>(end - command)) return 0;
    return static_cast<uint32_t>(bytes);
}

// Runs the sub-block [begin, end) of a command; a block must at least hold
// its end marker.
int32_t RunSubBlock(ScriptBlockContext& context, const uint8_t* begin, const uint8_t* end) {
    // Reached when a select's or case's value operand fills the whole command and leaves no word
    // for the body.
    if (begin >= end) {
        EndScriptEvent();
        return 0;
    }
    return RunScriptBlock(context, begin, end);
}

// Lets the window procedure run once per pass of a loop, so that a loop whose
// body never waits still answers the window (a quit posts the request that
// ends it).
void PumpWindow() { g_App.bPumpMessage(); }
// Never null, because SetScriptLoopPump turns nullptr into PumpWindow; PumpLoopPass relies on that
// and calls it unchecked.
void (*g_loopPump)() = PumpWindow;
void PumpLoopPass() { g_loopPump(); }

bool LoopMustStop() { return RequestPending() || bIsScriptEventEnded(); }

}  // namespace

void SetScriptLoopPump(void (*pump)()) { g_loopPump = pump ? pump : PumpWindow; }

uint32_t GetLastConditionResult() { return g_lastCondition; }
void SetLastConditionResult(uint32_t result) { g_lastCondition = result; }
int GetScriptBlockDepth() { return g_depth; }
int GetScriptBlockDepthHigh() { return g_depthHigh; }
bool bIsScriptEventEnded() { return g_eventEnded; }
// Only raises the flag. Each running block sees it at its next loop test and returns, so the whole
// nest unwinds without any special return value.
void EndScriptEvent() { g_eventEnded = true; }
void ClearScriptEventEnd() { g_eventEnded = false; }

// RunScriptBlock reports these opcodes to the script player. A new command that displays or asks
// something has to be listed here, or it will not count as shown.
bool bIsShowingOpcode(int op) {
    switch (op) {
    case 17:
    case 18:
    case 19:
    case 21:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 39:
    case 41:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 68:
    case 69:
    case 70:
    case 72:
    case 77:
    case 90: return true;
    default: return false;
    }
}

// With `out` null the texts are only measured. A count of 0 also returns 0, which callers cannot
// tell from a missing terminator.
uint32_t ReadScriptTexts(const uint8_t* texts, const uint8_t* end, int count, const char** out) {
    uint32_t at = 0;
    for (int k = 0; k < count; ++k) {
        const uint8_t* p = texts + at;
        const uint8_t* q = p;
        while (q < end && *q) ++q;
        if (q >= end) return 0;
        if (out) out[k] = reinterpret_cast<const char*>(p);
        // Counts the NUL, then rounds up to whole words: "abc" takes 4 bytes, "abcd" takes 5 and
        // is padded to 8.
        at += (static_cast<uint32_t>(q - p) + 1 + 3) & ~3u;
    }
    // The last text may end inside the bounds while its padding does not; that is refused as well.
    if (texts + at > end) return 0;
    return at;
}

int32_t RunScriptBlock(ScriptBlockContext& context, const uint8_t* block, const uint8_t* end) {
    if (g_depth >= SCRIPT_BLOCK_DEPTH_LIMIT) {
        EndScriptEvent();
        return context.selector;
    }
    ++g_depth;
    if (g_depth > g_depthHigh) g_depthHigh = g_depth;
    // Resetting here lets a loop reuse one context for every pass. The break flag is cleared on
    // entry but not on exit, so the loop can still read it after the block returns.
    context.selector = 1;
    context.afterCondition = 0;
    context.breakFlag = 0;
    context.branchPending = 1;
    const uint8_t* at = block;
    while (!bIsScriptEventEnded()) {
        if (end - at < 4) {
            // A block must close with its end marker inside its bounds.
            EndScriptEvent();
            break;
        }
        const int op = static_cast<int>(Word(at) & 0xFF);
        if (op == 0) break;
        const uint32_t length = context.Dispatch(at, end);
        // A length that is not a multiple of 4 would put the next read in the middle of a word;
        // one below 4 would never advance.
        if (length < 4 || (length & 3) != 0 || length > static_cast<uint64_t>(end - at)) {
            EndScriptEvent();
            break;
        }
        if (bIsShowingOpcode(op)) GetEventScriptPlayer()->SetShowedSomething();
        // Set after Dispatch, so that a condition sees whether the command before it was one, not
        // itself.
        context.afterCondition = op == 10 || op == 14 || op == 15;
        at += length;
        if (RequestPending() || context.breakFlag) break;
        if (context.mode == BLOCK_ANY_OF && g_lastCondition != 0) break;
        if (context.mode == BLOCK_ALL_OF && g_lastCondition == 0) break;
    }
    --g_depth;
    return context.selector;
}

uint32_t RunConditionBlock(ScriptBlockContext& context, const uint8_t* block, const uint8_t* end) {
    // Without this start value a result left by an earlier block could stop this one after its
    // first command. A plain block keeps the earlier value, and returns it if no condition runs.
    if (context.mode == BLOCK_ANY_OF) g_lastCondition = 0;
    if (context.mode == BLOCK_ALL_OF) g_lastCondition = 1;
    RunScriptBlock(context, block, end);
    return g_lastCondition;
}

uint32_t ScriptBlockContext::Dispatch(const uint8_t* command, const uint8_t* end) {
    return ExecuteScriptCommand(*this, command, end);
}

int32_t EvaluateScriptExpression(int op, const uint8_t* operands, const uint8_t* end, uint32_t* length) {
    const OperandSpan span{operands, end};
    OperandContext first;
    const uint32_t n1 = GetOperandValue(first, operands, span);
    if (length) *length = first.bOverrun ? 0 : n1;
    if (first.bOverrun) return 0;
    const int32_t a = first.value;
    // Operator 15 takes a single operand and returns it, so `length` covers that operand alone.
    if (op == 15) return a;
    OperandContext second;
    const uint32_t n2 = GetOperandValue(second, operands + n1, span);
    if (length) *length = second.bOverrun ? 0 : n1 + n2;
    if (second.bOverrun) return 0;
    const int32_t b = second.value;
    // If either operand is a truth value, equality compares only zero against non-zero: 5 == 1
    // then holds, while between plain numbers it does not. Both operand words are known to be in
    // bounds by now.
    const bool truth =
        OperandKindOf(Word(operands)) == OPERAND_TRUTH || OperandKindOf(Word(operands + n1)) == OPERAND_TRUTH;
    // Sums and products are formed in 64 bits and cut to the low 32, so overflow wraps: INT32_MAX
    // + 1 gives INT32_MIN.
    const auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    switch (op) {
    case 0: return wrap(int64_t{a} + b);
    case 1: return wrap(int64_t{a} - b);
    case 2: return wrap(int64_t{a} * b);
    // The one quotient that does not fit in 32 bits gives 0, as a division
    // by 0 does, rather than stopping the game.
    case 3: return b == 0 || (a == INT32_MIN && b == -1) ? 0 : a / b;
    case 4: return b == 0 || (a == INT32_MIN && b == -1) ? 0 : a % b;
    case 5: return truth ? (a != 0) == (b != 0) : a == b;
    case 6: return truth ? (a != 0) != (b != 0) : a != b;
    case 7: return a > b;
    case 8: return a < b;
    case 9: return a >= b;
    case 10: return a <= b;
    // Operators 11 to 14 yield 0, but their operands are still counted in `length`, so the command
    // is stepped over and the event goes on.
    default: return 0;
    }
}

// ------------------------------------------------------------ flow control

namespace {

// 1 and 2: a group run once, or again and again until it breaks.
uint32_t RunGroup(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end, bool loop) {
    const uint32_t length = Fits(c, end, Word(c) >> 8, 2);
    if (!length) return 0;
    ScriptBlockContext inner(context.mode);
    if (!loop) {
        RunSubBlock(inner, c + 4, c + length);
        return length;
    }
    // The body runs at least once. The stop test is repeated after the pump because pumping
    // messages may itself post a request.
    do {
        RunSubBlock(inner, c + 4, c + length);
        if (inner.breakFlag || LoopMustStop()) break;
        PumpLoopPass();
    } while (!LoopMustStop());
    return length;
}

// 4 and 5: a case on the block's selector.
uint32_t RunCase(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end, bool elseCase) {
    const uint32_t w = Word(c);
    const uint32_t length = Fits(c, end, w >> 19, 2);
    if (!length) return 0;
    // An else case is skipped once a case before it has matched. Skipping leaves branchPending at
    // 0, so a whole chain of else cases runs at most one body.
    if (elseCase && !context.branchPending) return length;
    const int32_t s = static_cast<int32_t>((w >> 8) & 0x7FF);
    // 1023 matches any selector. The field is unsigned, so a negative selector can be caught only
    // by 1023. With selector 0, case 1 fails and leaves the branch pending, and a following else
    // case of 1023 runs.
    if (s == 1023 || s == context.selector) {
        context.branchPending = 0;
        ScriptBlockContext inner(context.mode);
        RunSubBlock(inner, c + 4, c + length);
    } else {
        context.branchPending = 1;
    }
    return length;
}

// 6 and 8: a select over the case commands behind the value.
uint32_t RunSelect(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end) {
    const uint32_t w = Word(c);
    const uint32_t length = Fits(c, end, w >> 9, 2);
    if (!length) return 0;
    // Bit 8 says that a value follows; without it the select is stepped over whole.
    if (!(w & 0x100)) return length;
    const uint8_t* last = c + length;
    OperandContext value;
    const uint32_t n = GetOperandValue(value, c + 4, OperandSpan{c + 4, last});
    if (value.bOverrun) return 0;
    ScriptSelectContext select(context.mode, value.value);
    RunSubBlock(select, c + 4 + n, last);
    return length;
}

uint32_t RunProtagonistSelect(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end) {
    const uint32_t w = Word(c);
    const uint32_t length = Fits(c, end, w >> 16, 2);
    if (!length) return 0;
    ScriptSelectContext select(context.mode, ((w >> 8) & 0xFF) == 0 ? GetProtagonistId() : 0);
    RunSubBlock(select, c + 4, c + length);
    return length;
}

// 10: a condition.
uint32_t RunCondition(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end) {
    const uint32_t w = Word(c);
    const uint32_t length = Fits(c, end, w >> 19, 2);
    if (!length) return 0;
    // Conditions in a row are joined by "and": after a false one the next is not evaluated and the
    // selector stays 0. Any other command in between starts a new run. In an any-of block each
    // condition is evaluated regardless.
    if (context.mode == BLOCK_ANY_OF || !context.afterCondition || context.selector != 0) {
        uint32_t used = 0;
        const int32_t v = EvaluateScriptExpression(static_cast<int>((w >> 15) & 0xF), c + 4, c + length, &used);
        if (!used) return 0;
        g_lastCondition = v != 0;
        context.selector = v != 0;
    }
    return length;
}

// 11: variable = expression.
uint32_t RunSetVariable(const uint8_t* c, const uint8_t* end) {
    const uint32_t w = Word(c);
    const uint32_t length = Fits(c, end, w >> 19, 2);
    if (!length) return 0;
    uint32_t used = 0;
    // Evaluated before the store, so the variable may appear in its own expression, as in a
    // counter.
    const int32_t v = EvaluateScriptExpression(static_cast<int>((w >> 15) & 0xF), c + 4, c + length, &used);
    if (!used) return 0;
    GetEventScriptPlayer()->SetVariable(static_cast<int>((w >> 8) & 0x7F), v);
    return length;
}

// 12 and 13: if and while; the sub-block begins at the word the command
// names, behind its operands.
uint32_t RunIf(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end, bool loop) {
    const uint32_t w = Word(c);
    const uint32_t length = Fits(c, end, (w >> 16) & 0x1FF, 2);
    if (!length) return 0;
    const uint32_t bodyWord = (w >> 12) & 0xF;
    // A body word of 0 would make the command its own body. With length 6 and body word 3, the
    // operands take bytes 4 to 11 and the body bytes 12 to 23.
    if (bodyWord < 1 || bodyWord * 4 >= length) return 0;
    const int op = static_cast<int>((w >> 8) & 0xF);
    const uint8_t* body = c + size_t{bodyWord} * 4;
    uint32_t used = 0;
    int32_t v = EvaluateScriptExpression(op, c + 4, body, &used);
    if (!used) return 0;
    ScriptBlockContext inner(context.mode);
    while (v != 0) {
        RunSubBlock(inner, body, c + length);
        if (!loop || inner.breakFlag || LoopMustStop()) break;
        PumpLoopPass();
        if (LoopMustStop()) break;
        // The same operand bytes are evaluated again for each pass, so the body ends a while by
        // changing what they refer to. Selector and last condition play no part.
        v = EvaluateScriptExpression(op, c + 4, body);
    }
    return length;
}

// 14 and 15: groups of conditions that must all, or may any, hold.
uint32_t RunConditionGroup(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end, bool allOf) {
    const uint32_t length = Fits(c, end, Word(c) >> 8, 2);
    if (!length) return 0;
    if (context.mode != BLOCK_ANY_OF && context.afterCondition && context.selector == 0) return length;
    // The inner block tests this after every command, so it must start at the value that does not
    // stop it: 1 for all-of, 0 for any-of.
    g_lastCondition = allOf ? 1 : 0;
    context.selector = allOf ? 1 : 0;
    ScriptBlockContext inner(allOf ? BLOCK_ALL_OF : BLOCK_ANY_OF);
    // The inner selector holds the last condition evaluated. Because the block stops at the
    // deciding one, that is also the group's result, and it is written back for the enclosing
    // block's own stop test.
    const int32_t s = RunSubBlock(inner, c + 4, c + length);
    g_lastCondition = s != 0;
    context.selector = s != 0;
    return length;
}

// 16: an assignment to an operand.
uint32_t RunAssignment(const uint8_t* c, const uint8_t* end) {
    const uint32_t w = Word(c);
    const OperandSpan span{c, end};
    const uint32_t source = (w >> 8) & 3;
    // The left shift drops the two top bits and the right shift spreads the sign: a field of
    // 0xFFFFF gives -1, and the range is -524288 to 524287. Sources 0 and 2 use this number as it
    // stands.
    int32_t value = static_cast<int32_t>(w << 2) >> 12;  // bits 10..29, signed
    const uint8_t* target = c + 4;
    if (source == 1) value = GetEventScriptPlayer()->GetVariable(static_cast<int>((w >> 10) & 0xFFFFF));
    if (source == 3) {
        OperandContext from;
        const uint32_t n = GetOperandValue(from, target, span);
        if (from.bOverrun) return 0;
        value = from.value;
        // The source operand comes first and the target behind it. The command has no length
        // field; its length is the sum of what the operands took.
        target += n;
    }
    OperandContext to;
    to.mode = 0;
    const uint32_t n = SetOperandValue(to, target, value, span);
    if (to.bOverrun || n == 0) return 0;
    return static_cast<uint32_t>(target + n - c);
}

}  // namespace

uint32_t ScriptSelectContext::Dispatch(const uint8_t* c, const uint8_t* end) {
    const uint32_t w = Word(c);
    const int op = static_cast<int>(w & 0xFF);
    if (op == 7) {
        const uint32_t length = Fits(c, end, w >> 9, 2);
        if (!length) return 0;
        const uint8_t* body = c + 4;
        // `pending` drops to 0 at the first match, so later cases are skipped. A case without a
        // value matches whenever none has matched yet, so it belongs last.
        bool match = pending != 0;
        if (w & 0x100) {
            OperandContext value;
            const uint32_t n = GetOperandValue(value, c + 4, OperandSpan{c + 4, c + length});
            if (value.bOverrun) return 0;
            body += n;
            match = match && value.value == selected;
        }
        if (match) {
            pending = 0;
            ScriptBlockContext inner(mode);
            RunSubBlock(inner, body, c + length);
        }
        return length;
    }
    if (op == 9) {
        const uint32_t length = Fits(c, end, w >> 19, 2);
        if (!length) return 0;
        const int reference = static_cast<int>((w >> 8) & 0x7FF);
        // The reference is resolved to a person id before comparing; 1023 is the default case.
        if (pending && (reference == 1023 || ResolvePersonRef(reference) == selected)) {
            pending = 0;
            ScriptBlockContext inner(mode);
            RunSubBlock(inner, c + 4, c + length);
        }
        return length;
    }
    // Exactly one word is passed over, whatever length it may carry, so the word behind it is read
    // as a command in its turn.
    return 4;
}

uint32_t ExecuteScriptCommand(ScriptBlockContext& context, const uint8_t* c, const uint8_t* end) {
    const uint32_t w = Word(c);
    const int op = static_cast<int>(w & 0xFF);
    switch (op) {
    case 1: return RunGroup(context, c, end, false);
    case 2: return RunGroup(context, c, end, true);
    case 3: {
        const int32_t s = static_cast<int32_t>((w >> 8) & 0x7FF);
        // Breaks only the block that directly holds the command; the flag is not passed outward. A
        // break inside a case leaves the loop around that case running.
        if (s == 1023 || s == context.selector) context.breakFlag = 1;
        return 4;
    }
    case 4: return RunCase(context, c, end, false);
    case 5: return RunCase(context, c, end, true);
    case 6: return RunSelect(context, c, end);
    case 8: return RunProtagonistSelect(context, c, end);
    case 10: return RunCondition(context, c, end);
    case 11: return RunSetVariable(c, end);
    case 12: return RunIf(context, c, end, false);
    case 13: return RunIf(context, c, end, true);
    case 14: return RunConditionGroup(context, c, end, true);
    case 15: return RunConditionGroup(context, c, end, false);
    case 16: return RunAssignment(c, end);
    default: break;
    }
    // The groups are asked in turn until one claims the opcode. A claimed command may still answer
    // 0, which is passed on so that the event ends.
    uint32_t length = 0;
    if (bRunTalkCommand(context, c, end, length)) return length;
    if (bRunPersonPlaceCommand(context, c, end, length)) return length;
    if (bRunHoldingCommand(context, c, end, length)) return length;
    if (bRunSceneCommand(context, c, end, length)) return length;
    if (bRunMaterialCommand(context, c, end, length)) return length;
    if (bRunStagingCommand(context, c, end, length)) return length;
    // 0, 7, 9 and 32 outside their blocks, and opcodes without a command,
    // take their word and do nothing.
    return 4;
}
