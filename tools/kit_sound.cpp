// `tessaly-kit sound effect ID OUT` and `tessaly-kit sound music NUMBER OUT
// [SF2]`: the game's sound effects (WAV) and music (Ogg Vorbis). The sample set
// gets "VSF\SE000.sfs" .. "VSF\SE190.sfs" and the 33 music files.
#include "tools/kit.h"
#include "tools/sound_writer.h"

#include "platform/platform.h"
#include "ui/game_sound.h"

#include <cstdio>
#include <cstdlib>

namespace kit {
namespace {

constexpr int kMusicRate = 22050;
constexpr float kMusicQuality = 0.1f;

bool WriteEffect(int id, const std::string& out) { return WriteWholeFile(out, MakeEffectWav(id)); }

bool WriteMusic(int number, const std::string& out, const std::string& soundFont) {
    std::string error;
    std::vector<int16_t> pcm = RenderMusic(number, kMusicRate, soundFont, &error);
    if (pcm.empty()) {
        std::fprintf(stderr, "tessaly-kit sound: %s\n", error.c_str());
        return false;
    }
    std::vector<uint8_t> ogg = EncodeVorbis(pcm, kMusicRate, 2, kMusicQuality);
    return !ogg.empty() && WriteWholeFile(out, ogg);
}

int RunSound(const Args& args) {
    if (args.size() < 3 || (args[0] != "effect" && args[0] != "music")) {
        std::fprintf(stderr, "usage: tessaly-kit sound effect ID OUT | sound music NUMBER OUT [SF2]\n");
        return 2;
    }
    int n = 0;
    if (!ParseInt(args[1], n)) {
        std::fprintf(stderr, "tessaly-kit sound: '%s' is not a number\n", args[1].c_str());
        return 2;
    }
    if (args[0] == "effect") {
        if (n < 0 || n >= SOUND_EFFECT_COUNT) return 2;
        return WriteEffect(n, args[2]) ? 0 : 1;
    }
    if (n < 0 || n >= BGM_COUNT) return 2;
    return WriteMusic(n, args[2], args.size() > 3 ? args[3] : kDefaultSoundFont) ? 0 : 1;
}

// Native path of a game file name ("VSF\SE000.sfs") in the output folder.
std::string OutPath(const std::string& outDir, const char* name) {
    std::string p = outDir + "/" + name;
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

// Sounds newer than the kit itself are kept: rendering the music takes a moment.
bool SampleSound(const std::string& outDir, const std::string&) {
    if (!plat::MakeDirectory(outDir + "/VSF")) return false;
    const int64_t kitTime = plat::FileWriteTime(plat::ExecutableDir() + "/tessaly-kit");
    auto fresh = [&](const std::string& path) {
        const int64_t t = plat::FileWriteTime(path);
        return t != 0 && kitTime != 0 && t > kitTime;
    };
    for (int id = 0; id < SOUND_EFFECT_COUNT; ++id) {
        const std::string out = OutPath(outDir, GetSoundEffectFileName(id));
        if (!fresh(out) && !WriteEffect(id, out)) return false;
    }
    for (int n = 0; n < BGM_COUNT; ++n) {
        const std::string out = OutPath(outDir, GetBgmFileName(n));
        if (!fresh(out) && !WriteMusic(n, out, kDefaultSoundFont)) return false;
    }
    return true;
}

Register reg("sound", "write a sound effect or music track: sound effect|music N OUT", RunSound);
RegisterSample sample("sound", SampleSound);

}  // namespace
}  // namespace kit
