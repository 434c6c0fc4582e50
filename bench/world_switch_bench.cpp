// Switching worlds in the running game, off-screen: from the prairie to the
// canyon and back (the old world cleared and released, the new one loaded and
// populated), next to restarting the current world (clear and populate, no
// loading) in the same run. Runs on a generated data tree: VOLO_DATA (default
// build/data), started from its bin/ directory as the game is.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/game_start.h"
#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_state.h"
#include "game/shell/run.h"

namespace {

bool start_game()
{
    if (!PrepareGame(FrameProcedure, 0.0)) return false;
    QuietStdout quiet;
    GV_sys_init();
    GV_sys_frame();  // the start world is loaded on the first frame
    return true;
}

double timed(int world)
{
    QuietStdout quiet;
    auto t0 = std::chrono::steady_clock::now();
    StartWorld(world, 1);
    GV_sys_frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PrairieToCanyonAndBack(benchmark::State &state)
{
    for (auto _ : state) {
        double there = timed(kCanyon), back = timed(kPrairie);
        state.SetIterationTime(there + back);
        state.counters["to_canyon_ms"] = there * 1000;
        state.counters["to_prairie_ms"] = back * 1000;
    }
}

void BM_RestartPrairie(benchmark::State &state)
{
    for (auto _ : state) state.SetIterationTime(timed(kPrairie));
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!start_game()) return 1;
    benchmark::RegisterBenchmark("PrairieToCanyonAndBack", BM_PrairieToCanyonAndBack)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RegisterBenchmark("RestartPrairie", BM_RestartPrairie)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
    benchmark::RunSpecifiedBenchmarks();
    GV_sys_shutdown();
    return 0;
}
