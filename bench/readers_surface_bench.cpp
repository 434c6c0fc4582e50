// Terrain height queries on a 300 x 300 quad terrain (180000 triangles):
// a vehicle's path of small steps with the previous cell as hint, the same
// path without the hint, and scattered points, next to a search through
// every triangle (the work the grid saves).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/message.h"
#include "engine/core/surface.h"

namespace {

// Cells per side; with CELL the terrain spans 0 to 30000 in both x and z, which both the path and
// the scattered points stay inside.
constexpr int GRID = 300;
constexpr float CELL = 100.0f;

// Built once and shared by all four benchmarks; triangles holds nine floats per triangle (three x,
// y, z corners), two triangles per cell.
struct Terrain {
    GV_Sur *sur = nullptr;
    std::vector<float> triangles;
    std::vector<float> path;      // x, z pairs: 10 units a step, turning slowly
    std::vector<float> scattered; // x, z pairs anywhere on the terrain
};

Terrain &terrain()
{
    // The lambda runs on the first call only; each benchmark calls terrain() before its timed
    // loop, so construction is never timed.
    static Terrain t = [] {
        Terrain t;
        // The third argument 1 overwrites any value already in the environment, and it is set
        // before GVI_sur_init is called.
        setenv("G_ENV_MSG_VERBOSITY", "WARNING", 1);
        GVI_sur_init();
        // Heights depend only on the corner indices, so neighbouring cells get identical heights
        // at shared corners and the surface has no gaps.
        auto h = [](int x, int z) { return 200.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f); };
        for (int z = 0; z < GRID; z++)
            for (int x = 0; x < GRID; x++) {
                float x0 = x * CELL, x1 = (x + 1) * CELL, z0 = z * CELL, z1 = (z + 1) * CELL;
                // Each cell is split along its diagonal from (x0, z0) to (x1, z1); for cell 0,0
                // this gives (0,0)-(100,0)-(100,100) and then (0,0)-(100,100)-(0,100) in x, z.
                t.triangles.insert(t.triangles.end(), {x0, h(x, z), z0, x1, h(x + 1, z), z0, x1, h(x + 1, z + 1), z1});
                t.triangles.insert(t.triangles.end(), {x0, h(x, z), z0, x1, h(x + 1, z + 1), z1, x0, h(x, z + 1), z1});
            }
        // The triangle count is size / 9 = 300 * 300 * 2 = 180000.
        GVI_sur_create("BENCH", t.triangles.data(), int(t.triangles.size() / 9), &t.sur);
        // Starting at the centre and turning 0.01 rad per 10-unit step traces a circle of radius
        // about 1000, so the path never leaves the terrain; at a tenth of a cell per step,
        // consecutive points usually share a cell.
        float x = 15000, z = 15000, heading = 0;
        for (int i = 0; i < 100000; i++) {
            heading += 0.01f;
            x += 10 * std::sin(heading);
            z += 10 * std::cos(heading);
            t.path.insert(t.path.end(), {x, z});
        }
        // A fixed seed gives the same scattered points on every run.
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> pos(0, GRID * CELL);
        for (int i = 0; i < 100000; i++) t.scattered.insert(t.scattered.end(), {pos(rng), pos(rng)});
        return t;
    }();
    return t;
}

// cell carries over between iterations, so with hint set each lookup is given the cell found for
// the previous point; i wraps to 0 after the last point.
void queries(benchmark::State &state, const std::vector<float> &points, bool hint)
{
    Terrain &t = terrain();
    GV_SurCell *cell = nullptr;
    size_t i = 0, n = points.size() / 2;
    float sum = 0;
    for (auto _ : state) {
        float x = points[2 * i], z = points[2 * i + 1];
        GV_sur_inq_cell(t.sur, hint ? cell : nullptr, x, z, &cell);
        float y = 0;
        GV_sur_inq_height(cell, x, z, &y);
        sum += y;
        if (++i == n) i = 0;
    }
    // Feeding the sum to DoNotOptimize keeps the compiler from dropping the queries.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void BM_HeightAlongPathWithHint(benchmark::State &state) { queries(state, terrain().path, true); }
void BM_HeightAlongPathWithoutHint(benchmark::State &state) { queries(state, terrain().path, false); }
void BM_HeightScatteredWithoutHint(benchmark::State &state) { queries(state, terrain().scattered, false); }
BENCHMARK(BM_HeightAlongPathWithHint);
BENCHMARK(BM_HeightAlongPathWithoutHint);
BENCHMARK(BM_HeightScatteredWithoutHint);

// The same question answered by testing every triangle in turn.
void BM_HeightScatteredBruteForce(benchmark::State &state)
{
    Terrain &t = terrain();
    size_t i = 0, n = t.scattered.size() / 2;
    float sum = 0;
    for (auto _ : state) {
        float x = t.scattered[2 * i], z = t.scattered[2 * i + 1];
        // Tests triangles in storage order and stops at the first one whose x, z projection
        // contains the point.
        for (size_t k = 0; k < t.triangles.size(); k += 9) {
            const float *c = &t.triangles[k];
            // This is the 2D cross product of edge a to b with a to the point in the x, z plane;
            // its sign tells which side of the edge the point lies on.
            auto e = [&](const float *a, const float *b) { return (b[0] - a[0]) * (z - a[2]) - (b[2] - a[2]) * (x - a[0]); };
            float e0 = e(c, c + 3), e1 = e(c + 3, c + 6), e2 = e(c + 6, c);
            // Accepting all three signs equal, either way, works for both windings; a point on an
            // edge (zero) counts as inside, and the first match wins.
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) {
                sum += c[1];
                break;
            }
        }
        if (++i == n) i = 0;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeightScatteredBruteForce);

} // namespace

BENCHMARK_MAIN();
