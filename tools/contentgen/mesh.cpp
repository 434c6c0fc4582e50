/*
 * Provides mesh-building primitives: colour packing, a Model holding a node tree, a texture list
 * and a triangle count, local coordinate Frames, and a Builder that emits geometry.
 * Builder::vertex maps each point and normal through the current frame and appends it to the
 * model's single vertex list, returning its index. face then stores an index polygon, with the
 * current material, on the current node. The shape helpers first lay out rings of vertices, then
 * stitch neighbouring rings into quads or triangles, so the frame, material and node in effect at
 * call time decide where the geometry goes and how it looks.
 */
#include "tools/contentgen/mesh.h"

#include <cmath>

namespace cg {

// Clamps to [0, 1] and rounds to nearest, so 0.5 becomes lround(127.5) = 128 and anything above 1
// becomes 255.
static uint8_t to8(double v) { return uint8_t(std::lround(clamp01(v) * 255)); }

RGBA rgb(double r, double g, double b, double a) { return {to8(r), to8(g), to8(b), to8(a)}; }

// Scales only the colour channels and keeps alpha. Results saturate: r 200 with k 1.5 gives
// 300/255, which clamps to 1 and yields 255.
RGBA scale_rgb(RGBA c, double k) {
    return {to8(c.r / 255.0 * k), to8(c.g / 255.0 * k), to8(c.b / 255.0 * k), c.a};
}

// A linear search makes repeated files share one slot; a new file is appended and its position
// returned.
int Model::texture(const std::string &file) {
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i] == file) return int(i);
    textures.push_back(file);
    return int(textures.size() - 1);
}

// Counts each face as a fan of v - 2 triangles, so a quad counts 2. Builder::face never stores a
// face with fewer than three indices.
long node_triangles(const Node &n) {
    long t = 0;
    for (const Face &f : n.faces) t += long(f.v.size()) - 2;
    for (const Node &c : n.children) t += node_triangles(c);
    return t;
}

long Model::triangles() const { return node_triangles(root); }

// Depth-first and parent before children, so if names repeat, the first match in that order wins;
// returns nullptr when nothing matches.
static Node *find_in(Node &n, const std::string &name) {
    if (n.name == name) return &n;
    for (Node &c : n.children)
        if (Node *f = find_in(c, name)) return f;
    return nullptr;
}

Node *Model::find(const std::string &name) { return find_in(root, name); }

// Only kind and name are set; the new child's other fields keep their defaults.
Node &add_node(Node &parent, Node::Kind kind, const std::string &name) {
    parent.children.emplace_back();
    Node &n = parent.children.back();
    n.kind = kind;
    n.name = name;
    return n;
}

// The frame with its axes turned by `rot` through angle a.
static Frame turned(const Frame &from, Vec3 (*rot)(const Vec3 &, double), double a) {
    Frame f = from;
    f.ax = from.dir(rot({1, 0, 0}, a));
    f.ay = from.dir(rot({0, 1, 0}, a));
    f.az = from.dir(rot({0, 0, 1}, a));
    return f;
}

Frame Frame::yawed(double a) const { return turned(*this, rot_y, a); }
Frame Frame::pitched(double a) const { return turned(*this, rot_x, a); }
Frame Frame::rolled(double a) const { return turned(*this, rot_z, a); }

// ay follows dir. The helper vector is world Y unless dir is within about 26 degrees of vertical
// (|y| >= 0.9); then X is used so the cross product does not approach zero.
Frame Frame::along(const Vec3 &o, const Vec3 &dir) {
    Frame f;
    f.o = o;
    f.ay = normalize(dir);
    Vec3 ref = std::fabs(f.ay.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    f.ax = normalize(cross(f.ay, ref));
    f.az = cross(f.ax, f.ay);
    return f;
}

// Stretches the axes, so point() scales local coordinates. dir() results come out scaled too,
// which is why vertex() renormalises normals.
Frame Frame::scaled(double sx, double sy, double sz) const {
    Frame f = *this;
    f.ax = ax * sx;
    f.ay = ay * sy;
    f.az = az * sz;
    return f;
}

// Local -Z looks along forward. ay is rebuilt from az and ax, so the axes are orthogonal even when
// up is not perpendicular to forward.
Frame Frame::look(const Vec3 &o, const Vec3 &forward, const Vec3 &up) {
    Frame f;
    f.o = o;
    f.az = normalize(-forward);
    f.ax = normalize(cross(up, f.az));
    f.ay = cross(f.az, f.ax);
    return f;
}

uint32_t Builder::vertex(const Vec3 &p, const Vec3 &n, double u, double v) { return vertex(p, n, u, v, mat.colour); }

// Points go through frame.point and normals through frame.dir, then get renormalised. The returned
// index refers to the model-wide vertex list, so any node's faces can reference it.
uint32_t Builder::vertex(const Vec3 &p, const Vec3 &n, double u, double v, RGBA c) {
    Vertex vx;
    vx.p = frame.point(p);
    vx.n = normalize(frame.dir(n));
    vx.u = u;
    vx.v = v;
    vx.c = c;
    model_.verts.push_back(vx);
    return uint32_t(model_.verts.size() - 1);
}

// Index lists shorter than three are dropped without notice; the face keeps a copy of the current
// material.
void Builder::face(std::vector<uint32_t> idx) {
    if (idx.size() < 3) return;
    node_->faces.push_back({std::move(idx), mat});
}

// Newell's sums give a vector whose length grows with the polygon's area; normalising it gives the
// facing that follows from the vertex order.
static Vec3 poly_normal(const std::vector<Vec3> &p) {
    // Newell's method: robust for any planar polygon.
    Vec3 n;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec3 &a = p[i], &b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return normalize(n);
}

// Flat shading: every corner gets the same normal and a fresh vertex, so no vertex is shared with
// a neighbouring polygon. uv needs at least as many entries as p.
void Builder::poly(const std::vector<Vec3> &p, const std::vector<Vec2> &uv) {
    Vec3 n = poly_normal(p);
    std::vector<uint32_t> idx;
    for (size_t i = 0; i < p.size(); ++i) idx.push_back(vertex(p[i], n, uv[i].x, uv[i].y));
    face(std::move(idx));
}

void Builder::quad(const Vec3 &a, const Vec3 &b, const Vec3 &c, const Vec3 &d, Vec2 ta, Vec2 tb, Vec2 tc, Vec2 td) {
    poly({a, b, c, d}, {ta, tb, tc, td});
}

void Builder::tri(const Vec3 &a, const Vec3 &b, const Vec3 &c, Vec2 ta, Vec2 tb, Vec2 tc) {
    poly({a, b, c}, {ta, tb, tc});
}

void Builder::poly_planar(const std::vector<Vec3> &p, double tile) {
    Vec3 n = poly_normal(p);
    // u runs along the polygon's first edge projected off the normal
    Vec3 ua = p[1] - p[0];
    // Faces with |n.y| > 0.9 are mostly horizontal, so u follows X there instead of the first
    // edge. Subtracting the normal component then keeps ua in the polygon's plane.
    if (std::fabs(n.y) > 0.9) ua = {1, 0, 0};
    ua = normalize(ua - n * dot(ua, n));
    Vec3 va = cross(n, ua);
    std::vector<uint32_t> idx;
    for (const Vec3 &q : p) {
        Vec3 w = frame.point(q);   // world-space planar mapping keeps tiles continuous
        Vec3 wu = frame.dir(ua), wv = frame.dir(va);
        idx.push_back(vertex(q, n, dot(w, wu) / tile, dot(w, wv) / tile));
    }
    face(std::move(idx));
}

// Bit k of skip drops face k, in the order -x, +x, -y, +y, -z, +z. For example, skip = 8 leaves
// out the top.
void Builder::box(const Vec3 &lo, const Vec3 &hi, double tile, unsigned skip) {
    const Vec3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // faces: -x, +x, -y, +y, -z, +z (counter-clockwise from outside)
    const int f[6][4] = {{0, 4, 7, 3}, {5, 1, 2, 6}, {0, 1, 5, 4}, {3, 7, 6, 2}, {1, 0, 3, 2}, {4, 5, 6, 7}};
    for (int k = 0; k < 6; ++k) {
        if (skip & (1u << k)) continue;
        std::vector<Vec3> p = {c[f[k][0]], c[f[k][1]], c[f[k][2]], c[f[k][3]]};
        if (tile > 0) {
            // u along the first edge, v along the last: tiles of `tile` units
            double w = length(p[1] - p[0]) / tile, h = length(p[3] - p[0]) / tile;
            poly(p, {{0, 0}, {w, 0}, {w, h}, {0, h}});
        } else {
            poly(p, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        }
    }
}

// The normal's y is the side slope. For r0 2, r1 0 and height 2 the slope is 1, tilting the normal
// 45 degrees up. Each ring has sides + 1 vertices so the seam can carry u 1 beside u 0.
void Builder::cylinder(double r0, double r1, double y0, double y1, int sides, bool cap0, bool cap1, double vtile,
                       double phase) {
    double slope = (r0 - r1) / (y1 - y0);
    double vmax = vtile > 0 ? (y1 - y0) / vtile : 1;
    std::vector<uint32_t> bottom, top;
    for (int i = 0; i <= sides; ++i) {
        double a = phase + 2 * kPi * i / sides;
        double cx = std::sin(a), cz = std::cos(a);
        Vec3 n = normalize({cx, slope, cz});
        bottom.push_back(vertex({r0 * cx, y0, r0 * cz}, n, double(i) / sides, 0));
        top.push_back(vertex({r1 * cx, y1, r1 * cz}, n, double(i) / sides, vmax));
    }
    for (int i = 0; i < sides; ++i) {
        // A zero radius collapses that ring to a point, so the band becomes triangles instead of
        // quads with two coincident corners.
        if (r1 <= 0) face({bottom[i], bottom[i + 1], top[i]});
        else if (r0 <= 0) face({bottom[i], top[i + 1], top[i]});
        else face({bottom[i], bottom[i + 1], top[i + 1], top[i]});
    }
    // Caps get their own vertices with a straight up or down normal, so they shade flat. The
    // bottom cap walks the angles backwards to turn its winding the other way, and a zero radius
    // draws no cap.
    auto cap = [&](double r, double y, bool up) {
        if (r <= 0) return;
        std::vector<uint32_t> idx;
        for (int i = 0; i < sides; ++i) {
            int k = up ? i : sides - 1 - i;
            double a = phase + 2 * kPi * k / sides;
            idx.push_back(vertex({r * std::sin(a), y, r * std::cos(a)}, {0, up ? 1.0 : -1.0, 0}, 0.5 + 0.5 * std::sin(a),
                                 0.5 + 0.5 * std::cos(a)));
        }
        face(std::move(idx));
    };
    if (cap0) cap(r0, y0, false);
    if (cap1) cap(r1, y1, true);
}

// Profile points are (radius, height). Ring k gets v = k/(n-1), and its tangent comes from the
// neighbouring points, one-sided at the ends.
void Builder::lathe(const std::vector<Vec2> &profile, int sides, double phase) {
    size_t n = profile.size();
    std::vector<std::vector<uint32_t>> rings(n);
    for (size_t k = 0; k < n; ++k) {
        // profile tangent for the normal
        Vec2 a = profile[k > 0 ? k - 1 : k], b = profile[k + 1 < n ? k + 1 : k];
        double tr = b.x - a.x, ty = b.y - a.y;
        for (int i = 0; i <= sides; ++i) {
            double ang = phase + 2 * kPi * i / sides;
            double cx = std::sin(ang), cz = std::cos(ang);
            // (ty, -tr) is perpendicular to the profile tangent. A profile rising straight up (tr
            // 0, ty 1) gives the outward horizontal normal (cx, 0, cz).
            Vec3 nrm = normalize({ty * cx, -tr, ty * cz});
            rings[k].push_back(vertex({profile[k].x * cx, profile[k].y, profile[k].x * cz}, nrm, double(i) / sides,
                                      double(k) / (n - 1)));
        }
    }
    for (size_t k = 0; k + 1 < n; ++k)
        for (int i = 0; i < sides; ++i) {
            // A radius of zero or less marks a pole, so that band uses triangles; a band between
            // two poles has no area and is skipped.
            bool pole0 = profile[k].x <= 0, pole1 = profile[k + 1].x <= 0;
            if (pole0 && pole1) continue;
            if (pole0) face({rings[k][i], rings[k + 1][i + 1], rings[k + 1][i]});
            else if (pole1) face({rings[k][i], rings[k][i + 1], rings[k + 1][i]});
            else face({rings[k][i], rings[k][i + 1], rings[k + 1][i + 1], rings[k + 1][i]});
        }
}

// Latitude runs from phi0 to the north pole: from -pi/2 for a full ellipsoid, or from the equator
// when upper_half is set. The pole bands become triangles, and the equator band of a half shape
// stays quads.
void Builder::ellipsoid(double rx, double ry, double rz, int slices, int stacks, bool upper_half) {
    std::vector<std::vector<uint32_t>> rings(stacks + 1);
    double phi0 = upper_half ? 0.0 : -kPi / 2;
    for (int k = 0; k <= stacks; ++k) {
        double phi = phi0 + (kPi / 2 - phi0) * k / stacks;
        for (int i = 0; i <= slices; ++i) {
            double th = 2 * kPi * i / slices;
            Vec3 s{std::cos(phi) * std::sin(th), std::sin(phi), std::cos(phi) * std::cos(th)};
            Vec3 p{rx * s.x, ry * s.y, rz * s.z};
            // The gradient of x²/rx² + y²/ry² + z²/rz² at this point is proportional to (s.x/rx,
            // s.y/ry, s.z/rz), which gives the true surface normal where plain s would not.
            Vec3 n = normalize({s.x / rx, s.y / ry, s.z / rz});
            rings[k].push_back(vertex(p, n, double(i) / slices, double(k) / stacks));
        }
    }
    for (int k = 0; k < stacks; ++k)
        for (int i = 0; i < slices; ++i) {
            if (k == 0 && !upper_half) face({rings[k][i], rings[k + 1][i + 1], rings[k + 1][i]});
            else if (k == stacks - 1) face({rings[k][i], rings[k][i + 1], rings[k + 1][i]});
            else face({rings[k][i], rings[k][i + 1], rings[k + 1][i + 1], rings[k + 1][i]});
        }
}

// Example: rim radius 4 and height 2 give R = (16 + 4)/4 = 5 and centre y -3. The rim then sits at
// asin(3/5), about 36.9 degrees, where 5·cos = 4 and -3 + 5·sin = 0.
void Builder::dome_inside(double r, double height, int slices, int stacks) {
    // Spherical cap: sphere radius R with the rim circle of radius r at y 0.
    double R = (r * r + height * height) / (2 * height);
    double yc = height - R;
    double phi0 = std::asin(std::clamp(-yc / R, -1.0, 1.0));  // elevation of the rim
    std::vector<std::vector<uint32_t>> rings(stacks + 1);
    for (int k = 0; k <= stacks; ++k) {
        double phi = phi0 + (kPi / 2 - phi0) * k / stacks;
        for (int i = 0; i <= slices; ++i) {
            double th = 2 * kPi * i / slices;
            Vec3 s{std::cos(phi) * std::sin(th), std::sin(phi), std::cos(phi) * std::cos(th)};
            Vec3 p{R * s.x, yc + R * s.y, R * s.z};
            // Normals -s point toward the sphere centre, and the stitching below takes the next
            // ring before the next slice, giving the reversed winding that faces the inside.
            rings[k].push_back(vertex(p, -s, double(i) / slices, double(k) / stacks));
        }
    }
    for (int k = 0; k < stacks; ++k)
        for (int i = 0; i < slices; ++i) {
            if (k == stacks - 1) face({rings[k][i], rings[k + 1][i], rings[k][i + 1]});
            else face({rings[k][i], rings[k + 1][i], rings[k + 1][i + 1], rings[k][i + 1]});
        }
}

// The torus lies in the XY plane around the Z axis. u runs 0..4 around the main ring, so the
// texture repeats four times.
void Builder::torus(double R, double r, int segments, int sides) {
    std::vector<std::vector<uint32_t>> rings(segments + 1);
    for (int k = 0; k <= segments; ++k) {
        double a = 2 * kPi * k / segments;
        Vec3 c{R * std::cos(a), R * std::sin(a), 0};
        Vec3 radial{std::cos(a), std::sin(a), 0};
        for (int i = 0; i <= sides; ++i) {
            double b = 2 * kPi * i / sides;
            Vec3 n = radial * std::cos(b) + Vec3{0, 0, 1} * std::sin(b);
            rings[k].push_back(vertex(c + n * r, n, double(k) / segments * 4, double(i) / sides));
        }
    }
    for (int k = 0; k < segments; ++k)
        for (int i = 0; i < sides; ++i)
            face({rings[k][i], rings[k + 1][i], rings[k + 1][i + 1], rings[k][i + 1]});
}

// Without tile, uv maps the disc of radius uv_radius (r1 when zero) onto [0, 1]. With tile, uv is
// world tiling with v = -z/tile. r0 <= 0 draws a fan from the centre instead of a ring.
void Builder::annulus(double r0, double r1, int segments, double uv_radius, double tile) {
    double ur = uv_radius > 0 ? uv_radius : r1;
    auto uv = [&](double x, double z) -> Vec2 {
        if (tile > 0) return {x / tile, -z / tile};
        return {0.5 + 0.5 * x / ur, 0.5 - 0.5 * z / ur};
    };
    if (r0 <= 0) {
        std::vector<uint32_t> ring;
        Vec2 t = uv(0, 0);
        uint32_t c = vertex({0, 0, 0}, {0, 1, 0}, t.x, t.y);
        for (int i = 0; i <= segments; ++i) {
            double a = 2 * kPi * i / segments;
            double x = r1 * std::sin(a), z = r1 * std::cos(a);
            Vec2 q = uv(x, z);
            ring.push_back(vertex({x, 0, z}, {0, 1, 0}, q.x, q.y));
        }
        for (int i = 0; i < segments; ++i) face({c, ring[i], ring[i + 1]});
        return;
    }
    std::vector<uint32_t> in, out;
    for (int i = 0; i <= segments; ++i) {
        double a = 2 * kPi * i / segments;
        double s = std::sin(a), c = std::cos(a);
        Vec2 qi = uv(r0 * s, r0 * c), qo = uv(r1 * s, r1 * c);
        in.push_back(vertex({r0 * s, 0, r0 * c}, {0, 1, 0}, qi.x, qi.y));
        out.push_back(vertex({r1 * s, 0, r1 * c}, {0, 1, 0}, qo.x, qo.y));
    }
    for (int i = 0; i < segments; ++i) face({in[i], out[i], out[i + 1], in[i + 1]});
}

// Each frame places the 2D section in its local XY plane, and the ring repeats section[0] to close
// the seam. With vtile, v is distance travelled: origins at 0, 300 and 700 with vtile 100 give v
// 0, 3 and 7. Without it, v is k/(frames - 1).
void Builder::loft(const std::vector<Frame> &frames, const std::vector<Vec2> &section, bool cap0, bool cap1,
                   double vtile) {
    size_t m = section.size();
    std::vector<std::vector<uint32_t>> rings(frames.size());
    double along = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
        if (k > 0) along += length(frames[k].o - frames[k - 1].o);
        for (size_t i = 0; i <= m; ++i) {
            const Vec2 &s = section[i % m];
            Vec3 p = frames[k].point({s.x, s.y, 0});
            // outward normal: the section point's direction from the ring centre
            Vec3 n = frames[k].dir(normalize({s.x, s.y, 0}));
            double v = vtile > 0 ? along / vtile : double(k) / (frames.size() - 1);
            rings[k].push_back(vertex(p, n, double(i) / m, v));
        }
    }
    for (size_t k = 0; k + 1 < frames.size(); ++k)
        for (size_t i = 0; i < m; ++i)
            face({rings[k][i], rings[k + 1][i], rings[k + 1][i + 1], rings[k][i + 1]});
    // The first frame's cap faces local +Z and the last frame's cap faces -Z, with its vertex
    // order reversed. uv uses 0.01 per unit, so 100 section units span one texture width.
    auto cap = [&](size_t k, bool front) {
        std::vector<uint32_t> idx;
        Vec3 n = frames[k].dir({0, 0, front ? 1.0 : -1.0});
        for (size_t i = 0; i < m; ++i) {
            size_t j = front ? i : m - 1 - i;
            const Vec2 &s = section[j];
            idx.push_back(vertex(frames[k].point({s.x, s.y, 0}), n, 0.5 + s.x * 0.01, 0.5 + s.y * 0.01));
        }
        face(std::move(idx));
    };
    if (cap0) cap(0, true);
    if (cap1) cap(frames.size() - 1, false);
}

} // namespace cg
