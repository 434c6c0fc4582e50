// A scene of about 100,000 triangles: segment tests through the engine's
// hierarchy against a brute-force test of the same segments, and frames
// drawn through the engine against the same triangles through raw GL.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/core/obd.h"
#include "engine/core/obi.h"
#include "engine/render/hw.h"
#include "engine/run/loop.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "engine/scene/fbf.h"
#include "engine/scene/geometry.h"
#include "engine/scene/light.h"
#include "engine/scene/scene.h"

namespace {

constexpr int kPatches = 10;  // 10 x 10 patches
constexpr int kQuads = 22;    // 22 x 22 quads each: 968 triangles, 96,800 in all
// Side of one patch in world units: the terrain spans 10 x 1000 = 10,000 units on x and z, each
// quad 1000 / 22 ≈ 45.45 wide.
constexpr float kPatchSize = 1000.0f;

// Filled once by build_world and read by every benchmark: the scene, and a flat world-space copy
// of its triangles for the brute-force test and the raw GL draw.
struct World {
    GV_Scn *scn = nullptr;
    std::vector<float> triangles;  // world-space corners, 9 floats each
};
World g_world;

// Sampled at world coordinates, so two patches give the same height on their shared edge; heights
// stay within -120 and 120.
float height(float x, float z) { return 120.0f * std::sin(x * 0.0031f) * std::cos(z * 0.0027f); }

// Returns one patch in local coordinates, heights taken at the world position (ox + x, oz + z); it
// also appends each quad's two triangles, shifted to world space, to g_world.triangles.
GV_Geometry *patch_geometry(float ox, float oz)
{
    GV_Geometry *geo = GV_geo_create();
    float step = kPatchSize / kQuads;
    for (int j = 0; j < kQuads; j++) {
        for (int i = 0; i < kQuads; i++) {
            float x0 = i * step, z0 = j * step, x1 = x0 + step, z1 = z0 + step;
            float c[4][2] = {{x0, z1}, {x1, z1}, {x1, z0}, {x0, z0}};
            GV_GeoVertex v[4] = {};
            for (int k = 0; k < 4; k++) {
                v[k].pos[0] = c[k][0];
                v[k].pos[1] = height(ox + c[k][0], oz + c[k][1]);
                v[k].pos[2] = c[k][1];
                v[k].normal[1] = 1.0f;
                v[k].color[0] = 0.3f;
                v[k].color[1] = 0.6f;
                v[k].color[2] = 0.2f;
                v[k].color[3] = 1.0f;
            }
            GV_geo_add_polygon(geo, v, 4);
            for (int t : {0, 2}) {
                // t = 0 takes corners 0, 1, 2 and t = 2 takes 0, 2, 3, a fan from corner 0: nine
                // floats per triangle, 18 per quad.
                int idx[3] = {0, t == 0 ? 1 : 2, t == 0 ? 2 : 3};
                for (int k : idx)
                    g_world.triangles.insert(g_world.triangles.end(), {ox + v[k].pos[0], v[k].pos[1], oz + v[k].pos[2]});
            }
        }
    }
    return geo;
}

void build_world()
{
    GV_Fbf *fbf;
    GV_Chn *chn;
    GV_Cam *cam;
    GV_Lsr *sun;
    GV_fbf_create(&fbf);
    GV_scn_create(&g_world.scn);
    GV_chn_create(&chn);
    GV_cam_create(&cam);
    GV_lsr_create(&sun);
    GV_fbf_apply(fbf, chn);
    GV_chn_set_scene(chn, g_world.scn);
    GV_chn_set_camera(chn, cam);
    GV_scn_add_light(g_world.scn, sun);
    GV_cam_set_field_of_view(cam, 1.6f);  // see the whole field
    // The camera sits over the middle of the terrain on x (5000), 4000 units up, and 10% past its
    // far edge on z (11,000).
    float pos[3] = {kPatches * kPatchSize / 2, 4000, kPatches * kPatchSize * 1.1f};
    float rot[3] = {-0.6f, 0, 0};
    GV_cam_set_position_rotation(cam, 0, pos, rot);
    for (int pj = 0; pj < kPatches; pj++) {
        for (int pi = 0; pi < kPatches; pi++) {
            // The patch's vertices stay local; the instance is placed at (ox, 0, oz), the offset
            // patch_geometry adds to the triangle copy.
            float ox = pi * kPatchSize, oz = pj * kPatchSize;
            GV_Geometry *geo = patch_geometry(ox, oz);
            GV_Obd *obd = nullptr;
            GV_obd_open("PATCH", &obd);
            GVI_obd_set_geometry(obd, geo, geo->box, 0);
            GV_obd_close(obd);
            GV_Obi *obi = nullptr;
            GV_obi_create(obd, &obi);
            float p[3] = {ox, 0, oz};
            GV_obi_set_position(obi, p);
            GV_scn_add_object(g_world.scn, obi);
        }
    }
}

void setup()
{
    // Every benchmark calls setup, so the engine is initialised once per process, outside any
    // timed loop.
    static bool done = false;
    if (done) return;
    setenv("GV_ENV_HEADLESS", "1", 0);
    const GV_Application app = {nullptr, build_world, nullptr, nullptr, nullptr};
    GV_sys_set_application(&app);
    GV_sys_set_user_init(build_world);
    // Nothing in this file calls build_world directly; g_world is filled only through the routine
    // registered above.
    GV_sys_init();
    done = true;
}

struct Segment {
    float p0[3], p1[3];
};

std::vector<Segment> segments()
{
    // A fixed seed, so the engine and brute-force benchmarks test the same 1000 segments in the
    // same order.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> xz(0.0f, kPatches * kPatchSize), dy(-600.0f, 600.0f);
    std::vector<Segment> s(1000);
    for (Segment &seg : s) {
        seg.p0[0] = xz(rng);
        seg.p0[1] = 300.0f;
        seg.p0[2] = xz(rng);
        // Missile-like: a few hundred units ahead, slanting up or down.
        seg.p1[0] = seg.p0[0] + dy(rng);
        // p1's height falls in -700..500; p0 is at 300, above the highest terrain (120), so a
        // segment ending above 120 cannot hit.
        seg.p1[1] = seg.p0[1] - 400.0f + dy(rng);
        seg.p1[2] = seg.p0[2] + dy(rng);
    }
    return s;
}

// Tests the segment against every triangle and keeps the nearest hit as t, the fraction from p0 to
// p1 (0.5 is halfway); with no hit *t_best stays 1.
bool brute_force(const Segment &s, float *t_best)
{
    float d[3] = {s.p1[0] - s.p0[0], s.p1[1] - s.p0[1], s.p1[2] - s.p0[2]};
    bool hit = false;
    float best = 1.0f;
    const std::vector<float> &t = g_world.triangles;
    for (size_t i = 0; i < t.size(); i += 9) {
        float e1[3], e2[3], sv[3];
        for (int k = 0; k < 3; k++) {
            e1[k] = t[i + 3 + k] - t[i + k];
            e2[k] = t[i + 6 + k] - t[i + k];
            sv[k] = s.p0[k] - t[i + k];
        }
        // p = d x e2 and det = e1 . p; det near zero means the segment is parallel to the plane.
        // No sign test, so either side hits.
        float p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
        float det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
        if (std::fabs(det) < 1e-12f) continue;
        // u and v are barycentric weights along e1 and e2; the point is inside only when u >= 0, v
        // >= 0 and u + v <= 1.
        float u = (sv[0] * p[0] + sv[1] * p[1] + sv[2] * p[2]) / det;
        if (u < 0 || u > 1) continue;
        float q[3] = {sv[1] * e1[2] - sv[2] * e1[1], sv[2] * e1[0] - sv[0] * e1[2], sv[0] * e1[1] - sv[1] * e1[0]};
        float v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
        if (v < 0 || u + v > 1) continue;
        // d is the whole segment, not a unit vector, so tt is the fraction along it; best starts
        // at 1, dropping hits past p1.
        float tt = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
        if (tt >= 0 && tt <= best) {
            best = tt;
            hit = true;
        }
    }
    *t_best = best;
    return hit;
}

void BM_SegmentTestsEngine(benchmark::State &state)
{
    setup();
    std::vector<Segment> segs = segments();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        GV_IsectResult r;
        const Segment &s = segs[i++ % segs.size()];
        GV_scn_isect_segment(g_world.scn, s.p0, s.p1, 4, 0, &r);
        hits += r.hit;
    }
    state.counters["segments/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["hit share"] = (double)hits / (double)state.iterations();
    // Nine floats per triangle: 871,200 floats give 96,800.
    state.counters["triangles"] = (double)g_world.triangles.size() / 9;
}

void BM_SegmentTestsBruteForce(benchmark::State &state)
{
    setup();
    std::vector<Segment> segs = segments();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        float t;
        hits += brute_force(segs[i++ % segs.size()], &t);
    }
    state.counters["segments/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["hit share"] = (double)hits / (double)state.iterations();
}

void BM_FramesEngine(benchmark::State &state)
{
    setup();
    for (auto _ : state) {
        // glFinish waits for the GPU, so each iteration times the finished frame rather than
        // queued commands.
        GVI_fbf_draw_all(false, nullptr);
        ::glFinish();
    }
    int stats[GV_STAT_COUNT];
    // One more frame outside the timing, whose statistics give the polygons drawn.
    GV_sys_frame();
    GV_sys_inq_statistics(stats);
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["drawn"] = stats[GV_STAT_POLYGONS_DRAWN];
}

void BM_FramesRawGL(benchmark::State &state)
{
    setup();
    // The same triangles in one display list, drawn with the engine's last
    // matrices and lighting left in place.
    GLuint list = ::glGenLists(1);
    ::glNewList(list, GL_COMPILE);
    ::glBegin(GL_TRIANGLES);
    // Three floats per vertex: 290,400 vertices, with the normal and colour patch_geometry gives
    // every vertex.
    for (size_t i = 0; i < g_world.triangles.size(); i += 3) {
        ::glNormal3f(0, 1, 0);
        ::glColor4f(0.3f, 0.6f, 0.2f, 1.0f);
        ::glVertex3fv(&g_world.triangles[i]);
    }
    ::glEnd();
    ::glEndList();
    GV_Chn *chn;
    // build_world creates a single channel; its matrices are read once, before timing.
    GV_chn_inq_first(&chn);
    float view[16], proj[16];
    GV_chn_inq_view_matrix(chn, 0, view);
    GV_chn_inq_projection_matrix(chn, 0, proj);
    for (auto _ : state) {
        ::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ::glMatrixMode(GL_PROJECTION);
        ::glLoadMatrixf(proj);
        ::glMatrixMode(GL_MODELVIEW);
        ::glLoadMatrixf(view);
        ::glCallList(list);
        ::glFinish();
    }
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    ::glDeleteLists(list, 1);
}

} // namespace

BENCHMARK(BM_SegmentTestsEngine)->UseRealTime();
BENCHMARK(BM_SegmentTestsBruteForce)->UseRealTime();
// Frame benchmarks run at least two seconds each, timed by the wall clock, which counts the waits
// in glFinish.
BENCHMARK(BM_FramesEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FramesRawGL)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK_MAIN();
