// A busy prairie at complexity 5, off-screen at 640 x 480, in play: every
// threat the prairie places is active and the run hostile, 20 missiles are
// kept in the air (launched from a ring around the craft, homing on it),
// and fires, smoke columns and burning wreckage are in view. Measured in
// the same run next to the same scene with the threats frozen and next to
// the bare terrain:
//   WholeFrame/...   one engine frame with its drawing, wall-clock time
//                    (frames per second) and the main thread's processor time;
//   GameWork/Busy    the same frame without input and drawing: the game's frame
//                    procedure, the sim pass (projectiles, threats, effects and
//                    the engine's smoke and sequence utilities), the trails and
//                    the overlay update; frame_procedure_ms is the frame
//                    procedure alone. (Nothing being drawn, no pre-draw routine
//                    runs: no targets, and roaming tanks idle as if unseen.)
// Runs on a generated data tree: VOLO_DATA (default build/data), started
// from its bin/ directory as the game is. The craft is kept still (frozen
// flight) and unhurt (god mode) so that every iteration sees the same view.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench/support/game_start.h"
#include "engine/core/obi.h"
#include "engine/core/simlist.h"
#include "engine/core/timing.h"
#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "engine/scene/camera.h"
#include "engine/scene/channel.h"
#include "engine/scene/scene.h"
#include "engine/media/trail.h"
#include "game/flight/craft.h"
#include "game/flight/destruction.h"
#include "game/flight/effects.h"
#include "game/flight/object_state.h"
#include "game/flight/projectiles.h"
#include "game/flight/threats/threats.h"
#include "game/shell/display_queue.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_state.h"
#include "game/shell/mission.h"
#include "game/shell/node_registry.h"
#include "game/worlds/world_table.h"

namespace {

constexpr int kMissilesInTheAir = 20;
constexpr float kRing = 9000.0f;
// The craft hovers south-east of the first farm, looking at the farm and the
// tanks' route, the patriot and the helicopters' circuit.
constexpr float kEye[3] = {14000.0f, -600.0f, -14500.0f};
constexpr float kHeading = 1.30f;

struct Bench {
    InstanceRef missiles[kMissilesInTheAir] = {};
    int nextRing = 0;
    float lastIgnition = -1000.0f;
    double frameProcedureSeconds = 0.0;
};
Bench g_bench;

void timed_frame_procedure()
{
    auto start = std::chrono::steady_clock::now();
    FrameProcedure();
    g_bench.frameProcedureSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void frames(int n)
{
    for (int i = 0; i < n; i++) GV_sys_frame();
}

bool start_game()
{
    game.options.complexity = 5;
    game.options.godMode = 1;
    if (!PrepareGame(timed_frame_procedure, 0.0333333)) return false;
    BenchQuietStdout quiet;
    GV_sys_init();
    game.cabinet.gameTime = 1000000;  // the clock never runs out
    frames(1);                        // the prairie is loaded and populated
    ChangeNode("Nod_Game", kPrairie, 1);
    frames(150);                      // briefing and countdown
    return true;
}

void hold_the_craft()
{
    Observer &o = game.observer;
    for (int k = 0; k < 3; k++) o.position[k] = kEye[k], o.velocity[k] = 0.0f;
    o.angles[0] = -0.05f, o.angles[1] = kHeading, o.angles[2] = 0.0f;
    game.run.freezeFlight = 1;
    game.run.hostile = 1;
    SyncCraftInstance();
}

// A point of the farm land in front of the craft, `k` of n.
void ahead(int k, int n, float distance, float p[3])
{
    float spread = ((float)k / (float)(n - 1) - 0.5f) * 1.0f;
    float h = kHeading + spread;
    p[0] = kEye[0] - std::sin(h) * distance;
    p[2] = kEye[2] - std::cos(h) * distance;
    p[1] = -1700.0f;
}

// Fires and smoke columns on the fields ahead, and two tanks burnt there:
// lit again every 20 s, as the fires burn out.
void keep_burning()
{
    if (game.now - g_bench.lastIgnition < 20.0f) return;
    g_bench.lastIgnition = game.now;
    for (int k = 0; k < 8; k++) {
        float p[3];
        ahead(k, 8, 5000.0f + 600.0f * (float)(k % 3), p);
        Fire(p, 400.0f, 60);
    }
    for (int k = 0; k < 4; k++) {
        float p[3];
        ahead(k, 4, 7000.0f, p);
        GV_Obi *smoke = AttachedSmoke(nullptr, 20.0f);
        GV_obi_set_position(smoke, p);
    }
    for (int k = 0; k < 2; k++) {
        float p[3];
        ahead(k, 2, 4000.0f, p);
        GV_Obi *tank = CreateTank(0, 0.0f);
        GV_obi_set_position(tank, p);
        Burn(tank, 5, 12);
    }
}

// Missiles from a ring around the craft, homing on it, so that 20 are in
// the air at any time.
void keep_missiles_flying()
{
    const float *c = game.observer.position;
    for (InstanceRef &ref : g_bench.missiles) {
        if (Live(ref)) continue;
        float a = (float)(g_bench.nextRing++ % 16) * 6.2831853f / 16.0f;
        const float from[3] = {c[0] + std::sin(a) * kRing, c[1] + 800.0f, c[2] + std::cos(a) * kRing};
        const float angles[3] = {0.0f, a, 0.0f};
        ref = RefTo(LaunchFromPosition(from, angles, nullptr, game.observer.instance, 3000.0f, 1, 0.0f, 0.0f));
    }
}

void busy_frame()
{
    hold_the_craft();
    keep_burning();
    if (!game.run.freezeThreats) keep_missiles_flying();
    GV_sys_frame();
}

void BM_WholeFrameBusy(benchmark::State &state)
{
    game.run.freezeThreats = 0;
    for (auto _ : state) busy_frame();
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// The part of an engine frame that is the game's own work, with the 2-D
// queue's procedures (the overlay update: target selection, radar, lock)
// run where the overlay would run them.
void frame_without_drawing()
{
    int frame = GVI_sys_next_frame();
    GVI_chn_invalidate_all();
    if (GVI_timing_sample(frame) == 0) GVI_timing_frame_time(frame);
    timed_frame_procedure();
    GVI_sim_pass();
    GVI_cam_frame();
    GVI_chn_frame();
    GVI_trail_frame();
    RunDrawQueue();
}

void BM_GameWorkBusy(benchmark::State &state)
{
    game.run.freezeThreats = 0;
    g_bench.frameProcedureSeconds = 0.0;
    for (auto _ : state) {
        hold_the_craft();
        keep_burning();
        keep_missiles_flying();
        frame_without_drawing();
    }
    state.counters["frame_procedure_ms"] = 1000.0 * g_bench.frameProcedureSeconds / (double)state.iterations();
}

void BM_WholeFrameThreatsFrozen(benchmark::State &state)
{
    game.run.freezeThreats = 1;
    for (auto _ : state) busy_frame();
    game.run.freezeThreats = 0;
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// Only the terrain left of the world (with the craft and the overlay, which
// stay across runs).
void BM_WholeFrameBareTerrain(benchmark::State &state)
{
    ClearWorld();
    GV_Obi *terrain = nullptr;
    if (GV_obi_create_by_name("PRATER", &terrain) == 0) GV_scn_add_object(game.view.scene, terrain);
    for (auto _ : state) {
        hold_the_craft();
        GV_sys_frame();
    }
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// What is in the scene while the busy frames run (a line before the figures).
void describe_scene()
{
    for (int i = 0; i < 60; i++) busy_frame();
    int missiles = 0, roots = 0;
    for (const InstanceRef &ref : g_bench.missiles) missiles += Live(ref) != nullptr;
    GV_Obi *obi = nullptr;
    for (GV_obi_inq_first(&obi); obi; GV_obi_inq_next(obi, &obi)) roots++;
    int counters[GV_STAT_COUNT] = {};
    GV_sys_inq_statistics(counters);
    fprintf(stderr, "busy prairie: %d of our missiles in the air, %d root instances, %d polygons drawn of %d\n",
            missiles, roots, counters[GV_STAT_POLYGONS_DRAWN], counters[GV_STAT_POLYGONS_TOTAL]);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!start_game()) return 1;
    describe_scene();
    struct Entry {
        const char *name;
        void (*run)(benchmark::State &);
    } entries[] = {{"WholeFrame/Busy", BM_WholeFrameBusy},
                   {"GameWork/Busy", BM_GameWorkBusy},
                   {"WholeFrame/ThreatsFrozen", BM_WholeFrameThreatsFrozen},
                   {"WholeFrame/BareTerrain", BM_WholeFrameBareTerrain}};
    for (const Entry &e : entries)
        benchmark::RegisterBenchmark(e.name, e.run)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    GV_sys_shutdown();
    return 0;
}
