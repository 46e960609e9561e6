/*
 * Turns a movie clip into timed RGB555 pictures and, when asked, resampled 16-bit sound, using
 * FFmpeg. Open builds all the state in an Impl, and SetOutputSize and EnableAudio adjust it
 * afterwards. NextFrame then drives everything: it reads packets in file order, feeds the video
 * ones to the video decoder until a picture comes out, and passes sound packets to the sink on the
 * way. Sound is therefore delivered only while the caller keeps asking for pictures, and on the
 * caller's thread.
 */
#include "platform/common/movie_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace plat {

// Owns every FFmpeg object of one open clip. Pointers stay null until made, so an Impl abandoned
// half way through Open can still be destroyed.
struct MovieDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1, audioIndex = -1;
    SwsContext* scale = nullptr;
    SwrContext* resample = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* audioFrame = nullptr;
    int outW = 0, outH = 0;
    int outRate = 0, outChannels = 0;
    AudioSink sink;
    // Reused for each sound frame, so the samples given to the sink hold only until its call
    // returns.
    std::vector<int16_t> audioOut;
    bool draining = false;  // the file is read through; the decoder gives what it holds
    bool ended = false;

    // FFmpeg's free functions accept null here, which covers a clip without sound or a failed
    // Open.
    ~Impl() {
        sws_freeContext(scale);
        swr_free(&resample);
        av_frame_free(&frame);
        av_frame_free(&audioFrame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    // Returns an opened decoder that the caller owns, or null with nothing left allocated.
    AVCodecContext* OpenCodec(int index) {
        const AVCodecParameters* par = format->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec) return nullptr;
        AVCodecContext* c = avcodec_alloc_context3(codec);
        if (!c || avcodec_parameters_to_context(c, par) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
            avcodec_free_context(&c);
            return nullptr;
        }
        return c;
    }

    // One packet may yield several frames or none, hence the loop. Until EnableAudio has succeeded
    // the packet is simply dropped.
    void DecodeAudio(const AVPacket* p) {
        if (!audio || !resample) return;
        if (avcodec_send_packet(audio, p) < 0) return;  // a bad sound packet is skipped
        while (avcodec_receive_frame(audio, audioFrame) >= 0) {
            // An upper bound that counts samples the resampler still holds. 1024 samples going
            // from 44100 to 48000 Hz need room for at least 1115; swr_convert then tells how many
            // were really written.
            const int room = swr_get_out_samples(resample, audioFrame->nb_samples);
            if (room <= 0) continue;
            audioOut.resize(static_cast<size_t>(room) * static_cast<size_t>(outChannels));
            uint8_t* out = reinterpret_cast<uint8_t*>(audioOut.data());
            const int got = swr_convert(resample, &out, room, const_cast<const uint8_t**>(audioFrame->extended_data),
                                        audioFrame->nb_samples);
            if (got > 0 && sink) sink(audioOut.data(), static_cast<size_t>(got));
        }
    }

    // Time from the stream's own start, as some clips do not begin at 0. With a time base of
    // 1/90000, a start of 90000 and a stamp of 180000, the result is 1000 ms. A frame without a
    // stamp gets 0.
    uint32_t FrameTime(const AVFrame* f) const {
        const AVStream* st = format->streams[videoIndex];
        int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) return 0;
        if (st->start_time != AV_NOPTS_VALUE) pts -= st->start_time;
        const int64_t ms = av_rescale_q(pts, st->time_base, AVRational{1, 1000});
        return static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, INT32_MAX));
    }

    // Uses the size and format of the frame itself, so a change within the stream just gets a new
    // scaler.
    bool Convert(std::vector<uint16_t>& pixels) {
        scale = sws_getCachedContext(scale, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     outW, outH, AV_PIX_FMT_RGB555LE, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scale) return false;
        pixels.resize(static_cast<size_t>(outW) * static_cast<size_t>(outH));
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(pixels.data()), nullptr, nullptr, nullptr};
        // In bytes, two per pixel: a width of 640 gives 1280.
        int pitch[4] = {outW * 2, 0, 0, 0};
        return sws_scale(scale, frame->data, frame->linesize, 0, frame->height, dst, pitch) == outH;
    }
};

// Defined here, where Impl is complete, because unique_ptr needs the whole type to delete it.
MovieDecoder::MovieDecoder() = default;
MovieDecoder::~MovieDecoder() = default;

bool MovieDecoder::Open(const std::string& path) {
    // The old clip goes first, so a failed Open leaves the decoder closed rather than on the
    // previous clip.
    impl_.reset();
    auto d = std::make_unique<Impl>();
    if (avformat_open_input(&d->format, path.c_str(), nullptr, nullptr) < 0) return false;
    if (avformat_find_stream_info(d->format, nullptr) < 0) return false;
    d->videoIndex = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d->videoIndex < 0) return false;
    d->video = d->OpenCodec(d->videoIndex);
    if (!d->video || d->video->width <= 0 || d->video->height <= 0) return false;
    // Prefers sound that belongs with the chosen video. A negative index is no failure:
    // EnableAudio then refuses and the clip plays silent.
    d->audioIndex = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, d->videoIndex, nullptr, 0);
    d->packet = av_packet_alloc();
    d->frame = av_frame_alloc();
    d->audioFrame = av_frame_alloc();
    if (!d->packet || !d->frame || !d->audioFrame) return false;
    d->outW = d->video->width;
    d->outH = d->video->height;
    impl_ = std::move(d);
    return true;
}

// The clip's own size, whatever SetOutputSize was given.
int MovieDecoder::Width() const { return impl_ ? impl_->video->width : 0; }
int MovieDecoder::Height() const { return impl_ ? impl_->video->height : 0; }

uint32_t MovieDecoder::LengthMs() const {
    if (!impl_) return 0;
    const AVFormatContext* f = impl_->format;
    if (f->duration == AV_NOPTS_VALUE || f->duration <= 0) return 0;
    // The container's duration is in microseconds, so 2500000 becomes 2500 ms.
    return static_cast<uint32_t>(std::min<int64_t>(f->duration / 1000, INT32_MAX));
}

uint32_t MovieDecoder::FrameMs() const {
    if (!impl_) return 40;
    const AVRational r = impl_->format->streams[impl_->videoIndex]->avg_frame_rate;
    if (r.num <= 0 || r.den <= 0) return 40;
    // Rounded down: 30000/1001 frames a second gives 33 ms, 25/1 gives 40.
    return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{1000} * r.den / r.num, 1, 1000));
}

// Call it after Open, which sets the size back to the clip's. It takes effect from the next frame
// converted.
void MovieDecoder::SetOutputSize(int width, int height) {
    if (!impl_ || width <= 0 || height <= 0) return;
    impl_->outW = width;
    impl_->outH = height;
}

// Needs an open clip, and should come before the first NextFrame, since sound packets read earlier
// are lost.
bool MovieDecoder::EnableAudio(int rate, int channels, AudioSink sink) {
    if (!impl_ || impl_->audioIndex < 0 || rate <= 0 || channels < 1 || channels > 2) return false;
    Impl& d = *impl_;
    d.audio = d.OpenCodec(d.audioIndex);
    if (!d.audio) return false;
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, channels);
    // Some streams state only a channel count; the resampler needs a layout, so the usual one for
    // that count is taken.
    if (d.audio->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&d.audio->ch_layout, d.audio->ch_layout.nb_channels);
    if (swr_alloc_set_opts2(&d.resample, &outLayout, AV_SAMPLE_FMT_S16, rate, &d.audio->ch_layout, d.audio->sample_fmt,
                            d.audio->sample_rate, 0, nullptr) < 0 ||
        swr_init(d.resample) < 0) {
        swr_free(&d.resample);
        avcodec_free_context(&d.audio);
        return false;
    }
    d.outRate = rate;
    d.outChannels = channels;
    d.sink = std::move(sink);
    return true;
}

// Asks the decoder for a picture first and reads the file only when it wants more input, so
// pictures already held are not overtaken.
MovieDecoder::Result MovieDecoder::NextFrame(std::vector<uint16_t>& pixels, uint32_t& timeMs) {
    if (!impl_) return Result::Error;
    Impl& d = *impl_;
    for (;;) {
        if (d.ended) return Result::End;
        int r = avcodec_receive_frame(d.video, d.frame);
        if (r >= 0) {
            timeMs = d.FrameTime(d.frame);
            const bool ok = d.Convert(pixels);
            av_frame_unref(d.frame);
            return ok ? Result::Frame : Result::Error;
        }
        if (r == AVERROR_EOF) {
            d.ended = true;
            return Result::End;
        }
        if (r != AVERROR(EAGAIN)) return Result::Error;
        if (d.draining) {
            // The decoder wants more, but the file has nothing left.
            d.ended = true;
            return Result::End;
        }
        r = av_read_frame(d.format, d.packet);
        if (r == AVERROR_EOF) {
            d.draining = true;
            // A null packet tells the decoder that input is over, so it releases the pictures it
            // kept back for reordering.
            avcodec_send_packet(d.video, nullptr);
            continue;
        }
        if (r < 0) return Result::Error;
        if (d.packet->stream_index == d.videoIndex) {
            r = avcodec_send_packet(d.video, d.packet);
            // Each packet read must be released before the next read, whether or not it was used.
            av_packet_unref(d.packet);
            if (r < 0 && r != AVERROR(EAGAIN)) return Result::Error;
        } else {
            if (d.packet->stream_index == d.audioIndex) d.DecodeAudio(d.packet);
            av_packet_unref(d.packet);
        }
    }
}

}  // namespace plat
