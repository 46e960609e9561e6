// The sample set's music as it is shipped: every track, decoded from its file
// in the program folder, plays about as loud on one speaker as on two (its
// channels do not cancel when they are added).
#include "ui/game_sound.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <cmath>
#include <string>

namespace {

struct StereoPower {
    double left = 0, right = 0, product = 0, mono = 0;  // sums of squares and of L*R
    long frames = 0;
    bool ok = false;
};

// Decodes the file's first audio stream and sums the powers of its two
// channels and of their mono mix (L + R) / 2.
StereoPower Measure(const std::string& path) {
    StereoPower p;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) return p;
    const AVCodec* codec = nullptr;
    const int stream = format && avformat_find_stream_info(format, nullptr) >= 0
                           ? av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0)
                           : -1;
    AVCodecContext* context = stream >= 0 ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool usable = context && avcodec_parameters_to_context(context, format->streams[stream]->codecpar) >= 0 &&
                  avcodec_open2(context, codec, nullptr) >= 0 && context->ch_layout.nb_channels == 2;
    bool planarFloat = usable && context->sample_fmt == AV_SAMPLE_FMT_FLTP;
    auto take = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            const auto* l = reinterpret_cast<const float*>(frame->extended_data[0]);
            const auto* r = reinterpret_cast<const float*>(frame->extended_data[1]);
            for (int i = 0; i < frame->nb_samples; ++i) {
                const double m = (l[i] + r[i]) / 2.0;
                p.left += double(l[i]) * l[i];
                p.right += double(r[i]) * r[i];
                p.product += double(l[i]) * r[i];
                p.mono += m * m;
            }
            p.frames += frame->nb_samples;
        }
    };
    if (planarFloat) {
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0) take();
            av_packet_unref(packet);
        }
        avcodec_send_packet(context, nullptr);
        take();
        p.ok = p.frames > 0;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return p;
}

TEST(SampleMusic, EveryTrackLosesUnderThreeDecibelsInAMonoMix) {
    av_log_set_level(AV_LOG_ERROR);  // the decoder's notes on the stream's timing
    for (int n = 0; n < BGM_COUNT; ++n) {
        std::string path = TESSALY_BIN_DIR;
        path.append("/").append(GetBgmFileName(n));
        for (char& c : path)
            if (c == '\\') c = '/';
        SCOPED_TRACE(path);
        const StereoPower p = Measure(path);
        ASSERT_TRUE(p.ok) << "not a two-channel track that decodes to planar float";
        ASSERT_GT(p.mono, 0.0) << "silent";
        const double stereoPower = (p.left + p.right) / 2.0;
        const double lossDb = 10.0 * std::log10(stereoPower / p.mono);
        const double correlation = p.product / std::sqrt(p.left * p.right);
        EXPECT_LT(lossDb, 3.0) << "correlation " << correlation;
        EXPECT_GT(correlation, 0.0);
    }
}

}  // namespace
