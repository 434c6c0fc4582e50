// Terrain surfaces: cell search with hint and move-to-front, heights,
// attitudes, the 3-D form, placement maps and the grid against brute force.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/surface.h"

namespace {

struct SurfaceTest : ::testing::Test {
    void SetUp() override { GVI_sur_init(); }
    void TearDown() override { GVI_sur_init(); }

    GV_Sur *make(const char *name, const std::vector<float> &tris)
    {
        GV_Sur *sur = nullptr;
        EXPECT_EQ(GVI_sur_create(name, tris.data(), int(tris.size() / 9), &sur), 0);
        return sur;
    }
};

// A square [x0, x0 + size] x [z0, z0 + size] at height y as two triangles,
// with the height raised by slope_x per unit of x and slope_z per unit of z.
std::vector<float> square(float x0, float z0, float size, float y, float slope_x = 0, float slope_z = 0)
{
    auto h = [&](float x, float z) { return y + slope_x * (x - x0) + slope_z * (z - z0); };
    float x1 = x0 + size, z1 = z0 + size;
    return {x0, h(x0, z0), z0, x1, h(x1, z0), z0, x1, h(x1, z1), z1,
            x0, h(x0, z0), z0, x1, h(x1, z1), z1, x0, h(x0, z1), z1};
}

TEST_F(SurfaceTest, OutsideTheExtentThereIsNoCellAndHeightFails)
{
    GV_Sur *sur = make("GROUND", square(0, 0, 100, 5));
    struct { float x, z; } outside[] = {{-1, 50}, {101, 50}, {50, -0.5f}, {50, 100.5f}, {1e9f, 1e9f}};
    for (auto p : outside) {
        GV_SurCell *cell = reinterpret_cast<GV_SurCell *>(1);
        EXPECT_EQ(GV_sur_inq_cell(sur, nullptr, p.x, p.z, &cell), 0);
        EXPECT_EQ(cell, nullptr) << p.x << "," << p.z;
    }
    float y = 7;
    EXPECT_EQ(GV_sur_inq_height(nullptr, 50, 50, &y), -1);
    EXPECT_EQ(y, 0.0f);
    // The extent's own edges are inside.
    GV_SurCell *cell = nullptr;
    GV_sur_inq_cell(sur, nullptr, 100, 100, &cell);
    EXPECT_NE(cell, nullptr);
}

TEST_F(SurfaceTest, FindsByNameFirstOfThatNameAndInitEmptiesTheList)
{
    GV_Sur *a = make("TUNNEL", square(0, 0, 10, 0));
    make("TUNNEL", square(0, 0, 10, 1));
    GV_Sur *found = nullptr;
    EXPECT_EQ(GV_sur_inq_by_name("TUNNEL", &found), 0);
    EXPECT_EQ(found, a);
    EXPECT_EQ(GV_sur_inq_by_name("tunnel", &found), 0);
    EXPECT_EQ(found, nullptr);
    GVI_sur_init();
    EXPECT_EQ(GV_sur_inq_by_name("TUNNEL", &found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(GVI_sur_first(), nullptr);
}

TEST_F(SurfaceTest, HeightFollowsTheTrianglePlane)
{
    GV_Sur *sur = make("SLOPE", square(0, 0, 100, 10, 0.5f, -0.25f));
    struct { float x, z; } points[] = {{0, 0}, {10, 90}, {90, 10}, {50, 50}, {99, 1}};
    for (auto p : points) {
        GV_SurCell *cell = nullptr;
        ASSERT_EQ(GV_sur_inq_cell(sur, nullptr, p.x, p.z, &cell), 0);
        ASSERT_NE(cell, nullptr);
        float y = 0;
        EXPECT_EQ(GV_sur_inq_height(cell, p.x, p.z, &y), 0);
        EXPECT_NEAR(y, 10 + 0.5f * p.x - 0.25f * p.z, 1e-3);
    }
}

// Two triangles in one grid entry: the big one first in the list, the small
// one overlapping it and reaching beyond its hypotenuse (x + z = 100).
TEST_F(SurfaceTest, FoundTriangleMovesToFrontAndTheHintIsTriedFirst)
{
    GVI_sur_set_limits(0, 1);  // one grid entry
    GV_Sur *sur = make("MTF", {0, 0, 0, 100, 0, 0, 0, 0, 100,      // big, height 0
                               40, 5, 40, 80, 5, 40, 40, 5, 80});  // small, height 5
    GV_SurCell *big = nullptr, *small = nullptr, *cell = nullptr;
    GV_sur_inq_cell(sur, nullptr, 45, 45, &big);
    float y = -1;
    GV_sur_inq_height(big, 45, 45, &y);
    EXPECT_EQ(y, 0.0f) << "in list order the big triangle answers first";

    GV_sur_inq_cell(sur, nullptr, 70, 45, &small);  // only the small one is there
    ASSERT_NE(small, nullptr);
    ASSERT_NE(small, big);
    GV_sur_inq_cell(sur, nullptr, 45, 45, &cell);
    EXPECT_EQ(cell, small) << "the last triangle found is now tested first";

    GV_sur_inq_cell(sur, big, 45, 45, &cell);
    EXPECT_EQ(cell, big) << "a hint containing the point is the answer";
    GV_sur_inq_cell(sur, big, 70, 45, &cell);
    EXPECT_EQ(cell, small) << "a hint not containing the point falls back to the grid";
}

TEST_F(SurfaceTest, LevelTriangleGivesZeroPitchAndRollForAnyHeading)
{
    GV_Sur *sur = make("FLAT", square(-50, -50, 100, 123));
    GV_SurCell *cell = nullptr;
    GV_sur_inq_cell(sur, nullptr, 3, 4, &cell);
    ASSERT_NE(cell, nullptr);
    for (float heading : {0.0f, 0.7f, 1.5707963f, 3.14159265f, -2.0f, 10.0f}) {
        float pitch = 1, roll = 1;
        EXPECT_EQ(GV_sur_inq_attitude(cell, heading, &pitch, &roll), 0);
        EXPECT_NEAR(pitch, 0, 1e-6) << heading;
        EXPECT_NEAR(roll, 0, 1e-6) << heading;
    }
}

TEST_F(SurfaceTest, AttitudeOnASlope)
{
    // Height rises along -z (the direction of heading 0) by 0.5 per unit,
    // and along +x by 0.25 per unit in the second surface.
    const double pi = 3.14159265358979;
    struct Case { float slope_x, slope_z, heading; double pitch, roll; } cases[] = {
        {0, -0.5f, 0, std::atan(0.5), 0},               // facing uphill: nose up
        {0, -0.5f, float(pi), -std::atan(0.5), 0},      // facing downhill
        {0, -0.5f, float(pi / 2), 0, std::atan(0.5)},   // facing -x: the right side (-z) is higher
        {0.25f, 0, 0, 0, std::atan(0.25)},              // right side (+x) higher: positive roll
    };
    for (const Case &c : cases) {
        GVI_sur_init();
        GV_Sur *sur = make("S", square(-100, -100, 200, 0, c.slope_x, c.slope_z));
        GV_SurCell *cell = nullptr;
        GV_sur_inq_cell(sur, nullptr, 1, 1, &cell);
        ASSERT_NE(cell, nullptr);
        float pitch, roll;
        GV_sur_inq_attitude(cell, c.heading, &pitch, &roll);
        EXPECT_NEAR(pitch, c.pitch, 1e-4) << c.heading;
        EXPECT_NEAR(roll, c.roll, 1e-4) << c.heading;
    }
}

TEST_F(SurfaceTest, ThreeDimensionalFormPicksTheTriangleBelowInAnOverhang)
{
    std::vector<float> tris = square(0, 0, 100, 0);          // floor
    std::vector<float> roof = square(20, 20, 60, 100);       // overhang above it
    tris.insert(tris.end(), roof.begin(), roof.end());
    GV_Sur *sur = make("CAVE", tris);
    struct { float y, expected; } cases[] = {{50, 0}, {100, 100}, {150, 100}, {-10, 0}};
    for (auto c : cases) {
        const float p[3] = {50, c.y, 50};
        GV_SurCell *cell = nullptr;
        ASSERT_EQ(GV_sur_inq_cell_3d(sur, p, &cell), 0);
        ASSERT_NE(cell, nullptr);
        float y;
        GV_sur_inq_height(cell, 50, 50, &y);
        EXPECT_EQ(y, c.expected) << "point height " << c.y;
    }
    // Outside the overhang only the floor lies under the point.
    const float p[3] = {5, 500, 5};
    GV_SurCell *cell = nullptr;
    GV_sur_inq_cell_3d(sur, p, &cell);
    float y = -1;
    GV_sur_inq_height(cell, 5, 5, &y);
    EXPECT_EQ(y, 0.0f);
}

TEST_F(SurfaceTest, PlacementMapsWorldToSurfaceAndHeightBack)
{
    GV_Sur *sur = make("PLACED", square(0, 0, 100, 10, 0.5f, 0));
    // The surface sits at world x + 1000, z + 2000, scaled twice in y and raised 5.
    const float map[6] = {1, 0, -1000, 0, 1, -2000};
    ASSERT_EQ(GVI_sur_set_placement(sur, map, 2, 5, 0), 0);
    GV_SurCell *cell = nullptr;
    GV_sur_inq_cell(sur, nullptr, 50, 50, &cell);
    EXPECT_EQ(cell, nullptr);
    GV_sur_inq_cell(sur, nullptr, 1050, 2050, &cell);
    ASSERT_NE(cell, nullptr);
    float y;
    GV_sur_inq_height(cell, 1050, 2050, &y);
    EXPECT_NEAR(y, 2 * (10 + 25) + 5, 1e-3);
    const float p[3] = {1050, 2 * 35 + 5 + 1, 2050};
    GV_SurCell *below = nullptr;
    GV_sur_inq_cell_3d(sur, p, &below);
    EXPECT_NE(below, nullptr);
}

// A bumpy terrain of many triangles: the grid answers every query exactly as
// a search through all triangles does.
TEST_F(SurfaceTest, GridAgreesWithBruteForce)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-3, 3), height(-50, 50);
    const int n = 40;
    const float step = 25;
    std::vector<float> grid((n + 1) * (n + 1) * 3);
    for (int i = 0; i <= n; i++)
        for (int j = 0; j <= n; j++) {
            float *v = &grid[3 * (i * (n + 1) + j)];
            v[0] = -500 + j * step + (j > 0 && j < n ? jitter(rng) : 0);
            v[1] = height(rng);
            v[2] = -500 + i * step + (i > 0 && i < n ? jitter(rng) : 0);
        }
    std::vector<float> tris;
    auto put = [&](int i, int j) { tris.insert(tris.end(), &grid[3 * (i * (n + 1) + j)], &grid[3 * (i * (n + 1) + j)] + 3); };
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            put(i, j), put(i, j + 1), put(i + 1, j + 1);
            put(i, j), put(i + 1, j + 1), put(i + 1, j);
        }
    GV_Sur *sur = make("BUMPY", tris);
    GVI_SurInfo info;
    ASSERT_EQ(GVI_sur_inq_info(sur, &info), 0);
    EXPECT_EQ(info.triangles, 2 * n * n);
    EXPECT_GT(info.rows * info.columns, 1);

    std::uniform_real_distribution<float> pos(-495, 495);
    GV_SurCell *hint = nullptr;
    for (int q = 0; q < 2000; q++) {
        float x = pos(rng), z = pos(rng);
        GV_SurCell *cell = nullptr;
        ASSERT_EQ(GV_sur_inq_cell(sur, q % 2 ? hint : nullptr, x, z, &cell), 0);
        ASSERT_NE(cell, nullptr) << x << "," << z;
        hint = cell;
        float got;
        GV_sur_inq_height(cell, x, z, &got);
        // Brute force: the height of whichever triangle contains the point.
        bool found = false;
        for (size_t t = 0; t < tris.size() && !found; t += 9) {
            const float *c = &tris[t];
            auto e = [&](const float *a, const float *b) {
                return (b[0] - a[0]) * (z - a[2]) - (b[2] - a[2]) * (x - a[0]);
            };
            float e0 = e(c, c + 3), e1 = e(c + 3, c + 6), e2 = e(c + 6, c);
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) {
                float tri[9];
                GV_sur_inq_cell_triangle(cell, tri);
                // On a shared edge either neighbour is right; compare heights.
                double ax = c[3] - c[0], ay = c[4] - c[1], az = c[5] - c[2];
                double bx = c[6] - c[0], by = c[7] - c[1], bz = c[8] - c[2];
                double area = ax * bz - bx * az;
                double expect = c[1] + (ay * bz - by * az) / area * (x - c[0]) + (by * ax - ay * bx) / area * (z - c[2]);
                EXPECT_NEAR(got, expect, 1e-2);
                found = true;
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(SurfaceTest, VerticalTrianglesAreLeftOutAndLimitsCut)
{
    std::vector<float> tris = {0, 0, 0, 10, 0, 0, 0, 10, 0};  // a wall: no area from above
    std::vector<float> floor = square(0, 0, 10, 0);
    tris.insert(tris.end(), floor.begin(), floor.end());
    GV_Sur *sur = make("WALLS", tris);
    GVI_SurInfo info;
    GVI_sur_inq_info(sur, &info);
    EXPECT_EQ(info.triangles, 2);

    GVI_sur_set_limits(1, 0);
    GV_Sur *cut = make("CUT", floor);
    GVI_sur_inq_info(cut, &info);
    EXPECT_EQ(info.triangles, 1);
    GV_Sur *none = make("EMPTY", {});
    GV_SurCell *cell = nullptr;
    EXPECT_EQ(GV_sur_inq_cell(none, nullptr, 0, 0, &cell), 0);
    EXPECT_EQ(cell, nullptr);
}

TEST_F(SurfaceTest, BadHandlesAreRefused)
{
    GV_SurCell *cell = reinterpret_cast<GV_SurCell *>(1);
    int not_a_surface = 42;
    EXPECT_EQ(GV_sur_inq_cell(reinterpret_cast<GV_Sur *>(&not_a_surface), nullptr, 0, 0, &cell), -1);
    EXPECT_EQ(cell, nullptr);
    float pitch = 1, roll = 1, tri[9] = {1};
    EXPECT_EQ(GV_sur_inq_attitude(nullptr, 0, &pitch, &roll), -1);
    EXPECT_EQ(pitch, 0.0f);
    EXPECT_EQ(GV_sur_inq_cell_triangle(nullptr, tri), -1);
    EXPECT_EQ(tri[0], 0.0f);
}

} // namespace
