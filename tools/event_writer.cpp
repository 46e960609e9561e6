/*
 * Turns a parsed event source into the two stored files of an event set, a definition image and a
 * script image, and reads such a pair back. Writing checks the source, lays out both images in
 * plain form and then scrambles them in place; reading undoes the scrambling with the same seeds
 * and ranges and checks each offset before following it. The file id ties the pair together: it
 * stands unscrambled in the definition file and seeds the streams of both, so the definition has
 * to be read first. Offsets in both images count bytes from the start of the file, while lengths
 * inside event headers count 32-bit words.
 */
#include "tools/event_writer.h"

#include "engine/descrambler.h"
#include "events/operands.h"
#include "events/trigger_conditions.h"
#include "platform/platform.h"
#include "tools/scramble_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

namespace kit {

namespace {

// The key texts of the definition window; the game reads whatever texts a
// window carries, these are the kit's own.
constexpr const char* kEventKeyFirst = "QZEV EVENT TABLE";
// The first text also goes into DataBodyKey, so the window's header and body must be scrambled
// with the same first text.
constexpr const char* kEventKeySecond = "TESSALY KIT";

// Writes little-endian over existing bytes, so 0x12345678 becomes 78 56 34 12. The vector must
// already reach at + 4; nothing grows here.
void PutWord(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
    v[at + 2] = static_cast<uint8_t>(x >> 16);
    v[at + 3] = static_cast<uint8_t>(x >> 24);
}

void AppendWord(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x >> 16));
    v.push_back(static_cast<uint8_t>(x >> 24));
}

// A given list is taken as it is, even when empty. Otherwise the claims are the distinct done bits
// in order of first appearance: 7, 3, 7 gives 7, 3.
std::vector<uint32_t> DefaultClaims(const EventSourceFile& file) {
    if (file.claimsGiven) return file.claims;
    std::vector<uint32_t> claims;
    for (const EventSourceEvent& e : file.events)
        if (e.doneBit != EVENT_DONE_BIT_NONE && std::find(claims.begin(), claims.end(), e.doneBit) == claims.end())
            claims.push_back(e.doneBit);
    return claims;
}

}  // namespace

// An event header does not store where its condition words end; the reader splits it by this
// count. Writers must supply exactly this many condition words, or the split shifts into the
// occurrence words when the file is read.
int EventConditionWordCount(int trigger) { return GetTriggerConditionWordCount(trigger); }

// ------------------------------------------------------------------ images

std::vector<uint8_t> BuildEventDefinitionPlain(const EventSourceFile& file) {
    const std::vector<uint32_t> claims = DefaultClaims(file);
    uint32_t words[EVENT_DEF_HEADER_WORDS] = {};
    if (file.maximaGiven) {
        for (int i = 0; i < 5; ++i) words[i] = file.maxima[i];
    } else {
        // Only the first of the five maxima can be derived from the source; the other four stay
        // zero unless the source gives them. Claims count too, as a given list may hold bits that
        // no event uses.
        for (const EventSourceEvent& e : file.events)
            if (e.doneBit != EVENT_DONE_BIT_NONE) words[0] = std::max(words[0], e.doneBit);
        for (uint32_t c : claims) words[0] = std::max(words[0], c);
    }
    std::vector<uint8_t> data;
    // The claims lie between the fixed part and the event headers, so their number must be settled
    // before any header offset can be computed.
    const uint32_t dataStart = EVENT_DEF_CLAIMS_OFFSET + 4 * static_cast<uint32_t>(claims.size());
    for (int t = 0; t < EVENT_TRIGGER_COUNT; ++t) {
        // Set even for a trigger without events, which then gets count 0 and the offset where the
        // next headers begin. The reader takes the next trigger's offset as the end of the current
        // one and relies on this.
        words[6 + 2 * t] = dataStart + static_cast<uint32_t>(data.size());
        for (const EventSourceEvent& e : file.events) {
            if (e.trigger != t) continue;
            ++words[5 + 2 * t];
            // The length counts the four fixed words too. With 3 condition and 1 occurrence words
            // it is 8, and with flags 2 the first word becomes 0x00020008. BuildEventFiles refuses
            // lengths above 0xFFFF, so the mask drops nothing there.
            const uint32_t length = static_cast<uint32_t>(4 + e.conditionWords.size() + e.occurrence.size());
            AppendWord(data, (length & 0xFFFF) | (e.flags & 0xFFFF) << 16);
            AppendWord(data, e.record);
            AppendWord(data, e.doneBit);
            AppendWord(data, e.chapter);
            for (uint32_t w : e.conditionWords) AppendWord(data, w);
            for (uint32_t w : e.occurrence) AppendWord(data, w);
        }
    }
    words[EVENT_DEF_WORD_SIZE] = dataStart + static_cast<uint32_t>(data.size());
    words[EVENT_DEF_WORD_CLAIMS] = static_cast<uint32_t>(claims.size());

    // Sized to end exactly where the claims begin, so that the claims and then the data can simply
    // be appended and land on the offsets computed above.
    std::vector<uint8_t> image(EVENT_DEF_CLAIMS_OFFSET, 0);
    std::memcpy(image.data(), "QZEV", 4);
    PutWord(image, 8, file.id);
    for (uint32_t i = 0; i < EVENT_DEF_HEADER_WORDS; ++i)
        PutWord(image, EVENT_DEF_PLAIN_HEADER_SIZE + EVENT_DEF_KEY_SIZE + 4 * i, words[i]);
    for (uint32_t c : claims) AppendWord(image, c);
    image.insert(image.end(), data.begin(), data.end());
    return image;
}

// The table has one offset more than there are records, so record r ends where r + 1 starts.
// Records of 3 and 5 words give a 12-byte table and, with H for the header size, the offsets H+12,
// H+24 and H+44, the last being the file size.
std::vector<uint8_t> BuildEventScriptPlain(const EventSourceFile& file) {
    const uint32_t count = static_cast<uint32_t>(file.records.size());
    std::vector<uint8_t> image(EVENT_SCRIPT_HEADER_SIZE, 0);
    PutWord(image, 12, count);
    uint32_t offset = EVENT_SCRIPT_HEADER_SIZE + 4 * (count + 1);
    for (const auto& record : file.records) {
        AppendWord(image, offset);
        offset += 4 * static_cast<uint32_t>(record.size());
    }
    AppendWord(image, offset);
    for (const auto& record : file.records)
        for (uint32_t w : record) AppendWord(image, w);
    return image;
}

// Works in place and needs the plain image, because the number of claims is read from the window
// before the window itself is scrambled. If it fails at the header step, the claims and data are
// already changed and the image must be discarded.
bool ScrambleEventDefinition(std::vector<uint8_t>& image, EventFileId id) {
    if (image.size() < EVENT_DEF_CLAIMS_OFFSET) return false;
    uint8_t* window = image.data() + EVENT_DEF_PLAIN_HEADER_SIZE;
    // The claims and the headers are two streams of the same seed; a damaged
    // image (claims past its end) is stored as far as it goes.
    const uint64_t n = EventWordAt(window + EVENT_DEF_KEY_SIZE + size_t{4} * EVENT_DEF_WORD_CLAIMS);
    const uint64_t dataStart = std::min<uint64_t>(EVENT_DEF_CLAIMS_OFFSET + 4 * n, image.size());
    XorScrambleRange(image, id, EVENT_DEF_CLAIMS_OFFSET, static_cast<size_t>(dataStart - EVENT_DEF_CLAIMS_OFFSET));
    XorScrambleRange(image, id, static_cast<size_t>(dataStart), image.size() - static_cast<size_t>(dataStart));
    if (!ScrambleDataHeader(kEventKeyFirst, kEventKeySecond, window)) return false;
    ScrambleDataBody(DataBodyKey(kEventKeyFirst), window, EVENT_DEF_WINDOW_SIZE, 0);
    return true;
}

// The header with the record count stays plain, so the reader can size the table before
// unscrambling it.
bool ScrambleEventScript(std::vector<uint8_t>& image, EventFileId id) {
    if (image.size() < EVENT_SCRIPT_HEADER_SIZE) return false;
    const uint64_t count = EventWordAt(image.data() + 12);
    const uint64_t tableEnd = EVENT_SCRIPT_HEADER_SIZE + 4 * (count + 1);
    if (tableEnd > image.size()) return false;
    // Copied out while the table is still plain; the loop and the final table pass can then work
    // without rereading it. The size check above bounds this allocation by the image.
    std::vector<uint32_t> offsets(count + 1);
    for (uint64_t i = 0; i <= count; ++i) offsets[i] = EventWordAt(image.data() + EVENT_SCRIPT_HEADER_SIZE + 4 * i);
    for (uint64_t r = 0; r < count; ++r) {
        // A record with bad bounds is left unscrambled and the rest still go through;
        // ReadEventFiles rejects such a file instead.
        if (offsets[r] < tableEnd || offsets[r] > offsets[r + 1] || offsets[r + 1] > image.size()) continue;
        // Each record has its own seed, the file id plus its index, so inserting a record changes
        // the stored bytes of those after it.
        XorScrambleRange(image, id + static_cast<uint32_t>(r), offsets[r], offsets[r + 1] - offsets[r]);
    }
    XorScrambleRange(image, id, EVENT_SCRIPT_HEADER_SIZE, static_cast<size_t>(4 * (count + 1)));
    return true;
}

// Both checks run before the outputs are touched. If a later scrambling step fails, qze and qzs
// hold unfinished images and must not be written out.
bool BuildEventFiles(const EventSourceFile& file, std::vector<uint8_t>& qze, std::vector<uint8_t>& qzs,
                     std::string& error) {
    for (const EventSourceEvent& e : file.events) {
        if (e.record >= file.records.size()) {
            error = "an event names record " + std::to_string(e.record) + ", which the file does not have";
            return false;
        }
        if (4 + e.conditionWords.size() + e.occurrence.size() > 0xFFFF) {
            error = "an event header is too long";
            return false;
        }
    }
    qze = BuildEventDefinitionPlain(file);
    qzs = BuildEventScriptPlain(file);
    if (!ScrambleEventDefinition(qze, file.id) || !ScrambleEventScript(qzs, file.id)) {
        error = "cannot store the files";
        return false;
    }
    return true;
}

// On failure, out may hold the part read so far, so it is usable only after true. Events come back
// grouped by trigger, not in the order of the original source.
bool ReadEventFiles(const std::vector<uint8_t>& qzeStored, const std::vector<uint8_t>& qzsStored, EventSourceFile& out,
                    std::string& error) {
    out = EventSourceFile{};
    std::vector<uint8_t> qze = qzeStored;
    if (qze.size() < EVENT_DEF_CLAIMS_OFFSET || std::memcmp(qze.data(), "QZEV", 4) != 0) {
        error = "not an event definition file (tag QZEV)";
        return false;
    }
    out.id = EventWordAt(qze.data() + 8);
    uint8_t* window = qze.data() + EVENT_DEF_PLAIN_HEADER_SIZE;
    // The kit reads with its own coder settings, whatever the caller configured.
    const DataCoderState saved = g_DataCoder;
    const DataCoderConfig config{kDataCoderConfigTag, 0};
    DataCoderConfigure(&config);
    DataHeaderRecord key;
    const uint32_t status = DecodeDataHeader(window, EVENT_DEF_WINDOW_SIZE, &key);
    if (status == kDataCoderDone) DecodeDataBody(&key, window, EVENT_DEF_WINDOW_SIZE);
    // Restored before the status is looked at, so the error return leaves the caller's settings in
    // place too.
    g_DataCoder = saved;
    if (status != kDataCoderDone) {
        error = "the header window does not decode";
        return false;
    }
    uint32_t words[EVENT_DEF_HEADER_WORDS];
    for (uint32_t i = 0; i < EVENT_DEF_HEADER_WORDS; ++i)
        words[i] = EventWordAt(window + EVENT_DEF_KEY_SIZE + size_t{4} * i);
    if (words[EVENT_DEF_WORD_SIZE] != qze.size()) {
        error = "the definition file's size word does not match its size";
        return false;
    }
    const uint64_t n = words[EVENT_DEF_WORD_CLAIMS];
    const uint64_t dataStart = EVENT_DEF_CLAIMS_OFFSET + 4 * n;
    if (dataStart > qze.size()) {
        error = "the claims pass the end of the file";
        return false;
    }
    XorScrambleRange(qze, out.id, EVENT_DEF_CLAIMS_OFFSET, static_cast<size_t>(4 * n));
    XorScrambleRange(qze, out.id, static_cast<size_t>(dataStart), qze.size() - static_cast<size_t>(dataStart));
    // Marking maxima and claims as given makes a rebuild write these stored values instead of
    // deriving new ones from the events.
    out.maximaGiven = true;
    for (int i = 0; i < 5; ++i) out.maxima[i] = words[i];
    out.claimsGiven = true;
    for (uint64_t i = 0; i < n; ++i) out.claims.push_back(EventWordAt(qze.data() + EVENT_DEF_CLAIMS_OFFSET + 4 * i));
    for (int t = 0; t < EVENT_TRIGGER_COUNT; ++t) {
        uint64_t at = words[6 + 2 * t];
        // The last trigger has no successor, so its headers end at the file size.
        const uint64_t end = t + 1 < EVENT_TRIGGER_COUNT ? words[6 + 2 * (t + 1)] : words[EVENT_DEF_WORD_SIZE];
        if (at < dataStart || end < at || end > qze.size()) {
            error = "trigger " + std::to_string(t) + "'s headers lie outside the data part";
            return false;
        }
        for (uint32_t i = 0; i < words[5 + 2 * t]; ++i) {
            // The four fixed words must fit before the first is read. Together with the length
            // check below, this also stops an overlarge count at the end of the trigger's range.
            if (at + EVENT_HEADER_FIXED_SIZE > end) {
                error = "trigger " + std::to_string(t) + " has fewer headers than it counts";
                return false;
            }
            const uint32_t first = EventWordAt(qze.data() + at);
            const uint64_t length = first & 0xFFFF;
            const int conditions = EventConditionWordCount(t);
            // A length below 4 plus the condition words would make the split below impossible. It
            // also rules out 0, so the position moves forward with each header.
            if (length < 4u + conditions || at + 4 * length > end) {
                error = "an event header of trigger " + std::to_string(t) + " has a bad length";
                return false;
            }
            EventSourceEvent e;
            e.trigger = t;
            e.flags = first >> 16;
            e.record = EventWordAt(qze.data() + at + 4);
            e.doneBit = EventWordAt(qze.data() + at + 8);
            e.chapter = EventWordAt(qze.data() + at + 12);
            for (int c = 0; c < conditions; ++c)
                e.conditionWords.push_back(EventWordAt(qze.data() + at + 16 + size_t{4} * static_cast<size_t>(c)));
            // Whatever follows the condition words is the occurrence part, possibly empty. With 3
            // condition words and length 8, it is word 7 alone.
            for (uint64_t w = 4 + conditions; w < length; ++w)
                e.occurrence.push_back(EventWordAt(qze.data() + at + 4 * w));
            out.events.push_back(std::move(e));
            at += 4 * length;
        }
    }

    std::vector<uint8_t> qzs = qzsStored;
    if (qzs.size() < EVENT_SCRIPT_HEADER_SIZE) {
        error = "the script file is too short";
        return false;
    }
    const uint64_t count = EventWordAt(qzs.data() + 12);
    const uint64_t tableEnd = EVENT_SCRIPT_HEADER_SIZE + 4 * (count + 1);
    if (tableEnd > qzs.size()) {
        error = "the script file's record table passes its end";
        return false;
    }
    // The table must be unscrambled before its offsets are read, the reverse of the writer's
    // order.
    XorScrambleRange(qzs, out.id, EVENT_SCRIPT_HEADER_SIZE, static_cast<size_t>(4 * (count + 1)));
    std::vector<uint32_t> offsets(count + 1);
    for (uint64_t i = 0; i <= count; ++i) offsets[i] = EventWordAt(qzs.data() + EVENT_SCRIPT_HEADER_SIZE + 4 * i);
    for (uint64_t r = 0; r < count; ++r) {
        // Offsets that do not fall keep the record ranges apart, so no byte is unscrambled twice.
        // Whole words are required because the loop below steps by 4 and would otherwise read
        // beyond the record's end.
        if (offsets[r] < tableEnd || offsets[r] > offsets[r + 1] || offsets[r + 1] > qzs.size() ||
            (offsets[r + 1] - offsets[r]) % 4 != 0) {
            error = "record " + std::to_string(r) + " lies outside the script file";
            return false;
        }
        XorScrambleRange(qzs, out.id + static_cast<uint32_t>(r), offsets[r], offsets[r + 1] - offsets[r]);
        std::vector<uint32_t> record;
        for (uint32_t at = offsets[r]; at < offsets[r + 1]; at += 4) record.push_back(EventWordAt(qzs.data() + at));
        out.records.push_back(std::move(record));
    }
    return true;
}

}  // namespace kit
