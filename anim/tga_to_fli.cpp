#include "anim/tga_to_fli.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "anim/fli_writer.h"
#include "base/out_of_memory.h"
#include "base/settings.h"
#include "image/frame_name.h"
#include "morph/run_report.h"
#include "platform/dos_files.h"
#include "platform/file_sync.h"

namespace {

constexpr size_t kReadBuffer = 65536;

// Sequential reads of one frame file through a large buffer; bytes past its end read as 0.
class FrameReader {
  public:
    void Reset(std::FILE* file) {
        file_ = file;
        at_ = filled_ = 0;
        ended_ = false;
    }
    uint8_t Byte() {
        if (at_ == filled_) Refill();
        return at_ < filled_ ? buffer_[at_++] : 0;
    }
    void Bytes(uint8_t* out, size_t n) {
        while (n > 0) {
            if (at_ == filled_) Refill();
            if (at_ == filled_) {
                std::memset(out, 0, n);
                return;
            }
            size_t take = filled_ - at_ < n ? filled_ - at_ : n;
            std::memcpy(out, buffer_ + at_, take);
            at_ += take;
            out += take;
            n -= take;
        }
    }
    void Seek(long offset) {
        std::fseek(file_, offset, SEEK_SET);
        at_ = filled_ = 0;
        ended_ = false;
    }

  private:
    // A frame cut short would otherwise cost a read of the file for every missing byte.
    void Refill() {
        at_ = 0;
        filled_ = ended_ ? 0 : std::fread(buffer_, 1, kReadBuffer, file_);
        ended_ = filled_ == 0;
    }
    std::FILE* file_ = nullptr;
    bool ended_ = false;
    size_t at_ = 0;
    size_t filled_ = 0;
    uint8_t buffer_[kReadBuffer] = {};
};

struct Conversion {
    FliScreen* a = nullptr;
    FliScreen* b = nullptr;
    int32_t bins[kFliBins] = {};
    uint8_t palette[768] = {};
    uint8_t row[3 * 32768] = {};
    FrameReader reader;
    // The palette entry of every colour met so far, plus one (0: not yet searched). A colour's
    // entry depends only on its top six bits per channel, so these index the table.
    uint16_t mapped[1 << 18] = {};
};

Conversion* conversion = nullptr;
RunReport* report = nullptr;  // how the conversion under way is shown

void Show(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Show(const char* format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    report->AnimationText(text);
}

void ClearBox(int x1, int y1, int x2, int y2) {
    report->ClearAnimationBox(x1, y1, x2, y2);
}

void FreeScreens() {
    if (conversion == nullptr) return;
    FliFreeScreen(conversion->a);
    FliFreeScreen(conversion->b);
    conversion->a = conversion->b = nullptr;
}

std::string Cause() {
    return std::strerror(errno != 0 ? errno : EIO);
}

void ReportFailure(const std::string& text);

// A frame that cannot be read back costs the animation, not the run: the user is told which.
std::FILE* OpenFrame(const std::string& prefix, int k, std::string& name) {
    name = FrameFileName(settings.outputDir, prefix, k);
    errno = 0;
    std::FILE* file = platform::OpenStream(name.c_str(), "rb");
    if (file == nullptr) ReportFailure("Error opening " + name + ": " + Cause());
    return file;
}

// Reads the header, moves to the pixels and gives whether they are run-length packets.
bool StartPixels(FrameReader& reader) {
    uint8_t header[18];
    reader.Bytes(header, sizeof header);
    reader.Seek(18 + header[0]);
    return header[2] != 2;
}

void ReadRow(FrameReader& reader, bool packets, uint8_t* row, int width) {
    if (!packets) {
        reader.Bytes(row, 3 * static_cast<size_t>(width));
        return;
    }
    int count = 0;
    while (count < width) {
        const uint8_t c = reader.Byte();
        if (c & 0x80) {
            uint8_t pixel[3];
            reader.Bytes(pixel, 3);
            for (int k = (c & 0x7F) + 1; k > 0 && count < width; --k, ++count)
                std::memcpy(row + 3 * count, pixel, 3);
        } else if (count + c + 1 <= width) {
            // A literal packet inside the row: all its pixels in one read.
            reader.Bytes(row + 3 * count, 3 * static_cast<size_t>(c + 1));
            count += c + 1;
        } else {
            // Pixels of a packet that runs past the row end are dropped.
            for (int k = c + 1; k > 0; --k, ++count) {
                uint8_t pixel[3];
                reader.Bytes(pixel, 3);
                if (count < width) std::memcpy(row + 3 * count, pixel, 3);
            }
        }
    }
}

int Bin(uint8_t blue, uint8_t green, uint8_t red) {
    return (blue >> 4) * 256 + (green >> 4) * 16 + (red >> 4);
}

bool CountFrame(const std::string& prefix, int k) {
    std::string name;
    std::FILE* file = OpenFrame(prefix, k, name);
    if (file == nullptr) return false;
    FrameReader& reader = conversion->reader;
    reader.Reset(file);
    const bool packets = StartPixels(reader);
    const int width = settings.workWidth;
    for (int y = 0; y < settings.workHeight; ++y) {
        ReadRow(reader, packets, conversion->row, width);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = conversion->row + 3 * x;
            ++conversion->bins[Bin(p[0], p[1], p[2])];
        }
    }
    platform::CloseStream(file);
    ClearBox(141, 141, 496, 193);
    return true;
}

bool ReadFrameInto(const std::string& prefix, int k, FliScreen& screen) {
    std::string name;
    std::FILE* file = OpenFrame(prefix, k, name);
    if (file == nullptr) return false;
    FrameReader& reader = conversion->reader;
    reader.Reset(file);
    const bool packets = StartPixels(reader);
    for (int r = 0; r < kFliHeight; ++r) {
        ReadRow(reader, packets, conversion->row, kFliWidth);
        uint8_t* out = screen.pixels + (kFliHeight - 1 - r) * kFliWidth;
        for (int x = 0; x < kFliWidth; ++x) {
            const uint8_t* p = conversion->row + 3 * x;
            if ((p[0] | p[1] | p[2]) == 0) {
                out[x] = 0;
                continue;
            }
            uint16_t& entry = conversion->mapped[(p[0] >> 2) << 12 | (p[1] >> 2) << 6 | p[2] >> 2];
            if (entry == 0)
                entry = static_cast<uint16_t>(
                    1 + MapToPalette(conversion->bins, conversion->palette, p[0], p[1], p[2]));
            out[x] = static_cast<uint8_t>(entry - 1);
        }
    }
    platform::CloseStream(file);
    return true;
}

void ReportFailure(const std::string& text) {
    report->Problem(text.c_str());
}

}  // namespace

void ChoosePopularPalette(int32_t* bins, uint8_t* palette) {
    int chosen = -1;
    for (int e = 1; e < 256; ++e) {
        int32_t best = 0;
        for (int bin = 1; bin < kFliBins; ++bin) {
            if (bins[bin] > best) {
                best = bins[bin];
                chosen = bin;
            }
        }
        uint8_t* entry = palette + 3 * e;
        if (chosen < 0) {
            // Nothing but black was counted: the entry stays black and no bin is marked.
            entry[0] = entry[1] = entry[2] = 0;
            continue;
        }
        entry[0] = static_cast<uint8_t>((chosen & 15) * 4);
        entry[1] = static_cast<uint8_t>(((chosen >> 4) & 15) * 4);
        entry[2] = static_cast<uint8_t>((chosen >> 8) * 4);
        bins[chosen] = -e;
    }
    palette[0] = palette[1] = palette[2] = 0;
}

uint8_t MapToPalette(const int32_t* bins, const uint8_t* palette, uint8_t blue, uint8_t green,
                     uint8_t red) {
    if ((blue | green | red) == 0) return 0;
    const int32_t cached = bins[Bin(blue, green, red)];
    if (cached < 0) return static_cast<uint8_t>(-cached);
    const int b = blue / 4, g = green / 4, r = red / 4;
    int best = 0;
    int bestDistance = 1 << 30;
    for (int e = 0; e < 256; ++e) {
        const uint8_t* p = palette + 3 * e;
        const int distance = std::abs(b - p[2]) + std::abs(g - p[1]) + std::abs(r - p[0]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = e;
        }
    }
    return static_cast<uint8_t>(best);
}

bool ConvertToFli(RunReport& shownBy, const std::string& fliPath, int first, int last,
                  const std::string& prefix) {
    const int n = last - first + 1;
    if (n < 1) return false;  // no frame was written: nothing to open
    report = &shownBy;
    report->AnimationBegin();

    static Conversion state;
    conversion = &state;
    std::memset(state.bins, 0, sizeof state.bins);
    std::memset(state.mapped, 0, sizeof state.mapped);
    state.a = FliAllocScreen();
    state.b = FliAllocScreen();
    if (state.a == nullptr || state.b == nullptr) OutOfMemory();

    for (int k = first; k <= last; ++k) {
        Show("Counting colors in frame %d of %d", k - first + 1, n);
        if (!CountFrame(prefix, k)) {
            FreeScreens();
            return false;
        }
    }
    ChoosePopularPalette(state.bins, state.palette);
    std::memcpy(state.a->palette, state.palette, 768);
    std::memcpy(state.b->palette, state.palette, 768);

    // The animation is written all or nothing: under a temporary name, renamed over an earlier
    // file of its name only once it is complete.
    FliHeader header;
    std::string temp;
    errno = 0;
    const int handle = platform::BeginReplacement(fliPath, temp)
                           ? FliCreate(temp.c_str(), header, 2)
                           : kFliErrorCreate;
    if (handle < 0) {
        ReportFailure("Couldn't create fli file! (" + fliPath + ": " + Cause() + ")");
        if (!temp.empty()) platform::DiscardReplacement(temp);
        FreeScreens();
        return false;
    }
    std::string failure;  // the first thing that went wrong, with its cause
    auto note = [&](int result, const char* what) {
        if (result != 0 && failure.empty()) failure = std::string(what) + fliPath + ": " + Cause();
        return result;
    };
    // Padded to cover the longer counting line on the text screen.
    Show("Mapping colors in frame 1 of %d   ", n);
    int result = ReadFrameInto(prefix, first, *state.a) ? 0 : kFliErrorRead;
    if (result == 0) {
        result = note(FliWriteFrame(handle, header, *state.a, nullptr), "Error writing ");
        if (result == kFliErrorNoMemory) OutOfMemory();
    }
    if (result != 0) {
    } else if (n == 1) {
        result = note(FliFinish(handle, header, *state.a, *state.a), "Error writing ");
    } else {
        ClearBox(141, 141, 496, 193);
        for (int k = first + 1; k <= last && result == 0; ++k) {
            Show("Mapping colors in frame %d of %d   ", k - first + 1, n);
            if (!ReadFrameInto(prefix, k, *state.b)) {
                result = kFliErrorRead;
                break;
            }
            result = note(FliWriteFrame(handle, header, *state.b, state.a), "Error writing ");
            if (k != last) std::memcpy(state.a->pixels, state.b->pixels, kFliPixels);
            ClearBox(151, 141, 486, 193);
        }
        if (result == 0)
            result = note(FliFinish(handle, header, *state.b, *state.a), "Error writing ");
    }
    errno = 0;
    // The animation is on the disk before it takes its name, and its name after.
    if (result == 0 && !platform::SyncDescriptor(handle))
        result = note(kFliErrorWrite, "Error writing ");
    if (platform::CloseHandle(handle) != 0 && result == 0)
        result = note(kFliErrorWrite, "Error writing ");
    if (result == 0 && !platform::CommitReplacement(temp, fliPath))
        result = note(kFliErrorWrite, "Error writing ");
    if (result == 0 && !platform::SyncDirectoryOf(fliPath))
        result = note(kFliErrorWrite, "Error writing ");
    FreeScreens();
    // A broken animation must not look like a finished one, nor cost an earlier one.
    if (result != 0) {
        platform::DiscardReplacement(temp);
        if (!failure.empty()) ReportFailure(failure);  // a frame that could not be read was told
        return false;
    }
    return true;
}
