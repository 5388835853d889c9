// Picture pairs for the matchers, made from real photos: skimage's sample photos covered to a
// working size, and the same photo warped by a known smooth field. The field leaves the borders
// on the borders (its normal part vanishes there), as a mesh's rules keep them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/png_decoder.h"
#include "match/grey_picture.h"
#include "match/thin_plate_spline.h"
#include "mesh/mesh_model.h"

namespace matchtest {

struct Bgr {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;  // blue, green, red, top row first
};

inline std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One of skimage's photos ("astronaut", "chelsea", "coffee"); empty when it is not installed.
inline Bgr SkimagePhoto(const std::string& name) {
    const std::vector<uint8_t> bytes =
        FileBytes("/usr/lib/python3/dist-packages/skimage/data/" + name + ".png");
    PngDecoder png;
    if (bytes.empty() || !png.Open(bytes.data(), bytes.size()).ok()) return {};
    Bgr out{png.width, png.height, {}};
    const bool bottomUp = png.bottomUp;
    struct Rows {
        Bgr* out;
        bool bottomUp;
    } rows{&out, bottomUp};
    out.bytes.resize(3 * size_t(out.width) * out.height);
    if (!png.ReadRows(
                [](void* context, const uint8_t* row, int32_t r) {
                    Rows& t = *static_cast<Rows*>(context);
                    const size_t line = 3 * size_t(t.out->width);
                    const int32_t y = t.bottomUp ? t.out->height - 1 - r : r;
                    std::copy(row, row + line, t.out->bytes.begin() + line * y);
                },
                &rows)
             .ok())
        return {};
    return out;
}

// An uncompressed 24-bit TGA, as the bundled samples are.
inline Bgr ReadPlainTga(const std::string& path) {
    const std::vector<uint8_t> b = FileBytes(path);
    if (b.size() < 18 || b[2] != 2 || b[16] != 24) return {};
    Bgr out{b[12] | b[13] << 8, b[14] | b[15] << 8, {}};
    const size_t start = 18 + b[0], row = 3 * size_t(out.width);
    if (b.size() < start + row * out.height) return {};
    const bool topDown = (b[17] & 0x20) != 0;
    for (int y = 0; y < out.height; ++y) {
        const size_t from = start + row * (topDown ? y : out.height - 1 - y);
        out.bytes.insert(out.bytes.end(), b.begin() + from, b.begin() + from + row);
    }
    return out;
}

inline void Sample(const Bgr& p, double x, double y, uint8_t* out) {
    x = std::clamp(x, 0.0, p.width - 1.0);
    y = std::clamp(y, 0.0, p.height - 1.0);
    const int x0 = std::min(int(x), p.width - 2), y0 = std::min(int(y), p.height - 2);
    const double ax = x - x0, ay = y - y0;
    for (int k = 0; k < 3; ++k) {
        auto at = [&](int u, int v) { return double(p.bytes[3 * (size_t(v) * p.width + u) + k]); };
        const double v = (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x0 + 1, y0)) +
                         ay * ((1 - ax) * at(x0, y0 + 1) + ax * at(x0 + 1, y0 + 1));
        out[k] = uint8_t(std::clamp(std::lround(v), 0L, 255L));
    }
}

// Scaled to cover width x height, then the middle cut out (the peer benchmark's inputs are made
// the same way).
inline Bgr Cover(const Bgr& photo, int width, int height) {
    const double s = std::max(double(width) / photo.width, double(height) / photo.height);
    const double x0 = (photo.width * s - width) / 2, y0 = (photo.height * s - height) / 2;
    Bgr out{width, height, std::vector<uint8_t>(3 * size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            Sample(photo, (x + x0 + 0.5) / s - 0.5, (y + y0 + 0.5) / s - 0.5,
                   &out.bytes[3 * (size_t(y) * width + x)]);
    return out;
}

// The known warp: the after picture at q shows the before picture at q + v(q). v is a few
// percent of the size, smooth, and along each border only slides along it.
struct SmoothField {
    int width = 0;
    int height = 0;
    double amplitude = 0.03;  // of the picture's sides
    PlanePoint Seen(PlanePoint q) const {
        const double u = q.x / width, v = q.y / height;
        return {q.x + amplitude * width * std::sin(M_PI * u) * std::cos(4.1 * v + 0.4),
                q.y + amplitude * height * std::sin(M_PI * v) * std::cos(3.3 * u + 1.1)};
    }
    // Where the before picture's point p lies in the after picture: q with Seen(q) = p.
    PlanePoint Truth(PlanePoint p) const {
        PlanePoint q = p;
        for (int i = 0; i < 60; ++i) {
            const PlanePoint s = Seen(q);
            q = {q.x + (p.x - s.x), q.y + (p.y - s.y)};
        }
        return q;
    }
};

inline Bgr Warped(const Bgr& before, const SmoothField& field) {
    Bgr out{before.width, before.height, std::vector<uint8_t>(before.bytes.size())};
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const PlanePoint s = field.Seen({double(x), double(y)});
            Sample(before, s.x, s.y, &out.bytes[3 * (size_t(y) * out.width + x)]);
        }
    }
    return out;
}

// A photo covered to width x height and its known warp, as the matchers see them.
struct KnownWarp {
    SmoothField field;
    Bgr beforeColour;
    Bgr afterColour;
    GreyPicture before;
    GreyPicture after;
};
inline KnownWarp MakeKnownWarp(const std::string& photo, int width, int height) {
    KnownWarp k;
    k.field = SmoothField{width, height};
    k.beforeColour = Cover(SkimagePhoto(photo), width, height);
    k.afterColour = Warped(k.beforeColour, k.field);
    k.before = GreyFromBgr(k.beforeColour.bytes.data(), width, height);
    k.after = GreyFromBgr(k.afterColour.bytes.data(), width, height);
    return k;
}

// An n x n mesh of equally spaced lines over width x height.
inline Mesh EvenMesh(int n, int width, int height) {
    Mesh m;
    m.rows = m.cols = int16_t(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            m.points[r * n + c] = {int16_t(c * width / (n - 1)), int16_t(r * height / (n - 1))};
    return m;
}

// How far each point of `matched` lies from where the field takes `mesh1`'s point, sorted.
inline std::vector<double> SortedErrors(const SmoothField& field, const Mesh& mesh1,
                                        const Mesh& matched) {
    std::vector<double> errors;
    for (int k = 0; k < mesh1.rows * mesh1.cols; ++k) {
        const PlanePoint t = field.Truth({double(mesh1.points[k].x), double(mesh1.points[k].y)});
        errors.push_back(std::hypot(matched.points[k].x - t.x, matched.points[k].y - t.y));
    }
    std::sort(errors.begin(), errors.end());
    return errors;
}

// The p-th percentile of sorted values, nearest rank.
inline double Percentile(const std::vector<double>& sorted, double p) {
    const size_t rank = size_t(std::ceil(p / 100 * sorted.size()));
    return sorted[std::clamp(rank, size_t(1), sorted.size()) - 1];
}

// An uncompressed bottom-up 24-bit TGA of the picture, for runs of the whole program.
inline bool WritePlainTga(const Bgr& p, const std::string& path) {
    uint8_t header[18] = {};
    header[2] = 2;
    header[12] = uint8_t(p.width);
    header[13] = uint8_t(p.width >> 8);
    header[14] = uint8_t(p.height);
    header[15] = uint8_t(p.height >> 8);
    header[16] = 24;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(header, 1, 18, f) == 18;
    const size_t row = 3 * size_t(p.width);
    for (int y = p.height - 1; y >= 0 && ok; --y)
        ok = std::fwrite(&p.bytes[row * y], 1, row, f) == row;
    return std::fclose(f) == 0 && ok;
}

}  // namespace matchtest
