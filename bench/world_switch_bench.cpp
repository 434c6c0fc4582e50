// Switching worlds in the running game, off-screen: from the prairie to the
// canyon and back (the old world cleared and released, the new one loaded and
// populated), next to restarting the current world (clear and populate, no
// loading) in the same run. Runs on a generated data tree: VOLO_DATA (default
// build/data), started from its bin/ directory as the game is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "engine/core/sys.h"
#include "engine/run/loop.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_init.h"
#include "game/shell/game_state.h"
#include "game/shell/run.h"

namespace {

// The loaders' lines go nowhere while a switch is timed.
class QuietStdout {
public:
    QuietStdout()
    {
        fflush(stdout);
        saved_ = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout()
    {
        fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

bool start_game()
{
    const char *data = getenv("VOLO_DATA");
    std::string bin = std::string(data ? data : "build/data") + "/bin";
    if (chdir(bin.c_str()) != 0) {
        fprintf(stderr, "no data tree at %s (make data, or set VOLO_DATA)\n", bin.c_str());
        return false;
    }
    setenv("GV_ENV_HEADLESS", "1", 1);
    setenv("G_ENV_MSG_VERBOSITY", "WARNING", 1);
    GV_sys_set_user_init(GameInitRoutine);
    GV_sys_set_user_frame(FrameProcedure);
    GV_sys_set_user_shutdown(GameShutdownRoutine);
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
