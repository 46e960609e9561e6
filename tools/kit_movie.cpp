// `tessaly-kit movie OUT SECONDS TITLE [WIDTH HEIGHT] [FONT]`: a movie of the
// game's kind (MPEG-1 and MP2 in an MPEG program stream), its frames drawn by
// the kit with the title (UTF-8) in the game's font. The KitMovieSample set gets the
// logo, the opening and the ending movies.
#include "tools/kit.h"
#include "tools/movie_writer.h"

#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace kit {
namespace {

bool Write(const std::string& out, const MovieSpec& spec, const std::string& titleUtf8, const std::string& font,
           uint32_t seed) {
    std::string error;
    if (!WriteMovie(out, spec, TitleCardPainter(spec, plat::Utf8ToBig5(titleUtf8), font, seed), &error)) {
        std::fprintf(stderr, "tessaly-kit movie: %s\n", error.c_str());
        return false;
    }
    return true;
}

int RunMovie(const Args& args) {
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tessaly-kit movie OUT SECONDS TITLE [WIDTH HEIGHT] [FONT]\n");
        return 2;
    }
    MovieSpec spec;
    const bool sized = args.size() >= 5;
    if (!ParseInt(args[1], spec.seconds) ||
        (sized && (!ParseInt(args[3], spec.width) || !ParseInt(args[4], spec.height)))) {
        std::fprintf(stderr, "tessaly-kit movie: SECONDS, WIDTH and HEIGHT are whole numbers\n");
        return 2;
    }
    if (spec.seconds <= 0 || spec.seconds > 600 || spec.width < 16 || spec.height < 16 || spec.width > 1920 ||
        spec.height > 1080 || spec.width % 2 || spec.height % 2)
        return 2;
    const std::string font = args.size() >= 6 ? args[5] : plat::ExecutableDir() + "/TW/F_FONTT.qzr";
    return Write(args[0], spec, args[2], font, 1) ? 0 : 1;
}

// Movies newer than the kit itself are kept.
bool SampleMovies(const std::string& outDir, const std::string&) {
    if (!plat::MakeDirectory(outDir + "/MOVIE")) return false;
    const int64_t kitTime = plat::FileWriteTime(plat::ExecutableDir() + "/tessaly-kit");
    struct Clip {
        const char* file;
        int seconds;
        const char* title;
    };
    const Clip clips[] = {
        {"VOLNLOGO.mpg", 8, "VOLN"}, {"QZROP_TW.mpg", 6, "Orvane Tessaly"}, {"QZRED_TW.mpg", 4, "Orvane Tessaly"}};
    uint32_t seed = 11;
    for (const Clip& c : clips) {
        const std::string out = outDir + "/MOVIE/" + c.file;
        const int64_t t = plat::FileWriteTime(out);
        ++seed;
        if (t != 0 && kitTime != 0 && t > kitTime) continue;
        MovieSpec spec;
        spec.seconds = c.seconds;
        if (!Write(out, spec, c.title, outDir + "/TW/F_FONTT.qzr", seed)) return false;
    }
    return true;
}

Register KitMovieReg("movie", "encode a movie: movie OUT SECONDS TITLE [WIDTH HEIGHT] [FONT]", RunMovie);
RegisterSample KitMovieSample("movie", SampleMovies);

}  // namespace
}  // namespace kit
