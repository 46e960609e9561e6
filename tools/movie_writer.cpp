/*
 * Encodes a sequence of painted pictures and a synthesised chord into an MPEG program stream, and
 * supplies a painter for title cards. WriteMovie opens the container and both encoders, writes the
 * header, then for each picture paints, converts RGB to YUV, encodes, and adds sound blocks to
 * keep pace. Encoder holds the FFmpeg objects of one run and hands finished packets to the muxer.
 * Both encoders are drained before the trailer is written. TitleCardPainter does its slow work
 * once; the painter it returns copies the backdrop and blends the title and the mark over it.
 */
#include "tools/movie_writer.h"

#include "engine/font.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

namespace kit {

namespace {

constexpr int kAudioRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Owns the FFmpeg objects of one movie, so WriteMovie can return at any step and still release
// what exists by then. Members start as null because the free functions accept null.
struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scale = nullptr;
    bool headerWritten = false;

    ~Encoder() {
        sws_freeContext(scale);
        av_packet_free(&packet);
        av_frame_free(&frame);
        av_frame_free(&sound);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        // The output file is closed first, since avformat_free_context does not close it. That
        // call also frees the streams, which is why they have no release of their own.
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends a frame (null to drain) and writes every packet that comes out.
    bool Send(AVCodecContext* c, AVStream* st, AVFrame* f) {
        if (avcodec_send_frame(c, f) < 0) return false;
        // One frame may yield no packet or several, because the encoder holds pictures back for B
        // frames. EAGAIN means it wants more input and EOF that it is drained, so both are normal
        // ends.
        for (;;) {
            const int r = avcodec_receive_packet(c, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // The encoder stamps packets in its own time base, but writing the header may have
            // given the stream another one. With a 1/90000 stream, picture 3 at 25 fps becomes
            // 10800.
            av_packet_rescale_ts(packet, c->time_base, st->time_base);
            packet->stream_index = st->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }
};

// Returns false in each case so that callers can report and leave in one statement; a null `error`
// drops the reason.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// A soft chord (root, fifth, octave) swelling in and out, with a small bell on
// every second.
float SoundAt(int64_t i, int total) {
    const double t = static_cast<double>(i) / kAudioRate;
    const double len = static_cast<double>(total) / kAudioRate;
    // The envelope rises over the first 0.8 s and falls over the last 0.8 s. In a 4 s movie it is
    // 0.5 at t = 0.4 and 0.25 at t = 3.8.
    const double env = std::min({1.0, t / 0.8, std::max(0.0, (len - t) / 0.8)});
    double s = 0.12 * std::sin(2 * kPi * 146.83 * t) + 0.08 * std::sin(2 * kPi * 220.0 * t) +
               0.05 * std::sin(2 * kPi * 293.66 * t);
    // The fraction of the current second restarts the bell's decay on each whole second. The four
    // amplitudes add up to 0.40, so the caller's factor of 32000 stays within 16 bits.
    const double beat = t - std::floor(t);
    s += 0.15 * std::sin(2 * kPi * 880.0 * t) * std::exp(-6.0 * beat);
    return static_cast<float>(s * env);
}

}  // namespace

// Needs a positive `fps`, which is used as a divisor. `paint` must leave at least width x height x
// 3 bytes in its buffer, because the scaler reads that many whatever the vector's size is.
bool WriteMovie(const std::string& path, const MovieSpec& spec, const FramePainter& paint, std::string* error) {
    Encoder e;
    // The muxer is named outright, so the extension of `path` does not choose the format.
    if (avformat_alloc_output_context2(&e.format, nullptr, "mpeg", path.c_str()) < 0 || !e.format)
        return Fail(error, "no MPEG program stream muxer");
    const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!vcodec || !acodec) return Fail(error, "no MPEG-1 video or MP2 encoder");

    e.videoStream = avformat_new_stream(e.format, nullptr);
    e.video = avcodec_alloc_context3(vcodec);
    e.video->width = spec.width;
    e.video->height = spec.height;
    // One tick is one picture, which lets the loop use the picture's index as its time stamp.
    e.video->time_base = AVRational{1, spec.fps};
    e.video->framerate = AVRational{spec.fps, 1};
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    e.video->bit_rate = int64_t{spec.videoKbps} * 1000;
    e.video->gop_size = spec.fps / 2;
    e.video->max_b_frames = 2;
    // Has to be set before the encoder is opened, since the encoder decides then where its headers
    // go.
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e.video, vcodec, nullptr) < 0) return Fail(error, "cannot open the video encoder");
    // Copied after opening, because opening completes the encoder's parameters and the muxer needs
    // the final ones for its header.
    avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
    e.videoStream->time_base = e.video->time_base;

    e.audioStream = avformat_new_stream(e.format, nullptr);
    e.audio = avcodec_alloc_context3(acodec);
    e.audio->sample_rate = kAudioRate;
    // Interleaved 16-bit samples: both channels lie in data[0], as the fill loop below expects.
    e.audio->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&e.audio->ch_layout, 2);
    e.audio->bit_rate = 128000;
    e.audio->time_base = AVRational{1, kAudioRate};
    if (avcodec_open2(e.audio, acodec, nullptr) < 0) return Fail(error, "cannot open the sound encoder");
    avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
    e.audioStream->time_base = e.audio->time_base;

    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail(error, "cannot write " + path);
    if (avformat_write_header(e.format, nullptr) < 0) return Fail(error, "cannot write the stream header");

    e.packet = av_packet_alloc();
    e.frame = av_frame_alloc();
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = spec.width;
    e.frame->height = spec.height;
    if (av_frame_get_buffer(e.frame, 0) < 0) return Fail(error, "out of memory");
    e.sound = av_frame_alloc();
    e.sound->format = AV_SAMPLE_FMT_S16;
    // The encoder sets its block length when it is opened, 1152 samples for MP2, and the sound is
    // cut into blocks of that length.
    e.sound->nb_samples = e.audio->frame_size;
    av_channel_layout_copy(&e.sound->ch_layout, &e.audio->ch_layout);
    if (av_frame_get_buffer(e.sound, 0) < 0) return Fail(error, "out of memory");
    e.scale = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height, AV_PIX_FMT_YUV420P,
                             SWS_BICUBIC, nullptr, nullptr, nullptr);

    const int frames = spec.seconds * spec.fps;
    const int totalSamples = spec.seconds * kAudioRate;
    int64_t soundAt = 0;
    std::vector<uint8_t> rgb(static_cast<size_t>(spec.width) * spec.height * 3);
    for (int i = 0; i < frames; ++i) {
        paint(i, rgb);
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        if (av_frame_make_writable(e.frame) < 0) return Fail(error, "out of memory");
        const uint8_t* src[1] = {rgb.data()};
        const int pitch[1] = {spec.width * 3};
        sws_scale(e.scale, src, pitch, 0, spec.height, e.frame->data, e.frame->linesize);
        e.frame->pts = i;
        if (!e.Send(e.video, e.videoStream, e.frame)) return Fail(error, "video encoding failed");
        // The sound keeps up with the pictures.
        const int64_t soundUntil = std::min<int64_t>(int64_t{i + 1} * kAudioRate / spec.fps, totalSamples);
        // At 25 fps a picture lasts 1764 samples, so picture 0 is followed by one block of 1152
        // and picture 1 by two. The last picture also lets out the unfinished block: 4 s are
        // 176400 samples, which takes 154 blocks, the last with 144 samples of chord and silence
        // after them.
        while (soundAt + e.sound->nb_samples <= soundUntil || (i == frames - 1 && soundAt < totalSamples)) {
            if (av_frame_make_writable(e.sound) < 0) return Fail(error, "out of memory");
            auto* s = reinterpret_cast<int16_t*>(e.sound->data[0]);
            for (int k = 0; k < e.sound->nb_samples; ++k) {
                const int64_t at = soundAt + k;
                const float v = at < totalSamples ? SoundAt(at, totalSamples) : 0.0f;
                const size_t pair = 2 * static_cast<size_t>(k);
                s[pair] = s[pair + 1] = static_cast<int16_t>(std::lround(v * 32000.0f));
            }
            e.sound->pts = soundAt;
            soundAt += e.sound->nb_samples;
            if (!e.Send(e.audio, e.audioStream, e.sound)) return Fail(error, "sound encoding failed");
        }
    }
    // A null frame makes an encoder give up the packets it still holds. Without this the last
    // pictures and sound would be lost, and it must come before the trailer.
    if (!e.Send(e.video, e.videoStream, nullptr) || !e.Send(e.audio, e.audioStream, nullptr))
        return Fail(error, "encoding failed at the end");
    if (av_write_trailer(e.format) < 0) return Fail(error, "cannot finish " + path);
    return true;
}

// The returned painter shares the backdrop and title through shared pointers and holds its own
// copy of `spec`, so it may outlive this call and be copied cheaply.
FramePainter TitleCardPainter(const MovieSpec& spec, const std::string& titleBig5, const std::string& fontFile,
                              uint32_t seed) {
    // The landscape: a dusk sky over layered hills, painted once.
    const int w = spec.width, h = spec.height;
    auto backdrop = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * h * 3);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-1.0, 1.0);
    // These draws come before the grain's from the same generator, so a draw added or moved here
    // changes the whole picture for a given seed.
    double phase[3] = {jitter(rng) * 3, jitter(rng) * 3, jitter(rng) * 3};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fy = static_cast<double>(y) / h;
            double r = 40 + 150 * fy, g = 30 + 80 * fy, b = 70 + 40 * (1 - fy);
            // Each layer's ridge lies 0.12 of the height lower than the one before, and a later
            // layer paints over an earlier one. Layer 0 gets the colour 30, 50, 45 and layer 2
            // gets 55, 75, 52.5, so the hills lighten towards the bottom.
            for (int layer = 0; layer < 3; ++layer) {
                const double ridge = 0.55 + 0.12 * layer + 0.06 * std::sin(x * (0.02 + 0.01 * layer) + phase[layer]) +
                                     0.03 * std::sin(x * 0.071 + phase[layer] * 2);
                if (fy > ridge) {
                    const double shade = 1.0 - 0.25 * layer;
                    r = 30 * shade + 20 * layer;
                    g = 50 * shade + 25 * layer;
                    b = 45 * shade + 15 * layer;
                }
            }
            const double grain = 6 * jitter(rng);
            uint8_t* p = &(*backdrop)[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(std::clamp(r + grain, 0.0, 255.0));
            p[1] = static_cast<uint8_t>(std::clamp(g + grain, 0.0, 255.0));
            p[2] = static_cast<uint8_t>(std::clamp(b + grain, 0.0, 255.0));
        }

    // The title, drawn from the game's bitmap font at twice its 24-pixel size.
    auto title = std::make_shared<std::vector<uint8_t>>();  // coverage 0..15, titleW x titleH
    int titleW = 0, titleH = 0;
    std::vector<uint8_t> fontBytes;
    if (FILE* fp = std::fopen(fontFile.c_str(), "rb")) {
        fontBytes.resize(11352080);
        // Shrinks the buffer to what was really read, so an empty file leaves no bytes and takes
        // the same path as a missing one.
        fontBytes.resize(std::fread(fontBytes.data(), 1, fontBytes.size(), fp));
        std::fclose(fp);
    }
    if (!fontBytes.empty()) {
        CFont font;
        font.UseData(fontBytes.data(), fontBytes.size());
        font.SetGlyphSize(CSize{24, 24});
        const int cell = 12, size = 24;
        int cells = 0;
        // First pass, for the width only. The count from GetGlyph serves both as bytes to step
        // over and as 12-pixel cells.
        for (size_t i = 0; i < titleBig5.size();) {
            int n = 1;
            // The first byte goes into the low half: the bytes A4 40 give 0x40A4. At the last byte
            // the upper half is 0, which avoids reading past the text.
            const uint32_t code = static_cast<uint8_t>(titleBig5[i]) |
                                  (i + 1 < titleBig5.size() ? static_cast<uint8_t>(titleBig5[i + 1]) << 8 : 0);
            font.GetGlyph(code, &n);
            cells += n;
            i += static_cast<size_t>(n);
        }
        // Twice the font's size where the title fits the picture so.
        const int scale = cells * cell * 2 <= w * 9 / 10 ? 2 : 1;
        titleW = cells * cell * scale;
        titleH = size * scale;
        title->assign(static_cast<size_t>(titleW) * titleH, 0);
        int at = 0;
        for (size_t i = 0; i < titleBig5.size();) {
            int n = 1;
            const uint32_t code = static_cast<uint8_t>(titleBig5[i]) |
                                  (i + 1 < titleBig5.size() ? static_cast<uint8_t>(titleBig5[i + 1]) << 8 : 0);
            const uint8_t* glyph = font.GetGlyph(code, &n);
            const int gw = n * cell;
            for (int y = 0; glyph && y < size; ++y)
                for (int x = 0; x < gw; ++x) {
                    const size_t bit = static_cast<size_t>(y) * gw + x;
                    // Two pixels share a byte, the lower four bits first: pixel 5 is the upper
                    // half of byte 2. A null glyph skips the loop but still takes up its width.
                    const uint8_t v = (glyph[bit / 2] >> ((bit & 1) * 4)) & 15;
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            (*title)[static_cast<size_t>(y * scale + sy) * titleW +
                                     static_cast<size_t>(at + x) * scale + sx] = v;
                }
            at += gw;
            i += static_cast<size_t>(n);
        }
    } else {
        std::fprintf(stderr, "tessaly-kit movie: no font at %s, the title is left out\n", fontFile.c_str());
    }

    const int frames = spec.seconds * spec.fps;
    return [=](int index, std::vector<uint8_t>& rgb) {
        // Starting from the clean backdrop removes the mark of the previous picture and also gives
        // the buffer its size.
        rgb = *backdrop;
        // Runs from 0 to 1 inclusive; a movie of a single picture would otherwise divide by zero.
        const double t = frames > 1 ? static_cast<double>(index) / (frames - 1) : 0;
        // The title fades in over the first second and stays.
        const double alpha = std::min(1.0, index / static_cast<double>(spec.fps));
        const int tx = (w - titleW) / 2, ty = h / 3 - titleH / 2;
        for (int y = 0; y < titleH; ++y)
            for (int x = 0; x < titleW; ++x) {
                const int px = tx + x, py = ty + y;
                if (px < 0 || py < 0 || px >= w || py >= h) continue;
                const double a = alpha * (*title)[static_cast<size_t>(y) * titleW + x] / 15.0;
                uint8_t* p = &rgb[(static_cast<size_t>(py) * w + px) * 3];
                const uint8_t ink[3] = {250, 230, 170};
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * (1 - a) + ink[c] * a);
            }
        // The mark: a red sun that crosses the picture from left to right.
        const double cx = w * (0.1 + 0.8 * t), cy = h * 0.62 - h * 0.12 * std::sin(kPi * t);
        const double radius = h / 16.0;
        for (int y = static_cast<int>(cy - radius) - 1; y <= static_cast<int>(cy + radius) + 1; ++y)
            for (int x = static_cast<int>(cx - radius) - 1; x <= static_cast<int>(cx + radius) + 1; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const double d = std::hypot(x - cx, y - cy);
                // Softens the rim over one pixel. With a radius of 15, a distance of 14.5 is full
                // colour, 15 is half and 15.5 is none.
                const double a = std::clamp(radius + 0.5 - d, 0.0, 1.0);
                uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                const uint8_t sun[3] = {220, 40, 30};
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] * (1 - a) + sun[c] * a);
            }
    };
}

}  // namespace kit
