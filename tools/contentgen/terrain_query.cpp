/*
 * Collects ground triangles from parsed OpenFlight files and answers what surface height lies
 * under a point (x, z). add() walks each file's node tree, converts vertices to engine axes and
 * splits faces into fan triangles. build() then sorts those triangles into a uniform x-z grid of
 * index lists, and height() searches only the cell under the query point. build() must run after
 * the last add(), since height() reads only the cell lists. read_flt_file loads and parses a file
 * for add(), and also fails on any warning.
 */
#include "tools/contentgen/terrain_query.h"

#include "formats/file.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>

namespace cg {

// Converts file axes to engine axes: file z becomes engine y (up) and file y becomes engine -z.
static Vec3 engine(const FltVertex &v) { return {v.xyz[0], v.xyz[2], -v.xyz[1]}; }

void TerrainQuery::add(const FltFile &file, bool upward_only) {
    // Pass 1: is any face flagged?
    bool flagged = false;
    std::function<void(const FltNode &)> scan = [&](const FltNode &n) {
        if (n.kind() == FLT_FACE && (n.face().flags & FLT_FACE_TERRAIN)) flagged = true;
        for (const FltNode &c : n.children) scan(c);
    };
    for (const FltNode &n : file.nodes) scan(n);
    // upward_only turns off the flagged-face mode, so every face becomes a candidate and is
    // filtered by its normal instead.
    if (upward_only) flagged = false;
    std::function<void(const FltNode &)> walk = [&](const FltNode &n) {
        if (n.kind() == FLT_FACE) {
            const FltFace &f = n.face();
            // In flagged mode only terrain-flagged faces count, and none of them is tested for
            // slope.
            bool take = flagged ? (f.flags & FLT_FACE_TERRAIN) != 0 : true;
            if (take && f.vertices.size() >= 3) {
                Vec3 a = engine(file.vertices[f.vertices[0]]);
                // Fan split: an n-gon gives n - 2 triangles that all share vertex 0.
                for (size_t i = 1; i + 1 < f.vertices.size(); ++i) {
                    Vec3 b = engine(file.vertices[f.vertices[i]]), c = engine(file.vertices[f.vertices[i + 1]]);
                    Vec3 nrm = cross(b - a, c - a);
                    // Keeps a triangle only when its normal's y is positive relative to its
                    // length; a zero-area triangle has a zero normal and fails the 0 <= 0 test.
                    if (!flagged && nrm.y <= 1e-9 * length(nrm)) continue;   // only faces pointing up
                    tris_.push_back({a, b, c});
                }
            }
        }
        for (const FltNode &c : n.children) walk(c);
    };
    for (const FltNode &n : file.nodes) walk(n);
}

void TerrainQuery::build(double cell) {
    double xmin = 1e30, xmax = -1e30, zmin = 1e30, zmax = -1e30;
    for (const Tri &t : tris_)
        for (const Vec3 *p : {&t.a, &t.b, &t.c}) {
            xmin = std::min(xmin, p->x);
            xmax = std::max(xmax, p->x);
            zmin = std::min(zmin, p->z);
            zmax = std::max(zmax, p->z);
        }
    // With no triangles this returns with cells_ still empty, so height() reports false for every
    // point.
    if (tris_.empty()) return;
    cell_ = cell;
    x0_ = xmin;
    z0_ = zmin;
    // One cell more than the span needs. An x range of 2500 with cell 1000 gives ceil(2.5) + 1 = 4
    // columns, and a zero range still gives 1.
    nx_ = std::max(1, int(std::ceil((xmax - xmin) / cell)) + 1);
    nz_ = std::max(1, int(std::ceil((zmax - zmin) / cell)) + 1);
    cells_.assign(size_t(nx_) * nz_, {});
    for (uint32_t i = 0; i < tris_.size(); ++i) {
        const Tri &t = tris_[i];
        double ax = std::min({t.a.x, t.b.x, t.c.x}), bx = std::max({t.a.x, t.b.x, t.c.x});
        double az = std::min({t.a.z, t.b.z, t.c.z}), bz = std::max({t.a.z, t.b.z, t.c.z});
        int i0 = std::clamp(int((ax - x0_) / cell), 0, nx_ - 1), i1 = std::clamp(int((bx - x0_) / cell), 0, nx_ - 1);
        int k0 = std::clamp(int((az - z0_) / cell), 0, nz_ - 1), k1 = std::clamp(int((bz - z0_) / cell), 0, nz_ - 1);
        // A triangle is listed in every cell its x-z bounding box touches, so a query only reads
        // its own cell; a large triangle appears in many lists.
        for (int k = k0; k <= k1; ++k)
            for (int j = i0; j <= i1; ++j) cells_[size_t(k) * nx_ + j].push_back(i);
    }
}

bool TerrainQuery::height(double x, double z, double *y, double below) const {
    if (cells_.empty()) return false;
    // floor rather than truncation, so points just below the grid origin get -1 and are rejected
    // instead of landing in cell 0.
    int i = int(std::floor((x - x0_) / cell_)), k = int(std::floor((z - z0_) / cell_));
    if (i < 0 || k < 0 || i >= nx_ || k >= nz_) return false;
    bool found = false;
    double best = -1e30;
    for (uint32_t idx : cells_[size_t(k) * nx_ + i]) {
        const Tri &t = tris_[idx];
        // barycentric coordinates in x-z
        double d = (t.b.z - t.c.z) * (t.a.x - t.c.x) + (t.c.x - t.b.x) * (t.a.z - t.c.z);
        // Triangles seen edge-on in x-z, such as vertical walls, have no barycentric solution and
        // are skipped.
        if (std::fabs(d) < 1e-12) continue;
        double l1 = ((t.b.z - t.c.z) * (x - t.c.x) + (t.c.x - t.b.x) * (z - t.c.z)) / d;
        double l2 = ((t.c.z - t.a.z) * (x - t.c.x) + (t.a.x - t.c.x) * (z - t.c.z)) / d;
        double l3 = 1 - l1 - l2;
        // The small negative tolerance lets a point lying exactly on a shared edge still hit the
        // triangles on both sides of it.
        const double eps = -1e-7;
        if (l1 < eps || l2 < eps || l3 < eps) continue;
        double h = l1 * t.a.y + l2 * t.b.y + l3 * t.c.y;
        // Surfaces more than 1e-6 above `below` are ignored. Passing a known height therefore
        // finds the next surface beneath it, such as the ground under a bridge.
        if (h > below + 1e-6) continue;
        if (!found || h > best) {
            best = h;
            found = true;
        }
    }
    if (found) *y = best;
    return found;
}

bool read_flt_file(const std::string &path, FltFile *out, std::string *error) {
    std::vector<uint8_t> bytes;
    if (int reason = fmt_read_file(path.c_str(), &bytes)) {
        *error = "cannot read " + path + ": " + fmt_file_error(reason);
        return false;
    }
    FmtMessages msgs;
    // On a parse failure the error lists every message after the path.
    if (flt_read(bytes, path, out, &msgs) != 0) {
        *error = path + ":";
        for (const FmtMessage &m : msgs) *error += " " + m.text;
        return false;
    }
    // A successful parse still fails if any message is a warning or worse, and only the first such
    // message is reported.
    for (const FmtMessage &m : msgs)
        if (m.severity >= FMT_WARNING) {
            *error = path + ": " + m.text;
            return false;
        }
    return true;
}

} // namespace cg
