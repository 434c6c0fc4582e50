/*
 * Samples a height function at the corners of a regular grid of square cells and rounds each
 * sample to a multiple of a quantum. Point queries split the cell into two triangles along the
 * diagonal whose corner heights differ less, then interpolate linearly on the triangle that holds
 * the point.
 */
#include "tools/contentgen/grid.h"

#include <cmath>

namespace cg {

// When the two differences are equal, the (i, k)-(i+1, k+1) diagonal is chosen.
bool HeightGrid::main_diagonal(int i, int k) const {
    double d1 = std::fabs(at(i, k) - at(i + 1, k + 1));
    double d2 = std::fabs(at(i + 1, k) - at(i, k + 1));
    return d1 <= d2;
}

bool HeightGrid::height(double x, double z, double *y) const {
    double fx = (x - x0) / step, fz = (z - z0) / step;
    if (fx < 0 || fz < 0 || fx > nx || fz > nz) return false;
    // A point on the far edge (fx == nx) goes into the last cell with u = 1, so at(i + 1, ...)
    // stays inside the grid.
    int i = std::min(int(fx), nx - 1), k = std::min(int(fz), nz - 1);
    double u = fx - i, v = fz - k;
    double h00 = at(i, k), h10 = at(i + 1, k), h01 = at(i, k + 1), h11 = at(i + 1, k + 1);
    if (main_diagonal(i, k)) {
        *y = u >= v ? h00 + (h10 - h00) * u + (h11 - h10) * v : h00 + (h01 - h00) * v + (h11 - h01) * u;
    } else {
        *y = u + v <= 1 ? h00 + (h10 - h00) * u + (h01 - h00) * v
                        : h11 + (h01 - h11) * (1 - u) + (h10 - h11) * (1 - v);
    }
    return true;
}

HeightGrid sample_grid(double x0, double z0, double step, int nx, int nz,
                       const std::function<double(double, double)> &f, double quantum) {
    HeightGrid g;
    g.x0 = x0;
    g.z0 = z0;
    g.step = step;
    g.nx = nx;
    g.nz = nz;
    g.h.resize(size_t(nx + 1) * (nz + 1));
    for (int k = 0; k <= nz; ++k)
        for (int i = 0; i <= nx; ++i)
            g.h[size_t(k) * (nx + 1) + i] = std::round(f(x0 + i * step, z0 + k * step) / quantum) * quantum;
    return g;
}

} // namespace cg
