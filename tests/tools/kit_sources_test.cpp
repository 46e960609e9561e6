// The kit's readable sources: a number that does not read as one refuses the
// source with its file and line named, instead of becoming 0; the sample's
// own sources still compile.
#include "tools/kit.h"
#include "tools/lz_writer.h"
#include "tools/sample_pictures.h"
#include "tools/scenario_writer.h"
#include "tools/world_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(KitNumbers, OnlyAWholeNumberReadsAsOne) {
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},        {"42", true, 42}, {"-7", true, -7},  {"2147483647", true, 2147483647},
        {"", false, 0},        {"x", false, 0},  {"12x", false, 0}, {"1.5", false, 0},
        {" 3", false, 0},      {"3 ", false, 0}, {"+3", false, 0},  {"2147483648", false, 0},
        {"120/110", false, 0}, {"-", false, 0},
    };
    for (const auto& c : cases) {
        int value = -99;
        EXPECT_EQ(kit::ParseInt(c.text, value), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(value, c.ok ? c.value : -99) << "'" << c.text << "' leaves the value alone when refused";
    }
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A copy of the sample world's sources in the test's own home folder.
fs::path CopyOfSampleWorld(const std::string& name) {
    const fs::path dir = fs::path(std::getenv("HOME")) / name;
    fs::remove_all(dir);
    fs::copy(fs::path(TESSALY_SOURCE_DIR) / "data/sample/world", dir, fs::copy_options::recursive);
    return dir;
}

// Replaces the first `from` of a source by `to`; the line it stands on.
int Spoil(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadText(file);
    const size_t at = text.find(from);
    if (at == std::string::npos) return 0;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    const size_t start = at + to.find_first_not_of('\n');
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
}

TEST(KitSources, TheSampleWorldCompiles) {
    const fs::path dir = CopyOfSampleWorld("world-as-is");
    kit::CompiledWorld world;
    std::string error;
    EXPECT_TRUE(kit::CompileWorldSources(dir.string(), world, error)) << error;
}

TEST(KitSources, AMalformedNumberRefusesItsSourceNamingFileAndLine) {
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* bad;  // the text the error quotes
    } cases[] = {
        {"calendar.txt", "month=0", "month=0x", "'0x'"},
        {"persons.csv", "\n1,陳,文遠,chen,wenyuan,3,m,2,111,", "\n1,陳,文遠,chen,wenyuan,3,m,2,11l,", "'11l'"},
        {"persons.csv", "\n2,張,仲謀,zhang,zhongmou,3,m,3,", "\n2,張,仲謀,zhang,zhongmou,3,m,3/4x,", "'4x'"},
        {"person_traits.csv", "\n50,1,1,1,1,6500", "\n50,1,1,1,1,65OO", "'65OO'"},
        {"places.csv", "\n0,castle,峰光,0,20,34,1,17,21,0,5000,", "\n0,castle,峰光,0,20,34,1,17,21,0,5k,",
         "column soldiers: '5k'"},
        {"towns.csv", "180,101,0,21:2 22:1", "180,101,0,21:2 22:l", "'l'"},
        {"towns.csv", "180,101,0,21:2 22:1", "180,101,0,21:2 22-1", "'22-1'"},
        {"items.csv", ",粗製刀,100,5,0,0,0,0,,1,0", ",粗製刀,100,5,0,0,0,0,,1x,0", "'1x'"},
        {"bands.csv", "mountain,0,600,12,601 602,246 247,", "mountain,0,600,12,601 6O2,246 247,", "'6O2'"},
        {"bands.csv", "mountain,0,600,12,601 602,246 247,", "mountain,0,600,12,601 602,246:60l 247,", "'60l'"},
        {"houses.csv", "180:632:20000:0 ", "180:632:2OOOO:0 ", "'2OOOO'"},
        {"realms.csv", "\n8,,袁,yuan,本初,benchu,m,24,", "\n8,,袁,yuan,本初,benchu,m,2y,", "column emblem: '2y'"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path dir = CopyOfSampleWorld("world-" + std::to_string(n++));
        const int line = Spoil(dir / c.file, c.from, c.to);
        ASSERT_GT(line, 0) << c.file << " no longer holds '" << c.from << "'";
        kit::CompiledWorld world;
        std::string error;
        EXPECT_FALSE(kit::CompileWorldSources(dir.string(), world, error)) << c.file << ": " << c.to;
        EXPECT_NE(error.find(std::string(c.file) + " line " + std::to_string(line) + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(std::string(c.bad) + " is not a number"), std::string::npos) << error;
        fs::remove_all(dir);
    }
}

// A realm that cannot be raised as written refuses the sources with the
// reason, instead of leaving castles without a holder or two persons on one id.
TEST(KitSources, ARealmThatCannotBeRaisedRefusesTheSources) {
    const struct {
        const char* from;
        const char* to;
        const char* reason;
    } cases[] = {
        // A new force on the id of a force of factions.csv.
        {"\n8,,袁,", "\n7,,袁,", "a new force needs an id of its own"},
        // The seat of the first commandery (castle 38) is held already.
        {",0,1,1,1,10 11,438,1", ",0,1,1,1,14 11,438,1", "the seat of force 8 is held already"},
        // The ids from 790 up run out before the realm's thirteen persons.
        {",28 29 32 33,488,1", ",28 29 32 33,790,1", "force 14 runs out of person ids"},
        // A lord given for a force that factions.csv does not have.
        {"\n6,56,", "\n6,57,", "force 6 with lord 57 is not in factions.csv"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path dir = CopyOfSampleWorld("realms-" + std::to_string(n++));
        ASSERT_GT(Spoil(dir / "realms.csv", c.from, c.to), 0) << "realms.csv no longer holds '" << c.from << "'";
        kit::CompiledWorld world;
        std::string error;
        EXPECT_FALSE(kit::CompileWorldSources(dir.string(), world, error)) << c.to;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        fs::remove_all(dir);
    }
}

// A face that a row gives a person for his later ages is his own and drawn
// for his sex; the kit refuses one that another person wears or that is
// drawn for the other sex.
TEST(KitSources, ALaterAgesFaceWornByAnotherOrTheOtherSexIsRefused) {
    const struct {
        const char* to;
        const char* reason;
    } cases[] = {
        {"\n2,張,仲謀,zhang,zhongmou,3,m,3/1,", "person 2's later face 1 is worn by person 0 too"},
        {"\n2,張,仲謀,zhang,zhongmou,3,m,3/114,", "person 2's later face 114 is a woman's"},
        {"\n2,張,仲謀,zhang,zhongmou,3,m,3/150,", "person 2's later face 150 is worn by person 517 too"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path dir = CopyOfSampleWorld("later-faces-" + std::to_string(n++));
        if (n == 3) {
            // Person 517 grows older in faces 150.. in the sample world too.
            ASSERT_GT(Spoil(dir / "persons.csv", "\n517,高,長政,zgao,changzheng,0,m,120,",
                            "\n517,高,長政,zgao,changzheng,0,m,120/150,"),
                      0);
        }
        ASSERT_GT(Spoil(dir / "persons.csv", "\n2,張,仲謀,zhang,zhongmou,3,m,3,", c.to), 0);
        kit::CompiledWorld world;
        std::string error;
        EXPECT_FALSE(kit::CompileWorldSources(dir.string(), world, error)) << c.to;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        fs::remove_all(dir);
    }
}

// A castle's farming never starts above its base yield, (scale class + 1) x
// yield factor x 10, which its information panel shows beside it.
TEST(KitSources, ACastleWhoseFarmingPassesItsBaseYieldIsRefused) {
    const struct {
        const char* to;  // castle 0 has scale 17 (class 2) and farming 374
        bool ok;
    } cases[] = {
        {"\n0,castle,峰光,0,20,34,1,17,21,0,5000,80000,14000,80,43,48,374,3,", false},   // base yield 90
        {"\n0,castle,峰光,0,20,34,1,17,21,0,5000,80000,14000,80,43,48,374,12,", false},  // 360
        {"\n0,castle,峰光,0,20,34,1,17,21,0,5000,80000,14000,80,43,48,374,13,", true},   // 390
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path dir = CopyOfSampleWorld("farming-" + std::to_string(n++));
        const int line =
            Spoil(dir / "places.csv", "\n0,castle,峰光,0,20,34,1,17,21,0,5000,80000,14000,80,43,48,374,16,", c.to);
        ASSERT_GT(line, 0) << "places.csv no longer holds castle 0 as it was";
        kit::CompiledWorld world;
        std::string error;
        EXPECT_EQ(kit::CompileWorldSources(dir.string(), world, error), c.ok) << c.to << ": " << error;
        if (!c.ok) {
            EXPECT_NE(error.find("places.csv line " + std::to_string(line) + ": "), std::string::npos) << error;
            EXPECT_NE(error.find("farming starts above its base yield"), std::string::npos) << error;
        }
        fs::remove_all(dir);
    }
}

TEST(KitSources, ACastleLineOfAFieldMapTakesTwoNumbersOnly) {
    const fs::path fields = fs::path(TESSALY_SOURCE_DIR) / "data/sample/fieldmaps";
    const kit::Command* fieldmap = nullptr;
    for (const kit::Command& c : kit::Commands())
        if (std::string(c.name) == "fieldmap") fieldmap = &c;
    ASSERT_NE(fieldmap, nullptr);
    const std::string out = std::string(std::getenv("HOME")) + "/FWarAttr.qzr";
    ASSERT_EQ(fieldmap->run({fields.string(), out}), 0) << "the sample's own grids are read";
    const char* const spoilt[] = {"castle 15 x2", "castle 15 12 9", "castle 15", "castle 15 30"};
    for (const char* castle : spoilt) {
        const fs::path dir = fs::path(std::getenv("HOME")) / "fieldmaps";
        fs::remove_all(dir);
        fs::copy(fields, dir, fs::copy_options::recursive);
        bool spoiltOne = false;
        for (const auto& entry : fs::directory_iterator(dir))
            if (!spoiltOne && Spoil(entry.path(), "castle 15 12", castle) > 0) spoiltOne = true;
        ASSERT_TRUE(spoiltOne);
        EXPECT_NE(fieldmap->run({dir.string(), out}), 0) << castle;
    }
}

TEST(KitSources, ACommandRefusesANumberThatIsNotOne) {
    const std::string out = std::string(std::getenv("HOME")) + "/refused";
    const struct {
        const char* command;
        kit::Args args;
    } cases[] = {
        {"sound", {"effect", "3x", out}},
        {"sound", {"music", "", out}},
        {"movie", {out, "4s", "T"}},
        {"movie", {out, "4", "T", "320", "24O"}},
    };
    for (const auto& c : cases) {
        const kit::Command* command = nullptr;
        for (const kit::Command& k : kit::Commands())
            if (std::string(k.name) == c.command) command = &k;
        ASSERT_NE(command, nullptr) << c.command;
        EXPECT_EQ(command->run(c.args), 2) << c.command << " " << c.args[1];
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(KitPictures, APictureTooSmallForTheShapesIsStillWhole) {
    // The flat shapes take 20 pixels and more; a smaller picture has its
    // gradient and round shapes only, a picture without pixels no bytes.
    const struct {
        uint32_t width, height;
    } sizes[] = {{1, 1}, {3, 40}, {16, 16}, {25, 25}, {26, 26}, {40, 3}, {0, 8}, {8, 0}};
    for (const auto& s : sizes)
        EXPECT_EQ(kit::PictureLikeBytes(s.width, s.height, 9).size(), size_t{s.width} * s.height * 2)
            << s.width << "x" << s.height;
    // Pictures the shapes fit are drawn as they always were (FNV-1a of the bytes).
    const struct {
        uint32_t width, height;
        uint64_t hash;
    } drawn[] = {{64, 48, 0x5eca4c4a1f6c570full}, {26, 26, 0x61a0c27e749ed23eull}, {320, 240, 0x2f0ecb45e1437275ull}};
    for (const auto& d : drawn) {
        uint64_t hash = 1469598103934665603ull;
        for (const uint8_t b : kit::PictureLikeBytes(d.width, d.height, 7)) {
            hash ^= b;
            hash *= 1099511628211ull;
        }
        EXPECT_EQ(hash, d.hash) << d.width << "x" << d.height;
    }
}

// A place's picture shows what stands there: on the ground below the
// horizon, in the part of the picture that a place's view keeps above its
// facility buttons, the
// white walls of a castle or a town, the logs of a mountain fort's palisade,
// the water and the pier of a sea fort; and every place picture of the sample
// manifest is drawn so.
TEST(KitPictures, APlacePictureShowsTheBuildingsOfItsKind) {
    auto white = [](const kit::Rgba& p) { return p.r > 200 && p.g > 200 && p.b > 190; };
    auto log = [](const kit::Rgba& p) { return p.r > p.g + 20 && p.g > p.b + 15 && p.r < 160; };
    auto water = [](const kit::Rgba& p) { return p.b > p.r + 50 && p.b > 110; };
    const struct {
        const char* kind;
        bool (*mark)(const kit::Rgba&);
        int least;
    } cases[] = {
        {"castle", +white, 20000},
        {"town", +white, 20000},
        {"mountain", +log, 12000},
        {"sea", +water, 30000},
    };
    auto directive = kit::ManifestDirectives().find("placescene");
    ASSERT_NE(directive, kit::ManifestDirectives().end());
    for (const auto& c : cases) {
        int marked = 0, painted = 0;
        directive->second({"placescene", "0x10012000", c.kind, "lz"},
                          [&](uint32_t id, const kit::Canvas& canvas, int, bool) {
                              ++painted;
                              EXPECT_EQ(id, 0x10012000u);
                              ASSERT_EQ(canvas.w, 800u);
                              ASSERT_EQ(canvas.h, 600u);
                              for (uint32_t y = 260; y < 400; ++y)
                                  for (uint32_t x = 0; x < 800; ++x) marked += c.mark(canvas.px[y * 800 + x]) ? 1 : 0;
                          });
        EXPECT_EQ(painted, 1) << c.kind;
        EXPECT_GT(marked, c.least) << c.kind;
    }
    std::ifstream manifest(std::string(TESSALY_SOURCE_DIR) + "/data/sample/pictures.manifest");
    std::string line;
    int places = 0;
    while (std::getline(manifest, line)) {
        if (line.find(" 0x10012") == std::string::npos || line.rfind("archive", 0) == 0) continue;
        EXPECT_EQ(line.rfind("placescene ", 0), 0u) << line;
        ++places;
    }
    EXPECT_EQ(places, 0x23);
}

}  // namespace
