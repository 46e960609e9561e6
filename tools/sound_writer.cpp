#include "tools/sound_writer.h"

#include "tools/wav_writer.h"

#include <fluidsynth.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace kit {

const char* const kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kEffectRate = 22050;

double Midi(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// One voice of an effect: a tone gliding from f0 to f1 with some noise, under
// an attack-decay envelope.
struct Voice {
    double start = 0, length = 0.2;  // seconds
    double f0 = 440, f1 = 440;
    double noise = 0;  // 0 tone .. 1 noise
    double gain = 0.5;
    double attack = 0.005;
    int shape = 0;  // 0 sine, 1 triangle, 2 square
};

std::vector<int16_t> Render(const std::vector<Voice>& voices, uint32_t seed) {
    double total = 0;
    for (const Voice& v : voices) total = std::max(total, v.start + v.length);
    std::vector<double> mix(static_cast<size_t>(total * kEffectRate) + 1, 0.0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> white(-1.0, 1.0);
    for (const Voice& v : voices) {
        const size_t from = static_cast<size_t>(v.start * kEffectRate);
        const size_t n = static_cast<size_t>(v.length * kEffectRate);
        double phase = 0, lowpass = 0;
        for (size_t i = 0; i < n && from + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / kEffectRate;
            const double f = v.f0 + (v.f1 - v.f0) * (t / v.length);
            phase += f / kEffectRate;
            phase -= std::floor(phase);
            double tone = v.shape == 0   ? std::sin(2 * kPi * phase)
                          : v.shape == 1 ? 4 * std::fabs(phase - 0.5) - 1
                                         : (phase < 0.5 ? 0.6 : -0.6);
            lowpass += (white(rng) - lowpass) * 0.35;
            const double env =
                std::min(1.0, t / v.attack) * std::exp(-4.0 * t / v.length) * std::min(1.0, (v.length - t) * 200.0);
            mix[from + i] += v.gain * env * ((1 - v.noise) * tone + v.noise * lowpass * 1.6);
        }
    }
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 26000));
    return out;
}

std::vector<Voice> EffectVoices(int id) {
    const double pent[5] = {0, 2, 4, 7, 9};
    switch (id) {
    case 118:  // yes: two rising chime notes
        return {{0, 0.25, Midi(79), Midi(79), 0, 0.45, 0.003, 0}, {0.09, 0.35, Midi(84), Midi(84), 0, 0.45, 0.003, 0}};
    case 119:  // no: two falling notes
        return {{0, 0.2, Midi(76), Midi(76), 0, 0.45, 0.003, 1}, {0.08, 0.3, Midi(69), Midi(69), 0, 0.45, 0.003, 1}};
    case 120:  // click: a short wooden tick
        return {{0, 0.05, 1800, 900, 0.4, 0.7, 0.001, 1}};
    case 122:  // refusal: a low buzz
        return {{0, 0.28, 140, 120, 0.1, 0.5, 0.005, 2}};
    case 126:  // notice: a bell
        return {{0, 0.6, Midi(88), Midi(88), 0, 0.35, 0.002, 0},
                {0, 0.6, Midi(88) * 2.01, Midi(88) * 2.01, 0, 0.12, 0.002, 0}};
    default: break;
    }
    std::mt19937 rng(static_cast<std::mt19937::result_type>(static_cast<uint32_t>(id) * 2654435761u));
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    const int kind = id % 6;
    const double base = 60 + 12 * (pick(3) - 1) + pent[pick(5)];
    switch (kind) {
    case 0:  // a short melodic figure
        return {{0, 0.16, Midi(base), Midi(base), 0, 0.4, 0.004, 1},
                {0.1, 0.16, Midi(base + pent[pick(5)]), Midi(base + pent[pick(5)]), 0, 0.4, 0.004, 1},
                {0.2, 0.3, Midi(base + 12), Midi(base + 12), 0, 0.4, 0.004, 1}};
    case 1:  // a sweep up or down
        return {{0, 0.25 + 0.05 * pick(4), Midi(base), Midi(base + (pick(2) ? 19 : -19)), 0.05, 0.45, 0.01, 0}};
    case 2:  // a drum: a falling low tone with a noisy head
        return {{0, 0.35, 160 + 20.0 * pick(4), 60, 0.15, 0.8, 0.002, 0}, {0, 0.06, 800, 400, 0.9, 0.3, 0.001, 0}};
    case 3:  // a swish of noise
        return {{0, 0.2 + 0.05 * pick(5), 300, 300, 0.95, 0.5, 0.04, 0}};
    case 4:  // a metallic clang
        return {{0, 0.5, Midi(base + 12), Midi(base + 12), 0, 0.3, 0.001, 0},
                {0, 0.5, Midi(base + 12) * 2.76, Midi(base + 12) * 2.76, 0, 0.2, 0.001, 0},
                {0, 0.05, 3000, 3000, 0.9, 0.3, 0.001, 0}};
    default:  // a plucked note
        return {{0, 0.4, Midi(base), Midi(base), 0.02, 0.5, 0.002, 1},
                {0, 0.4, Midi(base) * 2, Midi(base) * 2, 0, 0.15, 0.002, 0}};
    }
}

// ------------------------------------------------------------------ music

// A mood: tempo, scale, the melody's and the accompaniment's instruments and
// whether the drum plays.
struct Mood {
    int tempo;     // beats per minute
    int root;      // MIDI note of the scale's root
    int scale[5];  // pentatonic steps
    int melody;    // General MIDI programs
    int accompaniment;
    bool drum;
};

// title, home, travel, battle, court, sorrow
constexpr Mood kMoods[6] = {
    {84, 62, {0, 2, 5, 7, 9}, 77, 48, false},    // shakuhachi over strings
    {96, 64, {0, 2, 4, 7, 9}, 107, 106, false},  // koto and shamisen
    {112, 60, {0, 2, 4, 7, 9}, 106, 107, true},  // shamisen, koto, taiko
    {132, 57, {0, 3, 5, 7, 10}, 48, 106, true},  // strings, shamisen, taiko
    {72, 65, {0, 2, 5, 7, 9}, 107, 48, false},   // koto over strings
    {60, 57, {0, 3, 5, 7, 10}, 77, 48, false},   // shakuhachi, strings
};

int MoodOf(int number) {
    switch (number) {
    case 28:
    case 32: return 0;  // title, swordsman
    case 10:
    case 13:
    case 14:
    case 23: return 1;  // home, tea house, tavern, joy
    case 17:
    case 21:
    case 15:
    case 16: return 2;  // moving, mini-game, foreign
    case 18:
    case 19:
    case 20:
    case 25:
    case 26: return 3;  // battles, crisis
    case 0:
    case 1:
    case 11:
    case 12:
    case 24:
    case 27: return 4;  // lords and court
    case 22:
    case 29:
    case 30:
    case 31: return 5;  // sorrow and endings
    default: return number % 6;
    }
}

struct Note {
    double at, length;  // beats
    int channel, key, velocity;
};

std::vector<Note> Compose(int number, const Mood& mood, int& beats) {
    std::mt19937 rng(0x5EED0000u + static_cast<uint32_t>(number) * 7919u);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    std::vector<Note> notes;
    const int bars = 4;
    beats = bars * 4;
    // The melody walks the scale by small steps, in rhythms of quarters and
    // eighths, and comes home to the root at the end of the loop.
    int degree = pick(5);
    double at = 0;
    while (at < beats - 2) {
        const double length = pick(3) == 0 ? 0.5 : (pick(4) == 0 ? 2.0 : 1.0);
        degree = std::clamp(degree + pick(5) - 2, 0, 9);
        const int key = mood.root + 12 + (degree / 5) * 12 + mood.scale[degree % 5];
        notes.push_back({at, length * 0.95, 0, key, 80 + pick(20)});
        at += length;
    }
    notes.push_back({static_cast<double>(beats - 2), 1.9, 0, mood.root + 12, 90});
    // The accompaniment holds the root and fifth of each bar's chord.
    const int roots[4] = {0, mood.scale[3] - 12, mood.scale[pick(2) ? 1 : 4] - 12, 0};
    for (int bar = 0; bar < bars; ++bar) {
        const int r = mood.root - 12 + roots[bar] + 12;
        notes.push_back({bar * 4.0, 3.9, 1, r, 60});
        notes.push_back({bar * 4.0, 3.9, 1, r + 7, 55});
        if (mood.drum)
            for (int b = 0; b < 4; ++b) notes.push_back({bar * 4.0 + b, 0.5, 9, b % 2 ? 45 : 41, b == 0 ? 110 : 80});
    }
    return notes;
}

}  // namespace

std::vector<uint8_t> MakeEffectWav(int id) {
    if (id == 0) {
        // Silent, and short: the engine loops it all run long.
        return MakeWav16(kEffectRate, 1, std::vector<int16_t>(kEffectRate / 4, 0));
    }
    return MakeWav16(kEffectRate, 1, Render(EffectVoices(id), static_cast<uint32_t>(id)));
}

std::vector<int16_t> RenderMusic(int number, int rate, const std::string& soundFont, std::string* error) {
    const Mood& mood = kMoods[MoodOf(number)];
    int beats = 0;
    std::vector<Note> notes = Compose(number, mood, beats);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setint(settings, "synth.reverb.active", 1);
    // The chorus that the strings send to comes out of the two channels in
    // opposite phase: on one speaker it cancels most of the track. Without
    // it the tracks keep their width and mix down to mono at full strength.
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    std::vector<int16_t> out;
    if (fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        if (error) *error = "cannot read the sound font " + soundFont;
    } else {
        fluid_synth_program_change(synth, 0, mood.melody);
        fluid_synth_program_change(synth, 1, mood.accompaniment);
        const double secondsPerBeat = 60.0 / mood.tempo;
        const size_t loopFrames = static_cast<size_t>(beats * secondsPerBeat * rate);
        const size_t tailFrames = 2 * static_cast<size_t>(rate);
        struct Event {
            size_t frame;
            bool on;
            const Note* note;
        };
        std::vector<Event> events;
        for (const Note& n : notes) {
            events.push_back({static_cast<size_t>(n.at * secondsPerBeat * rate), true, &n});
            events.push_back({static_cast<size_t>((n.at + n.length) * secondsPerBeat * rate), false, &n});
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.frame < b.frame; });
        std::vector<int16_t> all((loopFrames + tailFrames) * 2, 0);
        size_t done = 0;
        for (size_t e = 0; done < loopFrames + tailFrames;) {
            const size_t next =
                e < events.size() ? std::min(events[e].frame, loopFrames + tailFrames) : loopFrames + tailFrames;
            if (next > done) {
                fluid_synth_write_s16(synth, static_cast<int>(next - done), all.data(), static_cast<int>(done * 2), 2,
                                      all.data(), static_cast<int>(done * 2 + 1), 2);
                done = next;
            }
            for (; e < events.size() && events[e].frame <= done; ++e) {
                const Note& n = *events[e].note;
                if (events[e].on) fluid_synth_noteon(synth, n.channel, n.key, n.velocity);
                else fluid_synth_noteoff(synth, n.channel, n.key);
            }
        }
        // What rings on past the loop's end folds back into its start.
        out.assign(all.begin(), all.begin() + static_cast<ptrdiff_t>(loopFrames * 2));
        for (size_t i = 0; i < tailFrames * 2 && i < out.size(); ++i)
            out[i] = static_cast<int16_t>(std::clamp(out[i] + all[loopFrames * 2 + i], -32768, 32767));
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return out;
}

std::vector<uint8_t> EncodeVorbis(const std::vector<int16_t>& samples, int rate, int channels, float quality) {
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "tessaly-kit");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x7E55A1);
    auto put = [&](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) put(og);
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min<size_t>(4096, frames - at);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] =
                    static_cast<float>(samples[(at + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)]) /
                    32768.0f;
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        at += n;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // vorbis_analysis_wrote(0) above marked the end; flush what is left.
            while (ogg_stream_flush(&os, &og)) put(og);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace kit
