/*
 * Builds terrain meshes from a height grid. add_terrain first makes one vertex per grid point,
 * with a smoothed normal from grid_normal and a colour from the style. It then splits the cells
 * into tiles_x × tiles_z object nodes and emits two triangles per cell, choosing each face's
 * texture from its centroid and flat normal. With a uv function each face gets its own vertex
 * copies, so coordinates can depend on the texture. in_shadow marches from a point toward a sun
 * direction such as prairie_sun over the grid.
 */
#include "tools/contentgen/terrain.h"

#include <array>
#include <cmath>

namespace cg {

// Sun toward -x, about 20.3° above the horizon (atan 0.3705).
Vec3 prairie_sun() { return normalize({-1, 0.3705, 0}); }

Vec3 grid_normal(const HeightGrid &g, int i, int k) {
    // Central differences, clamped at the edges: interior points span two steps, edge points one
    // step on one side. Vertex indices run 0..nx and 0..nz.
    int i0 = std::max(i - 1, 0), i1 = std::min(i + 1, g.nx), k0 = std::max(k - 1, 0), k1 = std::min(k + 1, g.nz);
    double dx = (g.at(i1, k) - g.at(i0, k)) / ((i1 - i0) * g.step);
    double dz = (g.at(i, k1) - g.at(i, k0)) / ((k1 - k0) * g.step);
    // Height-field normal (-dh/dx, 1, -dh/dz); a slope of 1 along x gives (-1, 1, 0)/√2.
    return normalize({-dx, 1, -dz});
}

bool in_shadow(const HeightGrid &g, const Vec3 &p, const Vec3 &sun, double reach) {
    double horiz = std::hypot(sun.x, sun.z);
    // A sun almost straight overhead has no horizontal direction to march, so nothing is reported
    // as shadowed.
    if (horiz < 1e-6) return false;
    double step = g.step / 2;
    for (double s = step; s <= reach; s += step) {
        double x = p.x + sun.x / horiz * s, z = p.z + sun.z / horiz * s;
        // The ray rises sun.y / horiz per unit of horizontal distance; the march advances half a
        // cell per step.
        double y = p.y + sun.y / horiz * s, h;
        // Leaving the grid counts as lit, and terrain must be more than 5 units above the ray to
        // shadow it.
        if (!g.height(x, z, &h)) return false;
        if (h > y + 5) return true;
    }
    return false;
}

void add_terrain(Model &m, const HeightGrid &g, const TerrainStyle &style) {
    // one shared vertex per grid point
    std::vector<uint32_t> vid(size_t(g.nx + 1) * (g.nz + 1));
    Builder b(m, m.root);
    for (int k = 0; k <= g.nz; ++k)
        for (int i = 0; i <= g.nx; ++i) {
            Vec3 p{g.x0 + i * g.step, g.at(i, k), g.z0 + k * g.step};
            Vec3 n = grid_normal(g, i, k);
            RGBA c = style.colour ? style.colour(p, n) : RGBA{};
            vid[size_t(k) * (g.nx + 1) + i] = b.vertex(p, n, p.x / style.uv_tile, -p.z / style.uv_tile, c);
        }
    auto V = [&](int i, int k) { return vid[size_t(k) * (g.nx + 1) + i]; };
    auto P = [&](int i, int k) { return Vec3{g.x0 + i * g.step, g.at(i, k), g.z0 + k * g.step}; };
    // Ceiling division gives the cells per tile: nx = 10 with 3 tiles gives cx = 4, so the tiles
    // cover 0–3, 4–7 and 8–9 after the min below.
    int cx = (g.nx + style.tiles_x - 1) / style.tiles_x, cz = (g.nz + style.tiles_z - 1) / style.tiles_z;
    for (int tz = 0; tz < style.tiles_z; ++tz)
        for (int tx = 0; tx < style.tiles_x; ++tx) {
            Node &tile = add_node(m.root, Node::Object, style.tile_name(tx, tz));
            // Faces emitted from here on go into this tile's node.
            b.into(tile);
            for (int k = tz * cz; k < std::min((tz + 1) * cz, g.nz); ++k)
                for (int i = tx * cx; i < std::min((tx + 1) * cx, g.nx); ++i) {
                    // two triangles, counter-clockwise seen from above
                    uint32_t a = V(i, k), bb = V(i + 1, k), c = V(i + 1, k + 1), d = V(i, k + 1);
                    Vec3 pa = P(i, k), pb = P(i + 1, k), pc = P(i + 1, k + 1), pd = P(i, k + 1);
                    std::array<std::array<uint32_t, 3>, 2> tri;
                    std::array<std::array<Vec3, 3>, 2> pts;
                    // The grid chooses which diagonal splits the cell; both splits keep the same
                    // winding.
                    if (g.main_diagonal(i, k)) {
                        tri = {{{a, d, c}, {a, c, bb}}};
                        pts = {{{pa, pd, pc}, {pa, pc, pb}}};
                    } else {
                        tri = {{{a, d, bb}, {bb, d, c}}};
                        pts = {{{pa, pd, pb}, {pb, pd, pc}}};
                    }
                    for (int t = 0; t < 2; ++t) {
                        Vec3 centre = (pts[t][0] + pts[t][1] + pts[t][2]) / 3;
                        // A flat face normal from the edge cross product, used only to pick the
                        // texture.
                        Vec3 n = normalize(cross(pts[t][1] - pts[t][0], pts[t][2] - pts[t][0]));
                        std::string tex = style.texture(centre, n);
                        // The material is set before every face, so each face carries its own
                        // texture with white colour and the terrain flag.
                        b.mat.texture = m.texture(tex);
                        b.mat.light = style.light;
                        b.mat.terrain = true;
                        b.mat.colour = {255, 255, 255, 255};
                        if (style.uv) {
                            std::vector<uint32_t> own;
                            for (int q = 0; q < 3; ++q) {
                                Vertex src = m.verts[tri[t][q]];   // a copy: the list grows below
                                Vec2 uv = style.uv(src.p, tex);
                                own.push_back(b.vertex(src.p, src.n, uv.x, uv.y, src.c));
                            }
                            // The face uses its new vertices instead of the shared grid ones.
                            b.face(own);
                        } else {
                            b.face({tri[t][0], tri[t][1], tri[t][2]});
                        }
                    }
                }
        }
}

} // namespace cg
