// Effects against their peers in the same process: 50 trails following
// moving sources (the trail step against transforming the emission points
// alone), drawing those trails through their pre-draw routine against the
// same quads in raw GL, and a smoke emitter's step and drawing against raw GL
// quads of as many puffs.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/gvmath.h"
#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/core/simlist.h"
#include "engine/core/timing.h"
#include "engine/media/smoke.h"
#include "engine/media/texture.h"
#include "engine/media/trail.h"
#include "engine/render/environment.h"
#include "engine/render/hw.h"
#include "engine/render/sgl.h"
#include "engine/run/loop.h"

namespace {

// One source object drives each trail.
constexpr int kTrails = 50;

// sources[i] is followed by trails[i]. frame counts the calls to move_sources and sets their
// positions.
struct Trails {
    std::vector<GV_Obi *> sources, trails;
    int frame = 0;
};

// Every benchmark calls this first, because the filter and the order decide which one runs first.
// The static flag makes the context and engine setup happen once per process.
void setup()
{
    static bool done = false;
    if (done) return;
    // Overwrite flag 0 keeps a headless setting the caller already gave; the verbosity setting is
    // always replaced.
    setenv("GV_ENV_HEADLESS", "1", 0);
    setenv("G_ENV_MSG_VERBOSITY", "ERROR", 1);
    GVL_hw_open_context();
    GVI_env_reset();
    GVI_txr_init();
    GV_sys_set_state(GV_STATE_TEXTURE, 0);  // no default texture files needed
    GVI_timing_init(1.0 / 30.0);
    done = true;
}

void move_sources(Trails &t)
{
    // Each source sways along x, sits at a height set by its index and advances 20 units in z per
    // step. Source 3 at frame 0 is at (sin(3)·500 ≈ 70.6, 30, 0).
    float f = (float)t.frame++;
    for (int i = 0; i < kTrails; i++) {
        const float p[3] = {std::sin(f * 0.05f + i) * 500.0f, i * 10.0f, f * 20.0f};
        GV_obi_set_position(t.sources[(size_t)i], p);
    }
}

// Built lazily on first use; a non-empty list means the trails already exist.
Trails &trails()
{
    static Trails t;
    if (!t.trails.empty()) return t;
    for (int i = 0; i < kTrails; i++) {
        GV_Obd *obd;
        // All sources are instances of this one definition, opened and closed before use.
        GV_obd_open("BENCH_SOURCE", &obd);
        GV_obd_close(obd);
        GV_Obi *src, *trail;
        GV_obi_create(obd, &src);
        GVU_trail_create(&trail);
        GVU_trail_set_style(trail, 2);
        GVU_trail_set_width(trail, 13.0f);
        GVU_trail_set_roll(trail, 0.25f);
        // From here on, each GVI_trail_frame call extends this trail from its source's position.
        GVU_trail_set_source(trail, src);
        t.sources.push_back(src);
        t.trails.push_back(trail);
    }
    // Stepping ahead of any timing means the benchmarks measure trails at their steady length, not
    // while they grow.
    for (int k = 0; k < 300; k++) {  // full rings
        move_sources(t);
        GVI_trail_frame();
    }
    return t;
}

// The source movement is the same here as in BM_TrailStep_TransformOnly, so the difference between
// the two is the trail work itself.
void BM_TrailStep_Engine(benchmark::State &state)
{
    setup();
    Trails &t = trails();
    for (auto _ : state) {
        move_sources(t);
        GVI_trail_frame();
    }
}
BENCHMARK(BM_TrailStep_Engine)->Unit(benchmark::kMicrosecond);

void BM_TrailStep_TransformOnly(benchmark::State &state)
{
    setup();
    Trails &t = trails();
    const float offset[3] = {0, 0, 500};
    float sink[3];
    for (auto _ : state) {
        move_sources(t);
        // Transforms one offset point through each source's world matrix, as the least per-source
        // work a trail step needs.
        for (GV_Obi *src : t.sources) GV_mat_transform_point(offset, GVI_obi_world_matrix(src), sink);
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_TrailStep_TransformOnly)->Unit(benchmark::kMicrosecond);

// An orthographic view 1600 by 1200 units wide with a very deep z range, so sources that keep
// advancing in z are not clipped by depth.
void view()
{
    ::glMatrixMode(GL_PROJECTION);
    ::glLoadIdentity();
    ::glOrtho(-800, 800, -600, 600, -1e6, 1e6);
    ::glMatrixMode(GL_MODELVIEW);
    ::glLoadIdentity();
}

void BM_TrailDraw_Engine(benchmark::State &state)
{
    setup();
    Trails &t = trails();
    view();
    for (auto _ : state) {
        // Calls each trail's pre-draw routine directly with its own draw data. glFinish makes the
        // GPU's work part of the time.
        for (GV_Obi *trail : t.trails) GVI_obi_predraw_routine(trail)(trail, GVI_obi_draw_data(trail));
        sgl::glFinish();
    }
    // Resets the sgl layer's state so the next benchmark does not start with this one's leftovers.
    GVL_sgl_reset_state();
}
BENCHMARK(BM_TrailDraw_Engine)->Unit(benchmark::kMicrosecond);

void BM_TrailDraw_RawGL(benchmark::State &state)
{
    setup();
    Trails &t = trails();
    // The same ribbons: both edges of every point, as quads.
    std::vector<float> quads;
    for (GV_Obi *trail : t.trails) {
        int n = 0;
        GVU_trail_inq_point_count(trail, &n);
        // n points give n − 1 quads; a trail with fewer than two points adds none.
        for (int i = 1; i < n; i++) {
            float a[3], b[3];
            GVU_trail_inq_point(trail, i - 1, a);
            GVU_trail_inq_point(trail, i, b);
            quads.insert(quads.end(), {a[0] - 13, a[1], a[2], a[0] + 13, a[1], a[2], b[0] + 13, b[1], b[2],
                                       b[0] - 13, b[1], b[2]});
        }
    }
    view();
    ::glDisable(GL_LIGHTING);
    ::glEnable(GL_BLEND);
    for (auto _ : state) {
        ::glColor4f(1, 1, 1, 0.5f);
        ::glBegin(GL_QUADS);
        // Three floats per vertex, four vertices per quad.
        for (size_t i = 0; i < quads.size(); i += 3) ::glVertex3fv(&quads[i]);
        ::glEnd();
        ::glFinish();
    }
    ::glDisable(GL_BLEND);
    GVL_sgl_reset_state();
}
BENCHMARK(BM_TrailDraw_RawGL)->Unit(benchmark::kMicrosecond);

// Created and filled once. The 120 sim passes run before any benchmark times it, so its puff count
// is near steady.
GV_Obi *smoke()
{
    static GV_Obi *s = nullptr;
    if (s) return s;
    GVU_smk_create(&s);
    GVU_smk_set_rate(s, 100.0f);  // 100 a second for 3 s: about 300 puffs
    GVU_smk_start(s);
    for (int i = 0; i < 120; i++) GVI_sim_pass();
    return s;
}

void BM_SmokeStepAndDraw_Engine(benchmark::State &state)
{
    setup();
    GV_Obi *s = smoke();
    view();
    int puffs = 0;
    for (auto _ : state) {
        GVI_sim_pass();
        // The smoke's pre-draw routine is called with no draw data.
        GVI_obi_predraw_routine(s)(s, nullptr);
        sgl::glFinish();
    }
    // The puff count is read after the loop and reported so it can be compared with
    // BM_SmokeDraw_RawGL.
    GVU_smk_inq_puff_count(s, &puffs);
    state.counters["puffs"] = puffs;
    GVL_sgl_reset_state();
}
BENCHMARK(BM_SmokeStepAndDraw_Engine)->Unit(benchmark::kMicrosecond);

void BM_SmokeDraw_RawGL(benchmark::State &state)
{
    setup();
    int puffs = 0;
    // Takes the engine's puff count so the raw GL version draws as many discs.
    GVU_smk_inq_puff_count(smoke(), &puffs);
    view();
    ::glDisable(GL_LIGHTING);
    ::glEnable(GL_BLEND);
    for (auto _ : state) {
        // Untextured puffs are discs of 12 rim vertices, as the engine draws them.
        for (int i = 0; i < puffs; i++) {
            // Twenty puffs per row, 3 units apart: puff 45 sits at (15, 6).
            float x = (float)(i % 20) * 3.0f, y = (float)(i / 20) * 3.0f;
            ::glBegin(GL_TRIANGLE_FAN);
            ::glColor4f(0.5f, 0.5f, 0.5f, 0.8f);
            ::glVertex3f(x, y, 0);
            ::glColor4f(0.5f, 0.5f, 0.5f, 0.0f);
            // k runs from 0 to 12 in steps of about π/6, so the last rim vertex repeats the first
            // and closes the fan. Alpha fades from 0.8 at the centre to 0 at the rim.
            for (int k = 0; k <= 12; k++)
                ::glVertex3f(x + std::cos(k * 0.5236f) * 2.0f, y + std::sin(k * 0.5236f) * 2.0f, 0);
            ::glEnd();
        }
        ::glFinish();
    }
    state.counters["puffs"] = puffs;
    ::glDisable(GL_BLEND);
    GVL_sgl_reset_state();
}
BENCHMARK(BM_SmokeDraw_RawGL)->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
