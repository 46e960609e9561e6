/*
 * Checks the image library from archive files on disk to pixels in a surface. Each fixture test
 * writes small archives into a fresh folder with the kit's writer, initializes the global library
 * on it, and compares what it loads with the pictures that were written. The order matters:
 * folders, archives and pool size must be in place before Initialize, which opens the archives.
 * Covered are the pixel formats, the search order of the folders, the image pool with its
 * eviction, damaged files, and the kit's own commands.
 */
#include "ui/image_library.h"

#include "engine/surface.h"
#include "platform/headless/headless.h"
#include "tests/platform/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/kit.h"
#include "ui/cursor_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// An RGB555 picture whose rows repeat a short pattern, so that its LZ code
// copies from a distance shorter than the copy (an overlapping copy).
kit::ArchiveImage Rgb555(uint32_t w, uint32_t h, uint32_t seed, bool packed) {
    kit::ArchiveImage im;
    im.width = w;
    im.height = h;
    im.format = 1;
    im.packed = packed;
    for (uint32_t i = 0; i < w * h; ++i) {
        // The colour repeats every three pixels and drifts by 5 every 97, while the seed keeps
        // pictures apart. With seed 1, pixel 1 is 0x1234 + 77 = 0x1281, stored low byte first as
        // 0x81, 0x12. The mask keeps the unused top bit clear.
        const uint16_t c = static_cast<uint16_t>((i % 3) * 0x1234 + seed * 77 + (i / 97) * 5) & 0x7FFF;
        im.pixels.push_back(static_cast<uint8_t>(c));
        im.pixels.push_back(static_cast<uint8_t>(c >> 8));
    }
    return im;
}

kit::ArchiveImage Paletted(uint32_t w, uint32_t h, bool alpha, bool packed) {
    kit::ArchiveImage im;
    im.width = w;
    im.height = h;
    im.format = 2;
    im.packed = packed;
    // 7 and 256 share no factor, so 256 pixels in a row use every palette index once; a smaller
    // picture uses some of them.
    for (uint32_t i = 0; i < w * h; ++i) im.pixels.push_back(static_cast<uint8_t>(i * 7 % 256));
    for (uint32_t i = 0; i < 256; ++i) im.palette.push_back(static_cast<uint16_t>(i * 129 & 0x7FFF));
    // The alpha of an 8-bit picture has one byte for each palette index, not for each pixel: 256
    // bytes whatever the size, and index 3 has alpha 252.
    if (alpha)
        for (uint32_t i = 0; i < 256; ++i) im.alpha.push_back(static_cast<uint8_t>(255 - i));
    return im;
}

// Three colour bytes a pixel, and here the alpha has one byte a pixel: a 9 x 7 picture has 189
// bytes of colour and 63 of alpha.
kit::ArchiveImage Rgb24(uint32_t w, uint32_t h, bool alpha) {
    kit::ArchiveImage im;
    im.width = w;
    im.height = h;
    im.format = 0;
    for (uint32_t i = 0; i < w * h * 3; ++i) im.pixels.push_back(static_cast<uint8_t>(i * 13));
    if (alpha)
        for (uint32_t i = 0; i < w * h; ++i) im.alpha.push_back(static_cast<uint8_t>(i));
    return im;
}

// An entry that takes up an id but has no picture. It lets a test ask for an id inside an
// archive's range that must not load.
kit::ArchiveImage Gap() {
    kit::ArchiveImage im;
    im.stored = false;
    return im;
}

// The images get the ids `first`, `first` + 1 and so on. A failed ASSERT here leaves this helper,
// not the calling test, which goes on and fails at its own checks.
void Write(const fs::path& path, uint32_t first, std::vector<kit::ArchiveImage> images, bool memory = false) {
    kit::ArchiveSpec spec;
    spec.firstId = first;
    spec.inMemory = memory;
    spec.images = std::move(images);
    fs::create_directories(path.parent_path());
    std::string error;
    ASSERT_TRUE(kit::WriteArchive(path.string(), spec, &error)) << error;
}

// The surface holds exactly the image's data.
void ExpectSame(const CSurface& s, const kit::ArchiveImage& im) {
    // Format and size are asserted before the bytes are compared, because memcmp reads as many
    // bytes as the source image has and would run past a smaller surface.
    ASSERT_EQ(s.Format(), im.format);
    ASSERT_EQ(static_cast<uint32_t>(s.width), im.width);
    ASSERT_EQ(static_cast<uint32_t>(s.height), im.height);
    EXPECT_EQ(std::memcmp(s.pixels, im.pixels.data(), im.pixels.size()), 0);
    if (im.format == 2) {
        // 256 colours of two bytes each.
        EXPECT_EQ(std::memcmp(s.palette, im.palette.data(), 512), 0);
    }
    EXPECT_EQ(s.HasAlpha(), !im.alpha.empty());
    if (!im.alpha.empty()) {
        EXPECT_EQ(std::memcmp(s.alphaPlane, im.alpha.data(), im.alpha.size()), 0);
    }
}

// Gives each test its own program, "TW" and parts folders and points the global library at them.
// Initialize is left to the test, since the archives have to be written first. The library
// outlives the test, so TearDown resets its folders and pool size.
class ImageLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::headless::Reset();
        dir_ = testdir::Fresh("images");
        fs::create_directories(dir_ / "prog" / "TW");
        fs::create_directories(dir_ / "parts");
        g_ImageLibrary.SetFolders((dir_ / "prog").string(), (dir_ / "parts").string());
    }
    void TearDown() override {
        // The archives are closed before remove_all deletes their files.
        g_ImageLibrary.CloseAll();
        g_ImageLibrary.SetFolders("", "");
        g_ImageLibrary.SetPoolBytes(CImageLibrary::kImagePoolBytes);
        fs::remove_all(dir_);
    }
    fs::path Tw(const char* name) const { return dir_ / "prog" / "TW" / name; }
    fs::path Prog(const char* name) const { return dir_ / "prog" / name; }
    fs::path Parts(const char* name) const { return dir_ / "parts" / name; }

    fs::path dir_;
};

TEST_F(ImageLibraryTest, FixturesOfEveryKindLoadExactly) {
    // Together the two archives cover the three pixel formats, packed and plain data, and pictures
    // with and without alpha. The second archive is written with the memory flag, so its pictures
    // take the other way into a surface.
    const std::vector<kit::ArchiveImage> disk = {Rgb555(40, 30, 1, false), Rgb555(64, 48, 2, true),
                                                 Paletted(20, 10, true, true), Paletted(8, 8, false, false),
                                                 Rgb24(9, 7, true)};
    Write(Tw("A.QZG"), 100, disk);
    const std::vector<kit::ArchiveImage> held = {Rgb555(33, 17, 3, true), Paletted(12, 12, true, false)};
    Write(Tw("B.QZG"), 200, held, true);
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    ASSERT_EQ(g_ImageLibrary.ArchiveCount(), 2u);
    EXPECT_TRUE(g_ImageLibrary.Archive(1)->bInMemory());
    // The LZ fixture really is packed.
    EXPECT_NE(g_ImageLibrary.Archive(0)->Entry(101)->packedSize, g_ImageLibrary.Archive(0)->Entry(101)->unpackedSize);
    for (uint32_t pass = 0; pass < 2; ++pass)  // read, then from the pool
        for (size_t i = 0; i < disk.size(); ++i) {
            // A new surface each time, so nothing left from an earlier load can satisfy the
            // comparison.
            CSurface s;
            ASSERT_EQ(LoadArchiveImage(&s, 100 + static_cast<uint32_t>(i), 0), 1) << i;
            ExpectSame(s, disk[i]);
        }
    EXPECT_EQ(g_ImageLibrary.CacheCount(), disk.size());
    for (size_t i = 0; i < held.size(); ++i) {
        CSurface s;
        ASSERT_EQ(LoadArchiveImage(&s, 200 + static_cast<uint32_t>(i), 0), 1);
        ExpectSame(s, held[i]);
        CSurface copy;
        ASSERT_EQ(g_ImageLibrary.LoadImageCopy(&copy, 200 + static_cast<uint32_t>(i)), 1);
        ExpectSame(copy, held[i]);
    }
    EXPECT_EQ(g_ImageLibrary.CacheCount(), disk.size());  // held images never go through the pool
    CSize size;
    // The result is the size of the unpacked pixel data: 20 * 10 pixels of one byte are 200, with
    // palette and alpha not counted.
    EXPECT_EQ(g_ImageLibrary.GetImageInfo(102, &size), 200u);
    EXPECT_EQ(size.w, 20);
    EXPECT_EQ(g_ImageLibrary.GetPixelFormat(104), kFormat24);
    // No archive has id 999, so the answer is the "none" format.
    EXPECT_EQ(g_ImageLibrary.GetPixelFormat(999), kFormatNone);
    EXPECT_TRUE(g_ImageLibrary.bHasPalette(102) && g_ImageLibrary.bHasAlpha(102));
}

TEST_F(ImageLibraryTest, UnknownIdsAndGapsLeaveTheSurfaceAlone) {
    Write(Tw("A.QZG"), 10, {Rgb555(4, 4, 1, false), Gap(), Rgb555(4, 4, 2, false)});
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    CSurface s;
    // The surface is 3 wide and the stored pictures are 4 wide, so a width still at 3 shows that a
    // refused load did not replace it.
    ASSERT_EQ(s.bCreate(kFormat555, CSize{3, 3}, nullptr, nullptr, 0, nullptr, 0), 1);
    // The archive covers ids 10 to 12: 9 lies before it, 11 is the gap, 13 lies behind it, and the
    // last is the largest 32-bit id.
    for (uint32_t id : {9u, 11u, 13u, 0xFFFFFFFFu}) {
        EXPECT_EQ(LoadArchiveImage(&s, id, 0), 0) << id;
        EXPECT_EQ(s.width, 3);
    }
    EXPECT_EQ(LoadArchiveImage(nullptr, 10, 0), 0);
    EXPECT_EQ(g_ImageLibrary.GetImageInfo(11, nullptr), 0u);
    // After the refusals the same surface still takes a valid picture.
    EXPECT_EQ(LoadArchiveImage(&s, 12, 0), 1);
}

TEST_F(ImageLibraryTest, TwBeatsTheProgramFolderBeatsParts) {
    // Each source has its own width, which tells where a loaded picture came from. Id 1 is in
    // three archives, id 2 in two and id 3 in one, so each step down the search order decides one
    // case.
    const auto tw = Rgb555(2, 2, 1, false), prog = Rgb555(3, 3, 2, false), parts = Rgb555(5, 5, 3, false);
    Write(Tw("Same.QZG"), 1, {tw});
    Write(Prog("Other.QZG"), 1, {prog, prog});
    Write(Parts("Third.QZG"), 1, {parts, parts, parts});
    // The program folder's copy of a "TW\" archive (another letter case) is
    // that archive again and is not opened; the parts folder's is.
    Write(Prog("SAME.qzg"), 50, {prog});
    Write(Parts("same.QZG"), 60, {parts});
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    // Same, Other, Third and the parts folder's same are open. The skipped copy would have made it
    // five, and id 50 would be found.
    EXPECT_EQ(g_ImageLibrary.ArchiveCount(), 4u);
    EXPECT_EQ(g_ImageLibrary.FindArchive(50), nullptr);
    EXPECT_NE(g_ImageLibrary.FindArchive(60), nullptr);
    CSurface s;
    const struct {
        uint32_t id;
        int width;
    } cases[] = {{1, 2}, {2, 3}, {3, 5}};
    for (const auto& c : cases) {
        ASSERT_EQ(LoadArchiveImage(&s, c.id, 0), 1);
        EXPECT_EQ(s.width, c.width) << c.id;
    }
}

TEST_F(ImageLibraryTest, WithoutAnArchiveInTwTheStartFailsWithMessage3) {
    Write(Prog("Other.QZG"), 1, {Rgb555(3, 3, 2, false)});
    Write(Parts("Third.QZG"), 1, {Rgb555(3, 3, 2, false)});
    fs::create_directories(Tw("DIR.QZG"));  // a folder is no archive
    // Both other folders hold valid archives, so the failure comes from "TW" alone.
    EXPECT_EQ(g_ImageLibrary.Initialize(), 0);
    ASSERT_EQ(plat::headless::MessageBoxLog().size(), 1u);
    EXPECT_NE(plat::headless::MessageBoxLog()[0].find("沒有能顯示圖像的檔案。"), std::string::npos);
}

TEST_F(ImageLibraryTest, ASmallPoolEvictsTheLeastRecentlyUsedFirst) {
    std::vector<kit::ArchiveImage> images;
    // The pixel data takes 50 * 2 * (20 + i) bytes: 2000, 2100, 2200, 2300 and 2400 for ids 1 to
    // 5. Odd values of i are packed, so eviction is tried with both kinds.
    for (uint32_t i = 0; i < 5; ++i) images.push_back(Rgb555(50, 20 + i, i, i % 2 == 1));  // ~2 KB each
    Write(Tw("A.QZG"), 1, images);
    // 6900 bytes. The three largest pictures need 2200 + 2300 + 2400 = 6900 and just fit; the four
    // smallest need 8600 and do not.
    g_ImageLibrary.SetPoolBytes(3 * 2300);  // room for three
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    CSurface s;
    for (uint32_t id : {1u, 2u, 3u}) ASSERT_EQ(LoadArchiveImage(&s, id, 0), 1);
    // A hit moves the entry to the head, so the order becomes 1, 3, 2 and loading id 4 pushes out
    // 2. Without the move, 1 would go instead.
    ASSERT_EQ(LoadArchiveImage(&s, 1, 0), 1);  // 1 is now the most recent, 2 the least
    ASSERT_EQ(LoadArchiveImage(&s, 4, 0), 1);
    EXPECT_EQ(g_ImageLibrary.CacheCount(), 3u);
    std::vector<uint32_t> order;
    for (const ImageCacheEntry* e = g_ImageLibrary.CacheHead(); e; e = e->next) order.push_back(e->id);
    EXPECT_EQ(order, (std::vector<uint32_t>{4, 1, 3}));
    // Everything left and everything evicted still loads right.
    for (uint32_t round = 0; round < 3; ++round)
        for (uint32_t id = 1; id <= 5; ++id) {
            ASSERT_EQ(LoadArchiveImage(&s, id, 0), 1);
            ExpectSame(s, images[id - 1]);
        }
    // The keep flag leaves a newly read image out, a cached one in (and
    // brings it to the head).
    auto cached = [] {
        std::vector<uint32_t> ids;
        for (const ImageCacheEntry* e = g_ImageLibrary.CacheHead(); e; e = e->next) ids.push_back(e->id);
        return ids;
    };
    // The last round asked for ids 1 to 5 in turn, so the three newest remain, the latest at the
    // head.
    ASSERT_EQ(cached(), (std::vector<uint32_t>{5, 4, 3}));
    // Id 1 is not in the pool now, so with the flag set it must be read and delivered without
    // being entered.
    ASSERT_EQ(LoadArchiveImage(&s, 1, 1), 1);
    ExpectSame(s, images[0]);
    const std::vector<uint32_t> left = cached();
    EXPECT_EQ(std::count(left.begin(), left.end(), 1u), 0);
    // With one entry left, the last would also be the head, and the move to the head could not be
    // seen.
    ASSERT_GE(left.size(), 2u);
    const uint32_t last = left.back();
    ASSERT_EQ(LoadArchiveImage(&s, last, 1), 1);
    // The ids start at 1 and the vector at 0.
    ExpectSame(s, images[last - 1]);
    EXPECT_EQ(cached().size(), left.size());
    EXPECT_EQ(g_ImageLibrary.CacheHead()->id, last);
}

TEST_F(ImageLibraryTest, APictureLargerThanThePoolLoadsThroughABlockOfItsOwn) {
    // 100 * 100 pixels of two bytes are 20000 bytes, far more than the 4096 the pool gets below.
    // The picture is packed, so it has to be unpacked without room in the pool.
    const auto big = Rgb555(100, 100, 9, true);
    Write(Tw("A.QZG"), 1, {big});
    g_ImageLibrary.SetPoolBytes(4096);
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    CSurface s;
    ASSERT_EQ(LoadArchiveImage(&s, 1, 0), 1);
    ExpectSame(s, big);
    EXPECT_EQ(g_ImageLibrary.CacheCount(), 0u);
}

TEST_F(ImageLibraryTest, DamagedArchivesAreLeftOutAndToldAndTheOthersOpen) {
    Write(Tw("Good.QZG"), 1, {Rgb555(4, 4, 1, false)});
    std::vector<uint8_t> good;
    ASSERT_TRUE(kit::ReadWholeFile(Tw("Good.QZG").string(), good));
    auto bad = good;
    bad[0] = 'X';  // magic
    ASSERT_TRUE(kit::WriteWholeFile(Tw("Magic.QZG").string(), bad));
    // Cut at 100 bytes, the file ends before the entry table, which starts at byte 272.
    ASSERT_TRUE(kit::WriteWholeFile(Tw("Short.QZG").string(), std::vector<uint8_t>(good.begin(), good.begin() + 100)));
    // Starts again from the good bytes, so that this file has one damage and a valid magic.
    bad = good;
    // 200 entries of 24 bytes would need 4800 bytes, while this archive has one entry and 32 bytes
    // of pixels.
    bad[8] = 200;  // an entry table longer than the file
    ASSERT_TRUE(kit::WriteWholeFile(Tw("Table.QZG").string(), bad));
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    EXPECT_EQ(g_ImageLibrary.ArchiveCount(), 1u);
    // Each one left out is named to the player, in the listing's order.
    std::vector<std::string> told;
    for (const char* name : {"Magic", "Short", "Table"})
        told.push_back(std::string("Orvane Tessaly 執行錯誤 | 圖像檔案 TW\\") + name +
                       ".QZG 無法讀取（無法開啟、不完整或已損壞），其中的圖像不會顯示。 -> ok");
    EXPECT_EQ(plat::headless::MessageBoxLog(), told);
}

// Damage to one entry refuses that image only, and nothing of it is cached.
TEST_F(ImageLibraryTest, DamagedEntriesLoadNothing) {
    const std::vector<kit::ArchiveImage> images = {Rgb555(16, 16, 1, true), Rgb555(16, 16, 2, false),
                                                   Paletted(8, 8, true, false), Rgb555(16, 16, 3, false)};
    Write(Tw("A.QZG"), 1, images);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(kit::ReadWholeFile(Tw("A.QZG").string(), bytes));
    // Gives a field of the entry table in place, so that assigning to it patches the file image.
    // The table starts at byte 272 and an entry is six 32-bit fields, 24 bytes. `i` counts from 0
    // while the ids count from 1. The references point into `bytes`, which must not be resized
    // while they are in use.
    auto entry = [&](uint32_t i, uint32_t field) -> uint32_t& {
        return *reinterpret_cast<uint32_t*>(&bytes[272 + 24 * i + 4 * field]);
    };
    const uint32_t dataStart = 272 + 24 * 4;
    // 1: its LZ code overwritten; 2: an offset near the end of the file; 3:
    // an 8-bit picture without its palette bit; 4: a size that does not
    // match the dimensions.
    for (uint32_t k = 0; k < entry(0, 3); ++k) bytes[entry(0, 4) + k] = 0xFF;
    // The picture needs 16 * 16 * 2 = 512 bytes and 10 are left, so the read would go 502 bytes
    // past the end.
    entry(1, 4) = static_cast<uint32_t>(bytes.size()) - 10;
    entry(2, 5) &= ~kEntryPalette;
    // Both sizes grow by 2, to 514, so they still agree with each other as plain data requires.
    // What no longer fits is the 512 bytes that the width and height call for.
    entry(3, 2) += 2;
    entry(3, 3) += 2;
    // Checks the layout that entry() assumes: the first picture's data may not begin before the
    // table's end at 272 + 96 = 368.
    ASSERT_GT(entry(0, 4), dataStart - 1);
    ASSERT_TRUE(kit::WriteWholeFile(Tw("A.QZG").string(), bytes));
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    for (uint32_t id = 1; id <= 4; ++id) {
        CSurface s;
        EXPECT_EQ(LoadArchiveImage(&s, id, 0), 0) << id;
        EXPECT_EQ(g_ImageLibrary.LoadImageCopy(&s, id), 0) << id;
    }
    EXPECT_EQ(g_ImageLibrary.CacheCount(), 0u);
    // A refused load must also give back the pool space it took, or repeated failures would use
    // the pool up.
    EXPECT_EQ(g_ImageLibrary.FreeBytes(), CImageLibrary::kImagePoolBytes);
}

TEST_F(ImageLibraryTest, PalettedImagesExpandIntoRgb555SurfacesOfTheirSize) {
    const auto pal = Paletted(6, 5, false, true);
    Write(Tw("A.QZG"), 1, {pal, Rgb555(6, 5, 1, false)});
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    CSurface s;
    ASSERT_EQ(s.bCreate(kFormat555, CSize{6, 5}, nullptr, nullptr, 0, nullptr, 0), 1);
    ASSERT_EQ(g_ImageLibrary.ReadImageIntoSurface(&s, g_ImageLibrary.WorkBuffer(), 1), 1);
    // Each of the 30 pixels must be the palette colour of its index, not the index itself.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(reinterpret_cast<uint16_t*>(s.pixels)[i], pal.palette[pal.pixels[i]]);
    // Not 8-bit, not the surface's size, or a scratch block too small: nothing.
    EXPECT_EQ(g_ImageLibrary.ReadImageIntoSurface(&s, g_ImageLibrary.WorkBuffer(), 2), 0);
    CHeapBuffer tiny;
    // 16 bytes cannot hold the picture's 30 indexes, so the scratch block is too small.
    ASSERT_TRUE(tiny.bAlloc(16));
    EXPECT_EQ(g_ImageLibrary.ReadImageIntoSurface(&s, tiny, 1), 0);
    CSurface other;
    // 5 x 6 has the same 30 pixels as 6 x 5, so a check of the byte count alone would let it
    // through; width and height must each match.
    ASSERT_EQ(other.bCreate(kFormat555, CSize{5, 6}, nullptr, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(g_ImageLibrary.ReadImageIntoSurface(&other, g_ImageLibrary.WorkBuffer(), 1), 0);
}

TEST_F(ImageLibraryTest, CachedPointersAndPreloading) {
    const auto a = Paletted(8, 4, true, true), b = Rgb555(8, 4, 1, false);
    Write(Tw("A.QZG"), 1, {a, b});
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    // The list ends with 0xFFFFFFFF, which is not loaded as an id: the pool holds two entries
    // afterwards.
    const uint32_t ids[] = {2, 1, 0xFFFFFFFFu};
    g_ImageLibrary.PreloadImages(ids);
    EXPECT_EQ(g_ImageLibrary.CacheCount(), 2u);
    // The id listed first ends up as the most recently used, so under pressure it is evicted after
    // the others on the list.
    EXPECT_EQ(g_ImageLibrary.CacheHead()->id, 2u);
    const uint8_t* pixels = g_ImageLibrary.GetCachedPixels(1, 0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::memcmp(pixels, a.pixels.data(), a.pixels.size()), 0);
    const uint16_t* palette = g_ImageLibrary.GetCachedPalette(1, 0);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(std::memcmp(palette, a.palette.data(), 512), 0);
    const uint8_t* alpha = g_ImageLibrary.GetCachedAlphaPlane(1, 0);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha[3], a.alpha[3]);
    // Id 2 is an RGB555 picture and has no palette, so the answer is null.
    EXPECT_EQ(g_ImageLibrary.GetCachedPalette(2, 0), nullptr);
}

// Runs without the fixture, on the library's own default folders, and so checks that the sample
// set itself can be opened.
TEST(ImageLibraryStart, TheSampleSetStartsAndShowsItsFarewellPicture) {
    plat::headless::Reset();
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    CSurface s;
    ASSERT_EQ(LoadArchiveImage(&s, 1, 0), 1);
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    g_ImageLibrary.CloseAll();
    // Closing also releases the work buffer, so its pointer is null afterwards.
    EXPECT_EQ(g_ImageLibrary.WorkBuffer().GetPtrAt(0), nullptr);
    // A second close on the already closed library must do no harm.
    g_ImageLibrary.CloseAll();
}

}  // namespace

namespace {

// The kit's commands: an archive from PNG pictures and a manifest, and the
// cursor files from PNG frames.
TEST_F(ImageLibraryTest, TheKitWritesArchivesAndCursorsFromPictures) {
    std::vector<uint16_t> pixels(6 * 4);
    // The largest value is 23 * 1111 = 25553, so the mask changes nothing and the 24 colours all
    // differ. They fit a palette of 256, which lets the 8-bit picture be compared exactly.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i * 1111 & 0x7FFF);
    const fs::path src = dir_ / "src";
    fs::create_directories(src);
    ASSERT_TRUE(plat::headless::WritePng((src / "a.png").string(), pixels.data(), 6, 4, 6));
    // The manifest sets the first id to 10 and asks for an archive held in memory. Id 11 is not
    // listed and must become a gap, and the text after # is a comment. One PNG serves both
    // formats.
    std::ofstream(src / "pictures.txt") << "first 10\nmemory\n10 a.png rgb555 lz  # packed\n12 a.png pal8\n";
    const std::string kit = std::string(TESSALY_BIN_DIR) + "/tessaly-kit";
    // Runs the built program through the shell, so its argument handling and exit code are tested
    // too. The quotes keep paths with spaces in one piece.
    ASSERT_EQ(std::system((kit + " archive '" + Tw("K.QZG").string() + "' '" + (src / "pictures.txt").string() +
                           "' 2>/dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(g_ImageLibrary.Initialize(), 1);
    EXPECT_TRUE(g_ImageLibrary.Archive(0)->bInMemory());
    EXPECT_EQ(g_ImageLibrary.FindArchive(11)->Entry(11)->flags, 0u);  // a gap
    CSurface s;
    ASSERT_EQ(LoadArchiveImage(&s, 10, 0), 1);
    EXPECT_EQ(std::memcmp(s.pixels, pixels.data(), pixels.size() * 2), 0);
    ASSERT_EQ(LoadArchiveImage(&s, 12, 0), 1);
    ASSERT_EQ(s.Format(), kFormat8);
    // The colours are compared, not the indexes, because the order of the palette is up to the
    // kit.
    for (int i = 0; i < 24; ++i) EXPECT_EQ(s.palette[s.pixels[i]], pixels[i]) << i;
    // A bad manifest line is refused.
    std::ofstream(src / "bad.txt") << "first 10\n10 a.png rgb16\n";
    EXPECT_NE(std::system((kit + " archive '" + (dir_ / "x.QZG").string() + "' '" + (src / "bad.txt").string() +
                           "' 2>/dev/null")
                              .c_str()),
              0);
    const std::string cur = (dir_ / "c.cur").string(), ani = (dir_ / "w.ani").string();
    const std::string png = (src / "a.png").string();
    // For the .cur file the hot spot follows the picture. For the .ani file below, the hot spot
    // and the step time come first and the frames after them.
    ASSERT_EQ(std::system((kit + " cursor '" + cur + "' '" + png + "' 2 3").c_str()), 0);
    ASSERT_EQ(std::system((kit + " cursor '" + ani + "' 1 1 12 '" + png + "' '" + png + "'").c_str()), 0);
    std::vector<uint8_t> bytes;
    plat::CursorImage image;
    ASSERT_TRUE(kit::ReadWholeFile(cur, bytes));
    ASSERT_TRUE(DecodeCursorFile(bytes.data(), bytes.size(), image));
    EXPECT_EQ(image.frames[0].hotX, 2);
    EXPECT_EQ(image.frames[0].width, 6);
    ASSERT_TRUE(kit::ReadWholeFile(ani, bytes));
    ASSERT_TRUE(DecodeCursorFile(bytes.data(), bytes.size(), image));
    ASSERT_EQ(image.frames.size(), 2u);
    // The step time of 12 is in sixtieths of a second: 12 * 1000 / 60 = 200 ms.
    EXPECT_EQ(image.frames[1].durationMs, 200u);
}

}  // namespace
