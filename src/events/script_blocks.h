// Command blocks: an event's script record and the occurrence conditions of
// its header are sequences of commands, each a little-endian word whose low
// byte is the opcode, followed by its fields. Blocks nest inside the commands
// that own them (groups, loops, cases, selects); every command reports its
// length and the next one begins behind it.
//
// A record comes from outside the program: a length below one word, a command
// or sub-block that would pass the end of the block holding it, or nesting
// deeper than SCRIPT_BLOCK_DEPTH_LIMIT ends the whole event at once.
#pragma once

#include <cstdint>

// Each nested block runs one call deeper: a damaged record nesting without end
// would otherwise run the program out of stack.
constexpr int SCRIPT_BLOCK_DEPTH_LIMIT = 256;

enum ScriptBlockMode : uint32_t {
    BLOCK_PLAIN = 0,
    BLOCK_ANY_OF = 1,  // stops at the first true condition
    BLOCK_ALL_OF = 2,  // stops at the first false condition
};

// The state of one running block.
class ScriptBlockContext {
public:
    explicit ScriptBlockContext(uint32_t mode = BLOCK_PLAIN) : mode(mode) {}
    virtual ~ScriptBlockContext() = default;
    // Runs the command at `command` (which ends no later than `end`) and
    // returns its length in bytes; 0 when it cannot be run safely.
    virtual uint32_t Dispatch(const uint8_t* command, const uint8_t* end);

    uint32_t mode = BLOCK_PLAIN;
    int32_t selector = 1;  // the last condition, answer or menu choice
    uint32_t afterCondition = 0;
    uint32_t breakFlag = 0;
    uint32_t branchPending = 1;
};

// The body of a select: only its case commands act; any other word is stepped
// over.
class ScriptSelectContext : public ScriptBlockContext {
public:
    ScriptSelectContext(uint32_t mode, int32_t value) : ScriptBlockContext(mode), selected(value) {}
    uint32_t Dispatch(const uint8_t* command, const uint8_t* end) override;

    int32_t selected;
    uint32_t pending = 1;
};

// Runs the block at `block`, which may not pass `end`; the context's selector
// at its end.
int32_t RunScriptBlock(ScriptBlockContext& context, const uint8_t* block, const uint8_t* end);
// Runs a block of conditions in the context's mode (any-of starts from false,
// all-of from true); the last condition result.
uint32_t RunConditionBlock(ScriptBlockContext& context, const uint8_t* block, const uint8_t* end);
// The dispatcher of plain blocks.
uint32_t ExecuteScriptCommand(ScriptBlockContext& context, const uint8_t* command, const uint8_t* end);
// The value of an expression: operator `op` over the operands at `operands`;
// `length` receives the bytes the operands took (0 when they do not fit).
int32_t EvaluateScriptExpression(int op, const uint8_t* operands, const uint8_t* end, uint32_t* length = nullptr);

// Run state shared by all blocks.
uint32_t GetLastConditionResult();
void SetLastConditionResult(uint32_t result);
int GetScriptBlockDepth();
int GetScriptBlockDepthHigh();
// Set when a damaged record ended the running event; cleared when the next
// event starts.
bool bIsScriptEventEnded();
void EndScriptEvent();
void ClearScriptEventEnd();

// What a loop's pass does to keep the window answering (the window pump; a
// harness without a window may count passes instead). nullptr restores it.
void SetScriptLoopPump(void (*pump)());

// Whether an opcode shows or asks something (the walk then counts as having
// shown something).
bool bIsShowingOpcode(int opcode);

// Reads the NUL-terminated texts of a command: text k starts at the next
// multiple of 4 (from `texts`) behind text k - 1. Returns the bytes the texts
// take, padded; 0 when a text has no end before `end`.
uint32_t ReadScriptTexts(const uint8_t* texts, const uint8_t* end, int count, const char** out);
