/*
 * Compiles readable message texts into the byte codes of a message file and turns such a file back
 * into source. CompileMessageSource splits the source into id and text, CompileMessageText
 * translates each text with the help of CompileEscape and ExprCompiler, and BuildMessageFileImage
 * puts an offset table in front. The byte substitution comes last when writing and is undone first
 * when reading. DumpMessageFile does not rebuild statements or expressions: it writes their
 * control bytes as {x ..} escapes, which compile to the same bytes again. Failures are reported by
 * a false result, and the compiling side adds a reason in `error`.
 */
#include "tools/message_writer.h"

#include "engine/codec_tables.h"
#include "platform/platform.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace kit {
namespace {

// Utf8 text as Big5, false when some of it has no Big5 form.
bool ToBig5(const std::string& utf8, std::string& big5) {
    big5 = plat::Utf8ToBig5(utf8);
    // A character that Big5 lacks does not survive the way there and back, so comparing with the
    // input finds it.
    return plat::Big5ToUtf8(big5) == utf8;
}

// Takes digits only, with no sign or space. The limit of ten digits keeps strtoull far from
// overflow, and leading zeros count towards it. `out` may be written even when the number is above
// `max` and the result is false.
bool ParseUnsigned(const std::string& s, uint64_t max, uint64_t& out) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    if (s.size() > 10) return false;
    out = std::strtoull(s.c_str(), nullptr, 10);
    return out <= max;
}

// An argument code: a number or an alias.
bool ParseCode(const std::string& s, uint8_t& code) {
    uint64_t v = 0;
    if (ParseUnsigned(s, 255, v)) {
        if ((v >= 1 && v <= 132) || v == 200) {
            code = static_cast<uint8_t>(v);
            return true;
        }
        return false;
    }
    // The comma operator sets the code first and then returns true.
    if (s == "hero") return code = 131, true;
    if (s == "game") return code = 132, true;
    if (s == "rel") return code = 200, true;
    // The position in this table is part of the encoding: each prefix owns ten codes, picked by
    // the digit behind it. "p0" is 1, "f3" is 1 + 10 + 3 = 14 and "s9" is 130, just below the 131
    // of "hero". Reordering the table would change the codes of existing sources.
    static const char* const kAliases[] = {"p", "f", "pl", "c", "w", "i", "fc", "g", "j", "pv", "r", "n", "s"};
    if (s.size() < 2 || !std::isdigit(static_cast<unsigned char>(s.back()))) return false;
    // Just the last character is taken as the digit, so "p12" leaves the prefix "p1" and is
    // refused.
    std::string prefix = s.substr(0, s.size() - 1);
    int slot = s.back() - '0';
    for (int k = 0; k < 13; ++k) {
        if (prefix == kAliases[k]) {
            code = static_cast<uint8_t>(1 + 10 * k + slot);
            return true;
        }
    }
    return false;
}

// A sub-code is a number of 32..255 or a single printable character: "A" and "65" both give 65.
// Digits are tried as a number first, so a lone "5" means 5 and is refused as too small.
bool ParseSub(const std::string& s, uint8_t& sub) {
    uint64_t v = 0;
    if (ParseUnsigned(s, 255, v)) {
        if (v < 0x20) return false;
        sub = static_cast<uint8_t>(v);
        return true;
    }
    if (s.size() == 1 && s[0] >= 0x20 && s[0] < 0x7F) {
        sub = static_cast<uint8_t>(s[0]);
        return true;
    }
    return false;
}

// ---------------------------------------------------------- expressions

struct ExprCompiler {
    // CompileExpression fills these members by position, so their order matters. Source, output
    // and error are references to the caller's objects, and the compiler must not outlive them.
    const std::string& src;
    size_t pos = 0;
    std::vector<uint8_t>& out;
    std::string& error;
    // Tells whether the last operand written was a number. CompileMessageText needs it to keep
    // following digits from joining that number.
    bool endsInNumber = false;

    void SkipSpace() {
        while (pos < src.size() && src[pos] == ' ') ++pos;
    }
    bool Fail(const std::string& why) {
        error = why + " in expression \"" + src + "\"";
        return false;
    }

    // Writes one operand: a number as its own ASCII digits, with a leading % kept, or an argument
    // as 02, code and optional sub-code. "@p0:A" gives 02 01 41.
    bool Operand() {
        SkipSpace();
        if (pos >= src.size()) return Fail("an operand is missing");
        char c = src[pos];
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '%' && pos + 1 < src.size() && std::isdigit(static_cast<unsigned char>(src[pos + 1])))) {
            size_t start = pos;
            if (c == '%') ++pos;
            while (pos < src.size() && std::isdigit(static_cast<unsigned char>(src[pos]))) ++pos;
            // The % is not counted as a digit, so either form takes up at most 11 characters.
            size_t digits = pos - start - (c == '%' ? 1 : 0);
            if (digits > (c == '%' ? 10u : 11u)) return Fail("a number of too many digits");
            out.insert(out.end(), src.begin() + static_cast<long>(start), src.begin() + static_cast<long>(pos));
            endsInNumber = true;
            return true;
        }
        if (c == '@') {
            ++pos;
            size_t start = pos;
            while (pos < src.size() && (std::isalnum(static_cast<unsigned char>(src[pos])) || src[pos] == ':')) ++pos;
            std::string token = src.substr(start, pos - start);
            size_t colon = token.find(':');
            uint8_t code = 0, sub = 0;
            // Without a colon, substr runs to the end and the whole token is the code.
            if (!ParseCode(token.substr(0, colon), code)) return Fail("an unknown argument code");
            out.push_back(0x02);
            out.push_back(code);
            if (colon != std::string::npos) {
                if (!ParseSub(token.substr(colon + 1), sub)) return Fail("an unknown sub-code");
                out.push_back(sub);
            }
            endsInNumber = false;
            // A relation query is followed by its own operands.
            if (code == 200 && colon != std::string::npos) {
                // These four sub-codes take one operand expression, all others two. The first
                // expression ends where no operator follows, so a space is enough between them:
                // "@rel:102 @p0 @p1" gives 02 C8 66 02 01 02 02.
                bool one = sub == 100 || sub == 101 || sub == 139 || sub == 150;
                if (!Expression()) return false;
                if (!one && !Expression()) return false;
            }
            return true;
        }
        return Fail("an unexpected character");
    }

    // Writes operands and operators in source order, each operator as 03 and its character. There
    // are no brackets and no precedence here; "@p0 + 5" becomes 02 01 03 2B 35.
    bool Expression() {
        if (!Operand()) return false;
        for (;;) {
            SkipSpace();
            if (pos >= src.size()) return true;
            char c = src[pos];
            // After an operand a % is always the operator, with or without a space behind it:
            // "7%12" and "7 % 12" both give 37 03 25 31 32. The %number form can only open an
            // operand.
            bool isPercentNumber =
                c == '%' && pos + 1 < src.size() && std::isdigit(static_cast<unsigned char>(src[pos + 1]));
            if ((c == '+' || c == '-' || c == '*' || c == '/' || c == '%') && !isPercentNumber) {
                ++pos;
                out.push_back(0x03);
                out.push_back(static_cast<uint8_t>(c));
                if (!Operand()) return false;
            } else if (c == '%') {
                // "% 12" would read as the number; "%12" after an operand is the operator.
                ++pos;
                out.push_back(0x03);
                out.push_back('%');
                if (!Operand()) return false;
            } else {
                return true;
            }
        }
    }

    bool Comparison() {
        if (!Expression()) return false;
        SkipSpace();
        // The two-character operators must stand before "<" and ">", or "<=" would match as "<"
        // and leave the "=" behind. Each is stored as a single byte, so "@p0 <= 5" gives 02 01 04
        // 7B 35.
        static const struct {
            const char* text;
            char op;
        } kOps[] = {{"!=", '!'}, {"<=", '{'}, {">=", '}'}, {"==", '='}, {"<", '<'}, {">", '>'}};
        for (const auto& o : kOps) {
            if (src.compare(pos, std::string(o.text).size(), o.text) == 0) {
                pos += std::string(o.text).size();
                out.push_back(0x04);
                out.push_back(static_cast<uint8_t>(o.op));
                return Expression();
            }
        }
        // A lone expression is a valid condition too.
        return true;
    }

    // Joins comparisons from left to right without ranking && above ||. Each joint is 06 and one
    // character, so "&&" becomes 06 26.
    bool Condition() {
        if (!Comparison()) return false;
        for (;;) {
            SkipSpace();
            if (src.compare(pos, 2, "&&") == 0 || src.compare(pos, 2, "||") == 0) {
                out.push_back(0x06);
                out.push_back(static_cast<uint8_t>(src[pos]));
                pos += 2;
                if (!Comparison()) return false;
            } else {
                return true;
            }
        }
    }

    bool Done() {
        SkipSpace();
        // Rejects what the grammar left over, such as a second comparison in "1 < 2 < 3" or a
        // comparison where a plain expression is wanted.
        return pos == src.size() || Fail("text after the end");
    }
};

// With `condition` set, comparisons and && or || are allowed; otherwise arithmetic only. Bytes are
// written while parsing, so after a failure `out` may hold part of an expression.
bool CompileExpression(const std::string& src, bool condition, std::vector<uint8_t>& out, bool& endsInNumber,
                       std::string& error) {
    ExprCompiler c{src, 0, out, error};
    bool ok = (condition ? c.Condition() : c.Expression()) && c.Done();
    endsInNumber = c.endsInNumber;
    return ok;
}

// Statement markers are three bytes, 05 05 and the kind. Kind 5 doubles as the END that closes
// each text.
void PushStatement(std::vector<uint8_t>& out, uint8_t kind) {
    out.push_back(0x05);
    out.push_back(0x05);
    out.push_back(kind);
}

bool PushWordId(const std::string& arg, std::vector<uint8_t>& out, std::string& error) {
    uint64_t id = 0;
    if (!ParseUnsigned(arg, 65535, id)) {
        error = "a message id of 0..65535 is needed, not \"" + arg + "\"";
        return false;
    }
    // Low byte first: 1000 is stored as E8 03.
    out.push_back(static_cast<uint8_t>(id & 0xFF));
    out.push_back(static_cast<uint8_t>(id >> 8));
    return true;
}

// One {...} escape; `endsInNumber` tells whether its bytes end in a number.
bool CompileEscape(const std::string& body, std::vector<uint8_t>& out, bool& endsInNumber, std::string& error) {
    endsInNumber = false;
    // The first space parts the escape's word from its argument: "if @p0 > 3" gives "if" and "@p0
    // > 3".
    size_t space = body.find(' ');
    std::string word = body.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : body.substr(space + 1);
    if (word.size() == 2 && word[0] == 'c' && std::isdigit(static_cast<unsigned char>(word[1])) && rest.empty()) {
        // {c3} becomes 1B 43 33; the digit stays a character.
        out.insert(out.end(), {0x1B, 'C', static_cast<uint8_t>(word[1])});
        return true;
    }
    if (word == "x") {
        std::istringstream in(rest);
        std::string hex;
        bool any = false;
        while (in >> hex) {
            char* end = nullptr;
            unsigned long v = std::strtoul(hex.c_str(), &end, 16);
            if (*end || hex.size() > 2) {
                error = "raw bytes are two hexadecimal digits each";
                return false;
            }
            out.push_back(static_cast<uint8_t>(v));
            any = true;
        }
        if (!any) error = "{x} needs bytes";
        return any;
    }
    if (word == "a") {
        std::istringstream in(rest);
        std::string codeText, subText, extra;
        in >> codeText >> subText >> extra;
        uint8_t code = 0, sub = 0;
        // A missing code is an empty string, which ParseCode refuses, and a third word is refused
        // through `extra`. The sub-code may be left out: {a hero} gives 02 83.
        if (!ParseCode(codeText, code) || !extra.empty()) {
            error = "{a CODE SUB} needs a code of 1..132, 200 or an alias";
            return false;
        }
        out.push_back(0x02);
        out.push_back(code);
        if (!subText.empty()) {
            if (!ParseSub(subText, sub)) {
                error = "an unknown sub-code \"" + subText + "\"";
                return false;
            }
            out.push_back(sub);
        }
        return true;
    }
    if (word == "call" || word == "jump") {
        // {call 1000} becomes 01 43 E8 03. The id is a fixed two bytes, so digits in the text
        // after it cannot join it.
        out.push_back(0x01);
        out.push_back(word == "call" ? 'C' : 'J');
        return PushWordId(rest, out, error);
    }
    if (word == "wait") {
        out.insert(out.end(), {0x01, 'F', 'd'});
        return CompileExpression(rest, false, out, endsInNumber, error);
    }
    if (word == "set") {
        size_t sp = rest.find(' ');
        uint8_t code = 0;
        if (sp == std::string::npos || !ParseCode(rest.substr(0, sp), code)) {
            error = "{set CODE E} needs a code";
            return false;
        }
        // The target is a bare argument code without a sub-code, followed directly by the value:
        // {set p0 5} gives 01 4D 02 01 35.
        out.insert(out.end(), {0x01, 'M', 0x02, code});
        return CompileExpression(rest.substr(sp + 1), false, out, endsInNumber, error);
    }
    if (word == "ret" || word == "skip") {
        out.push_back(0x01);
        out.push_back(word == "ret" ? 'R' : 'S');
        return CompileExpression(rest, false, out, endsInNumber, error);
    }
    if (word == "if" || word == "elif") {
        // The condition follows the marker without a closing byte, so endsInNumber matters here as
        // well: text right after {if @p0 > 3} may not start with a digit.
        PushStatement(out, word == "if" ? 4 : 9);
        return CompileExpression(rest, true, out, endsInNumber, error);
    }
    static const struct {
        const char* word;
        uint8_t kind;
    } kMarkers[] = {{"else", 8}, {"endif", 5}, {"end", 5}, {"open", 6}, {"close", 7}};
    for (const auto& m : kMarkers) {
        // Markers take no argument; with one, the escape falls through to the error below.
        if (word == m.word && rest.empty()) {
            PushStatement(out, m.kind);
            return true;
        }
    }
    error = "an unknown escape {" + body + "}";
    return false;
}

}  // namespace

// Gathers ordinary characters in `plain` and converts them in runs. Each run is flushed before a
// code is written, which keeps text and codes in source order. `out` is cleared at the start and
// may hold a partial text after a failure.
bool CompileMessageText(const std::string& utf8, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    std::string plain;
    bool afterNumber = false;
    auto flush = [&]() -> bool {
        if (plain.empty()) return true;
        std::string big5;
        if (!ToBig5(plain, big5)) {
            error = "text outside Big5: \"" + plain + "\"";
            return false;
        }
        // Numbers are stored as bare digits with no end mark: {wait 5} followed by the text "0"
        // would leave 35 30, which reads as 50.
        if (afterNumber && std::isdigit(static_cast<unsigned char>(big5[0]))) {
            error = "a digit right after an expression that ends in a number would join it";
            return false;
        }
        for (unsigned char c : big5) {
            if (c < 0x20) {
                error = "control characters are written as escapes";
                return false;
            }
        }
        out.insert(out.end(), big5.begin(), big5.end());
        plain.clear();
        afterNumber = false;
        return true;
    };
    // Scanning by bytes works because UTF-8 never uses ASCII values inside a longer character. In
    // Big5 a second byte can equal a backslash or a brace, so the conversion has to come after
    // this scan.
    for (size_t i = 0; i < utf8.size(); ++i) {
        char c = utf8[i];
        if (c == '\\') {
            if (i + 1 >= utf8.size()) {
                error = "a lone backslash at the end";
                return false;
            }
            char e = utf8[++i];
            if (e == 'n' || e == 't') {
                if (!flush()) return false;
                out.push_back(e == 'n' ? 0x0A : 0x09);
                // The control byte just written separates the number from any digit that follows.
                afterNumber = false;
            } else if (e == '\\' || e == '{' || e == '}') {
                plain += e;
            } else {
                error = std::string("an unknown escape \\") + e;
                return false;
            }
        } else if (c == '{') {
            // The first } closes the escape, so its body cannot contain one.
            size_t close = utf8.find('}', i);
            if (close == std::string::npos) {
                error = "an escape without its }";
                return false;
            }
            if (!flush()) return false;
            bool endsInNumber = false;
            if (!CompileEscape(utf8.substr(i + 1, close - i - 1), out, endsInNumber, error)) return false;
            afterNumber = endsInNumber;
            i = close;
        } else if (c == '}') {
            error = "a } without its {";
            return false;
        } else {
            plain += c;
        }
    }
    if (!flush()) return false;
    // DumpMessageFile refuses a text that does not end in these three bytes.
    PushStatement(out, 5);
    return true;
}

// Lays out a 16-bit count, one 32-bit offset per text and then the texts, all low byte first. The
// count is the highest key plus one: keys 0 and 2 give 3 entries, and the first text starts at 2 +
// 4 * 3 = 14. CompileMessageSource passes keys of 0..999, so the count fits its two bytes.
std::vector<uint8_t> BuildMessageFileImage(const std::map<uint32_t, std::vector<uint8_t>>& texts, uint32_t fileNumber) {
    uint32_t count = texts.empty() ? 0 : texts.rbegin()->first + 1;
    std::vector<uint8_t> image(2 + 4 * count);
    image[0] = static_cast<uint8_t>(count & 0xFF);
    image[1] = static_cast<uint8_t>(count >> 8);
    for (uint32_t i = 0; i < count; ++i) {
        // The text is appended next, so the present size of the image is its offset from the start
        // of the file.
        uint32_t offset = static_cast<uint32_t>(image.size());
        for (int b = 0; b < 4; ++b) image[2 + 4 * i + b] = static_cast<uint8_t>(offset >> (8 * b));
        auto it = texts.find(i);
        if (it != texts.end()) {
            image.insert(image.end(), it->second.begin(), it->second.end());
        } else {
            char name[32];
            std::snprintf(name, sizeof name, "〔訊息%05u〕", fileNumber * 1000 + i);
            std::vector<uint8_t> placeholder;
            std::string error;
            CompileMessageText(name, placeholder, error);
            image.insert(image.end(), placeholder.begin(), placeholder.end());
        }
    }
    return image;
}

// Replaces each byte by its table entry regardless of position, count and offsets included. It
// therefore runs on the finished image.
void ScrambleMessageImage(std::vector<uint8_t>& image) {
    for (uint8_t& b : image) b = codec::kMessageTable[b];
}

// Undoes ScrambleMessageImage with a table turned round. This needs kMessageTable to hold each
// byte value exactly once.
void DescrambleMessageImage(std::vector<uint8_t>& image) {
    uint8_t inverse[256];
    for (int i = 0; i < 256; ++i) inverse[codec::kMessageTable[i]] = static_cast<uint8_t>(i);
    for (uint8_t& b : image) b = inverse[b];
}

// Compiles a whole source, one text a line, and stops at the first error, which is reported with
// its line number. `stored` is set only on success, but `fileNumber` may already have changed when
// a later line fails.
bool CompileMessageSource(const std::string& source, std::vector<uint8_t>& stored, uint32_t& fileNumber,
                          std::string& error) {
    std::map<uint32_t, std::vector<uint8_t>> texts;
    std::istringstream in(source);
    std::string line;
    int lineNumber = 0;
    bool haveFile = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        // getline leaves the carriage return of a CR LF line end, which would otherwise count as a
        // control character in the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        uint64_t id = 0;
        std::string where = "line " + std::to_string(lineNumber) + ": ";
        // Only the first tab divides the line; a tab within the text has to be written as \t.
        if (tab == std::string::npos || !ParseUnsigned(line.substr(0, tab), 99999, id)) {
            error = where + "a line is ID<tab>text";
            return false;
        }
        // The id holds both numbers: 12034 is text 34 of file 12. All lines of a source must share
        // the file number.
        uint32_t number = static_cast<uint32_t>(id / 1000);
        if (haveFile && number != fileNumber) {
            error = where + "id " + std::to_string(id) + " belongs to another file";
            return false;
        }
        fileNumber = number;
        haveFile = true;
        if (texts.count(id % 1000)) {
            error = where + "id " + std::to_string(id) + " is given twice";
            return false;
        }
        std::vector<uint8_t> code;
        if (!CompileMessageText(line.substr(tab + 1), code, error)) {
            error.insert(0, where);
            return false;
        }
        texts[static_cast<uint32_t>(id % 1000)] = std::move(code);
    }
    if (!haveFile) {
        error = "no texts";
        return false;
    }
    stored = BuildMessageFileImage(texts, fileNumber);
    ScrambleMessageImage(stored);
    return true;
}

namespace {

// Source for the bytes of one text, up to its END.
std::string DumpText(const std::vector<uint8_t>& b, size_t pos) {
    // `plain` holds Big5 bytes until flush converts them, so that characters of two bytes are
    // converted whole.
    std::string out, plain;
    auto flush = [&]() {
        out += plat::Big5ToUtf8(plain);
        plain.clear();
    };
    auto raw = [&](std::initializer_list<uint8_t> bytes) {
        flush();
        out += "{x";
        for (uint8_t v : bytes) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", v);
            out += hex;
        }
        out += "}";
    };
    while (pos < b.size()) {
        uint8_t c = b[pos];
        if (c >= 0x20) {
            // These three have a meaning in the source, so they are written with a backslash, as
            // CompileMessageText expects.
            if (c == '{' || c == '}' || c == '\\') {
                flush();
                out += '\\';
                out += static_cast<char>(c);
                ++pos;
                continue;
            }
            // A byte of A1..F9 is taken as the first half of a two-byte character unless it is the
            // last byte.
            size_t size = c >= 0xA1 && c <= 0xF9 && pos + 1 < b.size() ? 2 : 1;
            std::string piece(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + size));
            std::string back;
            // Bytes that do not come back as the same character are written raw.
            if ((size == 2 || c < 0x80) && ToBig5(plat::Big5ToUtf8(piece), back) && back == piece) {
                plain += piece;
            } else {
                for (size_t k = 0; k < size; ++k) raw({b[pos + k]});
            }
            pos += size;
            continue;
        }
        if (c == 0x0A) {
            flush();
            out += "\\n";
            ++pos;
        } else if (c == 0x1B && pos + 2 < b.size() && b[pos + 1] == 'C' && b[pos + 2] >= '0' && b[pos + 2] <= '9') {
            flush();
            out += "{c";
            out += static_cast<char>(b[pos + 2]);
            out += "}";
            pos += 3;
        } else {
            // Other control bytes are written raw one by one, while operand bytes from 20 upwards
            // come out as text: 02 01 41 becomes {x 02}{x 01}A. Raw escapes do not count as ending
            // in a number, so a digit may follow them.
            raw({c});
            ++pos;
        }
    }
    flush();
    return out;
}

}  // namespace

bool DumpMessageFile(const std::vector<uint8_t>& stored, uint32_t fileNumber, std::string& source) {
    std::vector<uint8_t> image = stored;
    DescrambleMessageImage(image);
    if (image.size() < 2) return false;
    uint32_t count = image[0] | (image[1] << 8);
    // Makes sure the whole offset table lies within the image before it is read.
    if (2 + 4ull * count > image.size()) return false;
    std::vector<uint32_t> offsets(count);
    for (uint32_t i = 0; i < count; ++i) {
        offsets[i] = image[2 + 4 * i] | (image[3 + 4 * i] << 8) | (image[4 + 4 * i] << 16) |
                     (static_cast<uint32_t>(image[5 + 4 * i]) << 24);
        if (offsets[i] >= image.size()) return false;
    }
    source.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // A text runs to the next text's start (or the file's end); its last
        // three bytes are its END.
        size_t end = image.size();
        // The end is searched among all offsets, so the texts need not be stored in the order of
        // their ids. Entries that share an offset are each dumped with the same text.
        for (uint32_t j = 0; j < count; ++j)
            if (offsets[j] > offsets[i] && offsets[j] < end) end = offsets[j];
        std::vector<uint8_t> text(image.begin() + offsets[i], image.begin() + static_cast<long>(end));
        // The END is taken off because CompileMessageText adds it again. One text without it fails
        // the whole dump, and `source` then holds only the texts before it.
        if (text.size() >= 3 && text[text.size() - 3] == 5 && text[text.size() - 2] == 5 && text.back() == 5)
            text.resize(text.size() - 3);
        else return false;
        source += std::to_string(fileNumber * 1000 + i) + "\t" + DumpText(text, 0) + "\n";
    }
    return true;
}

}  // namespace kit
