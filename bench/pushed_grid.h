// The meshes the display benchmarks edit: an n x n grid over the working size in both meshes,
// the interior points of mesh 2 pushed about so that every cell is warped.
#pragma once

#include <cstdint>

#include "base/settings.h"
#include "mesh/mesh_model.h"

inline void MakePushedGridMeshes(int n) {
    const int w = settings.workWidth, h = settings.workHeight;
    for (Mesh* m : {&meshSet.mesh1, &meshSet.mesh2}) {
        m->rows = static_cast<int16_t>(n);
        m->cols = static_cast<int16_t>(n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                int x = c * w / (n - 1), y = r * h / (n - 1);
                if (m == &meshSet.mesh2 && r > 0 && c > 0 && r < n - 1 && c < n - 1) {
                    x += (r * 7 + c * 3) % 11 - 5;
                    y += (r * 5 + c * 11) % 9 - 4;
                }
                m->points[r * n + c] = MeshPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)};
            }
    }
}
