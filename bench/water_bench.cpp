// The water world in play at complexity 5, off-screen at 640 x 480, with the
// craft held still:
//   WaterFrame/UnderWater   one whole frame at the start, under water (the
//                           floor, rocks, kelp, wreck, sharks, 508 corals);
//   WaterFrame/AboveWater   one whole frame above the surface, level, looking
//                           over the sea towards the islands;
//   WaterLayerChange        the world's update on a frame that crosses the
//                           surface, down and up by turns: the scene swept
//                           and the other layer built (on the way down 508
//                           corals placed on the floor), next to
//   WaterUpdate             the same update on a frame without a crossing.
// Frames are reported as frames per second of wall-clock time. Runs on a
// generated data tree: VOLO_DATA (default build/data), started from its
// bin/ directory as the game is.
#include <benchmark/benchmark.h>

#include <utility>

#include "bench/support/frame_counters.h"
#include "bench/support/game_start.h"
#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "game/flight/craft.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_state.h"
#include "game/shell/node_registry.h"
#include "game/worlds/water.h"
#include "game/worlds/world_positions.h"

namespace {

constexpr float kUnderWater = 4836.0f, kAboveWater = 7000.0f;

void frames(int n)
{
    for (int i = 0; i < n; i++) GV_sys_frame();
}

// The craft at the start's x and z at height y, level when above water.
void hold_the_craft(float y)
{
    using positions::kWaterStart;
    Observer &o = game.observer;
    o.position[0] = (float)kWaterStart.position.x, o.position[1] = y, o.position[2] = (float)kWaterStart.position.z;
    o.angles[0] = y > kUnderWater ? 0.0f : (float)kWaterStart.angles.x;
    o.angles[1] = (float)kWaterStart.angles.y, o.angles[2] = 0.0f;
    for (int k = 0; k < 3; k++) o.velocity[k] = o.angularVelocity[k] = 0.0f;
    SyncCraftInstance();
}

void BM_WaterFrame(benchmark::State &state)
{
    float y = state.range(0) ? kAboveWater : kUnderWater;
    hold_the_craft(y);
    frames(2);  // the layer built
    for (auto _ : state) {
        hold_the_craft(y);
        GV_sys_frame();
    }
    BenchReportFrames(state);
}

void BM_WaterLayerChange(benchmark::State &state)
{
    bool up = true;
    for (auto _ : state) {
        hold_the_craft(up ? kAboveWater : kUnderWater);
        UpdateWater();
        up = !up;
    }
}

void BM_WaterUpdate(benchmark::State &state)
{
    hold_the_craft(kUnderWater);
    UpdateWater();
    for (auto _ : state) UpdateWater();
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    game.options.complexity = 5;
    game.options.godMode = 1;
    game.options.world = kWater;
    if (!PrepareGame(FrameProcedure, 0.0333333)) return 1;
    {
        BenchQuietStdout quiet;
        GV_sys_init();
        game.cabinet.gameTime = 1000000;  // the clock never runs out
        frames(1);
        ChangeNode("Nod_Game", kWater, 1);
        frames(150);  // briefing and countdown
    }
    game.run.freezeFlight = 1;
    for (auto [name, above] : {std::pair{"WaterFrame/UnderWater", 0}, std::pair{"WaterFrame/AboveWater", 1}})
        benchmark::RegisterBenchmark(name, BM_WaterFrame)->Arg(above)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
    benchmark::RegisterBenchmark("WaterLayerChange", BM_WaterLayerChange)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("WaterUpdate", BM_WaterUpdate)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    GV_sys_shutdown();
    return 0;
}
