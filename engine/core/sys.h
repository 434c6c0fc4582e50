// The engine's process-wide state that every module reads: run state, frame
// number and clock, the global render switches, frame statistics and the
// pointer. The run loop that moves this state on is engine/run/loop.h.
#pragma once
#include <cstdint>

// Run states: the loop runs frames while the state is GV_RUN_RUNNING; a stop
// request is honoured at the end of the frame in which it is made.
enum GV_RunState {
    GV_RUN_INITIALISING = 0,
    GV_RUN_RUNNING = 1,
    GV_RUN_STOP = 2,
};
int GV_sys_set_run_state(int state);
int GV_sys_inq_run_state(int *state);

// Global render switches, set through GV_sys_set_state (engine/run/loop.h).
enum { GV_STATE_FOG = 0, GV_STATE_TEXTURE = 1 };
int GV_sys_inq_state(int id, int *value);
// Stores a switch's value (the run loop's GV_sys_set_state does the rest).
void GVI_sys_store_state(int id, int value);

int GV_sys_inq_frame_time(float *seconds);
int GV_sys_inq_frame_rate(float *rate);
// Wall clock of the tick counter, in milliseconds.
int GV_sys_inq_time(int64_t *millis);
// The engine clock: seconds since initialisation, constant within a frame.
int GV_sys_inq_clock(double *seconds);
int GV_sys_inq_frame_number(int *frame);
// Counts a new frame and returns its number (the run loop, at a frame's start).
int GVI_sys_next_frame();
void GVI_sys_reset_frames();

// Frame statistics: 13 counters accumulated while drawing (polygons are
// triangles of definition geometry; vertices and primitives are those sent
// through the render layer's immediate calls, display lists not included).
inline constexpr int GV_STAT_COUNT = 13;
enum GV_StatIndex {
    GV_STAT_POLYGONS_DRAWN = 0,
    GV_STAT_POLYGONS_TOTAL = 1,
    GV_STAT_INSTANCES_DRAWN = 2,
    GV_STAT_INSTANCES_CULLED = 3,
    GV_STAT_CHANNELS_DRAWN = 4,
    GV_STAT_VERTICES = 5,
    GV_STAT_PRIMITIVES = 6,
    GV_STAT_TEXTURE_BINDS = 7,
    GV_STAT_MATRIX_LOADS = 8,
    GV_STAT_PREDRAW_CALLS = 9,
    GV_STAT_POSTDRAW_CALLS = 10,
    GV_STAT_SIM_CALLS = 11,
    GV_STAT_SWAPS = 12,
};
int GV_sys_inq_statistics(int counters[GV_STAT_COUNT]);
// The counters being accumulated this frame (for the drawing code).
int *GVI_sys_statistics();
// Starts this frame's counters; keeps them as the last frame's when done.
void GVI_sys_begin_statistics();
void GVI_sys_keep_statistics();

// Pointer position normalised to the window (-1..1, y up), and the window.
void GVI_sys_inq_pointer(float xy[2]);
void GVI_sys_set_pointer(float x, float y);
int GVI_sys_inq_window_open();
void GVI_sys_set_window_open(int open);
