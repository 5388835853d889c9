/*
 * Sets up an H.264 encoder, lends it frames in place, and takes an MP4 file from creation to its
 * end. The encoder must be open before Mp4Begin, which copies its parameters into the stream.
 * Packets go in between Mp4Begin and Mp4End, and Mp4Free releases the container whether or not
 * those succeeded.
 */
#include "anim/h264_codec_module.h"

#include <cstdio>

extern "C" {
#include <libavutil/opt.h>
}

std::string AvErrorText(const char* what, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return std::string(what) + ": " + text;
}

bool LendYuvFrame(AVFrame* f, const uint8_t* yuv, int width, int height,
                  void (*givenBack)(void* opaque, uint8_t* data), void* opaque) {
    const size_t luma = static_cast<size_t>(width) * height;
    const size_t chroma = luma / 4;
    auto* planes = const_cast<uint8_t*>(yuv);
    // One buffer spans all three planes, so `givenBack` runs once, when the last reference goes.
    // For 4 x 2 pixels luma is 8 bytes and each chroma plane 2, so the planes start at 0, 8 and 10
    // of 12 bytes. The read-only flag makes FFmpeg treat the frame as not writable, which the
    // const_cast relies on.
    f->buf[0] =
        av_buffer_create(planes, luma + 2 * chroma, givenBack, opaque, AV_BUFFER_FLAG_READONLY);
    if (f->buf[0] == nullptr) return false;
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    f->data[0] = planes;
    f->data[1] = planes + luma;
    f->data[2] = planes + luma + chroma;
    f->linesize[0] = width;
    f->linesize[1] = f->linesize[2] = width / 2;
    return true;
}

AVCodecContext* OpenH264(int width, int height, int fps, int threads, const char* preset,
                         bool globalHeader, bool idrOnAsk, bool& borrows, std::string& reason) {
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr) encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (encoder == nullptr) {
        reason = "no H.264 encoder";
        return nullptr;
    }
    AVCodecContext* c = avcodec_alloc_context3(encoder);
    if (c == nullptr) {
        reason = "out of memory";
        return nullptr;
    }
    c->width = width;
    c->height = height;
    // One tick is one frame, so callers number their frames 0, 1, 2 as presentation times.
    c->time_base = AVRational{1, fps};
    c->framerate = AVRational{fps, 1};
    c->sample_aspect_ratio = AVRational{1, 1};
    // x264 left to itself takes every core it sees, and its memory grows with them.
    c->thread_count = threads;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // At 30 fps a keyframe comes at least every 60 frames.
    c->gop_size = 2 * fps;
    // The frames come in BT.601 limited range; say so, so players undo it.
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    c->color_range = AVCOL_RANGE_MPEG;
    // A name x264 does not know fails the opening below.
    av_opt_set(c->priv_data, "preset", preset, 0);
    av_opt_set(c->priv_data, "crf", "18", 0);
    if (idrOnAsk) av_opt_set_int(c->priv_data, "forced-idr", 1, 0);
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(c, encoder, nullptr);
    if (rc < 0) {
        reason = AvErrorText("the encoder cannot be opened", rc);
        avcodec_free_context(&c);
        return nullptr;
    }
    // Decided by name, since the fallback encoder may keep a reference to the frame after taking
    // it.
    borrows = std::string(encoder->name) == "libx264";
    return c;
}

AVFormatContext* Mp4Container(const char* path, std::string& reason) {
    AVFormatContext* container = nullptr;
    int rc = avformat_alloc_output_context2(&container, nullptr, "mp4", path);
    if (rc < 0 || container == nullptr) {
        reason = AvErrorText("no container", rc);
        return nullptr;
    }
    return container;
}

AVStream* Mp4Begin(AVFormatContext* container, const AVCodecContext* codec, int fps,
                   const char* path, std::string& reason) {
    AVStream* stream = avformat_new_stream(container, nullptr);
    if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
        reason = "out of memory";
        return nullptr;
    }
    // Only a wish: writing the header may change it, so packets are rescaled to the stream's time
    // base as it stands afterwards.
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = AVRational{fps, 1};
    int rc = avio_open(&container->pb, path, AVIO_FLAG_WRITE);
    if (rc < 0) {
        reason = AvErrorText("cannot create the file", rc);
        return nullptr;
    }
    AVDictionary* options = nullptr;
    // Has the trailer move the index ahead of the media data, so playback can begin before the
    // whole file has arrived.
    av_dict_set(&options, "movflags", "+faststart", 0);
    rc = avformat_write_header(container, &options);
    av_dict_free(&options);
    if (rc < 0) {
        reason = AvErrorText("writing failed", rc);
        // Also nulls `pb`, so that Mp4Free does not close it again.
        avio_closep(&container->pb);
        std::remove(path);
        return nullptr;
    }
    return stream;
}

bool Mp4End(AVFormatContext* container, std::string& reason) {
    int rc = av_write_trailer(container);
    if (rc < 0) {
        reason = AvErrorText("writing failed", rc);
        return false;
    }
    // Closing flushes what is still buffered, so a write error may show only here.
    rc = avio_closep(&container->pb);
    if (rc < 0) {
        reason = AvErrorText("writing failed", rc);
        return false;
    }
    return true;
}

void Mp4Free(AVFormatContext*& container) {
    if (container != nullptr && container->pb != nullptr) avio_closep(&container->pb);
    // Frees the streams too, but not `pb`, hence the close before it; null is accepted.
    avformat_free_context(container);
    container = nullptr;
}
