// The video encoder's inside: H.264 in MP4 (yuv420p) through FFmpeg's libraries, built as a
// module of its own so that only a run that asks for a video loads them.
#include <cstdio>
#include <string>

#include "anim/h264_codec_module.h"
#include "anim/mp4_chunks_module.h"
#include "anim/video_module.h"

extern "C" {
#include <libavutil/imgutils.h>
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

void Free(VideoEncoder* v) {
    if (v == nullptr) return;
    Mp4Free(v->container);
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
            reason = AvErrorText("encoding failed", rc);
            return false;
        }
        // Every frame lasts one frame time, the last one too.
        if (v->packet->duration == 0) v->packet->duration = 1;
        av_packet_rescale_ts(v->packet, v->codec->time_base, v->stream->time_base);
        v->packet->stream_index = v->stream->index;
        rc = av_interleaved_write_frame(v->container, v->packet);
        if (rc < 0) {
            reason = AvErrorText("writing failed", rc);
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
        reason = AvErrorText("encoding failed", rc);
        return false;
    }
    return Drain(v, reason);
}

VideoEncoder* Open(const std::string& path, int width, int height, int fps, int threads,
                   const char* preset, std::string& reason) {
    auto* v = new VideoEncoder;
    v->codedWidth = (width + 1) & ~1;
    v->codedHeight = (height + 1) & ~1;
    v->container = Mp4Container(path.c_str(), reason);
    v->packet = av_packet_alloc();
    v->frame = av_frame_alloc();
    if (v->container == nullptr || v->packet == nullptr || v->frame == nullptr) {
        if (reason.empty()) reason = "out of memory";
        Free(v);
        return nullptr;
    }
    v->codec = OpenH264(v->codedWidth, v->codedHeight, fps, threads, preset,
                        (v->container->oformat->flags & AVFMT_GLOBALHEADER) != 0, false, v->borrows,
                        reason);
    if (v->codec == nullptr) {
        Free(v);
        return nullptr;
    }
    v->frame->format = AV_PIX_FMT_YUV420P;
    v->frame->width = v->codedWidth;
    v->frame->height = v->codedHeight;
    if (!v->borrows && av_frame_get_buffer(v->frame, 0) < 0) {
        reason = "out of memory";
        Free(v);
        return nullptr;
    }
    v->stream = Mp4Begin(v->container, v->codec, fps, path.c_str(), reason);
    if (v->stream == nullptr) {
        Free(v);
        return nullptr;
    }
    return v;
}

bool AddFrame(VideoEncoder* v, const uint8_t* yuv, std::string& reason) {
    // The planes lie one after the other at the coded width.
    const int w = v->codedWidth;
    const int h = v->codedHeight;
    AVFrame* f = v->frame;
    if (v->borrows) {
        av_frame_unref(f);
        if (!LendYuvFrame(f, yuv, w, h, GivenBack, v)) {
            reason = "out of memory";
            return false;
        }
        v->lent = true;
    } else {
        if (av_frame_make_writable(f) < 0) {
            reason = "out of memory";
            return false;
        }
        const size_t lumaBytes = static_cast<size_t>(w) * h;
        const size_t chromaBytes = lumaBytes / 4;
        uint8_t* planes[4] = {const_cast<uint8_t*>(yuv), const_cast<uint8_t*>(yuv) + lumaBytes,
                              const_cast<uint8_t*>(yuv) + lumaBytes + chromaBytes, nullptr};
        int strides[4] = {w, w / 2, w / 2, 0};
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
    const bool ok = Encode(v, nullptr, reason) && Mp4End(v->container, reason);
    Free(v);
    return ok;
}

void Tell(const std::string& text, char* reason, int reasonSize) {
    if (reasonSize > 0) std::snprintf(reason, static_cast<size_t>(reasonSize), "%s", text.c_str());
}

// An MP4 of one encoder, or of several taking chunks side by side.
struct Mp4 {
    VideoEncoder* one = nullptr;
    ChunkedMp4* chunked = nullptr;
};

void* TableOpen(const char* path, int width, int height, int fps, const VideoModulePlan* plan,
                const char* preset, char* reason, int reasonSize) {
    av_log_set_level(AV_LOG_ERROR);
    std::string why;
    auto* mp4 = new Mp4;
    // Chunks need an encoder that takes the planes while it is given them, and two chunks.
    if (plan->encoders > 1 && plan->frames > plan->chunkFrames &&
        avcodec_find_encoder_by_name("libx264") != nullptr)
        mp4->chunked = ChunkedOpen(path, width, height, fps, *plan, preset, why);
    else
        mp4->one = Open(path, width, height, fps, plan->threadsEach, preset, why);
    if (mp4->one == nullptr && mp4->chunked == nullptr) {
        Tell(why, reason, reasonSize);
        delete mp4;
        return nullptr;
    }
    return mp4;
}

int TableAddFrame(void* video, const uint8_t* yuv, char* reason, int reasonSize) {
    auto* mp4 = static_cast<Mp4*>(video);
    std::string why;
    if (mp4->chunked == nullptr && AddFrame(mp4->one, yuv, why)) return 1;
    Tell(mp4->chunked != nullptr ? "the frames are lent" : why, reason, reasonSize);
    return 0;
}

int TableLends(void* video) {
    return static_cast<Mp4*>(video)->chunked != nullptr ? 1 : 0;
}

int TableLendFrame(void* video, const uint8_t* yuv, char* reason, int reasonSize) {
    auto* mp4 = static_cast<Mp4*>(video);
    std::string why = "the frames are given, not lent";
    if (mp4->chunked != nullptr && ChunkedLend(mp4->chunked, yuv, why)) return 1;
    Tell(why, reason, reasonSize);
    return 0;
}

void TableOnGivenBack(void* video, void (*givenBack)(void* context, const uint8_t* yuv),
                      void* context) {
    auto* mp4 = static_cast<Mp4*>(video);
    if (mp4->chunked != nullptr) ChunkedOnGivenBack(mp4->chunked, givenBack, context);
}

int TableFinish(void* video, char* reason, int reasonSize) {
    auto* mp4 = static_cast<Mp4*>(video);
    std::string why;
    const bool ok =
        mp4->chunked != nullptr ? ChunkedFinish(mp4->chunked, why) : Finish(mp4->one, why);
    delete mp4;
    if (ok) return 1;
    Tell(why, reason, reasonSize);
    return 0;
}

void TableAbandon(void* video) {
    auto* mp4 = static_cast<Mp4*>(video);
    if (mp4->chunked != nullptr) ChunkedAbandon(mp4->chunked);
    Free(mp4->one);
    delete mp4;
}

void TableWatch(void* video, int (*onFrame)(void* context, int done), void* context) {
    auto* mp4 = static_cast<Mp4*>(video);
    if (mp4->chunked != nullptr) {
        ChunkedWatch(mp4->chunked, onFrame, context);
        return;
    }
    mp4->one->onFrame = onFrame;
    mp4->one->context = context;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const VideoModuleTable* tarvik_video_module() {
    static const VideoModuleTable table = {TableOpen,      TableAddFrame,   TableFinish,
                                           TableAbandon,   TableWatch,      TableLends,
                                           TableLendFrame, TableOnGivenBack};
    return &table;
}
