// Bounding volume hierarchy over a triangle set, built once per geometry,
// answering nearest-hit queries of rays and segments.
#pragma once
#include <cstdint>
#include <vector>

struct GV_BvhHit {
    float t;        // distance along the direction (in units of its length)
    int triangle;   // index into the triangle list given to the build
    float u, v;     // barycentric coordinates of the hit
};

class GV_Bvh {
public:
    // positions: 3 floats per vertex; indices: 3 per triangle.
    void build(const float *positions, const uint32_t *indices, int triangle_count);
    // Nearest triangle hit by origin + t * dir with 0 <= t <= t_max (either
    // side of a triangle counts). Returns false when nothing is hit.
    bool intersect(const float origin[3], const float dir[3], float t_max, GV_BvhHit *hit) const;
    int triangle_count() const { return (int)tris_.size(); }
    bool empty() const { return tris_.empty(); }

private:
    struct Tri {
        float v0[3], e1[3], e2[3];  // first corner and the two edges from it
        int original;
    };
    struct Node {
        float lo[3], hi[3];
        int first;  // leaf: first triangle; inner: index of the right child
        int count;  // leaf: number of triangles; inner: 0
    };
    int build_node(int first, int count, std::vector<float> &centroids, int depth);
    std::vector<Tri> tris_;
    std::vector<Node> nodes_;
};
