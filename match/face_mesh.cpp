#include "match/face_mesh.h"

#include <algorithm>
#include <cmath>

#include "match/mesh_rules.h"
#include "match/thin_plate_spline.h"

namespace {

// Landmarks of the usual 68-point layout that the lines go through.
enum Landmark : int {
    JawLeft = 0,
    Chin = 8,
    JawRight = 16,
    BrowLeftPeak = 19,
    BrowRightPeak = 24,
    NoseTip = 30,
    NoseBase = 33,
    EyeLeftOuter = 36,
    EyeLeftInner = 39,
    EyeRightInner = 42,
    EyeRightOuter = 45,
    MouthLeft = 48,
    MouthRight = 54,
    LowerLip = 57,
};

struct Line {
    double at = 0;
    bool feature = false;
};

// Lines of one direction over 0..extent: both border lines, the wanted lines (those closer than
// `gap` to each other merged into their mean, those closer than `gap` to the border dropped),
// and between the border and the outermost wanted line equally spaced lines about `spacing`
// apart. At most `most` lines in all: the spacing widens until they fit.
std::vector<Line> PlaceLines(std::vector<Line> wanted, int extent, double gap, double spacing,
                             int most) {
    std::sort(wanted.begin(), wanted.end(),
              [](const Line& a, const Line& b) { return a.at < b.at; });
    std::vector<Line> inner;
    for (size_t i = 0; i < wanted.size();) {
        double sum = 0;
        size_t n = 0;
        bool feature = false;
        const double first = wanted[i].at;
        for (; i < wanted.size() && wanted[i].at - first < gap; ++i, ++n) {
            sum += wanted[i].at;
            feature = feature || wanted[i].feature;
        }
        const double at = sum / static_cast<double>(n);
        if (at >= gap && at <= extent - gap) inner.push_back({at, feature});
    }
    // The inner lines themselves must leave room for the border lines.
    while (static_cast<int>(inner.size()) > most - 2) inner.pop_back();
    std::vector<Line> lines;
    for (;; spacing *= 1.25) {
        lines.clear();
        lines.push_back({0, false});
        if (inner.empty()) {
            const int parts = std::max(1, static_cast<int>(std::lround(extent / spacing)));
            for (int i = 1; i < parts; ++i) lines.push_back({double(extent) * i / parts, false});
        } else {
            const double low = inner.front().at, high = extent - inner.back().at;
            const int before = std::max(1, static_cast<int>(std::lround(low / spacing)));
            const int after = std::max(1, static_cast<int>(std::lround(high / spacing)));
            for (int i = 1; i < before; ++i) lines.push_back({low * i / before, false});
            lines.insert(lines.end(), inner.begin(), inner.end());
            for (int i = 1; i < after; ++i)
                lines.push_back({inner.back().at + high * i / after, false});
        }
        lines.push_back({double(extent), false});
        if (static_cast<int>(lines.size()) <= most) break;
    }
    return lines;
}

// Stiffness of the landmarks' evening-out, in the spline's own units: on the astronaut moved by
// similarities it takes the worst error inside the face from 2.3 to 1.5 pixels, and bends are
// still followed.
constexpr double kLandmarkSmoothing = 0.03;

int16_t Pixel(double v) {
    return static_cast<int16_t>(std::lround(v));
}

}  // namespace

FaceMesh DesignFaceMesh(const FaceModuleFace& face, int width, int height) {
    const float* x = face.x;
    const float* y = face.y;
    const double faceWidth = std::max(1.0f, x[JawRight] - x[JawLeft]);
    const double browToChin = std::max(1.0, y[Chin] - 0.5 * (y[BrowLeftPeak] + y[BrowRightPeak]));
    // Lines closer than this would make cells too thin to carry a feature of their own.
    const double gap = std::max(4.0, 0.06 * faceWidth);
    const double spacing = std::max(8.0, 0.5 * faceWidth);
    const double margin = 0.3 * faceWidth;

    std::vector<Line> columns = {
        {x[JawLeft] - margin, false},  {x[JawLeft], true},
        {x[EyeLeftOuter], true},       {x[EyeLeftInner], true},
        {x[MouthLeft], true},          {0.5 * (x[NoseTip] + x[NoseBase]), true},
        {x[MouthRight], true},         {x[EyeRightInner], true},
        {x[EyeRightOuter], true},      {x[JawRight], true},
        {x[JawRight] + margin, false},
    };
    const double brows = 0.5 * (y[BrowLeftPeak] + y[BrowRightPeak]);
    const double eyes =
        0.25 * (y[EyeLeftOuter] + y[EyeLeftInner] + y[EyeRightInner] + y[EyeRightOuter]);
    std::vector<Line> rows = {
        {brows - 0.4 * browToChin, false},  // about the hairline
        {brows, true},
        {eyes, true},
        {y[NoseBase], true},
        {0.5 * (y[MouthLeft] + y[MouthRight]), true},
        {y[LowerLip], true},
        {y[Chin], true},
        {y[Chin] + 0.25 * browToChin, false},  // the neck below the jaw
    };

    // rows x cols may not pass the mesh's capacity: 50 lines each way at most.
    const std::vector<Line> cols = PlaceLines(columns, width, gap, spacing, 50);
    const std::vector<Line> rowLines =
        PlaceLines(rows, height, gap, spacing, kMeshCapacity / static_cast<int>(cols.size()));

    FaceMesh design;
    design.mesh.rows = static_cast<int16_t>(rowLines.size());
    design.mesh.cols = static_cast<int16_t>(cols.size());
    for (size_t r = 0; r < rowLines.size(); ++r) {
        design.featureRow.push_back(rowLines[r].feature);
        for (size_t c = 0; c < cols.size(); ++c) {
            MeshPoint& p = design.mesh.points[r * cols.size() + c];
            p.x = Pixel(cols[c].at);
            p.y = Pixel(rowLines[r].at);
        }
    }
    for (const Line& c : cols) design.featureCol.push_back(c.feature);
    return design;
}

bool CarryFaceMesh(const FaceMesh& design, const FaceModuleFace& face1, const FaceModuleFace& face2,
                   int width, int height, Mesh& mesh2, std::string& reason) {
    std::vector<PointPair> pairs;
    for (int i = 0; i < kFaceLandmarkCount; ++i)
        pairs.push_back({{face1.x[i], face1.y[i]}, {face2.x[i], face2.y[i]}});
    // The detector places a landmark within a pixel or two, and a spline through every one
    // would pass that jitter on to the cells between them: the landmarks' targets are first
    // evened out by a slightly stiff spline among themselves, which keeps any similarity.
    ThinPlateSpline even;
    if (FitThinPlateSpline(pairs, even, kLandmarkSmoothing) == SplineFit::Ok)
        for (PointPair& p : pairs) p.to = MapThinPlate(even, p.from);
    // The border stays where it is, held at every border line of the mesh and the corners, so
    // the background eases from the face's move to none at the picture's edge.
    const Mesh& m = design.mesh;
    for (int c = 0; c < m.cols; ++c) {
        const double x = m.points[c].x;
        pairs.push_back({{x, 0}, {x, 0}});
        pairs.push_back({{x, double(height)}, {x, double(height)}});
    }
    for (int r = 1; r + 1 < m.rows; ++r) {
        const double y = m.points[r * m.cols].y;
        pairs.push_back({{0, y}, {0, y}});
        pairs.push_back({{double(width), y}, {double(width), y}});
    }
    ThinPlateSpline spline;
    const SplineFit fit = FitThinPlateSpline(pairs, spline);
    if (fit != SplineFit::Ok) {
        reason = SplineFitReason(fit);
        return false;
    }
    std::vector<PlanePoint> wanted;
    for (int p = 0; p < m.rows * m.cols; ++p)
        wanted.push_back(MapThinPlate(spline, {double(m.points[p].x), double(m.points[p].y)}));
    const RuledMesh ruled = PutUnderMeshRules(m, wanted);
    mesh2 = ruled.mesh;
    return true;
}
