#include "anim/mp4_chunks_module.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "anim/h264_codec_module.h"

namespace {

struct Job {
    const uint8_t* planes = nullptr;  // lent by the caller
};

// Consecutive frames that one encoder makes into a closed group of pictures.
struct Chunk {
    int index = 0;
    int first = 0;  // its first frame
    int length = 0;
    std::deque<Job> jobs;  // its frames copied and waiting, in order
};

// A chunk an encoder has been given frames of, by the times it knows them: an encoder sees its
// chunks one after the other, its frames timed 0, 1, 2... so that its rate control sees a
// steady frame rate.
struct Span {
    int64_t start = 0;  // the encoder's time of the chunk's first frame
    int first = 0;
    int length = 0;
    int chunk = 0;
    int out = 0;  // its packets come out so far
};

// One encoder, for the whole video, and the thread that feeds it the chunks it is given.
struct Lane {
    std::thread thread;
    std::deque<std::unique_ptr<Chunk>> chunks;  // given to it, the first one under way
    int given = 0;                              // frames of the chunks it was given
    AVCodecContext* codec = nullptr;
    std::deque<Span> spans;  // chunks with packets still to come, on the lane's thread alone
    int64_t nextPts = 0;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool lent = false;  // the encoder holds a job's planes
};

// The packets of a chunk, by the order the encoder gave them.
struct ChunkOut {
    int first = 0;
    int length = 0;
    std::vector<AVPacket*> waiting;  // come before their chunk's turn
    int count = 0;                   // packets given so far
    bool done = false;               // the encoder has given them all
};

void GivenBack(void* opaque, uint8_t*) {
    static_cast<Lane*>(opaque)->lent = false;
}

}  // namespace

struct ChunkedMp4 {
    int codedWidth = 0;
    int codedHeight = 0;
    int fps = 0;
    VideoModulePlan plan{};
    int minChunk = 1;
    std::string preset;
    AVFormatContext* container = nullptr;
    AVStream* stream = nullptr;
    // The reorder delay of the encoders' B-frames: a packet's decoding time is its place in the
    // decoding order less this many frames, so that the chunks' times run on across them.
    int delay = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::unique_ptr<Lane>> lanes;
    int lent = 0;  // frames lent and not yet given back
    void (*givenBack)(void* context, const uint8_t* yuv) = nullptr;
    void* givenBackContext = nullptr;
    std::map<int, ChunkOut> out;
    int nextChunk = 0;         // the chunk whose packets go into the file now
    int chunks = 0;            // chunks begun
    Chunk* filling = nullptr;  // the chunk the next frame belongs to
    int nextStart = 0;         // the first frame of the chunk after it
    int given = 0;             // frames handed in
    int written = 0;           // packets in the file
    bool stop = false;         // the encoders end after their current frame
    bool failed = false;
    std::string reason;
    int (*onFrame)(void* context, int done) = nullptr;
    void* context = nullptr;

    // Under the mutex: the first failure is the reason, and everybody stops.
    void Fail(const std::string& why) {
        if (!failed) reason = why;
        failed = true;
        stop = true;
        changed.notify_all();
    }

    // Under the mutex.
    bool Write(AVPacket* packet) {
        av_packet_rescale_ts(packet, AVRational{1, fps}, stream->time_base);
        packet->stream_index = stream->index;
        const int rc = av_interleaved_write_frame(container, packet);
        if (rc < 0) {
            Fail(AvErrorText("writing failed", rc));
            return false;
        }
        ++written;
        // Asked after every packet, so that a stop during the flush waits for one frame only.
        if (onFrame != nullptr && onFrame(context, written) == 0) {
            Fail("stopped");
            return false;
        }
        return true;
    }

    // Under the mutex: the chunks whose turn has come go into the file, as far as they are made.
    void Advance() {
        for (;;) {
            auto it = out.find(nextChunk);
            if (it == out.end() || failed) return;
            for (AVPacket*& p : it->second.waiting) {
                const bool ok = Write(p);
                av_packet_free(&p);
                if (!ok) return;
            }
            it->second.waiting.clear();
            if (!it->second.done) return;
            out.erase(it);
            ++nextChunk;
            changed.notify_all();
        }
    }

    // A packet of `chunk` from its encoder, in decoding order.
    bool Deliver(int chunk, AVPacket* packet) {
        std::lock_guard<std::mutex> lock(mutex);
        if (failed) return false;
        ChunkOut& o = out[chunk];
        // Times in frames: the encoder kept the presentation time it was given.
        packet->dts = static_cast<int64_t>(o.first) + o.count - delay;
        ++o.count;
        packet->duration = 1;
        if (packet->pts == AV_NOPTS_VALUE || packet->pts < packet->dts || packet->pts < o.first ||
            packet->pts >= o.first + o.length || o.count > o.length) {
            Fail("a chunk's frame came out of its place");
            return false;
        }
        if (chunk == nextChunk) {
            if (!Write(packet)) return false;
        } else {
            AVPacket* kept = av_packet_clone(packet);
            if (kept == nullptr) {
                Fail("out of memory");
                return false;
            }
            o.waiting.push_back(kept);
        }
        if (o.count == o.length) {
            o.done = true;
            Advance();
        }
        return !failed;
    }

    // Every packet the lane's encoder has ready, each to its chunk at the time of its frame in
    // the video.
    bool Drain(Lane& lane) {
        for (;;) {
            const int rc = avcodec_receive_packet(lane.codec, lane.packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                std::lock_guard<std::mutex> lock(mutex);
                Fail(AvErrorText("encoding failed", rc));
                return false;
            }
            const int64_t pts = lane.packet->pts;
            auto span = std::find_if(lane.spans.begin(), lane.spans.end(), [&](const Span& sp) {
                return pts >= sp.start && pts < sp.start + sp.length;
            });
            if (pts == AV_NOPTS_VALUE || span == lane.spans.end()) {
                av_packet_unref(lane.packet);
                std::lock_guard<std::mutex> lock(mutex);
                Fail("a frame came out of the encoder that it was not given");
                return false;
            }
            lane.packet->pts = span->first + (pts - span->start);
            const bool ok = Deliver(span->chunk, lane.packet);
            av_packet_unref(lane.packet);
            if (!ok) return false;
            ++span->out;
            while (!lane.spans.empty() && lane.spans.front().out == lane.spans.front().length)
                lane.spans.pop_front();
        }
    }

    // A fresh encoder for the lane's next chunk; its header must be the stream's.
    bool OpenCodec(Lane& lane) {
        std::string why;
        bool borrows = false;
        lane.codec = OpenH264(codedWidth, codedHeight, fps, plan.threadsEach, preset.c_str(), true,
                              true, borrows, why);
        if (lane.codec != nullptr && !borrows) why = "the encoder does not take frames in place";
        const AVCodecParameters* header = stream != nullptr ? stream->codecpar : nullptr;
        if (lane.codec != nullptr && borrows && header != nullptr &&
            (lane.codec->extradata_size != header->extradata_size ||
             std::memcmp(lane.codec->extradata, header->extradata,
                         static_cast<size_t>(header->extradata_size)) != 0))
            why = "the encoders' stream headers differ";
        if (!why.empty()) {
            avcodec_free_context(&lane.codec);
            std::lock_guard<std::mutex> lock(mutex);
            Fail(why);
            return false;
        }
        return true;
    }

    // Sends one frame, its planes lent to x264, which copies them while it takes them; a chunk's
    // first frame is an IDR frame.
    bool Send(Lane& lane, Job& job, bool first) {
        AVFrame* f = lane.frame;
        if (!LendYuvFrame(f, job.planes, codedWidth, codedHeight, GivenBack, &lane)) {
            std::lock_guard<std::mutex> lock(mutex);
            Fail("out of memory");
            return false;
        }
        lane.lent = true;
        f->pts = lane.nextPts++;
        f->pict_type = first ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        const int rc = avcodec_send_frame(lane.codec, f);
        av_frame_unref(f);
        if (rc < 0 || lane.lent) {
            std::lock_guard<std::mutex> lock(mutex);
            Fail(rc < 0 ? AvErrorText("encoding failed", rc) : "the encoder kept a frame");
            return false;
        }
        return Drain(lane);
    }

    // Under the mutex: the length of a chunk beginning with `first`. A chunk is a second of
    // video; towards the end each is at most the encoders' share of the frames left, so that
    // the last chunk begun, which no other encoder can help with, is short.
    int ChunkLength(int first) const {
        const int left = plan.frames - first;
        int length = std::min(plan.chunkFrames, (left + plan.encoders - 1) / plan.encoders);
        length = std::max(length, minChunk);
        // No chunk shorter than that at the very end either.
        if (left - length < minChunk) length = left;
        return length;
    }

    // Under the mutex: the lane given the fewest frames so far takes the chunk, so that the
    // file is the same bytes from one run to the next (x264's rate control goes on from one of
    // its chunks to the next).
    void Begin(int first) {
        auto chunk = std::make_unique<Chunk>();
        chunk->index = chunks++;
        chunk->first = first;
        chunk->length = ChunkLength(first);
        ChunkOut& o = out[chunk->index];
        o.first = first;
        o.length = chunk->length;
        Lane* least = lanes[0].get();
        for (auto& lane : lanes)
            if (lane->given < least->given) least = lane.get();
        least->given += chunk->length;
        nextStart = first + chunk->length;
        filling = chunk.get();
        least->chunks.push_back(std::move(chunk));
    }

    // Under the mutex: whether every chunk has been begun.
    bool AllBegun() const { return nextStart >= plan.frames; }

    void Run(Lane& lane) {
        // Opened before its first chunk comes, so that its frames find it ready.
        if (lane.codec == nullptr && !OpenCodec(lane)) return;
        for (;;) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] { return stop || !lane.chunks.empty() || AllBegun(); });
                if (stop) return;
                if (lane.chunks.empty()) break;
                chunk = lane.chunks.front().get();
            }
            lane.spans.push_back(Span{lane.nextPts, chunk->first, chunk->length, chunk->index});
            for (int i = 0; i < chunk->length; ++i) {
                Job job;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return stop || !chunk->jobs.empty(); });
                    if (stop) return;
                    job = std::move(chunk->jobs.front());
                    chunk->jobs.pop_front();
                }
                const bool ok = Send(lane, job, i == 0);
                if (givenBack != nullptr) givenBack(givenBackContext, job.planes);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    --lent;
                    changed.notify_all();
                    if (!ok || stop) return;
                }
            }
            std::lock_guard<std::mutex> lock(mutex);
            lane.chunks.pop_front();
        }
        // No chunk is left for the encoder: it gives what it holds back, and goes (each lane's
        // beside the others', x264's frames are many pages to give back).
        const int rc = avcodec_send_frame(lane.codec, nullptr);
        if (rc < 0) {
            std::lock_guard<std::mutex> lock(mutex);
            Fail(AvErrorText("encoding failed", rc));
            return;
        }
        if (Drain(lane)) avcodec_free_context(&lane.codec);
    }

    void StopLanes() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
            changed.notify_all();
        }
        for (auto& lane : lanes)
            if (lane->thread.joinable()) lane->thread.join();
    }

    ~ChunkedMp4() {
        StopLanes();
        for (auto& lane : lanes) {
            avcodec_free_context(&lane->codec);
            av_frame_free(&lane->frame);
            av_packet_free(&lane->packet);
        }
        for (auto& [chunk, o] : out)
            for (AVPacket*& p : o.waiting) av_packet_free(&p);
        Mp4Free(container);
    }
};

ChunkedMp4* ChunkedOpen(const char* path, int width, int height, int fps,
                        const VideoModulePlan& plan, const char* preset, std::string& reason) {
    auto v = std::make_unique<ChunkedMp4>();
    v->codedWidth = (width + 1) & ~1;
    v->codedHeight = (height + 1) & ~1;
    v->fps = fps;
    v->plan = plan;
    v->plan.chunkFrames = std::max(1, plan.chunkFrames);
    v->plan.encoders = std::max(1, plan.encoders);
    v->plan.bufferedFrames = std::max(plan.bufferedFrames, v->plan.encoders);
    // A fifth of a second, so that the last chunks stay worth their keyframe.
    v->minChunk = std::max(2, fps / 5);
    v->preset = preset;
    v->container = Mp4Container(path, reason);
    if (v->container == nullptr) return nullptr;
    for (int e = 0; e < v->plan.encoders; ++e) {
        auto lane = std::make_unique<Lane>();
        lane->frame = av_frame_alloc();
        lane->packet = av_packet_alloc();
        if (lane->frame == nullptr || lane->packet == nullptr) {
            reason = "out of memory";
            return nullptr;
        }
        v->lanes.push_back(std::move(lane));
    }
    // The first encoder gives the stream its header; the others must give the same.
    Lane& first = *v->lanes[0];
    if (!v->OpenCodec(first)) {
        reason = v->reason;
        return nullptr;
    }
    v->delay = first.codec->has_b_frames;
    v->stream = Mp4Begin(v->container, first.codec, fps, path, reason);
    if (v->stream == nullptr) return nullptr;
    try {
        for (auto& owned : v->lanes) {
            Lane* lane = owned.get();
            ChunkedMp4* raw = v.get();
            lane->thread = std::thread([raw, lane] { raw->Run(*lane); });
        }
    } catch (const std::system_error&) {
        reason = "no thread for an encoder";
        return nullptr;
    }
    return v.release();
}

bool ChunkedLend(ChunkedMp4* v, const uint8_t* yuv, std::string& reason) {
    std::unique_lock<std::mutex> lock(v->mutex);
    v->changed.wait(lock, [&] { return v->stop || v->lent < v->plan.bufferedFrames; });
    if (v->stop || v->given >= v->plan.frames) {
        reason = v->failed ? v->reason : "more frames than the video was opened for";
        return false;
    }
    const int k = v->given++;
    if (k == v->nextStart) v->Begin(k);
    v->filling->jobs.push_back(Job{yuv});
    ++v->lent;
    v->changed.notify_all();
    return true;
}

void ChunkedOnGivenBack(ChunkedMp4* v, void (*givenBack)(void* context, const uint8_t* yuv),
                        void* context) {
    std::lock_guard<std::mutex> lock(v->mutex);
    v->givenBack = givenBack;
    v->givenBackContext = context;
}

bool ChunkedFinish(ChunkedMp4* v, std::string& reason) {
    bool ok = true;
    {
        std::unique_lock<std::mutex> lock(v->mutex);
        if (v->given != v->plan.frames) v->Fail("frames are missing");
        v->changed.wait(lock,
                        [&] { return v->stop || (v->AllBegun() && v->nextChunk == v->chunks); });
        ok = !v->failed;
        reason = v->reason;
    }
    v->StopLanes();
    if (ok) ok = Mp4End(v->container, reason);
    delete v;
    return ok;
}

void ChunkedAbandon(ChunkedMp4* v) {
    delete v;
}

void ChunkedWatch(ChunkedMp4* v, int (*onFrame)(void* context, int done), void* context) {
    std::lock_guard<std::mutex> lock(v->mutex);
    v->onFrame = onFrame;
    v->context = context;
}
