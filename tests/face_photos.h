// Real face photos for the face tests and benchmark: skimage's pictures (Debian's
// python3-skimage), fitted to a size and warped by known maps, as grey or colour pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "match/face_landmarks.h"
#include "platform/png_file.h"

namespace face_photos {

inline const std::string kSkimageData = "/usr/lib/python3/dist-packages/skimage/data/";

struct Photo {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;
};

inline Photo LoadPhoto(const std::string& path) {
    std::vector<uint32_t> rgb;
    Photo photo;
    if (!platform::ReadPng(path, rgb, photo.width, photo.height)) return Photo{};
    photo.bgr.reserve(rgb.size() * 3);
    for (uint32_t p : rgb)
        photo.bgr.insert(photo.bgr.end(), {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8),
                                           static_cast<uint8_t>(p >> 16)});
    return photo;
}

// Why the face tests cannot run here (no skimage photos, the program built without dlib, no
// landmark model), or empty when they can.
inline std::string FacesMissing() {
    if (!std::ifstream(kSkimageData + "astronaut.png")) return "needs python3-skimage's photos";
    const uint8_t grey[16 * 16] = {};
    FaceFound face;
    std::string reason;
    if (FindFace(grey, 16, 16, face, reason) == FaceAnswer::Unavailable) return reason;
    return "";
}

// Output pixel (x, y) is the source's at where(x, y), bilinear, black outside.
using SourceOf = std::function<void(double x, double y, double& sx, double& sy)>;

inline Photo Resampled(const Photo& source, int width, int height, const SourceOf& where) {
    Photo out;
    out.width = width;
    out.height = height;
    out.bgr.assign(static_cast<size_t>(width) * height * 3, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sx = 0, sy = 0;
            where(x, y, sx, sy);
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            if (x0 < 0 || y0 < 0 || x0 + 1 >= source.width || y0 + 1 >= source.height) continue;
            const double fx = sx - x0, fy = sy - y0;
            for (int k = 0; k < 3; ++k) {
                auto at = [&](int px, int py) {
                    return double(
                        source.bgr[(static_cast<size_t>(py) * source.width + px) * 3 + k]);
                };
                const double v = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                                 (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
                out.bgr[(static_cast<size_t>(y) * width + x) * 3 + k] =
                    static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
            }
        }
    return out;
}

// Scaled to cover width x height, then the middle cut out (the top, for a portrait whose face
// would be cut).
inline Photo Fitted(const Photo& source, int width, int height, bool keepTop = false) {
    const double s = std::max(double(width) / source.width, double(height) / source.height);
    const double ox = (source.width * s - width) / 2;
    const double oy = keepTop ? 0.0 : (source.height * s - height) / 2;
    return Resampled(source, width, height, [&](double x, double y, double& sx, double& sy) {
        sx = (x + ox + 0.5) / s - 0.5;
        sy = (y + oy + 0.5) / s - 0.5;
    });
}

// A similarity about the picture's centre: scale, turn (radians, clockwise on screen), shift.
struct Similarity {
    double scale = 1, angle = 0, dx = 0, dy = 0;
    double cx = 0, cy = 0;
    void Forward(double x, double y, double& ox, double& oy) const {
        const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
        ox = cx + c * (x - cx) - s * (y - cy) + dx;
        oy = cy + s * (x - cx) + c * (y - cy) + dy;
    }
    void Backward(double x, double y, double& ox, double& oy) const {
        const double c = std::cos(angle) / scale, s = std::sin(angle) / scale;
        const double u = x - dx - cx, v = y - dy - cy;
        ox = cx + c * u + s * v;
        oy = cy - s * u + c * v;
    }
};

inline Photo Moved(const Photo& source, const Similarity& t) {
    return Resampled(source, source.width, source.height,
                     [&](double x, double y, double& sx, double& sy) { t.Backward(x, y, sx, sy); });
}

struct Grey {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

inline Grey GreyOf(const Photo& photo) {
    Grey grey;
    grey.width = photo.width;
    grey.height = photo.height;
    grey.pixels.resize(static_cast<size_t>(photo.width) * photo.height);
    for (size_t i = 0; i < grey.pixels.size(); ++i)
        grey.pixels[i] = static_cast<uint8_t>(
            (30 * photo.bgr[3 * i + 2] + 59 * photo.bgr[3 * i + 1] + 11 * photo.bgr[3 * i]) / 100);
    return grey;
}

inline FaceAnswer FindFace(const Grey& grey, FaceFound& face, std::string& reason) {
    return ::FindFace(grey.pixels.data(), grey.width, grey.height, face, reason);
}

// A non-rigid move of a face's features: smooth bumps of displacement, each a shift that fades
// with the distance from its centre. The copy's pixel at x shows the source's at x - D(x), so a
// feature near a centre moves by about the shift; `fraction` of D gives the in-between picture.
struct Bump {
    double x = 0, y = 0;    // centre
    double dx = 0, dy = 0;  // shift there
    double radius = 1;      // the shift falls to 61% at this distance
};

struct FeatureWarp {
    std::vector<Bump> bumps;
    void Shift(double x, double y, double& dx, double& dy) const {
        dx = dy = 0;
        for (const Bump& b : bumps) {
            const double r2 =
                ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / (b.radius * b.radius);
            const double w = std::exp(-0.5 * r2);
            dx += w * b.dx;
            dy += w * b.dy;
        }
    }
    // Where the source's point (x, y) lies in the copy warped by `fraction` of the move.
    void Forward(double x, double y, double fraction, double& ox, double& oy) const {
        ox = x;
        oy = y;
        for (int i = 0; i < 50; ++i) {
            double dx = 0, dy = 0;
            Shift(ox, oy, dx, dy);
            ox = x + fraction * dx;
            oy = y + fraction * dy;
        }
    }
};

inline Photo Warped(const Photo& source, const FeatureWarp& warp, double fraction = 1) {
    return Resampled(source, source.width, source.height,
                     [&](double x, double y, double& sx, double& sy) {
                         double dx = 0, dy = 0;
                         warp.Shift(x, y, dx, dy);
                         sx = x - fraction * dx;
                         sy = y - fraction * dy;
                     });
}

// Moves of eyes, brows, mouth corners and chin unlike one another: eyes apart and up, the brows
// up, the mouth wider and lower, the chin longer, the nose to one side. Shifts of 4 to 9 pixels
// for a face of 90; each bump is wide enough that the map stays one to one.
inline FeatureWarp FeatureMoves(const FaceModuleFace& f) {
    auto mean = [&](int from, int to, double& x, double& y) {
        x = y = 0;
        for (int i = from; i <= to; ++i) {
            x += f.x[i];
            y += f.y[i];
        }
        x /= (to - from + 1);
        y /= (to - from + 1);
    };
    const double size = f.x[16] - f.x[0];
    const double r = 0.18 * size, k = size / 90.0;
    FeatureWarp warp;
    double x = 0, y = 0;
    mean(36, 41, x, y);
    warp.bumps.push_back({x, y, -6 * k, -3 * k, r});
    mean(42, 47, x, y);
    warp.bumps.push_back({x, y, 6 * k, -4 * k, r});
    mean(17, 21, x, y);
    warp.bumps.push_back({x, y, -2 * k, -6 * k, r});
    mean(22, 26, x, y);
    warp.bumps.push_back({x, y, 3 * k, -5 * k, r});
    warp.bumps.push_back({f.x[48], f.y[48], -6 * k, 4 * k, r});
    warp.bumps.push_back({f.x[54], f.y[54], 6 * k, 4 * k, r});
    warp.bumps.push_back({f.x[8], f.y[8], 0, 9 * k, 1.3 * r});
    warp.bumps.push_back({f.x[30], f.y[30], 4 * k, 0, r});
    return warp;
}

// Pixels as 0xRRGGBB, for the PNG writer.
inline std::vector<uint32_t> RgbOf(const Photo& photo) {
    std::vector<uint32_t> rgb(static_cast<size_t>(photo.width) * photo.height);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = uint32_t(photo.bgr[3 * i + 2]) << 16 | uint32_t(photo.bgr[3 * i + 1]) << 8 |
                 photo.bgr[3 * i];
    return rgb;
}

// The structural similarity of two grey pictures over the rectangle, in 8 x 8 windows moved by
// 4 pixels (the usual constants for 8-bit samples), averaged.
inline double Ssim(const Grey& a, const Grey& b, int x1, int y1, int x2, int y2) {
    const double c1 = 6.5025, c2 = 58.5225;
    double sum = 0;
    int windows = 0;
    for (int y = std::max(0, y1); y + 8 <= std::min(y2, a.height); y += 4)
        for (int x = std::max(0, x1); x + 8 <= std::min(x2, a.width); x += 4) {
            double ma = 0, mb = 0, va = 0, vb = 0, cov = 0;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    ma += a.pixels[(y + v) * a.width + x + u];
                    mb += b.pixels[(y + v) * b.width + x + u];
                }
            ma /= 64;
            mb /= 64;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u) {
                    const double da = a.pixels[(y + v) * a.width + x + u] - ma;
                    const double db = b.pixels[(y + v) * b.width + x + u] - mb;
                    va += da * da;
                    vb += db * db;
                    cov += da * db;
                }
            va /= 63;
            vb /= 63;
            cov /= 63;
            sum +=
                ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
            ++windows;
        }
    return windows > 0 ? sum / windows : 0;
}

}  // namespace face_photos
