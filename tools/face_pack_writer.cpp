/*
 * Builds face-part packs and officer files in memory and registers the commands that write them.
 * SampleFacePack supplies a fixed list of entries and MakeFacePack turns it into bytes, both for
 * the facepack command and for the sample step. An officer file takes two stages:
 * MakeSampleOfficerRecord fills a 496-byte record, then MakeOfficerFile puts a head before it and
 * scrambles it.
 */
#include "tools/face_pack_writer.h"

#include "engine/codec_tables.h"
#include "engine/descrambler.h"
#include "platform/platform.h"
#include "shell/face_editor.h"
#include "tools/kit.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace kit {

// An entry takes 4 + 2 + 2 + 2 + 1 + 1 + 1 + 1 + 2 = 16 bytes after a 6-byte head, so entry i
// starts at 6 + 16 * i. List order is kept, and an empty list gives the head alone.
std::vector<uint8_t> MakeFacePack(const std::vector<FacePackEntry>& entries) {
    std::vector<uint8_t> out = {'t', 'a', 0, 0};
    Put16(out, static_cast<uint32_t>(entries.size()));
    for (const FacePackEntry& e : entries) {
        Put32(out, 0x1100000u + e.part);
        Put16(out, e.second);
        Put16(out, 0);
        Put16(out, e.category);
        out.push_back(e.groups);
        out.push_back(0);
        out.push_back(e.key);
        out.push_back(e.piece);
        Put16(out, 0);
    }
    return out;
}

std::vector<uint8_t> MakeOfficerFile(const uint8_t* record) {
    std::vector<uint8_t> out(reinterpret_cast<const uint8_t*>("KESTRALWIN_NB "),
                             reinterpret_cast<const uint8_t*>("KESTRALWIN_NB ") + 14);
    Put16(out, 0);
    Put32(out, 496);
    out.insert(out.end(), record, record + 496);
    // The head is 14 + 2 + 4 = 20 bytes and stays plain; only the copied record behind it is
    // scrambled, not the caller's own.
    XorScramble(codec::kOfficerFileSeed, out.data() + 20, 496);
    return out;
}

// The list is built on the first call and then shared by reference. `groups` is a bit mask, 1 << g
// for group g alone and 0xFF for all eight; the category is the row number plus one, 0 being the
// base faces.
const std::vector<FacePackEntry>& SampleFacePack() {
    static const std::vector<FacePackEntry> pack = [] {
        std::vector<FacePackEntry> v;
        for (uint16_t g = 0; g < 8; ++g) v.push_back({g, g, 0, static_cast<uint8_t>(1u << g), 5, 0});
        // Row 0, eyes: each group's default, and two for everyone.
        const uint16_t eyes[8] = {8, 41, 10, 11, 12, 45, 54, 15};
        for (int g = 0; g < 8; ++g) v.push_back({eyes[g], eyes[g], 1, static_cast<uint8_t>(1u << g), 8, 0});
        v.push_back({16, 16, 1, 0xFF, 8, 0});
        v.push_back({17, 17, 1, 0xFF, 8, 0});
        // Row 1, brows; row 2, mouths.
        const uint16_t brows[8][2] = {{403, 401}, {420, 418}, {437, 435}, {414, 412},
                                      {407, 405}, {440, 438}, {457, 455}, {442, 440}};
        for (int g = 0; g < 8; ++g) v.push_back({brows[g][0], brows[g][1], 2, static_cast<uint8_t>(1u << g), 7, 0});
        v.push_back({404, 404, 2, 0xFF, 7, 0});
        const uint16_t mouths[8][2] = {{467, 465}, {492, 490}, {485, 483}, {470, 468},
                                       {471, 469}, {480, 478}, {473, 471}, {490, 488}};
        for (int g = 0; g < 8; ++g) v.push_back({mouths[g][0], mouths[g][1], 3, static_cast<uint8_t>(1u << g), 6, 0});
        v.push_back({466, 466, 3, 0xFF, 6, 0});
        // Row 3, hair: the back (drawn first) with the front as its second piece.
        const uint16_t hair[8][2] = {{148, 149}, {275, 276}, {191, 192}, {113, 114},
                                     {84, 85},   {89, 90},   {141, 142}, {105, 106}};
        for (int g = 0; g < 8; ++g) {
            // The two pieces must stay next to each other in this order, because piece 2 announces
            // that the following entry belongs to it.
            v.push_back({hair[g][0], hair[g][0], 4, static_cast<uint8_t>(1u << g), 3, 2});
            v.push_back({hair[g][1], hair[g][1], 4, static_cast<uint8_t>(1u << g), 13, 1});
        }
        // Row 4, clothes.
        const uint16_t robes[8][2] = {{539, 538}, {513, 512}, {654, 653}, {604, 603},
                                      {557, 556}, {652, 651}, {600, 599}, {543, 542}};
        for (int g = 0; g < 8; ++g) v.push_back({robes[g][0], robes[g][1], 5, static_cast<uint8_t>(1u << g), 10, 0});
        v.push_back({540, 540, 5, 0xFF, 10, 0});
        // Rows 5..7 are optional: beards for the men, hats, and ornaments with
        // the hairpin of lock group 3.
        v.push_back({300, 300, 6, 0x0F, 9, 0});
        v.push_back({301, 301, 6, 0x0F, 9, 0});
        v.push_back({320, 320, 7, 0xFF, 14, 0});
        v.push_back({321, 321, 7, 0xFF, 14, 0});
        v.push_back({330, 330, 8, 0xFF, 12, 0});
        v.push_back({202, 202, 8, 0xFF, 12, 0});
        return v;
    }();
    return pack;
}

std::vector<uint8_t> MakeSampleOfficerRecord(const std::string& familyUtf8, const std::string& givenUtf8) {
    std::vector<uint8_t> r(496, 0);
    // Stores the low byte first; put32 builds on it, low half first, so the layout does not depend
    // on the host.
    auto put16 = [&](size_t at, uint32_t v) {
        r[at] = static_cast<uint8_t>(v);
        r[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    SetDefaultFaceParts(r.data(), 0);
    const std::string profile = plat::Utf8ToBig5("  ？～？  \n");
    // At most 267 bytes from 144 end at 410, so the copy cannot reach the family name at 412.
    std::memcpy(r.data() + 144, profile.data(), std::min<size_t>(profile.size(), 267));
    const std::string family = plat::Utf8ToBig5(familyUtf8), given = plat::Utf8ToBig5(givenUtf8);
    // The limit counts Big5 bytes, so four two-byte characters fit. The family name then ends by
    // 419 and the given name, from 421, by 428; a longer family name would run into the given
    // name.
    if (family.size() > 8 || given.size() > 8) throw std::runtime_error("names take at most 8 bytes in Big5");
    std::memcpy(r.data() + 412, family.data(), family.size());
    std::memcpy(r.data() + 421, given.data(), given.size());
    // 205 lands in the second byte: 0xCD00 is stored as 00 CD 00 00.
    put32(456, 205u << 8);                           // home place
    put32(460, (1u << 0) | (1u << 3) | (3u << 18));  // 步兵 1, 騎兵 1, 軍學 3
    put16(468, 1101);
    put16(470, 1101);
    r[472] = 85;
    r[473] = 59;
    // The two parts share no bits and combine to 0x255550, stored as 50 55 25 00.
    put32(480, 0x55550u | (2u << 20));
    const uint8_t abilities[5] = {80, 25, 50, 80, 60};
    std::memcpy(r.data() + 484, abilities, 5);
    r[489] = 84;
    r[490] = 50;
    r[491] = 0x31;
    r[492] = 0x40;
    r[493] = 50;
    return r;
}

namespace {

int RunFacePack(const Args& a) {
    if (a.size() != 1) {
        std::fprintf(stderr, "usage: facepack OUT (the FacePackWriterSample parts pack)\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = MakeFacePack(SampleFacePack());
    return WriteWholeFile(a[0], std::vector<unsigned char>(bytes.begin(), bytes.end())) ? 0 : 1;
}

// A name that is too long raises an exception in MakeSampleOfficerRecord, which is not caught
// here; nothing has been written by then.
int RunOfficerFile(const Args& a) {
    if (a.size() != 3) {
        std::fprintf(stderr, "usage: qzn OUT FAMILY GIVEN (names in UTF-8)\n");
        return 2;
    }
    const std::vector<uint8_t> record = MakeSampleOfficerRecord(a[1], a[2]);
    const std::vector<uint8_t> bytes = MakeOfficerFile(record.data());
    return WriteWholeFile(a[0], std::vector<unsigned char>(bytes.begin(), bytes.end())) ? 0 : 1;
}

bool SampleFacePackStep(const std::string& outDir, const std::string&) {
    const std::vector<uint8_t> bytes = MakeFacePack(SampleFacePack());
    return WriteWholeFile(outDir + "/M_FC00.qzr", std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

// These objects matter for their constructors, which run during static initialisation and hand
// over the function pointers.
Register packReg("facepack", "write the FacePackWriterSample face-part pack: facepack OUT", RunFacePack);
Register qznReg("qzn", "write an officer file of a new officer: qzn OUT FAMILY GIVEN", RunOfficerFile);
RegisterSample FacePackWriterSample("facepack", SampleFacePackStep);

}  // namespace
}  // namespace kit
