#include "match/mesh_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "mesh/fold_check.h"

namespace {

// The non-decreasing sequence nearest to v[first..last] in least squares (pooled adjacent
// violators), then held between the two fixed ends.
void MakeNonDecreasing(std::vector<double>& v, double low, double high) {
    struct Block {
        double sum;
        int count;
    };
    std::vector<Block> blocks;
    for (double value : v) {
        blocks.push_back({value, 1});
        while (blocks.size() > 1) {
            const Block& b = blocks.back();
            const Block& a = blocks[blocks.size() - 2];
            if (a.sum / a.count <= b.sum / b.count) break;
            Block merged{a.sum + b.sum, a.count + b.count};
            blocks.pop_back();
            blocks.back() = merged;
        }
    }
    size_t k = 0;
    for (const Block& b : blocks)
        for (int i = 0; i < b.count; ++i) v[k++] = std::clamp(b.sum / b.count, low, high);
}

int16_t Pixel(double v) {
    return static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

// The rules' order without the fold repair: fixed coordinates, then the rows' x and the columns'
// y, then whole pixels (rounding keeps the order).
Mesh Ordered(const Mesh& from, const std::vector<PlanePoint>& wanted) {
    const int rows = from.rows, cols = from.cols;
    Mesh out = from;
    std::vector<double> line;
    for (int r = 0; r < rows; ++r) {
        const int16_t low = from.points[r * cols].x, high = from.points[r * cols + cols - 1].x;
        line.clear();
        for (int c = 1; c + 1 < cols; ++c) line.push_back(wanted[r * cols + c].x);
        MakeNonDecreasing(line, low, high);
        for (int c = 1; c + 1 < cols; ++c) out.points[r * cols + c].x = Pixel(line[c - 1]);
    }
    for (int c = 0; c < cols; ++c) {
        const int16_t low = from.points[c].y, high = from.points[(rows - 1) * cols + c].y;
        line.clear();
        for (int r = 1; r + 1 < rows; ++r) line.push_back(wanted[r * cols + c].y);
        MakeNonDecreasing(line, low, high);
        for (int r = 1; r + 1 < rows; ++r) out.points[r * cols + c].y = Pixel(line[r - 1]);
    }
    return out;
}

}  // namespace

std::vector<PlanePoint> MeshPositions(const Mesh& from) {
    std::vector<PlanePoint> out(from.rows * from.cols);
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = {double(from.points[k].x), double(from.points[k].y)};
    return out;
}

RuledMesh PutUnderMeshRules(const Mesh& from, const std::vector<PlanePoint>& wanted) {
    const int rows = from.rows, cols = from.cols;
    const std::vector<PlanePoint> start = MeshPositions(from);
    // Each point's share of its move; a point of a folded cell gives up half of it at a time,
    // and after enough halvings all of it, which leaves `from`, whose cells do not fold.
    std::vector<double> share(rows * cols, 1.0);
    std::vector<PlanePoint> place(rows * cols);
    RuledMesh result;
    constexpr int kHalvings = 24;
    for (int round = 0;; ++round) {
        for (size_t k = 0; k < place.size(); ++k)
            place[k] = {start[k].x + share[k] * (wanted[k].x - start[k].x),
                        start[k].y + share[k] * (wanted[k].y - start[k].y)};
        result.mesh = Ordered(from, place);
        std::vector<int> folded;
        for (const MeshCell& cell : FoldedCells(result.mesh))
            folded.push_back(cell.row * cols + cell.col);
        bool moved = false;
        for (int cell : folded) {
            for (int corner : {cell, cell + 1, cell + cols, cell + cols + 1}) {
                if (share[corner] == 0) continue;
                share[corner] = round < kHalvings ? share[corner] * 0.5 : 0.0;
                moved = true;
            }
        }
        // A point whose share is spent can still be pushed by the ordering of its row or
        // column; then the whole row and column give up their moves.
        if (!folded.empty() && !moved) {
            for (int cell : folded) {
                for (int corner : {cell, cell + 1, cell + cols, cell + cols + 1}) {
                    const int r = corner / cols, c = corner % cols;
                    for (int k = 0; k < cols; ++k)
                        moved |= std::exchange(share[r * cols + k], 0.0) != 0;
                    for (int k = 0; k < rows; ++k)
                        moved |= std::exchange(share[k * cols + c], 0.0) != 0;
                }
            }
        }
        if (folded.empty() || !moved) {
            result.foldedCells = static_cast<int>(folded.size());
            break;
        }
    }
    for (double s : share)
        if (s < 1) ++result.heldPoints;
    return result;
}

RuledMesh RuleNewMesh2(const Mesh& mesh1, const Mesh& mesh2,
                       const std::vector<PlanePoint>& wanted) {
    return PutUnderMeshRules(FoldedCells(mesh2).empty() ? mesh2 : mesh1, wanted);
}
