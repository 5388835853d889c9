#include "anim/gif_encoder.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "anim/gif_lzw_encoder.h"
#include "anim/palette_dither.h"
#include "anim/palette_module.h"
#include "platform/dos_files.h"
#include "platform/module_loader.h"

namespace {

constexpr int kReasonBytes = 400;
// Frames of more pixels have their palette made from every second pixel of every second row: as
// good on photographs, in a quarter of the time.
constexpr double kSampledFrom = 640.0 * 480;
// What a worker holds, per pixel: two frames waiting (3 bytes each), their coded pictures (about
// one each), its indices and the palette's sample. Workers past the budget would only swap.
constexpr double kWorkerBytesPerPixel = 2 * 4 + 1 + 4;
constexpr double kMemoryBudget = 2.0 * 1024 * 1024 * 1024;

void Put16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

const PaletteModuleTable* PaletteModule(std::string& reason) {
    using Entry = const PaletteModuleTable* (*)();
    std::string why;
    auto entry =
        reinterpret_cast<Entry>(platform::ModuleEntry("palette", TARVIK_PALETTE_MODULE_ENTRY, why));
    if (entry != nullptr) return entry();
    reason = "the GIF palettes cannot be made (" + why + "); install Debian's " +
             TARVIK_PALETTE_PACKAGES;
    return nullptr;
}

struct Frame {
    std::vector<uint8_t> bgr;
    int delay = 0;  // hundredths of a second
    bool done = false;
    std::vector<uint8_t> coded;  // its control block, descriptor, palette and image data
    std::string error;
};

}  // namespace

struct GifEncoder::Impl {
    const PaletteModuleTable* module = nullptr;
    std::FILE* file = nullptr;
    int width = 0;
    int height = 0;
    int fps = 0;
    int added = 0;
    int written = 0;
    std::function<bool(int)> onFrame;
    size_t inFlight = 1;
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable work;               // a frame waits for a worker, or the end
    std::condition_variable made;               // a frame is made
    std::deque<std::unique_ptr<Frame>> frames;  // in the file's order, not yet written
    std::deque<Frame*> waiting;                 // not yet taken by a worker
    std::vector<std::unique_ptr<Frame>> spare;  // written frames whose buffers come back
    bool stopping = false;

    // A file an Open gave up on after opening it goes with it too.
    ~Impl() {
        if (file != nullptr) platform::CloseStream(file);
    }
    void Make(Frame& f) const;
    void Loop();
    bool WriteOldest(std::string& reason);
    bool Write(const void* bytes, size_t n, std::string& reason) {
        if (std::fwrite(bytes, 1, n, file) == n) return true;
        reason = std::strerror(errno);
        return false;
    }
};

void GifEncoder::Impl::Make(Frame& f) const {
    const size_t pixels = static_cast<size_t>(width) * height;
    static thread_local std::vector<uint8_t> indices;
    uint8_t rgb[3 * 256] = {};
    int colours = 0;
    char why[kReasonBytes] = "";
    try {
        indices.resize(pixels);
        const int step = static_cast<double>(width) * height > kSampledFrom ? 2 : 1;
        if (module->makePalette(f.bgr.data(), width, height, step, rgb, &colours, why,
                                kReasonBytes) == 0) {
            f.error = why;
            return;
        }
        DitherToPalette(f.bgr.data(), width, height, rgb, colours, indices.data());
        std::vector<uint8_t>& out = f.coded;
        out.clear();
        // Graphic control: left in place, no transparency, its time.
        const uint8_t control[] = {0x21, 0xf9, 4, 0x04};
        out.insert(out.end(), control, control + sizeof control);
        Put16(out, f.delay);
        out.push_back(0);
        out.push_back(0);
        // The whole picture, with a local table of 256 colours.
        out.push_back(0x2c);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, width);
        Put16(out, height);
        out.push_back(0x87);
        out.insert(out.end(), rgb, rgb + sizeof rgb);
        AppendGifLzw(indices.data(), pixels, out);
    } catch (const std::bad_alloc&) {
        f.error = "out of memory";
    }
}

void GifEncoder::Impl::Loop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        work.wait(lock, [this] { return stopping || !waiting.empty(); });
        if (stopping) return;
        Frame* f = waiting.front();
        waiting.pop_front();
        lock.unlock();
        Make(*f);
        lock.lock();
        f->done = true;
        made.notify_all();
    }
}

bool GifEncoder::Impl::WriteOldest(std::string& reason) {
    std::unique_ptr<Frame> f;
    {
        std::unique_lock<std::mutex> lock(mutex);
        made.wait(lock, [this] { return frames.front()->done; });
        f = std::move(frames.front());
        frames.pop_front();
    }
    if (!f->error.empty()) {
        reason = f->error;
        return false;
    }
    if (!Write(f->coded.data(), f->coded.size(), reason)) return false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        spare.push_back(std::move(f));
    }
    ++written;
    if (onFrame && !onFrame(written)) {
        reason = "stopped";
        return false;
    }
    return true;
}

GifEncoder::GifEncoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GifEncoder::~GifEncoder() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->work.notify_all();
    for (std::thread& t : impl_->workers) t.join();
}

std::unique_ptr<GifEncoder> GifEncoder::Open(const std::string& path, int width, int height,
                                             int fps, int threads, std::string& reason) {
    auto impl = std::make_unique<Impl>();
    impl->module = PaletteModule(reason);
    if (impl->module == nullptr) return nullptr;
    impl->width = width;
    impl->height = height;
    impl->fps = fps;
    impl->file = platform::OpenStream(path.c_str(), "wb");
    if (impl->file == nullptr) {
        reason = std::strerror(errno);
        return nullptr;
    }
    std::vector<uint8_t> head = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(head, width);
    Put16(head, height);
    // No global table; eight bits of colour.
    head.insert(head.end(), {0x70, 0, 0});
    // Loops for ever.
    const char loop[] = "\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00";
    head.insert(head.end(), loop, loop + sizeof loop - 1);
    if (!impl->Write(head.data(), head.size(), reason)) return nullptr;

    const double perWorker = kWorkerBytesPerPixel * width * height + 1;
    int n = threads;
    if (n > kMemoryBudget / perWorker) n = static_cast<int>(kMemoryBudget / perWorker);
    if (n > 1) {
        try {
            for (int i = 0; i < n; ++i) impl->workers.emplace_back([p = impl.get()] { p->Loop(); });
        } catch (const std::system_error&) {
        }
    }
    // A frame ahead for every worker keeps them busy while the oldest is written.
    impl->inFlight = 2 * impl->workers.size();
    return std::unique_ptr<GifEncoder>(new GifEncoder(std::move(impl)));
}

bool GifEncoder::Add(const uint8_t* bgr, std::string& reason) {
    Impl& m = *impl_;
    std::unique_ptr<Frame> f;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        if (!m.spare.empty()) {
            f = std::move(m.spare.back());
            m.spare.pop_back();
        }
    }
    if (f == nullptr) f = std::make_unique<Frame>();
    f->bgr.assign(bgr, bgr + 3 * static_cast<size_t>(m.width) * m.height);
    // Frame k starts at k/fps seconds, rounded to the hundredth; a player shows no less than
    // two hundredths.
    const auto at = [&](int k) { return (200 * k / m.fps + 1) / 2; };
    f->delay = at(m.added + 1) - at(m.added);
    if (f->delay < 2) f->delay = 2;
    ++m.added;
    f->done = false;
    f->error.clear();
    if (m.workers.empty()) {
        m.Make(*f);
        f->done = true;
        std::lock_guard<std::mutex> lock(m.mutex);
        m.frames.push_back(std::move(f));
    } else {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.waiting.push_back(f.get());
        m.frames.push_back(std::move(f));
        m.work.notify_one();
    }
    while (m.frames.size() > m.inFlight)
        if (!m.WriteOldest(reason)) return false;
    return true;
}

void GifEncoder::Watch(std::function<bool(int written)> onFrame) {
    impl_->onFrame = std::move(onFrame);
}

bool GifEncoder::Finish(std::string& reason) {
    Impl& m = *impl_;
    while (!m.frames.empty())
        if (!m.WriteOldest(reason)) return false;
    const uint8_t trailer = 0x3b;
    if (!m.Write(&trailer, 1, reason)) return false;
    std::FILE* file = m.file;
    m.file = nullptr;
    if (platform::CloseStream(file) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}
