// `tessaly-kit font OUT [TTF]`: renders the bitmap font "TW\F_FONTT.qzr".
#include "tools/font_writer.h"
#include "tools/kit.h"

#include "platform/platform.h"

#include <cstdio>

namespace kit {
namespace {

bool WriteFont(const std::string& out, const std::string& source) {
    FontFileBuilder builder;
    std::string error;
    if (!RenderBig5Font(builder, source, &error)) {
        std::fprintf(stderr, "tessaly-kit font: %s\n", error.c_str());
        return false;
    }
    if (!builder.Write(out)) {
        std::fprintf(stderr, "tessaly-kit font: cannot write %s\n", out.c_str());
        return false;
    }
    return true;
}

int RunFont(const Args& args) {
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: tessaly-kit font OUT [TTF]\n");
        return 2;
    }
    return WriteFont(args[0], args.size() > 1 ? args[1] : std::string(kDefaultFontSource)) ? 0 : 1;
}

// The KitFontSample set's font. Rendering takes a moment, so a font file newer than
// the kit itself is kept.
bool SampleFont(const std::string& outDir, const std::string&) {
    std::string dir = outDir + "/TW";
    if (!plat::MakeDirectory(dir)) return false;
    std::string out = dir + "/F_FONTT.qzr";
    int64_t fontTime = plat::FileWriteTime(out);
    int64_t kitTime = plat::FileWriteTime(plat::ExecutableDir() + "/tessaly-kit");
    if (fontTime != 0 && kitTime != 0 && fontTime > kitTime) return true;
    return WriteFont(out, kDefaultFontSource);
}

Register KitFontReg("font", "render the bitmap font: font OUT [TTF]", RunFont);
RegisterSample KitFontSample("font", SampleFont);

}  // namespace
}  // namespace kit
