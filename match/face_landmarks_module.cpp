// The inside of the face-landmark module: dlib's frontal face detector and its 68-point shape
// predictor. Opened only when a command asks for faces, since the model alone is 100 MB.
#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_transforms.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "match/face_module_table.h"

namespace {

// Each load builds a new detector along with the predictor, and both are replaced together.
struct Models {
    std::string path;  // the model file read
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    dlib::shape_predictor predictor;
};
// Empty until a load succeeds; FindFaces answers -1 until then.
std::unique_ptr<Models> models;

// Cuts the text to fit, terminating zero included; a size of zero or less writes nothing.
void Say(char* reason, int reasonBytes, const char* text) {
    if (reasonBytes > 0) std::snprintf(reason, static_cast<size_t>(reasonBytes), "%s", text);
}

// A path already loaded is not read again. The new model is built aside and moved in only after it
// passes, so a failed load keeps the earlier one usable.
int LoadModel(const char* path, char* reason, int reasonBytes) {
    if (models && models->path == path) return 0;
    try {
        auto loaded = std::make_unique<Models>();
        loaded->path = path;
        dlib::deserialize(path) >> loaded->predictor;
        // FindFaces reads parts 0 to 67 without asking how many there are, so another count must
        // be refused here.
        if (loaded->predictor.num_parts() != kFaceLandmarkCount) {
            Say(reason, reasonBytes, "the model does not give 68 landmarks");
            return 1;
        }
        models = std::move(loaded);
        return 0;
    } catch (const std::exception& e) {
        Say(reason, reasonBytes, e.what());
        return 1;
    }
}

// Detection may run on a resized copy, but its boxes are brought back to full-size pixels before
// the largest is chosen. `largest` is left alone when no face is found.
int FindFaces(const uint8_t* grey, int width, int height, double detectScale, double minScore,
              FaceModuleFace* largest, char* reason, int reasonBytes) {
    if (!models) {
        Say(reason, reasonBytes, "no landmark model loaded");
        return -1;
    }
    try {
        dlib::array2d<unsigned char> picture(height, width);
        for (int y = 0; y < height; ++y)
            std::copy_n(grey + static_cast<size_t>(y) * static_cast<size_t>(width), width,
                        &picture[y][0]);
        std::vector<dlib::rectangle> boxes;
        std::vector<dlib::rect_detection> found;
        if (detectScale == 1.0) {
            models->detector(picture, found, minScore);
            for (const dlib::rect_detection& d : found) boxes.push_back(d.rect);
        } else {
            dlib::array2d<unsigned char> searched(
                std::max(1L, std::lround(static_cast<double>(height) * detectScale)),
                std::max(1L, std::lround(static_cast<double>(width) * detectScale)));
            dlib::resize_image(picture, searched);
            // The ratios come from the rounded size, not from 1 / detectScale: 1001 pixels at 0.5
            // become 501, so sx is 1001 / 501.
            const double sx = static_cast<double>(width) / static_cast<double>(searched.nc());
            const double sy = static_cast<double>(height) / static_cast<double>(searched.nr());
            const auto scaled = [](long v, double s) {
                return std::lround(static_cast<double>(v) * s);
            };
            models->detector(searched, found, minScore);
            for (const dlib::rect_detection& d : found) {
                const dlib::rectangle& b = d.rect;
                // A dlib rectangle includes its right and bottom pixels, so the edge one past them
                // is what gets scaled. At sx = 2, columns 10 to 19 become 20 to 39; scaling 19
                // itself would give 38.
                boxes.emplace_back(scaled(b.left(), sx), scaled(b.top(), sy),
                                   scaled(b.right() + 1, sx) - 1, scaled(b.bottom() + 1, sy) - 1);
            }
        }
        if (boxes.empty()) return 0;
        const dlib::rectangle box = *std::max_element(
            boxes.begin(), boxes.end(),
            [](const dlib::rectangle& a, const dlib::rectangle& b) { return a.area() < b.area(); });
        const dlib::full_object_detection shape = models->predictor(picture, box);
        largest->left = static_cast<float>(box.left());
        largest->top = static_cast<float>(box.top());
        // Stored one past the last pixel, so that right - left is the width: columns 10 to 19 give
        // 20 - 10 = 10.
        largest->right = static_cast<float>(box.right() + 1);
        largest->bottom = static_cast<float>(box.bottom() + 1);
        for (int i = 0; i < kFaceLandmarkCount; ++i) {
            const dlib::point p = shape.part(static_cast<unsigned long>(i));
            largest->x[i] = static_cast<float>(p.x());
            largest->y[i] = static_cast<float>(p.y());
        }
        return static_cast<int>(boxes.size());
    } catch (const std::exception& e) {
        Say(reason, reasonBytes, e.what());
        return -1;
    }
}

// The order must follow the fields of FaceModuleTable: loadModel, then findFaces.
const FaceModuleTable table = {LoadModel, FindFaces};

}  // namespace

// C linkage keeps the name unmangled, so that it can be looked up as the text in
// TARVIK_FACE_MODULE_ENTRY.
extern "C" __attribute__((visibility("default"))) const FaceModuleTable* tarvik_face_module() {
    return &table;
}
