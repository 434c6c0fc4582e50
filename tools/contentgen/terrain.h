// Terrain models from height grids: shared vertices with smooth normals,
// faces along the grid's shorter diagonals, textures chosen per face, baked
// vertex colours, tile objects for culling, every face flagged as terrain.
#pragma once
#include "tools/contentgen/grid.h"
#include "tools/contentgen/mesh.h"

#include <functional>
#include <string>

namespace cg {

struct TerrainStyle {
    // Texture file of a face from its centroid and normal.
    std::function<std::string(const Vec3 &centre, const Vec3 &normal)> texture;
    // Vertex colour from position and smooth normal.
    std::function<RGBA(const Vec3 &p, const Vec3 &normal)> colour;
    double uv_tile = 1000;          // world units per texture repeat
    // Optional per-face texture coordinates of a point (by the face's
    // texture); faces then get their own vertices (shared again on output
    // where position, coordinates and colour agree).
    std::function<Vec2(const Vec3 &p, const std::string &texture)> uv;
    uint8_t light = kVertexUnlit;
    int tiles_x = 1, tiles_z = 1;   // tile objects across the grid
    std::function<std::string(int tx, int tz)> tile_name;
};

// Smooth normal of the grid surface at vertex (i, k).
Vec3 grid_normal(const HeightGrid &g, int i, int k);
// Adds the grid's faces to `m` (as tile objects under its root).
void add_terrain(Model &m, const HeightGrid &g, const TerrainStyle &style);

// The baked sun of the prairie: L = normalise(-1, 0.3705, 0).
Vec3 prairie_sun();
// True when the point is shadowed by the grid toward `sun` within `reach`.
bool in_shadow(const HeightGrid &g, const Vec3 &p, const Vec3 &sun, double reach);

} // namespace cg
