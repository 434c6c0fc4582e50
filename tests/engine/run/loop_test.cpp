// The engine's run loop driven through GV_sys_run, off-screen.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/run/loop.h"
#include "tests/support/capture.h"

namespace {

// Holds what the callbacks saw; it is reset before each run. stop_at names the frame whose routine
// asks the loop to stop. Frames count from 1, so 0 never matches.
struct Record {
    int inits = 0;
    int frames = 0;
    int shutdowns = 0;
    int stop_at = 0;
    std::vector<std::string> keys;  // "frame:code:value"
    int stats_at_shutdown[GV_STAT_COUNT] = {};
    double clock_at_shutdown = -1;
    // -1 means that callback never ran.
    int traps_in_frame = -1, traps_in_shutdown = -1;  // fegetexcept() there
};
Record g_rec;

void on_init() { g_rec.inits++; }
// The count goes up before the comparison, so stop_at = 3 stops during the third frame.
void on_frame()
{
    g_rec.traps_in_frame = fegetexcept();
    g_rec.frames++;
    if (g_rec.frames == g_rec.stop_at) GV_sys_set_run_state(GV_RUN_STOP);
}
void on_shutdown()
{
    g_rec.shutdowns++;
    g_rec.traps_in_shutdown = fegetexcept();
    GV_sys_inq_statistics(g_rec.stats_at_shutdown);
    GV_sys_inq_clock(&g_rec.clock_at_shutdown);
}
// Records each key event with the frame number current when it arrived.
void on_key(int code, int value)
{
    int frame = 0;
    GV_sys_inq_frame_number(&frame);
    g_rec.keys.push_back(std::to_string(frame) + ":" + std::to_string(code) + ":" + std::to_string(value));
}

// Leaves the first field null; init, frame, shutdown and key follow in that order.
const GV_Application kApp = {nullptr, on_init, on_frame, on_shutdown, on_key};

// Sets the variables, resets the record, runs the loop to its end and unsets the variables again.
// stop_at stays 0, so only the frame limit or the input ends the run.
void run(std::vector<std::pair<const char *, const char *>> env)
{
    for (auto &[k, v] : env) setenv(k, v, 1);
    g_rec = Record();
    g_rec.stop_at = g_rec.stop_at;
    GV_sys_set_application(&kApp);
    char arg0[] = "volo";
    char *argv[] = {arg0, nullptr};
    GV_sys_run(1, argv);
    for (auto &[k, v] : env) unsetenv(k);
}

} // namespace

TEST(RunLoop, StopFromFrameRoutineFinishesThatFrame)
{
    g_rec = Record();
    // With a frame limit of 0, the only thing that ends this run is the frame routine's stop at
    // frame 3.
    setenv("GV_ENV_FRAME_LIMIT", "0", 1);
    GV_sys_set_application(&kApp);
    g_rec.stop_at = 3;
    char arg0[] = "volo";
    char *argv[] = {arg0, nullptr};
    GV_sys_run(1, argv);
    EXPECT_EQ(g_rec.inits, 1);
    EXPECT_EQ(g_rec.frames, 3);
    EXPECT_EQ(g_rec.shutdowns, 1);
    EXPECT_EQ(g_rec.stats_at_shutdown[GV_STAT_SWAPS], 1);  // the stopping frame still swapped
    int frame = 0;
    GV_sys_inq_frame_number(&frame);
    EXPECT_EQ(frame, 3);
    unsetenv("GV_ENV_FRAME_LIMIT");
}

TEST(RunLoop, FixedClockStepAndFrameLimit)
{
    // 20 frames at a fixed step of 0.05 leave the clock at 20 * 0.05 = 1.0 at shutdown, and the
    // frame time equals the step.
    run({{"GV_ENV_CLOCK_STEP", "0.05"}, {"GV_ENV_FRAME_LIMIT", "20"}});
    EXPECT_EQ(g_rec.frames, 20);
    EXPECT_DOUBLE_EQ(g_rec.clock_at_shutdown, 1.0);
    float t = 0;
    GV_sys_inq_frame_time(&t);
    EXPECT_FLOAT_EQ(t, 0.05f);
}

TEST(RunLoop, InputScriptArrivesOnItsFrames)
{
    std::string path = testing::TempDir() + "input_script.txt";
    FILE *f = fopen(path.c_str(), "w");
    // Lines are delivered on the frame they name, not in file order: the vk line for frame 3 comes
    // after the frame-4 line. The sixth line cannot be read and is reported by its line number.
    // Escape stops the run at frame 5, so frame 9 is never reached.
    fputs("# presses and releases\n"
          "2 key 83 1\n"
          "4 key 83 0\n"
          "3 vk 13 1 ext\n"
          "5 char 27\n"          // Escape: stops through the key table
          "5 bogus line\n"
          "9 key 10 1\n",       // never reached
          f);
    fclose(f);
    std::string err = capture_errors([&] {
        run({{"GV_ENV_INPUT_SCRIPT", path.c_str()}, {"GV_ENV_FRAME_LIMIT", "50"}});
    });
    std::vector<std::string> expected = {"2:83:1", "3:82:1", "4:83:0", "5:513:27"};
    EXPECT_EQ(g_rec.keys, expected);
    EXPECT_EQ(g_rec.frames, 5);
    EXPECT_NE(err.find(":6: cannot read input line: 5 bogus line"), std::string::npos) << err;
}

// The floating-point traps are on in the frame's own code, and off where the
// GL driver is called (drawing, start-up and shutdown).
TEST(RunLoop, TrapsCoverTheEnginesOwnCode)
{
    run({{"GV_ENV_TRAP_FP", "1"}, {"GV_ENV_FRAME_LIMIT", "2"}});
    // Invalid, divide-by-zero and overflow traps are enabled while on_frame runs. None are enabled
    // in shutdown, and none remain once GV_sys_run returns. A run without the variable has no
    // traps in the frame.
    const int traps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    EXPECT_EQ(g_rec.traps_in_frame, traps);
    EXPECT_EQ(g_rec.traps_in_shutdown, 0);
    EXPECT_EQ(fegetexcept(), 0);
    run({{"GV_ENV_FRAME_LIMIT", "2"}});
    EXPECT_EQ(g_rec.traps_in_frame, 0);
}

TEST(RunLoop, GlobalStates)
{
    int v = -1;
    // 2 is not a state code, so setting and inquiring it both return -1. Fog and texture turned
    // off read back as 0.
    EXPECT_EQ(GV_sys_set_state(2, 1), -1);
    EXPECT_EQ(GV_sys_inq_state(2, &v), -1);
    EXPECT_EQ(GV_sys_set_state(GV_STATE_FOG, 0), 0);
    EXPECT_EQ(GV_sys_inq_state(GV_STATE_FOG, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(GV_sys_set_state(GV_STATE_TEXTURE, 0), 0);
    EXPECT_EQ(GV_sys_inq_state(GV_STATE_TEXTURE, &v), 0);
    EXPECT_EQ(v, 0);
}
