/*
 * Starts the game's engine off-screen for benchmarks: PrepareGame enters the data tree's bin
 * directory, sets the environment and registers the game's routines, and bench_start_game then
 * initialises the engine and runs the first frame with standard output sent to /dev/null.
 */
#include "bench/support/game_start.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "engine/run/loop.h"
#include "game/shell/frame_procedure.h"
#include "game/shell/game_init.h"

BenchQuietStdout::BenchQuietStdout()
{
    // Flushed first so text already buffered goes to the real output.
    fflush(stdout);
    saved_ = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
}

BenchQuietStdout::~BenchQuietStdout()
{
    fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
}

bool PrepareGame(void (*frame)(), double clockStep)
{
    const char *data = getenv("VOLO_DATA");
    std::string bin = std::string(data ? data : "build/data") + "/bin";
    if (chdir(bin.c_str()) != 0) {
        fprintf(stderr, "no data tree at %s (make data, or set VOLO_DATA)\n", bin.c_str());
        return false;
    }
    setenv("GV_ENV_HEADLESS", "1", 1);
    // std::to_string prints six decimals: 0.0333333 becomes "0.033333".
    if (clockStep > 0.0) setenv("GV_ENV_CLOCK_STEP", std::to_string(clockStep).c_str(), 1);
    setenv("G_ENV_MSG_VERBOSITY", "WARNING", 1);
    GV_sys_set_user_init(GameInitRoutine);
    GV_sys_set_user_frame(frame);
    GV_sys_set_user_shutdown(GameShutdownRoutine);
    return true;
}

bool bench_start_game()
{
    if (!PrepareGame(FrameProcedure, 0.0333333)) return false;
    BenchQuietStdout quiet;
    GV_sys_init();
    GV_sys_frame();  // the start world is loaded and populated on the first frame
    return true;
}
