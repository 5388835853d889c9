// The video encoder's inside: H.264 in MP4 (yuv420p) through FFmpeg's libraries, built as a
// module of its own so that only a run that asks for a video loads them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim/video_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

struct VideoEncoder {
    int width = 0;
    int height = 0;
    // H.264 in 4:2:0 has even sides, and x264 crops only in steps of two: an odd side gets
    // one more column or row, a copy of the last one.
    int codedWidth = 0;
    int codedHeight = 0;
    int64_t nextPts = 0;
    AVFormatContext* container = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> padded;
    int written = 0;  // packets in the file: frames the encoder has finished
    int (*onFrame)(void* context, int done) = nullptr;
    void* context = nullptr;
};

std::string ErrorText(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

void Free(VideoEncoder* v) {
    if (v == nullptr) return;
    if (v->container != nullptr && v->container->pb != nullptr) avio_closep(&v->container->pb);
    avformat_free_context(v->container);
    avcodec_free_context(&v->codec);
    av_frame_free(&v->frame);
    av_packet_free(&v->packet);
    sws_freeContext(v->scaler);
    delete v;
}

// Hands every packet the encoder has ready to the container.
bool Drain(VideoEncoder* v, std::string& reason) {
    for (;;) {
        int rc = avcodec_receive_packet(v->codec, v->packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0) {
            reason = ErrorText("encoding failed", rc);
            return false;
        }
        // Every frame lasts one frame time, the last one too.
        if (v->packet->duration == 0) v->packet->duration = 1;
        av_packet_rescale_ts(v->packet, v->codec->time_base, v->stream->time_base);
        v->packet->stream_index = v->stream->index;
        rc = av_interleaved_write_frame(v->container, v->packet);
        if (rc < 0) {
            reason = ErrorText("writing failed", rc);
            return false;
        }
        ++v->written;
        // Asked after every packet, so that a stop during the flush waits for one frame only.
        if (v->onFrame != nullptr && v->onFrame(v->context, v->written) == 0) {
            reason = "stopped";
            return false;
        }
    }
}

bool Encode(VideoEncoder* v, AVFrame* frame, std::string& reason) {
    int rc = avcodec_send_frame(v->codec, frame);
    if (rc < 0) {
        reason = ErrorText("encoding failed", rc);
        return false;
    }
    return Drain(v, reason);
}

bool OpenCodec(VideoEncoder* v, int fps, int threads, std::string& reason) {
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr) encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (encoder == nullptr) {
        reason = "no H.264 encoder";
        return false;
    }
    v->codec = avcodec_alloc_context3(encoder);
    if (v->codec == nullptr) {
        reason = "out of memory";
        return false;
    }
    AVCodecContext* c = v->codec;
    c->width = v->codedWidth;
    c->height = v->codedHeight;
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    // x264 left to itself takes every core it sees, and its memory grows with them.
    c->thread_count = threads;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = 2 * fps;
    // The scaler's conversion is BT.601 in limited range; say so, so players undo it.
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    c->color_range = AVCOL_RANGE_MPEG;
    av_opt_set(c->priv_data, "preset", "fast", 0);
    av_opt_set(c->priv_data, "crf", "18", 0);
    if (v->container->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(c, encoder, nullptr);
    if (rc < 0) {
        reason = ErrorText("the encoder cannot be opened", rc);
        return false;
    }
    return true;
}

VideoEncoder* Open(const std::string& path, int width, int height, int fps, int threads,
                   std::string& reason) {
    av_log_set_level(AV_LOG_ERROR);
    auto* v = new VideoEncoder;
    v->width = width;
    v->height = height;
    v->codedWidth = (width + 1) & ~1;
    v->codedHeight = (height + 1) & ~1;
    int rc = avformat_alloc_output_context2(&v->container, nullptr, "mp4", path.c_str());
    if (rc < 0 || v->container == nullptr) {
        reason = ErrorText("no container", rc);
        Free(v);
        return nullptr;
    }
    v->packet = av_packet_alloc();
    v->frame = av_frame_alloc();
    if (v->packet == nullptr || v->frame == nullptr) {
        reason = "out of memory";
        Free(v);
        return nullptr;
    }
    if (!OpenCodec(v, fps, threads, reason)) {
        Free(v);
        return nullptr;
    }
    v->stream = avformat_new_stream(v->container, nullptr);
    if (v->stream == nullptr ||
        avcodec_parameters_from_context(v->stream->codecpar, v->codec) < 0) {
        reason = "out of memory";
        Free(v);
        return nullptr;
    }
    v->stream->time_base = v->codec->time_base;
    v->stream->avg_frame_rate = AVRational{fps, 1};

    v->frame->format = AV_PIX_FMT_YUV420P;
    v->frame->width = v->codedWidth;
    v->frame->height = v->codedHeight;
    if (av_frame_get_buffer(v->frame, 0) < 0) {
        reason = "out of memory";
        Free(v);
        return nullptr;
    }
    v->scaler = sws_getContext(v->codedWidth, v->codedHeight, AV_PIX_FMT_BGR24, v->codedWidth,
                               v->codedHeight, AV_PIX_FMT_YUV420P,
                               SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP, nullptr,
                               nullptr, nullptr);
    if (v->scaler == nullptr) {
        reason = "no colour conversion";
        Free(v);
        return nullptr;
    }
    if (v->codedWidth != width || v->codedHeight != height)
        v->padded.resize(3 * static_cast<size_t>(v->codedWidth) * v->codedHeight);

    rc = avio_open(&v->container->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        reason = ErrorText("cannot create the file", rc);
        Free(v);
        return nullptr;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    rc = avformat_write_header(v->container, &options);
    av_dict_free(&options);
    if (rc < 0) {
        reason = ErrorText("writing failed", rc);
        Free(v);
        std::remove(path.c_str());
        return nullptr;
    }
    return v;
}

bool AddFrame(VideoEncoder* v, const uint8_t* bgr, std::string& reason) {
    const size_t rowBytes = 3 * static_cast<size_t>(v->width);
    if (av_frame_make_writable(v->frame) < 0) {
        reason = "out of memory";
        return false;
    }
    v->frame->pts = v->nextPts++;
    // An odd side is filled up by repeating the last column or row.
    const uint8_t* planes[1] = {bgr};
    int strides[1] = {static_cast<int>(rowBytes)};
    if (v->codedWidth != v->width || v->codedHeight != v->height) {
        const size_t paddedRow = 3 * static_cast<size_t>(v->codedWidth);
        uint8_t* to = v->padded.data();
        for (int y = 0; y < v->codedHeight; ++y, to += paddedRow) {
            const uint8_t* from = bgr + rowBytes * (y < v->height ? y : v->height - 1);
            std::memcpy(to, from, rowBytes);
            if (v->codedWidth > v->width) std::memcpy(to + rowBytes, to + rowBytes - 3, 3);
        }
        planes[0] = v->padded.data();
        strides[0] = static_cast<int>(paddedRow);
    }
    sws_scale(v->scaler, planes, strides, 0, v->codedHeight, v->frame->data, v->frame->linesize);
    return Encode(v, v->frame, reason);
}

bool Finish(VideoEncoder* v, std::string& reason) {
    bool ok = Encode(v, nullptr, reason);
    if (ok) {
        int rc = av_write_trailer(v->container);
        if (rc < 0) {
            reason = ErrorText("writing failed", rc);
            ok = false;
        }
    }
    if (ok) {
        int rc = avio_closep(&v->container->pb);
        if (rc < 0) {
            reason = ErrorText("writing failed", rc);
            ok = false;
        }
    }
    Free(v);
    return ok;
}

void Tell(const std::string& text, char* reason, int reasonSize) {
    if (reasonSize > 0) std::snprintf(reason, static_cast<size_t>(reasonSize), "%s", text.c_str());
}

void* TableOpen(const char* path, int width, int height, int fps, int threads, char* reason,
                int reasonSize) {
    std::string why;
    VideoEncoder* v = Open(path, width, height, fps, threads, why);
    if (v == nullptr) Tell(why, reason, reasonSize);
    return v;
}

int TableAddFrame(void* video, const uint8_t* bgr, char* reason, int reasonSize) {
    std::string why;
    if (AddFrame(static_cast<VideoEncoder*>(video), bgr, why)) return 1;
    Tell(why, reason, reasonSize);
    return 0;
}

int TableFinish(void* video, char* reason, int reasonSize) {
    std::string why;
    if (Finish(static_cast<VideoEncoder*>(video), why)) return 1;
    Tell(why, reason, reasonSize);
    return 0;
}

void TableAbandon(void* video) {
    Free(static_cast<VideoEncoder*>(video));
}

void TableWatch(void* video, int (*onFrame)(void* context, int done), void* context) {
    auto* v = static_cast<VideoEncoder*>(video);
    v->onFrame = onFrame;
    v->context = context;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const VideoModuleTable* tarvik_video_module() {
    static const VideoModuleTable table = {TableOpen, TableAddFrame, TableFinish, TableAbandon,
                                           TableWatch};
    return &table;
}
