// The data-file descrambler (scenario and event-definition files) and the XOR
// codec (event data and officer-editor records).
#pragma once

#include <cstddef>
#include <cstdint>

// Statuses of the descrambler.
enum : uint32_t {
    kDataCoderDone = 0,
    kDataCoderBadArgument = 1,
    kDataCoderNotConfigured = 3,
    kDataCoderTextUnterminated = 7,
};

constexpr uint32_t kDataCoderUnconfigured = 0xFFFFFFFFu;
constexpr uint32_t kDataCoderConfigTag = 8;
constexpr uint32_t kDataHeaderTag = 78;
constexpr size_t kDataHeaderTextSize = 21;
constexpr size_t kDataHeaderWindowSize = 2 * kDataHeaderTextSize;
// The body coder leaves the header window and the byte after it as stored.
constexpr size_t kDataBodySkippedBytes = kDataHeaderWindowSize + 1;

struct DataCoderState {
    uint32_t windowOffset = kDataCoderUnconfigured;
    uint32_t status = kDataCoderDone;
};
extern DataCoderState g_DataCoder;

struct DataCoderConfig {
    uint32_t tag;
    uint32_t windowOffset;
};

// The caller's header record: a tag word, the caller's own words, and the two
// decoded texts at bytes 36 and 57.
struct DataHeaderRecord {
    uint32_t tag = kDataHeaderTag;
    uint8_t callerWords[32] = {};
    char firstText[kDataHeaderTextSize] = {};
    char secondText[kDataHeaderTextSize] = {};
};
static_assert(offsetof(DataHeaderRecord, firstText) == 36);
static_assert(offsetof(DataHeaderRecord, secondText) == 57);

uint32_t DataCoderConfigure(const DataCoderConfig* config);
void DataCoderReset();
void DataCoderSetStatus(uint32_t status);

// Decodes the header window at the configured offset of `data` into `record`.
// `length` is the size of `data`: a window that would reach past it is refused
// with status 1. Returns the status; `data` is not changed.
uint32_t DecodeDataHeader(const uint8_t* data, size_t length, DataHeaderRecord* record);

// The body key of a first text: the sum of its bytes as signed 8-bit values,
// up to its NUL (at most 21 bytes).
uint32_t DataBodyKey(const char* firstText);

// Decodes `buffer` in place with the body table that the record's first text
// selects; the bytes from the window offset through window offset + 42 stay.
void DecodeDataBody(const DataHeaderRecord* record, uint8_t* buffer, size_t length);
void DecodeDataBodyWithKey(uint32_t key, uint8_t* buffer, size_t length);

// XORs `buffer` with the codec's stream started from `seed`; the same call
// restores the data.
void XorScramble(uint32_t seed, uint8_t* buffer, size_t length);
