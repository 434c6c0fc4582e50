/*
 * Builds a bounding volume hierarchy over an indexed triangle mesh and answers nearest-hit ray
 * queries against it. build copies each triangle as a corner plus two edges, computes its centroid
 * and hands the whole range to build_node. build_node splits ranges recursively by a binned
 * surface-area cost and reorders tris_ in place, so every node covers one contiguous run of
 * triangles. Nodes are stored depth-first: a left child always sits right after its parent, and
 * the parent keeps only the right child's index. intersect walks that array with a fixed stack,
 * skipping boxes beyond the nearest hit found so far.
 */
#include "engine/scene/bvh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// A range of at most this many triangles becomes a leaf without trying a split.
constexpr int kLeafSize = 4;
constexpr int kBins = 12;
// Recursion stops with a leaf at this depth, which also bounds how far the 128-entry stack in
// intersect can grow.
constexpr int kMaxDepth = 60;

// Starts inverted, so the first grow sets both corners to that point, and a box that never grew
// has area 0.
struct Box {
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    void grow(const float p[3])
    {
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    void grow(const Box &b)
    {
        for (int k = 0; k < 3; k++) {
            lo[k] = std::min(lo[k], b.lo[k]);
            hi[k] = std::max(hi[k], b.hi[k]);
        }
    }
    // Half the surface area; the factor of two cancels in every cost comparison. Negative extents
    // of an empty box are clamped to 0.
    float area() const
    {
        float d[3];
        for (int k = 0; k < 3; k++) d[k] = std::max(0.0f, hi[k] - lo[k]);
        return d[0] * d[1] + d[1] * d[2] + d[2] * d[0];
    }
};

// Slab test of a ray against a box, within [0, t_max].
// `inv` holds 1 / d per axis, 0 on an axis the ray runs parallel to (where
// only the origin's side of the slab decides): no division by zero and no
// 0 x infinity, so the test is also exact under floating-point traps.
bool hits_box(const float lo[3], const float hi[3], const float o[3], const float inv[3], float t_max)
{
    float t0 = 0.0f, t1 = t_max;
    for (int k = 0; k < 3; k++) {
        if (inv[k] == 0.0f) {
            if (o[k] < lo[k] || o[k] > hi[k]) return false;
            continue;
        }
        float a = (lo[k] - o[k]) * inv[k];
        float b = (hi[k] - o[k]) * inv[k];
        // With a negative inv[k] the ray enters through the hi face, so the two distances are
        // swapped into entry, then exit.
        if (a > b) std::swap(a, b);
        if (a > t0) t0 = a;
        if (b < t1) t1 = b;
        // Each axis narrows the interval [t0, t1]; once it is empty the ray misses the box.
        if (t0 > t1) return false;
    }
    return true;
}

} // namespace

void GV_Bvh::build(const float *positions, const uint32_t *indices, int triangle_count)
{
    tris_.clear();
    nodes_.clear();
    if (triangle_count <= 0) return;
    tris_.resize(triangle_count);
    // Centroids live beside tris_ and are swapped with them during partitioning, so index i names
    // the same triangle in both.
    std::vector<float> centroids((size_t)triangle_count * 3);
    for (int i = 0; i < triangle_count; i++) {
        const float *a = positions + 3 * indices[3 * i];
        const float *b = positions + 3 * indices[3 * i + 1];
        const float *c = positions + 3 * indices[3 * i + 2];
        Tri &t = tris_[i];
        for (int k = 0; k < 3; k++) {
            t.v0[k] = a[k];
            t.e1[k] = b[k] - a[k];
            t.e2[k] = c[k] - a[k];
            centroids[3 * i + k] = (a[k] + b[k] + c[k]) / 3.0f;
        }
        // Kept so hits report the caller's triangle index after build_node has reordered tris_.
        t.original = i;
    }
    // Only a capacity hint; the recursion may still grow the vector past it.
    nodes_.reserve(2 * triangle_count / kLeafSize + 1);
    build_node(0, triangle_count, centroids, 0);
}

int GV_Bvh::build_node(int first, int count, std::vector<float> &centroids, int depth)
{
    // The node is pushed before its children, so a left child built next lands at index + 1.
    int index = (int)nodes_.size();
    nodes_.push_back(Node());
    Box box, cbox;
    for (int i = first; i < first + count; i++) {
        const Tri &t = tris_[i];
        float b[3], c[3];
        for (int k = 0; k < 3; k++) {
            b[k] = t.v0[k] + t.e1[k];
            c[k] = t.v0[k] + t.e2[k];
        }
        box.grow(t.v0);
        box.grow(b);
        box.grow(c);
        // cbox bounds only the centroids and chooses the split axis and bin width; box bounds the
        // whole triangles and is what ray tests use.
        cbox.grow(&centroids[3 * i]);
    }
    auto make_leaf = [&]() {
        Node &n = nodes_[index];
        std::copy(box.lo, box.lo + 3, n.lo);
        std::copy(box.hi, box.hi + 3, n.hi);
        n.first = first;
        n.count = count;
        return index;
    };
    if (count <= kLeafSize || depth >= kMaxDepth) return make_leaf();

    // Binned surface-area heuristic along the widest centroid axis.
    int axis = 0;
    for (int k = 1; k < 3; k++)
        if (cbox.hi[k] - cbox.lo[k] > cbox.hi[axis] - cbox.lo[axis]) axis = k;
    float extent = cbox.hi[axis] - cbox.lo[axis];
    // When all centroids coincide on the widest axis, no bin can separate them, so the range stays
    // one leaf.
    if (!(extent > 0.0f)) return make_leaf();
    Box bins[kBins];
    int bin_count[kBins] = {};
    auto bin_of = [&](int i) {
        // Example: cbox.lo 0 and extent 6; a centroid at 3 gives 3 / 6 * 12 = 6, bin 6; a centroid
        // at 6 gives 12, clamped to bin 11.
        int b = (int)((centroids[3 * i + axis] - cbox.lo[axis]) / extent * kBins);
        return std::clamp(b, 0, kBins - 1);
    };
    for (int i = first; i < first + count; i++) {
        int b = bin_of(i);
        const Tri &t = tris_[i];
        float p1[3], p2[3];
        for (int k = 0; k < 3; k++) {
            p1[k] = t.v0[k] + t.e1[k];
            p2[k] = t.v0[k] + t.e2[k];
        }
        bins[b].grow(t.v0);
        bins[b].grow(p1);
        bins[b].grow(p2);
        bin_count[b]++;
    }
    float best_cost = FLT_MAX;
    int best_split = -1;
    // Split s puts bins below s on the left and the rest on the right; only splits with triangles
    // on both sides are costed.
    for (int split = 1; split < kBins; split++) {
        Box left, right;
        int nl = 0, nr = 0;
        for (int b = 0; b < split; b++) if (bin_count[b]) { left.grow(bins[b]); nl += bin_count[b]; }
        for (int b = split; b < kBins; b++) if (bin_count[b]) { right.grow(bins[b]); nr += bin_count[b]; }
        if (!nl || !nr) continue;
        float cost = left.area() * nl + right.area() * nr;
        if (cost < best_cost) {
            best_cost = cost;
            best_split = split;
        }
    }
    // A split is taken only when its cost beats keeping all count triangles under the parent box;
    // otherwise the range becomes a leaf.
    if (best_split < 0 || best_cost >= box.area() * count) return make_leaf();

    // Partition triangles (and their centroids) around the split.
    int i = first, j = first + count - 1;
    // Triangles whose bin lies below the split stay at the front and the others are swapped to the
    // back; bin_of reads the swapped centroids, so it stays consistent.
    while (i <= j) {
        if (bin_of(i) < best_split) {
            i++;
        } else {
            std::swap(tris_[i], tris_[j]);
            for (int k = 0; k < 3; k++) std::swap(centroids[3 * i + k], centroids[3 * j + k]);
            j--;
        }
    }
    int left_count = i - first;
    if (left_count == 0 || left_count == count) return make_leaf();
    // The left child is built first, so it occupies index + 1 and needs no stored index.
    build_node(first, left_count, centroids, depth + 1);
    int right = build_node(i, count - left_count, centroids, depth + 1);
    // The reference is taken only now because the push_back calls in the recursion may have
    // reallocated nodes_.
    Node &n = nodes_[index];
    std::copy(box.lo, box.lo + 3, n.lo);
    std::copy(box.hi, box.hi + 3, n.hi);
    n.first = right;
    n.count = 0;
    return index;
}

bool GV_Bvh::intersect(const float o[3], const float d[3], float t_max, GV_BvhHit *hit) const
{
    if (nodes_.empty()) return false;
    float inv[3];
    // Components below 1e-20 in size count as parallel and get 0, which hits_box turns into a test
    // of the origin alone.
    for (int k = 0; k < 3; k++) inv[k] = std::fabs(d[k]) < 1e-20f ? 0.0f : 1.0f / d[k];
    // best shrinks with each closer hit and is passed to hits_box, so boxes farther than it are
    // skipped.
    float best = t_max;
    bool found = false;
    int stack[128];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node &n = nodes_[stack[--top]];
        if (!hits_box(n.lo, n.hi, o, inv, best)) continue;
        if (n.count == 0) {
            if (top + 2 > 128) continue;  // depth is bounded at build; never happens
            int left = (int)(&n - nodes_.data()) + 1;
            // The right child is pushed first, so the left one, at the node's own index plus one,
            // is popped and tested first.
            stack[top++] = n.first;
            stack[top++] = left;
            continue;
        }
        for (int i = n.first; i < n.first + n.count; i++) {
            // Moller-Trumbore, both sides.
            const Tri &t = tris_[i];
            float p[3] = {d[1] * t.e2[2] - d[2] * t.e2[1], d[2] * t.e2[0] - d[0] * t.e2[2],
                          d[0] * t.e2[1] - d[1] * t.e2[0]};
            float det = t.e1[0] * p[0] + t.e1[1] * p[1] + t.e1[2] * p[2];
            // A determinant near zero means the ray runs in the triangle's plane and is skipped;
            // both signs pass, so either face counts.
            if (std::fabs(det) < 1e-12f) continue;
            float inv_det = 1.0f / det;
            float s[3] = {o[0] - t.v0[0], o[1] - t.v0[1], o[2] - t.v0[2]};
            float u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv_det;
            if (u < 0.0f || u > 1.0f) continue;
            float q[3] = {s[1] * t.e1[2] - s[2] * t.e1[1], s[2] * t.e1[0] - s[0] * t.e1[2],
                          s[0] * t.e1[1] - s[1] * t.e1[0]};
            float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv_det;
            // u and v weight the corners reached by e1 and e2; u + v above 1 lies outside the
            // triangle.
            if (v < 0.0f || u + v > 1.0f) continue;
            float tt = (t.e2[0] * q[0] + t.e2[1] * q[1] + t.e2[2] * q[2]) * inv_det;
            // A hit at exactly best still replaces the earlier one, so among equal distances the
            // triangle visited later is reported.
            if (tt < 0.0f || tt > best) continue;
            best = tt;
            found = true;
            // hit is written only when a hit is accepted, so on a false return it is left as it
            // was.
            hit->t = tt;
            hit->triangle = t.original;
            hit->u = u;
            hit->v = v;
        }
    }
    return found;
}
