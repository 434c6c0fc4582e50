/*
 * Helpers for the model builders. unscale_model turns finished vertices back by an import scale.
 * The material presets build a Material for Builder::mat, and the shape helpers append faces
 * through a Builder with its current material and frame.
 */
#include "tools/contentgen/modelutil.h"

#include <algorithm>

namespace cg {

// Positions are divided by the scale while normals are multiplied by it and renormalised, which
// keeps normals perpendicular to scaled surfaces. For example, with s = (2, 1, 1), the normal (1,
// 1, 0)/√2 becomes (2, 1, 0)/√5.
void unscale_model(Model &m, Vec3 s) {
    for (Vertex &v : m.verts) {
        v.p = {v.p.x / s.x, v.p.y / s.y, v.p.z / s.z};
        v.n = normalize({v.n.x * s.x, v.n.y * s.y, v.n.z * s.z});
    }
}

// Each preset starts from a default Material, so two_sided and terrain are off and opacity is 1.
Material lit_tex(Builder &b, const std::string &texture) {
    Material m;
    m.texture = b.model().texture(texture);
    m.light = kFaceLit;
    m.colour = {255, 255, 255, 255};
    return m;
}

Material unlit_tex(Builder &b, const std::string &texture, bool blend) {
    Material m;
    m.texture = b.model().texture(texture);
    m.light = kFaceUnlit;
    m.blend = blend;
    m.colour = {255, 255, 255, 255};
    return m;
}

Material lit_colour(RGBA c) {
    Material m;
    m.light = kFaceLit;
    m.colour = c;
    return m;
}

Material unlit_colour(RGBA c) {
    Material m;
    m.light = kFaceUnlit;
    m.colour = c;
    return m;
}

void card(Builder &b, const Vec3 &a, const Vec3 &bb, const Vec3 &c, const Vec3 &d, Vec2 ta, Vec2 tb, Vec2 tc, Vec2 td) {
    // The builder's two_sided setting is restored afterwards, so later faces keep the caller's
    // material.
    bool saved = b.mat.two_sided;
    b.mat.two_sided = true;
    b.quad(a, bb, c, d, ta, tb, tc, td);
    b.mat.two_sided = saved;
}

void octahedron(Builder &b, const Vec3 &c, double r) {
    Vec3 px = c + Vec3{r, 0, 0}, nx = c + Vec3{-r, 0, 0}, py = c + Vec3{0, r, 0}, ny = c + Vec3{0, -r, 0},
         pz = c + Vec3{0, 0, r}, nz = c + Vec3{0, 0, -r};
    // Four faces meet at the top point py and four at the bottom point ny. Each triangle is
    // ordered so that it runs counter-clockwise as seen from outside.
    b.tri(pz, px, py);
    b.tri(px, nz, py);
    b.tri(nz, nx, py);
    b.tri(nx, pz, py);
    b.tri(px, pz, ny);
    b.tri(nz, px, ny);
    b.tri(nx, nz, ny);
    b.tri(pz, nx, ny);
}

void prism_x(Builder &b, const std::vector<Vec2> &profile, double x0, double x1, double tile) {
    // orient the profile so that the +x cap faces +x (clockwise in (z, y))
    std::vector<Vec2> p = profile;
    // The shoelace sum gives twice the signed area. When it is positive, the (z, y) profile is
    // counter-clockwise, and it is reversed so that the +x cap faces +x.
    double area = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 &a = p[i], &c = p[(i + 1) % p.size()];
        area += a.x * c.y - c.x * a.y;
    }
    if (area > 0) std::reverse(p.begin(), p.end());
    size_t n = p.size();
    // side walls: profile edges extruded along x
    for (size_t i = 0; i < n; ++i) {
        const Vec2 &a = p[i], &c = p[(i + 1) % n];
        double len = std::hypot(c.x - a.x, c.y - a.y);
        // Texture coordinates count tiles: with x0 = 0, x1 = 4 and tile = 2, u runs 0..2 across
        // the wall, and v runs along the edge length.
        double w = (x1 - x0) / tile, h = len / tile;
        b.quad({x0, a.y, a.x}, {x0, c.y, c.x}, {x1, c.y, c.x}, {x1, a.y, a.x}, {0, 0}, {0, h}, {w, h}, {w, 0});
    }
    // caps: +x side uses the profile order (counter-clockwise from +x)
    std::vector<Vec3> cap1, cap0;
    std::vector<Vec2> uv1, uv0;
    for (size_t i = 0; i < n; ++i) {
        cap1.push_back({x1, p[i].y, p[i].x});
        uv1.push_back({-p[i].x / tile, p[i].y / tile});
        // The -x cap takes the points in reverse order so that it faces -x. Its u is un-negated,
        // which mirrors the +x cap's mapping.
        cap0.push_back({x0, p[n - 1 - i].y, p[n - 1 - i].x});
        uv0.push_back({p[n - 1 - i].x / tile, p[n - 1 - i].y / tile});
    }
    b.poly(cap1, uv1);
    b.poly(cap0, uv0);
}

} // namespace cg
