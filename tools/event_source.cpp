// The readable source of event files: its compiler (text to words) and its
// dump (words back to text). See event_writer.h for the language.
#include "tools/event_writer.h"
#include "tools/event_vocabulary.h"

#include "events/operands.h"
#include "platform/platform.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace kit {

namespace {

// ------------------------------------------------------------- references

enum RefKind {
    // This kind has no row in the name, bank or range tables, so its values are plain numbers in
    // both directions.
    REF_NUMBER,
    REF_PERSON,
    REF_PLACE,
    REF_COUNTRY,
    REF_PROVINCE,
    REF_ITEM,
    REF_GOODS,
    REF_ARMY,
    REF_FORCE,
    REF_FACTION,
    REF_HOUSE,
    REF_MBAND,
    REF_WBAND,
    REF_SECT,
    REF_POST,
    REF_RANK,
    REF_CARD,
    REF_SCENE,
    REF_CLASS
};

// A reference spelled by one fixed phrase. The same phrase can occur under several kinds with
// different codes: "any" is 2047 for a person, 1011 for a faction and 63 for a scene. A lookup
// must therefore match the kind as well as the name.
struct RefName {
    RefKind kind;
    const char* name;
    int code;
};
// RefText searches this table before the banks and ranges, so a code listed here is written with
// its phrase. Several codes repeat across kinds, such as 126 for a house, both bands and a sect,
// which is harmless because the kind is compared too.
const RefName kRefNames[] = {
    {REF_PERSON, "spouse", 2030},
    {REF_PERSON, "keeper", 2031},
    {REF_PERSON, "context person", 2037},
    {REF_PERSON, "context third person", 2038},
    {REF_PERSON, "candidate 0 0", 2039},
    {REF_PERSON, "candidate 0 1", 2040},
    {REF_PERSON, "candidate 0 2", 2041},
    {REF_PERSON, "candidate 1 0", 2042},
    {REF_PERSON, "candidate 1 1", 2043},
    {REF_PERSON, "candidate 1 2", 2044},
    {REF_PERSON, "faction head", 2045},
    {REF_PERSON, "protagonist", 2046},
    {REF_PERSON, "any", 2047},
    {REF_PLACE, "context target place", 474},
    {REF_PLACE, "context place", 475},
    {REF_PLACE, "home", 476},
    {REF_PLACE, "head home", 477},
    {REF_ARMY, "context target army", 122},
    {REF_ARMY, "context army", 123},
    {REF_ARMY, "context opposing army", 124},
    {REF_ARMY, "context value", 125},
    {REF_ARMY, "context attacking army", 126},
    {REF_FORCE, "protagonist lord", 875},
    {REF_FACTION, "protagonist faction", 1009},
    {REF_FACTION, "context faction", 1010},
    {REF_FACTION, "any", 1011},
    {REF_HOUSE, "protagonist house", 126},
    {REF_MBAND, "protagonist band", 126},
    {REF_WBAND, "protagonist band", 126},
    {REF_SECT, "protagonist sect", 126},
    {REF_POST, "protagonist post", 254},
    {REF_RANK, "protagonist rank", 30},
    {REF_CARD, "none", 4086},
    {REF_SCENE, "context facility", 62},
    {REF_SCENE, "any", 63},
    {REF_CLASS, "protagonist class", 62},
};

// Banks of variables that references read: "variable N" for N in
// [first, first + count) is code + (N - first).
struct RefBank {
    // One variable number can serve several kinds: "variable 42" is code 870 as a force but 980 as
    // a faction. The kind picks the row.
    RefKind kind;
    int first;
    int count;
    int code;
};
// The codes of the place rows do not join up. 478..482 belong to variables 62..66 and the next row
// starts at 485, so 483 and 484 have no variable. RefText writes such codes as bare numbers, which
// ParseRef accepts again.
const RefBank kRefBanks[] = {
    {REF_PERSON, 32, 5, 2032},  {REF_PLACE, 62, 5, 478},   {REF_PLACE, 67, 5, 485},   {REF_PLACE, 72, 5, 492},
    {REF_PLACE, 77, 5, 499},    {REF_PLACE, 87, 5, 506},   {REF_COUNTRY, 82, 5, 122}, {REF_PROVINCE, 107, 5, 10},
    {REF_ITEM, 92, 5, 1018},    {REF_GOODS, 102, 5, 122},  {REF_ARMY, 118, 5, 117},   {REF_FORCE, 42, 5, 870},
    {REF_FACTION, 37, 5, 1004}, {REF_FACTION, 42, 5, 980}, {REF_FACTION, 47, 5, 986}, {REF_FACTION, 52, 5, 992},
    {REF_FACTION, 57, 5, 998},  {REF_HOUSE, 47, 5, 121},   {REF_MBAND, 52, 5, 121},   {REF_WBAND, 57, 5, 121},
    {REF_SECT, 123, 5, 61},     {REF_CARD, 97, 5, 4081},
};

// Ranges named by a word and a number: "lord 12" is force reference 82.
struct RefRange {
    RefKind kind;
    const char* word;
    int first;
    int count;
    int code;
};
// The number is checked against the count, not just added: "water band 14" is 965 + 14 = 979,
// while "water band 15" matches no row and is an unknown reference. In ranges of REF_HOUSE,
// REF_MBAND, REF_WBAND and REF_SECT the word is literally "name", as in "name 3".
const RefRange kRefRanges[] = {
    {REF_FORCE, "lord", 0, 800, 70},         {REF_FACTION, "person", 0, 800, 120},
    {REF_FACTION, "house", 0, 30, 920},      {REF_FACTION, "mountain band", 0, 15, 950},
    {REF_FACTION, "water band", 0, 15, 965}, {REF_HOUSE, "name", 0, 30, 50},
    {REF_MBAND, "name", 0, 15, 50},          {REF_WBAND, "name", 0, 15, 50},
    {REF_SECT, "name", 0, 31, 30},
};

// Maps the kind number of an operand to the tables that spell its reference. Five operand kinds
// share the place tables. A kind without a case falls back to REF_NUMBER, so its reference has to
// be written as a number.
RefKind RefKindOfOperand(int kind) {
    switch (kind) {
    case 3: return REF_PERSON;
    case 4:
    case 5:
    case 6:
    case 11:
    case 12: return REF_PLACE;
    case 13: return REF_COUNTRY;
    case 14: return REF_ITEM;
    case 15: return REF_GOODS;
    case 16: return REF_ARMY;
    case 17: return REF_FORCE;
    case 18: return REF_HOUSE;
    case 19: return REF_FACTION;
    case 20: return REF_MBAND;
    case 21: return REF_WBAND;
    case 22: return REF_SECT;
    case 23: return REF_PROVINCE;
    case 24: return REF_POST;
    case 30: return REF_CARD;
    case 33: return REF_CLASS;
    case 35: return REF_RANK;
    case 37: return REF_SCENE;
    default: return REF_NUMBER;
    }
}

// The cast to unsigned char is needed because isspace is undefined for negative values, and bytes
// of UTF-8 text above 0x7F are negative where char is signed.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Accepts a whole trimmed token and refuses trailing characters, so "12x" fails. Base 0 lets the
// prefix choose the radix: "0x1F" is 31 and a leading zero means octal, so "010" is 8. On failure
// `value` may already have been overwritten, so callers should use it only after a true result.
bool ParseNumber(const std::string& text, long long& value) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(t.c_str(), &end, 0);
    return end && *end == 0;
}

// Turns the text of a reference into its code for the given kind, trying a bare number, then the
// fixed phrases, then "variable N", then the ranges. It does not check that the code fits a field.
// Callers test that afterwards, since widths differ from field to field.
bool ParseRef(RefKind kind, const std::string& text, int& code, std::string& error) {
    const std::string t = Trim(text);
    long long n;
    // A bare number is taken as the code itself for any kind. This is what lets RefText fall back
    // to a number for codes that have no spelling.
    if (ParseNumber(t, n)) {
        code = static_cast<int>(n);
        return true;
    }
    for (const RefName& r : kRefNames)
        if (r.kind == kind && t == r.name) {
            code = r.code;
            return true;
        }
    if (t.rfind("variable ", 0) == 0 && ParseNumber(t.substr(9), n)) {
        for (const RefBank& b : kRefBanks)
            if (b.kind == kind && n >= b.first && n < b.first + b.count) {
                // For a person, "variable 34" finds the row that starts at 32 with code 2032 and
                // gives 2032 + 34 - 32 = 2034.
                code = b.code + static_cast<int>(n) - b.first;
                return true;
            }
        // A well-formed "variable N" with no bank for this kind stops here instead of falling
        // through to the ranges, so the message can say that the variable exists but does not suit
        // the reference.
        error = "variable " + std::to_string(n) + " cannot stand for this kind of reference";
        return false;
    }
    for (const RefRange& r : kRefRanges) {
        // The space is part of the prefix, so the word must be complete and separated from its
        // number. "lord 12" passes with the rest "12" and gives 70 + 12 = 82.
        const std::string word = std::string(r.word) + " ";
        if (r.kind == kind && t.rfind(word, 0) == 0 && ParseNumber(t.substr(word.size()), n) && n >= r.first &&
            n < r.first + r.count) {
            code = r.code + static_cast<int>(n) - r.first;
            return true;
        }
    }
    error = "unknown reference \"" + t + "\"";
    return false;
}

// The inverse of ParseRef. Whatever spelling is chosen, ParseRef with the same kind must return
// the same code, so a new table row needs both directions to agree.
std::string RefText(RefKind kind, int code) {
    for (const RefName& r : kRefNames)
        if (r.kind == kind && r.code == code) return r.name;
    for (const RefBank& b : kRefBanks)
        if (b.kind == kind && code >= b.code && code < b.code + b.count)
            return "variable " + std::to_string(b.first + code - b.code);
    for (const RefRange& r : kRefRanges)
        if (r.kind == kind && code >= r.code && code < r.code + r.count)
            return std::string(r.word) + " " + std::to_string(r.first + code - r.code);
    return std::to_string(code);
}

// ----------------------------------------------------------------- operands

struct KindName {
    int kind;
    const char* name;
};
// The names of operand kinds that carry a reference, used both for the head of an operand and for
// the object kind of "fill". The index kinds are kept apart because their operands hold one large
// index and no attribute, mode or reference.
const KindName kKindNames[] = {
    {1, "var"},           {2, "local"},       {3, "person"},        {4, "place"},      {5, "castle"},
    {6, "town"},          {11, "seafort"},    {12, "mountainfort"}, {13, "country"},   {14, "item"},
    {15, "goods"},        {16, "army"},       {17, "force"},        {18, "house"},     {19, "faction"},
    {20, "mountainband"}, {21, "waterband"},  {22, "sect"},         {23, "province"},  {24, "post"},
    {29, "situation"},    {30, "card"},       {32, "job"},          {33, "class"},     {34, "commission"},
    {35, "rank"},         {36, "truth"},      {37, "scene"},        {38, "category"},  {39, "eventjob"},
    {41, "weather"},      {43, "itemkind"},   {44, "itemtype"},     {45, "policy"},    {47, "gameover"},
    {48, "gameclear"},    {49, "targetkind"}, {50, "battlekind"},   {51, "battleend"}, {52, "clanfall"},
};
const KindName kIndexKindNames[] = {{25, "done"}, {26, "flag"}, {27, "days"}, {28, "recno"}, {46, "chapter"}};

// Falls back to "kindN" for numbers that have no name, limited to 0..127. NameOfKind writes the
// same form, so an unnamed kind survives a dump and a new compile. A name from the index kinds is
// not found here: "flag" gives -1, although "kind26" is accepted.
int KindOfName(const std::string& name) {
    for (const KindName& k : kKindNames)
        if (name == k.name) return k.kind;
    if (name.rfind("kind", 0) == 0) {
        long long n;
        if (ParseNumber(name.substr(4), n) && n >= 0 && n < 128) return static_cast<int>(n);
    }
    return -1;
}

std::string NameOfKind(int kind) {
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "kind" + std::to_string(kind);
}

// Splits "a; b(c; d); e" at the top-level separators.
std::vector<std::string> SplitTop(const std::string& s, char sep) {
    // The result has at least one element even for an empty string, because the last piece is
    // pushed after the loop. AssembleOperandAt relies on this when it reads parts[0].
    std::vector<std::string> parts;
    int depth = 0;
    bool quoted = false;
    std::string current;
    for (char c : s) {
        // Separators and brackets inside quotes are ordinary characters. Without this test a ';'
        // or '(' in a quoted part would split it or upset the depth.
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '(') ++depth;
        if (!quoted && c == ')') --depth;
        if (!quoted && depth == 0 && c == sep) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(current);
    return parts;
}

// Appends the words of one operand: a constant, word(N), an index kind such as flag(N), or
// KIND.ATTRIBUTE~MODE(REFERENCE; ARGUMENT; ...). Arguments are operands themselves and follow
// their parent depth first. On failure some words may already have been appended, so the caller
// has to give up the whole command.
bool AssembleOperandAt(const std::string& source, std::vector<uint32_t>& words, std::string& error, int depth) {
    const std::string text = Trim(source);
    // The same limit is applied by OperandWords when a file is dumped, so an operand accepted here
    // is not refused there for its depth.
    if (depth > OPERAND_NESTING_LIMIT) {
        error = "operand arguments nest too deep";
        return false;
    }
    long long n;
    if (ParseNumber(text, n)) {
        // The bounds are those of a signed 20-bit number, -2^19 to 2^19 - 1. A larger value has to
        // be supplied another way, for instance through a variable.
        if (n < -524288 || n > 524287) {
            error = "constant " + text + " is out of range -524288..524287";
            return false;
        }
        words.push_back(MakeConstantOperand(static_cast<int32_t>(n)));
        return true;
    }
    const size_t open = text.find('(');
    // An empty text has no '(' either, so the first test ends the condition before back() is
    // called on an empty string.
    if (open == std::string::npos || text.back() != ')') {
        error = "cannot read operand \"" + text + "\"";
        return false;
    }
    std::string head = Trim(text.substr(0, open));
    const std::string inner = text.substr(open + 1, text.size() - open - 2);
    // Places a word exactly as given. OperandText uses this form for words with bits that the
    // other spellings cannot express.
    if (head == "word") {
        if (!ParseNumber(inner, n)) {
            error = "word() takes a number";
            return false;
        }
        words.push_back(static_cast<uint32_t>(n));
        return true;
    }
    for (const KindName& k : kIndexKindNames)
        if (head == k.name) {
            // The index fills 24 bits, hence the upper bound 0xFFFFFF.
            if (!ParseNumber(inner, n) || n < 0 || n > 0xFFFFFF) {
                error = std::string(k.name) + "() takes an index 0..16777215";
                return false;
            }
            words.push_back(MakeIndexOperand(k.kind, static_cast<uint32_t>(n)));
            return true;
        }
    int mode = 0;
    // The mode is cut off before the attribute is looked for, so it has to come last in the head:
    // "person.5~2(...)" gives mode 2, attribute 5 and kind "person".
    const size_t tilde = head.find('~');
    if (tilde != std::string::npos) {
        if (!ParseNumber(head.substr(tilde + 1), n) || n < 0 || n > 15) {
            error = "bad reference mode in \"" + head + "\"";
            return false;
        }
        mode = static_cast<int>(n);
        head = head.substr(0, tilde);
    }
    int attribute = 0;
    const size_t dot = head.find('.');
    const std::string attributeText = dot != std::string::npos ? head.substr(dot + 1) : std::string();
    if (dot != std::string::npos) head = head.substr(0, dot);
    const int kind = KindOfName(head);
    if (kind < 0) {
        error = "unknown operand kind \"" + head + "\"";
        return false;
    }
    if (dot != std::string::npos) {
        // By number, or by the vocabulary's name of the kind's attribute.
        if (ParseNumber(attributeText, n)) {
            if (n < 0 || n > 255) {
                error = "bad attribute in \"" + text + "\"";
                return false;
            }
            attribute = static_cast<int>(n);
        } else {
            // Attribute labels are a convenience of input. OperandText writes the attribute as a
            // number, so a label does not reappear in a dump.
            attribute = FindAttributeByLabel(kind, attributeText);
            if (attribute < 0) {
                error = "unknown attribute \"" + attributeText + "\" of " + head;
                return false;
            }
        }
    }
    std::vector<std::string> parts = SplitTop(inner, ';');
    // The first part is the reference and the remaining parts are arguments. In "KIND.4(keeper;
    // 7)" the reference is "keeper" and the single argument is the constant 7.
    std::string refText = Trim(parts[0]);
    RefKind refKind = RefKindOfOperand(kind);
    // For kinds 17 to 21 the prefix "head " is a spelling of mode 1, where the reference names a
    // person and not the force, house, faction or band itself. "faction(head keeper)" therefore
    // gets mode 1 and reference 2031. The prefix replaces a mode given with '~'.
    if (refText.rfind("head ", 0) == 0 && kind >= 17 && kind <= 21) {
        mode = 1;
        refText = refText.substr(5);
    }
    // Also reached by an explicit "~1", so "faction~1(keeper)" and "faction(head keeper)" produce
    // the same word.
    if (mode == 1 && kind >= 17 && kind <= 21) refKind = REF_PERSON;
    int reference = 0;
    if (!ParseRef(refKind, refText, reference, error)) return false;
    // The reference field is 13 bits wide. The check is needed here because ParseRef passes bare
    // numbers through without a limit.
    if (reference < 0 || reference > 8191) {
        error = "reference " + std::to_string(reference) + " is out of range 0..8191";
        return false;
    }
    words.push_back(MakeOperand(kind, attribute, mode, reference));
    // The count of arguments is not stored in the words. Readers derive it from kind and
    // attribute, so one argument too few or too many would shift everything that follows, which is
    // why the number must match exactly.
    const int arguments = IsAttributeOperandKind(kind) ? nGetAttributeArgumentCount(kind, attribute) : 0;
    if (static_cast<int>(parts.size()) - 1 != arguments) {
        error = "\"" + text + "\" takes " + std::to_string(arguments) + " argument(s)";
        return false;
    }
    for (size_t i = 1; i < parts.size(); ++i)
        if (!AssembleOperandAt(parts[i], words, error, depth + 1)) return false;
    return true;
}

// The length in words of the operand at words[at], or 0 when it does not fit
// before `end` or nests too deep.
size_t OperandWords(const std::vector<uint32_t>& words, size_t at, size_t end, int depth = 0) {
    // Zero serves as the failure value because a readable operand has at least one word. Arguments
    // pass it upwards, so one argument cut off by `end` makes the whole operand unreadable.
    if (at >= end || depth > OPERAND_NESTING_LIMIT) return 0;
    const uint32_t w = words[at];
    const int kind = OperandKindOf(w);
    size_t length = 1;
    if (!IsAttributeOperandKind(kind)) return 1;
    // Each argument starts where the previous one ended, and its own length may be more than one
    // because of nested arguments. The running sum is thus both the offset of the next argument
    // and the length so far.
    for (int i = 0; i < nGetAttributeArgumentCount(kind, OperandAttributeOf(w)); ++i) {
        const size_t arg = OperandWords(words, at + length, end, depth + 1);
        if (arg == 0) return 0;
        length += arg;
    }
    return length;
}

std::string WordText(uint32_t w) {
    char b[24];
    std::snprintf(b, sizeof b, "word(0x%08X)", w);
    return b;
}

// Writes the operand at words[at] in the form that AssembleOperandAt reads. It does no bounds
// checks of its own, so OperandWords must have returned a nonzero length for this position first.
std::string OperandText(const std::vector<uint32_t>& words, size_t at) {
    const uint32_t w = words[at];
    const int kind = OperandKindOf(w);
    // Bits that no field reads keep the operand in its plain word form.
    if (kind == 0) return (w >> 27) != 0 ? WordText(w) : std::to_string(OperandConstantOf(w));
    for (const KindName& k : kIndexKindNames)
        if (k.kind == kind)
            return (w >> 31) != 0 ? WordText(w) : std::string(k.name) + "(" + std::to_string(OperandIndexOf(w)) + ")";
    const int attribute = OperandAttributeOf(w);
    const int mode = OperandModeOf(w);
    std::string head = NameOfKind(kind);
    if (attribute != 0) head += "." + std::to_string(attribute);
    // Mode 1 of kinds 17 to 21 is shown by the "head " prefix and the person tables. Other nonzero
    // modes are shown as "~N", so exactly one of the two marks appears for a mode that is not
    // zero.
    const bool byHead = mode == 1 && kind >= 17 && kind <= 21;
    if (mode != 0 && !byHead) head += "~" + std::to_string(mode);
    const RefKind refKind = byHead ? REF_PERSON : RefKindOfOperand(kind);
    std::string text = head + "(" + (byHead ? "head " : "") + RefText(refKind, OperandReferenceOf(w));
    size_t next = at + 1;
    // Arguments are written in stored order, and OperandWords gives the step from one to the next,
    // since the text alone does not tell how many words an argument took.
    for (int i = 0; i < nGetAttributeArgumentCount(kind, attribute); ++i) {
        text += "; " + OperandText(words, next);
        next += OperandWords(words, next, words.size());
    }
    return text + ")";
}

// ------------------------------------------------------------------- texts

// Big5 bytes of a quoted UTF-8 text, NUL-terminated and padded to words.
bool AppendText(const std::string& quoted, std::vector<uint32_t>& words, std::string& error) {
    const std::string t = Trim(quoted);
    if (t.size() < 2 || t.front() != '"' || t.back() != '"') {
        error = "a text must be quoted";
        return false;
    }
    std::string utf8;
    // Escapes are resolved while the text is still UTF-8, where a backslash byte can only be a
    // backslash. In Big5 the second byte of a character can have that same value, so this cannot
    // be done after the conversion. "\n" becomes a line feed and another escaped character stands
    // for itself.
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i] == '\\' && i + 2 < t.size()) {
            const char c = t[++i];
            utf8 += c == 'n' ? '\n' : c;
        } else {
            utf8 += t[i];
        }
    }
    const std::string big5 = plat::Utf8ToBig5(utf8);
    // Converting back and comparing detects characters that Big5 cannot hold, which would
    // otherwise be changed silently in the words.
    if (plat::Big5ToUtf8(big5) != utf8) {
        error = "text outside Big5: \"" + utf8 + "\"";
        return false;
    }
    std::vector<uint8_t> bytes(big5.begin(), big5.end());
    // The NUL is added before the padding, so a text whose bytes fill whole words gets one word
    // more: "abc" takes one word and "abcd" takes two.
    bytes.push_back(0);
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    for (size_t i = 0; i < bytes.size(); i += 4) words.push_back(EventWordAt(bytes.data() + i));
    return true;
}

// The text at words[at..end) and the words it takes; false when no NUL ends it.
bool ReadText(const std::vector<uint32_t>& words, size_t at, size_t end, std::string& text, size_t& used) {
    std::string big5;
    for (size_t i = at; i < end; ++i) {
        // Bytes are taken from the lowest to the highest, so the word 0x00636261 reads as "abc".
        for (int b = 0; b < 4; ++b) {
            const char c = static_cast<char>(words[i] >> (8 * b));
            if (c == 0) {
                // Counts the word that holds the NUL, so `at + used` is the first word behind the
                // text.
                used = i - at + 1;
                // The padding must be zero for the text to come back the same.
                for (int r = b; r < 4; ++r)
                    if (((words[i] >> (8 * r)) & 0xFF) != 0) return false;
                std::string utf8 = plat::Big5ToUtf8(big5);
                // Bytes that do not survive the trip through UTF-8 make the text unreadable here.
                // The command then stays raw, and its original bytes are kept instead of a near
                // match.
                if (plat::Utf8ToBig5(utf8) != big5) return false;
                text = "\"";
                // Escapes just the three characters that AppendText would read differently: the
                // line feed, the quote and the backslash. A real line feed must not reach the
                // output, because the source is read line by line.
                for (char u : utf8) {
                    if (u == '\n') text += "\\n";
                    else if (u == '"' || u == '\\') text += std::string("\\") + u;
                    else text += u;
                }
                text += "\"";
                return true;
            }
            big5 += c;
        }
    }
    return false;
}

// The quoted texts of a line, each with its quotes ("a" "b\"c").
std::vector<std::string> QuotedTexts(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    // Characters between two texts are skipped without complaint, so callers depend on the number
    // of texts returned. A backslash skips the character behind it, which keeps an escaped quote
    // from ending the text. A text without a closing quote is dropped and so shows up as a wrong
    // count.
    while ((i = s.find('"', i)) != std::string::npos) {
        size_t j = i + 1;
        while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
        if (j >= s.size()) break;
        out.push_back(s.substr(i, j - i + 1));
        i = j + 1;
    }
    return out;
}

// ---------------------------------------------------- fixed-field commands

// Commands whose fields are bit ranges of one or two words: written as
// "NAME (FIELD) (FIELD) ...", each field a number or a reference name.
struct CommandField {
    // The index of the word within the command, followed by the lowest bit and the width. The low
    // eight bits of word 0 hold the command number, so fields in word 0 start at bit 8 or higher.
    int word;
    int shift;
    int bits;
    RefKind ref;
};
// One table row drives both directions, AssembleFixedCommand and FixedCommandText, so a change to
// a field changes reading and writing together. The order of `fields` is the order in the source
// line, which need not be the order of the bits: "picture" ends with bits 28..31 of word 0.
struct FixedCommand {
    const char* name;
    int op;
    int words;
    std::vector<CommandField> fields;
    int texts = 0;  // quoted texts behind the fields
};
const std::vector<FixedCommand>& FixedCommands() {
    // Commands with operands, blocks or a variable layout are not listed, since Compiler::Command
    // and Dumper::Command handle them by their own branches before they look here. A row added
    // with a name or number that those branches take would not be reached.
    static const std::vector<FixedCommand> table = {
        {"listselect", 26, 1, {{0, 8, 2, REF_NUMBER}, {0, 10, 22, REF_NUMBER}}},
        {"listcopy", 27, 1, {{0, 8, 2, REF_NUMBER}}},
        {"pick", 29, 1, {{0, 8, 7, REF_NUMBER}, {0, 15, 4, REF_NUMBER}}},
        {"goto", 46, 1, {{0, 8, 6, REF_NUMBER}}},
        {"leave", 47, 1, {}},
        {"death", 48, 1, {{0, 8, 11, REF_PERSON}}},
        {"takeover", 49, 1, {{0, 8, 11, REF_FORCE}, {0, 19, 11, REF_FORCE}}},
        {"holder", 53, 1, {{0, 8, 11, REF_PERSON}, {0, 19, 9, REF_PLACE}, {0, 28, 4, REF_NUMBER}}},
        {"hire", 54, 2, {{0, 8, 11, REF_PERSON}, {0, 19, 4, REF_NUMBER}, {1, 0, 11, REF_PERSON}}},
        {"release", 55, 1, {{0, 8, 11, REF_PERSON}, {0, 19, 9, REF_PLACE}, {0, 28, 1, REF_NUMBER}}},
        {"governor", 56, 2, {{0, 8, 11, REF_PERSON}, {0, 19, 7, REF_COUNTRY}, {1, 0, 9, REF_PLACE}}},
        {"demote", 57, 1, {{0, 8, 11, REF_PERSON}}},
        {"castlelord", 58, 1, {{0, 8, 11, REF_PERSON}, {0, 19, 9, REF_PLACE}}},
        {"unhold", 59, 1, {{0, 8, 9, REF_PLACE}}},
        {"placevalue", 61, 1, {{0, 8, 9, REF_PLACE}, {0, 17, 8, REF_NUMBER}}},
        {"seat", 63, 1, {{0, 8, 11, REF_FORCE}, {0, 19, 9, REF_PLACE}}},
        {"appoint", 64, 2, {{0, 8, 11, REF_PERSON}, {0, 19, 4, REF_NUMBER}, {1, 0, 11, REF_PERSON}}},
        {"headship", 78, 1, {{0, 8, 11, REF_PERSON}, {0, 19, 11, REF_PERSON}}},
        {"destination", 79, 1, {{0, 8, 6, REF_NUMBER}}},
        {"stepout", 80, 1, {}},
        {"restarttimer", 82, 1, {}},
        {"stop", 83, 1, {}},
        {"sect", 86, 1, {{0, 8, 7, REF_SECT}, {0, 15, 11, REF_PERSON}}},
        {"client", 88, 1, {{0, 8, 11, REF_HOUSE}, {0, 19, 11, REF_FORCE}}},
        {"widow", 89, 1, {{0, 8, 11, REF_PERSON}}},
        {"openjob",
         65,
         3,
         {{0, 8, 11, REF_PERSON},
          {0, 19, 11, REF_PERSON},
          {1, 0, 8, REF_NUMBER},
          {1, 8, 16, REF_NUMBER},
          {1, 24, 8, REF_NUMBER},
          {2, 0, 16, REF_NUMBER}}},
        {"eventjob",
         66,
         3,
         {{0, 8, 11, REF_PERSON},
          {0, 19, 11, REF_PERSON},
          {1, 0, 16, REF_NUMBER},
          {1, 16, 8, REF_NUMBER},
          {2, 0, 16, REF_NUMBER}},
         1},
        {"endjob", 67, 1, {{0, 8, 11, REF_PERSON}}},
        {"grant", 68, 1, {{0, 8, 1, REF_NUMBER}, {0, 9, 13, REF_NUMBER}}},
        {"fight",
         69,
         3,
         {{0, 8, 1, REF_NUMBER},
          {0, 9, 1, REF_NUMBER},
          {0, 10, 11, REF_PERSON},
          {0, 21, 11, REF_PERSON},
          {1, 0, 11, REF_PERSON},
          {1, 11, 11, REF_PERSON},
          {2, 0, 11, REF_PERSON},
          {2, 11, 11, REF_PERSON},
          {2, 22, 4, REF_NUMBER},
          {2, 26, 1, REF_NUMBER},
          {2, 27, 1, REF_NUMBER}}},
        {"game", 70, 1, {{0, 8, 8, REF_NUMBER}, {0, 16, 11, REF_PERSON}, {0, 27, 3, REF_NUMBER}}},
        {"asknumber",
         72,
         4,
         {{0, 8, 7, REF_NUMBER},
          {0, 15, 3, REF_NUMBER},
          {1, 0, 31, REF_NUMBER},
          {2, 0, 31, REF_NUMBER},
          {3, 0, 31, REF_NUMBER}},
         2},
        {"order", 73, 2, {{0, 8, 7, REF_ARMY}, {0, 15, 4, REF_NUMBER}, {0, 19, 9, REF_NUMBER}, {1, 0, 7, REF_NUMBER}}},
        {"jobtext", 74, 1, {{0, 8, 2, REF_NUMBER}}, 1},
        {"jobparams", 75, 1, {{0, 8, 4, REF_NUMBER}, {0, 12, 16, REF_NUMBER}}},
        {"sell", 76, 1, {{0, 8, 9, REF_PLACE}, {0, 17, 7, REF_GOODS}, {0, 24, 8, REF_NUMBER}}},
        {"disband", 85, 1, {{0, 8, 7, REF_ARMY}}},
        {"weapon", 87, 1, {{0, 8, 4, REF_NUMBER}}},
        {"music", 33, 1, {{0, 8, 6, REF_NUMBER}}},
        {"effect", 34, 1, {{0, 8, 9, REF_NUMBER}}},
        {"loop", 35, 1, {{0, 8, 9, REF_NUMBER}}},
        {"stoploop", 36, 1, {{0, 8, 9, REF_NUMBER}}},
        {"screen", 62, 1, {{0, 8, 5, REF_NUMBER}}},
        {"movie", 38, 1, {{0, 8, 24, REF_NUMBER}}},
        {"picture",
         39,
         2,
         {{0, 8, 4, REF_NUMBER},
          {0, 12, 16, REF_NUMBER},
          {1, 0, 16, REF_NUMBER},
          {1, 16, 16, REF_NUMBER},
          {0, 28, 4, REF_NUMBER}}},
        {"closepicture", 40, 1, {{0, 8, 4, REF_NUMBER}}},
        {"background", 41, 1, {{0, 8, 4, REF_NUMBER}, {0, 12, 16, REF_NUMBER}, {0, 28, 4, REF_NUMBER}}},
        {"closebackground", 42, 1, {{0, 8, 4, REF_NUMBER}}},
        {"blackout", 43, 1, {}},
        {"blackin", 44, 1, {}},
        {"transition", 45, 1, {{0, 8, 8, REF_NUMBER}}},
        {"travel", 81, 1, {{0, 8, 9, REF_PLACE}, {0, 17, 1, REF_NUMBER}}},
        {"removeperson", 84, 1, {{0, 8, 11, REF_PERSON}}},
        {"controls", 92, 1, {{0, 8, 1, REF_NUMBER}}},
    };
    return table;
}

const FixedCommand* FindFixedCommand(const std::string& name) {
    for (const FixedCommand& c : FixedCommands())
        if (name == c.name) return &c;
    return nullptr;
}

const FixedCommand* FindFixedCommand(int op) {
    for (const FixedCommand& c : FixedCommands())
        if (op == c.op) return &c;
    return nullptr;
}

// The "(a) (b)" fields of a line, without their brackets.
bool BracketFields(const std::string& s, std::vector<std::string>& out) {
    // An empty string has no fields and still succeeds, which suits commands such as "leave".
    // Anything other than blanks between the brackets is refused.
    size_t i = 0;
    while ((i = s.find_first_not_of(" \t", i)) != std::string::npos) {
        if (s[i] != '(') return false;
        // The first ')' closes the field, so brackets cannot nest. That is enough here because
        // fields are references or numbers, not operands.
        const size_t j = s.find(')', i);
        if (j == std::string::npos) return false;
        out.push_back(s.substr(i + 1, j - i - 1));
        i = j + 1;
    }
    return true;
}

// `line` is the command without its name. The words are built completely before they go into
// `out`, with the texts appended behind them. "takeover (lord 3) (lord 5)" becomes 49 | 73 << 8 |
// 75 << 19 = 0x02584931.
bool AssembleFixedCommand(const FixedCommand& c, const std::string& line, std::vector<uint32_t>& out,
                          std::string& error) {
    std::vector<std::string> args;
    const size_t quote = c.texts > 0 ? line.find('"') : std::string::npos;
    // Without a quote the position is npos and substr takes the whole line. Cutting at the quote
    // keeps brackets inside a text from being read as fields.
    const std::string rest = line.substr(0, quote);
    std::vector<std::string> texts;
    if (c.texts > 0) {
        if (quote != std::string::npos) texts = QuotedTexts(line.substr(quote));
        if (static_cast<int>(texts.size()) != c.texts) {
            error = std::string(c.name) + " takes " + std::to_string(c.texts) + " quoted text(s)";
            return false;
        }
    }
    if (!BracketFields(rest, args) || args.size() != c.fields.size()) {
        error = std::string(c.name) + " takes " + std::to_string(c.fields.size()) + " bracketed fields";
        return false;
    }
    std::vector<uint32_t> words(static_cast<size_t>(c.words), 0);
    words[0] = static_cast<uint32_t>(c.op);
    for (size_t k = 0; k < args.size(); ++k) {
        const CommandField& f = c.fields[k];
        int v = 0;
        if (!ParseRef(f.ref, args[k], v, error)) return false;
        // The limit is computed in 64 bits so that the 31-bit fields compare correctly. A value
        // that is too wide is refused, because its upper bits would run into the neighbouring
        // field.
        const uint64_t limit = 1ull << f.bits;
        if (v < 0 || static_cast<uint64_t>(v) >= limit) {
            error = "field " + std::to_string(k + 1) + " of " + c.name + " does not fit its " + std::to_string(f.bits) +
                    " bits";
            return false;
        }
        words[static_cast<size_t>(f.word)] |= static_cast<uint32_t>(v) << f.shift;
    }
    out.insert(out.end(), words.begin(), words.end());
    for (const std::string& t : texts)
        if (!AppendText(t, out, error)) return false;
    return true;
}

// The line of a fixed-field command, or empty when its words carry bits
// that no field names (then it stays raw).
std::string FixedCommandText(const FixedCommand& c, const std::vector<uint32_t>& w, size_t at, size_t to) {
    // A command cut off by the end of its block cannot be read, so it is left raw as well.
    if (at + static_cast<size_t>(c.words) > to) return std::string();
    std::vector<uint32_t> rebuilt(static_cast<size_t>(c.words), 0);
    rebuilt[0] = static_cast<uint32_t>(c.op);
    std::string line = c.name;
    for (const CommandField& f : c.fields) {
        // Shifting a 32-bit 1 by 32 is undefined, so a field of full width gets its mask directly.
        const uint32_t mask = f.bits >= 32 ? 0xFFFFFFFFu : (1u << f.bits) - 1;
        const uint32_t v = (w[at + static_cast<size_t>(f.word)] >> f.shift) & mask;
        rebuilt[static_cast<size_t>(f.word)] |= v << f.shift;
        line += " (" + RefText(f.ref, static_cast<int>(v)) + ")";
    }
    // The fields are put back together and compared with the original words. A "leave" with a
    // stray bit, 0x12F instead of 0x2F, rebuilds to 0x2F and differs, so an empty line is returned
    // and the bit is not lost.
    for (size_t k = 0; k < rebuilt.size(); ++k)
        if (rebuilt[k] != w[at + k]) return std::string();
    return line;
}

// --------------------------------------------------------------- operators

const char* const kOperators[] = {"+", "-",  "*",  "/",    "%",    "==",   "!=",  ">",
                                  "<", ">=", "<=", "op11", "op12", "op13", "op14"};

// Splits "A OP B" at the first top-level token that is one of `names`
// (null entries name nothing); false when there is none.
bool SplitAtOperator(const std::string& text, const char* const* names, int count, int& op, std::string& a,
                     std::string& b) {
    // The text is cut at blanks outside brackets, so an operand like "person(variable 32)" stays
    // one token and signs within arguments are not taken for the operator. Operators therefore
    // need blanks around them: "1+2" is one token.
    std::vector<std::string> tokens;
    int depth = 0;
    std::string current;
    for (char c : text) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (depth == 0 && c == ' ') {
            if (!current.empty()) tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) tokens.push_back(current);
    // The first and last token are left out, so both sides have something in them and a leading
    // sign is not an operator. Only one operator is split off; a second one stays in `b` and makes
    // its operand unreadable.
    for (size_t i = 1; i + 1 < tokens.size(); ++i)
        for (int o = 0; o < count; ++o)
            if (names[o] && tokens[i] == names[o]) {
                a.clear();
                b.clear();
                for (size_t k = 0; k < i; ++k) a += tokens[k] + " ";
                for (size_t k = i + 1; k < tokens.size(); ++k) b += tokens[k] + " ";
                op = o;
                return true;
            }
    return false;
}

// "A [OP B]" into (op, operand words); op 15 when there is no B.
bool AssembleExpression(const std::string& text, int& op, std::vector<uint32_t>& words, std::string& error) {
    std::string a, b;
    // A stands before B in the words, and Dumper::Expression reads them in that order. "3 == 5"
    // gives op 5 and two constant words.
    if (SplitAtOperator(text, kOperators, 15, op, a, b))
        return AssembleOperandAt(a, words, error, 0) && AssembleOperandAt(b, words, error, 0);
    // Number 15 marks the missing operator. It lies just past the 15 entries of kOperators, so no
    // written operator can produce it.
    op = 15;
    return AssembleOperandAt(text, words, error, 0);
}

// ------------------------------------------------------ id-list commands

// The comparisons of the list filters, by their number in the command word;
// 7 compares nothing, and numbers that no filter understands keep a name so
// that a file holding them still reads back.
const char* const kListComparisons[16] = {"==",   "!=",   "<",     "<=",    ">=",    ">",     "cmp6",  nullptr,
                                          "cmp8", "cmp9", "cmp10", "cmp11", "cmp12", "cmp13", "cmp14", "cmp15"};
// Its entry in kListComparisons is null, which SplitAtOperator skips, so a written test cannot
// come out as "no comparison".
constexpr uint32_t kNoComparison = 7;

// The commands that fill or narrow the main list by an attribute test:
// "fill KIND [where ATTRIBUTE CMP VALUE]", "filter|filterout|find ATTRIBUTE
// CMP VALUE". Word 1 holds the command's length in words; the value operand
// comes before the attribute operand.
struct ListTestCommand {
    // "fill" is the one row that takes an object kind, stored in bits 8..14. For the others those
    // bits stay zero, and the dump refuses them when they are set.
    const char* name;
    int op;
    bool takesKind;
};
const ListTestCommand kListTestCommands[] = {
    {"fill", 22, true},
    {"filter", 23, false},
    {"filterout", 24, false},
    {"find", 25, false},
};

const ListTestCommand* FindListTestCommand(const std::string& name) {
    for (const ListTestCommand& c : kListTestCommands)
        if (name == c.name) return &c;
    return nullptr;
}

const ListTestCommand* FindListTestCommand(int op) {
    for (const ListTestCommand& c : kListTestCommands)
        if (op == c.op) return &c;
    return nullptr;
}

// The comparison numbers differ from those of expressions: "<" is 2 here and 8 in kOperators. The
// two tables must not be exchanged.
bool AssembleListTest(const ListTestCommand& c, const std::string& rest, std::vector<uint32_t>& out,
                      std::string& error) {
    uint32_t w0 = static_cast<uint32_t>(c.op);
    std::string test = rest;
    if (c.takesKind) {
        const size_t space = rest.find(' ');
        const std::string kindName = rest.substr(0, space);
        const int kind = KindOfName(kindName);
        if (kindName.empty() || kind < 0) {
            error = "fill takes an object kind (person, castle, town, ...)";
            return false;
        }
        w0 |= static_cast<uint32_t>(kind) << 8;
        test = space == std::string::npos ? std::string() : Trim(rest.substr(space + 1));
        if (test.empty()) {
            // A fill without a test is two words: "fill person" gives 22 | 3 << 8 | 7 << 15 =
            // 0x38316, followed by the length 2.
            out.push_back(w0 | kNoComparison << 15);
            out.push_back(2);
            return true;
        }
        if (test.rfind("where ", 0) != 0) {
            error = "fill KIND [where ATTRIBUTE CMP VALUE]";
            return false;
        }
        test = Trim(test.substr(6));
    }
    int comparison = 0;
    std::string attribute, value;
    if (!SplitAtOperator(test, kListComparisons, 16, comparison, attribute, value)) {
        error = std::string(c.name) + " tests ATTRIBUTE CMP VALUE with CMP one of == != < <= >= >";
        return false;
    }
    std::vector<uint32_t> operands;
    // The operands are stored in the opposite order to the text, the value first and the attribute
    // second. The dump finds the attribute by stepping over the value.
    if (!AssembleOperandAt(value, operands, error, 0) || !AssembleOperandAt(attribute, operands, error, 0))
        return false;
    // The dump accepts a length word only when its upper 16 bits are zero, so a longer command is
    // refused here.
    if (2 + operands.size() > 0xFFFF) {
        error = std::string(c.name) + " is too long";
        return false;
    }
    out.push_back(w0 | static_cast<uint32_t>(comparison) << 15);
    out.push_back(static_cast<uint32_t>(2 + operands.size()));
    out.insert(out.end(), operands.begin(), operands.end());
    return true;
}

// The arrangements of the main list (command 28): by mode in bits 8..9,
// direction in bit 10, length in words from bit 11.
const char* const kArrangeNames[] = {"sort", "shuffle", "reverse"};

// `mode` is the index into kArrangeNames. Modes 1 and 2 are a single word, so "shuffle" is 28 | 1
// << 8 | 1 << 11 = 0x91C. "sort" adds the operand it sorts by.
bool AssembleArrange(int mode, const std::string& rest, std::vector<uint32_t>& out, std::string& error) {
    if (mode != 0) {
        if (!rest.empty()) {
            error = std::string(kArrangeNames[mode]) + " takes nothing";
            return false;
        }
        out.push_back(28 | static_cast<uint32_t>(mode) << 8 | 1u << 11);
        return true;
    }
    const size_t space = rest.find(' ');
    const std::string direction = rest.substr(0, space);
    if ((direction != "largest" && direction != "smallest") || space == std::string::npos) {
        error = "sort largest|smallest ATTRIBUTE";
        return false;
    }
    std::vector<uint32_t> attribute;
    if (!AssembleOperandAt(rest.substr(space + 1), attribute, error, 0)) return false;
    // The length counts this word too. With an attribute operand of one word, "sort smallest"
    // gives 28 | 0x400 | 2 << 11 = 0x141C.
    out.push_back(28 | (direction == "smallest" ? 1u << 10 : 0u) | static_cast<uint32_t>(1 + attribute.size()) << 11);
    out.insert(out.end(), attribute.begin(), attribute.end());
    return true;
}

// ----------------------------------------------------------------- compiler

struct Line {
    // The line number in the source, counted from 1. It is kept with the text because blank lines
    // and comments are dropped before compiling, so the index alone would not lead back to the
    // source.
    int number;
    std::string text;
};

// A recursive descent over the prepared lines, with m_at as the single read position. File calls
// Event and Block, Block calls Command, and Command returns to Block through Nested. A method that
// succeeds leaves m_at behind what it read, and one that fails returns false at once up to the
// caller.
class Compiler {
public:
    // Keeps a reference to the caller's error string, which must outlive the compiler.
    Compiler(std::vector<Line> lines, std::string& error) : m_lines(std::move(lines)), m_error(error) {}

    // Names the line at m_at, so a command must advance m_at only after its last check, or the
    // error would point at the following line. Past the end the last line is named, and with no
    // lines at all the number is 0. It returns false so that callers can return it directly.
    bool Fail(const std::string& what) {
        const int line = m_at < m_lines.size() ? m_lines[m_at].number : m_lines.empty() ? 0 : m_lines.back().number;
        m_error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    bool AtEnd() const { return m_at >= m_lines.size(); }
    const std::string& Current() const { return m_lines[m_at].text; }

    // A block up to its "end" line; appends the block and its terminator.
    bool Block(std::vector<uint32_t>& out, bool selectBody = 0, int selectKind = 0) {
        // The loop comes to an end because a successful Command moves m_at forward by at least one
        // line.
        while (true) {
            if (AtEnd()) return Fail("a block has no end");
            const std::string line = Current();
            if (line == "end") {
                ++m_at;
                out.push_back(0);
                return true;
            }
            // "noend" marks a block whose words lack the closing zero, which the dump writes for
            // such data. It takes the "end" line along but adds no terminator.
            if (line == "noend") {
                ++m_at;
                if (AtEnd() || Current() != "end") return Fail("noend must close its block");
                ++m_at;
                return true;
            }
            if (!Command(out, selectBody, selectKind)) return false;
        }
    }

    // A command that owns a sub-block: word 0 then the block; the length goes
    // into word 0 by `store`.
    bool Nested(std::vector<uint32_t>& out, uint32_t w0, const std::vector<uint32_t>& before, int kindOfBody,
                uint32_t (*store)(uint32_t w0, size_t words, size_t bodyIndex)) {
        // The body is assembled in its own vector because word 0 holds the total length and has to
        // be written before the body. The heading line is passed first, so errors in the body name
        // their own lines.
        ++m_at;
        std::vector<uint32_t> body;
        if (!Block(body, kindOfBody != 0, kindOfBody)) return false;
        // The length covers word 0, the operands in `before` and the body with its terminator. An
        // empty "block" has the body {0}, hence two words: 0x201 and 0.
        const size_t words = 1 + before.size() + body.size();
        out.push_back(store(w0, words, 1 + before.size()));
        out.insert(out.end(), before.begin(), before.end());
        out.insert(out.end(), body.begin(), body.end());
        return true;
    }

    // Here "any" is 1023, while for person references it is 2047. The dump turns 1023 back into
    // "any" and writes other selectors as numbers.
    bool Selector(const std::string& text, uint32_t& s) {
        if (Trim(text) == "any") {
            s = 1023;
            return true;
        }
        long long n;
        if (!ParseNumber(text, n) || n < 0 || n > 2047) return Fail("a selector is a number 0..2047 or any");
        s = static_cast<uint32_t>(n);
        return true;
    }

    // Compiles the command at m_at, with its sub-blocks, into `out`. `selectKind` is 6 inside a
    // "select" and 8 inside "select protagonist". There the lines must be cases or raw words,
    // while the body of a case again takes ordinary commands.
    bool Command(std::vector<uint32_t>& out, bool selectBody, int selectKind) {
        const std::string line = Current();
        const size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : Trim(line.substr(space + 1));
        std::string error;
        // These helpers place the length at the bit where each command family keeps it. They are
        // passed as plain function pointers, so they must not capture anything.
        auto bits8 = [](uint32_t w0, size_t words, size_t) { return w0 | static_cast<uint32_t>(words) << 8; };
        auto bits19 = [](uint32_t w0, size_t words, size_t) { return w0 | static_cast<uint32_t>(words) << 19; };
        auto bits9 = [](uint32_t w0, size_t words, size_t) { return w0 | static_cast<uint32_t>(words) << 9; };
        auto high16 = [](uint32_t w0, size_t words, size_t) { return w0 | static_cast<uint32_t>(words) << 16; };
        // "if" and "while" also store where the body starts, in four bits. "if 1" with an empty
        // body gives 12 | 15 << 8 | 2 << 12 | 3 << 16 = 0x32F0C: no operator, body at word 2,
        // three words in all.
        auto bits16 = [](uint32_t w0, size_t words, size_t index) {
            return w0 | static_cast<uint32_t>(index) << 12 | static_cast<uint32_t>(words) << 16;
        };
        if (selectBody) {
            if (selectKind == 6 && word == "is") {
                std::vector<uint32_t> value;
                if (!AssembleOperandAt(rest, value, error, 0)) return Fail(error);
                // Bit 8 tells the two cases apart: it is set for "is", which has an operand in
                // front of its body, and clear for "otherwise", which has none.
                return Nested(out, 7 | 1u << 8, value, 0, bits9);
            }
            if (selectKind == 6 && line == "otherwise") return Nested(out, 7, {}, 0, bits9);
            if (selectKind == 8 && word == "who") {
                int ref = 0;
                // "any" is replaced before the lookup, because the person table would give 2047
                // while this case uses 1023.
                if (!ParseRef(REF_PERSON, rest == "any" ? "1023" : rest, ref, error)) return Fail(error);
                if (ref < 0 || ref > 2047) return Fail("a person reference is 0..2047");
                return Nested(out, 9 | static_cast<uint32_t>(ref) << 8, {}, 0, bits19);
            }
            // Raw words stay allowed in a select because the dump falls back to them for a case it
            // cannot read.
            if (word != "raw") return Fail("a select holds only its cases");
        }
        if (line == "block") return Nested(out, 1, {}, 0, bits8);
        // The whole line is compared, not just its first word. "loop" alone opens a block, while
        // "loop (12)" goes on to the fixed command of the same name and becomes 35 | 12 << 8.
        // Testing `word` here would hide that command.
        if (line == "loop") return Nested(out, 2, {}, 0, bits8);
        if (line == "all") return Nested(out, 14, {}, 0, bits8);
        if (line == "any") return Nested(out, 15, {}, 0, bits8);
        if (line == "nop") {
            out.push_back(32);
            ++m_at;
            return true;
        }
        if (word == "break") {
            uint32_t s;
            // Selector has already recorded the error with its line, so the result is just passed
            // on.
            if (!Selector(rest, s)) return false;
            out.push_back(3 | s << 8);
            ++m_at;
            return true;
        }
        if (word == "case" || word == "else") {
            uint32_t s;
            if (!Selector(rest, s)) return false;
            return Nested(out, (word == "case" ? 4u : 5u) | s << 8, {}, 0, bits19);
        }
        if (word == "select" || word == "select-off") {
            if (rest.rfind("protagonist", 0) == 0) {
                long long kind = 0;
                // The number behind "protagonist" is optional and counts as 0 when it is missing.
                // The dump leaves out a 0 in the same way.
                const std::string k = Trim(rest.substr(11));
                if (!k.empty() && (!ParseNumber(k, kind) || kind < 0 || kind > 255)) return Fail("bad select kind");
                return Nested(out, 8 | static_cast<uint32_t>(kind) << 8, {}, 8, high16);
            }
            std::vector<uint32_t> value;
            if (!AssembleOperandAt(rest, value, error, 0)) return Fail(error);
            // Bit 8 is the only difference between "select" and "select-off". The operand goes in
            // front of the cases, and the 6 passed on makes Block accept "is" and "otherwise".
            return Nested(out, word == "select" ? 6 | 1u << 8 : 6, value, 6, bits9);
        }
        if (word == "test") {
            int op;
            std::vector<uint32_t> operands;
            if (!AssembleExpression(rest, op, operands, error)) return Fail(error);
            // "test 3 == 5" has the operator number 5 and two operand words, so word 0 is 10 | 5
            // << 15 | 3 << 19 = 0x1A800A.
            out.push_back(10 | static_cast<uint32_t>(op) << 15 | static_cast<uint32_t>(1 + operands.size()) << 19);
            out.insert(out.end(), operands.begin(), operands.end());
            ++m_at;
            return true;
        }
        if (word == "set") {
            // The first '=' separates the variable from the expression, so later ones stay in the
            // expression: "set 4 = var(2) == 1" stores the result of the comparison.
            const size_t eq = rest.find('=');
            long long v;
            if (eq == std::string::npos || !ParseNumber(rest.substr(0, eq), v) || v < 0 || v > 127)
                return Fail("set takes a variable 0..127 and an expression");
            int op;
            std::vector<uint32_t> operands;
            if (!AssembleExpression(Trim(rest.substr(eq + 1)), op, operands, error)) return Fail(error);
            // The variable takes the seven bits that "test" leaves at zero. "set 4 = 7" has no
            // operator and one operand, which gives 11 | 4 << 8 | 15 << 15 | 2 << 19 = 0x17840B.
            out.push_back(11 | static_cast<uint32_t>(v) << 8 | static_cast<uint32_t>(op) << 15 |
                          static_cast<uint32_t>(1 + operands.size()) << 19);
            out.insert(out.end(), operands.begin(), operands.end());
            ++m_at;
            return true;
        }
        if (word == "if" || word == "while") {
            int op;
            std::vector<uint32_t> operands;
            if (!AssembleExpression(rest, op, operands, error)) return Fail(error);
            // The body's index, 1 plus the operand words, must fit the four bits that hold it.
            if (1 + operands.size() > 15) return Fail("the expression is too long for " + word);
            return Nested(out, (word == "if" ? 12u : 13u) | static_cast<uint32_t>(op) << 8, operands, 0, bits16);
        }
        if (word == "let") {
            // The blanks are part of the separator. The target is taken from the left of it and
            // the value from the right, though the words hold them the other way round.
            const size_t eq = rest.find(" = ");
            if (eq == std::string::npos) return Fail("let TARGET = VALUE");
            const std::string target = rest.substr(0, eq), value = Trim(rest.substr(eq + 3));
            std::vector<uint32_t> operands;
            uint32_t w0 = 16;
            long long n;
            if (ParseNumber(value, n)) {
                if (n < -524288 || n > 524287) return Fail("the number is out of range");
                // A number is kept in word 0 itself, as 20 bits in two's complement from bit 10.
                // -1 becomes 0x3FFFFC10, and the source bits 8..9 stay 0. No operand word is spent
                // on it.
                w0 |= (static_cast<uint32_t>(n) & 0xFFFFF) << 10;
            } else if (value.rfind("var ", 0) == 0 && ParseNumber(value.substr(4), n) && n >= 0 && n < 128) {
                // "var 5" with a blank is the short form: source 1 with the variable number in
                // word 0, here 0x1510. "var(5)" with brackets does not match it and is stored as
                // an operand with source 3.
                w0 |= 1u << 8 | static_cast<uint32_t>(n) << 10;
            } else {
                w0 |= 3u << 8;
                if (!AssembleOperandAt(value, operands, error, 0)) return Fail(error);
            }
            // The target comes after the value operand if there is one. When the value sits in
            // word 0, the target is the sole operand.
            if (!AssembleOperandAt(target, operands, error, 0)) return Fail(error);
            out.push_back(w0);
            out.insert(out.end(), operands.begin(), operands.end());
            ++m_at;
            return true;
        }
        if (word == "say" || word == "think" || word == "narrate") {
            // MODE [(SPEAKER) (LISTENER)] "text"
            const size_t quote = rest.find('"');
            if (quote == std::string::npos) return Fail(word + " needs a quoted text");
            std::istringstream head(rest.substr(0, quote));
            std::string mode;
            head >> mode;
            // 3 means that the mode was not recognised. It would fit the two bits, so it must be
            // refused here; the dump does not accept it either.
            const uint32_t m = mode == "wait" ? 0 : mode == "nowait" ? 1 : mode == "ask" ? 2 : 3;
            if (m == 3) return Fail("the mode is wait, nowait or ask");
            uint32_t w0 = (word == "say" ? 17u : word == "think" ? 18u : 19u) | m << 8;
            if (word == "say") {
                const std::string persons = rest.substr(0, quote);
                const size_t a = persons.find('('), b = persons.find(')');
                // A missing bracket carries npos on to `d`, so the single test below covers all
                // four positions.
                const size_t c = b == std::string::npos ? b : persons.find('(', b),
                             d = c == std::string::npos ? c : persons.find(')', c);
                if (d == std::string::npos) return Fail("say MODE (SPEAKER) (LISTENER) \"text\"");
                int speaker, listener;
                if (!ParseRef(REF_PERSON, persons.substr(a + 1, b - a - 1), speaker, error) ||
                    !ParseRef(REF_PERSON, persons.substr(c + 1, d - c - 1), listener, error))
                    return Fail(error);
                if (speaker < 0 || speaker > 2047 || listener < 0 || listener > 2047)
                    return Fail("a person reference is 0..2047");
                // The two persons fill the rest of the word, 11 bits each. "say ask (keeper)
                // (any)" gives 17 | 2 << 8 | 2031 << 10 | 2047 << 21 = 0xFFFFBE11.
                w0 |= static_cast<uint32_t>(speaker) << 10 | static_cast<uint32_t>(listener) << 21;
            }
            out.push_back(w0);
            if (!AppendText(rest.substr(quote), out, error)) return Fail(error);
            ++m_at;
            return true;
        }
        if (line == "endtalk") {
            out.push_back(20);
            ++m_at;
            return true;
        }
        if (word == "menu") {
            // menu "a" "b" ...: the chosen entry becomes the selector.
            std::vector<uint32_t> texts;
            uint32_t n = 0;
            for (const std::string& t : QuotedTexts(rest)) {
                if (!AppendText(t, texts, error)) return Fail(error);
                ++n;
            }
            if (n == 0 || n > 255) return Fail("menu takes 1..255 quoted texts");
            // The number of texts is stored because the texts follow one another with nothing but
            // their NUL and padding between them. Eight bits hold it, hence the limit of 255.
            out.push_back(21 | n << 8);
            out.insert(out.end(), texts.begin(), texts.end());
            ++m_at;
            return true;
        }
        if (word == "register") {
            long long n;
            const size_t quote = rest.find('"');
            if (quote == std::string::npos || !ParseNumber(Trim(rest.substr(0, quote)), n) || n < 0 || n > 255)
                return Fail("register N \"text\"");
            out.push_back(30 | static_cast<uint32_t>(n) << 8);
            if (!AppendText(rest.substr(quote), out, error)) return Fail(error);
            ++m_at;
            return true;
        }
        if (word == "gameend") {
            if (rest != "lost" && rest != "over") return Fail("gameend lost|over");
            out.push_back(rest == "lost" ? 31 : 31 | 1u << 8);
            ++m_at;
            return true;
        }
        if (word == "message" || word == "eventno") {
            long long n;
            if (!ParseNumber(rest, n) || n < 0 || n > 0xFFFFFFFFll) return Fail(word + " takes a number");
            // The number takes a full word of its own, so its whole unsigned 32-bit range is
            // allowed.
            out.push_back(word == "message" ? 77 : 91);
            out.push_back(static_cast<uint32_t>(n));
            ++m_at;
            return true;
        }
        if (word == "rename" || word == "disguise") {
            // rename (OFFICER) "surname" "given" "reading" "reading"
            // disguise MODE (SPEAKER) (LISTENER) "surname" "given" "line"
            const size_t quote = rest.find('"');
            if (quote == std::string::npos) return Fail(word + " needs quoted texts");
            std::string head = Trim(rest.substr(0, quote));
            uint32_t w0 = word == "rename" ? 60u : 90u;
            std::vector<std::string> fields;
            if (word == "disguise") {
                const size_t space = head.find(' ');
                const std::string mode = head.substr(0, space);
                const uint32_t m = mode == "wait" ? 0 : mode == "nowait" ? 1 : mode == "ask" ? 2 : 3;
                if (m == 3 || space == std::string::npos) return Fail("the mode is wait, nowait or ask");
                w0 |= m << 8;
                // What is left after the mode must be brackets alone, since BracketFields refuses
                // other words.
                head = head.substr(space + 1);
            }
            if (!BracketFields(head, fields) || fields.size() != (word == "rename" ? 1u : 2u))
                return Fail(word == "rename" ? "rename (OFFICER) and four texts"
                                             : "disguise MODE (SPEAKER) (LISTENER) and three texts");
            for (size_t k = 0; k < fields.size(); ++k) {
                int ref;
                if (!ParseRef(REF_PERSON, fields[k], ref, error)) return Fail(error);
                if (ref < 0 || ref > 2047) return Fail("a person reference is 0..2047");
                // "rename" keeps its one person from bit 8. "disguise" has the mode there and puts
                // its two persons at bits 10 and 21, the same layout as "say".
                w0 |= static_cast<uint32_t>(ref) << (word == "rename" ? 8 : k == 0 ? 10 : 21);
            }
            const std::vector<std::string> texts = QuotedTexts(rest.substr(quote));
            if (texts.size() != (word == "rename" ? 4u : 3u))
                return Fail(word + " takes " + (word == "rename" ? "four" : "three") + " texts");
            out.push_back(w0);
            for (const std::string& t : texts)
                if (!AppendText(t, out, error)) return Fail(error);
            ++m_at;
            return true;
        }
        if (const ListTestCommand* test = FindListTestCommand(word)) {
            if (!AssembleListTest(*test, rest, out, error)) return Fail(error);
            ++m_at;
            return true;
        }
        for (int mode = 0; mode < 3; ++mode)
            if (word == kArrangeNames[mode]) {
                if (!AssembleArrange(mode, rest, out, error)) return Fail(error);
                ++m_at;
                return true;
            }
        if (const FixedCommand* fixed = FindFixedCommand(word)) {
            if (!AssembleFixedCommand(*fixed, rest, out, error)) return Fail(error);
            ++m_at;
            return true;
        }
        if (word == "gold" || word == "wait") {
            long long n;
            if (!ParseNumber(Trim(rest), n) || n < -8388608 || n > 8388607)
                return Fail(word + " takes a number -8388608..8388607");
            // The mask keeps 24 bits of a negative number in two's complement: "gold -100" is
            // 0xFFFF9C47. The dump recovers the sign by shifting the word right as a signed value.
            out.push_back((word == "gold" ? 71u : 37u) | (static_cast<uint32_t>(n) & 0xFFFFFFu) << 8);
            ++m_at;
            return true;
        }
        if (word == "raw") {
            std::istringstream in(rest);
            std::string token;
            long long n;
            // The words are taken as they are, without any look at lengths or terminators. A block
            // of raw words still gets its closing zero from "end" unless "noend" comes first.
            while (in >> token) {
                if (!ParseNumber(token, n)) return Fail("raw takes numbers");
                out.push_back(static_cast<uint32_t>(n));
            }
            ++m_at;
            return true;
        }
        return Fail("unknown command \"" + word + "\"");
    }

    // Splits at the first colon, so the key cannot contain one but the value can.
    bool Field(const std::string& line, std::string& key, std::string& value) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return false;
        key = Trim(line.substr(0, colon));
        value = Trim(line.substr(colon + 1));
        return true;
    }

    // Reads one event up to its "end". Fields may come in any order, and the condition fields are
    // collected first and translated at the end, because their layout depends on the trigger,
    // which may be given after them.
    bool Event(EventSourceFile& file) {
        const size_t start = m_at++;
        EventSourceEvent e;
        std::map<std::string, std::string> conditions;
        bool haveTrigger = false;
        while (true) {
            if (AtEnd()) return Fail("an event has no end");
            const std::string line = Current();
            if (line == "end") {
                ++m_at;
                break;
            }
            if (line == "when") {
                ++m_at;
                if (!Block(e.occurrence)) return false;
                continue;
            }
            std::string key, value;
            if (!Field(line, key, value)) return Fail("expected FIELD: VALUE, when or end");
            long long n = 0;
            if (key == "trigger") {
                if (!ParseNumber(value, n) || n < 0 || n >= EVENT_TRIGGER_COUNT) return Fail("a trigger is 0..23");
                e.trigger = static_cast<int>(n);
                haveTrigger = true;
            } else if (key == "record") {
                if (!ParseNumber(value, n) || n < 0) return Fail("bad record");
                e.record = static_cast<uint32_t>(n);
            } else if (key == "flags") {
                if (ParseNumber(value, n)) {
                    // A numeric form exists so that bits other than the two named ones can be
                    // written. The value is cut to 16 bits.
                    e.flags = static_cast<uint32_t>(n) & 0xFFFF;
                } else {
                    std::istringstream in(value);
                    std::string f;
                    while (in >> f) {
                        if (f == "repeatable") e.flags |= 1;
                        else if (f == "quiet") e.flags |= 2;
                        else return Fail("flags are repeatable and quiet");
                    }
                }
            } else if (key == "done") {
                if (value == "none") e.doneBit = EVENT_DONE_BIT_NONE;
                else if (ParseNumber(value, n) && n >= 0) e.doneBit = static_cast<uint32_t>(n);
                else return Fail("done is a number or none");
            } else if (key == "chapter") {
                if (!ParseNumber(value, n) || n < 0) return Fail("bad chapter");
                e.chapter = static_cast<uint32_t>(n);
            } else {
                // Unknown keys are not refused yet. ConditionWords reports what the trigger does
                // not have, so a misspelt field such as "chaptr" appears there as a missing
                // condition field.
                conditions[key] = value;
            }
            ++m_at;
        }
        const size_t after = m_at;
        m_at = start;  // what the event as a whole lacks is told at its first line
        if (!haveTrigger) return Fail("an event needs its trigger");
        // An event without "when" gets the same single terminator that an empty "when" block
        // produces, so the two are equal afterwards.
        if (e.occurrence.empty()) e.occurrence.push_back(0);
        if (!ConditionWords(e.trigger, conditions, e.conditionWords)) return false;
        m_at = after;
        file.events.push_back(std::move(e));
        return true;
    }

    bool ConditionWords(int trigger, std::map<std::string, std::string>& fields, std::vector<uint32_t>& words);

    // Reads the top level of the source: header fields, events and records in any order. `file` is
    // filled as reading goes on, so after a failure it may hold the part that was read before the
    // error.
    bool File(EventSourceFile& file) {
        bool haveId = false;
        while (!AtEnd()) {
            const std::string line = Current();
            std::string key, value;
            if (line == "event") {
                if (!Event(file)) return false;
                continue;
            }
            if (line.rfind("record ", 0) == 0) {
                long long n;
                // The upper bound matters because the number directly sets the size of the record
                // list.
                if (!ParseNumber(line.substr(7), n) || n < 0 || n > 100000) return Fail("record N");
                // Records may come in any order and with gaps. Skipped numbers stay empty until
                // the end of the source, and a number used twice keeps the later block.
                if (file.records.size() <= static_cast<size_t>(n)) file.records.resize(static_cast<size_t>(n) + 1);
                ++m_at;
                std::vector<uint32_t> block;
                if (!Block(block)) return false;
                file.records[static_cast<size_t>(n)] = std::move(block);
                continue;
            }
            if (!Field(line, key, value)) return Fail("expected file:, maxima:, claims:, event or record");
            if (key == "file") {
                file.id = ParseEventFileId(value.c_str());
                char back[16];
                // The name is formatted again and compared, so just the spelling that the dump
                // writes is accepted.
                if (file.id == EVENT_FILE_NONE || !FormatEventFileName(file.id, back) || value != back)
                    return Fail("\"" + value + "\" is no event file name");
                haveId = true;
            } else if (key == "maxima") {
                std::istringstream in(value);
                for (int i = 0; i < 5; ++i) {
                    long long n;
                    std::string token;
                    if (!(in >> token) || !ParseNumber(token, n) || n < 0 || n > 0xFFFFFFFFLL)
                        return Fail("maxima takes five numbers");
                    file.maxima[i] = static_cast<uint32_t>(n);
                }
                file.maximaGiven = true;
            } else if (key == "claims") {
                std::istringstream in(value);
                std::string token;
                // Set before the numbers are read, so a "claims:" line without numbers counts as
                // given and differs from a missing line.
                file.claimsGiven = true;
                while (in >> token) {
                    long long n;
                    if (!ParseNumber(token, n) || n < 0) return Fail("claims are numbers");
                    file.claims.push_back(static_cast<uint32_t>(n));
                }
            } else {
                return Fail("unknown field \"" + key + "\"");
            }
            ++m_at;
        }
        if (!haveId) {
            m_at = 0;
            return Fail("the source names no file (file: ECF00000)");
        }
        // Fills the gaps with an empty block, so that a record named by no line still ends with
        // its terminator.
        for (auto& record : file.records)
            if (record.empty()) record.push_back(0);
        return true;
    }

private:
    std::vector<Line> m_lines;
    size_t m_at = 0;
    std::string& m_error;
};

// A field of a trigger-condition word: its key, bit position and width, and
// how its value reads.
struct ConditionField {
    const char* key;
    int word;
    int shift;
    int bits;
    RefKind ref;
};

// The layout of the condition words by trigger, shared by ConditionWords and ConditionText.
// "order" and "target kind" must stand before "target", because both readers go through the list
// once and use the earlier value to choose how the target is spelled. Triggers without a case have
// no fields.
std::vector<ConditionField> ConditionFieldsOf(int trigger) {
    switch (trigger) {
    case 1:
    case 2: return {{"kind", 0, 0, 4, REF_NUMBER}};
    case 3:
    case 6: return {{"place", 0, 0, 9, REF_PLACE}, {"facility", 0, 9, 6, REF_SCENE}};
    case 4:
    case 19: return {{"person", 0, 0, 11, REF_PERSON}};
    case 5:
    case 7:
    case 8: return {{"place", 0, 0, 9, REF_PLACE}};
    case 9:
    case 10:
        return {{"faction", 0, 0, 11, REF_FACTION},
                {"person", 0, 11, 11, REF_PERSON},
                {"order", 0, 22, 4, REF_NUMBER},
                {"target", 1, 0, 11, REF_NUMBER}};
    case 11:
    case 13:
    case 15:
    case 16: return {{"side a", 0, 0, 11, REF_FACTION}, {"side b", 0, 11, 11, REF_FACTION}};
    case 12:
    case 14:
        return {
            {"side a", 0, 0, 11, REF_FACTION}, {"side b", 0, 11, 11, REF_FACTION}, {"result", 0, 22, 4, REF_NUMBER}};
    case 20:
        return {{"faction", 0, 0, 11, REF_FACTION},
                {"target kind", 0, 11, 4, REF_NUMBER},
                {"target", 0, 15, 9, REF_NUMBER}};
    case 21: return {{"faction", 0, 0, 11, REF_FACTION}, {"fall", 0, 11, 4, REF_NUMBER}};
    default: return {};
    }
}

// The reference kind of a target field, by the order or target kind beside it.
RefKind TargetRefKind(int trigger, uint32_t kindValue) {
    // For these two triggers the order decides: with order 2 "target: variable 118" is an army
    // reference, 117, while with order 0 a place is expected and the same text is refused. Other
    // triggers use the numbering of "target kind" below.
    if (trigger == 9 || trigger == 10) {
        if (kindValue <= 1 || (kindValue >= 4 && kindValue <= 7)) return REF_PLACE;
        if (kindValue == 2 || kindValue == 3) return REF_ARMY;
        return REF_NUMBER;
    }
    if (kindValue == 0) return REF_PLACE;
    if (kindValue == 1) return REF_ARMY;
    return REF_NUMBER;
}

bool Compiler::ConditionWords(int trigger, std::map<std::string, std::string>& fields, std::vector<uint32_t>& words) {
    // The words start at zero, so a field that is left out has the value 0. For a target without
    // an order or target kind this means that it is read as a place.
    words.assign(EventConditionWordCount(trigger), 0);
    auto raw = fields.find("words");
    if (raw != fields.end()) {
        // The words as they stand, for conditions that no field spells.
        std::istringstream in(raw->second);
        std::string token;
        for (uint32_t& w : words) {
            long long n;
            if (!(in >> token) || !ParseNumber(token, n)) return Fail("words: takes one number per condition word");
            w = static_cast<uint32_t>(n);
        }
        fields.erase(raw);
        // The raw words already contain the fields, so giving both could contradict and is
        // refused.
        if (!fields.empty()) return Fail("words: stands alone");
        return true;
    }
    const std::vector<ConditionField> list = ConditionFieldsOf(trigger);
    uint32_t kindValue = 0;
    for (const ConditionField& f : list) {
        auto it = fields.find(f.key);
        if (it == fields.end()) continue;
        RefKind ref = f.ref;
        if (std::strcmp(f.key, "target") == 0) ref = TargetRefKind(trigger, kindValue);
        int value = 0;
        std::string error;
        if (!ParseRef(ref, it->second, value, error)) return Fail(error);
        if (value < 0 || value >= (1 << f.bits))
            return Fail(std::string(f.key) + " does not fit in " + std::to_string(f.bits) + " bits");
        if (std::strcmp(f.key, "order") == 0 || std::strcmp(f.key, "target kind") == 0)
            kindValue = static_cast<uint32_t>(value);
        words[f.word] |= static_cast<uint32_t>(value) << f.shift;
        // Used fields are removed, so what is left in the map at the end are the keys that this
        // trigger does not know.
        fields.erase(it);
    }
    if (!fields.empty())
        return Fail("trigger " + std::to_string(trigger) + " has no field \"" + fields.begin()->first + "\"");
    return true;
}

// -------------------------------------------------------------------- dump

class Dumper {
public:
    explicit Dumper(std::string& out) : m_out(out) {}

    void Put(int indent, const std::string& line) {
        m_out += std::string(2 * static_cast<size_t>(indent), ' ') + line + "\n";
    }

    void Raw(int indent, const std::vector<uint32_t>& w, size_t from, size_t to) {
        // Eight words to a line at most. An empty range writes no line at all.
        for (size_t i = from; i < to; i += 8) {
            std::string line = "raw";
            for (size_t k = i; k < std::min(to, i + 8); ++k) {
                char b[16];
                std::snprintf(b, sizeof b, " 0x%X", w[k]);
                line += b;
            }
            Put(indent, line);
        }
    }

    // Dumps words [from, to) as a block whose "end" line the caller writes.
    void Block(int indent, const std::vector<uint32_t>& w, size_t from, size_t to, int selectKind = 0) {
        size_t at = from;
        while (at < to) {
            const uint32_t w0 = w[at];
            // A word with command number 0 ends the block only in the last place. Further forward
            // no command has that number, so Command returns 0 and the rest goes out as raw words.
            if ((w0 & 0xFF) == 0 && at + 1 == to) return;  // the terminator
            const size_t length = Command(indent, w, at, to, selectKind);
            // Command must not have written anything when it returns 0, because the same words are
            // written again below as raw.
            if (length == 0) break;
            at += length;
        }
        // The commands filled the range exactly and no terminator was met, so the missing zero has
        // to be recorded.
        if (at >= to) {
            Put(indent, "noend");
            return;
        }
        // What cannot be read as commands stands as words.
        if (w[to - 1] == 0) {
            Raw(indent, w, at, to - 1);
        } else {
            Raw(indent, w, at, to);
            Put(indent, "noend");
        }
    }

    // Reads one or two operands that must fill [from, to) exactly. Spare words between the
    // operands and the end would be lost in the text, so they set `ok` to false and the command
    // stays raw.
    std::string Expression(int op, const std::vector<uint32_t>& w, size_t from, size_t to, bool& ok) {
        const size_t a = OperandWords(w, from, to);
        if (a == 0) return ok = false, std::string();
        if (op == 15) {
            ok = from + a == to;
            return OperandText(w, from);
        }
        const size_t b = OperandWords(w, from + a, to);
        ok = b != 0 && from + a + b == to && op < 15;
        if (!ok) return std::string();
        return OperandText(w, from) + " " + kOperators[op] + " " + OperandText(w, from + a);
    }

    std::string Selector(uint32_t s) { return s == 1023 ? "any" : std::to_string(s); }

    // Writes one command; its length in words, or 0 when it cannot be read.
    size_t Command(int indent, const std::vector<uint32_t>& w, size_t at, size_t to, int selectKind) {
        const uint32_t w0 = w[at];
        const int op = static_cast<int>(w0 & 0xFF);
        // Checks the stored length against the enclosing block before the first line is written,
        // so a refused command leaves no half-written heading. The body must have at least one
        // word.
        auto nested = [&](size_t length, size_t bodyFrom, const std::string& head, int bodyKind) -> size_t {
            if (length < 2 || at + length > to || bodyFrom >= at + length) return 0;
            Put(indent, head);
            Block(indent + 1, w, bodyFrom, at + length, bodyKind);
            Put(indent, "end");
            return length;
        };
        if (selectKind != 0) {
            if (selectKind == 6 && op == 7) {
                const size_t length = w0 >> 9;
                // With bits 0..8 equal to 7 this is the case without a value. Bit 8 set means that
                // a value operand stands before the body, which is stepped over to find the first
                // command.
                if ((w0 & 0x1FF) == 7) return nested(length, at + 1, "otherwise", 0);
                if ((w0 & 0x1FF) != (7 | 1u << 8)) return 0;
                // The operand may reach neither past the command nor past the enclosing block, so
                // the smaller of the two ends counts.
                const size_t value = OperandWords(w, at + 1, std::min(to, at + length));
                if (value == 0) return 0;
                return nested(length, at + 1 + value, "is " + OperandText(w, at + 1), 0);
            }
            if (selectKind == 8 && op == 9) {
                const uint32_t ref = (w0 >> 8) & 0x7FF;
                // "any" of a person case is 1023, not the 0x7FF of a condition.
                const std::string who = ref == 1023   ? std::string("any")
                                        : ref == 2047 ? std::string("2047")
                                                      : RefText(REF_PERSON, static_cast<int>(ref));
                return nested(w0 >> 19, at + 1, "who " + who, 0);
            }
            return 0;
        }
        switch (op) {
        case 1:
        case 2:
        case 14:
        case 15: {
            const char* names[] = {"", "block", "loop", "", "", "", "", "", "", "", "", "", "", "", "all", "any"};
            return nested(w0 >> 8, at + 1, names[op], 0);
        }
        case 3:
            // The selector has 11 bits from bit 8. Bits above it have no place in the text, so
            // such a word is left raw.
            if ((w0 >> 19) != 0) return 0;
            Put(indent, "break " + Selector((w0 >> 8) & 0x7FF));
            return 1;
        case 4:
        case 5:
            return nested(w0 >> 19, at + 1, std::string(op == 4 ? "case " : "else ") + Selector((w0 >> 8) & 0x7FF), 0);
        case 6: {
            const size_t length = w0 >> 9;
            const size_t value = OperandWords(w, at + 1, std::min(to, at + length));
            if (value == 0) return 0;
            return nested(length, at + 1 + value,
                          std::string((w0 >> 8) & 1 ? "select " : "select-off ") + OperandText(w, at + 1), 6);
        }
        case 8: {
            const uint32_t kind = (w0 >> 8) & 0xFF;
            return nested(w0 >> 16, at + 1, "select protagonist" + (kind ? " " + std::to_string(kind) : std::string()),
                          8);
        }
        case 10:
        case 11: {
            const size_t length = w0 >> 19;
            if (length < 2 || at + length > to) return 0;
            // "test" has no variable, so its bits 8..14 must be zero. For "set" the same bits are
            // the variable number.
            if (op == 10 && ((w0 >> 8) & 0x7F) != 0) return 0;
            bool ok = false;
            const std::string e = Expression(static_cast<int>((w0 >> 15) & 0xF), w, at + 1, at + length, ok);
            if (!ok) return 0;
            Put(indent, op == 10 ? "test " + e : "set " + std::to_string((w0 >> 8) & 0x7F) + " = " + e);
            return length;
        }
        case 12:
        case 13: {
            const size_t length = (w0 >> 16) & 0x1FF, body = (w0 >> 12) & 0xF;
            // Refuses stray bits above the 9-bit length, a body index that leaves no room for an
            // operand, and a body that would start outside the command.
            if ((w0 >> 25) != 0 || body < 2 || length <= body || at + length > to) return 0;
            bool ok = false;
            const std::string e = Expression(static_cast<int>((w0 >> 8) & 0xF), w, at + 1, at + body, ok);
            if (!ok) return 0;
            return nested(length, at + body, std::string(op == 12 ? "if " : "while ") + e, 0);
        }
        case 16: {
            const uint32_t source = (w0 >> 8) & 3;
            if ((w0 >> 30) != 0 || source == 2) return 0;
            size_t length = 1;
            std::string value;
            if (source == 3) {
                const size_t v = OperandWords(w, at + 1, to);
                if (v == 0) return 0;
                value = OperandText(w, at + 1);
                length += v;
            } else if (source == 1) {
                const uint32_t n = (w0 >> 10) & 0xFFFFF;
                if (n > 127) return 0;
                value = "var " + std::to_string(n);
            } else {
                // Shifting left by 2 brings the sign bit of the 20-bit number to the top, and the
                // signed shift right by 12 extends it. 0x3FFFFC10 becomes 0xFFFFF040 and then -1.
                value = std::to_string(static_cast<int32_t>(w0 << 2) >> 12);
            }
            const size_t t = OperandWords(w, at + length, to);
            if (t == 0) return 0;
            Put(indent, "let " + OperandText(w, at + length) + " = " + value);
            return length + t;
        }
        case 17:
        case 18:
        case 19: {
            const uint32_t mode = (w0 >> 8) & 3;
            // "think" and "narrate" have no persons, so bits from 10 upwards must be zero for
            // them. "say" uses all of those bits.
            if (mode == 3 || (op != 17 && (w0 >> 10) != 0)) return 0;
            std::string text;
            size_t used = 0;
            if (!ReadText(w, at + 1, to, text, used)) return 0;
            const char* modes[] = {"wait", "nowait", "ask"};
            std::string line = std::string(op == 17 ? "say " : op == 18 ? "think " : "narrate ") + modes[mode] + " ";
            if (op == 17)
                line += "(" + RefText(REF_PERSON, static_cast<int>((w0 >> 10) & 0x7FF)) + ") (" +
                        RefText(REF_PERSON, static_cast<int>(w0 >> 21)) + ") ";
            Put(indent, line + text);
            return 1 + used;
        }
        case 20:
            if (w0 != 20) return 0;
            Put(indent, "endtalk");
            return 1;
        case 21: {
            const uint32_t n = (w0 >> 8) & 0xFF;
            if (n == 0 || (w0 >> 16) != 0) return 0;
            std::string line = "menu";
            size_t length = 1;
            for (uint32_t k = 0; k < n; ++k) {
                std::string text;
                size_t used = 0;
                if (!ReadText(w, at + length, to, text, used)) return 0;
                line += " " + text;
                length += used;
            }
            Put(indent, line);
            return length;
        }
        case 30: {
            if ((w0 >> 16) != 0) return 0;
            std::string text;
            size_t used = 0;
            if (!ReadText(w, at + 1, to, text, used)) return 0;
            Put(indent, "register " + std::to_string((w0 >> 8) & 0xFF) + " " + text);
            return 1 + used;
        }
        case 31:
            if ((w0 & ~0x100u) != 31) return 0;
            Put(indent, w0 & 0x100 ? "gameend over" : "gameend lost");
            return 1;
        case 77:
        case 91:
            // The number sits in the second word, so word 0 must be the bare command number and
            // the second word must lie within the block.
            if (w0 != static_cast<uint32_t>(op) || at + 2 > to) return 0;
            Put(indent, std::string(op == 77 ? "message " : "eventno ") + std::to_string(w[at + 1]));
            return 2;
        case 71:
        case 37:
            Put(indent, std::string(op == 71 ? "gold " : "wait ") + std::to_string(static_cast<int32_t>(w0) >> 8));
            return 1;
        case 32:
            if (w0 != 32) return 0;
            Put(indent, "nop");
            return 1;
        case 60:
        case 90: {
            if (op == 60 && (w0 >> 19) != 0) return 0;
            if (op == 90 && ((w0 >> 8) & 3) == 3) return 0;
            std::string line;
            if (op == 60) {
                line = "rename (" + RefText(REF_PERSON, static_cast<int>((w0 >> 8) & 0x7FF)) + ")";
            } else {
                const char* modes[] = {"wait", "nowait", "ask"};
                line = std::string("disguise ") + modes[(w0 >> 8) & 3] + " (" +
                       RefText(REF_PERSON, static_cast<int>((w0 >> 10) & 0x7FF)) + ") (" +
                       RefText(REF_PERSON, static_cast<int>(w0 >> 21)) + ")";
            }
            size_t length = 1;
            for (int k = 0; k < (op == 60 ? 4 : 3); ++k) {
                std::string text;
                size_t used = 0;
                if (!ReadText(w, at + length, to, text, used)) return 0;
                line += " " + text;
                length += used;
            }
            Put(indent, line);
            return length;
        }
        case 22:
        case 23:
        case 24:
        case 25: {
            const ListTestCommand& c = *FindListTestCommand(op);
            // The kind and comparison end at bit 18, and a length above 16 bits is not written by
            // the compiler, so either kind of extra bit leaves the command raw.
            if (at + 2 > to || (w[at + 1] >> 16) != 0 || (w0 >> 19) != 0) return 0;
            const size_t length = w[at + 1];
            const uint32_t kind = (w0 >> 8) & 0x7F, comparison = (w0 >> 15) & 0xF;
            if (length < 2 || at + length > to || (!c.takesKind && kind != 0)) return 0;
            std::string line = c.name;
            if (c.takesKind) line += " " + NameOfKind(static_cast<int>(kind));
            if (comparison == kNoComparison) {
                // Only a fill without a test reads back the same.
                if (!c.takesKind || length != 2) return 0;
                Put(indent, line);
                return length;
            }
            const size_t value = OperandWords(w, at + 2, at + length);
            const size_t attribute = value == 0 ? 0 : OperandWords(w, at + 2 + value, at + length);
            // The two operands must fill the command exactly. A failed value operand has already
            // set `attribute` to 0, so one test covers both.
            if (attribute == 0 || 2 + value + attribute != length) return 0;
            if (c.takesKind) line += " where";
            Put(indent, line + " " + OperandText(w, at + 2 + value) + " " + kListComparisons[comparison] + " " +
                            OperandText(w, at + 2));
            return length;
        }
        case 28: {
            const size_t length = w0 >> 11;
            const uint32_t mode = (w0 >> 8) & 3;
            if (length < 1 || at + length > to || mode == 3) return 0;
            if (mode != 0) {
                // "shuffle" and "reverse" have no direction, so the direction bit and extra words
                // are refused for them.
                if (length != 1 || (w0 & 0x400) != 0) return 0;
                Put(indent, kArrangeNames[mode]);
                return 1;
            }
            const size_t attribute = OperandWords(w, at + 1, at + length);
            if (attribute == 0 || 1 + attribute != length) return 0;
            Put(indent, std::string("sort ") + (w0 & 0x400 ? "smallest " : "largest ") + OperandText(w, at + 1));
            return length;
        }
        default:
            if (const FixedCommand* fixed = FindFixedCommand(op)) {
                std::string line = FixedCommandText(*fixed, w, at, to);
                if (line.empty()) return 0;
                // FixedCommandText has covered the fixed words, and the quoted texts start right
                // behind them. The line is written after the last text has been read, so a failure
                // there leaves no output.
                size_t length = static_cast<size_t>(fixed->words);
                for (int k = 0; k < fixed->texts; ++k) {
                    std::string text;
                    size_t used = 0;
                    if (!ReadText(w, at + length, to, text, used)) return 0;
                    line += " " + text;
                    length += used;
                }
                Put(indent, line);
                return length;
            }
            return 0;
        }
    }

private:
    std::string& m_out;
};

// Spells the condition words as fields and reports through `exact` whether they say everything.
// For trigger 1 the word 0x13 yields "kind: 3", which rebuilds to 0x3 and differs, so the caller
// discards the text and writes the words themselves.
std::string ConditionText(const EventSourceEvent& e, bool& exact) {
    std::string text;
    std::vector<uint32_t> rebuilt(e.conditionWords.size(), 0);
    uint32_t kindValue = 0;
    for (const ConditionField& f : ConditionFieldsOf(e.trigger)) {
        // A field beyond the words that the event really has is skipped, since reading it would go
        // past the end of the vector.
        if (f.word >= static_cast<int>(e.conditionWords.size())) continue;
        const uint32_t value = (e.conditionWords[f.word] >> f.shift) & ((1u << f.bits) - 1);
        RefKind ref = f.ref;
        if (std::strcmp(f.key, "target") == 0) ref = TargetRefKind(e.trigger, kindValue);
        if (std::strcmp(f.key, "order") == 0 || std::strcmp(f.key, "target kind") == 0) kindValue = value;
        rebuilt[f.word] |= value << f.shift;
        text += "  " + std::string(f.key) + ": " + RefText(ref, static_cast<int>(value)) + "\n";
    }
    exact = rebuilt == e.conditionWords;
    return text;
}

}  // namespace

bool AssembleOperand(const std::string& text, std::vector<uint32_t>& words, std::string& error) {
    return AssembleOperandAt(text, words, error, 0);
}

bool CompileEventSource(const std::string& text, EventSourceFile& out, std::string& error) {
    // Clears earlier contents first, so nothing of a previous file remains. After a false result
    // `out` may be partly filled and should not be used.
    out = EventSourceFile{};
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A '#' outside a quoted text starts a comment.
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            // A quote behind a backslash does not switch the state, so a '#' after an escaped
            // quote still belongs to the text.
            if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
            if (line[i] == '#' && !quoted) {
                line.resize(i);
                break;
            }
        }
        line = Trim(line);
        // The number is counted before blank lines are dropped, so messages give the position in
        // the source as it was written.
        if (!line.empty()) lines.push_back({number, line});
    }
    Compiler compiler(std::move(lines), error);
    return compiler.File(out);
}

// Writes a source that CompileEventSource reads. The "maxima" and "claims" lines are written even
// when they hold zeros or nothing, so compiling a dump marks both as given.
std::string DumpEventSource(const EventSourceFile& file) {
    std::string out;
    char name[16];
    FormatEventFileName(file.id, name);
    out += "file: " + std::string(name) + "\n";
    out += "maxima:";
    for (int i = 0; i < 5; ++i) out += " " + std::to_string(file.maxima[i]);
    out += "\nclaims:";
    for (uint32_t c : file.claims) out += " " + std::to_string(c);
    out += "\n";
    // The dumper appends to the same string that this function writes to directly, so the lines of
    // both stay in the order of the calls.
    Dumper dumper(out);
    for (const EventSourceEvent& e : file.events) {
        out += "\nevent\n";
        out += "  trigger: " + std::to_string(e.trigger) + "\n";
        out += "  record: " + std::to_string(e.record) + "\n";
        // The names cover bits 0 and 1. As soon as another bit is set the flags are written as a
        // number, and flags of 0 get no line, because 0 is what a source without the line means
        // when flags default to zero.
        if (e.flags == 1 || e.flags == 2 || e.flags == 3)
            out += std::string("  flags:") + (e.flags & 1 ? " repeatable" : "") + (e.flags & 2 ? " quiet" : "") + "\n";
        else if (e.flags != 0) out += "  flags: " + std::to_string(e.flags) + "\n";
        out += "  done: " + (e.doneBit == EVENT_DONE_BIT_NONE ? std::string("none") : std::to_string(e.doneBit)) + "\n";
        out += "  chapter: " + std::to_string(e.chapter) + "\n";
        bool exact = true;
        const std::string conditions = ConditionText(e, exact);
        if (exact) {
            out += conditions;
        } else {
            out += "  words:";
            for (uint32_t w : e.conditionWords) {
                char b[16];
                std::snprintf(b, sizeof b, " 0x%X", w);
                out += b;
            }
            out += "\n";
        }
        // A lone terminator is what the compiler puts in when "when" is missing, so the block can
        // be left out without changing the words.
        if (!(e.occurrence.size() == 1 && e.occurrence[0] == 0)) {
            dumper.Put(1, "when");
            dumper.Block(2, e.occurrence, 0, e.occurrence.size());
            dumper.Put(1, "end");
        }
        out += "end\n";
    }
    for (size_t r = 0; r < file.records.size(); ++r) {
        // The records are numbered by their position, and the compiler uses this number as the
        // index, so their order is kept.
        out += "\nrecord " + std::to_string(r) + "\n";
        dumper.Block(1, file.records[r], 0, file.records[r].size());
        out += "end\n";
    }
    return out;
}

}  // namespace kit
