// Faces on real photos: skimage's astronaut as it is, moved by known similarities, and pictures
// with no face or one too small; the face mesh design's limits and lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "face_photos.h"
#include "match/face_landmarks.h"
#include "match/face_mesh.h"
#include "match/face_meshes.h"

namespace {

using face_photos::Photo;

// Loaded at the first call and kept, so the tests share one copy. It is const: a test that wants a
// changed picture makes a new one from it.
const Photo& Astronaut() {
    static const Photo photo = face_photos::LoadPhoto(face_photos::kSkimageData + "astronaut.png");
    return photo;
}

// Turns the photo grey and looks for a face. Unavailable fails the test with the reason, yet the
// answer is still returned for the caller to compare; an ASSERT could not be used in a function
// that returns a value.
FaceAnswer Find(const Photo& photo, FaceFound& face) {
    std::string reason;
    const FaceAnswer answer = face_photos::FindFace(face_photos::GreyOf(photo), face, reason);
    EXPECT_NE(answer, FaceAnswer::Unavailable) << reason;
    return answer;
}

TEST(FaceLandmarks, FindsTheAstronautsFaceAndItsFeaturesInOrder) {
    if (const std::string why = face_photos::FacesMissing(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_GT(Astronaut().width, 0) << "python3-skimage's astronaut.png";
    FaceFound face;
    ASSERT_EQ(Find(Astronaut(), face), FaceAnswer::Found);
    EXPECT_EQ(face.faces, 1);
    const FaceModuleFace& f = face.largest;
    // Where her face is in the photo, read off it by eye: the box round brows to chin, the
    // outer corners of the eyes and the mouth's corners.
    EXPECT_NEAR(f.left, 175, 15);
    EXPECT_NEAR(f.right, 265, 15);
    // Landmarks 36 and 45 are the outer eye corners and 48 and 54 the mouth corners, each pair
    // from left to right in the picture. They get 6 pixels of room, the box sides 15.
    EXPECT_NEAR(f.x[36], 195, 6);
    EXPECT_NEAR(f.y[36], 101, 6);
    EXPECT_NEAR(f.x[45], 257, 6);
    EXPECT_NEAR(f.y[45], 104, 6);
    EXPECT_NEAR(f.x[48], 199, 6);
    EXPECT_NEAR(f.y[48], 139, 6);
    EXPECT_NEAR(f.x[54], 245, 6);
    EXPECT_NEAR(f.y[54], 142, 6);
    // The layout's order: jaw left to right, eyes above the nose above the mouth above the chin.
    EXPECT_LT(f.x[0], f.x[36]);
    // One chain across the face: jaw end 0, the four eye corners 36, 39, 42 and 45, then jaw end
    // 16. A layout that was mirrored or numbered otherwise would break it even if single points
    // passed.
    EXPECT_LT(f.x[36], f.x[39]);
    EXPECT_LT(f.x[39], f.x[42]);
    EXPECT_LT(f.x[42], f.x[45]);
    EXPECT_LT(f.x[45], f.x[16]);
    EXPECT_LT(f.y[19], f.y[37]);
    EXPECT_LT(f.y[37], f.y[33]);
    EXPECT_LT(f.y[33], f.y[51]);
    EXPECT_LT(f.y[57], f.y[8]);
}

TEST(FaceLandmarks, NoFaceOrOneTooSmallIsSaidSo) {
    if (const std::string why = face_photos::FacesMissing(); !why.empty()) GTEST_SKIP() << why;
    const Photo coffee = face_photos::LoadPhoto(face_photos::kSkimageData + "coffee.png");
    ASSERT_GT(coffee.width, 0);
    // The astronaut at a size where her face is found but is under the trusted width.
    const Photo small = face_photos::Fitted(Astronaut(), 280, 280);
    struct Case {
        const char* name;
        // A reference, so a temporary picture written in the braces below lives as long as the
        // array. That holds only while Case is a plain aggregate without a constructor.
        const Photo& photo;
        FaceAnswer answer;
    };
    const Case cases[] = {
        {"coffee", coffee, FaceAnswer::NoFace},
        {"small astronaut", small, FaceAnswer::TooSmall},
        {"astronaut at 1920x1080", face_photos::Fitted(Astronaut(), 1920, 1080, true),
         FaceAnswer::Found},
    };
    for (const Case& c : cases) {
        FaceFound face;
        EXPECT_EQ(Find(c.photo, face), c.answer) << c.name;
        if (c.answer == FaceAnswer::TooSmall) {
            // TooSmall still fills in the count and the box. Her face is about 90 pixels wide in
            // the 512-pixel photo, so here it comes to about 90 * 280 / 512 = 49.
            EXPECT_GE(face.faces, 1) << c.name;
            EXPECT_LT(face.largest.right - face.largest.left, kSmallestFacePixels) << c.name;
        }
    }
}

TEST(FaceLandmarks, AModelThatIsMissingOrNoModelNamesTheCause) {
    if (const std::string why = face_photos::FacesMissing(); !why.empty()) GTEST_SKIP() << why;
    // A file that exists and can be opened but holds a picture, which separates the "cannot be
    // read" case from the missing one.
    const std::string notAModel = face_photos::kSkimageData + "astronaut.png";
    struct Case {
        const char* name;
        std::string path;
        const char* named;
    };
    const Case cases[] = {
        {"missing", "/nonexistent/landmarks.dat", "install libdlib-data"},
        {"not a model", notAModel, "cannot be read"},
    };
    const face_photos::Grey grey = face_photos::GreyOf(Astronaut());
    for (const Case& c : cases) {
        // The variable changes between calls in one process, so the cases pass only if FindFace
        // takes up the new path each time. The loop uses EXPECT, so a failed case still goes on to
        // the unsetenv below.
        setenv("TARVIK_FACE_MODEL", c.path.c_str(), 1);
        FaceFound face;
        std::string reason;
        // Called directly, because Find would report the Unavailable that is wanted here as a
        // failure.
        EXPECT_EQ(face_photos::FindFace(grey, face, reason), FaceAnswer::Unavailable) << c.name;
        EXPECT_NE(reason.find(c.named), std::string::npos) << c.name << ": " << reason;
        EXPECT_NE(reason.find(c.path), std::string::npos) << c.name << ": " << reason;
    }
    unsetenv("TARVIK_FACE_MODEL");
    FaceFound face;
    // An earlier failure to load must not stick: with the variable gone, the same process has to
    // find the face again.
    EXPECT_EQ(Find(Astronaut(), face), FaceAnswer::Found) << "the installed model again";
}

}  // namespace

namespace {

// Whether (x, y) lies in the convex hull of the landmarks: where they, not the border, decide
// how the mesh moves.
bool InsideLandmarks(const FaceModuleFace& f, double x, double y) {
    struct P {
        double x, y;
    };
    std::vector<P> p;
    for (int i = 0; i < kFaceLandmarkCount; ++i) p.push_back({f.x[i], f.y[i]});
    // The hull is built by walking the points in order of x, then y; in any other order the two
    // passes below would not give a convex outline.
    std::sort(p.begin(), p.end(), [](P a, P b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Twice the signed area of the triangle o, a, b: for (0, 0), (1, 0), (0, 1) it is 1, with the
    // last two swapped -1, and 0 when the three lie on one line.
    auto cross = [](P o, P a, P b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<P> hull(2 * p.size());
    size_t k = 0;
    // First chain, from the smallest point to the largest. A point that makes no strict left turn
    // is dropped again, which also removes repeated points and those in the middle of a straight
    // edge.
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0) --k;
        hull[k++] = p[i];
    }
    // Second chain, back to the start. low keeps the popping from eating into the first chain, and
    // i stops at 1 with i - 1 as the index, since an unsigned i could not go below zero.
    for (size_t i = p.size() - 1, low = k + 1; i > 0; --i) {
        while (k >= low && cross(hull[k - 2], hull[k - 1], p[i - 1]) <= 0) --k;
        hull[k++] = p[i - 1];
    }
    // The second chain ends on the point the first began with, so that last copy is cut off.
    hull.resize(k - 1);
    // The hull runs so that its inside has a positive cross product at every edge; one negative
    // value puts the point outside, and a point on an edge counts as inside. The modulo joins the
    // last corner to the first.
    for (size_t i = 0; i < hull.size(); ++i)
        if (cross(hull[i], hull[(i + 1) % hull.size()], {x, y}) < 0) return false;
    return true;
}

// The mesh's rules: sizes in its limits, the border on the picture's border, every row's x
// and every column's y increasing.
void ExpectMeshRules(const Mesh& m, int width, int height, const std::string& name) {
    ASSERT_GE(m.rows, 2) << name;
    ASSERT_GE(m.cols, 2) << name;
    // Asserted before the loops, because they index points by rows and columns. A failed ASSERT
    // leaves only this function; the calling test carries on.
    ASSERT_LE(m.rows * m.cols, kMeshCapacity) << name;
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.cols; ++c) {
            const MeshPoint& p = m.points[r * m.cols + c];
            const std::string at = name + " point " + std::to_string(r) + "," + std::to_string(c);
            if (c == 0) {
                EXPECT_EQ(p.x, 0) << at;
            }
            if (c == m.cols - 1) {
                EXPECT_EQ(p.x, width) << at;
            }
            if (r == 0) {
                EXPECT_EQ(p.y, 0) << at;
            }
            if (r == m.rows - 1) {
                EXPECT_EQ(p.y, height) << at;
            }
            if (c > 0) {
                // Equal neighbours pass here and in the check of y below. That mesh 1's lines are
                // strictly apart is checked in its own test.
                EXPECT_GE(p.x, m.points[r * m.cols + c - 1].x) << at;
            }
            if (r > 0) {
                EXPECT_GE(p.y, m.points[(r - 1) * m.cols + c].y) << at;
            }
        }
}

TEST(FaceMesh, Mesh1HasLinesThroughTheFeaturesAndEquallySpacedBorderLines) {
    if (const std::string why = face_photos::FacesMissing(); !why.empty()) GTEST_SKIP() << why;
    FaceFound found;
    ASSERT_EQ(Find(Astronaut(), found), FaceAnswer::Found);
    // Her face as found, and the same landmarks moved and scaled: to a picture's edge, tiny in
    // a large picture, filling a small one.
    struct Case {
        const char* name;
        double scale, dx, dy;
        int width, height;
        bool allFeatures;  // every feature lies inside the picture
    };
    // Only the landmarks are moved, with no new search, so these cases test the design alone. In
    // the last one the outer eye corners, near x = 195 and 257, go to 1.2 * 195 - 210 = 24 and
    // about 98 in a picture 128 wide.
    const Case cases[] = {
        {"astronaut", 1, 0, 0, 512, 512, true},
        {"at the left edge", 1, -170, 0, 512, 512, false},
        {"small in a large picture", 1, 1500, 1200, 4000, 3000, true},
        {"filling the picture", 1.2, -210, -90, 128, 128, false},
    };
    for (const Case& c : cases) {
        FaceModuleFace face = found.largest;
        for (int i = 0; i < kFaceLandmarkCount; ++i) {
            face.x[i] = static_cast<float>(face.x[i] * c.scale + c.dx);
            face.y[i] = static_cast<float>(face.y[i] * c.scale + c.dy);
        }
        const FaceMesh design = DesignFaceMesh(face, c.width, c.height);
        const Mesh& m = design.mesh;
        ExpectMeshRules(m, c.width, c.height, c.name);
        // One flag for each row and each column; the loops below index them by the mesh's sizes,
        // so a mismatch has to stop the test here.
        ASSERT_EQ(design.featureRow.size(), size_t(m.rows)) << c.name;
        ASSERT_EQ(design.featureCol.size(), size_t(m.cols)) << c.name;
        // The top row's x values stand for the column lines and the left column's y values for the
        // row lines.
        for (int k = 1; k < m.cols; ++k) EXPECT_GT(m.points[k].x, m.points[k - 1].x) << c.name;
        for (int k = 1; k < m.rows; ++k)
            EXPECT_GT(m.points[k * m.cols].y, m.points[(k - 1) * m.cols].y) << c.name;
        // A feature beyond the picture's edge can have no line close to it, so the cut-off cases
        // end with the rules above.
        if (!c.allFeatures) continue;
        // Eye corners, brow peaks, nose tip, mouth corners, lower lip and chin each have a row
        // and a column of feature lines within a few pixels; the jaw's sides a column.
        const double near = 0.07 * (face.x[16] - face.x[0]);
        struct Feature {
            int landmark;
            bool row, col;
        };
        const Feature features[] = {{36, true, true},  {39, true, true},  {42, true, true},
                                    {45, true, true},  {19, true, false}, {24, true, false},
                                    {30, false, true}, {33, true, true},  {48, true, true},
                                    {54, true, true},  {57, true, false}, {8, true, false},
                                    {0, false, true},  {16, false, true}};
        for (const Feature& f : features) {
            // The distance to the nearest line flagged as a feature line; a border line that
            // happens to pass close by does not count. The huge start makes the check fail if no
            // line is flagged. The limit grows with the face: a jaw 90 pixels wide allows 6.3
            // pixels.
            double row = 1e9, col = 1e9;
            for (int r = 0; r < m.rows; ++r)
                if (design.featureRow[r])
                    row = std::min(row,
                                   std::abs(double(m.points[r * m.cols].y) - face.y[f.landmark]));
            for (int k = 0; k < m.cols; ++k)
                if (design.featureCol[k])
                    col = std::min(col, std::abs(double(m.points[k].x) - face.x[f.landmark]));
            if (f.row) {
                EXPECT_LE(row, near) << c.name << " landmark " << f.landmark;
            }
            if (f.col) {
                EXPECT_LE(col, near) << c.name << " landmark " << f.landmark;
            }
        }
        // Left of the leftmost and right of the rightmost line near the face, the border lines
        // are equally spaced (to a pixel), and as many as a face's half-width apart or more.
        int first = 0, last = m.cols - 1;
        while (!design.featureCol[first]) ++first;
        while (!design.featureCol[last]) --last;
        // With the first feature column at 4, left is 3: the gaps 1-2 and 2-3 are compared with
        // 0-1, and the gap that leads to the feature line is left out. One pixel of room covers
        // the rounding to whole coordinates.
        const int left = first - 1, right = last + 1;  // the margins beyond the jaw
        for (int k = 1; k < left; ++k)
            EXPECT_NEAR(m.points[k + 1].x - m.points[k].x, m.points[1].x - m.points[0].x, 1)
                << c.name << " column " << k;
        for (int k = right + 1; k < m.cols - 1; ++k)
            EXPECT_NEAR(m.points[k + 1].x - m.points[k].x,
                        m.points[m.cols - 1].x - m.points[m.cols - 2].x, 1)
                << c.name << " column " << k;
    }
}

TEST(FaceMesh, Mesh2FollowsAKnownSimilarityOfThePhotoWithinTwoPixels) {
    if (const std::string why = face_photos::FacesMissing(); !why.empty()) GTEST_SKIP() << why;
    const Photo& photo = Astronaut();
    FaceFound before;
    ASSERT_EQ(Find(photo, before), FaceAnswer::Found);
    const FaceMesh design = DesignFaceMesh(before.largest, photo.width, photo.height);
    struct Case {
        const char* name;
        face_photos::Similarity move;
    };
    const Case cases[] = {
        {"larger, turned right, shifted", {1.1, 0.1, 12, -8, 256, 256}},
        {"smaller, turned left, shifted", {0.9, -0.15, -20, 10, 256, 256}},
        {"larger, turned left", {1.15, -0.1, -15, 5, 256, 256}},
        {"smaller, turned right, shifted down", {0.85, 0.12, 20, 20, 256, 256}},
    };
    for (const Case& c : cases) {
        FaceFound after;
        // The face is searched for afresh in the moved photo, so the two pixels allowed below have
        // to cover the error of both searches as well as the carrying of the mesh and its
        // rounding.
        ASSERT_EQ(Find(face_photos::Moved(photo, c.move), after), FaceAnswer::Found) << c.name;
        Mesh mesh2;
        std::string reason;
        ASSERT_TRUE(CarryFaceMesh(design, before.largest, after.largest, photo.width, photo.height,
                                  mesh2, reason))
            << c.name << ": " << reason;
        ExpectMeshRules(mesh2, photo.width, photo.height, c.name);
        // The comparison below uses one index p for both meshes, which means the same point only
        // if their sizes agree.
        ASSERT_EQ(mesh2.rows, design.mesh.rows);
        ASSERT_EQ(mesh2.cols, design.mesh.cols);
        int checked = 0;
        for (int p = 0; p < mesh2.rows * mesh2.cols; ++p) {
            const MeshPoint& from = design.mesh.points[p];
            // Outside the landmarks the unmoved border also pulls on the mesh, so the similarity
            // is no measure there.
            if (!InsideLandmarks(before.largest, from.x, from.y)) continue;
            double x = 0, y = 0;
            c.move.Forward(from.x, from.y, x, y);
            EXPECT_LE(std::hypot(mesh2.points[p].x - x, mesh2.points[p].y - y), 2.0)
                << c.name << ": point " << p / mesh2.cols << "," << p % mesh2.cols << " at "
                << mesh2.points[p].x << "," << mesh2.points[p].y << ", truly " << x << "," << y;
            ++checked;
        }
        // Without this count the test would pass with nothing compared if no mesh point fell
        // inside the landmarks.
        EXPECT_GE(checked, 20) << c.name;
    }
}

}  // namespace

namespace {

// The astronaut beside a copy of her at 70%: two faces, and the larger is taken and said.
TEST(FaceMeshes, TheLargestOfSeveralFacesIsUsedAndSaid) {
    if (const std::string why = face_photos::FacesMissing(); !why.empty()) GTEST_SKIP() << why;
    const Photo& photo = Astronaut();
    const Photo smaller =
        face_photos::Resampled(photo, 360, 360, [](double x, double y, double& sx, double& sy) {
            // The function goes from a pixel of the new picture back to the old one, so dividing
            // shrinks: pixel 350 reads from 500.
            sx = x / 0.7;
            sy = y / 0.7;
        });
    struct Case {
        const char* name;
        bool largerLeft;
    } cases[] = {{"larger first", true}, {"smaller first", false}};
    for (const Case& c : cases) {
        // Either way the two photos take up 512 + 360 = 872 of the 900 columns, side by side
        // without overlap.
        const int off = c.largerLeft ? 512 : 360;  // where the second photo begins
        const Photo& first = c.largerLeft ? photo : smaller;
        const Photo& second = c.largerLeft ? smaller : photo;
        const Photo both =
            face_photos::Resampled(photo, 900, 512, [](double x, double y, double& sx, double& sy) {
                sx = x;
                sy = y;
            });
        Photo pair = both;
        // The resampled copy only supplies a picture of 900 by 512; its pixels are blanked, so the
        // only faces are the two pasted in.
        std::fill(pair.bgr.begin(), pair.bgr.end(), 0);
        // Copies row by row, three bytes to a pixel: row 2 of a photo pasted at 512 starts at byte
        // (2 * 900 + 512) * 3 = 6936. Nothing is clipped, so the photo must fit.
        auto paste = [&](const Photo& p, int at) {
            for (int y = 0; y < p.height; ++y)
                std::copy_n(p.bgr.begin() + static_cast<long>(y) * p.width * 3, p.width * 3,
                            pair.bgr.begin() + (static_cast<long>(y) * pair.width + at) * 3);
        };
        paste(first, 0);
        paste(second, off);
        FaceFound face;
        ASSERT_EQ(Find(pair, face), FaceAnswer::Found) << c.name;
        EXPECT_EQ(face.faces, 2) << c.name;
        const double left = c.largerLeft ? 175 : 360 + 175;
        EXPECT_NEAR(face.largest.left, left, 15) << c.name;
        // Tells the two faces apart by size: about 90 pixels for the original, about 63 for the
        // copy at 70%.
        EXPECT_GT(face.largest.right - face.largest.left, 80) << c.name;

        const face_photos::Grey grey = face_photos::GreyOf(pair);
        // The same picture is given as left and right, so both sides see two faces and each adds
        // its own line, the left one first.
        const FaceMeshes made =
            MakeFaceMeshes(grey.pixels.data(), grey.pixels.data(), grey.width, grey.height);
        ASSERT_EQ(made.answer, FaceMeshAnswer::Made) << c.name;
        ASSERT_EQ(made.lines.size(), 2u) << c.name;
        EXPECT_EQ(made.lines[0], "2 faces in the left picture: the largest one is used.");
        EXPECT_EQ(made.lines[1], "2 faces in the right picture: the largest one is used.");
    }
}

}  // namespace
