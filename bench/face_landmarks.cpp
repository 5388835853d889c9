// How long faces take: loading the landmark model once, then finding the largest face and its
// 68 landmarks in one picture, on the program's own thread (dlib's detector uses one core), at
// 640x480 and 1920x1080. The pictures are skimage's astronaut fitted to each size.
//
//   bench_face_landmarks [repetitions]

#include "match/face_landmarks.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/face_photos.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const face_photos::Photo astronaut =
        face_photos::LoadPhoto(face_photos::kSkimageData + "astronaut.png");
    if (astronaut.width == 0) {
        std::printf("needs python3-skimage's astronaut.png\n");
        return 1;
    }
    // The first call opens the module and reads the model.
    const face_photos::Grey tiny = face_photos::GreyOf(face_photos::Fitted(astronaut, 64, 64));
    FaceFound face;
    std::string reason;
    auto start = std::chrono::steady_clock::now();
    if (face_photos::FindFace(tiny, face, reason) == FaceAnswer::Unavailable) {
        std::printf("faces unavailable: %s\n", reason.c_str());
        return 1;
    }
    std::printf("faces: module and model loaded in %.2f s\n", Seconds(start));
    const int sizes[][2] = {{640, 480}, {1920, 1080}};
    for (const auto& size : sizes) {
        const face_photos::Grey grey =
            face_photos::GreyOf(face_photos::Fitted(astronaut, size[0], size[1], true));
        double best = 1e9;
        FaceAnswer answer = FaceAnswer::NoFace;
        for (int i = 0; i < repetitions; ++i) {
            start = std::chrono::steady_clock::now();
            answer = face_photos::FindFace(grey, face, reason);
            best = std::min(best, Seconds(start));
        }
        std::printf("faces %dx%d: detection and landmarks %.0f ms a picture, %.0f ms a pair (%s)\n",
                    size[0], size[1], best * 1e3, 2 * best * 1e3,
                    answer == FaceAnswer::Found ? "face found" : "NO FACE");
    }
    return 0;
}
