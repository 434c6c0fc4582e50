// The rolling terrain grid the benchmarks share: n x n quads of 100 units in
// an OpenFlight file, one object per row, each face with its own four
// vertices (as exporters write terrain), terrain flag on.
#pragma once
#include <string>

#include "formats/openflight.h"

// The grid sizes the import and draw benchmarks measure (quads per side;
// 300 is the reference: 180,000 triangles).
inline constexpr int kBenchGridSizes[] = {75, 150, 212, 300};
inline constexpr double kBenchGridCell = 100.0;

struct BenchGridStyle {
    bool textured = false;  // UVs and a texture "ground.rgb", unlit; else lit vertex colours
};

FltFile bench_terrain_grid(int n, BenchGridStyle style = {});
// Height of the terrain at grid corner (x, y).
double bench_terrain_height(int x, int y);
// Writes the grid to `path`; returns false when the file cannot be written.
bool bench_write_terrain_grid(int n, const std::string &path, BenchGridStyle style = {});
