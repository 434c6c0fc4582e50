/*
 * Converts a reader's node tree into nested engine object definitions and, on request, a terrain
 * surface. rdr_build first applies the request's scale, attitude and position to every vertex and
 * articulation, then names unnamed nodes, then lets Builder define the root and, recursively, each
 * node kept as a definition of its own; the faces of all other nodes merge into their nearest kept
 * ancestor, are sorted by drawing state and become one geometry, with polygons split by
 * rdr_triangulate. Readers call rdr_begin first, which marks the result failed, and rdr_finish
 * last, the only step that marks it successful.
 */
#include "engine/readers/model.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/cmd/import.h"
#include "engine/core/gvmath.h"
#include "engine/core/message.h"
#include "engine/core/obd.h"
#include "engine/core/settings.h"
#include "engine/core/surface.h"
#include "engine/media/material.h"
#include "engine/scene/geometry.h"

// Appends the face and copies its vertices onto the end of the node's shared vertex array,
// recording where they start; the returned reference points into `faces` and is invalidated by the
// next added face.
RdrFace &RdrNode::add_face(const RdrFace &attributes, const RdrVertex *v, uint32_t n)
{
    faces.push_back(attributes);
    RdrFace &f = faces.back();
    f.first = uint32_t(vertices.size());
    f.count = n;
    vertices.insert(vertices.end(), v, v + n);
    return f;
}

std::string rdr_file_root(const std::string &path)
{
    size_t slash = path.find_last_of("/\\");
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    // dot > 0 keeps a leading-dot name whole, and only the last extension goes: "dir/tank.v2.flt"
    // gives "tank.v2", "dir/.cfg" gives ".cfg".
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base;
}

std::string rdr_file_dir(const std::string &path)
{
    size_t slash = path.find_last_of("/\\");
    // Keeps the trailing separator ("a/b/c.flt" gives "a/b/") and is empty without one, so it can
    // be prefixed straight onto a file name.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool rdr_regular_file(const std::string &path)
{
    std::error_code ec;
    // The error_code overload reports failures as false instead of throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// --- Triangulation ------------------------------------------------------------

namespace {

// Newell normal of a polygon (not normalised; its length is twice the area).
void newell_normal(const RdrVertex *v, uint32_t n, double out[3])
{
    // Summed over edges in double; the direction follows the vertex order by the right-hand rule.
    out[0] = out[1] = out[2] = 0;
    for (uint32_t i = 0; i < n; i++) {
        const float *a = v[i].pos, *b = v[(i + 1) % n].pos;
        out[0] += (double(a[1]) - b[1]) * (double(a[2]) + b[2]);
        out[1] += (double(a[2]) - b[2]) * (double(a[0]) + b[0]);
        out[2] += (double(a[0]) - b[0]) * (double(a[1]) + b[1]);
    }
}

// The polygon projected on its dominant plane, counter-clockwise.
void project(const RdrVertex *v, uint32_t n, std::vector<double> &xy)
{
    double normal[3];
    newell_normal(v, n, normal);
    int axis = 0;
    for (int k = 1; k < 3; k++)
        if (std::fabs(normal[k]) > std::fabs(normal[axis])) axis = k;
    int u = (axis + 1) % 3, w = (axis + 2) % 3;
    bool flip = normal[axis] < 0;
    xy.resize(2 * size_t(n));
    for (uint32_t i = 0; i < n; i++) {
        xy[2 * i] = v[i].pos[u];
        xy[2 * i + 1] = flip ? -double(v[i].pos[w]) : v[i].pos[w];
    }
}

// 2D cross product of (a − o) and (b − o): positive when o, a, b turn left, zero when they are
// collinear.
inline double cross(const double *o, const double *a, const double *b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

bool is_convex(const std::vector<double> &xy, uint32_t n)
{
    for (uint32_t i = 0; i < n; i++) {
        const double *a = &xy[2 * ((i + n - 1) % n)], *b = &xy[2 * i], *c = &xy[2 * ((i + 1) % n)];
        // One right turn breaks convexity; straight corners (0) are allowed.
        if (cross(a, b, c) < 0) return false;
    }
    // All turns to the left: a quadrilateral is convex; a longer outline
    // must also go round only once (a star turns twice).
    if (n <= 4) return true;
    double angle_sum = 0;
    for (uint32_t i = 0; i < n; i++) {
        const double *a = &xy[2 * ((i + n - 1) % n)], *b = &xy[2 * i], *c = &xy[2 * ((i + 1) % n)];
        double e1x = b[0] - a[0], e1y = b[1] - a[1], e2x = c[0] - b[0], e2y = c[1] - b[1];
        angle_sum += std::atan2(e1x * e2y - e1y * e2x, e1x * e2x + e1y * e2y);
    }
    // The tolerance absorbs rounding in the 2π total of an outline that goes round once.
    return angle_sum < 2 * M_PI + 1e-3;
}

// A quadrilateral is convex when every corner turns the same way as the
// whole outline (its Newell normal).
bool convex_quad(const RdrVertex *v)
{
    double n[3];
    newell_normal(v, 4, n);
    for (int i = 0; i < 4; i++) {
        const float *a = v[(i + 3) % 4].pos, *b = v[i].pos, *c = v[(i + 1) % 4].pos;
        double e1[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        double e2[3] = {double(c[0]) - b[0], double(c[1]) - b[1], double(c[2]) - b[2]};
        double turn = (e1[1] * e2[2] - e1[2] * e2[1]) * n[0] + (e1[2] * e2[0] - e1[0] * e2[2]) * n[1] +
                      (e1[0] * e2[1] - e1[1] * e2[0]) * n[2];
        if (turn < 0) return false;
    }
    return true;
}

// Points on an edge count as inside; the triangle must be counter-clockwise.
bool inside_triangle(const double *p, const double *a, const double *b, const double *c)
{
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Repeatedly cuts the first left-turning corner that holds no other remaining point, emitting an
// index triple into the original vertex list and removing that corner from `ring`.
void ear_clip(const std::vector<double> &xy, uint32_t n, std::vector<uint32_t> &out)
{
    std::vector<uint32_t> ring(n);
    for (uint32_t i = 0; i < n; i++) ring[i] = i;
    auto pt = [&](uint32_t i) { return &xy[2 * size_t(i)]; };
    size_t guard = 0;
    while (ring.size() > 3 && guard < ring.size()) {
        bool clipped = false;
        for (size_t k = 0; k < ring.size(); k++) {
            size_t m = ring.size();
            uint32_t ia = ring[(k + m - 1) % m], ib = ring[k], ic = ring[(k + 1) % m];
            const double *a = pt(ia), *b = pt(ib), *c = pt(ic);
            double turn = cross(a, b, c);
            if (turn < 0) continue;  // reflex
            bool ear = true;
            if (turn > 0)
                for (uint32_t r : ring) {
                    if (r == ia || r == ib || r == ic) continue;
                    const double *p = pt(r);
                    // Points equal to a neighbour corner are skipped, so a repeated vertex, as
                    // where an outline touches itself, does not block every ear.
                    if ((p[0] == a[0] && p[1] == a[1]) || (p[0] == c[0] && p[1] == c[1])) continue;
                    if (inside_triangle(p, a, b, c)) {
                        ear = false;
                        break;
                    }
                }
            if (!ear) continue;
            // A straight corner (turn 0) is dropped without a triangle.
            if (turn > 0) out.insert(out.end(), {ia, ib, ic});
            ring.erase(ring.begin() + long(k));
            clipped = true;
            guard = 0;
            break;
        }
        // A pass that cuts nothing sets guard to the ring size, which ends the loop; any cut
        // resets it.
        if (!clipped) guard = ring.size();
    }
    // What is left (a triangle, or a tangle no ear could be cut from) as a fan.
    for (size_t k = 1; k + 1 < ring.size(); k++) out.insert(out.end(), {ring[0], ring[k], ring[k + 1]});
}

} // namespace

void rdr_triangulate(const RdrVertex *v, uint32_t n, std::vector<uint32_t> &out)
{
    // Appends to `out` without clearing it, with indices relative to `v`; fewer than three
    // vertices add nothing.
    if (n < 3) return;
    if (n == 3) {
        out.insert(out.end(), {0, 1, 2});
        return;
    }
    if (n == 4 && convex_quad(v)) {
        out.insert(out.end(), {0, 1, 2, 0, 2, 3});
        return;
    }
    // Reused per thread so that projecting does not allocate for every face.
    thread_local std::vector<double> xy;
    project(v, n, xy);
    if (is_convex(xy, n)) {
        // A convex outline fans from vertex 0: a pentagon gives (0,1,2), (0,2,3), (0,3,4).
        for (uint32_t k = 1; k + 1 < n; k++) out.insert(out.end(), {0, k, k + 1});
        return;
    }
    ear_clip(xy, n, out);
}

// --- The builder --------------------------------------------------------------

bool rdr_control_on(int value) { return value == GV_IMP_ON || value == GV_IMP_ON_ALWAYS; }

namespace {

// The request's scale, attitude and position: p' = p S R + T (row vectors,
// the engine's order for a local matrix). Normals go through S^-1 R.
struct Placement {
    // Row i of the rotation scaled by scale[i], so p m scales first and then turns.
    double m[9];
    // S^-1 R, the inverse transpose of m for row vectors; a zero scale gives a zero row instead of
    // dividing by zero.
    double nm[9];
    double t[3];
    // An odd number of negative scales mirrors the model.
    bool flips = false;
    // Lets rdr_build skip placing altogether.
    bool identity = true;

    explicit Placement(const GV_ImportRequest *rq)
    {
        const float angles[3] = {rq->attitude[0], rq->attitude[2], rq->attitude[1]};  // pitch, heading, roll
        float r[9];
        GV_mat_from_rotation(angles, r);
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                double s = rq->scale[i];
                m[3 * i + j] = s * r[3 * i + j];
                nm[3 * i + j] = (s != 0 ? 1.0 / s : 0.0) * r[3 * i + j];
            }
        for (int k = 0; k < 3; k++) t[k] = rq->position[k];
        flips = double(rq->scale[0]) * rq->scale[1] * rq->scale[2] < 0;
        identity = rq->scale[0] == 1 && rq->scale[1] == 1 && rq->scale[2] == 1 && angles[0] == 0 && angles[1] == 0 &&
                   angles[2] == 0 && t[0] == 0 && t[1] == 0 && t[2] == 0;
    }
    void point(float p[3]) const
    {
        double x = p[0], y = p[1], z = p[2];
        // Row vector times m, plus the translation.
        for (int j = 0; j < 3; j++) p[j] = float(x * m[j] + y * m[3 + j] + z * m[6 + j] + t[j]);
    }
    void vector(float v[3], const double *mat) const
    {
        double x = v[0], y = v[1], z = v[2];
        for (int j = 0; j < 3; j++) v[j] = float(x * mat[j] + y * mat[3 + j] + z * mat[6 + j]);
    }
    void normal(float n[3]) const
    {
        vector(n, nm);
        // Renormalised because a non-uniform scale changes a normal's length.
        GV_vec_normalize(n, n);
    }
};

// Transforms every vertex, normal and articulation of the subtree in place; rotation and scale
// limits are left as they are.
void place_tree(RdrNode &node, const Placement &pl)
{
    for (RdrVertex &v : node.vertices) {
        pl.point(v.pos);
        pl.normal(v.normal);
    }
    // A mirror reverses winding, so polygon vertices are reversed to keep their front sides; lines
    // and points need no change.
    if (pl.flips)
        for (RdrFace &f : node.faces)
            if (f.kind == RDR_POLYGON) std::reverse(node.vertices.begin() + f.first, node.vertices.begin() + f.first + f.count);
    if (node.has_articulation) {
        RdrArticulation &a = node.articulation;
        pl.point(a.origin);
        // pos_init is an offset, so it is turned and scaled but not translated.
        pl.vector(a.pos_init, pl.m);
        // The box of the translation limits, turned and scaled.
        float lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        // Example: with a uniform scale of 2 and no rotation, limits −1..3 become −2..6; under
        // rotation the result is the axis-aligned box around the eight turned corners, which can
        // be larger than the turned box itself.
        for (int corner = 0; corner < 8; corner++) {
            float c[3];
            for (int k = 0; k < 3; k++) c[k] = (corner >> k) & 1 ? a.pos_max[k] : a.pos_min[k];
            pl.vector(c, pl.m);
            for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
        }
        memcpy(a.pos_min, lo, sizeof lo);
        memcpy(a.pos_max, hi, sizeof hi);
    }
    for (RdrNode &c : node.children) place_tree(c, pl);
}

// Gives unnamed nodes names built from their kind and a per-kind counter shared by the whole tree
// in pre-order; the third unnamed node of kind K with replica 2 becomes "__mgl_K_002_002". Named
// nodes keep their names, but their children are still visited.
void name_tree(RdrNode &node, std::map<std::string, int> &counters)
{
    if (node.name.empty()) {
        int n = counters[node.kind]++;
        char buf[320];
        if (node.replica >= 0)
            snprintf(buf, sizeof buf, "%smgl_%s_%3.3d_%3.3d", "__", node.kind, n, node.replica);
        else
            snprintf(buf, sizeof buf, "%smgl_%s_%3.3d", "__", node.kind, n);
        node.name = buf;
    }
    for (RdrNode &c : node.children) name_tree(c, counters);
}

void face_normal(const RdrVertex *v, uint32_t n, float out[3])
{
    double d[3];
    newell_normal(v, n, d);
    double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (len == 0) {
        out[0] = out[2] = 0;
        out[1] = 1;
        return;
    }
    for (int k = 0; k < 3; k++) out[k] = float(d[k] / len);
}

// A face, the node whose vertex array its first and count index, and the alpha method inherited at
// that point.
struct FaceRef {
    const RdrNode *node;
    const RdrFace *face;
    int alpha_method;
    int order;  // first-seen state index: groups faces of one state
};

struct Builder {
    const GV_ImportRequest *rq;
    // Nodes at this depth or above, or marked keep, become definitions of their own.
    int kept_depth;
    // Skips kept nodes that would hold nothing.
    bool purge;
    // When off, every face is drawn two-sided.
    bool hlhsr;
    bool lighting;
    bool texture;
    double subface_raise;  // model units per level; < 0: a fraction of the face size
    // Scratch buffers are reused across faces to avoid reallocating.
    std::vector<uint32_t> tri;  // scratch
    std::vector<GV_GeoVertex> scratch_vertices;

    bool kept(const RdrNode &n, int depth) const { return n.keep || depth <= kept_depth; }

    // Faces of `node` and of its merged descendants, and the kept descendants
    // in file order.
    void gather(const RdrNode &node, int depth, int alpha_method, std::vector<FaceRef> &faces,
                std::vector<std::pair<const RdrNode *, int>> &kids) const
    {
        // A node's nonzero alpha method overrides the inherited one for it and everything gathered
        // beneath it.
        if (node.alpha_method) alpha_method = node.alpha_method;
        for (const RdrFace &f : node.faces) faces.push_back({&node, &f, alpha_method, 0});
        for (const RdrNode &c : node.children) {
            // Kept children are listed even when invisible (define then hides them), while an
            // invisible merged child drops out with everything beneath it, kept descendants
            // included.
            if (kept(c, depth + 1)) kids.push_back({&c, alpha_method});
            else if (c.visible) gather(c, depth + 1, alpha_method, faces, kids);
        }
    }

    // Would the node, kept as a definition, hold anything?
    bool has_content(const RdrNode &node, int depth) const
    {
        // Follows gather's rules: the node's faces, faces of a visible merged descendant, or a
        // kept descendant that has content itself.
        if (!node.faces.empty()) return true;
        for (const RdrNode &c : node.children) {
            if (kept(c, depth + 1)) {
                if (has_content(c, depth + 1)) return true;
            } else if (c.visible && has_content(c, depth + 1)) {
                return true;
            }
        }
        return false;
    }

    GV_GeoState state_of(const RdrFace &f, int alpha_method) const
    {
        GV_GeoState s = GV_geo_default_state();
        // Textures only when the request enables them; blending is off for faces whose alpha
        // method is GV_IMP_ALPHA_NONE.
        s.texture = texture ? f.texture : nullptr;
        s.primitive = f.kind == RDR_POLYGON ? GV_GEO_TRIANGLES : f.kind == RDR_POINTS ? GV_GEO_POINTS : GV_GEO_LINES;
        s.lit = lighting && f.lit;
        s.two_sided = f.two_sided || !hlhsr;
        s.blend = f.blend && alpha_method != GV_IMP_ALPHA_NONE;
        s.point_size = f.point_size;
        return s;
    }

    static bool same(const GV_GeoState &a, const GV_GeoState &b)
    {
        // Compares exactly the fields state_of sets; all others come from the default state.
        return a.texture == b.texture && a.primitive == b.primitive && a.lit == b.lit && a.two_sided == b.two_sided &&
               a.blend == b.blend && a.point_size == b.point_size;
    }

    GV_GeoVertex vertex(const RdrVertex &v, const float origin[3], const float fnormal[3], bool use_vertex_normal,
                        double raise) const
    {
        GV_GeoVertex g;
        const float *n = use_vertex_normal ? v.normal : fnormal;
        for (int k = 0; k < 3; k++) {
            // Positions become relative to the definition's origin and, for decals, are pushed
            // along the face normal by `raise`.
            g.pos[k] = float(v.pos[k] - origin[k] + raise * fnormal[k]);
            g.normal[k] = n[k];
        }
        memcpy(g.color, v.color, sizeof g.color);
        memcpy(g.uv, v.uv, sizeof g.uv);
        return g;
    }

    // Builds the geometry of one definition; counts go to stats (triangles,
    // faces, lines, points).
    GV_Geometry *geometry(std::vector<FaceRef> &faces, const float origin[3], int stats[4])
    {
        if (faces.empty()) return nullptr;
        // Blended faces after opaque ones, decals after their bases, faces
        // of one state together; otherwise file order.
        std::vector<GV_GeoState> states;
        // Each face's order is the index of the first state equal to its own, so faces of one
        // state share a number.
        for (FaceRef &r : faces) {
            GV_GeoState s = state_of(*r.face, r.alpha_method);
            auto it = std::find_if(states.begin(), states.end(), [&](const GV_GeoState &o) { return same(o, s); });
            r.order = int(it - states.begin());
            if (it == states.end()) states.push_back(s);
        }
        // Opaque before blended, then lower subface levels first, then by state, with file order
        // kept by the stable sort. Example: F1 opaque level 0 state 0, F2 blended state 1, F3
        // opaque level 1 state 0, F4 opaque level 0 state 2 come out F1, F4, F3, F2.
        std::stable_sort(faces.begin(), faces.end(), [&](const FaceRef &a, const FaceRef &b) {
            bool ba = states[a.order].blend, bb = states[b.order].blend;
            if (ba != bb) return bb;
            if (a.face->subface_level != b.face->subface_level) return a.face->subface_level < b.face->subface_level;
            return a.order < b.order;
        });
        GV_Geometry *geo = GV_geo_create();
        size_t expected = 0;
        // Reserve estimate: three vertices per triangle of a polygon, two per vertex otherwise.
        for (const FaceRef &r : faces)
            expected += r.face->kind == RDR_POLYGON ? 3 * size_t(r.face->count > 2 ? r.face->count - 2 : 0)
                                                    : 2 * size_t(r.face->count);
        geo->vertices.reserve(expected);
        int current = -1;
        for (const FaceRef &r : faces) {
            const RdrFace &f = *r.face;
            // Skipping empty faces also keeps f.count - 1 below from wrapping for line strips.
            if (f.count == 0) continue;
            // The state is set only when it changes, which the sort makes rare.
            if (r.order != current) {
                GV_geo_set_state(geo, &states[r.order]);
                current = r.order;
            }
            const RdrVertex *v = &r.node->vertices[f.first];
            double raise = 0;
            if (f.subface_level > 0) {
                // The largest coordinate distance from the first vertex, a cheap measure of the
                // face's extent.
                double size = 0;
                for (uint32_t i = 1; i < f.count; i++)
                    for (int k = 0; k < 3; k++) size = std::max(size, double(std::fabs(v[i].pos[k] - v[0].pos[k])));
                // Example: with a negative setting, a level-2 decal of size 50 is raised by 2 ×
                // 0.001 × 50 = 0.1.
                raise = f.subface_level * (subface_raise >= 0 ? subface_raise : 1e-3 * size);
            }
            // Vertex normals are used only for lit faces that have them.
            bool vn = f.has_normals && states[r.order].lit;
            // The face's own normal: for lit faces without vertex normals and
            // for raising decals (the vertex normals are kept otherwise).
            float fn[3] = {0, 1, 0};
            if (!vn || raise != 0) face_normal(v, f.count, fn);
            std::vector<GV_GeoVertex> &gv = scratch_vertices;
            gv.clear();
            for (uint32_t i = 0; i < f.count; i++) gv.push_back(vertex(v[i], origin, fn, vn, raise));
            switch (f.kind) {
            case RDR_POLYGON: {
                if (f.count < 3) break;
                tri.clear();
                // Triangulated from the model positions; the indices select from gv, which holds
                // the same vertices in the same order.
                rdr_triangulate(v, f.count, tri);
                for (size_t t = 0; t + 2 < tri.size(); t += 3) {
                    GV_GeoVertex three[3] = {gv[tri[t]], gv[tri[t + 1]], gv[tri[t + 2]]};
                    GV_geo_add_triangle(geo, three);
                    stats[0]++;
                }
                // A polygon counts as a face even when triangulation yields no triangle; ones with
                // fewer than three vertices do not count.
                stats[1]++;
                break;
            }
            case RDR_LINE_LOOP:
            case RDR_LINE_STRIP: {
                // A loop of three or more closes back to its first vertex; a loop of two is one
                // segment and a single vertex gives none. A loop of 4 gives 4 segments, a strip of
                // 4 gives 3.
                uint32_t n = f.kind == RDR_LINE_LOOP && f.count > 2 ? f.count : f.count - 1;
                for (uint32_t i = 0; i < n; i++) {
                    GV_GeoVertex two[2] = {gv[i], gv[(i + 1) % f.count]};
                    GV_geo_add_line(geo, two);
                    stats[2]++;
                }
                break;
            }
            // Points and any other kind add one point per vertex.
            default:
                for (const GV_GeoVertex &p : gv) {
                    GV_geo_add_point(geo, &p);
                    stats[3]++;
                }
                break;
            }
        }
        return geo;
    }

    // The definition's position is the articulation origin in the parent's frame plus the initial
    // translation; its pivot is zero because its geometry is already built relative to that
    // origin. Position limits become absolute positions in the parent's frame, while rotation
    // limits, scale limits and the mask pass through.
    void apply_articulation(GV_Obd *obd, const RdrArticulation &a, const float parent_origin[3])
    {
        float pos[3], lim[6];
        for (int k = 0; k < 3; k++) pos[k] = a.origin[k] - parent_origin[k] + a.pos_init[k];
        GV_obd_set_position(obd, pos);
        GV_obd_set_rotation(obd, a.rot_init);
        GV_obd_set_scaling(obd, a.scale_init);
        float pivot[3] = {0, 0, 0};
        GV_obd_set_pivot(obd, pivot);
        for (int k = 0; k < 3; k++) {
            lim[k] = a.origin[k] - parent_origin[k] + a.pos_min[k];
            lim[3 + k] = a.origin[k] - parent_origin[k] + a.pos_max[k];
        }
        GV_obd_set_limits(obd, GV_LIMIT_POSITION, lim);
        for (int k = 0; k < 3; k++) lim[k] = a.rot_min[k], lim[3 + k] = a.rot_max[k];
        GV_obd_set_limits(obd, GV_LIMIT_ROTATION, lim);
        for (int k = 0; k < 3; k++) lim[k] = a.scale_min[k], lim[3 + k] = a.scale_max[k];
        GV_obd_set_limits(obd, GV_LIMIT_SCALE, lim);
        GV_obd_set_limit_mask(obd, a.mask);
    }

    // Opens the node's definition (nested in the open one), fills it and
    // closes it. `origin` is the model point the parent's frame sits at.
    GV_Obd *define(const RdrNode &node, const char *name, int depth, int alpha_method, const float parent_origin[3],
                   bool top)
    {
        GV_Obd *obd = nullptr;
        // On failure nothing, not even the children, is defined, and null is returned.
        if (GV_obd_open(name, &obd) != 0 || !obd) return nullptr;
        float origin[3] = {parent_origin[0], parent_origin[1], parent_origin[2]};
        // An articulated node moves the origin its geometry and children are measured from;
        // otherwise the parent's origin is inherited.
        if (node.has_articulation) {
            memcpy(origin, node.articulation.origin, sizeof origin);
            apply_articulation(obd, node.articulation, parent_origin);
        }
        std::vector<FaceRef> faces;
        std::vector<std::pair<const RdrNode *, int>> kids;
        gather(node, depth, alpha_method, faces, kids);
        int stats[4] = {0, 0, 0, 0};
        if (GV_Geometry *geo = geometry(faces, origin, stats)) {
            // Geometry with a nonzero box status is freed, and the definition gets none.
            if (geo->box_status == 0) {
                GV_geo_prepare(geo);  // shared vertices and chunks now, not at the first frame
                GVI_obd_set_geometry(obd, geo, geo->box, 0);
            } else {
                GV_geo_free(geo);
            }
        }
        for (int i = 0; i < 4; i++)
            if (stats[i]) GV_obd_set_statistic(obd, i, stats[i]);
        if (node.has_lod) GVI_obd_set_lod(obd, node.lod_near, node.lod_far);
        if (!node.visible) GV_obd_set_visible(obd, 0);
        // Comments are kept only when the request asks for them.
        if (rdr_control_on(rq->retain_comments) && !node.comment.empty()) GV_obd_set_comment(obd, node.comment.c_str());
        // Only the top definition gets the request's drawing order.
        if (top) GV_obd_set_priority(obd, rq->drawing_order);
        // Children are defined while this definition is still open, which nests them in it; each
        // measures from this node's origin.
        for (auto &[child, child_alpha] : kids) {
            if (purge && !has_content(*child, depth + 1)) continue;
            define(*child, child->name.c_str(), depth + 1, child_alpha, origin, false);
        }
        // Closing comes last, after every child has been added.
        GV_obd_close(obd);
        return obd;
    }
};

// Triangles of the terrain surface: faces marked terrain, or when none is,
// every face whose normal points up.
// Triangles of the visible tree's polygons, an upper bound for reserving.
size_t polygon_triangles(const RdrNode &node)
{
    // Covers every visible node regardless of structure, as surface_triangles does.
    size_t n = 0;
    for (const RdrFace &f : node.faces)
        if (f.kind == RDR_POLYGON && f.count >= 3) n += f.count - 2;
    for (const RdrNode &c : node.children)
        if (c.visible) n += polygon_triangles(c);
    return n;
}

// Appends nine floats (three corners) per triangle in placed model coordinates, since placement
// ran earlier and no origin is subtracted. Visibility prunes subtrees; keep and structure settings
// do not.
void surface_triangles(const RdrNode &node, bool terrain_only, std::vector<float> &out, std::vector<uint32_t> &tri)
{
    for (const RdrFace &f : node.faces) {
        if (f.kind != RDR_POLYGON || f.count < 3) continue;
        const RdrVertex *v = &node.vertices[f.first];
        if (terrain_only) {
            if (!f.terrain) continue;
        } else {
            float n[3];
            face_normal(v, f.count, n);
            // Upward means positive y; vertical and downward faces are left out.
            if (n[1] <= 0) continue;
        }
        tri.clear();
        rdr_triangulate(v, f.count, tri);
        for (uint32_t i : tri) out.insert(out.end(), v[i].pos, v[i].pos + 3);
    }
    for (const RdrNode &c : node.children)
        if (c.visible) surface_triangles(c, terrain_only, out, tri);
}

// One terrain polygon anywhere in the visible tree switches surface_triangles from the upward-face
// rule to terrain faces only.
bool any_terrain(const RdrNode &node)
{
    for (const RdrFace &f : node.faces)
        if (f.terrain && f.kind == RDR_POLYGON) return true;
    for (const RdrNode &c : node.children)
        if (c.visible && any_terrain(c)) return true;
    return false;
}

} // namespace

GV_Obd *rdr_build(RdrModel &model, const GV_ImportRequest *rq, const std::string &file_root)
{
    Placement placement(rq);
    // Placing comes first so that articulations, geometry and surface all use placed coordinates.
    if (!placement.identity) place_tree(model.root, placement);
    std::map<std::string, int> counters;
    // Names must exist before define, which names child definitions by them; the root takes the
    // request's name instead.
    for (RdrNode &c : model.root.children) name_tree(c, counters);

    Builder b;
    b.rq = rq;
    bool structure = rdr_control_on(rq->structure);
    int depth_limit = rq->structure_depth;
    // With structure on and a negative depth every level is kept; with it off and a negative depth
    // only the root is, so everything merges into one definition; a depth of 0 or more is used as
    // given, so structure off with depth 2 keeps nodes down to depth 2.
    b.kept_depth = structure ? (depth_limit < 0 ? INT_MAX : depth_limit) : (depth_limit < 0 ? 0 : depth_limit);
    b.purge = rdr_control_on(rq->purge);
    b.hlhsr = rdr_control_on(rq->hlhsr);
    b.lighting = rdr_control_on(rq->lighting);
    b.texture = rdr_control_on(rq->texture);
    b.subface_raise = GV_setting_real(GVS_MGL_SUBFACES_RAISE);

    std::string name = rq->name && *rq->name ? rq->name : file_root;
    const float zero[3] = {0, 0, 0};
    // The root starts at origin zero with the request's alpha method as the inherited default.
    GV_Obd *top = b.define(model.root, name.c_str(), 0, rq->alpha_method, zero, true);
    if (!top) return nullptr;

    // The surface is made only after the definitions succeed, under the request's geometry name or
    // else the definition's name.
    if (rdr_control_on(rq->geometry)) {
        std::vector<float> triangles;
        std::vector<uint32_t> scratch;
        triangles.reserve(polygon_triangles(model.root) * 9);
        surface_triangles(model.root, any_terrain(model.root), triangles, scratch);
        std::string surface = rq->geometry_name && *rq->geometry_name ? rq->geometry_name : name;
        // Nine floats per triangle, hence the division.
        GVI_sur_create(surface.c_str(), triangles.data(), int(triangles.size() / 9), nullptr);
    }
    return top;
}

// --- The steps every reader takes -----------------------------------------------

std::string rdr_begin(const GV_ImportRequest *rq, GV_ImportResult *result)
{
    result->record_size = sizeof *result;
    // The result starts failed, so a reader that returns early leaves it that way.
    result->status = GV_IMP_FAILURE;
    result->handle = nullptr;
    // A null file name gives an empty path, which rdr_regular_file rejects.
    return rq->file ? rq->file : "";
}

int rdr_finish(RdrModel &model, const GV_ImportRequest *rq, const std::string &path, GV_ImportResult *result)
{
    GV_Obd *obd = rdr_build(model, rq, rdr_file_root(path));
    // A failed build leaves the result failed, as rdr_begin set it.
    if (!obd) return -1;
    result->status = GV_IMP_SUCCESS;
    result->handle = obd;
    return 0;
}

void rdr_print_messages(const FmtMessages &messages)
{
    // Passing the text through "%s" keeps percent signs in it from being read as format.
    for (const FmtMessage &m : messages) G_msg(stderr, m.severity, 0, "%s", m.text.c_str());
}

void rdr_define_material(const std::string &name, const RdrMaterial &m)
{
    GV_Mtl *existing = nullptr;
    GV_mtl_inq_by_name(name.c_str(), &existing);
    // A material already defined under the name is kept, so the first definition of a name decides
    // it.
    if (existing) return;
    GV_MtlDesc d;
    for (int k = 0; k < 3; k++) {
        d.ambient[k] = m.ambient[k];
        d.diffuse[k] = m.diffuse[k];
        d.specular[k] = m.specular[k];
        d.emission[k] = m.emission[k];
    }
    // Colour alphas are fixed at 1; transparency comes only from d.alpha.
    d.ambient[3] = d.diffuse[3] = d.specular[3] = d.emission[3] = 1.0f;
    d.shininess = m.shininess;
    d.alpha = m.alpha;
    GV_mtl_define(name.c_str(), &d, nullptr);
}
