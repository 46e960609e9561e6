// The message files and their interpreter.
//
// Every line of dialogue, notice and prompt is a numbered text in one of the
// message files "TW\QZRMSGnn.QZR" (nn the file number), loaded whole at
// start-up and kept until shut-down. A MessageId is file number x 1000 + the
// index of the text in its file.
//
// A text is a small byte-code program: bytes from 0x20 up are printed, lower
// bytes introduce commands (call, jump, wait, set an argument, return a value,
// skip), argument tokens that print names and numbers, arithmetic, comparisons
// and if/else statements. CMessageFormatter runs it into a 510-byte output;
// reading operands, waiting and setting arguments are left to the message text
// engine (CMessageText), which knows the game world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using MessageId = uint32_t;

// One loaded message file: its number, its text count and the whole
// descrambled file.
struct MessageFileNode {
    int32_t number = -1;
    uint32_t count = 0;
    std::vector<uint8_t> block;
};

// Turns the stored bytes of a message file into its layout, in place.
void DescrambleMessageFile(uint8_t* block, size_t length);
// The file number in a bare file name "QZRMSGnn.QZR" (characters 7 and 8),
// or -1 when those are not two decimal digits.
int32_t MessageFileNumberOfName(const char* name);
// Checks a descrambled file image: the text count and every offset must lie
// inside it. The node gets the image and the count when it is sound.
bool bAcceptMessageFileImage(MessageFileNode& node, std::vector<uint8_t> image);

// The statements of the byte code (0x05 0x05 kind).
enum MessageStatement : int {
    STMT_NONE = 0,
    STMT_IF = 4,
    STMT_END = 5,
    STMT_OPEN = 6,
    STMT_CLOSE = 7,
    STMT_ELSE = 8,
    STMT_ELSE_IF = 9,
};

class CMessageFormatter {
public:
    static constexpr uint32_t kStackSize = 128;
    static constexpr uint32_t kOutputLimit = 510;
    static constexpr uint32_t kStepLimit = 9999;
    static constexpr uint32_t kCallLimit = 1000;
    static constexpr uint32_t kStackBottom = 0xFFFF;
    static constexpr size_t kTokenTextSize = 64;

    CMessageFormatter() = default;
    CMessageFormatter(const CMessageFormatter&) = delete;
    CMessageFormatter& operator=(const CMessageFormatter&) = delete;
    virtual ~CMessageFormatter();

    // ---- the message files
    // Loads every message file of the program folder and makes file 0
    // current; 0 when none was loaded.
    int Init();
    int LoadMessageFiles();
    // The same from a native folder path.
    int LoadMessageFilesFrom(const std::string& folder);
    // Appends a file image as if it had been loaded under `number` (the
    // descrambled layout); false when the image is refused.
    bool bAddMessageFile(int32_t number, std::vector<uint8_t> image);
    void FreeMessageFiles();
    void SelectFile(int32_t number);
    // Makes the text of `id` the read position; the current file's text count.
    uint32_t SelectMessage(MessageId id);
    uint32_t GetLoadedFileCount() const { return m_fileCount; }
    const MessageFileNode* FindFile(int32_t number) const;

    // ---- the slots of the interface
    virtual void OnFormatted() = 0;
    virtual void OnWaitCommand() {}
    virtual void OnSetArgCommand() {}
    virtual uint32_t ReadOperand(char* textBuffer) = 0;
    virtual uint32_t FormatValue(MessageId id);
    virtual const char* FormatText(MessageId id);

    // ---- what the text engine uses
    void AppendChar(uint8_t byte);
    void AppendString(const char* text);
    void AppendNumber(uint32_t value);
    uint8_t ReadByte();
    uint16_t ReadWord();
    void Unread(uint32_t n);
    uint32_t EvalExpression(char* textBuffer);
    // A number written as text, its first byte already read.
    uint32_t ReadNumberOperand(uint8_t first);

    uint32_t Run();
    uint32_t GetReturnValue() const { return m_returnValue; }
    bool bHasError() const { return m_error != 0; }
    const char* Output() const { return reinterpret_cast<const char*>(m_output); }

    // The text given when formatting fails on its own (A1 45, three times).
    static const char kFallbackText[7];

protected:
    // Set by an operand that asked for a text fact: the token prints its text,
    // even an empty one, instead of its value.
    int m_tokenIsText = 0;
    // True when the read position has passed the end of the current file.
    bool bAtEnd() const;
    uint8_t PeekByte() const;

private:
    int RunControl(uint8_t byte);
    int ExecCommand();
    int ReadStatement();
    void StepBackOverMarker(size_t after);
    int ExecStatement(int statement);
    void ExecIf();
    void ExecElse();
    void SkipStatement();
    void SkipElseBranches();
    int SearchStatement();
    int ReturnFromCall();
    bool EvalComparison();
    bool EvalCondition();
    void PushStack(uint32_t value);
    uint32_t PopStack(uint32_t whenEmpty);
    void ResetRun();
    void AppendRaw(uint8_t byte);
    void NoteMissing(MessageId id, const char* why);

    // In the order the directory search found them.
    std::vector<std::unique_ptr<MessageFileNode>> m_files;
    uint32_t m_fileCount = 0;
    MessageFileNode* m_currentFile = nullptr;
    int32_t m_currentNumber = -1;

    uint32_t m_stack[kStackSize] = {};
    uint32_t m_stackDepth = 0;
    uint8_t m_output[512] = {};
    uint32_t m_outputLength = 0;
    uint16_t m_outputLimit = kOutputLimit;
    uint16_t m_openBranches = 0;
    size_t m_readPos = 0;
    int m_error = 0;
    uint32_t m_calls = 0;
    uint32_t m_jumps = 0;
    uint32_t m_returnValue = 0;
    int m_closeLookAhead = 0;
    int m_skipDepth = 0;
    int m_running = 0;
};
