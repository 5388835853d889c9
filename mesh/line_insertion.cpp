#include "mesh/line_insertion.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "mesh/edit_history.h"
#include "mesh/mesh_model.h"
#include "mesh/placed_points.h"

namespace {

// A mesh seen with rows and columns exchanged, so that one routine inserts both kinds of line.
struct View {
    Mesh& mesh;
    bool transposed;
    int Lines() const { return transposed ? mesh.rows : mesh.cols; }   // lines being inserted
    int Across() const { return transposed ? mesh.cols : mesh.rows; }  // points along a line
    MeshPoint& At(int along, int line) {
        return transposed ? mesh.points[line * mesh.cols + along]
                          : mesh.points[along * mesh.cols + line];
    }
    // The coordinate across the lines (x for columns) and the one along them.
    int16_t& Across(MeshPoint& p) const { return transposed ? p.y : p.x; }
    int16_t& Along(MeshPoint& p) const { return transposed ? p.x : p.y; }
};

// A new point that would pass a neighbour goes 2 pixels to the near side of it. Neighbours
// closer than that take it half-way between them, so it never passes the other one; as the
// neighbours lie in the image, so does the point.
int BetweenNeighbours(int x, int low, int high) {
    if (high < low) std::swap(low, high);
    if (x < low) return low + 2 <= high ? low + 2 : low + (high - low) / 2;
    if (x > high) return high - 2 >= low ? high - 2 : low + (high - low) / 2;
    return x;
}

// Opens line s (columns from s on move one to the right, or rows down) and fills it.
void InsertInto(Mesh& mesh, bool transposed, int a, int reference, int s) {
    Mesh grown;
    grown.rows = static_cast<int16_t>(mesh.rows + (transposed ? 1 : 0));
    grown.cols = static_cast<int16_t>(mesh.cols + (transposed ? 0 : 1));
    View old{mesh, transposed};
    View m{grown, transposed};
    for (int r = 0; r < old.Across(); ++r)
        for (int c = 0; c < old.Lines(); ++c) m.At(r, c < s ? c : c + 1) = old.At(r, c);

    const int R = reference;
    auto across = [&](int r, int c) -> int { return m.Across(m.At(r, c)); };
    auto along = [&](int r, int c) -> int { return m.Along(m.At(r, c)); };
    int dR = std::abs(across(R, s + 1) - a);
    int dL = a - across(R, s - 1);
    int k = dR > dL ? s - 1 : s + 1;
    int D = std::abs(across(R, k) - a);
    double f = 1.0 - 0.01 * D;
    for (int r = 0; r < m.Across(); ++r) {
        int x = a + static_cast<int>((across(r, k) - across(R, k)) * f);
        int low = across(r, s - 1);
        int high = across(r, s + 1);
        x = BetweenNeighbours(x, low, high);
        int y = along(r, s - 1);
        // Neighbours on one spot leave no segment to interpolate on: the point stays on them.
        if (high != low)
            y += static_cast<int>(static_cast<double>(x - low) / (high - low) *
                                  (along(r, s + 1) - along(r, s - 1)));
        MeshPoint& p = m.At(r, s);
        m.Across(p) = static_cast<int16_t>(x);
        m.Along(p) = static_cast<int16_t>(y);
    }
    CopyMesh(mesh, grown);
}

bool InsertLine(bool transposed, int a, int side) {
    Mesh& first = meshSet.mesh1;
    View v{first, transposed};
    int reference = side == 1 ? 0 : v.Across() - 1;
    int s = 0;
    for (int c = 0; c < v.Lines(); ++c)
        if (v.Across(v.At(reference, c)) < a) ++s;
    // A line on or outside a border line has no place between two lines.
    if (s == 0 || a >= v.Across(v.At(reference, v.Lines() - 1))) return false;
    if ((first.rows + (transposed ? 1 : 0)) * (first.cols + (transposed ? 0 : 1)) > kMeshCapacity)
        return false;
    const int rows = first.rows, cols = first.cols;
    RecordMeshEdit();
    PushLine(static_cast<int16_t>(transposed ? 0 : 1), static_cast<int16_t>(s));
    InsertInto(meshSet.mesh1, transposed, a, reference, s);
    InsertInto(meshSet.mesh2, transposed, a, reference, s);
    OpenPlacedLine(transposed ? 0 : 1, s, rows, cols);
    return true;
}

void RemoveColumn(Mesh& mesh, int k) {
    CopyMesh(meshSet.frameMesh, mesh);
    const Mesh& scratch = meshSet.frameMesh;
    int cols = scratch.cols - 1;
    for (int r = 0; r < scratch.rows; ++r)
        for (int c = 0, to = 0; c < scratch.cols; ++c)
            if (c != k) mesh.points[r * cols + to++] = scratch.points[r * scratch.cols + c];
    mesh.cols = static_cast<int16_t>(cols);
}

void RemoveRow(Mesh& mesh, int k) {
    for (int r = k; r + 1 < mesh.rows; ++r)
        for (int c = 0; c < mesh.cols; ++c)
            mesh.points[r * mesh.cols + c] = mesh.points[(r + 1) * mesh.cols + c];
    mesh.rows = static_cast<int16_t>(mesh.rows - 1);
}

}  // namespace

bool InsertColumn(int a, int side) {
    return InsertLine(false, a, side);
}
bool InsertRow(int a, int side) {
    return InsertLine(true, a, side);
}

void RemoveLastLine() {
    LineHistory& h = meshSet.history;
    if (h.top < 0) return;
    int kind = h.kind[h.top];
    int k = h.index[h.top];
    int lines = kind == 1 ? meshSet.mesh1.cols : meshSet.mesh1.rows;
    if (k > 0 && k < lines - 1) {
        ClosePlacedLine(kind, k, meshSet.mesh1.rows, meshSet.mesh1.cols);
        for (Mesh* mesh : {&meshSet.mesh1, &meshSet.mesh2}) {
            if (kind == 1)
                RemoveColumn(*mesh, k);
            else
                RemoveRow(*mesh, k);
        }
    }
    PopLine();
}
