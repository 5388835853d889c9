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

#include "image/decoded_picture.h"
#include "match/face_landmarks.h"

namespace face_photos {

inline const std::string kSkimageData = "/usr/lib/python3/dist-packages/skimage/data/";

struct Photo {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;
};

inline Photo LoadPhoto(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    DecodedPicture decoded = DecodePng(bytes.data(), bytes.size());
    Photo photo;
    if (!decoded.ok) return photo;
    photo.width = decoded.width;
    photo.height = decoded.height;
    photo.bgr = std::move(decoded.bgr);
    return photo;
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
                    return double(source.bgr[(static_cast<size_t>(py) * source.width + px) * 3 + k]);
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

inline GreyPicture GreyOf(const Photo& photo) {
    GreyPicture grey;
    grey.width = photo.width;
    grey.height = photo.height;
    grey.pixels.resize(static_cast<size_t>(photo.width) * photo.height);
    for (size_t i = 0; i < grey.pixels.size(); ++i)
        grey.pixels[i] = static_cast<uint8_t>(
            (30 * photo.bgr[3 * i + 2] + 59 * photo.bgr[3 * i + 1] + 11 * photo.bgr[3 * i]) / 100);
    return grey;
}

}  // namespace face_photos
