// One whole frame of each world in play at complexity 5, off-screen at 640 x
// 480: the world started through the game node as a player starts it, the
// craft held at the world's start looking ahead (the world's own animation
// runs: the waterfall and lights, the spotlights, the exit haze). Reported
// as frames per second of wall-clock time, with the triangles drawn of those
// in the scene. Runs on a generated data tree: VOLO_DATA (default
// build/data), started from its bin/ directory as the game is.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/support/frame_counters.h"
#include "bench/support/game_start.h"
#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "game/flight/craft.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_state.h"
#include "game/shell/node_registry.h"

namespace {

struct Held {
    float position[3], angles[3];
};
Held g_held;

void frames(int n)
{
    for (int i = 0; i < n; i++) GV_sys_frame();
}

// The world started for a run, past its briefing and countdown; the craft's
// pose there is the one held.
void start_world(int world)
{
    BenchQuietStdout quiet;
    ChangeNode("Nod_Game", world, 1);
    frames(150);
    Observer &o = game.observer;
    ChangeNode("Nod_Game", world, 1);  // the pose of a fresh start
    memcpy(g_held.position, o.position, sizeof g_held.position);
    memcpy(g_held.angles, o.angles, sizeof g_held.angles);
    frames(150);
}

void hold_the_craft()
{
    Observer &o = game.observer;
    memcpy(o.position, g_held.position, sizeof o.position);
    memcpy(o.angles, g_held.angles, sizeof o.angles);
    for (int k = 0; k < 3; k++) o.velocity[k] = o.angularVelocity[k] = 0.0f;
    SyncCraftInstance();
}

void BM_WorldFrame(benchmark::State &state)
{
    start_world((int)state.range(0));
    for (auto _ : state) {
        hold_the_craft();
        GV_sys_frame();
    }
    BenchReportFrames(state);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    game.options.complexity = 5;
    game.options.godMode = 1;
    if (!PrepareGame(FrameProcedure, 0.0333333)) return 1;
    {
        BenchQuietStdout quiet;
        GV_sys_init();
        game.cabinet.gameTime = 1000000;  // the clock never runs out
        frames(1);
    }
    const char *names[kWorldCount] = {"Canyon", "Tunnel", "Prairie", "Water", "Chicago"};
    for (int world = 0; world < kWorldCount; world++)
        benchmark::RegisterBenchmark((std::string("WorldFrame/") + names[world]).c_str(), BM_WorldFrame)
            ->Arg(world)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3.0)
            ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    GV_sys_shutdown();
    return 0;
}
