// A regular height grid sampled from a height function, triangulated along
// the shorter diagonal of each cell: the exact surface the terrain models
// write, so that tracks and checks can query it before any file exists.
#pragma once
#include <functional>
#include <vector>

namespace cg {

struct HeightGrid {
    double x0 = 0, z0 = 0, step = 1;
    int nx = 0, nz = 0;              // cells
    std::vector<double> h;           // (nx + 1) x (nz + 1), row-major in z

    double at(int i, int k) const { return h[size_t(k) * (nx + 1) + i]; }
    // true when cell (i, k) is split along the (i, k)-(i+1, k+1) diagonal
    bool main_diagonal(int i, int k) const;
    // Height of the triangulated surface; false outside the grid.
    bool height(double x, double z, double *y) const;
};

HeightGrid sample_grid(double x0, double z0, double step, int nx, int nz,
                       const std::function<double(double, double)> &f, double quantum = 1.0 / 64);

} // namespace cg
