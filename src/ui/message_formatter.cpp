/*
 * Turns a message number into finished text, or into a number, by interpreting the byte-coded
 * script stored for it in the message files. Loading descrambles each file, checks its offset
 * table and keeps it whole in m_files; SelectMessage then points m_readPos at the start of one
 * message. Run reads on from there: bytes from 0x20 up are copied to m_output, lower ones go to
 * RunControl, which prints expressions, follows IF and ELSE, and calls or jumps to other messages.
 * A formatter has one output buffer and one read position, so m_running turns away a request made
 * from inside a run.
 */
#include "ui/message_formatter.h"

#include "engine/codec_tables.h"
#include "engine/file.h"
#include "engine/format.h"
#include "platform/platform.h"
#include "shell/file_reports.h"

#include <cstring>

// The same two-byte character three times, spelled as bytes so that it does not depend on the
// encoding of the source.
const char CMessageFormatter::kFallbackText[7] = {'\xA1', '\x45', '\xA1', '\x45', '\xA1', '\x45', 0};

namespace {

// Little-endian: the bytes 10 02 00 00 (hex) give 0x210. There is no bounds check, so the caller
// must know that at + 3 lies inside the block.
uint32_t ReadU32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// The inverse of the stored-byte table, built on first use.
const uint8_t* MessageDecodeTable() {
    static uint8_t table[256];
    static bool built = false;
    if (!built) {
        // kMessageTable[i] is the stored form of plain byte i, so writing i at that index gives
        // the way back from stored to plain.
        for (int i = 0; i < 256; ++i) table[codec::kMessageTable[i]] = static_cast<uint8_t>(i);
        built = true;
    }
    return table;
}

}  // namespace

// Works in place, one byte for one byte, so the length and all offsets stay as they are. It must
// run once, before the count and offsets are read.
void DescrambleMessageFile(uint8_t* block, size_t length) {
    const uint8_t* table = MessageDecodeTable();
    for (size_t i = 0; i < length; ++i) block[i] = table[block[i]];
}

int32_t MessageFileNumberOfName(const char* name) {
    if (!name || std::strlen(name) < 8) return -1;
    auto tens = static_cast<uint8_t>(name[6]), units = static_cast<uint8_t>(name[7]);
    if (!IsDigit(tens) || !IsDigit(units)) return -1;
    return (tens - '0') * 10 + (units - '0');
}

// An image starts with a 16-bit count, then one 32-bit offset per message, measured from the start
// of the file. With 3 messages the table ends at byte 14, so a shorter image is refused. Every
// offset must lie inside the image, which lets SelectMessage use one without checking it again. On
// failure the node is left untouched.
bool bAcceptMessageFileImage(MessageFileNode& node, std::vector<uint8_t> image) {
    if (image.size() < 2) return false;
    uint32_t count = image[0] | (image[1] << 8);
    if (2 + 4ull * count > image.size()) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (ReadU32(image, 2 + 4 * i) >= image.size()) return false;
    node.count = count;
    node.block = std::move(image);
    return true;
}

CMessageFormatter::~CMessageFormatter() = default;

// ---------------------------------------------------------------- the files

int CMessageFormatter::Init() {
    if (!LoadMessageFiles()) return 0;
    // If file 0 was not loaded this changes nothing; SelectMessage picks the file by id anyway.
    SelectFile(0);
    m_outputLimit = kOutputLimit;
    OnFormatted();
    return 1;
}

int CMessageFormatter::LoadMessageFiles() {
    // Both the search and the opening look in the program folder, so the game
    // finds its messages whatever the working folder is.
    std::string folder = ResolveFolderPath("TW", FOLDER_PROGRAM);
    return folder.empty() ? 0 : LoadMessageFilesFrom(folder);
}

// A file that cannot be opened, read or accepted is left out and the rest still load. The result
// is 1 as soon as one file was added.
int CMessageFormatter::LoadMessageFilesFrom(const std::string& folder) {
    int loaded = 0;
    for (const plat::DirEntry& entry : plat::ListDirectory(folder, "QZRMSG??.QZR")) {
        if (entry.isDirectory) continue;
        int32_t number = MessageFileNumberOfName(entry.name.c_str());
        if (number < 0) continue;
        CFile file;
        if (!file.bOpen((folder + "/" + entry.name).c_str(), 0, FOLDER_AS_GIVEN)) continue;
        std::vector<uint8_t> image(file.GetSize());
        // An empty file skips the read and is then refused by bAddMessageFile, so it is reported
        // like any other bad file.
        bool read = image.empty() || file.bReadAll(image.data(), static_cast<uint32_t>(image.size()));
        file.Close();
        if (!read) continue;
        DescrambleMessageFile(image.data(), image.size());
        if (!bAddMessageFile(number, std::move(image))) {
            plat::DebugLog("message file " + entry.name + " left out: its offsets do not fit the file");
            ReportUnreadableFile("訊息檔案", "TW\\" + entry.name, "索引超出檔案範圍", "其中的訊息無法顯示");
            continue;
        }
        ++loaded;
    }
    return loaded > 0;
}

// Numbers are not checked for duplicates: a second file with the same number is stored, but
// FindFile and SelectFile stop at the first.
bool CMessageFormatter::bAddMessageFile(int32_t number, std::vector<uint8_t> image) {
    auto node = std::make_unique<MessageFileNode>();
    node->number = number;
    if (!bAcceptMessageFileImage(*node, std::move(image))) return false;
    m_files.push_back(std::move(node));
    ++m_fileCount;
    return true;
}

void CMessageFormatter::FreeMessageFiles() {
    m_files.clear();
    m_fileCount = 0;
    // m_currentFile points into a node that m_files owned, so it has to be cleared together with
    // the list.
    m_currentFile = nullptr;
    m_currentNumber = -1;
    m_readPos = 0;
}

const MessageFileNode* CMessageFormatter::FindFile(int32_t number) const {
    for (const auto& node : m_files)
        if (node->number == number) return node.get();
    return nullptr;
}

// An unknown number keeps the current selection. m_readPos is not touched, so the caller sets it
// afterwards for the new file.
void CMessageFormatter::SelectFile(int32_t number) {
    for (const auto& node : m_files) {
        if (node->number == number) {
            m_currentFile = node.get();
            m_currentNumber = number;
            return;
        }
    }
}

void CMessageFormatter::NoteMissing(MessageId id, const char* why) {
    // Enough lines to find a wrong id; a text that asks again and again
    // should not bury the rest of the log.
    static int lines = 0;
    // The counter is static, so all formatters share it: 99 messages are logged, and the hundredth
    // line is the closing notice.
    if (lines >= 100) return;
    if (++lines == 100) {
        plat::DebugLog("further missing messages are not logged");
        return;
    }
    plat::DebugLog("message " + std::to_string(id) + ": " + why);
}

// The id holds file and index: 12034 is text 34 of file 12, whose offset stands at byte 2 + 4 * 34
// = 138. On failure m_error is set and m_readPos stays put; Run then stops, or does not start at
// all.
uint32_t CMessageFormatter::SelectMessage(MessageId id) {
    int32_t number = static_cast<int32_t>(id / 1000);
    if (number != m_currentNumber) {
        if (!FindFile(number)) {
            // Looking the index up in whatever file is current would show an
            // unrelated text.
            NoteMissing(id, "its message file is not loaded");
            m_error = 1;
            return m_currentFile ? m_currentFile->count : 0;
        }
        SelectFile(number);
    }
    uint32_t index = id % 1000;
    if (!m_currentFile || index >= m_currentFile->count) {
        NoteMissing(id, "no such text in its message file");
        m_error = 1;
        return m_currentFile ? m_currentFile->count : 0;
    }
    m_readPos = ReadU32(m_currentFile->block, 2 + 4 * index);
    return m_currentFile->count;
}

// ------------------------------------------------------------ reading

bool CMessageFormatter::bAtEnd() const { return !m_currentFile || m_readPos >= m_currentFile->block.size(); }

// The 0 given at the end matches none of the operator markers, so expressions and conditions end
// there by themselves.
uint8_t CMessageFormatter::PeekByte() const { return bAtEnd() ? 0 : m_currentFile->block[m_readPos]; }

// At the end it returns 0 and does not advance, so a loop over it needs bAtEnd or a step limit to
// finish.
uint8_t CMessageFormatter::ReadByte() {
    if (bAtEnd()) return 0;
    return m_currentFile->block[m_readPos++];
}

uint16_t CMessageFormatter::ReadWord() {
    // The low byte is read in a statement of its own, because the order of two reads within one
    // expression would not be fixed.
    uint16_t lo = ReadByte();
    return static_cast<uint16_t>(lo | (ReadByte() << 8));
}

void CMessageFormatter::Unread(uint32_t n) { m_readPos = m_readPos > n ? m_readPos - n : 0; }

// ------------------------------------------------------------- output

void CMessageFormatter::AppendRaw(uint8_t byte) {
    // The buffer holds the limit, a Big5 trail byte after it and the NUL.
    if (m_outputLength > m_outputLimit) return;
    m_output[m_outputLength++] = byte;
    // Reaching the limit sets the error that ends Run, but one more byte is still taken. If a lead
    // byte fills the last place, its trail byte goes in at index m_outputLimit and the NUL after
    // it, so no character is cut in half.
    if (m_outputLength >= m_outputLimit) m_error = 1;
}

void CMessageFormatter::AppendChar(uint8_t byte) {
    if (m_outputLength >= m_outputLimit) return;
    AppendRaw(byte);
}

void CMessageFormatter::AppendString(const char* text) {
    if (!text) return;
    for (; *text && m_outputLength < m_outputLimit; ++text) AppendRaw(static_cast<uint8_t>(*text));
}

void CMessageFormatter::AppendNumber(uint32_t value) {
    char digits[32];
    SPrintf(digits, "%y", value);
    AppendString(digits);
}

// ------------------------------------------------------- expressions

uint32_t CMessageFormatter::ReadNumberOperand(uint8_t first) {
    // Holds at most 11 digits: the one passed in and ten read here. Further digits stay in the
    // message.
    char digits[12];
    int n = 0;
    int more = 10;
    if (IsDigit(first)) digits[n++] = static_cast<char>(first);
    while (more-- > 0 && IsDigit(PeekByte())) digits[n++] = static_cast<char>(ReadByte());
    if (n == 0) return 0;
    // A leading zero means octal: "017" gives 15, "17" gives 17.
    uint32_t base = digits[0] == '0' ? 8 : 10;
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = value * base + static_cast<uint32_t>(digits[i] - '0');
    return value;
}

// Operators, each announced by 0x03, apply strictly from left to right without precedence: 2 + 3 *
// 4 gives 20. The arithmetic is unsigned, so 3 - 5 wraps to 4294967293.
uint32_t CMessageFormatter::EvalExpression(char* textBuffer) {
    uint32_t value = ReadOperand(textBuffer);
    for (uint32_t step = 0; step < kStepLimit && PeekByte() == 0x03; ++step) {
        ReadByte();
        uint8_t op = ReadByte();
        uint32_t rhs = ReadOperand(textBuffer);
        switch (op) {
        case '+': value += rhs; break;
        case '-': value -= rhs; break;
        case '*': value *= rhs; break;
        case '/':
            // Division or remainder by zero leaves the value as it was.
            if (rhs) value /= rhs;
            break;
        case '%':
            if (rhs) value %= rhs;
            break;
        default: break;
        }
    }
    return value;
}

// Without the 0x04 marker any nonzero value is true. The operands are compared unsigned; '{'
// stands for <= and '}' for >=.
bool CMessageFormatter::EvalComparison() {
    uint32_t a = EvalExpression(nullptr);
    if (PeekByte() != 0x04) return a != 0;
    ReadByte();
    uint8_t op = ReadByte();
    uint32_t b = EvalExpression(nullptr);
    switch (op) {
    case '!': return a != b;
    case '<': return a < b;
    case '=': return a == b;
    case '>': return a > b;
    case '{': return a <= b;
    case '}': return a >= b;
    default: return false;
    }
}

bool CMessageFormatter::EvalCondition() {
    bool result = EvalComparison();
    for (uint32_t step = 0; step < kStepLimit && PeekByte() == 0x06; ++step) {
        ReadByte();
        uint8_t op = ReadByte();
        // Evaluated even when the result is already settled, because reading it is what moves
        // m_readPos past its bytes. '&' and '|' have equal rank: 1 | 0 & 0 is (1 | 0) & 0, false.
        bool next = EvalComparison();
        if (op == '&') result = result && next;
        else if (op == '|') result = result || next;
    }
    return result;
}

// -------------------------------------------------------- statements

void CMessageFormatter::StepBackOverMarker(size_t after) {
    // The look-ahead gives back only the last three bytes it read: an ELSE
    // that took an IF or an OPEN with it stays consumed, and the text goes on
    // at that IF or OPEN. A look-ahead that read nothing (the end of the file)
    // gives nothing back.
    if (m_readPos >= after + 3) m_readPos -= 3;
}

// A marker is three bytes: 05, 05 and the kind. If none stands here, m_readPos is restored, so
// callers can probe for one and then read the same bytes as text.
int CMessageFormatter::ReadStatement() {
    // Past the end of the file the text ends as if its END had come.
    if (bAtEnd()) return STMT_END;
    size_t start = m_readPos;
    if (ReadByte() != 0x05 || ReadByte() != 0x05) {
        m_readPos = start;
        return STMT_NONE;
    }
    uint8_t kind = ReadByte();
    switch (kind) {
    case STMT_IF: return STMT_IF;
    case STMT_END: return STMT_END;
    case STMT_OPEN: return STMT_OPEN;
    case STMT_ELSE_IF: return STMT_ELSE_IF;
    case STMT_ELSE: {
        size_t after = m_readPos;
        int next = ReadStatement();
        // An IF directly after the ELSE is consumed with it and the pair is reported as one
        // statement.
        if (next == STMT_IF) return STMT_ELSE_IF;
        if (next == STMT_OPEN || next == STMT_NONE) return STMT_ELSE;
        StepBackOverMarker(after);
        return STMT_ELSE;
    }
    case STMT_CLOSE: {
        // Only the first CLOSE looks ahead; one met during that look-ahead returns at once, so a
        // row of CLOSE markers is taken one at a time.
        if (m_closeLookAhead) return STMT_CLOSE;
        size_t after = m_readPos;
        m_closeLookAhead = 1;
        int next = ReadStatement();
        m_closeLookAhead = 0;
        // CLOSE followed by ELSE is reported as the ELSE alone.
        if (next == STMT_ELSE) return STMT_ELSE;
        if (next != STMT_NONE) StepBackOverMarker(after);
        return STMT_CLOSE;
    }
    default: m_readPos = start; return STMT_NONE;
    }
}

// Pops in the reverse order of the 'C' command: file number, then position. Returns 1 when the
// bottom mark or an empty stack shows that the outermost text has ended, 0 when a caller goes on.
int CMessageFormatter::ReturnFromCall() {
    uint32_t top = PopStack(kStackBottom);
    if (top == kStackBottom) return 1;
    if (static_cast<int32_t>(top) != m_currentNumber) SelectFile(static_cast<int32_t>(top));
    m_readPos = PopStack(0);
    return 0;
}

void CMessageFormatter::ExecIf() {
    // A true IF followed at once by another IF runs that one first; every true
    // IF of the chain opens one branch.
    uint32_t trueIfs = 0;
    for (uint32_t step = 0; step < kStepLimit; ++step) {
        if (!EvalCondition()) {
            m_openBranches = 0;
            SkipStatement();
            break;
        }
        ++trueIfs;
        // Also consumes an OPEN after the condition; plain text there is left unread.
        if (ReadStatement() != STMT_IF) break;
    }
    m_openBranches = static_cast<uint16_t>(m_openBranches + trueIfs);
}

void CMessageFormatter::ExecElse() {
    if (m_openBranches != 0) SkipElseBranches();
}

void CMessageFormatter::SkipStatement() {
    // Nested IFs count; a nesting deeper than any text needs ends the skip.
    if (m_skipDepth >= 64) return;
    ++m_skipDepth;
    for (uint32_t step = 0; step < kStepLimit; ++step) {
        // The end of the file counts as END here, so a skip cannot run past it.
        int statement = ReadStatement();
        if (statement == STMT_END) break;
        if (statement == STMT_IF) {
            SkipStatement();
            continue;
        }
        if (ReadByte() == 0x01) {
            uint8_t letter = ReadByte();
            // The id after a jump or call is stepped over as a unit, since its bytes could
            // otherwise pass for a marker.
            if (letter == 'J' || letter == 'C') ReadWord();
        }
    }
    --m_skipDepth;
}

// Moves on byte by byte to the next marker. STMT_NONE comes back only when the step limit runs
// out, as the end of the file reads as END.
int CMessageFormatter::SearchStatement() {
    for (uint32_t step = 0; step < kStepLimit; ++step) {
        int statement = ReadStatement();
        if (statement != STMT_NONE) return statement;
        ReadByte();
    }
    return STMT_NONE;
}

void CMessageFormatter::SkipElseBranches() {
    // Starts at 1 for the branch being skipped. A nested IF with an OPEN raises it to 2, its CLOSE
    // brings it back to 1, and the next CLOSE ends the skip.
    int depth = 1;
    // The search stops at the end of the file: no marker can follow there.
    while (depth > 0 && !bAtEnd()) {
        int statement = SearchStatement();
        if (statement == STMT_IF) {
            if (SearchStatement() == STMT_OPEN) {
                ++depth;
            } else {
                SkipStatement();
                SkipStatement();
            }
        } else if (statement == STMT_CLOSE) {
            --depth;
        }
    }
}

int CMessageFormatter::ExecStatement(int statement) {
    switch (statement) {
    case STMT_END: return ReturnFromCall();
    case STMT_IF: ExecIf(); return 0;
    case STMT_ELSE:
    case STMT_ELSE_IF: ExecElse(); return 0;
    case STMT_OPEN: return 0;
    case STMT_CLOSE:
        if (m_openBranches) --m_openBranches;
        return 0;
    // A lone 05 that starts no marker is still unread at this point; the error ends the run, which
    // would otherwise meet the same byte again.
    default: m_error = 1; return 0;
    }
}

// ----------------------------------------------------------- commands

void CMessageFormatter::PushStack(uint32_t value) {
    // A full stack drops the value without notice, hence the check for two free entries before a
    // call.
    if (m_stackDepth < kStackSize) m_stack[m_stackDepth++] = value;
}

uint32_t CMessageFormatter::PopStack(uint32_t whenEmpty) { return m_stackDepth ? m_stack[--m_stackDepth] : whenEmpty; }

int CMessageFormatter::ExecCommand() {
    uint8_t letter = ReadByte();
    switch (letter) {
    case 'C': {
        uint16_t id = ReadWord();
        // A call needs two entries: with only one free the return would
        // take the saved position for a file number.
        if (++m_calls > kCallLimit || m_stackDepth + 2 > kStackSize) return 0;
        PushStack(static_cast<uint32_t>(m_readPos));
        PushStack(static_cast<uint32_t>(m_currentNumber));
        SelectMessage(id);
        return 0;
    }
    case 'J': {
        uint16_t id = ReadWord();
        // The limit ends a ring of messages that jump to each other. A jump saves nothing, so the
        // END of its target returns to whoever called the jumping text.
        if (++m_jumps > kCallLimit) return 0;
        SelectMessage(id);
        return 0;
    }
    case 'F': OnWaitCommand(); return 0;
    case 'M': OnSetArgCommand(); return 0;
    // Stores the number that FormatValue hands out, then ends this text as END would; in a called
    // message, the caller continues.
    case 'R': m_returnValue = EvalExpression(nullptr); return ReturnFromCall();
    case 'S': {
        uint32_t n = EvalExpression(nullptr);
        // The end test matters because n is unsigned and may be huge.
        for (uint32_t i = 0; i < n && !bAtEnd(); ++i) SkipStatement();
        return 0;
    }
    default: return 0;
    }
}

int CMessageFormatter::RunControl(uint8_t byte) {
    switch (byte) {
    case 0x01: return ExecCommand();
    case 0x02: {
        // Gives the 0x02 back so that the expression is read from its marker on.
        Unread(1);
        char text[kTokenTextSize];
        text[0] = 0;
        m_tokenIsText = 0;
        uint32_t value = EvalExpression(text);
        // With m_tokenIsText set, an empty text prints nothing instead of falling through to the
        // number.
        if (text[0] || m_tokenIsText) AppendString(text);
        else AppendNumber(value);
        return 0;
    }
    case 0x03:
    case 0x04:
    case 0x06:
        // An operator outside an expression prints nothing.
        ReadByte();
        return 0;
    case 0x05: Unread(1); return ExecStatement(ReadStatement());
    case 0x08:
    case 0x09:
    case 0x0A: AppendChar(byte); return 0;
    case 0x1A:
    case 0x1B: {
        uint8_t c = ReadByte();
        // Only these three letters pass, together with their control byte; with any other letter
        // both bytes are dropped.
        if (c == 'C' || c == 'V' || c == 'W') {
            AppendChar(byte);
            AppendChar(c);
        }
        return 0;
    }
    default: return 0;
    }
}

// ------------------------------------------------------------- running

void CMessageFormatter::ResetRun() {
    m_outputLength = 0;
    std::memset(m_output, 0, 4);
    m_outputLimit = kOutputLimit;
    m_openBranches = 0;
    m_closeLookAhead = 0;
    m_skipDepth = 0;
    // Marks the outermost level so that its END finishes the run. The stack depth must have been
    // zeroed before this.
    PushStack(kStackBottom);
}

// Returns the length including the NUL. An error from SelectMessage skips the loop, leaving an
// empty string and a result of 1.
uint32_t CMessageFormatter::Run() {
    ResetRun();
    if (!m_error) {
        for (uint32_t step = 0; step < kStepLimit; ++step) {
            if (bAtEnd()) {
                // Past the end of its file a text ends as its END would.
                if (ReturnFromCall()) break;
                continue;
            }
            uint8_t byte = ReadByte();
            if (byte < 0x20) {
                if (RunControl(byte)) break;
            } else {
                AppendRaw(byte);
                // A trail byte can itself lie between A1 and F9, so it is copied together with its
                // lead byte; read separately, it would be paired with the next character.
                if (byte >= 0xA1 && byte <= 0xF9 && !bAtEnd()) AppendRaw(ReadByte());
            }
            if (m_error) break;
        }
    }
    m_output[m_outputLength] = 0;
    return m_outputLength + 1;
}

const char* CMessageFormatter::FormatText(MessageId id) {
    if (m_running) {
        // A wait inside a text pumps messages; a text asked for from there
        // would overwrite the one being formatted.
        NoteMissing(id, "asked for while another text is being formatted");
        return kFallbackText;
    }
    m_running = 1;
    // The error must be cleared before SelectMessage, which may set it for Run to see.
    m_error = 0;
    m_stackDepth = 0;
    m_calls = 0;
    m_jumps = 0;
    SelectMessage(id);
    Run();
    m_running = 0;
    OnFormatted();
    return Output();
}

// Runs the message for the number left by its 'R' command. The run still starts m_output afresh,
// so text formatted earlier is overwritten, and OnFormatted is not called.
uint32_t CMessageFormatter::FormatValue(MessageId id) {
    if (m_running) {
        NoteMissing(id, "asked for while another text is being formatted");
        return m_returnValue;
    }
    m_running = 1;
    m_error = 0;
    m_stackDepth = 0;
    SelectMessage(id);
    Run();
    m_running = 0;
    return m_returnValue;
}
