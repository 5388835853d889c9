// The video encoder's inside: H.264 in MP4 (yuv420p) through FFmpeg's libraries, built as a
// module of its own so that only a run that asks for a video loads them.
#include <cstdio>
#include <string>

#include "anim/video_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace {

struct VideoEncoder {
    // H.264 in 4:2:0 has even sides, and x264 crops only in steps of two: an odd side gets
    // one more column or row, a copy of the last one (the frames come so).
    int codedWidth = 0;
    int codedHeight = 0;
    int64_t nextPts = 0;
    AVFormatContext* container = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    // libx264 copies a picture into frames of its own while it takes it, so its frames can lie
    // in the caller's planes, one copy less on the encoding thread; any other encoder may keep a
    // frame, and gets a copy.
    bool borrows = false;
    bool lent = false;  // the encoder holds the caller's planes
    int written = 0;    // packets in the file: frames the encoder has finished
    int (*onFrame)(void* context, int done) = nullptr;
    void* context = nullptr;
};

void GivenBack(void* opaque, uint8_t*) {
    static_cast<VideoEncoder*>(opaque)->lent = false;
}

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

bool OpenCodec(VideoEncoder* v, int fps, int threads, const char* preset, std::string& reason) {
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
    // The frames come in BT.601 limited range; say so, so players undo it.
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    c->color_range = AVCOL_RANGE_MPEG;
    // A name x264 does not know fails the opening below.
    av_opt_set(c->priv_data, "preset", preset, 0);
    av_opt_set(c->priv_data, "crf", "18", 0);
    if (v->container->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(c, encoder, nullptr);
    if (rc < 0) {
        reason = ErrorText("the encoder cannot be opened", rc);
        return false;
    }
    v->borrows = std::string(encoder->name) == "libx264";
    return true;
}

VideoEncoder* Open(const std::string& path, int width, int height, int fps, int threads,
                   const char* preset, std::string& reason) {
    av_log_set_level(AV_LOG_ERROR);
    auto* v = new VideoEncoder;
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
    if (!OpenCodec(v, fps, threads, preset, reason)) {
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
    if (!v->borrows && av_frame_get_buffer(v->frame, 0) < 0) {
        reason = "out of memory";
        Free(v);
        return nullptr;
    }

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

bool AddFrame(VideoEncoder* v, const uint8_t* yuv, std::string& reason) {
    // The planes lie one after the other at the coded width.
    const int w = v->codedWidth;
    const int h = v->codedHeight;
    const size_t lumaBytes = static_cast<size_t>(w) * h;
    const size_t chromaBytes = static_cast<size_t>(w / 2) * (h / 2);
    uint8_t* planes[4] = {const_cast<uint8_t*>(yuv), const_cast<uint8_t*>(yuv) + lumaBytes,
                          const_cast<uint8_t*>(yuv) + lumaBytes + chromaBytes, nullptr};
    int strides[4] = {w, w / 2, w / 2, 0};
    AVFrame* f = v->frame;
    if (v->borrows) {
        av_frame_unref(f);
        f->buf[0] = av_buffer_create(planes[0], lumaBytes + 2 * chromaBytes, GivenBack, v,
                                     AV_BUFFER_FLAG_READONLY);
        if (f->buf[0] == nullptr) {
            reason = "out of memory";
            return false;
        }
        v->lent = true;
        f->format = AV_PIX_FMT_YUV420P;
        f->width = w;
        f->height = h;
        for (int p = 0; p < 3; ++p) {
            f->data[p] = planes[p];
            f->linesize[p] = strides[p];
        }
    } else {
        if (av_frame_make_writable(f) < 0) {
            reason = "out of memory";
            return false;
        }
        av_image_copy(f->data, f->linesize, const_cast<const uint8_t**>(planes), strides,
                      AV_PIX_FMT_YUV420P, w, h);
    }
    f->pts = v->nextPts++;
    bool ok = Encode(v, f, reason);
    if (v->borrows) {
        av_frame_unref(f);
        // The caller reuses its planes at once: an encoder that kept them would read another
        // frame, so the video stops here instead.
        if (v->lent) {
            v->borrows = false;
            reason = "the encoder kept a frame";
            ok = false;
        }
    }
    return ok;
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

void* TableOpen(const char* path, int width, int height, int fps, int threads, const char* preset,
                char* reason, int reasonSize) {
    std::string why;
    VideoEncoder* v = Open(path, width, height, fps, threads, preset, why);
    if (v == nullptr) Tell(why, reason, reasonSize);
    return v;
}

int TableAddFrame(void* video, const uint8_t* yuv, char* reason, int reasonSize) {
    std::string why;
    if (AddFrame(static_cast<VideoEncoder*>(video), yuv, why)) return 1;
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
