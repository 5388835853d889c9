// "/FACE /K" from the shell on real photos: the halfway frame of a face and a copy whose features
// were moved by a known non-rigid warp has the features where they belong, and pictures without
// a usable face end the run with their message and exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "face_photos.h"
#include "platform/png_file.h"
#include "process_runner.h"
#include "tests/morph_fixture.h"

namespace {

using face_photos::Photo;

// The function-local static is read on the first call and kept for the whole process, so later
// calls and other tests reuse it and the returned reference stays valid.
const Photo& Astronaut() {
    static const Photo photo = face_photos::LoadPhoto(face_photos::kSkimageData + "astronaut.png");
    return photo;
}

// GoogleTest's ASSERT macros need a void function, so a failed search is recorded with its reason
// and the caller still goes on with whatever `face` holds.
FaceFound Face(const Photo& photo) {
    FaceFound face;
    std::string reason;
    EXPECT_EQ(face_photos::FindFace(face_photos::GreyOf(photo), face, reason), FaceAnswer::Found)
        << reason;
    return face;
}

// A failed ASSERT here returns from this helper, not from the test that called it.
void WritePhoto(const std::string& path, const Photo& photo) {
    const std::vector<uint32_t> rgb = face_photos::RgbOf(photo);
    ASSERT_TRUE(platform::WritePng(path, rgb.data(), photo.width, photo.height)) << path;
}

// Pixels are appended blue, green, red, the byte order of Photo. A file that does not decode gives
// back a Photo with no pixels added, after recording the failure.
Photo FrameOf(const std::string& path) {
    const morphtest::TgaImage tga = morphtest::DecodeTga(path);
    Photo photo;
    EXPECT_TRUE(tga.ok) << path;
    if (!tga.ok) return photo;
    photo.width = tga.width;
    photo.height = tga.height;
    for (const morphtest::Bgr& p : tga.pixels) photo.bgr.insert(photo.bgr.end(), {p.b, p.g, p.r});
    return photo;
}

ProcessResult Render(const std::string& dir, std::vector<std::string> args,
                     std::vector<std::pair<std::string, std::string>> env = {}) {
    ProcessOptions o;
    o.headless = false;
    // The child's environment names neither an X11 nor a Wayland display, so the run has to manage
    // without one.
    o.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    o.workDir = dir;
    o.args = std::move(args);
    o.env = std::move(env);
    return RunTarvik(o);
}

}  // namespace

TEST(FaceRender, HalfwayFrameHasTheMovedFeaturesHalfway) {
    if (const std::string why = face_photos::FacesMissing(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_GT(Astronaut().width, 0) << "python3-skimage's astronaut.png";
    const Photo& a = Astronaut();
    const FaceFound faceA = Face(a);
    // The warp is built from the landmarks found in the first picture, so that search has to come
    // first. The full warp makes the second input and the same warp at 0.5 the reference, which
    // therefore does not depend on the program's own morph.
    const face_photos::FeatureWarp warp = face_photos::FeatureMoves(faceA.largest);
    const Photo b = face_photos::Warped(a, warp);
    const Photo truth = face_photos::Warped(a, warp, 0.5);
    const FaceFound faceB = Face(b);

    const std::string dir = MakeTempDir();
    WritePhoto(dir + "/a.png", a);
    WritePhoto(dir + "/b.png", b);
    // Both runs write frames under the same names, so each gets its own working directory. The
    // inputs lie one level up, hence the "../" in the arguments.
    std::filesystem::create_directory(dir + "/face");
    std::filesystem::create_directory(dir + "/plain");
    // Two frames: the second is the halfway one.
    const ProcessResult face =
        Render(dir + "/face", {"../a.png", "../b.png", "/FACE", "/N", "2", "/K"});
    ASSERT_EQ(face.exitCode, 0) << face.out << face.err;
    const ProcessResult plain = Render(dir + "/plain", {"../a.png", "../b.png", "/N", "2", "/K"});
    ASSERT_EQ(plain.exitCode, 0) << plain.out << plain.err;
    const Photo halfway = FrameOf(dir + "/face/KIVO0002.tga");
    const Photo dissolved = FrameOf(dir + "/plain/KIVO0002.tga");
    // The landmarks and the face box below are in the first picture's coordinates, so a frame of
    // another size could not be compared and the test stops here.
    ASSERT_EQ(halfway.width, a.width);
    ASSERT_EQ(halfway.height, a.height);

    // The landmarks found on the halfway frame against the halfway places of the two pictures'.
    const FaceFound found = Face(halfway);
    std::vector<double> misses;
    for (int i = 0; i < kFaceLandmarkCount; ++i) {
        // A landmark at (100, 50) in one picture and (108, 50) in the other belongs at (104, 50);
        // found at (107, 54), it misses by 5 pixels.
        const double x = 0.5 * (faceA.largest.x[i] + faceB.largest.x[i]);
        const double y = 0.5 * (faceA.largest.y[i] + faceB.largest.y[i]);
        misses.push_back(std::hypot(found.largest.x[i] - x, found.largest.y[i] - y));
    }
    // nth_element puts the right value at the middle index and leaves the rest unsorted, which is
    // enough for a median. The median keeps a few badly placed landmarks from deciding the result.
    std::nth_element(misses.begin(), misses.begin() + misses.size() / 2, misses.end());
    const double median = misses[misses.size() / 2];
    std::printf("halfway frame: median landmark miss %.2f pixels\n", median);
    EXPECT_LE(median, 3.0);

    // Over the face, the frame is much more like the truly halfway picture than the default
    // mesh's dissolve of the two, whose features are doubled.
    const FaceModuleFace& f = faceA.largest;
    // The box reaches 10 pixels past the face at the sides and 20 above and below; a left edge of
    // 180.7 is cut to 180 and gives 170.
    const int x1 = static_cast<int>(f.left) - 10, x2 = static_cast<int>(f.right) + 10;
    const int y1 = static_cast<int>(f.top) - 20, y2 = static_cast<int>(f.bottom) + 20;
    const face_photos::Grey want = face_photos::GreyOf(truth);
    const double withFaces = face_photos::Ssim(face_photos::GreyOf(halfway), want, x1, y1, x2, y2);
    const double withDefault =
        face_photos::Ssim(face_photos::GreyOf(dissolved), want, x1, y1, x2, y2);
    std::printf("halfway SSIM over the face: %.3f with /FACE, %.3f with the default mesh\n",
                withFaces, withDefault);
    // Both bounds are needed: 0.75 against 0.60 beats the default mesh but fails the floor of 0.8,
    // while 0.85 against 0.80 clears the floor without enough gain.
    EXPECT_GT(withFaces, withDefault + 0.1);
    EXPECT_GT(withFaces, 0.8);
    std::filesystem::remove_all(dir);
}

namespace {

// One failing run: the pictures go first on the command line, and `message` is a part of the
// expected standard output, not the whole of it.
struct Refusal {
    const char* name;
    std::vector<std::string> pictures;
    std::vector<std::pair<std::string, std::string>> env;
    int exitCode;
    const char* message;
    std::string executable = "";  // empty: the built program
};

// Each case rendered with "/FACE /K" in `dir`: its exit code, its message, and no frame.
void ExpectRefusals(const std::string& dir, const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases) {
        ProcessOptions o;
        o.headless = false;
        o.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
        o.workDir = dir;
        o.args = c.pictures;
        // These words follow the pictures in each case. The lower-case "/face" also takes the
        // option through its other spelling.
        for (const char* word : {"/face", "/N", "3", "/K"}) o.args.push_back(word);
        o.env = c.env;
        o.executable = c.executable;
        const ProcessResult run = RunTarvik(o);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.name << "\n" << run.out;
        // The cases share one directory, so a frame left by an earlier case would fail the later
        // ones too.
        EXPECT_FALSE(std::filesystem::exists(dir + "/KIVO0001.tga")) << c.name;
    }
}

}  // namespace

TEST(FaceRender, NoUsableFaceEndsTheRunWithCode8) {
    if (const std::string why = face_photos::FacesMissing(); !why.empty()) GTEST_SKIP() << why;
    const std::string dir = MakeTempDir();
    WritePhoto(dir + "/a.png", Astronaut());
    // The same portrait scaled down, so that the refusal comes from the size of the face and not
    // from its absence.
    WritePhoto(dir + "/small.png", face_photos::Fitted(Astronaut(), 280, 280));
    const std::string coffee = face_photos::kSkimageData + "coffee.png";
    const std::string cat = SourcePath("samples/CAT.TGA");
    // The faceless picture stands on the left in the first case and on the right in the second, so
    // the message has to name the correct side.
    ExpectRefusals(
        dir, {
                 {"coffee", {coffee, "a.png"}, {}, 8, "No face found in the left picture."},
                 {"the bundled cat", {"a.png", cat}, {}, 8, "No face found in the right picture."},
                 {"too small", {"small.png", "small.png"}, {}, 8, "too small to be trusted"},
             });
    std::filesystem::remove_all(dir);
}

TEST(FaceRender, AMissingModelOrDlibEndsTheRunWithCode9AndNamesThePackage) {
    if (const std::string why = face_photos::FacesMissing(); !why.empty()) GTEST_SKIP() << why;
    const std::string dir = MakeTempDir();
    // This copy is smaller than the 280-pixel one refused with code 8 above, so expecting code 9
    // also checks that the missing part is reported ahead of the face's size.
    WritePhoto(dir + "/a.png", face_photos::Fitted(Astronaut(), 256, 256));
    // The program alone, without its face module beside it: as if built without dlib.
    const std::string alone = dir + "/alone/tarvik";
    // copy_file does not create parent directories, so this one must exist before the program is
    // copied into it.
    std::filesystem::create_directory(dir + "/alone");
    std::filesystem::copy_file(TARVIK_EXE, alone);
    ExpectRefusals(
        dir,
        {
            {"no model",
             {"a.png", "a.png"},
             {{"TARVIK_FACE_MODEL", "/nonexistent/68.dat"}},
             9,
             "/nonexistent/68.dat: install libdlib-data"},
            {"no module", {"a.png", "a.png"}, {}, 9, "Faces need dlib: install libdlib-dev", alone},
        });
    std::filesystem::remove_all(dir);
}
