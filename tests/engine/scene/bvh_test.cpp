// The triangle hierarchy against a brute-force search of the same rays.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/scene/bvh.h"
#include "engine/scene/geometry.h"

namespace {

// Brute-force reference using the Möller–Trumbore test in double precision. It keeps the nearest t
// in [0, t_max] over all triangles. A t equal to the current best still counts, so a hit exactly
// at t_max is reported. When nothing is hit, *best_t is left at t_max and false is returned.
bool brute_force(const std::vector<float> &pos, const std::vector<uint32_t> &idx, const float o[3],
                 const float d[3], float t_max, float *best_t)
{
    bool found = false;
    float best = t_max;
    // Each triangle is three consecutive entries of idx, and each entry indexes an xyz triple in
    // pos.
    for (size_t i = 0; i < idx.size(); i += 3) {
        const float *a = &pos[3 * idx[i]], *b = &pos[3 * idx[i + 1]], *c = &pos[3 * idx[i + 2]];
        double e1[3], e2[3], s[3];
        for (int k = 0; k < 3; k++) {
            e1[k] = b[k] - a[k];
            e2[k] = c[k] - a[k];
            s[k] = o[k] - a[k];
        }
        // p = d × e2 and det = e1 · p. A near-zero det means the ray runs parallel to the
        // triangle's plane or the triangle has no area, so the triangle is skipped.
        double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
        double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        if (std::fabs(det) < 1e-12) continue;
        // u and v are barycentric coordinates. The point lies inside only when u ≥ 0, v ≥ 0 and u
        // + v ≤ 1.
        double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
        if (u < 0 || u > 1) continue;
        double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
        double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
        if (v < 0 || u + v > 1) continue;
        double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
        // A negative t lies behind the origin. A t beyond best lies past the segment's end or
        // farther than a hit already found.
        if (t < 0 || t > best) continue;
        best = (float)t;
        found = true;
    }
    *best_t = best;
    return found;
}

} // namespace

TEST(Bvh, AgreesWithBruteForce)
{
    // The fixed seed makes both the triangles and the rays the same on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-100.0f, 100.0f), small(-8.0f, 8.0f);
    std::vector<float> pos;
    std::vector<uint32_t> idx;
    // There are 3000 small triangles, each with its own three vertices within ±8 of a centre
    // inside the ±100 cube. idx.size() before each push equals the vertex count, so triangle i
    // gets indices 3i, 3i+1 and 3i+2 (triangle 0 gets 0, 1, 2).
    for (int i = 0; i < 3000; i++) {
        float c[3] = {coord(rng), coord(rng), coord(rng)};
        for (int v = 0; v < 3; v++) {
            for (int k = 0; k < 3; k++) pos.push_back(c[k] + small(rng));
            idx.push_back((uint32_t)idx.size());
        }
    }
    GV_Bvh bvh;
    bvh.build(pos.data(), idx.data(), 3000);
    int hits = 0;
    for (int r = 0; r < 2000; r++) {
        float o[3] = {coord(rng), coord(rng), coord(rng)};
        float d[3] = {coord(rng), coord(rng), coord(rng)};
        // Directions are not normalised, so t is measured in lengths of d. With t_max = 1, the
        // segment ends at o + d, up to about 173 units away.
        float t_max = (r % 2) ? 1.0f : 1e30f;  // segments and unbounded rays
        float expect_t;
        bool expect = brute_force(pos, idx, o, d, t_max, &expect_t);
        GV_BvhHit hit;
        bool got = bvh.intersect(o, d, t_max, &hit);
        ASSERT_EQ(got, expect) << "ray " << r;
        if (got) {
            // The tolerance grows with distance: an expected t of 50 allows 0.05, and any t below
            // 1 allows 0.001.
            EXPECT_NEAR(hit.t, expect_t, 1e-3f * std::max(1.0f, expect_t)) << "ray " << r;
            hits++;
        }
    }
    // This makes sure the agreement is not met by rays that miss everything.
    EXPECT_GT(hits, 100);
}

TEST(Bvh, AxisAlignedRaysAndDegenerateInput)
{
    // A flat 10 x 10 grid of quads at y = 0 hit straight down (direction
    // components of zero exercise the slab test's infinities).
    std::vector<float> pos;
    std::vector<uint32_t> idx;
    for (int j = 0; j <= 10; j++)
        for (int i = 0; i <= 10; i++) pos.insert(pos.end(), {(float)i, 0.0f, (float)j});
    for (int j = 0; j < 10; j++)
        for (int i = 0; i < 10; i++) {
            uint32_t a = j * 11 + i, b = a + 1, c = a + 12, d = a + 11;
            idx.insert(idx.end(), {a, b, c, a, c, d});
        }
    GV_Bvh bvh;
    bvh.build(pos.data(), idx.data(), (int)idx.size() / 3);
    float down[3] = {0, -1, 0};
    GV_BvhHit hit;
    float o[3] = {3.3f, 5.0f, 7.6f};
    ASSERT_TRUE(bvh.intersect(o, down, 100.0f, &hit));
    EXPECT_FLOAT_EQ(hit.t, 5.0f);
    EXPECT_FALSE(bvh.intersect(o, down, 4.9f, &hit));  // segment ends above
    float outside[3] = {-1.0f, 5.0f, 5.0f};
    EXPECT_FALSE(bvh.intersect(outside, down, 100.0f, &hit));

    GV_Bvh empty;
    empty.build(nullptr, nullptr, 0);
    EXPECT_FALSE(empty.intersect(o, down, 100.0f, &hit));
}

TEST(Geometry, BatchesBoxAndHitCorners)
{
    GV_Geometry *geo = GV_geo_create();
    GV_GeoVertex quad[4] = {};
    float corners_in[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10}};
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++) quad[i].pos[k] = corners_in[i][k];
    GV_geo_add_polygon(geo, quad, 4);
    GV_GeoState see_through = GV_geo_default_state();
    see_through.blend = 1;
    GV_geo_set_state(geo, &see_through);
    GV_GeoVertex high[3] = {};
    high[0].pos[1] = high[1].pos[1] = high[2].pos[1] = 5.0f;
    high[1].pos[0] = 4.0f;
    high[2].pos[2] = -4.0f;
    GV_geo_add_triangle(geo, high);
    EXPECT_EQ(geo->triangle_count, 3);
    ASSERT_EQ(geo->batches.size(), 2u);
    EXPECT_EQ(geo->batches[0].count, 6);
    EXPECT_EQ(geo->batches[1].state.blend, 1);
    EXPECT_EQ(geo->box_status, 0);
    EXPECT_FLOAT_EQ(geo->box[3], 5.0f);
    EXPECT_FLOAT_EQ(geo->box[4], -10.0f);

    float o[3] = {1.0f, 10.0f, -1.0f}, d[3] = {0, -20.0f, 0};
    float t, c[3][3];
    ASSERT_TRUE(GV_geo_intersect(geo, o, d, 1.0f, &t, c));
    EXPECT_FLOAT_EQ(t, 0.25f);  // the raised triangle is nearer than the floor
    EXPECT_FLOAT_EQ(c[0][1], 5.0f);
    GV_geo_free(geo);
}
