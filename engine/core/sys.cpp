/*
 * Holds the engine's process-wide run state, frame counter, render switches, statistics and
 * pointer in one file-local struct, with plain getters and setters over it. Frame time and rate
 * come from the timing module, keyed by the current frame number. Statistics are double-buffered:
 * the drawing code accumulates into stats after GVI_sys_begin_statistics zeroes them,
 * GVI_sys_keep_statistics copies them to last_stats, and the public inquiry reads only last_stats,
 * so callers see the last kept frame.
 */
#include "engine/core/sys.h"

#include <cstring>

#include "engine/core/message.h"
#include "engine/core/timing.h"
#include "platform/clock.h"

namespace {

struct SysState {
    int run_state = GV_RUN_INITIALISING;
    int frame_number = 0;
    // Both render switches start on.
    int fog_state = 1;
    int texture_state = 1;
    int stats[GV_STAT_COUNT] = {};
    int last_stats[GV_STAT_COUNT] = {};
    float pointer[2] = {0, 0};
    int window_open = 0;
};
SysState g_sys;

} // namespace

int GV_sys_set_run_state(int state)
{
    // Any integer is stored as given.
    g_sys.run_state = state;
    return 0;
}

int GV_sys_inq_run_state(int *state)
{
    if (!state) return GVI_refuse(__func__, "state is null");
    *state = g_sys.run_state;
    return 0;
}

void GVI_sys_store_state(int id, int value)
{
    // Ids other than the two switches are ignored.
    if (id == GV_STATE_FOG) g_sys.fog_state = value;
    else if (id == GV_STATE_TEXTURE) g_sys.texture_state = value;
}

int GV_sys_inq_state(int id, int *value)
{
    if (!value) return GVI_refuse(__func__, "value is null");
    switch (id) {
    case GV_STATE_FOG: *value = g_sys.fog_state; return 0;
    case GV_STATE_TEXTURE: *value = g_sys.texture_state; return 0;
    // An unknown id zeroes the value before refusing.
    default: *value = 0; return GVI_refuse(__func__, "id is not a switch");
    }
}

int GV_sys_inq_frame_time(float *seconds)
{
    if (!seconds) return GVI_refuse(__func__, "seconds is null");
    *seconds = GVI_timing_frame_time(g_sys.frame_number);
    return 0;
}

int GV_sys_inq_frame_rate(float *rate)
{
    if (!rate) return GVI_refuse(__func__, "rate is null");
    float t = GVI_timing_frame_time(g_sys.frame_number);
    *rate = t > 0.0f ? 1.0f / t : 0.0f;
    return 0;
}

int GV_sys_inq_time(int64_t *millis)
{
    if (!millis) return GVI_refuse(__func__, "millis is null");
    *millis = GVP_clock_ticks_ms();
    return 0;
}

int GV_sys_inq_clock(double *seconds)
{
    if (!seconds) return GVI_refuse(__func__, "seconds is null");
    *seconds = GVI_timing_clock();
    return 0;
}

int GV_sys_inq_frame_number(int *frame)
{
    if (!frame) return GVI_refuse(__func__, "frame is null");
    *frame = g_sys.frame_number;
    return 0;
}

// Pre-increment, so the first frame after a reset is number 1.
int GVI_sys_next_frame() { return ++g_sys.frame_number; }
void GVI_sys_reset_frames() { g_sys.frame_number = 0; }

int GV_sys_inq_statistics(int counters[GV_STAT_COUNT])
{
    if (!counters) return GVI_refuse(__func__, "counters is null");
    memcpy(counters, g_sys.last_stats, sizeof g_sys.last_stats);
    return 0;
}

int *GVI_sys_statistics() { return g_sys.stats; }
void GVI_sys_begin_statistics() { memset(g_sys.stats, 0, sizeof g_sys.stats); }
void GVI_sys_keep_statistics() { memcpy(g_sys.last_stats, g_sys.stats, sizeof g_sys.stats); }

void GVI_sys_inq_pointer(float xy[2])
{
    xy[0] = g_sys.pointer[0];
    xy[1] = g_sys.pointer[1];
}

void GVI_sys_set_pointer(float x, float y)
{
    g_sys.pointer[0] = x;
    g_sys.pointer[1] = y;
}

int GVI_sys_inq_window_open() { return g_sys.window_open; }
void GVI_sys_set_window_open(int open) { g_sys.window_open = open; }
