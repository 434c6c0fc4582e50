// The craft's per-frame work in the running game, off-screen in the
// prairie: one flight step, the contact step in the air and skimming the
// ground (the probe hitting the terrain), next to a whole engine frame with
// its drawing, in the same run. Runs on a generated data tree: VOLO_DATA
// (default build/data), started from its bin/ directory as the game is.
#include <benchmark/benchmark.h>


#include "bench/support/game_start.h"
#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "game/flight/craft.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_state.h"

namespace {

bool start_game()
{
    if (!PrepareGame(FrameProcedure, 0.0333333)) return false;
    QuietStdout quiet;
    GV_sys_init();
    GV_sys_frame();  // the prairie is loaded and populated on the first frame
    return true;
}

void place(float y, float pitch)
{
    Observer &o = game.observer;
    o.position[0] = 29000.0f, o.position[1] = y, o.position[2] = 1250.0f;
    o.angles[0] = pitch, o.angles[1] = 1.62f, o.angles[2] = 0.0f;
}

void BM_FlightStep(benchmark::State &state)
{
    place(2000.0f, 0.0f);
    for (auto _ : state) {
        game.prevNow = game.now;
        game.now += 1.0f / 30.0f;
        ObserverStep();
    }
}

void BM_ContactInTheAir(benchmark::State &state)
{
    for (auto _ : state) {
        place(2000.0f, 0.0f);
        CraftContact();
    }
    benchmark::DoNotOptimize(Craft().contactFlags);
}

void BM_ContactSkimming(benchmark::State &state)
{
    int touched = 0;
    for (auto _ : state) {
        place(-880.0f, -0.45f);
        CraftContact();
        touched += Craft().contactFlags & kContactTouched;
    }
    state.counters["touched"] = benchmark::Counter(touched, benchmark::Counter::kAvgIterations);
}

void BM_WholeFrame(benchmark::State &state)
{
    for (auto _ : state) {
        place(-700.0f, 0.0f);
        GV_sys_frame();
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!start_game()) return 1;
    benchmark::RegisterBenchmark("FlightStep", BM_FlightStep)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ContactInTheAir", BM_ContactInTheAir)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ContactSkimming", BM_ContactSkimming)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("WholeFrame", BM_WholeFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    GV_sys_shutdown();
    return 0;
}
